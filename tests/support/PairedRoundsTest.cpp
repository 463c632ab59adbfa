/*
 * Checks the statistics of paired timings with hand-computed numbers: a table of cases for the
 * median and range of the layer-to-bare ratios, then one sequence for the turn order and the
 * separate ranges of seconds.
 */
#include "support/PairedRounds.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::pair<double, double>> rounds; // layer and bare seconds of each round
    double median, lowest, highest;
};

// The ratios of the rounds below: 2.0, 1.0, 4.0, 3.0 (layer over bare), in that order.
const Case kCases[] = {
    {"one round", {{2, 1}}, 2.0, 2.0, 2.0},
    {"two rounds: the mean of both", {{2, 1}, {1, 1}}, 1.5, 1.0, 2.0},
    {"three rounds: the middle one", {{2, 1}, {1, 1}, {8, 2}}, 2.0, 1.0, 4.0},
    {"four rounds: the mean of the middle two", {{2, 1}, {1, 1}, {8, 2}, {6, 2}}, 2.5, 1.0, 4.0},
};

TEST(PairedRounds, TheMedianAndRangeOfTheRatiosOfTheRounds)
{
    for (const Case& c : kCases) {
        // Names the failing case in the output, as all cases run in one test.
        SCOPED_TRACE(c.name);
        benchsupport::PairedRounds rounds;
        for (const auto& [layer, bare] : c.rounds)
            rounds.add(layer, bare);
        EXPECT_EQ(rounds.size(), c.rounds.size());
        EXPECT_DOUBLE_EQ(rounds.median(), c.median);
        EXPECT_DOUBLE_EQ(rounds.lowest(), c.lowest);
        EXPECT_DOUBLE_EQ(rounds.highest(), c.highest);
    }
}

TEST(PairedRounds, TheSidesTakeTurnsAndKeepTheirSecondsApart)
{
    benchsupport::PairedRounds rounds;
    EXPECT_TRUE(rounds.layerFirst());
    rounds.add(3.0, 2.0);
    EXPECT_FALSE(rounds.layerFirst());
    rounds.add(5.0, 1.5);
    EXPECT_TRUE(rounds.layerFirst());
    EXPECT_DOUBLE_EQ(rounds.layers().low, 3.0);
    EXPECT_DOUBLE_EQ(rounds.layers().high, 5.0);
    // The lower bare time comes second, so low cannot simply be the first value added.
    EXPECT_DOUBLE_EQ(rounds.bares().low, 1.5);
    EXPECT_DOUBLE_EQ(rounds.bares().high, 2.0);
}

} // namespace
