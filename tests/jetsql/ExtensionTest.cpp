// The loadable extension of the program folder (fqsqlite.so) in the stock sqlite3 shell: with it the
// shell checks and reads a project file (without it the collation UNOCASE is missing), counts as the
// data layer counts and orders texts as the program orders them.
#include "JetSqlDb.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "TestEnv.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

struct ShellRun {
    int exitCode = -1;
    QStringList lines; // standard output
    QString errors;    // standard error
};

// Runs the sqlite3 shell on the file with the given statements, the extension loaded or not.
ShellRun runShell(const QString& file, const QStringList& statements, bool loadExtension)
{
    ShellRun run;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        ADD_FAILURE() << "the sqlite3 shell is missing (scripts/install-deps.sh installs it)";
        return run;
    }
    QStringList args{QStringLiteral("-batch")};
    if (loadExtension)
        args << QStringLiteral("-cmd")
             << QStringLiteral(".load ") + testenv::programDir() + QStringLiteral("/fqsqlite");
    args << file << statements;
    QProcess p;
#ifdef FQ_SANITIZER_RUNTIMES
    // A sanitized build makes an extension that needs the sanitizers' runtimes, which the stock shell
    // does not link: they are loaded into the shell before everything else.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(FQ_SANITIZER_RUNTIMES));
    p.setProcessEnvironment(env);
#endif
    p.start(shell, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    run.exitCode = p.exitCode();
    run.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(p.readAllStandardError());
    return run;
}

QString programSampleCopy()
{
    return copyOfProjectFile(testenv::programDir() + QStringLiteral("/Beispiel/Beispiel.fq7"));
}

TEST(Extension, TheShellWithoutItLacksTheCollation)
{
    const ShellRun run = runShell(programSampleCopy(), {QStringLiteral("SELECT count(*) FROM Liegenschaft")}, false);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("no such collation sequence: UNOCASE")))
        << run.errors.toStdString();
}

TEST(Extension, TheShellChecksCountsAndOrdersAsTheProgram)
{
    const QString file = programSampleCopy();
    const ShellRun run =
        runShell(file,
                 {QStringLiteral("PRAGMA integrity_check"), QStringLiteral("SELECT count(*) FROM Kuerzel"),
                  QStringLiteral("SELECT ID FROM Kuerzel ORDER BY Langtext, ID")},
                 true);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ASSERT_GE(run.lines.size(), 2);
    EXPECT_EQ(run.lines[0].toStdString(), "ok");

    // The data layer: its count, and its own sort of the rows it holds.
    auto conn = ado::Connection::create();
    conn->open(file);
    ado::RecordsetPtr rs = ado::Recordset::create();
    rs->open(QStringLiteral("SELECT ID, Langtext FROM Kuerzel"), conn);
    ASSERT_GT(rs->recordCount(), 100);
    EXPECT_EQ(run.lines[1].toInt(), rs->recordCount());
    rs->setSort(QStringLiteral("Langtext, ID"));
    QStringList ids;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        ids << rs->value(QStringLiteral("ID")).toString();
    EXPECT_EQ(run.lines.mid(2).join(QLatin1Char(',')).toStdString(),
              ids.join(QLatin1Char(',')).toStdString());
}

TEST(Extension, TheDialectsFunctionsInTheShell)
{
    const ShellRun run =
        runShell(programSampleCopy(),
                 {QStringLiteral("SELECT jet_mid('Straße', 4, 2), jet_cstr(2.5), 'Ä' = 'ä' COLLATE "
                                 "UNOCASE, jet_hex(255)")},
                 true);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.lines.join(QLatin1Char('\n')).toStdString(), "aß|2,5|1|FF");
}

// What the README says of a shell that has loaded the extension: LIKE is the dialect's, and a
// double-quoted word is a name, never a text (the shell's own reading shown beside).
TEST(Extension, TheShellTakesTheDialectsLikeAndNoDoubleQuotedTexts)
{
    const QString file = programSampleCopy();
    const QString like =
        QStringLiteral("SELECT 'abc' LIKE 'a*', 'a#' LIKE 'a#', 'a1' LIKE 'a#', 'Ä' LIKE 'ä', "
                       "'a*' LIKE 'a[*]'");
    const QString quoted = QStringLiteral("SELECT \"abc\"");
    const ShellRun plain = runShell(file, {like, quoted}, false);
    ASSERT_EQ(plain.exitCode, 0) << plain.errors.toStdString();
    EXPECT_EQ(plain.lines.join(QLatin1Char('\n')).toStdString(), "0|1|0|0|0\nabc");

    const ShellRun loaded = runShell(file, {like}, true);
    ASSERT_EQ(loaded.exitCode, 0) << loaded.errors.toStdString();
    EXPECT_EQ(loaded.lines.join(QLatin1Char('\n')).toStdString(), "1|0|1|1|1");
    const ShellRun name = runShell(file, {quoted}, true);
    EXPECT_NE(name.exitCode, 0);
    EXPECT_TRUE(name.errors.contains(QStringLiteral("no such column: abc"))) << name.errors.toStdString();
}

} // namespace
