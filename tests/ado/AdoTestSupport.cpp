/*
 * Builds throwaway SQLite databases from SQL scripts and turns recordset contents into plain
 * strings and numbers that tests can compare. A database is filled and closed through the raw
 * SQLite handle before a connection opens it by path. The row readers move the recordset's own
 * cursor, so the caller's position is lost. Row counts go straight to the connection's SQLite
 * handle.
 */
#include "AdoTestSupport.h"

#include "jetsql/JetSql.h"
#include "TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace adotest {

QString makeDatabase(const QString& name, const QString& script)
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("ado"));
    const QString path = QDir(dir).filePath(name + QStringLiteral(".fq7"));
    QFile::remove(path);
    QFile f(QStringLiteral(FQ_ADO_FIXTURES "/") + script);
    // ADD_FAILURE marks the test failed but runs on; the fatal FAIL() would need a function
    // returning void.
    if (!f.open(QIODevice::ReadOnly))
        ADD_FAILURE() << "fixture missing: " << f.fileName().toStdString();
    const QByteArray sql = f.readAll();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    nullptr);
    // SQLite functions belong to one connection, so they are registered here before the script
    // runs on it.
    jetsql::registerFunctions(db);
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg) != SQLITE_OK)
        ADD_FAILURE() << "fixture script failed: " << (msg ? msg : "");
    sqlite3_free(msg);
    sqlite3_close_v2(db);
    return path;
}

ado::ConnectionPtr openFixture(const QString& name)
{
    auto conn = ado::Connection::create();
    conn->open(makeDatabase(name));
    return conn;
}

QString text(const QVariant& v)
{
    // A null QString still counts as text and comes out empty, not as "NULL".
    if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString))
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3".
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

QString rowText(ado::Recordset& rs)
{
    QStringList parts;
    for (int i = 0; i < rs.fields().count(); ++i)
        parts << text(rs.value(i));
    return parts.join(QLatin1Char('|'));
}

QStringList allRows(ado::Recordset& rs)
{
    QStringList rows;
    if (rs.recordCount() == 0)
        return rows;
    rs.moveFirst();
    while (!rs.eof()) {
        rows << rowText(rs);
        rs.moveNext();
    }
    return rows;
}

QList<int> column(ado::Recordset& rs, const QString& field)
{
    QList<int> out;
    if (rs.recordCount() == 0)
        return out;
    rs.moveFirst();
    while (!rs.eof()) {
        // toInt gives 0 for a value it cannot convert, so a Null is listed as 0.
        out << rs.value(field).toInt();
        rs.moveNext();
    }
    return out;
}

ado::RecordsetPtr openTable(const ado::ConnectionPtr& conn, const QString& source, ado::LockTypeEnum lock)
{
    auto rs = ado::Recordset::create();
    rs->open(source, conn, ado::adOpenStatic, lock);
    return rs;
}

int errorOf(const std::function<void()>& f)
{
    // Other exception types pass through to the caller.
    try {
        f();
    } catch (const com::ComError& e) {
        return e.number();
    }
    return 0;
}

int countRows(const ado::ConnectionPtr& conn, const QString& table, const QString& where)
{
    // The condition is appended after arg() has run, so a '%' in it, as in a LIKE pattern, stays
    // untouched.
    const QByteArray sql = (QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table) +
                            (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    // Stays -1 when the statement fails, which keeps an error apart from a count of 0.
    int n = -1;
    if (sqlite3_prepare_v2(conn->handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return n;
}

} // namespace adotest
