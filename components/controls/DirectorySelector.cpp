/*
 * Lets the user pick a folder in a modal window and hands the choice back to the caller. SelectDir
 * builds the window on the stack, places it, sets the start folder and runs it. setFolder and a
 * click in the tree write mFolder, the folder currently pointed at; OK copies it to mChosen, which
 * SelectDir reads after the window closes. Because the tree model loads in the background,
 * showFolderInList runs again after each load and works from mFolder.
 */
#include "DirectorySelector.h"

#include "ControlUtil.h"
#include "ErrorManager.h"

#include "com/ComError.h"
#include "forms/MsgBox.h"
#include "forms/Twips.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>

namespace controls {

namespace {

constexpr int32_t PathNotFound = 76;

com::ComError pathNotFound(const QString& path)
{
    return com::ComError(PathNotFound, QStringLiteral("FqControls"),
                         QStringLiteral("Pfad nicht gefunden: '%1'").arg(path));
}

// The root of the volume that holds a path (the root folder when none is known).
QString driveOf(const QString& path)
{
    QString best = QDir::rootPath();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A slash is added to the root before comparing so that only whole folder names match.
        // With the roots / and /data, the path /data/in gives /data, while /database stays on /.
        const QString root = volume.rootPath();
        if ((path == root ||
             path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'))) &&
            root.size() > best.size())
            best = root;
    }
    return best;
}

} // namespace

frmSelectDirectory::frmSelectDirectory(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectDirectory"));
    setWindowTitle(QStringLiteral("Verzeichnis wählen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    driveSel = new QComboBox(this);
    driveSel->setObjectName(QStringLiteral("driveSel"));
    // The root folder is entered first so that the list is never empty; the contains test keeps it
    // from appearing again when it is also a mounted volume.
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady() && !roots.contains(volume.rootPath()))
            roots << volume.rootPath();
    roots.sort();
    driveSel->addItems(roots);

    mModel = new QFileSystemModel(this);
    mModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    mModel->setRootPath(QDir::rootPath());
    dirSel = new QTreeView(this);
    dirSel->setObjectName(QStringLiteral("dirSel"));
    dirSel->setModel(mModel);
    dirSel->setHeaderHidden(true);
    for (int c = 1; c < mModel->columnCount(); ++c)
        dirSel->hideColumn(c);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAbbruch = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnAbbruch->setObjectName(QStringLiteral("btnAbbruch"));
    // Buttons in a dialog are auto-default, so without this Enter would cancel while this button
    // has the focus.
    btnAbbruch->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAbbruch);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(driveSel);
    outer->addWidget(dirSel, 1);
    outer->addLayout(buttons);
    resize(forms::twipsToPixels(QSize(5280, 4650)));

    // The folder list reads its folders in the background: the chosen folder is shown once they are there.
    connect(mModel, &QFileSystemModel::directoryLoaded, this, [this] { showFolderInList(); });
    // activated comes only from a choice by the user, so the setCurrentIndex call in setFolder
    // does not lead back into driveSel_Change.
    connect(driveSel, &QComboBox::activated, this, [this] { driveSel_Change(); });
    connect(dirSel, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        mFolder = QDir::toNativeSeparators(mModel->filePath(index));
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOK_Click(); });
    connect(btnAbbruch, &QPushButton::clicked, this, [this] { btnAbbruch_Click(); });
}

void frmSelectDirectory::setFolder(const QString& path)
{
    const QString folder = path.isEmpty() ? QDir::currentPath() : path;
    const QFileInfo info(folder);
    // Checked before any member is written, so a failed call leaves the folder and both lists as
    // they were.
    if (!info.exists() || !info.isDir())
        throw pathNotFound(path);
    mFolder = QDir::toNativeSeparators(info.absoluteFilePath());
    const QString drive = driveOf(info.absoluteFilePath());
    const int d = driveSel->findText(drive);
    if (d >= 0)
        driveSel->setCurrentIndex(d);
    showFolderInList();
}

void frmSelectDirectory::showFolderInList()
{
    // mFolder holds native separators for the caller, so they are turned back into forward slashes
    // for the model. An index that is not valid ends the call; a later directoryLoaded signal
    // tries again.
    const QModelIndex index = mModel->index(QDir::fromNativeSeparators(mFolder));
    if (!index.isValid())
        return;
    // A folder is visible only when the folders above it are expanded, so the walk goes up to the
    // top.
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        dirSel->expand(up);
    dirSel->expand(index);
    dirSel->setCurrentIndex(index);
    dirSel->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void frmSelectDirectory::driveSel_Change()
{
    try {
        setFolder(driveSel->currentText());
    } catch (const std::exception& e) {
        forms::MsgBox(RunError::from(e).description, forms::vbOKOnly, QString(), this);
    }
}

void frmSelectDirectory::btnOK_Click()
{
    // The one place that fills mChosen, so closing the window any other way leaves chosenFolder
    // empty.
    mChosen = mFolder;
    mOK = true;
    accept();
}

void frmSelectDirectory::btnAbbruch_Click()
{
    mOK = false;
    mChosen.clear();
    reject();
}

DirectorySelector::DirectorySelector(QObject* parent) : QObject(parent) {}

bool DirectorySelector::SelectDir(QString& strDir, float sX, float sY)
{
    frmSelectDirectory frm;
    frm.winId(); // the window exists, so that its frame is known to the keeping on the screen
    try {
        frm.move(forms::twipsToPixels(double(sX)), forms::twipsToPixels(double(sY)));
        frm.setFolder(strDir);
        KeepOnScreen(&frm);
    } catch (const std::exception& e) {
        forms::MsgBox(RunError::from(e).description, forms::vbOKOnly, QString());
        try {
            // An empty path selects the current folder; if that fails too, the picker still opens.
            frm.setFolder(QString());
            KeepOnScreen(&frm);
        } catch (const std::exception&) {
        }
    }
    try {
        frm.exec();
        strDir = frm.chosenFolder();
        return frm.OK();
    } catch (const std::exception& e) {
        forms::MsgBox(RunError::from(e).description, forms::vbOKOnly, QString());
        strDir.clear();
        return false;
    }
}

} // namespace controls
