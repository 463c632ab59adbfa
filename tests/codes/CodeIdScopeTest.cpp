// The memory of code ids during a walk: one lookup per catalogue and text inside a scope, every
// lookup outside one, and a nested scope that does not end the outer one's memory.
#include "codes/CodeIdScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

using codes::CachedCodeId;
using codes::CodeIdScope;

namespace {

struct CountingLookup {
    int calls = 0;
    int32_t id = 0;
    std::function<int32_t()> fn()
    {
        return [this] {
            ++calls;
            return id;
        };
    }
};

} // namespace

TEST(CodeIdScope, LooksUpOncePerCatalogueAndTextInsideAScope)
{
    CountingLookup lookup{0, 31264};
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
    EXPECT_EQ(lookup.calls, 2) << "without a scope every lookup searches";
    {
        const CodeIdScope scope;
        lookup.calls = 0;
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
        lookup.id = 1; // the catalogue would answer otherwise now: the memory answers
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264);
        EXPECT_EQ(lookup.calls, 1);
        // Another catalogue or another text is a lookup of its own.
        EXPECT_EQ(CachedCodeId(2, QStringLiteral("BDC-Z"), lookup.fn()), 1);
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-A"), lookup.fn()), 1);
        EXPECT_EQ(lookup.calls, 3);
        {
            const CodeIdScope nested;
        }
        EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 31264)
            << "the outer scope still holds";
        EXPECT_EQ(lookup.calls, 3);
    }
    lookup.calls = 0;
    EXPECT_EQ(CachedCodeId(3, QStringLiteral("BDC-Z"), lookup.fn()), 1) << "the memory ends with its scope";
    EXPECT_EQ(lookup.calls, 1);
}

TEST(CodeIdScope, AFailingLookupIsNotRemembered)
{
    const CodeIdScope scope;
    int calls = 0;
    const auto failing = [&]() -> int32_t {
        ++calls;
        throw std::runtime_error("closed");
    };
    EXPECT_THROW(CachedCodeId(1, QStringLiteral("PL"), failing), std::runtime_error);
    EXPECT_EQ(CachedCodeId(1, QStringLiteral("PL"), [] { return 13; }), 13);
    EXPECT_EQ(calls, 1);
}
