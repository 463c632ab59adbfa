#pragma once
// The file picker: FileSelector.SelectFile shows the small modal window "Datei auswählen"
// (frmSelectFile) with its top left corner at a screen position given in twips, listing the names
// of the files of one folder, and returns the name chosen with OK or a double click.

#include <QDialog>
#include <QObject>
#include <QString>

class QListWidget;
class QPushButton;

namespace controls {

class frmSelectFile : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectFile(QWidget* parent = nullptr);

    // The folder listed; a folder that does not exist raises ComError 76 "Pfad nicht gefunden".
    void setPath(const QString& path);
    QString Path() const { return mPath; }
    // Whether the window was closed with OK (or a double click on a file), and the file name then
    // chosen (without folder).
    bool OK() const { return mOK; }
    QString File() const { return mFile; }

    void OKButton_Click();
    void CancelButton_Click();

    QListWidget* fileSel = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;

private:
    QString mPath;
    QString mFile;
    bool mOK = false;
};

class FileSelector : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D79F-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D79E-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.FileSelector")

public:
    explicit FileSelector(QObject* parent = nullptr);

    // Shows the picker at (sX, sY) (twips, screen coordinates; kept on the screen) listing the
    // folder strDir, captioned "Datei auswählen (<strDir>)". Returns true when the user chose a file;
    // strSelFile then holds its name without folder. Cancelled, or closed with OK while no file was
    // selected: false, strSelFile unchanged. A folder that does not exist raises ComError 76 before
    // the window is shown.
    Q_INVOKABLE bool SelectFile(QString& strDir, float sX, float sY, QString& strSelFile);
};

} // namespace controls
