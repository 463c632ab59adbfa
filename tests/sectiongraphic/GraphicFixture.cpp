/*
 * Builds a throwaway project for a test: a fresh temporary directory takes the redirected registry
 * stores and an SQLite file, which is filled from a SQL script and then opened through the ado
 * layer. Two paths lead to that file: ddl opens a short-lived sqlite3 handle of its own, while
 * exec and rows use the connection that stays open until the destructor.
 */
#include "GraphicFixture.h"

#include "TestEnv.h"

#include "zephregistry/ZephRegistry.h"
#include "zephregistry/ZephRegistryTools.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <sqlite3.h>

#include <stdexcept>

namespace graphictest {

SampleProject::SampleProject()
{
    qputenv("FQ_CANVAS_VIRTUAL_PAGE", "1");
    const QString dir =
        testenv::makeTempSubdir(QStringLiteral("graphic-") + QUuid::createUuid().toString(QUuid::Id128));
    registryDir = std::make_unique<registry::DirectoryOverride>(dir + QStringLiteral("/user"),
                                                                dir + QStringLiteral("/machine"));
    registerZephRegistryTools();
    registry = std::make_shared<ZephRegistry>();
    registry->setUserBaseKey(QStringLiteral("SOFTWARE\\zeph GmbH\\FQ\\7.3"));
    file = dir + QStringLiteral("/graphic.fq7");
    QFile sql(testenv::fixture(QStringLiteral("sectiongraphic/sections.sql")));
    if (!sql.open(QIODevice::ReadOnly))
        throw std::runtime_error("fixture missing");
    // Runs before conn is opened: sqlite3_open inside ddl creates the missing file, and the tables
    // are there for the two queries below.
    ddl(sql.readAll());
    conn = ado::Connection::create();
    conn->open(file, ado::Connection::ReadWrite);
    rsUHaltung = ado::Recordset::create();
    rsUHaltung->open(QStringLiteral("SELECT * FROM UHaltung ORDER BY ID"), conn);
    rsInspektion = ado::Recordset::create();
    rsInspektion->open(QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"), conn);
}

SampleProject::~SampleProject()
{
    rsInspektion->close();
    rsUHaltung->close();
    conn->close();
}

void SampleProject::exec(const QString& sql)
{
    conn->execute(sql);
}

void SampleProject::ddl(const QByteArray& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed;
        // closing null does nothing.
        sqlite3_close(db);
        throw std::runtime_error("cannot open the test project");
    }
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message);
    // Copied because the buffer is freed before the throw; it is null when no error occurred.
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error(text);
}

ado::RecordsetPtr SampleProject::rows(const QString& sql)
{
    auto rs = ado::Recordset::create();
    rs->open(sql, conn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

QString shotsDir()
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (!dir.isEmpty())
        QDir().mkpath(dir);
    return dir;
}

} // namespace graphictest
