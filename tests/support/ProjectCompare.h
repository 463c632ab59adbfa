#pragma once
// The comparison of two project files table by table, for the round trips of the exchange files:
// the rows of each table are matched by a key that names them in both files (the keys of the rows
// differ between two projects, their names do not), and the values of the matched rows are
// compared column by column. A difference names its table, the key of its row, its column and both
// values, so that a failed round trip reads as a list of what was lost.
//
//   std::vector<projcompare::Table> tables = {
//       {.name = "UHaltung",
//        .key = "(SELECT Name FROM Untersuchung U WHERE U.ID = T.UntersuchungID) || '/' || T.Name",
//        .skipped = {{"ID", "the row's key differs between two projects"}}},
//   };
//   EXPECT_TRUE(projcompare::sameTables(exported, imported, tables));
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace projcompare {

// A column that the comparison of every column leaves out, and why; with `instead`, an SQL
// expression over T compared in its place (what of the column a format carries, such as
// "substr(T.Bemerkung, 1, 24)").
struct Skipped {
    QString column;
    QString reason;
    QString instead = {};
};

// The same reason for several columns: skip({"ErstDatum", "AenderungDatum"}, "the dates of the import").
QList<Skipped> skip(const QStringList& columns, const QString& reason);

// What is compared of one table.
struct Table {
    // The table.
    QString name = {};
    // An SQL expression over the row (the table is named T in it) that names the row in both files,
    // such as "T.Haltung" or a path through subqueries of the tables above. Rows of the same key are
    // matched in the order of their compared values.
    QString key = {};
    // The columns compared, or SQL expressions over T (a reference as the name of the row it
    // points to); empty: every column of the table but the skipped ones.
    QStringList columns = {};
    // The columns left out, each with its reason. Every one must be a column of the table and none
    // may be among `columns`.
    QList<Skipped> skipped = {};
    // A condition over T that restricts the rows compared (empty: all rows).
    QString where = {};
    // Numbers that differ by no more than this are equal (0: only equal numbers).
    double tolerance = 0;
};

// One difference between the files.
struct Difference {
    QString table;
    QString key;
    // The column, or "(row)" for a row that only one file holds, or "(table)" for a table or
    // statement that cannot be read.
    QString column;
    // The values as text: Null, numbers as digits, texts in quotes; for a row, "present"/"missing".
    QString left;
    QString right;

    // "UHaltung [L1/U1/H0001] Laenge: 12.5 | Null"
    QString text() const;
};

// Every difference of the tables between the two files (both opened read-only).
std::vector<Difference> compare(const QString& leftFile, const QString& rightFile, const std::vector<Table>& tables);

// The differences one a line, at most limit of them and the number of the rest.
QString describe(const std::vector<Difference>& differences, int limit = 200);

// The lines "table.column: reason" of every skipped column, for a test's record of what it left out.
QStringList skippedColumns(const std::vector<Table>& tables);

// Success when the files do not differ in the tables; else a failure that lists the differences.
::testing::AssertionResult sameTables(const QString& leftFile, const QString& rightFile,
                                      const std::vector<Table>& tables);

} // namespace projcompare
