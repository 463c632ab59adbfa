// The main paths of the record classes that the readers, the checker and the dialogs rely on first:
// surveys by import mode, the record check of a survey day, the update of an imported section, the
// requery after a delete, and the per-run observation snapshot.
#include "RecordsTestSupport.h"

#include "records/TabInspektion.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"

#include "core/app/AppInfo.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace rectest;

namespace {

int idOf(const ado::RecordsetPtr& rs)
{
    return basic::CLng(rs->value(QStringLiteral("Id")));
}

} // namespace

TEST(RecordsDoneWhen, SurveyByImportModeUnderAProperty)
{
    RecordsProject project;
    TabUntersuchung survey;
    survey.setParentId(1);
    const ado::RecordsetPtr rs = survey.Recordset();
    const int surveys = count(QStringLiteral("Untersuchung"));

    try {
        survey.AddNew(fqUpdate, QStringLiteral("C"));
        ADD_FAILURE() << "no error for an update of a missing survey";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), int32_t(0x80040201u));
        EXPECT_EQ(e.description(),
                  QStringLiteral("Kann Untersuchung 'C' nicht aktualisieren, da nicht vorhanden."));
        EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral(".TabUntersuchung"));
    }
    EXPECT_TRUE(rs->eof()); // where the search left it
    EXPECT_EQ(rs->recordCount(), 4);

    EXPECT_FALSE(survey.AddNew(fqNew, QStringLiteral("A")));
    EXPECT_EQ(idOf(rs), 10); // the found survey stays current
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    EXPECT_EQ(rs->recordCount(), 4);

    ASSERT_TRUE(survey.FindByName(QStringLiteral("O'Brien")));
    EXPECT_EQ(idOf(rs), 11);

    EXPECT_FALSE(survey.FindById(999));
    EXPECT_EQ(idOf(rs), 11);
    EXPECT_EQ(count(QStringLiteral("Untersuchung")), surveys);
}

TEST(RecordsDoneWhen, SurveyDayOfTomorrowWithoutPlaceAndCompany)
{
    const QString tomorrow = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    RecordsProject project(
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma, Ort) "
                       "VALUES (21, 10, '%1 00:00:00', NULL, '');")
            .arg(tomorrow));
    TabUntersuchungstag day;
    ASSERT_TRUE(day.FindById(21));
    FehlerArray findings;
    EXPECT_EQ(day.CheckRecord(findings, true, nullptr), 3);
    EXPECT_EQ(findings, (FehlerArray{fqErrUDat, fqErrOrt, fqErrFirma, 0}));
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"201:21", "200:21", "237:21"}));
    EXPECT_EQ(day.Value(QStringLiteral("DatensatzOK")).toBool(), false);
}

TEST(RecordsDoneWhen, SectionOfAnotherImportIsUpdatedWithoutItsRuns)
{
    RecordsProject project;
    ASSERT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 2);
    TabUHaltung section;
    section.setParentId(10);
    ASSERT_TRUE(section.AddNew(fqNewOrUpdate, QStringLiteral("H1"), 7, QStringLiteral("O")));
    EXPECT_EQ(basic::CLng(section.Value(QStringLiteral("Id"))), 100);
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 0);
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ZustandID IN (200, 201)")), 0);
    section.setValue(QStringLiteral("ImportID"), 7);
    section.Update();

    // Reset: all the results of the runs that went, the classes and numbers with the points, the
    // maxima and the date, so that none of them outlives the others.
    for (const char* column :
         {"HklasseA", "HKlasseM", "vorlaufigeHzahl", "endgultigeHzahl", "SummeZpunkte", "BewertDatum",
          "SchLaengeZpunkte", "SchDichteZpunkte", "GWStandZpunkte", "UntergrundZpunkte", "SchutzZoneZpunkte",
          "MediumZpunkte", "LaengenTyp", "MaxSchaden", "MaxQuantifizierung", "maxSchadenID",
          "maxQuantifizierungId"})
        EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("UHaltung"), 100, QString::fromLatin1(column))))
            << column;
    EXPECT_EQ(stored(QStringLiteral("UHaltung"), 100, QStringLiteral("ImportID")).toInt(), 7);
}

// H1 entered by hand: no import wrote it nor its run upward; its run downward came from import 5,
// and a user added an observation to it (no ImportID) and typed a remark (noted as the dialogs note
// it).
const QString kH1ByHand = QStringLiteral(
    "UPDATE UHaltung SET ImportID = NULL WHERE ID = 100;"
    "UPDATE Zustand SET ImportID = 5, Bemerkung = 'Von Hand' WHERE ID = 201;"
    "INSERT INTO Handeingabe (Tabelle, DatensatzID, Feld, Wert) VALUES ('Zustand', 201, 'Bemerkung', 'Von Hand');"
    "UPDATE Inspektion SET ImportID = 5 WHERE ID = 302;"
    "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (305, 201, 1, 7.25);");

TEST(RecordsDoneWhen, SectionEnteredByHandKeepsItsResultsAndLosesOnlyTheRunAFilePlacedInIt)
{
    RecordsProject project(kH1ByHand);
    TabUHaltung section;
    section.setParentId(10);
    ASSERT_TRUE(section.AddNew(fqNewOrUpdate, QStringLiteral("H1"), 7, QStringLiteral("U")));
    ASSERT_TRUE(section.EnteredByHand());
    // Its manual class and the results of its classification stay, and so do its runs.
    EXPECT_EQ(section.Value(QStringLiteral("HKlasseM")).toInt(), 2);
    for (const char* column : {"BewertDatum", "SchLaengeZpunkte", "LaengenTyp", "MaxSchaden",
                               "MaxQuantifizierung", "maxSchadenID", "maxQuantifizierungId"})
        EXPECT_FALSE(basic::IsNull(section.Value(QString::fromLatin1(column)))) << column;
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 2);
    EXPECT_TRUE(section.TakeDroppedRuns().empty());

    // The run the user entered is no import's: it stays.
    EXPECT_FALSE(section.ReplaceImportedRun(QStringLiteral("O"), 7));
    // The run of import 5 goes with its observations, and what the user added to it is noted.
    EXPECT_TRUE(section.ReplaceImportedRun(QStringLiteral("U"), 7));
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 1);
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("ID = 200")), 1);
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 201")), 0);
    const std::vector<records::DroppedRun> dropped = section.TakeDroppedRuns();
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0].direction, QStringLiteral("U"));
    EXPECT_EQ(dropped[0].remark, QStringLiteral("Von Hand"));
    EXPECT_EQ(dropped[0].dayDate.toDateTime().date(), QDate(2020, 5, 4));
    ASSERT_EQ(dropped[0].handAdded.size(), 1u);
    EXPECT_EQ(dropped[0].handAdded[0].station.toDouble(), 7.25);
    EXPECT_EQ(dropped[0].handAdded[0].code,
              stored(QStringLiteral("Kuerzel"), 1, QStringLiteral("Kuerzel")).toString());
    // This import's own run of that direction is never replaced by it.
    projtest::execute(QStringLiteral("UPDATE Zustand SET ImportID = 7 WHERE ID = 200"));
    EXPECT_FALSE(section.ReplaceImportedRun(QStringLiteral("O"), 7));
}

TEST(RecordsDoneWhen, ManholeEnteredByHandLosesOnlyTheRunsAFilePlacedInIt)
{
    // S1 entered by hand with its own run; import 5 placed a second run in it.
    RecordsProject project(QStringLiteral("INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID, "
                                          "ImportID) VALUES (502, 400, 20, 5);"));
    TabUSchacht manhole;
    manhole.setParentId(10);
    ASSERT_TRUE(manhole.AddNew(fqNewOrUpdate, QStringLiteral("S1"), 7));
    EXPECT_TRUE(manhole.EnteredByHand());
    EXPECT_TRUE(manhole.ImportedRunsReplaced());
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("USchachtID = 400")), 1);
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("ID = 500")), 1);
    // Nothing of the user's was in the run that went.
    EXPECT_TRUE(manhole.TakeDroppedRuns().empty());
    // Found again: nothing more goes.
    ASSERT_TRUE(manhole.AddNew(fqNewOrUpdate, QStringLiteral("S1"), 8));
    EXPECT_FALSE(manhole.ImportedRunsReplaced());
    EXPECT_EQ(count(QStringLiteral("Zustand_Schacht"), QStringLiteral("USchachtID = 400")), 1);
}

TEST(RecordsDoneWhen, EggProfileWithoutWidthIsCompleted)
{
    for (const bool switchOn : {true, false}) {
        SCOPED_TRACE(switchOn ? "259 on" : "259 off");
        RecordsProject project;
        projtest::ProjectScope::setSwitch(fqErrProfilbreite, switchOn);
        TabUHaltung section;
        ASSERT_TRUE(section.FindById(100));
        section.setValue(QStringLiteral("ProfilartID"), 2);
        section.setValue(QStringLiteral("Profilhoehe"), 300);
        section.setValue(QStringLiteral("Profilbreite"), QVariant());
        FehlerArray findings;
        section.CheckRecord(findings, false, nullptr, 1);
        EXPECT_EQ(findings[7], switchOn ? fqErrProfilbreite : 0); // the height and width rule
        EXPECT_EQ(findings[10], 0);                               // the completed width fits the egg
        EXPECT_DOUBLE_EQ(basic::CDbl(section.Value(QStringLiteral("Profilbreite"))), 200.0);
    }
}

TEST(RecordsDoneWhen, DeletingASurveyRequeriesTheRecordsetsBelowInOrder)
{
    RecordsProject project;
    DialogsScope scope;
    const QStringList below = {"rsUntersuchungstag", "rsUHaltung",   "rsUSchacht",         "rsZustand",
                               "rsZustandSchacht",   "rsInspektion", "rsInspektionSchacht"};
    scope.dialogs().watch(below + QStringList{"rsUntersuchung", "rsLiegenschaft"});
    TabUntersuchung survey;
    ASSERT_TRUE(survey.Delete(11));
    QStringList expected = {"DetachAllRecordsets"};
    for (const QString& name : below)
        expected.append(QStringLiteral("requery ") + name);
    expected += QStringList{"AttachAllRecordsets", "RebindChildControls(1)"};
    EXPECT_EQ(scope.dialogs().log, expected);
    EXPECT_EQ(count(QStringLiteral("Untersuchung"), QStringLiteral("ID = 11")), 0);
}

TEST(RecordsDoneWhen, DeletingTheOnlyRunOfASectionRemovesTheSection)
{
    RecordsProject project;
    TabZustand run;
    const QVariant filter = run.Recordset()->filter();
    ASSERT_TRUE(run.Delete(202, true));
    EXPECT_EQ(count(QStringLiteral("UHaltung"), QStringLiteral("ID = 101")), 0);
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("ID = 202")), 0);
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 202")), 0);
    EXPECT_EQ(run.Recordset()->filter(), filter); // the filter the run recordset had
    // The other section and its runs stay.
    EXPECT_EQ(count(QStringLiteral("UHaltung"), QStringLiteral("ID = 100")), 1);
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), 2);
}

TEST(RecordsDoneWhen, ObservationSnapshotIsReadOncePerRunAndAfterEveryChange)
{
    RecordsProject project;
    TabInspektion checker;
    ASSERT_TRUE(checker.FindById(300));
    checker.OpenInspektionenByZustand();
    EXPECT_EQ(checker.SnapshotReads(), 1);
    EXPECT_EQ(checker.Inspektionen()->recordCount(), 2);

    // Moving inside the run reads nothing.
    ASSERT_TRUE(checker.FindById(301));
    checker.OpenInspektionenByZustand();
    EXPECT_EQ(checker.SnapshotReads(), 1);

    // Another instance changes an observation of the run: the snapshot is read anew.
    {
        TabInspektion editor;
        ASSERT_TRUE(editor.FindById(300));
        editor.setValue(QStringLiteral("Bemerkung"), QStringLiteral("geändert"));
        ASSERT_TRUE(editor.Update());
    }
    ASSERT_TRUE(checker.FindById(301));
    checker.OpenInspektionenByZustand();
    EXPECT_EQ(checker.SnapshotReads(), 2);
    const ado::RecordsetPtr snapshot = checker.Inspektionen();
    snapshot->moveFirst();
    snapshot->find(QStringLiteral("ID = 300"));
    ASSERT_FALSE(snapshot->eof());
    EXPECT_EQ(snapshot->value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("geändert"));

    // And once more only when another run is current.
    checker.OpenInspektionenByZustand();
    EXPECT_EQ(checker.SnapshotReads(), 2);
    ASSERT_TRUE(checker.FindById(302));
    checker.OpenInspektionenByZustand();
    EXPECT_EQ(checker.SnapshotReads(), 3);
    EXPECT_EQ(checker.Inspektionen()->recordCount(), 1);
}
