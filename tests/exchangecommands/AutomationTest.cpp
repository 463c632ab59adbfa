// A client of the program started as automation server drives an import, with its check, and an
// export of a fixture over D-Bus (the tests run under dbus-run-session): Import.Isybau96 returns
// the reader's count (the rows it and the check logged), Export.Isybau96 writes the file again,
// byte for byte; the two classes are reached by ProgID and by class identifier.
#include "CommandsTestSupport.h"
#include "ProjectFixtures.h"

#include "automation/Client.h"
#include "com/ComError.h"

#include <QDBusConnection>
#include <QFile>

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
