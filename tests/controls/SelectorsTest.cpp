// The folder and file pickers: the position kept on the screen, the start folder that does not
// exist, OK and cancel, and the bare file name.
#include "ControlsTestSupport.h"

#include "controls/DirectorySelector.h"
#include "controls/FileSelector.h"
#include "TestEnv.h"

#include "com/ComError.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Twips.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

using controls::DirectorySelector;
using controls::FileSelector;
using controls::frmSelectDirectory;
using controls::frmSelectFile;

namespace {

// Builds a start folder for the pickers. The path goes back with native separators because the
// tests compare it, as a string, with what the dialogs report.
QString folderWithFiles()
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("selectors/Fotos"));
    for (const char* name : {"b.jpg", "a.jpg", "c.png"}) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        f.open(QIODevice::WriteOnly);
    }
    QDir(dir).mkpath(QStringLiteral("Unterordner"));
    return QDir::toNativeSeparators(dir);
}

} // namespace

TEST(DirectorySelector, OkReturnsTheChosenFolder)
{
    const QString start = folderWithFiles();
    const QString sub = QDir(start).filePath(QStringLiteral("Unterordner"));
    QString dir = start;
    QPoint at;
    // The handler is set up before SelectDir, since that call comes back only once the dialog is
    // closed, and the dialog is closed from in here.
    ctltest::onModal<frmSelectDirectory>([&](frmSelectDirectory* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Verzeichnis wählen"));
        EXPECT_EQ(w->folder(), start);
        at = w->frameGeometry().topLeft();
        w->setFolder(sub);
        w->btnOK->click();
    });
    DirectorySelector selector;
    // The position is given in twips: at 15 twips per pixel, 1500 and 750 make the point (100, 50)
    // checked below.
    EXPECT_TRUE(selector.SelectDir(dir, 1500, 750));
    EXPECT_EQ(dir, sub);
    EXPECT_EQ(at, QPoint(100, 50));
}

TEST(DirectorySelector, MissingFolderIsReportedAndCancelGivesEmpty)
{
    forms::MsgBoxRecorder boxes;
    QString dir = QStringLiteral("/gibt/es/nicht");
    QString shown;
    ctltest::onModal<frmSelectDirectory>([&](frmSelectDirectory* w) {
        shown = w->folder();
        w->btnAbbruch->click();
    });
    DirectorySelector selector;
    EXPECT_FALSE(selector.SelectDir(dir, 0, 0));
    // Cancelling empties dir, which also carried the start folder in, so a caller that still needs
    // the old path must keep its own copy.
    EXPECT_EQ(dir, QString());
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("Pfad nicht gefunden: '/gibt/es/nicht'"));
    EXPECT_EQ(boxes.calls().at(0).title, QString());
    // After the one message the dialog still opens, on the current working directory instead of
    // the missing folder.
    EXPECT_EQ(shown, QDir::toNativeSeparators(QDir::currentPath()));
}

TEST(DirectorySelector, PositionBeyondTheScreenIsPulledBack)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QString dir = folderWithFiles();
    QRect frame;
    ctltest::onModal<frmSelectDirectory>([&](frmSelectDirectory* w) {
        frame = w->frameGeometry();
        w->btnAbbruch->click();
    });
    DirectorySelector selector;
    // SelectDir takes twips, hence the conversion of a point 100 pixels past the right and bottom
    // edges.
    selector.SelectDir(dir, float(forms::pixelsToTwips(screen.right() + 100)),
                       float(forms::pixelsToTwips(screen.bottom() + 100)));
    EXPECT_EQ(frame.right(), screen.right());
    EXPECT_EQ(frame.bottom(), screen.bottom());

    ctltest::onModal<frmSelectDirectory>([&](frmSelectDirectory* w) {
        frame = w->frameGeometry();
        w->btnAbbruch->click();
    });
    // At 15 twips per pixel this is 200 pixels left of and above the origin.
    selector.SelectDir(dir, -3000, -3000);
    EXPECT_EQ(frame.topLeft(), screen.topLeft());
}

TEST(FileSelector, ConfirmedGivesTheBareFileName)
{
    QString dir = folderWithFiles();
    QString file = QStringLiteral("vorher.jpg");
    QStringList listed;
    QString caption;
    ctltest::onModal<frmSelectFile>([&](frmSelectFile* w) {
        caption = w->windowTitle();
        for (int i = 0; i < w->fileSel->count(); ++i)
            listed << w->fileSel->item(i)->text();
        // Row 1 is the second entry of the sorted list. The name alone comes back, without the
        // folder, and replaces the earlier "vorher.jpg".
        w->fileSel->setCurrentRow(1);
        w->OKButton->click();
    });
    FileSelector selector;
    EXPECT_TRUE(selector.SelectFile(dir, 1500, 1500, file));
    EXPECT_EQ(file, QStringLiteral("b.jpg"));
    EXPECT_EQ(listed, (QStringList{"a.jpg", "b.jpg", "c.png"}));
    EXPECT_EQ(caption, QStringLiteral("Datei auswählen (") + dir + QStringLiteral(")"));
}

TEST(FileSelector, DoubleClickChoosesAndCancelKeepsTheName)
{
    QString dir = folderWithFiles();
    QString file = QStringLiteral("vorher.jpg");
    ctltest::onModal<frmSelectFile>([&](frmSelectFile* w) {
        w->fileSel->setCurrentRow(2);
        // Emitted by hand and without a click on OK, so the double click alone has to close the
        // dialog with a result.
        emit w->fileSel->itemDoubleClicked(w->fileSel->item(2));
    });
    FileSelector selector;
    EXPECT_TRUE(selector.SelectFile(dir, 0, 0, file));
    EXPECT_EQ(file, QStringLiteral("c.png"));

    ctltest::onModal<frmSelectFile>([&](frmSelectFile* w) { w->CancelButton->click(); });
    // file still holds "c.png" from the double click; unlike SelectDir, a cancelled SelectFile
    // leaves the caller's string alone.
    EXPECT_FALSE(selector.SelectFile(dir, 0, 0, file));
    EXPECT_EQ(file, QStringLiteral("c.png"));

    // OK without a selected file chooses nothing.
    ctltest::onModal<frmSelectFile>([&](frmSelectFile* w) {
        w->fileSel->clearSelection();
        w->OKButton->click();
    });
    EXPECT_FALSE(selector.SelectFile(dir, 0, 0, file));
    EXPECT_EQ(file, QStringLiteral("c.png"));
}

// Where the folder picker reports a missing folder in a box and goes on, SelectFile throws. No
// dialog handler is set up, so the error must come before a dialog waits for an answer.
TEST(FileSelector, MissingFolderReachesTheCaller)
{
    QString dir = QStringLiteral("/gibt/es/nicht");
    QString file;
    FileSelector selector;
    try {
        selector.SelectFile(dir, 0, 0, file);
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 76);
    }
}
