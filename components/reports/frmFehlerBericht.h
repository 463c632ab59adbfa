#pragma once
// The error report choice "Fehlerberichte": the number of logged errors per group (file errors of
// one import, check errors, classification errors, all errors) and a button per group. The file
// errors belong to the import chosen in the table of imports; without imports that group cannot
// be chosen.

#include <QDialog>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace reports {

class frmFehlerBericht : public QDialog {
    Q_OBJECT
    // F1 opens the window's help page from its help file (platform help's help key).
    Q_PROPERTY(int HelpContextID READ helpContextID CONSTANT)
    Q_PROPERTY(QString HelpFile MEMBER helpFile)
public:
    static constexpr int32_t kHelpContext = 2702;
    static int helpContextID() { return kHelpContext; }
    static inline const QString kHint =
        QStringLiteral("Markieren Sie in der Tabelle die Importdatei deren Fehler Sie anzeigen wollen");

    explicit frmFehlerBericht(QWidget* parent = nullptr);

    int16_t m_iTyp = 0;
    bool m_bCancel = false;
    int32_t m_ImportId = 0;
    QString helpFile;

    // Reads the imports with their error counts; errors reach the caller.
    void Load();
    void SetCounts(long file, long check, long classification, long all);

    QGroupBox* Frame2 = nullptr;
    QTableWidget* dgrDateiFehler = nullptr;
    QLabel* dgrCaption = nullptr; // the chosen import's file, shortened
    QLabel* lblDateiId = nullptr;
    QLineEdit* txtDateifehler = nullptr;
    QLineEdit* txtPrueffehler = nullptr;
    QLineEdit* txtBewertungsfehler = nullptr;
    QLineEdit* txtAlleFehler = nullptr;
    QPushButton* cmdDateifehler = nullptr;
    QPushButton* cmdPrueffehler = nullptr;
    QPushButton* cmdBewertungsfehler = nullptr;
    QPushButton* cmdAlleFehelr = nullptr;
    QPushButton* cmdHilfe = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Chooses the import of a row of the table.
    void chooseImport(int row);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

} // namespace reports
