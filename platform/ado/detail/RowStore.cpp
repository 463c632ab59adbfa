/*
 * Keeps a table's rows in memory column by column: null flags, an array that fits the column's
 * storage, and a map of odd values that the array cannot hold. A deleted row is marked and keeps
 * its position, so row numbers stay valid. Writes to existing cells run through changeCell, which
 * keeps the equality indexes in step, while the append paths enter their finished row themselves.
 * An index is built when first asked for and holds live rows; a Fenwick tree, built at the first
 * deletion, translates between rows and live positions. setColumns must come before the first row.
 */
#include "ado/detail/RowStore.h"

#include "basic/Basic.h"

#include <QHashFunctions>
#include <QStringEncoder>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

namespace ado::detail {

namespace {
// A date text in another form than the stored one: read as the regional settings read it.
QVariant dateOrText(const QString& s)
{
    // A text that does not parse as a date stays a text, so the cell still shows what the database
    // holds.
    if (const auto d = basic::ParseDate(s))
        return QVariant(*d);
    return QVariant(s);
}
} // namespace

// ---- Index keys ------------------------------------------------------------------------------------

IndexKey intKey(int64_t v)
{
    // Dates share this kind: keyOf passes their packed form here, so a date is looked up by its
    // packed whole number.
    IndexKey k;
    k.kind = IndexKey::Int;
    k.i = v;
    return k;
}

IndexKey numberKey(double v)
{
    // a whole double in the range of int64_t has the key of that whole number, so that a whole
    // number and a double that equal each other share their key
    if (v == std::floor(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        return intKey(int64_t(v));
    // Fractions and doubles outside the range end up here. Since -0.0 equals its floor, it has
    // already become the whole number 0, and both zeros share one key.
    IndexKey k;
    k.kind = IndexKey::Real;
    k.d = v;
    return k;
}

// The key holds the case-folded text, so "ABC" and "abc" are one value to the index. A lookup key
// has to be made here too, or its case would keep it from matching.
IndexKey textKey(const QString& s)
{
    IndexKey k;
    k.kind = IndexKey::Text;
    k.s = s.toCaseFolded();
    return k;
}

// ---- Equality index (open addressing with linear probing) ----------------------------------------

uint64_t EqIndex::bitsOf(const IndexKey& k)
{
    // Null has no content and needs no bits. For a text the 0 is a placeholder: insert replaces it
    // with the text's position in m_texts.
    switch (k.kind) {
    case IndexKey::Int:
        return uint64_t(k.i);
    case IndexKey::Real:
        return std::bit_cast<uint64_t>(k.d);
    default:
        return 0;
    }
}

namespace {
// Spreads a hash over the top bits, which pick the slot (Fibonacci hashing).
size_t spread(uint64_t h, IndexKey::Kind kind)
{
    // The kind is mixed in because different kinds can have the same bits: the whole number 0 and
    // Null both give 0, and without the kind they would begin at the same slot.
    return size_t((h ^ (uint64_t(kind) << 56)) * 0x9E3779B97F4A7C15ull);
}
} // namespace

size_t EqIndex::hashOf(const IndexKey& k) const
{
    return spread(k.kind == IndexKey::Text ? uint64_t(qHash(k.s)) : bitsOf(k), k.kind);
}

// Has to give the same hash as the overload for the key the slot was filled from, because grow and
// erase work out a slot's home from the slot alone. A text is therefore hashed again from m_texts.
size_t EqIndex::hashOf(const Slot& s) const
{
    const auto kind = IndexKey::Kind(s.tag - 1);
    return spread(kind == IndexKey::Text ? uint64_t(qHash(m_texts[size_t(s.bits)])) : s.bits, kind);
}

// The tag is the kind plus one, which leaves 0 for an empty slot. A whole number and a Real are
// not compared with each other here; numberKey has already given equal numbers the same kind.
bool EqIndex::holds(const Slot& s, const IndexKey& k) const
{
    if (s.tag != k.kind + 1)
        return false;
    switch (k.kind) {
    case IndexKey::Int:
        return s.bits == uint64_t(k.i);
    case IndexKey::Real:
        return std::bit_cast<double>(s.bits) == k.d;
    case IndexKey::Text:
        return m_texts[size_t(s.bits)] == k.s;
    case IndexKey::Null:
        return true;
    }
    return false;
}

// Returns the slot that holds the key, or the empty slot where its probe ends and where insert may
// put it. The table must have slots and at least one empty one, or the loop would not end; find
// and remove return early on an empty index, and insert grows the table first.
size_t EqIndex::locate(const IndexKey& k) const
{
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hashOf(k) >> m_shift;; i = (i + 1) & mask) {
        const Slot& s = m_slots[i];
        if (s.tag == 0 || holds(s, k))
            return i;
    }
}

void EqIndex::grow()
{
    // The size starts at 16 and doubles, so it stays a power of two. The masks used for wrapping
    // around depend on that.
    const size_t size = std::max<size_t>(16, m_slots.size() * 2);
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size));
    // Leaves as many top bits of the hash as a slot number needs: with 16 slots countr_zero gives
    // 4, the shift is 60, and the hash yields 0 to 15.
    m_shift = 64 - std::countr_zero(m_slots.size());
    const size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.tag == 0)
            continue;
        // The old slots hold distinct keys, so the first empty slot will do and no keys are
        // compared. Texts and row lists stay where they are, since a slot refers to them by
        // number.
        size_t i = hashOf(s) >> m_shift;
        while (m_slots[i].tag != 0)
            i = (i + 1) & mask;
        m_slots[i] = s;
    }
}

// The rows come in ascending order. The span points into the index itself, for a single row even
// at the slot, so it must not be used after the next insert or remove.
std::span<const int32_t> EqIndex::find(const IndexKey& k) const
{
    if (m_used == 0)
        return {};
    const Slot& s = m_slots[locate(k)];
    if (s.tag == 0)
        return {};
    // A value with one row keeps it in the slot. Negative numbers name a list: -1 is list 0, -2 is
    // list 1, which keeps row 0 apart from list 0.
    if (s.rows >= 0)
        return {&s.rows, 1};
    const RowList& list = m_lists[size_t(-s.rows - 1)];
    return {list.rows.data() + list.first, list.size()};
}

// Adds a row under a key and keeps the key's rows ascending. The row must not be under that key
// yet, as it would then be listed twice.
void EqIndex::insert(const IndexKey& k, int32_t row)
{
    // at most four fifths of the slots in use keeps the probes short
    if ((m_used + 1) * 5 > m_slots.size() * 4)
        grow();
    // Looked up after the growth, since growing moves the slots and would leave this reference
    // dangling.
    Slot& s = m_slots[locate(k)];
    if (s.tag == 0) {
        s.tag = uint8_t(k.kind + 1);
        s.rows = row;
        s.bits = bitsOf(k);
        // The slot has room for a number only, so the text goes into m_texts, first into a place
        // that erase has freed.
        if (k.kind == IndexKey::Text) {
            if (m_freeTexts.empty()) {
                s.bits = m_texts.size();
                m_texts.push_back(k.s);
            } else {
                s.bits = m_freeTexts.back();
                m_freeTexts.pop_back();
                m_texts[size_t(s.bits)] = k.s;
            }
        }
        ++m_used;
        return;
    }
    if (s.rows >= 0) {
        // a second row: the value gets a list
        int32_t list;
        if (m_freeLists.empty()) {
            list = int32_t(m_lists.size());
            m_lists.emplace_back();
        } else {
            list = m_freeLists.back();
            m_freeLists.pop_back();
        }
        m_lists[size_t(list)] = RowList{{std::min(s.rows, row), std::max(s.rows, row)}, 0};
        s.rows = -list - 1;
        return;
    }
    RowList& l = m_lists[size_t(-s.rows - 1)];
    std::vector<int32_t>& v = l.rows;
    // Building an index and appending rows bring the row numbers in rising order, so the end of
    // the list is tried before any search.
    if (v.back() < row) {
        v.push_back(row);
    } else if (l.first > 0 && row < v[l.first]) {
        v[--l.first] = row; // into the room that rows removed from the front left
    } else {
        const auto at = std::lower_bound(v.begin() + std::ptrdiff_t(l.first), v.end(), row);
        v.insert(at, row);
    }
}

// Takes a row from under its key; a key or row that is not there changes nothing. The key must be
// the one the row was inserted with, which is why callers work it out before they change the cell.
void EqIndex::remove(const IndexKey& k, int32_t row)
{
    if (m_used == 0)
        return;
    const size_t at = locate(k);
    Slot& s = m_slots[at];
    if (s.tag == 0)
        return;
    if (s.rows >= 0) {
        // The value's only row goes, and the value with it. A slot with a list does not reach
        // erase, so erase has no list to release.
        if (s.rows == row)
            erase(at);
        return;
    }
    const int32_t list = -s.rows - 1;
    RowList& l = m_lists[size_t(list)];
    std::vector<int32_t>& v = l.rows;
    // The places before l.first are leftover room with stale numbers, so the search must begin
    // after them.
    const auto begin = v.begin() + std::ptrdiff_t(l.first);
    const auto pos = std::lower_bound(begin, v.end(), row);
    if (pos == v.end() || *pos != row)
        return;
    // the shorter side moves over the row: the rows before it one on, or those after it one back
    const size_t before = size_t(pos - begin), after = size_t(v.end() - pos) - 1;
    // With the rows 3, 5, 8, 9, removing 5 has one row before it and two after: 3 moves one place
    // on, first becomes 1, and the list reads 3, 8, 9. Rows removed from the front in order thus
    // move nothing.
    if (before <= after) {
        std::move_backward(begin, pos, pos + 1);
        ++l.first;
        m_moved += before;
    } else {
        v.erase(pos);
        m_moved += after;
    }
    // Whichever side moved, the remaining row is the last element, because the spare room lies at
    // the front.
    if (l.size() == 1) {
        // one row left: it goes back into the slot
        s.rows = v.back();
        l = RowList{};
        m_freeLists.push_back(list);
    } else if (l.first > 16 && l.first * 2 > v.size()) {
        // the room at the front is more than the rows: it goes
        m_moved += l.size();
        // Waiting until the room outweighs the rows spreads the cost of this move over the many
        // removals that made the room.
        v.erase(v.begin(), v.begin() + std::ptrdiff_t(l.first));
        l.first = 0;
    }
}

// Empties a slot without breaking the probes that ran across it. A lookup stops at the first empty
// slot, so a later entry whose probe passes the hole has to move into it.
void EqIndex::erase(size_t hole)
{
    // The text is released before the slot is overwritten, as its number is lost afterwards.
    if (m_slots[hole].tag == IndexKey::Text + 1) {
        m_texts[size_t(m_slots[hole].bits)] = QString();
        m_freeTexts.push_back(uint32_t(m_slots[hole].bits));
    }
    // the slots after the hole move back into it where their probe passes it (no tombstones)
    const size_t mask = m_slots.size() - 1;
    for (size_t j = (hole + 1) & mask; m_slots[j].tag != 0; j = (j + 1) & mask) {
        const size_t home = hashOf(m_slots[j]) >> m_shift;
        // Both distances are taken around the end of the table. With the hole at 3 and an entry at
        // 5, a home of 2 gives 3 >= 2 and the entry moves; a home of 4 gives 1 >= 2 and it stays,
        // because its probe does not pass the hole.
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            m_slots[hole] = m_slots[j];
            hole = j;
        }
    }
    // The hole has wandered to the place of the last entry moved, and that slot is the one to
    // clear.
    m_slots[hole] = Slot{};
    --m_used;
}

// ---- Live counter (Fenwick tree, 1-based) ----------------------------------------------------------

void LiveCounter::append(bool live)
{
    // Element 0 of the tree is unused, so the tree's size is also the next index. The lowest set
    // bit of an index tells how many rows its element covers.
    const int i = int(m_tree.size()); // new 1-based index
    const int low = i & -i;
    // tree[i] = live(i) + sum of the elements (i - low, i - 1]
    int sum = live ? 1 : 0;
    // Adds up elements already there instead of visiting rows. For i = 4, low is 4 and the loop
    // adds tree[3] and tree[2], which cover rows 3 and 1 to 2 in 1-based counting.
    for (int j = i - 1; j > i - low; j -= j & -j)
        sum += m_tree[size_t(j)];
    m_tree.push_back(sum);
}

// Takes the row out of each element that covers it. It must be called once for a live row, as a
// second call would count it off again; markDeleted sees to that by testing the state first.
void LiveCounter::setDead(int row)
{
    for (int i = row + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[size_t(i)] -= 1;
}

// Counts the live rows before the given 0-based row, that row not included. Passing the number of
// rows gives the total.
int LiveCounter::prefix(int row) const
{
    int sum = 0;
    for (int i = row; i > 0; i -= i & -i)
        sum += m_tree[size_t(i)];
    return sum;
}

// Finds the 0-based row of the live row number k, also counted from 0. If there are not that many
// live rows, the result is the number of rows, which is no valid row.
int LiveCounter::select(int k) const
{
    // smallest position p (1-based) with prefix(p) >= k + 1
    int pos = 0, rest = k + 1;
    // The first step is the largest power of two that fits into the tree, so that the descent can
    // reach the last element.
    int step = 1;
    const int n = int(m_tree.size()) - 1;
    while (step * 2 <= n)
        step *= 2;
    // With rows live, dead, live, live the tree is 1, 1, 1, 3. For k = 1, rest is 2: step 4 fails
    // as 3 is not below 2, step 2 is taken and leaves rest 1, step 1 fails as 1 is not below 1.
    // The result is row 2, the second live row.
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next <= n && m_tree[size_t(next)] < rest) {
            pos = next;
            rest -= m_tree[size_t(next)];
        }
    }
    return pos; // 0-based row = (pos + 1) - 1
}

// ---- Store -----------------------------------------------------------------------------------------

void RowStore::setColumns(std::vector<ColumnMeta> cols)
{
    // Everything kept per column starts anew, the indexes included, so a reference that index()
    // gave out earlier is dead afterwards. Row ids and row states are not touched.
    columns = std::move(cols);
    criteriaCache.reset();
    m_cols.clear();
    m_cols.resize(columns.size());
    m_indexes.clear();
    m_indexes.resize(columns.size());
    m_indexed.clear();
    m_wanted.assign(columns.size(), 0);
    m_ascendingTo.assign(columns.size(), 0);
    m_rangeEnd.assign(columns.size(), 0);
}

void RowStore::reserve(int rows)
{
    const size_t n = size_t(std::max(rows, 0));
    m_rowIds.reserve(n);
    m_state.reserve(n);
    for (size_t c = 0; c < m_cols.size(); ++c) {
        ColumnData& d = m_cols[c];
        d.null.reserve(n);
        switch (columns[c].storage) {
        case Storage::Int32:
            d.ints.reserve(n);
            break;
        case Storage::Int64:
        case Storage::Date:
        case Storage::Double:
            d.wide.reserve(n);
            break;
        case Storage::Text:
            d.txt.reserve(n);
            break;
        // The column's kind is not decided yet, so there is no telling which array to enlarge.
        case Storage::None:
            break;
        }
    }
}

// Adds a live row with no cell written and leaves the indexes to the caller, who enters the row
// once its cells are final. An id of 0 asks for the next free one.
int RowStore::pushRow(uint32_t rowId)
{
    const int row = rowCount();
    if (rowId == 0)
        rowId = m_nextRowId;
    // Keeps the next id above any id given so far, so an id handed out later cannot meet one that
    // came from outside.
    m_nextRowId = std::max(m_nextRowId, rowId + 1);
    m_rowIds.push_back(rowId);
    m_state.push_back(Live);
    if (!m_dbDeleted.empty())
        m_dbDeleted.push_back(0);
    // The table grows by half its size beyond what is needed, so rising ids do not resize it at
    // each row. With 4 entries and id 4 it gets 4 + 1 + 2 = 7; the ids in between lead to -1.
    if (m_rowOfId.size() <= rowId)
        m_rowOfId.resize(size_t(rowId) + 1 + m_rowOfId.size() / 2, -1);
    m_rowOfId[rowId] = row;
    // the counter, once the first deletion has built it, counts every row
    if (m_counter.size() > 0)
        m_counter.append(true);
    ++m_live;
    ++m_version;
    return row;
}

// Adds a row whose cells are all Null. Built indexes still need an entry for it, or a lookup of
// Null would miss the row.
int RowStore::appendRow(uint32_t rowId)
{
    const int row = pushRow(rowId);
    // every column reads as Null at a row never written
    for (int c : m_indexed)
        indexInsert(c, row, IndexKey{});
    return row;
}

// Replaces the ids of the rows, in row order, and rebuilds the way back from id to row. The ids
// should be distinct: of two equal ones, the later row would be the one found.
void RowStore::setRowIds(const std::vector<uint32_t>& ids, uint32_t next)
{
    m_rowIds = ids;
    m_nextRowId = next;
    uint32_t maxId = 0;
    for (uint32_t id : ids)
        maxId = std::max(maxId, id);
    // The caller's next id is raised if it would repeat one in use. With no ids at all it still
    // becomes at least 1, since 0 means "choose one" in pushRow.
    m_nextRowId = std::max(m_nextRowId, maxId + 1);
    m_rowOfId.assign(size_t(maxId) + 1, -1);
    for (size_t r = 0; r < ids.size(); ++r)
        m_rowOfId[ids[r]] = int32_t(r);
}

// Gives -1 for an unknown id. The id of a deleted row still leads to its row, so a caller that
// needs a live row must test the state as well.
int RowStore::rowOfId(uint32_t id) const
{
    if (id >= m_rowOfId.size())
        return -1;
    return m_rowOfId[id];
}

// Marks a row deleted and leaves its cells in place, so they can still be read. A second call for
// the same row does nothing, which keeps m_live and the counter right.
void RowStore::markDeleted(int row)
{
    if (m_state[size_t(row)] != Live)
        return;
    // The counter is built now, from the states before this deletion. The row is still counted as
    // live here, and setDead below takes it off like any later one.
    if (m_counter.size() != rowCount()) {
        m_counter.clear();
        for (int r = 0; r < rowCount(); ++r)
            m_counter.append(m_state[size_t(r)] == Live);
    }
    // Indexes hold live rows only. The key is taken from the cells, which are unchanged, so it is
    // the one the row was entered with.
    for (int c : m_indexed)
        indexRemove(c, row, keyOf(row, c));
    m_state[size_t(row)] = Deleted;
    m_counter.setDead(row);
    --m_live;
    ++m_version;
}

// Compares the row states, the ids, the counter and the live count with one another and describes
// the first disagreement. An empty result means that they agree. It walks all rows, so its cost
// grows with the table.
QString RowStore::check() const
{
    const int n = rowCount();
    if (m_state.size() != size_t(n))
        return QStringLiteral("%1 row states for %2 rows").arg(m_state.size()).arg(n);
    // (the counter is checked before it is used: a short one would be read beyond its end)
    if (m_counter.size() != 0 && m_counter.size() != n)
        return QStringLiteral("a counter of %1 rows for %2").arg(m_counter.size()).arg(n);
    int dead = 0;
    for (int r = 0; r < n; ++r)
        dead += isLive(r) ? 0 : 1;
    if (dead > 0 && m_counter.size() == 0)
        return QStringLiteral("%1 dead rows without a counter").arg(dead);
    int live = 0;
    for (int r = 0; r < n; ++r) {
        // The size is tested first, so that an id beyond the table is reported and not used as a
        // position.
        if (m_rowOfId.size() <= m_rowIds[size_t(r)] || m_rowOfId[m_rowIds[size_t(r)]] != r)
            return QStringLiteral("row id %1 does not lead to row %2").arg(m_rowIds[size_t(r)]).arg(r);
        if (livePrefix(r) != live)
            return QStringLiteral("%1 live rows counted before row %2, %3 there")
                .arg(livePrefix(r))
                .arg(r)
                .arg(live);
        if (isLive(r)) {
            if (liveSelect(live) != r)
                return QStringLiteral("live row %1 found at row %2, not %3")
                    .arg(live)
                    .arg(liveSelect(live))
                    .arg(r);
            ++live;
        }
    }
    if (live != m_live)
        return QStringLiteral("%1 live rows counted, %2 there").arg(m_live).arg(live);
    return QString();
}

// The flags take no memory until the first one is set. From then on pushRow adds one for each new
// row, so that their number matches the rows.
void RowStore::setDbDeleted(int row, bool on)
{
    if (m_dbDeleted.empty()) {
        if (!on)
            return;
        m_dbDeleted.assign(m_rowIds.size(), 0);
    }
    m_dbDeleted[size_t(row)] = on ? 1 : 0;
}

// An odd value is one that the column's array cannot hold, such as a text in a whole-number
// column.
bool RowStore::hasOdd(int row, int col) const
{
    const auto& odd = m_cols[size_t(col)].odd;
    return !odd.empty() && odd.count(row) != 0;
}

QString RowStore::textAt(int row, int col) const
{
    return m_cols[size_t(col)].txt.read(
        size_t(row), [](const char* s, size_t n) { return QString::fromUtf8(s, qsizetype(n)); });
}

// The null flag decides first, so whatever the array or the odd map holds for a Null cell stays
// hidden.
QVariant RowStore::value(int row, int col) const
{
    const ColumnData& c = m_cols[size_t(col)];
    if (c.null[size_t(row)])
        return QVariant();
    // (the whole numbers, which most cells read are, without the frame of the other kinds)
    if (const ColumnMeta& m = columns[size_t(col)]; m.storage == Storage::Int32 && c.odd.empty()) [[likely]] {
        const int32_t x = c.ints[size_t(row)];
        return m.type == adBoolean ? QVariant(x != 0) : QVariant(int(x));
    }
    return otherValue(row, col);
}

// Reads a cell that is known not to be Null. An odd value takes precedence, because the array then
// holds only a filler or an outdated number for that row.
QVariant RowStore::otherValue(int row, int col) const
{
    const ColumnData& c = m_cols[size_t(col)];
    if (!c.odd.empty()) {
        auto it = c.odd.find(row);
        if (it != c.odd.end())
            return it->second;
    }
    const ColumnMeta& m = columns[size_t(col)];
    switch (m.storage) {
    case Storage::Int32:
        if (m.type == adBoolean)
            return QVariant(c.ints[size_t(row)] != 0);
        return QVariant(int(c.ints[size_t(row)]));
    case Storage::Int64:
        return QVariant(qlonglong(int64At(row, col)));
    case Storage::Double:
        return QVariant(m.type == adSingle ? singleValue(doubleAt(row, col)) : doubleAt(row, col));
    case Storage::Date:
        return QVariant(unpackDate(int64At(row, col)));
    case Storage::Text:
        if (m.type == adLongVarBinary)
            return c.txt.read(size_t(row),
                              [](const char* s, size_t n) { return QVariant(QByteArray(s, qsizetype(n))); });
        return QVariant(textAt(row, col));
    case Storage::None:
        return QVariant();
    }
    return QVariant();
}

// Gives a text cell as its stored bytes, so bytes that are not valid UTF-8 come through unchanged
// where value() would decode them. Null, odd values and other storages read as they do there.
QVariant RowStore::rawValue(int row, int col) const
{
    if (columns[size_t(col)].storage != Storage::Text || isNull(row, col) || hasOdd(row, col))
        return value(row, col);
    return readBytes(row, col, [](const char* s, size_t n) { return QVariant(QByteArray(s, qsizetype(n))); });
}

void RowStore::putText(ColumnData& c, size_t row, const char* s, int n)
{
    c.txt.set(row, s, size_t(n));
}

// Settles the kind of a column, after which typeFromValue no longer holds. The criteria cache is
// dropped because the column's type has changed; sizes other than those of whole numbers and
// doubles are left to the caller.
void RowStore::decideStorage(int col, Storage s, DataTypeEnum t)
{
    ColumnMeta& m = columns[size_t(col)];
    criteriaCache.reset();
    m.storage = s;
    m.type = t;
    m.typeFromValue = false;
    if (t == adInteger)
        m.definedSize = 4;
    else if (t == adDouble)
        m.definedSize = 8;
}

// Stores a value in the column's own array, or returns false if it does not belong there. The null
// flag is cleared in both cases, so on false the caller must put the value into the odd map, or an
// outdated number would show.
bool RowStore::writeCell(ColumnData& c, int col, size_t r, const QVariant& v)
{
    const ColumnMeta& m = columns[size_t(col)];
    const int id = typeIdOf(v);
    // The first value that is not Null decides the column. A LongLong also makes it Int32:
    // 5000000000 as the first value settles the type as adInteger, fails the range test below and
    // becomes an odd value.
    if (m.storage == Storage::None) {
        if (id == QMetaType::Int || id == QMetaType::Bool || id == QMetaType::LongLong)
            decideStorage(col, Storage::Int32, adInteger);
        else if (id == QMetaType::Double || id == QMetaType::Float)
            decideStorage(col, Storage::Double, adDouble);
        else if (id == QMetaType::QDateTime)
            decideStorage(col, Storage::Date, adDate);
        else
            decideStorage(col, Storage::Text, adVarWChar);
    }
    c.null.set(r, false);
    switch (m.storage) {
    case Storage::Int32: {
        if (id == QMetaType::Int) {
            c.ints.set(r, *static_cast<const int*>(v.constData()));
            return true;
        }
        // True is stored as -1 and false as 0, the form that loading and keyOf use as well.
        const qlonglong x =
            id == QMetaType::Bool ? (*static_cast<const bool*>(v.constData()) ? -1 : 0) : v.toLongLong();
        // A text is refused even if it reads as a number, so that "12" comes back as the text it
        // was and not as 12.
        if (x < INT32_MIN || x > INT32_MAX || id == QMetaType::QString)
            return false;
        c.ints.set(r, int32_t(x));
        return true;
    }
    case Storage::Int64:
        c.wide.set(r, uint64_t(v.toLongLong()));
        return true;
    case Storage::Double:
        if (id == QMetaType::Double) {
            c.wide.set(r, std::bit_cast<uint64_t>(*static_cast<const double*>(v.constData())));
            return true;
        }
        if (id == QMetaType::QString)
            return false;
        c.wide.set(r, std::bit_cast<uint64_t>(v.toDouble()));
        return true;
    case Storage::Date:
        if (id == QMetaType::QDateTime) {
            c.wide.set(r, uint64_t(packDate(*static_cast<const QDateTime*>(v.constData()))));
            return true;
        }
        if (id != QMetaType::QDate)
            return false;
        c.wide.set(
            r, uint64_t(packDate(v.toDate(), QTime(0, 0)))); // midnight, also where a zone's clock skips it
        return true;
    case Storage::Text: {
        // A byte array is taken as it is and a string is turned into UTF-8; other kinds are stored
        // as their text form.
        const QByteArray u = id == QMetaType::QByteArray ? v.toByteArray()
                             : id == QMetaType::QString ? static_cast<const QString*>(v.constData())->toUtf8()
                                                        : v.toString().toUtf8();
        putText(c, r, u.constData(), int(u.size()));
        return true;
    }
    case Storage::None:
        break;
    }
    return false;
}

// The way by which an existing cell is changed. It takes the old key, drops the odd value, lets
// the given function write, and then moves the row in the index. A write that went around it would
// leave the index with a key that remove can no longer find.
template <class Write> void RowStore::changeCell(int row, int col, Write&& write)
{
    ColumnData& c = m_cols[size_t(col)];
    // the order of the column is checked again from this row on
    int& ascending = m_ascendingTo[size_t(col)];
    if (ascending > row)
        ascending = row;
    // A dead row has already left the indexes, so a write to it must not enter it again.
    const bool indexed = m_indexes[size_t(col)] != nullptr && isLive(row);
    IndexKey oldKey;
    if (indexed)
        oldKey = keyOf(row, col);
    // Dropped before the write, which may set a new odd value. Left in place, the old one would
    // hide what goes into the array.
    if (!c.odd.empty())
        c.odd.erase(row);
    write(c);
    if (indexed) {
        const IndexKey newKey = keyOf(row, col);
        // Keys can be equal where the cells differ: changing "ABC" to "abc" needs no work on the
        // index.
        if (!(newKey == oldKey)) {
            indexRemove(col, row, oldKey);
            indexInsert(col, row, newKey);
        }
    }
}

void RowStore::setValue(int row, int col, const QVariant& v)
{
    changeCell(row, col, [&](ColumnData& c) {
        if (isNullValue(v))
            c.null.set(size_t(row), true);
        else if (!writeCell(c, col, size_t(row), v))
            c.odd[row] = v;
    });
}

// Does what setValue does, without building a QVariant for the common kinds. Where the kind does
// not match the storage, including a column not decided yet, setValue does the conversion.
void RowStore::setCell(int row, int col, const Cell& v)
{
    const Storage storage = columns[size_t(col)].storage;
    if (v.kind == Cell::Null) {
        changeCell(row, col, [&](ColumnData& c) { c.null.set(size_t(row), true); });
    } else if (v.kind == Cell::Int && storage == Storage::Int32) {
        changeCell(row, col, [&](ColumnData& c) {
            c.null.set(size_t(row), false);
            c.ints.set(size_t(row), v.i);
        });
    } else if (v.kind == Cell::Double && storage == Storage::Double) {
        changeCell(row, col, [&](ColumnData& c) {
            c.null.set(size_t(row), false);
            c.wide.set(size_t(row), std::bit_cast<uint64_t>(v.d));
        });
    } else {
        setValue(row, col, v.toVariant());
    }
}

// Takes a cell as the store holds it, so that restoreCell can put it back without converting
// anything. The odd value is taken along even from a cell flagged Null.
RowStore::HeldCell RowStore::heldCell(int row, int col) const
{
    const ColumnData& c = m_cols[size_t(col)];
    HeldCell h;
    h.null = c.null[size_t(row)];
    if (!c.odd.empty()) {
        const auto it = c.odd.find(row);
        if (it != c.odd.end())
            h.odd = it->second;
    }
    if (h.null)
        return h;
    switch (columns[size_t(col)].storage) {
    case Storage::Int32:
        // The step through uint32_t keeps the upper half of the bits 0: -1 is held as 0xFFFFFFFF
        // and read back as -1.
        h.bits = uint64_t(uint32_t(c.ints[size_t(row)]));
        break;
    case Storage::Int64:
    case Storage::Double:
    case Storage::Date:
        h.bits = c.wide[size_t(row)];
        break;
    case Storage::Text:
        // The word that the text container keeps for the cell, not a decoded text; it has a
        // meaning only for this column's container.
        h.bits = c.txt.cell(size_t(row));
        break;
    case Storage::None:
        break;
    }
    return h;
}

// Puts back what heldCell took from the same column. It goes through changeCell, so a live row's
// index entries follow the restored value.
void RowStore::restoreCell(int row, int col, const HeldCell& h)
{
    changeCell(row, col, [&](ColumnData& c) {
        c.null.set(size_t(row), h.null);
        if (!h.null) {
            switch (columns[size_t(col)].storage) {
            case Storage::Int32:
                c.ints.set(size_t(row), int32_t(uint32_t(h.bits)));
                break;
            case Storage::Int64:
            case Storage::Double:
            case Storage::Date:
                c.wide.set(size_t(row), h.bits);
                break;
            case Storage::Text:
                c.txt.setCell(size_t(row), h.bits);
                break;
            case Storage::None:
                break;
            }
        }
        if (h.odd)
            c.odd[row] = *h.odd;
    });
}

// Prepares a grid of cells without forms. A position of -1 means that no form was given, so
// m_sizes need not be cleared when the shape stays the same.
void AppendForms::reset(size_t rows, size_t columns)
{
    m_bytes.clear();
    m_dates.clear();
    if (m_columns == columns && m_at.size() == rows * columns) {
        // the same shape as before (a row added after a row): only the cells given forms are cleared
        for (size_t i : m_given)
            m_at[i] = -1;
        m_given.clear();
        return;
    }
    m_columns = columns;
    m_at.assign(rows * columns, -1);
    m_sizes.assign(rows * columns, 0);
    m_given.clear();
}

// Adds the stored text of a date and remembers its packed value as well, so the text can serve the
// INSERT and the number the store. The last date's text outlives reset and is reused while the
// time stays the same.
void AppendForms::setDate(size_t row, int col, int64_t packed)
{
    // The cells lie row after row: with 3 columns, row 2 and column 1 give 2 * 3 + 1 = 7.
    const size_t i = row * m_columns + size_t(col);
    // rows added one after another often carry the same time (that of the change)
    if (m_lastDateSize < 0 || m_lastDate != packed) {
        m_lastDate = packed;
        m_lastDateSize = storedDateChars(packed, m_lastDateText);
    }
    const int n = m_lastDateSize;
    // A position is kept and not a pointer, because m_bytes may move when it grows.
    const qsizetype at = qsizetype(m_bytes.size());
    m_bytes.insert(m_bytes.end(), m_lastDateText, m_lastDateText + n);
    m_at[i] = at;
    m_sizes[i] = n;
    m_given.push_back(i);
    m_dates.emplace_back(i, packed);
}

void AppendForms::set(size_t row, int col, const QString& text)
{
    const size_t i = row * m_columns + size_t(col);
    const qsizetype at = qsizetype(m_bytes.size());
    QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // Makes room for the most bytes the text could need; the buffer is cut back to the real end
    // once the length is known.
    m_bytes.resize(size_t(at + encoder.requiredSpace(text.size())));
    const char* end = encoder.appendToBuffer(m_bytes.data() + at, text);
    if (encoder.hasError()) {
        // a lone surrogate: toUtf8 replaces it otherwise than the encoder does
        const QByteArray u = text.toUtf8();
        m_bytes.resize(size_t(at));
        m_bytes.insert(m_bytes.end(), u.constData(), u.constData() + u.size());
    } else {
        m_bytes.resize(size_t(end - m_bytes.data()));
    }
    m_at[i] = at;
    m_sizes[i] = int(qsizetype(m_bytes.size()) - at);
    m_given.push_back(i);
}

// Adds a row with its values in one go. The values are found by column number, not by their place
// in the set. changeCell is not needed: the row has no old key and no odd value yet, and
// ascendingRange checks rows beyond its mark by itself.
int RowStore::appendRow(const std::vector<Cell>& values, std::span<const int> set, const AppendForms* forms,
                        size_t formsRow)
{
    const int row = pushRow(0);
    // the columns not set read as Null at the new row
    const size_t r = size_t(row);
    for (int c : set) {
        const Cell& v = values[size_t(c)];
        ColumnData& d = m_cols[size_t(c)];
        const Storage s = columns[size_t(c)].storage;
        // the unboxed values stored as writeCell stores them
        switch (v.kind) {
        case Cell::Null:
            continue;
        case Cell::Int:
            if (s == Storage::Int32) {
                d.null.set(r, false);
                d.ints.set(r, v.i);
                continue;
            }
            // A whole number for another storage, or for a column not decided yet, leaves the
            // switch and takes the general way through writeCell below.
            break;
        case Cell::Double:
            if (s == Storage::Double) {
                d.null.set(r, false);
                d.wide.set(r, std::bit_cast<uint64_t>(v.d));
                continue;
            }
            break;
        case Cell::Bool:
            if (s == Storage::Int32) {
                d.null.set(r, false);
                d.ints.set(r, v.b ? -1 : 0);
                continue;
            }
            break;
        case Cell::Other:
            if (const char* u = nullptr; s == Storage::Text && forms) {
                int n = 0;
                if (forms->find(formsRow, c, u, n)) {
                    // the text as writeCell would store it, from the form made for the INSERT
                    d.null.set(r, false);
                    putText(d, r, u, n);
                    continue;
                }
            } else if (int64_t packed = 0;
                       s == Storage::Date && forms && forms->findDate(formsRow, c, packed)) {
                // the date as writeCell would pack it, packed once for the INSERT and the store
                d.null.set(r, false);
                d.wide.set(r, uint64_t(packed));
                continue;
            }
            // Also reached when no form was given for the cell. A null value is skipped, as the
            // new row already reads as Null there.
            if (!isNullValue(v.other) && !writeCell(d, c, r, v.other))
                d.odd[row] = v.other;
            continue;
        }
        const QVariant q = v.toVariant();
        if (!isNullValue(q) && !writeCell(d, c, r, q))
            d.odd[row] = q;
    }
    // Done after all cells are written, so each index gets the row once and under its final key.
    // Columns not set are entered as Null.
    for (int c : m_indexed)
        indexInsert(c, row, keyOf(row, c));
    return row;
}

// Works out the key under which a cell is indexed. For an unchanged cell it must give the same key
// each time, since changeCell and markDeleted use it to find the entry to remove.
IndexKey RowStore::keyOf(int row, int col) const
{
    const ColumnData& c = m_cols[size_t(col)];
    if (c.null[size_t(row)])
        return IndexKey{};
    if (!c.odd.empty()) {
        auto it = c.odd.find(row);
        if (it != c.odd.end()) {
            const QVariant& v = it->second;
            if (v.typeId() == QMetaType::QString)
                return textKey(v.toString());
            if (v.typeId() == QMetaType::QDateTime)
                return intKey(packDate(v.toDateTime()));
            // An odd number gets the same key as it would in a fitting column, so 5000000000 in an
            // Int32 column is found by its whole-number key.
            Number n;
            if (numberOfVariant(v, n))
                return n.whole ? intKey(n.i) : numberKey(n.d);
            return numberKey(v.toDouble());
        }
    }
    const ColumnMeta& m = columns[size_t(col)];
    switch (m.storage) {
    case Storage::Int32:
        // Any number but 0 counts as true and gets the key -1, so a stored 1 and a stored -1 are
        // the same value to a lookup.
        return intKey(m.type == adBoolean ? (c.ints[size_t(row)] != 0 ? -1 : 0) : c.ints[size_t(row)]);
    case Storage::Int64:
    case Storage::Date:
        return intKey(int64At(row, col));
    case Storage::Double:
        // A single goes through singleValue as in otherValue, so the key matches the number that a
        // reader of the cell sees.
        return numberKey(m.type == adSingle ? singleValue(doubleAt(row, col)) : doubleAt(row, col));
    case Storage::Text:
        return textKey(textAt(row, col));
    case Storage::None:
        break;
    }
    return IndexKey{};
}

// The column must have its index already; callers make sure by testing m_indexes or by walking
// m_indexed.
void RowStore::indexRemove(int col, int row, const IndexKey& k)
{
    m_indexes[size_t(col)]->remove(k, row);
}

void RowStore::indexInsert(int col, int row, const IndexKey& k)
{
    m_indexes[size_t(col)]->insert(k, row);
}

// Finds the rows equal to a key without an index, in a whole-number column whose values never
// fall. The result runs from first up to but not including last and may cover dead rows, which the
// caller has to skip. No result means that the column does not qualify; an empty range means that
// the key is not there.
std::optional<std::pair<int, int>> RowStore::ascendingRange(int col, int64_t key)
{
    const ColumnMeta& m = columns[size_t(col)];
    const ColumnData& c = m_cols[size_t(col)];
    int& ascending = m_ascendingTo[size_t(col)];
    // Odd values rule the column out only while they are there. A mark of -1 stays, as changeCell
    // lowers only marks above the row.
    if (m.storage != Storage::Int32 || m.type == adBoolean || !c.odd.empty() || ascending < 0)
        return std::nullopt;
    const int n = rowCount();
    if (ascending < n) {
        const size_t from = size_t(ascending), to = size_t(n);
        // Only the rows added or changed since the last check are looked at. The start is at least
        // 1 because row 0 has no row before it to fall below.
        if (c.null.firstSet(from, to) != to || c.ints.firstDescent(std::max<size_t>(from, 1), to) != to) {
            ascending = -1;
            return std::nullopt;
        }
        ascending = n;
    }
    // No cell of the column can hold such a key. The test comes first also because the search
    // below looks for key + 1, which an int64_t holds for any key that passes.
    if (key < INT32_MIN || key > INT32_MAX)
        return std::pair<int, int>(0, 0);
    const auto below = [&](int r, int64_t k) { return int64_t(c.ints[size_t(r)]) < k; };
    // The first row from `from` on that is not below k, where the rows before `from` are: found by
    // steps that double from `from` (a walk asks for the keys in their order, so the rows of the
    // next key begin where those of the last one ended, and their few rows lie close together),
    // then by halving.
    const auto firstNotBelow = [&](int from, int64_t k) {
        // From row 0 the probes fall on rows 0, 2, 5 and 10. Each probe that is below k moves lo
        // past it; the first that is not becomes hi, and the halving then searches what is left
        // between.
        int lo = from, hi = n, step = 1;
        for (int probe = from; probe < n; probe = lo + step, step *= 2) {
            if (!below(probe, k)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (below(mid, k))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    };
    int& hint = m_rangeEnd[size_t(col)];
    // The hint may be outdated after writes, so it counts only if the row before it is below the
    // key; in an ascending column all earlier rows are then below it too. With the values 1, 1, 2,
    // 2, 3, key 1 gives rows 0 to 2 and the hint 2, and key 2 starts there and gives 2 to 4.
    const int from = hint > 0 && hint <= n && below(hint - 1, key) ? hint : 0;
    const int first = from > 0 ? firstNotBelow(from, key) : [&] {
        int lo = 0, hi = n;
        while (lo < hi) { // the first row not below key
            const int mid = lo + (hi - lo) / 2;
            if (below(mid, key))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }();
    const int last = firstNotBelow(first, key + 1); // the first row above key
    hint = last;
    return std::pair<int, int>(first, last);
}

namespace {
int64_t g_rowStoreRowsIndexed = 0; // rows put into equality indexes as they are built
} // namespace

// Builds the column's index at the first request and returns the same one afterwards. The
// reference stays valid until setColumns drops the indexes.
const EqIndex& RowStore::index(int col)
{
    auto& slot = m_indexes[size_t(col)];
    if (!slot) {
        slot = std::make_unique<EqIndex>();
        // From here on appends and deletions keep this index up to date, as they walk m_indexed.
        m_indexed.push_back(col);
        const int n = rowCount();
        g_rowStoreRowsIndexed += n;
        for (int r = 0; r < n; ++r)
            if (isLive(r))
                slot->insert(keyOf(r, col), r);
    }
    return *slot;
}

// ---- Loading ---------------------------------------------------------------------------------------

namespace {
// Whether the text of a date that parseStoredDate read is the date's stored form exactly as the
// layer writes it (storedDateChars): "YYYY-MM-DD HH:MM:SS", with ".mmm" only when the
// milliseconds are not 0. The four-digit year, the fields and their range were checked by the parse.
bool inStoredForm(const char* s, int len, int64_t packed)
{
    // A date without a time has its closing zero at this place, so it counts as another form.
    if (s[10] != ' ')
        return false;
    // A text of 23 characters that ends in ".000" is not the stored form, because the layer leaves
    // out milliseconds that are 0.
    return len == 19 || (len == 23 && packed % 1000 != 0);
}
} // namespace

// Adds the row on which the statement stands; its columns must come in the order of the store's.
// Values that do not fit the column are kept as odd ones and not converted away. If formCells is
// given, it receives the columns whose database value is not in the form the layer writes.
void RowStore::appendFromStatement(void* stmtPtr, uint32_t rowId, std::vector<int>* formCells)
{
    auto* stmt = static_cast<sqlite3_stmt*>(stmtPtr);
    const int row = pushRow(rowId);
    const size_t r = size_t(row);
    const int n = int(m_cols.size());
    // (the columns taken once: the writes into the cells below could otherwise be those of the
    // vectors' own pointers, which the loop would read again for every cell)
    ColumnData* const data = m_cols.data();
    ColumnMeta* const metas = columns.data();
    for (int col = 0; col < n; ++col) {
        // one call of the statement per cell; its value is read as the column's storage needs
        sqlite3_value* const v = sqlite3_column_value(stmt, col);
        const int t = sqlite3_value_type(v);
        if (t == SQLITE_NULL)
            continue; // a row never written reads as Null (and binding Null writes it)
        ColumnData& c = data[col];
        ColumnMeta& m = metas[col];
        if (m.storage == Storage::None) {
            const ColumnType ct = columnTypeFromValue(t);
            decideStorage(col, ct.storage, ct.type);
            // Set after decideStorage, which sets the size itself for some types and would
            // overwrite this one.
            m.definedSize = ct.definedSize;
        }
        c.null.set(r, false);
        // (a text column whose cell holds a text, a date column whose cell holds a date in the
        // layer's form, clear the flag below)
        bool otherForm = m.storage == Storage::Text || m.storage == Storage::Date;
        switch (m.storage) {
        case Storage::Int32: {
            if (t == SQLITE_INTEGER) {
                const sqlite3_int64 x = sqlite3_value_int64(v);
                if (m.type == adBoolean) {
                    c.ints.set(r, x != 0 ? -1 : 0);
                } else if (x >= INT32_MIN && x <= INT32_MAX) {
                    c.ints.set(r, int32_t(x));
                } else {
                    // The array gets a filler of 0 and the real value goes into the odd map, which
                    // readers ask first. The same is done below for each value that does not fit.
                    c.ints.set(r, 0);
                    c.odd[row] = QVariant(qlonglong(x));
                }
            } else if (t == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(v);
                if (m.type == adBoolean) {
                    c.ints.set(r, d != 0 ? -1 : 0);
                } else {
                    c.ints.set(r, 0);
                    c.odd[row] = QVariant(d);
                }
            } else {
                c.ints.set(r, 0);
                c.odd[row] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                        sqlite3_value_bytes(v)));
            }
            break;
        }
        case Storage::Int64:
            if (t == SQLITE_INTEGER) {
                c.wide.set(r, uint64_t(sqlite3_value_int64(v)));
            } else {
                c.wide.set(r, 0);
                c.odd[row] =
                    t == SQLITE_FLOAT
                        ? QVariant(sqlite3_value_double(v))
                        : QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                     sqlite3_value_bytes(v)));
            }
            break;
        case Storage::Double:
            if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
                c.wide.set(r, std::bit_cast<uint64_t>(sqlite3_value_double(v)));
            } else {
                c.wide.set(r, 0);
                c.odd[row] = QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                        sqlite3_value_bytes(v)));
            }
            break;
        case Storage::Date: {
            int64_t packed = 0;
            if (t == SQLITE_TEXT) {
                // The text is fetched before its length: sqlite3_value_text may convert the value
                // to UTF-8, and the byte count has to be that of the converted text.
                const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                if (parseStoredDate(s, len, packed)) {
                    c.wide.set(r, uint64_t(packed));
                    otherForm = !inStoredForm(s, len, packed);
                } else {
                    c.wide.set(r, 0);
                    // Kept as an odd value even if dateOrText could read it as a date, so the
                    // column's array holds only dates that were packed directly.
                    c.odd[row] = dateOrText(QString::fromUtf8(s, len));
                }
            } else if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
                // A number in a date column is read as an OLE day count. otherForm stays set,
                // since the database does not hold the date as text.
                c.wide.set(r, uint64_t(packedFromOleDate(sqlite3_value_double(v))));
            } else {
                c.wide.set(r, 0);
                c.odd[row] = QVariant(
                    QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
            }
            break;
        }
        case Storage::Text: {
            if (t == SQLITE_TEXT || t == SQLITE_BLOB) {
                const char* s = t == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_value_text(v))
                                                 : static_cast<const char*>(sqlite3_value_blob(v));
                putText(c, r, s, sqlite3_value_bytes(v));
                // A blob's bytes are kept just like a text's, but the cell is reported, as the
                // database holds no text there.
                otherForm = t != SQLITE_TEXT;
            } else if (t == SQLITE_INTEGER) {
                const QByteArray s = QByteArray::number(sqlite3_value_int64(v));
                putText(c, r, s.constData(), int(s.size()));
            } else {
                // Fifteen significant digits hide the rounding of binary fractions: 0.1 + 0.2
                // becomes "0.3".
                const QByteArray s = QByteArray::number(sqlite3_value_double(v), 'g', 15);
                putText(c, r, s.constData(), int(s.size()));
            }
            break;
        }
        case Storage::None:
            break;
        }
        if (otherForm && formCells)
            formCells->push_back(col);
    }
    // Every index gets the row, with the Null key for columns that the loop above skipped.
    for (int c : m_indexed)
        indexInsert(c, row, keyOf(row, c));
}

// Reads column i of the statement's current row as a value of the kind that m describes, without
// touching a store. What does not fit is returned in its own kind, and writeCell can then refuse
// it.
QVariant valueFromStatement(void* stmtPtr, int i, const ColumnMeta& m)
{
    auto* stmt = static_cast<sqlite3_stmt*>(stmtPtr);
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER: {
        const sqlite3_int64 x = sqlite3_column_int64(stmt, i);
        if (m.type == adBoolean)
            return QVariant(x != 0);
        if (m.storage == Storage::Double)
            return QVariant(double(x));
        if (m.storage == Storage::Date)
            return QVariant(unpackDate(packedFromOleDate(double(x))));
        // Beyond the range of int the number stays a qlonglong, which setValue then keeps as an
        // odd value, just as loading does.
        if (m.storage == Storage::Int32 && x >= INT32_MIN && x <= INT32_MAX)
            return QVariant(int(x));
        return QVariant(qlonglong(x));
    }
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, i);
        if (m.storage == Storage::Date)
            return QVariant(unpackDate(packedFromOleDate(d)));
        return QVariant(m.type == adSingle ? singleValue(d) : d);
    }
    // Texts and blobs both come here. In a date column, a text that parseStoredDate cannot read is
    // returned as text.
    default: {
        const char* s = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        const int len = sqlite3_column_bytes(stmt, i);
        int64_t packed = 0;
        if (m.storage == Storage::Date && parseStoredDate(s, len, packed))
            return QVariant(unpackDate(packed));
        return QVariant(QString::fromUtf8(s, len));
    }
    }
}

// Writes newly read values into an existing row. Column i of the statement belongs to cols[i], so
// the statement may select just a few columns in any order. Going through setValue keeps the
// indexes right.
void RowStore::refreshFromStatement(int row, void* stmtPtr, const std::vector<int>& cols)
{
    auto* stmt = static_cast<sqlite3_stmt*>(stmtPtr);
    for (size_t i = 0; i < cols.size(); ++i) {
        const int col = cols[i];
        const int t = sqlite3_column_type(stmt, int(i));
        if (columns[size_t(col)].storage == Storage::Text && (t == SQLITE_TEXT || t == SQLITE_BLOB)) {
            // the bytes as stored, as appendFromStatement keeps them
            const char* s = t == SQLITE_TEXT
                                ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, int(i)))
                                : static_cast<const char*>(sqlite3_column_blob(stmt, int(i)));
            // Passed as a byte array, which writeCell stores unchanged; a QString would replace
            // bytes that are not valid UTF-8.
            setValue(row, col, QVariant(QByteArray(s, sqlite3_column_bytes(stmt, int(i)))));
            continue;
        }
        setValue(row, col, valueFromStatement(stmt, int(i), columns[size_t(col)]));
    }
}

} // namespace ado::detail

namespace ado {

// A running total over all stores, raised whenever an index is built. Comparing it before and
// after an operation tells whether that operation built one over existing rows.
int64_t rowsIndexed()
{
    return detail::g_rowStoreRowsIndexed;
}

} // namespace ado
