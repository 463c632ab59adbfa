// Manholes, the transfer of influence factors onto them, their inspection runs and observations,
// and the film tables.
#include "RecordsTestSupport.h"

#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabInspektionSchacht.h"
#include "records/TabUSchacht.h"
#include "records/TabZustandSchacht.h"

#include "core/app/AppInfo.h"
#include "core/data/TabellenID.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqBoolSmiley.h"

#include <gtest/gtest.h>

using namespace rectest;

namespace {

// A number or Null, for comparing what the database holds.
QString text(const QVariant& v)
{
    // Null gets a string of its own, so an unset factor differs from a stored 0. CDbl gives whole
    // numbers and doubles one form: 2 and 2.0 both become "2".
    return basic::IsNull(v) ? QStringLiteral("Null") : QString::number(basic::CDbl(v));
}

} // namespace

// ---- Manholes --------------------------------------------------------------------------------------

TEST(RecordsManholes, Rules)
{
    // One changed column per case. The version picks the rule set, and findings holds the expected
    // result slots, where 0 means nothing found in that slot.
    struct Case {
        const char* what;
        int32_t version;
        const char* column;
        QVariant value;
        FehlerArray findings;
    };
    // Several values appear under two versions because the verdict depends on the version: 11
    // letters fail at 1 and pass at 3, class 0 fails at 2 and passes at 3. The name ending on a
    // pair has nine letters and one character outside the 16-bit range, so the QString is 11 units
    // long and must still pass as 10 characters.
    const Case cases[] = {
        {"name of 10", 1, "Name", QStringLiteral("ABCDEFGHIJ"), {0, 0, 0, 0}},
        {"name of 11", 1, "Name", QStringLiteral("ABCDEFGHIJK"), {fqErrSchachtNameLength, 0, 0, 0}},
        {"name of 10 ending on a pair", 2, "Name", QString(QStringLiteral("ABCDEFGHI") + QString::fromUcs4(U"\U0001F6B0")),
         {0, 0, 0, 0}},
        {"name of 11, 2006", 3, "Name", QStringLiteral("ABCDEFGHIJK"), {0, 0, 0, 0}},
        {"blank name", 3, "Name", QStringLiteral("  "), {fqErrSchachtName, 0, 0, 0}},
        {"class 0", 2, "SKlasseM", 0, {0, fqErrSKlasseMUnzulaessig, 0, 0}},
        {"class 0, 2006", 3, "SKlasseM", 0, {0, 0, 0, 0}},
        {"class 5", 1, "SKlasseM", 5, {0, 0, 0, 0}},
        {"class 6", 3, "SKlasseM", 6, {0, fqErrSKlasseMUnzulaessig, 0, 0}},
        {"depth 0, 2006", 3, "Schachttiefe", 0, {0, 0, fqErrSchachttiefeFehlt, 0}},
        {"no depth, ISYBAU 96", 1, "Schachttiefe", QVariant(), {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsProject project;
        // The rule for SKlasseM can be switched off, so it is turned on for the class cases to
        // yield their finding.
        projtest::ProjectScope::setSwitch(fqErrSKlasseMUnzulaessig, true);
        TabUSchacht manhole;
        ASSERT_TRUE(manhole.FindById(400));
        // A valid depth is set first so that a missing one cannot add a finding to the name and
        // class cases. The depth cases overwrite it on the next line.
        manhole.setValue(QStringLiteral("Schachttiefe"), 2.5);
        manhole.setValue(QString::fromLatin1(c.column), c.value);
        FehlerArray findings;
        const int16_t failed = manhole.CheckRecord(findings, true, nullptr, c.version);
        EXPECT_EQ(findings, c.findings);
        // The expected result follows from the slots. Four zeros give count(0) == 4 and a result
        // of 0; {fqErrSchachtName, 0, 0, 0} gives a count of 3 and a result of 1. The verdict
        // column and the number of log entries must agree with that result.
        EXPECT_EQ(failed, c.findings.count(0) == 4 ? 0 : 1);
        EXPECT_EQ(manhole.Value(QStringLiteral("DatensatzOK")).toBool(), failed == 0);
        EXPECT_EQ(projtest::fehlerLog().size(), failed);
    }
}

TEST(RecordsManholes, ChecksOfFieldsAndRows)
{
    RecordsProject project;
    TabUSchacht manhole;
    ASSERT_TRUE(manhole.FindById(400));
    manhole.setValue(QStringLiteral("Name"), QVariant());
    controls::FqBoolSmiley smiley;
    // Set to true beforehand, so the false read after the check must come from CheckFields.
    smiley.setValue(true);
    FehlerArray fehler;
    EXPECT_EQ(manhole.CheckFields(2, fieldsOf(manhole.Recordset(), {"Name", "Strasse"}), fehler, &smiley, 1),
              1);
    // The slots run parallel to the fields passed in: the missing name gives its code in the
    // first, and Strasse gives -1, not 0, in the second.
    EXPECT_EQ(fehler, (FehlerArray{fqErrSchachtName, -1}));
    EXPECT_FALSE(smiley.Value());
    // Drops the Null name. A later move of the recordset would otherwise save the pending edit,
    // and the table check below would meet it.
    manhole.Recordset()->cancelUpdate();

    // The survey day of the manhole's current run.
    TabZustandSchacht runs;
    ASSERT_TRUE(runs.FindById(500));
    runs.setValue(QStringLiteral("UntersuchungstagID"), 0);
    // The manhole check also takes a field of the run's recordset. The array still holds two
    // entries from the call above, so the comparison with a single code also shows that
    // CheckFields resizes it to the fields passed.
    EXPECT_EQ(manhole.CheckFields(1, fieldsOf(runs.Recordset(), {"UntersuchungstagID"}), fehler, nullptr, 1),
              1);
    EXPECT_EQ(fehler, FehlerArray{fqErrSchachtUTagIdFehlt});
    runs.Recordset()->cancelUpdate();

    // Past the last row, or on an empty selection, nothing is checked.
    manhole.setParentId(10);
    manhole.Recordset()->moveLast();
    manhole.Recordset()->moveNext();
    FehlerArray findings;
    EXPECT_EQ(manhole.CheckRecord(findings, true, nullptr, 1), 0);
    // The array arrives empty and has its four slots even when no row is checked, so a caller can
    // index it without asking first.
    EXPECT_EQ(findings.size(), 4);

    // The table check from the first manhole of the filter on; the verdicts are saved.
    EXPECT_EQ(manhole.checkTabelle(3), 2); // neither has a depth
    // Each entry pairs the finding's code with the ID of the record, in the order in which the
    // rows were checked.
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"293:400", "293:401"}));
    EXPECT_FALSE(stored(QStringLiteral("USchacht"), 401, QStringLiteral("DatensatzOK")).toBool());
    // Null would also convert to false, so this asks for Null directly to show that a verdict was
    // really written.
    EXPECT_FALSE(basic::IsNull(stored(QStringLiteral("USchacht"), 400, QStringLiteral("DatensatzOK"))));
}

TEST(RecordsManholes, AddNewByImportMode)
{
    RecordsProject project;
    TabUSchacht manhole;
    manhole.setParentId(10);
    // Read before the first call. S3 must receive exactly this ID below, so the two calls that
    // merely find S2 may not use one up.
    const int32_t next = TabellenID::instance().entry(7).NextId;
    // Adding only new records finds a manhole the survey holds and adds no second one: nothing to
    // write, the manhole found current with its runs, and the flag tells whether this import
    // delivered it.
    EXPECT_FALSE(manhole.AddNew(fqNew, QStringLiteral("S2"), 5));
    EXPECT_TRUE(manhole.mbSchonMalImport);
    EXPECT_EQ(basic::CLng(manhole.Id()), 401);
    // After a false result no row is being edited. Callers must look at the result before they set
    // values, or they would change the manhole that was found.
    EXPECT_EQ(manhole.Recordset()->editMode(), ado::adEditNone);
    EXPECT_FALSE(manhole.AddNew(fqNew, QStringLiteral("S2"), 6));
    EXPECT_FALSE(manhole.mbSchonMalImport);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("USchachtID = 401")), 1);
    // A name the survey lacks: a new row.
    EXPECT_TRUE(manhole.AddNew(fqNew, QStringLiteral("S3"), 5));
    EXPECT_FALSE(manhole.mbSchonMalImport);
    EXPECT_EQ(basic::CLng(manhole.Id()), next);
    // AddNew has opened the row with its ID. Name and survey are filled in by the caller before
    // Update saves it.
    manhole.setValue(QStringLiteral("Name"), QStringLiteral("S3"));
    manhole.setValue(QStringLiteral("UntersuchungID"), 10);
    manhole.Update();
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("Name = 'S2'")), 1);
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("Name = 'S3'")), 1);

    EXPECT_TRUE(manhole.AddNew(7, QStringLiteral("S1"), 0)); // outside 0 to 2: never searched, a new row
    EXPECT_EQ(manhole.Recordset()->editMode(), ado::adEditAdd);
    // Discards the second S1, so it does not count in the total at the end of the test.
    manhole.Recordset()->cancelUpdate();

    // An update needs an existing manhole. Reaching ADD_FAILURE means that no error was thrown;
    // the handler then compares number, source and the text, which names the manhole.
    try {
        manhole.AddNew(fqUpdate, QStringLiteral("S9"), 5);
        ADD_FAILURE() << "no error for an update of a missing manhole";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), kErrNichtVorhanden);
        EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral(".TabUSchacht"));
        EXPECT_EQ(e.description(),
                  QStringLiteral("Kann Schacht 'S9' nicht aktualisieren, da nicht vorhanden."));
    }
    EXPECT_FALSE(manhole.mbSchonMalImport);
    // The two manholes of the project plus S3. Neither the cancelled row nor the failed update has
    // left one behind.
    EXPECT_EQ(count(QStringLiteral("USchacht")), 3);
}

TEST(RecordsManholes, SetBewertungNull)
{
    // Fills the rating columns of manhole 400 and of observation 800, which belongs to its run
    // 500, so that each Null found later is the work of the reset.
    RecordsProject project(QStringLiteral(
        "UPDATE USchacht SET SKlasseA = 3, SKlasseM = 2, vorlaufigeSzahl = 1.5, endgultigeSzahl = 2.5, "
        "SummeZpunkte = 4, BewertDatum = '2021-01-01 00:00:00', GWStandZpunkte = 1, MaxSchaden = 'DA', "
        "maxQuantifizierungId = 3 WHERE ID = 400;"
        "UPDATE Inspektion_Schacht SET Schadensklasse = 3, SZDeManu = 1, SKSvManu = 2 WHERE ID = 800;"));
    TabUSchacht manhole;
    ASSERT_TRUE(manhole.FindById(400));
    // With all four flags false some columns are cleared regardless, SKlasseM and BewertDatum
    // among them, while SKlasseA and SummeZpunkte keep their values. The first group needs no
    // flag.
    manhole.SetBewertungNull(false, false, false, false);
    EXPECT_EQ(manhole.Value(QStringLiteral("SKlasseA")).toInt(), 3);
    EXPECT_EQ(manhole.Value(QStringLiteral("SummeZpunkte")).toInt(), 4);
    for (const char* column :
         {"SKlasseM", "BewertDatum", "GWStandZpunkte", "MaxSchaden", "maxQuantifizierungId"})
        EXPECT_TRUE(basic::IsNull(manhole.Value(QString::fromLatin1(column)))) << column;

    TabInspektionSchacht observations;
    // The filter shows run 501, but the observation to reset hangs on run 500. The reset therefore
    // has to look past this filter and put it back afterwards, which the last line of the test
    // checks.
    observations.Recordset()->setFilter(QStringLiteral("Zustand_SchachtID=501"));
    // The first three flags extend the reset to SKlasseA, endgultigeSzahl and the observations.
    // The fourth stays false, and SKSvManu keeps its 2.
    manhole.SetBewertungNull(true, true, true, false);
    // The reset only edits the current row. Without Update the comparisons with the database below
    // would still see the old values.
    manhole.Update();
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 400, QStringLiteral("SKlasseA"))));
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 400, QStringLiteral("endgultigeSzahl"))));
    observations.Recordset()->moveFirst(); // saves the observation reset last
    EXPECT_TRUE(
        basic::IsNull(stored(QStringLiteral("Inspektion_Schacht"), 800, QStringLiteral("Schadensklasse"))));
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion_Schacht"), 800, QStringLiteral("SZDeManu"))));
    EXPECT_EQ(stored(QStringLiteral("Inspektion_Schacht"), 800, QStringLiteral("SKSvManu")).toInt(),
              2); // kept
    EXPECT_EQ(observations.Recordset()->filter().toString(), QStringLiteral("Zustand_SchachtID=501"));
}

// ---- Influence factors -----------------------------------------------------------------------------

TEST(RecordsManholes, InfluenceFactorsByScopeAndOverwrite)
{
    // The scope decides what the ID refers to: 1 a property, 2 a survey, 3 a single manhole. The
    // last three members are the values expected in the database afterwards, with an empty
    // QVariant for Null.
    struct Case {
        const char* what;
        int16_t scope;
        int32_t id;
        bool overwrite;
        int result;
        QVariant kanal400, medium400, medium401;
    };
    // Manhole 400 starts with medium 7 and no KanalartID. Filling sets KanalartID to 2 and leaves
    // the 7; overwriting replaces the 7 with 3. Manhole 401 has no medium and gets 5 either way.
    // An ID that matches nothing is no error: the result is 0 and the rows stay as they were.
    const Case cases[] = {
        {"survey, fill", 2, 10, false, 0, 2, 7, 5},
        {"survey, overwrite", 2, 10, true, 0, 2, 3, 5},
        {"one manhole", 3, 401, true, 0, QVariant(), 7, 5},
        {"property", 1, 1, false, 0, 2, 7, 5},
        {"another survey", 2, 12, true, 0, QVariant(), 7, QVariant()},
        {"a property without surveys", 1, 2, true, 0, QVariant(), 7, QVariant()},
        {"a manhole that is not there", 3, 999, true, 0, QVariant(), 7, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Medium 7 differs from the 3 that the transfer would write, which makes filling and
        // overwriting tell apart. Property 2 is added without a survey for the case that finds
        // nothing to do.
        RecordsProject project(
            QStringLiteral("UPDATE USchacht SET MediumID = 7 WHERE ID = 400;"
                           "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (2, 'Leer');"));
        TabUSchacht manhole;
        // This filter hides manhole 401, yet the survey cases expect it to be filled. The transfer
        // has to work on its own selection and then restore the caller's filter, leaving no sort
        // order behind.
        manhole.setFilter(QStringLiteral("Name = 'S1'"));
        EXPECT_EQ(manhole.GetEinflussgroessen(c.scope, c.id, c.overwrite, true), c.result);
        EXPECT_EQ(text(stored(QStringLiteral("USchacht"), 400, QStringLiteral("KanalartID"))),
                  text(c.kanal400));
        EXPECT_EQ(text(stored(QStringLiteral("USchacht"), 400, QStringLiteral("MediumID"))),
                  text(c.medium400));
        EXPECT_EQ(text(stored(QStringLiteral("USchacht"), 401, QStringLiteral("MediumID"))),
                  text(c.medium401));
        EXPECT_EQ(manhole.Filter().toString(), QStringLiteral("Name = 'S1'"));
        EXPECT_EQ(manhole.Recordset()->sort(), QString());
    }
}

TEST(RecordsManholes, InfluenceFactorsOfAManholeWithoutSection)
{
    RecordsProject project(
        QStringLiteral("INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (402, 10, 'S9');"));
    TabUSchacht manhole;
    // The result counts the manholes for which no factors could be found: one here, as 400 and 401
    // have a section and 402 has none.
    EXPECT_EQ(manhole.GetEinflussgroessen(2, 10, true, true), 1);
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("1201:402")});
    // A manhole without a section is left untouched, so it gets no change date either.
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 402, QStringLiteral("AenderungDatum"))));
    EXPECT_EQ(manhole.GetEinflussgroessen(2, 10, true, false), 1); // counted, not logged
    EXPECT_EQ(projtest::fehlerLog().size(), 1);
}

// ---- Manhole runs ----------------------------------------------------------------------------------

TEST(RecordsManholeRuns, SurveyDayRule)
{
    struct Case {
        QVariant day;
        bool on;
        int16_t expected;
    };
    // Both 0 and Null count as a missing survey day. With the switch off even 0 passes, so the
    // switch is asked before a finding is reported.
    const Case cases[] = {{0, true, fqErrSchachtUTagIdFehlt},
                          {17, true, 0},
                          {QVariant(), true, fqErrSchachtUTagIdFehlt},
                          {0, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString());
        RecordsProject project;
        projtest::ProjectScope::setSwitch(fqErrSchachtUTagIdFehlt, c.on);
        TabZustandSchacht run;
        ASSERT_TRUE(run.FindById(500));
        run.setValue(QStringLiteral("UntersuchungstagID"), c.day);
        EXPECT_EQ(run.CheckUntersuchungstag(), c.expected);
        FehlerArray findings;
        // The last argument is a running count that the check carries on: 4 comes back as 5 after
        // a failure and as 4 otherwise. A caller can thus add up several records.
        EXPECT_EQ(run.CheckRecord(findings, true, false, 3, 4), c.expected ? 5 : 4);
        EXPECT_EQ(findings, (FehlerArray{c.expected, 0}));
        EXPECT_EQ(projtest::fehlerLog().size(), c.expected ? 1 : 0);
        // The third argument is false, so the verdict is not written to the record, whether the
        // check passed or failed.
        EXPECT_TRUE(basic::IsNull(run.Value(QStringLiteral("DatensatzOK")))); // without bSetOK
        run.Recordset()->cancelUpdate();
    }
}

TEST(RecordsManholeRuns, DeleteWithAndWithoutTheManhole)
{
    // Gives manhole 400 a second run beside 500, while 401 keeps its single run 501. The deletes
    // below depend on this difference.
    RecordsProject project(QStringLiteral(
        "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (502, 400, 20);"));
    DialogsScope scope;
    TabZustandSchacht run;
    EXPECT_FALSE(run.Delete(99999, false));
    EXPECT_TRUE(scope.dialogs().log.isEmpty());

    // One of two runs: only the run goes.
    ASSERT_TRUE(run.Delete(500, true));
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("ID = 500")), 0);
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht"), QStringLiteral("ID = 800")), 0);
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("ID = 400")), 1);
    EXPECT_TRUE(scope.dialogs().log.isEmpty()); // a manhole run detaches no dialog

    // The only run: the manhole goes with it.
    ASSERT_TRUE(run.Delete(501, true));
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("ID = 401")), 0);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("ID = 501")), 0);
    // Deleting a manhole takes its recordset away from the dialog first, then attaches it again
    // and rebinds the controls. The order of the three calls is part of the expectation.
    EXPECT_EQ(scope.dialogs().log,
              (QStringList{"DetachRecordset(5)", "AttachRecordset(5)", "RebindChildControls(5)"}));

    // The current run without its manhole.
    ASSERT_TRUE(run.FindById(502));
    // ID 0 stands for the current row, hence the search just before. Run 502 is now the last one
    // of manhole 400, and the false flag alone keeps the manhole.
    EXPECT_TRUE(run.Delete(0, false));
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("ID = 400")), 1);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht")), 0);

    const int32_t next = TabellenID::instance().entry(8).NextId;
    run.AddNew();
    // The new ID is already on the row before Update, so it can be used while the record is still
    // being filled in.
    EXPECT_EQ(currentId(run.Recordset()), next);
    run.setValue(QStringLiteral("USchachtID"), 400);
    run.Update();
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("ID = %1").arg(next)), 1);
}

TEST(RecordsManholeRuns, TableCheckOfAManhole)
{
    RecordsProject project(
        QStringLiteral("UPDATE Zustand_Schacht SET UntersuchungstagID = NULL WHERE ID = 501;"));
    // The rule yields no finding while its switch is off, and the table check would then count no
    // failure.
    projtest::ProjectScope::setSwitch(fqErrSchachtUTagIdFehlt, true);
    TabZustandSchacht run;
    // Limits the check to the runs of manhole 401, which leaves run 501 with its missing day.
    run.setParentId(401);
    EXPECT_EQ(run.checkTabelle(2), 1);
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("252:501")});
    EXPECT_FALSE(stored(QStringLiteral("Zustand_Schacht"), 501, QStringLiteral("DatensatzOK")).toBool());
    // The version was passed to checkTabelle and nowhere else, so the object has kept it from that
    // call.
    EXPECT_EQ(run.IBVersion(), 2);
}

// ---- Manhole observations --------------------------------------------------------------------------

TEST(RecordsManholeObservations, SurveyOfTheObservation)
{
    RecordsProject project;
    TabInspektionSchacht observation;
    ASSERT_TRUE(observation.FindById(800));
    // The observation holds no survey itself. The way leads from 800 over run 500 and manhole 400
    // to survey 10.
    EXPECT_EQ(observation.GetUntersuchungId(), 10);

    // A run recordset that does not show the run: 0; it is kept where it stands.
    TabZustandSchacht runs;
    // Restricted to manhole 401, this recordset shows run 501 but not run 500, to which
    // observation 800 belongs. The lookup then ends with 0 and does not fall back to the database.
    runs.setParentId(401);
    runs.Recordset()->moveLast();
    observation.setZustandRecordset(runs.Recordset());
    EXPECT_EQ(currentId(runs.Recordset()), 501);
    EXPECT_EQ(observation.GetUntersuchungId(), 0);

    const int32_t next = TabellenID::instance().entry(9).NextId;
    observation.AddNew();
    observation.setValue(QStringLiteral("Zustand_SchachtID"), 501);
    observation.Update();
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht"), QStringLiteral("ID = %1").arg(next)), 1);

    ASSERT_TRUE(observation.FindById(800));
    // ID 0 again deletes the current row, here the one just found. Asking for 800 afterwards
    // returns false, since the row is gone.
    EXPECT_TRUE(observation.Delete(0));
    EXPECT_EQ(count(QStringLiteral("Inspektion_Schacht"), QStringLiteral("ID = 800")), 0);
    EXPECT_FALSE(observation.Delete(800));
}

TEST(RecordsManholeObservations, SetBewertungNullClearsAllTwentyThree)
{
    RecordsProject project(QStringLiteral("UPDATE Inspektion_Schacht SET Schadensklasse = 3, SKDvAuto = 2, "
                                          "SKSeManu = 1, SKDvManu = 2 WHERE ID = 800;"));
    TabInspektionSchacht observation;
    ASSERT_TRUE(observation.FindById(800));
    // SKSeManu is cleared without any flag, whereas Schadensklasse and SKDvManu wait for theirs.
    observation.SetBewertungNull(false, false, false);
    EXPECT_EQ(observation.Value(QStringLiteral("Schadensklasse")).toInt(), 3);
    EXPECT_TRUE(basic::IsNull(observation.Value(QStringLiteral("SKSeManu"))));
    EXPECT_EQ(observation.Value(QStringLiteral("SKDvManu")).toInt(), 2);
    // With the first and third flags set, the two columns kept before become Null as well, and the
    // second flag is not needed for any of the four.
    observation.SetBewertungNull(true, false, true);
    for (const char* column : {"Schadensklasse", "SKDvAuto", "SKSeManu", "SKDvManu"})
        EXPECT_TRUE(basic::IsNull(observation.Value(QString::fromLatin1(column)))) << column;
    observation.Recordset()->cancelUpdate();
}

// ---- Films, film objects, offsets --------------------------------------------------------------------

TEST(RecordsFilms, ObjectsOfAFilm)
{
    // Film 600 holds object 900 (section 100, direction O) and film 601 holds object 901 (section
    // 101, direction U), so a filter on one film hides the object of the other.
    RecordsProject project(
        QStringLiteral("INSERT INTO Film (Id, UntersuchungID, FilmName) VALUES (601, 10, 'Film 2');"
                       "INSERT INTO FilmObjekt (Id, FilmId, UHaltungID, Name, Typ, InspRichtung) VALUES "
                       "(900, 600, 100, 'H1', 1, 'O'), (901, 601, 101, 'H2', 1, 'U');"));
    TabFilmObjekt objects;
    objects.setParentId(600);
    // Kept to follow the position and edit state of the objects' recordset, since AddNewHaltung is
    // not asked for a result.
    const ado::RecordsetPtr rs = objects.Recordset();

    objects.AddNewHaltung(100, QStringLiteral("O")); // there already
    EXPECT_EQ(currentId(rs), 900);
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    // The quotes are part of the text searched for. Read as part of the condition, 'a'='a' would
    // hold for every row and object 900 would be found.
    EXPECT_FALSE(objects.FindByHaltId(100, QStringLiteral("O' OR 'a'='a")));
    const int32_t next = TabellenID::instance().entry(13).NextId;
    objects.AddNewHaltung(100, QStringLiteral("U")); // a new direction
    EXPECT_EQ(currentId(rs), next);
    // The row for direction U was only opened; cancelling it leaves film 600 with object 900 alone
    // for the searches that follow.
    rs->cancelUpdate();

    objects.AddNew(QStringLiteral("H1"), 1, 5);
    EXPECT_EQ(currentId(rs), 900);
    EXPECT_TRUE(objects.FindByName(QStringLiteral("H1"), 3));

    // Any film of the survey, as far as the recordset's filter shows it.
    EXPECT_FALSE(objects.FindByHaltIdAndRichtung(10, 101, QStringLiteral("U"), 1));
    EXPECT_EQ(currentId(rs), 900);
    // An empty filter shows the objects of both films, and the same search now succeeds.
    objects.setFilter(QString());
    EXPECT_TRUE(objects.FindByHaltIdAndRichtung(10, 101, QStringLiteral("U"), 1));
    EXPECT_EQ(currentId(rs), 901);
    // Film 601 belongs to survey 10, so asking with survey 12 fails although section and direction
    // fit. The next line differs in its last argument, 3 where the object's Typ is 1.
    EXPECT_FALSE(objects.FindByHaltIdAndRichtung(12, 101, QStringLiteral("U"), 1));
    EXPECT_FALSE(objects.FindByHaltIdAndRichtung(10, 101, QStringLiteral("U"), 3));

    // Null is always written.
    objects.setValue(QStringLiteral("Name"), QVariant());
    EXPECT_TRUE(basic::IsNull(objects.Value(QStringLiteral("Name"))));
    rs->cancelUpdate();

    // A film's delete removes the film only.
    tabFilm film;
    EXPECT_TRUE(film.Delete(601));
    EXPECT_EQ(count(QStringLiteral("Film"), QStringLiteral("Id = 601")), 0);
}

TEST(RecordsFilms, Offsets)
{
    RecordsProject project(
        QStringLiteral("INSERT INTO Film (Id, UntersuchungID, FilmName) VALUES (601, 10, 'Film 2');"
                       "INSERT INTO FilmOffsets (Id, FilmId, TcFrameNr, MPEGFrameNr) VALUES "
                       "(1000, 600, 0, 10), (1001, 600, 100, 112), (1002, 601, 0, 0);"));
    TabFilmOffset offsets;
    offsets.setParentId(600);
    // A failed search by ID does not return to the earlier row. The caller has to position the
    // recordset again before using it, as the next search does.
    EXPECT_FALSE(offsets.FindById(1002)); // not in the filter: after the last row
    EXPECT_TRUE(offsets.Recordset()->eof());
    ASSERT_TRUE(offsets.FindById(1001));
    // Deletes the current offset 1001. It was the last row of the filter, so the position goes
    // back to 1000 and does not stay behind the end.
    EXPECT_TRUE(offsets.Delete(0));
    EXPECT_EQ(currentId(offsets.Recordset()), 1000);

    // Removes what is left of film 600 by its film ID; offset 1002 of film 601 must survive.
    offsets.DeleteOffsets(600);
    EXPECT_EQ(count(QStringLiteral("FilmOffsets"), QStringLiteral("FilmId = 600")), 0);
    EXPECT_EQ(count(QStringLiteral("FilmOffsets"), QStringLiteral("FilmId = 601")), 1);

    const int32_t next = TabellenID::instance().entry(14).NextId;
    offsets.AddNew();
    EXPECT_EQ(basic::CLng(offsets.Id()), next);
    // The object is still filtered on film 600, but the new offset may belong to another film. The
    // database then holds two for 601: offset 1002 and this one.
    offsets.setValue(QStringLiteral("FilmId"), 601);
    offsets.Update();
    EXPECT_EQ(count(QStringLiteral("FilmOffsets"), QStringLiteral("FilmId = 601")), 2);
}
