// The rows that the template and the sample project come with.
#include "ProjectDb.h"

#include <gtest/gtest.h>

using namespace projectfiles;

// Checks the rows that a new project starts with and those of the sample project. The TemplateRows
// cases compare counters, versions, codes and lists of the template with fixed values, many of
// them found by ID, so renumbering a row breaks them even if its text stays. The SampleProject
// cases check mostly how rows fit together: surveys with their records, observations with the code
// catalogue of their version, and counters with the highest stored IDs. Nothing is written, so the
// files are opened in place and not copied.
TEST(TemplateRows, IdCountersHaveFifteenSlotsOverTablesWithAnIdColumn)
{
    ProjectDb db(templatePath(), true);
    const auto rows = db.rows("SELECT ID, Name, NextId FROM TabellenID ORDER BY ID");
    // The place in this list is the ID of the counter: slot 0 belongs to Liegenschaft and slot 14
    // to FilmOffsets. Reordering it changes which counter is expected for which table.
    const QStringList names = {
        "Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung",           "Zustand",   "Inspektion",
        "Import",       "USchacht",     "Zustand_Schacht",  "Inspektion_Schacht", "FehlerLog", "Auswahl",
        "Film",         "FilmObjekt",   "FilmOffsets"};
    // Must hold before the loop, which indexes rows and names up to 14.
    ASSERT_EQ(rows.size(), 15);
    for (int slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(rows[slot][0].toInt(), slot);
        EXPECT_EQ(rows[slot][1].toString(), names[slot]) << slot;
        // The counted tables are empty in the template (see HoldsNoSurveyData), so every counter
        // starts at 1.
        EXPECT_EQ(rows[slot][2].toInt(), 1) << slot;
        // The counter repair asks each named table for its highest ID.
        QString error;
        // Only the error matters here. On an empty table MAX(ID) gives NULL without an error,
        // while a misspelled table or one without an ID column reports one.
        db.rows(QStringLiteral("SELECT MAX(ID) AS MaxID FROM %1").arg(rows[slot][1].toString()), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
}

TEST(TemplateRows, VariablesOfANewProject)
{
    ProjectDb db(templatePath(), true);
    // A new version number has to be entered in all three rows, as ProjektVersion repeats the
    // other two in its text. The sample project's DatenbankVersion is checked separately at the
    // end of this file.
    EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'DatenbankVersion'").toString(), "7.3.0");
    EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'ProgrammVersion'").toString(), "7.3.0");
    EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'ProjektVersion'").toString(),
              "Programm: 7.3.0 Datenbank: 7.3.0");
}

TEST(TemplateRows, HoldsNoSurveyData)
{
    ProjectDb db(templatePath(), true);
    // These are the tables that have a counter in TabellenID, and AuswahlHaltung, which has no ID
    // of its own. A row left in one of them would be part of every new project and could collide
    // with a counter that starts at 1.
    for (const char* t : {"Liegenschaft", "Untersuchung", "Untersuchungstag", "UHaltung", "Zustand",
                          "Inspektion", "USchacht", "Zustand_Schacht", "Inspektion_Schacht", "Film",
                          "FilmObjekt", "FilmOffsets", "Auswahl", "AuswahlHaltung", "Import", "FehlerLog"})
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)).toInt(), 0) << t;
}

TEST(TemplateRows, CodesThatTheProgramNamesByTheirId)
{
    ProjectDb db(templatePath(), true);
    // Version is the number of the catalogue: 1 for ISYBAU 1996, 2 for 2001 and 3 for 2006. The
    // IDs are unique across all three, so an ID alone decides the version.
    const struct {
        int id;
        int version;
        const char* code; // nullptr: any code
    } sectionCodes[] = {
        {1, 1, "????"},      {15001, 2, "????"},  {31001, 3, "????"}, // undefined codes
        {12682, 1, "HL"},                                             // section length, ISYBAU 96
        {2, 1, nullptr},     {11, 1, nullptr},    {21, 1, nullptr},
        {31, 1, nullptr}, // observations of a new run
        {15002, 2, nullptr}, {15011, 2, nullptr}, {15021, 2, nullptr},
        {15031, 2, nullptr}, {30921, 2, nullptr},
    };
    for (const auto& c : sectionCodes) {
        const auto r =
            db.rows(QStringLiteral("SELECT Version, Kuerzel FROM Kuerzel WHERE ID = %1").arg(c.id));
        // Ends the test when the ID is missing, since r[0] is read next.
        ASSERT_EQ(r.size(), 1) << c.id;
        EXPECT_EQ(r[0][0].toInt(), c.version) << c.id;
        // For the entries without a code only the ID and its version are fixed; the text of the
        // code may change.
        if (c.code) {
            EXPECT_EQ(r[0][1].toString(), QString::fromLatin1(c.code)) << c.id;
        }
    }
    // The first observation of a new ISYBAU 2006 run.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Kuerzel WHERE ID = 31247 AND Version = 3 AND Kuerzel = 'BCD-XP'").toInt(), 1);
    // The manhole codes have a catalogue and IDs of their own: ID 1 here is not the section code
    // with ID 1.
    for (const auto& [id, version] : {std::pair{1, 1}, std::pair{100, 2}, std::pair{301, 3}})
        EXPECT_EQ(
            db.value(QStringLiteral("SELECT Version FROM Kuerzel_Schacht WHERE ID = %1").arg(id)).toInt(),
            version);
}

TEST(TemplateRows, ListsOfAllowedValuesThatTheProgramReliesOn)
{
    ProjectDb db(templatePath(), true);
    // The columns 2006 and 96 need the double quotes, because without them SQLite would read plain
    // numbers and return 2006 and 96 for any row.
    const auto medium =
        db.rows("SELECT Medium, Medium2, Reihenfolge, P2006D, P2006S, P2006B, \"2006\", \"96\" "
                "FROM Art_Medium WHERE ID = 0");
    ASSERT_EQ(medium.size(), 1);
    // Compares the whole row, in the order of the columns in the query.
    EXPECT_EQ(medium[0], QVariantList({"0 - häuslich", "häuslich", 2, 0.0, 0.0, 0.0, -1, -1}));

    // The survey dialog stores the Kuerzel of a coding system as the survey's version.
    EXPECT_EQ(db.value("SELECT Kuerzel FROM Art_Kodiersystem WHERE ID = 2").toString(), "2006");
    // The stored code puts the month first in 0601 and 0196, so it cannot be compared as a year.
    EXPECT_EQ(db.rows("SELECT Kuerzel, Bezeichnung FROM Art_Kodiersystem WHERE ID = 4"),
              QList<QVariantList>({{"0601", "ISYBAU 2001"}}));
    EXPECT_EQ(db.rows("SELECT Kuerzel, Bezeichnung FROM Art_Kodiersystem WHERE ID = 5"),
              QList<QVariantList>({{"0196", "ISYBAU 1996"}}));
    // A coding system may have no Kuerzel, but one that has it must use a version known here: a
    // row with '1301', for instance, would raise the count to 1.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Art_Kodiersystem WHERE Kuerzel IS NOT NULL AND "
                       "Kuerzel NOT IN ('0196', '0601', '2006')")
                  .toInt(),
              0);

    const auto rules = db.rows("SELECT Id, Bezeichnung FROM Art_Regelwerk ORDER BY Id");
    // The indexes below are places in the order of Id and not Ids, so the number of rows is fixed
    // first.
    ASSERT_EQ(rules.size(), 5);
    EXPECT_EQ(rules[0][1].toString(), "Arbeitshilfen Abwasser (ISYBAU 1996/2001)");
    EXPECT_EQ(rules[3][1].toString(), "keine Angaben");
    EXPECT_EQ(rules[4][1].toString(), "Arbeitshilfen Abwasser (ISYBAU 2013)");

    // The whole list is compared, so a further kind fails too. The sample project uses the 2 for
    // its connection pipe.
    EXPECT_EQ(db.rows("SELECT Id, Bezeichnung FROM Art_Anlagentyp ORDER BY Id"),
              QList<QVariantList>({{1, "Haltung"}, {2, "Anschlussleitung"}}));
}

TEST(SampleProject, OnePropertyWithASurveyOfEachVersion)
{
    ProjectDb db(samplePath(), true);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Liegenschaft").toInt(), 1);
    // Sorted as texts, which puts the three versions in this order. A second survey of one version
    // would fail as well.
    EXPECT_EQ(db.rows("SELECT VersionsNr FROM Untersuchung ORDER BY VersionsNr"),
              QList<QVariantList>({{"0196"}, {"0601"}, {"2006"}}));
    // In every survey: a section inspected in both directions, and a manhole with an observation.
    for (const auto& survey : db.rows("SELECT ID FROM Untersuchung")) {
        const int id = survey[0].toInt();
        // Counts sections whose runs have two different directions. Two runs in the same direction
        // give 1 and do not qualify, and runs without a direction are not counted by
        // COUNT(DISTINCT).
        EXPECT_GE(db.value(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = %1 AND "
                                          "(SELECT COUNT(DISTINCT InspRichtung) FROM Zustand "
                                          "WHERE UHaltungID = UHaltung.ID) = 2")
                               .arg(id))
                      .toInt(),
                  1)
            << id;
        // Goes up from the observation through its manhole run to the manhole, so a manhole
        // without observations does not count.
        EXPECT_GE(
            db.value(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht JOIN Zustand_Schacht ON "
                                    "Zustand_Schacht.ID = Zustand_SchachtID JOIN USchacht ON USchacht.ID = "
                                    "USchachtID WHERE USchacht.UntersuchungID = %1")
                         .arg(id))
                .toInt(),
            1)
            << id;
    }
    EXPECT_GE(db.value("SELECT COUNT(*) FROM UHaltung WHERE AnlagenTyp = 2").toInt(), 1);
}

TEST(SampleProject, ObservationCodesExistInTheCatalogueOfTheirSurveysVersion)
{
    ProjectDb db(samplePath(), true);
    // Turns the survey's version text into the catalogue number; everything except '0196' and
    // '0601', also an empty version, counts as 3.
    const char* version = "CASE Untersuchung.VersionsNr WHEN '0196' THEN 1 WHEN '0601' THEN 2 ELSE 3 END";
    // Without observations the query below would find no mismatch and pass without having checked
    // anything.
    EXPECT_GT(db.value("SELECT COUNT(*) FROM Inspektion").toInt(), 0);
    // The version stands in the join condition, so an observation whose code is missing or belongs
    // to another version keeps its row with an empty Kuerzel.ID and is counted. Code 15001
    // (version 2) in a survey '0196' looks for version 1, finds nothing and raises the count to 1.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT COUNT(*) FROM Inspektion JOIN Zustand ON Zustand.ID = ZustandID "
                                "JOIN UHaltung ON UHaltung.ID = UHaltungID JOIN Untersuchung ON "
                                "Untersuchung.ID = UntersuchungID LEFT JOIN Kuerzel ON Kuerzel.ID = "
                                "KuerzelID AND Kuerzel.Version = %1 WHERE Kuerzel.ID IS NULL")
                     .arg(version))
            .toInt(),
        0);
    // The same check for manholes, which take their codes from Kuerzel_Schacht.
    EXPECT_EQ(
        db.value(QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht JOIN Zustand_Schacht ON "
                                "Zustand_Schacht.ID = Zustand_SchachtID JOIN USchacht ON USchacht.ID = "
                                "USchachtID JOIN Untersuchung ON Untersuchung.ID = UntersuchungID LEFT JOIN "
                                "Kuerzel_Schacht ON Kuerzel_Schacht.ID = Kuerzel_SchachtID AND "
                                "Kuerzel_Schacht.Version = %1 WHERE Kuerzel_Schacht.ID IS NULL")
                     .arg(version))
            .toInt(),
        0);
}

TEST(SampleProject, IdCountersStandAboveTheStoredKeys)
{
    ProjectDb db(samplePath(), true);
    const auto counters = db.rows("SELECT ID, Name, NextId FROM TabellenID ORDER BY ID");
    ASSERT_EQ(counters.size(), 15);
    for (const auto& s : counters) {
        // NULL for an empty table, for which any counter value is accepted.
        const QVariant max = db.value(QStringLiteral("SELECT MAX(ID) FROM %1").arg(s[1].toString()));
        if (!max.isNull()) {
            // NextId must be above the highest ID and not equal to it: with 12 as the highest, 13
            // is the lowest value that passes, as 12 would be given out a second time.
            EXPECT_GT(s[2].toLongLong(), max.toLongLong()) << s[1].toString().toStdString();
        }
    }
    EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'DatenbankVersion'").toString(), "7.3.0");
}
