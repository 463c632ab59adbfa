// The surcharge points of the ISYBAU 2006 classification against the published assessment (the
// tables of sections and pipes and of manholes in the shared reference material): every value of
// the lists of the template that the classifiers read, the points of the position on the
// circumference and of a joint, and the rows that the published tables do not name, each with the
// row of the published table whose points it takes. Skipped, with the folders looked in, where the
// published tables are not at hand.

#include "classification96/BewertungsRegeln.h"

#include "CsvReader.h"
#include "ProjectScope.h"
#include "TestEnv.h"

#include <QDir>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <vector>

namespace {

using Points = std::array<int, 3>; // tightness, stability, operational safety

// The published rows by their condition and criterion; an empty cell ("nicht von Relevanz") is 0.
std::map<std::pair<QString, QString>, Points> publishedRows(const QString& file)
{
    const projectbuilder::CsvTable table = projectbuilder::readCsv(file);
    const auto column = [&](const char* name) { return int(table.header.indexOf(QString::fromLatin1(name))); };
    const int condition = column("Randbedingung");
    const int criterion = column("Kriterium");
    const std::array<int, 3> goals = {column("Dichtheit"), column("Standsicherheit"), column("Betriebssicherheit")};
    std::map<std::pair<QString, QString>, Points> rows;
    for (const projectbuilder::CsvRecord& r : table.records) {
        Points p{};
        for (size_t g = 0; g < 3; ++g)
            p[g] = r.fields.value(goals[g]).value_or(QStringLiteral("0")).toInt();
        rows[{r.fields.value(condition).value_or(QString()), r.fields.value(criterion).value_or(QString())}] = p;
    }
    return rows;
}

// Which published row each row of a list takes: by its id.
struct ListRows {
    const char* list;
    const char* condition;
    std::map<int, const char*> criterion; // id -> criterion of the published table
};

const ListRows kLists[] = {
    {"Art_Kanal",
     "Entwässerungssystem",
     {
         {1, "Mischwasser"},
         {4, "Mischwasser"},
         {15, "Mischwasser"},
         {10, "Mischwasser"}, // a combined-sewer overflow, by its system
         {2, "Schmutzwasser"},
         {5, "Schmutzwasser"},
         {14, "Schmutzwasser"},
         {9, "Schmutzwasser"}, // industrial process water, by its system
         {3, "Regenwasser"},
         {6, "Regenwasser"},
         {13, "Regenwasser"},
         {7, "Regenwasser"},  // a drain, by its system
         {8, "Regenwasser"},  // an open ditch, rain water as the classifiers group it
         {11, "Regenwasser"}, // an infiltration pipe, by its system
         {12, "Fließgewässer kanalisiert"},
         {16, "Fließgewässer kanalisiert"},
     }},
    {"Art_Medium", "Abwasserart", {{3, "Wassergefährdende Stoffe"}}},
    {"Art_Schutzzone",
     "Wasserschutzzone",
     {
         {0, "außerhalb einer Wasserschutzzone"},
         {1, "Schutzzone IIIb"},
         {2, "Schutzzone IIIa"},
         {3, "Schutzzone II"},
         {6, "Schutzzone I"},
         {4, "Schutzzone IIIa"}, // a drinking-water area of no named zone: its zone III
         {5, "Schutzzone IIIa"}, // a thermal or spa area of no named zone: its zone III
         {7, "Schutzzone IIIb"}, // another protected area: the least zone
     }},
    {"Art_Grundwasserstand",
     "Grundwasserabstand",
     {
         {0, "Gerinne oberhalb des Grundwasserleiters"},
         {1, "Gerinne in der Wechselzone"},
         {2, "Gerinne im Grundwasserleiter"},
         {3, "Gerinne im Grundwasserleiter"}, // another position: the points of any that meets groundwater
     }},
    {"Art_Untergrund",
     "Bodenart",
     {
         {0, "Mittel-, Grobsand, Kies"},
         {1, "Sandiger Lehm, Löss, Lehmiger Sand, Feinsand"},
         {2, "Sandiger Lehm, Löss, Lehmiger Sand, Feinsand"},
         {3, "Lehm, Ton"},
         {4, "Sandiger Lehm, Löss, Lehmiger Sand, Feinsand"}, // another soil: the middle row
     }},
};

// The rows that stand for no value: no points.
const std::set<std::pair<QString, int>> kNoValue = {
    {QStringLiteral("Art_Kanal"), 0},        {QStringLiteral("Art_Schutzzone"), -1},
    {QStringLiteral("Art_Untergrund"), -1},  {QStringLiteral("Art_Grundwasserstand"), -1},
};

class Isybau06PublishedPoints : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString folder = testenv::sharedReference(QStringLiteral("isybau-assessment-published"));
        if (folder.isEmpty())
            GTEST_SKIP() << testenv::sharedReferenceMissing(QStringLiteral("isybau-assessment-published")).toStdString();
        sections = publishedRows(QDir(folder).filePath(QStringLiteral("tab_A-3-3_zusatzpunkte_kanaele_leitungen.csv")));
        manholes = publishedRows(QDir(folder).filePath(QStringLiteral("tab_A-3-4_zusatzpunkte_schaechte_teil.csv")));
        ASSERT_FALSE(sections.empty());
        ASSERT_FALSE(manholes.empty());
    }
    std::map<std::pair<QString, QString>, Points> sections;
    std::map<std::pair<QString, QString>, Points> manholes;
};

} // namespace

// The manholes' table, as far as it is stored, equals the sections' table, whose rows the
// classification of manholes therefore takes for all its lists.
TEST_F(Isybau06PublishedPoints, TheManholesTableEqualsTheSectionsTableAsFarAsItIsStored)
{
    for (const auto& [row, points] : manholes) {
        SCOPED_TRACE(row.second.toStdString());
        ASSERT_TRUE(sections.count(row));
        EXPECT_EQ(points, sections.at(row));
    }
}

TEST_F(Isybau06PublishedPoints, EveryRowOfTheListsTakesThePointsOfItsPublishedRow)
{
    projtest::ProjectScope project{QStringList()};
    for (const ListRows& l : kLists) {
        SCOPED_TRACE(l.list);
        const QString list = QString::fromLatin1(l.list);
        const QVariant ids = projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(list));
        int rows = 0;
        for (int id = -1; id <= 20; ++id) {
            const QVariant present = projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2").arg(list).arg(id));
            if (present.toInt() == 0)
                continue;
            ++rows;
            Points own{};
            const char* const columns[3] = {"P2006D", "P2006S", "P2006B"};
            for (size_t g = 0; g < 3; ++g)
                own[g] = projtest::scalar(QStringLiteral("SELECT CLng(%1) FROM %2 WHERE ID = %3")
                                              .arg(QLatin1String(columns[g]), list)
                                              .arg(id))
                             .toInt();
            Points expected{};
            const auto criterion = l.criterion.find(id);
            if (criterion != l.criterion.end()) {
                const std::pair<QString, QString> key{QString::fromUtf8(l.condition), QString::fromUtf8(criterion->second)};
                ASSERT_TRUE(sections.count(key)) << criterion->second;
                expected = sections.at(key);
            } else if (list != QLatin1String("Art_Medium")) {
                // the media other than water-endangering substances take no points
                EXPECT_TRUE(kNoValue.count({list, id})) << "id " << id << " takes no published row";
            }
            EXPECT_EQ(own, expected) << "id " << id;
        }
        EXPECT_EQ(rows, ids.toInt()) << "every row is checked";
    }
}

// The points of the observation: its position on the circumference and a joint. A damage from
// one position to another covers the arc clockwise between them (12 o'clock is the top, and so is a
// start of 0) and takes the points of every range of the table that the arc passes, also of a range
// that lies between its two ends; a damage at one position takes the points of the range that holds
// it. An end of 0 is no end (files write 00 for a damage at one position): the damage lies at its
// start, as one without an end does.
TEST_F(Isybau06PublishedPoints, PositionAndJointTakeThePublishedPoints)
{
    const char* const invert = "03 bis 09 Uhr";
    const char* const crown = "09 bis 03 Uhr";
    const struct {
        std::vector<const char*> criteria; // the ranges the damage passes
        QVariant von, bis;
    } positions[] = {
        {{invert}, 5, 7},
        {{invert}, 4, 8},
        {{invert}, 5, QVariant()},
        {{crown}, 12, 2},
        {{crown}, 10, 2},
        {{crown}, 1, QVariant()},
        {{crown}, 1, 0},
        {{invert}, 5, 0},
        {{"Gesamter Umfang"}, 12, 12},
        // arcs whose ends lie in one range and which pass the other between them
        {{invert, crown}, 2, 10},
        {{invert, crown}, 1, 11},
        {{invert, crown}, 0, 10},
        {{invert, crown}, 8, 4},
        {{invert, crown}, 7, 5},
        // arcs that stay in the range of their ends
        {{crown}, 10, 11},
        {{crown}, 11, 1},
        {{invert}, 4, 6},
        // arcs that end in the other range
        {{invert, crown}, 2, 4},
        {{invert, crown}, 8, 10},
    };
    for (const auto& p : positions) {
        SCOPED_TRACE(p.von.toString().toStdString() + " to " + p.bis.toString().toStdString());
        Points expected{};
        for (const char* criterion : p.criteria) {
            const Points range =
                sections.at({QStringLiteral("Lage am Umfang"), QString::fromUtf8(criterion)});
            for (size_t g = 0; g < 3; ++g)
                expected[g] = std::max(expected[g], range[g]);
        }
        const Points own = {bewertung::GetPunktePosition(p.von, p.bis, QStringLiteral("D")),
                            bewertung::GetPunktePosition(p.von, p.bis, QStringLiteral("S")),
                            bewertung::GetPunktePosition(p.von, p.bis, QStringLiteral("B"))};
        EXPECT_EQ(own, expected);
    }
    EXPECT_EQ(bewertung::GetPunkteVerbindung(QVariant(true)),
              sections.at({QStringLiteral("Lage an einer Verbindung"), QStringLiteral("Ja")})[0]);
    EXPECT_EQ(bewertung::GetPunkteVerbindung(QVariant(false)),
              sections.at({QStringLiteral("Lage an einer Verbindung"), QStringLiteral("Nein")})[0]);
}
