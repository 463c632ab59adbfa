// The heap the run check of a section inspection run takes, counted by the allocation counter this
// program is linked with.
#include "checks/Rules.h"

#include "ProjectScope.h"
#include "support/AllocationCounter.h"

#include "records/TabInspektion.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>

using projtest::ProjectScope;

namespace {

const QStringList kRunsFixture = {QStringLiteral("checks_run/runs.sql")};

// An observation of run 101 of an ISYBAU 96 code, at a station and a time code (whole seconds).
QString observationSql(int id, const char* code, double station, int seconds)
{
    return QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, TmcMin, TmcSec) "
                          "VALUES (%1, 101, (SELECT ID FROM Kuerzel WHERE Version = 1 AND Kuerzel = '%2'), %3, "
                          "%4, %5, %6);\n")
        .arg(id)
        .arg(QLatin1String(code))
        .arg(station)
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60)
        .arg(seconds % 60);
}

} // namespace
// A run of many observations is judged by the run rules over the rows the observation recordset
// holds, without a copy of the run's observations: what the run check takes on the heap beside the
// rows held stays a few bytes an observation (the order of the run's rows), and its findings are
// those of the run.
TEST(RunBounds, LongRunIsJudgedWithoutACopyOfItsObservations)
{
    constexpr int kObservations = 50000;
    // HA and PA at 0 (10 s), LK every 0.5 mm, a continuous defect from 1 m to 2 m, and a second one
    // whose end is missing, EH and HL at 30 m (210 s)
    const QString code = QStringLiteral("(SELECT ID FROM Kuerzel WHERE Version = 1 AND Kuerzel = '%1')");
    QString sql = observationSql(1, "HA", 0.0, 10) + observationSql(2, "PA", 0.0, 10);
    sql += QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
               "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, TmcMin, TmcSec, "
               "Streckenschaden, StreckenschadenNr) SELECT 100000 + i, 101, %2, i * 0.0005, 0, 0, 10 + i / "
               "1000, CASE i WHEN 2000 THEN 'A' WHEN 4000 THEN 'E' WHEN 6000 THEN 'A' END, CASE WHEN i IN "
               "(2000, 4000) THEN '1' WHEN i = 6000 THEN '2' END FROM n;\n")
               .arg(kObservations)
               .arg(code.arg(QStringLiteral("LK")));
    sql += observationSql(3, "PE", 30.0, 210) + observationSql(4, "EH", 30.0, 210) +
           observationSql(5, "HL", 30.0, 210);
    checks::installRules();
    ProjectScope scope(kRunsFixture, sql);
    TabInspektion inspektion;
    ASSERT_EQ(inspektion.Recordset()->recordCount(), kObservations + 5);
    // a first check builds what every later one shares (the index of the runs' rows, the codes)
    EXPECT_EQ(inspektion.CheckByZustand(101, false, nullptr, false, 1), 1);
    benchmem_reset_peak();
    const int64_t start = benchmem_allocated_bytes();
    const int16_t result = inspektion.CheckByZustand(101, true, nullptr, false, 1);
    const int64_t taken = benchmem_peak_bytes() - start;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("230:101")});
    EXPECT_LT(taken, int64_t(kObservations) * 24) << taken / 1024 << " KB";
}
