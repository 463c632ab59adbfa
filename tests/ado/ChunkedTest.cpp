// The chunked arrays and the text arena under the recordsets' rows: what is written is read back,
// what is not reads as the fill value, whether it lies in the small first chunk, beyond it or in a
// later chunk.
#include "ado/detail/Chunked.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

using ado::detail::ChunkedVector;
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
