#pragma once
// Writing rows back to the database: the INSERT, UPDATE and DELETE of one row of a recordset's
// store, the re-reading of a row, and the reading of a statement's rows into a new store together
// with the base tables and keys its columns come from.
//
// A row is located in its base table by the table's key (the primary key, or a unique key of NOT
// NULL columns standing in for it), with the values the store holds for it bound as the database
// stores them; the "Update Criteria" add the changed columns or all columns to the key. A table
// without a key in the recordset is located by all its columns, and the change is taken back when
// it touched more than one row. The writer knows nothing of cursors, views or events: it is given a
// row of the store and the pending values.

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RowStore.h"

#include <QHash>
#include <QString>
#include <QVariantList>

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ado::detail {

// The values of a pending edit: a value per column, and the columns changed.
struct EditBuffer {
    std::vector<Cell> buffer;
    std::vector<uint8_t> changed;
    // The columns marked in changed, in the order of their first change (with room for every column:
    // a column is listed once).
    struct ColumnList {
        std::vector<int> items;
        size_t n = 0;
        void reset(size_t columns)
        {
            items.assign(columns, -1);
            n = 0;
        }
        void clear() { n = 0; }
        void push(int c) { items[n++] = c; }
        const int* begin() const { return items.data(); }
        const int* end() const { return items.data() + n; }
        std::span<const int> span() const { return {items.data(), n}; }
    };
    ColumnList changedCols;

    void markChanged(int col)
    {
        if (!changed[size_t(col)]) {
            changed[size_t(col)] = 1;
            changedCols.push(col);
        }
    }
    // Drops the pending values for a row of the given number of columns (the buffers keep their
    // size when it fits; a cell that held a date keeps its QVariant, unread, as no value).
    void reset(size_t columns);
    // Releases the buffers.
    void release()
    {
        buffer.clear();
        changed.clear();
        changedCols.reset(0);
    }
};

// The bytes of a text as the database holds them, for a stored form (a text that is no valid UTF-8
// reads as a QString that gives other bytes back).
struct StoredText {
    QByteArray bytes;
};

// The values of cells as the database holds them, kept where the store holds them in another form,
// so that a row is located by exactly what is stored: dates stored in another text form than the
// one the layer writes ('2024-01-02', '2024-01-02T03:04', '02.01.2024') or as numbers, and values of
// text columns that the database holds as no text (a BLOB, a number in a column without affinity).
// The store holds the bytes of a text cell as they were read, also where they are no valid UTF-8,
// and the row is located by those bytes. Shared, as the store is, by a recordset and its clones.
class StoredForms {
public:
    const QVariant* find(int row, int col) const
    {
        if (m_cells.empty())
            return nullptr;
        auto it = m_cells.find(key(row, col));
        return it == m_cells.end() ? nullptr : &it->second;
    }
    void set(int row, int col, const QVariant& v) { m_cells[key(row, col)] = v; }
    void erase(int row, int col)
    {
        if (!m_cells.empty())
            m_cells.erase(key(row, col));
    }
    // Keeps what column i of a statement's row (sqlite3_stmt*) holds for the date or text cell
    // (row, col) of store when the store's value would be bound in another form; drops the cell's
    // form when not (fresh: the row has just been read, it has no form yet).
    void note(const RowStore& store, int row, int col, void* stmt, int i, bool fresh = false);
    // Whether the cells of a column may need a form (dates and texts).
    static bool mayNeedForm(const ColumnMeta& m)
    {
        return m.storage == Storage::Date || m.storage == Storage::Text;
    }

private:
    static uint64_t key(int row, int col) { return (uint64_t(uint32_t(row)) << 32) | uint32_t(col); }
    std::unordered_map<uint64_t, QVariant> m_cells;
};

// Reads the rows of a Jet statement into a new store. The statement is prepared, and the base
// tables, keys and attributes of its columns found, when the reader is made; the rows are read
// after, so that a caller can see the statement succeed before it lets go of what it held.
class RowReader {
public:
    RowReader(ConnectionImpl& conn, const QString& jet, const QVariantList& values);
    // The store the rows go into; nullptr for a statement that gives no rows (it has been executed).
    const std::shared_ptr<RowStore>& store() const { return m_store; }
    // The forms of the dates of the rows read that are stored otherwise than the layer writes them.
    const std::shared_ptr<StoredForms>& forms() const { return m_forms; }
    // Steps to the next row; false after the last one (raises when the database fails).
    bool step();
    // Appends the row stepped to.
    void append();
    // Steps to and appends every row that is left.
    void readAll(int expectedRows = 0);
    // Appends the row stepped to into another store whose columns are those of the statement (the
    // store of an open recordset), with the forms of its dates into forms; the row's position.
    int appendTo(RowStore& target, StoredForms& forms);
    // Steps to and appends at most maxRows more rows; true when the last row has been read.
    bool readSome(int maxRows);
    // The connection the rows are read on, and the tables they come from.
    const ConnectionImpl& connection() const { return m_conn; }
    const StatementTables& tables() const { return m_lease.tables(); }

private:
    ConnectionImpl& m_conn;
    StatementLease m_lease;
    std::shared_ptr<RowStore> m_store;
    std::shared_ptr<StoredForms> m_forms;
    std::vector<uint8_t> m_formColumn; // by column: whether its cells may need a form
    std::vector<int> m_formCells;      // of the row appended last, the cells that may need a form
};

// The rows of a Jet statement read at once (see RowReader); no store for a statement without rows.
struct LoadedRows {
    std::shared_ptr<RowStore> store;
    std::shared_ptr<StoredForms> forms;
};
LoadedRows loadRows(ConnectionImpl& conn, const QString& jet, const QVariantList& values,
                    int expectedRows = 0);

// The key of a row as one text (for matching the rows of two stores by key).
QString keySignature(const RowStore& store, int row, const std::vector<int>& cols);

// The bookmarks (row ids) of the rows of a store by their keys, held in place of the rows while a
// Requery loads the rows anew: a new row whose key an old row had gets that row's id (each id goes
// to one row), every other row a new id. Without a key the rows keep the ids of their positions.
class KeyedIds {
public:
    // key: the key columns, or empty to match by position.
    KeyedIds(const RowStore& old, const std::vector<int>& key);
    // Gives the rows of fresh (loaded with the same columns) their ids.
    void assign(RowStore& fresh);

private:
    std::vector<int> m_key;
    uint32_t m_next = 1;
    bool m_byNumber = false;
    std::vector<std::pair<int64_t, uint32_t>> m_numbers; // a whole-number key: (key, id) by key
    QHash<QString, uint32_t> m_texts;                    // any other key: by its signature
};

// The rows one multi-row INSERT writes when each row sets that many columns: parameters stay well
// below SQLite's limit.
inline size_t rowsPerInsert(size_t columns)
{
    return columns == 0 ? 1 : std::clamp<size_t>(4000 / columns, 1, 200);
}

class RowWriter {
public:
    // What the writer writes to and from: the connection (nullptr when the recordset has none), the
    // store and the stored forms of its dates (may be nullptr). Drops the prepared statements.
    void attach(ConnectionImpl* conn, RowStore* store, StoredForms* forms = nullptr);
    ConnectionImpl* connection() const { return m_conn; }

    // "Update Criteria" (UpdateCriteriaEnum) and "Unique Table" (the table that the rows of a
    // joined recordset are written to).
    int updateCriteria = adCriteriaUpdCols;
    QString uniqueTable;

    // The base table a row is written to: the unique table, the only table, or (for a new row) the
    // table of the changed columns; raises when none can be told.
    int targetTable() const;
    int insertTable(const EditBuffer& edit) const;
    // The key columns of the table rows are matched by across two loads (the unique table's when
    // it has a key); empty when no table has a key.
    std::vector<int> mainKey() const;
    static std::vector<int> mainKey(const RowStore& store, const QString& uniqueTable);

    // Inserts the pending new row into its table; the values the database gave it (the rowid,
    // defaults, values set by triggers) are put into edit. inserted() tells the writer the row of
    // the store the new row went into. forms, when given, holds the forms of the row's texts and
    // dates (as row 0), bound in place of converting them again.
    void insert(EditBuffer& edit, const AppendForms* forms = nullptr);
    // Inserts many new rows, which all set the same columns of one table, with one multi-row INSERT
    // per chunk; each row's buffer gets the values the database gave it, as insert does. formsOf
    // receives, for each row, the stored forms that inserted() would keep; done, how many rows
    // (from the first) are in the table, also when a later statement fails. forms, when given,
    // holds the forms of the rows' texts and dates, bound in place of converting them again.
    void insertMany(std::vector<EditBuffer>& edits,
                    std::vector<std::vector<std::pair<int, QVariant>>>& formsOf, size_t& done,
                    const AppendForms* forms = nullptr);
    void inserted(int row, const std::vector<std::pair<int, QVariant>>& forms);
    void inserted(int row);
    // Writes the changed values of edit to the tables of row.
    void update(int row, const EditBuffer& edit);
    // Deletes row from its table.
    void remove(int row);
    // Deletes the rows from their table: by a key of one column, with one DELETE for the keys of
    // up to kKeysPerDelete rows (bound, never written into the text), and for each run of at least
    // kKeysPerRange whole-number keys that follow one another without a gap (the rows of one run of
    // the error log, say), one DELETE of the range between its first and last key; otherwise one by
    // one, as remove does. Where the runs hold most of the rows of a table keyed by its rowid (the
    // rows of a large run of the error log, say), the table is emptied and the rows outside the runs
    // are written back. Raises, as remove does, when a row is no longer in the table; what was
    // deleted before stays for the caller's transaction to take back.
    void removeMany(const std::vector<int>& rows);
    static constexpr size_t kKeysPerDelete = 500;
    static constexpr size_t kKeysPerRange = 64;
    // Re-reads row from the tables that have a key; with markMissing a row no longer found is
    // marked as deleted in the database.
    void refresh(int row, bool markMissing);
    // Re-reads every live row from a fresh load of the statement, matched by key.
    void refreshAll(const QString& jet, const QVariantList& values);

    // Releases the prepared INSERT and UPDATE statements.
    void dropStatements()
    {
        m_lastInsert = nullptr;
        m_lastInsertOrder.clear();
        m_insertStatements.clear();
        m_lastUpdate = nullptr;
        m_updateStatements.clear();
    }

private:
    // A prepared INSERT statement for a table and the set of columns written (held while the
    // recordset is open), with what the database gives the new row besides.
    struct InsertStatement {
        int table = -1;
        std::vector<int> columns; // the columns written, in column order
        // What each parameter of insert holds from the row inserted before (its bindings stay
        // after a reset): a whole number (a Boolean's -1 or 0 among them), a real number, Null, by
        // their bits, or a date in its stored form, by its bytes (bound from the copy here, the
        // date of one import's rows mostly the same), that a row brings again is not bound again.
        // Unknown: to be bound (a text bound from the row's forms, which is unbound after the
        // row, any other value, a statement used otherwise).
        struct Bound {
            enum Kind : uint8_t { Unknown, Int, Double, Null, Text };
            Kind kind = Unknown;
            uint64_t bits = 0;
            std::string text; // Text: the date's stored form
        };
        // (the longest stored form kept)
        static constexpr int kBoundTextBytes = 64;
        // (before insert: the statement lets go of its bindings before the copies go)
        std::vector<Bound> bound;
        StatementLease insert;
        int rowidColumn = -1;      // the rowid column, not written: the database numbers it
        std::vector<int> readBack; // columns not written that a default or a trigger may set
        QString selectSql;         // reads them back by rowid
        StatementLease select;
        size_t manyRows = 0; // the rows of one multi-row INSERT (0: none prepared yet)
        StatementLease many;
    };
    InsertStatement& insertStatementFor(int table, const EditBuffer& edit);
    InsertStatement& preparedInsertFor(int table, const EditBuffer& edit);
    // Raises unless a DELETE of keys rows by their keys changed exactly that many rows.
    void located(size_t changes, size_t keys);
    // Puts what the database gave a new row (its counter, defaults) into edit; the stored forms of
    // its dates into forms.
    void takeGiven(InsertStatement& is, int64_t rowid, EditBuffer& edit,
                   std::vector<std::pair<int, QVariant>>& forms);
    int target(const std::vector<uint8_t>* changed) const; // changed: the columns of a new row

    // A prepared UPDATE statement of a table for a set of changed columns under the update criteria
    // it was made for (held while the recordset is open): a recordset that writes the same columns
    // of row after row builds and looks up its text once.
    struct UpdateStatement {
        int table = -1;
        int criteria = 0;
        std::vector<int> setColumns;   // the columns written, in column order
        std::vector<int> whereColumns; // the columns the row is located by
        StatementLease update;
    };
    UpdateStatement& updateStatementFor(int table, const EditBuffer& edit);
    // The UPDATE statements held at most (a recordset that writes ever other sets of columns makes
    // new ones): when more are needed, those held are released.
    static constexpr size_t kUpdateStatementsHeld = 64;

    ConnectionImpl* m_conn = nullptr;
    RowStore* m_store = nullptr;
    StoredForms* m_forms = nullptr;
    std::vector<std::pair<int, QVariant>> m_insertedForms; // of the row inserted last
    std::unordered_map<std::string, InsertStatement> m_insertStatements;
    InsertStatement* m_lastInsert = nullptr; // the one used last (rows added one after another)
    // The columns the row inserted last changed, in the order of their first change: a row that
    // changes the same ones in the same order (the rows of one loop) takes the same statement.
    std::vector<int> m_lastInsertOrder;
    std::vector<int> m_insertColumns;        // scratch: the columns of the row being inserted
    std::vector<int> m_formParams;           // scratch: the parameters bound to a caller's forms
    std::unordered_map<std::string, UpdateStatement> m_updateStatements;
    UpdateStatement* m_lastUpdate = nullptr; // the one used last (rows changed one after another)
    std::vector<int> m_updateColumns;        // scratch: the columns of the row being changed
};

} // namespace ado::detail
