/*
 * Gives the tests a SQLite connection that knows the Jet dialect, either in memory from a fixture
 * script or on a private copy of a project file. Both ways of construction end by taking a
 * snapshot of the schema's names, from which statements are translated, so a later change of the
 * schema needs a new snapshot. A Jet statement is first turned into SQLite text, then prepared,
 * bound, stepped and rendered. SQLite's errors come back as text among the rows, while a
 * translation error leaves as an exception.
 */
#include "JetSqlDb.h"

#include "TestEnv.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

JetSqlDb::JetSqlDb()
{
    EXPECT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    jetsql::registerFunctions(m_db);
    QFile f(testenv::fixture(QStringLiteral("jetsql/project.sql")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray sql = f.readAll();
    exec(sql.constData());
    reloadNames();
}

QString copyOfProjectFile(const QString& projectFile)
{
    // Numbers the copies of this process, so two databases open at once never share a file.
    static int copies = 0;
    const QString copy =
        testenv::makeTempSubdir(QStringLiteral("jetsql")) + QStringLiteral("/project%1.fq7").arg(++copies);
    // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
    QFile::remove(copy);
    EXPECT_TRUE(QFile::copy(projectFile, copy)) << projectFile.toStdString();
    // The copy inherits the permissions of its source, which may be read-only.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

JetSqlDb::JetSqlDb(const QString& projectFile)
{
    const QString copy = copyOfProjectFile(projectFile);
    EXPECT_EQ(sqlite3_open(QFile::encodeName(copy).constData(), &m_db), SQLITE_OK);
    jetsql::registerFunctions(m_db);
    exec("PRAGMA foreign_keys=ON");
    reloadNames();
}

JetSqlDb::~JetSqlDb()
{
    // SQLite refuses to close a connection with unfinalized statements, which is why the methods
    // below finalize on each path.
    sqlite3_close(m_db);
}

void JetSqlDb::reloadNames()
{
    m_names = jetsql::SchemaNames::fromDatabase(m_db);
}

void JetSqlDb::exec(const char* sql)
{
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
}

jetsql::Translation JetSqlDb::translate(const QString& jet, jetsql::Measure measure) const
{
    return jetsql::translate(jet, m_names, measure);
}

QStringList JetSqlDb::rows(const QString& jet, const QVariantList& params)
{
    const jetsql::Translation t = translate(jet);
    return sqlRows(t.sql, params);
}

QStringList JetSqlDb::sqlRows(const QString& sql, const QVariantList& params)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        out << QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return out;
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(st, i + 1);
        } else if (v.typeId() == QMetaType::QDateTime) {
            const QByteArray t = jetsql::dateTimeToText(v.toDateTime()).toUtf8();
            // SQLite must take its own copy: t is gone at the end of this block, before the
            // statement is stepped.
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        } else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList cells;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                cells << QStringLiteral("NULL");
                break;
            case SQLITE_INTEGER:
                cells << QString::number(sqlite3_column_int64(st, c));
                break;
            case SQLITE_FLOAT:
                // Fifteen digits hide the binary remainder: 0.1 + 0.2 appears as 0.3.
                cells << QString::number(sqlite3_column_double(st, c), 'g', 15);
                break;
            default:
                // Texts and blobs alike; the explicit byte count carries zero bytes through.
                cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                           sqlite3_column_bytes(st, c));
                break;
            }
        }
        out << cells.join(QLatin1Char('|'));
    }
    // Appended after the rows already collected, so an error in the third row leaves two rows
    // before it.
    if (rc != SQLITE_DONE)
        out << QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    return out;
}

QStringList JetSqlDb::columnNames(const QString& jet)
{
    QStringList out;
    const QByteArray utf8 = translate(jet).sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // Preparing is enough to know the columns; the statement is never stepped.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) == SQLITE_OK)
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            out << QString::fromUtf8(sqlite3_column_name(st, c));
    else
        out << QStringLiteral("ERROR: ") + QString::fromUtf8(sqlite3_errmsg(m_db));
    sqlite3_finalize(st);
    return out;
}
