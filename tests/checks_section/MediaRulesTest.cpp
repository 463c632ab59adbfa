// The rules of the time code, the photo medium and the photo file name.
#include "ObservationRows.h"

#include <gtest/gtest.h>

using namespace checks::sectionrecord;
using namespace obstest;

namespace {

// The constructor of FakeObservation turns these texts into a KuerzelID of the case's version, so
// each constant fits only certain versions: AN is listed for 2, BAK-B for 3, and HA for 1 and 2.
const std::pair<QString, QVariant> kAN01{QStringLiteral("Kuerzel"), QStringLiteral("AN")};
const std::pair<QString, QVariant> kBAKB{QStringLiteral("Kuerzel"), QStringLiteral("BAK-B")};
const std::pair<QString, QVariant> kHA{QStringLiteral("Kuerzel"), QStringLiteral("HA")};

// The rules run on observations in memory: no project is opened.
class SectionMediaRules : public ::testing::Test {};

} // namespace

// For version 2 the time code is complete either as TmcStd alone or with all four parts; anything
// between gives 212. Hours, minutes and seconds without TmcVollHalb therefore fail although more
// is filled than in the first case, and minutes alone fail as well.
TEST_F(SectionMediaRules, TimecodePresentIsybau2001)
{
    // The last row sets KuerzelID directly, because 15001 is not in the catalogue and a Kuerzel
    // text would have to be. Without a known code the rule is expected to return 0 even though no
    // part is filled.
    runRuleCases(CheckTmcVorhanden,
                 {
                     {"a counter reading alone", 2, {kAN01, kStd}, {}, 0},
                     {"three parts, TmcVollHalb missing", 2, {kAN01, kStd, kMin, kSec}, {}, 212},
                     {"all four parts", 2, {kAN01, kStd, kMin, kSec, kVollHalb}, {}, 0},
                     {"no part", 2, {kAN01}, {}, 212},
                     {"minutes only", 2, {kAN01, kMin}, {}, 212},
                     {"undefined code, no part", 2, {{"KuerzelID", 15001}}, {}, 0},
                 });
}

// What counts as right depends on the run's video reference, which the last field of each row
// selects through videoReferenceOf. Reference 1 wants all four parts, or else 212. References 2
// and 3 accept TmcStd alone or nothing, and any other filled part gives 272. A Null reference or 4
// leads to no test at all.
TEST_F(SectionMediaRules, TimecodeAgainstTheRunIsybau2006)
{
    // An empty text counts as not filled on both sides: it gives 212 in the time code run and 0 in
    // the frame run. The text 07 counts as filled, so the type of the value does not matter.
    // Switch 272 also silences the time code run, where the missing parts would otherwise give
    // 212.
    runRuleCases(
        CheckTimecode,
        {
            {"time code run: all four parts", 3, {kBAKB, kStd, kMin, kSec, kVollHalb}, {}, 0, kRun06Tmc},
            {"time code run: seconds missing", 3, {kBAKB, kStd, kMin, kVollHalb}, {}, 212, kRun06Tmc},
            {"time code run: no part", 3, {kBAKB}, {}, 212, kRun06Tmc},
            {"time code run: seconds an empty text",
             3,
             {kBAKB, kStd, kMin, {"TmcSec", v("")}, kVollHalb},
             {},
             212,
             kRun06Tmc},
            {"time code run: seconds a text",
             3,
             {kBAKB, kStd, kMin, {"TmcSec", v("07")}, kVollHalb},
             {},
             0,
             kRun06Tmc},
            {"time code run: no part, 272 off", 3, {kBAKB}, {272}, 0, kRun06Tmc},
            {"frame run: TmcStd alone", 3, {kBAKB, kStd}, {}, 0, kRun06Frame},
            {"frame run: TmcSec filled", 3, {kBAKB, kStd, kSec}, {}, 272, kRun06Frame},
            {"frame run: no part", 3, {kBAKB}, {}, 0, kRun06Frame},
            {"frame run: TmcSec an empty text", 3, {kBAKB, kStd, {"TmcSec", v("")}}, {}, 0, kRun06Frame},
            {"counter run: TmcMin filled", 3, {kBAKB, kStd, kMin}, {}, 272, kRun06Counter},
            {"counter run: TmcVollHalb filled", 3, {kBAKB, kVollHalb}, {}, 272, kRun06Counter},
            {"run without a kind", 3, {kBAKB, kSec}, {}, 0, kRun06NoKind},
            {"run of kind 4", 3, {kBAKB, kSec}, {}, 0, kRun06Kind4},
        });
}

// DAT and CDR must match in capitals, whereas the XXX form is accepted in either case but needs
// digits and nothing else after it: xxx12 passes, XXX and XXXA1 give 289. A medium of blanks is
// treated like a missing one and gives 0.
TEST_F(SectionMediaRules, PhotoMediumIsybau96And2001)
{
    runRuleCases(CheckBildMedium,
                 {
                     {"DAT", 1, {kHA, {"BildMedium", v("DAT")}}, {}, 0},
                     {"CDR", 2, {kAN01, {"BildMedium", v("CDR")}}, {}, 0},
                     {"xxx and digits", 1, {kHA, {"BildMedium", v("xxx12")}}, {}, 0},
                     {"XXX alone", 1, {kHA, {"BildMedium", v("XXX")}}, {}, 289},
                     {"XXX, a letter and a digit", 2, {kAN01, {"BildMedium", v("XXXA1")}}, {}, 289},
                     {"dat in lower case", 1, {kHA, {"BildMedium", v("dat")}}, {}, 289},
                     {"DVD", 1, {kHA, {"BildMedium", v("DVD")}}, {}, 289},
                     {"WDT", 2, {kAN01, {"BildMedium", v("WDT")}}, {}, 289},
                     {"DVD, 289 off", 1, {kHA, {"BildMedium", v("DVD")}}, {289}, 0},
                     {"blanks only", 1, {kHA, {"BildMedium", v("   ")}}, {}, 0},
                     {"no medium", 1, {kHA}, {}, 0},
                 });
}

// Version 2006 has its own list, so results turn round against the rule for 96 and 2001: DVD and
// WDT pass here, while XXX with digits gives 289. Blanks still count as no medium.
TEST_F(SectionMediaRules, PhotoMediumIsybau2006)
{
    runRuleCases(CheckBildMedium06, {
                                        {"DVD", 3, {kBAKB, {"BildMedium", v("DVD")}}, {}, 0},
                                        {"WDT", 3, {kBAKB, {"BildMedium", v("WDT")}}, {}, 0},
                                        {"dvd in lower case", 3, {kBAKB, {"BildMedium", v("dvd")}}, {}, 289},
                                        {"XXX and digits", 3, {kBAKB, {"BildMedium", v("XXX12")}}, {}, 289},
                                        {"blanks only", 3, {kBAKB, {"BildMedium", v("  ")}}, {}, 0},
                                        {"XXX1, 289 off", 3, {kBAKB, {"BildMedium", v("XXX1")}}, {289}, 0},
                                    });
}

// Up to 12 characters are allowed for versions 1 and 2, counted with the dot and extension:
// abcdefgh.jpg is 8 + 1 + 3 = 12 and passes, one letter more gives 911. Version 3 accepts the
// longer name.
TEST_F(SectionMediaRules, PhotoFileName)
{
    // The emoji cases separate characters from UTF-16 units: abcdefg.jpg has 11 characters, the
    // emoji makes 12, but a QString stores 13 units, so a test on its size alone would wrongly
    // report 911. Listing 911 as off changes nothing, as the row with that switch shows.
    runRuleCases(CheckBildDatei,
                 {
                     {"96: 12 characters", 1, {kHA, {"BildDatei", v("abcdefgh.jpg")}}, {}, 0},
                     {"96: 13 characters", 1, {kHA, {"BildDatei", v("abcdefghi.jpg")}}, {}, 911},
                     // a character outside the Basic Multilingual Plane (two UTF-16 halves) is one
                     {"96: 12 characters ending on an emoji",
                      1,
                      {kHA, {"BildDatei", v("abcdefg.jpg\xF0\x9F\x98\x80")}},
                      {},
                      0},
                     {"96: 13 characters ending on an emoji",
                      1,
                      {kHA, {"BildDatei", v("abcdefgh.jpg\xF0\x9F\x98\x80")}},
                      {},
                      911},
                     {"2001: 13 characters", 2, {kAN01, {"BildDatei", v("abcdefghi.jpg")}}, {}, 911},
                     {"2001: 13 characters; 911 has no switch",
                      2,
                      {kAN01, {"BildDatei", v("abcdefghi.jpg")}},
                      {911},
                      911},
                     {"2006: 13 characters", 3, {kBAKB, {"BildDatei", v("abcdefghi.jpg")}}, {}, 0},
                     {"no file", 1, {kHA}, {}, 0},
                 });
}
