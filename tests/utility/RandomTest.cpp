// Random numbers over a range.
#include "utility/ZephRandom.h"

#include <gtest/gtest.h>

#include <vector>

// Only the bounds are compared, both of them inclusive.
TEST(ZephRandom, NumbersLieInTheClosedRange)
{
    // The fixed seed makes the 2000 draws the same on every run.
    CZephRandom random(7);
    random.SetMinimum(10);
    random.SetMaximum(20);
    for (int i = 0; i < 2000; ++i) {
        const double r = random.Random();
        EXPECT_GE(r, 10.0);
        EXPECT_LE(r, 20.0);
    }
}

TEST(ZephRandom, SameSeedSameSequenceAndOneSharedGenerator)
{
    std::vector<double> first, second;
    CZephRandom a(42);
    for (int i = 0; i < 6; ++i)
        first.push_back(a.Random());
    // Constructing b seeds the generator anew, so its six draws start over.
    CZephRandom b(42);
    for (int i = 0; i < 6; ++i)
        second.push_back(b.Random());
    EXPECT_EQ(first, second);

    // With a generator of its own for each object, alternate would begin first[0], first[0],
    // first[1].
    CZephRandom c(42), d(42); // d reseeds what c draws from
    std::vector<double> alternate;
    for (int i = 0; i < 3; ++i) {
        alternate.push_back(c.Random());
        alternate.push_back(d.Random());
    }
    EXPECT_EQ(alternate, first);
}

TEST(ZephRandom, MinimumAboveMaximumRunsDownward)
{
    // The bounds are given the wrong way round, yet the draws must stay between 1 and 5.
    CZephRandom random(3);
    random.SetMinimum(5);
    random.SetMaximum(1);
    for (int i = 0; i < 500; ++i) {
        const double r = random.Random();
        EXPECT_GE(r, 1.0);
        EXPECT_LE(r, 5.0);
    }
}
