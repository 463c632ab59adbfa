// The stored queries of the project file run in plain SQLite and give their readers what they read.
#include "ProjectDb.h"

#include <gtest/gtest.h>

using namespace projectfiles;

namespace {
// The first test spells the same names out again for its comparison with views(), so a new view
// has to be entered in both places.
const QStringList kViews = {"AnzahlHaltungenProUntersuchung", "AnzahlLeitungenProUntersuchung",
                            "AnzahlSchaechteProUntersuchung", "Inspektion Abfrage", "VideoProtokoll"};
}

TEST(Views, RunOnTheTemplateAndOnTheSample)
{
    for (const QString& path : {templatePath(), samplePath()}) {
        ProjectDb db(path, true);
        // The lists must agree in number and order, so an added, dropped or renamed view fails
        // here even if each query still runs.
        EXPECT_EQ(db.views(),
                  QStringList({"AnzahlHaltungenProUntersuchung", "AnzahlLeitungenProUntersuchung",
                               "AnzahlSchaechteProUntersuchung", "Inspektion Abfrage", "VideoProtokoll"}));
        for (const QString& v : kViews) {
            QString error;
            // SQLite accepts a view over tables or columns that do not exist and complains only
            // when it is queried, so each one is selected from. The rows are dropped; only the
            // error text counts. The quotes are needed for the space in "Inspektion Abfrage".
            db.rows(QStringLiteral("SELECT * FROM %1").arg(quoted(v)), &error);
            EXPECT_TRUE(error.isEmpty()) << v.toStdString() << ": " << error.toStdString();
        }
    }
}

TEST(Views, OfferTheColumnsTheirReadersName)
{
    ProjectDb db(samplePath(), true);
    const struct {
        const char* view;
        QStringList columns;
    } cases[] = {
        {"AnzahlHaltungenProUntersuchung", {"ID", "Anzahl"}},
        {"AnzahlLeitungenProUntersuchung", {"ID", "Anzahl"}},
        {"AnzahlSchaechteProUntersuchung", {"ID", "Anzahl"}},
        {"Inspektion Abfrage", {"ID", "NumZusatz1"}},
        {"VideoProtokoll",
         {"UntersuchungID", "Anlagentyp", "VKassetteNr", "Name", "TmcStd", "TmcMin", "TmcSec"}},
    };
    for (const auto& c : cases) {
        const QStringList have = db.resultColumns(QStringLiteral("SELECT * FROM %1").arg(quoted(c.view)));
        // Columns are looked up by name, so a view may have more of them or another order;
        // VideoProtokoll also has Kuerzel, which the last test reads.
        for (const QString& col : c.columns)
            EXPECT_TRUE(have.contains(col)) << c.view << " lacks " << col.toStdString();
    }
}

TEST(Views, CountSectionsPipesAndManholesOfEverySurvey)
{
    ProjectDb db(samplePath(), true);
    // The count join of the table view, by survey; survey 1 has no pipes and still gets its row.
    const auto rows =
        db.rows("SELECT AnzahlSchaechteProUntersuchung.ID, AnzahlHaltungenProUntersuchung.Anzahl, "
                "AnzahlLeitungenProUntersuchung.Anzahl, AnzahlSchaechteProUntersuchung.Anzahl "
                "FROM (AnzahlHaltungenProUntersuchung INNER JOIN AnzahlSchaechteProUntersuchung ON "
                "AnzahlHaltungenProUntersuchung.ID = AnzahlSchaechteProUntersuchung.ID) INNER JOIN "
                "AnzahlLeitungenProUntersuchung ON AnzahlSchaechteProUntersuchung.ID = "
                "AnzahlLeitungenProUntersuchung.ID "
                "ORDER BY 1");
    // Each row reads survey, sections, pipes, manholes. Both joins are inner: if the pipe view
    // left out surveys without pipes, survey 1 would drop out of the result instead of showing 0.
    EXPECT_EQ(rows, QList<QVariantList>({{1, 2, 0, 3}, {2, 1, 1, 2}, {3, 1, 1, 2}}));
}

TEST(Views, InspektionAbfrageGivesEveryRunOnceWithTheLengthOfItsHlObservation)
{
    // The test inserts an observation, so it works on a temporary copy and leaves the sample as
    // the other tests expect it.
    ProjectDb db(copyToTemp(samplePath(), QStringLiteral("views.fq7")));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM \"Inspektion Abfrage\"").toInt(),
              db.value("SELECT COUNT(*) FROM Zustand").toInt());
    // The total alone could hide one run listed twice and another left out; the distinct count
    // rules that out.
    EXPECT_EQ(db.value("SELECT COUNT(DISTINCT ID) FROM \"Inspektion Abfrage\"").toInt(),
              db.value("SELECT COUNT(*) FROM Zustand").toInt());
    EXPECT_DOUBLE_EQ(db.value("SELECT NumZusatz1 FROM \"Inspektion Abfrage\" WHERE ID = 3").toDouble(), 42.5);
    // A second HL observation does not double the run; the first in observation order counts.
    ASSERT_EQ(db.exec("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, NumZusatz1) "
                      "VALUES (900, 3, 12682, 50, 99)"),
              "");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM \"Inspektion Abfrage\" WHERE ID = 3").toInt(), 1);
    // The added observation carries 99, so a maximum would give 99 here and a sum 141.5.
    EXPECT_DOUBLE_EQ(db.value("SELECT NumZusatz1 FROM \"Inspektion Abfrage\" WHERE ID = 3").toDouble(), 42.5);
    // Runs of ISYBAU 2006 sections have no HL observation: their row is there, without a length.
    EXPECT_TRUE(db.value("SELECT NumZusatz1 FROM \"Inspektion Abfrage\" WHERE ID = 7").isNull());
    // The report's optional join by the run's ID; the run abandoned with IAB and IG leaves the
    // length to its opposite run.
    const auto report =
        db.rows("SELECT UHaltung.Name, Zustand.InspRichtung, \"Inspektion Abfrage\".NumZusatz1 "
                "FROM (UHaltung INNER JOIN Zustand ON UHaltung.ID = Zustand.UHaltungID) LEFT JOIN "
                "\"Inspektion Abfrage\" ON \"Inspektion Abfrage\".ID = Zustand.ID "
                "WHERE UHaltung.UntersuchungID = 1 ORDER BY UHaltung.Name, Zustand.InspRichtung");
    // O sorts before U, so S001 starts with its run without a length. A run listed twice in the
    // view would show up here as a doubled report line.
    EXPECT_EQ(report,
              QList<QVariantList>({{"S001", "O", QVariant()}, {"S001", "U", 30.0}, {"S002", "U", 42.5}}));
}

TEST(Views, VideoProtokollKeepsObservationsWhoseCodeIsMissing)
{
    ProjectDb db(copyToTemp(samplePath(), QStringLiteral("video.fq7")));
    const int before = db.value("SELECT COUNT(*) FROM VideoProtokoll").toInt();
    EXPECT_EQ(before, db.value("SELECT COUNT(*) FROM Inspektion").toInt());
    ASSERT_EQ(db.exec("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, TmcStd, TmcMin, TmcSec) "
                      "VALUES (901, 1, 777777, 0, 5, 0)"),
              "");
    // An inner join to the codes would drop observation 901, whose KuerzelID has no match, and the
    // count would stay at its old value.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM VideoProtokoll").toInt(), before + 1);
    const auto row =
        db.rows("SELECT UntersuchungID, Anlagentyp, VKassetteNr, Name, Kuerzel FROM VideoProtokoll "
                "WHERE InspektionID = 901");
    // Just Kuerzel is null; survey, tape and section are reached through run 1 and do not depend
    // on the code.
    EXPECT_EQ(row, QList<QVariantList>({{1, 1, "001", "S001", QVariant()}}));
}
