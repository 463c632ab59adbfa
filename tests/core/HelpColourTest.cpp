// Help access by context number and the system colours.
#include "CoreTestSupport.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/automation/CoreClasses.h"
#include "core/windows/HtmlHelp.h"
#include "core/settings/SysColor.h"

#include "basic/Basic.h"
#include "com/ClassTable.h"
#include "com/Dispatch.h"
#include "forms/MsgBoxRecorder.h"
#include "help/Help.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QPalette>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Takes the place of the real help viewer and notes every request. The call is recorded before the
// failure is thrown, so a failing request can be seen in the list as well.
struct RecordingViewer : HelpViewer {
    struct Call {
        QWidget* caller;
        QString file;
        HelpCommand command;
        int32_t data;
    };
    QList<Call> calls;
    // A conspicuous value, so that a test can tell the viewer's own result handed through from a 0
    // or a 1 made up on the way.
    int32_t result = 4711;
    bool fail = false;
    int32_t ShowHelp(QWidget* caller, const QString& helpFile, HelpCommand command, int32_t data) override
    {
        calls.append({caller, helpFile, command, data});
        if (fail)
            throw std::runtime_error("help viewer broken");
        return result;
    }
};

// Puts the recording viewer in place for each test. The viewer setting is shared by the whole
// process, so the one that was there before is kept and put back in TearDown, which also runs
// after a failed assertion.
class Help : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer = std::make_shared<RecordingViewer>();
        previous = HtmlHelp::setViewer(viewer);
        app::setHelpFile(QStringLiteral("/opt/fq/fq.chm"));
    }
    void TearDown() override { HtmlHelp::setViewer(previous); }

    std::shared_ptr<RecordingViewer> viewer;
    std::shared_ptr<HelpViewer> previous;
    forms::MsgBoxRecorder boxes;
    QWidget window;
};

} // namespace

// Context number 0 counts as missing: the user is told so and the viewer is never asked.
TEST_F(Help, ContextZeroWarnsAndOpensNothing)
{
    EXPECT_EQ(HtmlHelp::instance().Context(&window, 0), 0);
    EXPECT_TRUE(viewer->calls.isEmpty());
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("HelpcontextId fehlt."));
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbExclamation);
}

// Each row calls one member and names the command and number that must reach the viewer. Only
// Context has a number to pass on; the others send 0.
TEST_F(Help, EachMemberCallsTheViewerWithItsCommand)
{
    struct Row {
        std::function<int32_t(QWidget*)> call;
        HelpCommand command;
        int32_t data;
    };
    const Row rows[] = {
        {[](QWidget* w) { return HtmlHelp::instance().Context(w, 2133); }, HelpCommand::HelpContext, 2133},
        {[](QWidget* w) { return HtmlHelp::instance().Content(w); }, HelpCommand::DisplayToc, 0},
        {[](QWidget* w) { return HtmlHelp::instance().index(w); }, HelpCommand::DisplayIndex, 0},
        {[](QWidget* w) { return HtmlHelp::instance().Search(w); }, HelpCommand::DisplaySearch, 0},
    };
    for (const Row& r : rows) {
        // The recorder lives through all rows, so its list is emptied to make the single expected
        // call the one at index 0.
        viewer->calls.clear();
        EXPECT_EQ(r.call(&window), 4711);
        ASSERT_EQ(viewer->calls.size(), 1);
        EXPECT_EQ(viewer->calls.at(0).caller, &window);
        EXPECT_EQ(viewer->calls.at(0).file, QStringLiteral("/opt/fq/fq.chm"));
        EXPECT_EQ(viewer->calls.at(0).command, r.command);
        EXPECT_EQ(viewer->calls.at(0).data, r.data);
    }
    // These numbers are the command values of the Windows HTML Help interface, so the enumerators
    // must not be renumbered.
    EXPECT_EQ(int(HelpCommand::HelpContext), 15);
    EXPECT_EQ(int(HelpCommand::DisplayToc), 1);
    EXPECT_EQ(int(HelpCommand::DisplayIndex), 2);
    EXPECT_EQ(int(HelpCommand::DisplaySearch), 3);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

// Covers two failures, a viewer that throws and no viewer at all. In both cases the caller gets 0
// and neither an exception nor a box.
TEST_F(Help, FailuresOfTheHelpGiveZeroAndNoMessage)
{
    viewer->fail = true;
    EXPECT_EQ(HtmlHelp::instance().Context(&window, 12), 0);
    // Only the shared setting is emptied; the fixture still holds the recorder, and TearDown
    // restores the earlier viewer.
    HtmlHelp::setViewer(nullptr);
    EXPECT_EQ(HtmlHelp::instance().Content(&window), 0);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST(HelpFile, MadeAbsoluteInTheProgramFolder)
{
    app::setProgramFolder(QStringLiteral("/opt/fq/bin"));
    // The result is the program folder followed by /help/fq, without a file extension. It is also
    // stored, which the next line shows by reading it back.
    EXPECT_EQ(app::MakeHelpFileAbsolute(), QStringLiteral("/opt/fq/bin/help/fq"));
    EXPECT_EQ(app::HelpFile(), QStringLiteral("/opt/fq/bin/help/fq"));
    app::setProgramFolder(QString());
}

// The program's own viewer: the help window of the program's help file, opened at the page of the
// context number.
TEST(ProgramHelp, ContextOpensThePageInTheHelpWindow)
{
    // This recorder covers both halves of the test: it must still be empty when the windows are
    // closed, and then hold the one message about the absent file.
    forms::MsgBoxRecorder boxes;
    const std::shared_ptr<HelpViewer> previous = HtmlHelp::setViewer(HtmlHelp::programViewer());
    app::setProgramFolder(testenv::programDir());
    // Sets the help file for the viewer as well, and the returned path is the key under which its
    // window is found below.
    const QString file = app::MakeHelpFileAbsolute();
    QWidget caller;

    EXPECT_NE(HtmlHelp::instance().Context(&caller, 1200), 0);
    help::HelpWindow* window = help::windowOf(file);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->currentTitle(), QStringLiteral("Import"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    coretest::saveScreenshot(window, QStringLiteral("core-help-context"));

    // Each further request must act on the window already open and merely switch its tab, so the
    // pointer fetched above stays valid until closeAll.
    EXPECT_NE(HtmlHelp::instance().index(&caller), 0);
    EXPECT_EQ(window->currentTab(), help::HelpWindow::Tab::Index);
    EXPECT_NE(HtmlHelp::instance().Search(&caller), 0);
    EXPECT_EQ(window->currentTab(), help::HelpWindow::Tab::Search);
    EXPECT_NE(HtmlHelp::instance().Content(&caller), 0);
    EXPECT_EQ(window->currentTab(), help::HelpWindow::Tab::Contents);
    EXPECT_EQ(help::windowOf(file), window); // one window, reused
    EXPECT_TRUE(boxes.calls().isEmpty());
    help::closeAll();

    // A help file that is not there: the help reports it once, the result is 0.
    app::setHelpFile(testenv::tempDir() + QStringLiteral("/keine-hilfe"));
    EXPECT_EQ(HtmlHelp::instance().Context(&caller, 1200), 0);
    EXPECT_EQ(boxes.calls().size(), 1);
    app::setProgramFolder(QString());
    // Restored by hand, because this test does not use the fixture that would do it.
    HtmlHelp::setViewer(previous);
}

// Checks that the colours come from the application palette, are kept from then on, and are the
// same when read through the object interface.
TEST(SysColorTest, ThreeColoursReadOnceByNameAndIdentifier)
{
    const QPalette palette = QApplication::palette();
    // The colours may have been read long before by another test, so the comparison relies on the
    // application palette being unchanged since then.
    SysColor& colours = SysColor::instance();
    EXPECT_EQ(colours.BgColor(), int32_t(basic::FromQColor(palette.color(QPalette::Active, QPalette::Base))));
    EXPECT_EQ(colours.TxtColor(),
              int32_t(basic::FromQColor(palette.color(QPalette::Active, QPalette::Text))));
    EXPECT_EQ(colours.GrayTextColor(),
              int32_t(basic::FromQColor(palette.color(QPalette::Disabled, QPalette::Text))));
    const int32_t bg = colours.BgColor();

    // A later change of the desktop's colours is not seen.
    QPalette changed = palette;
    changed.setColor(QPalette::Active, QPalette::Base, QColor(1, 2, 3));
    QApplication::setPalette(changed);
    EXPECT_EQ(SysColor::instance().BgColor(), bg);
    // The palette belongs to the whole application; left changed, it would alter the colours that
    // later tests compare.
    QApplication::setPalette(palette);

    // The classes have to be registered before CreateObject can find one by its name.
    registerCoreClasses();
    const com::ObjectPtr created = com::CreateObject(QStringLiteral("FQ03.SysColor"));
    com::Dispatch d(created);
    EXPECT_EQ(d.get(0x68030002).toInt(), colours.BgColor());
    EXPECT_EQ(d.get(0x68030001).toInt(), colours.TxtColor());
    EXPECT_EQ(d.get(0x68030000).toInt(), colours.GrayTextColor());
    // Written in lower case on purpose: members are found by name without regard to case.
    EXPECT_EQ(d.get(QStringLiteral("bgcolor")).toInt(), colours.BgColor());
    EXPECT_TRUE(
        com::ClassTable::instance().contains(QStringLiteral("{54BBDAFE-A3CB-405C-96B0-90410F589882}")));
}
