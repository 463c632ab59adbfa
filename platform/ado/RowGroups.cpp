/*
 * Resolves a key column and a sort once, then answers each lookup with a group of row positions
 * taken from the recordset's store at that moment. A lookup turns the key into an index key, finds
 * the matching positions by binary search or by the equality index, drops rows no longer live, and
 * sorts what is left. A group shares ownership of the store, while a row view holds just a plain
 * pointer to it and a position, so a view must not outlive its group. Cells are read from the
 * store when asked for, not copied into the group.
 */
#include "ado/RowGroups.h"

#include "ado/detail/Access.h"
#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"

#include "basic/Basic.h"

#include <algorithm>
#include <optional>
#include <span>

namespace ado {

using namespace detail;

namespace {

const QString kRowGroupsSource = QStringLiteral("ado.RowGroups");

// The index key that a filter "Key = value" looks up for value in a column of meta's type.
std::optional<IndexKey> keyFor(const ColumnMeta& meta, const QVariant& v)
{
    // The default key stands for Null and finds the Null rows. That differs from nullopt, which
    // means that no row can match.
    if (basic::IsNull(v))
        return IndexKey{};
    switch (meta.storage) {
    case Storage::Text:
    case Storage::None:
        return textKey(v.toString());
    case Storage::Date:
        if (v.typeId() == QMetaType::QDateTime)
            return intKey(packDate(v.toDateTime()));
        // A date without a time is packed at midnight, so it finds cells holding that day at 00:00
        // but not at 08:30.
        if (v.typeId() == QMetaType::QDate)
            return intKey(packDate(v.toDate(), QTime(0, 0)));
        // A number counts as an OLE date, in days from 30 December 1899: 1.5 is 31 December 1899,
        // 12:00.
        if (basic::IsNumeric(v))
            return intKey(packedFromOleDate(basic::CDbl(v)));
        return std::nullopt;
    case Storage::Int32:
    case Storage::Int64:
    case Storage::Double:
        break;
    }
    if (!basic::IsNumeric(v) && v.typeId() != QMetaType::Bool)
        return std::nullopt;
    // Going through double would merge large neighbours: 9007199254740993 would become
    // 9007199254740992 and find the wrong rows. Boolean columns skip this step because their key
    // must first be brought to -1 or 0.
    if (Number n; meta.type != adBoolean && numberOfVariant(v, n))
        return n.whole ? intKey(n.i) : numberKey(n.d); // a whole number of 64 bits exactly
    double d = v.typeId() == QMetaType::Bool ? (v.toBool() ? -1 : 0) : basic::CDbl(v);
    // A Boolean column knows two keys, so the value 5 becomes -1 and finds the True rows.
    if (meta.type == adBoolean)
        d = d != 0 ? -1 : 0;
    return numberKey(d);
}

} // namespace

// ---- RowView ------------------------------------------------------------------------------------------

bool RowView::isNull(int column) const
{
    return m_store->isNull(m_row, column);
}

int32_t RowView::int32(int column) const
{
    if (m_store->isNull(m_row, column))
        return 0;
    const ColumnMeta& m = m_store->columns[size_t(column)];
    // The slot is read directly only when the cell holds the column's own kind; an odd cell has to
    // go through value(). A Boolean stored as 1 is given as -1.
    if (m.storage == Storage::Int32 && !m_store->hasOdd(m_row, column))
        return m.type == adBoolean ? (m_store->int32At(m_row, column) != 0 ? -1 : 0)
                                   : m_store->int32At(m_row, column);
    return basic::CLng(m_store->value(m_row, column));
}

double RowView::number(int column) const
{
    if (m_store->isNull(m_row, column))
        return 0;
    const ColumnMeta& m = m_store->columns[size_t(column)];
    if (!m_store->hasOdd(m_row, column)) {
        if (m.storage == Storage::Int32)
            return m.type == adBoolean ? (m_store->int32At(m_row, column) != 0 ? -1 : 0)
                                       : m_store->int32At(m_row, column);
        // Single and Int64 cells fall through to value(), so the result is the conversion of what
        // value() gives.
        if (m.storage == Storage::Double && m.type != adSingle)
            return m_store->doubleAt(m_row, column);
    }
    return basic::CDbl(m_store->value(m_row, column));
}

bool RowView::truth(int column) const
{
    const ColumnMeta& m = m_store->columns[size_t(column)];
    // Null is not answered here but reaches CBool, so callers test isNull first.
    if (m.storage == Storage::Int32 && !m_store->isNull(m_row, column) && !m_store->hasOdd(m_row, column))
        return m_store->int32At(m_row, column) != 0;
    return basic::CBool(m_store->value(m_row, column));
}

QString RowView::text(int column) const
{
    if (m_store->isNull(m_row, column))
        return QString();
    const ColumnMeta& m = m_store->columns[size_t(column)];
    if (m.storage == Storage::Text && m.type != adLongVarBinary && !m_store->hasOdd(m_row, column))
        return m_store->textAt(m_row, column);
    return m_store->value(m_row, column).toString();
}

QVariant RowView::value(int column) const
{
    return m_store->value(m_row, column);
}

// Goes by the column's storage, not by the value: 3.0 in a Double column gives nothing. Unlike
// int32(), it returns an Int64 cell without narrowing it.
std::optional<int64_t> RowView::heldWholeNumber(int column) const
{
    const ColumnMeta& m = m_store->columns[size_t(column)];
    if (m_store->isNull(m_row, column) || m.type == adBoolean || m_store->hasOdd(m_row, column))
        return std::nullopt;
    if (m.storage == Storage::Int32)
        return m_store->int32At(m_row, column);
    if (m.storage == Storage::Int64)
        return m_store->int64At(m_row, column);
    return std::nullopt;
}

QVariant RowView::bookmark() const
{
    return QVariant(bookmarkNumber());
}

// Gives the row's id rather than its position, because rows() looks a bookmark up by id.
double RowView::bookmarkNumber() const
{
    return double(m_store->rowId(m_row));
}

// ---- RowGroups ----------------------------------------------------------------------------------------

RowGroups::RowGroups(const RecordsetPtr& rs, const QString& keyColumn, const QString& sort) : m_rs(rs)
{
    RecordsetImpl& d = implOf(*m_rs);
    if (!d.isOpen || !d.store)
        raise(err::ObjectClosed, kRowGroupsSource);
    d.loadPending();
    m_key = column(keyColumn);
    m_sort = std::make_unique<std::vector<SortKey>>(d.sortKeys(sort));
}

// Defined here because the header only forward-declares SortKey, and deleting the vector needs the
// complete type.
RowGroups::~RowGroups() = default;

std::shared_ptr<RowStore> RowGroups::store() const
{
    RecordsetImpl& d = implOf(*m_rs);
    if (!d.isOpen || !d.store)
        raise(err::ObjectClosed, kRowGroupsSource);
    d.loadPending(); // the rows of an open that reads them on first use
    return d.store;
}

int RowGroups::column(const QString& name) const
{
    const int c = implOf(*m_rs).columnOf(name);
    // Raising here lets callers use the position as an index without checking for a negative one.
    if (c < 0)
        raise(err::ItemNotFound, kRowGroupsSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return c;
}

bool RowGroups::onlyNumbers(int column) const
{
    const std::shared_ptr<RowStore> s = store();
    if (column < 0 || column >= int(s->columns.size()))
        raise(err::ItemNotFound, kRowGroupsSource);
    const ColumnMeta& meta = s->columns[size_t(column)];
    if (meta.type == adBoolean)
        return false; // held as -1 and 0, whatever whole number the file holds
    const Storage storage = meta.storage;
    // (a column that has held only Null has no storage yet)
    const bool number = storage == Storage::Int32 || storage == Storage::Int64 ||
                        storage == Storage::Double || storage == Storage::None;
    return number && !s->hasOddValues(column);
}

RowGroup RowGroups::make(std::vector<int32_t> rows) const
{
    std::shared_ptr<RowStore> s = store();
    // Callers pass positions in ascending order; the stable sort relies on that to keep rows with
    // equal sort values in the order held.
    if (!m_sort->empty() && rows.size() > 1)
        sortRows(*s, *m_sort, rows);
    return RowGroup(std::move(s), std::move(rows));
}

RowGroup RowGroups::found(const std::shared_ptr<RowStore>& s, const IndexKey& key) const
{
    // Rows held in the order of the key (a statement ordered by it) are found by a binary search:
    // a lookup then costs by its own rows, not by building an index of every row held.
    if (key.kind == IndexKey::Int) {
        // The range is half open: 3 and 6 give rows 3, 4 and 5. Without a range the lookup falls
        // back to the index below.
        if (const std::optional<std::pair<int, int>> range = s->ascendingRange(m_key, key.i)) {
            std::vector<int32_t> rows;
            rows.reserve(size_t(range->second - range->first));
            for (int r = range->first; r < range->second; ++r)
                if (s->isLive(r))
                    rows.push_back(r);
            return make(std::move(rows));
        }
    }
    // The positions are copied out because the index is shared and make() reorders its rows.
    const std::span<const int32_t> found = s->index(m_key).find(key);
    std::vector<int32_t> rows;
    rows.reserve(found.size());
    for (const int32_t r : found)
        if (s->isLive(r))
            rows.push_back(r);
    return make(std::move(rows));
}

RowGroup RowGroups::of(int64_t key) const
{
    const std::shared_ptr<RowStore> s = store();
    const Storage storage = s->columns[size_t(m_key)].storage;
    // Other columns take the QVariant path, where 12 becomes the text "12" in a text column.
    if (storage == Storage::Int32 || storage == Storage::Int64 || storage == Storage::Double)
        return found(s, intKey(key)); // the key of a whole number in a number column
    return of(QVariant(qlonglong(key)));
}

RowGroup RowGroups::of(const QVariant& key) const
{
    const std::shared_ptr<RowStore> s = store();
    const std::optional<IndexKey> k = keyFor(s->columns[size_t(m_key)], key);
    // A key that cannot match, such as "abc" in a number column, gives an empty group without
    // touching the index.
    return k ? found(s, *k) : RowGroup(s, {});
}

RowGroup RowGroups::all() const
{
    const std::shared_ptr<RowStore> s = store();
    std::vector<int32_t> rows;
    rows.reserve(size_t(s->liveCount()));
    // Deleted rows still occupy positions, so the loop runs to rowCount(), not liveCount().
    const int n = s->rowCount();
    for (int r = 0; r < n; ++r)
        if (s->isLive(r))
            rows.push_back(r);
    return make(std::move(rows));
}

RowGroup RowGroups::rows(const QVariantList& bookmarks) const
{
    const std::shared_ptr<RowStore> s = store();
    std::vector<int32_t> rows;
    rows.reserve(size_t(bookmarks.size()));
    for (const QVariant& v : bookmarks) {
        const uint32_t id = bookmarkId(v);
        // One invalid bookmark fails the whole call, whereas a valid one whose row is gone is just
        // skipped below.
        if (!id)
            raise(err::BadBookmark, kRowGroupsSource);
        const int r = s->rowOfId(id);
        if (r >= 0 && s->isLive(r))
            rows.push_back(r);
    }
    // unique removes only adjacent duplicates, so sorting comes first: positions 7, 3, 7 become 3,
    // 7, 7 and then 3, 7.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return make(std::move(rows));
}

} // namespace ado
