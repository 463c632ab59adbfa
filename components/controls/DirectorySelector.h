#pragma once
// The folder picker: DirectorySelector.SelectDir shows the small modal window "Verzeichnis wählen"
// (frmSelectDirectory) with its top left corner at a screen position given in twips, so that it
// opens over the "..." button the user pressed, and returns the folder chosen with OK.

#include <QDialog>
#include <QObject>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace controls {

// The window: a drive list (the roots of the mounted volumes), a folder list (the folder tree of
// the chosen drive) and the buttons "OK" and "Abbrechen".
class frmSelectDirectory : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectDirectory(QWidget* parent = nullptr);

    // Shows the folder in the folder list; an empty path shows the current folder. A folder that
    // does not exist raises ComError 76 "Pfad nicht gefunden" and changes nothing.
    void setFolder(const QString& path);
    QString folder() const { return mFolder; }
    // Whether the window was closed with OK, and the folder chosen then (empty otherwise).
    bool OK() const { return mOK; }
    QString chosenFolder() const { return mChosen; }

    void driveSel_Change();
    void btnOK_Click();
    void btnAbbruch_Click();

    QComboBox* driveSel = nullptr;
    QTreeView* dirSel = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnAbbruch = nullptr;

private:
    void showFolderInList();

    QFileSystemModel* mModel = nullptr;
    QString mFolder;
    QString mChosen;
    bool mOK = false;
};

class DirectorySelector : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D79B-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D79A-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "FqControls.DirectorySelector")

public:
    explicit DirectorySelector(QObject* parent = nullptr);

    // Shows the picker at (sX, sY) (twips, screen coordinates; kept on the screen) on the folder
    // strDir. A folder that does not exist is reported by a message box with the error's text, and
    // the picker opens on the current folder. Returns true when the user closed it with OK; strDir
    // then holds the chosen folder, after a cancel an empty text.
    Q_INVOKABLE bool SelectDir(QString& strDir, float sX, float sY);
};

} // namespace controls
