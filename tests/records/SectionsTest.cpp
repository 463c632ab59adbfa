// Sections, their record checks, their inspection runs and the observations of a run.
#include "RecordsTestSupport.h"

#include "records/InspektionRules.h"
#include "records/TabAuswahl.h"
#include "records/TabInspektion.h"
#include "records/TabUHaltung.h"
#include "records/TabZustand.h"
#include "records/TabZustandSchacht.h"

#include "core/app/AppInfo.h"
#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "errors/EinstellungenPruefung.h"
#include "errors/FqFehlercode.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "controls/FqBoolSmiley.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace rectest;

namespace {

using Columns = QList<std::pair<const char*, QVariant>>;

// Sets the columns on the current row in list order and does not call Update. The edit stays
// pending, so a check that follows sees it and the caller decides whether to save or cancel it.
void write(const ado::RecordsetPtr& rs, const Columns& columns)
{
    for (const auto& [column, value] : columns)
        rs->setValue(QString::fromLatin1(column), value);
}

// Switches the checks of these numbers on (those with a switch).
void switchOn(std::initializer_list<int> numbers)
{
    for (int n : numbers)
        projtest::ProjectScope::setSwitch(n, true);
}

} // namespace

// ---- Sections ------------------------------------------------------------------------------------

TEST(RecordsSections, AddNewByImportModeWithDirectionAndImportId)
{
    // One call of AddNew with the state expected after it. runsH1 and runsH2 are the numbers of
    // Zustand rows left for sections 100 and 101, which show whether the call removed inspection
    // runs.
    struct Case {
        int32_t iTyp;
        const char* name;
        int32_t import;
        const char* richtung;
        bool result;
        int current; // the section current afterwards; 0: a new row
        int runsH1;
        int runsH2;
    };
    // With fqNew an existing section gives false unless a direction is passed that it has no run
    // for: H1 with O is refused, H2 with U is accepted. The replacing modes return true for an
    // existing section. Of all the rows only the update of H1 under import 6 costs it its runs,
    // from 2 down to 0; the same section under import 5 keeps both.
    const Case cases[] = {
        {fqNew, "H1", 5, "", false, 100, 2, 1},
        {fqNew, "H1", 5, "O", false, 100, 2, 1},
        {fqNew, "H2", 5, "U", true, 101, 2, 1},
        {fqNew, "H9", 5, "", true, 0, 2, 1},
        {fqNewOrUpdate, "H1", 5, "O", true, 100, 2, 1},
        {fqNewOrUpdate, "H2", 0, "", true, 101, 2, 1}, // Null import id and import 0
        {fqNewOrUpdate, "H2", 3, "", true, 101, 2, 1}, // Null import id: no import wrote it, its runs stay
        {fqUpdate, "H2", 3, "", true, 101, 2, 1},      // in both modes that replace
        {fqUpdate, "H1", 6, "", true, 100, 0, 1},
        {9, "H9", 5, "", true, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 '%4'")
                         .arg(c.iTyp)
                         .arg(QLatin1String(c.name))
                         .arg(c.import)
                         .arg(QLatin1String(c.richtung))
                         .toStdString());
        // Each case opens its own project, because a case may delete runs or leave results reset,
        // and the next one must start from the fixture again.
        RecordsProject project;
        TabUHaltung section;
        section.setParentId(10);
        // Read before AddNew, because a new row is expected to carry the id that was next at this
        // moment.
        const int32_t next = TabellenID::instance().entry(3).NextId;
        EXPECT_EQ(
            section.AddNew(c.iTyp, QString::fromLatin1(c.name), c.import, QString::fromLatin1(c.richtung)),
            c.result);
        EXPECT_EQ(currentId(section.Recordset()), c.current ? c.current : next);
        // For a missing section AddNew only starts the row: it is in add mode and even the name is
        // still Null, so filling it is left to the caller. The pending row is dropped before the
        // counts are taken.
        if (c.current == 0) {
            EXPECT_EQ(section.Recordset()->editMode(), ado::adEditAdd);
            EXPECT_TRUE(basic::IsNull(section.Value(QStringLiteral("Name"))));
            section.Recordset()->cancelUpdate();
        }
        EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 100")), c.runsH1);
        EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("UHaltungID = 101")), c.runsH2);
        if (c.current == 100) { // all the results are reset unless fqNew only positions
            EXPECT_EQ(basic::IsNull(section.Value(QStringLiteral("HKlasseM"))), c.iTyp != fqNew);
            EXPECT_EQ(basic::IsNull(section.Value(QStringLiteral("BewertDatum"))), c.iTyp != fqNew);
            EXPECT_EQ(basic::IsNull(section.Value(QStringLiteral("HklasseA"))), c.iTyp != fqNew);
            if (c.iTyp == fqNew) {
                EXPECT_EQ(section.Value(QStringLiteral("HklasseA")).toInt(), 3);
            }
        }
    }
    RecordsProject project;
    TabUHaltung section;
    section.setParentId(10);
    // ADD_FAILURE records the failure without throwing, so the count after the block is still
    // checked. Only a ComError is caught here; another exception type would fail the test by
    // itself.
    try {
        section.AddNew(fqUpdate, QStringLiteral("H9"), 5, QString());
        ADD_FAILURE() << "no error for an update of a missing section";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), kErrNichtVorhanden);
        EXPECT_EQ(e.source(), app::ProductName() + QStringLiteral(".TabUHaltung"));
        EXPECT_EQ(e.description(),
                  QStringLiteral("Kann Haltung 'H9' nicht aktualisieren, da nicht vorhanden."));
    }
    // The refused update must not leave a new section behind.
    EXPECT_EQ(count(QStringLiteral("UHaltung")), 5);
}

// Resetting a section has to reach the observations of its own runs and no others, whatever filter
// the observation recordset has at that time.
TEST(RecordsSections, SetBewertungNullResetsTheSectionAndItsObservations)
{
    // Results are set on two observations of H1 (300 and 302) and on one of H2 (303), so the test
    // can tell a reset limited to the section from one that clears everything.
    RecordsProject project(
        QStringLiteral("UPDATE Inspektion SET Schadensklasse = 3, SZDeManu = 1, SKSvManu = 2 "
                       "WHERE ID IN (300, 302, 303);"));
    TabUHaltung section;
    TabInspektion observations;
    // This filter hides 300 and 302, the very rows to be reset. They must be cleared all the same,
    // and the filter has to be back afterwards.
    observations.Recordset()->setFilter(QStringLiteral("ZustandID=202"));
    ASSERT_TRUE(section.FindById(100));
    section.SetBewertungNull(true, false, true, false);
    // The section's own columns are read from the database below, so its row has to be saved
    // first.
    section.Update();
    for (const char* column : {"HklasseA", "HKlasseM", "vorlaufigeHzahl", "endgultigeHzahl", "SummeZpunkte",
                               "BewertDatum", "maxQuantifizierungId"})
        EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("UHaltung"), 100, QString::fromLatin1(column))))
            << column;
    // The observations of both runs of H1: automatic results, "e" and "v" values (bAutoBew).
    observations.Recordset()->moveFirst(); // saves the last one reset
    for (int id : {300, 302}) {
        EXPECT_TRUE(
            basic::IsNull(stored(QStringLiteral("Inspektion"), id, QStringLiteral("Schadensklasse"))));
        EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion"), id, QStringLiteral("SZDeManu"))));
        EXPECT_TRUE(basic::IsNull(stored(QStringLiteral("Inspektion"), id, QStringLiteral("SKSvManu"))));
    }
    EXPECT_EQ(stored(QStringLiteral("Inspektion"), 303, QStringLiteral("Schadensklasse")).toInt(), 3); // H2's
    EXPECT_EQ(observations.Recordset()->filter().toString(), QStringLiteral("ZustandID=202"));
}

TEST(RecordsSections, ObservationResultsResetByGroup)
{
    // The three flags are the arguments of SetBewertungNull in their order; the other three say
    // which group of columns must be Null afterwards.
    struct Case {
        bool keep, autoBew, loeschen;
        bool automatic, e, v; // whether each group is cleared
    };
    // The rows follow one pattern. The e group is cleared in each of them. The automatic group
    // goes when autoBew or loeschen is set. The v group goes with loeschen, or with autoBew when
    // keep is not set: true, true, false keeps it, while false, true, false clears it. In the
    // fourth row loeschen wins over keep.
    const Case cases[] = {
        {false, false, false, false, true, false}, {true, true, false, true, true, false},
        {false, true, false, true, true, true},    {true, false, true, true, true, true},
        {true, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.keep).arg(c.autoBew).arg(c.loeschen).toStdString());
        // All six columns examined below get a value first, so a Null found later can only come
        // from the reset.
        RecordsProject project(
            QStringLiteral("UPDATE Inspektion SET Schadensklasse = 3, SKBeAuto = 2, SZDeManu = 1, "
                           "SKBeManu = 1, SKSvManu = 2, SKBvManu = 2 WHERE ID = 300;"));
        TabInspektion observation;
        ASSERT_TRUE(observation.FindById(300));
        observation.SetBewertungNull(c.keep, c.autoBew, c.loeschen);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("Schadensklasse"))), c.automatic);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("SKBeAuto"))), c.automatic);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("SZDeManu"))), c.e);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("SKBeManu"))), c.e);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("SKSvManu"))), c.v);
        EXPECT_EQ(basic::IsNull(observation.Value(QStringLiteral("SKBvManu"))), c.v);
        // The reset is only pending on the row, since this test looks at the record and not at the
        // database; it is discarded here.
        observation.Recordset()->cancelUpdate();
    }
}

// Both lookups take text that ends up in a search, so each is also tried with a value containing
// quotes. Such a value has to be compared as plain text: read as part of the condition, its OR
// clause would hold for every row and the answer would be true.
TEST(RecordsSections, DirectionsAndTheSectionOfAManhole)
{
    RecordsProject project;
    TabUHaltung section;
    ASSERT_TRUE(section.FindById(100));
    EXPECT_TRUE(section.URichtungExists(QStringLiteral("O")));
    EXPECT_TRUE(section.URichtungExists(QStringLiteral("U")));
    EXPECT_FALSE(section.URichtungExists(QStringLiteral("X")));
    EXPECT_FALSE(section.URichtungExists(QStringLiteral("O' OR 'x'='x")));

    // The parent id limits the search to the sections of survey 10, which include H1 and H2.
    section.setParentId(10);
    // S2 ends H1 and begins H2: the section it begins wins, though H1 comes first.
    EXPECT_TRUE(section.GetEinflussgroessenForSchacht(QStringLiteral("S2")));
    EXPECT_EQ(currentId(section.Recordset()), 101);
    // No section of this survey begins at S3, so the one that ends there, H2, is taken instead.
    EXPECT_TRUE(section.GetEinflussgroessenForSchacht(QStringLiteral("S3")));
    EXPECT_EQ(currentId(section.Recordset()), 101);
    EXPECT_FALSE(section.GetEinflussgroessenForSchacht(QStringLiteral("S9")));
    EXPECT_FALSE(section.GetEinflussgroessenForSchacht(QStringLiteral("S1' OR 'a'='a")));
    section.setParentId(12);
    EXPECT_FALSE(section.GetEinflussgroessenForSchacht(QStringLiteral("S1"))); // another survey's
    section.setParentId(99);
    EXPECT_FALSE(section.GetEinflussgroessenForSchacht(QStringLiteral("S1")));
}

// ---- Section record checks -------------------------------------------------------------------------

TEST(RecordsSections, RecordRules)
{
    // One edit of section 100, the entry of the findings array its rule writes to, and the finding
    // expected there, with 0 for none.
    struct Case {
        const char* what;
        int32_t version;
        Columns columns;
        int entry; // under versions 1 and 2; one less under 3 from entry 2 on
        int16_t expected;
    };
    const QString eleven = QStringLiteral("ABCDEFGHIJK");
    // Ten characters, the last outside the Basic Multilingual Plane (two UTF-16 units).
    const QString tenWithPair = QStringLiteral("ABCDEFGHI") + QString::fromUcs4(U"\U0001F6B0");
    // Lengths count characters, not UTF-16 units: nine letters and a pair are 11 units but 10
    // characters and pass, and one more letter makes 11 and fails. The name limit does not hold
    // under version 3 or for AnlagenTyp 2, and a node type lifts the limit for the manhole at that
    // end. The profile rows compare height with width: an egg of 300 needs a width near 200, a
    // circle equal sides, and a mouth 1000 wide passes at a height of 830 but not at 829.
    const Case cases[] = {
        {"name of 10", 1, {{"Name", QStringLiteral("ABCDEFGHIJ")}}, 4, 0},
        {"name of 11", 1, {{"Name", eleven}}, 4, fqErrHaltNameLength},
        {"name of 10 ending on a pair", 2, {{"Name", tenWithPair}}, 4, 0},
        {"name of 11 ending on a pair", 2, {{"Name", QLatin1Char('A') + tenWithPair}}, 4, fqErrHaltNameLength},
        {"line of 11", 1, {{"Name", eleven}, {"AnlagenTyp", 2}}, 4, 0},
        {"name of 11, 2006", 3, {{"Name", eleven}}, 4, 0},
        {"blank name", 1, {{"Name", QStringLiteral("   ")}}, 4, fqErrHaltungsName},
        {"upper manhole of 11", 2, {{"SchachtOben", eleven}}, 5, fqErrZulKnotLength},
        {"upper manhole of 10 ending on a pair", 2, {{"SchachtOben", tenWithPair}}, 5, 0},
        {"upper manhole of 11 at a node", 2, {{"SchachtOben", eleven}, {"KnotenZulaufTypId", 1}}, 5, 0},
        {"no upper manhole", 3, {{"SchachtOben", QString()}}, 5, fqErrSchOben},
        {"lower manhole of 11", 2, {{"SchachtUnten", eleven}}, 6, fqErrAblKnotLength},
        {"lower manhole of 10 ending on a pair", 2, {{"SchachtUnten", tenWithPair}}, 6, 0},
        {"lower manhole of 11 at a node", 2, {{"SchachtUnten", eleven}, {"KnotenAblaufTypId", 4}}, 6, 0},
        {"class 0", 1, {{"HKlasseM", 0}}, 3, fqErrHKlasseMUnzulaessig},
        {"class 0, 2006", 3, {{"HKlasseM", 0}}, 3, 0},
        {"class 6, 2006", 3, {{"HKlasseM", 6}}, 3, fqErrHKlasseMUnzulaessig},
        {"no class", 2, {{"HKlasseM", QVariant()}}, 3, 0},
        {"profile kind 0", 1, {{"ProfilartID", 0}}, 8, fqErrProfilartID},
        {"unknown material", 1, {{"MaterialID", 999}}, 9, fqErrMaterialFehlt},
        {"no length", 1, {{"Laenge", QVariant()}}, 1, fqErrLaengeNicht},
        {"egg 300 x 200", 1, {{"ProfilartID", 2}, {"Profilbreite", 200}}, 10, 0},
        {"egg 300 x 210", 1, {{"ProfilartID", 2}, {"Profilbreite", 210}}, 10, fqErrFalscheProfilAusmEi},
        {"circle 300 x 310", 1, {{"Profilbreite", 310}}, 10, fqErrFalscheProfilAusmKreis},
        {"mouth 1000 x 830", 1, {{"ProfilartID", 3}, {"Profilbreite", 1000}, {"Profilhoehe", 830}}, 10, 0},
        {"mouth 1000 x 829",
         1,
         {{"ProfilartID", 3}, {"Profilbreite", 1000}, {"Profilhoehe", 829}},
         10,
         fqErrFalscheProfilAusmMaul},
        {"mouth without height",
         1,
         {{"ProfilartID", 3}, {"Profilbreite", 1000}, {"Profilhoehe", QVariant()}},
         7,
         fqErrProfilhoehe},
        {"circle without width", 1, {{"Profilbreite", QVariant()}}, 7, 0},
        {"equal manholes", 1, {{"SchachtUnten", QStringLiteral("S1")}}, 11, fqErrObenGlUnten},
        {"no manholes", 1, {{"SchachtOben", QVariant()}, {"SchachtUnten", QVariant()}}, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsProject project;
        // These checks can be switched off in the settings. They are switched on here so that an
        // expected finding does not depend on the fixture's choice.
        switchOn({fqErrObenGlUnten, fqErrFalscheProfilAusmEi, fqErrFalscheProfilAusmKreis,
                  fqErrFalscheProfilAusmMaul, fqErrProfilhoehe, fqErrProfilbreite, fqErrProfilartID,
                  fqErrMaterialFehlt, fqErrLaengeNicht, fqErrHKlasseMUnzulaessig});
        TabUHaltung section;
        ASSERT_TRUE(section.FindById(100));
        write(section.Recordset(), c.columns);
        FehlerArray findings;
        section.CheckRecord(findings, false, nullptr, c.version);
        // Each rule has a fixed entry, so the array has 14 entries under every version, with or
        // without findings. The size is asserted because the lines below index into it.
        ASSERT_EQ(findings.size(), 14);
        // Version 3 has no entry for the length, which is entry 1 otherwise, so the later ones
        // move down by one. The upper manhole, entry 5, is found at 4, while entry 0 stays where
        // it is.
        const int entry = c.version == 3 && c.entry >= 2 ? c.entry - 1 : c.entry;
        EXPECT_EQ(findings[entry], c.expected);
        EXPECT_EQ(findings[0], 0);
        // The same entry under both numberings: 12 becomes 11 in version 3.
        EXPECT_EQ(findings[c.version == 3 ? 11 : 12], 0);
        // A missing length is no finding under version 3, whatever the other columns hold.
        if (c.version == 3) {
            EXPECT_FALSE(findings.contains(fqErrLaengeNicht));
        }
    }
}

// CheckProfilhoehe fills in the missing one of height and width from the other, using the fixed
// proportions of the profile kind.
TEST(RecordsSections, CompletionOfTheProfile)
{
    struct Case {
        int kind;
        QVariant hoehe, breite;
        double hoeheAfter, breiteAfter;
    };
    // Kind 1 copies the height, 300 to 300. Kind 2 has a height to width ratio of 3 to 2, so 300
    // gives 200 and, the other way round, 200 gives 300. Kind 3 takes 0.83 of the width, 1000 to
    // 830.
    const Case cases[] = {
        {1, 300, QVariant(), 300, 300},
        {2, 300, QVariant(), 300, 200},
        {3, QVariant(), 1000, 830, 1000},
        {2, QVariant(), 200, 300, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RecordsProject project;
        TabUHaltung section;
        ASSERT_TRUE(section.FindById(100));
        write(section.Recordset(),
              {{"ProfilartID", c.kind}, {"Profilhoehe", c.hoehe}, {"Profilbreite", c.breite}});
        section.CheckProfilhoehe();
        // The completed values come out of a floating point calculation, hence the small
        // tolerance; the side that was given must be unchanged.
        EXPECT_NEAR(basic::CDbl(section.Value(QStringLiteral("Profilhoehe"))), c.hoeheAfter, 1e-9);
        EXPECT_NEAR(basic::CDbl(section.Value(QStringLiteral("Profilbreite"))), c.breiteAfter, 1e-9);
    }
    // A kind without a fixed shape is not completed.
    RecordsProject project;
    TabUHaltung section;
    ASSERT_TRUE(section.FindById(100));
    write(section.Recordset(), {{"ProfilartID", 4}, {"Profilbreite", QVariant()}});
    section.CheckProfilhoehe();
    EXPECT_TRUE(basic::IsNull(section.Value(QStringLiteral("Profilbreite"))));
}

// Follows the findings of one row through the return value, the log, the DatensatzOK verdict and
// the smiley, and then checks a whole filtered table.
TEST(RecordsSections, CountLogAndFieldChecks)
{
    RecordsProject project;
    switchOn({fqErrLaengeNicht});
    // Kept off so that this check cannot add to the three findings expected below.
    projtest::ProjectScope::setSwitch(fqErrBezeichn, false);
    TabUHaltung section;
    ASSERT_TRUE(section.FindById(100));
    // Three columns are emptied, and each one causes exactly one finding.
    write(section.Recordset(), {{"Name", QVariant()}, {"SchachtOben", QString()}, {"Laenge", QVariant()}});
    FehlerArray findings;
    EXPECT_EQ(section.CheckRecord(findings, true, nullptr, 1), 3);
    // An entry of the log is the number of the finding, a colon and the id of the record, here
    // section 100. The comparison also fixes the order in which they are written.
    EXPECT_EQ(projtest::fehlerLog(), (QStringList{"257:100", "248:100", "206:100"}));
    EXPECT_FALSE(section.Value(QStringLiteral("DatensatzOK")).toBool());

    controls::FqBoolSmiley smiley;
    FehlerArray fehler;
    // A changed field without a check of its own gives -1 in the first entry and counts as no
    // finding. The return value therefore covers the changed field alone, while the smiley shows
    // more than that.
    EXPECT_EQ(section.CheckFields(1, fieldsOf(section.Recordset(), {"Strasse"}), fehler, &smiley, 1), 0);
    EXPECT_EQ(fehler, (FehlerArray{-1, 0, 0}));
    EXPECT_FALSE(smiley.Value()); // the verdict of the whole row
    EXPECT_EQ(section.CheckFields(1, fieldsOf(section.Recordset(), {"Name"}), fehler, &smiley, 1), 1);
    EXPECT_EQ(fehler, (FehlerArray{fqErrHaltungsName, 0, 0}));
    // The emptied columns must not reach the database. ADO saves a pending edit when the recordset
    // moves to another row, so it is cancelled before the filter changes.
    section.Recordset()->cancelUpdate();

    // The table check starts at the first row of the filter.
    section.setParentId(12);
    // The log already holds the three entries from above, so only its growth shows that the table
    // check has logged something.
    const int before = projtest::fehlerLog().size();
    EXPECT_GT(section.checkTabelle(3), 0);
    EXPECT_GT(projtest::fehlerLog().size(), before);
    for (int id : {102, 103}) {
        const QVariant verdict = stored(QStringLiteral("UHaltung"), id, QStringLiteral("DatensatzOK"));
        // A Null verdict would mean that the row was never checked. It has to be ruled out
        // separately, because toBool also gives false for Null.
        EXPECT_FALSE(basic::IsNull(verdict));
        EXPECT_FALSE(verdict.toBool());
    }
    // No section belongs to this parent, so the table check has nothing to visit and reports 0.
    section.setParentId(99);
    EXPECT_EQ(section.checkTabelle(3), 0);
}

// ---- Section inspection runs -----------------------------------------------------------------------

TEST(RecordsRuns, RunRules)
{
    // Edits of run 200 with the complete findings array expected. Its entries are the tape number,
    // the direction, the length, the survey day and a fifth one that stays 0 here.
    struct Case {
        const char* what;
        int32_t version;
        Columns columns;
        FehlerArray findings;
    };
    // The tape number may have three characters under versions 1 and 2 and is not limited under 3,
    // but an empty one is a finding even there. Two digits and a pair are four UTF-16 units but
    // three characters, so they pass. A direction in lower case is refused. A length of 0 is valid
    // and only a missing one is reported, while for the survey day 0 already counts as missing.
    const Case cases[] = {
        {"valid", 1, {}, {0, 0, 0, 0, 0}},
        {"tape of 4, ISYBAU 96", 1, {{"VKassetteNr", QStringLiteral("1234")}}, {fqErrVKNrLength, 0, 0, 0, 0}},
        {"tape of 4, ISYBAU 2001",
         2,
         {{"VKassetteNr", QStringLiteral("1234")}},
         {fqErrVKNrLength, 0, 0, 0, 0}},
        {"tape of 4, ISYBAU 2006", 3, {{"VKassetteNr", QStringLiteral("1234")}}, {0, 0, 0, 0, 0}},
        {"tape of 3", 1, {{"VKassetteNr", QStringLiteral("123")}}, {0, 0, 0, 0, 0}},
        {"tape of 3 ending on a pair",
         1,
         {{"VKassetteNr", QString(QStringLiteral("12") + QString::fromUcs4(U"\U0001F6B0"))}},
         {0, 0, 0, 0, 0}},
        {"no tape", 3, {{"VKassetteNr", QString()}}, {fqErrVKNr, 0, 0, 0, 0}},
        {"lower-case direction", 1, {{"InspRichtung", QStringLiteral("o")}}, {0, fqErrInRiZul, 0, 0, 0}},
        {"no direction", 1, {{"InspRichtung", QVariant()}}, {0, fqErrInRiZul, 0, 0, 0}},
        {"length 0", 1, {{"UnterLaenge", 0}}, {0, 0, 0, 0, 0}},
        {"no length", 1, {{"UnterLaenge", QVariant()}}, {0, 0, fqErrUnterLaenge, 0, 0}},
        {"survey day 0", 1, {{"UntersuchungstagID", 0}}, {0, 0, 0, fqErrHaltungUTagIdFehlt, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordsProject project;
        switchOn({fqErrVKNr, fqErrHaltungUTagIdFehlt});
        TabZustand run;
        ASSERT_TRUE(run.FindById(200));
        write(run.Recordset(), c.columns);
        FehlerArray findings;
        run.CheckRecord(findings, true, nullptr, c.version);
        EXPECT_EQ(findings, c.findings);
        // The expected log is derived from the findings: entries of 0 are not logged, and a
        // direction finding is logged under fqErrInRiVorh although the array holds fqErrInRiZul.
        QStringList logged;
        for (int16_t f : c.findings) {
            if (f > 0)
                logged.append(QStringLiteral("%1:200").arg(f == fqErrInRiZul ? int(fqErrInRiVorh) : int(f)));
        }
        EXPECT_EQ(projtest::fehlerLog(), logged);
    }
}

// One switch governs both tape findings: with fqErrVKNr off, neither an empty number nor one of
// five characters, too long under version 1, is reported.
TEST(RecordsRuns, TapeSwitchOffReportsNeither)
{
    RecordsProject project;
    // A check without a switch cannot be turned off, so there would be nothing to test.
    if (!GlobalVars::instance().mEinstellungen->Prufeinstellungen()->HasSwitch(fqErrVKNr))
        GTEST_SKIP() << "202 is always active in this catalogue";
    projtest::ProjectScope::setSwitch(fqErrVKNr, false);
    TabZustand run;
    ASSERT_TRUE(run.FindById(200));
    FehlerArray findings;
    for (const QVariant& tape : {QVariant(QString()), QVariant(QStringLiteral("12345"))}) {
        run.setValue(QStringLiteral("VKassetteNr"), tape);
        run.CheckRecord(findings, false, nullptr, 1);
        EXPECT_EQ(findings[0], 0);
    }
}

// A check needs a current row. Behind the last one it goes back to the first, and without any row
// it returns no findings instead of failing.
TEST(RecordsRuns, CheckRecordAtTheEndAndOnAnEmptyRecordset)
{
    RecordsProject project;
    TabZustand run;
    run.setParentId(100);
    run.Recordset()->moveLast();
    run.Recordset()->moveNext();
    FehlerArray findings;
    EXPECT_EQ(run.CheckRecord(findings, false, nullptr, 1), 0);
    EXPECT_EQ(currentId(run.Recordset()), 200); // the first row was checked
    EXPECT_TRUE(run.Value(QStringLiteral("DatensatzOK")).toBool());
    // The check has written its verdict into the row; this pending change is discarded before the
    // parent changes.
    run.Recordset()->cancelUpdate();

    run.setParentId(99);
    EXPECT_EQ(run.CheckRecord(findings, false, nullptr, 1), 0);
    // The array gets its full size even when no row was checked, so callers may index it without
    // asking first.
    EXPECT_EQ(findings.size(), 5);
    EXPECT_EQ(run.checkTabelle(1), 0);
    // The two calls on the empty recordset show one message box between them.
    EXPECT_EQ(project.boxes().prompts(), QStringList{QStringLiteral("Nothing to do!")});
}

TEST(RecordsRuns, FieldChecks)
{
    RecordsProject project;
    TabZustand run;
    ASSERT_TRUE(run.FindById(200));
    // The direction is made invalid and stays so for both calls below; only the field named as
    // changed differs.
    run.setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
    controls::FqBoolSmiley smiley;
    // Set to true beforehand, so that a false afterwards must come from the field check.
    smiley.setValue(true);
    FehlerArray fehler;
    // The false argument leaves out the check of the run's observations, which needs an installed
    // rule set; this test has none.
    EXPECT_EQ(run.CheckFields(1, fieldsOf(run.Recordset(), {"VKassetteNr"}), fehler, &smiley, false, 1), 1);
    EXPECT_EQ(fehler, FehlerArray{fqErrInRiZul});
    EXPECT_FALSE(smiley.Value());

    smiley.setValue(true);
    EXPECT_EQ(run.CheckFields(1, fieldsOf(run.Recordset(), {"Bemerkung"}), fehler, &smiley, false, 1), 0);
    EXPECT_EQ(fehler, FehlerArray{-1});
    EXPECT_FALSE(smiley.Value()); // the record check found the direction
    // Field checks report through the array and the smiley only and write nothing to the log.
    EXPECT_TRUE(projtest::fehlerLog().isEmpty());
    run.Recordset()->cancelUpdate();
}

TEST(RecordsRuns, DirectionPresentLeavesTheFilter)
{
    RecordsProject project;
    TabZustand run;
    // When the run is found it also becomes the current row, here 201.
    EXPECT_TRUE(run.IstInspRichtungVorhanden(100, QStringLiteral("U")));
    EXPECT_EQ(currentId(run.Recordset()), 201);
    EXPECT_FALSE(run.IstInspRichtungVorhanden(101, QStringLiteral("U")));
    EXPECT_FALSE(run.IstInspRichtungVorhanden(101, QStringLiteral("O' OR 'a'='a")));
    // From here on the recordset is restricted to section 101. The search may look beyond that
    // filter but has to leave it in place.
    run.setParentId(101);
    EXPECT_TRUE(run.IstInspRichtungVorhanden(101, QStringLiteral("O")));
    EXPECT_EQ(run.Recordset()->filter().toString(), QStringLiteral("UHaltungID=101"));
    // A run outside the filter is there, though it cannot become current.
    EXPECT_TRUE(run.IstInspRichtungVorhanden(100, QStringLiteral("O")));
    EXPECT_EQ(run.Recordset()->filter().toString(), QStringLiteral("UHaltungID=101"));
}

// Walks through the cases in which deleting a run must not take the section with it, then adds a
// run to see that the recordset is still usable.
TEST(RecordsRuns, DeleteOneOfTwoRunsKeepsTheSection)
{
    RecordsProject project;
    DialogsScope scope;
    TabZustand run;
    // An unknown id is refused before any dialog is told, so the log stays empty.
    EXPECT_FALSE(run.Delete(999, true));
    EXPECT_TRUE(scope.dialogs().log.isEmpty());
    // The second argument asks for the section to go as well. Run 201 still belongs to it, so only
    // run 200 and its observations are deleted.
    ASSERT_TRUE(run.Delete(200, true));
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("ID = 200")), 0);
    EXPECT_EQ(count(QStringLiteral("Inspektion"), QStringLiteral("ZustandID = 200")), 0);
    EXPECT_EQ(count(QStringLiteral("UHaltung"), QStringLiteral("ID = 100")), 1);
    // The dialogs of this kind are detached before the recordset changes and are attached and
    // bound again after it, in this order.
    EXPECT_EQ(scope.dialogs().log,
              (QStringList{"DetachRecordset(3)", "AttachRecordset(3)", "RebindControls(3)"}));
    ASSERT_TRUE(run.Delete(201, false)); // the last run without the section
    EXPECT_EQ(count(QStringLiteral("UHaltung"), QStringLiteral("ID = 100")), 1);

    // The section of a run outside the section recordset's filter is not deleted, nor is the run.
    TabUHaltung sections;
    // Section 101, which owns run 202, lies in another survey and is hidden by this filter.
    // Deleting is all or nothing here.
    sections.setParentId(12);
    EXPECT_FALSE(run.Delete(202, true));
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("ID = 202")), 1);

    // The id is noted before AddNew, which is expected to use it. The row is in the database only
    // after Update, and it needs its section id by then.
    const int32_t next = TabellenID::instance().entry(4).NextId;
    run.AddNew();
    EXPECT_EQ(currentId(run.Recordset()), next);
    run.setValue(QStringLiteral("UHaltungID"), 101);
    run.Update();
    EXPECT_EQ(count(QStringLiteral("Zustand"), QStringLiteral("ID = %1").arg(next)), 1);
}

// A second run of the parent that is in the file but not in the run recordset (written after the
// recordset was read) keeps the parent: only the run asked for goes; the unseen run and its
// observations stay.
TEST(RecordsRuns, DeleteWithTheParentCountsTheParentsRunsInTheFile)
{
    // The same situation for a section run and a manhole run, with the tables named so that one
    // loop can check both.
    struct Case {
        const char* name;
        const char* unseenSql;
        std::function<bool()> deleteRun;
        const char* parentTable;
        int parentId;
        const char* runTable;
        int deletedRun;
        int unseenRun;
        const char* observationTable;
        int unseenObservation;
    };
    // Run 202 is the only run of section 101 that the recordset knows, and 203 is the unseen one;
    // for manhole 401 they are 501 and 503. The record object is created inside the lambda, so it
    // comes into being only after the project of its iteration is open.
    const Case cases[] = {
        {"section run",
         "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung) VALUES (203, 101, 20, 'U');"
         "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (305, 203, 1, 0);",
         [] { return TabZustand().Delete(202, true); }, "UHaltung", 101, "Zustand", 202, 203, "Inspektion",
         305},
        {"manhole run",
         "INSERT INTO Zustand_Schacht (ID, USchachtID, UntersuchungstagID) VALUES (503, 401, 20);"
         "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID) VALUES (801, 503, 1);",
         [] { return TabZustandSchacht().Delete(501, true); }, "USchacht", 401, "Zustand_Schacht", 501, 503,
         "Inspektion_Schacht", 801},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordsProject project;
        DialogsScope scope;
        // Executed after the project was opened, so the rows bypass the recordsets already read.
        // The statements run one at a time, split at the semicolons, and the empty piece after the
        // last one is skipped.
        for (const QString& statement :
             QString::fromLatin1(c.unseenSql).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            projtest::execute(statement);
        const auto id = [](int value) { return QStringLiteral("ID = %1").arg(value); };
        ASSERT_TRUE(c.deleteRun());
        EXPECT_EQ(count(QString::fromLatin1(c.runTable), id(c.deletedRun)), 0);
        EXPECT_EQ(count(QString::fromLatin1(c.parentTable), id(c.parentId)), 1);
        // These rows would be lost or orphaned if the decision about the parent rested on the
        // recordset alone.
        EXPECT_EQ(count(QString::fromLatin1(c.runTable), id(c.unseenRun)), 1);
        EXPECT_EQ(count(QString::fromLatin1(c.observationTable), id(c.unseenObservation)), 1);
    }
}

// ---- Observations ----------------------------------------------------------------------------------

namespace {

// A rule set that counts what it is asked and reports a fixed number of findings.
class FixedRules : public InspektionRules {
public:
    int16_t CheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool, VerdictSink*,
                        int32_t fqIBVersion) override
    {
        // Hands the version on to the observation, where the test can read it back with IBVersion.
        inspektion.setIBVersion(fqIBVersion);
        iArrFehler = FehlerArray(3, 0);
        ++records;
        // The result is fixed and unrelated to the zeros in the array, so a caller that returns 2
        // has passed on this value and not counted entries.
        return 2;
    }
    int16_t CheckFields(TabInspektion&, int32_t, const ado::FieldList&, FehlerArray&, VerdictSink*,
                        int32_t) override
    {
        return 0;
    }
    int16_t CheckByZustand(TabInspektion&, int32_t lZustandId, bool, VerdictSink*, bool, int32_t) override
    {
        // Keeps the run ids in the order of the calls, so that a test sees which runs were asked
        // for and how often.
        runs.append(lZustandId);
        return 1;
    }
    int16_t checkTabelle(TabInspektion&, int32_t) override { return 0; }
    int records = 0;
    QList<int32_t> runs;
};

// Installs a FixedRules for its lifetime and restores the previous rule set at the end. Without
// that, ChecksWithoutRulesRaise could find rules left over from another test. The rules are shared
// with the installation, so their counters stay readable here.
class RulesScope {
public:
    RulesScope() : rules(std::make_shared<FixedRules>()) { m_before = records::setInspektionRules(rules); }
    ~RulesScope() { records::setInspektionRules(m_before); }
    std::shared_ptr<FixedRules> rules;

private:
    std::shared_ptr<InspektionRules> m_before;
};

} // namespace

TEST(RecordsObservations, ChecksWithoutRulesRaise)
{
    RecordsProject project;
    TabInspektion observation;
    ASSERT_TRUE(observation.FindById(300));
    FehlerArray findings;
    // Without an installed rule set the check must raise an error; a result of 0 would look like a
    // valid record.
    EXPECT_THROW(observation.CheckRecord(findings, false, nullptr, 1), com::ComError);
}

// An observation whose code has no KuerzelID is logged with the text of the code and the id of the
// running import, while one with a resolved code simply returns what the rules report.
TEST(RecordsObservations, CheckOfAnUnresolvedCodeIsAnImportProblem)
{
    RecordsProject project(QStringLiteral("UPDATE Inspektion SET KuerzelID = NULL WHERE ID = 301;"));
    RulesScope rules;
    TabInspektion observation;
    ASSERT_TRUE(observation.FindById(300));
    // The 2 is the fixed result of the installed rules, passed through by Check.
    EXPECT_EQ(observation.Check(false, false, 2), 2);
    EXPECT_EQ(observation.IBVersion(), 2);
    ASSERT_TRUE(observation.FindById(301));
    // The code text as it would be read from the file. It has to be set after FindById has made
    // 301 current, and it appears in the logged description.
    observation.mvarKuerzel = QStringLiteral("XYZ");
    GlobalVars::instance().mReader = std::make_shared<FakeReader>(); // an import is running
    EXPECT_EQ(observation.Check(false, false, 1), 0);
    // The import ends here, so the field check further down runs without a reader.
    GlobalVars::instance().mReader.reset();
    // 42 is the ImportID of the FakeReader, so the entry is tied to the import and not just to the
    // record.
    EXPECT_EQ(projtest::scalar(QStringLiteral("SELECT ImDateiID FROM FehlerLog WHERE Nummer = 0")).toInt(),
              42);
    // Doubled quotes inside an SQL literal stand for one, so the stored text reads Kürzel 'XYZ'
    // nicht definiert in Tabelle 'Kuerzel'.
    EXPECT_EQ(projtest::scalar(
                  QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 0 AND Feldname = 'Kuerzel' "
                                 "AND Fehlerbeschreibung = 'Kürzel ''XYZ'' nicht definiert in Tabelle "
                                 "''Kuerzel'''"))
                  .toInt(),
              1);
    // The two Check calls together reach the rules twice, so the unresolved observation is passed
    // to them as well, although its result was 0.
    EXPECT_EQ(rules.rules->records, 2);

    // The run check of a section's field check goes to the rules with the run's id.
    TabZustand run;
    ASSERT_TRUE(run.FindById(201));
    FehlerArray fehler;
    // The remark has no check of its own, so the 1 comes from CheckByZustand of the fixed rules,
    // which the true argument brings in. No smiley is needed for this.
    EXPECT_EQ(run.CheckFields(1, fieldsOf(run.Recordset(), {"Bemerkung"}), fehler, nullptr, true, 1), 1);
    EXPECT_EQ(rules.rules->runs, QList<int32_t>{201});
}

TEST(RecordsObservations, LookupsOfTheObservation)
{
    RecordsProject project;
    TabInspektion observation;
    ASSERT_TRUE(observation.FindById(303));
    // The survey is found through the parents: observation 303 belongs to run 202, that run to
    // section 101, and the section to survey 10.
    EXPECT_EQ(observation.GetUntersuchungId(), 10);
    // The argument works both ways: a Null is filled from the Stationierung of the row, here 0,
    // which is a valid position.
    QVariant position;
    EXPECT_EQ(observation.CheckStationierung(position), 0);
    EXPECT_EQ(position.toDouble(), 0.0);
    QVariant given = 5.5;
    observation.setValue(QStringLiteral("Stationierung"), QVariant());
    EXPECT_EQ(observation.CheckStationierung(given), 0); // a given position is not read
    QVariant none;
    // With neither a given position nor one in the row the finding is reported.
    EXPECT_EQ(observation.CheckStationierung(none), fqErrStation);
    observation.Recordset()->cancelUpdate();

    // The run recordset handed over moves to its first row.
    TabZustand runs;
    runs.setParentId(100);
    runs.Recordset()->moveLast();
    // The recordset stands on run 201 at this point. The observation keeps the same object and not
    // a copy, so the move is visible through runs as well.
    observation.setZustandRecordset(runs.Recordset());
    EXPECT_EQ(currentId(runs.Recordset()), 200);
    EXPECT_EQ(observation.ZustandRecordset(), runs.Recordset());

    // The snapshot of the run: at the end of the recordset its first row's run.
    observation.setParentId(202);
    observation.Recordset()->moveLast();
    observation.Recordset()->moveNext();
    observation.OpenInspektionenByZustand();
    EXPECT_EQ(currentId(observation.Recordset()), 303);
    const ado::RecordsetPtr snapshot = observation.Inspektionen();
    ASSERT_EQ(snapshot->recordCount(), 2);
    snapshot->moveFirst();
    EXPECT_EQ(currentId(snapshot), 303);
    snapshot->moveLast();
    snapshot->moveNext();
    // The run is the same as before, so the snapshot is reused: the number of reads stays at 1 and
    // only its position changes.
    observation.OpenInspektionenByZustand(); // kept, back on its first row
    EXPECT_EQ(observation.SnapshotReads(), 1);
    EXPECT_EQ(currentId(snapshot), 303);
}

// ---- Selections --------------------------------------------------------------------------------------

TEST(RecordsSelections, MembersOfOneSelectionPerInstance)
{
    // Section 100 is a member of selection 700 and section 101 of selection 701, so membership
    // tells which selection has been loaded.
    RecordsProject project(
        QStringLiteral("INSERT INTO Auswahl (ID, Name) VALUES (701, 'Zwei');"
                       "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (700, 100);"
                       "INSERT INTO AuswahlHaltung (AuswahlID, HaltungID) VALUES (701, 101);"));
    TabAuswahl selection;
    ASSERT_TRUE(selection.GetHaltungRecordset(700));
    EXPECT_TRUE(selection.GetHaltungRecordset(701)); // keeps the first selection's members
    EXPECT_TRUE(selection.ExistHaltung(100));
    // The second call returned true without loading selection 701, otherwise section 101 would be
    // found here.
    EXPECT_FALSE(selection.ExistHaltung(101));
    EXPECT_TRUE(selection.IstRichtigeVersionZustand(202));
    EXPECT_FALSE(selection.IstRichtigeVersionUntersuchung(12));
    // Adding a run adds the section it belongs to: run 202 brings in section 101, and the loaded
    // members show it at once.
    EXPECT_EQ(selection.AddZustand(700, 202), 0);
    EXPECT_TRUE(selection.ExistHaltung(101));
    EXPECT_ANY_THROW(selection.AddZustand(700, 999)); // a run without a row: the caller's to report
    EXPECT_EQ(selection.AddUntersuchung(700, 11), 0); // a survey without sections
    // None of the calls above opened a message box, not even the one that threw.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
    // Sections 100 and 101. The failed call and the survey without sections have added no rows.
    EXPECT_EQ(count(QStringLiteral("AuswahlHaltung"), QStringLiteral("AuswahlID = 700")), 2);
}
