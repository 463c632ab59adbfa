/*
 * Lets the user pick one file name from a single folder in a modal window. SelectFile places the
 * window, has setPath fill the list, and runs it; OK and a double click both end in
 * OKButton_Click, which stores the name and the result that SelectFile reads afterwards.
 */
#include "FileSelector.h"

#include "ControlUtil.h"

#include "com/ComError.h"
#include "forms/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace controls {

frmSelectFile::frmSelectFile(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectFile"));
    setWindowTitle(QStringLiteral("Datei auswählen"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    fileSel = new QListWidget(this);
    fileSel->setObjectName(QStringLiteral("fileSel"));
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Abbrechen"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addStretch(1);
    auto* outer = new QHBoxLayout(this);
    outer->addWidget(fileSel, 1);
    outer->addLayout(buttons);
    resize(forms::twipsToPixels(QSize(3930, 3030)));

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButton_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButton_Click(); });
    connect(fileSel, &QListWidget::itemDoubleClicked, this, [this] { OKButton_Click(); });
}

void frmSelectFile::setPath(const QString& path)
{
    const QFileInfo info(path);
    // Checked before the list is touched, so a failed call keeps the earlier path and entries.
    if (path.isEmpty() || !info.exists() || !info.isDir())
        throw com::ComError(76, QStringLiteral("FqControls"),
                            QStringLiteral("Pfad nicht gefunden: '%1'").arg(path));
    mPath = path;
    fileSel->clear();
    // Files only, without subfolders, sorted by name regardless of upper and lower case.
    const QStringList files = QDir(path).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    fileSel->addItems(files);
}

void frmSelectFile::OKButton_Click()
{
    // The entry at the list's current selection; none selected is no choice.
    QListWidgetItem* item = fileSel->currentItem();
    // The current item may merely hold the keyboard focus, so it must also be selected. Otherwise
    // OK ends the window just as a cancel does.
    if (item && item->isSelected()) {
        mFile = item->text();
        mOK = true;
        accept();
    } else {
        mOK = false;
        reject();
    }
}

void frmSelectFile::CancelButton_Click()
{
    mOK = false;
    reject();
}

FileSelector::FileSelector(QObject* parent) : QObject(parent) {}

bool FileSelector::SelectFile(QString& strDir, float sX, float sY, QString& strSelFile)
{
    frmSelectFile frm;
    frm.winId(); // the window exists, so that its frame is known to the keeping on the screen
    frm.move(forms::twipsToPixels(double(sX)), forms::twipsToPixels(double(sY)));
    // Must come before exec, which needs the filled list. The error is not caught here: it leaves
    // SelectFile before the window opens, and the caller has to handle it.
    frm.setPath(strDir);
    frm.setWindowTitle(frm.windowTitle() + QStringLiteral(" (") + strDir + QStringLiteral(")"));
    KeepOnScreen(&frm);
    frm.exec();
    const bool ok = frm.OK();
    if (ok)
        strSelFile = frm.File();
    return ok;
}

} // namespace controls
