// What the start routine sets up for the running program: every component class registered (the
// error list builds its rows), Qt's own texts in German, a project path of the command line made
// absolute, and settings that cannot be read reported without the samples copied over again.
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "AppInfo.h"
#include "BasicMainWindow.h"
#include "frmSplash.h"
#include "GlobalVars.h"
#include "MainProgram.h"
#include "modUtil.h"
#include "MRUManager.h"
#include "ProjectCatalogue.h"

#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "forms/MsgBox.h"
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
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;

namespace {

// Closes the splash window as soon as it is shown (a start with a command line waits for it).
class SplashCloser {
public:
    SplashCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (qobject_cast<frmSplash*>(w) && w->isVisible())
                    w->close();
        });
        m_timer.start(50);
    }

private:
    QTimer m_timer;
};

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

} // namespace

TEST(StartSetUp, EveryComponentClassIsThereForTheErrorList)
{
    PrivateRegistry privateRegistry;
    forms::MsgBoxRecorder boxes;
    app::setProgramFolder(testenv::programDir());
    const QString project = copyTo(sampleFile(), QStringLiteral("Fehlerliste.fq7"));
    SplashCloser closer;
    int exitCode = -1;
    ASSERT_TRUE(SubMain({project}, exitCode));
    mainprogram::setEndHandler(nullptr);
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
