// What a whole-project check (Checker::Projekt) writes besides its findings: verdicts only where
// they change, and prepared statements that do not grow in number with the runs it checks.
#include "support/ProjectGenerator.h"
#include "ProjectScope.h"
#include "SmallProjects.h"

#include "checks/Checker.h"
#include "checks/Rules.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/ConnectionTestHooks.h"
#include "forms/Progress.h"

#include <gtest/gtest.h>

namespace {

using projectgen::Size;
using projectgen::Variant;

using goldentest::kVerdictTables;

Size small(int faultPerMille)
{
    return goldentest::smallProject(Variant::Realistic, faultPerMille);
}

// Counts the rows written to each table that holds verdicts.
QString verdictWriteCounter()
{
    QString sql = QStringLiteral("CREATE TABLE VerdictWrites (Tabelle TEXT);");
    for (const char* table : kVerdictTables)
        sql += QStringLiteral("CREATE TRIGGER VerdictWrites_%1 AFTER UPDATE ON %1 BEGIN "
                              "INSERT INTO VerdictWrites VALUES ('%1'); END;")
                   .arg(QLatin1String(table));
    return sql;
}

int verdictWrites()
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM VerdictWrites")).toInt();
}

int verdictWrites(const char* table)
{
    return projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM VerdictWrites WHERE Tabelle = '%1'")
                                .arg(QLatin1String(table)))
        .toInt();
}

} // namespace

// A run is judged twice, by its record rules and then by its run rules, and each verdict is
// written when it differs from the stored one: a run that passes the first and fails the second is
// still written twice by every check. Every other row keeps a verdict that does not change.
TEST(CheckerWrites, ASecondCheckRewritesNoVerdictButARunsOwn)
{
    projtest::ProjectScope scope([](const QString& file) { projectgen::fill(file, small(150)); }, {},
                                 verdictWriteCounter());
    checks::installRules();
    forms::ScopedFakeProgress progress;
    Checker().Projekt();
    EXPECT_GT(verdictWrites(), 0); // the generated verdicts were at random
    projtest::execute(QStringLiteral("DELETE FROM VerdictWrites"));
    Checker().Projekt();
    for (const char* table : kVerdictTables) {
        if (QLatin1String(table) != QLatin1String("Zustand") &&
            QLatin1String(table) != QLatin1String("Zustand_Schacht")) {
            EXPECT_EQ(verdictWrites(table), 0) << table;
        }
    }
}

TEST(CheckerWrites, TheStatementsOfACheckDoNotGrowWithTheRuns)
{
    Size size = small(100);
    size.sections = 60; // 120 runs
    projtest::ProjectScope scope([&](const QString& file) { projectgen::fill(file, size); }, {});
    checks::installRules();
    forms::ScopedFakeProgress progress;
    ado::Connection& conn = *catalogue().connFQ();
    const ado::testhooks::CacheLimits bounds = ado::testhooks::cacheLimits(conn);
    // Without bounds the cache shows every distinct statement text the check used.
    ado::testhooks::CacheLimits unbounded = bounds;
    unbounded.statements = 1 << 20;
    unbounded.statementBytes = qsizetype(1) << 40;
    ado::testhooks::setCacheLimits(conn, unbounded);
    const qsizetype before = ado::testhooks::cacheFill(conn).statements;
    Checker().Projekt();
    EXPECT_LT(ado::testhooks::cacheFill(conn).statements - before, 60);
    // With its bounds, the cache stays within them over a check.
    ado::testhooks::setCacheLimits(conn, bounds);
    Checker().Projekt();
    const ado::testhooks::CacheFill fill = ado::testhooks::cacheFill(conn);
    EXPECT_LE(fill.statements, bounds.statements);
    EXPECT_LE(fill.statementBytes, bounds.statementBytes);
}
