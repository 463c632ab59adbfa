// Prepared statements (ado::prepare): rows written as Connection::execute writes them, the first
// value of a query as Connection::firstValue gives it, the same errors for the same failures, the
// statement reset after each run, refusal once the connection has closed or opened another file.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"
#include "ado/Statement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace ado;

using adotest::errorOf;

TEST(Statement, WritesWhatExecuteWrites)
{
    auto conn = adotest::openFixture(QStringLiteral("statement"));
    // (the dialect knows no CREATE TABLE: the engine makes the table)
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE P (ID INTEGER PRIMARY KEY, T VARCHAR(10), N DOUBLE, B BOOLEAN, "
                           "D DATETIME, UNIQUE (T))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    const QString insert = QStringLiteral("INSERT INTO P (ID, T, N, B, D) VALUES (?, ?, ?, ?, ?)");
    const QList<QVariantList> rows = {
        {1, QStringLiteral("eins"), 1.5, true, QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12))},
        {2, QVariant(), QVariant(), false, QVariant()},
        {3, QStringLiteral("ä"), 7, QVariant(), QDate(2024, 1, 2)},
    };
    const StatementPtr statement = ado::prepare(conn, insert);
    for (const QVariantList& row : rows)
        EXPECT_EQ(statement->execute(row), 1);
    const QString select = QStringLiteral("SELECT ID, T, N, B, D FROM P ORDER BY ID");
    const QStringList prepared = adotest::allRows(*conn->execute(select));
    conn->execute(QStringLiteral("DELETE FROM P"));
    for (const QVariantList& row : rows)
        conn->execute(insert, row);
    EXPECT_EQ(prepared, adotest::allRows(*conn->execute(select)));
    EXPECT_EQ(prepared.size(), 3);

    // A refused row: the error and the Errors collection of execute, and the next row runs.
    conn->execute(QStringLiteral("DELETE FROM P"));
    EXPECT_EQ(statement->execute(rows[0]), 1);
    const int32_t refused = errorOf([&] {
        statement->execute({9, QStringLiteral("eins"), 0, 0, QVariant()});
    });
    ASSERT_GT(conn->errors().count(), 0);
    const QString description = conn->errors().item(0).description;
    EXPECT_EQ(errorOf([&] {
                  conn->execute(insert, {9, QStringLiteral("eins"), 0, 0, QVariant()});
              }),
              refused);
    EXPECT_EQ(conn->errors().item(0).description, description);
    EXPECT_NE(refused, 0);
    EXPECT_EQ(statement->execute(rows[1]), 1);
    EXPECT_EQ(errorOf([&] { statement->execute({4}); }), err::ParameterMissing);
    EXPECT_EQ(errorOf([&] { ado::prepare(conn, QStringLiteral("INSERT INTO Fehlt (A) VALUES (?)")); }),
              errorOf([&] { conn->execute(QStringLiteral("INSERT INTO Fehlt (A) VALUES (?)"), {1}); }));

    // Closed, or reopened on a file: the statement refuses to run.
    const QString path = conn->dataSource();
    conn->close();
    EXPECT_EQ(errorOf([&] { statement->execute(rows[2]); }), err::InvalidConnection);
    conn->open(path);
    EXPECT_EQ(errorOf([&] { statement->execute(rows[2]); }), err::InvalidConnection);
    EXPECT_EQ(ado::prepare(conn, QStringLiteral("DELETE FROM P WHERE ID = ?"))->execute({1}), 1);
}

// Rows written by a prepared statement join an open recordset through appendWritten: the recordset
// then holds what a Requery reads (dates, Booleans and texts typed alike), its filter decides which
// rows it shows, its current row stays, a clone sees them too, and a statement of other columns is
// refused.
TEST(Statement, RowsWrittenJoinAnOpenRecordsetAsARequeryReadsThem)
{
    auto conn = adotest::openFixture(QStringLiteral("statement"));
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE P (ID INTEGER PRIMARY KEY, T VARCHAR(10), N DOUBLE, B BOOLEAN, "
                           "D DATETIME);"
                           "INSERT INTO P VALUES (1, 'alt', 1, 1, '2020-01-01 00:00:00');"
                           "INSERT INTO P VALUES (2, 'alt', 2, 0, NULL)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    const QString source = QStringLiteral("SELECT P.* FROM P ORDER BY ID");
    const RecordsetPtr rs = adotest::openTable(conn, source);
    const RecordsetPtr clone = rs->clone();
    rs->setFilter(QStringLiteral("N > 1"));
    ASSERT_EQ(rs->recordCount(), 1);
    const QVariant at = rs->bookmark();
    const StatementPtr insert =
        ado::prepare(conn, QStringLiteral("INSERT INTO P (ID, T, N, B, D) VALUES (?, ?, ?, ?, ?)"));
    insert->execute({3, QStringLiteral("neu ä"), 0.5, true, QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12))});
    insert->execute({4, QVariant(), 7, false, QDate(2024, 1, 2)});
    insert->execute({5, QStringLiteral("x"), 9.25, QVariant(), QVariant()});
    rs->appendWritten(QStringLiteral("SELECT P.* FROM P WHERE ID > ? ORDER BY ID"), {2});

    EXPECT_EQ(rs->bookmark(), at);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(rs->recordCount(), 3); // rows 2, 4 and 5 pass the filter
    rs->setFilter(0);
    const QStringList appended = adotest::allRows(*rs);
    const RecordsetPtr fresh = adotest::openTable(conn, source);
    EXPECT_EQ(appended, adotest::allRows(*fresh));
    EXPECT_EQ(appended.size(), 5);
    EXPECT_EQ(adotest::allRows(*clone), appended);

    // Other columns than the recordset's are refused, and nothing is taken in.
    insert->execute({6, QStringLiteral("y"), 1, true, QVariant()});
    EXPECT_EQ(errorOf([&] { rs->appendWritten(QStringLiteral("SELECT ID, T FROM P WHERE ID > 5")); }),
              err::InvalidArgument);
    EXPECT_EQ(rs->recordCount(), 5);
}

TEST(Statement, ValuesBoundOneByOneWriteWhatExecuteWrites)
{
    auto conn = adotest::openFixture(QStringLiteral("statementbound"));
    ASSERT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE P (ID INTEGER PRIMARY KEY, T VARCHAR(10), N DOUBLE, B BOOLEAN, "
                           "UNIQUE (T))",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    const QString insert = QStringLiteral("INSERT INTO P (ID, T, N, B) VALUES (?, ?, ?, ?)");
    const StatementPtr statement = ado::prepare(conn, insert);
    const QString select = QStringLiteral("SELECT ID, T, N, B FROM P ORDER BY ID");

    statement->bindInt(1, 1);
    statement->bindText(2, QStringLiteral("Straße"));
    statement->bindDouble(3, 1.5);
    statement->bindValue(4, true);
    EXPECT_EQ(statement->run(), 1);
    // a parameter not bound since the last run is Null, not the value of that run
    statement->bindInt(1, 2);
    statement->bindNull(2);
    EXPECT_EQ(statement->run(), 1);
    const QStringList bound = adotest::allRows(*conn->execute(select));

    conn->execute(QStringLiteral("DELETE FROM P"));
    conn->execute(insert, {1, QStringLiteral("Straße"), 1.5, true});
    conn->execute(insert, {2, QVariant(), QVariant(), QVariant()});
    EXPECT_EQ(bound, adotest::allRows(*conn->execute(select)));

    // a refused row raises as execute raises, and the next row runs
    statement->bindInt(1, 3);
    statement->bindText(2, QStringLiteral("Straße"));
    const int32_t refused = errorOf([&] { statement->run(); });
    EXPECT_EQ(refused, errorOf([&] { conn->execute(insert, {3, QStringLiteral("Straße"), 0, 0}); }));
    EXPECT_NE(refused, 0);
    statement->bindInt(1, 3);
    EXPECT_EQ(statement->run(), 1);

    // a value too long for its text column is refused as execute refuses it, whatever the run
    // before it bound; one that just fits is written, also right after a refused one
    struct Sized {
        const char* what;
        std::function<void()> bind; // the text column's value
        QVariant value;             // the same value for execute
        bool refused;
    };
    const Sized sized[] = {
        {"eleven characters", [&] { statement->bindText(2, QStringLiteral("Straßenbaus")); },
         QStringLiteral("Straßenbaus"), true},
        {"ten characters", [&] { statement->bindText(2, QStringLiteral("Straßenbau")); },
         QStringLiteral("Straßenbau"), false},
        {"a number of eleven digits", [&] { statement->bindInt(2, 12345678901LL); }, 12345678901LL, true},
        {"a number of ten digits", [&] { statement->bindInt(2, 1234567890LL); }, 1234567890LL, false},
        {"eleven characters as a value", [&] { statement->bindValue(2, QStringLiteral("Kanalnetzes")); },
         QStringLiteral("Kanalnetzes"), true},
    };
    int id = 10;
    for (const Sized& c : sized) {
        SCOPED_TRACE(c.what);
        ++id;
        statement->bindInt(1, id);
        c.bind();
        const int32_t oneByOne = errorOf([&] { statement->run(); });
        EXPECT_EQ(oneByOne != 0, c.refused);
        conn->execute(QStringLiteral("DELETE FROM P WHERE ID = ?"), {id});
        EXPECT_EQ(oneByOne, errorOf([&] { conn->execute(insert, {id, c.value, QVariant(), QVariant()}); }));
        conn->execute(QStringLiteral("DELETE FROM P WHERE ID = ?"), {id});
    }

    conn->close();
    statement->bindInt(1, 4);
    EXPECT_EQ(errorOf([&] { statement->run(); }), err::InvalidConnection);
}

// Each run binds its own values: a Null where the run before had a value, a value where it had
// Null, also after a run of values bound one by one, write what execute writes.
TEST(Statement, EveryRunWritesItsOwnValuesWhateverTheRunBeforeBound)
{
    auto conn = adotest::openFixture(QStringLiteral("statementnulls"));
    ASSERT_EQ(sqlite3_exec(conn->handle(), "CREATE TABLE P (ID INTEGER PRIMARY KEY, T VARCHAR(10), N DOUBLE)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    const QString insert = QStringLiteral("INSERT INTO P (ID, T, N) VALUES (?, ?, ?)");
    const QList<QVariantList> rows = {
        {QStringLiteral("a"), 1.5},        {QVariant(), QVariant()}, {QVariant(), 2.5},
        {QStringLiteral("b"), QVariant()}, {QVariant(), QVariant()}, {QStringLiteral("c"), 3.5},
    };
    const auto write = [&](const std::function<void(int, const QVariantList&)>& one,
                           const std::function<void(int)>& bound) {
        // the rows one after the other, then each after a run bound one by one
        for (int i = 0; i < rows.size(); ++i)
            one(1 + i, rows.at(i));
        for (int i = 0; i < rows.size(); ++i) {
            bound(101 + i);
            one(11 + i, rows.at(i));
        }
    };
    const StatementPtr statement = ado::prepare(conn, insert);
    write([&](int id, const QVariantList& row) { EXPECT_EQ(statement->execute(QVariantList{id} + row), 1); },
          [&](int id) {
              statement->bindInt(1, id);
              statement->bindText(2, QStringLiteral("x"));
              statement->bindDouble(3, 9.5);
              EXPECT_EQ(statement->run(), 1);
          });
    const QString select = QStringLiteral("SELECT ID, T, N FROM P ORDER BY ID");
    const QStringList prepared = adotest::allRows(*conn->execute(select));
    conn->execute(QStringLiteral("DELETE FROM P"));
    write([&](int id, const QVariantList& row) { conn->execute(insert, QVariantList{id} + row); },
          [&](int id) {
              conn->execute(insert, {id, QStringLiteral("x"), 9.5});
          });
    EXPECT_EQ(prepared, adotest::allRows(*conn->execute(select)));
    EXPECT_EQ(prepared.size(), 18);
}

// A prepared query gives the first value of its first row as Connection::firstValue gives it, for
// one lookup after another, and reads the file as it is at each lookup.
TEST(Statement, AQueryGivesTheFirstValueAsTheConnectionGivesIt)
{
    auto conn = adotest::openFixture(QStringLiteral("firstvalue"));
    const struct {
        const char* query;
        QVariantList values;
    } cases[] = {
        {"SELECT Name + '/' + CStr(ID) FROM UHaltung WHERE ID = ?", {101}},
        {"SELECT Name + '/' + CStr(ID) FROM UHaltung WHERE ID = ?", {102}},
        {"SELECT Name + '/' + CStr(ID) FROM UHaltung WHERE ID = ?", {999}}, // no row
        {"SELECT Null + 'x' FROM UHaltung WHERE ID = ?", {101}},
        {"SELECT Count(*) FROM UHaltung WHERE UntersuchungID = ?", {10}},
        {"SELECT ID * 0.5 FROM UHaltung WHERE ID = ?", {101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QString query = QString::fromLatin1(c.query);
        const StatementPtr prepared = ado::prepare(conn, query);
        const std::optional<QVariant> expected = conn->firstValue(query, c.values);
        for (int run = 0; run < 2; ++run) {
            const std::optional<QVariant> got = prepared->firstValue(c.values);
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (got) {
                EXPECT_EQ(got->typeId(), expected->typeId());
                EXPECT_EQ(*got, *expected);
            }
        }
    }
    const StatementPtr name =
        ado::prepare(conn, QStringLiteral("SELECT Name + '/' + CStr(ID) FROM UHaltung WHERE ID = ?"));
    EXPECT_EQ(name->firstValue({101}), std::optional<QVariant>(QStringLiteral("H2/101")));
    conn->execute(QStringLiteral("UPDATE UHaltung SET Name = 'H9' WHERE ID = 101"));
    EXPECT_EQ(name->firstValue({101}), std::optional<QVariant>(QStringLiteral("H9/101")));
    EXPECT_EQ(errorOf([&] { name->firstValue({}); }), err::ParameterMissing);
    conn->close();
    EXPECT_EQ(errorOf([&] { name->firstValue({101}); }), err::InvalidConnection);
}
