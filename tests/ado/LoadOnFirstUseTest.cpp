// Recordsets that read their rows when they are first needed: they show the rows the database held
// at the open, whichever operation comes first, also when the database is changed before that on
// the same connection or on another.
#include "AdoTestSupport.h"

#include "ado/Connection.h"
#include "ado/detail/RecordsetImpl.h"
#include "ado/detail/RowStore.h"
#include "ado/Recordset.h"
#include "ado/RowGroups.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QObject>

using namespace ado;
using adotest::column;
using adotest::errorOf;

namespace {

RecordsetPtr openLater(const ConnectionPtr& conn, const QString& source)
{
    auto rs = Recordset::create();
    rs->setLoadOnFirstUse(true);
    rs->open(source, conn, adOpenStatic, adLockOptimistic);
    return rs;
}

const QString kObservations = QStringLiteral("SELECT * FROM Inspektion ORDER BY ZustandID, Stationierung");

} // namespace

TEST(LoadOnFirstUse, EveryFirstOperationSeesTheRowsOfTheOpen)
{
    // each first operation on its own recordset, after the fields and the shared settings that need
    // no rows
    struct Case {
        const char* what;
        std::function<QString(Recordset&)> first;
        const char* expected;
    };
    const Case cases[] = {
        {"recordCount", [](Recordset& rs) { return QString::number(rs.recordCount()); }, "6"},
        {"value", [](Recordset& rs) { return rs.value(QStringLiteral("ID")).toString(); }, "5001"},
        {"field value", [](Recordset& rs) { return rs.field(QStringLiteral("ID")).value().toString(); },
         "5001"},
        {"original value",
         [](Recordset& rs) { return rs.field(QStringLiteral("ID")).originalValue().toString(); }, "5001"},
        {"eof", [](Recordset& rs) { return QString::number(rs.eof()); }, "0"},
        {"moveLast",
         [](Recordset& rs) {
             rs.moveLast();
             return rs.value(QStringLiteral("ID")).toString();
         },
         "5006"},
        {"filter",
         [](Recordset& rs) {
             rs.setFilter(QStringLiteral("ZustandID = 1001"));
             return QString::number(rs.recordCount());
         },
         "2"},
        {"sort",
         [](Recordset& rs) {
             rs.setSort(QStringLiteral("Stationierung DESC"));
             rs.moveFirst();
             return rs.value(QStringLiteral("ID")).toString();
         },
         "5003"},
        {"find",
         [](Recordset& rs) {
             rs.find(QStringLiteral("ID = 5005"));
             return rs.value(QStringLiteral("KuerzelID")).toString();
         },
         "9"},
        {"clone", [](Recordset& rs) { return QString::number(rs.clone()->recordCount()); }, "6"},
        {"row groups",
         [](Recordset& rs) {
             const RowGroups groups(rs.shared_from_this(), QStringLiteral("ZustandID"));
             return QString::number(groups.of(1000).size());
         },
         "3"},
        {"addNew",
         [](Recordset& rs) {
             rs.addNew();
             rs.setValue(QStringLiteral("ID"), 5100);
             rs.setValue(QStringLiteral("ZustandID"), 1003);
             rs.update();
             return QString::number(rs.recordCount());
         },
         "7"},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto conn = adotest::openFixture(QStringLiteral("later_%1").arg(++n));
        auto rs = openLater(conn, kObservations);
        ASSERT_TRUE(rs->isOpen()) << c.what;
        EXPECT_TRUE(rs->rowsPending()) << c.what;
        // the fields, the settings of a shared recordset and the index option need no rows,
        EXPECT_EQ(rs->fields().count(), 10) << c.what;
        EXPECT_EQ(rs->field(0).name(), QStringLiteral("ID")) << c.what;
        rs->setFilter(QVariant(int(adFilterNone)));
        rs->setSort(QString());
        rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        rs->field(QStringLiteral("ID")).setDynamicProperty(QStringLiteral("Optimize"), true);
        // nor does asking for the filter and the sort, as a saved recordset state does
        EXPECT_EQ(rs->filter().toInt(), int(adFilterNone)) << c.what;
        EXPECT_TRUE(rs->sort().isEmpty()) << c.what;
        EXPECT_TRUE(rs->rowsPending()) << c.what;
        EXPECT_EQ(c.first(*rs), QLatin1String(c.expected)) << c.what;
        EXPECT_FALSE(rs->rowsPending()) << c.what;
    }
}

TEST(LoadOnFirstUse, AChangeOfTheDatabaseReadsThePendingRowsFirst)
{
    auto conn = adotest::openFixture(QStringLiteral("later_change"));
    auto observations = openLater(conn, kObservations);
    auto sections = openLater(conn, QStringLiteral("UHaltung"));
    // a change through the connection, through another recordset, and one inside a transaction that
    // is taken back: the recordsets hold the rows of their open
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ZustandID = 1000"));
    EXPECT_FALSE(observations->rowsPending());
    // (the sections, whose table the delete leaves as it is, are read when first needed)
    EXPECT_TRUE(sections->rowsPending());
    EXPECT_EQ(observations->recordCount(), 6);
    EXPECT_EQ(sections->recordCount(), 5);

    auto later = openLater(conn, kObservations);
    auto writer = adotest::openTable(conn, QStringLiteral("Zustand"));
    writer->find(QStringLiteral("ID = 1002"));
    writer->deleteRecord(); // its observation goes with it
    EXPECT_EQ(later->recordCount(), 3);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion")), 2);

    auto inTransaction = openLater(conn, kObservations);
    conn->beginTrans();
    conn->execute(QStringLiteral("DELETE FROM Inspektion"));
    conn->rollbackTrans();
    EXPECT_EQ(inTransaction->recordCount(), 2);
}

TEST(LoadOnFirstUse, ReadInSlicesClosedBeforeOrFailingLeavesItsOwnState)
{
    auto conn = adotest::openFixture(QStringLiteral("later_slices"));
    auto rs = openLater(conn, kObservations);
    EXPECT_FALSE(rs->loadRows(4));
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_TRUE(rs->loadRows(4));
    EXPECT_FALSE(rs->rowsPending());
    EXPECT_EQ(column(*rs), (QList<int>{5001, 5002, 5003, 5004, 5005, 5006}));
    EXPECT_TRUE(rs->loadRows());

    // closed before its rows were read: nothing is read later, also not by a change
    auto closed = openLater(conn, kObservations);
    closed->close();
    EXPECT_FALSE(closed->rowsPending());
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5006"));
    EXPECT_EQ(errorOf([&] { closed->recordCount(); }), err::ObjectClosed);

    // the connection closed first: the recordset closes with it
    auto pending = openLater(conn, kObservations);
    conn->close();
    EXPECT_FALSE(pending->isOpen());
    EXPECT_FALSE(pending->rowsPending());

    // off unless set: an open reads its rows at once
    auto again = adotest::openFixture(QStringLiteral("later_off"));
    auto eager = Recordset::create();
    EXPECT_FALSE(eager->loadOnFirstUse());
    eager->open(kObservations, again);
    EXPECT_FALSE(eager->rowsPending());
}

TEST(LoadOnFirstUse, AnIndexAskedForBeforeTheRowsAreReadIsBuiltByTheFirstFindThatNeedsIt)
{
    auto conn = adotest::openFixture(QStringLiteral("later_index"));
    const auto indexed = [](const RecordsetPtr& rs) {
        return detail::implOf(*rs).store->hasIndex(rs->fields().indexOf(QStringLiteral("ID")));
    };
    const auto optimize = [](const RecordsetPtr& rs) {
        rs->field(QStringLiteral("ID")).setDynamicProperty(QStringLiteral("Optimize"), true);
    };
    const auto optimized = [](const RecordsetPtr& rs) {
        return rs->field(QStringLiteral("ID")).dynamicProperty(QStringLiteral("Optimize")).toBool();
    };

    // asked for before the rows are read: the field says so, and reading the rows (in slices, as
    // between the events after an open, then the rest) builds no index
    auto later = openLater(conn, kObservations);
    optimize(later);
    EXPECT_TRUE(optimized(later));
    EXPECT_TRUE(later->rowsPending());
    EXPECT_FALSE(later->loadRows(2));
    EXPECT_TRUE(later->loadRows());
    EXPECT_FALSE(later->rowsPending());
    EXPECT_FALSE(indexed(later));
    EXPECT_TRUE(optimized(later));
    // the first find on the field builds it, over every row
    later->find(QStringLiteral("ID = 5005"));
    ASSERT_FALSE(later->eof());
    EXPECT_EQ(later->value(QStringLiteral("ID")).toInt(), 5005);
    EXPECT_TRUE(indexed(later));
    later->moveFirst();
    later->find(QStringLiteral("ID = 5001"));
    EXPECT_EQ(later->value(QStringLiteral("ID")).toInt(), 5001);

    // asked for while the rows are read in slices: a find between the slices builds it, and the
    // rows read after it are found too
    auto sliced = openLater(conn, kObservations);
    EXPECT_FALSE(sliced->loadRows(3));
    optimize(sliced);
    EXPECT_FALSE(indexed(sliced));
    sliced->setFilter(QStringLiteral("ID = 5002"));
    EXPECT_EQ(sliced->recordCount(), 1);
    EXPECT_TRUE(indexed(sliced));
    sliced->setFilter(QStringLiteral("ID = 5006"));
    EXPECT_EQ(sliced->recordCount(), 1);
    EXPECT_EQ(sliced->value(QStringLiteral("ID")).toInt(), 5006);

    // a recordset whose rows are read builds it at once, as before
    auto eager = Recordset::create();
    eager->open(kObservations, conn, adOpenStatic, adLockOptimistic);
    EXPECT_FALSE(optimized(eager));
    optimize(eager);
    EXPECT_TRUE(indexed(eager));
    EXPECT_TRUE(optimized(eager));
}

TEST(LoadOnFirstUse, CurrentRowsAreThoseOfTheFirstUse)
{
    auto conn = adotest::openFixture(QStringLiteral("later_current"));
    const auto openCurrent = [&conn] {
        auto rs = Recordset::create();
        rs->setLoadOnFirstUse(true);
        rs->setLoadCurrentRows(true);
        rs->open(kObservations, conn, adOpenStatic, adLockOptimistic);
        return rs;
    };
    // not read by a change: the first use reads the rows the database holds then
    auto untouched = openCurrent();
    // begun in slices before a change: the rows read go, and all are read again afterwards
    auto begun = openCurrent();
    EXPECT_FALSE(begun->loadRows(2));
    // asked to read again before any was seen: still nothing is read
    auto requeried = openCurrent();
    requeried->requery();
    EXPECT_TRUE(requeried->rowsPending());

    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ZustandID = 1000"));
    conn->execute(QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                                 "VALUES (5100, 1001, 9, 0.5)"));
    for (const RecordsetPtr& rs : {untouched, begun, requeried})
        EXPECT_TRUE(rs->rowsPending());
    const QList<int> now{5004, 5100, 5005, 5006};
    EXPECT_EQ(column(*untouched), now);
    EXPECT_EQ(column(*begun), now);
    EXPECT_EQ(column(*requeried), now);

    // a change inside a transaction that is taken back: the rows of after the rollback
    auto inTransaction = openCurrent();
    EXPECT_FALSE(inTransaction->loadRows(1));
    conn->beginTrans();
    conn->execute(QStringLiteral("DELETE FROM Inspektion"));
    conn->rollbackTrans();
    EXPECT_EQ(column(*inTransaction), now);

    // once read, the rows are those of their reading, as with any recordset
    conn->execute(QStringLiteral("DELETE FROM Inspektion WHERE ID = 5100"));
    EXPECT_EQ(column(*untouched), now);
}

TEST(LoadOnFirstUse, AHandlerGoneNoLongerMakesTheSharedSettingsRead)
{
    // a record class that watched the recordset and is gone (its handler disconnected, or the
    // object its handler lived in deleted): clearing the filter and the sort reads nothing
    auto conn = adotest::openFixture(QStringLiteral("later_gone"));
    auto rs = openLater(conn, kObservations);
    EventConnection watched = rs->onRecordChangeComplete(
        nullptr, [](EventReasonEnum, int, const Error*, EventStatusEnum&, Recordset*) {});
    auto context = std::make_unique<QObject>();
    rs->onMoveComplete(context.get(), [](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) {});
    watched.disconnect();
    context.reset();
    rs->setFilter(QVariant(int(adFilterNone)));
    rs->setSort(QString());
    EXPECT_TRUE(rs->rowsPending());

    // one still watching is told of the change, so the rows are read for it
    int moves = 0;
    rs->onMoveComplete(nullptr,
                       [&moves](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++moves; });
    rs->setFilter(QVariant(int(adFilterNone)));
    EXPECT_FALSE(rs->rowsPending());
    EXPECT_GT(moves, 0);
}

// The rows a pass read for itself let go again, to be read when first needed as the database then
// holds them; never where someone sees them or the recordset is not one of the current rows.
TEST(LoadOnFirstUse, RowsLetGoAreReadAgainWhenFirstNeededUnlessSomeoneSeesThem)
{
    auto conn = adotest::openFixture(QStringLiteral("later_release"));
    const auto openCurrent = [&conn] {
        auto rs = Recordset::create();
        rs->setLoadOnFirstUse(true);
        rs->setLoadCurrentRows(true);
        rs->open(kObservations, conn, adOpenStatic, adLockOptimistic);
        return rs;
    };
    auto rs = openCurrent();
    EXPECT_TRUE(rs->rowsUnread());
    EXPECT_FALSE(rs->releaseRows()); // nothing read, nothing to let go
    EXPECT_EQ(rs->recordCount(), 6);
    EXPECT_FALSE(rs->rowsUnread());
    ASSERT_TRUE(rs->releaseRows());
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_TRUE(rs->rowsUnread());
    conn->execute(QStringLiteral("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) "
                                 "VALUES (5100, 1001, 9, 0.5)"));
    EXPECT_TRUE(rs->rowsPending()); // the change read nothing
    EXPECT_EQ(column(*rs), (QList<int>{5001, 5002, 5003, 5004, 5100, 5005, 5006}));

    // kept where someone sees the rows or where they are not the current rows of the database
    struct Case {
        const char* what;
        std::function<void(Recordset&, std::vector<std::shared_ptr<void>>&)> arrange;
    };
    const Case kept[] = {
        {"a clone", [](Recordset& r, auto& held) { held.push_back(r.clone()); }},
        {"a filter", [](Recordset& r, auto&) { r.setFilter(QStringLiteral("ZustandID = 1001")); }},
        {"a sort", [](Recordset& r, auto&) { r.setSort(QStringLiteral("Stationierung DESC")); }},
        {"a pending edit", [](Recordset& r, auto&) { r.setValue(QStringLiteral("KuerzelID"), 10); }},
        {"a handler",
         [](Recordset& r, auto&) {
             r.onMoveComplete(nullptr, [](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) {});
         }},
    };
    for (const Case& c : kept) {
        SCOPED_TRACE(c.what);
        auto watched = openCurrent();
        std::vector<std::shared_ptr<void>> held;
        EXPECT_GT(watched->recordCount(), 0);
        c.arrange(*watched, held);
        EXPECT_FALSE(watched->releaseRows());
        EXPECT_FALSE(watched->rowsPending());
    }
    auto ofTheOpen = openLater(conn, kObservations); // the rows of its open, not the current ones
    EXPECT_GT(ofTheOpen->recordCount(), 0);
    EXPECT_FALSE(ofTheOpen->releaseRows());
}
