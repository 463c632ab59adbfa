#pragma once
// The small dialogs of the editor: find (dlgFindeText), go to (dlgGeheZu), print (dlgPrint) and,
// in the fuller build, the page margins (dlgRaender). Each lives for one command; its controls
// carry the names the window's commands read.

#include "EditBuild.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace textedit {

class dlgFindeText : public QDialog {
    Q_OBJECT
public:
    explicit dlgFindeText(QWidget* owner = nullptr);

    bool mbCancel = false; // the dialog was left without OK
    bool mbAuf = false;    // search upwards

    QLineEdit* Text1 = nullptr;
    QCheckBox* chkWholeWord = nullptr;
    QCheckBox* chkMatchCase = nullptr;
    QRadioButton* optAuf = nullptr;
    QRadioButton* optAb = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
};

class dlgGeheZu : public QDialog {
    Q_OBJECT
public:
    dlgGeheZu(Build build, QWidget* owner = nullptr);

    bool mbCancel = false;

    QLineEdit* txtSeite = nullptr; // fuller build only
    QLineEdit* txtZeile = nullptr;
    QLineEdit* txtSpalte = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void okClicked();
    Build m_build;
};

class dlgPrint : public QDialog {
    Q_OBJECT
public:
    dlgPrint(Build build, QWidget* owner = nullptr);

    // True while the dialog has not been left by OK: closing it any other way prints nothing.
    bool bCancel = true;

    QLabel* lblReportName = nullptr;
    QLabel* lblDrucker = nullptr;
    QRadioButton* optAlles = nullptr;
    QRadioButton* optSeiten = nullptr;
    QLineEdit* txtVon = nullptr;
    QLineEdit* txtBis = nullptr;
    QLineEdit* txtAnzahl = nullptr;
    QPushButton* cmdPrintSetup = nullptr;
    QPushButton* cmdRaender = nullptr; // fuller build only
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

signals:
    // The printer set-up button was pressed; the print object opens the set-up dialog.
    void printSetupRequested();

private:
    void okClicked();
    Build m_build;
};

class dlgRaender : public QDialog {
    Q_OBJECT
public:
    explicit dlgRaender(QWidget* owner = nullptr);

    QLineEdit* txtLinks = nullptr;
    QLineEdit* txtRechts = nullptr;
    QLineEdit* txtOben = nullptr;
    QLineEdit* txtUnten = nullptr;
    QPushButton* cmdOK = nullptr;

private:
    void okClicked();
};

} // namespace textedit
