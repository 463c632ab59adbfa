// The folder dialog, the waiting window and the clipboard helper.
#include "forms/FileDialogs.h"
#include "utility/VykDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>

// The script holds the answer the user would give, so it has to be filled before DoModal runs. A
// closing separator is dropped from the chosen folder, "/data/" giving "/data", but "/" stays
// whole because nothing would be left of it.
TEST(CVykDirDialog, ChosenFolderWithoutClosingSeparator)
{
    struct Case {
        const char* chosen;
        const char* dir;
    };
    for (const Case& c : {Case{"/data/", "/data"}, Case{"/data", "/data"}, Case{"/", "/"}}) {
        forms::FileDialogScript script;
        script.script(c.chosen);
        CVykDirDialog dialog("/start", nullptr, nullptr);
        ASSERT_EQ(dialog.DoModal(), CVykDirDialog::IDOK);
        EXPECT_EQ(dialog.GetDir(), c.dir);
        ASSERT_EQ(script.requests().size(), 1);
        EXPECT_EQ(script.requests().at(0).kind, forms::FileDialogKind::Folder);
        EXPECT_EQ(script.requests().at(0).options.initialDir, "/start");
    }
    // An empty scripted answer counts as a cancelled dialog. Null for the start folder is accepted
    // here.
    forms::FileDialogScript cancel;
    cancel.script("");
    CVykDirDialog dialog(nullptr, nullptr, nullptr);
    EXPECT_EQ(dialog.DoModal(), CVykDirDialog::IDCANCEL);
}

TEST(CPleaseWait, ScaleKeepsTheBarAt16000StepsAtMost)
{
    struct Case {
        long maximum;
        long scale, range;
    };
    CPleaseWait wait;
    EXPECT_TRUE(wait.isVisible());
    EXPECT_EQ(wait.windowTitle(), "Meldung");
    // The expected scale is maximum / 16000 + 1 in whole numbers, and the range is maximum /
    // scale: 100000 / 16000 is 6, so the scale is 7 and the range 14285. A negative maximum ends
    // at scale 1 and range 0.
    for (const Case& c :
         {Case{16000, 2, 8000}, Case{15999, 1, 15999}, Case{100000, 7, 14285}, Case{-20000, 1, 0}}) {
        wait.MaxStep(c.maximum, 0);
        EXPECT_EQ(wait.Scale(), c.scale) << c.maximum;
        EXPECT_EQ(wait.Maximum(), c.range) << c.maximum;
        EXPECT_EQ(wait.BarMaximum(), c.range) << c.maximum;
    }
    wait.MaxStep(100000, 0);
    // Set takes the caller's own count, not bar steps: 70000 / 7 gives 10000.
    wait.Set(70000);
    EXPECT_EQ(wait.CurrentStep(), 10000);
    EXPECT_EQ(wait.BarValue(), 10000);
}

TEST(CPleaseWait, AutoResetAfterTheMaximum)
{
    CPleaseWait wait;
    // With 1 as second argument the bar starts again by itself. The tenth step still shows 10; the
    // eleventh goes to 0, not to 1.
    wait.MaxStep(10, 1);
    wait.Reset();
    for (int i = 0; i < 10; ++i)
        wait.Step();
    EXPECT_EQ(wait.CurrentStep(), 10);
    EXPECT_EQ(wait.BarValue(), 10);
    wait.Step();
    EXPECT_EQ(wait.CurrentStep(), 0);
    EXPECT_EQ(wait.BarValue(), 0);
    wait.Meldung("Haltung 12 wird gelesen");
    EXPECT_EQ(wait.MessageText(), "Haltung 12 wird gelesen");
}

TEST(CVykClipboard, TextWithItsTerminatorAndOtherFormats)
{
    CVykClipboard clipboard;
    clipboard.Copy(CString());
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // An empty text still puts its terminator on the clipboard, so the format holds one zero byte
    // rather than nothing.
    EXPECT_EQ(mime->data(CVykClipboard::FormatName(1)), QByteArray(1, '\0'));
    clipboard.Copy(CString("Schacht"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Schacht");
    const char block[3] = {1, 2, 3};
    clipboard.Copy(block, 3, 49);
    // The mime data is fetched anew, since a pointer taken earlier may be invalid once the
    // clipboard has changed.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(CVykClipboard::FormatName(49)),
              QByteArray(block, 3));
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    EXPECT_EQ(clipboard.Copy(picture), nullptr);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(4, 3));
}
