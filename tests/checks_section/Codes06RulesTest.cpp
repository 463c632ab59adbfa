// The ISYBAU 2006 rules of the codes with a required supplement: BDC-Z, BAK-Z, BAL-Z and BCB-Z.
#include "ObservationRows.h"

#include <gtest/gtest.h>

using namespace checks::sectionrecord;
using namespace obstest;

namespace {

// The rules run on observations in memory: no project is opened.
class SectionCodes06Rules : public ::testing::Test {};

} // namespace

// The cases fix that the reason is compared exactly: GE and ZE pass, while ge in lower case gives
// 271 just like an empty text, an unlisted reason or no reason column. The BDC-A case shows that
// the rule looks at the code first, since a missing reason matters for BDC-Z but not there.
TEST_F(SectionCodes06Rules, ReasonOfAbandonedInspection)
{
    // A row holds label, version, columns, the numbers switched off and the expected result, where
    // 0 means nothing found. The same missing reason gives 271 with an empty off list and 0 with
    // 271 in it.
    runRuleCases(CheckGrundAbbruch,
                 {
                     {"BDC-Z with GE", 3, {code("BDC-Z"), {"GrundAbbruch", v("GE")}}, {}, 0},
                     {"BDC-Z with ZE", 3, {code("BDC-Z"), {"GrundAbbruch", v("ZE")}}, {}, 0},
                     {"BDC-Z with ge", 3, {code("BDC-Z"), {"GrundAbbruch", v("ge")}}, {}, 271},
                     {"BDC-Z with an empty text", 3, {code("BDC-Z"), {"GrundAbbruch", v("")}}, {}, 271},
                     {"BDC-Z with another reason", 3, {code("BDC-Z"), {"GrundAbbruch", v("XY")}}, {}, 271},
                     {"BDC-Z without reason", 3, {code("BDC-Z")}, {}, 271},
                     {"BDC-Z without reason, 271 off", 3, {code("BDC-Z")}, {271}, 0},
                     {"BDC-A without reason", 3, {code("BDC-A")}, {}, 0},
                 });
}

// Two questions are tested in order: is there a supplement (273 for BAK-Z, 274 for BAL-Z), and
// does the quantification fit it (275 when it is needed but absent, 276 when it is given but not
// wanted). FakeObservation::quantificationNeeded supplies the table's answer, so a supplement used
// here must be listed there unless the case is about an unlisted one.
TEST_F(SectionCodes06Rules, SupplementOfBakzAndBalz)
{
    // For BAL-Z with HO and quantification 5 the result is 276, but 0 with either 275 or 276 off,
    // so switch 275 governs the whole quantification test. QQ and the text that reads like a
    // condition match no entry of the fake's tables, which gives 0 even with a quantification
    // present. HO in the BAK-Z column still gives 274, because each code has its own supplement
    // column.
    runRuleCases(
        CheckErgBAXZ,
        {
            {"BAK-Z without supplement", 3, {code("BAK-Z")}, {}, 273},
            {"BAK-Z with a blank supplement", 3, {code("BAK-Z"), {"BAKZustandSanierung", v("  ")}}, {}, 273},
            {"BAK-Z without supplement, 273 off: nothing found, passes", 3, {code("BAK-Z")}, {273}, 0},
            {"BAK-Z, supplement needs a quantification, none given",
             3,
             {code("BAK-Z"), {"BAKZustandSanierung", v("EB")}},
             {},
             275},
            {"BAK-Z, supplement needs a quantification, given",
             3,
             {code("BAK-Z"), {"BAKZustandSanierung", v("EB")}, {"QZustandSanierung", v("5")}},
             {},
             0},
            {"BAK-Z, supplement needs no quantification, given",
             3,
             {code("BAK-Z"), {"BAKZustandSanierung", v("UB")}, {"QZustandSanierung", v("5")}},
             {},
             276},
            {"BAK-Z, supplement the table does not list",
             3,
             {code("BAK-Z"), {"BAKZustandSanierung", v("QQ")}, {"QZustandSanierung", v("5")}},
             {},
             0},
            {"BAK-Z, a supplement that reads like a condition is a value",
             3,
             {code("BAK-Z"), {"BAKZustandSanierung", v("'or 1=1--")}, {"QZustandSanierung", v("5")}},
             {},
             0},
            {"BAL-Z without supplement", 3, {code("BAL-Z")}, {}, 274},
            {"BAL-Z, supplement needs no quantification, given",
             3,
             {code("BAL-Z"), {"BALZustandSanierung", v("HO")}, {"QZustandSanierung", v("5")}},
             {},
             276},
            {"the same, 275 off: the quantification is not tested",
             3,
             {code("BAL-Z"), {"BALZustandSanierung", v("HO")}, {"QZustandSanierung", v("5")}},
             {275},
             0},
            {"the same, 276 off",
             3,
             {code("BAL-Z"), {"BALZustandSanierung", v("HO")}, {"QZustandSanierung", v("5")}},
             {276},
             0},
            {"BAL-Z, supplement needs a quantification, none given",
             3,
             {code("BAL-Z"), {"BALZustandSanierung", v("RI")}},
             {},
             275},
            {"BAL-Z with the supplement in the BAK-Z column",
             3,
             {code("BAL-Z"), {"BAKZustandSanierung", v("HO")}},
             {},
             274},
            {"another code, whatever the columns hold",
             3,
             {code("BAK-A"), {"BAKZustandSanierung", v("EB")}},
             {},
             0},
        });
}

// The name is wanted for BCB-Z only, so BCB-A without one gives 0. One filled name is tried, which
// makes this a test of presence and not of the permitted names.
TEST_F(SectionCodes06Rules, NameOfRehabilitation)
{
    runRuleCases(CheckBezSanierung,
                 {
                     {"BCB-Z without name", 3, {code("BCB-Z")}, {}, 283},
                     {"BCB-Z with name", 3, {code("BCB-Z"), {"BezSanierung", v("IN")}}, {}, 0},
                     {"BCB-Z without name, 283 off", 3, {code("BCB-Z")}, {283}, 0},
                     {"BCB-A without name", 3, {code("BCB-A")}, {}, 0},
                 });
}

// The version is changed on a finished observation because the catalogue has BCB-Z for version 3
// only; building one with version 2 would fail the constructor's check for unknown codes.
TEST_F(SectionCodes06Rules, NameOfRehabilitationOnlyFor2006)
{
    FakeObservation obs(3, {code("BCB-Z")});
    // This first result proves that the observation does trigger the rule, so the 0 after the
    // change can come only from the version.
    EXPECT_EQ(CheckBezSanierung(obs), 283);
    obs.setVersion(2);
    EXPECT_EQ(CheckBezSanierung(obs), 0);
}
