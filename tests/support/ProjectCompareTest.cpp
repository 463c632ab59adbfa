// The comparison of two project files: rows matched by their names, not their keys, and every
// difference named by table, row, column and both values.
#include "ProjectCompare.h"
#include "TestEnv.h"

#include "jetsql/JetSql.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <ostream>

// QString lives in the global namespace, so GoogleTest finds this printer there by
// argument-dependent lookup; without it a failed comparison shows the string in GoogleTest's
// generic form instead of as text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// Makes p.fq7 in a subfolder called name, with both tables and then the INSERT statements in rows.
// The tests below pass a different name on each call: a repeated name would open the existing
// file, and CREATE TABLE would fail there.
QString makeFile(const QString& name, const char* rows)
{
    const QString path = testenv::makeTempSubdir(name) + QStringLiteral("/p.fq7");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // UNOCASE is not a collation SQLite brings along, so the connection has to know it before
    // CREATE TABLE names it.
    jetsql::registerFunctions(db);
    const std::string sql = std::string("CREATE TABLE Untersuchung (ID INTEGER PRIMARY KEY, Name TEXT COLLATE UNOCASE);"
                                        "CREATE TABLE UHaltung (ID INTEGER PRIMARY KEY, UntersuchungID INTEGER,"
                                        " Haltung VARCHAR(20) COLLATE UNOCASE, Laenge DOUBLE, Bemerkung TEXT,"
                                        " ErstDatum DATETIME);")
                            + rows;
    char* error = nullptr;
    // sqlite3_exec stops at the first failing statement and sets the message then; on success it
    // stays null, which sqlite3_free accepts.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    return path;
}

// Columns that are not skipped are compared, which leaves Haltung, Laenge and Bemerkung of
// UHaltung. The key of UHaltung replaces UntersuchungID by the name found through it: row H1 of
// the Untersuchung U1 has the key U1/H1 in both files, whatever its IDs.
const std::vector<projcompare::Table> kTables = {
    {.name = QStringLiteral("Untersuchung"),
     .key = QStringLiteral("T.Name"),
     .skipped = {{QStringLiteral("ID"), QStringLiteral("the key of the row")}}},
    {.name = QStringLiteral("UHaltung"),
     .key = QStringLiteral("(SELECT Name FROM Untersuchung U WHERE U.ID = T.UntersuchungID) || '/' || T.Haltung"),
     .skipped = projcompare::skip({QStringLiteral("ID"), QStringLiteral("UntersuchungID")},
                                  QStringLiteral("keys differ between two projects: compared through the key")) +
                projcompare::skip({QStringLiteral("ErstDatum")}, QStringLiteral("the date of the import"))},
};

TEST(ProjectCompare, RowsOfOtherKeysAndDatesSkippedAreTheSame)
{
    const QString left = makeFile(QStringLiteral("a"), "INSERT INTO Untersuchung VALUES (1, 'U1');"
                                                       "INSERT INTO UHaltung VALUES (10, 1, 'H1', 12.5, 'x', '2020-01-01');"
                                                       "INSERT INTO UHaltung VALUES (11, 1, 'H2', 3, NULL, NULL);");
    // The same rows under other IDs and inserted in the other order. Laenge 3 and 3.0 are one
    // value, since a DOUBLE column stores both as real numbers.
    const QString right = makeFile(QStringLiteral("b"), "INSERT INTO Untersuchung VALUES (7, 'U1');"
                                                        "INSERT INTO UHaltung VALUES (71, 7, 'H2', 3.0, NULL, 'now');"
                                                        "INSERT INTO UHaltung VALUES (70, 7, 'H1', 12.5, 'x', 'now');");
    EXPECT_TRUE(projcompare::sameTables(left, right, kTables));
    // One skipped column of Untersuchung and three of UHaltung.
    EXPECT_EQ(projcompare::skippedColumns(kTables).size(), 4);
}

TEST(ProjectCompare, EveryDifferenceNamesItsRowColumnAndValues)
{
    const QString left = makeFile(QStringLiteral("c"), "INSERT INTO Untersuchung VALUES (1, 'U1');"
                                                       "INSERT INTO UHaltung VALUES (10, 1, 'H1', 12.5, 'x', NULL);"
                                                       "INSERT INTO UHaltung VALUES (11, 1, 'H2', 3, NULL, NULL);");
    const QString right = makeFile(QStringLiteral("d"), "INSERT INTO Untersuchung VALUES (1, 'U1');"
                                                        "INSERT INTO UHaltung VALUES (10, 1, 'H1', NULL, 'X', NULL);"
                                                        "INSERT INTO UHaltung VALUES (12, 1, 'H3', 3, NULL, NULL);");
    QStringList lines;
    for (const projcompare::Difference& difference : projcompare::compare(left, right, kTables))
        lines << difference.text();
    // The order counts too: first the columns of the matched row H1 in table order, then the rows
    // without a partner by key. Such a row gives one line, not one for each of its columns.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("UHaltung [U1/H1] Laenge: 12.5 | Null"),
                         QStringLiteral("UHaltung [U1/H1] Bemerkung: \"x\" | \"X\""),
                         QStringLiteral("UHaltung [U1/H2] (row): present | missing"),
                         QStringLiteral("UHaltung [U1/H3] (row): missing | present"),
                     }));
}

TEST(ProjectCompare, ChosenColumnsAndAToleranceAndASkipOfNoColumn)
{
    const QString left = makeFile(QStringLiteral("e"), "INSERT INTO UHaltung VALUES (10, 1, 'H1', 12.5, 'x', NULL);");
    const QString right = makeFile(QStringLiteral("f"), "INSERT INTO UHaltung VALUES (10, 1, 'H1', 12.504, 'y', NULL);");
    // The lengths differ by 0.004, which the tolerance of 0.005 accepts. Bemerkung differs as well
    // but is not among the chosen columns.
    const std::vector<projcompare::Table> chosen = {
        {.name = QStringLiteral("UHaltung"), .key = QStringLiteral("T.Haltung"),
         .columns = {QStringLiteral("Laenge"), QStringLiteral("upper(T.Haltung)")}, .tolerance = 0.005}};
    EXPECT_TRUE(projcompare::sameTables(left, right, chosen));

    // A column skipped for what the other file lost of it, compared through what is left.
    const std::vector<projcompare::Table> remarkStart = {
        {.name = QStringLiteral("UHaltung"), .key = QStringLiteral("T.Haltung"),
         .skipped = {{QStringLiteral("Bemerkung"), QStringLiteral("one character kept"),
                      QStringLiteral("substr(upper(T.Bemerkung), 1, 1)")},
                     {QStringLiteral("Laenge"), QStringLiteral("rounded")}}}};
    // The expression makes X of both 'x' and 'Xyz'. Laenge has no expression in its place, so 12.5
    // against 12.504 does not count.
    EXPECT_TRUE(projcompare::sameTables(left, makeFile(QStringLiteral("g"), "INSERT INTO UHaltung VALUES (10, 1, "
                                                                           "'H1', 12.504, 'Xyz', NULL);"),
                                        remarkStart));

    const std::vector<projcompare::Table> misspelt = {
        {.name = QStringLiteral("UHaltung"), .key = QStringLiteral("T.Haltung"),
         .skipped = {{QStringLiteral("Lange"), QStringLiteral("typo")}}}};
    // A skipped name that is no column of the table is reported as a difference itself, at the
    // head of the list, so a misspelt name cannot pass unnoticed.
    const auto differences = projcompare::compare(left, right, misspelt);
    ASSERT_FALSE(differences.empty());
    EXPECT_EQ(differences.front().column, QStringLiteral("Lange"));
}

} // namespace
