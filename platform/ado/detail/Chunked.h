#pragma once
// Growable arrays in fixed-size chunks: appending never moves what is stored beyond the first chunk
// (no copies, and new memory only for the new rows), which keeps adding rows to a recordset of
// hundreds of thousands of rows cheap. The first chunk starts small and doubles up to the full size,
// so that the many small recordsets (a run's observations, a lookup) cost memory by their rows.
// Beside them: flags a bit each, whole numbers as narrow as their values allow, and texts in 8-byte
// cells that hold short texts themselves.

#include "ado/detail/ChunkPool.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ado::detail {

// Frees a chunk: one asked of the chunk pool goes back to it, any other to the plain allocator
// without the pool's look-up (the small first chunks of the many small stores come and go often).
struct ChunkFree {
    bool pooled = false;
    void operator()(void* p) const noexcept
    {
        if (pooled)
            chunkpool::give(p);
        else
            ::operator delete(p);
    }
};

// The arrays have no length of their own: every index reads as the fill value until it is written,
// so that a row appended to a store of many columns costs nothing in the columns it leaves Null.
// The chunks after the first, which only large stores have, come from the chunk pool.
template <class T> class ChunkedVector {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "chunks are raw memory filled with values");

public:
    static constexpr size_t kShift = 12; // 4096 elements a chunk
    static constexpr size_t kChunk = size_t(1) << kShift;
    static constexpr size_t kMask = kChunk - 1;

    // The value of elements never written; a chunk holding only that value takes no memory.
    explicit ChunkedVector(const T& fill = T()) : m_fill(fill) {}
    // (moved, the chunk written last goes with its chunks)
    ChunkedVector(ChunkedVector&& o) noexcept
        : m_hot(std::exchange(o.m_hot, nullptr)), m_hotFirst(std::exchange(o.m_hotFirst, 0)),
          m_hotCount(std::exchange(o.m_hotCount, 0)), m_fill(o.m_fill), m_chunks(std::move(o.m_chunks)),
          m_first(o.m_first)
    {
    }
    ChunkedVector& operator=(ChunkedVector&& o) noexcept
    {
        m_hot = std::exchange(o.m_hot, nullptr);
        m_hotFirst = std::exchange(o.m_hotFirst, 0);
        m_hotCount = std::exchange(o.m_hotCount, 0);
        m_fill = o.m_fill;
        m_chunks = std::move(o.m_chunks);
        m_first = o.m_first;
        return *this;
    }

    T operator[](size_t i) const
    {
        const size_t k = i >> kShift;
        if (k < m_chunks.size() && !beyondFirst(i)) {
            if (const T* c = m_chunks[k].get())
                return c[i & kMask];
        }
        return m_fill;
    }
    // The element for writing (its chunk is allocated on the first write). The reference is valid
    // until the next write to another element.
    inline __attribute__((always_inline)) T& operator[](size_t i)
    {
        if (const size_t j = i - m_hotFirst; j < m_hotCount) [[likely]]
            return m_hot[j];
        return allocated(i);
    }
    // Writes element i; writing the fill value where no chunk is allocated takes no memory.
    inline __attribute__((always_inline)) void set(size_t i, const T& v)
    {
        if (const size_t j = i - m_hotFirst; j < m_hotCount) [[likely]] {
            m_hot[j] = v;
            return;
        }
        setElsewhere(i, v);
    }
    // Makes room for the chunk pointers of n elements.
    void reserve(size_t n) { m_chunks.reserve((n + kChunk - 1) >> kShift); }
    void clear()
    {
        m_chunks.clear();
        m_first = 0;
        m_hot = nullptr;
        m_hotFirst = 0;
        m_hotCount = 0;
    }
    // The elements up to which memory is allocated: every element from here on reads as the fill.
    size_t extent() const { return m_chunks.size() <= 1 ? m_first : m_chunks.size() << kShift; }
    // The first element of [from, to) that is below the element before it (from > 0), to when the
    // elements ascend from from - 1 up to to; read chunk by chunk.
    size_t firstDescent(size_t from, size_t to) const
    {
        T before = (*this)[from - 1];
        for (size_t i = from; i < to;) {
            const size_t k = i >> kShift;
            const size_t end = std::min(to, (k + 1) << kShift);
            const T* c = k < m_chunks.size() ? m_chunks[k].get() : nullptr;
            const size_t held = c ? (k == 0 ? std::min(end, m_first) : end) : i;
            for (; i < held; ++i) {
                if (c[i & kMask] < before)
                    return i;
                before = c[i & kMask];
            }
            for (; i < end; ++i) { // elements never written read as the fill
                if (m_fill < before)
                    return i;
                before = m_fill;
            }
        }
        return to;
    }

private:
    static constexpr size_t kFirstMin = 16;

    // Element i for writing outside the chunk written last: its chunk (allocated when it is not yet)
    // becomes the one written last (out of line: once per chunk of rows appended).
    __attribute__((noinline)) T& allocated(size_t i)
    {
        const size_t k = i >> kShift;
        if (k >= m_chunks.size())
            m_chunks.resize(k + 1);
        T* c = m_chunks[k].get();
        if (!c || beyondFirst(i))
            c = allocate(i);
        hold(k);
        return c[i & kMask];
    }
    __attribute__((noinline)) void setElsewhere(size_t i, const T& v)
    {
        const size_t k = i >> kShift;
        if (k < m_chunks.size() && !beyondFirst(i)) {
            if (T* c = m_chunks[k].get()) {
                c[i & kMask] = v;
                hold(k);
                return;
            }
        }
        if (!(v == m_fill))
            allocated(i) = v;
    }
    // Makes chunk k (allocated) the one written last.
    void hold(size_t k)
    {
        m_hot = m_chunks[k].get();
        m_hotFirst = k << kShift;
        m_hotCount = k == 0 ? m_first : kChunk;
    }

    // Whether element i lies in the part of the first chunk not allocated yet.
    bool beyondFirst(size_t i) const { return i < kChunk && i >= m_first; }

    // Makes element i writable: a later chunk is allocated whole, the first one grows by doubling.
    __attribute__((noinline)) T* allocate(size_t i)
    {
        const size_t chunk = i >> kShift;
        if (chunk != 0) {
            m_chunks[chunk] = Chunk(static_cast<T*>(chunkpool::take(kChunk * sizeof(T))), ChunkFree{true});
            std::fill_n(m_chunks[chunk].get(), kChunk, m_fill);
            return m_chunks[chunk].get();
        }
        size_t capacity = std::max(kFirstMin, m_first * 2);
        while (capacity <= i)
            capacity *= 2;
        capacity = std::min(capacity, kChunk);
        Chunk grown(static_cast<T*>(::operator new(capacity * sizeof(T))));
        const size_t kept = m_chunks[0] ? m_first : 0;
        if (kept)
            std::copy_n(m_chunks[0].get(), kept, grown.get());
        std::fill_n(grown.get() + kept, capacity - kept, m_fill);
        m_chunks[0] = std::move(grown);
        m_first = capacity;
        return m_chunks[0].get();
    }

    using Chunk = std::unique_ptr<T[], ChunkFree>;
    // The chunk written last, elements [m_hotFirst, m_hotFirst + m_hotCount) (none when the count
    // is 0): rows appended one after another write there, found without the list of chunks, which
    // the work between two rows pushes out of the caches.
    T* m_hot = nullptr;
    size_t m_hotFirst = 0;
    size_t m_hotCount = 0;
    T m_fill;
    std::vector<Chunk> m_chunks;
    size_t m_first = 0; // allocated elements of the first chunk
};

// One flag per element, 64 to a word: every element reads as set until it is cleared.
class ChunkedBits {
public:
    bool operator[](size_t i) const { return (m_words[i >> 6] >> (i & 63)) & 1; }
    inline __attribute__((always_inline)) void set(size_t i, bool on)
    {
        const uint64_t bit = uint64_t(1) << (i & 63);
        if (!on) {
            // a cleared bit always needs its word's memory: the word is found once
            m_words[i >> 6] &= ~bit;
            return;
        }
        const uint64_t w = std::as_const(m_words)[i >> 6];
        m_words.set(i >> 6, w | bit);
    }
    void reserve(size_t n) { m_words.reserve((n + 63) >> 6); }
    void clear() { m_words.clear(); }
    // The first element of [from, to) that is set, to when none is; read a word at a time.
    size_t firstSet(size_t from, size_t to) const
    {
        for (size_t i = from; i < to; i = ((i >> 6) + 1) << 6) {
            const uint64_t bits = m_words[i >> 6] >> (i & 63);
            if (bits)
                return std::min(to, i + size_t(std::countr_zero(bits)));
        }
        return to;
    }

private:
    ChunkedVector<uint64_t> m_words{~uint64_t(0)};
};

// Whole numbers of up to 32 bits held 1, 2 or 4 bytes wide: as wide as the widest value written so
// far needs, so that a column of flags, codes or counts takes a byte a row. Writing a wider value
// moves what is held to the new width once. Elements never written read as 0.
class NarrowInts {
public:
    static constexpr size_t kChunkElements = ChunkedVector<int32_t>::kChunk;

    inline __attribute__((always_inline)) int32_t operator[](size_t i) const
    {
        switch (m_width) {
        case 1:
            return m_i8[i];
        case 2:
            return m_i16[i];
        default:
            return m_i32[i];
        }
    }
    inline __attribute__((always_inline)) void set(size_t i, int32_t v)
    {
        const int w = widthOf(v);
        if (w > m_width) [[unlikely]]
            widen(w);
        switch (m_width) {
        case 1:
            m_i8.set(i, int8_t(v));
            break;
        case 2:
            m_i16.set(i, int16_t(v));
            break;
        default:
            m_i32.set(i, v);
            break;
        }
    }
    // Bytes an element takes now.
    int width() const { return m_width; }
    // As ChunkedVector::firstDescent.
    size_t firstDescent(size_t from, size_t to) const
    {
        switch (m_width) {
        case 1:
            return m_i8.firstDescent(from, to);
        case 2:
            return m_i16.firstDescent(from, to);
        default:
            return m_i32.firstDescent(from, to);
        }
    }
    void reserve(size_t n)
    {
        m_i8.reserve(n);
        m_i16.reserve(n);
        m_i32.reserve(n);
    }
    void clear()
    {
        m_i8.clear();
        m_i16.clear();
        m_i32.clear();
        m_width = 1;
    }

private:
    static int widthOf(int32_t v) { return v == int8_t(v) ? 1 : v == int16_t(v) ? 2 : 4; }
    template <class From, class To> static void move(ChunkedVector<From>& from, ChunkedVector<To>& to)
    {
        const ChunkedVector<From>& src = from;
        for (size_t i = 0, n = src.extent(); i < n; ++i)
            to.set(i, To(src[i]));
        from.clear();
    }
    __attribute__((noinline)) void widen(int w)
    {
        if (m_width == 1 && w == 2)
            move(m_i8, m_i16);
        else if (m_width == 1)
            move(m_i8, m_i32);
        else
            move(m_i16, m_i32);
        m_width = uint8_t(w);
    }

    uint8_t m_width = 1; // (before the arrays: read with the narrowest at every write)
    ChunkedVector<int8_t> m_i8;
    ChunkedVector<int16_t> m_i16;
    ChunkedVector<int32_t> m_i32;
};

// Bytes of texts, in blocks of 1 MiB: a text never straddles two blocks (a longer text has a block
// of its own that takes as many block numbers as it needs), so every text is one contiguous run.
class TextArena {
public:
    static constexpr uint64_t kShift = 20;
    static constexpr uint64_t kBlock = uint64_t(1) << kShift;

    // Stores n bytes; returns their offset.
    uint64_t append(const char* s, size_t n)
    {
        if (n > kBlock / 4) {
            const size_t parts = (n + kBlock - 1) >> kShift;
            std::shared_ptr<char[]> big(new char[parts << kShift]);
            std::memcpy(big.get(), s, n);
            const uint64_t off = uint64_t(m_blocks.size()) << kShift;
            for (size_t k = 0; k < parts; ++k)
                m_blocks.push_back(std::shared_ptr<char[]>(big, big.get() + (k << kShift)));
            m_used = m_capacity = kBlock; // the next small text opens a new block
            return off;
        }
        if (m_blocks.empty() || m_used + n > m_capacity) {
            // Blocks start small and double up to the full size, so that a small recordset takes
            // little memory; a block's offsets keep the full-size range either way.
            size_t capacity = m_blocks.empty() ? kFirstBlock : std::min<size_t>(kBlock, m_capacity * 2);
            while (capacity < n)
                capacity *= 2;
            // (a full-size block, as the texts of a large store fill them, from the chunk pool)
            const bool pooled = capacity == kBlock;
            m_blocks.push_back(std::shared_ptr<char[]>(
                static_cast<char*>(pooled ? chunkpool::take(capacity) : ::operator new(capacity)),
                ChunkFree{pooled}));
            m_capacity = capacity;
            m_used = 0;
        }
        const uint64_t off = ((uint64_t(m_blocks.size()) - 1) << kShift) + m_used;
        if (n)
            std::memcpy(m_blocks.back().get() + m_used, s, n);
        m_used += n;
        return off;
    }
    const char* data(uint64_t off) const
    {
        static constexpr char kNone[8] = {};
        if (m_blocks.empty())
            return kNone;
        return m_blocks[size_t(off >> kShift)].get() + (off & (kBlock - 1));
    }
    void clear()
    {
        m_blocks.clear();
        m_used = 0;
        m_capacity = 0;
    }

private:
    static constexpr uint64_t kFirstBlock = 4096;

    std::vector<std::shared_ptr<char[]>> m_blocks;
    uint64_t m_used = 0;
    uint64_t m_capacity = 0; // bytes of the last block
};

// Texts (UTF-8 or bytes) in cells of 8 bytes: a text of up to 7 bytes is held in its cell, a
// longer one in an arena, its cell holding where and how long. Elements never written read as "".
class PackedTexts {
    static_assert(std::endian::native == std::endian::little, "a cell's first byte is its lowest");

public:
    static constexpr size_t kInline = 7;
    // The longest length a cell holds; a longer text keeps its length before its bytes.
    static constexpr size_t kMaxCellLength = (size_t(1) << 24) - 2;

    void set(size_t i, const char* s, size_t n)
    {
        if (n <= kInline) {
            unsigned char b[8] = {static_cast<unsigned char>((n << 1) | 1)};
            if (n)
                std::memcpy(b + 1, s, n);
            m_cells.set(i, std::bit_cast<uint64_t>(b));
            return;
        }
        if (n <= kMaxCellLength) {
            m_cells.set(i, outOfLine(m_arena.append(s, n), n));
            return;
        }
        std::unique_ptr<char[]> withLength(new char[8 + n]);
        const uint64_t length = n;
        std::memcpy(withLength.get(), &length, 8);
        std::memcpy(withLength.get() + 8, s, n);
        m_cells.set(i, outOfLine(m_arena.append(withLength.get(), 8 + n), kMaxCellLength + 1));
    }
    // Calls f(const char* data, size_t size) with the text of element i and returns its result.
    template <class F> decltype(auto) read(size_t i, F&& f) const
    {
        const uint64_t c = m_cells[i];
        if (c & 1) {
            const auto b = std::bit_cast<std::array<char, 8>>(c);
            return f(b.data() + 1, size_t((c >> 1) & 7));
        }
        const char* p = m_arena.data(c >> kOffsetShift);
        const size_t n = size_t((c >> 1) & kLengthMask);
        if (n <= kMaxCellLength) [[likely]]
            return f(p, n);
        uint64_t length = 0;
        std::memcpy(&length, p, 8);
        return f(p + 8, size_t(length));
    }
    size_t size(size_t i) const
    {
        return read(i, [](const char*, size_t n) { return n; });
    }
    // The cell of element i as it is, and the cell put back: the bytes a cell points to stay where
    // they are until clear() (texts are only ever appended), so a cell taken before a text was
    // written over it brings that text back.
    uint64_t cell(size_t i) const { return m_cells[i]; }
    void setCell(size_t i, uint64_t c) { m_cells.set(i, c); }
    void reserve(size_t n) { m_cells.reserve(n); }
    void clear()
    {
        m_cells.clear();
        m_arena.clear();
    }

private:
    // An out-of-line cell: bit 0 clear, the length in bits 1 to 24, the arena offset above.
    static constexpr int kOffsetShift = 25;
    static constexpr uint64_t kLengthMask = (uint64_t(1) << 24) - 1;
    static uint64_t outOfLine(uint64_t offset, size_t n)
    {
        // offsets reach 2^39 bytes, far beyond any memory a recordset is given
        return (offset << kOffsetShift) | (uint64_t(n) << 1);
    }

    ChunkedVector<uint64_t> m_cells;
    TextArena m_arena;
};

} // namespace ado::detail
