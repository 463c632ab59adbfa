// The upgrades at every open: each step on a file of an earlier version, and the whole run twice
// leaving the file as once.
#include "DbLocker.h"
#include "LimitedDisk.h"
#include "ProjectDb.h"

#include "ProjectBuilder.h"

#include "core/data/DE.h"
#include "core/project/Upgrades.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

using namespace projectfiles;

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString rendered(const QVariant& v)
{
    if (!v.isValid())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::Double)
        return QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17);
    if (v.typeId() == QMetaType::LongLong)
        return QStringLiteral("i:") + v.toString();
    return QStringLiteral("t:") + v.toString();
}

// Every schema entry and every row of every table (in row order), as text.
QStringList dump(const QString& path)
{
    ProjectDb db(path, true);
    QStringList out;
    for (const auto& r : db.rows("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"))
        out << QStringLiteral("schema %1 %2 %3: %4")
                   .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString());
    for (const auto& t : db.rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        const QString table = t.first().toString();
        for (const auto& row :
             db.rows(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoted(table)))) {
            QStringList cells;
            for (const QVariant& v : row)
                cells << rendered(v);
            out << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The rows of a query as sorted texts (a set of rows, order left out).
QStringList rowSet(ProjectDb& db, const QString& sql)
{
    QStringList rows;
    for (const auto& row : db.rows(sql)) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << rendered(v);
        rows << cells.join(QLatin1Char('|'));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void upgrade(const QString& path, const QString& programVersion)
{
    auto conn = ado::Connection::create();
    conn->open(path);
    UpgradeProjectDb(conn, programVersion);
    conn->close();
}

// The lists of allowed values that the template of this version gives otherwise than the earlier
// one did, with the earlier template's rows (data/template/earlier).
QStringList earlierLists()
{
    QStringList tables;
    for (const QString& file : QDir(templateSource() + QStringLiteral("/earlier")).entryList({QStringLiteral("*.csv")}))
        tables << file.chopped(4);
    return tables;
}

// Gives the lists of allowed values the rows of an earlier template: "earlier" the template of
// 7.3.0, "earlier-assumed-points" the later one whose published codes carried assumed points.
void loadEarlierLists(ProjectDb& db, const QString& earlier = QStringLiteral("earlier"))
{
    const QDir folder(templateSource() + QLatin1Char('/') + earlier);
    for (const QString& file : folder.entryList({QStringLiteral("*.csv")})) {
        ASSERT_EQ(db.exec(QStringLiteral("DELETE FROM %1").arg(quoted(file.chopped(4)))), "");
        projectbuilder::ProjectBuilder(db.handle()).loadRowFile(folder.filePath(file), false);
    }
}

// The continuous-defect numbers of the observations as a template of an earlier version declared
// them: one character. (The statement of the table changes as the earlier template's was; what the
// file holds is written the same either way.)
const char* const kNarrowContinuousDefectNumbers =
    "PRAGMA writable_schema = ON;"
    "UPDATE sqlite_schema SET sql = replace(sql, 'StreckenschadenNr VARCHAR(2)', 'StreckenschadenNr "
    "VARCHAR(1)') "
    "  WHERE type = 'table' AND name IN ('Inspektion', 'Inspektion_Schacht');"
    "PRAGMA writable_schema = OFF;";

// A copy of the template as a file of an earlier version would be: without Untersuchung.Kodierung,
// an older database version, the code and rating tables before their corrections, the lists of
// allowed values of the earlier template and continuous-defect numbers of one character.
QString oldProject(const QString& name)
{
    const QString path = copyToTemp(templatePath(), name);
    {
        ProjectDb db(path);
        EXPECT_EQ(db.exec(QString::fromLatin1(kNarrowContinuousDefectNumbers)), QString());
    }
    ProjectDb db(path);
    loadEarlierLists(db);
    const QString error = db.exec(
        "ALTER TABLE Untersuchung DROP COLUMN Kodierung;"
        "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'L');"
        "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (1, 1, 'U96', '0196'), "
        "  (2, 1, 'U01', '0601'), (3, 1, 'U06', '2006'), (4, 1, 'Uohne', NULL), (5, 1, 'Uleer', '');"
        "UPDATE Variablen SET Wert = '7.2.10' WHERE Variable = 'DatenbankVersion';"
        // R back at position 7, beside the lower-case r of position 7
        "UPDATE KuerzelInfo SET Stelle = 7 WHERE Zeichen = 'R' COLLATE BINARY AND Stelle = 6;"
        "DELETE FROM KuerzelInfo WHERE Zeichen = 'u' COLLATE BINARY AND Stelle = 7;"
        "UPDATE KuerzelInfo SET Beschreibung = 'Längs' WHERE Zeichen = 'A' COLLATE BINARY AND Stelle = 4;"
        "UPDATE Kuerzel SET Bewertbar = -1 WHERE Version = 1 AND Kuerzel LIKE 'SO-%';"
        "UPDATE Kuerzel SET NumZusatz1 = 0, DimNumZusatz1 = NULL, DimNumZusatz2 = 'mm' "
        "  WHERE Version = 2 AND Kuerzel LIKE 'C%';"
        "UPDATE IsyBau01BewertungsMatrix SET Reihenfolge = 1180 "
        "  WHERE Reihenfolge = 1220 AND Stelle1 = 'S' AND Stelle2 = 'N';"
        "UPDATE IsyBau01BewertungsMatrix SET Grenze1 = 3, Grenze2 = 4 WHERE Reihenfolge = 850;"
        "INSERT INTO IsyBau01BewertungsMatrix (ID, Stelle1, Stelle2, Grenze1, Grenze2, Reihenfolge) "
        "  VALUES (900, 'L', 'X', NULL, 7, 850);"
        "DELETE FROM \"Info-NumZusatz\" WHERE Kuerzel = 'V-';"
        "DELETE FROM Art_Medium WHERE ID = 0;");
    EXPECT_EQ(error, QString());
    return path;
}

} // namespace

TEST(Upgrade, VersionsCompareComponentByComponentAsNumbers)
{
    const struct {
        const char* a;
        const char* b;
        std::optional<int> order;
    } cases[] = {
        {"7.2.10", "7.3.2", -1}, {"7.3.10", "7.3.2", 1}, {"7.3.2", "7.3.2", 0}, {"7.3", "7.3.0", 0},
        {"7.10", "7.9", 1},      {"6", "7.0.1", -1},     {"7.x", "7", {}},      {"", "7.3.0", {}},
        {"7..3", "7", {}},       {"7.3.0", "-1", {}},
    };
    for (const auto& c : cases) {
        const std::optional<int> r = CompareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
        ASSERT_EQ(r.has_value(), c.order.has_value()) << c.a << " " << c.b;
        if (r) {
            EXPECT_EQ((*r > 0) - (*r < 0), *c.order) << c.a << " " << c.b;
        }
    }
}

TEST(Upgrade, TheDatabaseVersionIsRaisedOnlyWhenTheStoredOneIsOlder)
{
    const struct {
        const char* stored; // nullptr: no row
        const char* program;
        const char* after;
    } cases[] = {
        {"7.2.10", "7.3.2", "7.3.2"},
        {"7.3.10", "7.3.2", "7.3.10"},
        {"7.3.0", "7.3.0", "7.3.0"},
        {"7.3", "7.3.0", "7.3"},
        {"6.5.1", "7.3.0", "7.3.0"},
        {"abc", "7.3.0", "abc"},
        {"", "7.3.0", ""},
        {nullptr, "7.3.0", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        const QString path = copyToTemp(templatePath(), QStringLiteral("version.fq7"));
        {
            ProjectDb db(path);
            ASSERT_EQ(db.exec(c.stored ? QStringLiteral("UPDATE Variablen SET Wert = '%1' WHERE Variable = "
                                                        "'DatenbankVersion'")
                                             .arg(QString::fromLatin1(c.stored))
                                       : QStringLiteral(
                                             "DELETE FROM Variablen WHERE Variable = 'DatenbankVersion'")),
                      "");
        }
        upgrade(path, QString::fromLatin1(c.program));
        ProjectDb db(path, true);
        const auto rows = db.rows("SELECT Wert FROM Variablen WHERE Variable = 'DatenbankVersion'");
        if (!c.after) {
            EXPECT_TRUE(rows.isEmpty()) << "the upgrade never adds the row";
        } else {
            ASSERT_EQ(rows.size(), 1);
            EXPECT_EQ(rows[0][0].toString(), QString::fromLatin1(c.after));
        }
        EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'ProgrammVersion'").toString(),
                  "7.3.0")
            << "no other variable changes";
    }
}

TEST(Upgrade, AnOldFileGetsTheColumnKodierungAndItsValues)
{
    const QString path = oldProject(QStringLiteral("kodierung.fq7"));
    {
        ProjectDb db(path, true);
        ASSERT_FALSE(db.columns("Untersuchung").contains("Kodierung"));
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    ASSERT_TRUE(db.columns("Untersuchung").contains("Kodierung"));
    EXPECT_EQ(db.declaredType("Untersuchung", "Kodierung"), "SMALLINT") << "as in a new project";
    const auto rows = db.rows("SELECT Name, Kodierung FROM Untersuchung ORDER BY ID");
    ASSERT_EQ(rows.size(), 5);
    const int expected[] = {5, 4, 2, 5, 5}; // 0196, 0601, 2006, none, empty
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(rows[i][1].toInt(), expected[i]) << rows[i][0].toString().toStdString();
}

// The continuous-defect number of an old file's observations holds the published numbers 1 to 99:
// its tables are written anew with the column of two characters, the rows, their keys and the
// indexes as they were, the stored queries unchanged.
TEST(Upgrade, AnOldFilesContinuousDefectNumbersHoldTwoDigits)
{
    const QString path = oldProject(QStringLiteral("defects.fq7"));
    const QString rows = QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID");
    const QString manholeRows = QStringLiteral("SELECT * FROM Inspektion_Schacht ORDER BY ID");
    const QString schema = QStringLiteral(
        "SELECT type, name, tbl_name, sql FROM sqlite_schema WHERE type IN ('index', 'view') ORDER BY name");
    QStringList before, manholesBefore, schemaBefore;
    {
        ProjectDb db(path);
        ASSERT_EQ(db.declaredType("Inspektion", "StreckenschadenNr"), "VARCHAR(1)");
        ASSERT_EQ(db.declaredType("Inspektion_Schacht", "StreckenschadenNr"), "VARCHAR(1)");
        ASSERT_EQ(
            db.exec(
                "INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (1, 3, 'H1');"
                "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (1, 1, 'O');"
                "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, Streckenschaden, "
                "  StreckenschadenNr, Bemerkung) VALUES (7, 1, 31001, 1.5, 'A', '1', 'erste'), "
                "  (5, 1, 31001, 2.5, 'B', '1', 'zweite'), (9, 1, 31001, 0.5, NULL, NULL, NULL);"
                "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (1, 3, 'S1');"
                "INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (1, 1);"
                "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Streckenschaden, "
                "  StreckenschadenNr) VALUES (3, 1, 301, 'A', '2');"),
            "");
        before = rowSet(db, rows);
        manholesBefore = rowSet(db, manholeRows);
        schemaBefore = rowSet(db, schema);
    }
    upgrade(path, QStringLiteral("7.3.0"));
    {
        ProjectDb db(path);
        ProjectDb fresh(templatePath(), true);
        for (const char* table : {"Inspektion", "Inspektion_Schacht"}) {
            EXPECT_EQ(db.declaredType(table, "StreckenschadenNr").toStdString(), "VARCHAR(2)") << table;
            EXPECT_EQ(db.collation(table, "StreckenschadenNr").toStdString(), "UNOCASE") << table;
            const QString sql =
                QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = '%1'").arg(QLatin1String(table));
            EXPECT_EQ(db.value(sql).toString().toStdString(), fresh.value(sql).toString().toStdString())
                << "as in a new project";
        }
        EXPECT_EQ(rowSet(db, rows), before);
        EXPECT_EQ(rowSet(db, manholeRows), manholesBefore);
        EXPECT_EQ(rowSet(db, schema), schemaBefore) << "the indexes and stored queries as they were";
        EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
        EXPECT_TRUE(db.rows("PRAGMA foreign_key_check").isEmpty());
        // a new observation's number of two digits, and the observations go with their run
        EXPECT_EQ(db.exec("INSERT INTO Inspektion (ID, ZustandID, StreckenschadenNr) VALUES (11, 1, '12')"),
                  "");
        EXPECT_EQ(db.value("SELECT MAX(AutoID) FROM Inspektion").toInt(),
                  db.value("SELECT AutoID FROM Inspektion WHERE ID = 11").toInt());
        EXPECT_EQ(db.exec("DELETE FROM Zustand WHERE ID = 1"), "");
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM Inspektion").toInt(), 0);
    }
    // and the program's own data layer takes it
    auto conn = ado::Connection::create();
    conn->open(path);
    EXPECT_NO_THROW(conn->execute(QStringLiteral(
        "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, StreckenschadenNr) VALUES (4, 1, '99')")));
    conn->close();
}

TEST(Upgrade, ASurveyWhoseCodingSystemIsSetKeepsIt)
{
    const QString path = copyToTemp(templatePath(), QStringLiteral("kept.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'L');"
                          "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, Kodierung) VALUES "
                          "(1, 1, 'A', '0601', 7), (2, 1, 'B', '0601', NULL), (3, 1, 'C', '2006', 9);"),
                  "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    EXPECT_EQ(db.value("SELECT group_concat(Kodierung) FROM (SELECT Kodierung FROM Untersuchung ORDER BY ID)")
                  .toString(),
              "7,4,9");
}

// A file of an earlier version: its properties, surveys, runs and observations carry no mark of the
// import that wrote them, its sections and manholes do. Its imports took the file's values for every
// property and survey, whoever made it: they keep that rule, marked with the import of their records
// (the first one), or 0 where none is known; the runs and observations keep no mark.
TEST(Upgrade, AnOldFileGetsTheImportMarksOfItsRecords)
{
    const QStringList tables = {"Liegenschaft", "Untersuchung",    "Zustand",
                                "Inspektion",   "Zustand_Schacht", "Inspektion_Schacht"};
    const QString path = copyToTemp(templatePath(), QStringLiteral("marks.fq7"));
    {
        ProjectDb db(path);
        for (const QString& table : tables)
            ASSERT_EQ(db.exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN ImportID").arg(table)).toStdString(),
                      "");
        ASSERT_EQ(
            db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'L'), (2, 'Leer'), (3, 'Ohne "
                    "Import');"
                    "INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (1, 1, 'A', '0196'), "
                    "  (2, 1, 'B', '0601'), (3, 3, 'C', '0196'), (4, 1, 'D', '2006');"
                    // A: sections of the imports 7 and 5 and one by hand; B: a manhole of import 9;
                    // C: a section by hand; D: nothing
                    "INSERT INTO UHaltung (ID, UntersuchungID, Name, ImportID) VALUES (1, 1, 'H1', 7), "
                    "  (2, 1, 'H2', 5), (3, 1, 'H3', NULL), (4, 3, 'H4', NULL);"
                    "INSERT INTO USchacht (ID, UntersuchungID, Name, ImportID) VALUES (1, 2, 'S1', 9);"
                    "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (1, 1, 'O');"
                    "INSERT INTO Inspektion (ID, ZustandID) VALUES (1, 1);"
                    "INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (1, 1);"
                    "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID) VALUES (1, 1);"),
            "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList once = dump(path);
    {
        ProjectDb db(path, true);
        for (const QString& table : tables) {
            SCOPED_TRACE(table.toStdString());
            ASSERT_TRUE(db.columns(table).contains("ImportID"));
            EXPECT_EQ(db.declaredType(table, "ImportID"), "INTEGER") << "as in a new project";
        }
        EXPECT_EQ(db.value("SELECT group_concat(Name || ':' || ImportID, ' ') FROM "
                           "(SELECT * FROM Untersuchung ORDER BY ID)")
                      .toString(),
                  "A:5 B:9 C:0 D:0");
        EXPECT_EQ(db.value("SELECT group_concat(Liegenschaft || ':' || ImportID, ' ') FROM "
                           "(SELECT * FROM Liegenschaft ORDER BY ID)")
                      .toString(),
                  "L:5 Leer:0 Ohne Import:0");
        for (const char* table : {"Zustand", "Inspektion", "Zustand_Schacht", "Inspektion_Schacht"})
            EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ImportID IS NULL")
                                   .arg(QLatin1String(table)))
                          .toInt(),
                      1)
                << table;
    }
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), once) << "and again";
    // A property and a survey made after the column are the user's until an import writes them.
    {
        ProjectDb db(path);
        ASSERT_EQ(db.exec("INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (4, 'Neu');"
                          "INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (5, 4, 'Neu');"),
                  "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Untersuchung WHERE ImportID IS NULL").toInt(), 1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Liegenschaft WHERE ImportID IS NULL").toInt(), 1);
}

// An observation whose run is gone (a file of an earlier version may hold one: the relations did
// not always hold there) does not stop the widening of the continuous-defect numbers: the tables
// are written anew with it as it was, and the file opens again without a change.
TEST(Upgrade, AnObservationWhoseRunIsGoneStaysWhenTheNumbersAreWidened)
{
    const QString path = oldProject(QStringLiteral("orphan.fq7"));
    const QString rows = QStringLiteral("SELECT * FROM Inspektion ORDER BY AutoID");
    const QString manholeRows = QStringLiteral("SELECT * FROM Inspektion_Schacht ORDER BY ID");
    const QString dangling = QStringLiteral("PRAGMA foreign_key_check");
    QStringList before, manholesBefore, danglingBefore;
    {
        ProjectDb db(path);
        ASSERT_EQ(
            db.exec(
                "PRAGMA foreign_keys = OFF;"
                "INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (1, 3, 'H1');"
                "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (1, 1, 'O');"
                "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, Streckenschaden, "
                "  StreckenschadenNr, Bemerkung) VALUES (7, 1, 31001, 1.5, 'A', '1', 'erste'), "
                "  (8, 999, 31001, 2.5, 'B', '2', 'ohne Inspektion');"
                "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (1, 3, 'S1');"
                "INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (1, 1);"
                "INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Streckenschaden, "
                "  StreckenschadenNr) VALUES (3, 1, 301, 'A', '2'), (4, 998, 301, 'B', '3');"
                "PRAGMA foreign_keys = ON;"),
            "");
        before = rowSet(db, rows);
        manholesBefore = rowSet(db, manholeRows);
        danglingBefore = rowSet(db, dangling);
        ASSERT_EQ(danglingBefore.size(), 2);
    }
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList once = dump(path);
    {
        ProjectDb db(path, true);
        for (const char* table : {"Inspektion", "Inspektion_Schacht"})
            EXPECT_EQ(db.declaredType(table, "StreckenschadenNr").toStdString(), "VARCHAR(2)") << table;
        EXPECT_EQ(rowSet(db, rows), before);
        EXPECT_EQ(rowSet(db, manholeRows), manholesBefore);
        EXPECT_EQ(rowSet(db, dangling), danglingBefore) << "the observations without their run, as they were";
        EXPECT_EQ(db.value("PRAGMA integrity_check").toString(), "ok");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), once) << "the step is not tried again";
}

// The published drainage kinds and materials of ids that the template of 7.3.0 did not have (KW at
// 12, W at 30, ...): a user's row on such an id that holds another code moves to an id of its own
// with every section and manhole that holds it (the imports gave their records the id of the row
// of their code), and the published row takes the id; a user's row that holds the published code
// is that row and stays as the user made it. Each code is in the list once.
TEST(Upgrade, AUserRowOnAnIdOfALaterPublishedKindOrMaterialMovesWithItsRecords)
{
    const QString path = oldProject(QStringLiteral("kinds.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(
            db.exec("INSERT INTO Art_Kanal (ID, Kuerzel, Bezeichnung, Bezeichnung2, [96], [2006], P2006D, "
                    "  P2006S, P2006B) VALUES (12, 'KX', 'Eigene Kanalart', 'Regenwasser', 0, -1, 0, 0, 10);"
                    "INSERT INTO Art_Material (ID, Kuerzel, Bezeichnung, Biegeeigenschaft, [96], [2006]) "
                    "  VALUES (30, 'XY', 'Eigener Werkstoff', 2, 0, -1), (31, 'MIX', 'Gemischt', 1, 0, -1);"
                    "INSERT INTO UHaltung (ID, UntersuchungID, Name, ImportID, KanalartID, MaterialID) "
                    "  VALUES (1, 3, 'H1', NULL, 12, 30), (2, 3, 'H2', 1, 12, 31), (3, 3, 'H3', 1, 3, 27);"
                    "INSERT INTO USchacht (ID, UntersuchungID, Name, ImportID, KanalartID, MaterialID) "
                    "  VALUES (1, 3, 'S1', NULL, 12, 30), (2, 3, 'S2', 1, 12, 30);"),
            "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList once = dump(path);
    ProjectDb db(path, true);
    ProjectDb fresh(templatePath(), true);
    EXPECT_EQ(rowSet(db, "SELECT * FROM Art_Kanal WHERE ID <= 16"), rowSet(fresh, "SELECT * FROM Art_Kanal"))
        << "every published kind at its id, KW at 12 with its points";
    EXPECT_EQ(db.value("SELECT ID || '|' || Kuerzel || '|' || Bezeichnung || '|' || CAST(P2006B AS INTEGER) "
                       "FROM Art_Kanal WHERE ID > 16")
                  .toString(),
              "17|KX|Eigene Kanalart|10");
    EXPECT_EQ(db.value("SELECT ID || '|' || Kuerzel || '|' || Bezeichnung FROM Art_Material WHERE ID = 30")
                  .toString(),
              "30|W|Nichtidentifizierter Werkstoff");
    EXPECT_EQ(db.value("SELECT ID || '|' || Kuerzel || '|' || Bezeichnung FROM Art_Material WHERE ID > 34")
                  .toString(),
              "35|XY|Eigener Werkstoff");
    EXPECT_EQ(db.value("SELECT Bezeichnung FROM Art_Material WHERE ID = 31").toString(), "Gemischt")
        << "the user's row of the published code MIX stays";
    for (const char* list : {"Art_Kanal", "Art_Material"})
        EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM (SELECT Kuerzel FROM %1 GROUP BY Kuerzel "
                                          "HAVING COUNT(*) > 1)")
                               .arg(QLatin1String(list)))
                      .toInt(),
                  0)
            << list;
    EXPECT_EQ(rowSet(db, "SELECT 'H' || ID || ':' || KanalartID || ',' || MaterialID FROM UHaltung UNION ALL "
                         "SELECT 'S' || ID || ':' || KanalartID || ',' || MaterialID FROM USchacht"),
              (QStringList{"t:H1:17,35", "t:H2:17,31", "t:H3:3,27", "t:S1:17,35", "t:S2:17,35"}));
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), once) << "and again";
}

TEST(Upgrade, AnOldFileGetsTheTableOfWhatAUserTyped)
{
    // A file of an earlier version knows nothing of what a user typed.
    const QString path = copyToTemp(templatePath(), QStringLiteral("typed.fq7"));
    QStringList asNew;
    {
        ProjectDb db(path);
        for (const QString& column : db.columns("Handeingabe"))
            asNew << column + QLatin1Char(' ') + db.declaredType("Handeingabe", column) + QLatin1Char(' ') +
                         db.collation("Handeingabe", column);
        ASSERT_EQ(db.exec("DROP TABLE Handeingabe").toStdString(), "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList once = dump(path);
    {
        ProjectDb db(path, true);
        QStringList columns;
        for (const QString& column : db.columns("Handeingabe"))
            columns << column + QLatin1Char(' ') + db.declaredType("Handeingabe", column) + QLatin1Char(' ') +
                           db.collation("Handeingabe", column);
        EXPECT_EQ(columns, asNew) << "as in a new project";
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM Handeingabe").toInt(), 0);
    }
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), once) << "and again";
}

TEST(Upgrade, CodeAndRatingTablesOfAnOldFileEndAsInANewProject)
{
    const QString path = oldProject(QStringLiteral("tables.fq7"));
    QStringList vaBefore;
    {
        ProjectDb db(path, true);
        vaBefore = rowSet(db, "SELECT * FROM \"Info-NumZusatz\" WHERE Kuerzel = 'VA'");
        ASSERT_FALSE(vaBefore.isEmpty());
    }
    upgrade(path, QStringLiteral("7.3.2"));
    ProjectDb db(path, true);
    ProjectDb fresh(templatePath(), true);

    EXPECT_EQ(db.value("SELECT Wert FROM Variablen WHERE Variable = 'DatenbankVersion'").toString(), "7.3.2");
    // code information: R at 6, the lower-case r stays at 7, u added, the text of A restored
    const QString info = QStringLiteral("SELECT Zeichen, Stelle, Beschreibung FROM KuerzelInfo");
    EXPECT_EQ(rowSet(db, info), rowSet(fresh, info));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM KuerzelInfo WHERE Zeichen = 'r' COLLATE BINARY AND Stelle = 7")
                  .toInt(),
              1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM KuerzelInfo WHERE Zeichen = 'R' COLLATE BINARY AND Stelle = 6")
                  .toInt(),
              1);
    // codes
    const QString codes = QStringLiteral(
        "SELECT ID, Bewertbar, NumZusatz1, DimNumZusatz1, DimNumZusatz2 FROM Kuerzel WHERE (Version = 1 AND "
        "Kuerzel LIKE 'SO-%') OR (Version = 2 AND Kuerzel LIKE 'C%')");
    EXPECT_EQ(rowSet(db, codes), rowSet(fresh, codes));
    EXPECT_EQ(
        db.value("SELECT COUNT(*) FROM Kuerzel WHERE Version = 1 AND Kuerzel LIKE 'SO-%' AND Bewertbar <> 0")
            .toInt(),
        0);
    // rating matrix 2001: the order 1220 and the limits of 850 (an empty limit stays empty)
    const QString matrix = QStringLiteral("SELECT * FROM Isybau01BewertungsMatrix WHERE ID <> 900");
    EXPECT_EQ(rowSet(db, matrix), rowSet(fresh, matrix));
    const auto added = db.rows("SELECT Grenze1, Grenze2 FROM Isybau01BewertungsMatrix WHERE ID = 900");
    ASSERT_EQ(added.size(), 1);
    EXPECT_FALSE(added[0][0].isValid());
    EXPECT_EQ(added[0][1].toDouble(), 5.0);
    // supplement values: V- copied from VC, VA left as it was
    const QString supplements = QStringLiteral("SELECT * FROM \"Info-NumZusatz\"");
    EXPECT_EQ(rowSet(db, supplements), rowSet(fresh, supplements));
    EXPECT_EQ(rowSet(db, "SELECT * FROM \"Info-NumZusatz\" WHERE Kuerzel = 'VA'"), vaBefore);
    EXPECT_EQ(rowSet(db, "SELECT Id, Text FROM \"Info-NumZusatz\" WHERE Kuerzel = 'V-'"),
              rowSet(db, "SELECT Id, Text FROM \"Info-NumZusatz\" WHERE Kuerzel = 'VC'"));
    // medium 0
    const QString medium = QStringLiteral("SELECT * FROM Art_Medium");
    EXPECT_EQ(rowSet(db, medium), rowSet(fresh, medium));
}

// The lists of allowed values of an old file: every row of this version's lists, the rows that it
// gives otherwise taking its values, and the rows that only the earlier template had kept.
TEST(Upgrade, AnOldFileGetsTheRowsOfTheListsOfAllowedValues)
{
    const QStringList tables = earlierLists();
    ASSERT_GE(tables.size(), 10);
    const QString path = oldProject(QStringLiteral("lists.fq7"));
    const QString before = copyToTemp(path, QStringLiteral("lists-before.fq7"));
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    ProjectDb fresh(templatePath(), true);
    ProjectDb old(before, true);
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const QString key = fresh.columns(table).first();
        const QString all = QStringLiteral("SELECT * FROM %1").arg(quoted(table));
        QStringList expected = rowSet(fresh, all);
        const QVariantList keys = [&] {
            QVariantList k;
            for (const auto& r : fresh.rows(QStringLiteral("SELECT %1 FROM %2").arg(quoted(key), quoted(table))))
                k << r[0];
            return k;
        }();
        for (const auto& r : old.rows(QStringLiteral("SELECT * FROM %1").arg(quoted(table)))) {
            if (keys.contains(r[0]))
                continue;
            QStringList cells;
            for (const QVariant& v : r)
                cells << rendered(v);
            expected << cells.join(QLatin1Char('|'));
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(rowSet(db, all), expected);
    }
}

// Rows of a list that a user may have made or changed stay as they are: a text that is neither the
// earlier template's nor this one's keeps its text, and a code that a row of the user holds
// already is not added again.
TEST(Upgrade, TheRowsOfAUserInTheListsStay)
{
    const QString path = oldProject(QStringLiteral("userlists.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(db.exec("UPDATE Art_Wetter SET Bezeichnung = 'Schnee' WHERE Id = 3;"
                          "UPDATE Art_Profil SET Name = 'Rechteck offen' WHERE ID = 5;"
                          "INSERT INTO Art_Material (ID, Kuerzel, Bezeichnung, Biegeeigenschaft) "
                          "  VALUES (77, 'W', 'Werkstoff', 1);"),
                  "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    EXPECT_EQ(db.value("SELECT Bezeichnung FROM Art_Wetter WHERE Id = 3").toString(), "Schnee");
    EXPECT_EQ(db.value("SELECT Name || '|' || IsybauID FROM Art_Profil WHERE ID = 5").toString(),
              "Rechteck offen|4")
        << "a row the user changed keeps its code";
    EXPECT_EQ(db.value("SELECT group_concat(ID) FROM Art_Material WHERE Kuerzel = 'W'").toString(), "77");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM Art_Material WHERE Kuerzel = 'MIX'").toInt(), 1)
        << "the other codes are added";
    EXPECT_EQ(db.value("SELECT Name || '|' || IsybauID FROM Art_Profil WHERE ID = 6").toString(), "Trapezprofil|8")
        << "the template's rows take this version's codes";
}

// The texts of an old file's lists: a row that still holds the earlier template's text takes the
// published meaning of its code (cut to the column where the file's column is narrower), while a
// row whose text or other value a user changed keeps its text.
TEST(Upgrade, AnOldFilesListsTakeThePublishedTexts)
{
    const QString path = oldProject(QStringLiteral("texts.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(db.exec("UPDATE Art_Wasserhaltung SET Bezeichnung = 'eigene Sperre' WHERE Id = 2;"
                          "UPDATE Art_Schutzzone SET Punkte = 15 WHERE ID = 1;"),
                  "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    const struct {
        const char* row;
        const char* text;
    } cases[] = {
        {"SELECT Bezeichnung FROM Art_Anlagentyp WHERE Id = 2", "Anschlussleitung"},
        {"SELECT Bezeichnung FROM Art_Wasserhaltung WHERE Id = 1", "keine Maßnahme getroffen"},
        {"SELECT Bezeichnung FROM Art_Kodiersystem WHERE ID = 8",
         "DIN EN 13508-2:2011: ohne nationale Festlegungen"},
        {"SELECT Bezeichnung FROM Art_Kanal WHERE Kuerzel = 'KM'",
         "Freispiegelabfluss im geschlossenen Profil, Mischwassersystem"},
        {"SELECT Medium || '|' || Medium2 FROM Art_Medium WHERE ID = 3",
         "3 - Abwasser mit wassergefährdenden Stoffen|Abwasser mit wassergefährdenden Stoffen"},
        {"SELECT Langtext FROM Art_FeststellungBALZ WHERE Kuerzel = 'M'", "Auflösung Sanierungswerkstoff"},
        {"SELECT Name FROM Art_Profil WHERE ID = 2", "Eiprofil (H/B=3/2)"},
        {"SELECT Name FROM Art_Profil WHERE IsybauID = 10",
         "U-förmig (kreisförmige Sohle und flache Decke mit"},
        // rows of a user; the zone I of 7.3.0 that a user changed leaves its id to the published
        // zone IIIb, whose code the imports give it
        {"SELECT Bezeichnung FROM Art_Wasserhaltung WHERE Id = 2", "eigene Sperre"},
        {"SELECT ID || '|' || Schutzzone || '|' || CAST(Punkte AS INTEGER) FROM Art_Schutzzone WHERE Punkte "
         "= 15",
         "8|Wasserschutzzone I|15"},
        {"SELECT Schutzzone FROM Art_Schutzzone WHERE ID = 1", "Schutzzone IIIb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.value(c.row).toString(), QString::fromUtf8(c.text)) << c.row;
}

TEST(Upgrade, RunningTwiceLeavesTheFileAsRunningOnce)
{
    for (const bool old : {true, false}) {
        SCOPED_TRACE(old ? "old file" : "sample");
        const QString path = old ? oldProject(QStringLiteral("twice.fq7"))
                                 : copyToTemp(samplePath(), QStringLiteral("twice.fq7"));
        upgrade(path, QStringLiteral("7.3.2"));
        const QStringList once = dump(path);
        upgrade(path, QStringLiteral("7.3.2"));
        const QStringList twice = dump(path);
        EXPECT_EQ(once.size(), twice.size());
        for (qsizetype i = 0; i < std::min(once.size(), twice.size()); ++i)
            if (once[i] != twice[i]) {
                ADD_FAILURE() << once[i].toStdString() << "\n  became\n" << twice[i].toStdString();
                break;
            }
        upgrade(path, QStringLiteral("7.3.2"));
        EXPECT_EQ(dump(path), once) << "and a third time";
    }
}

TEST(Upgrade, TheTemplateIsUpToDate)
{
    // the template of this version needs no upgrade: running them changes nothing
    const QString path = copyToTemp(templatePath(), QStringLiteral("current.fq7"));
    const QStringList before = dump(path);
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), before);
}

TEST(Upgrade, AFailingStepEndsSilentlyButAMissingMediumTableEndsTheWholeUpgrade)
{
    {
        const QString path = oldProject(QStringLiteral("nomatrix.fq7"));
        {
            ProjectDb db(path);
            ASSERT_EQ(db.exec("DROP TABLE Isybau01BewertungsMatrix; DROP TABLE KuerzelInfo;"), "");
        }
        EXPECT_NO_THROW(upgrade(path, QStringLiteral("7.3.0")));
        ProjectDb db(path, true);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM Untersuchung WHERE Kodierung IS NULL").toInt(), 0);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM Art_Medium WHERE ID = 0").toInt(), 1)
            << "the later steps ran";
    }
    {
        const QString path = oldProject(QStringLiteral("nomedium.fq7"));
        {
            ProjectDb db(path);
            ASSERT_EQ(db.exec("DROP TABLE Art_Medium;"), "");
        }
        const QStringList before = dump(path);
        auto conn = ado::Connection::create();
        conn->open(path);
        EXPECT_THROW(UpgradeProjectDb(conn, QStringLiteral("7.3.0")), com::ComError);
        EXPECT_FALSE(conn->inTransaction());
        conn->close();
        EXPECT_EQ(dump(path), before) << "the steps before it are undone with it";
    }
}

// The surcharge points of ISYBAU 2006 in the lists of an older file: a row that still holds the
// values of the template of 7.3.0, or of the later one with the published codes and assumed points,
// takes the published points; a row a user changed keeps its own.
TEST(Upgrade, AnOldFilesListsTakeThePublishedPoints)
{
    const QStringList lists = {QStringLiteral("Art_Kanal"), QStringLiteral("Art_Medium"),
                               QStringLiteral("Art_Schutzzone"), QStringLiteral("Art_Untergrund"),
                               QStringLiteral("Art_Grundwasserstand")};
    for (const char* earlier : {"earlier", "earlier-assumed-points"}) {
        SCOPED_TRACE(earlier);
        const QString path = copyToTemp(templatePath(), QStringLiteral("points.fq7"));
        {
            ProjectDb db(path);
            loadEarlierLists(db, QString::fromLatin1(earlier));
            // a user's own points for the rain-water sewer
            ASSERT_EQ(db.exec("UPDATE Art_Kanal SET P2006D = 5 WHERE ID = 3;"), "");
        }
        upgrade(path, QStringLiteral("7.3.0"));
        ProjectDb db(path, true);
        ProjectDb fresh(templatePath(), true);
        for (const QString& table : lists) {
            SCOPED_TRACE(table.toStdString());
            const QString points =
                QStringLiteral("SELECT ID, P2006D, P2006S, P2006B FROM %1 WHERE ID IN (SELECT ID FROM %1) "
                               "AND NOT (%2) ORDER BY ID")
                    .arg(table, table == QLatin1String("Art_Kanal") ? QStringLiteral("ID = 3")
                                                                    : QStringLiteral("False"));
            EXPECT_EQ(rowSet(db, points), rowSet(fresh, points));
        }
        EXPECT_EQ(db.value("SELECT P2006D FROM Art_Kanal WHERE ID = 3").toInt(), 5) << "the user's row stays";
        EXPECT_EQ(db.value("SELECT P2006D FROM Art_Schutzzone WHERE ID = 3").toInt(), 250);
        EXPECT_EQ(db.value("SELECT P2006D FROM Art_Kanal WHERE ID = 6").toInt(), -30);
    }
}

// The ids of the protection zones, soils, groundwater positions, linings and media of the template
// of 7.3.0 mean what other ids mean in the published lists. A section or manhole entered by hand
// keeps the meaning it was given, and with it its points; one imported from a file holds the
// file's published code and keeps it.
TEST(Upgrade, RecordsEnteredByHandKeepTheMeaningOfTheirValues)
{
    const struct {
        const char* list;
        const char* column; // of UHaltung and USchacht
        const char* text;   // the text column of the list
        int id;             // of the template of 7.3.0
        const char* byHand; // the text and the tightness points a record entered by hand shows
        const char* imported;
    } cases[] = {
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", -1, "keine Angabe|0", "keine Angabe|0"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 0, "außerhalb einer Wasserschutzzone|0",
         "außerhalb einer Wasserschutzzone|0"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 1, "Schutzzone I|400", "Schutzzone IIIb|20"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 2, "Schutzzone II|250", "Schutzzone IIIa|40"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 3, "Schutzzone IIIa|40", "Schutzzone II|250"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 4, "Schutzzone IIIb|20", "Trinkwasserschutzgebiet|40"},
        {"Art_Schutzzone", "SchutzzoneID", "Schutzzone", 5, "Thermal-/Heilquellenschutzgebiet|40",
         "Thermal-/Heilquellenschutzgebiet|40"},
        {"Art_Untergrund", "UntergrundID", "Untergrund", 1, "Sonstige|15", "Feinsand, lehmiger Sand|15"},
        {"Art_Untergrund", "UntergrundID", "Untergrund", 2, "Sand, Kies|30", "sandiger Lehm, Löss|15"},
        {"Art_Untergrund", "UntergrundID", "Untergrund", 3, "Lehm, Ton|0", "Lehm, Ton|0"},
        {"Art_Untergrund", "UntergrundID", "Untergrund", 4, "Sonstige|15", "Sonstige|15"},
        {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 1,
         "Gerinne oberhalb des Grundwasserleiters|0", "Gerinne in der Wechselzone|10"},
        {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 2, "Gerinne in der Wechselzone|10",
         "Gerinne im Grundwasserleiter|10"},
        {"Art_Grundwasserstand", "GrundwasserstandID", "Grundwasserstand", 3, "Gerinne im Grundwasserleiter|10",
         "Sonstige|10"},
        {"Art_Medium", "MediumID", "Medium", 3, "3 - Abwasser mit wassergefährdenden Stoffen|150",
         "3 - Abwasser mit wassergefährdenden Stoffen|150"},
        {"Art_Medium", "MediumID", "Medium", 4, "5 - Regenwasser|0", "4 - Dränagewasser|0"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 1, "Nicht vorhanden", "Auskleidung werksmäßig eingebracht"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 2, "Schlauchrelining", "Spritzauskleidung"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 3, "Close-Fit Auskleidung", "Vor-Ort-Auskleidung"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 4, "Wickelrohrrelining", "abschnittsweise Auskleidung"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 5, "Auskleidung mittels einzelner Rohre",
         "Auskleidung mittels einzelner Rohre"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 6, "Beschichtung", "Schlauchrelining"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 7, "Montageverfahren (Auskleidung mit Platten/Schalen)",
         "Auskleidung mittels Endlosrohren"},
        {"Art_Auskleidung", "AuskleidungId", "Bezeichnung", 8, "sonstige Auskleidung", "Close-Fit Auskleidung"},
    };
    const QString path = oldProject(QStringLiteral("meanings.fq7"));
    {
        ProjectDb db(path);
        // one section and one manhole entered by hand and one of each imported, for every case
        QString sql;
        int n = 0;
        for (const auto& c : cases) {
            for (const char* importId : {"NULL", "1"}) {
                ++n;
                sql += QStringLiteral("INSERT INTO UHaltung (ID, UntersuchungID, Name, ImportID, %1) "
                                      "VALUES (%2, 3, 'H%2', %3, %4);"
                                      "INSERT INTO USchacht (ID, UntersuchungID, Name, ImportID, %1) "
                                      "VALUES (%2, 3, 'S%2', %3, %4);")
                           .arg(QLatin1String(c.column))
                           .arg(n)
                           .arg(QLatin1String(importId))
                           .arg(c.id);
            }
        }
        ASSERT_EQ(db.exec(sql), "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    ProjectDb db(path, true);
    int n = 0;
    for (const auto& c : cases) {
        for (const bool byHand : {true, false}) {
            ++n;
            for (const char* records : {"UHaltung", "USchacht"}) {
                const QString points = QString::fromLatin1(c.list) == QLatin1String("Art_Auskleidung")
                                           ? QString()
                                           : QStringLiteral(" || '|' || CAST(a.P2006D AS INTEGER)");
                const QString shown =
                    db.value(QStringLiteral("SELECT a.%1%2 FROM %3 r JOIN %4 a ON a.ID = r.%5 WHERE r.ID = %6")
                                 .arg(QLatin1String(c.text), points, QLatin1String(records),
                                      QLatin1String(c.list), QLatin1String(c.column))
                                 .arg(n))
                        .toString();
                EXPECT_EQ(shown, QString::fromUtf8(byHand ? c.byHand : c.imported))
                    << records << " " << c.column << " " << c.id << (byHand ? " entered by hand" : " imported");
            }
        }
    }
    // the meanings without a published counterpart keep rows of their own, above the published codes
    EXPECT_EQ(db.value("SELECT group_concat(Id || ':' || Bezeichnung, '; ') FROM "
                       "(SELECT * FROM Art_Auskleidung WHERE Id > 9 ORDER BY Id)")
                  .toString(),
              QStringLiteral("10:Beschichtung; 11:Montageverfahren (Auskleidung mit Platten/Schalen); "
                             "12:sonstige Auskleidung"));
}

// A meaning without a published counterpart gets no row of its own when no record entered by hand
// holds it, and a file opened again changes nothing more.
TEST(Upgrade, AMeaningThatNoRecordHoldsKeepsNoRowOfItsOwn)
{
    const QString path = oldProject(QStringLiteral("unheld.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(db.exec("INSERT INTO UHaltung (ID, UntersuchungID, Name, AuskleidungId) VALUES (1, 3, 'H1', 8);"
                          "INSERT INTO USchacht (ID, UntersuchungID, Name, AuskleidungId, ImportID) "
                          "VALUES (1, 3, 'S1', 6, 4);"),
                  "");
    }
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList once = dump(path);
    {
        ProjectDb db(path, true);
        EXPECT_EQ(db.value("SELECT group_concat(Id) FROM Art_Auskleidung WHERE Id > 9").toString(), "10");
        EXPECT_EQ(db.value("SELECT AuskleidungId FROM UHaltung WHERE ID = 1").toInt(), 10);
        EXPECT_EQ(db.value("SELECT AuskleidungId FROM USchacht WHERE ID = 1").toInt(), 6);
    }
    upgrade(path, QStringLiteral("7.3.0"));
    EXPECT_EQ(dump(path), once);
}

// A row that a user added or changed in 7.3.0 on an id that the published codes give another
// meaning moves to an id of its own, with the sections and manholes entered by hand that hold it, and
// the published row takes its id (the imports give it the published code): a zone at 6, a soil at 0,
// the changed groundwater position 2 (the fluctuation zone of 7.3.0, whose id the published codes
// give the position in the groundwater) and a medium at 5. A changed row whose id kept its meaning
// stays. The rows a user changed whose points are not the published points of their meaning are
// named, once: a second upgrade changes nothing and names none.
TEST(Upgrade, AUserRowOnAnIdThatAPublishedMeaningNeedsMovesWithTheRecordsEnteredByHand)
{
    const QString path = oldProject(QStringLiteral("userids.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(
            db.exec(
                "INSERT INTO Art_Schutzzone (ID, Schutzzone, Punkte, [96_01], [2006], P2006D, P2006S, "
                "P2006B) "
                "  VALUES (6, 'Talsperre', 30, -1, -1, 70, 0, 0);"
                "INSERT INTO Art_Untergrund (ID, Untergrund, Punkte, P2006D, P2006S, P2006B) "
                "  VALUES (0, 'Moor', 25, 25, 5, 0);"
                "UPDATE Art_Untergrund SET Untergrund = 'bindiger Boden (Lehm)' WHERE ID = 3;"
                "UPDATE Art_Grundwasserstand SET P2006D = 25 WHERE ID = 2;"
                "INSERT INTO Art_Medium (ID, Medium, Medium2, Reihenfolge, [96], [2006], P2006D, P2006S, "
                "  P2006B) VALUES (5, '5 - Kühlwasser', 'Kühlwasser', 7, -1, -1, 0, 0, 0);"
                // by hand: the user's rows and zone I, soil 2, groundwater 3, medium 4 of 7.3.0
                "INSERT INTO UHaltung (ID, UntersuchungID, Name, SchutzzoneID, UntergrundID, "
                "  GrundwasserstandID, MediumID) VALUES (1, 3, 'H1', 6, 0, 2, 5), (2, 3, 'H2', 1, 2, 3, 4);"
                "INSERT INTO USchacht (ID, UntersuchungID, Name, SchutzzoneID, UntergrundID, "
                "  GrundwasserstandID, MediumID) VALUES (1, 3, 'S1', 6, 0, 2, 5);"
                // imported: the published codes
                "INSERT INTO UHaltung (ID, UntersuchungID, Name, ImportID, SchutzzoneID, UntergrundID, "
                "  GrundwasserstandID, MediumID) VALUES (3, 3, 'H3', 1, 6, 0, 2, 5);"),
            "");
    }
    auto conn = ado::Connection::create();
    conn->open(path);
    const std::vector<KeptListRow> kept = UpgradeProjectDb(conn, QStringLiteral("7.3.0")).kept;
    conn->close();
    const QString lists = QStringLiteral(
        "SELECT 'Z' || ID || ':' || Schutzzone || ':' || CAST(P2006D AS INTEGER) FROM Art_Schutzzone WHERE "
        "ID IN (6, 8) "
        "UNION ALL SELECT 'U' || ID || ':' || Untergrund || ':' || CAST(P2006D AS INTEGER) FROM "
        "Art_Untergrund "
        "  WHERE ID IN (0, 3, 5) "
        "UNION ALL SELECT 'G' || ID || ':' || Grundwasserstand || ':' || CAST(P2006D AS INTEGER) "
        "  FROM Art_Grundwasserstand WHERE ID IN (1, 2, 4) "
        "UNION ALL SELECT 'M' || ID || ':' || Medium FROM Art_Medium WHERE ID IN (5, 10)");
    const QStringList expectedLists = {QStringLiteral("t:G1:Gerinne in der Wechselzone:10"),
                                       QStringLiteral("t:G2:Gerinne im Grundwasserleiter:10"),
                                       QStringLiteral("t:G4:Rohr im Schwankungsbereich des Grundwassers:25"),
                                       QStringLiteral("t:M10:5 - Kühlwasser"),
                                       QStringLiteral("t:M5:5 - Regenwasser"),
                                       QStringLiteral("t:U0:Sand, Kies:30"),
                                       QStringLiteral("t:U3:bindiger Boden (Lehm):0"),
                                       QStringLiteral("t:U5:Moor:25"),
                                       QStringLiteral("t:Z6:Schutzzone I:400"),
                                       QStringLiteral("t:Z8:Talsperre:70")};
    const QString records = QStringLiteral("SELECT 'H' || ID || ':' || SchutzzoneID || ',' || UntergrundID "
                                           "|| ',' || GrundwasserstandID || ',' || "
                                           "MediumID FROM UHaltung UNION ALL SELECT 'S' || ID || ':' || "
                                           "SchutzzoneID || ',' || UntergrundID || ',' || "
                                           "GrundwasserstandID || ',' || MediumID FROM USchacht");
    const QStringList expectedRecords = {QStringLiteral("t:H1:8,5,4,10"), QStringLiteral("t:H2:6,0,2,5"),
                                         QStringLiteral("t:H3:6,0,2,5"), QStringLiteral("t:S1:8,5,4,10")};
    {
        ProjectDb db(path, true);
        EXPECT_EQ(rowSet(db, lists), expectedLists);
        EXPECT_EQ(rowSet(db, records), expectedRecords);
    }
    ASSERT_EQ(kept.size(), 2u);
    const auto shown = [](const KeptListRow& r) {
        QStringList cells{r.list, QString::number(r.id), r.text, r.meaning};
        for (const QVariant& v : r.points + r.published)
            cells << QString::number(v.toDouble());
        return cells.join(QLatin1Char('|'));
    };
    EXPECT_EQ(shown(kept[0]), QStringLiteral("Grundwasserstand|4|Rohr im Schwankungsbereich des Grundwassers|"
                                             "Gerinne in der Wechselzone|25|10|0|10|10|0"));
    EXPECT_EQ(shown(kept[1]), QStringLiteral("Untergrund|3|bindiger Boden (Lehm)|Lehm, Ton|0|10|0|0|40|0"));

    const QStringList once = dump(path);
    conn->open(path);
    EXPECT_TRUE(UpgradeProjectDb(conn, QStringLiteral("7.3.0")).empty());
    conn->close();
    EXPECT_EQ(dump(path), once);
}

// The upgrade is one transaction: beside another program that reads the file it cannot commit
// (the commit waits for the readers up to one busy time-out), and beside one that writes it cannot
// begin; either way it is refused with the reason, leaves no transaction open and the file as it
// was; once the other program has let go it runs whole.
TEST(Upgrade, BesideAnotherProgramItIsRefusedWholeWithinOneBusyTimeOut)
{
    for (const auto mode : {testenv::DbLocker::Read, testenv::DbLocker::Write}) {
        SCOPED_TRACE(mode == testenv::DbLocker::Read ? "reader" : "writer");
        const QString path = oldProject(QStringLiteral("beside.fq7"));
        const QStringList before = dump(path);
        auto conn = ado::Connection::create();
        conn->open(path);
        conn->setBusyTimeout(1000);
        {
            testenv::DbLocker other(path, mode);
            ASSERT_TRUE(other.locked()) << other.error().toStdString();
            QElapsedTimer clock;
            clock.start();
            try {
                UpgradeProjectDb(conn, QStringLiteral("7.3.0"));
                ADD_FAILURE() << "the upgrade was not refused";
            } catch (const com::ComError& e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("ist gesperrt"))) << e.description().toStdString();
            }
            // one busy time-out, not one for each list of allowed values
            EXPECT_LT(clock.elapsed(), 3 * conn->busyTimeout());
            EXPECT_FALSE(conn->inTransaction());
        }
        EXPECT_EQ(dump(path), before);
        UpgradeProjectDb(conn, QStringLiteral("7.3.0"));
        EXPECT_FALSE(conn->inTransaction());
        conn->close();
        ProjectDb db(path, true);
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM Art_Medium WHERE ID = 0").toInt(), 1);
        EXPECT_EQ(db.value("SELECT Schutzzone FROM Art_Schutzzone WHERE ID = 6").toString(), "Schutzzone I");
    }
}

// A disk that runs out of room anywhere in the upgrade (at every twentieth of the room it needs, so
// in every kind of step: the rows of the lists, the tables written anew by the engine, the new
// columns) or fails one of its writes ends the whole upgrade, not the step it met alone: the file
// stays as it was, no transaction is left open, and the caller is told that the upgrade could not be
// written, with the disk's reason in German.
TEST(Upgrade, AFullDiskOrAnIoErrorEndsTheWholeUpgradeWithItsReason)
{
    testenv::LimitedDisk disk;
    // What the upgrade of an old file needs of the disk.
    qint64 needed = 0;
    int writes = 0;
    {
        const QString path = oldProject(QStringLiteral("messen.fq7"));
        auto conn = ado::Connection::create();
        conn->open(path);
        disk.mark();
        UpgradeProjectDb(conn, QStringLiteral("7.3.0"));
        needed = disk.peakGrowth();
        writes = disk.writes();
        conn->close();
    }
    ASSERT_GT(needed, 0);
    struct Level {
        QString name;
        double share;
        bool ioError;
    };
    QList<Level> levels;
    for (int twentieths = 0; twentieths < 20; ++twentieths)
        levels.append({QStringLiteral("full at %1/20").arg(twentieths), twentieths / 20.0, false});
    levels.append({QStringLiteral("full late"), 0.99, false});
    levels.append({QStringLiteral("an I/O error halfway"), 0.5, true});
    for (const Level& level : levels) {
        SCOPED_TRACE(level.name.toStdString());
        const QString path = oldProject(QStringLiteral("voll.fq7"));
        const QStringList before = dump(path);
        auto conn = ado::Connection::create();
        conn->open(path);
        disk.mark();
        if (level.ioError)
            disk.failWrite(std::max(1, int(writes * level.share)), SQLITE_IOERR_WRITE);
        else
            disk.setRoom(qint64(needed * level.share));
        QString raised;
        try {
            UpgradeProjectDb(conn, QStringLiteral("7.3.0"));
        } catch (const UpgradeNotWritten& e) {
            raised = e.description();
        } catch (const com::ComError& e) {
            ADD_FAILURE() << "not a refused write: " << e.description().toStdString();
        }
        disk.setRoom(-1);
        disk.failWrite(0, 0);
        EXPECT_GT(disk.refused(), 0);
        EXPECT_TRUE(raised.contains(level.ioError ? QStringLiteral("Der Datenträger meldet einen Ein-/Ausgabefehler.")
                                                  : QStringLiteral("kann nicht wachsen: Auf dem Datenträger "
                                                                   "ist kein Platz mehr frei.")))
            << raised.toStdString();
        EXPECT_FALSE(conn->inTransaction());
        conn->close();
        EXPECT_EQ(dump(path), before);
        EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-journal")));
    }
}

// A connection that cannot write (a file or a folder that may not be written) leaves the file as
// it is: nothing is upgraded and nothing refused.
TEST(Upgrade, AFileThatCannotBeWrittenIsNotUpgraded)
{
    const QString path = oldProject(QStringLiteral("lesen.fq7"));
    const QStringList before = dump(path);
    auto conn = ado::Connection::create();
    conn->open(path, ado::Connection::ReadOnly);
    UpgradeOutcome outcome;
    EXPECT_NO_THROW(outcome = UpgradeProjectDb(conn, QStringLiteral("7.3.0")));
    EXPECT_TRUE(outcome.empty());
    EXPECT_FALSE(conn->inTransaction());
    conn->close();
    EXPECT_EQ(dump(path), before);
}

// A step of the program's own that fails (here the widening of a table that holds a trigger, which
// it would have to write anew) is undone alone and named in the result, with its reason; the other
// steps run, and the next upgrade tries it again.
TEST(Upgrade, AStepThatFailsSaysSo)
{
    const QString path = oldProject(QStringLiteral("schritt.fq7"));
    {
        ProjectDb db(path);
        ASSERT_EQ(
            db.exec("CREATE TRIGGER Inspektion_Zaehler AFTER INSERT ON Inspektion BEGIN SELECT 1; END;"), "");
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        auto conn = ado::Connection::create();
        conn->open(path);
        const UpgradeOutcome outcome = UpgradeProjectDb(conn, QStringLiteral("7.3.0"));
        conn->close();
        ASSERT_EQ(outcome.failed.size(), 1u);
        EXPECT_EQ(outcome.failed[0].table, "Inspektion");
        EXPECT_EQ(outcome.failed[0].text,
                  QStringLiteral("Die Spalte 'StreckenschadenNr' der Tabelle 'Inspektion' konnte nicht für "
                                 "zweistellige Streckenschadennummern verbreitert werden: Die Tabelle "
                                 "Inspektion hat Trigger."));
        const QString notice = UpgradeNotice(outcome);
        EXPECT_TRUE(notice.startsWith(QStringLiteral("Das Projekt konnte beim Öffnen nicht vollständig "
                                                     "aktualisiert werden; das nächste Öffnen versucht es "
                                                     "erneut:\r\n")))
            << notice.toStdString();
        EXPECT_TRUE(notice.endsWith(outcome.failed[0].text)) << notice.toStdString();
        ProjectDb db(path, true);
        EXPECT_EQ(db.declaredType("Inspektion", "StreckenschadenNr"), "VARCHAR(1)");
        EXPECT_EQ(db.declaredType("Inspektion_Schacht", "StreckenschadenNr"), "VARCHAR(2)");
        EXPECT_TRUE(db.columns("Untersuchung").contains("Kodierung")) << "the other steps ran";
    }
}

// An up-to-date file writes nothing, so that it opens beside a reader.
TEST(Upgrade, AnUpToDateFileIsUpgradedBesideAReader)
{
    const QString path = copyToTemp(samplePath(), QStringLiteral("reader.fq7"));
    upgrade(path, QStringLiteral("7.3.0"));
    const QStringList before = dump(path);
    testenv::DbLocker reader(path, testenv::DbLocker::Read);
    ASSERT_TRUE(reader.locked()) << reader.error().toStdString();
    auto conn = ado::Connection::create();
    conn->open(path);
    EXPECT_NO_THROW(UpgradeProjectDb(conn, QStringLiteral("7.3.0")));
    EXPECT_FALSE(conn->inTransaction());
    conn->close();
    EXPECT_TRUE(reader.commit());
    EXPECT_EQ(dump(path), before);
}

TEST(Upgrade, AnUpgradedOldFileOpensEveryRecordset)
{
    const QString path = oldProject(QStringLiteral("opens.fq7"));
    DE& de = DE::instance();
    de.openConnection(path);
    UpgradeProjectDb(QStringLiteral("7.3.0")); // on connFQ
    de.bindCommands();
    EXPECT_NO_THROW(de.openRecordsets());
    EXPECT_TRUE(de.recordset(QStringLiteral("rsTreeUntersuchung"))->isOpen());
    EXPECT_EQ(de.recordset(QStringLiteral("rsUntersuchung"))->recordCount(), 5);
    de.close();
}
