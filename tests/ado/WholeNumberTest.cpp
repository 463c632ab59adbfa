// Whole numbers beyond the 53 bits of a double, in BIGINT and INTEGER columns: filters, finds,
// sorts and the equality indexes compare them as the 64-bit integers they are, and a value read
// from the file is written back as it was read.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"
#include "ado/RowGroups.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace ado;
using adotest::column;
using adotest::errorOf;

namespace {

// Rows whose numbers differ from each other only beyond 2^53 (9007199254740992): as doubles,
// 9007199254740992 and 9007199254740993 are one number.
const char* const kRows =
    "CREATE TABLE Zahl (ID INTEGER PRIMARY KEY, B BIGINT, I INTEGER, D DOUBLE);"
    "INSERT INTO Zahl VALUES (1, 9223372036854775807, 9007199254740993, 1.5);"
    "INSERT INTO Zahl VALUES (2, 9007199254740992, 9007199254740992, 9007199254740992.0);"
    "INSERT INTO Zahl VALUES (3, 9007199254740993, 3000000000, -2.5);"
    "INSERT INTO Zahl VALUES (4, -9223372036854775808, -5, NULL);"
    "INSERT INTO Zahl VALUES (5, 5, 2147483648, 7);";

ConnectionPtr openNumbers(const QString& name)
{
    const QString path = adotest::makeDatabase(name);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    EXPECT_EQ(sqlite3_exec(db, kRows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto conn = Connection::create();
    conn->open(path);
    return conn;
}

struct Case {
    const char* criteria;
    QList<int> ids;
};

const Case kWholeNumberCases[] = {
    {"B = 9223372036854775807", {1}},
    {"B = 9007199254740993", {3}},
    {"B = 9007199254740992", {2}},
    {"B > 9007199254740992", {1, 3}},
    {"B < 9007199254740993", {2, 4, 5}},
    {"B >= 9223372036854775808", {}}, // 2^63, beyond every whole number of 64 bits
    {"B = -9223372036854775808", {4}},
    {"B < 5.5", {4, 5}},
    {"B > 4.5", {1, 2, 3, 5}},
    {"B < 9.3e18", {1, 2, 3, 4, 5}},
    {"I = 9007199254740993", {1}},
    {"I = 9007199254740992", {2}},
    {"I = '9007199254740993'", {1}},
    {"I > 9007199254740992", {1}},
    {"I >= 2147483648", {1, 2, 3, 5}},
    {"I = 3000000000", {3}},
    {"I = 2147483648.5", {}},
    {"I > 2147483648.5", {1, 2, 3}},
    {"D = 9007199254740993", {}}, // no double holds it
    {"D = 9007199254740992", {2}},
    {"D > 9007199254740991", {2}},
};

} // namespace

TEST(WholeNumbers, FiltersAndFindsCompareThemAsWholeNumbers)
{
    auto conn = openNumbers(QStringLiteral("wholefilter"));
    for (bool indexed : {false, true}) {
        auto rs = adotest::openTable(conn, QStringLiteral("Zahl"));
        if (indexed)
            for (int i = 0; i < rs->fields().count(); ++i)
                rs->field(i).setDynamicProperty(QStringLiteral("Optimize"), true);
        for (const Case& c : kWholeNumberCases) {
            SCOPED_TRACE(std::string(c.criteria) + (indexed ? " indexed" : ""));
            const QString criteria = QString::fromUtf8(c.criteria);
            rs->setFilter(criteria);
            EXPECT_EQ(column(*rs), c.ids);
            rs->setFilter(QVariant(int(adFilterNone)));
            rs->moveFirst();
            rs->find(criteria);
            EXPECT_EQ(rs->eof() ? 0 : rs->value(QStringLiteral("ID")).toInt(),
                      c.ids.isEmpty() ? 0 : c.ids[0]);
        }
    }
}

TEST(WholeNumbers, SortsOrderThemAsWholeNumbers)
{
    auto conn = openNumbers(QStringLiteral("wholesort"));
    auto rs = adotest::openTable(conn, QStringLiteral("Zahl"));
    const struct {
        const char* sort;
        QList<int> ids;
    } sorts[] = {
        {"B", {4, 5, 2, 3, 1}},      {"B DESC", {1, 3, 2, 5, 4}},     {"I", {4, 5, 3, 2, 1}},
        {"I DESC", {1, 2, 3, 5, 4}}, {"D DESC, ID", {2, 5, 1, 3, 4}},
    };
    for (const auto& s : sorts) {
        SCOPED_TRACE(s.sort);
        rs->setSort(QString::fromUtf8(s.sort));
        EXPECT_EQ(column(*rs), s.ids);
        // the database orders them the same
        auto sql = conn->execute(QStringLiteral("SELECT ID FROM Zahl ORDER BY ") + QString::fromUtf8(s.sort));
        EXPECT_EQ(column(*sql), s.ids);
    }
}

TEST(WholeNumbers, RowGroupsFindThemByTheirWholeValue)
{
    auto conn = openNumbers(QStringLiteral("wholegroups"));
    auto rs = adotest::openTable(conn, QStringLiteral("Zahl"));
    const RowGroups byI(rs, QStringLiteral("I"), QString());
    const int id = byI.column(QStringLiteral("ID"));
    const auto ids = [&](const QVariant& key) {
        QList<int> out;
        for (const RowView row : byI.of(key))
            out << row.int32(id);
        return out;
    };
    EXPECT_EQ(ids(QVariant(qlonglong(9007199254740993LL))), QList<int>{1});
    EXPECT_EQ(ids(QVariant(qlonglong(9007199254740992LL))), QList<int>{2});
    EXPECT_EQ(ids(QVariant(qlonglong(3000000000LL))), QList<int>{3});
}

TEST(WholeNumbers, AValueReadIsWrittenBackAsItWasRead)
{
    for (int criteria : {int(adCriteriaKey), int(adCriteriaAllCols), int(adCriteriaUpdCols)}) {
        SCOPED_TRACE(criteria);
        auto conn = openNumbers(QStringLiteral("wholeback%1").arg(criteria));
        auto rs = adotest::openTable(conn, QStringLiteral("Zahl"));
        rs->setDynamicProperty(QStringLiteral("Update Criteria"), criteria);
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant b = rs->value(QStringLiteral("B"));
            const QVariant i = rs->value(QStringLiteral("I"));
            SCOPED_TRACE(i.toString().toStdString());
            EXPECT_EQ(errorOf([&] {
                          rs->setValue(QStringLiteral("I"), i);
                          rs->setValue(QStringLiteral("B"), b);
                          rs->update();
                      }),
                      0);
            EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zahl"),
                                         QStringLiteral("ID = %1 AND I = %2 AND B = %3")
                                             .arg(rs->value(QStringLiteral("ID")).toInt())
                                             .arg(i.toLongLong())
                                             .arg(b.toLongLong())),
                      1);
            EXPECT_EQ(rs->value(QStringLiteral("I")), i);
        }
    }
}

TEST(WholeNumbers, LongColumnsTakeWholeNumbersOf64BitsAndTextsOf32)
{
    auto conn = openNumbers(QStringLiteral("wholeset"));
    auto rs = adotest::openTable(conn, QStringLiteral("Zahl"));
    rs->moveLast(); // ID 5
    const struct {
        const char* column;
        QVariant value;
        const char* stored; // "" when refused
    } cases[] = {
        {"I", QVariant(qlonglong(1) << 40), "1099511627776"},
        {"I", QVariant(qlonglong(-9007199254740993LL)), "-9007199254740993"},
        {"I", QVariant(QStringLiteral("3000000000")), ""}, // typed: beyond a long
        {"I", QVariant(3e9), ""},
        {"I", QVariant(QStringLiteral("-12")), "-12"},
        {"B", QVariant(QStringLiteral("9007199254740993")), "9007199254740993"},
        {"B", QVariant(QStringLiteral("-9223372036854775808")), "-9223372036854775808"},
        {"B", QVariant(qulonglong(9223372036854775807ULL)), "9223372036854775807"},
        {"B", QVariant(QStringLiteral("9223372036854775808")), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.value.toString().toStdString());
        const QString name = QString::fromUtf8(c.column);
        const int e = errorOf([&] {
            rs->setValue(name, c.value);
            rs->update();
        });
        if (!*c.stored) {
            EXPECT_EQ(e, err::ErrorsOccurred);
            rs->cancelUpdate();
            continue;
        }
        ASSERT_EQ(e, 0);
        EXPECT_EQ(rs->value(name).toString().toStdString(), c.stored);
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zahl"),
                                     QStringLiteral("ID = 5 AND %1 = %2").arg(name, QLatin1String(c.stored))),
                  1);
    }
}
