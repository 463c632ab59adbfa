#pragma once
// Growable arrays in fixed-size chunks: appending never moves what is stored (no copies, and new
// memory only for the new rows), which keeps adding rows to a recordset of hundreds of thousands of
// rows cheap.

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
        if (k < m_chunks.size()) {
            if (const T* c = m_chunks[k].get())
                return c[i & kMask];
        }
        return m_fill;
    }
    // The element for writing (its chunk is allocated on the first write).
    T& operator[](size_t i)
    {
        const size_t k = i >> kShift;
        if (k >= m_chunks.size()) [[unlikely]]
            m_chunks.resize(k + 1);
        T* c = m_chunks[k].get();
        if (!c) [[unlikely]]
            c = allocate(k);
        return c[i & kMask];
    }
    // Writes element i; writing the fill value where no chunk is allocated takes no memory.
    inline __attribute__((always_inline)) void set(size_t i, const T& v)
    {
        const size_t k = i >> kShift;
        if (k < m_chunks.size()) [[likely]] {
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
    void clear() { m_chunks.clear(); }

private:
    __attribute__((noinline)) T* allocate(size_t chunk)
    {
        m_chunks[chunk].reset(new T[kChunk]);
        std::fill_n(m_chunks[chunk].get(), kChunk, m_fill);
        return m_chunks[chunk].get();
    }

    T m_fill;
    std::vector<std::unique_ptr<T[]>> m_chunks;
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
            m_used = kBlock; // the next small text opens a new block
            return off;
        }
        if (m_blocks.empty() || m_used + n > kBlock) {
            m_blocks.push_back(std::shared_ptr<char[]>(new char[kBlock]));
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
    }

private:
    std::vector<std::shared_ptr<char[]>> m_blocks;
    uint64_t m_used = 0;
};

} // namespace ado::detail
