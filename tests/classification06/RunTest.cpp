// The ISYBAU 2006 classifiers on a small project and on the sample project: the scopes, what is
// written into observations, sections, manholes, the property and the selection, the deletion
// mode, the shared recordsets' state around every entry member, the notice of a manual
// classification, and the mended faults of the run.

#include "classification06/Isybau06Bewerter.h"
#include "classification06/ManKlassif.h"

#include "core/data/DE.h"

#include "forms/Progress.h"
#include "ProjectScope.h"
#include "SharedRecordsets.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include <functional>

namespace {

QVariant value(const QString& sql)
{
    return projtest::scalar(sql);
}

QVariant obs(int id, const char* column)
{
    return value(
        QStringLiteral("SELECT %1 FROM Inspektion WHERE ID = %2").arg(QLatin1String(column)).arg(id));
}

QVariant section(int id, const char* column)
{
    return value(QStringLiteral("SELECT %1 FROM UHaltung WHERE ID = %2").arg(QLatin1String(column)).arg(id));
}

QVariant property(int id, const char* column)
{
    return value(
        QStringLiteral("SELECT %1 FROM Liegenschaft WHERE ID = %2").arg(QLatin1String(column)).arg(id));
}

Isy96BewertungsParamter automatisch()
{
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    return p;
}

class Classification06Run : public ::testing::Test {
protected:
    projtest::ProjectScope project{{QStringLiteral("classification06/project.sql")}};
    forms::ScopedFakeProgress progress;
};

} // namespace

TEST_F(Classification06Run, ASurveyNodeClassifiesItsSectionsAndWritesTheProperty)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    b->setParameter(automatisch());
    b->BewerteByNode(1, 30, -1);
    // BAB-B-A, 3 mm: tightness 3 (fixed), stability 3 (below 5 mm), no operational rule
    EXPECT_EQ(obs(70011, "SKDvAuto").toInt(), 3);
    EXPECT_EQ(obs(70011, "SKSvAuto").toInt(), 3);
    EXPECT_TRUE(obs(70011, "SKBvAuto").isNull());
    // tightness: 200 + 30 (combined water) + 15 (another soil)
    EXPECT_EQ(obs(70011, "SZDvAuto").toInt(), 200);
    EXPECT_EQ(obs(70011, "SZDeAuto").toInt(), 245);
    EXPECT_EQ(obs(70011, "SKDeAuto").toInt(), 3);
    EXPECT_EQ(obs(70011, "Schadenszahl").toInt(), 245);
    // BAJ-A, 25 mm on a profile of 300: the band up to 400
    EXPECT_EQ(obs(70012, "SKDvAuto").toInt(), 2);
    EXPECT_EQ(obs(70012, "SKSvAuto").toInt(), 1);
    // the largest damage: the pipe break BAC-A (tightness 4: 300 + 45)
    EXPECT_EQ(section(700, "MaxSchaden").toString(), QStringLiteral("BAC-A"));
    EXPECT_EQ(section(700, "maxSchadenID").toInt(), 70014);
    EXPECT_DOUBLE_EQ(section(700, "vorlaufigeHzahl").toDouble(), 345);
    EXPECT_EQ(section(700, "HklasseA").toInt(), 4);
    EXPECT_EQ(property(1, "AnzahlHaltungen").toInt(), 1);
    EXPECT_EQ(property(1, "BewUntersuchung").toString(), QStringLiteral("U06 (automatisch)"));
    EXPECT_TRUE(b->ManKlassifErforlich()); // BAK-Z
    // the ISYBAU 96 section of the property is not touched
    EXPECT_TRUE(section(730, "HklasseA").isNull());
    EXPECT_TRUE(obs(73011, "Schadensklasse").isNull());
}

TEST_F(Classification06Run, TheClassificationDateIsADateTime)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    ASSERT_TRUE(b && s);
    b->setParameter(automatisch());
    s->setParameter(automatisch());
    b->Haltung(QVariant(), 700, false, -1);
    s->Schacht(710, false, 0);
    for (const char* table : {"UHaltung WHERE ID = 700", "USchacht WHERE ID = 710"}) {
        const QVariant v = value(QStringLiteral("SELECT BewertDatum FROM %1").arg(QLatin1String(table)));
        EXPECT_EQ(v.typeId(), QMetaType::QDateTime) << table;
        EXPECT_EQ(v.toDateTime().date(), QDate::currentDate()) << table;
        // stored as a date-time value, not as the text of a German date
        EXPECT_EQ(
            value(QStringLiteral("SELECT Mid(BewertDatum, 1, 4) FROM %1").arg(QLatin1String(table))).toInt(),
            QDate::currentDate().year())
            << table;
    }
}

// The automatic assessment keeps the manual preliminary classes of the observations when asked,
// and gives the section's manual class the new automatic class (a class set apart is replaced).
TEST_F(Classification06Run, ManualPreliminaryClassesAreKeptAndTheManualClassTakesTheNewClass)
{
    projtest::execute(QStringLiteral("UPDATE UHaltung SET HklasseA = 2, HKlasseM = 5 WHERE ID = 700"));
    DE::instance().recordset(QStringLiteral("rsUHaltung"))->requery();
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    Isy96BewertungsParamter p = automatisch();
    p.bKeepVorlSkManuell = true;
    b->setParameter(p);
    b->Haltung(QVariant(), 700, false, -1);
    EXPECT_EQ(obs(70014, "SKDvAuto").toInt(), 4);
    EXPECT_EQ(obs(70014, "SKDvManu").toInt(), 5);
    EXPECT_EQ(obs(70011, "SKDvManu").toInt(), 3); // filled where it was empty
    ASSERT_FALSE(section(700, "HklasseA").isNull());
    EXPECT_EQ(section(700, "HKlasseM").toInt(), section(700, "HklasseA").toInt());
    // a deletion empties them
    p.bBewertungsLoeschen = true;
    b->setParameter(p);
    b->Haltung(QVariant(), 700, false, -1);
    EXPECT_TRUE(obs(70014, "SKDvManu").isNull());
    EXPECT_TRUE(section(700, "HKlasseM").isNull());
    EXPECT_TRUE(obs(70011, "SKDvAuto").isNull());
}

TEST_F(Classification06Run, ADeletionLeavesSectionsOfOtherVersions)
{
    projtest::execute(QStringLiteral("UPDATE UHaltung SET HklasseA = 3 WHERE ID IN (700, 730)"));
    DE::instance().recordset(QStringLiteral("rsUHaltung"))->requery();
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    Isy96BewertungsParamter p;
    p.bBewertungsLoeschen = true;
    b->setParameter(p);
    b->Haltung(QVariant(), 0, true, -1);
    EXPECT_TRUE(section(700, "HklasseA").isNull());
    EXPECT_EQ(section(730, "HklasseA").toInt(), 3);
}

TEST_F(Classification06Run, TheManholeRunKeepsTheLabelOfTheSections)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    ASSERT_TRUE(b && s);
    b->setParameter(automatisch());
    s->setParameter(automatisch());
    b->BewerteByNode(1, 30, -1);
    for (const char* table : {"Inspektion_Schacht", "Zustand_Schacht", "USchacht"})
        projtest::execute(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    DE::instance().recordset(QStringLiteral("rsUSchacht"))->requery();
    s->BewerteByNode(1, 30);
    EXPECT_EQ(property(1, "BewUntersuchung").toString(), QStringLiteral("U06 (automatisch)"));
    EXPECT_TRUE(property(1, "AnzahlSchaechte").isNull());
    EXPECT_EQ(property(1, "AnzahlHaltungen").toInt(), 1);
}

TEST_F(Classification06Run, TheLargestManholeDamageHasNoTextSupplementAsQuantity)
{
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    ASSERT_TRUE(s);
    s->setParameter(automatisch());
    s->BewerteByNode(1, 30);
    EXPECT_EQ(value(QStringLiteral("SELECT MaxSchaden FROM USchacht WHERE ID = 710")).toString(),
              QStringLiteral("DAC-A"));
    EXPECT_TRUE(value(QStringLiteral("SELECT MaxQuantifizierung FROM USchacht WHERE ID = 710")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT SKDvAuto FROM Inspektion_Schacht WHERE ID = 71011")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT SKBvAuto FROM Inspektion_Schacht WHERE ID = 71011")).toInt(), 2);
    EXPECT_EQ(property(1, "AnzahlSchaechte").toInt(), 1);
    EXPECT_FALSE(s->ManKlassifErforlich());
}

TEST_F(Classification06Run, SystemSumsStartFromZeroForEverySurvey)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    ASSERT_TRUE(b);
    b->setParameter(automatisch());
    b->BewerteByNode(1, 30, -1);
    b->BewerteByNode(1, 31, -1);
    EXPECT_EQ(property(1, "AnzahlHaltungen").toInt(), 1);
    EXPECT_EQ(property(2, "AnzahlHaltungen").toInt(), 1);
    EXPECT_DOUBLE_EQ(property(2, "GesamtLaenge").toDouble(), 15);
    EXPECT_EQ(property(2, "BewUntersuchung").toString(), QStringLiteral("U06b (automatisch)"));
    // a selection has numbers of its own
    EXPECT_EQ(b->Auswahl(1), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT AnzahlHaltungen FROM Auswahl WHERE ID = 1")).toInt(), 1);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT GesamtLaenge FROM Auswahl WHERE ID = 1")).toDouble(), 30);
}

TEST_F(Classification06Run, TheSharedRecordsetsAreLeftAsFound)
{
    const QStringList& shared = projtest::classificationRecordsets();
    DE& de = DE::instance();
    de.recordset(QStringLiteral("rsUHaltung"))->setSort(QStringLiteral("Name DESC"));
    de.recordset(QStringLiteral("rsUHaltung"))->moveLast();
    de.recordset(QStringLiteral("rsInspektion"))->setFilter(QStringLiteral("ZustandID = 7001"));
    de.recordset(QStringLiteral("rsInspektion"))->moveNext();
    de.recordset(QStringLiteral("rsLiegenschaft"))->moveLast();
    de.recordset(QStringLiteral("rsZustand"))->moveLast();
    const std::vector<projtest::RecordsetState> before = projtest::statesOf(shared);
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    ASSERT_TRUE(b && s);
    b->setParameter(automatisch());
    s->setParameter(automatisch());
    const std::vector<std::pair<const char*, std::function<void()>>> members = {
        {"Liegenschaft", [&] { b->Liegenschaft(0); }},
        {"Untersuchung", [&] { b->Untersuchung(1, true, true, -1); }},
        {"Haltung", [&] { b->Haltung(QVariant(), 700, false, -1); }},
        {"Auswahl", [&] { b->Auswahl(1); }},
        {"BewerteByNode 7", [&] { b->BewerteByNode(7, 7001, -1); }},
        {"manholes Liegenschaft", [&] { s->Liegenschaft(0); }},
        {"manholes BewerteByNode 4", [&] { s->BewerteByNode(4, 710); }},
    };
    for (const auto& [name, run] : members) {
        run();
        for (int i = 0; i < shared.size(); ++i)
            EXPECT_EQ(projtest::stateOf(shared[i]), before[size_t(i)])
                << name << " " << qPrintable(shared[i]);
    }
    EXPECT_FALSE(section(700, "HklasseA").isNull()); // level 7 classified the section of its run
}

TEST_F(Classification06Run, TheManualClassificationNoticeIsShownOnce)
{
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    std::unique_ptr<Isybau06Bewerter> unflagged = Isybau06Bewerter::create();
    ASSERT_TRUE(b && s && unflagged);
    b->setParameter(automatisch());
    s->setParameter(automatisch());
    b->BewerteByNode(1, 30, -1);
    s->BewerteByNode(1, 31); // DAK-Z
    ASSERT_TRUE(b->ManKlassifErforlich() && s->ManKlassifErforlich());
    struct Case {
        const char* name;
        std::function<void()> call;
        int notices;
    };
    const Case cases[] = {
        {"both flagged", [&] { PruefeManKlassif(s.get(), b.get()); }, 1},
        {"none given", [&] { PruefeManKlassif(nullptr, nullptr); }, 0},
        {"manholes only", [&] { PruefeManKlassif(s.get(), nullptr); }, 1},
        {"section not flagged", [&] { PruefeManKlassifHaltung(unflagged.get()); }, 0},
        {"section flagged", [&] { PruefeManKlassifHaltung(b.get()); }, 1},
        {"manhole flagged", [&] { PruefeManKlassifSchacht(s.get()); }, 1},
    };
    for (const Case& c : cases) {
        const qsizetype before = project.boxes().calls().size();
        c.call();
        EXPECT_EQ(project.boxes().calls().size() - before, c.notices) << c.name;
    }
    ASSERT_FALSE(project.boxes().calls().isEmpty());
    EXPECT_TRUE(project.boxes().calls().back().prompt.startsWith(
        QStringLiteral("Das Projekt/Objekt enthält Zustandskodes, für die gemäß ISYBAU 2006 eine manuelle "
                       "Klassifizierung durchzuführen ist. \r\nLegen Sie zunächst")));
}

TEST(Classification06Sample, TheSurveyOf2006ClassifiesEveryRatedCodeFromTheMatrices)
{
    projtest::ProjectScope project(projtest::FromProgramFile{}, QStringLiteral("Beispiel/Beispiel.fq7"));
    forms::ScopedFakeProgress progress;
    std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
    ASSERT_TRUE(b && s);
    Isy96BewertungsParamter p = automatisch();
    p.bUseStandard = true; // the sample leaves some influence factors open
    b->setParameter(p);
    s->setParameter(p);
    b->BewerteByNode(1, 3, -1);
    s->BewerteByNode(1, 3);
    const auto count = [](const char* sql) { return projtest::scalar(QString::fromLatin1(sql)).toInt(); };
    const int rated =
        count("SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON i.ZustandID = z.ID JOIN UHaltung h "
              "ON z.UHaltungID = h.ID JOIN Kuerzel k ON i.KuerzelID = k.ID WHERE h.UntersuchungID = 3 "
              "AND k.Bewertbar <> 0");
    const int manholeRated = count(
        "SELECT COUNT(*) FROM Inspektion_Schacht i JOIN Zustand_Schacht z ON i.Zustand_SchachtID = z.ID JOIN "
        "USchacht h ON z.USchachtID = h.ID JOIN Kuerzel_Schacht k ON i.Kuerzel_SchachtID = k.ID WHERE "
        "h.UntersuchungID = 3 AND k.Bewertbar <> 0 AND (i.Streckenschaden IS NULL OR i.Streckenschaden <> "
        "'B')");
    EXPECT_GT(rated + manholeRated, 0);
    // every rated observation has a class of at least one goal from a row of the real matrices
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON i.ZustandID = z.ID JOIN UHaltung h ON "
              "z.UHaltungID = h.ID JOIN Kuerzel k ON i.KuerzelID = k.ID WHERE h.UntersuchungID = 3 AND "
              "k.Bewertbar <> 0 AND (i.SKDvAuto IS NOT NULL OR i.SKSvAuto IS NOT NULL OR i.SKBvAuto IS NOT "
              "NULL)"),
        rated);
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM Inspektion_Schacht i JOIN Zustand_Schacht z ON i.Zustand_SchachtID = z.ID "
            "JOIN USchacht h ON z.USchachtID = h.ID JOIN Kuerzel_Schacht k ON i.Kuerzel_SchachtID = k.ID "
            "WHERE h.UntersuchungID = 3 AND k.Bewertbar <> 0 AND (i.Streckenschaden IS NULL OR "
            "i.Streckenschaden <> 'B') AND "
            "(i.SKDvAuto IS NOT NULL OR i.SKSvAuto IS NOT NULL OR i.SKBvAuto IS NOT NULL)"),
        manholeRated);
    EXPECT_EQ(count("SELECT COUNT(*) FROM FehlerLog WHERE Nummer IN (1001, 1101, 1404)"), 0)
        << qPrintable(projtest::fehlerLog().join(QLatin1Char(' ')));
    EXPECT_FALSE(
        projtest::scalar(QStringLiteral("SELECT SystemzahlS FROM Liegenschaft WHERE ID = 1")).isNull());
}

// The surcharge points of the template's lists in a whole run: a protection zone II lifts a
// class-3 leak to class 5, a rain-water sewer lowers it to class 2, and the points of a canalised
// watercourse take a number below the floor of 10, which then holds; a manhole takes the same
// points.
TEST(Classification06Points, TheSurchargesOfTheListsSetTheFinalClasses)
{
    const struct {
        const char* name;
        const char* sql;    // the influence factors of section 700 and manhole 710
        bool automatisch;   // else the manual mode
        int observation;    // of the section
        const char* number; // column of the final tightness number
        int szDe;
        int skDe;
    } cases[] = {
        // BAB-B-A, 3 mm, tightness 3: 200 + 30 (combined water) + 250 (zone II) + 0 (clay)
        {"zone II", "UPDATE UHaltung SET SchutzzoneID = 3, UntergrundID = 3 WHERE ID = 700", true, 70011,
         "SZDeAuto", 480, 5},
        // 200 - 30 (rain water)
        {"rain water", "UPDATE UHaltung SET KanalartID = 3, UntergrundID = 3 WHERE ID = 700", true, 70011,
         "SZDeAuto", 170, 2},
        // the manual class 1: 10 - 50 (canalised watercourse) = -40, raised to 10
        {"watercourse", "UPDATE UHaltung SET KanalartID = 12, UntergrundID = 3 WHERE ID = 700;"
                        "UPDATE Inspektion SET SKDvManu = 1 WHERE ID = 70012",
         false, 70012, "SZDeManu", 10, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        projtest::ProjectScope project{{QStringLiteral("classification06/project.sql")},
                                       QString::fromLatin1(c.sql) +
                                           QStringLiteral(";UPDATE USchacht SET KanalartID = 3, SchutzzoneID = 3, "
                                                          "UntergrundID = 3 WHERE ID = 710")};
        forms::ScopedFakeProgress progress;
        std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
        std::unique_ptr<Isybau06SBewerter> s = Isybau06SBewerter::create();
        ASSERT_TRUE(b && s);
        Isy96BewertungsParamter p;
        p.bZustBeurtAuto = c.automatisch;
        b->setParameter(p);
        s->setParameter(p);
        b->BewerteByNode(1, 30, -1);
        s->BewerteByNode(1, 30);
        EXPECT_EQ(obs(c.observation, c.number).toInt(), c.szDe);
        EXPECT_EQ(obs(c.observation, c.automatisch ? "SKDeAuto" : "SKDeManu").toInt(), c.skDe);
        if (c.automatisch) {
            // the manhole in a rain-water sewer of zone II on clay: -30 + 250
            const QVariant vorlaeufig = value(QStringLiteral("SELECT SZDvAuto FROM Inspektion_Schacht WHERE ID = 71011"));
            ASSERT_FALSE(vorlaeufig.isNull());
            EXPECT_EQ(value(QStringLiteral("SELECT SZDeAuto FROM Inspektion_Schacht WHERE ID = 71011")).toInt(),
                      vorlaeufig.toInt() + 220);
        }
    }
}

// The clock positions of a damage in a whole run: a radial joint displacement BAJ-B of 5 mm at a
// joint in a combined sewer of zone IIIa on loam, from 2 to 10 o'clock, passes the whole invert and
// takes its tightness points: 10 + 30 (combined water) + 40 (zone IIIa) + 10 (the invert) + 10 (a
// joint) = 100, class 2; the same damage from 10 to 2 o'clock passes the crown only: 90, class 1.
TEST(Classification06Points, AnArcThatPassesTheInvertTakesItsPoints)
{
    const struct {
        int von, bis;
        int szDe, skDe;
    } cases[] = {{2, 10, 100, 2}, {10, 2, 90, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.von) + " to " + std::to_string(c.bis));
        projtest::ProjectScope project{
            {QStringLiteral("classification06/project.sql")},
            QStringLiteral(
                "UPDATE UHaltung SET KanalartID = 1, MediumID = 0, SchutzzoneID = 2, UntergrundID = 3, "
                "GrundwasserstandID = 0 WHERE ID = 700;"
                "UPDATE Inspektion SET KuerzelID = 31112, NumZusatz1 = 5, Verbindung = 1, PositionVon = %1, "
                "PositionBis = %2 WHERE ID = 70012")
                .arg(c.von)
                .arg(c.bis)};
        forms::ScopedFakeProgress progress;
        std::unique_ptr<Isybau06Bewerter> b = Isybau06Bewerter::create();
        ASSERT_TRUE(b);
        b->setParameter(automatisch());
        b->BewerteByNode(1, 30, -1);
        EXPECT_EQ(obs(70012, "SKDvAuto").toInt(), 1);
        EXPECT_EQ(obs(70012, "SZDeAuto").toInt(), c.szDe);
        EXPECT_EQ(obs(70012, "SKDeAuto").toInt(), c.skDe);
        EXPECT_EQ(obs(70012, "Schadensklasse").toInt(), c.skDe);
    }
}
