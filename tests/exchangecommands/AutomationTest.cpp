// A client of the program started as automation server drives an import, with its check, and an
// export of a fixture over D-Bus (the tests run under dbus-run-session): Import.Isybau96 returns
// the reader's count (the rows it and the check logged), Export.Isybau96 writes the file again,
// byte for byte; the two classes are reached by ProgID and by class identifier. Two clients of one
// program: the import of one refuses the other's calls that would disturb it.
#include "CommandsTestSupport.h"
#include "ProjectFixtures.h"

#include "automation/Automation.h"
#include "automation/Client.h"
#include "com/ComError.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QFile>

#include <functional>
#include <optional>

using automation::Client;
using automation::Proxy;
using namespace std::chrono_literals;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as automation server with the project open: the client and its
// application object.
struct Server {
    Client fq;
    Proxy app;
};

Server openOverDBus(const QString& project)
{
    EXPECT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "no session bus: run the tests under dbus-run-session";
    Server s{Client::start(testenv::programDir() + QStringLiteral("/fq"), {QStringLiteral("-Embedding")}),
             {}};
    EXPECT_TRUE(s.fq.isRunning());
    if (s.fq.isRunning()) {
        s.app = s.fq.createObject(QStringLiteral("FQ03.FqApp"));
        EXPECT_TRUE(s.app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    }
    return s;
}

} // namespace

TEST(ExchangeOverDBus, AClientImportsChecksAndExportsAFixture)
{
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
        << "no session bus: run the tests under dbus-run-session";
    const QString project = coretest::copyTo(coretest::templateFile(), QStringLiteral("Austausch.fq7"));
    const QString exported =
        testenv::makeTempSubdir(QStringLiteral("dbus-export")) + QStringLiteral("/h96.h");
    const QString fixture = cmdtest::fixture(QString::fromLatin1(cmdtest::kH96));
    const QString faulty = cmdtest::fixture(QString::fromLatin1(cmdtest::kH96Faulty));

    auto [fq, app] = openOverDBus(project);
    ASSERT_FALSE(app.isNothing());

    Proxy import = fq.createObject(QStringLiteral("FQ03.Import"));
    ASSERT_FALSE(import.isNothing());
    // Each import is checked afterwards (the program asks, and the recorded box takes its default
    // answer); a worker's count is the rows the reader and the check logged.
    QVariantList args{fixture, QString(), QStringLiteral("U2003"), 0, false, 0, false, true, false};
    const int basic = import.call(QStringLiteral("Isybau96"), args).toInt();
    EXPECT_GE(basic, 0);
    EXPECT_EQ(args.at(0).toString(), fixture);
    QVariantList faultyArgs{faulty, QString(), QStringLiteral("U2004"), 0, false, 0, false, true, false};
    const int faultyCount = import.call(QStringLiteral("Isybau96"), faultyArgs).toInt();
    EXPECT_GT(faultyCount, basic);
    import.release();

    Proxy exporter = fq.createObject(QStringLiteral("{AD3AE29A-5EE2-4303-9CDD-0EB3762EEC08}"));
    ASSERT_FALSE(exporter.isNothing());
    QVariantList exportArgs{
        0,     exported, QStringLiteral("Kaserne"), QStringList{QStringLiteral("U2003")}, 0, false, 0,
        false, false};
    EXPECT_EQ(exporter.call(QStringLiteral("Isybau96"), exportArgs).toInt(), 0);
    exporter.release();

    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(bytesOf(exported), bytesOf(fixture));
    EXPECT_EQ(coretest::scalar(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(),
              basic + faultyCount);
    EXPECT_EQ(coretest::scalar(project, QStringLiteral("SELECT COUNT(*) FROM Untersuchung")).toInt(), 2);
}

// The condition-data import of an ISYBAU 2006 file over D-Bus: the worker returns the reader's
// count and brings the survey with its sections; a file of an unknown coding system fails the call
// with the reader's reason and leaves nothing of itself but the rows of the error log.
TEST(ExchangeOverDBus, AClientImportsAnIsybau2006ConditionDataFile)
{
    const QString project = coretest::copyTo(coretest::templateFile(), QStringLiteral("Zustand2006.fq7"));
    const QString good = cmdtest::zustand2006(), unknownCoding = cmdtest::zustand2006(QStringLiteral("6"));
    auto [fq, app] = openOverDBus(project);
    ASSERT_FALSE(app.isNothing());
    Proxy import = fq.createObject(QStringLiteral("FQ03.Import"));
    ASSERT_FALSE(import.isNothing());
    QVariantList goodArgs = cmdtest::zustand2006Args(good);
    const int count = import.call(QStringLiteral("Isybau2006Zust"), goodArgs).toInt();
    EXPECT_GE(count, 0);
    // The failed read reaches the client as the error of its call, with the reader's reason.
    QVariantList failingArgs = cmdtest::zustand2006Args(unknownCoding, QStringLiteral("Juni"));
    QString reason;
    try {
        import.call(QStringLiteral("Isybau2006Zust"), failingArgs);
    } catch (const com::ComError& e) {
        reason = e.description();
    }
    EXPECT_TRUE(reason.contains(QStringLiteral("Das Kodiersystem '6'"))) << reason.toStdString();
    import.release();
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));

    const auto rows = [&](const char* sql) { return coretest::scalar(project, QLatin1String(sql)).toInt(); };
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Untersuchung WHERE Name = 'Mai'"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Untersuchung WHERE Name = 'Juni'"), 0);
    EXPECT_GT(rows("SELECT COUNT(*) FROM UHaltung"), 0);
    EXPECT_GE(rows("SELECT COUNT(*) FROM FehlerLog"), count);
}

namespace {

// The ISYBAU 2006 condition-data fixture with its first inspected section written n times (as the
// sections H1 ... Hn), in a new temporary file: an import long enough to pump events many times.
QString manySections(int n)
{
    QFile in(cmdtest::fixture(QStringLiteral("isybau2006/zustand.xml")));
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QString text =
        QString::fromUtf8(in.readAll()).replace(QStringLiteral("%KODIERSYSTEM%"), QStringLiteral("2"));
    const QString open = QStringLiteral("<InspizierteAbwassertechnischeAnlage>");
    const QString close = QStringLiteral("</InspizierteAbwassertechnischeAnlage>");
    const qsizetype from = text.indexOf(open);
    const qsizetype to = text.indexOf(close, from) + close.size();
    const QString section = text.mid(from, to - from);
    QString sections;
    for (int i = 1; i <= n; ++i)
        sections += QString(section)
                        .replace(QStringLiteral("<Objektbezeichnung>H10<"),
                                 QStringLiteral("<Objektbezeichnung>H%1<").arg(i))
                        .replace(QStringLiteral(">S10<"), QStringLiteral(">S%1<").arg(i))
                        .replace(QStringLiteral(">S11<"), QStringLiteral(">S%1<").arg(i + 1)) +
                    QLatin1Char('\n');
    text.replace(from, to - from, sections);
    const QString path =
        testenv::makeTempSubdir(QStringLiteral("viele-haltungen")) + QStringLiteral("/viele.xml");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    return path;
}

// Whether a call was refused because an operation of another caller runs.
bool refusedWhileBusy(const std::function<void()>& call, QString* what = nullptr)
{
    try {
        call();
    } catch (const com::ComError& e) {
        if (what)
            *what = e.description();
        return e.number() == int32_t(0x80010001u) &&
               e.description().startsWith(
                   QStringLiteral("Der Aufruf wurde abgelehnt: Es läuft gerade ein Import."));
    }
    return false;
}

// The condition-data import of another client: on a connection of its own, whose call runs while
// the test goes on.
class ImportOfAnotherClient {
public:
    ImportOfAnotherClient(const QString& busName, const QString& file) : m_bus(busName)
    {
        m_connection = QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName);
        const QDBusMessage created = m_connection.call(
            QDBusMessage::createMethodCall(m_bus, automation::factoryPath(), automation::factoryInterface(),
                                           QStringLiteral("CreateObject"))
            << QStringLiteral("FQ03.Import"));
        EXPECT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
        m_path = created.arguments().value(0).value<QDBusObjectPath>().path();
        QDBusMessage call = QDBusMessage::createMethodCall(m_bus, m_path, automation::dispatchInterface(),
                                                           QStringLiteral("Invoke"));
        call.setArguments({QStringLiteral("Isybau2006Zust"), QVariant::fromValue(uint(1)),
                           QVariant::fromValue(cmdtest::zustand2006Args(file))});
        m_running = m_connection.asyncCall(call, 600000);
    }
    ~ImportOfAnotherClient()
    {
        m_connection = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(kName);
    }

    bool finished() const { return m_running.isFinished(); }
    // Waits for the answer: the import's count, or nothing with a failure.
    std::optional<int> result()
    {
        m_running.waitForFinished();
        const QDBusMessage reply = m_running.reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            ADD_FAILURE() << "the import was not answered: " << reply.errorName().toStdString() << " "
                          << reply.errorMessage().toStdString();
            return std::nullopt;
        }
        return reply.arguments().at(0).value<QDBusVariant>().variant().toInt();
    }
    void release()
    {
        m_connection.call(QDBusMessage::createMethodCall(m_bus, m_path, automation::dispatchInterface(),
                                                         QStringLiteral("Release")));
    }

private:
    static constexpr const char* kName = "anderer-kunde";
    QString m_bus;
    QString m_path;
    QDBusConnection m_connection{QString()};
    QDBusPendingCall m_running = QDBusPendingCall::fromError(QDBusError());
};

// Asks through dialoge until the call is refused because an import runs (a few calls may arrive
// before the import has begun); false when it never is while the import runs.
bool refusedOnceTheImportRuns(const Proxy& dialoge, const ImportOfAnotherClient& import, QString* reason)
{
    for (int i = 0; i < 200 && !import.finished(); ++i)
        if (refusedWhileBusy([&] { dialoge.call(QStringLiteral("Haltung"), {QStringLiteral("H1")}); },
                             reason))
            return true;
    return false;
}

} // namespace

// Two clients of one program: while the import of one pumps events, the calls of the other that
// would touch the shared recordsets, start another import or close the project are refused at
// once with the reason; the first client's import is answered with its count, and every row of it
// is stored once. Afterwards the second client is served again.
TEST(ExchangeOverDBus, WhileOneClientImportsTheCallsOfAnotherThatWouldDisturbItAreRefused)
{
    const int sections = 300;
    const QString project = coretest::copyTo(coretest::templateFile(), QStringLiteral("ZweiKunden.fq7"));
    auto [fq, app] = openOverDBus(project);
    ASSERT_FALSE(app.isNothing());
    Proxy dialoge = app.getObject(QStringLiteral("Dialoge"));
    Proxy second = fq.createObject(QStringLiteral("FQ03.Import"));

    ImportOfAnotherClient running(fq.busName(), manySections(sections));
    QString reason;
    ASSERT_TRUE(refusedOnceTheImportRuns(dialoge, running, &reason))
        << "the second client was served during the import: " << reason.toStdString();
    EXPECT_TRUE(refusedWhileBusy([&] {
        QVariantList args = cmdtest::zustand2006Args(cmdtest::zustand2006());
        second.call(QStringLiteral("Isybau2006Zust"), args);
    }));
    EXPECT_TRUE(refusedWhileBusy([&] { app.call(QStringLiteral("CloseDatabase")); }));
    EXPECT_FALSE(running.finished()) << "the import ended before the refusals were checked";
    const std::optional<int> count = running.result();
    ASSERT_TRUE(count.has_value());
    EXPECT_GE(*count, 0);
    running.release();

    // Served again.
    EXPECT_FALSE(dialoge.call(QStringLiteral("Haltung"), {QStringLiteral("gibt es nicht")}).toBool());
    dialoge.release();
    second.release();
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    const auto rows = [&](const char* sql) { return coretest::scalar(project, QLatin1String(sql)).toInt(); };
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Import"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM UHaltung"), sections);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Untersuchung"), 1);
}

// The client that holds the program releases its last object while another client's import runs:
// the main window and the program stay until the import has ended, which is answered and stored
// whole; then the program ends.
TEST(ExchangeOverDBus, TheLastObjectReleasedDuringAnotherClientsImportEndsTheProgramOnlyAfterIt)
{
    const int sections = 300;
    const QString project = coretest::copyTo(coretest::templateFile(), QStringLiteral("Losgelassen.fq7"));
    auto [fq, app] = openOverDBus(project);
    ASSERT_FALSE(app.isNothing());
    Proxy dialoge = app.getObject(QStringLiteral("Dialoge"));

    ImportOfAnotherClient running(fq.busName(), manySections(sections));
    QString reason;
    ASSERT_TRUE(refusedOnceTheImportRuns(dialoge, running, &reason));
    dialoge.release();
    app.release();
    EXPECT_FALSE(running.finished()) << "the import ended before the program was released";
    const std::optional<int> count = running.result();
    ASSERT_TRUE(count.has_value());
    EXPECT_GE(*count, 0);
    running.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(coretest::scalar(project, QStringLiteral("SELECT COUNT(*) FROM UHaltung")).toInt(), sections);
}
