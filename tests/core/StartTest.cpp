// What the start routine sets up for the running program: every component class registered (the
// error list builds its rows), Qt's own texts in German, a project path of the command line made
// absolute, and settings that cannot be read reported without the samples copied over again.
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "checks/Checker.h"
#include "checks/Rules.h"
#include "core/app/AppInfo.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/frmSplash.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/util/modUtil.h"
#include "core/windows/MRUManager.h"
#include "core/data/ProjectCatalogue.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;

namespace {

// The end of a started program, as the exit command ends it.
void endProgram()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<frmSplash*>(w))
            w->close();
    if (BasicMainWindow* main = mainprogram::mainWindow())
        main->cmdBeenden();
    EndProgram();
    mainprogram::setCommandLine(QString());
}

void writeFile(const QString& path, const QByteArray& content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Private settings, a message-box recorder and the program folder of the build, for a start.
class StartSetUp : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(testenv::programDir()); }
    // Runs the start routine; the event loop it would end does not run here.
    static bool start(const QStringList& arguments)
    {
        int exitCode = -1;
        const bool started = SubMain(arguments, exitCode);
        mainprogram::setEndHandler(nullptr);
        return started;
    }

    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
};

} // namespace

TEST_F(StartSetUp, CommandLinePathsBecomeAbsolute)
{
    const QString here = QDir::current().absolutePath();
    struct Case {
        QStringList arguments;
        QString line;
    };
    const Case cases[] = {
        {{}, QString()},
        {{QStringLiteral("-Embedding")}, QStringLiteral("-Embedding")},
        {{QStringLiteral("Beispiel/Beispiel.fq7")}, here + QStringLiteral("/Beispiel/Beispiel.fq7")},
        {{QStringLiteral("\"./a b.fq7\"")}, here + QStringLiteral("/a b.fq7")},
        {{QStringLiteral("Mein"), QStringLiteral("Projekt.fq7")}, here + QStringLiteral("/Mein Projekt.fq7")},
        {{QStringLiteral("/p/../q/x.fq7")}, QStringLiteral("/q/x.fq7")},
        {{QStringLiteral("\"\"")}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(mainprogram::commandLineOf(c.arguments), c.line);
    }
}

// `make run` starts the program with the sample's path relative to the current folder.
TEST_F(StartSetUp, ARelativeProjectPathIsShownAndKeptAbsolute)
{
    const QString project = copyTo(sampleFile(), QStringLiteral("Relativ.fq7"));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QFileInfo(project).path() + QStringLiteral("/..")));
    SplashCloser closer;
    const bool started = start({QFileInfo(project).dir().dirName() + QStringLiteral("/Relativ.fq7")});
    QDir::setCurrent(before);
    ASSERT_TRUE(started);

    BasicMainWindow* main = mainprogram::mainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(catalogue().isOpen()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(GlobalVars::instance().strMDB, project);
    EXPECT_EQ(main->Caption(), QStringLiteral("FQ 7.3  - ") + project);
    ASSERT_EQ(main->treExplorer->topLevelItemCount(), 1);
    EXPECT_EQ(main->treExplorer->topLevelItem(0)->text(0), project);
    EXPECT_EQ(main->recentFiles()->GetFile(1), project);
    endProgram();
}

TEST_F(StartSetUp, QtsOwnTextsAreGerman)
{
    ASSERT_TRUE(start({}));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                             QDialogButtonBox::No | QDialogButtonBox::Close);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Abbrechen"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Ja"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Nein"));
    EXPECT_EQ(buttons.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')),
              QStringLiteral("Schließen"));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Abbrechen"));
    // The widgets' dates (the file dialog's column of changes) in German.
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("Dezember"));
    endProgram();
}

TEST_F(StartSetUp, EveryComponentClassIsThereForTheErrorList)
{
    const QString project = copyTo(sampleFile(), QStringLiteral("Fehlerliste.fq7"));
    SplashCloser closer;
    ASSERT_TRUE(start({project}));
    ASSERT_TRUE(catalogue().isOpen());

    ErrorLogger& logger = ErrorLogger::instance();
    const QDateTime run = logger.RunStart();
    for (int number : {201, 206, 207})
        logger.LogCheckError(number, 1);
    ErrorFormManager::instance().ShowAfter(run, false);
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->DataRepeater->rowCount(), 3);
    EXPECT_EQ(list->DataRepeater->controls().size(), 3);
    EXPECT_EQ(list->DataRepeater->builtRows(), (QList<int>{0, 1, 2}));
    EXPECT_TRUE(boxes.calls().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    endProgram();
}

// A damaged settings file is moved aside by the settings store: the start says so once, and the
// first-start copy of the samples, which the lost flag would run again, leaves the user's samples.
TEST_F(StartSetUp, DamagedSettingsAreReportedAndTheChangedSampleSurvives)
{
    const QString sample = modUtil::SampleProjectFolder() + QStringLiteral("/Beispiel/Beispiel.fq7");
    QDir(modUtil::SampleProjectFolder()).removeRecursively();
    writeFile(sample, "vom Benutzer geändert");
    const QString settingsFile = registry::storeFilePath(registry::Hive::CurrentUser);
    writeFile(settingsFile, "{ \"format\": \"fq-registry\", kaputt");

    ASSERT_TRUE(start({}));
    ASSERT_EQ(boxes.calls().size(), 1) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    const forms::MsgBoxRecorder::Call box = boxes.calls().at(0);
    EXPECT_TRUE(box.prompt.contains(settingsFile)) << box.prompt.toStdString();
    EXPECT_TRUE(box.prompt.contains(QStringLiteral(".damaged-"))) << box.prompt.toStdString();
    EXPECT_EQ(box.buttons & 0x70, forms::vbExclamation);
    EXPECT_EQ(box.title, QStringLiteral("Fehler"));
    const QStringList aside = QFileInfo(settingsFile).dir().entryList({QStringLiteral("*.damaged-*")});
    EXPECT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(sample), QByteArray("vom Benutzer geändert"));
    endProgram();
    EXPECT_EQ(readFile(sample), QByteArray("vom Benutzer geändert"));
    EXPECT_EQ(boxes.calls().size(), 1);
    QDir(modUtil::SampleProjectFolder()).removeRecursively();
}

// In server mode nobody sees a box: the damaged settings file is recorded in the message-box log and
// written to the standard error output.
TEST_F(StartSetUp, DamagedSettingsOfTheServerGoToTheLogAndTheErrorOutput)
{
    const QString home = testenv::makeTempSubdir(QStringLiteral("server-home"));
    writeFile(home + QStringLiteral("/.config/fq/HKEY_CURRENT_USER.json"), "kaputt");
    const QString log = home + QStringLiteral("/boxes.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("FQ_MSGBOX_LOG"), log);
    environment.insert(QStringLiteral("FQ_AUTOMATION_BUS_NAME"),
                       QStringLiteral("de.zeph.FQ.StartTest%1").arg(QCoreApplication::applicationPid()));
    QProcess fq;
    fq.setProcessEnvironment(environment);
    fq.start(testenv::programDir() + QStringLiteral("/fq"), {QStringLiteral("-Embedding")});
    ASSERT_TRUE(fq.waitForStarted());
    // The report comes before the server waits for its client.
    QElapsedTimer waited;
    waited.start();
    while (readFile(log).isEmpty() && waited.elapsed() < 20000 && fq.state() == QProcess::Running)
        QTest::qWait(50);
    QTest::qWait(100);
    fq.kill();
    fq.waitForFinished();
    const QString recorded = QString::fromUtf8(readFile(log));
    EXPECT_TRUE(recorded.startsWith(QStringLiteral("Fehler\tDie Registrierungsdatei")))
        << recorded.toStdString();
    EXPECT_EQ(recorded.count(QLatin1Char('\n')), 1);
    const QString errors = QString::fromLocal8Bit(fq.readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("fq: Die Registrierungsdatei"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral(".damaged-"))) << errors.toStdString();
}

// Pictures of the program on the sample project for a look at them under a real X server (not run
// by ctest):
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_core --gtest_also_run_disabled_tests --gtest_filter=*Pictures*
// The main window after the start, and with the error list after a check of the whole project.
TEST_F(StartSetUp, DISABLED_PicturesOfTheSampleProject)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR names no folder";
    const QString project = copyTo(sampleFile(), QStringLiteral("Beispiel.fq7"));
    SplashCloser closer;
    ASSERT_TRUE(start({project}));
    BasicMainWindow* main = mainprogram::mainWindow();
    ASSERT_NE(main, nullptr);
    const auto picture = [&](const QString& name) {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_TRUE(screen->grabWindow(0).save(QDir(dir).filePath(name)));
    };
    picture(QStringLiteral("hauptfenster.png"));

    checks::installRules();
    ErrorLogger& logger = ErrorLogger::instance();
    const QDateTime run = logger.RunStart();
    forms::ScopedFakeProgress progress;
    Checker().Projekt();
    ErrorFormManager::instance().ShowAfter(run, false);
    ASSERT_NE(ErrorFormManager::instance().ErrForm(), nullptr);
    picture(QStringLiteral("fehlerliste-nach-pruefung.png"));
    endProgram();
}
