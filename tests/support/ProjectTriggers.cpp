/*
 * Moves the triggers of a project file out of it and back in. takeTriggers works on a connection
 * of its own, which it closes before returning the statements; putTriggers runs them later on the
 * connection the caller holds. Both use run, which reports an SQLite error as a test failure and
 * lets the caller go on.
 */
#include "ProjectTriggers.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace testenv {

namespace {

void run(sqlite3* db, const QString& sql)
{
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << (message ? message : "") << " in " << sql.toStdString();
    sqlite3_free(message);
}

} // namespace

QStringList takeTriggers(const QString& file)
{
    sqlite3* db = nullptr;
    QStringList statements;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << file.toStdString();
        // SQLite hands out a handle even when opening fails, and it has to be closed as well.
        sqlite3_close(db);
        return statements;
    }
    QStringList names;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_schema WHERE type = 'trigger'", -1, &stmt, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))));
            statements.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))));
        }
    }
    sqlite3_finalize(stmt);
    // The drops change the table the query reads, so they wait until the names are collected and
    // the statement is finalized.
    for (const QString& name : names)
        run(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(name));
    sqlite3_close(db);
    return statements;
}

void putTriggers(sqlite3* db, const QStringList& statements)
{
    for (const QString& sql : statements)
        run(db, sql);
}

} // namespace testenv
