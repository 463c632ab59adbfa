#pragma once
// The fixture project database of the dialect tests: an in-memory SQLite database made from
// tests/fixtures/jetsql/project.sql with the dialect's functions registered, and helpers that
// translate a Jet statement, run it with parameters and render the rows.

#include "jetsql/JetSql.h"

#include <QStringList>
#include <QVariantList>

#include <sqlite3.h>

// A text of the tests' UTF-8 source as a QString.
inline QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// A copy of a project file in the test's temporary folder, writable; its path.
QString copyOfProjectFile(const QString& projectFile);

class JetSqlDb {
public:
    JetSqlDb();
    // A copy of a project file (in the test's temporary folder), with the dialect's functions.
    explicit JetSqlDb(const QString& projectFile);
    ~JetSqlDb();
    JetSqlDb(const JetSqlDb&) = delete;
    JetSqlDb& operator=(const JetSqlDb&) = delete;

    sqlite3* db() const { return m_db; }
    const jetsql::SchemaNames& names() const { return m_names; }
    void reloadNames();

    // Runs plain SQLite SQL (no translation); fails the test on an error.
    void exec(const char* sql);

    // Translates and runs a Jet statement; rows as "v1|v2|...", Null as "NULL", doubles with up to
    // 15 significant digits. An SQLite error is returned as the single row "ERROR: <message>".
    QStringList rows(const QString& jet, const QVariantList& params = {});
    // The translation alone.
    jetsql::Translation translate(const QString& jet,
                                  jetsql::Measure measure = jetsql::Measure::InStatement) const;
    // The names of the result columns of a translated Jet SELECT.
    QStringList columnNames(const QString& jet);
    // Runs plain SQLite SQL and renders its rows as rows() does.
    QStringList sqlRows(const QString& sql, const QVariantList& params = {});

private:
    sqlite3* m_db = nullptr;
    jetsql::SchemaNames m_names;
};
