// The view and the cursor: clones that change the rows under a sorted or filtered view, Find over
// every kind of view against a plain walk, and bookmarks and counts out of range.
#include "AdoTestSupport.h"

#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using namespace ado;
using adotest::column;
using adotest::errorOf;
using adotest::openTable;

namespace {

QString viewFault(Recordset& rs)
{
    rs.recordCount(); // takes in what clones changed
    return ado::detail::implOf(rs).view.check(rs.editMode() == adEditAdd);
}

// The IDs from the current row's successor (or the current row itself when it was deleted) to EOF.
QList<int> rest(Recordset& rs)
{
    QList<int> out;
    if (rs.editMode() != adEditDelete) {
        if (rs.eof())
            return out;
        rs.moveNext();
    } else {
        rs.moveNext(); // from a deleted row to the row after it
    }
    while (!rs.eof()) {
        out << rs.value(QStringLiteral("ID")).toInt();
        rs.moveNext();
    }
    return out;
}

// ---- Clones changing the rows under a view ---------------------------------------------------------

enum class Act { DeleteBefore, DeleteAt, DeleteBeforeAndAt, DeleteAfter, AddMatching, AddOther };

struct CloneCase {
    const char* what;
    QString sort, filter;
    int current;         // ID of the original's current row (0: EOF)
    bool ownDeleteFirst; // the original deletes its current row before the clone acts
    Act act;
    QList<int> deleted; // the rows the clone deletes (for the Delete acts)
    QList<int> after;   // what MoveNext reaches in the original afterwards, to EOF
    int count;          // the original's RecordCount afterwards
};

// UHaltung: 100 H1, 101 H2, 102 "Schacht Ä" (AnlagenTyp 2), 103 H4, 104 O'Brien; sorted by Name
// DESC: 102, 104, 103, 101, 100; filtered to AnlagenTyp 1: 100, 101, 103, 104.
QList<CloneCase> cloneCases()
{
    const QString byName = QStringLiteral("Name DESC");
    const QString typ1 = QStringLiteral("AnlagenTyp = 1");
    return {
        {"sorted, delete before", byName, {}, 103, false, Act::DeleteBefore, {104}, {101, 100}, 4},
        {"sorted, delete the current row", byName, {}, 103, false, Act::DeleteAt, {103}, {101, 100}, 4},
        {"sorted, delete before and the current row",
         byName,
         {},
         103,
         false,
         Act::DeleteBeforeAndAt,
         {104, 103},
         {101, 100},
         3},
        {"sorted, delete after", byName, {}, 103, false, Act::DeleteAfter, {100}, {101}, 4},
        {"sorted, own row deleted, then one before",
         byName,
         {},
         103,
         true,
         Act::DeleteBefore,
         {104},
         {101, 100},
         3},
        {"sorted, add", byName, {}, 103, false, Act::AddMatching, {}, {101, 100, 200}, 6},
        {"filtered, delete before", {}, typ1, 103, false, Act::DeleteBefore, {100}, {104}, 3},
        {"filtered, delete the current row", {}, typ1, 103, false, Act::DeleteAt, {103}, {104}, 3},
        {"filtered, delete before and the current row",
         {},
         typ1,
         103,
         false,
         Act::DeleteBeforeAndAt,
         {101, 103},
         {104},
         2},
        {"filtered, own row deleted, then one before",
         {},
         typ1,
         103,
         true,
         Act::DeleteBefore,
         {100},
         {104},
         2},
        {"filtered, add a matching row", {}, typ1, 103, false, Act::AddMatching, {}, {104, 200}, 5},
        {"filtered, add a row outside the filter", {}, typ1, 103, false, Act::AddOther, {}, {104}, 4},
        {"sorted and filtered, add outside", byName, typ1, 103, false, Act::AddOther, {}, {101, 100}, 4},
        {"natural, own row deleted, then one before",
         {},
         {},
         102,
         true,
         Act::DeleteBefore,
         {100},
         {103, 104},
         3},
        {"natural, delete before and the current row",
         {},
         {},
         102,
         false,
         Act::DeleteBeforeAndAt,
         {101, 102},
         {103, 104},
         3},
        {"natural at EOF, add", {}, {}, 0, false, Act::AddMatching, {}, {}, 6},
        {"filtered at EOF, add a matching row", {}, typ1, 0, false, Act::AddMatching, {}, {}, 5},
    };
}

} // namespace

TEST(View, ClonesChangingRowsKeepPositionAndMembershipOfSortedAndFilteredViews)
{
    int n = 0;
    for (const CloneCase& c : cloneCases()) {
        SCOPED_TRACE(c.what);
        auto conn = adotest::openFixture(QStringLiteral("clonesync%1").arg(n++));
        auto rs = openTable(conn, QStringLiteral("UHaltung"));
        if (!c.sort.isEmpty())
            rs->setSort(c.sort);
        if (!c.filter.isEmpty())
            rs->setFilter(c.filter);
        if (c.current) {
            rs->moveFirst();
            rs->find(QStringLiteral("ID = %1").arg(c.current));
            ASSERT_FALSE(rs->eof());
        } else {
            rs->moveLast();
            rs->moveNext();
        }
        if (c.ownDeleteFirst)
            rs->deleteRecord();
        auto copy = rs->clone();
        for (int id : c.deleted) {
            copy->moveFirst();
            copy->find(QStringLiteral("ID = %1").arg(id));
            ASSERT_FALSE(copy->eof());
            copy->deleteRecord();
        }
        if (c.act == Act::AddMatching || c.act == Act::AddOther) {
            copy->addNew({QStringLiteral("ID"), QStringLiteral("UntersuchungID"), QStringLiteral("Name"),
                          QStringLiteral("AnlagenTyp")},
                         {200, 10, QStringLiteral("A9"), c.act == Act::AddMatching ? 1 : 2});
        }
        EXPECT_EQ(viewFault(*rs).toStdString(), "");
        EXPECT_EQ(rs->recordCount(), c.count);
        if (!c.current) {
            EXPECT_TRUE(rs->eof()) << "EOF stays EOF when rows are added behind it";
        } else if (c.act == Act::DeleteAt || c.act == Act::DeleteBeforeAndAt || c.ownDeleteFirst) {
            EXPECT_EQ(rs->editMode(), adEditDelete);
        } else {
            EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), c.current);
        }
        EXPECT_EQ(rest(*rs), c.after);
        EXPECT_EQ(viewFault(*copy).toStdString(), "");
        EXPECT_EQ(viewFault(*rs).toStdString(), "");
    }
}

// ---- Find over every kind of view against a plain walk ---------------------------------------------

namespace {

// A recordset without connection of n rows: ID 1..n, Grp (a few values, one of them rare), Val.
RecordsetPtr generated(int n)
{
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("ID"), adInteger);
    rs->fields().append(QStringLiteral("Grp"), adInteger);
    rs->fields().append(QStringLiteral("Val"), adDouble);
    rs->fields().append(QStringLiteral("Txt"), adVarWChar, 20);
    rs->open();
    std::mt19937 rnd(5);
    for (int i = 1; i <= n; ++i) {
        const int g = i % 37 == 0 ? 9 : int(rnd() % 3);
        rs->addNew(
            {QStringLiteral("ID"), QStringLiteral("Grp"), QStringLiteral("Val"), QStringLiteral("Txt")},
            {i, g, double(rnd() % 1000) / 10.0, QStringLiteral("t%1").arg(rnd() % 50)});
    }
    return rs;
}

} // namespace

TEST(View, FindOnNaturalSortedAndFilteredViewsMatchesAPlainWalk)
{
    auto rs = generated(300);
    // a few rows deleted, so that physical and view positions part
    for (int id : {3, 40, 41, 150}) {
        rs->setFilter(QVariant(0));
        rs->find(QStringLiteral("ID = %1").arg(id));
        rs->deleteRecord();
    }
    struct ViewKind {
        const char* sort;
        const char* filter;
    };
    const ViewKind views[] = {
        {"", ""}, {"Val", ""}, {"Txt DESC, Val", ""}, {"", "Val < 50"}, {"Val DESC", "Grp <> 1"}};
    const char* criteria[] = {"Grp = 0", "Grp = 9", "Txt = 't7'", "Val > 90", "Txt LIKE 't1*'"};
    for (const ViewKind& v : views) {
        SCOPED_TRACE(std::string("sort ") + v.sort + ", filter " + v.filter);
        rs->setFilter(QString::fromLatin1(v.filter));
        rs->setSort(QString::fromLatin1(v.sort));
        const QList<int> order = column(*rs);
        for (const char* crit : criteria) {
            SCOPED_TRACE(crit);
            // the rows that match, by a filter on a clone
            auto probe = rs->clone();
            probe->setFilter(QString::fromLatin1(crit));
            const QList<int> hits = column(*probe);
            for (int start = 0; start < order.size(); ++start)
                for (int skip : {0, 1, 5})
                    for (SearchDirectionEnum dir : {adSearchForward, adSearchBackward}) {
                        int want = -1;
                        const int step = dir == adSearchForward ? 1 : -1;
                        for (int p = start + step * skip; p >= 0 && p < order.size(); p += step)
                            if (hits.contains(order[p])) {
                                want = order[p];
                                break;
                            }
                        rs->setAbsolutePosition(start + 1);
                        rs->find(QString::fromLatin1(crit), skip, dir);
                        const int got = rs->eof() || rs->bof() ? -1 : rs->value(QStringLiteral("ID")).toInt();
                        ASSERT_EQ(got, want) << "from " << start << " skip " << skip << " dir " << int(dir);
                        if (want < 0) {
                            ASSERT_TRUE(dir == adSearchForward ? rs->eof() : rs->bof());
                        }
                    }
        }
    }
}

// ---- Bookmarks and counts out of range -------------------------------------------------------------

TEST(View, BookmarksOutOfRangeAreRefusedNotTruncated)
{
    auto conn = adotest::openFixture(QStringLiteral("badmarks"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    const QVariant good = rs->bookmark();
    const QVariant bad[] = {QVariant(0.0),          QVariant(-1.0),
                            QVariant(4294967297.0), // one above the 32 bits: bookmark 1 when truncated
                            QVariant(1e20),         QVariant(std::numeric_limits<double>::quiet_NaN()),
                            QVariant(1.5),          QVariant(QStringLiteral("4294967297"))};
    for (const QVariant& mark : bad) {
        SCOPED_TRACE(mark.toString().toStdString());
        rs->moveFirst();
        rs->moveNext(); // on 101, away from bookmark 1
        EXPECT_EQ(errorOf([&] { rs->setBookmark(mark); }), err::BadBookmark);
        EXPECT_EQ(errorOf([&] { rs->move(0, mark); }), err::BadBookmark);
        EXPECT_EQ(errorOf([&] { rs->find(QStringLiteral("ID > 0"), 0, adSearchForward, mark); }),
                  err::BadBookmark);
        EXPECT_EQ(errorOf([&] { rs->compareBookmarks(mark, good); }), err::BadBookmark);
        EXPECT_EQ(errorOf([&] { rs->compareBookmarks(good, mark); }), err::BadBookmark);
        EXPECT_EQ(errorOf([&] { rs->setFilter(QVariantList{mark}); }), err::BadBookmark);
        EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 101) << "nothing moved";
        EXPECT_EQ(rs->recordCount(), 5) << "no filter set";
    }
    // a whole number as start is a BookmarkEnum, and one out of the enum's range is refused
    EXPECT_EQ(errorOf([&] { rs->move(0, QVariant(qlonglong(4294967297LL))); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs->move(0, QVariant(qlonglong(-4294967296LL))); }), err::InvalidArgument);
    EXPECT_EQ(rs->compareBookmarks(good, good), adCompareEqual);
}

TEST(View, MoveAndFindByCountsAtTheEndsOfTheirRangeReachEofOrBof)
{
    auto conn = adotest::openFixture(QStringLiteral("bigcounts"));
    auto rs = openTable(conn, QStringLiteral("UHaltung"));
    struct Case {
        const char* what;
        const char* sort;
        std::function<void(Recordset&)> act;
        int id; // the row reached; 0 EOF, -1 BOF
    };
    // the rows with AnlagenTyp 1: 100, 101, 103, 104 (natural), 104, 103, 101, 100 (Name DESC)
    const QString typ1 = QStringLiteral("AnlagenTyp = 1");
    const QList<Case> cases = {
        {"move INT_MAX", "", [](Recordset& r) { r.move(INT_MAX); }, 0},
        {"move INT_MIN", "", [](Recordset& r) { r.move(INT_MIN); }, -1},
        {"move INT_MAX from a bookmark", "", [](Recordset& r) { r.move(INT_MAX, r.bookmark()); }, 0},
        {"move INT_MIN from a bookmark", "", [](Recordset& r) { r.move(INT_MIN, r.bookmark()); }, -1},
        {"move INT_MAX from the last row", "",
         [](Recordset& r) { r.move(INT_MAX, QVariant(int(adBookmarkLast))); }, 0},
        {"find skipping INT_MAX", "", [&](Recordset& r) { r.find(typ1, INT_MAX); }, 0},
        {"find skipping INT_MAX backward", "", [&](Recordset& r) { r.find(typ1, INT_MAX, adSearchBackward); },
         -1},
        {"find skipping INT_MIN forward starts at the first row", "",
         [&](Recordset& r) { r.find(typ1, INT_MIN); }, 100},
        {"find skipping INT_MIN backward starts at the last row", "",
         [&](Recordset& r) { r.find(typ1, INT_MIN, adSearchBackward); }, 104},
        {"find skipping INT_MAX from a bookmark", "",
         [&](Recordset& r) { r.find(typ1, INT_MAX, adSearchForward, r.bookmark()); }, 0},
        {"sorted: find skipping INT_MAX", "Name DESC", [&](Recordset& r) { r.find(typ1, INT_MAX); }, 0},
        {"sorted: find skipping INT_MIN backward", "Name DESC",
         [&](Recordset& r) { r.find(typ1, INT_MIN, adSearchBackward); }, 100},
        {"sorted: move INT_MAX", "Name DESC", [](Recordset& r) { r.move(INT_MAX); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rs->setSort(QString::fromLatin1(c.sort));
        rs->moveFirst();
        rs->moveNext(); // the second row
        c.act(*rs);
        if (c.id == 0) {
            EXPECT_TRUE(rs->eof());
        } else if (c.id < 0) {
            EXPECT_TRUE(rs->bof());
        } else {
            ASSERT_FALSE(rs->eof() || rs->bof());
            EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), c.id);
        }
        EXPECT_EQ(viewFault(*rs).toStdString(), "");
    }
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(INT_MAX); }), err::InvalidArgument);
    EXPECT_EQ(errorOf([&] { rs->setAbsolutePosition(INT_MIN); }), err::InvalidArgument);
}

// ---- Walks that delete the rows they pass ------------------------------------------------------------

// A walk that deletes the rows it passes, as a check deletes the faulty sections of a survey, under a
// filtered view with an index on the column every row shares: the view's list of rows and the
// index's list of the value move a few entries a row deleted, instead of the rows behind each one
// (which made such a walk take time by the square of its rows). A walk that deletes every other row
// leaves the rest, in order.
TEST(View, AWalkThatDeletesTheRowsItPassesMovesFewEntries)
{
    constexpr int kRows = 5000;
    struct Case {
        const char* what;
        bool backward;
        bool everyOther;
    };
    int n = 0;
    for (const Case c : {Case{"forward", false, false}, Case{"backward", true, false},
                         Case{"every other row, forward", false, true}}) {
        SCOPED_TRACE(c.what);
        // the rows written by the engine itself, before the connection opens
        const QString path = adotest::makeDatabase(QStringLiteral("walkdelete%1").arg(n++));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        const QByteArray rows =
            QStringLiteral("PRAGMA foreign_keys = ON; DELETE FROM UHaltung WHERE UntersuchungID = 30; "
                           "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) WITH "
                           "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                           "SELECT 1000 + i, 30, 'W' || i, 1 FROM n")
                .arg(kRows)
                .toUtf8();
        ASSERT_EQ(sqlite3_exec(db, rows.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        auto conn = Connection::create();
        conn->open(path);
        auto rs = openTable(conn, QStringLiteral("UHaltung"));
        rs->setFilter(QStringLiteral("UntersuchungID = 30"));
        ASSERT_EQ(rs->recordCount(), kRows) << "the survey holds the new rows alone";
        const ado::detail::RecordsetImpl& d = ado::detail::implOf(*rs);
        const int col = rs->fields().indexOf(QStringLiteral("UntersuchungID"));
        ASSERT_TRUE(d.store->hasIndex(col)) << "the filter looks its rows up by the index";
        QList<int> kept;
        int deleted = 0;
        c.backward ? rs->moveLast() : rs->moveFirst();
        for (int k = 0; !(c.backward ? rs->bof() : rs->eof()); ++k) {
            if (c.everyOther && k % 2 == 1) {
                kept << rs->value(QStringLiteral("ID")).toInt();
            } else {
                rs->deleteRecord();
                ++deleted;
            }
            c.backward ? rs->movePrevious() : rs->moveNext();
        }
        EXPECT_EQ(deleted, c.everyOther ? kRows / 2 : kRows);
        EXPECT_EQ(viewFault(*rs).toStdString(), "");
        EXPECT_EQ(column(*rs), kept);
        if (!c.everyOther) {
            EXPECT_LE(d.view.entriesMoved(), size_t(2 * kRows));
            EXPECT_LE(d.store->index(col).entriesMoved(), size_t(2 * kRows));
        }
        rs->close();
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("UHaltung"), QStringLiteral("UntersuchungID = 30")),
                  kept.size());
    }
}
