#pragma once
// What the two import dialogs of ISYBAU 2006/2013 XML files share (condition data and master
// data): the file box with its "..." button and the file's format, the lists of the project's
// properties and of a property's surveys, the buttons, and the reading of a chosen file: its format
// (GetFormat), the outside validator (a file it refuses is said so with its findings, and a
// validator that cannot be started is said so apart from an invalid file) and the pre-read with
// its question after a failure. A path typed into the file box after the pre-read is read again
// when OK is pressed, so that the collectives listed are always those of the file imported;
// "<neue Untersuchung>" is the survey box's prompt, never a name.
#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class Isybau2006ImportDialog : public QDialog {
    Q_OBJECT
public:
    ~Isybau2006ImportDialog() override;

    // The survey box's prompt for a survey that the import makes.
    static inline const QString NeueUntersuchung = QStringLiteral("<neue Untersuchung>");

    // Read by the import command after the dialog has closed.
    bool mbStartImport = false;
    QString mstrDatei;
    QString mstrLiegenschaft;
    QString mstrUntersuchung;
    int32_t miTyp = 0;
    bool mbLeereFelder = false;
    bool mbDatenFehler = false;

    QTabWidget* SSTab1 = nullptr;
    QLineEdit* Datei = nullptr;
    QPushButton* FileSelect = nullptr;
    QLineEdit* txtFormat = nullptr;
    QComboBox* Liegenschaft = nullptr;
    QComboBox* Untersuchung = nullptr;
    QComboBox* Typ = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* HilfeButton = nullptr;

    // Chooses the file through the file dialog and reads it (the "..." button).
    void FileSelect_Click();
    // Reads the file of that path: format, validation, pre-read, the list of collectives.
    void ReadFile(const QString& path);
    void OKButton_Click();
    // The first property whose name equals the text exactly becomes the chosen one; its Id, or -1.
    int32_t FindLiegenschaftId(const QString& text);
    // Fills the survey box with the surveys of the property (only those of versionsNr when given).
    void FillUntersuchungen(int32_t lId);

protected:
    Isybau2006ImportDialog(QWidget* owner, const QString& caption, int32_t helpContext);

    // The page's grid: rows 0 to 1 hold file and format; the dialogs add their own rows.
    QGridLayout* grid() const { return m_grid; }
    QLineEdit* addDisplay(const QString& label, int row, QGridLayout* grid, bool multiLine = false);
    void addPropertyRows(int row);
    void loadProperties();

    // The dialog's part of reading a file: the pre-read of the reader (0, or -1 with its error
    // text) and filling the collective list. formatIndex: 1 "2006-10", 2 "2013-02".
    virtual int32_t GetFormat(const QString& path) = 0;
    virtual int32_t PreRead(const QString& path, const QString& schema, bool validate,
                            QString& parseError) = 0;
    virtual void ClearCollectives() = 0;
    // Whether the "..." button clears the lists before the file dialog opens (a cancelled choice
    // then leaves them empty); else they are cleared once a file was chosen.
    virtual bool ClearBeforeFileDialog() const { return false; }
    virtual void ListCollectives() = 0;
    // The dialog's own checks of OK after the file; false stops OK.
    virtual bool CheckSelection() = 0;
    virtual void TakeSelection() = 0;
    // The VersionsNr the survey list shows (empty: every survey).
    virtual QString SurveyVersion() const { return QString(); }
    // The file dialog's filter.
    virtual QString FileFilter() const = 0;

    bool m_filling = false;
    QString m_readPath; // the path whose collectives are listed

private:
    int32_t m_helpContext = 0;
    QGridLayout* m_grid = nullptr;
};
