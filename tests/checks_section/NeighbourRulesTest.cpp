// The ISYBAU 2001 rules on the observation that follows: each case is a run's observations (in the
// order they are added) and the result of the rule for each of them.
#include "ObservationRows.h"

#include <gtest/gtest.h>

using namespace checks::sectionrecord;
using namespace obstest;

namespace {

// One observation of a run: code (empty for none), position, continuous-defect mark (empty for
// none), and the rule's expected result for it.
struct Obs {
    // An empty text here leaves KuerzelID out altogether, which makes the observation one with a
    // Null code.
    const char* kuerzel;
    double station;
    const char* mark;
    // Compared with the result for this same observation, whatever place it takes after sorting by
    // station.
    int expected;
};

// The switches in off apply to every observation of the run, not to a single one.
struct RunCase {
    const char* label;
    std::vector<Obs> observations;
    std::vector<int> off;
};

// Works in two passes: the first builds all observations and the list of run rows, the second
// hands each observation the full list and runs the rule. The rule asks for the observation that
// follows, so none may be tested before the last row is in place.
void runRunCases(RecordRule rule, const std::vector<RunCase>& cases)
{
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The observations are given a pointer to this list, so it is declared before them and
        // outlives them.
        std::vector<RunRow> run;
        std::vector<FakeObservation> observations;
        for (const Obs& o : c.observations) {
            // Ids count from 1 in the order added; FakeObservation::following finds an
            // observation's own row by this number.
            const int32_t id = int32_t(run.size()) + 1;
            Cols cols{{QStringLiteral("Id"), id}, {QStringLiteral("Stationierung"), o.station}};
            // An empty code must not reach the constructor, which would look it up, get 0 and
            // report an unknown code.
            if (*o.kuerzel)
                cols.emplace_back(QStringLiteral("Kuerzel"), QString::fromUtf8(o.kuerzel));
            if (*o.mark)
                cols.emplace_back(QStringLiteral("Streckenschaden"), QString::fromUtf8(o.mark));
            observations.emplace_back(2, cols, c.off);
            // The code id is read back from the observation, so that the row sorts by the same id
            // the constructor looked up.
            run.push_back({id, o.station, observations.back().value(QStringLiteral("KuerzelID"))});
        }
        for (size_t i = 0; i < observations.size(); ++i) {
            SCOPED_TRACE(i);
            observations[i].setRun(&run);
            EXPECT_EQ(rule(observations[i]), c.observations[i].expected);
        }
    }
}

// The rules run on observations in memory: no project is opened.
class SectionNeighbourRules : public ::testing::Test {};

} // namespace

// S-D, A-D, AND and HEG give 304 unless the next observation is II. A follower without a code is
// let through, but being last in the run is not. What follows is decided by station, so S-D at 9
// is last although it was added before II at 2.
TEST_F(SectionNeighbourRules, RemarkLineAfterCode)
{
    // In the case with one station for both, PL has id 15013 and S-D 15135, so PL sorts first and
    // S-D ends up last with 304, against the order in which they were added.
    runRunCases(
        CheckKommentarNachKuerzel,
        {
            {"S-D followed by II", {{"S-D", 1, "", 0}, {"II", 2, "", 0}}, {}},
            {"S-D followed by PL", {{"S-D", 1, "", 304}, {"PL", 2, "", 0}}, {}},
            {"S-D last of its run", {{"PL", 1, "", 0}, {"S-D", 2, "", 304}}, {}},
            {"S-D added first, but last in station order", {{"S-D", 9, "", 304}, {"II", 2, "", 0}}, {}},
            {"A-D, AND, HEG and KKZ need II; KA, K-- and H- need none",
             {{"A-D", 1, "", 304},
              {"AND", 2, "", 304},
              {"HEG", 3, "", 304},
              {"KKZ", 4, "", 0},
              {"II", 5, "", 0},
              {"KA", 6, "", 0},
              {"K--", 7, "", 0},
              {"H-", 8, "", 0}},
             {}},
            {"same station: the code id decides (PL before S-D)",
             {{"S-D", 5, "", 304}, {"PL", 5, "", 0}},
             {}},
            {"followed by an observation without code", {{"S-D", 1, "", 0}, {"", 2, "", 0}}, {}},
            {"304 off", {{"S-D", 1, "", 0}}, {304}},
        });
}

// RL needs some mark, and its value is not judged: X passes like A and E. Only the missing mark
// gives 305.
TEST_F(SectionNeighbourRules, LongitudinalCrackAsContinuousDefect)
{
    runRunCases(
        CheckRissStrSchaden,
        {
            {"RL with A, E or another mark", {{"RL", 1, "A", 0}, {"RL", 2, "E", 0}, {"RL", 3, "X", 0}}, {}},
            {"RL without mark", {{"RL", 1, "", 305}}, {}},
            {"another code without mark", {{"AN", 1, "", 0}}, {}},
            {"RL without mark, 305 off", {{"RL", 1, "", 0}}, {305}},
        });
}

// After a mark R the next observation must be PL, or else 303 results, also when there is no next
// one. A follower without a code gives 0, as in the rule for remark lines.
TEST_F(SectionNeighbourRules, PipeLengthAfterRecurringDefect)
{
    runRunCases(CheckPlNachStrschadenR,
                {
                    {"R last of its run", {{"AN", 1, "R", 303}}, {}},
                    {"R followed by PL", {{"AN", 1, "R", 0}, {"PL", 2, "", 0}}, {}},
                    {"R followed by another code", {{"AN", 1, "R", 303}, {"AND", 2, "", 0}}, {}},
                    {"R followed by an observation without code", {{"AN", 1, "R", 0}, {"", 2, "", 0}}, {}},
                    {"R last of its run, 303 off", {{"AN", 1, "R", 0}}, {303}},
                });
}
