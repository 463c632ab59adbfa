#pragma once
// The view of a recordset over its store: which live rows it shows (all of them in physical order,
// or those under a filter, in the order of a sort), and the cursor on them.
//
// Invariants (check() tells the first one broken):
// - In natural order without filter (identity) the view is every live row of the store in physical
//   order and holds no list of rows; otherwise rows lists the rows shown, each a live row of the
//   store, none twice.
// - The position map, when valid, gives for every row of rows its position, and -1 for every other
//   row.
// - Once synced (sync() or markSynced() after the store's last change), the view has seen every row
//   of the store: knownRows is the store's row count and syncedVersion its version.
// - The cursor: pos is a view position, -1 (BOF) up to count() (EOF). On a row (0 <= pos < count()
//   and not onDeleted), curPhys is the row at pos. With onDeleted the current row has been deleted:
//   curPhys is that row, no longer live, and pos is the position of the row that followed it. While
//   a row is being added, pos is count() and curPhys -1.
//
// Rows added by the recordset itself join its view at the end (also when sorted or filtered). Rows
// added or deleted through a clone are taken in at the next sync(): an added row joins at the end
// when the filter takes it; the cursor keeps its row, goes to the row that followed it when its row
// was deleted (also when it had been deleted here before), and stays at EOF.

#include "ado/detail/Criteria.h"
#include "ado/detail/RowStore.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

namespace ado::detail {

struct SortKey {
    int column;
    bool descending;
};

// Puts rows of store in the order of the keys (stable: rows that compare equal keep their order);
// Null sorts first, texts in the order of the collation UNOCASE.
void sortRows(const RowStore& store, const std::vector<SortKey>& keys, std::vector<int32_t>& rows);

class RecordView {
public:
    // Shows every live row of store (nullptr: none) in natural order, without filter or sort; the
    // cursor is not moved.
    void attach(RowStore* store);
    // Shows the rows of another store (a Requery's) under the same filter and sort: the criteria are
    // parsed again against its columns (dropped, with the filter, when they no longer fit) and the
    // rows are built anew; the cursor is not moved.
    void replaceStore(RowStore* store);
    // Lets go of the rows of the view and of the store (keeping filter and sort) until
    // replaceStore() gives it a new one.
    void releaseRows();

    bool identity() const { return m_identity; }
    inline __attribute__((always_inline)) int count() const
    {
        return m_identity ? m_store->liveCount() : int(m_rows.size() - m_first);
    }
    int physAt(int pos) const
    {
        return m_identity ? m_store->liveSelect(pos) : m_rows[m_first + size_t(pos)];
    }
    // The view position of a physical row, -1 when the view does not show it.
    int posOf(int phys) const;

    // Takes in the rows added or deleted through a clone since the last sync; adding: a row is being
    // added (the cursor stays at count()).
    void sync(bool adding)
    {
        if (m_store && m_syncedVersion != m_store->version())
            takeInChanges(adding);
    }
    // Whether the view has seen the store as it is (sync() has nothing to take in).
    bool synced() const { return !m_store || m_syncedVersion == m_store->version(); }
    // Records that the view has seen the store as it is.
    void markSynced();
    // Builds the rows of the view anew from the filter and the sort.
    void rebuild();
    // A row added by this recordset joins the view at the end.
    void appendRow(int phys);
    // The row at view position pos leaves the view (deleted by this recordset): the shorter side of
    // the list moves over it, so that a walk that deletes the rows it passes moves none.
    void removeAt(int pos);
    // The entries of the list of rows that removals have moved so far (for tests of their cost).
    size_t entriesMoved() const { return m_moved; }

    // The view position of the first row from position from on (forward) or from it back
    // (backward) that meets a single comparison, -1 when there is none; from may lie before the
    // first row or after the last. With an index on the compared column the search costs by the
    // rows it passes, at most by the rows the index gives for the value.
    int find(const Criteria& criteria, int from, bool forward) const;

    // Sort and filter (taking effect at the next rebuild()).
    const QString& sortText() const { return m_sortText; }
    void setSort(std::vector<SortKey> keys, const QString& text)
    {
        m_sortKeys = std::move(keys);
        m_sortText = text;
    }
    const QVariant& filterValue() const { return m_filterValue; }
    const Criteria* criteria() const { return m_criteria.get(); }
    // Whether a filter (criteria or bookmarks) narrows the rows.
    bool filtered() const { return m_criteria != nullptr || m_bookmarkFiltered; }
    void setFilter(std::shared_ptr<const Criteria> criteria, std::vector<uint32_t> marks, bool byMarks,
                   const QVariant& value);

    // The cursor.
    int pos = -1;
    int curPhys = -1;
    bool onDeleted = false; // the current row was deleted; pos is the position of the row after it
    // Puts the cursor on view position p (clamped to BOF and EOF).
    void setPos(int p);

    // The first invariant broken, "" when all hold (for tests and debugging; walks every row).
    QString check(bool adding) const;

    // Whether a live row belongs to the view (the filter's decision): a row added through a clone
    // joins it, and rebuild() shows it.
    bool joins(int phys) const;

private:
    void takeInChanges(bool adding); // sync() when the store changed since the last sync
    void dropRemovedFront();         // the entries before m_first leave m_rows

    // Up to this many rows, posOf searches the view instead of building its map.
    static constexpr size_t kSearchedRows = 64;

    RowStore* m_store = nullptr;
    bool m_identity = true;
    // The rows shown: m_rows[m_first..]; the entries before m_first are rows removed from the front.
    // The position map holds the index into m_rows, so that it stays valid when m_first moves.
    std::vector<int32_t> m_rows;
    size_t m_first = 0;
    size_t m_moved = 0;
    mutable std::vector<uint32_t> m_stampOf;
    mutable std::vector<int32_t> m_posOfPhys;
    mutable uint32_t m_stamp = 0;
    mutable bool m_mapValid = false;
    uint64_t m_syncedVersion = 0;
    int m_knownRows = 0;
    int m_syncedCount = 0; // count() at the last sync
    QString m_sortText;
    std::vector<SortKey> m_sortKeys;
    QVariant m_filterValue = QVariant(0);
    std::shared_ptr<const Criteria> m_criteria; // shared with the store's memory of parsed criteria
    std::vector<uint32_t> m_bookmarkFilter;
    bool m_bookmarkFiltered = false;
};

} // namespace ado::detail
