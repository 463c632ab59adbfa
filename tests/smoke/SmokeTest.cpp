// The program starts and shows its window.
#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "core/app/GlobalVars.h"
#include "TestEnv.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

TEST(Smoke, ProgramStartsAndKeepsRunning)
{
    QProcess fq;
    fq.start(testenv::programDir() + QStringLiteral("/fq"), {});
    ASSERT_TRUE(fq.waitForStarted(10000));
    // waitForFinished returns false when the time runs out, so false here means the program was
    // still running after 1.5 s.
    EXPECT_FALSE(fq.waitForFinished(1500)) << "the program ended on its own";
    fq.kill();
    // Waits for the killed process to end, as a QProcess should not be destroyed while its program
    // runs.
    fq.waitForFinished(5000);
}

TEST(Smoke, MainWindowShowsCaptionAndReadyText)
{
    const auto window = std::make_unique<BasicMainWindow>();
    setFrmMain(window.get());
    window->Load();
    FQStatusBar::instance().Bereit();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The caption ends in a blank, and the comparison is exact.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("FQ 7.3 "));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Bereit"));

    // The screenshot is kept beside the test programs for a look by eye.
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    const QString dir = testenv::screenshotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(shot.save(dir + QStringLiteral("/start-window.png")));
    // The global pointer is cleared while the window still exists; the unique_ptr destroys it at
    // the end of the test.
    setFrmMain(nullptr);
    GlobalVars::Terminate();
}
