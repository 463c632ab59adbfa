// A project of 7.3.0 whose user added or changed rows of the lists of allowed values at ids that
// the published codes now give other meanings, opened by the program and classified by ISYBAU
// 2006: every section reads the meaning it had, a section entered by hand by its old id and an
// imported one by its published code, with the points of that meaning, and takes the final class
// those points give; the rows the user changed are named once after the open.

#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"

#include "ado/Connection.h"
#include "forms/Progress.h"
#include "ProjectBuilder.h"
#include "ProjectScope.h"
#include "SurveyRun.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>
#include <sqlite3.h>

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Gives the lists of allowed values of a copy of the template the rows of the template of 7.3.0.
void loadListsOf730(const QString& file)
{
    const ado::ConnectionPtr conn = ado::Connection::create(); // with the collations of the schema
    conn->open(file);
    sqlite3* db = conn->handle();
    const QDir folder(QStringLiteral(FQ_LISTS_OF_730));
    const QStringList files = folder.entryList({QStringLiteral("*.csv")});
    EXPECT_FALSE(files.isEmpty()) << folder.path().toStdString();
    for (const QString& f : files) {
        const QByteArray clear = QStringLiteral("DELETE FROM [%1]").arg(f.chopped(4)).toUtf8();
        EXPECT_EQ(sqlite3_exec(db, clear.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        projectbuilder::ProjectBuilder(db).loadRowFile(folder.filePath(f), false);
    }
    conn->close();
}

// The rows the user added or changed in 7.3.0: a protection zone at 6 (where 7.3.0 stopped at 5
// and the published zone I stands now), a soil at 0 (published: sand, gravel) and the text of the
// soil 3 (loam and clay, which keeps its id), the points of the groundwater position 2 (whose
// meaning, the fluctuation zone, the published codes give 1, while their 2 is in the groundwater),
// and a medium at 5 (published: rain water).
const char* const kUserRows =
    "INSERT INTO Art_Schutzzone (ID, Schutzzone, Punkte, [96_01], [2006], P2006D, P2006S, P2006B) "
    "  VALUES (6, 'Talsperre', 30, -1, -1, 70, 0, 0);"
    "INSERT INTO Art_Untergrund (ID, Untergrund, Punkte, P2006D, P2006S, P2006B) VALUES (0, 'Moor', 25, 25, "
    "5, 0);"
    "UPDATE Art_Untergrund SET Untergrund = 'bindiger Boden (Lehm)' WHERE ID = 3;"
    "UPDATE Art_Grundwasserstand SET P2006D = 25 WHERE ID = 2;"
    "INSERT INTO Art_Medium (ID, Medium, Medium2, Reihenfolge, [96], [2006], P2006D, P2006S, P2006B) "
    "  VALUES (5, '5 - Kühlwasser', 'Kühlwasser', 7, -1, -1, 0, 0, 0);";

struct Meaning {
    const char* list;   // of allowed values
    const char* column; // of UHaltung
    const char* text;   // the list's text column
    int id;             // the section's value
    bool byHand;        // entered by hand (in 7.3.0), else imported (a published code)
    const char* shown;  // the text the section shows
    int points;         // its tightness points
};

// A crack BAB-B-A of 3 mm (tightness class 3: 200) in a section whose other factors add nothing.
const Meaning kMeanings[] = {
    {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 1, true, "Schutzzone I", 400},
    {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 6, true, "Talsperre", 70},
    {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 6, false, "Schutzzone I", 400},
    {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 1, false, "Schutzzone IIIb", 20},
    {"Art_Untergrund", "UntergrundID", "Untergrund", 2, true, "Sand, Kies", 30},
    {"Art_Untergrund", "UntergrundID", "Untergrund", 0, true, "Moor", 25},
    {"Art_Untergrund", "UntergrundID", "Untergrund", 0, false, "Sand, Kies", 30},
    {"Art_Untergrund", "UntergrundID", "Untergrund", 3, true, "bindiger Boden (Lehm)", 0},
    {"Art_Untergrund", "UntergrundID", "Untergrund", 3, false, "bindiger Boden (Lehm)", 0},
    {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 3, true,
     "Gerinne im Grundwasserleiter", 10},
    {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 2, true,
     "Rohr im Schwankungsbereich des Grundwassers", 25},
    {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 2, false,
     "Gerinne im Grundwasserleiter", 10},
    {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 1, false, "Gerinne in der Wechselzone",
     10},
    {"Art_Medium", "MediumID", "Medium", 4, true, "5 - Regenwasser", 0},
    {"Art_Medium", "MediumID", "Medium", 5, true, "5 - Kühlwasser", 0},
    {"Art_Medium", "MediumID", "Medium", 5, false, "5 - Regenwasser", 0},
    {"Art_Medium", "MediumID", "Medium", 3, false, "3 - Abwasser mit wassergefährdenden Stoffen", 150},
};

// One section with one run and its crack for each meaning, of the survey 30 (ISYBAU 2006): the
// section n has the id 1000 + n.
QString sectionsOfTheMeanings()
{
    QString sql = QStringLiteral(
        "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Campus');"
        "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (30, 1, 'U06', '2006');"
        "INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum) VALUES (300, 30, '2020-03-02 "
        "00:00:00');");
    int n = 0;
    for (const Meaning& m : kMeanings) {
        ++n;
        sql +=
            QStringLiteral(
                "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Laenge, ImportID, KanalartID, "
                "MediumID, SchutzzoneID, UntergrundID, GrundwasserstandID, Profilhoehe, MaterialID) "
                "VALUES (%1, 30, 'H%1', 1, 30, %2, 0, 0, 0, -1, -1, 300, 21);"
                "UPDATE UHaltung SET %3 = %4 WHERE ID = %1;"
                "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung, UnterLaenge) "
                "VALUES (%5, %1, 300, 'O', 30);"
                "INSERT INTO Inspektion (ID, ZustandID, Stationierung, KuerzelID, NumZusatz1) "
                "VALUES (%6, %5, 5, 31009, 3);")
                .arg(1000 + n)
                .arg(m.byHand ? QStringLiteral("NULL") : QStringLiteral("1"))
                .arg(QLatin1String(m.column))
                .arg(m.id)
                .arg(2000 + n)
                .arg(3000 + n);
    }
    return sql;
}

// The rows the user changed, with their points and those of their published meaning: the soil 3,
// whose id kept its meaning, and the groundwater position that moved to an id of its own.
const QString kChangedRowsNamed = QStringLiteral(
    "Von Hand geänderte Einträge der Auswahllisten sind geblieben, wie sie waren. Ihre Zusatzpunkte "
    "für die Bewertung nach ISYBAU 2006 sind nicht die veröffentlichten Punkte ihrer Bedeutung:\r\n"
    "Grundwasserstand 4 'Rohr im Schwankungsbereich des Grundwassers': D 25, S 10, B 0 (veröffentlicht "
    "für 'Gerinne in der Wechselzone': D 10, S 10, B 0)\r\n"
    "Untergrund 3 'bindiger Boden (Lehm)': D 0, S 10, B 0 (veröffentlicht für 'Lehm, Ton': D 0, S 40, B "
    "0)\r\n"
    "Haltungen und Schächte mit diesen Einträgen werden mit deren Punkten bewertet; ändern Sie die "
    "Einträge, wo die veröffentlichten Punkte gelten sollen.");

} // namespace

TEST(UpgradedLists, EveryRecordReadsTheMeaningItHadWithItsPointsAndTheClassTheyGive)
{
    projtest::ProjectScope project{[](const QString& file) { loadListsOf730(file); },
                                   {},
                                   QString::fromUtf8(kUserRows) + sectionsOfTheMeanings()};
    ASSERT_TRUE(catalogue().isOpen());
    // the rows the user changed, once after the open
    EXPECT_EQ(project.boxes().prompts(), QStringList{kChangedRowsNamed});
    EXPECT_EQ(project.boxes().calls().value(0).title, QStringLiteral("FQ-Datenbank öffnen"));
    EXPECT_EQ(project.boxes().calls().value(0).buttons, forms::vbInformation);
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    project.boxes().clear();
    QString path = project.file();
    ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    EXPECT_TRUE(project.boxes().calls().isEmpty()) << "the next open names them no more";

    forms::ScopedFakeProgress progress;
    classification06test::classifySurvey(30);
    int n = 0;
    for (const Meaning& m : kMeanings) {
        ++n;
        SCOPED_TRACE(std::string(m.list) + " " + std::to_string(m.id) +
                     (m.byHand ? " entered by hand" : " imported"));
        const QString shown =
            projtest::scalar(QStringLiteral("SELECT a.%1 & '|' & CLng(a.P2006D) FROM UHaltung h "
                                            "INNER JOIN %2 a ON a.ID = h.%3 WHERE h.ID = %4")
                                 .arg(QLatin1String(m.text), QLatin1String(m.list), QLatin1String(m.column))
                                 .arg(1000 + n))
                .toString();
        EXPECT_EQ(shown, QString::fromUtf8(m.shown) + QLatin1Char('|') + QString::number(m.points));
        const int number = 200 + m.points;
        EXPECT_EQ(
            projtest::scalar(QStringLiteral("SELECT SZDeAuto FROM Inspektion WHERE ID = %1").arg(3000 + n))
                .toInt(),
            number);
        EXPECT_EQ(
            projtest::scalar(QStringLiteral("SELECT SKDeAuto FROM Inspektion WHERE ID = %1").arg(3000 + n))
                .toInt(),
            std::min(number / 100 + 1, 5));
    }
}
