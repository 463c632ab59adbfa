#pragma once
// A read-only view of the rows a recordset holds, grouped by one key column, for walks over a whole
// project (the data checker, the classification runs, the exports) that read the rows already in
// memory instead of filtering a recordset once per parent row.
//
//   ado::RowGroups obs(rsInspektion, QStringLiteral("ZustandID"), rsInspektion->sort());
//   const int kuerzel = obs.column(QStringLiteral("KuerzelID")); // positions found once
//   const int station = obs.column(QStringLiteral("Stationierung"));
//   for (const ado::RowView row : obs.of(runId)) {
//       if (row.isNull(kuerzel)) ...
//       const int32_t code = row.int32(kuerzel);
//       const double at = row.number(station);
//       rememberBookmark(row.bookmark());
//   }
//
// What it shows:
// - of(key) gives the live rows whose key column equals key, as a filter "Key = value" on a clone
//   of the recordset sorted by the sort given would show them: found through the data layer's
//   equality index of the key column (built on first use, shared with the recordset's filters and
//   finds), or, where the rows held ascend in a key column of whole numbers (a recordset read
//   ordered by its key), by a binary search that builds no index; in the order of the sort (a
//   stable sort of the group alone, so rows that compare equal keep their order in the rows held),
//   in the order of the rows held when the sort is empty.
//   of(QVariant()) gives the rows whose key is Null. all() gives every live row in that order, and
//   rows(bookmarks) the rows of a list of bookmarks.
// - Each call of of(), all() or rows() takes the rows as they are at that moment (a group costs by
//   its own rows, not by the rows held); a group it gave keeps the rows it found (and keeps them
//   readable) also when rows are added, deleted or requeried later, and its values are read when
//   they are asked for, so a group shows the values of the rows held at the time of the read.
//   A walk makes one RowGroups per recordset and key when it starts, not one per parent row; the
//   sort is parsed when the RowGroups is made.
// - Values are the values the recordset holds for the database rows (as Recordset::value gives them
//   for a row without a pending edit): an edit still pending in a recordset is not seen.
// - The recordset is never moved, filtered, sorted or cloned: its cursor, filter, sort and pending
//   edit stay as they are, and it raises no events.
//
// Typed access, by the position of a column (column(name), found once per walk): isNull, int32
// (whole-number columns directly, other values converted as CLng converts them; Null gives 0),
// number (Null gives 0), text (Null gives ""), value (the QVariant of Recordset::value) and the row's
// bookmark (valid with the recordset and its clones, e.g. for setBookmark of a writing clone).
//
// The recordset must be open when the RowGroups is made and when of(), all() or rows() is called (else
// err::ObjectClosed); each call takes the rows the recordset holds then (after a Requery its new
// rows). A key, column or sort field that the recordset does not have raises err::ItemNotFound.

#include "ado/Connection.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace ado {

class Recordset;
using RecordsetPtr = std::shared_ptr<Recordset>;

namespace detail {
class RowStore;
struct IndexKey;
struct SortKey;
} // namespace detail

// One row of a group.
class RowView {
public:
    RowView(const detail::RowStore* store, int32_t row) : m_store(store), m_row(row) {}

    bool isNull(int column) const;
    int32_t int32(int column) const;
    double number(int column) const;
    // The cell as basic::CBool reads its value (a cell that is not Null).
    bool truth(int column) const;
    QString text(int column) const;
    QVariant value(int column) const;
    // The whole number a cell of a column of whole numbers holds (not Null, not a Boolean, not one
    // of another kind kept aside), as value() gives it; nothing for any other cell.
    std::optional<int64_t> heldWholeNumber(int column) const;
    QVariant bookmark() const;
    // The number the bookmark holds.
    double bookmarkNumber() const;

private:
    const detail::RowStore* m_store;
    int32_t m_row;
};

// The rows of one key (or of all()), in order.
class RowGroup {
public:
    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = RowView;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = RowView;

        iterator() = default;
        iterator(const detail::RowStore* store, const int32_t* at) : m_store(store), m_at(at) {}
        RowView operator*() const { return RowView(m_store, *m_at); }
        iterator& operator++()
        {
            ++m_at;
            return *this;
        }
        iterator operator++(int)
        {
            iterator old = *this;
            ++m_at;
            return old;
        }
        difference_type operator-(const iterator& o) const { return m_at - o.m_at; }
        bool operator==(const iterator& o) const { return m_at == o.m_at; }
        bool operator!=(const iterator& o) const { return m_at != o.m_at; }

    private:
        const detail::RowStore* m_store = nullptr;
        const int32_t* m_at = nullptr;
    };

    RowGroup() = default;
    RowGroup(std::shared_ptr<const detail::RowStore> store, std::vector<int32_t> rows)
        : m_store(std::move(store)), m_rows(std::move(rows))
    {
    }

    size_t size() const { return m_rows.size(); }
    bool empty() const { return m_rows.empty(); }
    RowView operator[](size_t i) const { return RowView(m_store.get(), m_rows[i]); }
    RowView front() const { return (*this)[0]; }
    iterator begin() const { return iterator(m_store.get(), m_rows.data()); }
    iterator end() const { return iterator(m_store.get(), m_rows.data() + m_rows.size()); }

private:
    std::shared_ptr<const detail::RowStore> m_store;
    std::vector<int32_t> m_rows;
};

class RowGroups {
public:
    // The rows of rs grouped by the column keyColumn, each group in the order of sort (a sort text
    // as Recordset::setSort takes it; "" keeps the order of the rows held).
    RowGroups(const RecordsetPtr& rs, const QString& keyColumn, const QString& sort = QString());
    ~RowGroups();
    RowGroups(const RowGroups&) = delete;
    RowGroups& operator=(const RowGroups&) = delete;

    // The position of a column (without regard to case); raises err::ItemNotFound.
    int column(const QString& name) const;
    int keyColumn() const { return m_key; }
    // The recordset whose rows the groups show.
    const RecordsetPtr& recordset() const { return m_rs; }
    // Whether the rows held (read now, if they are not yet) hold only numbers or Null in the
    // column: numbers of the column's own kind, none that it keeps aside as of another kind; not a
    // Boolean column (held as -1 and 0, whatever whole number the file holds).
    bool onlyNumbers(int column) const;

    // The rows whose key equals key.
    RowGroup of(int64_t key) const;
    // The same for a value of any type: numbers and texts compare as a filter compares them with
    // the key column; Null gives the rows whose key is Null.
    RowGroup of(const QVariant& key) const;
    // Every row, in the order of the sort.
    RowGroup all() const;
    // The rows of these bookmarks, each once, in the order of the sort (as a filter by the list of
    // bookmarks shows them; rows no longer there are left out); one that is no bookmark raises
    // err::BadBookmark.
    RowGroup rows(const QVariantList& bookmarks) const;

private:
    RowGroup make(std::vector<int32_t> rows) const;
    RowGroup found(const std::shared_ptr<detail::RowStore>& s, const detail::IndexKey& key) const;
    std::shared_ptr<detail::RowStore> store() const;

    RecordsetPtr m_rs;
    int m_key = -1;
    std::unique_ptr<std::vector<detail::SortKey>> m_sort;
};

// The rows that the data layer has put into the equality indexes of its recordsets' columns as it
// built them, since the program started (for tests: what a lookup costs).
int64_t rowsIndexed();

} // namespace ado
