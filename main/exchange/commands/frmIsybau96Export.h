#pragma once
// The dialogs of the exports of ISYBAU 96 and ISYBAU 2001 section files (frmIsybau96Export) and
// manhole files (frmIsybau96SExport): the target file, a property and the ticked surveys of it;
// the section dialog alternatively a named selection of sections. The version (1 ISYBAU 96,
// 2 ISYBAU 2001) is set before the dialog is shown and decides the caption, the help topic, the
// file chooser's title and which surveys and selections are offered. The export command reads the
// public values after the dialog has closed; the dialogs write nothing but a missing target folder
// that the user asks for.
//
// mbStartExport is True only when OK passed every check and the file name was taken: a dialog
// closed in any other way (its close box included, also after a target folder was made) starts no
// export.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

class frmIsybau96Export : public QDialog {
    Q_OBJECT
public:
    explicit frmIsybau96Export(QWidget* owner = nullptr);
    ~frmIsybau96Export() override;

    // 2 ISYBAU 2001, any other value ISYBAU 96; refills the survey list for the current property.
    void setImportVersion(int version);
    int ImportVersion() const { return m_version; }
    int32_t HelpContextID() const { return m_helpContext; }

    bool mbStartExport = false;
    QString mstrDatei;
    QString mstrLiegenschaft;
    QStringList colUntersuchung;
    bool mbAuswahl = false;
    int32_t mlAuswahlId = 0;
    int32_t miTyp = 0;
    bool mbLeereFelder = false;
    bool mbDatenFehler = false;
    int32_t mlUnterstagID = 0;

    // The first property entry whose text equals strName exactly becomes current; its Id, -1 when
    // none matches (nothing changes then).
    int32_t SelectLiegenschaftByName(const QString& strName);
    // Refills the survey list with the property's surveys of the dialog's version; a survey that
    // was ticked stays ticked, the others are not.
    void FillUntersuchungList(int32_t lLiegenId);
    // The property box changed: its surveys, or an empty survey list for a name that matches none.
    void Liegenschaft_Change();

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QListWidget* Untersuchung = nullptr;
    QCheckBox* AuswahlCheck = nullptr; // section dialog only
    QComboBox* Auswahl = nullptr;      // section dialog only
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
    frmIsybau96Export(Kind kind, QWidget* owner);
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void Form_Activate();
    Kind m_kind;
    int m_version = 1;
    int32_t m_helpContext = 2120;
    bool m_filling = false;
    bool m_filled = false;
};

// The manhole file's dialog: one tab, no selection option.
class frmIsybau96SExport : public frmIsybau96Export {
    Q_OBJECT
public:
    explicit frmIsybau96SExport(QWidget* owner = nullptr);
};
