#pragma once
// The dialog "Import einer ISYBAU '96  K Datei" of the network master file import: the K file, the
// property (read from the file when the file box is left) and one of its existing surveys, the
// update mode and two options. The data go into sections that an earlier section-file import put
// into the project, so only a property and a survey that exist are accepted. The import command
// reads the public values after the dialog has closed; the dialog changes no data.
#include <QDialog>
#include <QString>
#include <QVariant>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmIsybauKImport : public QDialog {
    Q_OBJECT
public:
    explicit frmIsybauKImport(QWidget* owner = nullptr);
    ~frmIsybauKImport() override;

    static constexpr int32_t HelpContextID = 2118;

    bool mbStartImport = false;
    QString mstrDatei;
    QString mstrLiegenschaft;
    QString mstrUntersuchung;
    int32_t miTyp = 0;
    bool mbLeereFelder = false;
    QVariant mbVerglSchaechte; // Empty until the compare option is clicked, then 0 or 1
    bool mbChkAscii = false;
    bool mbAuswahl = false;
    int32_t mlAuswahlId = 0;
    bool mbDatenFehler = false;

    // The Id of the project's property of that name; -1 when there is none (after a message unless
    // the name is blank).
    int32_t FindLiegenschaftId(const QString& name);
    // Refills the survey list with every survey of the property (-1: none), sorted by name.
    void FillUntersuchungCombo(int32_t lLiegenId);
    void Datei_LostFocus();

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QComboBox* Untersuchung = nullptr;
    QComboBox* Typ = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* chkAscii = nullptr;
    QCheckBox* chkLeerefelder = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HilfeButton = nullptr;

public slots:
    void FileSelect_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void HilfeButton_Click();

private:
    void Form_Load();
    void Liegenschaft_Choice();
    bool mbDateiPruefen = true;
    bool m_filling = false;
};
