// The start of the program (Sub Main): stand-alone, or as automation server when started with
// exactly "-Embedding".
//
//  1. German for Qt's own texts, the start mode, the command line (a project path made absolute).
//  2. The component classes, the global state (registry object, settings object); settings that
//     could not be read are reported.
//  3. The help file path becomes absolute (program folder) and F1 opens the help of every window;
//     every window is kept within its screen's free area when shown; the progress window is
//     installed.
//  4-6. The main window (frmMain) is made, marked as having no project and loaded hidden.
//  7. Server mode: the automation objects are published on the session bus; the program waits for
//     its client and ends when the client has released its last FqApp.
//  8-12. Stand-alone: the splash window, the program's own FqApp; with a command line the start
//     waits until the splash window has closed; then FqApp.Show opens the project of the command
//     line and shows the main window.
#include "core/windows/BasicMainWindow.h"
#include "core/automation/CoreClasses.h"
#include "core/app/GrafikManager.h"
#include "core/app/CoreServices.h"
#include "core/settings/Einstellungen.h"
#include "core/automation/FqApp.h"
#include "core/windows/frmProgress.h"
#include "core/windows/frmSplash.h"
#include "core/windows/HtmlHelp.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/automation/ServerMessages.h"

#include "core/app/AppInfo.h"

#include "automation/Automation.h"
#include "automation/AutomationViews.h"
#include "automation/Server.h"
#include "checks/Rules.h"
#include "classification96/Isybau96Bewerter.h"
#include "commands/ExchangeCommands.h"
#include "com/ComError.h"
#include "controls/FqControls.h"
#include "explorer/ExplorerServices.h"
#include "forms/EventPump.h"
#include "forms/MsgBox.h"
#include "forms/Placement.h"
#include "isybau2006/Datenkollektiv.h"
#include "mainwindow/frmMain.h"
#include "graphicdialogs/GraphicDialogs.h"
#include "masterdialogs/MasterDialogs.h"
#include "objectdialogs/ObjectDialogs.h"
#include "observationdialogs/ObservationDialogs.h"
#include "observationgrids/ObservationGrids.h"
#include "picture/ZephPicCtl.h"
#include "reports/CFQReport.h"
#include "sectiongraphic/fqHltgGrafik.h"
#include "tools/FqTools.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

namespace {

void registerClasses()
{
    registerZephRegistryTools();
    registerFqTools();
    registerFqControls();
    registerZephPicCtl();
    registerCoreClasses();
    registerAutomationClasses();
    registerAutomationViews();
    registerClassification96Classes();
    registerIsybau2006Classes();
    registerFqHaltungsgrafik2();
    reports::registerReports();
    registerExchangeCommands();
    // The observation record classes check through the rule sets of the checks library.
    checks::installRules();
}

// A settings file that could not be read has been moved aside by the settings store and every
// setting has its default: the user is told once, at the start. In server mode the box is
// recorded (in the message-box log, else on the standard error output) and, beside a log, the
// standard error output gets the error too.
void reportUnreadableSettings(bool server)
{
    const Einstellungen* settings = GlobalVars::instance().mEinstellungen.get();
    if (!settings || settings->ReadFailure().isEmpty())
        return;
    const QString text = settings->ReadFailure();
    if (server && !qEnvironmentVariableIsEmpty("FQ_MSGBOX_LOG"))
        std::fprintf(stderr, "fq: %s\n", text.toLocal8Bit().constData());
    forms::MsgBox(text, forms::vbExclamation, QStringLiteral("Fehler"));
}

// Splash window, FqApp, the wait for the splash, FqApp.Show.
void startStandAlone()
{
    QPointer<frmSplash> splash = new frmSplash();
    splash->setAttribute(Qt::WA_DeleteOnClose);
    splash->show();

    gFqApp = std::make_shared<FqApp>();
    if (!mainprogram::commandLine().isEmpty())
        forms::WaitWhileVisible(splash);
    gFqApp->Show();
    if (splash)
        splash->raise(); // in front of the main window just shown
    splash.clear(); // the splash window closes itself
}

std::unique_ptr<automation::Server>& automationServer()
{
    static std::unique_ptr<automation::Server> server;
    return server;
}

} // namespace

// Sub Main: steps 1 to 12 for the arguments of the program (without its name). False when the
// program cannot start; exitCode then holds its exit code.
bool SubMain(const QStringList& arguments, int& exitCode)
{
    exitCode = 0;

    // 1 (Qt's own texts in German before any window or message; the program's title for boxes
    // without one, which Qt does not append to the captions of the windows)
    mainprogram::installGermanLanguage();
    forms::setProgramTitle(QStringLiteral("FQ"));
    gStartMode = mainprogram::startModeOf(arguments);
    mainprogram::setCommandLine(mainprogram::commandLineOf(arguments));
    const bool server = gStartMode == mainprogram::AutomationServer;
    if (server) {
        automation::setServerMode(true);
        servermode::installServerMessageHandler();
    }

    // 2, 3
    registerClasses();
    try {
        GlobalVars::instance().Init();
    } catch (const std::exception& e) {
        // Without its registry object and settings the program cannot run.
        const com::ComError* comError = dynamic_cast<const com::ComError*>(&e);
        forms::MsgBox(
            QStringLiteral(
                "FQ kann nicht gestartet werden: Die Einstellungen können nicht gelesen werden.\r\n") +
                (comError ? comError->description() : QString::fromLocal8Bit(e.what())),
            forms::vbCritical, QStringLiteral("Fehler"));
        exitCode = 1;
        return false;
    }
    reportUnreadableSettings(server);
    app::MakeHelpFileAbsolute();
    HtmlHelp::installHelpKey();
    forms::keepWindowsOnScreen();
    installProgressWindow();
    installCoreErrorLogHost();
    // The record dialogs open, close and keep their placement through the dialog manager.
    installExplorerServices();
    services::setGrafik(std::make_shared<GrafikManager>());
    registerObjectDialogs();
    masterdialogs::registerMasterDialogs();
    registerObservationDialogs();
    registerObservationGrids();
    graphicdialogs::registerGraphicDialogs();

    // 4 to 6
    mainprogram::setEndHandler([] { QCoreApplication::quit(); });
    mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
    BasicMainWindow* main = mainprogram::createMainWindow();
    main->setDBIsOpen(false);
    main->Load();

    if (server) {
        // 7
        auto& published = automationServer();
        published = std::make_unique<automation::Server>();
        published->allowClass(QString::fromLatin1(FqApp::ProgId), automation::ClassUse::Lifetime);
        published->allowClass(QStringLiteral("FQ03.IDialoge"));
        published->allowClass(QStringLiteral("FQ03.Import"));
        published->allowClass(QStringLiteral("FQ03.Export"));
        QObject::connect(published.get(), &automation::Server::lifetimeEnded, QCoreApplication::instance(),
                         [] {
                             mainprogram::unloadMainWindow();
                             QCoreApplication::quit();
                         });
        if (!published->start()) {
            std::fprintf(stderr, "fq: %s\n", qPrintable(published->errorString()));
            exitCode = 2;
            return false;
        }
        // Each automation call is a caller of its own: an operation one client started refuses
        // the calls of the others that arrive while it pumps events.
        mainprogram::setCallerIdentity([] {
            const auto& server = automationServer();
            return server ? server->currentCall() : quint64(0);
        });
        return true;
    }
    // 8 to 12
    startStandAlone();
    return true;
}

// The end after the event loop: the main window (when the loop ended otherwise), the automation
// objects, the connection of a project still open, the global state (settings written back).
void EndProgram()
{
    mainprogram::setEndHandler(nullptr);
    mainprogram::unloadMainWindow();
    mainprogram::setMainWindowFactory(nullptr);
    gFqApp.reset();
    mainprogram::setCallerIdentity(nullptr);
    automationServer().reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A project still open (the window closed by the user, the client gone without CloseDatabase)
    // has had its counters written by the main window's end; its connection is released here.
    if (catalogue().isOpen()) {
        services::ErrorLogger().Detach();
        catalogue().close();
    }
    setCatalogue(nullptr);
    GlobalVars::Terminate();
}

#ifndef FQ_SUB_MAIN_ONLY
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The program ends when its main window is unloaded, not when its last window closes (the
    // splash window closes before the main window is shown, and in server mode the main window
    // stays hidden).
    QApplication::setQuitOnLastWindowClosed(false);

    int rc = 0;
    if (SubMain(app.arguments().mid(1), rc) && mainprogram::mainWindow())
        rc = QApplication::exec();
    EndProgram();
    return rc;
}
#endif
