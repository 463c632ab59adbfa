// The program as automation server, over the session bus (the tests run under dbus-run-session): a
// client starts "fq -Embedding", creates FqApp, opens a project, says hello, closes the project and
// releases FqApp, and the program ends. Failures come back to the client as errors; several FqApp
// objects keep the program alive until the last goes. In automation mode the main window cannot be
// closed by the user and offers no file commands.
#include "MessageLog.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "core/windows/BasicMainWindow.h"
#include "core/automation/FqApp.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/automation/ServerMessages.h"

#include "core/app/CoreServices.h"
#include "forms/MsgBox.h"

#include "automation/Automation.h"
#include "automation/Client.h"
#include "automation/Server.h"
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

using automation::Client;
using automation::Proxy;
using namespace coretest;
using testenv::MessageLog;
using namespace std::chrono_literals;

namespace {

Client startFq()
{
    return Client::start(testenv::programDir() + QStringLiteral("/fq"), {QStringLiteral("-Embedding")});
}

class AutomationServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
    }
};

} // namespace

TEST_F(AutomationServer, ClientOpensAProjectSaysHelloClosesAndTheProgramEnds)
{
    MessageLog log;
    const QString project = projectFrom(QStringLiteral("counters.sql"), QStringLiteral("Automation.fq7"));
    Client fq = startFq();
    ASSERT_TRUE(fq.isRunning());
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    ASSERT_FALSE(app.isNothing());

    EXPECT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    app.call(QStringLiteral("hello"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("FQ\thello\t0")});

    // The data root and the dialog object: a new object at every read.
    Proxy daten1 = app.getObject(QStringLiteral("Daten"));
    Proxy daten2 = app.getObject(QStringLiteral("Daten"));
    Proxy dialoge = app.getObject(QStringLiteral("Dialoge"));
    EXPECT_FALSE(daten1.isNothing());
    EXPECT_FALSE(dialoge.isNothing());
    EXPECT_FALSE(daten1.sameObject(daten2));
    daten1.release();
    daten2.release();
    dialoge.release();

    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool()); // without a project: True
    EXPECT_TRUE(fq.isRunning());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(fq.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fq.exitCode(), 0);
    // The counters of the project were repaired at the open and written at the close.
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT NextId FROM TabellenID WHERE ID = 3")),
              QStringLiteral("121"));
    EXPECT_EQ(log.lines().size(), 1); // nothing but hello
}

// A project that cannot be opened: OpenDatabase answers False, as the open routine does; its message
// is recorded as every box of the server is (FQ_MSGBOX_LOG), not shown, and the server answers the
// next call. Other failures come back as errors.
TEST_F(AutomationServer, AFailedOpenAnswersFalseAndRecordsItsMessage)
{
    MessageLog log;
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    const QString missing = testenv::tempDir() + QStringLiteral("/fehlt/x.fq7");
    EXPECT_FALSE(app.call(QStringLiteral("OpenDatabase"), {missing}).toBool());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_EQ(log.lines().at(0),
              QStringLiteral("FQ-Datenbank öffnen\tDie Datei '") + missing +
                  QStringLiteral("' existiert nicht.\\r\\nBitte überprüfen Sie Ihre Eingabe.\t") +
                  QString::number(forms::vbExclamation));

    // A broken file: False, with the message of the open recorded.
    const QString broken =
        testenv::makeTempSubdir(QStringLiteral("auto-kaputt")) + QStringLiteral("/kaputt.fq7");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    EXPECT_FALSE(app.call(QStringLiteral("OpenDatabase"), {broken}).toBool());
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines().at(1).contains(broken)) << log.lines().at(1).toStdString();
    const QString project = copyTo(sampleFile(), QStringLiteral("Danach.fq7"));
    EXPECT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    try {
        app.call(QStringLiteral("Oeffnen"));
        ADD_FAILURE() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), 438);
    }
    app.release();
    EXPECT_TRUE(fq.waitForExit(15s));
}

// An automation client that opens a project whose upgrade kept rows a user changed sees no box:
// the rows are named in the project's error log, once.
TEST_F(AutomationServer, TheRowsAUserChangedThatTheUpgradeKeptAreInTheErrorLog)
{
    MessageLog log;
    const QString project = projectOfTemplate730(QStringLiteral("AutomationAlt.fq7"));
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    EXPECT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) || '|' || group_concat(Tabellenname || ' ' || "
                                             "DatensatzID) FROM FehlerLog WHERE Nummer = 0 AND Quelle = "
                                             "'Auswahlliste Entwässerungsart'")),
              QStringLiteral("1|Art_Kanal 3"));
}

TEST_F(AutomationServer, TheProgramEndsOnlyWithTheLastFqApp)
{
    MessageLog log;
    Client fq = startFq();
    Proxy first = fq.createObject(QStringLiteral("FQ03.FqApp"));
    Proxy second = fq.createObject(QStringLiteral("FQ03.FqApp"));
    first.call(QStringLiteral("Show")); // opens nothing: the command line is "-Embedding"
    first.release();
    QTest::qWait(500);
    ASSERT_TRUE(fq.isRunning());
    const QString project = copyTo(sampleFile(), QStringLiteral("Zweites.fq7"));
    EXPECT_TRUE(second.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    second.call(QStringLiteral("Hide"));
    // Released without CloseDatabase: the main window's end writes the counters back.
    second.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(fq.exitCode(), 0);
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('|')).toStdString();
}

// ---- The main window in automation mode (in this process) -------------------------------------------

TEST(AutomationMode, TheMainWindowRefusesToCloseAndOffersNoFileCommands)
{
    const int16_t before = gStartMode;
    gStartMode = mainprogram::AutomationServer;
    {
        ProgramScope program;
        BasicMainWindow* main = program.main();
        EXPECT_FALSE(main->mnuDateiBeenden->isEnabled());
        EXPECT_FALSE(main->mnuDateiNeu->isEnabled());
        EXPECT_FALSE(main->mnuDateiOeffnen->isEnabled());
        EXPECT_FALSE(main->mnuDateiSchliessen->isEnabled());
        main->setDBIsOpen(true);
        EXPECT_FALSE(main->mnuDateiSchliessen->isEnabled());
        EXPECT_FALSE(main->mnuDateiRecentFiles->isEnabled());

        main->close();
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(
            program.boxes().prompts(),
            QStringList{QStringLiteral(
                "FQ kann nicht manuell beendet werden, wenn es als Automationsserver gestartet wurde.")});
        EXPECT_EQ(mainprogram::mainWindow(), main);
    }
    gStartMode = before;
}

TEST(AutomationMode, ErrorBoxesOfACallBecomeItsError)
{
    servermode::installServerMessageHandler();
    {
        // Outside a call a box is answered with its default button.
        EXPECT_EQ(forms::MsgBox(QStringLiteral("Frage?"), forms::vbYesNo | forms::vbDefaultButton2),
                  forms::vbNo);
        servermode::Call call(QStringLiteral("FQ03.FqApp"));
        EXPECT_EQ(forms::MsgBox(QStringLiteral("Nur ein Hinweis"), forms::vbInformation), forms::vbOK);
        EXPECT_FALSE(call.failure().has_value());
        EXPECT_EQ(forms::MsgBox(QStringLiteral("Erster Fehler"), forms::vbCritical), forms::vbOK);
        forms::MsgBox(QStringLiteral("Zweiter Fehler"), forms::vbExclamation);
        {
            servermode::Call inner(QStringLiteral("FQ03.FqApp"));
            inner.finish(); // the outer call reports
        }
        try {
            call.finish();
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& e) {
            EXPECT_EQ(e.description(), QStringLiteral("Erster Fehler"));
            EXPECT_EQ(e.source(), QStringLiteral("FQ03.FqApp"));
        }
    }
    {
        // An error the error boxes are given keeps its own number and source.
        servermode::Call call(QStringLiteral("FQ03.FqApp"));
        RuntimeError e;
        e.Number = -2147217900;
        e.Description = QStringLiteral("Syntaxfehler");
        e.Source = QStringLiteral("ado");
        services::ErrorLogger().ShowError(e, false);
        try {
            call.finish();
            ADD_FAILURE() << "no error";
        } catch (const com::ComError& error) {
            EXPECT_EQ(error.number(), -2147217900);
            EXPECT_EQ(error.source(), QStringLiteral("ado"));
        }
    }
    servermode::removeServerMessageHandler();
    // Without the handler a call scope changes nothing.
    forms::MsgBoxRecorder boxes;
    servermode::Call call(QStringLiteral("FQ03.FqApp"));
    forms::MsgBox(QStringLiteral("Fehler"), forms::vbCritical);
    EXPECT_NO_THROW(call.finish());
    EXPECT_EQ(boxes.calls().size(), 1);
}

TEST(AutomationMode, OnlyTheLastFqAppUnloadsTheMainWindow)
{
    ProgramScope program;
    bool ended = false;
    mainprogram::setEndHandler([&] { ended = true; });
    auto first = std::make_shared<FqApp>();
    auto second = std::make_shared<FqApp>();
    EXPECT_EQ(FqApp::liveObjects(), 2);
    first.reset();
    EXPECT_NE(mainprogram::mainWindow(), nullptr);
    EXPECT_FALSE(ended);
    second->Hide();
    EXPECT_FALSE(program.main()->isVisible());
    second->Show(); // no command line: opens nothing
    EXPECT_TRUE(program.main()->isVisible());
    EXPECT_FALSE(catalogue().isOpen());
    second.reset();
    EXPECT_EQ(mainprogram::mainWindow(), nullptr);
    EXPECT_TRUE(ended);
    mainprogram::setEndHandler(nullptr);
}

TEST(AutomationMode, StandAloneOpenDatabaseAnswersFalseAfterTheMessage)
{
    ProgramScope program;
    FqApp app;
    const QString missing = testenv::tempDir() + QStringLiteral("/fehlt/y.fq7");
    EXPECT_FALSE(app.OpenDatabase(missing));
    EXPECT_EQ(program.boxes().prompts(),
              QStringList{QStringLiteral("Die Datei '") + missing +
                          QStringLiteral("' existiert nicht.\r\nBitte überprüfen Sie Ihre Eingabe.")});
    EXPECT_TRUE(app.CloseDatabase());
    const QString project = copyTo(sampleFile(), QStringLiteral("Direkt.fq7"));
    EXPECT_TRUE(app.OpenDatabase(QStringLiteral("\"") + project + QStringLiteral("\"")));
    EXPECT_EQ(GlobalVars::instance().strMDB, project);
    EXPECT_TRUE(app.CloseDatabase());
    EXPECT_FALSE(catalogue().isOpen());
    program.boxes().clear();
    app.hello();
    ASSERT_EQ(program.boxes().calls().size(), 1);
    EXPECT_EQ(program.boxes().calls().at(0).prompt, QStringLiteral("hello"));
    EXPECT_EQ(program.boxes().calls().at(0).buttons, forms::vbOKOnly);
    EXPECT_TRUE(program.boxes().calls().at(0).title.isEmpty()); // the program's title
}

// FqApp.CloseDatabase of a project whose connection holds a transaction that a routine left open:
// the close rolls it back and goes on, so the answer is True, stand-alone and in server mode alike
// (no error: the project is closed), and the message, shown or recorded, says first that the
// project was closed and then what was discarded.
TEST(AutomationMode, CloseDatabaseOfATransactionLeftOpenSaysSo)
{
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "server mode" : "stand-alone");
        ProgramScope program;
        FqApp app;
        const QString project = copyTo(sampleFile(), QStringLiteral("Offen.fq7"));
        const QString closed =
            QStringLiteral("Das Projekt '") + project +
            QStringLiteral("' wurde geschlossen, aber eine Transaktion, die beim Schließen "
                           "noch geöffnet war, wurde verworfen.");
        ASSERT_TRUE(app.OpenDatabase(project));
        catalogue().connFQ()->beginTrans();
        catalogue().connFQ()->execute(
            QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle) VALUES (7, 'offen')"));
        if (server) {
            MessageLog log;
            servermode::installServerMessageHandler();
            try {
                EXPECT_TRUE(app.CloseDatabase());
            } catch (const com::ComError& e) {
                ADD_FAILURE() << "an error: " << e.description().toStdString();
            }
            servermode::removeServerMessageHandler();
            ASSERT_EQ(log.lines().size(), 1);
            EXPECT_TRUE(log.lines().at(0).startsWith(QStringLiteral("Fehler\t") + closed))
                << log.lines().at(0).toStdString();
        } else {
            EXPECT_TRUE(app.CloseDatabase());
            ASSERT_EQ(program.boxes().prompts().size(), 1);
            EXPECT_TRUE(program.boxes().prompts().at(0).startsWith(closed))
                << program.boxes().prompts().at(0).toStdString();
        }
        EXPECT_FALSE(catalogue().isOpen());
        EXPECT_EQ(scalar(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Quelle = 'offen'")),
                  QStringLiteral("0"));
    }
}

// ---- Dispatch identifiers ----------------------------------------------------------------------------

namespace {

// The members automation reaches on a class: its public methods and its properties.
QStringList automationMembers(const QMetaObject& mo)
{
    QStringList names;
    for (int i = QObject::staticMetaObject.methodCount(); i < mo.methodCount(); ++i) {
        const QMetaMethod m = mo.method(i);
        if (m.access() == QMetaMethod::Public &&
            (m.methodType() == QMetaMethod::Method || m.methodType() == QMetaMethod::Slot))
            names.append(QString::fromLatin1(m.name()));
    }
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo.propertyCount(); ++i)
        names.append(QString::fromLatin1(mo.property(i).name()));
    names.removeDuplicates();
    return names;
}

} // namespace

TEST(AutomationMode, EveryAutomationMemberHasItsOwnDispatchIdentifier)
{
    registerAutomationClasses();
    for (const QMetaObject* mo : automationClasses()) {
        SCOPED_TRACE(mo->className());
        std::unique_ptr<QObject> object =
            com::ClassTable::instance().create(com::ClassTable::classInfo(*mo, "ClassId"));
        ASSERT_TRUE(object);
        com::Dispatch dispatch(object.get());
        QSet<com::DispId> ids;
        for (const QString& name : automationMembers(*mo)) {
            const std::optional<com::DispId> id = dispatch.idOfName(name);
            ASSERT_TRUE(id.has_value()) << name.toStdString();
            EXPECT_EQ(dispatch.nameOfId(*id), std::optional<QString>(name));
            EXPECT_FALSE(ids.contains(*id)) << name.toStdString();
            ids.insert(*id);
        }
    }
}

TEST_F(AutomationServer, IdOfNameAnswersEveryMemberOfFqApp)
{
    MessageLog log;
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    for (const QString& name : automationMembers(FqApp::staticMetaObject))
        EXPECT_TRUE(app.idOfName(name).has_value()) << name.toStdString();
    const std::optional<com::DispId> open = app.idOfName(QStringLiteral("opendatabase"));
    ASSERT_TRUE(open.has_value());
    const QString project = copyTo(sampleFile(), QStringLiteral("PerKennung.fq7"));
    EXPECT_TRUE(app.call(*open, {project}).toBool());
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    EXPECT_TRUE(fq.waitForExit(15s));
}

// ---- Calls of one connection, one at a time --------------------------------------------------------

namespace {

// The reply of a call, the event loop served meanwhile (the server runs in this process).
QDBusMessage awaitReply(const QDBusPendingCall& call)
{
    QDBusPendingCallWatcher watcher(call);
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return watcher.reply();
}

// A message box that stays open a while, in an event loop of its own as a modal box has; while it
// is open it runs whileOpen (which lets a second call arrive) and notes whether a project was
// opened under it.
class BoxThatStaysOpen : public forms::MsgBoxHandler {
public:
    BoxThatStaysOpen() : m_previous(forms::setMsgBoxHandler(this)) {}
    ~BoxThatStaysOpen() override { forms::setMsgBoxHandler(m_previous); }

    int answer(const forms::MsgBoxRequest& request) override
    {
        prompts.append(request.prompt);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [this] {
            if (whileOpen)
                std::exchange(whileOpen, nullptr)();
        });
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&loop] {
            if (catalogue().isOpen())
                loop.quit();
        });
        poll.start(10);
        loop.exec();
        projectOpenedUnderTheBox = catalogue().isOpen();
        return forms::defaultResult(request.buttons);
    }

    std::function<void()> whileOpen;
    QStringList prompts;
    bool projectOpenedUnderTheBox = false;

private:
    forms::MsgBoxHandler* m_previous;
};

QDBusMessage invokeMessage(const QString& bus, const QString& path, const QString& member,
                           const QVariantList& args)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(bus, path, automation::dispatchInterface(), QStringLiteral("Invoke"));
    message << member << QVariant::fromValue(uint(1)) << QVariant::fromValue(args);
    return message;
}

} // namespace

TEST_F(AutomationServer, ACallWaitsWhileTheMessageBoxOfTheCallBeforeIsOpen)
{
    ProgramScope program;
    const QString project = copyTo(sampleFile(), QStringLiteral("NachDerBox.fq7"));
    registerAutomationClasses();
    automation::Server server;
    server.allowClass(QStringLiteral("FQ03.FqApp"), automation::ClassUse::Lifetime);
    ASSERT_TRUE(server.start(automation::uniqueBusName())) << server.errorString().toStdString();
    BoxThatStaysOpen box;

    const QString name = QStringLiteral("hello-und-oeffnen");
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage create =
            QDBusMessage::createMethodCall(server.busName(), automation::factoryPath(),
                                           automation::factoryInterface(), QStringLiteral("CreateObject"));
        create << QStringLiteral("FQ03.FqApp");
        const QDBusMessage created = awaitReply(connection.asyncCall(create));
        ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
        const QString path = created.arguments().at(0).value<QDBusObjectPath>().path();

        // OpenDatabase arrives while hello's box is open.
        QStringList order;
        std::optional<QDBusPendingCall> open;
        std::unique_ptr<QDBusPendingCallWatcher> openDone;
        box.whileOpen = [&] {
            open = connection.asyncCall(
                invokeMessage(server.busName(), path, QStringLiteral("OpenDatabase"), {project}));
            openDone = std::make_unique<QDBusPendingCallWatcher>(*open);
            QObject::connect(openDone.get(), &QDBusPendingCallWatcher::finished,
                             [&] { order.append(QStringLiteral("OpenDatabase")); });
        };
        const QDBusPendingCall hello =
            connection.asyncCall(invokeMessage(server.busName(), path, QStringLiteral("hello"), {}));
        QDBusPendingCallWatcher helloDone(hello);
        QObject::connect(&helloDone, &QDBusPendingCallWatcher::finished,
                         [&] { order.append(QStringLiteral("hello")); });
        awaitReply(hello);
        ASSERT_TRUE(open.has_value());
        const QDBusMessage opened = awaitReply(*open);
        QCoreApplication::processEvents();

        EXPECT_EQ(box.prompts, QStringList{QStringLiteral("hello")});
        EXPECT_FALSE(box.projectOpenedUnderTheBox);
        EXPECT_EQ(order.join(QLatin1Char(',')), QStringLiteral("hello,OpenDatabase"));
        ASSERT_EQ(opened.type(), QDBusMessage::ReplyMessage) << opened.errorMessage().toStdString();
        EXPECT_EQ(opened.arguments().at(0).value<QDBusVariant>().variant(), QVariant(true));
        EXPECT_TRUE(catalogue().isOpen());
        awaitReply(connection.asyncCall(QDBusMessage::createMethodCall(
            server.busName(), path, automation::dispatchInterface(), QStringLiteral("Release"))));
    }
    QDBusConnection::disconnectFromBus(name);
}

// ---- The refusal to close in server mode -------------------------------------------------------------

TEST(AutomationMode, TheRefusalToCloseIsShownToTheUserInServerMode)
{
    const int16_t before = gStartMode;
    gStartMode = mainprogram::AutomationServer;
    {
        ProgramScope program;
        servermode::installServerMessageHandler();
        program.main()->close();
        EXPECT_TRUE(program.main()->isVisible());
        QMessageBox* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                shown = box;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Hinweis"));
        EXPECT_EQ(
            shown->text(),
            QStringLiteral(
                "FQ kann nicht manuell beendet werden, wenn es als Automationsserver gestartet wurde."));
        // It does not wait for an answer: it closes itself.
        EXPECT_FALSE(shown->isModal());
        shown->close();
        servermode::removeServerMessageHandler();
    }
    gStartMode = before;
}

// ---- The example of the README -----------------------------------------------------------------------

TEST_F(AutomationServer, TheGdbusExampleOfTheReadmeRuns)
{
    QFile readme(QDir::cleanPath(testenv::fixture(QStringLiteral("../../README.md"))));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << readme.fileName().toStdString();
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf(QStringLiteral("\n## Automation\n"));
    ASSERT_GE(section, 0);
    const QString fence = QStringLiteral("```sh\n");
    const qsizetype start = text.indexOf(fence, section);
    ASSERT_GT(start, section);
    const qsizetype end = text.indexOf(QStringLiteral("\n```"), start + fence.size());
    ASSERT_GT(end, start);
    const QString script = text.mid(start + fence.size(), end - start - fence.size()) + QLatin1Char('\n');

    // A folder in which the example's paths lead to the program of this build and to a copy of the
    // sample project, as in the checkout; the example's own folder goes below another one.
    const QString root = testenv::makeTempSubdir(QStringLiteral("readme"));
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("build/bin/Beispiel")));
    ASSERT_TRUE(
        QFile::link(testenv::programDir() + QStringLiteral("/fq"), root + QStringLiteral("/build/bin/fq")));
    const QString sample = root + QStringLiteral("/build/bin/Beispiel/Beispiel.fq7");
    ASSERT_TRUE(QFile::copy(sampleFile(), sample));
    const QByteArray sampleBefore = [&] {
        QFile f(sample);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const QString tmp = testenv::makeTempSubdir(QStringLiteral("readme-tmp"));

    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PWD"), root);
    env.insert(QStringLiteral("TMPDIR"), tmp);
    sh.setProcessEnvironment(env);
    sh.setWorkingDirectory(root);
    sh.start(QStringLiteral("sh"), {QStringLiteral("-e"), QStringLiteral("-c"), script});
    ASSERT_TRUE(sh.waitForFinished(120000));
    const QString out = QString::fromUtf8(sh.readAllStandardOutput());
    EXPECT_EQ(sh.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString() << out.toStdString();
    // The project opened is the copy in the example's own folder.
    const QRegularExpression opened(QStringLiteral("\\(<true>, \\[<'(") + QRegularExpression::escape(tmp) +
                                    QStringLiteral("/[^/']+)/Beispiel\\.fq7'>\\]\\)"));
    const QRegularExpressionMatch copy = opened.match(out);
    EXPECT_TRUE(copy.hasMatch()) << out.toStdString();
    // The error of the call of a member that does not exist: its text, number and source.
    const QString errors = QString::fromUtf8(sh.readAllStandardError());
    EXPECT_TRUE(
        errors.contains(QStringLiteral("Error: GDBus.Error:de.zeph.FQ.Error.ComError: Objekt unterstützt "
                                       "diese Eigenschaft oder Methode nicht")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("\n(Fehler 438, Quelle: FQ03.FqApp)")))
        << errors.toStdString();
    // The box of hello, from the log the example prints.
    EXPECT_TRUE(out.endsWith(QStringLiteral("\nFQ\thello\t0\n"))) << out.toStdString();
    // The checkout and the program folder's sample are as they were, and the example's folder is gone.
    QStringList files;
    QDirIterator all(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext())
        files << all.next().mid(root.size() + 1);
    files.sort();
    EXPECT_EQ(files,
              QStringList(
                  {QStringLiteral("build"), QStringLiteral("build/bin"), QStringLiteral("build/bin/Beispiel"),
                   QStringLiteral("build/bin/Beispiel/Beispiel.fq7"), QStringLiteral("build/bin/fq")}));
    QFile after(sample);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_TRUE(after.readAll() == sampleBefore);
    EXPECT_FALSE(QFileInfo::exists(copy.captured(1))) << copy.captured(1).toStdString();
}
