// Rows that a statement of the caller deleted leave an open recordset through forgetDeleted: the
// recordset then holds what a Requery reads, without reading a row, its clones and its indexes let
// go of them too, and it ends where a Requery ends (the first row, filter and sort kept, the move
// events of a Requery); it is refused while an edit is pending, and a recordset whose rows are
// still to be read reads them as the database holds them.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

using ado::RecordsetPtr;
using adotest::errorOf;

// A table of runs (ID, the parent P, a text T), rows 1 to 9 with the parents 1, 2 and 3 in turn.
ado::ConnectionPtr runsTable(const QString& name)
{
    auto conn = adotest::openFixture(name);
    EXPECT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE R (ID INTEGER PRIMARY KEY, P INTEGER, T VARCHAR(10));"
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 9) "
                           "INSERT INTO R SELECT i, (i - 1) % 3 + 1, 'r' || i FROM n",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    return conn;
}

// The rows a statement reads, as the recordset's own rows are compared.
int rowsRead(sqlite3* db, const std::function<void()>& step)
{
    int rows = 0;
    sqlite3_trace_v2(
        db, SQLITE_TRACE_ROW,
        [](unsigned, void* context, void*, void*) {
            ++*static_cast<int*>(context);
            return 0;
        },
        &rows);
    step();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    return rows;
}

TEST(ForgetDeleted, TheRecordsetHoldsWhatARequeryReadsWithoutReadingARow)
{
    auto conn = runsTable(QStringLiteral("forget"));
    const QString source = QStringLiteral("SELECT R.* FROM R ORDER BY P, ID");
    const RecordsetPtr rs = adotest::openTable(conn, source);
    const RecordsetPtr clone = rs->clone();
    rs->setSort(QStringLiteral("T DESC"));
    rs->setFilter(QStringLiteral("ID > 1"));
    rs->moveLast();
    QStringList events;
    rs->onWillMove(nullptr, [&](ado::EventReasonEnum reason, ado::EventStatusEnum&, ado::Recordset*) {
        events << QStringLiteral("WillMove %1").arg(int(reason));
    });
    rs->onMoveComplete(
        nullptr, [&](ado::EventReasonEnum reason, const ado::Error*, ado::EventStatusEnum&, ado::Recordset*) {
            events << QStringLiteral("MoveComplete %1").arg(int(reason));
        });
    // (the index of the parent column, which the find of the criterion builds when first used)
    rs->find(QStringLiteral("P = 2"), 0, ado::adSearchForward, QVariant(int(ado::adBookmarkFirst)));
    events.clear();

    conn->execute(QStringLiteral("DELETE FROM R WHERE P = 2"));
    const int read = rowsRead(conn->handle(), [&] { rs->forgetDeleted(QStringLiteral("P=2")); });
    EXPECT_EQ(read, 0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("WillMove %1").arg(int(ado::adRsnRequery)),
                                   QStringLiteral("MoveComplete %1").arg(int(ado::adRsnRequery))}));
    // Where a Requery leaves it: on the first row of the filter, in the order of the sort.
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("ID > 1"));
    EXPECT_EQ(rs->sort(), QStringLiteral("T DESC"));
    EXPECT_EQ(rs->absolutePosition(), 1);
    EXPECT_EQ(adotest::column(*rs), (QList<int>{9, 7, 6, 4, 3}));
    rs->setFilter(0);
    rs->setSort(QString());
    const RecordsetPtr fresh = adotest::openTable(conn, source);
    EXPECT_EQ(adotest::allRows(*rs), adotest::allRows(*fresh));
    EXPECT_EQ(adotest::allRows(*clone), adotest::allRows(*fresh));
    // The index lets go of them: a find of a row gone finds none, a filter on the parent shows none.
    rs->find(QStringLiteral("P = 2"), 0, ado::adSearchForward, QVariant(int(ado::adBookmarkFirst)));
    EXPECT_TRUE(rs->eof());
    rs->setFilter(QStringLiteral("P = 2"));
    EXPECT_EQ(rs->recordCount(), 0);
    // The rows that stay are written as before.
    rs->setFilter(QStringLiteral("ID = 4"));
    rs->setValue(QStringLiteral("T"), QStringLiteral("neu"));
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("R"), QStringLiteral("T = 'neu'")), 1);
}

TEST(ForgetDeleted, AFieldsValueLetsGoOfTheRowsOfItsCriterion)
{
    auto conn = runsTable(QStringLiteral("forgetvalue"));
    const RecordsetPtr byText = adotest::openTable(conn, QStringLiteral("R"));
    const RecordsetPtr byValue = adotest::openTable(conn, QStringLiteral("R"));
    conn->execute(QStringLiteral("DELETE FROM R WHERE P = 2"));
    byText->forgetDeleted(QStringLiteral("P = 2"));
    const int read = rowsRead(conn->handle(), [&] { byValue->forgetDeleted(QStringLiteral("p"), 2); });
    EXPECT_EQ(read, 0);
    EXPECT_EQ(adotest::allRows(*byValue), adotest::allRows(*byText));
    EXPECT_NE(errorOf([&] { byValue->forgetDeleted(QStringLiteral("Fehlt"), 1); }), 0);
    EXPECT_EQ(adotest::allRows(*byValue), adotest::allRows(*byText));
}

TEST(ForgetDeleted, IsRefusedWhileAnEditIsPending)
{
    auto conn = runsTable(QStringLiteral("forgetedit"));
    const RecordsetPtr rs = adotest::openTable(conn, QStringLiteral("R"));
    rs->setValue(QStringLiteral("T"), QStringLiteral("x"));
    EXPECT_EQ(errorOf([&] { rs->forgetDeleted(QStringLiteral("P = 1")); }), ado::err::IllegalOperation);
    EXPECT_EQ(rs->recordCount(), 9);
    rs->cancelUpdate();
    // A criterion the layer cannot read is refused as Filter refuses it, and nothing leaves.
    EXPECT_NE(errorOf([&] { rs->forgetDeleted(QStringLiteral("Fehlt = 1")); }), 0);
    EXPECT_EQ(rs->recordCount(), 9);
}

TEST(ForgetDeleted, RowsStillToBeReadAreReadAsTheDatabaseHoldsThem)
{
    auto conn = runsTable(QStringLiteral("forgetpending"));
    const RecordsetPtr rs = ado::Recordset::create();
    rs->setLoadOnFirstUse(true);
    rs->setLoadCurrentRows(true);
    rs->open(QStringLiteral("SELECT R.* FROM R ORDER BY ID"), conn);
    conn->execute(QStringLiteral("DELETE FROM R WHERE P = 3"));
    rs->forgetDeleted(QStringLiteral("P = 3"));
    EXPECT_EQ(adotest::column(*rs), (QList<int>{1, 2, 4, 5, 7, 8}));
}

} // namespace
