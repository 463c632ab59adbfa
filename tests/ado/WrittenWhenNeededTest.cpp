// Rows that other statements wrote, taken into an open recordset when they are first needed
// (Recordset::appendWrittenWhenNeeded): whatever operation comes first, the recordset then holds
// what appendWritten would have given it at the call, as a fresh open reads the table; a recordset
// whose rows or moves someone sees takes them in at once.
#include "AdoTestSupport.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/RowGroups.h"
#include "ado/Statement.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ado;
using adotest::column;
using adotest::errorOf;

namespace {

// The statement the recordset is opened with. A written row is appended behind the rows held, so
// the result equals a fresh open only if the new rows sort after those of the fixture in this
// order.
const QString kHeldObservations = QStringLiteral("SELECT * FROM Inspektion ORDER BY ZustandID, Stationierung");
// The rows written after the fixture's, in the recordset's order.
const QString kWrittenObservations =
    QStringLiteral("SELECT * FROM Inspektion WHERE ID > ? ORDER BY ZustandID, Stationierung");

// Two observations of run 1003 written by a prepared statement, as an import writes them.
void writeTwoObservations(const ConnectionPtr& conn)
{
    const StatementPtr insert = ado::prepare(
        conn, QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, Bemerkung) "
                             "VALUES (?, ?, ?, ?, ?)"));
    // Run 1003 has no rows in the fixture and sorts last, and 7.5 comes before 60. Appending 5101
    // and then 5102 therefore gives the order a fresh open gives.
    insert->execute({5101, 1003, 2, 7.5, QStringLiteral("neu ä")});
    insert->execute({5102, 1003, 3, 60, QVariant()});
}

} // namespace

// Each case runs one operation on a recordset with rows pending and compares its result as text.
// The loop then checks that this one operation took the rows in and that all rows equal those of a
// fresh open.
TEST(WrittenWhenNeeded, EveryFirstOperationSeesTheRowsWrittenBeforeTheCall)
{
    struct Case {
        const char* what;
        // Gets the connection too, for the cases that change the table behind the recordset.
        std::function<QString(const ConnectionPtr&, Recordset&)> first;
        const char* expected;
    };
    const Case cases[] = {
        // the current row stays where it was
        {"recordCount",
         [](const ConnectionPtr&, Recordset& rs) {
             // The count is asked first and takes the rows in: 6 held and 2 written give 8. The
             // value read after it shows that the current row is still 5005.
             return QStringLiteral("%1 %2").arg(rs.recordCount()).arg(rs.value(QStringLiteral("ID")).toInt());
         },
         "8 5005"},
        {"moveLast",
         [](const ConnectionPtr&, Recordset& rs) {
             rs.moveLast();
             return rs.value(QStringLiteral("ID")).toString();
         },
         "5102"},
        {"filter",
         [](const ConnectionPtr&, Recordset& rs) {
             // Both matches are written rows; a filter over the held rows alone would leave 0.
             rs.setFilter(QStringLiteral("ZustandID = 1003"));
             return QString::number(rs.recordCount());
         },
         "2"},
        {"find",
         [](const ConnectionPtr&, Recordset& rs) {
             rs.find(QStringLiteral("ID = 5101"));
             return rs.value(QStringLiteral("Bemerkung")).toString();
         },
         "neu ä"},
        {"clone", [](const ConnectionPtr&, Recordset& rs) { return QString::number(rs.clone()->recordCount()); },
         "8"},
        {"row groups",
         [](const ConnectionPtr&, Recordset& rs) {
             const RowGroups groups(rs.shared_from_this(), QStringLiteral("ZustandID"));
             return QString::number(groups.of(1003).size());
         },
         "2"},
        {"requery",
         [](const ConnectionPtr&, Recordset& rs) {
             // The open's statement already reads the written rows, so the pending ones must not
             // be added again, which would give 10.
             rs.requery();
             return QString::number(rs.recordCount());
         },
         "8"},
        {"read in slices",
         [](const ConnectionPtr&, Recordset& rs) {
             const bool first = rs.loadRows(1);
             const bool pending = rs.rowsPending();
             // Exactly one of the second and third calls must report the end, so their sum is 1.
             // Which of them does is left open.
             const bool second = rs.loadRows(1);
             return QStringLiteral("%1 %2 %3 %4")
                 .arg(int(first))
                 .arg(int(pending))
                 .arg(int(second) + int(rs.loadRows(1)))
                 .arg(rs.recordCount());
         },
         "0 1 1 8"},
        {"a change of the database",
         [](const ConnectionPtr& conn, Recordset& rs) {
             // The rows must be read before the DELETE runs, or 5101 would be missing and the
             // count 7. The pending state is noted before recordCount, which would itself take the
             // rows in.
             conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5101"));
             const bool pending = rs.rowsPending();
             return QStringLiteral("%1 %2").arg(int(pending)).arg(rs.recordCount());
         },
         "0 8"},
        {"detached",
         [](const ConnectionPtr& conn, Recordset& rs) {
             // Without a connection nothing can be read later, so detaching has to take the rows
             // in; the DELETE after it no longer changes the count.
             rs.setActiveConnection(nullptr);
             conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5102"));
             return QString::number(rs.recordCount());
         },
         "8"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A database of its own for each case, since some cases delete rows.
        auto conn = adotest::openFixture(QStringLiteral("written_%1").arg(++n));
        const RecordsetPtr rs = adotest::openTable(conn, kHeldObservations);
        writeTwoObservations(conn);
        // Read before the case runs, because two cases delete a written row that the recordset
        // must still show.
        const QStringList expected = adotest::allRows(*adotest::openTable(conn, kHeldObservations));
        rs->find(QStringLiteral("ID = 5005"));
        // 5006 is the highest ID held, so ID > 5006 selects just 5101 and 5102.
        rs->appendWrittenWhenNeeded(kWrittenObservations, {5006});
        EXPECT_TRUE(rs->rowsPending());
        EXPECT_EQ(c.first(conn, *rs), QString::fromUtf8(c.expected));
        EXPECT_FALSE(rs->rowsPending());
        // Lifts the filter of the "filter" case, which would hide the other rows from the
        // comparison. It comes after the pending check so that it cannot be what takes the rows
        // in.
        rs->setFilter(0);
        EXPECT_EQ(adotest::allRows(*rs), expected);
    }
}

TEST(WrittenWhenNeeded, ARecordsetSomeoneWatchesTakesTheRowsInAtOnce)
{
    struct Case {
        const char* what;
        // Clone and subscription are handed out by reference so that they outlive the call and
        // still watch when the rows are appended.
        std::function<void(Recordset&, RecordsetPtr&, EventConnection&, int&)> watch;
    };
    const Case cases[] = {
        {"a handler of its moves",
         [](Recordset& rs, RecordsetPtr&, EventConnection& sub, int& moves) {
             // A move counts 1 and any other reason 100, so a total of 1 proves a single event,
             // raised for a move.
             sub = rs.onMoveComplete(nullptr, [&moves](EventReasonEnum reason, const Error*, EventStatusEnum&,
                                                       Recordset*) { moves += reason == adRsnMove ? 1 : 100; });
         }},
        {"a clone", [](Recordset& rs, RecordsetPtr& clone, EventConnection&, int&) { clone = rs.clone(); }},
        {"an edit",
         [](Recordset& rs, RecordsetPtr&, EventConnection&, int&) {
             // No update follows, so the edit is still open when the rows are appended.
             rs.setValue(QStringLiteral("Bemerkung"), QStringLiteral("geändert"));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto conn = adotest::openFixture(QStringLiteral("written_watched_%1").arg(++n));
        const RecordsetPtr rs = adotest::openTable(conn, kHeldObservations);
        RecordsetPtr clone;
        EventConnection sub;
        int moves = 0;
        c.watch(*rs, clone, sub, moves);
        writeTwoObservations(conn);
        rs->appendWrittenWhenNeeded(kWrittenObservations, {5006});
        EXPECT_FALSE(rs->rowsPending());
        // Connected only in the case that registers a handler.
        if (sub.isConnected()) {
            EXPECT_EQ(moves, 1); // as appendWritten raises it
        }
        if (clone) {
            EXPECT_EQ(clone->recordCount(), 8);
        }
        EXPECT_EQ(rs->recordCount(), 8);
    }
    // a statement of other columns is refused at the call, and nothing is taken in
    auto conn = adotest::openFixture(QStringLiteral("written_refused"));
    const RecordsetPtr rs = adotest::openTable(conn, kHeldObservations);
    writeTwoObservations(conn);
    EXPECT_EQ(errorOf([&] { rs->appendWrittenWhenNeeded(QStringLiteral("SELECT ID FROM Inspektion WHERE ID > 5006")); }),
              err::InvalidArgument);
    EXPECT_FALSE(rs->rowsPending());
    // Still the 6 rows held, although the table has 8.
    EXPECT_EQ(rs->recordCount(), 6);
}

TEST(WrittenWhenNeeded, AClosedRecordsetReadsNothingLater)
{
    auto conn = adotest::openFixture(QStringLiteral("written_closed"));
    const RecordsetPtr rs = adotest::openTable(conn, kHeldObservations);
    writeTwoObservations(conn);
    rs->appendWrittenWhenNeeded(kWrittenObservations, {5006});
    rs->close();
    EXPECT_FALSE(rs->rowsPending());
    // A change of the table makes a recordset with pending rows read them; a closed one must stay
    // out of it.
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5101"));
    EXPECT_EQ(errorOf([&] { rs->recordCount(); }), err::ObjectClosed);

    // the connection closed first: the recordset closes with it
    const RecordsetPtr pending = adotest::openTable(conn, kHeldObservations);
    // Opened after the writes, this one already holds 5102 and has it pending once more. That does
    // not matter here, as the pending rows are dropped unread.
    pending->appendWrittenWhenNeeded(kWrittenObservations, {5006});
    EXPECT_TRUE(pending->rowsPending());
    conn->close();
    EXPECT_FALSE(pending->isOpen());
    EXPECT_FALSE(pending->rowsPending());
}
