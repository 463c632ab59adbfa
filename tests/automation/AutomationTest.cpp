// The automation bridge over a real session bus: a client starts the test server with
// "-Embedding", creates objects, calls members by name and dispatch identifier, passes values of
// every kind both ways, gets by-reference results, child objects and errors back, releases, and
// sees the server end when the last lifetime object goes, also when a client is killed; clients
// that make one call per connection, the order of the calls of one connection, and introspection
// by a standard tool.
#include "automation/Automation.h"
#include "automation/Client.h"
#include "automation/Wire.h"

#include "com/ComError.h"
#include "TestEnv.h"

#include <QDate>
#include <QDateTime>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <signal.h>
#include <thread>

using automation::Client;
using automation::Proxy;
using com::ComError;
using namespace std::chrono_literals;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << "QVariant(" << (v.isValid() ? v.typeName() : "Empty") << ", \"" << v.toString().toStdString()
        << "\")";
}

namespace {

const QString kServer = QStringLiteral(FQ_AUTOMATION_TESTSERVER);
const QString kHelper = QStringLiteral(FQ_AUTOMATION_TESTCLIENT);
const QString kApp = QStringLiteral("FqTest.Anwendung");

ComError errorOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const ComError& e) {
        return e;
    }
    ADD_FAILURE() << "no ComError";
    return ComError(0, QString(), QString());
}

// The test server; the references of a client that leaves the bus without releasing them are
// released after releaseTimeout seconds.
Client startServer(const QString& releaseTimeout = QStringLiteral("0.2"))
{
    Client::Options options;
    options.environment = QProcessEnvironment::systemEnvironment();
    options.environment.insert(QStringLiteral("FQ_AUTOMATION_RELEASE_TIMEOUT"), releaseTimeout);
    return Client::start(kServer, {automation::embeddingArgument()}, options);
}

// One call on a connection of its own that ends with the call, as `gdbus call` and `busctl call`
// make them.
QDBusMessage callOnce(const QString& busName, const QString& path, const QString& interface,
                      const QString& member, const QVariantList& arguments = {})
{
    static int counter = 0;
    const QString name = QStringLiteral("einmal-%1").arg(++counter);
    QDBusMessage reply;
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage message = QDBusMessage::createMethodCall(busName, path, interface, member);
        message.setArguments(arguments);
        reply = connection.call(message, QDBus::Block, 20000);
    }
    QDBusConnection::disconnectFromBus(name);
    return reply;
}

QVariantList invokeArguments(const QString& member, const QVariantList& args = {})
{
    return {member, QVariant::fromValue(uint(com::InvokeKind::Method | com::InvokeKind::PropertyGet)),
            QVariant::fromValue(args)};
}

// The result of an Invoke reply (the D-Bus value as it came); Empty with a failure for an error.
QVariant resultOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
        ADD_FAILURE() << "no result: " << reply.errorName().toStdString() << " "
                      << reply.errorMessage().toStdString();
        return QVariant();
    }
    return reply.arguments().at(0).value<QDBusVariant>().variant();
}

// The ComError of a reply (its one argument, the text); nothing for anything else.
std::optional<ComError> comErrorOf(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ErrorMessage || reply.errorName() != automation::comErrorName() ||
        reply.arguments().size() != 1)
        return std::nullopt;
    return automation::comErrorOfReplyText(reply.arguments().at(0).toString());
}

// The number of a ComError reply; 0 for anything else.
int32_t comErrorNumber(const QDBusMessage& reply)
{
    const std::optional<ComError> e = comErrorOf(reply);
    return e ? e->number() : 0;
}

// The reply (or error) of one call, handed on with the call's index.
class ReplyNote : public QObject {
    Q_OBJECT

public:
    ReplyNote(int index, std::function<void(int, const QDBusMessage&)> arrived, QObject* parent)
        : QObject(parent), m_index(index), m_arrived(std::move(arrived))
    {
    }

public slots:
    void replied(const QDBusMessage& message) { m_arrived(m_index, message); }
    void failed(const QDBusError&, const QDBusMessage& message) { m_arrived(m_index, message); }

private:
    int m_index;
    std::function<void(int, const QDBusMessage&)> m_arrived;
};

// Calls sent on one connection, each with its reply bound to it as it goes out; notes the order
// the replies come back in. (A QDBusPendingCallWatcher made after its reply has come reports it
// one event later than a reply that comes while it watches, so watchers can tell the order
// wrongly on a busy machine.)
class ReplyOrder {
public:
    explicit ReplyOrder(const QDBusConnection& connection) : m_connection(connection) {}

    // Sends the call; false if it could not be sent.
    bool send(const QDBusMessage& message)
    {
        auto* note = new ReplyNote(
            int(m_replies.size()),
            [this](int index, const QDBusMessage& reply) {
                m_order.append(index);
                m_replies[index] = reply;
                if (m_waiting && m_order.size() == m_replies.size())
                    m_waiting->quit();
            },
            &m_notes);
        m_replies.append(QDBusMessage());
        return m_connection.callWithCallback(message, note, SLOT(replied(QDBusMessage)),
                                             SLOT(failed(QDBusError, QDBusMessage)));
    }

    // Waits (serving the event loop) until every call sent has its reply; the indices of the
    // calls in the order their replies came.
    QList<int> wait()
    {
        if (m_order.size() < m_replies.size()) {
            QEventLoop loop;
            m_waiting = &loop;
            QTimer::singleShot(20000, &loop, &QEventLoop::quit);
            loop.exec();
            m_waiting = nullptr;
        }
        return m_order;
    }

    QDBusMessage reply(int index) const { return m_replies.value(index); }

private:
    QDBusConnection m_connection;
    QObject m_notes; // parent of the notes, which go with it
    QList<QDBusMessage> m_replies;
    QList<int> m_order;
    QEventLoop* m_waiting = nullptr; // the loop of wait(), ended by the last reply
};

// A new object of the application class, created on a connection of the test's own (which holds
// its reference); its path, empty when the creation failed.
QString createdOn(const QDBusConnection& connection, const QString& busName)
{
    const QDBusMessage created = connection.call(
        QDBusMessage::createMethodCall(busName, automation::factoryPath(), automation::factoryInterface(),
                                       QStringLiteral("CreateObject"))
        << kApp);
    if (created.type() != QDBusMessage::ReplyMessage) {
        ADD_FAILURE() << created.errorMessage().toStdString();
        return QString();
    }
    return created.arguments().at(0).value<QDBusObjectPath>().path();
}

// Polls until the condition holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s)
{
    QDeadlineTimer deadline(limit);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

class Automation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "No D-Bus session bus: the automation tests need one; run them with `make test` or "
               "under `dbus-run-session -- ctest`. ("
            << QDBusConnection::sessionBus().lastError().message().toStdString() << ")";
    }
};

} // namespace

TEST_F(Automation, MembersByNameAndDispatchIdentifier)
{
    Client fq = startServer();
    EXPECT_GT(fq.processId(), 0);
    Proxy app = fq.createObject(kApp);
    ASSERT_FALSE(app.isNothing());
    EXPECT_EQ(app.call(QStringLiteral("ProzessId")).toLongLong(), fq.processId());

    EXPECT_EQ(app.call(QStringLiteral("Addiere"), {2, 3}), QVariant(5));
    EXPECT_EQ(app.call(QStringLiteral("aDDIERE"), {QStringLiteral("2"), 2.5}), QVariant(4)); // VB conversions
    EXPECT_EQ(app.call(com::DispId(0x60030000), {20, 22}), QVariant(42));
    EXPECT_EQ(app.idOfName(QStringLiteral("addiere")), std::optional<com::DispId>(0x60030000));
    EXPECT_EQ(app.idOfName(QStringLiteral("Echo")), std::nullopt);

    app.put(QStringLiteral("Titel"), QStringLiteral("Kanalkataster"));
    EXPECT_EQ(app.get(QStringLiteral("titel")), QVariant(QStringLiteral("Kanalkataster")));
    app.put(com::DispId(0x68030000), QStringLiteral("über Kennung"));
    EXPECT_EQ(app.get(com::DispId(0x68030000)), QVariant(QStringLiteral("über Kennung")));
    EXPECT_EQ(app.get(QStringLiteral("NurLesen")), QVariant(7));
}

TEST_F(Automation, ByReferenceArgumentsComeBack)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);

    QVariantList tausch{QStringLiteral("links"), QStringLiteral("rechts")};
    EXPECT_EQ(app.call(QStringLiteral("Tausche"), tausch), QVariant(true));
    EXPECT_EQ(tausch, (QVariantList{QStringLiteral("rechts"), QStringLiteral("links")}));

    QVariantList zahl{21};
    app.call(QStringLiteral("Verdopple"), zahl);
    EXPECT_EQ(zahl, QVariantList{42});

    QVariantList fuelle{QVariant(), QVariant()};
    fuelle[1] = QDateTime(QDate(2000, 1, 1), QTime(0, 0));
    app.call(QStringLiteral("Fuelle"), fuelle);
    EXPECT_EQ(fuelle.at(0), QVariant(QStringLiteral("gefüllt")));
    // the server's local 13:14:15 comes back as its wall clock, a date-time tagged UTC, in any zone
    EXPECT_EQ(fuelle.at(1), QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15), Qt::UTC)));
}

TEST_F(Automation, ValuesTravelUnchanged)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    struct Case {
        QVariant value;
        const char* typeOnServer;
    };
    const QVariantList nested{1, QStringLiteral("zwei"), QVariant(), QVariantList{3.5, false},
                              QDate(1999, 12, 31)};
    QVariantMap map;
    map.insert(QStringLiteral("Name"), QStringLiteral("H-0815"));
    map.insert(QStringLiteral("Laenge"), 12.75);
    const Case cases[] = {
        {QStringLiteral("Grüße, Äöü ß €"), "QString"},
        {QString(), "QString"},
        {QVariant(true), "bool"},
        {QVariant(false), "bool"},
        {QVariant(int(-2147483647 - 1)), "int"},
        {QVariant::fromValue(short(-12)), "short"},
        {QVariant::fromValue(qlonglong(1) << 40), "qlonglong"},
        {QVariant::fromValue(uchar(255)), "uchar"},
        {QVariant(1.25e-3), "double"},
        {QVariant(), "Empty"},
        {QDate(2006, 10, 1), "QDate"},
        // a wall-clock value, as date-times travel (a local one comes back as its wall clock)
        {QDateTime(QDate(2013, 2, 28), QTime(23, 59, 58, 123), Qt::UTC), "QDateTime"},
        {QTime(8, 30, 0), "QTime"},
        {QVariant(QByteArray("a\0b\xff", 4)), "QByteArray"},
        {QStringList{QStringLiteral("a"), QString()}, "QStringList"},
        {QVariantList{}, "QVariantList"},
        {nested, "QVariantList"},
        {map, "QVariantMap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeOnServer);
        EXPECT_EQ(app.call(QStringLiteral("Typ"), {c.value}), QVariant(QString::fromLatin1(c.typeOnServer)));
        const QVariant back = app.call(QStringLiteral("Echo"), {c.value});
        EXPECT_EQ(back.metaType(), c.value.metaType());
        EXPECT_EQ(back, c.value);
    }
    // A list of another element type travels as an array of variants.
    EXPECT_EQ(app.call(QStringLiteral("Echo"), {QVariant::fromValue(QList<int>{1, 2})}),
              QVariant(QVariantList{1, 2}));
}

TEST_F(Automation, ErrorsComeBackAsComError)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);

    const ComError own = errorOf([&] { app.call(QStringLiteral("Fehler"), {int(0x80040201)}); });
    EXPECT_EQ(own.number(), int32_t(0x80040201));
    EXPECT_EQ(own.source(), QStringLiteral("FqTest.Anwendung"));
    EXPECT_EQ(own.description(), QStringLiteral("Absichtlicher Fehler Nr. -2147220991"));

    struct Case {
        const char* what;
        std::function<void()> call;
        int32_t number;
    };
    const Case cases[] = {
        {"unknown member", [&] { app.call(QStringLiteral("GibtsNicht")); }, com::vberr::MemberNotFound},
        {"let of a get-only property", [&] { app.put(QStringLiteral("NurLesen"), 1); },
         com::vberr::MemberNotFound},
        {"wrong number of arguments", [&] { app.call(QStringLiteral("Addiere"), {1}); },
         com::vberr::WrongArgumentCount},
        {"argument of the wrong type",
         [&] {
             app.call(QStringLiteral("Addiere"), {QStringLiteral("x"), 1});
         },
         com::vberr::TypeMismatch},
        {"Null for a number",
         [&] {
             app.call(QStringLiteral("Addiere"), {QVariant(), 1});
         },
         com::vberr::InvalidUseOfNull},
        {"std exception", [&] { app.call(QStringLiteral("Ausnahme")); }, com::vberr::AutomationError},
        {"call on Nothing",
         [&] {
             Proxy().call(QStringLiteral("Addiere"), {1, 2});
         },
         com::vberr::ObjectRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ComError e = errorOf(c.call);
        EXPECT_EQ(e.number(), c.number);
        EXPECT_EQ(e.description().left(com::vbErrorText(c.number).size()), com::vbErrorText(c.number));
        if (c.number != com::vberr::ObjectRequired) {
            EXPECT_EQ(e.source(), QStringLiteral("FqTest.Anwendung"));
        }
    }
    EXPECT_TRUE(errorOf([&] { app.call(QStringLiteral("Ausnahme")); })
                    .description()
                    .contains(QStringLiteral("kaputt")));
    // The server goes on after its errors.
    EXPECT_EQ(app.call(QStringLiteral("Addiere"), {1, 1}), QVariant(2));
}

// An argument the server refuses deep inside a nested array ends every array the decoding began, so
// that the server keeps nothing of the call: its heap does not grow with such calls.
TEST_F(Automation, ARefusedNestedArgumentLeavesNothingBehindInTheServer)
{
    Client fq = startServer(QStringLiteral("60"));
    Proxy app = fq.createObject(kApp);
    const QString name = QStringLiteral("verschachtelt");
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        const QString path = createdOn(connection, fq.busName());
        ASSERT_FALSE(path.isEmpty());
        // Echo([[<(ii)>]]): a structure of no form the bridge knows, two arrays deep.
        QDBusArgument pair;
        pair.beginStructure();
        pair << 1 << 2;
        pair.endStructure();
        const QVariantList nested{QVariant(QVariantList{QVariant(QVariantList{QVariant::fromValue(pair)})})};
        const auto refuse = [&](int times) {
            for (int i = 0; i < times; ++i) {
                QDBusMessage message = QDBusMessage::createMethodCall(
                    fq.busName(), path, automation::dispatchInterface(), QStringLiteral("Invoke"));
                message.setArguments(invokeArguments(QStringLiteral("Echo"), nested));
                const QDBusMessage reply = connection.call(message, QDBus::Block, 20000);
                if (comErrorNumber(reply) != com::vberr::TypeMismatch) {
                    ADD_FAILURE() << "not refused: " << reply.errorName().toStdString() << " "
                                  << reply.errorMessage().toStdString();
                    return;
                }
            }
        };
        refuse(200); // what the server keeps for good (caches of the bus library) is made here
        const qlonglong before = app.call(QStringLiteral("BelegteBytes")).toLongLong();
        refuse(2000);
        const qlonglong after = app.call(QStringLiteral("BelegteBytes")).toLongLong();
        EXPECT_GT(before, 0);
        EXPECT_LT(after - before, 200 * 1024) << "the server grew by " << (after - before) << " bytes";
        connection.call(QDBusMessage::createMethodCall(fq.busName(), path, automation::dispatchInterface(),
                                                       QStringLiteral("Release")));
    }
    QDBusConnection::disconnectFromBus(name);
    app.release();
    EXPECT_TRUE(fq.waitForExit(10s));
}

// The text of a refusal as the bus's own command-line clients show it: gdbus and busctl show an
// error's text only when it is the reply's one argument.
TEST_F(Automation, TheTextOfARefusalIsShownByGdbusAndBusctl)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    const QString refused = com::vbErrorText(com::vberr::CannotCreateObject);
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        QString shown; // in the program's error output
    };
    const Case cases[] = {
        {"gdbus: a class that may not be created",
         QStringLiteral("gdbus"),
         {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), fq.busName(),
          QStringLiteral("--object-path"), automation::factoryPath(), QStringLiteral("--method"),
          automation::factoryInterface() + QStringLiteral(".CreateObject"), QStringLiteral("FqTest.Kind")},
         QStringLiteral("GDBus.Error:de.zeph.FQ.Error.ComError: ") + refused},
        {"gdbus: an object of another connection",
         QStringLiteral("gdbus"),
         {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"), fq.busName(),
          QStringLiteral("--object-path"), app.path(), QStringLiteral("--method"),
          automation::dispatchInterface() + QStringLiteral(".Invoke"), QStringLiteral("Addiere"),
          QStringLiteral("1"), QStringLiteral("[<1>, <2>]")},
         QStringLiteral("GDBus.Error:de.zeph.FQ.Error.ComError: ") + automation::disconnectedText() +
             QStringLiteral("\n(Fehler -2147417848, Quelle: ")},
        {"busctl: a class that may not be created",
         QStringLiteral("busctl"),
         {QStringLiteral("--user"), QStringLiteral("call"), fq.busName(), automation::factoryPath(),
          automation::factoryInterface(), QStringLiteral("CreateObject"), QStringLiteral("s"),
          QStringLiteral("FqTest.Kind")},
         QStringLiteral("Call failed: ") + refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess client;
        client.start(c.program, c.arguments);
        ASSERT_TRUE(client.waitForFinished(20000));
        const QString shown = QString::fromUtf8(client.readAllStandardError());
        EXPECT_NE(client.exitCode(), 0);
        EXPECT_TRUE(shown.contains(c.shown)) << shown.toStdString();
    }
    // The project's own client reads the number, the source and the text.
    const ComError e = errorOf([&] { fq.createObject(QStringLiteral("FqTest.Kind")); });
    EXPECT_EQ(e.number(), com::vberr::CannotCreateObject);
    EXPECT_EQ(e.source(), QStringLiteral("FqTest.Kind"));
    EXPECT_TRUE(e.description().startsWith(refused)) << e.description().toStdString();
    EXPECT_FALSE(e.description().contains(QLatin1Char('\n')));
}

TEST_F(Automation, CreateObjectOnlyOfAllowedClasses)
{
    Client fq = startServer();
    for (const QString& name : {QStringLiteral("FqTest.Kind"), QStringLiteral("Gibt.Es.Nicht")}) {
        const ComError e = errorOf([&] { fq.createObject(name); });
        EXPECT_EQ(e.number(), com::vberr::CannotCreateObject) << name.toStdString();
        EXPECT_EQ(e.source(), name);
    }
    // Allowed by class identifier, created by ProgID and by class identifier.
    Proxy a = fq.createObject(QStringLiteral("fqtest.zaehler"));
    Proxy b = fq.createObject(QStringLiteral("{0b6e3c2a-51d4-4f7b-9e0a-7c2d1f3a4b02}"));
    EXPECT_EQ(a.call(QStringLiteral("Weiter")), QVariant(1));
    EXPECT_EQ(a.call(QStringLiteral("Weiter")), QVariant(2));
    EXPECT_EQ(b.get(QStringLiteral("Stand")), QVariant(0));
    EXPECT_FALSE(a.sameObject(b));
}

TEST_F(Automation, ChildObjectsArePublishedAndReleased)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(1));

    // A property that makes a new object at every read: a new object, a new path.
    Proxy kind1 = app.getObject(QStringLiteral("Kind"));
    Proxy kind2 = app.getObject(QStringLiteral("Kind"));
    ASSERT_FALSE(kind1.isNothing());
    EXPECT_NE(kind1.path(), kind2.path());
    EXPECT_EQ(kind1.call(QStringLiteral("Gruss")), QVariant(QStringLiteral("Hallo von Kind 1")));
    EXPECT_EQ(kind2.get(QStringLiteral("Name")), QVariant(QStringLiteral("Kind 2")));
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(3));

    // Objects go back to the server as arguments; Nothing too.
    EXPECT_EQ(app.call(QStringLiteral("NameVon"), {QVariant::fromValue(kind2)}),
              QVariant(QStringLiteral("Kind 2")));
    EXPECT_EQ(app.call(QStringLiteral("NameVon"), {QVariant::fromValue(Proxy())}),
              QVariant(QStringLiteral("Nothing")));
    // The same object handed out again is the same proxy.
    Proxy self = app.getObject(QStringLiteral("Selbst"));
    EXPECT_TRUE(self.sameObject(app));
    Proxy festes1 = app.getObject(QStringLiteral("Festes"));
    Proxy festes2 = app.getObject(QStringLiteral("Festes"));
    EXPECT_TRUE(festes1.sameObject(festes2));
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(4));
    EXPECT_EQ(errorOf([&] {
                  app.getObject(QStringLiteral("Addiere"), {1, 2});
              }).number(),
              com::vberr::TypeMismatch);

    // A shared object ends on the server when its last proxy goes.
    Proxy copy = kind1;
    kind1.release();
    EXPECT_TRUE(kind1.isNothing());
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(4));
    copy.release();
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(3));
    {
        Proxy gone = std::move(kind2);
    }
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(2));

    // An object its owner keeps is not deleted by a release; after its owner deleted it, calls fail.
    festes1.release();
    festes2.release();
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(2));
    Proxy festes = app.getObject(QStringLiteral("Festes"));
    app.call(QStringLiteral("LoescheFestes"));
    EXPECT_EQ(errorOf([&] { festes.get(QStringLiteral("Name")); }).number(), automation::err::Disconnected);
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(1));
}

TEST_F(Automation, OnlyAHolderMayCallAnObject)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    // Another connection that never received the object.
    QDBusMessage message = QDBusMessage::createMethodCall(
        fq.busName(), app.path(), automation::dispatchInterface(), QStringLiteral("Invoke"));
    message << QStringLiteral("Addiere") << QVariant::fromValue(uint(1))
            << QVariant::fromValue(QVariantList{1, 2});
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message);
    ASSERT_EQ(reply.type(), QDBusMessage::ErrorMessage);
    const std::optional<ComError> e = comErrorOf(reply);
    ASSERT_TRUE(e.has_value()) << reply.errorMessage().toStdString();
    EXPECT_EQ(e->number(), automation::err::Disconnected);
    EXPECT_EQ(e->description(), automation::disconnectedText());
    // Arguments of the wrong form are refused by the bus's own error.
    QDBusMessage bad =
        QDBusMessage::createMethodCall(fq.busName(), automation::factoryPath(),
                                       automation::factoryInterface(), QStringLiteral("CreateObject"));
    bad << 1;
    EXPECT_EQ(QDBusConnection::sessionBus().call(bad).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"));
    // The holder itself still can.
    EXPECT_EQ(app.call(QStringLiteral("Addiere"), {1, 2}), QVariant(3));
}

TEST_F(Automation, CallsRunOnTheUserInterfaceThreadAlsoDuringAModalWait)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    EXPECT_EQ(app.call(QStringLiteral("ImHauptthread")), QVariant(true));

    // A second client waits in a member's event loop; our call is served meanwhile.
    QVariant waited;
    std::thread other([&] {
        try {
            Client second = Client::attach(fq.busName());
            Proxy app2 = second.createObject(kApp);
            waited = app2.call(QStringLiteral("Warte"), {1500});
        } catch (const ComError& e) {
            waited = e.description();
        }
    });
    QThread::msleep(300);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(app.call(QStringLiteral("Addiere"), {1, 2}), QVariant(3));
    EXPECT_LT(timer.elapsed(), 1000);
    other.join();
    EXPECT_EQ(waited, QVariant(1500));
}

TEST_F(Automation, ServerEndsWhenTheLastLifetimeObjectIsReleased)
{
    Client fq = startServer();
    Proxy first = fq.createObject(kApp);
    Proxy second = fq.createObject(kApp);
    Proxy counter = fq.createObject(QStringLiteral("FqTest.Zaehler"));
    Proxy child = first.getObject(QStringLiteral("Kind"));
    EXPECT_FALSE(first.sameObject(second));

    first.release();
    QThread::msleep(200);
    EXPECT_TRUE(fq.isRunning());
    EXPECT_EQ(second.call(QStringLiteral("Addiere"), {1, 2}), QVariant(3));
    EXPECT_EQ(child.call(QStringLiteral("Gruss")), QVariant(QStringLiteral("Hallo von Kind 1")));

    // Objects of other classes do not keep the server alive.
    second.release();
    ASSERT_TRUE(fq.waitForExit(10s));
    EXPECT_EQ(fq.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(fq.exitCode(), 0);
    const ComError e = errorOf([&] { counter.call(QStringLiteral("Weiter")); });
    EXPECT_EQ(e.number(), automation::err::Disconnected);
    EXPECT_EQ(e.description(), automation::disconnectedText());
    EXPECT_EQ(errorOf([&] { fq.createObject(kApp); }).number(), com::vberr::CannotCreateObject);
}

TEST_F(Automation, TheClientsLastHandleReleasesEverything)
{
    qint64 pid = 0;
    {
        Client fq = startServer();
        pid = fq.processId();
        Proxy app = fq.createObject(kApp);
        Proxy child = app.getObject(QStringLiteral("Kind"));
        // The handles go here without an explicit release.
    }
    EXPECT_TRUE(eventually([&] { return ::kill(pid_t(pid), 0) != 0; }));
}

TEST_F(Automation, StartFailuresAreReportedAtOnce)
{
    struct Case {
        const char* what;
        QString program;
        QStringList arguments;
        std::chrono::milliseconds timeout;
        const char* detail;
    };
    const Case cases[] = {
        {"no such program",
         QStringLiteral("/nonexistent/fq"),
         {automation::embeddingArgument()},
         30s,
         "konnte nicht gestartet werden"},
        {"ends before the bus", kServer, {QStringLiteral("--ohne-bus")}, 30s, "mit dem Code 7"},
        {"never reaches the bus", kServer, {QStringLiteral("--langsam")}, 500ms, "nach 500 ms"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Client::Options options;
        options.startTimeout = c.timeout;
        QElapsedTimer timer;
        timer.start();
        const ComError e = errorOf([&] { Client::start(c.program, c.arguments, options); });
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_EQ(e.number(), com::vberr::CannotCreateObject);
        EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.detail))) << e.description().toStdString();
    }
    EXPECT_EQ(errorOf([] { Client::attach(QStringLiteral("de.zeph.FQ.niemand")); }).number(),
              com::vberr::CannotCreateObject);
}

TEST_F(Automation, AKilledClientReleasesItsObjects)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);

    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {QStringLiteral("attach"), fq.busName()});
    ASSERT_TRUE(helper.waitForReadyRead(20000));
    EXPECT_TRUE(helper.readLine().startsWith("bereit"));
    // Ours, the helper's FqTest.Anwendung and its child.
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(3));

    helper.kill();
    helper.waitForFinished(5000);
    EXPECT_TRUE(eventually([&] { return app.call(QStringLiteral("LebendeObjekte")).toInt() == 1; }));
    EXPECT_TRUE(fq.isRunning());

    // The killed client held a lifetime object; ours is the last.
    app.release();
    EXPECT_TRUE(fq.waitForExit(10s));
}

TEST_F(Automation, ServerEndsWhenTheKilledClientHeldTheLastLifetimeObject)
{
    Client fq = startServer();
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {QStringLiteral("attach"), fq.busName()});
    ASSERT_TRUE(helper.waitForReadyRead(20000));
    helper.kill();
    helper.waitForFinished(5000);
    EXPECT_TRUE(fq.waitForExit(10s));
    EXPECT_EQ(fq.exitCode(), 0);
}

TEST_F(Automation, ServerEndsWhenItsStartingClientDiesBeforeCreatingAnything)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(kHelper, {QStringLiteral("start"), kServer});
    ASSERT_TRUE(helper.waitForReadyRead(20000));
    const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
    ASSERT_EQ(words.size(), 3);
    const QString busName = QString::fromLatin1(words.at(1));
    Client watcher = Client::attach(busName);
    helper.kill();
    helper.waitForFinished(5000);
    EXPECT_TRUE(watcher.waitForExit(10s));
}

TEST_F(Automation, ObjectsOutliveTheConnectionThatCreatedThem)
{
    Client fq = startServer(QStringLiteral("60"));
    const QString bus = fq.busName();
    const QString dispatch = automation::dispatchInterface();
    const QDBusMessage created = callOnce(bus, automation::factoryPath(), automation::factoryInterface(),
                                          QStringLiteral("CreateObject"), {kApp});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString path = created.arguments().at(0).value<QDBusObjectPath>().path();

    // Each call on a connection of its own.
    EXPECT_EQ(resultOf(callOnce(bus, path, dispatch, QStringLiteral("Invoke"),
                                invokeArguments(QStringLiteral("Addiere"), {2, 3}))),
              QVariant(5));
    // The object handed out again is a second reference, released by a second Release.
    EXPECT_EQ(resultOf(callOnce(bus, path, dispatch, QStringLiteral("Invoke"),
                                invokeArguments(QStringLiteral("Selbst"))))
                  .value<QDBusObjectPath>()
                  .path(),
              path);
    EXPECT_EQ(callOnce(bus, path, dispatch, QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(resultOf(callOnce(bus, path, dispatch, QStringLiteral("Invoke"),
                                invokeArguments(QStringLiteral("LebendeObjekte")))),
              QVariant(1));
    EXPECT_TRUE(fq.isRunning());
    EXPECT_EQ(callOnce(bus, path, dispatch, QStringLiteral("Release")).type(), QDBusMessage::ReplyMessage);
    ASSERT_TRUE(fq.waitForExit(10s));
    EXPECT_EQ(fq.exitCode(), 0);
}

TEST_F(Automation, TheClientReleasesEveryReferenceItReceived)
{
    Client fq = startServer(QStringLiteral("60"));
    Proxy app = fq.createObject(kApp);
    // The same object handed out three times, and passed back once: three references.
    Proxy self = app.getObject(QStringLiteral("Selbst"));
    Proxy again = app.getObject(QStringLiteral("Selbst"));
    EXPECT_TRUE(self.sameObject(again));
    EXPECT_EQ(app.call(QStringLiteral("NameVon"), {QVariant::fromValue(self)}), QVariant(QString()));
    app.release();
    self.release();
    EXPECT_TRUE(fq.isRunning());
    again.release();
    EXPECT_TRUE(fq.waitForExit(10s));
}

TEST_F(Automation, ObjectsOfAConnectionThatLeftAreReleasedAfterTheTimeout)
{
    Client fq = startServer(QStringLiteral("0.3"));
    const QString bus = fq.busName();
    const QString dispatch = automation::dispatchInterface();
    Proxy app = fq.createObject(kApp);
    // A Release by a connection that holds no reference releases nothing.
    EXPECT_EQ(comErrorNumber(callOnce(bus, app.path(), dispatch, QStringLiteral("Release"))),
              automation::err::Disconnected);
    EXPECT_EQ(app.call(QStringLiteral("LebendeObjekte")), QVariant(1));

    const QDBusMessage created = callOnce(bus, automation::factoryPath(), automation::factoryInterface(),
                                          QStringLiteral("CreateObject"), {kApp});
    ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
    const QString path = created.arguments().at(0).value<QDBusObjectPath>().path();
    EXPECT_TRUE(eventually([&] { return app.call(QStringLiteral("LebendeObjekte")).toInt() == 1; }));
    EXPECT_EQ(comErrorNumber(callOnce(bus, path, dispatch, QStringLiteral("Invoke"),
                                      invokeArguments(QStringLiteral("Addiere"), {1, 2}))),
              automation::err::Disconnected);
    app.release();
    EXPECT_TRUE(fq.waitForExit(10s));
}

TEST_F(Automation, CallsOfOneConnectionAreServedOneAtATimeInOrder)
{
    Client fq = startServer();
    // Another client, whose calls are served while a call of the first waits.
    Proxy watcher = fq.createObject(kApp);
    const QString name = QStringLiteral("der-reihe-nach");
    {
        QDBusConnection connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        const QString path = createdOn(connection, fq.busName());
        ASSERT_FALSE(path.isEmpty());
        ReplyOrder replies(connection);
        const auto invoke = [&](const QString& member, const QVariantList& args) {
            QDBusMessage message = QDBusMessage::createMethodCall(
                fq.busName(), path, automation::dispatchInterface(), QStringLiteral("Invoke"));
            message.setArguments(invokeArguments(member, args));
            return replies.send(message);
        };
        // The second and the third call arrive while the first waits in its event loop.
        ASSERT_TRUE(invoke(QStringLiteral("Warte"), {1000}));
        ASSERT_TRUE(
            eventually([&] { return !watcher.call(QStringLiteral("Journal")).toStringList().isEmpty(); }));
        ASSERT_TRUE(invoke(QStringLiteral("Journal"), {}));
        ASSERT_TRUE(invoke(QStringLiteral("Addiere"), {1, 2}));
        EXPECT_EQ(replies.wait(), (QList<int>{0, 1, 2}));
        EXPECT_EQ(resultOf(replies.reply(0)), QVariant(1000));
        EXPECT_EQ(resultOf(replies.reply(1)),
                  QVariant(QStringList{QStringLiteral("Warte Anfang"), QStringLiteral("Warte Ende")}));
        EXPECT_EQ(resultOf(replies.reply(2)), QVariant(3));
        connection.call(QDBusMessage::createMethodCall(fq.busName(), path, automation::dispatchInterface(),
                                                       QStringLiteral("Release")));
    }
    QDBusConnection::disconnectFromBus(name);
    watcher.release();
    EXPECT_TRUE(fq.waitForExit(10s));
}

namespace {

// "interface.method" -> "in signature>out signature" of an introspection document.
QMap<QString, QString> methodsOf(const QString& xml)
{
    QMap<QString, QString> methods;
    QXmlStreamReader reader(xml);
    QString interface;
    QString method;
    QString in;
    QString out;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto attributes = reader.attributes();
            if (reader.name() == QLatin1String("interface")) {
                interface = attributes.value(QLatin1String("name")).toString();
            } else if (reader.name() == QLatin1String("method")) {
                method = attributes.value(QLatin1String("name")).toString();
                in.clear();
                out.clear();
            } else if (reader.name() == QLatin1String("arg") && !method.isEmpty()) {
                const QString type = attributes.value(QLatin1String("type")).toString();
                if (attributes.value(QLatin1String("direction")) == QLatin1String("out"))
                    out += type;
                else
                    in += type;
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("method")) {
            methods.insert(interface + QLatin1Char('.') + method, in + QLatin1Char('>') + out);
            method.clear();
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return methods;
}

} // namespace

TEST_F(Automation, StandardToolsIntrospectTheServer)
{
    Client fq = startServer();
    Proxy app = fq.createObject(kApp);
    const QString id = app.path().section(QLatin1Char('/'), -1);
    const QMap<QString, QString> standard{
        {QStringLiteral("org.freedesktop.DBus.Introspectable.Introspect"), QStringLiteral(">s")},
        {QStringLiteral("org.freedesktop.DBus.Peer.Ping"), QStringLiteral(">")},
        {QStringLiteral("org.freedesktop.DBus.Peer.GetMachineId"), QStringLiteral(">s")},
    };
    QMap<QString, QString> factory = standard;
    factory.insert(QStringLiteral("de.zeph.FQ.ClassFactory.CreateObject"), QStringLiteral("s>o"));
    QMap<QString, QString> object = standard;
    object.insert(QStringLiteral("de.zeph.FQ.Dispatch.Invoke"), QStringLiteral("suav>vav"));
    object.insert(QStringLiteral("de.zeph.FQ.Dispatch.InvokeId"), QStringLiteral("iuav>vav"));
    object.insert(QStringLiteral("de.zeph.FQ.Dispatch.IdOfName"), QStringLiteral("s>bi"));
    object.insert(QStringLiteral("de.zeph.FQ.Dispatch.Release"), QStringLiteral(">"));
    struct Case {
        QString path;
        QMap<QString, QString> methods;
        QStringList shownByGdbus;
    };
    const Case cases[] = {
        {automation::factoryPath(),
         factory,
         {QStringLiteral("interface de.zeph.FQ.ClassFactory {"),
          QStringLiteral("CreateObject(in  s progIdOrClsid,"),
          QStringLiteral("interface org.freedesktop.DBus.Introspectable {")}},
        {app.path(),
         object,
         {QStringLiteral("interface de.zeph.FQ.Dispatch {"), QStringLiteral("Invoke(in  s member,"),
          QStringLiteral("IdOfName(in  s member,"), QStringLiteral("Release();")}},
        {automation::objectsPath(), standard, {QStringLiteral("node ") + id + QStringLiteral(" {")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QDBusMessage reply = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            fq.busName(), c.path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
            QStringLiteral("Introspect")));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(methodsOf(reply.arguments().at(0).toString()), c.methods);

        QProcess gdbus;
        gdbus.start(QStringLiteral("gdbus"),
                    {QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"),
                     fq.busName(), QStringLiteral("--object-path"), c.path});
        ASSERT_TRUE(gdbus.waitForFinished(20000));
        const QString shown = QString::fromUtf8(gdbus.readAllStandardOutput());
        EXPECT_EQ(gdbus.exitCode(), 0) << gdbus.readAllStandardError().toStdString();
        for (const QString& text : c.shownByGdbus)
            EXPECT_TRUE(shown.contains(text)) << text.toStdString() << "\n" << shown.toStdString();
    }
}

TEST(AutomationFlags, ServerModeAndNames)
{
    EXPECT_FALSE(automation::isServerMode());
    automation::setServerMode(true);
    EXPECT_TRUE(automation::isServerMode());
    automation::setServerMode(false);
    EXPECT_FALSE(automation::isServerMode());

    const QString a = automation::uniqueBusName();
    const QString b = automation::uniqueBusName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("de.zeph.FQ.")));
    for (const QString& name : {a, automation::defaultBusName(), QStringLiteral("org.example-x._y")})
        EXPECT_TRUE(automation::isValidBusName(name)) << name.toStdString();
    for (const QString& name :
         {QString(), QStringLiteral(":1.42"), QStringLiteral("de"), QStringLiteral("de.1zeph"),
          QStringLiteral("de..zeph"), QStringLiteral("de.zeph/FQ")})
        EXPECT_FALSE(automation::isValidBusName(name)) << name.toStdString();
}

// Date-times are wall-clock values: they go on the wire as their date and time without a zone
// suffix, so that no peer shifts them by a zone, and a local value in the hour that daylight saving
// time skips keeps its clock reading instead of becoming Null.
TEST(AutomationWire, DateTimesTravelAsTheirWallClock)
{
    testenv::ScopedTimeZone berlin("Europe/Berlin");
    automation::wire::registerTypes();
    const automation::wire::ObjectCodec none;
    struct Case {
        QDateTime value;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2024, 3, 31), QTime(2, 30), Qt::UTC), "2024-03-31T02:30:00.000"},
        {QDateTime(QDate(2024, 3, 31), QTime(2, 30)), "2024-03-31T02:30:00.000"},
        {QDateTime(QDate(2024, 10, 27), QTime(2, 30, 5, 7)), "2024-10-27T02:30:05.007"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC), "1899-12-30T00:00:00.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QVariant wire = automation::wire::encode(c.value, none, QStringLiteral("Test"));
        ASSERT_EQ(wire.metaType(), QMetaType::fromType<automation::wire::SpecialValue>());
        const auto special = wire.value<automation::wire::SpecialValue>();
        EXPECT_EQ(special.text, QString::fromLatin1(c.text));
        const QVariant back = automation::wire::decode(wire, none, QStringLiteral("Test"));
        ASSERT_EQ(back.metaType(), QMetaType::fromType<QDateTime>());
        EXPECT_EQ(back.toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(back.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
                  QString::fromLatin1(c.text));
    }
}

#include "AutomationTest.moc"
