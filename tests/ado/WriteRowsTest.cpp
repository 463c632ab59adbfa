// Rows written through writeRows: into the table only while the rows of a recordset that reads
// them when first needed are still to be read (nothing is held, no event is raised, and the rows
// read then are those of the table, the new ones with them, as addRows would have given them), and
// taken in as addRows takes them by a recordset that holds its rows.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

namespace {

using ado::RecordsetPtr;

ado::ConnectionPtr logTable(const QString& name)
{
    auto conn = adotest::openFixture(name);
    EXPECT_EQ(sqlite3_exec(conn->handle(),
                           "CREATE TABLE L (ID INTEGER PRIMARY KEY AUTOINCREMENT, T VARCHAR(5), N INTEGER, "
                           "D DATETIME);"
                           "INSERT INTO L (T, N) VALUES ('alt', 1)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    conn->schemaChanged();
    return conn;
}

RecordsetPtr lazyLog(const ado::ConnectionPtr& conn)
{
    const RecordsetPtr rs = ado::Recordset::create();
    rs->setLoadOnFirstUse(true);
    rs->setLoadCurrentRows(true);
    rs->open(QStringLiteral("SELECT L.* FROM L ORDER BY ID"), conn);
    return rs;
}

// Two rows as a log writes them: a text, a number given as text, a date.
std::vector<QVariantList> twoRows()
{
    return {{QStringLiteral("eins"), QStringLiteral("2"), QDateTime(QDate(2024, 5, 1), QTime(10, 11, 12, 345))},
            {QStringLiteral("zwei"), 3, QVariant()}};
}

TEST(WriteRows, RowsStillToBeReadGoToTheTableOnlyAndAreReadAsAddRowsGivesThem)
{
    auto conn = logTable(QStringLiteral("writerows"));
    const std::vector<int> columns = {1, 2, 3};
    // What addRows gives, in a table of its own.
    auto other = logTable(QStringLiteral("writerowsadd"));
    const RecordsetPtr added = adotest::openTable(other, QStringLiteral("SELECT L.* FROM L ORDER BY ID"));
    added->addRows(columns, twoRows());

    const RecordsetPtr rs = lazyLog(conn);
    int events = 0;
    rs->onMoveComplete(nullptr, [&](ado::EventReasonEnum, const ado::Error*, ado::EventStatusEnum&,
                                    ado::Recordset*) { ++events; });
    rs->writeRows(columns, twoRows());
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_EQ(events, 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("L")), 3);
    EXPECT_EQ(adotest::allRows(*rs), adotest::allRows(*added));
    // A value the column cannot take is refused as addRows refuses it, and nothing is written.
    const RecordsetPtr again = lazyLog(conn);
    EXPECT_NE(adotest::errorOf([&] { again->writeRows({1}, {{QStringLiteral("zu lang")}}); }), 0);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("L")), 3);
}

TEST(WriteRows, RowsReadInPartAreReadAgainWithTheNewOnes)
{
    auto conn = logTable(QStringLiteral("writerowspart"));
    conn->execute(QStringLiteral("INSERT INTO L (T, N) VALUES ('alt2', 2)"));
    const RecordsetPtr rs = lazyLog(conn);
    ASSERT_FALSE(rs->loadRows(1)); // one of the two rows read
    rs->writeRows({1, 2}, {{QStringLiteral("neu"), 9}});
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_EQ(adotest::column(*rs, QStringLiteral("N")), (QList<int>{1, 2, 9}));
}

TEST(WriteRows, ARecordsetThatHoldsItsRowsTakesThemInAsAddRows)
{
    auto conn = logTable(QStringLiteral("writerowsheld"));
    const RecordsetPtr rs = lazyLog(conn);
    rs->loadRows();
    rs->writeRows({1, 2, 3}, twoRows());
    EXPECT_FALSE(rs->rowsPending());
    EXPECT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value(QStringLiteral("T")).toString(), QStringLiteral("zwei")); // the last row added
}

// A recordset that holds the rows of its open and takes the rows written by others when first
// needed (appendWrittenWhenNeeded): the rows go to the table only and join those with the others,
// after the rows held, whose bookmarks and current row stay; a change of the table meanwhile does
// not read them first. Once one of them is read, the rows are taken in as addRows takes them.
TEST(WriteRows, RowsWrittenByOthersStillToBeReadTakeTheRowsWrittenWithThem)
{
    auto conn = logTable(QStringLiteral("writerowswritten"));
    conn->execute(QStringLiteral("INSERT INTO L (T, N) VALUES ('alt2', 2)"));
    const std::vector<int> columns = {1, 2, 3};
    auto other = logTable(QStringLiteral("writerowswrittenadd"));
    other->execute(QStringLiteral("INSERT INTO L (T, N) VALUES ('alt2', 2)"));
    const RecordsetPtr added = adotest::openTable(other, QStringLiteral("SELECT L.* FROM L ORDER BY ID"));
    added->addRows(columns, twoRows());
    added->addRows({1, 2}, {{QStringLiteral("drei"), 4}});

    const RecordsetPtr rs = lazyLog(conn);
    rs->loadRows();
    rs->moveLast();
    const QVariant mark = rs->bookmark();
    rs->appendWrittenWhenNeeded(QStringLiteral("SELECT L.* FROM L WHERE ID > ? ORDER BY ID"), {2});
    rs->writeRows(columns, twoRows());
    conn->execute(QStringLiteral("UPDATE L SET N = 7 WHERE ID = 1"));
    rs->writeRows({1, 2}, {{QStringLiteral("drei"), 4}});
    EXPECT_TRUE(rs->rowsPending());
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("L")), 5);
    EXPECT_EQ(rs->value(QStringLiteral("T")).toString(), QStringLiteral("alt2")); // where it stood
    EXPECT_FALSE(rs->rowsPending());
    EXPECT_EQ(rs->bookmark(), mark);
    // (the change of a row held before is not seen without a Requery, as for any row held)
    conn->execute(QStringLiteral("UPDATE L SET N = 1 WHERE ID = 1"));
    EXPECT_EQ(adotest::allRows(*rs), adotest::allRows(*added));

    // Read in part, they are taken in first.
    auto second = logTable(QStringLiteral("writerowsbegun"));
    const RecordsetPtr begun = lazyLog(second);
    begun->loadRows();
    second->execute(QStringLiteral("INSERT INTO L (T, N) VALUES ('x', 8)"));
    second->execute(QStringLiteral("INSERT INTO L (T, N) VALUES ('y', 9)"));
    begun->appendWrittenWhenNeeded(QStringLiteral("SELECT L.* FROM L WHERE ID > ? ORDER BY ID"), {1});
    ASSERT_FALSE(begun->loadRows(1));
    begun->writeRows({1, 2}, {{QStringLiteral("vier"), 5}});
    EXPECT_FALSE(begun->rowsPending());
    EXPECT_EQ(adotest::column(*begun, QStringLiteral("N")), (QList<int>{1, 8, 9, 5}));
}

} // namespace
