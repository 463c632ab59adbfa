// The run frames of the section and manhole classifiers on a small project: the scopes, the
// property's and the selection's system numbers, the deletion mode, the shared recordsets' state
// around every entry member, and the mended faults of the run.

#include "classification96/BewerterLauf.h"
#include "classification96/Isybau96Bewerter.h"

#include "core/data/DE.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"

#include "forms/Progress.h"
#include "ProjectScope.h"
#include "SharedRecordsets.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

using namespace bewertung;

namespace {

// Hands back the variant as it was read, so that a caller can tell NULL from 0 with isNull.
QVariant value(const QString& sql)
{
    return projtest::scalar(sql);
}

// Reads any whole number, an ID or a class as well as a count. toInt turns NULL into 0, so a test
// that has to tell an empty column from a zero must use value instead.
int count(const QString& sql)
{
    return value(sql).toInt();
}

// GoogleTest builds a new fixture object for each test, so the tests start from the same SQL
// script and what one run writes does not reach the next.
class Classification96Run : public ::testing::Test {
protected:
    // Declared before the fake progress and so destroyed after it: the project outlives the
    // progress factory.
    projtest::ProjectScope project{{QStringLiteral("classification96/project.sql")}};
    forms::ScopedFakeProgress progress;
};

} // namespace

TEST_F(Classification96Run, ASurveyNodeWritesThePropertysNumbers)
{
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    ASSERT_TRUE(b);
    // Node kind 1 goes with the ID of a survey, here 10. In the tests below, kind 3 goes with a
    // row of Zustand (5001), kind 4 with a manhole (800) and kind -1 with the whole project, where
    // the ID is 0.
    b->BewerteByNode(1, 10, -1);
    EXPECT_EQ(value(QStringLiteral("SELECT Schadensklasse FROM Inspektion WHERE ID = 50012")).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("SELECT maxSchadenID FROM UHaltung WHERE ID = 500")).toInt(), 50012);
    const double e1 = value(QStringLiteral("SELECT endgultigeHzahl FROM UHaltung WHERE ID = 500")).toDouble();
    const double e2 = value(QStringLiteral("SELECT endgultigeHzahl FROM UHaltung WHERE ID = 501")).toDouble();
    EXPECT_GT(e1, 0);
    EXPECT_EQ(e2, 0);
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlHaltungen FROM Liegenschaft WHERE ID = 1")), 2);
    // The property's number is a weighted mean, with weights 30 and 10 that add up to the divisor
    // 40. As e2 is 0, the result is three quarters of e1; a plain mean of the two sections would
    // give half of e1 and fail here.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT Systemzahl FROM Liegenschaft WHERE ID = 1")).toDouble(),
                     (30 * e1 + 10 * e2) / 40);
    EXPECT_EQ(value(QStringLiteral("SELECT BewUntersuchung FROM Liegenschaft WHERE ID = 1")).toString(),
              QStringLiteral("U96"));
    // the ISYBAU 2001 section of the property is not touched
    EXPECT_TRUE(value(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = 600")).isNull());
}

// A full run replaces a manual class (H2's 5, set apart from its automatic class) with the new
// automatic class, as it gives every section its class.
TEST_F(Classification96Run, AStaleClassIsResetAndTheManualClassTakesTheNewClass)
{
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    ASSERT_TRUE(b);
    b->Untersuchung(10, false, true, -1);
    // The run gives observation 50111 no class, so the column has to end as NULL; an earlier class
    // must not survive because there is no new one to replace it.
    EXPECT_TRUE(value(QStringLiteral("SELECT Schadensklasse FROM Inspektion WHERE ID = 50111")).isNull());
    for (const char* id : {"500", "501"}) {
        // This check has to stand beside the comparison below: count reads NULL as 0, so two empty
        // classes would compare as equal.
        EXPECT_FALSE(value(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = %1").arg(id)).isNull()) << id;
        EXPECT_EQ(count(QStringLiteral("SELECT HKlasseM FROM UHaltung WHERE ID = %1").arg(id)),
                  count(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = %1").arg(id)))
            << id;
    }
    // a deletion run empties the manual class too
    Isy96BewertungsParamter p;
    // The flag turns the same call over the same survey into a deletion. The parameters are handed
    // to the classifier that has just rated the survey, so the manual class is known to be filled
    // when the deletion starts.
    p.bBewertungsLoeschen = true;
    b->setParameter(p);
    b->Untersuchung(10, false, true, -1);
    EXPECT_TRUE(value(QStringLiteral("SELECT HKlasseM FROM UHaltung WHERE ID = 501")).isNull());
}

// So does the manhole classification: a manual class set apart from the automatic one takes the
// new automatic class.
TEST_F(Classification96Run, TheManualClassOfAManholeTakesTheNewClass)
{
    // Two different classes are stored, 2 and 5, so that the manual class can equal the automatic
    // one afterwards only if the run has written it.
    projtest::execute(QStringLiteral("UPDATE USchacht SET SklasseA = 2, SKlasseM = 5 WHERE ID = 800"));
    // The update went past the shared recordset, which may hold rows read earlier; it is read
    // again so that the classifier starts from the 2 and the 5.
    DE::instance().recordset(QStringLiteral("rsUSchacht"))->requery();
    std::unique_ptr<SchachtBewerter> s = SchachtBewerter::create(Version::Isy96);
    ASSERT_TRUE(s);
    s->Schacht(800, false, 0);
    EXPECT_FALSE(value(QStringLiteral("SELECT SklasseA FROM USchacht WHERE ID = 800")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT SKlasseM FROM USchacht WHERE ID = 800")),
              count(QStringLiteral("SELECT SklasseA FROM USchacht WHERE ID = 800")));
}

// Uses no fixture, because the cases need different SQL after the script and each a project of its
// own.
TEST(Classification96Writes, AnObservationThatHoldsItsClassIsNotWritten)
{
    // observation 50012 is rated 4 (see ASurveyNodeWritesThePropertysNumbers)
    struct Case {
        // The class put into the observation before the run.
        int stored;
        // Whether the run has to write the row, which shows in its change time.
        bool written;
    };
    // With 4 stored the rating brings nothing new and the old change time must stay; with 2 stored
    // the class becomes 4 and the time must move on.
    for (const Case c : {Case{4, false}, Case{2, true}}) {
        // The old change time is a fixed one far in the past, so a write during the test cannot
        // produce it by chance.
        projtest::ProjectScope project(
            {QStringLiteral("classification96/project.sql")},
            QStringLiteral(
                "UPDATE Inspektion SET Schadensklasse = %1, AenderungDatum = '2001-02-03 04:05:06' "
                "WHERE ID = 50012;")
                .arg(c.stored));
        forms::ScopedFakeProgress progress;
        std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
        ASSERT_TRUE(b);
        b->BewerteByNode(1, 10, -1);
        // The class is 4 after both cases, whether written or left, so it cannot tell them apart;
        // the change time below does.
        EXPECT_EQ(count(QStringLiteral("SELECT Schadensklasse FROM Inspektion WHERE ID = 50012")), 4);
        // The time is formatted in the same pattern as the literal in the SQL, so that the two can
        // be compared as text.
        const QString datum = value(QStringLiteral("SELECT AenderungDatum FROM Inspektion WHERE ID = 50012"))
                                  .toDateTime()
                                  .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // Compares two truth values: the time differs from the stored one exactly when a write is
        // expected. An unwanted write fails the first case, a missing one the second.
        EXPECT_EQ(datum != QStringLiteral("2001-02-03 04:05:06"), c.written)
            << c.stored << " " << qPrintable(datum);
    }
}

TEST_F(Classification96Run, TheVersionIsTestedForEverySection)
{
    // the first section of the project (H3) belongs to an ISYBAU 2001 survey
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    ASSERT_TRUE(b);
    // An empty variant and the ID 0 name no single section, so the run goes over the project. If
    // it took the version from the first section alone, it would pass over section 500 too.
    b->Haltung(QVariant(), 0, true, -1);
    EXPECT_FALSE(value(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = 500")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = 600")).isNull());
    std::unique_ptr<HaltungsBewerter> b01 = HaltungsBewerter::create(Version::Isy01);
    ASSERT_TRUE(b01);
    // The same scope with the other version's classifier has to reach the sections that the first
    // run left out.
    b01->Haltung(QVariant(), 0, true, -1);
    EXPECT_EQ(count(QStringLiteral("SELECT Schadensklasse FROM Inspektion WHERE ID = 60011")), 4);
}

TEST_F(Classification96Run, SystemSumsStartFromZeroForEverySurvey)
{
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy01);
    ASSERT_TRUE(b);
    b->BewerteByNode(1, 9, -1);
    // The same classifier object runs both surveys, which belong to different properties. Sums
    // kept from survey 9 would give property 2 a count of 2 and a length above 15, instead of 1
    // and 15.
    b->BewerteByNode(1, 21, -1);
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlHaltungen FROM Liegenschaft WHERE ID = 1")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlHaltungen FROM Liegenschaft WHERE ID = 2")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT GesamtLaenge FROM Liegenschaft WHERE ID = 2")).toDouble(),
                     15);
}

TEST_F(Classification96Run, DeletionEmptiesEveryClassificationColumnOfTheScope)
{
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    std::unique_ptr<HaltungsBewerter> b01 = HaltungsBewerter::create(Version::Isy01);
    std::unique_ptr<SchachtBewerter> s = SchachtBewerter::create(Version::Isy96);
    ASSERT_TRUE(b && b01 && s);
    // The classifications come first, so that the columns hold something and the checks below show
    // the deletion at work, not columns that were empty from the start.
    b->BewerteByNode(-1, 0, -1);
    b01->BewerteByNode(-1, 0, -1);
    s->BewerteByNode(1, 10);
    Isy96BewertungsParamter p;
    p.bBewertungsLoeschen = true;
    // The deletion mode is set on the two ISYBAU 96 classifiers but not on b01, and they run over
    // survey 10 alone; this is what lets the test ask for the class of section 600 at the end.
    b->setParameter(p);
    s->setParameter(p);
    b->BewerteByNode(1, 10, -1);
    s->BewerteByNode(1, 10);
    const QStringList sectionColumns = {
        "HklasseA",       "HKlasseM",          "vorlaufigeHzahl",    "endgultigeHzahl",
        "SummeZpunkte",   "BewertDatum",       "SchLaengeZpunkte",   "SchDichteZpunkte",
        "GWStandZpunkte", "UntergrundZpunkte", "SchutzZoneZpunkte",  "MediumZpunkte",
        "LaengenTyp",     "MaxSchaden",        "MaxQuantifizierung", "maxSchadenID"};
    // The columns are asked for one at a time, so that a failure names the column that was left
    // filled.
    for (const QString& c : sectionColumns)
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = 10 AND %1 IS NOT NULL")
                      .arg(c)),
            0)
            << qPrintable(c);
    const QStringList manholeColumns = {
        "SklasseA",     "SKlasseM",    "vorlaufigeSZahl",       "endgultigeSzahl",
        "SummeZpunkte", "BewertDatum", "SchadensanzahlZpunkte", "MaxSchaden",
        "maxSchadenID"};
    for (const QString& c : manholeColumns)
        EXPECT_EQ(
            count(QStringLiteral("SELECT COUNT(*) FROM USchacht WHERE UntersuchungID = 10 AND %1 IS NOT NULL")
                      .arg(c)),
            0)
            << qPrintable(c);
    // Limited to two runs, because the observations of the ISYBAU 2001 survey were classified
    // above and keep their classes. The manhole table below needs no such limit: here just the
    // manholes of survey 10 were classified.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM Inspektion WHERE ZustandID IN (5001, 5011) AND "
                                   "Schadensklasse IS NOT NULL")),
              0);
    EXPECT_EQ(
        count(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht WHERE Schadensklasse IS NOT NULL")), 0);
    // The property's numbers must be NULL and not 0, as a zero would read like a result; hence
    // value with isNull and not count.
    for (const char* c :
         {"Systemzahl", "AnzahlHaltungen", "BewUntersuchung", "SystemzahlS", "AnzahlSchaechte"})
        EXPECT_TRUE(
            value(QStringLiteral("SELECT %1 FROM Liegenschaft WHERE ID = 1").arg(QLatin1String(c))).isNull())
            << c;
    // the ISYBAU 2001 section keeps its classification
    EXPECT_FALSE(value(QStringLiteral("SELECT HklasseA FROM UHaltung WHERE ID = 600")).isNull());
}

TEST_F(Classification96Run, TheSharedRecordsetsAreLeftAsFound)
{
    DE& de = DE::instance();
    // The recordsets are put into states that a fresh one would not have: a sort, a filter, or a
    // row other than the first. A member that merely moves back to the first row or clears a
    // filter is found out by this.
    de.recordset(QStringLiteral("rsUHaltung"))->setSort(QStringLiteral("Name DESC"));
    de.recordset(QStringLiteral("rsUHaltung"))->moveLast();
    de.recordset(QStringLiteral("rsInspektion"))->setFilter(QStringLiteral("ZustandID = 5001"));
    de.recordset(QStringLiteral("rsInspektion"))->moveNext();
    de.recordset(QStringLiteral("rsLiegenschaft"))->moveLast();
    de.recordset(QStringLiteral("rsAuswahl"))->moveLast();
    de.recordset(QStringLiteral("rsUSchacht"))->setFilter(QStringLiteral("Name = 'S2'"));
    de.recordset(QStringLiteral("rsZustand"))->moveLast();
    de.recordset(QStringLiteral("rsUntersuchung"))->moveNext();
    const QStringList& shared = projtest::classificationRecordsets();
    // Taken once, before any member runs. The members are all compared with this one state, so a
    // change that one leaves behind also fails those after it; the first name reported is the one
    // to look at.
    const std::vector<projtest::RecordsetState> before = projtest::statesOf(shared);
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    std::unique_ptr<SchachtBewerter> s = SchachtBewerter::create(Version::Isy96);
    ASSERT_TRUE(b && s);
    // The lambdas hold b and s by reference, so the members run on the same two classifiers one
    // after another, and state left inside a classifier would show as well.
    const std::vector<std::pair<const char*, std::function<void()>>> members = {
        {"Liegenschaft", [&] { b->Liegenschaft(0); }},
        {"Untersuchung", [&] { b->Untersuchung(1, true, true, -1); }},
        {"Haltung", [&] { b->Haltung(QVariant(), 500, false, -1); }},
        {"Auswahl", [&] { b->Auswahl(1); }},
        {"BewerteByNode 3", [&] { b->BewerteByNode(3, 5001, -1); }},
        {"BewerteByNode -1", [&] { b->BewerteByNode(-1, 0, -1); }},
        {"manholes Liegenschaft", [&] { s->Liegenschaft(0); }},
        {"manholes Untersuchung", [&] { s->Untersuchung(10, false, true); }},
        {"manholes Schacht", [&] { s->Schacht(800, false, 0); }},
        {"manholes BewerteByNode 4", [&] { s->BewerteByNode(4, 800); }},
    };
    for (const auto& [name, run] : members) {
        run();
        // The states stand in the order of the names in shared, so one index serves both lists.
        for (int i = 0; i < shared.size(); ++i)
            EXPECT_EQ(projtest::stateOf(shared[i]), before[size_t(i)])
                << name << " " << qPrintable(shared[i]);
    }
}

TEST_F(Classification96Run, ASelectionIsFoundFromTheFirstRow)
{
    // Starts the search from the worst place: one that went forward from the current row would
    // pass over the selections before the last.
    DE::instance().recordset(QStringLiteral("rsAuswahl"))->moveLast();
    std::unique_ptr<HaltungsBewerter> b = HaltungsBewerter::create(Version::Isy96);
    ASSERT_TRUE(b);
    b->Auswahl(1);
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlHaltungen FROM Auswahl WHERE ID = 1")), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT GesamtLaenge FROM Auswahl WHERE ID = 1")).toDouble(), 30);
    // Storing the selection's count and length must not mark it as changed, so its change time
    // stays empty.
    EXPECT_TRUE(value(QStringLiteral("SELECT AenderungDatum FROM Auswahl WHERE ID = 1")).isNull());
    // No message so far, which ties the single message counted below to the call with the unknown
    // ID 99.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
    EXPECT_EQ(b->Auswahl(99), 0);
    // An assertion that ends the test, because front on an empty list would be undefined.
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().front().prompt, QStringLiteral("Die Auswahl wurde nicht gefunden!"));
}

TEST_F(Classification96Run, ManholesOfASurvey)
{
    std::unique_ptr<SchachtBewerter> s = SchachtBewerter::create(Version::Isy96);
    ASSERT_TRUE(s);
    s->BewerteByNode(1, 10);
    EXPECT_EQ(count(QStringLiteral("SELECT Schadensklasse FROM Inspektion_Schacht WHERE ID = 80011")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT maxSchadenID FROM USchacht WHERE ID = 800")), 80011);
    // a manhole without inspections is rated on an empty set
    EXPECT_EQ(count(QStringLiteral("SELECT SklasseA FROM USchacht WHERE ID = 801")), 1);
    // The class comes without a number here: manhole 801 gets class 1, while its final number
    // stays NULL.
    EXPECT_TRUE(value(QStringLiteral("SELECT endgultigeSzahl FROM USchacht WHERE ID = 801")).isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlSchaechte FROM Liegenschaft WHERE ID = 1")), 3);
    EXPECT_FALSE(value(QStringLiteral("SELECT SystemzahlS FROM Liegenschaft WHERE ID = 1")).isNull());
}

TEST_F(Classification96Run, InfluenceFactorsAreTransferredOncePerCommand)
{
    std::unique_ptr<SchachtBewerter> s96 = SchachtBewerter::create(Version::Isy96);
    std::unique_ptr<SchachtBewerter> s01 = SchachtBewerter::create(Version::Isy01);
    ASSERT_TRUE(s96 && s01);
    Isy96BewertungsParamter p;
    p.EinflussgroessenUebertragen = true;
    // Both classifiers are told to transfer, as in one command. If each did so, the manhole
    // without a section would be logged twice under number 1201.
    s96->setParameter(p);
    s01->setParameter(p);
    s96->BewerteByNode(1, 10);
    s01->BewerteByNode(1, 10);
    // the manhole that no section names is reported by the one transfer
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 1201")), 1);
}

TEST(Classification96Creation, AClassifierWithoutItsRuleTablesIsNotMade)
{
    projtest::ProjectScope project({QStringLiteral("classification96/project.sql")},
                                   QStringLiteral("DROP TABLE Isybau96BewertungMatrix;"));
    EXPECT_FALSE(HaltungsBewerter::create(Version::Isy96));
    // Has to come before CreateObject: an unregistered class would fail to be made as well, and
    // the throw would then say nothing about the missing table.
    registerClassification96Classes();
    // Automation reports the failure by an exception, where create above returns an empty pointer.
    EXPECT_THROW(com::CreateObject(QStringLiteral("FQ03.Isybau96Bewerter")), com::ComError);
    // The ISYBAU 2001 classifier can still be made, so the dropped table stops just the version
    // that needs it.
    EXPECT_TRUE(HaltungsBewerter::create(Version::Isy01));
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM FehlerLog")), 0);
}

TEST_F(Classification96Run, TheAutomationClassClassifiesByDispatch)
{
    registerClassification96Classes();
    // Asked for by its class ID in braces, where the test above uses a program name.
    com::ObjectPtr obj = com::CreateObject(QStringLiteral("{A1DCAFF4-919A-47E3-AA16-D56CE3F7B8C3}"));
    com::Dispatch d(obj);
    // The member name is in lower case on purpose: dispatch finds members without regard to case.
    // The result is the number of findings, which the missing subsoil keeps above 0.
    EXPECT_GT(d.call(QStringLiteral("bewertebynode"), {1, 10, -1}).toInt(), 0); // the subsoil is missing
    EXPECT_EQ(count(QStringLiteral("SELECT AnzahlHaltungen FROM Liegenschaft WHERE ID = 1")), 2);
}
