// The grouped row view: each group against what a filtered, sorted clone shows, the shared
// recordset left as it was, typed access, and rows added, deleted and requeried under it.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"
#include "ado/RowGroups.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QStringList>

#include <sqlite3.h>

using namespace ado;
using adotest::column;
using adotest::errorOf;
using adotest::openTable;

namespace {

// Keeps the order of the group, so the comparisons below check the order of the rows as well as
// which rows they are.
QList<int> ids(const RowGroup& group, int idColumn)
{
    QList<int> out;
    for (const RowView row : group)
        out << row.int32(idColumn);
    return out;
}

// What a clone of rs filtered on "key = value" and sorted by sort shows.
QList<int> cloneIds(const RecordsetPtr& rs, const QString& key, const QString& value, const QString& sort)
{
    RecordsetPtr c = rs->clone(adLockReadOnly);
    if (!sort.isEmpty())
        c->setSort(sort);
    // The bare word Null becomes an IS NULL test. Other values are pasted in as they stand, so a
    // text has to bring its own quotes: 'a' gives Streckenschaden = 'a'.
    c->setFilter(value == QLatin1String("Null") ? key + QStringLiteral(" IS NULL")
                                                : key + QStringLiteral(" = ") + value);
    return column(*c);
}

// One lookup written twice: value goes to RowGroups::of and criteria into the filter of a clone,
// so the two must name the same key. An invalid value together with the criteria Null asks for the
// rows whose key is Null.
struct GroupCase {
    QString table, key, sort;
    QVariant value;   // the key looked up
    QString criteria; // the same value in a filter
    QList<int> expected;
};

// The key column ZustandID is asked for with an int, a double and a text, which must all find its
// whole numbers. Under Schadensklasse, ID DESC the run of 1000 is 5003, 5001, 5002: 5003 and 5001
// are Null there and come first, the higher ID ahead, and 5002 with a 2 follows. HAUPTSTRASSE
// finds nothing where hauptstraße finds two rows, as ß does not match SS.
QList<GroupCase> groupCases()
{
    return {
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QString(),
         1000,
         QStringLiteral("1000"),
         {5001, 5002, 5003}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QStringLiteral("Stationierung DESC"),
         1000,
         QStringLiteral("1000"),
         {5003, 5002, 5001}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QStringLiteral("Schadensklasse, ID DESC"),
         1000,
         QStringLiteral("1000"),
         {5003, 5001, 5002}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QString(),
         1002,
         QStringLiteral("1002"),
         {5006}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QString(),
         1003,
         QStringLiteral("1003"),
         {}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QString(),
         1000.0,
         QStringLiteral("1000"),
         {5001, 5002, 5003}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("ZustandID"),
         QString(),
         QStringLiteral("1001"),
         QStringLiteral("'1001'"),
         {5004, 5005}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("Schadensklasse"),
         QString(),
         QVariant(),
         QStringLiteral("Null"),
         {5001, 5003, 5004}},
        {QStringLiteral("Inspektion"),
         QStringLiteral("Streckenschaden"),
         QString(),
         QStringLiteral("a"),
         QStringLiteral("'a'"),
         {5002}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("UntersuchungID"),
         QStringLiteral("[Name] DESC"),
         10,
         QStringLiteral("10"),
         {102, 101, 100}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("Strasse"),
         QStringLiteral("Laenge"),
         QStringLiteral("HAUPTSTRASSE"),
         QStringLiteral("'HAUPTSTRASSE'"),
         {}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("Strasse"),
         QStringLiteral("Laenge"),
         QStringLiteral("hauptstraße"),
         QStringLiteral("'hauptstraße'"),
         {101, 100}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("DatensatzOK"),
         QString(),
         true,
         QStringLiteral("True"),
         {100}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("DatensatzOK"),
         QString(),
         0,
         QStringLiteral("0"),
         {101, 102, 103, 104}},
        {QStringLiteral("UHaltung"),
         QStringLiteral("Laenge"),
         QString(),
         30.25,
         QStringLiteral("30.25"),
         {101}},
    };
}

// Runs one entry of groupCases per parameter, which is an index into that list. The connection is
// shared by the whole suite, which works because the cases only read.
class RowGroupsTable : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { conn = adotest::openFixture(QStringLiteral("rowgroups")); }
    static void TearDownTestSuite() { conn.reset(); }
    static ConnectionPtr conn;
};
ConnectionPtr RowGroupsTable::conn;

// The rows are held against a list written by hand and against a clone of the recordset. The list
// catches a mistake that both ways of finding rows share, the clone a difference between them.
TEST_P(RowGroupsTable, AGroupIsWhatAFilteredSortedCloneShows)
{
    const GroupCase c = groupCases().at(GetParam());
    RecordsetPtr rs = openTable(conn, c.table);
    const RowGroups groups(rs, c.key, c.sort);
    const int id = groups.column(QStringLiteral("ID"));
    const QList<int> got = ids(groups.of(c.value), id);
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(got, cloneIds(rs, c.key, c.criteria, c.sort));
    if (c.value.typeId() == QMetaType::Int) {
        EXPECT_EQ(ids(groups.of(int64_t(c.value.toInt())), id), c.expected);
    }
}

// The range excludes its end and is taken from the size of the list, so a case added to groupCases
// runs without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, RowGroupsTable, ::testing::Range(0, int(groupCases().size())));

class RowGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = adotest::openFixture(QStringLiteral("rowgroups_single"));
        rs = openTable(conn, QStringLiteral("Inspektion"));
    }
    ConnectionPtr conn;
    RecordsetPtr rs;
};

TEST_F(RowGroupsTest, TheRecordsetKeepsPositionFilterSortAndRaisesNoEvents)
{
    rs->setSort(QStringLiteral("Stationierung DESC"));
    rs->setFilter(QStringLiteral("KuerzelID <> 9"));
    rs->moveNext();
    const QVariant mark = rs->bookmark();
    int events = 0;
    // Both handlers add to one counter and are set after the moves above, so only what the groups
    // do to rs is counted.
    rs->onWillMove(nullptr, [&](EventReasonEnum, EventStatusEnum&, Recordset*) { ++events; });
    rs->onMoveComplete(nullptr,
                       [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++events; });

    const RowGroups groups(rs, QStringLiteral("ZustandID"));
    const int id = groups.column(QStringLiteral("ID"));
    // the recordset's own filter and sort do not narrow or order the groups
    EXPECT_EQ(ids(groups.of(1001), id), (QList<int>{5004, 5005}));
    EXPECT_EQ(ids(groups.all(), id), (QList<int>{5001, 5002, 5003, 5004, 5005, 5006}));

    EXPECT_EQ(events, 0);
    EXPECT_EQ(rs->bookmark(), mark);
    EXPECT_EQ(rs->sort(), QStringLiteral("Stationierung DESC"));
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("KuerzelID <> 9"));
    EXPECT_EQ(rs->recordCount(), 5);
}

// Columns that hold only numbers or Null, as a sort orders them as the file's index does: not a
// column with a text the file holds where a number belongs, nor a Boolean one.
TEST_F(RowGroupsTest, OnlyNumbersAreColumnsOfNumbersAndNullsAlone)
{
    conn->execute(QStringLiteral("UPDATE Inspektion SET NumZusatz1 = NULL"));
    conn->execute(QStringLiteral("UPDATE Inspektion SET Schadensklasse = 'viel' WHERE ID = 5003"));
    // The updates went through the connection and not through rs, so rs has to read its rows again
    // before the groups are made.
    rs->requery();
    const RowGroups groups(rs, QStringLiteral("ZustandID"));
    EXPECT_TRUE(groups.onlyNumbers(groups.column(QStringLiteral("Stationierung"))));
    EXPECT_TRUE(groups.onlyNumbers(groups.column(QStringLiteral("ZustandID"))));
    EXPECT_TRUE(groups.onlyNumbers(groups.column(QStringLiteral("NumZusatz1")))) << "Null alone";
    EXPECT_FALSE(groups.onlyNumbers(groups.column(QStringLiteral("Schadensklasse")))) << "a text among them";
    EXPECT_FALSE(groups.onlyNumbers(groups.column(QStringLiteral("DatensatzOK")))) << "Boolean";
    EXPECT_FALSE(groups.onlyNumbers(groups.column(QStringLiteral("Bemerkung"))));
    EXPECT_EQ(groups.recordset(), rs);
}

TEST_F(RowGroupsTest, TypedAccessGivesTheRecordsetsValues)
{
    const RowGroups groups(rs, QStringLiteral("ZustandID"), QStringLiteral("ID"));
    const RowGroup run = groups.of(1000);
    ASSERT_EQ(run.size(), 3u);
    const int station = groups.column(QStringLiteral("stationierung")); // without regard to case
    const int zusatz = groups.column(QStringLiteral("NumZusatz1"));
    const int strecke = groups.column(QStringLiteral("Streckenschaden"));
    const int klasse = groups.column(QStringLiteral("Schadensklasse"));
    const int ok = groups.column(QStringLiteral("DatensatzOK"));
    const RowView first = run[0], second = run[1];
    EXPECT_TRUE(first.isNull(zusatz));
    // The typed readers turn Null into 0.0, 0 or an empty text. isNull, or an invalid value(), is
    // what tells such a cell from one that holds a real zero.
    EXPECT_EQ(first.number(zusatz), 0.0);
    EXPECT_EQ(first.int32(klasse), 0);
    EXPECT_EQ(first.text(strecke), QString());
    EXPECT_FALSE(first.value(strecke).isValid());
    // A Boolean read as a whole number gives -1 for True and 0 for False, not 1.
    EXPECT_EQ(first.int32(ok), -1);
    EXPECT_EQ(second.number(station), 12.5);
    EXPECT_EQ(second.int32(station), 12); // half to even
    EXPECT_EQ(second.number(zusatz), 3.0);
    EXPECT_EQ(second.text(strecke), QStringLiteral("A"));
    EXPECT_EQ(second.int32(klasse), 2);
    EXPECT_EQ(second.text(klasse), QStringLiteral("2"));
    EXPECT_EQ(second.int32(ok), 0);

    // the bookmark and every value are the recordset's
    for (const RowView row : groups.all()) {
        rs->setBookmark(row.bookmark());
        for (int c = 0; c < rs->fields().count(); ++c)
            EXPECT_EQ(row.value(c), rs->value(c)) << c;
    }
}

TEST_F(RowGroupsTest, EachCallTakesTheRowsAsTheyAre)
{
    const RowGroups groups(rs, QStringLiteral("ZustandID"), QStringLiteral("Stationierung"));
    const int id = groups.column(QStringLiteral("ID"));
    const int station = groups.column(QStringLiteral("Stationierung"));
    const RowGroup before = groups.of(1000);

    // A clone shares the rows of rs, so its changes reach the groups without rs being moved.
    RecordsetPtr writer = rs->clone();
    writer->setBookmark(before[1].bookmark()); // 5002
    writer->setValue(QStringLiteral("Stationierung"), 50.0);
    writer->update();
    writer->setBookmark(before[0].bookmark()); // 5001
    writer->deleteRecord();
    writer->addNew(
        QStringList{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("Stationierung")},
        QVariantList{5007, 1000, 1.0});

    // a group taken before keeps its rows and reads the values as they are now
    EXPECT_EQ(ids(before, id), (QList<int>{5001, 5002, 5003}));
    // The value written after the group was taken shows at once, while 5002 keeps its old place in
    // the middle.
    EXPECT_EQ(before[1].number(station), 50.0);
    // a new call takes the rows as they are
    EXPECT_EQ(ids(groups.of(1000), id), (QList<int>{5007, 5003, 5002}));

    // Loads the rows from the database again. The groups object made before goes on working, and
    // the same answer shows that the changes had reached the database.
    rs->requery();
    EXPECT_EQ(ids(groups.of(1000), id), (QList<int>{5007, 5003, 5002}));
    EXPECT_EQ(ids(groups.of(1001), id), (QList<int>{5004, 5005}));
}

TEST_F(RowGroupsTest, RowsOfBookmarksAreWhatABookmarkFilterShows)
{
    const RowGroups groups(rs, QStringLiteral("ZustandID"), QStringLiteral("Stationierung DESC"));
    const int id = groups.column(QStringLiteral("ID"));
    QHash<int, QVariant> mark;
    for (const RowView row : groups.all())
        mark.insert(row.int32(id), row.bookmark());
    // Neither sorted nor free of repeats: 5005 is named twice and must come once, and the result
    // follows Stationierung downwards, 5005, 5006, 5001, not this list.
    const QVariantList list{mark[5005], mark[5001], mark[5006], mark[5005]};
    EXPECT_EQ(ids(groups.rows(list), id), (QList<int>{5005, 5006, 5001}));
    RecordsetPtr c = rs->clone(adLockReadOnly);
    c->setSort(QStringLiteral("Stationierung DESC"));
    c->setFilter(QVariant(list));
    EXPECT_EQ(ids(groups.rows(list), id), column(*c));
    EXPECT_TRUE(groups.rows({}).empty());
    EXPECT_EQ(errorOf([&] { groups.rows({QStringLiteral("x")}); }), err::BadBookmark);
}

TEST_F(RowGroupsTest, AWholeNumberFindsTextKeysAsAFilterDoes)
{
    RecordsetPtr sections = openTable(conn, QStringLiteral("UHaltung"));
    RecordsetPtr writer = sections->clone();
    // The new clone stands on its first row, so the write goes to the row with ID 100.
    writer->setValue(QStringLiteral("Name"), QStringLiteral("7"));
    writer->update();
    const RowGroups groups(sections, QStringLiteral("Name"));
    const int id = groups.column(QStringLiteral("ID"));
    EXPECT_EQ(ids(groups.of(int64_t(7)), id), (QList<int>{100}));
    EXPECT_EQ(ids(groups.of(int64_t(7)), id),
              cloneIds(sections, QStringLiteral("Name"), QStringLiteral("7"), QString()));
}

TEST_F(RowGroupsTest, RowsHeldInTheOrderOfTheKeyAreFoundWithoutAnIndex)
{
    // the observations are held in the order of their run
    const RowGroups groups(rs, QStringLiteral("ZustandID"), QStringLiteral("Stationierung DESC"));
    const int id = groups.column(QStringLiteral("ID"));
    // The counter tells how rows were found: it stays as it is when they are searched in their own
    // order and grows when an index is built.
    const int64_t before = rowsIndexed();
    EXPECT_EQ(ids(groups.of(1000), id), (QList<int>{5003, 5002, 5001}));
    EXPECT_EQ(ids(groups.of(1002), id), (QList<int>{5006}));
    EXPECT_EQ(ids(groups.of(QVariant(1001.0)), id), (QList<int>{5005, 5004}));
    EXPECT_EQ(ids(groups.of(999), id), QList<int>());
    EXPECT_EQ(ids(groups.of(1003), id), QList<int>());
    EXPECT_EQ(ids(groups.of(int64_t(1) << 40), id), QList<int>());
    EXPECT_EQ(rowsIndexed(), before);

    // a deleted row is left out; a key changed within the order keeps the search
    RecordsetPtr writer = rs->clone();
    // Setting the filter puts the writer on its first matching row, so the calls after it act on
    // that row.
    writer->setFilter(QStringLiteral("ID = 5005"));
    writer->deleteRecord();
    writer->setFilter(QStringLiteral("ID = 5004"));
    // The held keys were 1000 three times, 1001 twice, 1002. With 5005 deleted and 5004 turned
    // from 1001 to 1000 they still rise along the rows, so the search goes on without an index.
    writer->setValue(QStringLiteral("ZustandID"), 1000);
    writer->update();
    const int64_t kept = rowsIndexed();
    EXPECT_EQ(ids(groups.of(1000), id), (QList<int>{5003, 5002, 5001, 5004}));
    EXPECT_EQ(ids(groups.of(1001), id), QList<int>());
    EXPECT_EQ(ids(groups.of(1002), id), (QList<int>{5006}));
    EXPECT_EQ(rowsIndexed(), kept);

    // a key changed out of the order, and a row added out of it, are found through the index
    writer->setFilter(QStringLiteral("ID = 5001"));
    // 5001 is held first, so 1002 now stands ahead of the 1000 of 5002. The added 5007 comes last,
    // with 1001 behind 1002. The keys no longer rise along the rows.
    writer->setValue(QStringLiteral("ZustandID"), 1002);
    writer->update();
    writer->addNew(
        QStringList{QStringLiteral("ID"), QStringLiteral("ZustandID"), QStringLiteral("Stationierung")},
        QVariantList{5007, 1001, 1.0});
    const int64_t unordered = rowsIndexed();
    EXPECT_EQ(ids(groups.of(1000), id), (QList<int>{5003, 5002, 5004}));
    EXPECT_EQ(ids(groups.of(1001), id), (QList<int>{5007}));
    EXPECT_EQ(ids(groups.of(1002), id), (QList<int>{5006, 5001}));
    EXPECT_GT(rowsIndexed(), unordered);
    for (const int key : {1000, 1001, 1002})
        EXPECT_EQ(ids(groups.of(key), id), cloneIds(rs, QStringLiteral("ZustandID"), QString::number(key),
                                                    QStringLiteral("Stationierung DESC")));
}

// Keys asked for in every order along rows held in the order of the key (runs of one to 63
// rows, with keys left out between them): each finds the rows that reading the recordset row by
// row gives it, none through an index.
TEST(RowGroupsAscending, KeysAskedForInAnyOrderFindTheirRowsAlongTheColumn)
{
    const QString path = adotest::makeDatabase(QStringLiteral("rowgroups_ascending"));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
                  SQLITE_OK);
        // The division drops its remainder, so i from 1 to 63 gives the key 1000 and i = 64, with
        // 4096 / 4000 = 1, gives 1002. Doubling leaves each odd key out. From i = 2000 on, the
        // squares lie more than 4000 apart and each row has a key of its own, up to 5500.
        const int rc = sqlite3_exec(db,
                                    "DELETE FROM Inspektion; "
                                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                    "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                                    "SELECT 10000 + i, 1000 + i * i / 4000 * 2, 1, i FROM n",
                                    nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    auto conn = Connection::create();
    conn->open(path);
    RecordsetPtr rs = openTable(conn, QStringLiteral("Inspektion"));
    QHash<int, QList<int>> expected;
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        expected[rs->value(QStringLiteral("ZustandID")).toInt()].append(rs->value(QStringLiteral("ID")).toInt());
    rs->moveFirst();
    const RowGroups groups(rs, QStringLiteral("ZustandID"));
    const int id = groups.column(QStringLiteral("ID"));
    const int first = 995, last = 5510; // beyond the keys held on both sides
    QList<int> keys;
    // Upwards with each key repeated, then downwards, then at random: a search that starts from
    // where the last one ended has to cope with staying, stepping forward, stepping back and
    // jumping.
    for (int k = first; k <= last; ++k)
        keys << k << k; // each twice in a row
    for (int k = last; k >= first; --k)
        keys << k;
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        // Unsigned arithmetic wraps round, so the sequence is the same on each run. The lowest
        // eight bits are dropped below, since the low bits of such a generator repeat after few
        // steps.
        x = x * 1103515245u + 12345u;
        keys << first + int((x >> 8) % uint32_t(last - first + 1));
    }
    const int64_t before = rowsIndexed();
    QStringList wrong;
    // Collects the keys that fail and reports them in one message. expected.value gives an empty
    // list for a key not held and, unlike the [] operator, does not add it, so the size checked at
    // the end stays right.
    for (const int key : keys)
        if (ids(groups.of(int64_t(key)), id) != expected.value(key))
            wrong << QString::number(key);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(rowsIndexed(), before);
    // Rows up to i = 2000 take each quotient from 0 to 1000, which makes 1001 keys, and the 1000
    // rows after them add one each.
    EXPECT_EQ(expected.size(), 2001); // (the keys held, with runs of 1 to 63 rows)
}

TEST_F(RowGroupsTest, UnknownColumnsAndClosedRecordsetsRaise)
{
    // Both the key column and the columns of the sort are looked up when the groups are made, so a
    // wrong name raises there and not at the first lookup.
    EXPECT_EQ(errorOf([&] { RowGroups g(rs, QStringLiteral("Fehlt")); }), err::ItemNotFound);
    EXPECT_EQ(errorOf([&] { RowGroups g(rs, QStringLiteral("ZustandID"), QStringLiteral("Fehlt DESC")); }),
              err::ItemNotFound);
    const RowGroups groups(rs, QStringLiteral("ZustandID"));
    EXPECT_EQ(errorOf([&] { groups.column(QStringLiteral("Fehlt")); }), err::ItemNotFound);
    // The groups were made while rs was open; they still depend on it, so closing it makes their
    // lookups raise too.
    rs->close();
    EXPECT_EQ(errorOf([&] { groups.of(1000); }), err::ObjectClosed);
    EXPECT_EQ(errorOf([&] { RowGroups g(rs, QStringLiteral("ZustandID")); }), err::ObjectClosed);
}

} // namespace
