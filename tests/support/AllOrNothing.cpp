/*
 * Lets a test compare a project file before and after a run that was cut off. One part turns the
 * tables into text lines through its own read-only SQLite connection. The other starts this same
 * test program again as a child, waits for the line the child prints in the middle of its run, and
 * kills it there. Parent and child share just that line: the word "halfway", a blank and the
 * child's temporary folder.
 */
#include "AllOrNothing.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace testenv {

std::string joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n')).toStdString();
}

QStringList everyRow(const QString& file, const QStringList& except)
{
    QStringList lines;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails; it carries the message and
        // still has to be closed.
        ADD_FAILURE() << sqlite3_errmsg(db);
        sqlite3_close(db);
        return lines;
    }
    // Runs one statement and calls row for each result row. If preparing fails, st stays null, the
    // loop is skipped and finalizing null does nothing.
    const auto rows = [&](const QString& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            ADD_FAILURE() << sql.toStdString() << ": " << sqlite3_errmsg(db);
        while (st && sqlite3_step(st) == SQLITE_ROW)
            row(st);
        sqlite3_finalize(st);
    };
    QStringList tables;
    // Leaves out SQLite's own tables, such as sqlite_sequence.
    rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                        "ORDER BY name"),
         [&](sqlite3_stmt* st) {
             tables.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
         });
    for (const QString& table : tables) {
        if (except.contains(table))
            continue;
        // A fixed order makes two readings comparable line by line; each table needs a rowid for
        // it.
        rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), [&](sqlite3_stmt* st) {
            QStringList values;
            // The type is asked before the text, as reading the text may convert the value. A row
            // of 1, null and "a" in table T becomes "T|1|NULL|a".
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                values.append(
                    sqlite3_column_type(st, i) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            lines.append(table + QLatin1Char('|') + values.join(QLatin1Char('|')));
        });
    }
    sqlite3_close(db);
    return lines;
}

void stopHalfway()
{
    std::printf("halfway %s\n", qPrintable(testenv::tempDir()));
    // Output to a pipe is buffered, so without the flush the parent would not see the line.
    std::fflush(stdout);
    // pause returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

void killHalfway(const QString& childTest, const QString& variable, const QString& value, const QString& file,
                 const QDateTime& modified)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(variable, value);
    child.setProcessEnvironment(env);
    // The filter picks the one test, and the second switch is needed because its name begins with
    // DISABLED_.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + childTest,
                                                          QStringLiteral("--gtest_also_run_disabled_tests")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QString childTemp; // the child's temporary folder, which its kill leaves behind
    QString output;    // what the child printed before
    while (childTemp.isEmpty() && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(60000))
            break;
        while (child.canReadLine()) {
            const QString line = QString::fromLocal8Bit(child.readLine()).trimmed();
            if (line.startsWith(QLatin1String("halfway ")))
                childTemp = line.mid(8);
            else
                output += line + QLatin1Char('\n');
        }
    }
    // The child ended early or printed nothing for 60 s; its output becomes the failure message.
    if (childTemp.isEmpty()) {
        child.kill();
        child.waitForFinished(30000);
        FAIL() << output.toStdString() << child.readAllStandardError().toStdString();
    }
    // The child is in the middle of its transaction, with the file changed and its journal beside it.
    if (!file.isEmpty()) {
        EXPECT_TRUE(QFile::exists(file + QStringLiteral("-journal")));
        EXPECT_NE(QFileInfo(file).lastModified(), modified);
    }
    // On Unix this is SIGKILL, so the child can neither roll back nor clean up. CrashExit below
    // confirms that it did not end by itself.
    child.kill();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    QDir(childTemp).removeRecursively();
}

} // namespace testenv
