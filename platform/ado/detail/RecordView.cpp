#include "ado/detail/RecordView.h"

#include "ado/Error.h"
#include "jetsql/JetSql.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <numeric>
#include <string_view>

namespace ado::detail {

void RecordView::attach(RowStore* store)
{
    m_store = store;
    m_identity = true;
    m_rows.clear();
    m_first = 0;
    m_mapValid = false;
    m_criteria.reset();
    m_bookmarkFilter.clear();
    m_bookmarkFiltered = false;
    m_filterValue = QVariant(0);
    m_sortText.clear();
    m_sortKeys.clear();
}

void RecordView::replaceStore(RowStore* store)
{
    m_store = store;
    m_mapValid = false;
    if (m_criteria) {
        try {
            m_criteria = Criteria::parse(m_criteria->text(), *m_store);
        } catch (const com::ComError&) {
            m_criteria.reset();
            m_filterValue = QVariant(0);
        }
    }
    rebuild();
}

void RecordView::releaseRows()
{
    m_store = nullptr;
    std::vector<int32_t>().swap(m_rows);
    m_first = 0;
    std::vector<uint32_t>().swap(m_stampOf);
    std::vector<int32_t>().swap(m_posOfPhys);
    m_mapValid = false;
}

void RecordView::setFilter(std::shared_ptr<const Criteria> criteria, std::vector<uint32_t> marks,
                           bool byMarks, const QVariant& value)
{
    m_criteria = std::move(criteria);
    m_bookmarkFilter = std::move(marks);
    m_bookmarkFiltered = byMarks;
    m_filterValue = value;
}

void RecordView::setPos(int p)
{
    const int n = count();
    if (p < 0)
        p = -1;
    if (p > n)
        p = n;
    pos = p;
    curPhys = (p >= 0 && p < n) ? physAt(p) : -1;
    onDeleted = false;
}

int RecordView::posOf(int phys) const
{
    if (phys < 0 || phys >= m_store->rowCount())
        return -1;
    if (m_identity)
        return m_store->isLive(phys) ? m_store->livePrefix(phys) : -1;
    // A few rows (a filter on one parent's rows) are searched: the map below costs by the rows of the
    // whole store, which a view of a few rows would pay for on every first lookup.
    const auto shown = m_rows.begin() + std::ptrdiff_t(m_first);
    if (m_rows.size() - m_first <= kSearchedRows) {
        const auto it = std::find(shown, m_rows.end(), phys);
        return it == m_rows.end() ? -1 : int(it - shown);
    }
    if (!m_mapValid) {
        const size_t n = size_t(m_store->rowCount());
        if (m_stampOf.size() < n) {
            m_stampOf.resize(n, 0);
            m_posOfPhys.resize(n, -1);
        }
        if (++m_stamp == 0) {
            std::fill(m_stampOf.begin(), m_stampOf.end(), 0);
            m_stamp = 1;
        }
        for (size_t i = m_first; i < m_rows.size(); ++i) {
            m_stampOf[size_t(m_rows[i])] = m_stamp;
            m_posOfPhys[size_t(m_rows[i])] = int32_t(i);
        }
        m_mapValid = true;
    }
    return size_t(phys) < m_stampOf.size() && m_stampOf[size_t(phys)] == m_stamp
               ? m_posOfPhys[size_t(phys)] - int(m_first)
               : -1;
}

void RecordView::markSynced()
{
    m_syncedVersion = m_store->version();
    m_knownRows = m_store->rowCount();
    m_syncedCount = count();
}

bool RecordView::joins(int phys) const
{
    if (m_criteria)
        return m_criteria->matches(*m_store, phys);
    if (m_bookmarkFiltered)
        return std::find(m_bookmarkFilter.begin(), m_bookmarkFilter.end(), m_store->rowId(phys)) !=
               m_bookmarkFilter.end();
    return true;
}

void RecordView::takeInChanges(bool adding)
{
    // rows were added or deleted through a clone: the cursor keeps its row, or (its row deleted)
    // goes to the row that followed it, or stays at EOF
    const bool atEnd = curPhys < 0 && pos >= m_syncedCount;
    int following = pos; // the position of the row that followed a deleted current row
    if (m_identity) {
        if (curPhys >= 0)
            following = m_store->livePrefix(curPhys);
    } else {
        dropRemovedFront();
        size_t kept = 0;
        int keptBefore = 0;
        for (size_t i = 0; i < m_rows.size(); ++i) {
            const int32_t r = m_rows[i];
            if (!m_store->isLive(r))
                continue;
            if (int(i) < pos)
                ++keptBefore;
            m_rows[kept++] = r;
        }
        m_rows.resize(kept);
        following = keptBefore;
        // the rows added join the view as the filter decides
        for (int r = m_knownRows; r < m_store->rowCount(); ++r)
            if (m_store->isLive(r) && joins(r))
                m_rows.push_back(r);
        m_mapValid = false;
    }
    markSynced();
    if (adding || atEnd) {
        pos = count();
    } else if (curPhys >= 0) {
        if (m_store->isLive(curPhys)) {
            const int p = posOf(curPhys);
            if (p >= 0)
                pos = p;
        } else {
            onDeleted = true;
            pos = following;
        }
    }
}

void RecordView::appendRow(int phys)
{
    if (m_identity)
        return;
    m_rows.push_back(phys);
    if (m_mapValid) {
        if (m_stampOf.size() <= size_t(phys)) {
            m_stampOf.resize(size_t(phys) + 1, 0);
            m_posOfPhys.resize(size_t(phys) + 1, -1);
        }
        m_stampOf[size_t(phys)] = m_stamp;
        m_posOfPhys[size_t(phys)] = int32_t(m_rows.size() - 1);
    }
}

void RecordView::removeAt(int p)
{
    if (m_identity || p < 0 || p >= count())
        return;
    const auto begin = m_rows.begin() + std::ptrdiff_t(m_first);
    const auto at = begin + p;
    const size_t after = m_rows.size() - m_first - size_t(p) - 1;
    if (size_t(p) <= after) {
        // the rows before it move one on: their positions stay, and so do those of the map when none
        // moved (the row at the front leaves)
        if (m_mapValid && size_t(*at) < m_stampOf.size())
            m_stampOf[size_t(*at)] = 0;
        if (p > 0)
            m_mapValid = false;
        std::move_backward(begin, at, at + 1);
        ++m_first;
        m_moved += size_t(p);
    } else {
        m_rows.erase(at);
        m_mapValid = false;
        m_moved += after;
    }
    if (m_first > 16 && m_first * 2 > m_rows.size())
        dropRemovedFront();
}

void RecordView::dropRemovedFront()
{
    if (m_first == 0)
        return;
    m_moved += m_rows.size() - m_first;
    m_rows.erase(m_rows.begin(), m_rows.begin() + std::ptrdiff_t(m_first));
    m_first = 0;
    m_mapValid = false;
}

int RecordView::find(const Criteria& criteria, int from, bool forward) const
{
    const int n = count();
    if (n == 0 || (forward ? from >= n : from < 0))
        return -1;
    from = std::clamp(from, 0, n - 1);
    RowStore& store = *m_store;
    const std::optional<std::span<const int32_t>> indexed = criteria.indexedRows(store);
    if (indexed && indexed->empty())
        return -1;
    if (indexed && m_identity) {
        // natural order: the rows of the index, in physical order, are in view order
        const int startPhys = physAt(from);
        if (forward) {
            for (auto it = std::lower_bound(indexed->begin(), indexed->end(), startPhys);
                 it != indexed->end(); ++it)
                if (store.isLive(*it) && criteria.matches(store, *it))
                    return posOf(*it);
        } else {
            for (auto it = std::upper_bound(indexed->begin(), indexed->end(), startPhys);
                 it != indexed->begin();) {
                --it;
                if (store.isLive(*it) && criteria.matches(store, *it))
                    return posOf(*it);
            }
        }
        return -1;
    }
    // a walk over the view from the start; with an index it stops after as many rows as the index
    // gives, and the nearest of those rows beyond the walk is looked up by position instead
    const int step = forward ? 1 : -1;
    const size_t limit = indexed ? std::max<size_t>(indexed->size(), 16) : SIZE_MAX;
    int p = from;
    for (size_t k = 0; p >= 0 && p < n && k < limit; ++k, p += step)
        if (criteria.matches(store, physAt(p)))
            return p;
    if (!indexed || p < 0 || p >= n)
        return -1;
    int best = -1;
    for (int32_t r : *indexed) {
        const int q = posOf(r);
        if (q < 0 || (forward ? q < p : q > p) || (best >= 0 && (forward ? q >= best : q <= best)))
            continue;
        if (criteria.matches(store, r))
            best = q;
    }
    return best;
}

namespace {

// The order of sortRows for keys that are all columns of plain numbers (no text, no odd value),
// read from the store for each comparison: the rows of a small group (the observations of a run)
// are sorted without a copy of their keys. Whole numbers compare as 64-bit integers, doubles as
// doubles, Null first.
bool sortPlainNumbers(const RowStore& store, const std::vector<SortKey>& sortKeys, std::vector<int32_t>& v)
{
    struct Plain {
        int column;
        bool desc;
        Storage storage;
        bool boolean;
    };
    Plain keys[8];
    size_t count = 0;
    for (const SortKey& sk : sortKeys) {
        const ColumnMeta& m = store.columns[size_t(sk.column)];
        const bool number = m.storage == Storage::Double || m.storage == Storage::Int32 ||
                            m.storage == Storage::Int64 || m.storage == Storage::Date;
        if (count == std::size(keys) || !number || store.hasOddValues(sk.column))
            return false;
        keys[count++] = {sk.column, sk.descending, m.storage, m.type == adBoolean};
    }
    const auto whole = [&store](const Plain& k, int r) -> int64_t {
        if (k.storage == Storage::Int32)
            return k.boolean ? (store.int32At(r, k.column) != 0 ? -1 : 0) : store.int32At(r, k.column);
        return store.int64At(r, k.column);
    };
    const auto before = [&](int32_t a, int32_t b) {
        for (size_t i = 0; i < count; ++i) {
            const Plain& k = keys[i];
            int c;
            const bool na = store.isNull(a, k.column), nb = store.isNull(b, k.column);
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1);
            } else if (k.storage == Storage::Double) {
                const double x = store.doubleAt(a, k.column), y = store.doubleAt(b, k.column);
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else {
                const int64_t x = whole(k, a), y = whole(k, b);
                c = x < y ? -1 : (y < x ? 1 : 0);
            }
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    };
    if (v.size() <= 32) {
        // insertion sort: stable, and without a buffer
        for (size_t i = 1; i < v.size(); ++i) {
            const int32_t row = v[i];
            size_t j = i;
            for (; j > 0 && before(row, v[j - 1]); --j)
                v[j] = v[j - 1];
            v[j] = row;
        }
    } else {
        std::stable_sort(v.begin(), v.end(), before);
    }
    return true;
}

// A distinct text of a sort: its UTF-8 bytes where they are held, or up to 8 of them in the entry.
struct SortText {
    const char* data; // nullptr: the bytes are in `bytes`
    uint64_t key = 0; // base letters from the last pos (sortTexts)
    uint32_t size;
    int32_t id;         // in the order first met
    int32_t pos = 0;    // the bytes whose base letters the texts of its group share
    bool whole = true;  // the key holds every letter it stands for
    bool fresh = false; // differs from the text before it in the order
    char bytes[8];
    std::string_view view() const
    {
        return data ? std::string_view(data, size) : std::string_view(bytes, size);
    }
};
static_assert(PackedTexts::kInline <= sizeof(SortText::bytes),
              "a text the store holds in its cell is copied: its bytes are not where the store keeps them");

int compareTexts(const SortText& a, const SortText& b)
{
    const std::string_view x = a.view(), y = b.view();
    return jetsql::compareTextUtf8(x.data(), int(x.size()), y.data(), int(y.size()));
}

void sortInFull(SortText* b, SortText* e)
{
    std::sort(b, e, [](const SortText& x, const SortText& y) { return compareTexts(x, y) < 0; });
}

// Sorts texts [b, e) that agree in their base letters before each one's pos: by the keys of their
// next eight base letters, then each group of equal keys by the eight after. Each text's bytes are
// read once for every eight letters, not at every comparison, where millions of texts compared
// in full wait on memory at every step. A group of texts whose keys stop at a letter beyond
// Latin-1, whose texts have all ended (equal letters, which only the comparison in full orders),
// which is small or deep is sorted by the comparison in full. Marks as fresh the first text of
// each group of equal keys.
void sortTexts(SortText* b, SortText* e, int depth = 0)
{
    constexpr ptrdiff_t kFew = 16;
    constexpr int kDeepest = 32; // 256 letters, beyond the longest text of a usual column
    bool left = false;
    for (SortText* t = b; t != e; ++t)
        left = left || uint32_t(t->pos) < t->size;
    if (e - b <= kFew || depth >= kDeepest || !left) {
        sortInFull(b, e);
        return;
    }
    for (SortText* t = b; t != e; ++t) {
        const std::string_view v = t->view();
        t->whole = jetsql::baseLetterKeyUtf8(v.data(), int(v.size()), t->pos, t->key);
    }
    std::sort(b, e, [](const SortText& x, const SortText& y) { return x.key < y.key; });
    for (SortText* run = b; run != e;) {
        SortText* next = run + 1;
        while (next != e && next->key == run->key)
            ++next;
        // equal keys are whole or cut short alike: a cut key ends in 0xFF, which no whole key holds
        if (run->whole)
            sortTexts(run, next, depth + 1);
        else
            sortInFull(run, next);
        run->fresh = true; // its key, or one of a group around it, sets it apart from the text before
        run = next;
    }
}

// The ranks of the texts of a column in the rows v (the cells not marked in null): texts equal in
// the collation UNOCASE, the order of ORDER BY, get the same rank, so that rows sort by their
// ranks as they sort by their texts. Each distinct text is read and compared once, however many
// rows hold it (the findings of one record all name it), as UTF-8, as the database compares it.
// The texts longer than a cell are compared where the store holds them, which does not change
// during the sort, so that no text is copied: for millions of distinct texts the copies would
// cost more time and memory than the comparisons.
// Returns the number of ranks.
size_t rankTexts(const RowStore& store, int col, const std::vector<int32_t>& v,
                 const std::vector<uint8_t>& null, std::vector<int64_t>& rank)
{
    const size_t n = v.size();
    std::vector<SortText> texts;
    std::deque<QByteArray> others; // values of other kinds, as texts
    // the distinct texts by their bytes: open addressing, at most half full
    size_t capacity = 16;
    while (capacity < 2 * n)
        capacity <<= 1;
    std::vector<int32_t> buckets(capacity, -1);
    const auto idOf = [&](const char* s, size_t size, bool held) {
        const std::string_view t(s, size);
        size_t h = std::hash<std::string_view>{}(t) & (capacity - 1);
        for (; buckets[h] >= 0; h = (h + 1) & (capacity - 1))
            if (texts[size_t(buckets[h])].view() == t)
                return buckets[h];
        SortText e{};
        e.size = uint32_t(size);
        e.id = int32_t(texts.size());
        if (size <= sizeof e.bytes) {
            if (size)
                std::memcpy(e.bytes, s, size);
        } else if (held) {
            e.data = s;
        } else {
            e.data = others.emplace_back(s, qsizetype(size)).constData();
        }
        buckets[h] = int32_t(texts.size());
        texts.push_back(e);
        return buckets[h];
    };
    std::vector<int32_t> distinct(n, 0);
    const bool textColumn = store.columns[size_t(col)].storage == Storage::Text;
    for (size_t i = 0; i < n; ++i) {
        if (null[i])
            continue;
        const int r = v[i];
        if (textColumn && !store.hasOdd(r, col)) {
            // a text longer than a cell is passed where the store holds it
            distinct[i] =
                store.readBytes(r, col, [&](const char* s, size_t size) { return idOf(s, size, true); });
        } else {
            const QByteArray text = store.value(r, col).toString().toUtf8();
            distinct[i] = idOf(text.constData(), size_t(text.size()), false);
        }
    }
    buckets = {};
    sortTexts(texts.data(), texts.data() + texts.size());
    std::vector<int64_t> rankOf(texts.size(), 0);
    for (size_t j = 1; j < texts.size(); ++j)
        rankOf[size_t(texts[j].id)] = rankOf[size_t(texts[j - 1].id)] +
                                      (texts[j].fresh || compareTexts(texts[j - 1], texts[j]) != 0 ? 1 : 0);
    rank.resize(n);
    for (size_t i = 0; i < n; ++i)
        rank[i] = null[i] ? 0 : rankOf[size_t(distinct[i])];
    return texts.empty() ? 0 : size_t(rankOf[size_t(texts.back().id)]) + 1;
}

// Sorts v by one key of ranks below `ranks` (Null first, or last when descending), equal ranks in
// their order in v: by counting, in two passes over the rows.
void sortByRanks(std::vector<int32_t>& v, const std::vector<int64_t>& rank, const std::vector<uint8_t>& null,
                 size_t ranks, bool descending)
{
    const size_t n = v.size();
    // bucket 0 holds Null, bucket r + 1 rank r
    const auto bucket = [&](size_t i) {
        const size_t b = null[i] ? 0 : size_t(rank[i]) + 1;
        return descending ? ranks - b : b;
    };
    std::vector<size_t> start(ranks + 2, 0);
    for (size_t i = 0; i < n; ++i)
        ++start[bucket(i) + 1];
    for (size_t b = 1; b < start.size(); ++b)
        start[b] += start[b - 1];
    std::vector<int32_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[start[bucket(i)]++] = v[i];
    v.swap(out);
}

} // namespace

void sortRows(const RowStore& store, const std::vector<SortKey>& sortKeys, std::vector<int32_t>& v)
{
    if (sortPlainNumbers(store, sortKeys, v))
        return;
    // Numbers are held as their column holds them: whole numbers as 64-bit integers (a double holds
    // only 53 bits of them), doubles as doubles, a column with both as numbers compared exactly.
    // A text key sorts by the ranks of its texts (rankTexts), as whole numbers.
    enum Kind { Real, Text, Whole, Mixed };
    struct KeyData {
        bool desc;
        Kind kind;
        std::vector<double> num;
        std::vector<int64_t> whole;
        std::vector<Number> mixed;
        std::vector<uint8_t> null;
    };
    std::vector<KeyData> keys;
    const size_t n = v.size();
    for (const SortKey& sk : sortKeys) {
        KeyData k;
        k.desc = sk.descending;
        const int col = sk.column;
        const ColumnMeta& m = store.columns[size_t(col)];
        const bool odd = store.hasOddValues(col);
        if (m.storage == Storage::Text || m.storage == Storage::None)
            k.kind = Text;
        else if (odd)
            k.kind = Mixed;
        else if (m.storage == Storage::Double)
            k.kind = Real;
        else
            k.kind = Whole;
        k.null.resize(n);
        switch (k.kind) {
        case Real:
            k.num.resize(n);
            break;
        case Whole:
            k.whole.resize(n);
            break;
        case Mixed:
            k.mixed.resize(n);
            break;
        case Text:
            break;
        }
        // the number of a cell that holds no odd value
        auto held = [&](int r) {
            if (m.storage == Storage::Int32)
                return Number::of(int64_t(m.type == adBoolean ? (store.int32At(r, col) != 0 ? -1 : 0)
                                                              : store.int32At(r, col)));
            if (m.storage == Storage::Int64 || m.storage == Storage::Date)
                return Number::of(store.int64At(r, col));
            return Number::of(store.doubleAt(r, col));
        };
        for (size_t i = 0; i < n; ++i) {
            const int r = v[i];
            if (store.isNull(r, col)) {
                k.null[i] = 1;
                continue;
            }
            switch (k.kind) {
            case Text:
                break;
            case Real:
                k.num[i] = store.doubleAt(r, col);
                break;
            case Whole:
                k.whole[i] = held(r).i;
                break;
            case Mixed:
                if (store.hasOdd(r, col)) {
                    const QVariant x = store.value(r, col);
                    if (!numberOfVariant(x, k.mixed[i]))
                        k.mixed[i] = Number::of(x.toDouble());
                } else {
                    k.mixed[i] = held(r);
                }
                break;
            }
        }
        if (k.kind == Text) {
            const size_t ranks = rankTexts(store, col, v, k.null, k.whole);
            if (sortKeys.size() == 1) {
                sortByRanks(v, k.whole, k.null, ranks, k.desc);
                return;
            }
            k.kind = Whole;
        }
        keys.push_back(std::move(k));
    }
    std::vector<int32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&keys](int32_t a, int32_t b) {
        for (const KeyData& k : keys) {
            int c = 0;
            const bool na = k.null[size_t(a)], nb = k.null[size_t(b)];
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1); // Null sorts first
            } else if (k.kind == Real) {
                const double x = k.num[size_t(a)], y = k.num[size_t(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else if (k.kind == Whole) {
                const int64_t x = k.whole[size_t(a)], y = k.whole[size_t(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else if (k.kind == Mixed) {
                c = compareNumbers(k.mixed[size_t(a)], k.mixed[size_t(b)]);
                if (c == 2)
                    c = 0;
            }
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int32_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = v[size_t(idx[i])];
    v.swap(out);
}

void RecordView::rebuild()
{
    const bool filtered = m_criteria != nullptr || m_bookmarkFiltered;
    if (!filtered && m_sortKeys.empty()) {
        m_identity = true;
        m_rows.clear();
        m_first = 0;
        m_mapValid = false;
        markSynced();
        return;
    }
    std::vector<int32_t> v;
    if (m_criteria) {
        if (auto cand = m_criteria->candidates(*m_store)) {
            v.reserve(cand->size());
            for (int32_t r : *cand)
                if (m_store->isLive(r) && m_criteria->matches(*m_store, r))
                    v.push_back(r);
        } else {
            const int n = m_store->rowCount();
            for (int r = 0; r < n; ++r)
                if (m_store->isLive(r) && m_criteria->matches(*m_store, r))
                    v.push_back(r);
        }
    } else if (m_bookmarkFiltered) {
        for (uint32_t id : m_bookmarkFilter) {
            const int r = m_store->rowOfId(id);
            if (r >= 0 && m_store->isLive(r))
                v.push_back(r);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    } else {
        v.reserve(size_t(m_store->liveCount()));
        const int n = m_store->rowCount();
        for (int r = 0; r < n; ++r)
            if (m_store->isLive(r))
                v.push_back(r);
    }
    if (!m_sortKeys.empty())
        sortRows(*m_store, m_sortKeys, v);
    m_rows.swap(v);
    m_first = 0;
    m_identity = false;
    m_mapValid = false;
    markSynced();
}

QString RecordView::check(bool adding) const
{
    if (!m_store)
        return m_rows.empty() ? QString() : QStringLiteral("rows without a store");
    const int n = m_store->rowCount();
    if (m_identity) {
        if (!m_rows.empty())
            return QStringLiteral("natural order with a list of rows");
    } else {
        std::vector<uint8_t> seen(size_t(n), 0);
        if (m_first > m_rows.size())
            return QStringLiteral("%1 rows removed from the front of %2").arg(m_first).arg(m_rows.size());
        for (size_t i = m_first; i < m_rows.size(); ++i) {
            const int r = m_rows[i];
            if (r < 0 || r >= n)
                return QStringLiteral("row %1 at %2 outside the store").arg(r).arg(i);
            if (!m_store->isLive(r))
                return QStringLiteral("deleted row %1 at %2").arg(r).arg(i);
            if (seen[size_t(r)]++)
                return QStringLiteral("row %1 twice").arg(r);
        }
        if (m_mapValid) {
            for (int r = 0; r < n; ++r) {
                const bool shown = size_t(r) < m_stampOf.size() && m_stampOf[size_t(r)] == m_stamp;
                if (shown != (seen[size_t(r)] != 0))
                    return QStringLiteral("position map wrong for row %1").arg(r);
                if (shown && m_rows[size_t(m_posOfPhys[size_t(r)])] != r)
                    return QStringLiteral("position map points row %1 elsewhere").arg(r);
            }
        }
    }
    if (m_syncedVersion == m_store->version() && m_knownRows != n)
        return QStringLiteral("synced without knowing every row");
    const int c = count();
    if (pos < -1 || pos > c)
        return QStringLiteral("position %1 outside -1..%2").arg(pos).arg(c);
    if (adding) {
        if (pos != c || curPhys != -1)
            return QStringLiteral("adding away from the end");
    } else if (onDeleted) {
        if (curPhys < 0 || curPhys >= n || m_store->isLive(curPhys))
            return QStringLiteral("deleted current row %1 is live").arg(curPhys);
    } else if (pos >= 0 && pos < c) {
        if (curPhys != physAt(pos))
            return QStringLiteral("current row %1 is not the row at %2").arg(curPhys).arg(pos);
    } else if (curPhys != -1) {
        return QStringLiteral("current row %1 off the rows").arg(curPhys);
    }
    return QString();
}

} // namespace ado::detail
