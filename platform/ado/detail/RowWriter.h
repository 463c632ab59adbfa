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

#include <QString>
#include <QVariantList>

#include <memory>
#include <span>
#include <string>
#include <unordered_map>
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
    // size when it fits).
    void reset(size_t columns);
    // Releases the buffers.
    void release()
    {
        buffer.clear();
        changed.clear();
        changedCols.reset(0);
    }
};

// Reads the rows of a Jet statement into a new store, with the base tables, keys and attributes of
// its columns; nullptr for a statement that gives no rows (it has been executed).
std::shared_ptr<RowStore> loadRows(ConnectionImpl& conn, const QString& jet, const QVariantList& values,
                                   int expectedRows = 0);

// The key of a row as one text (for matching the rows of two stores by key).
QString keySignature(const RowStore& store, int row, const std::vector<int>& cols);

class RowWriter {
public:
    // What the writer writes to and from: the connection (nullptr when the recordset has none) and
    // the store. Drops the prepared statements.
    void attach(ConnectionImpl* conn, RowStore* store);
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
    // defaults, values set by triggers) are put into edit.
    void insert(EditBuffer& edit);
    // Writes the changed values of edit to the tables of row.
    void update(int row, const EditBuffer& edit);
    // Deletes row from its table.
    void remove(int row);
    // Re-reads row from the tables that have a key; with markMissing a row no longer found is
    // marked as deleted in the database.
    void refresh(int row, bool markMissing);
    // Re-reads every live row from a fresh load of the statement, matched by key.
    void refreshAll(const QString& jet, const QVariantList& values);

    // Releases the prepared INSERT statements.
    void dropStatements()
    {
        m_lastInsert = nullptr;
        m_insertStatements.clear();
    }

private:
    // A prepared INSERT statement for a table and the set of columns written (held while the
    // recordset is open), with what the database gives the new row besides.
    struct InsertStatement {
        int table = -1;
        std::vector<int> columns; // the columns written, in column order
        StatementLease insert;
        int rowidColumn = -1;      // the rowid column, not written: the database numbers it
        std::vector<int> readBack; // columns not written that a default or a trigger may set
        QString selectSql;         // reads them back by rowid
        StatementLease select;
    };
    InsertStatement& insertStatementFor(int table, const EditBuffer& edit);
    int target(const std::vector<uint8_t>* changed) const; // changed: the columns of a new row

    ConnectionImpl* m_conn = nullptr;
    RowStore* m_store = nullptr;
    std::unordered_map<std::string, InsertStatement> m_insertStatements;
    InsertStatement* m_lastInsert = nullptr; // the one used last (rows added one after another)
    std::vector<int> m_insertColumns;        // scratch: the columns of the row being inserted
};

} // namespace ado::detail
