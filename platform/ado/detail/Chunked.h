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

template <class T> class ChunkedVector {
public:
    static constexpr size_t kShift = 12; // 4096 elements a chunk
    static constexpr size_t kChunk = size_t(1) << kShift;
    static constexpr size_t kMask = kChunk - 1;

    // The value of elements never written; a chunk holding only that value takes no memory.
    explicit ChunkedVector(const T& fill = T()) : m_fill(fill) {}

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T operator[](size_t i) const
    {
        const auto& c = m_chunks[i >> kShift];
        return c ? c[i & kMask] : m_fill;
    }
    // The element for writing (its chunk is allocated on the first write).
    T& operator[](size_t i)
    {
        T* c = m_chunks[i >> kShift].get();
        if (!c) [[unlikely]]
            c = allocate(i >> kShift);
        return c[i & kMask];
    }
    inline __attribute__((always_inline)) void push_back(const T& v)
    {
        const size_t i = m_size++;
        const size_t chunk = i >> kShift;
        if (chunk == m_chunks.size()) [[unlikely]]
            m_chunks.emplace_back();
        if (!(v == m_fill)) {
            T* c = m_chunks[chunk].get();
            if (!c) [[unlikely]]
                c = allocate(chunk);
            c[i & kMask] = v;
        }
    }
    // Appends one element of the fill value (which takes no memory).
    inline __attribute__((always_inline)) void push_fill()
    {
        if ((m_size >> kShift) == m_chunks.size()) [[unlikely]]
            m_chunks.emplace_back();
        ++m_size;
    }
    // Grows to n elements (the new ones take the fill value).
    void resize(size_t n)
    {
        while (m_chunks.size() < (n + kChunk - 1) >> kShift)
            m_chunks.emplace_back();
        if (n > m_size)
            m_size = n;
    }
    void reserve(size_t n) { m_chunks.reserve((n + kChunk - 1) >> kShift); }
    void clear()
    {
        m_chunks.clear();
        m_size = 0;
    }

private:
    __attribute__((noinline)) T* allocate(size_t chunk)
    {
        m_chunks[chunk].reset(new T[kChunk]);
        std::fill_n(m_chunks[chunk].get(), kChunk, m_fill);
        return m_chunks[chunk].get();
    }

    T m_fill;
    std::vector<std::unique_ptr<T[]>> m_chunks;
    size_t m_size = 0;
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
