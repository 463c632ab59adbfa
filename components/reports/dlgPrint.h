#pragma once
// The print dialog of a report: printer and report title, page range, copies and collation.
// OK hides it; Abbrechen, Escape and the window's close button cancel it.

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace reports {

class dlgPrint : public QDialog {
    Q_OBJECT
public:
    explicit dlgPrint(QWidget* parent = nullptr);

    bool bCancel = false;

    QLabel* lblDrucker = nullptr;
    QLabel* lblReportName = nullptr;
    QRadioButton* optAlles = nullptr;
    QRadioButton* optSeiten = nullptr;
    QLineEdit* txtVon = nullptr;
    QLineEdit* txtBis = nullptr;
    QLineEdit* txtAnzahl = nullptr;
    QCheckBox* chkSortieren = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace reports
