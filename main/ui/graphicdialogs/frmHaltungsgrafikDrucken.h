#pragma once
// The print dialog of the section graphic, "Haltungsgrafik drucken": which sections to print (all,
// the filtered ones, those of a selection), with the number of sections of each choice. OK closes
// the dialog and starts the print job through the program's graphic service.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace graphicdialogs {

class frmHaltungsgrafikDrucken : public QDialog {
    Q_OBJECT
public:
    // The help context of the window.
    static constexpr int kHelpContext = 2334;

    explicit frmHaltungsgrafikDrucken(QWidget* owner = nullptr);

    QRadioButton* optAlle = nullptr;
    QRadioButton* optFilter = nullptr;
    QRadioButton* optAuswahl = nullptr;
    QLabel* lblAnzahlAlle = nullptr;
    QLabel* lblAnzahlFilter = nullptr;
    QLabel* lblAnzahlAuswahl = nullptr;
    QComboBox* cboAuswahl = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdAbbrechen = nullptr;
    QPushButton* cmdHilfe = nullptr;

public slots:
    void cmdOK_Click();
    void cmdHilfe_Click();

private:
    void Form_Load();
    void fillAuswahl(int32_t current);
    void countAuswahl();
};

// "&Haltungsgrafik..." of the print menu: the dialog, modal over the owner.
void showHaltungsgrafikDrucken(QWidget* owner);

} // namespace graphicdialogs
