// The record check of manhole observations on the template's code catalogues: per version a table
// of observations and the numbers each logs.
#include "ManholeProject.h"
#include "ProjectScope.h"

#include "checks/Rules.h"
#include "codes/CodeIdScope.h"
#include "controls/FqBoolSmiley.h"
#include "core/data/ProjectCatalogue.h"
#include "records/TabInspektionSchacht.h"

#include "ado/Recordset.h"
#include "com/ComError.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace manholetest;

namespace {

// An invalid QVariant, which the insert builders write as NULL. In a case it overrides a default
// such as Stationierung 1, which leaving the column out would not do.
const QVariant kRecordNull;

// One observation and what its check must find. The columns go on top of the defaults of obsSql.
// The expected numbers stand in the order of the log, not sorted, and an empty list also demands
// the verdict True.
struct Case {
    const char* name;
    QVariantMap columns;
    QList<int> expected;
};

// Adds the code's id to the other columns of a case. A case without this call leaves
// Kuerzel_SchachtID out of the insert, so its code is missing, which is not the same as code 0:
// the first logs 239, the second 240.
QVariantMap code(int id, QVariantMap more = {})
{
    more.insert(QStringLiteral("Kuerzel_SchachtID"), id);
    return more;
}

// Each case is one observation of one run of the version; every observation is checked with
// logging and its log compared.
void runTable(int version, const QVariant& artVideo, const std::vector<Case>& cases)
{
    // The ids follow from the version and the place in the table: the fourth case of version 2 is
    // observation 200 * 10 + 3 = 2003 of run 200. The loop that checks must count as the loop that
    // inserts does, or a case is compared with the findings of another.
    const int runId = version * 100;
    QString sql = runSql(runId, version, artVideo);
    for (size_t i = 0; i < cases.size(); ++i)
        sql += obsSql(runId * 10 + int(i), runId, cases[i].columns);
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")}, sql);
    checks::installRules();
    TabInspektionSchacht inspektion;
    for (size_t i = 0; i < cases.size(); ++i) {
        const int obsId = runId * 10 + int(i);
        ASSERT_TRUE(inspektion.FindById(obsId)) << cases[i].name;
        FehlerArray fehler;
        const int16_t count = inspektion.CheckRecord(fehler, true, nullptr, version);
        // The whole log of the observation is compared, so a finding too many fails the case as a
        // missing one does. The count returned must agree with it.
        EXPECT_EQ(numbersOf(obsId), cases[i].expected) << "version " << version << ": " << cases[i].name;
        EXPECT_EQ(count, cases[i].expected.size()) << cases[i].name;
        // The verdict is read from the record and not from the file, because the check leaves it
        // unsaved.
        EXPECT_EQ(inspektion.Value(QStringLiteral("DatensatzOK")).toBool(), cases[i].expected.isEmpty())
            << cases[i].name;
    }
}

} // namespace

TEST(ManholeRecordCheck, Isybau96)
{
    // Nine letters and ".JPG" make 13 characters, one more than a name of the 8.3 form has.
    const QString longName = QStringLiteral("ABCDEFGHI.JPG");
    // Codes 2 and 3 are opposites here: 2 demands a numeric supplement (242 without one) and 3
    // allows none (241 with one). Code 3 with no further columns has no finding, so the cases of
    // media, file names and positions build on it and show just the number they are about.
    runTable(1, kRecordNull,
             {
                 {"SA with supplement", code(2, {{"NumZusatz", 3.0}}), {}},
                 {"SA without supplement", code(2), {242}},
                 {"SAK with supplement", code(3, {{"NumZusatz", 1.0}}), {241}},
                 {"photo medium xxx12", code(3, {{"BildMedium", "xxx12"}}), {}},
                 {"photo medium XXX", code(3, {{"BildMedium", "XXX"}}), {289}},
                 {"photo medium DVD", code(3, {{"BildMedium", "DVD"}}), {289}},
                 {"file name of 13", code(3, {{"BildDatei", longName}}), {912}},
                 {"no position (not checked)", code(3, {{"Stationierung", kRecordNull}}), {}},
                 {"no code", {}, {239}},
                 {"undefined code", code(1), {240}},
                 {"code 0", code(0), {240}},
             });
}

TEST(ManholeRecordCheck, Isybau2001)
{
    // The numeric and the text supplement are judged apart: code 243 with neither logs 242 and
    // 243, in this order. With both present the value itself counts: 7 is not in the list (308),
    // and 9 is, but asks for a remark (309). A remark of two blanks is enough for code 266, so
    // blanks are not trimmed away before the test.
    runTable(2, kRecordNull,
             {
                 {"SA complete", code(243, {{"NumZusatz", 2.0}, {"TextzusatzID", 1}}), {}},
                 {"SA without supplements", code(243), {242, 243}},
                 {"SA value not in list", code(243, {{"NumZusatz", 7.0}, {"TextzusatzID", 1}}), {308}},
                 {"SA value 9 needs a remark", code(243, {{"NumZusatz", 9.0}, {"TextzusatzID", 1}}), {309}},
                 {"SA value 9 with remark",
                  code(243, {{"NumZusatz", 9.0}, {"TextzusatzID", 1}, {"Bemerkung", "x"}}),
                  {}},
                 {"SAK with numeric supplement", code(244, {{"NumZusatz", 1.0}}), {241}},
                 {"SAK with text supplement", code(244, {{"TextzusatzID", 1}}), {238}},
                 {"SO without remark", code(266), {309}},
                 {"SO with a remark of blanks", code(266, {{"Bemerkung", "  "}}), {}},
                 {"SWM value with list", code(252, {{"NumZusatz", 5.0}, {"TextzusatzID", 1}}), {}},
                 {"photo medium DVD", code(244, {{"BildMedium", "DVD"}}), {289}},
                 {"file name of 13", code(244, {{"BildDatei", "ABCDEFGHI.JPG"}}), {912}},
                 {"no position (not checked)", code(244, {{"Stationierung", kRecordNull}}), {}},
                 {"no code: reported missing", {}, {239}},
                 {"undefined code", code(100), {240}},
             });
}

// The list of a code's numeric supplements ([Info-NumZusatzSchacht]) as the engine compares its
// values with the observation's: a value of the list with decimals, the first of two rows of one
// value for the remark, a text in the list, which lets every value pass.
TEST(ManholeRecordCheck, Isybau2001ValueListsAsTheEngineComparesThem)
{
    // Run 300 belongs to version 2 here, unlike in runTable, where the id follows from the
    // version. The project is this test's own, so the ids meet no others.
    const int runId = 300;
    // The order of the rows matters: value 4 of code 9003 stands first with a remark required (-1)
    // and then without (0). Swapped, the case that expects 309 for it would fail. Code 9004 has
    // the number 3 and the text 'x' in its list.
    QString sql = QStringLiteral(
        "INSERT INTO Kuerzel_Schacht (ID, Version, Kuerzel, Langtext, Bewertbar, NumZusatz, NumZusatz2, "
        "TextZusatz, Bemerkung, Zusatzpunkte) VALUES (9003, 2, 'SZZ', 'Testkode mit Werteliste', 0, -1, 0, "
        "0, 0, 0), "
        "(9004, 2, 'SZY', 'Testkode mit Text in der Liste', 0, -1, 0, 0, 0, 0);"
        "INSERT INTO [Info-NumZusatzSchacht] (KuerzelId, NumZusatz, Beschreibung, Bemerkung) VALUES "
        "(9003, 3, 'drei', 0), (9003, 5, 'fünf', 0), (9003, 4, 'vier', -1), (9003, 4, 'vier', 0), "
        "(9003, 2.5, 'zweieinhalb', -1), (9004, 3, 'drei', 0), (9004, 'x', 'Text', 0);");
    sql += runSql(runId, 2, kRecordNull);
    // The value 2.5 expects 309 and not 308: it was found in the list, and its row asks for a
    // remark. Compared as a whole number it would miss that row. The value 7 fails against the
    // list of 9003 but passes against that of 9004.
    const std::vector<Case> cases = {
        {"a value of the list", code(9003, {{"NumZusatz", 5.0}}), {}},
        {"a value not in the list", code(9003, {{"NumZusatz", 7.0}}), {308}},
        {"the first row of a value needs a remark", code(9003, {{"NumZusatz", 4.0}}), {309}},
        {"with the remark", code(9003, {{"NumZusatz", 4.0}, {"Bemerkung", "x"}}), {}},
        {"a value with decimals of the list", code(9003, {{"NumZusatz", 2.5}}), {309}},
        {"a list with a text takes every value", code(9004, {{"NumZusatz", 7.0}}), {}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        sql += obsSql(runId * 10 + int(i), runId, cases[i].columns);
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")}, sql);
    checks::installRules();
    // as the check of a run reads them: together, the facts of each code looked up once
    TabInspektionSchacht inspektion;
    // The scope spans both passes, so the second one runs with the codes already looked up and
    // must come to the same findings as the first.
    const codes::CodeIdScope codeIds;
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < cases.size(); ++i) {
            const int obsId = runId * 10 + int(i);
            ASSERT_TRUE(inspektion.FindById(obsId)) << cases[i].name;
            FehlerArray fehler;
            // The first pass logs and the second does not. The findings are therefore taken from
            // the array, which both passes fill, and not from the log.
            inspektion.CheckRecord(fehler, pass == 0, nullptr, 2);
            QList<int> found;
            // A rule that finds nothing leaves 0 or a negative number in its slot; what remains
            // are the findings.
            for (const int16_t number : fehler)
                if (number > 0)
                    found.append(number);
            std::sort(found.begin(), found.end());
            EXPECT_EQ(found, cases[i].expected) << "pass " << pass << ": " << cases[i].name;
        }
    }
}

TEST(ManholeRecordCheck, Isybau2006)
{
    // These Nulls override three defaults of obsSql. The hours, minutes and half second stay 0, so
    // the seconds alone make the time code incomplete.
    const QVariantMap noTimecode{
        {"TmcSec", kRecordNull}, {"Schachtbereich", kRecordNull}, {"Stationierung", kRecordNull}};
    // A second supplement counts as equal to the first within a small tolerance: 1.0 and 1.0005
    // log 246, 1.0 and 1.4 do not. Code 9001 is content with either supplement, 9002 insists on
    // the second. The quantity depends on the letter: E of DAK-Z and C of DAL-Z need one (292), C
    // of DAK-Z and D of DAL-Z must not have one (296). The last but two expects 217, 298, 297, the
    // order of the log. Media differ from ISYBAU 96: WDT passes, and xxx12, valid there, logs 289.
    runTable(
        3, 1,
        {
            {"DCO 1.0 and 1.0005", code(566, {{"NumZusatz", 1.0}, {"TextzusatzID", 1.0005}}), {246}},
            {"DCO 1.0 and 1.0", code(566, {{"NumZusatz", 1.0}, {"TextzusatzID", 1}}), {246}},
            {"DCO 1.0 and 2", code(566, {{"NumZusatz", 1.0}, {"TextzusatzID", 2}}), {}},
            {"DCO 1.0 and 1.4 (kept with its decimals)",
             code(566, {{"NumZusatz", 1.0}, {"TextzusatzID", 1.4}}),
             {}},
            {"DCO 1.0 and none", code(566, {{"NumZusatz", 1.0}}), {}},
            {"DAA-A without supplement", code(302), {242}},
            {"DAB-A-A with supplement", code(304, {{"NumZusatz", 5.0}}), {241}},
            {"DAA-A with second supplement", code(302, {{"NumZusatz", 5.0}, {"TextzusatzID", 3}}), {246}},
            {"DDF without supplements", code(9001), {242}},
            {"DDF with the first", code(9001, {{"NumZusatz", 3.0}}), {}},
            {"DDF with the second", code(9001, {{"TextzusatzID", 3}}), {}},
            {"second supplement missing", code(9002), {245}},
            {"DAK-Z without supplement", code(430), {290}},
            {"DAK-Z supplement not in table", code(430, {{"DAKZustandSanierung", "XX"}}), {}},
            {"DAK-Z E without quantity", code(430, {{"DAKZustandSanierung", "E"}}), {292}},
            {"DAK-Z E with quantity",
             code(430, {{"DAKZustandSanierung", "E"}, {"QZustandSanierung", "5"}}),
             {}},
            {"DAK-Z C with quantity",
             code(430, {{"DAKZustandSanierung", "C"}, {"QZustandSanierung", "5"}}),
             {296}},
            {"DAL-Z without supplement", code(438, {{"DAKZustandSanierung", "E"}}), {291}},
            {"DAL-Z C without quantity", code(438, {{"DALZustandSanierung", "C"}}), {292}},
            {"DAL-Z D with quantity",
             code(438, {{"DALZustandSanierung", "D"}, {"QZustandSanierung", "1"}}),
             {296}},
            {"DDA photo medium WDT", code(567, {{"BildMedium", "WDT"}}), {}},
            {"DDA photo medium xxx12", code(567, {{"BildMedium", "xxx12"}}), {289}},
            {"DDA long file name", code(567, {{"BildDatei", "ABCDEFGHIJKLMNOP.JPG"}}), {}},
            {"time code, part and position missing", code(567, noTimecode), {217, 298, 297}},
            {"no code", {}, {239}},
            {"undefined code", code(301), {240}},
        });
}

TEST(ManholeRecordCheck, OtherVersionRunsTheIsybau96ListOnThe2006Catalogue)
{
    // Version 0 gives run 0 and observations 0 to 3, and manholeOf puts the run on manhole 23,
    // that of the 2006 survey. Code 2 with a supplement of 3 passes in the ISYBAU 96 table; here
    // it logs 241, not the 240 of an undefined code.
    runTable(0, kRecordNull,
             {
                 {"2006 code without its supplement", code(302), {242}},
                 {"96 code unknown to the 2006 catalogue", code(2, {{"NumZusatz", 3.0}}), {241}},
                 {"no position (not checked)", code(304, {{"Stationierung", kRecordNull}}), {}},
                 {"DVD is no medium of the list", code(304, {{"BildMedium", "DVD"}}), {289}},
             });
}

TEST(ManholeRecordCheck, SwitchedOffChecksPassButRequiredSupplementsNot)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(100, 1) + obsSql(1001, 100, code(3, {{"NumZusatz", 1.0}})) +
                                     obsSql(1002, 100, code(2)));
    checks::installRules();
    // With every switch on, observation 1001 would log 241 and 1002 would log 242, as the ISYBAU
    // 96 table shows. Switched off, 241 disappears while 242 is still counted and logged.
    for (int n : {241, 242, 289, 912})
        projtest::ProjectScope::setSwitch(n, false);
    TabInspektionSchacht inspektion;
    FehlerArray fehler;
    ASSERT_TRUE(inspektion.FindById(1001));
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 1), 0);
    ASSERT_TRUE(inspektion.FindById(1002));
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 1), 1);
    EXPECT_EQ(projtest::fehlerNummern(), QList<int>{242});
}

TEST(ManholeRecordCheck, UnknownCodeTextAndTableOfTheLogRow)
{
    // Code 301 is undefined in 2006. The remark of that observation carries the text of the
    // unknown code, and the description logged for 240 must repeat it, so that a reader of the log
    // learns which code was meant.
    projtest::ProjectScope scope(
        {QStringLiteral("checks_manhole/base.sql")},
        runSql(300, 3) + obsSql(3001, 300, code(301, {{"Bemerkung", "Nicht definiertes Kürzel: XQZ"}})) +
            obsSql(3002, 300, code(567, {{"BildMedium", "ABC"}})));
    checks::installRules();
    TabInspektionSchacht inspektion;
    FehlerArray fehler;
    ASSERT_TRUE(inspektion.FindById(3001));
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 3), 1);
    ASSERT_TRUE(inspektion.FindById(3002));
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 3), 1);
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"240:3001", "289:3002"}));
    EXPECT_TRUE(projtest::scalar("SELECT Fehlerbeschreibung FROM FehlerLog WHERE Nummer = 240")
                    .toString()
                    .contains("XQZ"));
    // 289's catalogue row names the section observation table; the row names the manhole observation.
    EXPECT_EQ(projtest::scalar("SELECT Tabellenname FROM FehlerLog WHERE Nummer = 289").toString(),
              QStringLiteral("Inspektion_Schacht"));
    EXPECT_EQ(projtest::scalar("SELECT Tabellenname FROM FehlerLog WHERE Nummer = 240").toString(),
              QStringLiteral("Inspektion_Schacht"));
}

TEST(ManholeRecordCheck, WritesOnlyTheVerdictAndSavesNothing)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(300, 3) + obsSql(3001, 300, {}) + obsSql(3002, 300, code(568)));
    checks::installRules();
    TabInspektionSchacht inspektion;
    // This is the recordset the record class works on, so its edit mode tells whether the check
    // left something unsaved, and cancelUpdate discards it.
    const ado::RecordsetPtr rs = inspektion.Recordset();
    FehlerArray fehler;
    ASSERT_TRUE(inspektion.FindById(3001));
    EXPECT_EQ(inspektion.CheckRecord(fehler, false, nullptr, 3), 1); // 239, not logged
    EXPECT_TRUE(projtest::fehlerNummern().isEmpty());
    // The missing code stays missing (no undefined-code id is written) and nothing is saved.
    EXPECT_TRUE(inspektion.Value(QStringLiteral("Kuerzel_SchachtID")).isNull());
    EXPECT_EQ(inspektion.Value(QStringLiteral("DatensatzOK")), QVariant(false));
    EXPECT_NE(rs->editMode(), ado::adEditNone);
    // The insert names no DatensatzOK, so the file holds Null until a save. The record already
    // says False while the file is still empty: the verdict is pending.
    EXPECT_FALSE(projtest::scalar("SELECT DatensatzOK FROM Inspektion_Schacht WHERE ID = 3001").isValid());
    EXPECT_FALSE(
        projtest::scalar("SELECT Kuerzel_SchachtID FROM Inspektion_Schacht WHERE ID = 3001").isValid());
    // Drops the pending verdict of 3001, so that the second half starts without an open edit and
    // what is pending there comes from 3002 alone.
    rs->cancelUpdate();

    // A dialog's pending edit stays pending: the verdict joins it, nothing is saved.
    ASSERT_TRUE(inspektion.FindById(3002));
    inspektion.setValue(QStringLiteral("Bemerkung"), QStringLiteral("in Bearbeitung"));
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 3), 0);
    EXPECT_NE(rs->editMode(), ado::adEditNone);
    // The remark is in the record but not in the file: the check has not saved the user's edit
    // along with its verdict.
    EXPECT_FALSE(projtest::scalar("SELECT Bemerkung FROM Inspektion_Schacht WHERE ID = 3002").isValid());
    rs->cancelUpdate();
}

TEST(ManholeRecordCheck, FindingsArrayIsClearedOnEveryCall)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(100, 1) + obsSql(1001, 100, code(2)) + obsSql(1002, 100, code(3)));
    checks::installRules();
    TabInspektionSchacht inspektion;
    // Eleven slots filled with 99, a number no rule here gives, so that a slot the check failed to
    // reset would show.
    FehlerArray fehler(11, 99);
    ASSERT_TRUE(inspektion.FindById(1001));
    inspektion.CheckRecord(fehler, false, nullptr, 1);
    // A finding stands in the slot of its rule and not at the front: 242 is at index 1, and the
    // rules that passed hold 0.
    EXPECT_EQ(fehler, (FehlerArray{0, 242, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(inspektion.FindById(1002));
    inspektion.CheckRecord(fehler, false, nullptr, 1);
    // Code 3 has no finding, so the 242 of the call before must be gone as well.
    EXPECT_EQ(fehler, FehlerArray(11, 0));
}

TEST(ManholeRecordCheck, EmptyRecordsetAndStatusControl)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(100, 1) + obsSql(1001, 100, code(2)));
    checks::installRules();
    TabInspektionSchacht inspektion;
    FehlerArray fehler;
    controls::FqBoolSmiley smiley;
    // Set to True beforehand, so that the first call shows whether the control is left alone and
    // the second whether it is changed.
    smiley.setValue(true);
    // No run has this id, so there is no observation to check: the result is 0 and the control
    // keeps its value.
    inspektion.setParentId(4711);
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, &smiley, 1), 0);
    EXPECT_TRUE(smiley.Value());

    // No FindById is needed: run 100 has a single observation, which is the current row once the
    // parent is set. Its code 2 lacks the supplement, hence one finding.
    inspektion.setParentId(100);
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, &smiley, 1), 1);
    EXPECT_FALSE(smiley.Value());
    EXPECT_EQ(inspektion.Value(QStringLiteral("DatensatzOK")), QVariant(false)); // written as well
}

TEST(ManholeRecordCheck, CheckFieldsByColumn)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(200, 2) +
                                     obsSql(2001, 200, code(244, {{"BildDatei", "ABCDEFGHI.JPG"}})) +
                                     obsSql(2002, 200, code(244, {{"BildMedium", "DVD"}})));
    checks::installRules();
    TabInspektionSchacht inspektion;
    const ado::RecordsetPtr rs = inspektion.Recordset();
    FehlerArray fehler;
    ASSERT_TRUE(inspektion.FindById(2001));
    // The order of the fields is the order of the results: Bemerkung has no finding and gives -1
    // at index 0, BildDatei with its 13 characters gives 912 at index 1.
    const ado::FieldList fields{rs->field(QStringLiteral("Bemerkung")),
                                rs->field(QStringLiteral("BildDatei"))};
    EXPECT_EQ(inspektion.CheckFields(2, fields, fehler, nullptr, 2), 1);
    EXPECT_EQ(fehler, (FehlerArray{-1, 912}));
    EXPECT_EQ(inspektion.Value(QStringLiteral("DatensatzOK")), QVariant(false));
    EXPECT_TRUE(projtest::fehlerNummern().isEmpty()); // nothing is logged

    // No finding of the fields: the record check decides (289 for the medium).
    ASSERT_TRUE(inspektion.FindById(2002));
    const ado::FieldList one{rs->field(QStringLiteral("Bemerkung"))};
    // The result is 1 although the array holds just -1: the medium is not among the fields asked
    // for, so its 289 shows in the return value and not in the array.
    EXPECT_EQ(inspektion.CheckFields(1, one, fehler, nullptr, 2), 1);
    EXPECT_EQ(fehler, FehlerArray{-1});
    // The number of fields must not exceed the list: 2 with a list of one raises an error.
    EXPECT_THROW(inspektion.CheckFields(2, one, fehler, nullptr, 2), com::ComError);
    rs->cancelUpdate();
}

// The second numeric supplement of ISYBAU 2006 stands in TextzusatzID; written through the record
// class it keeps its decimals, so DCO with 1.0 and 1.4 passes.
TEST(ManholeRecordCheck, SecondSupplementWrittenThroughTheRecordClassKeepsItsDecimals)
{
    projtest::ProjectScope scope({QStringLiteral("checks_manhole/base.sql")},
                                 runSql(300, 3) + obsSql(3000, 300, code(566, {{"NumZusatz", 1.0}})));
    checks::installRules();
    TabInspektionSchacht inspektion;
    ASSERT_TRUE(inspektion.FindById(3000));
    // Rounded to a whole number on the way, 1.4 would become 1, equal to the first supplement, and
    // the check below would report 246 as it does for 1.0 and 1.0.
    inspektion.setValue(QStringLiteral("TextzusatzID"), 1.4);
    // The save is needed before the next step, which reads the value from the file and not from
    // the record.
    ASSERT_TRUE(inspektion.Update());
    EXPECT_DOUBLE_EQ(projtest::scalar(QStringLiteral("SELECT TextzusatzID FROM Inspektion_Schacht WHERE ID = 3000"))
                         .toDouble(),
                     1.4);
    FehlerArray fehler;
    EXPECT_EQ(inspektion.CheckRecord(fehler, true, nullptr, 3), 0);
    EXPECT_EQ(numbersOf(3000), QList<int>());
}
