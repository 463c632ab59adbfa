// The check of manhole inspection runs: a run's observations as a list, the numbers logged, the
// result and the verdicts; and what the check leaves of the shared recordsets.
#include "ManholeProject.h"
#include "ProjectScope.h"

#include "checks/Rules.h"
#include "controls/FqBoolSmiley.h"
#include "core/data/ProjectCatalogue.h"
#include "records/TabInspektionSchacht.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>

using namespace manholetest;

namespace {

constexpr int DDB = 568, DDC = 569, DAA_A = 302, DCO = 566;

// The code is inserted last and replaces a Kuerzel_SchachtID that the caller may have put into the
// map.
QVariantMap obs(int codeId, QVariantMap more = {})
{
    more.insert(QStringLiteral("Kuerzel_SchachtID"), codeId);
    return more;
}

QVariantMap ddb(const char* mark)
{
    return obs(DDB, {{"Streckenschaden", QString::fromLatin1(mark)}});
}

// In the table of RunsAsLists, result equals the entries of runLog and obsLog together. The other
// tests use only version and observations and leave the rest as fillers.
struct RunCase {
    const char* name;
    int version;
    QList<QVariantMap> observations;
    QList<int> runLog; // numbers logged with the run's id
    QList<int> obsLog; // numbers logged with the observations' ids, in walk order
    int result;
};

// Observation ids are the run id times ten plus the index: run 506 gets 5060, 5061 and 5062. An
// eleventh observation would take the first id of the next run, so a run must stay at ten or
// fewer.
QString runFixture(int runId, const RunCase& c)
{
    QString sql = runSql(runId, c.version);
    for (int i = 0; i < c.observations.size(); ++i)
        sql += obsSql(runId * 10 + i, runId, c.observations[i]);
    return sql;
}

// The value is read by SQL and not through a recordset, so an edit that is still pending does not
// show in it.
QVariant dbValue(const QString& sql)
{
    return projtest::scalar(sql);
}

} // namespace

TEST(ManholeRunCheck, RunsAsLists)
{
    // The DDB rules speak up for version 3 only: the 2001 and 96 runs have no DDB and yet log
    // neither 294 nor 295. The value 5.0 keeps 242 away from DAA-A, which the next test provokes
    // by leaving it out.
    const std::vector<RunCase> cases = {
        {"2006 DDB A and B", 3, {ddb("A"), ddb("B")}, {}, {}, 0},
        {"2006 DDB A, no DDC", 3, {ddb("A")}, {295}, {}, 1},
        {"2006 DDB A and DDC", 3, {ddb("A"), obs(DDC)}, {}, {}, 0},
        {"2006 no DDB", 3, {obs(DAA_A, {{"NumZusatz", 5.0}})}, {294, 295}, {}, 2},
        {"2006 no DDB, DDC", 3, {obs(DDC)}, {294}, {}, 1},
        {"2006 lower-case marks", 3, {ddb("a"), ddb("b")}, {294, 295}, {}, 2},
        {"2006 DCO 1.0 and 1.0005",
         3,
         {ddb("A"), obs(DCO, {{"NumZusatz", 1.0}, {"TextzusatzID", 1.0005}}), ddb("B")},
         {},
         {246},
         1},
        {"2001 without DDB", 2, {obs(244)}, {}, {}, 0},
        {"96 without DDB", 1, {obs(3), obs(2)}, {}, {242}, 1},
    };
    // All runs share one database, so a check that did not keep to the observations of its own run
    // would pick up findings of its neighbours.
    QString sql;
    for (size_t i = 0; i < cases.size(); ++i)
        sql += runFixture(500 + int(i), cases[i]);
    // The scope is opened before the objects that work on the project. Locals are destroyed in
    // reverse order, so they are also gone before the scope closes.
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")}, sql);
    checks::installRules();
    TabInspektionSchacht inspektion;
    for (size_t i = 0; i < cases.size(); ++i) {
        const RunCase& c = cases[i];
        const int runId = 500 + int(i);
        // The arguments are the run, whether run findings are logged, an optional status control,
        // the version and the count of earlier findings. Without a control the verdict goes into
        // the run's row.
        const int16_t result = inspektion.CheckByZustand(runId, true, nullptr, c.version, 0);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(numbersOf(runId), c.runLog) << c.name;
        QList<int> obsNumbers;
        for (int k = 0; k < c.observations.size(); ++k)
            obsNumbers += numbersOf(runId * 10 + k);
        EXPECT_EQ(obsNumbers, c.obsLog) << c.name;
        // The run's verdict and every observation's are saved.
        EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = %1").arg(runId))
                      .toBool(),
                  c.result == 0)
            << c.name;
        for (int k = 0; k < c.observations.size(); ++k)
            EXPECT_TRUE(dbValue(QStringLiteral("SELECT DatensatzOK FROM Inspektion_Schacht WHERE ID = %1")
                                    .arg(runId * 10 + k))
                            .isValid())
                << c.name << " " << k;
    }
    // The run findings name the run's table.
    EXPECT_EQ(dbValue(QStringLiteral(
                  "SELECT Tabellenname FROM FehlerLog WHERE Nummer = 295 AND DatensatzID = 501")),
              QVariant(QStringLiteral("Zustand_Schacht")));
}

TEST(ManholeRunCheck, EarlierCountLoggingAndStatusControl)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runFixture(600, {"", 3, {ddb("A"), ddb("B")}, {}, {}, 0}) +
                                     runFixture(601, {"", 3, {obs(DAA_A)}, {}, {}, 0}) +
                                     runFixture(602, {"", 3, {ddb("A"), ddb("B")}, {}, {}, 0}));
    checks::installRules();
    TabInspektionSchacht inspektion;

    // An earlier count makes the run fail and comes back in the result.
    EXPECT_EQ(inspektion.CheckByZustand(600, true, nullptr, 3, 2), 2);
    // Run 600 has no finding of its own, so the verdict follows the total with the earlier count
    // included.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 600")),
              QVariant(false));

    // Without logging the run findings are counted, not logged; the observation's finding is logged.
    EXPECT_EQ(inspektion.CheckByZustand(601, false, nullptr, 3, 0), 3);
    // Run 601 has no DDB and no DDC, so 294 and 295 count, and 242 of its observation makes three.
    // An entry reads number:record, and 6010 is 601 * 10 + 0.
    EXPECT_EQ(projtest::fehlerLog(), QStringList{"242:6010"});

    // With a status control the run's row is not written; the control shows the run's verdict.
    controls::FqBoolSmiley smiley;
    EXPECT_EQ(inspektion.CheckByZustand(602, true, &smiley, 3, 0), 0);
    EXPECT_TRUE(smiley.Value());
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 602")).isValid());
}

TEST(ManholeRunCheck, RunWithoutObservationsReturnsTheCountGiven)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(700, 3) + runFixture(701, {"", 3, {ddb("A")}, {}, {}, 0}));
    checks::installRules();
    TabInspektionSchacht inspektion;
    // This is the recordset the check itself works on. Filter and sort are set to values it has to
    // put back, even when it returns early.
    const ado::RecordsetPtr rs = inspektion.Recordset();
    rs->setFilter(QStringLiteral("Zustand_SchachtID=701"));
    rs->setSort(QStringLiteral("ID DESC"));
    // The run rules give 294 and 295 for an empty list, so the check has to return before it
    // reaches them; otherwise the result would be 5.
    EXPECT_EQ(inspektion.CheckByZustand(700, true, nullptr, 3, 3), 3);
    EXPECT_EQ(rs->filter(), QVariant(QStringLiteral("Zustand_SchachtID=701")));
    EXPECT_EQ(rs->sort(), QStringLiteral("ID DESC"));
    // The run's row stays without a verdict although the count handed in is not zero.
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 700")).isValid());
    EXPECT_TRUE(projtest::fehlerNummern().isEmpty());
}

TEST(ManholeRunCheck, NeverCommitsADialogsPendingEdits)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runFixture(800, {"", 3, {ddb("A"), obs(DAA_A), ddb("B")}, {}, {}, 0}));
    checks::installRules();
    TabInspektionSchacht inspektion;
    const ado::RecordsetPtr rs = inspektion.Recordset();
    rs->setFilter(QStringLiteral("Zustand_SchachtID=800"));
    rs->setSort(QStringLiteral("ID DESC"));
    // Row 8001 is the DAA-A in the middle of the run. It gets a finding and a verdict of its own,
    // so the check has to save DatensatzOK for the very row that carries the pending edit.
    ASSERT_TRUE(inspektion.FindById(8001));
    const QVariant bookmark = rs->bookmark();
    // The value stays in the recordset until update() is called, and any save of this row through
    // rs would write it along.
    inspektion.setValue(QStringLiteral("Bemerkung"), QStringLiteral("Dialog"));

    const ado::RecordsetPtr runs = catalogue().rs(QStringLiteral("rsZustandSchacht"));
    // An ADO find starts at the current row and ends at eof without a match, so the search has to
    // begin at the first row.
    runs->moveFirst();
    runs->find(QStringLiteral("ID = 800"));
    ASSERT_FALSE(runs->eof());
    runs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("Dialog"));

    EXPECT_EQ(inspektion.CheckByZustand(800, true, nullptr, 3, 0), 1); // 242 of DAA-A
    // The observation dialog's edit is still pending, on the row it was on, with filter and sort.
    EXPECT_NE(rs->editMode(), ado::adEditNone);
    EXPECT_EQ(rs->bookmark(), bookmark);
    EXPECT_EQ(rs->filter(), QVariant(QStringLiteral("Zustand_SchachtID=800")));
    EXPECT_EQ(rs->sort(), QStringLiteral("ID DESC"));
    // The recordset still returns the dialog's text while the database, read next, has none.
    EXPECT_EQ(inspektion.Value(QStringLiteral("Bemerkung")), QVariant(QStringLiteral("Dialog")));
    EXPECT_FALSE(
        dbValue(QStringLiteral("SELECT Bemerkung FROM Inspektion_Schacht WHERE ID = 8001")).isValid());
    // So is the run dialog's; the run's verdict is saved all the same.
    EXPECT_NE(runs->editMode(), ado::adEditNone);
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT Bemerkung FROM Zustand_Schacht WHERE ID = 800")).isValid());
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 800")),
              QVariant(false));
    // The verdicts of the observations are saved.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Inspektion_Schacht WHERE ID = 8001")),
              QVariant(false));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Inspektion_Schacht WHERE ID = 8000")),
              QVariant(true));

    // The dialogs save their edits afterwards without a conflict.
    rs->update();
    // By now the check has changed DatensatzOK in both rows behind these pending edits, and the
    // updates must still go through.
    runs->update();
    EXPECT_EQ(dbValue(QStringLiteral("SELECT Bemerkung FROM Inspektion_Schacht WHERE ID = 8001")),
              QVariant(QStringLiteral("Dialog")));
    // Saving the dialog's edit must not put back the DatensatzOK that was loaded before the check.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 800")),
              QVariant(false));
}

TEST(ManholeRunCheck, CheckTabelle)
{
    {
        // The inner block closes the first project before the second is opened. Its only run has
        // no observations and adds nothing to the total.
        projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")}, runSql(900, 3));
        checks::installRules();
        TabInspektionSchacht inspektion;
        EXPECT_EQ(inspektion.checkTabelle(3), 0);
    }
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runFixture(901, {"", 3, {ddb("A")}, {}, {}, 0}) +
                                     runFixture(902, {"", 3, {obs(DAA_A)}, {}, {}, 0}) +
                                     runFixture(903, {"", 3, {ddb("A"), ddb("B")}, {}, {}, 0}));
    checks::installRules();
    TabInspektionSchacht inspektion;
    // Run 901 adds 295, run 902 adds 294, 295 and 242, and run 903 adds nothing.
    EXPECT_EQ(inspektion.checkTabelle(3), 1 + 3);
    // The running total must not be passed on as the earlier count of the next run: if 903 came
    // after 901 or 902, it would then fail without a finding of its own.
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 903")),
              QVariant(true));
    EXPECT_EQ(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 901")),
              QVariant(false));
}

TEST(ManholeRunCheck, ADatabaseErrorIsLoggedAndCountedNotReportedAsPassed)
{
    // The database refuses every change of an observation: the walk cannot save the first verdict.
    projtest::ProjectScope scope(
        {QStringLiteral("checks_manhole/base.sql")},
        runFixture(950, {"", 3, {ddb("A"), ddb("B")}, {}, {}, 0}) +
            QStringLiteral("CREATE TRIGGER locked BEFORE UPDATE ON Inspektion_Schacht "
                           "BEGIN SELECT RAISE(ABORT, 'gesperrt'); END;"));
    checks::installRules();
    TabInspektionSchacht inspektion;
    const ado::RecordsetPtr rs = inspektion.Recordset();
    const QVariant filter = rs->filter();
    // Marks A and B leave this run without findings, so the 1 can only come from the database
    // error.
    EXPECT_EQ(inspektion.CheckByZustand(950, true, nullptr, 3, 0), 1);
    EXPECT_FALSE(projtest::fehlerNummern().isEmpty()); // the database error
    // The run gets no verdict at all, neither passed nor failed.
    EXPECT_FALSE(dbValue(QStringLiteral("SELECT DatensatzOK FROM Zustand_Schacht WHERE ID = 950")).isValid());
    // The way out after an error must also restore the filter and drop the refused edit, or the
    // next user of the shared recordset would inherit both.
    EXPECT_EQ(rs->filter(), filter);
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
}

TEST(ManholeRunCheck, AnUnknownCodeIsLoggedWithTheTextOfItsRemark)
{
    projtest::ProjectScope scope(
        {QStringLiteral("checks_manhole/base.sql")},
        runFixture(610, {"",
                         3,
                         {obs(301, {{"Bemerkung", "Nicht definiertes Kürzel: XQZ"}}), ddb("A"), ddb("B")},
                         {},
                         {},
                         0}));
    checks::installRules();
    TabInspektionSchacht inspektion;
    // 301 is the undefined code of version 3 and gives 240. The lower bound leaves room for
    // findings of other rules on the same observation.
    EXPECT_GE(inspektion.CheckByZustand(610, true, nullptr, 3, 0), 1);
    const QVariant text =
        dbValue(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 240"));
    // The description carries the code cut out of the remark; the next expectation rules out that
    // the whole remark was copied.
    EXPECT_TRUE(text.toString().contains(QStringLiteral("XQZ"))) << text.toString().toStdString();
    EXPECT_FALSE(text.toString().contains(QStringLiteral("Nicht definiertes")))
        << text.toString().toStdString();
}
