// Failures and edge cases where a careless record class would lose or corrupt data: a failed
// AddNew or save of an observation, refused saves and deletes, checks of an empty selection,
// import ids, the one-version rule of selections, the influence-factor transfer, the code
// catalogue of ISYBAU 2006 observations and the verdict of a manhole run.
#include "RecordsTestSupport.h"

#include "records/TabAuswahl.h"
#include "records/tabFilm.h"
#include "records/TabInspektion.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustandSchacht.h"

#include "core/app/AppInfo.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <gtest/gtest.h>

using namespace rectest;

namespace {

// A trigger that refuses every statement of that kind on rows of a table matching a condition.
QString refuse(const QString& table, const QString& kind, const QString& when)
{
    return QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 WHEN %3 BEGIN SELECT RAISE(ABORT, "
                          "'refused'); END;")
        .arg(table, kind, when);
}

} // namespace

// ---- Observations: a failed AddNew or save is reported and writes nothing elsewhere ----------------

TEST(RecordsFaults, FailedAddNewOfAnObservationWritesNothingOnAnotherOne)
{
    RecordsProject project;
    TabInspektion observation;
    ASSERT_TRUE(observation.FindById(300));
    // A pending edit the database will refuse (a second row with Id 301): the new row cannot start.
    observation.Recordset()->setValue(QStringLiteral("ID"), 301);
    EXPECT_FALSE(observation.AddNew());

    // What the reader writes next is meant for the new observation: it must not land on row 300.
    observation.setValue(QStringLiteral("Bemerkung"), QStringLiteral("für die neue Beobachtung"));
    EXPECT_FALSE(observation.Update());
    EXPECT_EQ(observation.Check(false, true, 1), 0);
    observation.Recordset()->cancelUpdate();

    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion"), 300, QStringLiteral("Bemerkung"))));
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion"), 301, QStringLiteral("Bemerkung"))));
    EXPECT_EQ(count(QStringLiteral("Inspektion")), 5);

    // Positioning anew lets the instance write again.
    ASSERT_TRUE(observation.FindById(304));
    observation.setValue(QStringLiteral("Bemerkung"), QStringLiteral("x"));
    EXPECT_TRUE(observation.Update());
    EXPECT_EQ(stored(QStringLiteral("Inspektion"), 304, QStringLiteral("Bemerkung")).toString(),
              QStringLiteral("x"));
}

TEST(RecordsFaults, RefusedSaveOfAnObservationIsReported)
{
    RecordsProject project(
        refuse(QStringLiteral("Inspektion"), QStringLiteral("UPDATE"), QStringLiteral("old.ID = 300")));
    TabInspektion observation;
    ASSERT_TRUE(observation.FindById(300));
    observation.setValue(QStringLiteral("Bemerkung"), QStringLiteral("abgelehnt"));
    EXPECT_FALSE(observation.Update());                                    // reported, not raised
    EXPECT_EQ(observation.Recordset()->editMode(), ado::adEditInProgress); // the changes stay pending
    observation.Recordset()->cancelUpdate();
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion"), 300, QStringLiteral("Bemerkung"))));

    // A new observation after a successful AddNew is saved with the Id of slot 5.
    const int32_t next = TabellenID::instance().entry(5).NextId;
    ASSERT_TRUE(observation.AddNew());
    observation.setValue(QStringLiteral("ZustandID"), 202);
    ASSERT_TRUE(observation.Update());
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ID = %1 AND ZustandID = 202").arg(next)),
              1);
}

// ---- Refused saves and deletes return failure; a check that fails on the way keeps its count ------

TEST(RecordsFaults, RefusedSaveOfAPropertyDiscardsTheChangesAndReturnsFalse)
{
    RecordsProject project(
        refuse(QStringLiteral("Liegenschaft"), QStringLiteral("UPDATE"), QStringLiteral("1")));
    TabLiegenschaft property;
    ASSERT_TRUE(property.FindById(1));
    property.setValue(QStringLiteral("LiegenschaftNr"), QStringLiteral("0815"));
    EXPECT_FALSE(property.Update());
    EXPECT_EQ(property.Recordset()->editMode(), ado::adEditNone);
    EXPECT_EQ(property.Value(QStringLiteral("LiegenschaftNr")).toString(), QStringLiteral("4711"));
    EXPECT_EQ(stored(QStringLiteral("Liegenschaft"), 1, QStringLiteral("LiegenschaftNr")).toString(),
              QStringLiteral("4711"));
}

TEST(RecordsFaults, RefusedDeleteOfASectionReturnsFalseAndRequeriesNothing)
{
    RecordsProject project(
        refuse(QStringLiteral("UHaltung"), QStringLiteral("DELETE"), QStringLiteral("old.ID = 101")));
    DialogsScope scope;
    TabUHaltung section;
    EXPECT_FALSE(section.Delete(101));
    EXPECT_TRUE(scope.dialogs().log.isEmpty());
    EXPECT_EQ(count(QStringLiteral("UHaltung"), QStringLiteral("ID = 101")), 1);
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 101")), 1);

    // A delete that goes through requeries the run and observation recordsets.
    EXPECT_TRUE(section.Delete(100));
    EXPECT_EQ(scope.dialogs().log,
              (QStringList{"DetachRecordset(3)", "AttachRecordset(3)", "RebindChildControls(2)"}));
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 0);
}

TEST(RecordsFaults, TableCheckThatFailsOnTheWayKeepsItsCount)
{
    // Two survey days; saving the verdict of the first fails when the walk moves on.
    RecordsProject project(
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) "
                       "VALUES (21, 10, '2020-05-05 00:00:00', NULL, 'Bonn');") +
        refuse(QStringLiteral("Untersuchungstag"), QStringLiteral("UPDATE"), QStringLiteral("old.ID = 21")));
    TabUntersuchungstag day;
    day.setParentId(10);
    day.Recordset()->moveFirst();
    // Day 20 passes, day 21 fails 237; its verdict cannot be saved: one more finding, logged.
    const int16_t total = day.checkTabelle();
    EXPECT_EQ(total, 2);
    const QList<int> numbers = projtest::fehlerNummern();
    ASSERT_GE(numbers.size(), 2); // the finding, then the database error
    EXPECT_EQ(numbers[0], fqErrFirma);
    EXPECT_EQ(day.Recordset()->editMode(), ado::adEditNone);
    EXPECT_EQ(day.Recordset()->filter().toString(), QStringLiteral("UntersuchungID=10"));
}

TEST(RecordsFaults, InfluenceFactorTransferThatFailsOnTheWayKeepsItsCountAndFilters)
{
    RecordsProject project(
        refuse(QStringLiteral("USchacht"), QStringLiteral("UPDATE"), QStringLiteral("old.ID = 401")));
    TabUSchacht manhole;
    TabUHaltung section;
    manhole.setFilter(QStringLiteral("Name = 'S2'"));
    section.setParentId(12);
    const int16_t result = manhole.GetEinflussgroessen(2, 10, true, true);
    EXPECT_EQ(result, 1); // S1 done, S2 refused: the error is logged and counted
    EXPECT_EQ(stored(QStringLiteral("USchacht"), 400, QStringLiteral("KanalartID")).toInt(), 2);
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 401, QStringLiteral("KanalartID"))));
    EXPECT_EQ(manhole.Filter().toString(), QStringLiteral("Name = 'S2'"));
    EXPECT_EQ(section.Recordset()->filter().toString(), QStringLiteral("UntersuchungID=12"));
    EXPECT_FALSE(projtest::fehlerNummern().isEmpty());
    EXPECT_FALSE(projtest::fehlerNummern().contains(fqErrH2SNichtGefunden));
    EXPECT_EQ(manhole.Recordset()->editMode(), ado::adEditNone);
}

// ---- Checks of an empty selection of manholes and manhole runs -------------------------------------

TEST(RecordsFaults, EmptySelectionOfManholesAndRunsChecksNothing)
{
    RecordsProject project;
    TabUSchacht manhole;
    manhole.setParentId(11); // a survey without manholes
    EXPECT_EQ(manhole.checkTabelle(1), 0);
    EXPECT_EQ(manhole.Filter().toString(), QStringLiteral("UntersuchungID=11"));

    TabZustandSchacht run;
    run.setParentId(999); // a manhole without runs
    EXPECT_EQ(run.checkTabelle(1), 0);
    EXPECT_EQ(run.Recordset()->filter().toString(), QStringLiteral("USchachtID=999"));

    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("DatensatzOK IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("DatensatzOK IS NOT NULL")), 0);
}

// ---- Import ids of manholes; films by the import-mode table ---------------------------------------

TEST(RecordsFaults, ManholeWithoutImportIdKeepsItsRuns)
{
    struct Case {
        const char* name;
        int id;
        int32_t import;
        bool schonMal;
        int runsAfter;
    };
    const Case cases[] = {
        {"S1", 400, 7, false, 1}, // Null import id: no import wrote it, its runs stay
        {"S1", 400, 0, false, 1}, // and it is no manhole of an import 0 either
        {"S2", 401, 5, true, 1},
        {"S2", 401, 7, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 import %2").arg(QLatin1String(c.name)).arg(c.import).toStdString());
        RecordsProject project;
        TabUSchacht manhole;
        manhole.setParentId(10);
        manhole.AddNew(fqNewOrUpdate, QString::fromLatin1(c.name), c.import);
        EXPECT_EQ(manhole.mbSchonMalImport, c.schonMal);
        EXPECT_EQ(basic::CLng(manhole.Id()), c.id);
        EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("USchachtID = %1").arg(c.id)),
                  c.runsAfter);
        EXPECT_EQ(count(QStringLiteral("USchacht")), 2);
    }
}

TEST(RecordsFaults, FilmsFollowTheImportModeTable)
{
    RecordsProject project;
    tabFilm film;
    film.setParentId(10);
    EXPECT_FALSE(film.AddNew(fqNew, QStringLiteral("Film 1")));
    EXPECT_EQ(basic::CLng(film.Id()), 600);
    EXPECT_EQ(film.Recordset()->recordCount(), 1);

    try {
        film.AddNew(fqUpdate, QStringLiteral("Film 2"));
        ADD_FAILURE() << "no error for an update of a missing film";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), kErrNichtVorhanden);
        EXPECT_EQ(e.description(),
                  QStringLiteral("Kann Film 'Film 2' nicht aktualisieren, da nicht vorhanden."));
        EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral(".tabFilm"));
    }
    EXPECT_EQ(film.Recordset()->recordCount(), 1);

    EXPECT_TRUE(film.AddNew(fqUpdate, QStringLiteral("Film 1")));
    EXPECT_EQ(basic::CLng(film.Id()), 600);
    EXPECT_TRUE(film.AddNew(3, QStringLiteral("Film 1")));
    EXPECT_EQ(basic::CLng(film.Id()), 600);

    const int32_t next = TabellenID::instance().entry(12).NextId;
    EXPECT_TRUE(film.AddNew(fqNewOrUpdate, QStringLiteral("Film 2")));
    EXPECT_EQ(basic::CLng(film.Id()), next);
    film.setValue(QStringLiteral("UntersuchungID"), 10);
    film.setValue(QStringLiteral("FilmName"), QStringLiteral("Film 2"));
    film.Update();
    EXPECT_EQ(count(QStringLiteral("Film"), QStringLiteral("FilmName = 'Film 2'")), 1);
}

// ---- Selections: one version, fixed by the first member -------------------------------------------

TEST(RecordsFaults, SelectionTakesItsTypeFromItsFirstMember)
{
    RecordsProject project(
        QStringLiteral("PRAGMA foreign_keys = OFF;"
                       "INSERT INTO Auswahl (ID, Name) VALUES (701, 'Leer');"
                       "INSERT INTO Auswahl (ID, Name) VALUES (702, 'Verwaist');"
                       "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (700, 100);"
                       "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (702, 999);"));
    const QString refusal = QStringLiteral("Sie können einer Auswahl des Typs (0601, 0196 oder 2006) keine "
                                           "Haltung/Leitung des anderen Typs zufügen");
    {
        SCOPED_TRACE("ISYBAU 96 member");
        TabAuswahl selection;
        ASSERT_TRUE(selection.GetHaltungRecordset(700));
        EXPECT_EQ(selection.AuswahlTyp(), 1);
        EXPECT_EQ(selection.AddHaltung(700, 104), 0); // ISYBAU 2001: refused
        EXPECT_EQ(selection.AddHaltung(700, 101), 0); // ISYBAU 96: added
        EXPECT_EQ(selection.AddHaltung(700, 101), 1); // already there
    }
    EXPECT_EQ(project.boxes().prompts(), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 700")), 2);
    project.boxes().clear();
    {
        SCOPED_TRACE("empty selection");
        TabAuswahl selection;
        ASSERT_TRUE(selection.GetHaltungRecordset(701));
        EXPECT_EQ(selection.AuswahlTyp(), 0);
        EXPECT_EQ(selection.AddHaltung(701, 102), 0); // the first member: ISYBAU 2006
        EXPECT_EQ(selection.AuswahlTyp(), 3);
        EXPECT_EQ(selection.AddHaltung(701, 100), 0); // ISYBAU 96 from then on refused
        EXPECT_EQ(selection.AddHaltung(701, 103), 0);
    }
    EXPECT_EQ(project.boxes().prompts(), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"),
                    QStringLiteral("AuswahlID = 701 AND HaltungID IN (102, 103)")),
              2);
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 701")), 2);
    project.boxes().clear();
    {
        SCOPED_TRACE("member of a deleted section");
        TabAuswahl selection;
        ASSERT_TRUE(selection.GetHaltungRecordset(702));
        EXPECT_EQ(selection.AuswahlTyp(), 0); // the member left behind decides nothing
        EXPECT_EQ(selection.AddHaltung(702, 104), 0);
        EXPECT_EQ(selection.AuswahlTyp(), 2);
        EXPECT_EQ(selection.AddHaltung(702, 100), 0); // refused
    }
    EXPECT_EQ(project.boxes().prompts(), QStringList{refusal});
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 702 AND HaltungID = 104")),
              1);
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 702 AND HaltungID = 100")),
              0);
}

TEST(RecordsFaults, SelectionOfASurveyAddsItsSectionsOfOneVersion)
{
    RecordsProject project(QStringLiteral("INSERT INTO Auswahl (ID, Name) VALUES (701, 'Leer');"));
    TabAuswahl selection;
    EXPECT_EQ(selection.AddUntersuchung(701, 12), 0);
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 701")), 2);
    EXPECT_EQ(selection.AddUntersuchung(701, 12), 2); // all already there
    EXPECT_EQ(selection.AddUntersuchung(701, 10), 0); // ISYBAU 96: refused
    EXPECT_EQ(project.boxes().prompts(),
              QStringList{QStringLiteral("Sie können einer Auswahl dieses Typs (0601, 0196 oder 2006) keine "
                                         "Untersuchung des anderen Typs zufügen")});
    EXPECT_EQ(selection.AddZustand(701, 200), 0); // the section of an ISYBAU 96 run: refused
    EXPECT_EQ(project.boxes().calls().size(), 2);
    EXPECT_EQ(project.boxes().calls().at(1).title, QStringLiteral("Fehler"));
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 701")), 2);
}

// ---- The influence-factor transfer: id 0 and manholes without a survey -----------------------------

TEST(RecordsFaults, InfluenceFactorTransferWithIdZeroSelectsNothing)
{
    for (const int16_t scope : {int16_t(1), int16_t(2), int16_t(3), int16_t(9)}) {
        SCOPED_TRACE(scope);
        RecordsProject project;
        TabUSchacht manhole;
        EXPECT_EQ(manhole.GetEinflussgroessen(scope, 0, true, true), 0);
        EXPECT_EQ(count(QStringLiteral("USchacht"), QStringLiteral("AenderungDatum IS NOT NULL")), 0);
        EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    }
}

TEST(RecordsFaults, InfluenceFactorTransferSkipsManholesWithoutASurvey)
{
    // S3 belongs to no survey; only a section of survey 10 names it.
    RecordsProject project(
        QStringLiteral("INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (402, NULL, 'S3');"));
    TabUSchacht manhole;
    EXPECT_EQ(manhole.GetEinflussgroessen(0, 0, false, true), 1);
    EXPECT_EQ(projtest::fehlerLog(), QStringList{QStringLiteral("%1:402").arg(fqErrH2SNichtGefunden)});
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 402, QStringLiteral("KanalartID"))));
    EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("USchacht"), 402, QStringLiteral("AenderungDatum"))));
    // S1 from H1 (SchachtOben), S2 from H2 (SchachtOben, preferred over H1's SchachtUnten).
    EXPECT_EQ(stored(QStringLiteral("USchacht"), 400, QStringLiteral("KanalartID")).toInt(), 2);
    EXPECT_EQ(stored(QStringLiteral("USchacht"), 401, QStringLiteral("KanalartID")).toInt(), 4);
    EXPECT_EQ(stored(QStringLiteral("USchacht"), 401, QStringLiteral("MediumID")).toInt(), 5);
    EXPECT_FALSE(basic::IsNull(stored(QStringLiteral("USchacht"), 401, QStringLiteral("AenderungDatum"))));
}

// ---- Code lookups of ISYBAU 2006 observations -----------------------------------------------------

TEST(RecordsFaults, CodeLookupsOfVersion3UseThe2006Catalogue)
{
    RecordsProject project;
    TabInspektion observation;
    observation.setIBVersion(3);
    EXPECT_EQ(observation.GetKuerzel(31002), QStringLiteral("BAA-A"));
    EXPECT_EQ(observation.GetDimNumZusatz1ById(31002), QStringLiteral("%"));
    EXPECT_TRUE(observation.GetNumZusatz1ById(31002));
    observation.setIBVersion(1);
    EXPECT_EQ(observation.GetKuerzel(31002), QString()); // not an ISYBAU 96 code
    EXPECT_EQ(observation.GetDimNumZusatz1ById(31002), QString());
    EXPECT_EQ(observation.GetDimNumZusatz1ById(101), QStringLiteral("mm"));
    observation.setIBVersion(0);
    EXPECT_EQ(observation.GetKuerzelId(QStringLiteral("BAA-A")), 0);
}

// ---- The verdict of a manhole run is written both ways ---------------------------------------------

TEST(RecordsFaults, ManholeRunVerdictIsWrittenBothWays)
{
    struct Case {
        QVariant day;
        QVariant before;
        bool after;
    };
    const Case cases[] = {
        {20, false, true},
        {20, QVariant(), true},
        {0, true, false},
        {QVariant(), QVariant(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString().toStdString() + "/" + c.before.toString().toStdString());
        RecordsProject project;
        projtest::ProjectScope::setSwitch(fqErrSchachtUTagIdFehlt, true);
        TabZustandSchacht run;
        ASSERT_TRUE(run.FindById(500));
        run.setValue(QStringLiteral("UntersuchungstagID"), c.day);
        run.setValue(QStringLiteral("DatensatzOK"), c.before);
        FehlerArray fehler;
        EXPECT_EQ(run.CheckFields(2, fieldsOf(run.Recordset(), {"VKassetteNr", "Bemerkung"}), fehler, 1), 0);
        EXPECT_EQ(fehler, (FehlerArray{0, -1}));
        EXPECT_EQ(run.Value(QStringLiteral("DatensatzOK")).toBool(), c.after);

        run.setValue(QStringLiteral("DatensatzOK"), c.before);
        FehlerArray findings;
        EXPECT_EQ(run.CheckRecord(findings, false, true, 1, 4), c.after ? 4 : 5);
        EXPECT_EQ(run.Value(QStringLiteral("DatensatzOK")).toBool(), c.after);
    }
}

// The count of a whole-table record check: 32,768 findings and more stop at 32,767 instead of
// wrapping round to a negative count (as the run check's count always did).
TEST(RecordsFaults, CheckCountSaturatesAtSixteenBits)
{
    const struct {
        int64_t count;
        int16_t expected;
    } cases[] = {
        {0, 0}, {1, 1}, {32767, 32767}, {32768, 32767}, {65536, 32767}, {100000, 32767}, {-40000, -32768},
    };
    for (const auto& c : cases)
        EXPECT_EQ(records::CheckCount16(c.count), c.expected) << c.count;
}
