#pragma once
// Growable arrays in fixed-size chunks: appending never moves what is stored beyond the first chunk
// (no copies, and new memory only for the new rows), which keeps adding rows to a recordset of
// hundreds of thousands of rows cheap. The first chunk starts small and doubles up to the full size,
// so that the many small recordsets (a run's observations, a lookup) cost memory by their rows.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ado::detail {

// The arrays have no length of their own: every index reads as the fill value until it is written,
// so that a row appended to a store of many columns costs nothing in the columns it leaves Null.
template <class T> class ChunkedVector {
public:
    static constexpr size_t kShift = 12; // 4096 elements a chunk
    static constexpr size_t kChunk = size_t(1) << kShift;
    static constexpr size_t kMask = kChunk - 1;

    // The value of elements never written; a chunk holding only that value takes no memory.
    explicit ChunkedVector(const T& fill = T()) : m_fill(fill) {}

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
    T& operator[](size_t i)
    {
        const size_t k = i >> kShift;
        if (k >= m_chunks.size()) [[unlikely]]
            m_chunks.resize(k + 1);
        T* c = m_chunks[k].get();
        if (!c || beyondFirst(i)) [[unlikely]]
            c = allocate(i);
        return c[i & kMask];
    }
    // Writes element i; writing the fill value where no chunk is allocated takes no memory.
    inline __attribute__((always_inline)) void set(size_t i, const T& v)
    {
        const size_t k = i >> kShift;
        if (k < m_chunks.size() && !beyondFirst(i)) [[likely]] {
            if (T* c = m_chunks[k].get()) {
                c[i & kMask] = v;
                return;
            }
        }
        if (!(v == m_fill))
            (*this)[i] = v;
    }
    // Makes room for the chunk pointers of n elements.
    void reserve(size_t n) { m_chunks.reserve((n + kChunk - 1) >> kShift); }
    void clear()
    {
        m_chunks.clear();
        m_first = 0;
    }

private:
    static constexpr size_t kFirstMin = 16;

    // Whether element i lies in the part of the first chunk not allocated yet.
    bool beyondFirst(size_t i) const { return i < kChunk && i >= m_first; }

    // Makes element i writable: a later chunk is allocated whole, the first one grows by doubling.
    __attribute__((noinline)) T* allocate(size_t i)
    {
        const size_t chunk = i >> kShift;
        if (chunk != 0) {
            m_chunks[chunk].reset(new T[kChunk]);
            std::fill_n(m_chunks[chunk].get(), kChunk, m_fill);
            return m_chunks[chunk].get();
        }
        size_t capacity = std::max(kFirstMin, m_first * 2);
        while (capacity <= i)
            capacity *= 2;
        capacity = std::min(capacity, kChunk);
        std::unique_ptr<T[]> grown(new T[capacity]);
        const size_t kept = m_chunks[0] ? m_first : 0;
        if (kept)
            std::copy_n(m_chunks[0].get(), kept, grown.get());
        std::fill_n(grown.get() + kept, capacity - kept, m_fill);
        m_chunks[0] = std::move(grown);
        m_first = capacity;
        return m_chunks[0].get();
    }

    T m_fill;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_first = 0; // allocated elements of the first chunk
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
            m_blocks.push_back(std::shared_ptr<char[]>(new char[capacity]));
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
        if (m_blocks.empty())
            return "";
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

} // namespace ado::detail
