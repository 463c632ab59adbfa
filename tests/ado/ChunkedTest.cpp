// The chunked arrays and the text arena under the recordsets' rows: what is written is read back,
// what is not reads as the fill value, whether it lies in the small first chunk, beyond it or in a
// later chunk; flags, narrow whole numbers and packed texts read back as written across their
// limits. The chunk pool gives chunks of the sizes large stores fill from shared slabs.
#include "ado/detail/Chunked.h"
#include "ado/detail/ChunkPool.h"

#include <gtest/gtest.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using ado::detail::ChunkedBits;
using ado::detail::ChunkedVector;
using ado::detail::NarrowInts;
using ado::detail::PackedTexts;
using ado::detail::TextArena;

TEST(ChunkedVector, GrowsItsFirstChunkWithoutLosingValues)
{
    ChunkedVector<int> v(-1);
    const size_t n = 3 * ChunkedVector<int>::kChunk + 17;
    for (size_t i = 0; i < n; ++i)
        v.set(i, i % 3 == 0 ? int(i) : -1);
    const ChunkedVector<int>& c = v;
    for (size_t i = 0; i < n + 100; ++i)
        ASSERT_EQ(c[i], i % 3 == 0 && i < n ? int(i) : -1) << i;
}

TEST(ChunkedVector, RandomWritesMatchAPlainMap)
{
    ChunkedVector<double> v(0.5);
    const size_t n = 2 * ChunkedVector<double>::kChunk;
    std::map<size_t, double> expected;
    std::mt19937 random(7);
    // Writes first near the start, then anywhere, so the first chunk grows from small indexes and
    // jumps past its size.
    for (int k = 0; k < 3000; ++k) {
        const size_t i = k < 100 ? random() % 40 : random() % n;
        const double value = double(k);
        if (k % 2)
            v[i] = value;
        else
            v.set(i, value);
        expected[i] = value;
    }
    const ChunkedVector<double>& c = v;
    for (size_t i = 0; i < n; ++i) {
        const auto it = expected.find(i);
        ASSERT_EQ(c[i], it == expected.end() ? 0.5 : it->second) << i;
    }
    v.clear();
    EXPECT_EQ(c[3], 0.5);
    v.set(100, 2.0);
    EXPECT_EQ(c[100], 2.0);
    EXPECT_EQ(c[99], 0.5);
}

TEST(TextArena, KeepsEveryTextWhileItsBlocksGrow)
{
    TextArena arena;
    std::vector<std::pair<uint64_t, std::string>> texts;
    std::mt19937 random(11);
    for (int k = 0; k < 20000; ++k) {
        // Mostly short texts, now and then one of several kilobytes and a few beyond a block's
        // quarter, which take blocks of their own.
        size_t length = random() % 40;
        if (k % 500 == 0)
            length = 5000 + random() % 20000;
        if (k % 7000 == 0)
            length = TextArena::kBlock / 4 + 10;
        std::string text(length, char('a' + k % 26));
        texts.emplace_back(arena.append(text.data(), text.size()), text);
    }
    for (const auto& [offset, text] : texts)
        ASSERT_EQ(std::string(arena.data(offset), text.size()), text);
}

TEST(ChunkedBits, ReadSetUntilClearedAndKeepEveryOtherBit)
{
    ChunkedBits bits;
    const size_t n = 3 * 64 * ChunkedVector<uint64_t>::kChunk / 2; // beyond the first chunk of words
    std::vector<bool> expected(n, true);
    std::mt19937 random(3);
    for (int k = 0; k < 20000; ++k) {
        const size_t i = k < 200 ? random() % 130 : random() % n;
        const bool on = random() % 3 == 0;
        bits.set(i, on);
        expected[i] = on;
    }
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(bits[i], expected[i]) << i;
    EXPECT_TRUE(bits[n + 5]);
}

TEST(NarrowInts, ValuesAtTheLimitsOfEachWidthReadBackAfterWidening)
{
    // Each value written at a row of its own, in an order that widens the array twice; the earlier
    // values, small first chunk and later chunks alike, must survive each move.
    const int32_t values[] = {0,      1,     -1,     127,   -128,      128,       -129, 32767,
                              -32768, 32768, -32769, 65535, INT32_MAX, INT32_MIN, 5,    -7};
    const int widths[] = {1, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4};
    NarrowInts ints;
    std::map<size_t, int32_t> expected;
    for (size_t k = 0; k < std::size(values); ++k) {
        const size_t row = k * 1000 + 3; // rows spread over the first chunk and several later ones
        ints.set(row, values[k]);
        expected[row] = values[k];
        EXPECT_EQ(ints.width(), widths[k]) << values[k];
        for (const auto& [r, v] : expected)
            ASSERT_EQ(ints[r], v) << "row " << r << " after writing " << values[k];
        EXPECT_EQ(ints[row + 1], 0);
    }
}

TEST(NarrowInts, ManyRowsWidenedLateMatchAPlainArray)
{
    NarrowInts ints;
    const size_t n = 3 * NarrowInts::kChunkElements + 100;
    std::vector<int32_t> expected(n, 0);
    for (size_t i = 0; i < n; ++i) {
        // small values first; a wide one near the end moves all of them
        const int32_t v = i == n - 50 ? 100000 : int32_t(i % 200) - 100;
        ints.set(i, v);
        expected[i] = v;
    }
    EXPECT_EQ(ints.width(), 4);
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ(ints[i], expected[i]) << i;
}

TEST(PackedTexts, TextsAroundTheCellLimitEmptyAndOverwritten)
{
    // Lengths about the longest text a cell holds itself, and texts overwritten by a text of the
    // other kind (in the cell, in the arena) and back.
    struct Case {
        std::string first;
        std::string second; // written over the first; "" is a text too
    };
    const Case cases[] = {
        {"", "x"},
        {"a", ""},
        {"abcdef", "abcdefg"},
        {"abcdefg", "abcdefgh"},
        {"abcdefgh", "abcdefg"},
        {"M\xc3\xbchlen", "Stutzen einragend"}, // 7 bytes of UTF-8 in the cell
        {std::string(300, 'r'), "kurz"},
        {std::string("a\0b\0", 4), std::string("\0\0\0\0\0\0\0\0\0", 9)}, // bytes, not C strings
    };
    PackedTexts texts;
    const auto read = [&texts](size_t i) {
        return texts.read(i, [](const char* s, size_t n) { return std::string(s, n); });
    };
    // rows in the small first chunk, at its end and in later chunks
    const size_t rows[] = {0, 1, 15, 16, 4095, 4096, 9000, 20000};
    static_assert(std::size(rows) == std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        texts.set(rows[k], c.first.data(), c.first.size());
        EXPECT_EQ(read(rows[k]), c.first);
        EXPECT_EQ(texts.size(rows[k]), c.first.size());
        texts.set(rows[k], c.second.data(), c.second.size());
        EXPECT_EQ(read(rows[k]), c.second);
        EXPECT_EQ(texts.size(rows[k]), c.second.size());
    }
    for (size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(read(rows[k]), cases[k].second) << rows[k];
    EXPECT_EQ(read(2), "");
    EXPECT_EQ(read(30000), "");
}

TEST(PackedTexts, ATextLongerThanACellCanTellKeepsItsLength)
{
    // The longest length a cell holds, and one byte more, which the arena keeps before the text.
    std::string big(PackedTexts::kMaxCellLength + 1, 'l');
    big.back() = 'e';
    big[PackedTexts::kMaxCellLength - 1] = 'm';
    PackedTexts texts;
    texts.set(0, big.data(), PackedTexts::kMaxCellLength);
    texts.set(1, "kurz", 4);
    texts.set(2, big.data(), big.size());
    texts.set(3, "zwischen den Langen", 19);
    const auto holds = [&texts](size_t i, const char* expected, size_t n) {
        return texts.read(
            i, [&](const char* s, size_t size) { return size == n && std::memcmp(s, expected, n) == 0; });
    };
    EXPECT_EQ(texts.size(0), PackedTexts::kMaxCellLength);
    EXPECT_EQ(texts.size(2), big.size());
    EXPECT_TRUE(holds(0, big.data(), PackedTexts::kMaxCellLength));
    EXPECT_TRUE(holds(1, "kurz", 4));
    EXPECT_TRUE(holds(2, big.data(), big.size()));
    EXPECT_TRUE(holds(3, "zwischen den Langen", 19));
}

// ---- The chunk pool ------------------------------------------------------------------------------

namespace chunkpool = ado::detail::chunkpool;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

// A slab holds as many chunks as fit, and under AddressSanitizer fewer: a gap follows each.
TEST(ChunkPool, ASlabHoldsTheChunksThatFitWithTheirGaps)
{
    for (const size_t bytes : {size_t(1) << 12, size_t(1) << 16, size_t(1) << 20}) {
        const size_t fit = (size_t(1) << 21) / bytes;
        if (kAddressSanitizer) {
            EXPECT_LT(chunkpool::chunksPerSlab(bytes), fit) << bytes;
            EXPECT_GE(chunkpool::chunksPerSlab(bytes), 1u) << bytes;
        } else {
            EXPECT_EQ(chunkpool::chunksPerSlab(bytes), fit) << bytes;
        }
    }
    EXPECT_EQ(chunkpool::chunksPerSlab(3000), 0u) << "a size of the plain allocator";
    EXPECT_EQ(chunkpool::chunksPerSlab(size_t(2) << 20), 0u) << "a size of the plain allocator";
}

TEST(ChunkPool, ChunksOfASizeShareSlabsAndASlabGoesWithItsLastChunk)
{
    // 128 KiB: a size no store asks for, so that only this test's chunks are of it (16 a slab, 15
    // under AddressSanitizer)
    constexpr size_t kBytes = size_t(1) << 17;
    const size_t kPerSlab = chunkpool::chunksPerSlab(kBytes);
    const chunkpool::Held before = chunkpool::held();
    std::vector<void*> chunks;
    for (size_t i = 0; i < kPerSlab + 1; ++i) {
        chunks.push_back(chunkpool::take(kBytes));
        std::memset(chunks.back(), int(i + 1), kBytes);
    }
    EXPECT_EQ(chunkpool::held().slabs, before.slabs + 2)
        << "a second slab for the chunk the first cannot hold";
    EXPECT_EQ(chunkpool::held().chunks, before.chunks + kPerSlab + 1);
    for (size_t i = 0; i < chunks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(chunks[i]);
        ASSERT_EQ(bytes[0], i + 1) << "chunk " << i << " was written over by another";
        ASSERT_EQ(bytes[kBytes - 1], i + 1) << "chunk " << i << " was written over by another";
    }
    // the chunk alone in the second slab: the slab goes with it
    chunkpool::give(chunks.back());
    chunks.pop_back();
    EXPECT_EQ(chunkpool::held().slabs, before.slabs + 1);
    // a chunk given back is handed out again before the slab is full
    chunkpool::give(chunks[3]);
    void* again = chunkpool::take(kBytes);
    EXPECT_EQ(again, chunks[3]);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs + 1);
    for (void* p : chunks)
        chunkpool::give(p);
    EXPECT_EQ(chunkpool::held().chunks, before.chunks);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs);
}

TEST(ChunkPool, TheSlabsAfterATakenOneArePreparedAheadZeroedAndFew)
{
    // 256 KiB: a size no store asks for (8 a slab, 7 under AddressSanitizer)
    constexpr size_t kBytes = size_t(1) << 18;
    const size_t kPerSlab = chunkpool::chunksPerSlab(kBytes);
    const chunkpool::Held before = chunkpool::held();
    std::vector<void*> chunks{chunkpool::take(kBytes)};
    // the helper prepares the spares on its own thread
    for (int waited = 0; chunkpool::held().spares < 2 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(chunkpool::held().spares, 2u) << "two slabs are prepared once a slab is taken";
    // the slabs after the first come from the spares: fresh memory that reads as zeros, each chunk
    // its own, aligned to its size (under AddressSanitizer, after the gap of the one before it, as
    // take() promises)
    const size_t alignment = kAddressSanitizer ? alignof(std::max_align_t) : kBytes;
    for (size_t i = 1; i < 4 * kPerSlab; ++i) {
        auto* p = static_cast<unsigned char*>(chunkpool::take(kBytes));
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        for (size_t at = 0; at < kBytes; at += 512)
            ASSERT_EQ(p[at], 0) << "chunk " << i << ", byte " << at;
        std::memset(p, int(i & 0xff), kBytes);
        chunks.push_back(p);
    }
    EXPECT_EQ(chunkpool::held().slabs, before.slabs + 4);
    EXPECT_LE(chunkpool::held().spares, 2u);
    for (size_t i = 1; i < chunks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(chunks[i]);
        ASSERT_EQ(bytes[0], i & 0xff) << "chunk " << i << " was written over by another";
        ASSERT_EQ(bytes[kBytes - 1], i & 0xff) << "chunk " << i << " was written over by another";
    }
    for (void* p : chunks)
        chunkpool::give(p);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs);
    EXPECT_EQ(chunkpool::held().chunks, before.chunks);
    for (int waited = 0; chunkpool::held().spares < 2 && waited < 1000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(chunkpool::held().spares, 2u) << "no more than two are kept";
}

TEST(ChunkPool, OtherSizesGoToTheAllocator)
{
    const chunkpool::Held before = chunkpool::held();
    for (const size_t bytes : {size_t(16), size_t(3000), size_t(4095), size_t(12288), size_t(4) << 20}) {
        void* p = chunkpool::take(bytes);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5a, bytes);
        EXPECT_EQ(chunkpool::held().chunks, before.chunks) << bytes;
        chunkpool::give(p);
    }
    chunkpool::give(nullptr);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs);
}

TEST(ChunkPool, TheChunksOfALargeStoreGoBackWithIt)
{
    const chunkpool::Held before = chunkpool::held();
    {
        ChunkedVector<uint64_t> v(7);
        PackedTexts texts;
        const size_t n = 5 * ChunkedVector<uint64_t>::kChunk;
        const std::string longText(100, 'x');
        for (size_t i = 0; i < n; ++i) {
            v.set(i, i);
            texts.set(i, longText.data(), longText.size()); // 2 MB: the arena reaches full-size blocks
        }
        const ChunkedVector<uint64_t>& c = v;
        for (size_t i = 0; i < n; i += 997) {
            ASSERT_EQ(c[i], i);
            ASSERT_EQ(texts.size(i), longText.size());
        }
        EXPECT_GT(chunkpool::held().chunks, before.chunks + 4) << "the chunks after the first";
    }
    EXPECT_EQ(chunkpool::held().chunks, before.chunks);
}

// The first element out of ascending order and the first Null, as one element at a time finds them,
// across chunks, in a first chunk allocated in part, in chunks never written and in each width.
TEST(NarrowInts, TheFirstDescentAndTheFirstSetBitAreWhatAWalkFinds)
{
    const size_t chunk = NarrowInts::kChunkElements;
    struct Case {
        size_t n;        // elements written, ascending
        int32_t scale;   // the width: values i * scale / 64
        size_t drop;     // an element written one below the one before it (n: none)
        size_t from, to; // the range searched
    };
    const std::vector<Case> cases = {
        {10, 1, 10, 1, 10},
        {10, 1, 4, 1, 10},
        {10, 1, 4, 5, 10},
        {3 * chunk + 5, 64, 2 * chunk + 1, 1, 3 * chunk + 5},
        {3 * chunk + 5, 64, chunk, chunk - 3, chunk + 2},
        {3 * chunk + 5, 30000, 3 * chunk + 5, 1, 5 * chunk},
        {20, 1, 20, 1, 3 * chunk},
        {2 * chunk, 100000, chunk + 7, chunk, 2 * chunk},
    };
    for (const Case& c : cases) {
        NarrowInts v;
        ChunkedBits nulls;
        for (size_t i = 0; i < c.n; ++i) {
            v.set(i, int32_t(int64_t(i) * c.scale / 64) + 1 - (i == c.drop ? 2 * c.scale : 0));
            if (i != c.drop)
                nulls.set(i, false);
        }
        size_t descent = c.to, set = c.to;
        for (size_t i = c.from; i < c.to && descent == c.to; ++i)
            if (v[i] < v[i - 1])
                descent = i;
        for (size_t i = c.from; i < c.to && set == c.to; ++i)
            if (nulls[i])
                set = i;
        EXPECT_EQ(v.firstDescent(c.from, c.to), descent) << c.n << " " << c.drop << " " << c.from;
        EXPECT_EQ(nulls.firstSet(c.from, c.to), set) << c.n << " " << c.drop << " " << c.from;
    }
}

TEST(ChunkPool, UnderAddressSanitizerOnlyTheChunksHandedOutMayBeUsed)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "a build without AddressSanitizer";
    // 64 KiB: a size no store asks for (32 a slab)
    constexpr size_t kBytes = size_t(1) << 16;
    void* first = chunkpool::take(kBytes);
    void* second = chunkpool::take(kBytes);
    const auto poisoned = [](void* p, size_t at) {
        return __asan_address_is_poisoned(static_cast<char*>(p) + at) != 0;
    };
    EXPECT_FALSE(poisoned(second, 0));
    EXPECT_FALSE(poisoned(second, kBytes - 1));
    EXPECT_TRUE(poisoned(second, kBytes)) << "the part of the slab not carved yet";
    chunkpool::give(first);
    EXPECT_TRUE(poisoned(first, 0)) << "a chunk given back";
    EXPECT_TRUE(poisoned(first, kBytes - 1));
    void* again = chunkpool::take(kBytes);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(poisoned(again, 0));
    EXPECT_FALSE(poisoned(again, kBytes - 1));
    chunkpool::give(again);
    chunkpool::give(second);
}

// In the sanitized build a poisoned gap follows each chunk of a slab: a write past the end of a
// chunk is reported where the next chunk of the slab is in use, at the first byte past the end and
// at the last byte before the next chunk. (The write runs in a child, a fresh start of this program
// for the one case.)
TEST(ChunkPoolDeathTest, UnderAddressSanitizerAWritePastAChunkIntoTheNextIsReported)
{
    if (!kAddressSanitizer)
        GTEST_SKIP() << "a build without AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // 64 KiB: a size no store asks for
    constexpr size_t kBytes = size_t(1) << 16;
    auto* first = static_cast<char*>(chunkpool::take(kBytes));
    auto* second = static_cast<char*>(chunkpool::take(kBytes));
    ASSERT_GE(second, first + kBytes) << "the chunks of a slab are carved one after the other";
    ASSERT_LT(second, first + 2 * kBytes) << "the second chunk is the one after the first";
    std::memset(first, 1, kBytes);
    std::memset(second, 2, kBytes);
    EXPECT_DEATH(static_cast<volatile char*>(first)[kBytes] = 3, "use-after-poison")
        << "the first byte past the chunk";
    EXPECT_DEATH(static_cast<volatile char*>(second)[-1] = 3, "use-after-poison")
        << "the last byte before the next chunk";
    EXPECT_EQ(second[0], 2);
    chunkpool::give(second);
    chunkpool::give(first);
}

// A helper thread that cannot start (no memory left for it) costs the store nothing: the chunk
// comes from a slab as it would without the helper, and the next slab taken starts the helper.
TEST(ChunkPool, AHelperThatCannotStartLeavesTheChunkAndItsSlab)
{
    if (chunkpool::held().helper)
        GTEST_SKIP() << "the helper runs already in this process (cases run one after the other)";
    // 64 KiB: a size no store asks for (32 a slab)
    constexpr size_t kBytes = size_t(1) << 16;
    const chunkpool::Held before = chunkpool::held();
    chunkpool::testhooks::failNextHelperStart();
    void* p = nullptr;
    ASSERT_NO_THROW(p = chunkpool::take(kBytes));
    EXPECT_FALSE(chunkpool::held().helper);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs + 1);
    EXPECT_EQ(chunkpool::held().chunks, before.chunks + 1);
    std::memset(p, 3, kBytes);
    chunkpool::give(p);
    EXPECT_EQ(chunkpool::held().slabs, before.slabs) << "the slab goes with its last chunk";
    void* q = chunkpool::take(kBytes);
    EXPECT_TRUE(chunkpool::held().helper);
    chunkpool::give(q);
    EXPECT_EQ(chunkpool::held().chunks, before.chunks);
}

// Children forked while two threads take and give chunks (slabs mapped, spares used and prepared
// again by the helper) each take a chunk, write it, give it back and end: none finds the pool's
// lock held for ever. A child that has not ended after its time is taken as hung and killed, so
// that a hang fails the test instead of blocking it.
TEST(ChunkPool, ChildrenForkedWhileThePoolWorksTakeAndGiveChunks)
{
    // 512 KiB: a size no store asks for (4 a slab)
    constexpr size_t kBytes = size_t(1) << 19;
    constexpr int kForks = 200;
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < 2; ++w) {
        workers.emplace_back([&stop] {
            std::vector<void*> chunks;
            while (!stop.load(std::memory_order_relaxed)) {
                for (int i = 0; i < 9; ++i)
                    chunks.push_back(chunkpool::take(kBytes));
                for (void* p : chunks)
                    chunkpool::give(p);
                chunks.clear();
            }
        });
    }
    int forked = 0;
    int hung = 0;
    int failed = 0;
    for (; forked < kForks && hung == 0 && failed == 0; ++forked) {
        const pid_t child = fork();
        if (child == 0) {
            void* p = chunkpool::take(kBytes);
            std::memset(p, 7, kBytes);
            chunkpool::give(p);
            _exit(0);
        }
        if (child < 0) {
            ++failed;
            break;
        }
        int status = 0;
        pid_t ended = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (ended == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ++hung;
        } else if (ended != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
        }
    }
    stop = true;
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(hung, 0) << "of " << forked << " children";
    EXPECT_EQ(failed, 0) << "of " << forked << " children";
}
