// The benches' allocation counter (bench/support/AllocationCounter.h): a block counts while it is
// held, and the highest mark keeps it after it is freed, in every build (the sanitizers' builds
// take the counts from the sanitizer's allocator).
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {
// through a pointer the compiler cannot see into, so that the block is really made
void* (*volatile allocate)(std::size_t) = std::malloc;
} // namespace

TEST(AllocationCounter, ABlockCountsWhileItIsHeldAndTheHighestMarkKeepsIt)
{
    constexpr std::int64_t kBytes = std::int64_t(1) << 20;
    const std::int64_t before = benchmem_allocated_bytes();
    benchmem_reset_peak();
    void* p = allocate(std::size_t(kBytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, std::size_t(kBytes));
    EXPECT_GE(benchmem_allocated_bytes() - before, kBytes);
    std::free(p);
    EXPECT_LT(benchmem_allocated_bytes() - before, kBytes);
    EXPECT_GE(benchmem_peak_bytes() - before, kBytes);
}
