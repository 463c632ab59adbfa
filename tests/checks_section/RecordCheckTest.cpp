// The record check and the field check of section observations: the rules of each version in their
// order, the gate of the code check, the findings array, the logging and the record status.
#include "ObservationRows.h"

#include "ProjectScope.h"

#include "checks/Rules.h"
#include "controls/FqBoolSmiley.h"

#include "basic/Basic.h"

#include <gtest/gtest.h>

using namespace obstest;

namespace {

// With a position of 3.0 a case passes the position rule. Leaving kStation out makes the record
// check report 211.
const std::pair<QString, QVariant> kStation{QStringLiteral("Stationierung"), 3.0};
// Nine characters before the extension are too long for the 96 and 2001 rules, which report 911.
// The 2006 rules accept the same name, so a 2006 case may carry it and still pass.
const std::pair<QString, QVariant> kLongFile{QStringLiteral("BildDatei"), QStringLiteral("abcdefghi.jpg")};

// An array left over from an earlier call: 15 entries of 7, a number none of the cases expects. A
// check that skipped clearing an entry would leave a 7 behind and fail the comparison.
FehlerArray reused()
{
    return FehlerArray(15, 7);
}

// Reads the status from the current row of the recordset, so it also sees a value that is set but
// not yet saved. What the table holds has to be asked with projtest::scalar.
QVariant datensatzOK(TabInspektion& insp)
{
    return insp.Recordset()->value(QStringLiteral("DatensatzOK"));
}

// Builds the expected log in the form "number:id", so numbers {216, 911} and id 5 give "216:5",
// "911:5". The order of the numbers is kept, which makes the comparison with fehlerLog() check the
// order of logging too.
QStringList logged(const QList<int>& numbers, int32_t id)
{
    QStringList rows;
    for (int n : numbers)
        rows.append(QStringLiteral("%1:%2").arg(n).arg(id));
    return rows;
}

// The project is opened by the member scope while the fixture is constructed, before SetUp runs,
// so the DELETE there already works on the open project. GoogleTest constructs a new fixture, and
// with it a new scope, for each test.
class SectionRecordCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registers the rule sets with the record classes. The tests go through TabInspektion and
        // rely on them being in place.
        checks::installRules();
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
    }
    projtest::ProjectScope scope{{kProject}};
};

} // namespace

// Without a valid code no other rule may report, although the row breaks several of them. The only
// finding is 213 in entry 0, and its message quotes the unknown code taken from the remark.
TEST_F(SectionRecordCheck, UndefinedCodeGatesEveryOtherRule)
{
    // quoted is the code the message must name: the remark's text after the prefix, without
    // surrounding blanks. It is empty when there is no remark or no exact prefix.
    struct Case {
        const char* label;
        int32_t version;
        QVariant kuerzelId;
        QVariant bemerkung;
        const char* quoted;
    };
    // "  B?X-Z " is quoted as "B?X-Z". The prefix is matched with its case, so the lower-case
    // remark in the last row quotes nothing. The 96 rows show that placeholder ids of the later
    // catalogues are undefined there as well.
    const std::vector<Case> cases{
        {"2001, undefined code of 2001", 2, 15001, v("Nicht definiertes Kürzel: XYZ"), "XYZ"},
        {"96, undefined code of 2006", 1, 31001, v("Nicht definiertes Kürzel:  B?X-Z "), "B?X-Z"},
        {"96, undefined code of 2001", 1, 15001, v("Nicht definiertes Kürzel: Q1"), "Q1"},
        {"2006, no code, no remark", 3, QVariant(), QVariant(), ""},
        {"2006, remark without the prefix", 3, 31001, v("nicht definiertes kürzel: XYZ"), ""},
    };
    TabInspektion insp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp empties the log only once per test. The queries below read the whole table, so
        // every case has to start with an empty one.
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        // Faults every version would report if its rules ran: no position, a long photo file name,
        // the other coding's end mark, supplements nobody needs, a time code in pieces.
        Cols cols{kLongFile, kMin, {"NumZusatz1", 1.0}, {"NumZusatz2", 1.0}, {"Streckenschaden", v("B")}};
        // A null in the case leaves the column out of the insert instead of writing a null into
        // it.
        if (!basic::IsNull(c.kuerzelId))
            cols.emplace_back(QStringLiteral("KuerzelID"), c.kuerzelId);
        if (!basic::IsNull(c.bemerkung))
            cols.emplace_back(QStringLiteral("Bemerkung"), c.bemerkung);
        const int32_t id = addObservation(insp, c.version, defaultRun(c.version), cols);

        FehlerArray findings = reused();
        EXPECT_EQ(insp.CheckRecord(findings, true, nullptr, c.version), 1);
        FehlerArray expected(15, 0);
        // Entry 0 belongs to the code check. The other fourteen must be 0, not merely lack a
        // reported number.
        expected[0] = 213;
        EXPECT_EQ(findings, expected);
        EXPECT_EQ(projtest::fehlerLog(), logged({213}, id));
        // The comparison above has shown that the log holds one row, so the query needs no
        // condition to pick it.
        const QString text =
            projtest::scalar(QStringLiteral("SELECT Fehlerbeschreibung FROM FehlerLog")).toString();
        EXPECT_EQ(text, QStringLiteral("Das Zustands- oder Steuerkürzel %1 ist kein gültiger Eintrag!")
                            .arg(QString::fromUtf8(c.quoted)));
        EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT Tabellenname FROM FehlerLog")).toString(),
                  QStringLiteral("Inspektion"));
        EXPECT_EQ(datensatzOK(insp), QVariant(false));
        EXPECT_EQ(insp.IBVersion(), c.version);
    }
}

// Each rule has a fixed entry in the array, and the entry depends on the version. A missing
// position (211) stands in entry 4 for 96, in entry 8 for 2001 and in entry 9 for 2006, so a rule
// inserted or moved in one version shifts the expected arrays of that version only.
TEST_F(SectionRecordCheck, RulesOfEachVersionInTheirOrder)
{
    // count is the number of entries above 0 in findings and must be kept in step with them by
    // hand.
    struct Case {
        const char* label;
        int32_t version;
        int32_t run;
        Cols cols;
        FehlerArray findings; // entries 0 to 14
        int count;
    };
    // Pads the listed entries with zeros to the full 15, so f({0, 0, 0, 911}) means 911 in entry 3
    // and f({}) means no finding at all.
    auto f = [](std::initializer_list<int16_t> head) {
        FehlerArray a(head);
        a.resize(15, 0);
        return a;
    };
    // The passing rows give everything their version asks for; in a 2006 run with time codes that
    // includes all four parts. The row for version 0 expects 911 in entry 3, which is the place of
    // that rule in the 96 order.
    const std::vector<Case> cases{
        {"96 passes", 1, kRun96, {code("HA"), kStation}, f({}), 0},
        {"96: every rule reports",
         1,
         kRun96,
         {code("PL"), {"BildMedium", v("DVD")}, kLongFile, {"Streckenschaden", v("B")}},
         f({0, 216, 289, 911, 211, 214}),
         5},
        {"version 0 runs the 96 rules",
         0,
         kRun96,
         {{"KuerzelID", 2}, kLongFile, kStation},
         f({0, 0, 0, 911}),
         1},
        {"2001: S-D last of its run", 2, kRun01, {code("S-D"), kStation, kStd}, f({0, 0, 304}), 1},
        {"2001: every rule reports",
         2,
         kRun01,
         {code("RL"), {"Streckenschaden", v("R")}, kMin, {"BildMedium", v("WDT")}, kLongFile},
         f({0, 216, 0, 0, 303, 212, 289, 911, 211, 0}),
         6},
        {"2006 passes",
         3,
         kRun06Tmc,
         {code("BDC-Z"), {"GrundAbbruch", v("GE")}, kStation, kStd, kMin, kSec, kVollHalb, kLongFile},
         f({}),
         0},
        {"2006: BDC-Z with ge",
         3,
         kRun06Tmc,
         {code("BDC-Z"), {"GrundAbbruch", v("ge")}, kStation, kStd, kMin, kSec, kVollHalb},
         f({0, 0, 0, 271}),
         1},
        {"2006: BAK-Z without quantification",
         3,
         kRun06Tmc,
         {code("BAK-Z"), {"BAKZustandSanierung", v("G")}, kStation, kStd, kMin, kSec, kVollHalb},
         f({0, 0, 0, 0, 0, 275}),
         1},
        {"2006: every rule reports",
         3,
         kRun06Frame,
         {code("BCB-Z"),
          {"NumZusatz1", 1.0},
          {"NumZusatz2", 1.0},
          kStd,
          kSec,
          {"BildMedium", v("XXX1")},
          {"Streckenschaden", v("E")}},
         f({0, 234, 235, 0, 272, 0, 289, 283, 0, 211, 214}),
         7},
    };
    TabInspektion insp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        const int32_t id = addObservation(insp, c.version, c.run, c.cols);
        FehlerArray findings = reused();
        EXPECT_EQ(insp.CheckRecord(findings, true, nullptr, c.version), c.count);
        EXPECT_EQ(findings, c.findings);
        // The log must hold one row for each entry above 0, in the order of the entries. A passing
        // case therefore expects an empty log.
        QList<int> numbers;
        for (int16_t n : c.findings)
            if (n > 0)
                numbers.append(n);
        EXPECT_EQ(projtest::fehlerLog(), logged(numbers, id));
        EXPECT_EQ(datensatzOK(insp), QVariant(c.count == 0));

        // Without logging: the same findings, nothing logged.
        projtest::execute(QStringLiteral("DELETE FROM FehlerLog"));
        // The second call runs on the same row, whose status the first call has already set.
        // Turning logging off may change neither the count nor the entries.
        EXPECT_EQ(insp.CheckRecord(findings, false, nullptr, c.version), c.count);
        EXPECT_EQ(findings, c.findings);
        EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    }
}

// The four findings are 272, 283, 211 and 214: the row is the one in which every 2006 rule
// reports, without the columns behind 234, 235 and 289.
TEST_F(SectionRecordCheck, FindingsNameTheObservationTable)
{
    TabInspektion insp;
    addObservation(insp, 3, kRun06Frame, {code("BCB-Z"), kStd, kSec, {"Streckenschaden", v("E")}});
    FehlerArray findings;
    EXPECT_EQ(insp.CheckRecord(findings, true, nullptr, 3), 4);
    EXPECT_EQ(
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Tabellenname <> 'Inspektion'"))
            .toInt(),
        0);
    // Rules out that the zero above comes from an empty log.
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")).toInt(), 4);
}

// The verdict goes to two places, the control and the current row, but the row is only edited.
// Saving it is left to the caller.
TEST_F(SectionRecordCheck, StatusIntoTheControlAndTheRowWithoutSaving)
{
    TabInspektion insp;
    const int32_t id = addObservation(insp, 1, kRun96, {code("HA")});
    controls::FqBoolSmiley smiley;
    // Starts at the opposite of the expected verdict, so the false below must come from the check.
    smiley.setValue(true);
    FehlerArray findings;
    EXPECT_EQ(insp.CheckRecord(findings, false, &smiley, 1), 1); // no position
    EXPECT_FALSE(smiley.Value());
    EXPECT_EQ(datensatzOK(insp), QVariant(false));
    // This query reads the table and not the recordset, so it still finds the null the observation
    // was saved with.
    EXPECT_TRUE(basic::IsNull(
        projtest::scalar(QStringLiteral("SELECT DatensatzOK FROM Inspektion WHERE ID = %1").arg(id))));
    // Drops the pending status, so the test ends without an open edit on the row.
    insp.Recordset()->cancelUpdate();
}

TEST_F(SectionRecordCheck, EmptyRecordsetChecksNothing)
{
    TabInspektion insp;
    records::FilterGuard guard(insp.Recordset());
    // No run has this id, so the filter leaves the recordset without a row.
    insp.Recordset()->setFilter(QStringLiteral("ZustandID = 99999"));
    FehlerArray findings = reused();
    EXPECT_EQ(insp.CheckRecord(findings, true, nullptr, 2), 0);
    // Even with nothing to check, the old entries are cleared and the array has its full length.
    EXPECT_EQ(findings, FehlerArray(15, 0));
    // No addObservation has set the version in this test; the 2 is the argument of CheckRecord,
    // stored although no rule ran.
    EXPECT_EQ(insp.IBVersion(), 2);
    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
}

// Checks single columns by the rule tied to each. If no field fails, the whole record is checked
// as well and its verdict becomes the status. This is why a case can return 0 and still expect
// false: the changed field is fine, but the position is missing, for example.
TEST_F(SectionRecordCheck, FieldCheck)
{
    // entries has one value per field: the number of the finding, 0 for a pass, or -1 for a column
    // without a rule in the 96 and 2001 tables. The 2006 table gives 0 for such a column. result
    // is 1 where a field fails and 0 otherwise.
    struct Case {
        const char* label;
        int32_t version;
        int32_t run;
        Cols cols;
        QStringList fields;
        FehlerArray entries;
        int result;
        bool status; // DatensatzOK afterwards
        std::vector<int> off{};
    };
    // A column can lead to a rule on other columns: TmcMin in 2001 reports the long file name
    // (911) once the time code is complete, while TmcStd in 2006 lets the same name pass. Version
    // 0 uses the 2006 columns here, although CheckRecord runs the 96 rules for it. Switching 234
    // off silences the 96 rule but not the 2001 one.
    const std::vector<Case> cases{
        {"96: Stationierung missing", 1, kRun96, {code("HA")}, {"Stationierung"}, {211}, 1, false},
        {"2001: columns without a rule, then the record check (which fails)",
         2,
         kRun01,
         {code("AN")},
         {"Bemerkung", "TmcVollHalb"},
         {-1, -1},
         0,
         false},
        {"96: columns without a rule, record check passes",
         1,
         kRun96,
         {code("HA"), kStation},
         {"Bemerkung"},
         {-1},
         0,
         true},
        {"2006: KuerzelID undefined", 3, kRun06Tmc, {{"KuerzelID", 31001}}, {"KuerzelID"}, {213}, 1, false},
        {"2006: a column without a rule",
         3,
         kRun06Tmc,
         {code("BAK-B"), kStation, kStd, kMin, kSec, kVollHalb},
         {"Bemerkung"},
         {0},
         0,
         true},
        {"version 0 uses the 2006 columns", 0, kRun96, {{"KuerzelID", 2}}, {"Stationierung"}, {0}, 0, false},
        {"96: BezSanierung has no rule", 1, kRun96, {code("HA"), kStation}, {"BezSanierung"}, {-1}, 0, true},
        {"2006: GrundAbbruch ge",
         3,
         kRun06Tmc,
         {code("BDC-Z"), {"GrundAbbruch", v("ge")}},
         {"GrundAbbruch"},
         {271},
         1,
         false},
        {"2006: BezSanierung missing", 3, kRun06Tmc, {code("BCB-Z")}, {"BezSanierung"}, {283}, 1, false},
        {"2001: TmcStd of an incomplete time code",
         2,
         kRun01,
         {code("AN"), kStd, kMin, kSec},
         {"TmcStd"},
         {212},
         1,
         false},
        {"2001: TmcMin of a full time code, long file name",
         2,
         kRun01,
         {code("AN"), kStd, kMin, kSec, kVollHalb, kLongFile},
         {"TmcMin"},
         {911},
         1,
         false},
        {"2001: BildMedium has CheckNone",
         2,
         kRun01,
         {code("AN"), {"BildMedium", v("WDT")}},
         {"BildMedium"},
         {0},
         0,
         false},
        {"2001: BildDatei too long", 2, kRun01, {code("AN"), kLongFile}, {"BildDatei"}, {911}, 1, false},
        {"2006: TmcSec filled in a frame run",
         3,
         kRun06Frame,
         {code("BAK-B"), kStd, kSec},
         {"TmcSec"},
         {272},
         1,
         false},
        {"2006: ArtPosition of a time-code run without time code",
         3,
         kRun06Tmc,
         {code("BAK-B")},
         {"ArtPosition"},
         {212},
         1,
         false},
        {"2006: TmcStd, long file name passes",
         3,
         kRun06Tmc,
         {code("BAK-B"), kStd, kMin, kSec, kVollHalb, kLongFile, kStation},
         {"TmcStd"},
         {0},
         0,
         true},
        {"96: NumZusatz1 not needed",
         1,
         kRun96,
         {code("HA"), {"NumZusatz1", 1.0}},
         {"NumZusatz1"},
         {234},
         1,
         false},
        {"96: NumZusatz1 not needed, 234 off",
         1,
         kRun96,
         {code("HA"), {"NumZusatz1", 1.0}, kStation},
         {"NumZusatz1"},
         {0},
         0,
         true,
         {234}},
        {"2001: NumZusatz1 not needed, 234 off",
         2,
         kRun01,
         {code("A-D"), {"NumZusatz1", 1.0}},
         {"NumZusatz1"},
         {234},
         1,
         false,
         {234}},
        {"96: NumZusatz2 missing", 1, kRun96, {code("H-")}, {"NumZusatz2"}, {218}, 1, false},
        {"two fields, one failing",
         1,
         kRun96,
         {code("HA")},
         {"Bemerkung", "Stationierung"},
         {-1, 211},
         1,
         false},
    };
    TabInspektion insp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        addObservation(insp, c.version, c.run, c.cols);
        // Lives until the end of the loop body, so the switches are on again before the next case.
        SwitchesOff off(c.off);
        ado::FieldList fields;
        // The fields come from the recordset whose current row is the observation just added.
        for (const QString& name : c.fields)
            fields.append(insp.Recordset()->field(name));
        // Wrong in length and content on purpose: the check has to resize the array to the number
        // of fields and overwrite the nines.
        FehlerArray entries(5, 9);
        EXPECT_EQ(insp.CheckFields(int32_t(fields.size()), fields, entries, nullptr, c.version), c.result);
        EXPECT_EQ(entries, c.entries);
        EXPECT_EQ(datensatzOK(insp), QVariant(c.status));
        EXPECT_EQ(insp.IBVersion(), c.version);
        // The field check logs nothing, not even for the record check it may run at the end. The
        // log is not emptied between cases, so a stray row would also fail the later ones.
        EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    }
}

// With a control, a failing field reports to the control and leaves the row alone. Without one,
// the failing cases of FieldCheck expect the false in the row.
TEST_F(SectionRecordCheck, FieldCheckWithControl)
{
    TabInspektion insp;
    const ado::RecordsetPtr rs = insp.Recordset();
    // The stored status is true, the opposite of the coming verdict, so a write into the row would
    // show.
    addObservation(insp, 1, kRun96, {code("HA"), {"DatensatzOK", true}});
    controls::FqBoolSmiley smiley;
    smiley.setValue(true);
    FehlerArray entries;
    const ado::FieldList fields{rs->field(QStringLiteral("Stationierung"))};
    EXPECT_EQ(insp.CheckFields(1, fields, entries, &smiley, 1), 1);
    EXPECT_EQ(entries, FehlerArray{211});
    EXPECT_FALSE(smiley.Value());
    EXPECT_EQ(datensatzOK(insp), QVariant(true)); // a failing field writes only the control

    // Fewer changed fields than handed over: the others stay 0.
    const ado::FieldList two{rs->field(QStringLiteral("Stationierung")),
                             rs->field(QStringLiteral("BildDatei"))};
    // The length of the array follows the list and not the count: one of two fields is checked,
    // and two entries come back.
    EXPECT_EQ(insp.CheckFields(1, two, entries, &smiley, 1), 1);
    EXPECT_EQ(entries, (FehlerArray{211, 0}));
}

// A verdict equal to the stored status must not open an edit, or merely checking a record would
// leave it changed and unsaved.
TEST_F(SectionRecordCheck, StatusAlreadyStoredIsNotWrittenAgain)
{
    TabInspektion insp;
    const ado::RecordsetPtr rs = insp.Recordset();
    addObservation(insp, 1, kRun96, {code("HA"), kStation, {"DatensatzOK", true}});
    FehlerArray findings;
    EXPECT_EQ(insp.CheckRecord(findings, false, nullptr, 1), 0);
    EXPECT_EQ(rs->editMode(), ado::adEditNone);

    // Saved at once, so the row is out of edit mode before the second check. Otherwise the edit
    // expected below could be the test's own change and not the new status.
    rs->setValue(QStringLiteral("Stationierung"), QVariant());
    rs->update();
    EXPECT_EQ(insp.CheckRecord(findings, false, nullptr, 1), 1);
    EXPECT_EQ(rs->editMode(), ado::adEditInProgress);
    EXPECT_EQ(datensatzOK(insp), QVariant(false));
}

// The time-code rule judges by the saved kind of video reference of the run, also while the run
// recordset stands on the run with a pending edit that changes it (a dialog's, or the verdict the run
// check has set).
TEST_F(SectionRecordCheck, TimecodeRuleReadsTheSavedKindOfTheRunThroughAPendingEdit)
{
    TabInspektion insp;
    const ado::RecordsetPtr runs = insp.ZustandRecordset();
    // Only one of the four parts of the time code is given: too few for a time-code run, enough
    // for a frame-number run.
    addObservation(insp, 3, kRun06Tmc, {code("BAK-B"), kStation, {"TmcStd", 1}});
    // Find searches onward from the current row, so the search has to start at the first one.
    runs->moveFirst();
    runs->find(QStringLiteral("ID = ") + QString::number(kRun06Tmc));
    // Stops the test here if the run is not found, because the lines below write to the current
    // row.
    ASSERT_FALSE(runs->eof());
    checks::RecordObservationView view(insp);
    EXPECT_EQ(checks::sectionrecord::CheckTimecode(view), 212) << "a time-code run needs all four parts";
    runs->setValue(QStringLiteral("ArtVideoAblReferenz"),
                   2); // a frame-number run would pass, but is not saved
    EXPECT_EQ(runs->editMode(), ado::adEditInProgress);
    // The recordset already shows kind 2, the table still holds 1, and the rule goes by the table.
    EXPECT_EQ(checks::sectionrecord::CheckTimecode(view), 212);
    runs->update();
    // The same view gives the new verdict once the run is saved, so it must not keep the kind it
    // read earlier.
    EXPECT_EQ(checks::sectionrecord::CheckTimecode(view), 0);
}
