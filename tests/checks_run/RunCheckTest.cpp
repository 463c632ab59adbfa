// The run check of a section inspection run on a project: each case is a run's observations as a
// list (codes of the run's version), and the rows CheckByZustand logs, its result and the run's
// verdict.
#include "checks/Rules.h"
#include "checks/SectionRules.h"

#include "ProjectScope.h"

#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorLogger.h"
#include "errors/ErrorType.h"
#include "records/InspektionRules.h"
#include "records/TabInspektion.h"

#include "basic/Basic.h"
#include "controls/FqBoolSmiley.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using projtest::ProjectScope;

namespace {

constexpr int kNoRunTime = -1;

// One observation: code text of the run's version (nullptr: no code), station (nullopt: Null),
// time code in seconds (-1: Null), continuous-defect mark and number, remark.
struct RunObs {
    const char* code = nullptr;
    std::optional<double> station = 0.0;
    int seconds = kNoRunTime;
    const char* mark = nullptr;
    const char* number = nullptr;
    const char* remark = nullptr;
};

QString sqlText(const char* text)
{
    return text ? QStringLiteral("'%1'").arg(QString::fromUtf8(text)) : QStringLiteral("NULL");
}

// The INSERT statements of a run's observations; the code ids come from the code catalogue of the
// version.
QString observationsSql(int run, int version, const std::vector<RunObs>& list)
{
    static int nextId = 1000;
    QString sql;
    for (const RunObs& o : list) {
        const QString code =
            o.code ? QStringLiteral("(SELECT ID FROM Kuerzel WHERE Version = %1 AND Kuerzel = '%2')")
                         .arg(version)
                         .arg(QString::fromLatin1(o.code))
                   : QStringLiteral("NULL");
        const QString station = o.station ? QString::number(*o.station, 'g', 17) : QStringLiteral("NULL");
        const QString std = o.seconds == kNoRunTime ? QStringLiteral("NULL") : QString::number(o.seconds / 3600);
        const QString min =
            o.seconds == kNoRunTime ? QStringLiteral("NULL") : QString::number((o.seconds / 60) % 60);
        const QString sec = o.seconds == kNoRunTime ? QStringLiteral("NULL") : QString::number(o.seconds % 60);
        sql +=
            QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, TmcMin, "
                           "TmcSec, Streckenschaden, StreckenschadenNr, Bemerkung) VALUES "
                           "(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10);\n")
                .arg(++nextId)
                .arg(run)
                .arg(code, station, std, min, sec, sqlText(o.mark), sqlText(o.number), sqlText(o.remark));
    }
    return sql;
}

QVariant datensatzOK(int run)
{
    return projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM Zustand WHERE ID = %1").arg(run));
}

// Record rules that report 213 (logged against the observation) for each observation whose remark
// is "fehler", and count perRecord for it; the run rules are the program's.
class FakeRecordRules final : public InspektionRules {
public:
    int16_t perRecord = 1;
    int16_t perRun = -1; // >= 0: CheckByZustand returns this without checking
    int calls = 0;
    bool movesRecordset = false; // each check ends on the last observation, as a rule may leave it
    QList<int> checkedIds;

    int16_t CheckRecord(TabInspektion& inspektion, FehlerArray&, bool bLogRequ, VerdictSink*,
                        int32_t) override
    {
        ++calls;
        const int id = inspektion.Value(QStringLiteral("ID")).toInt();
        checkedIds.append(id);
        const bool faulty =
            inspektion.Value(QStringLiteral("Bemerkung")).toString() == QLatin1String("fehler");
        if (movesRecordset)
            inspektion.Recordset()->moveLast();
        if (!faulty)
            return 0;
        if (bLogRequ)
            ErrorLogger::instance().LogCheckError(213, TabNr::Inspektion, id,
                                                  QVariant(QStringLiteral("XYZ")));
        return perRecord;
    }
    int16_t CheckFields(TabInspektion&, int32_t, const ado::FieldList&, FehlerArray&, VerdictSink*,
                        int32_t) override
    {
        return 0;
    }
    int16_t CheckByZustand(TabInspektion& inspektion, int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool,
                           bool bCheckRecord, int32_t fqIBVersion) override
    {
        if (perRun >= 0)
            return perRun;
        return checks::inspektionCheckByZustand(inspektion, lZustandId, bLogRequ, fqBool, bCheckRecord,
                                                fqIBVersion);
    }
    int16_t checkTabelle(TabInspektion& inspektion, int32_t fqIBVersion) override
    {
        return checks::inspektionCheckTabelle(inspektion, fqIBVersion);
    }
};

// Installs a rule set for a test and the program's again afterwards.
class RulesScope {
public:
    explicit RulesScope(std::shared_ptr<InspektionRules> rules)
    {
        records::setInspektionRules(std::move(rules));
    }
    ~RulesScope() { checks::installRules(); }
};

struct RunCase {
    const char* name;
    int version;
    std::vector<RunObs> obs;
    QStringList logged; // "<number>:<record id>"
    int run = 101;
    std::vector<RunObs> other = {}; // observations of the section's second run (202 for run 201)
    const char* unterLaenge = nullptr;
};

// The run HA at 0 (10 s), PA at 0, EH at 30 m, HL last, with EH and HL at ehSeconds.
std::vector<RunObs> issueRun(int ehSeconds)
{
    return {{"HA", 0.0, 10}, {"PA", 0.0, 10}, {"EH", 30.0, ehSeconds}, {"HL", 30.0, ehSeconds}};
}

// A complete ISYBAU 96/2001 run of 30 m at 15.0 cm/s.
std::vector<RunObs> completeRun()
{
    return {{"HA", 0.0, 10},   {"PA", 0.0, 10},   {"LK", 12.0, 90},
            {"PE", 30.0, 210}, {"EH", 30.0, 210}, {"HL", 30.0, 210}};
}

class RunCheck : public ::testing::Test {
protected:
    void SetUp() override { checks::installRules(); }

    int16_t check(const RunCase& c, bool log = true, VerdictSink* fqBool = nullptr, bool records = false)
    {
        TabInspektion inspektion;
        return inspektion.CheckByZustand(c.run, log, fqBool, records, c.version);
    }

    static QString fixtureSql(const RunCase& c)
    {
        QString sql = observationsSql(c.run, c.version, c.obs);
        if (!c.other.empty())
            sql += observationsSql(c.run == 201 ? 202 : 201, c.version, c.other);
        if (c.unterLaenge)
            sql += QStringLiteral("UPDATE Zustand SET UnterLaenge = %1 WHERE ID = %2;")
                       .arg(QString::fromLatin1(c.unterLaenge))
                       .arg(c.run);
        return sql;
    }
};

const QStringList kFixture = {QStringLiteral("checks_run/runs.sql")};

} // namespace

TEST_F(RunCheck, TableOfRuns)
{
    const std::vector<RunCase> cases = {
        // ISYBAU 96
        {"v1 HA, PA, EH at 210 s, HL", 1, issueRun(210), {"225:101"}},
        {"v1 EH at 209 s", 1, issueRun(209), {"225:101", "233:101"}},
        {"v1 complete", 1, completeRun(), {}},
        {"v1 length differs", 1, completeRun(), {"232:101"}, 101, {}, "30.02"},
        {"v1 code before HA",
         1,
         {{"LK", -1.0}, {"HA"}, {"PA"}, {"PE"}, {"EH", 30.0}, {"HL", 30.0}},
         {"221:101"}},
        {"v1 nothing but a condition code",
         1,
         {{"LK", 3.0}},
         {"221:101", "223:101", "225:101", "226:101", "228:101"}},
        {"v1 IAB without IG", 1, {{"HA"}, {"PA"}, {"IAB", 10.0}, {"HL", 10.0}}, {"227:101", "232:101"}},
        {"v1 IAB, IG in one run", 1, {{"HA"}, {"PA"}, {"IAB", 10.0}, {"IG", 10.0}}, {"250:101", "232:101"}},
        {"v1 GEN in one run", 1, {{"HA"}, {"PA"}, {"GEN", 30.0}, {"HL", 30.0}}, {"264:101"}},
        {"v1 continuous defects",
         1,
         {{"HA"},
          {"PA"},
          {"LK", 3.0, kNoRunTime, "A", "1"},
          {"LK", 5.0, kNoRunTime, "E", "2"},
          {"PE", 30.0},
          {"EH", 30.0},
          {"HL", 30.0}},
         {"230:101", "231:101"}},
        // ISYBAU 2001: the codes are found in the 2001 catalogue
        {"v2 HA, PA, EH at 209 s, HL", 2, issueRun(209), {"225:101", "233:101"}},
        {"v2 complete", 2, completeRun(), {}},
        {"v2 IAB without IG", 2, {{"HA"}, {"PA"}, {"IAB", 10.0}, {"HL", 10.0}}, {"227:101", "232:101"}},
        {"v2 GEN in one run", 2, {{"HA"}, {"PA"}, {"GEN", 30.0}, {"HL", 30.0}}, {"264:101"}},
        {"v2 ends with EH, other run ends with HL",
         2,
         {{"HA"}, {"PA"}, {"PE"}, {"EH", 20.0}},
         {},
         201,
         {{"HA"}, {"PA"}, {"PE"}, {"EH", 10.0}, {"HL", 10.0}}},
        {"v2 ends with EH, other run ends with EH",
         2,
         {{"HA"}, {"PA"}, {"PE"}, {"EH", 20.0}},
         {"228:201"},
         201,
         {{"HA"}, {"PA"}, {"PE"}, {"EH", 10.0}}},
        {"v2 IAB, IA with a second run",
         2,
         {{"HA"}, {"PA"}, {"IAB", 10.0}, {"IA", 10.0}, {"HL", 10.0}},
         {"281:201"},
         201,
         {{"HA"}}},
        {"v2 EH in a section of three runs", 2, {{"HA"}, {"PA"}, {"PE"}, {"EH", 20.0}}, {}, 301},
        // ISYBAU 2006
        {"v3 BCD-XP and BDC-Z", 3, {{"BCD-XP"}, {"BAF-C-A", 3.0}, {"BDC-Z", 20.0}}, {}},
        {"v3 without BCD-XP", 3, {{"BAF-C-A", 3.0}, {"BCE-XP", 20.0}}, {"277:101"}},
        {"v3 without closing code", 3, {{"BCD-XP"}, {"BAF-C-A", 3.0}}, {"288:101"}},
        // other versions run no run rule
        {"version 0", 0, {{"LK", 3.0}}, {}},
        {"version 4", 4, {{"LK", 3.0}}, {}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectScope scope(kFixture, fixtureSql(c));
        EXPECT_EQ(check(c), c.logged.size());
        EXPECT_EQ(projtest::fehlerLog(), c.logged);
        EXPECT_EQ(datensatzOK(c.run), QVariant(c.logged.isEmpty()));
    }
}

TEST_F(RunCheck, FindingsNameTheRunsTable)
{
    const RunCase c{"v1 EH at 209 s", 1, issueRun(209), {}};
    ProjectScope scope(kFixture, fixtureSql(c));
    ASSERT_EQ(check(c), 2);
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Tabellenname = 'Zustand' "
                                              "AND DatensatzID = 101"))
                  .toInt(),
              2);
}

TEST_F(RunCheck, SwitchesOfTheRunRules)
{
    struct SwitchCase {
        const char* name;
        int version;
        std::vector<RunObs> obs;
        std::vector<int> off;
        QStringList logged;
    };
    const std::vector<SwitchCase> cases = {
        {"225 off", 1, issueRun(209), {225}, {"233:101"}},
        {"223 off, PA at 1.5",
         1,
         {{"HA"}, {"PA", 1.5}, {"PE"}, {"EH", 30.0}, {"HL", 30.0}},
         {223},
         {"224:101"}},
        {"224 off, PA at 1.5", 1, {{"HA"}, {"PA", 1.5}, {"PE"}, {"EH", 30.0}, {"HL", 30.0}}, {224}, {}},
        {"v3 switches are not asked", 3, {{"BAF-C-A", 3.0}}, {277, 288}, {"277:101", "288:101"}},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProjectScope scope(kFixture, observationsSql(101, c.version, c.obs));
        for (int n : c.off)
            ProjectScope::setSwitch(n, false);
        TabInspektion inspektion;
        EXPECT_EQ(inspektion.CheckByZustand(101, true, nullptr, false, c.version), c.logged.size());
        EXPECT_EQ(projtest::fehlerLog(), c.logged);
    }
}

TEST_F(RunCheck, StatusControlTakesTheVerdict)
{
    const RunCase c{"v1", 1, issueRun(210), {}};
    ProjectScope scope(kFixture, fixtureSql(c));
    controls::FqBoolSmiley smiley;
    EXPECT_EQ(check(c, true, &smiley), 1);
    EXPECT_FALSE(smiley.Value());
    EXPECT_EQ(datensatzOK(101), QVariant(true)); // not written
}

TEST_F(RunCheck, WithoutLoggingNothingIsLogged)
{
    const RunCase c{"v1", 1, issueRun(210), {}};
    ProjectScope scope(kFixture, fixtureSql(c));
    EXPECT_EQ(check(c, false), 1);
    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    EXPECT_EQ(datensatzOK(101), QVariant(false));
}

TEST_F(RunCheck, RunWithoutObservationsIsNotTouched)
{
    ProjectScope scope(kFixture, QStringLiteral("UPDATE Zustand SET DatensatzOK = 0 WHERE ID = 101;"));
    controls::FqBoolSmiley smiley;
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(101, true, nullptr, true, 1), 0);
    EXPECT_EQ(inspektion.CheckByZustand(101, true, &smiley, true, 1), 0);
    EXPECT_TRUE(smiley.Value());
    EXPECT_EQ(datensatzOK(101), QVariant(false));
    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
}

TEST_F(RunCheck, RecordChecksAreCountedAndAlwaysLogged)
{
    struct RecordCase {
        const char* name;
        int version;
        std::vector<RunObs> obs;
        bool log;
        int result;
        QStringList logged;
        bool ok;
    };
    std::vector<RunObs> faulty = completeRun();
    faulty[2].remark = "fehler";
    std::vector<RunObs> faultyAndShort = faulty;
    faultyAndShort[1].code = "LK"; // no PA
    const std::vector<RecordCase> cases = {
        {"one faulty record, run passes", 1, faulty, true, 1, {"213:1003"}, false},
        {"logged without bLogRequ", 1, faulty, false, 1, {"213:1003"}, false},
        {"record and run rule", 1, faultyAndShort, true, 2, {"213:1003", "223:101"}, false},
        {"run rule not logged", 1, faultyAndShort, false, 2, {"213:1003"}, false},
        {"version 4: record checks only", 4, faulty, true, 1, {"213:1003"}, false},
        {"version 4: all records pass", 4, completeRun(), true, 0, {}, true},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto rules = std::make_shared<FakeRecordRules>();
        RulesScope installed(rules);
        // ids of the observations: the first insert of this test's list gets 1001 after a reset below
        ProjectScope scope(kFixture, observationsSql(101, c.version, c.obs));
        const int firstId = projtest::scalar(QStringLiteral("SELECT MIN(ID) FROM Inspektion")).toInt();
        QStringList expected;
        for (QString row : c.logged) {
            if (row.startsWith(QLatin1String("213:")))
                row = QStringLiteral("213:%1").arg(firstId + 2);
            expected.append(row);
        }
        TabInspektion inspektion;
        EXPECT_EQ(inspektion.CheckByZustand(101, c.log, nullptr, true, c.version), c.result);
        EXPECT_EQ(rules->calls, int(c.obs.size()));
        EXPECT_EQ(projtest::fehlerLog(), expected);
        EXPECT_EQ(datensatzOK(101), QVariant(c.ok));
    }
}

TEST_F(RunCheck, CountsSaturateInsteadOfWrapping)
{
    std::vector<RunObs> obs = completeRun();
    obs[1].remark = "fehler";
    obs[2].remark = "fehler";
    auto rules = std::make_shared<FakeRecordRules>();
    rules->perRecord = 20000;
    RulesScope installed(rules);
    ProjectScope scope(kFixture, observationsSql(101, 1, obs));
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(101, false, nullptr, true, 1), 32767);
    EXPECT_EQ(datensatzOK(101), QVariant(false));
}

TEST_F(RunCheck, TotalOfAllRunsSaturates)
{
    ProjectScope scope(kFixture, observationsSql(101, 1, {{"LK"}}) + observationsSql(201, 1, {{"LK"}}));
    auto rules = std::make_shared<FakeRecordRules>();
    rules->perRun = 20000;
    RulesScope installed(rules);
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.checkTabelle(1), 32767);
}

TEST_F(RunCheck, CheckTabelleChecksEveryRunWithObservations)
{
    std::vector<RunObs> faulty = completeRun();
    faulty[2].remark = "fehler";
    ProjectScope scope(kFixture, observationsSql(101, 1, issueRun(210)) +
                                     observationsSql(201, 1, completeRun()) +
                                     observationsSql(202, 1, faulty) + observationsSql(301, 1, {{"LK"}}));
    auto rules = std::make_shared<FakeRecordRules>();
    RulesScope installed(rules);
    TabInspektion inspektion;
    // 101: 225; 201: nothing; 202: one record; 301: 221, 223, 225, 226 (three runs: no 228)
    EXPECT_EQ(inspektion.checkTabelle(1), 1 + 0 + 1 + 4);
    EXPECT_EQ(datensatzOK(101), QVariant(false));
    EXPECT_EQ(datensatzOK(201), QVariant(true));
    EXPECT_EQ(datensatzOK(202), QVariant(false));
    EXPECT_EQ(datensatzOK(301), QVariant(false));
    EXPECT_EQ(datensatzOK(302), QVariant(true)); // no observations: not checked
    EXPECT_EQ(rules->calls, 4 + 6 + 6 + 1);
}

TEST_F(RunCheck, RecordsetsGetTheirFilterAndRowsBack)
{
    ProjectScope scope(kFixture, observationsSql(101, 1, completeRun()) +
                                     observationsSql(201, 1, completeRun()) +
                                     observationsSql(202, 1, {{"LK"}, {"LK", 2.0}, {"LK", 3.0}}));
    auto rules = std::make_shared<FakeRecordRules>();
    rules->movesRecordset = true;
    RulesScope installed(rules);
    const ado::RecordsetPtr observations = catalogue().rs(QStringLiteral("rsInspektion"));
    const ado::RecordsetPtr runs = catalogue().rs(QStringLiteral("rsZustand"));
    observations->setFilter(QStringLiteral("ZustandID = 201"));
    observations->moveLast();
    const QVariant observationRow = observations->value(QStringLiteral("ID"));
    runs->moveFirst();
    runs->find(QStringLiteral("Id = 302"));
    ASSERT_FALSE(runs->eof());

    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(202, true, nullptr, true, 1), 4); // 221, 223, 225, 226; 228 passes
    const int first =
        projtest::scalar(QStringLiteral("SELECT MIN(ID) FROM Inspektion WHERE ZustandID = 202")).toInt();
    QList<int> checked = rules->checkedIds;
    std::sort(checked.begin(), checked.end());
    EXPECT_EQ(checked, QList<int>({first, first + 1, first + 2})); // each once, although the rules move
    EXPECT_EQ(observations->filter().toString(), QStringLiteral("ZustandID = 201"));
    EXPECT_EQ(observations->value(QStringLiteral("ID")), observationRow);
    EXPECT_EQ(runs->value(QStringLiteral("Id")).toInt(), 302);
    EXPECT_EQ(datensatzOK(202), QVariant(false));
}

TEST_F(RunCheck, RunRecordsetAfterItsLastRowStillChecks)
{
    ProjectScope scope(kFixture, observationsSql(101, 1, issueRun(209)));
    const ado::RecordsetPtr runs = catalogue().rs(QStringLiteral("rsZustand"));
    runs->moveLast();
    runs->moveNext();
    ASSERT_TRUE(runs->eof());
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(101, true, nullptr, false, 1), 2);
    EXPECT_EQ(projtest::fehlerLog(), QStringList({"225:101", "233:101"}));
    EXPECT_EQ(datensatzOK(101), QVariant(false));
    EXPECT_TRUE(runs->eof());
}

TEST_F(RunCheck, RunOutsideTheRunRecordsetIsCheckedFromTheDatabase)
{
    // The dialog's recordset of one direction holds another run: the rules read the run from the
    // database, and no row of the dialog's recordset takes the verdict.
    ProjectScope scope(
        kFixture,
        observationsSql(101, 1, {{"HA", 0.0, 10}, {"PA", 0.0, 10}, {"EH", 30.02, 209}, {"HL", 30.02, 209}}));
    const ado::RecordsetPtr dialog = ado::Recordset::create();
    dialog->open(QStringLiteral("SELECT * FROM Zustand WHERE ID = 201"), catalogue().connFQ());
    TabInspektion inspektion;
    inspektion.setZustandRecordset(dialog);
    EXPECT_EQ(inspektion.CheckByZustand(101, true, nullptr, false, 1), 3);
    EXPECT_EQ(projtest::fehlerLog(), QStringList({"225:101", "232:101", "233:101"}));
    EXPECT_EQ(datensatzOK(101), QVariant(true));
    EXPECT_EQ(dialog->value(QStringLiteral("DatensatzOK")), QVariant(true));
}

TEST_F(RunCheck, RunRecordsetOfOneDirectionStillSeesTheSectionsOtherRun)
{
    // The section dialog hands over its recordset of one direction, which holds the run but not the
    // section's other run: the run that ends without HL passes by the other run's HL, and a section
    // of two runs is no section of one run.
    const RunCase c{"", 2,   {{"HA"}, {"PA"}, {"PE"}, {"EH", 20.0}},
                    {}, 201, {{"HA"}, {"PA"}, {"PE"}, {"EH", 10.0}, {"HL", 10.0}}};
    ProjectScope scope(kFixture, fixtureSql(c));
    const ado::RecordsetPtr dialog = ado::Recordset::create();
    dialog->open(QStringLiteral("SELECT * FROM Zustand WHERE ID = 201"), catalogue().connFQ());
    TabInspektion inspektion;
    inspektion.setZustandRecordset(dialog);
    EXPECT_EQ(inspektion.CheckByZustand(201, true, nullptr, false, 2), 0);
    EXPECT_EQ(projtest::fehlerLog(), QStringList());
    EXPECT_EQ(dialog->value(QStringLiteral("DatensatzOK")), QVariant(true));
}

TEST_F(RunCheck, PendingEditOfTheRunIsNotSaved)
{
    // A dialog edits the inspected length: the check judges the edited value and leaves the edit,
    // with the verdict, for the dialog to save or cancel.
    ProjectScope scope(kFixture, observationsSql(101, 1, completeRun()));
    const ado::RecordsetPtr runs = catalogue().rs(QStringLiteral("rsZustand"));
    runs->moveFirst();
    runs->find(QStringLiteral("Id = 101"));
    runs->setValue(QStringLiteral("UnterLaenge"), 25.0);
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(101, false, nullptr, false, 1), 1); // 232
    EXPECT_NE(runs->editMode(), ado::adEditNone);
    EXPECT_EQ(runs->value(QStringLiteral("DatensatzOK")), QVariant(false));
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT UnterLaenge FROM Zustand WHERE ID = 101")).toDouble(),
              30.0);
    runs->cancelUpdate();
}

// The run rules read the run's observations from the rows the observation recordset holds: the
// check reads no snapshot of its own from the database.
TEST_F(RunCheck, ReadsTheHeldObservationsNotASnapshot)
{
    ProjectScope scope(kFixture, observationsSql(101, 1, completeRun()));
    TabInspektion inspektion;
    EXPECT_EQ(inspektion.CheckByZustand(101, true, nullptr, false, 1), 0);
    EXPECT_EQ(inspektion.SnapshotReads(), 0);
}

// The record checks of a run's observations read the rows the shared observation recordset holds:
// the findings and verdicts are those of the record check of each row in turn, and the recordset
// does not move from row to row (a move of each row would raise its events and save the verdict
// of the row left).
TEST_F(RunCheck, RecordChecksOfARunReadTheRowsWithoutMoving)
{
    // the rows of the log: number, record and text
    const auto logTexts = [] {
        QStringList rows;
        const ado::RecordsetPtr log = catalogue().connFQ()->execute(
            QStringLiteral("SELECT Nummer, DatensatzID, Fehlerbeschreibung FROM FehlerLog ORDER BY ID"));
        for (; !log->eof(); log->moveNext())
            rows.append(log->value(0).toString() + QLatin1Char(':') + log->value(1).toString() +
                        QLatin1Char(':') + log->value(2).toString());
        return rows;
    };
    struct Case {
        const char* name;
        int version;
        std::vector<RunObs> obs;
    };
    std::vector<RunObs> faulty96 = completeRun();
    faulty96[2].station = std::nullopt; // no position
    faulty96[3].code = nullptr;         // no code, the reader's text of it in the remark
    faulty96[3].remark = "Nicht definiertes Kürzel: XYZ";
    std::vector<RunObs> faulty01 = completeRun();
    faulty01[2] = {"LK", 12.0, kNoRunTime, "R", "1"}; // a continuous defect without time code
    std::vector<RunObs> run06 = issueRun(kNoRunTime);
    const std::vector<RunObs> more06 = issueRun(20);
    run06.insert(run06.end(), more06.begin(), more06.end());
    const std::vector<Case> cases = {
        {"ISYBAU 96", 1, faulty96},
        {"ISYBAU 2001", 2, faulty01},
        {"ISYBAU 2006", 3, run06},
        {"all pass", 1, completeRun()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString observations = observationsSql(101, c.version, c.obs);
        // the record check of each row in turn, as a dialog runs it
        QStringList expectedLog;
        QList<QVariant> expectedOk;
        int expectedFindings = 0;
        {
            ProjectScope scope(kFixture, observations);
            TabInspektion inspektion;
            inspektion.setParentId(101);
            const ado::RecordsetPtr rs = inspektion.Recordset();
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                FehlerArray findings;
                expectedFindings += inspektion.CheckRecord(findings, true, nullptr, c.version);
            }
            rs->moveFirst();
            expectedLog = logTexts();
            if (QLatin1String(c.name) == QLatin1String("ISYBAU 96")) {
                EXPECT_TRUE(expectedLog.join(QLatin1Char('|')).contains(QStringLiteral("XYZ")))
                    << expectedLog.join(QLatin1Char('|')).toStdString();
            }
            const ado::RecordsetPtr ok = catalogue().connFQ()->execute(
                QStringLiteral("SELECT DatensatzOK FROM Inspektion ORDER BY ID"));
            for (; !ok->eof(); ok->moveNext())
                expectedOk.append(ok->value(0));
        }
        ProjectScope scope(kFixture, observations);
        const ado::RecordsetPtr shared = catalogue().rs(QStringLiteral("rsInspektion"));
        int moves = 0;
        QObject context;
        shared->onMoveComplete(&context, [&moves](ado::EventReasonEnum, const ado::Error*,
                                                  ado::EventStatusEnum&, ado::Recordset*) { ++moves; });
        TabInspektion inspektion;
        const int16_t result = inspektion.CheckByZustand(101, false, nullptr, true, c.version);
        EXPECT_GE(result, expectedFindings);
        const QStringList logged = logTexts();
        EXPECT_EQ(logged.mid(0, expectedLog.size()), expectedLog);
        QList<QVariant> ok;
        const ado::RecordsetPtr rows =
            catalogue().connFQ()->execute(QStringLiteral("SELECT DatensatzOK FROM Inspektion ORDER BY ID"));
        for (; !rows->eof(); rows->moveNext())
            ok.append(rows->value(0));
        EXPECT_EQ(ok, expectedOk);
        // the filter on the run, the first row, and the state given back: never one move per row
        EXPECT_LT(moves, int(c.obs.size())) << moves;
    }
}
