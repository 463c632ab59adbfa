#pragma once
// The dialogs of the imports of ISYBAU 96 and ISYBAU 2001 section files (frmIsybau96Import) and
// manhole files (frmIsybau96SImport): the file, the property and the survey that receive the data,
// the import mode and the options. The version is let as text ("96" or "01") before the dialog is
// shown. Leaving the file box reads the property name from the file's header line and puts it into
// the property box. The import command reads the public values after the dialog has closed; the
// dialogs read nothing but the file's header and write nothing.
//
// The two share one design; where they differ, the manhole dialog's constructor says so.
#include <QDialog>
#include <QString>
#include <QVariant>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmIsybau96Import : public QDialog {
    Q_OBJECT
public:
    explicit frmIsybau96Import(QWidget* owner = nullptr);
    ~frmIsybau96Import() override;

    // "01" ISYBAU 2001, "96" ISYBAU 96 (caption and help context follow, the survey list is
    // refilled); any other text: "Unbekannter Importtyp!" and nothing changes.
    void setImportVersion(const QVariant& text);
    QString ImportVersion() const { return m_versionText; }
    int Version() const { return m_version; }
    int32_t HelpContextID() const { return m_helpContext; }

    // Read by the import command after the dialog has closed.
    bool mbStartImport = false;
    QString mstrDatei;
    QString mstrLiegenschaft;
    QString mstrUntersuchung;
    int32_t miTyp = 0;
    bool mbAuswahl = false;
    int32_t mlAuswahlId = 0;
    bool mbLeereFelder = false;
    bool mbDatenFehler = false; // keep faulty data; the manhole dialog always keeps them
    bool mbASCII = false;
    bool mbChkAscii = false;
    QVariant mbVerglSchaechte; // never set: Empty

    // Refills the survey list with the property's surveys of the dialog's version (-1: none);
    // without one the survey box shows "<neue Untersuchung>".
    void FillUntersuchungList(int32_t lLiegenId);
    // Leaving the file box: the file's property name into the property box (while the file check
    // is on and the box is not empty).
    void Datei_LostFocus();

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QComboBox* Untersuchung = nullptr;
    QComboBox* Typ = nullptr;
    QCheckBox* LeereFelder = nullptr;
    QCheckBox* chkASCII = nullptr;
    QCheckBox* AuswahlCheck = nullptr; // section dialog only
    QComboBox* Auswahl = nullptr;      // section dialog only
    QCheckBox* DatenFehler = nullptr;  // section dialog only, hidden
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HilfeButton = nullptr;

public slots:
    void FileSelect_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void HilfeButton_Click();

protected:
    enum class Kind { Section, Manhole };
    frmIsybau96Import(Kind kind, QWidget* owner);

private:
    void build();
    void Form_Load();
    void applyVersion(int version);
    void Liegenschaft_Change();
    // The Id of a property name: the exact list entry (section dialog, made current) or the
    // project's property of that name (manhole dialog); -1 when none.
    int32_t PropertyId(const QString& name);

    Kind m_kind;
    int m_version = 1;
    QString m_versionText;
    int32_t m_helpContext = 2114;
    bool m_fileCheck = true;
    bool m_filling = false;
};

// The manhole file's dialog: no selection option, the survey list sorted by name, the property
// looked up among the project's properties.
class frmIsybau96SImport : public frmIsybau96Import {
    Q_OBJECT
public:
    explicit frmIsybau96SImport(QWidget* owner = nullptr);
};
