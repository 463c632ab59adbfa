#pragma once
// The rows of a recordset, held column by column in typed arrays (whole numbers as narrow as the
// column's values allow, Null a bit per cell, texts of up to 7 bytes of UTF-8 in their 8-byte cells
// and longer ones in one buffer per column), shared by a recordset and its clones. Rows are
// appended, never moved: a row's physical index is stable until the store is replaced (Requery).
// Deleted rows stay as tombstones so that their values remain readable while they are current.

#include "ado/AdoEnums.h"
#include "ado/detail/Chunked.h"
#include "ado/detail/Values.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ado::detail {

struct ColumnMeta {
    // (what every value set, bound and stored asks first, side by side: one line of the cache)
    DataTypeEnum type = adVarWChar;
    int definedSize = 255;
    Storage storage = Storage::Text;
    int tableIndex = -1; // into RowStore::tables
    QString name;
    int attributes = adFldIsNullable | adFldMayBeNull;
    bool typeFromValue = false; // an expression column: the type follows its first value
    // Where the column comes from ("" for an expression).
    QString baseTable;
    QString baseColumn;
    bool key = false;   // part of the base table's primary key
    bool rowid = false; // the table's INTEGER PRIMARY KEY (assigned by the database when not given)
    bool notNull = false;
    bool hasDefault = false;
    bool setByTrigger = false; // a trigger on inserts may set it
};

// A base table whose columns the recordset carries.
struct BaseTable {
    QString name;
    std::vector<int> keyColumns; // recordset columns holding the whole primary key (empty: no key)
    int rowidColumn = -1;        // recordset column holding the rowid alias, or -1
    bool keyComplete = false;    // every primary key column of the table is in the recordset
};

// Hash key of a value for the equality indexes: numbers by value (whole numbers as integers),
// texts case-folded, dates packed.
struct IndexKey {
    enum Kind : uint8_t { Null, Int, Real, Text } kind = Null;
    int64_t i = 0;
    double d = 0;
    QString s;
    bool operator==(const IndexKey& o) const
    {
        return kind == o.kind && (kind == Null || (kind == Int && i == o.i) || (kind == Real && d == o.d) ||
                                  (kind == Text && s == o.s));
    }
};
IndexKey numberKey(double v);
IndexKey intKey(int64_t v);
IndexKey textKey(const QString& s);

// An equality index of one column: the live rows per value, in ascending physical order. The values
// are kept in an open hash table of 16-byte slots; a value of one row holds that row in its slot, a
// value of more rows a list of its own. A row leaves its list by moving the shorter side of the
// list over it, so that rows removed in ascending order (a walk that deletes the rows of a parent)
// move none.
class EqIndex {
public:
    // The rows of a value (empty when none); valid until the index changes.
    std::span<const int32_t> find(const IndexKey& k) const;
    void insert(const IndexKey& k, int32_t row);
    void remove(const IndexKey& k, int32_t row);
    // Values with at least one row.
    size_t valueCount() const { return m_used; }
    // The entries of the lists that removals have moved so far (for tests of their cost).
    size_t entriesMoved() const { return m_moved; }

private:
    struct Slot {
        uint64_t bits = 0; // the whole number, the double's bits or the index of the text
        int32_t rows = 0;  // the one row (>= 0) or -(list + 1)
        uint8_t tag = 0;   // 0: empty, else the kind of the key + 1
    };
    static uint64_t bitsOf(const IndexKey& k);
    size_t hashOf(const IndexKey& k) const;
    size_t hashOf(const Slot& s) const;
    bool holds(const Slot& s, const IndexKey& k) const;
    size_t locate(const IndexKey& k) const; // the slot of k, or the empty slot where k goes
    void grow();
    void erase(size_t slot);

    std::vector<Slot> m_slots; // a power of two of them, or none
    size_t m_used = 0;
    int m_shift = 64; // hashes take the slot from their top bits
    // The rows of a value of more rows: rows[first..] in ascending order; the entries before first
    // are rows removed from the front.
    struct RowList {
        std::vector<int32_t> rows;
        size_t first = 0;
        size_t size() const { return rows.size() - first; }
    };
    std::vector<RowList> m_lists;
    std::vector<int32_t> m_freeLists;
    size_t m_moved = 0;
    std::vector<QString> m_texts; // the case-folded texts of the text keys
    std::vector<uint32_t> m_freeTexts;
};

// Counts of live rows over physical positions (a Fenwick tree), for positions in the natural order
// when rows have been deleted.
class LiveCounter {
public:
    void append(bool live);
    void setDead(int row);
    int prefix(int row) const; // live rows before row
    int select(int k) const;   // physical row of the k-th live row (0-based)
    int size() const { return int(m_tree.size()) - 1; }
    void clear() { m_tree.assign(1, 0); }

private:
    std::vector<int32_t> m_tree{0};
};

// The value of column i of a statement's current row as the layer types it for meta.
QVariant valueFromStatement(void* stmt, int i, const ColumnMeta& meta);

// The forms in which the values of rows being appended are bound and stored (RowStore::appendRow,
// RowWriter::insert and insertMany): each text is converted to UTF-8 once, and each date packed and
// written as its stored text once, into one buffer for all the rows; the statement binds the bytes
// without a copy of its own, and the store takes the same UTF-8 or the packed date.
class AppendForms {
public:
    // Drops the forms held (the buffers keep their room) for rows of that many columns.
    void reset(size_t rows, size_t columns);
    // Keeps the UTF-8 form of text, as QString::toUtf8 gives it, for a cell.
    void set(size_t row, int col, const QString& text);
    // Keeps a date for a cell: packed, as the store holds it, and its stored text, which is bound.
    void setDate(size_t row, int col, int64_t packed);
    // Whether any form is held.
    bool empty() const { return m_bytes.empty(); }
    // The bytes bound for a cell (the UTF-8 of a text, the stored text of a date); false when it has
    // none.
    bool find(size_t row, int col, const char*& data, int& size) const
    {
        const size_t i = row * m_columns + size_t(col);
        if (i >= m_at.size() || m_at[i] < 0)
            return false;
        data = m_bytes.data() + m_at[i];
        size = m_sizes[i];
        return true;
    }
    // The packed date of a cell; false when it has none.
    bool findDate(size_t row, int col, int64_t& packed) const
    {
        const size_t i = row * m_columns + size_t(col);
        for (const auto& [at, p] : m_dates)
            if (at == i) {
                packed = p;
                return true;
            }
        return false;
    }

private:
    size_t m_columns = 0;
    std::vector<char> m_bytes;   // the forms one after another (a plain buffer: appended to per cell)
    std::vector<qsizetype> m_at; // [row * columns + column]: where a form starts, -1 for none
    std::vector<int> m_sizes;    // its length
    std::vector<size_t> m_given; // the cells given a form since the last reset
    std::vector<std::pair<size_t, int64_t>> m_dates; // the cells of dates and their packed values
    int64_t m_lastDate = 0;                          // the date given last and its stored text
    int m_lastDateSize = -1;
    char m_lastDateText[kStoredDateChars] = {};
};

class RowStore {
public:
    enum RowState : uint8_t { Live = 0, Deleted = 1 };

    std::vector<ColumnMeta> columns;
    std::vector<BaseTable> tables;
    // The criteria texts parsed against these columns (Criteria::parseCached); dropped when the
    // columns or the storage of one of them change.
    mutable std::shared_ptr<void> criteriaCache;

    int rowCount() const { return int(m_rowIds.size()); }
    int liveCount() const { return m_live; }
    int deadCount() const { return rowCount() - m_live; }
    bool isLive(int row) const { return m_state[size_t(row)] == Live; }
    bool isDbDeleted(int row) const { return m_dbDeleted.size() > size_t(row) && m_dbDeleted[size_t(row)]; }
    void setDbDeleted(int row, bool on);
    uint32_t rowId(int row) const { return m_rowIds[size_t(row)]; }
    int rowOfId(uint32_t id) const; // -1 when unknown
    int livePrefix(int row) const { return deadCount() == 0 ? row : m_counter.prefix(row); }
    int liveSelect(int k) const { return deadCount() == 0 ? k : m_counter.select(k); }
    // Changes of the set of rows (appends and deletions) bump the version; clones re-sync on it.
    uint64_t version() const { return m_version; }

    // Building.
    void setColumns(std::vector<ColumnMeta> cols);
    int appendRow(uint32_t rowId = 0); // all Null; rowId 0 takes the next free id
    // Appends a row with the values of the columns listed in set (already converted), Null elsewhere.
    // forms, when given, holds the forms of the text and date values as row formsRow, made once for
    // the INSERT and the store.
    int appendRow(const std::vector<Cell>& values, std::span<const int> set,
                  const AppendForms* forms = nullptr, size_t formsRow = 0);
    void reserve(int rows);
    void markDeleted(int row);
    uint32_t nextRowId() const { return m_nextRowId; }
    // Gives the rows new ids (one per row) and the next free id (a Requery that keeps bookmarks).
    void setRowIds(const std::vector<uint32_t>& ids, uint32_t next);
    void reserveRowIds(uint32_t next) { m_nextRowId = std::max(m_nextRowId, next); }

    // Cell access.
    bool isNull(int row, int col) const { return m_cols[size_t(col)].null[size_t(row)]; }
    QVariant value(int row, int col) const;
    // The value of a cell as setValue takes it back unchanged: a text cell as the bytes it holds
    // (a text that is no valid UTF-8 reads as a QString of other bytes), any other cell as value().
    QVariant rawValue(int row, int col) const;
    // Stores a value already converted for the column (the index of the column is kept up to date).
    void setValue(int row, int col, const QVariant& v);
    // As setValue(row, col, v.toVariant()), a whole number or double into a column that stores its
    // kind, and Null, without a variant made for the cell.
    void setCell(int row, int col, const Cell& v);
    // A cell exactly as held, to put it back after a change that is taken back (valid while the
    // store keeps its rows); restoreCell keeps the column's index up to date.
    struct HeldCell {
        uint64_t bits = 0; // a whole number, a double's bits, a packed date or a text's cell
        bool null = true;
        std::optional<QVariant> odd;
    };
    HeldCell heldCell(int row, int col) const;
    void restoreCell(int row, int col, const HeldCell& cell);
    // Raw accessors for the criteria evaluation (the cell is not Null and holds no odd value).
    bool hasOdd(int row, int col) const;
    // Whether any cell of the column holds an odd value.
    bool hasOddValues(int col) const { return !m_cols[size_t(col)].odd.empty(); }
    int32_t int32At(int row, int col) const { return m_cols[size_t(col)].ints[size_t(row)]; }
    int64_t int64At(int row, int col) const { return int64_t(m_cols[size_t(col)].wide[size_t(row)]); }
    double doubleAt(int row, int col) const
    {
        return std::bit_cast<double>(m_cols[size_t(col)].wide[size_t(row)]);
    }
    QString textAt(int row, int col) const;
    // The raw double of a REAL column (not rounded), for locating rows by their stored value.
    double rawDouble(int row, int col) const { return doubleAt(row, col); }
    int textBytes(int row, int col) const { return int(m_cols[size_t(col)].txt.size(size_t(row))); }
    // Calls f(const char* bytes, size_t n) with the bytes a text cell holds as they were stored (a
    // text that is no valid UTF-8, a BLOB's bytes), and returns what f returns.
    template <class F> decltype(auto) readBytes(int row, int col, F&& f) const
    {
        return m_cols[size_t(col)].txt.read(size_t(row), std::forward<F>(f));
    }

    // Loading from a statement row (sqlite3_stmt* as void* keeps the header free of sqlite3.h).
    // formCells, when given, takes the columns of the row whose cells the database may hold in
    // another form than binding the value read gives (see StoredForms): a text column that holds no
    // text, a date column that holds anything but a date in the layer's own form. Every other cell
    // of a date or text column is held as binding it writes it.
    void appendFromStatement(void* stmt, uint32_t rowId = 0, std::vector<int>* formCells = nullptr);
    // Re-reads the given columns of row from a statement positioned on a row (values in order).
    void refreshFromStatement(int row, void* stmt, const std::vector<int>& cols);

    // Equality index of a column (built on first use, kept up to date by setValue, appendRow and
    // markDeleted).
    const EqIndex& index(int col);
    bool hasIndex(int col) const
    {
        return size_t(col) < m_indexes.size() && m_indexes[size_t(col)] != nullptr;
    }
    // An index asked for before the rows are read (the field property "Optimize" of a recordset
    // whose rows are read when first needed): it is built when a find or filter first needs it, so
    // that reading the rows does not keep an index that nothing may ever use.
    void wantIndex(int col)
    {
        if (size_t(col) < m_wanted.size())
            m_wanted[size_t(col)] = 1;
    }
    bool indexWanted(int col) const
    {
        return hasIndex(col) || (size_t(col) < m_wanted.size() && m_wanted[size_t(col)]);
    }
    IndexKey keyOf(int row, int col) const;
    // The rows [first, last) whose cell of col holds the whole number key, found by a binary search
    // when the cells of the column ascend over the physical rows, as the rows of a statement ordered
    // by that column are read: a column of whole numbers (not Boolean) with no Null and no odd value.
    // nullopt when the column is not so ordered. The order is checked by one pass over the column's
    // numbers up to the rows held, which later calls extend over rows appended since, and which a
    // change of a cell of the column makes again from that row on; rows read are not indexed.
    std::optional<std::pair<int, int>> ascendingRange(int col, int64_t key);

    // The first invariant of the row bookkeeping broken (live count, counter of live rows, row ids),
    // "" when all hold (for tests and debugging; walks every row).
    QString check() const;

private:
    // value() of a cell that is not Null, in a column that is not of whole numbers alone
    QVariant otherValue(int row, int col) const;
    // A column's values in the array of its storage: Int32 in ints, Int64 and Date in wide,
    // Double as its bits in wide, Text in txt.
    struct ColumnData {
        NarrowInts ints;
        ChunkedVector<uint64_t> wide;
        PackedTexts txt;
        ChunkedBits null;                          // set: Null
        std::unordered_map<int32_t, QVariant> odd; // values that do not fit the column's storage
    };
    void decideStorage(int col, Storage s, DataTypeEnum t);
    void putText(ColumnData& c, size_t row, const char* s, int n);
    bool writeCell(ColumnData& c, int col, size_t row, const QVariant& v); // false: kept as an odd value
    // Drops the odd value of a cell, lets write(ColumnData&) write it and keeps the column's index
    // up to date.
    template <class Write> void changeCell(int row, int col, Write&& write);
    // Appends a live row with the given id (0: the next free one), every cell Null and not yet in
    // the indexes; returns its physical index.
    int pushRow(uint32_t rowId);
    void indexRemove(int col, int row, const IndexKey& k);
    void indexInsert(int col, int row, const IndexKey& k);

    std::vector<ColumnData> m_cols;
    std::vector<uint32_t> m_rowIds;
    std::vector<uint8_t> m_state;
    std::vector<uint8_t> m_dbDeleted;
    std::vector<int32_t> m_rowOfId; // by row id
    LiveCounter m_counter;
    int m_live = 0;
    uint32_t m_nextRowId = 1;
    uint64_t m_version = 0;
    std::vector<std::unique_ptr<EqIndex>> m_indexes;
    std::vector<int> m_indexed;    // the columns that have an index
    std::vector<uint8_t> m_wanted; // per column: an index was asked for (wantIndex)
    // Per column: the rows from the first whose cells were found to ascend (ascendingRange), -1 when
    // a row was found out of order.
    std::vector<int> m_ascendingTo;
    // Per column: where the rows of the key that ascendingRange found last end (where it begins to
    // look for the next key).
    std::vector<int> m_rangeEnd;
};

} // namespace ado::detail
