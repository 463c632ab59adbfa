// The rules of the numeric supplements and of the continuous-defect mark, per version.
#include "ObservationRows.h"

#include "ProjectScope.h"

#include <gtest/gtest.h>

using namespace checks::sectionrecord;
using namespace obstest;

namespace {

// The single rules run on observations in memory; the main code of an ISYBAU 2006 id is read from
// the program's catalogue.
class SectionSupplementRules : public ::testing::Test {};

// GetKode06 looks ids up in the catalogue of the open project, so these tests need a project,
// unlike the rules that run on FakeObservation.
class SectionCatalogue06 : public ::testing::Test {
protected:
    projtest::ProjectScope scope{{kProject}};
};

} // namespace

// The rule compares what the code needs with what is given: 216 for a needed supplement that is
// missing, 234 for one that is given but not needed. HA needs none, so 2.5 gives 234, and 0 once
// that check is switched off. An undefined or missing code passes here, since the code check
// reports it.
TEST_F(SectionSupplementRules, FirstSupplementIsbau96)
{
    // Each row lists label, version, columns, switches off and expected number. Leaving out the
    // run selects the default run of the version. "Kuerzel" is looked up as text, while
    // "KuerzelID" puts a raw id into the observation and so allows undefined ones.
    runRuleCases(
        CheckNumZusatz,
        {
            {"PL needs one, none given", 1, {{"Kuerzel", v("PL")}}, {}, 216},
            {"PL needs one, given", 1, {{"Kuerzel", v("PL")}, {"NumZusatz1", 2.5}}, {}, 0},
            {"HA needs none, given", 1, {{"Kuerzel", v("HA")}, {"NumZusatz1", 2.5}}, {}, 234},
            {"HA needs none, given, 234 off", 1, {{"Kuerzel", v("HA")}, {"NumZusatz1", 2.5}}, {234}, 0},
            {"HA needs none, none given", 1, {{"Kuerzel", v("HA")}}, {}, 0},
            {"undefined code", 1, {{"KuerzelID", 1}, {"NumZusatz1", 2.5}}, {}, 0},
            {"no code", 1, {{"NumZusatz1", 2.5}}, {}, 0},
        });
}

// Two things differ from the 96 rule. A code whose two supplements share one unit, such as CA,
// does not report a missing first one, and 234 is reported even when its switch is off.
TEST_F(SectionSupplementRules, FirstSupplementIsybau2001)
{
    runRuleCases(CheckNumZusatz01,
                 {
                     {"AN needs one, none given", 2, {{"Kuerzel", v("AN")}}, {}, 216},
                     {"AN needs one, given", 2, {{"Kuerzel", v("AN")}, {"NumZusatz1", 4.0}}, {}, 0},
                     {"CA: both supplements in one unit, none given", 2, {{"Kuerzel", v("CA")}}, {}, 0},
                     {"CA: both supplements in one unit, given",
                      2,
                      {{"Kuerzel", v("CA")}, {"NumZusatz1", 1.0}},
                      {},
                      0},
                     {"A-D needs none, given", 2, {{"Kuerzel", v("A-D")}, {"NumZusatz1", 1.0}}, {}, 234},
                     {"A-D needs none, given, 234 off: asks no switch",
                      2,
                      {{"Kuerzel", v("A-D")}, {"NumZusatz1", 1.0}},
                      {234},
                      234},
                     {"undefined code", 2, {{"KuerzelID", 15001}, {"NumZusatz1", 1.0}}, {}, 0},
                 });
}

// Two main codes leave the general pattern. AEC passes with or without supplements. BDF is content
// with either of the two and reports 216 only when both are missing. Unlike in 2001, the switch of
// 234 counts again.
TEST_F(SectionSupplementRules, FirstSupplementIsybau2006)
{
    runRuleCases(
        CheckNumZusatz06,
        {
            {"BAK-A needs one, none given", 3, {{"Kuerzel", v("BAK-A")}}, {}, 216},
            {"BAK-A needs one, given", 3, {{"Kuerzel", v("BAK-A")}, {"NumZusatz1", 10.0}}, {}, 0},
            {"BAK-B needs none, given", 3, {{"Kuerzel", v("BAK-B")}, {"NumZusatz1", 10.0}}, {}, 234},
            {"BAK-B needs none, given, 234 off",
             3,
             {{"Kuerzel", v("BAK-B")}, {"NumZusatz1", 10.0}},
             {234},
             0},
            {"AEC, nothing given", 3, {{"Kuerzel", v("AEC")}}, {}, 0},
            {"AEC, both given", 3, {{"Kuerzel", v("AEC")}, {"NumZusatz1", 1.0}, {"NumZusatz2", 1.0}}, {}, 0},
            {"BDF, neither given", 3, {{"Kuerzel", v("BDF-A")}}, {}, 216},
            {"BDF, the second given", 3, {{"Kuerzel", v("BDF-A")}, {"NumZusatz2", 3.0}}, {}, 0},
            {"BDF, the first given", 3, {{"Kuerzel", v("BDF-A")}, {"NumZusatz1", 3.0}}, {}, 0},
            {"undefined code", 3, {{"KuerzelID", 31001}, {"NumZusatz1", 1.0}}, {}, 0},
        });
}

// One function serves all three versions, with 218 for a missing second supplement and 235 for one
// nobody needs. The exceptions have to match those of CheckNumZusatz06: AEC needs a second
// supplement, yet its absence passes here, and BDF may carry one without a 235.
TEST_F(SectionSupplementRules, SecondSupplement)
{
    runRuleCases(
        CheckNumZusatz2,
        {
            {"2006: needs one, none given", 3, {{"Kuerzel", v("BZZ-A")}}, {}, 218},
            {"2006: needs one, given", 3, {{"Kuerzel", v("BZZ-A")}, {"NumZusatz2", 5.0}}, {}, 0},
            {"2006: needs none, given", 3, {{"Kuerzel", v("BAK-B")}, {"NumZusatz2", 5.0}}, {}, 235},
            {"2006: needs none, given, 235 off", 3, {{"Kuerzel", v("BAK-B")}, {"NumZusatz2", 5.0}}, {235}, 0},
            {"2006: AEC needs one, none given", 3, {{"Kuerzel", v("AEC")}}, {}, 0},
            {"2006: BDF, the second given", 3, {{"Kuerzel", v("BDF-A")}, {"NumZusatz2", 5.0}}, {}, 0},
            {"96: H- needs one, none given", 1, {{"Kuerzel", v("H-")}}, {}, 218},
            {"2001: H- needs one, given", 2, {{"Kuerzel", v("H-")}, {"NumZusatz2", 5.0}}, {}, 0},
            {"2001: AN needs none, given", 2, {{"Kuerzel", v("AN")}, {"NumZusatz2", 5.0}}, {}, 235},
            {"undefined code", 3, {{"KuerzelID", 31001}, {"NumZusatz2", 5.0}}, {}, 0},
        });
}

// The end of a continuous defect is marked E in 96 and 2001 but B in 2006, and the end mark of the
// other coding gives 214. A valid mark without a number gives 215.
TEST_F(SectionSupplementRules, ContinuousDefectMark)
{
    // The wrong end mark is judged apart from the number: B without a number in 2001 gives 214
    // even with 215 switched off. Lower-case a and other letters such as R are not taken as marks
    // in 2001 and pass without a number. An undefined code passes whatever the mark is.
    runRuleCases(
        CheckStreckenschaden,
        {
            {"96: A with number",
             1,
             {{"Kuerzel", v("RL")}, {"Streckenschaden", v("A")}, {"StreckenschadenNr", v("1")}},
             {},
             0},
            {"96: E with number",
             1,
             {{"Kuerzel", v("RL")}, {"Streckenschaden", v("E")}, {"StreckenschadenNr", v("1")}},
             {},
             0},
            {"96: B is the 2006 end",
             1,
             {{"Kuerzel", v("RL")}, {"Streckenschaden", v("B")}, {"StreckenschadenNr", v("1")}},
             {},
             214},
            {"96: A without number", 1, {{"Kuerzel", v("RL")}, {"Streckenschaden", v("A")}}, {}, 215},
            {"96: A without number, 215 off",
             1,
             {{"Kuerzel", v("RL")}, {"Streckenschaden", v("A")}},
             {215},
             0},
            {"2001: B without number, 215 off",
             2,
             {{"Kuerzel", v("RL")}, {"Streckenschaden", v("B")}},
             {215},
             214},
            {"2001: lower-case a", 2, {{"Kuerzel", v("RL")}, {"Streckenschaden", v("a")}}, {}, 0},
            {"2001: other letter", 2, {{"Kuerzel", v("RL")}, {"Streckenschaden", v("R")}}, {}, 0},
            {"2001: undefined code", 2, {{"KuerzelID", 15001}, {"Streckenschaden", v("B")}}, {}, 0},
            {"2006: E is the old end", 3, {{"Kuerzel", v("BAK-B")}, {"Streckenschaden", v("E")}}, {}, 214},
            {"2006: B with number",
             3,
             {{"Kuerzel", v("BAK-B")}, {"Streckenschaden", v("B")}, {"StreckenschadenNr", v("2")}},
             {},
             0},
            {"2006: B without number", 3, {{"Kuerzel", v("BAK-B")}, {"Streckenschaden", v("B")}}, {}, 215},
            {"2006: no mark", 3, {{"Kuerzel", v("BAK-B")}}, {}, 0},
        });
}

// The main code is the part before the first hyphen, or the whole code when there is none: BAK-Z
// gives BAK, AEC stays AEC.
TEST_F(SectionCatalogue06, MainCodeOf2006)
{
    EXPECT_EQ(GetKode06(31131), QStringLiteral("BAK")); // BAK-Z
    EXPECT_EQ(GetKode06(31286), QStringLiteral("AEC")); // AEC
    // Ids outside the 2006 catalogue and a null id give an empty text instead of an error. QString
    // compares null and empty as equal, so either satisfies these two lines.
    EXPECT_EQ(GetKode06(15135), QString());             // an ISYBAU 2001 id
    EXPECT_EQ(GetKode06(QVariant()), QString());
}
