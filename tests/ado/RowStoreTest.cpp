// The rows of a recordset as the store holds them: every value read back with its type as it was
// loaded or written, whatever width its column takes in memory (small and large whole numbers,
// short and long texts, empty texts and Null, values that do not fit the column), and the equality
// indexes in step with the rows.
#include "ado/detail/RowStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDateTime>

#include <climits>
#include <map>
#include <random>
#include <set>

using namespace ado::detail;
using ado::adBoolean;
using ado::adLongVarBinary;

namespace {

// A value as the tests compare it: its type and its value (QVariant's == converts numbers).
QString shown(const QVariant& v)
{
    // An invalid variant is Null. A text that reads Null is shown as QString:Null, so the two
    // cannot be mixed up.
    if (!v.isValid())
        return QStringLiteral("Null");
    QString value;
    switch (v.typeId()) {
    case QMetaType::Double:
        // Seventeen significant digits tell any two doubles apart, which is why 0.1 shows as
        // 0.10000000000000001.
        value = QString::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        value = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        break;
    case QMetaType::QByteArray:
        value = QString::fromLatin1(v.toByteArray().toHex());
        break;
    default:
        value = v.toString();
    }
    // The type name goes in front, so that int:5 and qlonglong:5 differ although both read 5.
    return QString::fromLatin1(v.typeName()) + QLatin1Char(':') + value;
}

ColumnMeta columnOf(const char* decl)
{
    const ColumnType t = columnTypeFromDecl(decl);
    ColumnMeta m;
    m.name = QStringLiteral("c");
    m.type = t.type;
    m.definedSize = t.definedSize;
    m.storage = t.storage;
    return m;
}

struct LoadedValue {
    const char* decl;
    const char* literal; // as SQL writes it
    const char* shown;   // the value read back
    bool odd;            // held beside the column's array
};

// Whole numbers at the limits of 8, 16 and 32 bits in one column, so that the column widens while
// it loads and the earlier rows must keep their values; texts about the length a cell holds
// itself; values of another type than the column's.
const LoadedValue kLoaded[] = {
    {"INTEGER", "0", "int:0", false},
    {"INTEGER", "-1", "int:-1", false},
    {"INTEGER", "127", "int:127", false},
    {"INTEGER", "-128", "int:-128", false},
    {"INTEGER", "128", "int:128", false},
    {"INTEGER", "-129", "int:-129", false},
    {"INTEGER", "32767", "int:32767", false},
    {"INTEGER", "-32768", "int:-32768", false},
    {"INTEGER", "32768", "int:32768", false},
    {"INTEGER", "-32769", "int:-32769", false},
    {"INTEGER", "2147483647", "int:2147483647", false},
    {"INTEGER", "-2147483648", "int:-2147483648", false},
    {"INTEGER", "2147483648", "qlonglong:2147483648", true},
    {"INTEGER", "-9223372036854775808", "qlonglong:-9223372036854775808", true},
    {"INTEGER", "2.5", "double:2.5", true},
    {"INTEGER", "'zwölf'", "QString:zwölf", true},
    {"INTEGER", "NULL", "Null", false},
    {"INTEGER", "5", "int:5", false},
    {"SMALLINT", "3", "int:3", false},
    {"SMALLINT", "40000", "int:40000", false},
    {"SMALLINT", "-40000", "int:-40000", false},
    {"TINYINT", "255", "int:255", false},
    {"BOOLEAN", "-1", "bool:true", false},
    {"BOOLEAN", "0", "bool:false", false},
    {"BOOLEAN", "1", "bool:true", false},
    {"BOOLEAN", "7", "bool:true", false},
    {"BOOLEAN", "NULL", "Null", false},
    {"DOUBLE", "2.5", "double:2.5", false},
    {"DOUBLE", "0.1", "double:0.10000000000000001", false},
    {"DOUBLE", "-1.7976931348623157e308", "double:-1.7976931348623157e+308", false},
    {"DOUBLE", "4.9406564584124654e-324", "double:4.9406564584124654e-324", false},
    {"DOUBLE", "3", "double:3", false},
    {"DOUBLE", "'drei'", "QString:drei", true},
    {"DOUBLE", "NULL", "Null", false},
    {"BIGINT", "9223372036854775807", "qlonglong:9223372036854775807", false},
    {"BIGINT", "-5", "qlonglong:-5", false},
    {"VARCHAR(255)", "''", "QString:", false},
    {"VARCHAR(255)", "NULL", "Null", false},
    {"VARCHAR(255)", "'A'", "QString:A", false},
    {"VARCHAR(255)", "'Bahnhof'", "QString:Bahnhof", false}, // 7 bytes: the longest in a cell
    {"VARCHAR(255)", "'Mühlen'", "QString:Mühlen", false},   // 7 bytes of UTF-8
    {"VARCHAR(255)", "'Mühlweg'", "QString:Mühlweg", false}, // 8 bytes
    {"VARCHAR(255)", "'Ringstr'", "QString:Ringstr", false},
    {"VARCHAR(255)", "'Ringstra'", "QString:Ringstra", false},
    {"VARCHAR(255)", "'Riss im Scheitel bei Rohrverbindung 12'",
     "QString:Riss im Scheitel bei Rohrverbindung 12", false},
    {"VARCHAR(255)", "12", "QString:12", false},
    {"VARCHAR(255)", "2.5", "QString:2.5", false},
    {"VARCHAR(255)", "''", "QString:", false},
    {"BLOB", "x'00ff00'", "QByteArray:00ff00", false},
    {"BLOB", "x'0001020304050607'", "QByteArray:0001020304050607", false},
    {"DATETIME", "'2024-05-06 07:08:09'", "QDateTime:2024-05-06 07:08:09.000", false},
    {"DATETIME", "'2024-05-06 07:08:09.123'", "QDateTime:2024-05-06 07:08:09.123", false},
    {"DATETIME", "NULL", "Null", false},
};

// A table per declared type, each case a row; the store of each table's rows.
struct LoadedStores {
    // A std::map leaves its elements in place as others are added, so the pointers kept in where
    // stay valid. They point into this object, so a copy of it would still point at the stores of
    // the first.
    std::map<QByteArray, RowStore> stores;
    std::map<QByteArray, int> rowsSoFar;
    std::vector<std::pair<RowStore*, int>> where; // per case: its store and row

    LoadedStores()
    {
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        std::map<QByteArray, QByteArray> tables;
        for (const LoadedValue& c : kLoaded) {
            // An entry new to the map is empty, which marks a type whose table is still to be
            // made. The map already counts that entry, so the names start at t1.
            QByteArray& name = tables[c.decl];
            if (name.isEmpty()) {
                name = "t" + QByteArray::number(int(tables.size()));
                sqlite3_exec(db, ("CREATE TABLE " + name + " (c " + c.decl + ")").constData(), nullptr,
                             nullptr, nullptr);
            }
            // The literal becomes part of the statement, so SQLite applies the column's declared
            // type to it: 12 goes into a VARCHAR column as the text 12, while 2.5 stays a real
            // number in an INTEGER one.
            const QByteArray insert = "INSERT INTO " + name + " VALUES (" + c.literal + ")";
            EXPECT_EQ(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), SQLITE_OK)
                << c.literal;
        }
        for (const auto& [decl, name] : tables) {
            RowStore& s = stores[decl];
            s.setColumns({columnOf(decl.constData())});
            sqlite3_stmt* st = nullptr;
            // Rowid order is the order of insertion, so row n of a store is the nth case of its
            // type, counted from 0. The last loop relies on this.
            sqlite3_prepare_v2(db, ("SELECT c FROM " + name + " ORDER BY rowid").constData(), -1, &st,
                               nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                s.appendFromStatement(st);
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        // Counts up separately for each type: the first three INTEGER cases get rows 0, 1 and 2,
        // and the first SMALLINT case is row 0 of another store.
        for (const LoadedValue& c : kLoaded)
            where.emplace_back(&stores[c.decl], rowsSoFar[c.decl]++);
    }
};

} // namespace

TEST(RowStore, ValuesLoadedFromTheDatabaseReadBackWithTheirTypes)
{
    // The stores are complete before the first read, so early rows such as 0 and -1 are read after
    // their column has been widened for later ones. The database is closed by then as well, so the
    // store has to own its texts and bytes.
    LoadedStores loaded;
    for (size_t k = 0; k < std::size(kLoaded); ++k) {
        const LoadedValue& c = kLoaded[k];
        const auto [store, row] = loaded.where[k];
        EXPECT_EQ(shown(store->value(row, 0)), QString::fromUtf8(c.shown)) << c.decl << " " << c.literal;
        EXPECT_EQ(store->isNull(row, 0), QByteArray(c.shown) == "Null") << c.decl << " " << c.literal;
        // An odd value keeps its full value and type: 2147483648 in an INTEGER column reads back
        // as qlonglong, though it does not fit an int.
        EXPECT_EQ(store->hasOdd(row, 0), c.odd) << c.decl << " " << c.literal;
    }
}

TEST(RowStore, RawAccessorsAgreeWithTheValuesAtTheLimits)
{
    LoadedStores loaded;
    for (size_t k = 0; k < std::size(kLoaded); ++k) {
        const LoadedValue& c = kLoaded[k];
        const auto [store, row] = loaded.where[k];
        // The raw accessors read the column's array, which does not hold the value of a Null or
        // odd cell.
        if (store->isNull(row, 0) || store->hasOdd(row, 0))
            continue;
        const QVariant v = store->value(row, 0);
        switch (store->columns[0].storage) {
        case Storage::Int32:
            // For a Boolean only zero against not zero is compared; v.toInt() would give 1 for
            // true whatever number the cell holds.
            EXPECT_EQ(store->int32At(row, 0) != 0 ? 1 : 0, v.toBool() ? 1 : 0) << c.literal;
            if (store->columns[0].type != adBoolean) {
                EXPECT_EQ(store->int32At(row, 0), v.toInt()) << c.literal;
            }
            break;
        case Storage::Int64:
            EXPECT_EQ(store->int64At(row, 0), v.toLongLong()) << c.literal;
            break;
        case Storage::Double:
            EXPECT_EQ(store->doubleAt(row, 0), v.toDouble()) << c.literal;
            EXPECT_EQ(store->rawDouble(row, 0), v.toDouble()) << c.literal;
            break;
        case Storage::Text:
            // Counts bytes of UTF-8, not characters: Mühlen has six characters and seven bytes. A
            // BLOB is counted by its own bytes and not read as text below.
            EXPECT_EQ(store->textBytes(row, 0), store->columns[0].type == adLongVarBinary
                                                    ? v.toByteArray().size()
                                                    : v.toString().toUtf8().size())
                << c.literal;
            if (store->columns[0].type != adLongVarBinary) {
                EXPECT_EQ(store->textAt(row, 0), v.toString()) << c.literal;
            }
            break;
        case Storage::Date:
            EXPECT_EQ(unpackDate(store->int64At(row, 0)), v.toDateTime()) << c.literal;
            break;
        case Storage::None:
            break;
        }
    }
}

namespace {

// One value to write and how it must read back. A null shown means the text itself is expected,
// which spares writing out the thousand letters.
struct Written {
    const char* decl;
    QVariant value;
    const char* shown;
    bool odd;
};

} // namespace

TEST(RowStore, ValuesWrittenReadBackAndReplaceWhatWasThere)
{
    const QDateTime when(QDate(2023, 1, 2), QTime(3, 4, 5, 6));
    // The value read back has the column's type where the value fits: true in an INTEGER column
    // becomes -1, 42 in a VARCHAR one the text 42. A text in an INTEGER column stays a text, even
    // 12, and counts as odd. A QVariant of a null QString is a valid variant, so it is an empty
    // text and not Null.
    const Written cases[] = {
        {"INTEGER", QVariant(0), "int:0", false},
        {"INTEGER", QVariant(-129), "int:-129", false},
        {"INTEGER", QVariant(70000), "int:70000", false},
        {"INTEGER", QVariant(INT_MIN), "int:-2147483648", false},
        {"INTEGER", QVariant(qlonglong(1) << 40), "qlonglong:1099511627776", true},
        {"INTEGER", QVariant(true), "int:-1", false},
        {"INTEGER", QVariant(QStringLiteral("12")), "QString:12", true},
        {"INTEGER", QVariant(), "Null", false},
        {"BOOLEAN", QVariant(true), "bool:true", false},
        {"BOOLEAN", QVariant(false), "bool:false", false},
        {"DOUBLE", QVariant(-0.5), "double:-0.5", false},
        {"DOUBLE", QVariant(7), "double:7", false},
        {"DOUBLE", QVariant(QStringLiteral("x")), "QString:x", true},
        {"VARCHAR(255)", QVariant(QString()), "QString:", false},
        {"VARCHAR(255)", QVariant(QStringLiteral("")), "QString:", false},
        {"VARCHAR(255)", QVariant(QStringLiteral("1234567")), "QString:1234567", false},
        {"VARCHAR(255)", QVariant(QStringLiteral("12345678")), "QString:12345678", false},
        {"VARCHAR(255)", QVariant(QString(1000, QLatin1Char('w'))), nullptr, false},
        {"VARCHAR(255)", QVariant(42), "QString:42", false},
        {"DATETIME", QVariant(when), "QDateTime:2023-01-02 03:04:05.006", false},
        {"DATETIME", QVariant(QStringLiteral("kein Datum")), "QString:kein Datum", true},
    };
    // Every case written over each other value of its column, in a row of its own, so that a value
    // replaces a short or long text, an odd value or Null.
    std::map<QByteArray, std::vector<const Written*>> byDecl;
    for (const Written& c : cases)
        byDecl[c.decl].push_back(&c);
    for (const auto& [decl, list] : byDecl) {
        RowStore s;
        s.setColumns({columnOf(decl.constData())});
        // Each ordered pair of values gets a row, a value over itself included: the eight INTEGER
        // cases make 64 rows.
        for (const Written* before : list)
            for (const Written* after : list) {
                const int row = s.appendRow();
                s.setValue(row, 0, before->value);
                s.setValue(row, 0, after->value);
            }
        // Reads in a second pass with the loops nested as before, so row counts up to the same
        // pairs. Reading after the last write also shows a row that a later write has disturbed.
        int row = 0;
        for (const Written* before : list)
            for (const Written* after : list) {
                const QString expected = after->shown ? QString::fromUtf8(after->shown)
                                                      : QStringLiteral("QString:") + after->value.toString();
                const QString label = shown(after->value) + QStringLiteral(" over ") + shown(before->value);
                EXPECT_EQ(shown(s.value(row, 0)), expected) << decl.constData() << " " << label.toStdString();
                EXPECT_EQ(s.hasOdd(row, 0), after->odd) << decl.constData() << " " << label.toStdString();
                EXPECT_EQ(s.isNull(row, 0), !after->value.isValid());
                ++row;
            }
    }
}

TEST(RowStore, RowsAppendedFromCellsReadNullWhereNotSetAndWidenTheirColumns)
{
    RowStore s;
    s.setColumns({columnOf("INTEGER"), columnOf("DOUBLE"), columnOf("BOOLEAN"), columnOf("VARCHAR(20)")});
    // The list names the columns that are set. With first, just column 0 is, and the other three
    // must read Null although their cells are filled.
    const int all[] = {0, 1, 2, 3};
    const int first[] = {0};
    const int n = 10000; // beyond the first chunk
    for (int r = 0; r < n; ++r) {
        std::vector<Cell> cells(4);
        // Values below 100 fit into 8 bits, so the column can stay narrow until the single late
        // write of 1048576.
        cells[0].setInt(r % 100);
        cells[1].set(QVariant(r * 0.25));
        cells[2].set(QVariant(r % 2 == 0));
        cells[3].set(QVariant(QString::number(r)));
        if (r % 3 == 0)
            s.appendRow(cells, first);
        else
            s.appendRow(cells, all);
    }
    // one wide value late: the whole column moves to the wider form
    s.setValue(n - 1, 0, QVariant(1 << 20));
    // Row 9999 is the one written late; the others must still give r % 100, such as 98 for row
    // 9998. ASSERT ends the test at the first wrong row instead of reporting thousands.
    for (int r = 0; r < n; ++r) {
        const bool only = r % 3 == 0;
        ASSERT_EQ(s.value(r, 0), QVariant(r == n - 1 ? 1 << 20 : r % 100)) << r;
        ASSERT_EQ(shown(s.value(r, 1)), only ? QStringLiteral("Null") : shown(QVariant(r * 0.25))) << r;
        ASSERT_EQ(shown(s.value(r, 2)), only ? QStringLiteral("Null") : shown(QVariant(r % 2 == 0))) << r;
        ASSERT_EQ(shown(s.value(r, 3)), only ? QStringLiteral("Null") : shown(QVariant(QString::number(r))))
            << r;
    }
}

// ---- Equality indexes ------------------------------------------------------------------------------

namespace {

// The rows of a key found by looking at every live row.
std::vector<int32_t> scan(const RowStore& s, int col, const IndexKey& k)
{
    // Serves as the plain answer to hold the index against. It goes by rising row number, so the
    // index must give its rows in that order too.
    std::vector<int32_t> rows;
    for (int r = 0; r < s.rowCount(); ++r)
        if (s.isLive(r) && s.keyOf(r, col) == k)
            rows.push_back(r);
    return rows;
}

std::vector<int32_t> found(const EqIndex& ix, const IndexKey& k)
{
    const auto rows = ix.find(k);
    return std::vector<int32_t>(rows.begin(), rows.end());
}

} // namespace

TEST(RowStore, EqualityIndexesStayInStepWithWritesAppendsAndDeletions)
{
    RowStore s;
    s.setColumns({columnOf("INTEGER"), columnOf("VARCHAR(20)"), columnOf("DOUBLE")});
    std::mt19937 random(5);
    for (int r = 0; r < 3000; ++r) {
        const int row = s.appendRow();
        s.setValue(row, 0, QVariant(int(random() % 500)));
        // About one row in four gets no text and stays Null, which the index keeps under a key of
        // its own.
        if (random() % 4)
            s.setValue(row, 1, QVariant(QStringLiteral("Wert %1").arg(random() % 300)));
        // Quarters are exact in binary, so the same quotient computed again at the end is the same
        // key.
        s.setValue(row, 2, QVariant(double(random() % 50) / 4));
    }
    // Builds the indexes before the changes below, so that each change has to bring them up to
    // date; built later they would just be read off the finished rows.
    s.index(0);
    s.index(1);
    s.index(2);
    // Writes, appends and deletions after the indexes are built, with keys that come and go.
    for (int k = 0; k < 6000; ++k) {
        // The row may already be deleted. Deleting it again or writing to it must not bring it
        // back into an index, as scan passes over deleted rows.
        const int row = int(random() % uint32_t(s.rowCount()));
        switch (random() % 6) {
        case 0:
            s.markDeleted(row);
            break;
        case 1:
            s.appendRow();
            break;
        case 2:
            s.setValue(row, 1,
                       random() % 5 ? QVariant(QStringLiteral("WERT %1").arg(random() % 300)) : QVariant());
            break;
        case 3:
            s.setValue(row, 2, QVariant(double(random() % 50) / 4));
            break;
        default:
            // Takes two of the six cases. Keys from 500 to 699 are new, as the first fill stays
            // below 500, so the index also gains keys it was not built with.
            s.setValue(row, 0, random() % 9 ? QVariant(int(random() % 700)) : QVariant());
            break;
        }
    }
    const EqIndex& ints = s.index(0);
    for (int v = 0; v < 700; ++v)
        ASSERT_EQ(found(ints, intKey(v)), scan(s, 0, intKey(v))) << v;
    // The empty key stands for Null; appended rows without values are found here as well.
    ASSERT_EQ(found(ints, IndexKey{}), scan(s, 0, IndexKey{}));
    const EqIndex& texts = s.index(1);
    for (int v = 0; v < 300; ++v) {
        // keys without regard to case
        const IndexKey k = textKey(QStringLiteral("wert %1").arg(v));
        ASSERT_EQ(found(texts, k), scan(s, 1, k)) << v;
    }
    ASSERT_EQ(found(texts, IndexKey{}), scan(s, 1, IndexKey{}));
    const EqIndex& reals = s.index(2);
    for (int v = 0; v < 50; ++v)
        ASSERT_EQ(found(reals, numberKey(double(v) / 4)), scan(s, 2, numberKey(double(v) / 4))) << v;
}

TEST(EqIndex, MatchesAPlainMapUnderInsertsAndRemovals)
{
    // Keys of all kinds, many of them, coming and going, so that slots move back over freed ones.
    EqIndex ix;
    // The key's kind and number stand for the key itself; a set keeps its rows in rising order,
    // the order in which the index must give them.
    std::map<std::pair<int, QString>, std::set<int32_t>> expected;
    const auto keyOf = [](int kind, int v) {
        switch (kind) {
        case 0:
            return intKey(v);
        case 1:
            return numberKey(v + 0.5);
        case 2:
            return textKey(QStringLiteral("Schlüssel %1").arg(v));
        default:
            return IndexKey{};
        }
    };
    const auto nameOf = [](int kind, int v) { return std::pair<int, QString>(kind, QString::number(v)); };
    std::mt19937 random(9);
    for (int step = 0; step < 60000; ++step) {
        const int kind = int(random() % 4);
        // There is one Null key, so v is fixed at 0 and that key collects about a quarter of the
        // steps on its 64 rows, while the other kinds spread over 4000 keys each.
        const int v = kind == 3 ? 0 : int(random() % 4000);
        const int32_t row = int32_t(random() % 64);
        auto& rows = expected[nameOf(kind, v)];
        if (random() % 3 == 0) {
            // Removal is not tied to the row being there, so removing a row or key the index does
            // not hold must change nothing.
            ix.remove(keyOf(kind, v), row);
            rows.erase(row);
        } else if (!rows.count(row)) {
            ix.insert(keyOf(kind, v), row);
            rows.insert(row);
        }
        // A full comparison looks up 12001 keys, so it runs at steps 0, 10 and so on up to 90 and
        // then at the end of each ten thousand.
        if (step % 10000 == 9999 || (step < 100 && step % 10 == 0)) {
            size_t values = 0;
            for (int k = 0; k < 4; ++k)
                for (int w = 0; w < (k == 3 ? 1 : 4000); ++w) {
                    const auto it = expected.find(nameOf(k, w));
                    const std::vector<int32_t> want =
                        it == expected.end() ? std::vector<int32_t>{}
                                             : std::vector<int32_t>(it->second.begin(), it->second.end());
                    // Counts the keys that still have a row. A key whose last row was removed must
                    // no longer count in valueCount.
                    values += want.empty() ? 0 : 1;
                    ASSERT_EQ(found(ix, keyOf(k, w)), want) << "step " << step << " kind " << k << " " << w;
                }
            ASSERT_EQ(ix.valueCount(), values) << step;
        }
    }
}

// ---- Live rows -------------------------------------------------------------------------------------

namespace {

// A store of five rows read from a statement, as a recordset holds them right after opening.
RowStore readStore(sqlite3* db)
{
    RowStore s;
    s.setColumns({columnOf("INTEGER")});
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i FROM n", -1,
        &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        s.appendFromStatement(st);
    sqlite3_finalize(st);
    return s;
}

} // namespace

// Rows added in each of the three ways and rows deleted, in the orders the edit and delete loops of
// the system make (a row added and then any row deleted, deletes before adds, both in turn): the
// positions of the live rows stay those of a plain list of the rows.
TEST(RowStore, CountsTheLiveRowsRightAfterAnyMixOfAddsAndDeletes)
{
    struct Case {
        const char* steps; // a: add a row, f/l/m: delete the first, last, middle live row
    };
    // The five rows are 0 to 4 and the first one added is 5. With faal, f leaves 1 to 4, the two
    // adds give 5 and 6, and l takes 6 away again. The cases that start with five f delete the
    // last live row before one is added.
    const Case cases[] = {{"af"},   {"al"},   {"am"},         {"fa"},       {"la"},     {"aaff"},   {"afaf"},
                          {"mama"}, {"faal"}, {"aaaaffffff"}, {"lalalala"}, {"fffffa"}, {"fffffaa"}};
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    for (const char* how : {"empty", "cells", "statement"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(how) + " " + c.steps);
            RowStore s = readStore(db);
            std::vector<int> live = {0, 1, 2, 3, 4}; // the live rows, in order
            for (const char* step = c.steps; *step; ++step) {
                if (*step == 'a') {
                    int row = -1;
                    if (how[0] == 'e') {
                        row = s.appendRow();
                    } else if (how[0] == 'c') {
                        std::vector<Cell> cells(1);
                        cells[0].setInt(9);
                        const int set[] = {0};
                        row = s.appendRow(cells, set);
                    } else {
                        sqlite3_stmt* st = nullptr;
                        sqlite3_prepare_v2(db, "SELECT 9", -1, &st, nullptr);
                        sqlite3_step(st);
                        s.appendFromStatement(st);
                        sqlite3_finalize(st);
                        row = s.rowCount() - 1;
                    }
                    live.push_back(row);
                } else if (!live.empty()) {
                    // The middle is the size halved and rounded down: of five live rows the one at
                    // position 2, of six the one at 3.
                    const size_t k = *step == 'f' ? 0 : *step == 'l' ? live.size() - 1 : live.size() / 2;
                    s.markDeleted(live[k]);
                    live.erase(live.begin() + std::ptrdiff_t(k));
                }
                // Checked after each step and not just at the end, so that a failure names the
                // step that caused it.
                ASSERT_EQ(s.check(), QString()) << "after step " << *step;
                ASSERT_EQ(s.liveCount(), int(live.size()));
                for (size_t k = 0; k < live.size(); ++k) {
                    // The two are inverses: after fa the live rows are 1 to 5, so liveSelect(0)
                    // gives row 1 and livePrefix(5) gives 4, the number of live rows ahead of it.
                    ASSERT_EQ(s.liveSelect(int(k)), live[k]) << k;
                    ASSERT_EQ(s.livePrefix(live[k]), int(k)) << k;
                }
            }
        }
    }
    sqlite3_close(db);
}
