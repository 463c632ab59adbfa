// The read-only views over the session bus: a client starts "fq -Embedding", opens a test project
// through FqApp and walks the views it gets from FqApp.Daten. Failures come back to the client as
// errors; a failed open gives False, shows no window and is recorded in the message-box log (and,
// with a project open, in its error log).
#include "MessageLog.h"
#include "TestEnv.h"
#include "ViewTestSupport.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "automation/Client.h"
#include "com/ComError.h"

#include <QDBusConnection>
#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <optional>

using automation::Client;
using automation::Proxy;
using namespace std::chrono_literals;
using testenv::MessageLog;
using viewtest::errorOf;

namespace {

// A copy of the template with the rows of the views' fixture, and then the statements of extraSql.
QString testProject(const QByteArray& extraSql = QByteArray())
{
    static int counter = 0;
    const QString dir = testenv::makeTempSubdir(QStringLiteral("server-views-%1").arg(++counter));
    const QString file = dir + QStringLiteral("/Ansichten.fq7");
    EXPECT_TRUE(QFile::copy(testenv::programDir() + QStringLiteral("/ZephFq2000.fq7"), file));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    QFile sql(testenv::fixture(QStringLiteral("automationviews/views.sql")));
    EXPECT_TRUE(sql.open(QIODevice::ReadOnly));
    const ado::ConnectionPtr conn = ado::Connection::create();
    conn->open(file);
    char* message = nullptr;
    EXPECT_EQ(
        sqlite3_exec(conn->handle(), (sql.readAll() + extraSql).constData(), nullptr, nullptr, &message),
        SQLITE_OK)
        << (message ? message : "");
    sqlite3_free(message);
    conn->close();
    return file;
}

// One value of a query on a closed project file.
QString scalarOf(const QString& file, const QString& query)
{
    const ado::ConnectionPtr conn = ado::Connection::create();
    conn->open(file);
    const ado::RecordsetPtr rs = conn->execute(query);
    const QString value = rs->eof() ? QString() : rs->value(0).toString();
    rs->close();
    conn->close();
    return value;
}

// The server; a call that waits for a window nobody closes fails after the time limit instead of
// hanging the test.
Client startFq()
{
    Client::Options options;
    options.callTimeout = 30s;
    return Client::start(testenv::programDir() + QStringLiteral("/fq"), {QStringLiteral("-Embedding")},
                         options);
}

class ServerViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "no session bus: run the tests under dbus-run-session";
    }
};

} // namespace

TEST_F(ServerViews, AClientWalksTheSectionsOfASurveyWithTheirObservations)
{
    MessageLog log;
    const QString project = testProject();
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    ASSERT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    {
        Proxy daten = app.getObject(QStringLiteral("Daten"));
        Proxy haltung = daten.getObject(QStringLiteral("Haltung"));
        ASSERT_TRUE(haltung.call(QStringLiteral("OpenRecordset"), {5, true}).toBool());
        EXPECT_EQ(haltung.call(QStringLiteral("Recordcount")).toInt(), 3);
        EXPECT_EQ(haltung.get(QStringLiteral("Id")).toInt(), 12);
        EXPECT_EQ(haltung.get(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
        EXPECT_EQ(haltung.get(QStringLiteral("SchachtOben")).toString(), QStringLiteral("S1"));
        EXPECT_EQ(haltung.get(QStringLiteral("SchachtUnten")).toString(), QStringLiteral("S2"));
        EXPECT_EQ(haltung.get(QStringLiteral("HaltungsklasseA")).toInt(), 3);
        EXPECT_FALSE(haltung.get(QStringLiteral("HaltungsklasseM")).isValid()); // Null
        EXPECT_DOUBLE_EQ(haltung.get(QStringLiteral("Haltungszahl")).toDouble(), 12.5);
        EXPECT_EQ(haltung.get(QStringLiteral("MaxSchaden")).toInt(), 700);
        EXPECT_TRUE(haltung.get(QStringLiteral("FetchInspektion")).toBool());

        Proxy inspektion = haltung.getObject(QStringLiteral("Inspektion"));
        ASSERT_FALSE(inspektion.isNothing());
        EXPECT_EQ(inspektion.call(QStringLiteral("Recordcount")).toInt(), 4);
        ASSERT_TRUE(inspektion.call(QStringLiteral("MoveFirst")).toBool());
        EXPECT_EQ(inspektion.get(QStringLiteral("Id")).toInt(), 1004);
        EXPECT_EQ(inspektion.get(QStringLiteral("Kuerzel")).toString(), QStringLiteral("XST"));
        EXPECT_EQ(inspektion.get(QStringLiteral("PositionVon")).toInt(), -1);
        EXPECT_TRUE(inspektion.get(QStringLiteral("Steuerkuerzel")).toBool());

        // The recordset as a snapshot: its fields by name.
        Proxy recordset = haltung.getObject(QStringLiteral("Recordset"));
        Proxy fields = recordset.getObject(QStringLiteral("Fields"));
        Proxy field = fields.getObject(QStringLiteral("Item"), {QStringLiteral("SchachtUnten")});
        EXPECT_EQ(field.get(QStringLiteral("Value")).toString(), QStringLiteral("S2"));

        // The held observation view follows the next section.
        ASSERT_TRUE(haltung.call(QStringLiteral("FindById"), {QStringLiteral("13")}).toBool());
        EXPECT_EQ(inspektion.call(QStringLiteral("Recordcount")).toInt(), 1);
        EXPECT_TRUE(haltung.getObject(QStringLiteral("Inspektion")).sameObject(inspektion));

        EXPECT_EQ(errorOf([&] { haltung.call(QStringLiteral("FindById"), {QStringLiteral("x")}); }),
                  com::vberr::TypeMismatch);
        ASSERT_TRUE(haltung.call(QStringLiteral("FindByName"), {QStringLiteral("O'Brien")}).toBool());
        EXPECT_EQ(haltung.get(QStringLiteral("Id")).toInt(), 13);
        ASSERT_TRUE(haltung.call(QStringLiteral("FindById"), {QStringLiteral("12")}).toBool());
        EXPECT_EQ(haltung.get(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
        // A getter past the last row reaches the client as the data layer's error.
        EXPECT_FALSE(haltung.call(QStringLiteral("FindById"), {QStringLiteral("99")}).toBool());
        EXPECT_EQ(haltung.get(QStringLiteral("Id")).toInt(), 0);
        EXPECT_TRUE(errorOf([&] { haltung.get(QStringLiteral("SchachtOben")); }).has_value());

        // The versions of the surveys.
        Proxy untersuchung = daten.getObject(QStringLiteral("Untersuchung"));
        ASSERT_TRUE(untersuchung.call(QStringLiteral("OpenRecordset")).toBool());
        for (const auto& [id, version] : QList<std::pair<int, int>>{{5, 1}, {6, 2}, {7, 3}, {8, 0}, {9, 0}}) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(untersuchung.call(QStringLiteral("FindById"), {QString::number(id)}).toBool());
            EXPECT_EQ(untersuchung.call(QStringLiteral("Version")).toInt(), version);
        }
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(fq.exitCode(), 0);
}

// A section whose name is Null: the client reads Null for its Name and walks on past it.
TEST_F(ServerViews, AClientWalksPastASectionWithoutName)
{
    MessageLog log;
    const QString project = testProject("UPDATE UHaltung SET Name = NULL WHERE ID = 13;");
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    ASSERT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    {
        Proxy haltung = app.getObject(QStringLiteral("Daten")).getObject(QStringLiteral("Haltung"));
        ASSERT_TRUE(haltung.call(QStringLiteral("OpenRecordset"), {5}).toBool());
        QStringList names;
        for (bool row = haltung.call(QStringLiteral("MoveFirst")).toBool(); row;
             row = haltung.call(QStringLiteral("MoveNext")).toBool()) {
            const QVariant name = haltung.get(QStringLiteral("Name"));
            names.append(QString::number(haltung.get(QStringLiteral("Id")).toInt()) + QLatin1Char('=') +
                         (name.isValid() ? name.toString() : QStringLiteral("<Null>")));
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{QStringLiteral("12=H1"), QStringLiteral("13=<Null>"),
                                      QStringLiteral("14=H3")}));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
}

// With no project open an open gives False, shows no window (the call returns) and is recorded in
// the message-box log.
TEST_F(ServerViews, WithoutAProjectOpenRecordsetGivesFalseWithoutAWindow)
{
    MessageLog log;
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    {
        Proxy daten = app.getObject(QStringLiteral("Daten"));
        Proxy haltung = daten.getObject(QStringLiteral("Haltung"));
        EXPECT_FALSE(haltung.call(QStringLiteral("OpenRecordset"), {5, true}).toBool());
        // The recordset stays closed.
        EXPECT_TRUE(errorOf([&] { haltung.call(QStringLiteral("MoveFirst")); }).has_value());
        EXPECT_FALSE(
            daten.getObject(QStringLiteral("Liegenschaft")).call(QStringLiteral("OpenRecordset")).toBool());
    }
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("Fehler\tNummer: "))) << line.toStdString();
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
}

// With a project open a failed open is also written into the project's error log.
TEST_F(ServerViews, AFailedOpenIsLoggedInTheProjectsErrorLog)
{
    MessageLog log;
    const QString project = testProject();
    const QString before = scalarOf(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog"));
    Client fq = startFq();
    Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
    ASSERT_TRUE(app.call(QStringLiteral("OpenDatabase"), {project}).toBool());
    {
        Proxy kuerzel = app.getObject(QStringLiteral("Daten")).getObject(QStringLiteral("Kuerzel"));
        EXPECT_FALSE(kuerzel.call(QStringLiteral("OpenRecordset"), {QStringLiteral("abc")}).toBool());
        EXPECT_TRUE(kuerzel.call(QStringLiteral("OpenRecordset"), {QStringLiteral("2")}).toBool());
    }
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(app.call(QStringLiteral("CloseDatabase")).toBool());
    app.release();
    ASSERT_TRUE(fq.waitForExit(15s));
    EXPECT_EQ(scalarOf(project, QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(),
              before.toInt() + 1);
    EXPECT_EQ(scalarOf(project, QStringLiteral("SELECT Nummer FROM FehlerLog ORDER BY ID DESC")),
              QStringLiteral("13"));
}
