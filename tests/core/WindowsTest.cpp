// The splash window and the About box: their texts, how they close, the system information button;
// screenshots of each for a look by eye.
#include "CoreTestSupport.h"
#include "TestEnv.h"

#include "core/windows/frmAbout.h"
#include "core/windows/frmSplash.h"

#include "forms/MsgBoxRecorder.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

// Builds the splash and About windows on the stack, drives them with synthetic keys and clicks,
// and reads their public child widgets directly. Tests of a window's look or closing show it and
// wait until it is exposed before they check it or send input. The system information tests leave
// the box unshown: they declare the private registry first, then the message box recorder, and
// then press the button or call its method. What the registry holds under MSINFO decides which of
// three results follows: a started program, a box with system details or a box with an error text.
TEST(Splash, ShowsNameAndVersion)
{
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_EQ(splash.lblProductNameX->text(), QStringLiteral("FQ"));
    EXPECT_EQ(splash.lblVersion->text(), QStringLiteral("Version 7.3.0"));
    EXPECT_EQ(splash.lblProductNameX->font().bold(), true);
    EXPECT_DOUBLE_EQ(splash.lblProductNameX->font().pointSizeF(), 32.25);
    // At 15 twips to the pixel (1440 per inch at 96 dpi), 7380 / 15 = 492 and 4695 / 15 = 313.
    EXPECT_EQ(splash.size(), QSize(492, 313)); // 7380 x 4695 twips
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(splash.Timer1->interval(), 5000);
    EXPECT_TRUE(splash.Timer1->isActive());
    const QImage shot = coretest::saveScreenshot(&splash, QStringLiteral("core-splash"));
    // The name is drawn in its blue-grey.
    EXPECT_GT(coretest::countPixels(shot, QColor(0x60, 0x80, 0xA0), 12), 100);
}

TEST(Splash, ClosesOnACharacterKey)
{
    // Return and Escape count as character keys because their events carry the control characters
    // 13 and 27. Every key needs a fresh splash, since the one before is already closed.
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        frmSplash splash;
        splash.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
        QTest::keyClick(&splash, key);
        EXPECT_FALSE(splash.isVisible()) << key;
    }
    // A key without a character leaves it open.
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The event for Shift carries no text, which sets it apart from the four keys above.
    QTest::keyClick(&splash, Qt::Key_Shift);
    EXPECT_TRUE(splash.isVisible());
}

TEST(Splash, ClosesOnAClickOnFrameOrPicture)
{
    for (int target = 0; target < 2; ++target) {
        frmSplash splash;
        splash.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
        // The cast gives both branches of the conditional a common type; the two members are
        // pointers to widgets of their own classes.
        QWidget* w = target == 0 ? static_cast<QWidget*>(splash.Frame1) : splash.imgLogo;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(splash.isVisible()) << target;
    }
}

TEST(Splash, ClosesWhenItsTimerFires)
{
    frmSplash splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // Starting a running QTimer restarts it with the new interval and keeps its connections, so
    // the window's own handler still runs.
    splash.Timer1->start(20); // the same timer, shorter, so that the test need not wait five seconds
    QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 3000);
}

TEST(About, CaptionTextsAndButtons)
{
    frmAbout about;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Über FQ 7.3.0"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("FQ"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 7.3.0"));
    EXPECT_FALSE(about.lblDescription->text().isEmpty());
    EXPECT_EQ(about.cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(about.cmdOK->isDefault());
    EXPECT_EQ(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
    // show() does not make a dialog modal, so the modality must come from the dialog itself.
    EXPECT_TRUE(about.isModal());
    EXPECT_EQ(about.size(), QSize(483, 362)); // 7245 x 5430 twips
    const QImage shot = coretest::saveScreenshot(&about, QStringLiteral("core-about"));
    EXPECT_GT(coretest::countPixels(shot, QColor(0x60, 0x80, 0xA0), 12), 100);

    QTest::mouseClick(about.cmdOK, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    // A new QDialog's result is Rejected, so Accepted proves that the button accepted the dialog
    // and did not merely hide it.
    EXPECT_EQ(about.result(), QDialog::Accepted);

    frmAbout again; // Esc closes it too
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QTest::keyClick(&again, Qt::Key_Escape);
    EXPECT_FALSE(again.isVisible());
}

TEST(About, GetKeyValueReadsTextValuesOnly)
{
    coretest::PrivateRegistry privateRegistry;
    const QString key = QStringLiteral("SOFTWARE\\Test\\Werte");
    coretest::PrivateRegistry::machine().setString(key, QStringLiteral("Text"), QStringLiteral("abc"));
    coretest::PrivateRegistry::machine().setDWord(key, QStringLiteral("Zahl"), 7);
    QString value = QStringLiteral("vorher");
    EXPECT_TRUE(frmAbout::GetKeyValue(registry::Hive::LocalMachine, key, QStringLiteral("Text"), value));
    EXPECT_EQ(value, QStringLiteral("abc"));
    // Set back because the successful call left "abc" here; the last check then shows that none of
    // the three failed reads touched the caller's string.
    value = QStringLiteral("vorher");
    EXPECT_FALSE(frmAbout::GetKeyValue(registry::Hive::LocalMachine, key, QStringLiteral("Zahl"), value));
    EXPECT_FALSE(frmAbout::GetKeyValue(registry::Hive::LocalMachine, key, QStringLiteral("Fehlt"), value));
    // The key and name exist under LocalMachine only, so a read that ignored the hive would
    // succeed here.
    EXPECT_FALSE(frmAbout::GetKeyValue(registry::Hive::CurrentUser, key, QStringLiteral("Text"), value));
    EXPECT_EQ(value, QStringLiteral("vorher"));
}

TEST(About, SystemInfoWithoutTheProgramShowsWhatTheSystemTells)
{
    coretest::PrivateRegistry privateRegistry; // no system information program is named
    forms::MsgBoxRecorder boxes;
    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    ASSERT_EQ(boxes.calls().size(), 1);
    // Only the start is compared, as the rest depends on the machine that runs the test.
    EXPECT_TRUE(boxes.calls().at(0).prompt.startsWith(QStringLiteral("Betriebssystem: ")))
        << boxes.calls().at(0).prompt.toStdString();
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Systeminformationen"));
}

TEST(About, SystemInfoStartsTheProgramNamedInTheSettings)
{
    coretest::PrivateRegistry privateRegistry;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("msinfo"));
    const QString marker = dir + QStringLiteral("/gestartet");
    const QString script = dir + QStringLiteral("/msinfo.sh");
    {
        // The inner scope closes the file before the script is started: buffered text must reach
        // the disk, and Linux refuses to execute a file that is open for writing.
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\ntouch '%1'\n").arg(marker).toUtf8());
    }
    // A file created by QFile has no execute permission, and without it the script could not be
    // started directly.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    coretest::PrivateRegistry::machine().setString(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"), script);
    forms::MsgBoxRecorder boxes;
    frmAbout about;
    QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
    EXPECT_TRUE(boxes.calls().isEmpty());
    // The script runs as a process of its own, so its marker file may appear some time after the
    // click has returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), 10000);
}

TEST(About, SystemInfoProgramThatCannotStartGivesTheMessage)
{
    coretest::PrivateRegistry privateRegistry;
    coretest::PrivateRegistry::machine().setString(
        QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"), QStringLiteral("PATH"),
        QStringLiteral("/gibt/es/nicht/msinfo32"));
    forms::MsgBoxRecorder boxes;
    frmAbout about;
    about.StartSysInfo();
    ASSERT_EQ(boxes.calls().size(), 1);
    // A program that is named but cannot start gets this text, not the system details shown when
    // none is named.
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbOKOnly);
}
