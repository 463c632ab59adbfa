// Changing many rows at once (Recordset::updateRows): the same table rows and rows held as
// setBookmark, setValue and update per row give, without moving the current row or raising events
// while nobody listens, with the events of each row when someone does; a batch with a failing row
// writes none of its rows.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>

using namespace ado;

using adotest::errorOf;
using adotest::openTable;

namespace {

QVariant bookmarkOf(Recordset& rs, int id)
{
    rs.moveFirst();
    rs.find(QStringLiteral("ID = %1").arg(id));
    EXPECT_FALSE(rs.eof()) << id;
    return rs.bookmark();
}

// The changes the tests write: by ID, the fields by name and their values (texts and numbers that
// the columns convert, Null, a row changed twice, a row whose values stay).
struct Change {
    int id;
    std::vector<std::pair<QString, QVariant>> values;
};

std::vector<Change> changes()
{
    const QString klasse = QStringLiteral("Schadensklasse");
    const QString bemerkung = QStringLiteral("Bemerkung");
    const QString menge = QStringLiteral("NumZusatz1");
    return {
        {5001, {{klasse, 3}, {menge, 2.5}, {bemerkung, QStringLiteral("neu")}}},
        {5002, {{klasse, QVariant()}, {bemerkung, QVariant()}}},
        {5003, {{klasse, QStringLiteral("4")}, {menge, QStringLiteral("1,5")}}},
        {5005, {{klasse, 1}}},
        {5002, {{menge, 7}, {menge, 8}}},
        {5006, {}},
    };
}

std::vector<Recordset::RowChange> rowChanges(Recordset& rs, const std::vector<Change>& list)
{
    std::vector<Recordset::RowChange> rows;
    for (const Change& c : list) {
        Recordset::RowChange& r = rows.emplace_back();
        r.bookmark = bookmarkOf(rs, c.id);
        for (const auto& [name, value] : c.values)
            r.values.emplace_back(rs.fields().indexOf(name), value);
    }
    return rows;
}

QStringList tableRows(const ConnectionPtr& conn)
{
    auto table = openTable(conn, QStringLiteral("SELECT * FROM Inspektion ORDER BY ID"));
    return adotest::allRows(*table);
}

} // namespace

TEST(UpdateRows, GiveWhatSetValueAndUpdatePerRowGive)
{
    auto one = adotest::openFixture(QStringLiteral("updaterows-one"));
    auto many = adotest::openFixture(QStringLiteral("updaterows-many"));
    auto rsOne = openTable(one, QStringLiteral("Inspektion"));
    for (const Change& c : changes()) {
        rsOne->setBookmark(bookmarkOf(*rsOne, c.id));
        for (const auto& [name, value] : c.values)
            rsOne->setValue(name, value);
        rsOne->update();
    }

    auto shared = openTable(many, QStringLiteral("Inspektion"));
    RecordsetPtr rsMany = shared->clone();
    const std::vector<Recordset::RowChange> rows = rowChanges(*rsMany, changes());
    rsMany->moveFirst();
    rsMany->moveNext();
    const QVariant current = rsMany->bookmark();
    rsMany->updateRows(rows);

    EXPECT_EQ(rsMany->bookmark(), current) << "the current row stays";
    EXPECT_EQ(rsMany->editMode(), adEditNone);
    EXPECT_EQ(tableRows(many), tableRows(one)) << "the table rows";
    EXPECT_EQ(adotest::allRows(*rsMany), adotest::allRows(*rsOne)) << "the rows held";
    EXPECT_EQ(adotest::allRows(*shared), adotest::allRows(*rsOne)) << "the rows the recordset shares";
    // the rows are located by their new values the next time
    rsMany->setBookmark(rows[0].bookmark);
    rsMany->setValue(QStringLiteral("Schadensklasse"), 5);
    rsMany->update();
    EXPECT_EQ(adotest::countRows(many, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 5001 AND Schadensklasse = 5 AND NumZusatz1 = 2.5")),
              1);
}

TEST(UpdateRows, RaiseTheEventsOfEachRowWhenSomeoneListens)
{
    auto conn = adotest::openFixture(QStringLiteral("updaterows-events"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    const std::vector<Recordset::RowChange> rows = rowChanges(*rs, changes());
    int willChange = 0, changeComplete = 0, fieldComplete = 0;
    QObject context;
    rs->onWillChangeRecord(&context, [&](EventReasonEnum reason, int, EventStatusEnum&, Recordset*) {
        willChange += reason == adRsnUpdate ? 1 : 0;
    });
    rs->onRecordChangeComplete(&context,
                               [&](EventReasonEnum reason, int, const Error*, EventStatusEnum&, Recordset*) {
                                   changeComplete += reason == adRsnUpdate ? 1 : 0;
                               });
    rs->onFieldChangeComplete(
        &context, [&](const FieldList&, const Error*, EventStatusEnum&, Recordset*) { ++fieldComplete; });
    rs->updateRows(rows);
    EXPECT_EQ(willChange, 5) << "every row with a change is saved";
    EXPECT_EQ(changeComplete, 5);
    EXPECT_EQ(fieldComplete, 10) << "every value set";
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 5006) << "the last row is current";
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                 QStringLiteral("ID = 5002 AND NumZusatz1 = 8 AND Schadensklasse IS NULL")),
              1);
}

// Every row but the one with the given ID.
QStringList without(QStringList rows, int id)
{
    rows.removeIf([id](const QString& r) { return r.startsWith(QString::number(id) + QLatin1Char('|')); });
    return rows;
}

// A pending edit is saved before the rows, on its own. A bad value, field or bookmark, or a value the
// database refuses, in the third of four rows fails the whole batch: the error is raised once, no
// edit is left pending, and the rows are as before in the table, in the recordset and in a clone
// holding the same rows, whether a handler listens to the recordset's events or not, and inside
// a transaction the caller holds open as outside of one.
TEST(UpdateRows, ThatFailPartWayWriteNoneOfTheRows)
{
    struct Case {
        const char* name;
        int column; // -1: the bookmark of the third row is bad
        QVariant value;
        int32_t error; // 0: the database's own
    };
    const Case cases[] = {
        {"value", 0, QStringLiteral("keine Zahl"), err::ErrorsOccurred},
        {"field", 99, 1, err::ItemNotFound},
        {"bookmark", -1, 1, err::BadBookmark},
        {"database", 1, 424242, 0}, // ZustandID: no such run
    };
    for (const Case& c : cases) {
        for (const bool listened : {false, true}) {
            for (const bool transaction : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (listened ? ", listened" : "") +
                             (transaction ? ", in a transaction" : ""));
                auto conn = adotest::openFixture(QStringLiteral("updaterows-fail-%1-%2-%3")
                                                     .arg(QLatin1String(c.name))
                                                     .arg(int(listened))
                                                     .arg(int(transaction)));
                auto rs = openTable(conn, QStringLiteral("Inspektion"));
                RecordsetPtr holder = rs->clone();
                const int klasse = rs->fields().indexOf(QStringLiteral("Schadensklasse"));
                const int zustand = rs->fields().indexOf(QStringLiteral("ZustandID"));
                std::vector<Recordset::RowChange> rows =
                    rowChanges(*rs, {{5001, {}}, {5003, {}}, {5004, {}}, {5005, {}}});
                for (Recordset::RowChange& r : rows)
                    r.values.emplace_back(klasse, 4);
                if (c.column < 0)
                    rows[2].bookmark = 99999.0;
                else
                    rows[2].values.emplace_back(c.column == 0   ? klasse
                                                : c.column == 1 ? zustand
                                                                : c.column,
                                                c.value);
                const QStringList tableBefore = without(tableRows(conn), 5006);
                const QStringList heldBefore = without(adotest::allRows(*holder), 5006);
                int failures = 0;
                QObject context;
                if (listened)
                    rs->onRecordChangeComplete(&context,
                                               [&](EventReasonEnum, int, const Error* e, EventStatusEnum&,
                                                   Recordset*) { failures += e ? 1 : 0; });
                if (transaction)
                    conn->beginTrans();
                rs->setBookmark(bookmarkOf(*rs, 5006));
                rs->setValue(QStringLiteral("Bemerkung"), QStringLiteral("offen"));

                const int error = errorOf([&] { rs->updateRows(rows); });
                if (c.error)
                    EXPECT_EQ(error, c.error);
                else
                    EXPECT_NE(error, 0);
                EXPECT_LE(failures, 1) << "the failing row was reported once";
                EXPECT_EQ(rs->editMode(), adEditNone) << "no edit is left pending";
                EXPECT_EQ(errorOf([&] { rs->moveNext(); }), 0) << "the next move raises nothing";
                EXPECT_EQ(conn->inTransaction(), transaction);
                if (transaction)
                    conn->commitTrans();
                EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"),
                                             QStringLiteral("ID = 5006 AND Bemerkung = 'offen'")),
                          1)
                    << "the pending edit was saved first";
                EXPECT_EQ(without(tableRows(conn), 5006), tableBefore) << "the table rows";
                EXPECT_EQ(without(adotest::allRows(*rs), 5006), heldBefore) << "the rows held";
                EXPECT_EQ(without(adotest::allRows(*holder), 5006), heldBefore) << "the rows of the clone";
                // the rows are located by the values they hold
                rs->setBookmark(rows[1].bookmark);
                rs->setValue(klasse, 2);
                EXPECT_EQ(errorOf([&] { rs->update(); }), 0);
            }
        }
    }
}

// A batch inside a transaction the caller holds open leaves it open: committed with it, taken back
// with it.
TEST(UpdateRows, InsideATransactionGoWithIt)
{
    auto conn = adotest::openFixture(QStringLiteral("updaterows-transaction"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    const int klasse = rs->fields().indexOf(QStringLiteral("Schadensklasse"));
    const auto batch = [&](int value) {
        std::vector<Recordset::RowChange> rows = rowChanges(*rs, {{5001, {}}, {5004, {}}});
        for (Recordset::RowChange& r : rows)
            r.values.emplace_back(klasse, value);
        conn->beginTrans();
        rs->updateRows(rows);
        EXPECT_TRUE(conn->inTransaction());
    };
    const auto written = [&](int value) {
        return adotest::countRows(conn, QStringLiteral("Inspektion"),
                                  QStringLiteral("ID IN (5001, 5004) AND Schadensklasse = %1").arg(value));
    };
    batch(4);
    conn->commitTrans();
    EXPECT_EQ(written(4), 2);
    batch(5);
    EXPECT_EQ(written(5), 2);
    conn->rollbackTrans();
    EXPECT_EQ(written(4), 2);
}

TEST(UpdateRows, OfAReadOnlyRecordsetAreRefused)
{
    auto conn = adotest::openFixture(QStringLiteral("updaterows-readonly"));
    auto rs = openTable(conn, QStringLiteral("Inspektion"));
    RecordsetPtr ro = rs->clone(adLockReadOnly);
    std::vector<Recordset::RowChange> rows =
        rowChanges(*ro, {{5001, {{QStringLiteral("Schadensklasse"), 2}}}});
    EXPECT_EQ(errorOf([&] { ro->updateRows(rows); }), err::FeatureNotAvailable);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Inspektion"), QStringLiteral("Schadensklasse = 2")),
              1);
}
