// Values the caller has written to the table by statements of its own, taken into the rows held
// (Recordset::takeWritten): the rows held then show what a Requery reads, for the recordset and its
// clones, without a write of their own, without events and without the current row, a pending edit,
// the filter or the sort moving; rows not held are passed over, and a value the column cannot take
// changes no row.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ado;

namespace {

double bookmarkOfId(Recordset& rs, int id)
{
    const RecordsetPtr search = rs.clone(adLockReadOnly);
    search->find(QStringLiteral("ID = %1").arg(id));
    EXPECT_FALSE(search->eof()) << id;
    return search->bookmark().toDouble();
}

} // namespace

TEST(TakeWritten, TheRowsHeldShowWhatARequeryReadsWithoutAWriteOrAnEvent)
{
    auto conn = adotest::openFixture(QStringLiteral("takewritten"));
    auto rs = adotest::openTable(conn, QStringLiteral("Inspektion"));
    const RecordsetPtr clone = rs->clone();
    rs->setFilter(QStringLiteral("ZustandID = 1000"));
    rs->setSort(QStringLiteral("Stationierung DESC"));
    rs->moveFirst();
    const QVariant current = rs->bookmark();
    rs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("in Arbeit")); // an edit left pending
    int events = 0;
    QObject context;
    rs->onWillChangeRecord(&context, [&](EventReasonEnum, int, EventStatusEnum&, Recordset*) { ++events; });
    rs->onWillMove(&context, [&](EventReasonEnum, EventStatusEnum&, Recordset*) { ++events; });

    conn->execute(QStringLiteral("UPDATE Inspektion SET DatensatzOK = -1 WHERE ID IN (5002, 5004)"));
    conn->execute(QStringLiteral("UPDATE Inspektion SET DatensatzOK = 0 WHERE ID = 5001"));
    const int ok = rs->fields().indexOf(QStringLiteral("DatensatzOK"));
    rs->takeWritten(ok, QVariant(true), {bookmarkOfId(*rs, 5002), bookmarkOfId(*rs, 5004)});
    rs->takeWritten(ok, QVariant(0), {bookmarkOfId(*rs, 5001), 9999.0, 0.5}); // (no such rows)

    EXPECT_EQ(events, 0);
    EXPECT_EQ(rs->bookmark(), current) << "the current row stays";
    EXPECT_EQ(rs->editMode(), adEditInProgress) << "the pending edit stays";
    EXPECT_EQ(rs->value(QStringLiteral("Bemerkung")).toString(), QStringLiteral("in Arbeit"));
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("ZustandID = 1000"));
    EXPECT_EQ(rs->sort(), QStringLiteral("Stationierung DESC"));
    EXPECT_EQ(
        adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("Bemerkung = 'in Arbeit'")), 0)
        << "nothing of the recordset's own is written";
    rs->cancelUpdate();

    clone->setSort(QStringLiteral("ID"));
    const QStringList held = adotest::allRows(*clone);
    auto fresh = adotest::openTable(conn, QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"));
    EXPECT_EQ(held, adotest::allRows(*fresh)) << "the rows held, as the clone shares them";
    // a later save of such a row locates it by the value taken in
    rs->setFilter(QVariant(0));
    rs->find(QStringLiteral("ID = 5002"));
    rs->setValue(QStringLiteral("Schadensklasse"), 4);
    rs->update();
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 5002 AND Schadensklasse = 4 AND DatensatzOK = -1")),
              1);
}

TEST(TakeWritten, AValueTheColumnCannotTakeOrAFieldNotThereChangesNoRow)
{
    auto conn = adotest::openFixture(QStringLiteral("takewritten-refused"));
    auto rs = adotest::openTable(conn, QStringLiteral("Inspektion"));
    const QStringList before = adotest::allRows(*rs);
    const std::vector<double> rows{bookmarkOfId(*rs, 5001), bookmarkOfId(*rs, 5002)};
    EXPECT_EQ(adotest::errorOf([&] {
                  rs->takeWritten(rs->fields().indexOf(QStringLiteral("Schadensklasse")),
                                  QStringLiteral("keine Zahl"), rows);
              }),
              err::ErrorsOccurred);
    EXPECT_EQ(adotest::errorOf([&] { rs->takeWritten(rs->fields().count(), QVariant(1), rows); }),
              err::ItemNotFound);
    EXPECT_EQ(adotest::allRows(*rs), before);
}
