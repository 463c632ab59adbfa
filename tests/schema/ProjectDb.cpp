/*
 * Opens a project file directly through SQLite and turns query results into Qt values, so that
 * tests can prepare files and check them independently of the data environment. The constructor
 * sets up the connection that the queries share; rows() does the stepping, and value(), tables(),
 * views() and columns() are built on it. Failures are reported as an error text or as a test
 * failure, not thrown. The functions at the end locate the project files and make writable copies
 * of them.
 */
#include "ProjectDb.h"

#include "jetsql/JetSql.h"
#include "TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sqlite3.h>

ProjectDb::ProjectDb(const QString& path, bool readOnly)
{
    // Neither mode includes the flag to create a file, so a wrong path fails instead of leaving a
    // new empty database.
    const int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(m_db);
        return;
    }
    // Statements that use functions or the collation of the dialect can be prepared only after
    // this.
    jetsql::registerFunctions(m_db);
    // SQLite keeps this setting per connection and normally starts with it off; without it a
    // delete through exec() would leave the dependent rows behind.
    sqlite3_exec(m_db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
}

ProjectDb::~ProjectDb()
{
    // SQLite refuses to close while statements are unfinalized, so the query helpers finalize
    // theirs before returning.
    sqlite3_close(m_db);
}

// Several statements may be given, separated by semicolons. The run stops at the first that fails,
// and earlier ones keep their effect unless the text opens a transaction.
QString ProjectDb::exec(const QString& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message is copied before the buffer that SQLite allocated is freed.
        const QString msg = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        return msg;
    }
    return {};
}

namespace {
// Lets a unique_ptr finalize the statement on each way out of a function.
struct Finalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};

QVariant columnValue(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    // Text and blobs both end up here and are read as UTF-8 up to the first zero byte.
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i))));
    }
}
} // namespace

// Only the first statement of the text is run. On success *error is left as it was, so the caller
// should pass in an empty string.
QList<QVariantList> ProjectDb::rows(const QString& sql, QString* error)
{
    QList<QVariantList> result;
    sqlite3_stmt* raw = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), -1, &raw, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return result;
    }
    std::unique_ptr<sqlite3_stmt, Finalizer> s(raw);
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        QVariantList row;
        for (int i = 0; i < sqlite3_column_count(raw); ++i)
            row.append(columnValue(raw, i));
        result.append(row);
    }
    // An error while stepping ends the loop like the end of the data does, so the code is checked
    // here; the rows read before it are still returned.
    if (rc != SQLITE_DONE && error)
        *error = QString::fromUtf8(sqlite3_errmsg(m_db));
    return result;
}

QVariant ProjectDb::value(const QString& sql)
{
    QString error;
    const auto r = rows(sql, &error);
    // A failing query fails the test here, because the null QVariant returned would turn into 0
    // and could pass for a real count.
    EXPECT_TRUE(error.isEmpty()) << sql.toStdString() << ": " << error.toStdString();
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

// The statement is prepared but not stepped, so the names are found even when the query has no
// rows.
QStringList ProjectDb::resultColumns(const QString& sql, QString* error)
{
    QStringList names;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &raw, nullptr) != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return names;
    }
    std::unique_ptr<sqlite3_stmt, Finalizer> s(raw);
    for (int i = 0; i < sqlite3_column_count(raw); ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(raw, i)));
    return names;
}

QStringList ProjectDb::tables()
{
    // The filter leaves out SQLite's internal tables such as sqlite_sequence.
    QStringList names;
    for (const auto& r : rows(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name")))
        names.append(r.first().toString());
    return names;
}

QStringList ProjectDb::views()
{
    QStringList names;
    for (const auto& r :
         rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type='view' ORDER BY name")))
        names.append(r.first().toString());
    return names;
}

QStringList ProjectDb::columns(const QString& table)
{
    QStringList names;
    for (const auto& r : rows(QStringLiteral("PRAGMA table_info(%1)").arg(projectfiles::quoted(table))))
        names.append(r.at(1).toString());
    return names;
}

QString ProjectDb::declaredType(const QString& table, const QString& column)
{
    const char* type = nullptr;
    const char* coll = nullptr;
    // An unknown table or column gives an empty string, and so does a column declared without a
    // type.
    if (sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(), column.toUtf8().constData(),
                                      &type, &coll, nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    return QString::fromUtf8(type ? type : "");
}

QString ProjectDb::collation(const QString& table, const QString& column)
{
    const char* type = nullptr;
    const char* coll = nullptr;
    if (sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(), column.toUtf8().constData(),
                                      &type, &coll, nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    return QString::fromUtf8(coll ? coll : "");
}

namespace projectfiles {

QString templatePath()
{
    return QDir(testenv::programDir()).filePath(QStringLiteral("ZephFq2000.fq7"));
}

QString samplePath()
{
    return QDir(testenv::programDir()).filePath(QStringLiteral("Beispiel/Beispiel.fq7"));
}

QString templateSource()
{
    // The path is a macro that the build has to define as a string literal.
    return QStringLiteral(FQ_TEMPLATE_SOURCE);
}

QString samplesSource()
{
    return QStringLiteral(FQ_SAMPLES_SOURCE);
}

QString copyToTemp(const QString& path, const QString& name)
{
    const QString target = QDir(testenv::makeTempSubdir(QStringLiteral("projects"))).filePath(name);
    // QFile::copy does not overwrite, so a file left by an earlier run has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(path, target)) << path.toStdString();
    // The copy takes over the permissions of its source, so one made from a write-protected file
    // could not be opened for writing.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

// Inner quotes are doubled as SQL requires: a"b becomes "a""b".
QString quoted(const QString& identifier)
{
    QString q = identifier;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace projectfiles
