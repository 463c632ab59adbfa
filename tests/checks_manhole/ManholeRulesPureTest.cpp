// The manhole observation rules that need no catalogue, and the run rules, on made-up rows.
#include "checks/ManholeCheck.h"
#include "checks/ManholeObservationRules.h"
#include "checks/ManholeRunRules.h"

#include <gtest/gtest.h>

#include <set>

using namespace checks::manhole;

namespace {

// A default-constructed QVariant is invalid, which stands here for a database column that holds
// null.
const QVariant Null;

// The numbers in off are the switched-off checks and any other number counts as on: ctxOf(1,
// {289}) answers false for 289 and true for 297. The lambda holds its own copy of the set because
// the context outlives the parameter.
Context ctxOf(int32_t version, std::set<int32_t> off = {})
{
    Context ctx;
    ctx.version = version;
    ctx.pruefStatus = [off](int32_t n) { return off.count(n) == 0; };
    return ctx;
}

// The row holds this one column and no other, so a rule tested with it must reach its result from
// that column alone.
MapRow rowOf(const QString& column, const QVariant& value)
{
    return MapRow(QVariantMap{{column, value}});
}

} // namespace

TEST(ManholeHelpers, UndefinedCodes)
{
    EXPECT_TRUE(IsUndefKuerzel(Null));
    for (int id : {1, 100, 301})
        EXPECT_TRUE(IsUndefKuerzel(id)) << id;
    // These ids sit next to the three undefined ones, so a test by range instead of by exact value
    // would fail here. 0 is not an undefined code either.
    for (int id : {0, 2, 99, 300, 302, 15001})
        EXPECT_FALSE(IsUndefKuerzel(id)) << id;
    EXPECT_EQ(GetUndefKuerzelId(1), 1);
    EXPECT_EQ(GetUndefKuerzelId(2), 100);
    EXPECT_EQ(GetUndefKuerzelId(3), 301);
    // Version 0 falls back to the id of version 1.
    EXPECT_EQ(GetUndefKuerzelId(0), 1);
    // A null code is replaced by the undefined code of the version, 301 for version 3. A code that
    // is present comes back unchanged.
    EXPECT_EQ(lookupId(Null, 3), 301);
    EXPECT_EQ(lookupId(568, 3), 568);
}

TEST(ManholeHelpers, UnknownCodeTextFromRemark)
{
    // The text starts behind the colon, ends before a semicolon and loses its outer blanks, so the
    // blank after the colon is optional. A remark without the exact prefix gives no text.
    struct Case {
        QVariant remark;
        QString text;
    } cases[] = {
        {QStringLiteral("Nicht definiertes Kürzel: XYZ"), QStringLiteral("XYZ")},
        {QStringLiteral("Nicht definiertes Kürzel:XYZ "), QStringLiteral("XYZ")},
        {QStringLiteral("Nicht definiertes Kürzel: XYZ; Deckel lose"), QStringLiteral("XYZ")}, // a comment behind
        {QStringLiteral("nicht definiertes Kürzel: XYZ"), QString()}, // case-sensitive
        {QStringLiteral("Deckel fehlt"), QString()},
        {Null, QString()},
    };
    // Qt compares a null and an empty QString as equal, so the cases without a text accept either.
    for (const Case& c : cases)
        EXPECT_EQ(undefTextOf(c.remark), c.text) << c.remark.toString().toStdString();
}

TEST(ManholeRules, Kuerzel)
{
    // Null has a number of its own, 239, while 0 and the three undefined ids share 240.
    // IsUndefKuerzel(0) is false, so the rule has to refuse 0 separately.
    struct Case {
        QVariant code;
        int32_t expected;
    } cases[] = {{Null, 239}, {0, 240}, {1, 240}, {100, 240}, {301, 240}, {2, 0}, {568, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CheckKuerzel(rowOf(QStringLiteral("Kuerzel_SchachtID"), c.code)), c.expected)
            << c.code.toString().toStdString();
}

TEST(ManholeRules, BildMediumIsybau96And2001)
{
    // Valid are the four names in exact upper case, or xxx in either case with digits behind it;
    // the prefix alone or with letters fails. A value of blanks passes as empty, but " DAT" fails,
    // so the blanks must not be trimmed before the names are compared.
    struct Case {
        QVariant medium;
        int32_t expected;
    } cases[] = {
        {QStringLiteral("DAT"), 0},   {QStringLiteral("DIS"), 0},
        {QStringLiteral("MOD"), 0},   {QStringLiteral("CDR"), 0},
        {QStringLiteral("xxx12"), 0}, {QStringLiteral("XXX7"), 0},
        {QStringLiteral("XXX"), 289}, {QStringLiteral("XXXab"), 289},
        {QStringLiteral("dat"), 289}, {QStringLiteral(" DAT"), 289},
        {QStringLiteral("DVD"), 289}, {QStringLiteral("WDT"), 289},
        {QStringLiteral("  "), 0},    {Null, 0},
    };
    for (int32_t version : {1, 2})
        for (const Case& c : cases)
            EXPECT_EQ(CheckBildMedium(rowOf(QStringLiteral("BildMedium"), c.medium), ctxOf(version)),
                      c.expected)
                << version << " " << c.medium.toString().toStdString();
    // The same kind of wrong medium passes once switch 289 is off.
    EXPECT_EQ(CheckBildMedium(rowOf(QStringLiteral("BildMedium"), QStringLiteral("XYZ")), ctxOf(1, {289})),
              0);
}

TEST(ManholeRules, BildMediumIsybau2006)
{
    // Against versions 1 and 2 the names gain DVD and WDT, and the form xxx with digits is no
    // longer accepted. The comparison still depends on case, and empty or null still passes.
    struct Case {
        QVariant medium;
        int32_t expected;
    } cases[] = {
        {QStringLiteral("DVD"), 0},     {QStringLiteral("DIS"), 0},
        {QStringLiteral("DAT"), 0},     {QStringLiteral("MOD"), 0},
        {QStringLiteral("CDR"), 0},     {QStringLiteral("WDT"), 0},
        {QStringLiteral("xxx12"), 289}, {QStringLiteral("dvd"), 289},
        {QStringLiteral(""), 0},        {Null, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBildMedium06(rowOf(QStringLiteral("BildMedium"), c.medium), ctxOf(3)), c.expected)
            << c.medium.toString().toStdString();
    EXPECT_EQ(CheckBildMedium06(rowOf(QStringLiteral("BildMedium"), QStringLiteral("XYZ")), ctxOf(3, {289})),
              0);
}

TEST(ManholeRules, BildDateiLength)
{
    // The limit is 12 characters with the extension: 8 + 4 = 12 passes, 9 + 4 = 13 gives 912.
    const QString twelve = QStringLiteral("ABCDEFGH.JPG");
    const QString thirteen = QStringLiteral("ABCDEFGHI.JPG");
    // a character outside the Basic Multilingual Plane (two UTF-16 halves) is one character
    const QString smile = QString::fromUcs4(U"\U0001F600");
    // 11 characters and the emoji make 12 characters but 13 UTF-16 units, so a check on
    // QString::size() would wrongly report 912.
    const QString twelveWithEmoji = QStringLiteral("ABCDEFG.JPG") + smile;
    const QString thirteenWithEmoji = QStringLiteral("ABCDEFGH.JPG") + smile;
    // The limit applies to versions 0, 1 and 2. Version 3 accepts the longer name, and so does
    // version 2 with switch 912 off.
    struct Case {
        int32_t version;
        QVariant file;
        std::set<int32_t> off;
        int32_t expected;
    } cases[] = {
        {1, twelve, {}, 0},
        {1, thirteen, {}, 912},
        {2, thirteen, {}, 912},
        {0, thirteen, {}, 912},
        {3, thirteen, {}, 0},
        {2, thirteen, {912}, 0},
        {2, Null, {}, 0},
        {1, twelveWithEmoji, {}, 0},
        {2, twelveWithEmoji, {}, 0},
        {1, thirteenWithEmoji, {}, 912},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBildDatei(rowOf(QStringLiteral("BildDatei"), c.file), ctxOf(c.version, c.off)),
                  c.expected)
            << c.version << " " << c.file.toString().toStdString();
}

TEST(ManholeRules, StationierungAndSchachtbereich)
{
    for (int32_t version : {0, 1, 2})
        EXPECT_EQ(CheckStationierung(rowOf(QStringLiteral("Stationierung"), Null), ctxOf(version)), 0)
            << version;
    EXPECT_EQ(CheckStationierung(rowOf(QStringLiteral("Stationierung"), Null), ctxOf(3)), 297);
    // no switch: 297 is reported even with every switch off
    EXPECT_EQ(CheckStationierung(rowOf(QStringLiteral("Stationierung"), Null), ctxOf(3, {297})), 297);
    // Any value that is present will do for this rule; only null is reported, and only from
    // version 3 on.
    EXPECT_EQ(CheckStationierung(rowOf(QStringLiteral("Stationierung"), 1.5), ctxOf(3)), 0);

    EXPECT_EQ(CheckSchachtbereich(rowOf(QStringLiteral("Schachtbereich"), Null), ctxOf(3)), 298);
    // Unlike 297, number 298 obeys its switch.
    EXPECT_EQ(CheckSchachtbereich(rowOf(QStringLiteral("Schachtbereich"), Null), ctxOf(3, {298})), 0);
    EXPECT_EQ(CheckSchachtbereich(rowOf(QStringLiteral("Schachtbereich"), QStringLiteral("A")), ctxOf(3)), 0);
}

TEST(ManholeRules, TimecodeAgainstVideoReference)
{
    // Reference 1 needs all four time columns, where 0 counts as filled, and gives 217 if one is
    // null. References 2 and 3 allow a value in TmcStd only and give 272 if another column is
    // filled. A null reference or 4 checks nothing.
    struct Case {
        QVariant reference;
        QVariantList tmc; // Std, Min, Sec, VollHalb
        std::set<int32_t> off;
        int32_t expected;
    } cases[] = {
        {1, {1, 2, 3, 0}, {}, 0},
        {1, {1, 2, Null, 0}, {}, 217},
        {1, {Null, Null, Null, Null}, {}, 217},
        {2, {120, Null, Null, Null}, {}, 0},
        {3, {120, Null, Null, Null}, {}, 0},
        {2, {120, 5, Null, Null}, {}, 272},
        {3, {Null, Null, Null, 1}, {}, 272},
        {Null, {Null, Null, Null, Null}, {}, 0},
        {4, {Null, 5, Null, Null}, {}, 0},
        {2, {120, 5, Null, Null}, {272}, 0},
        {1, {Null, Null, Null, Null}, {272}, 0}, // either switch off silences both numbers
        {1, {Null, Null, Null, Null}, {217}, 0},
    };
    for (const Case& c : cases) {
        const MapRow row(QVariantMap{{QStringLiteral("TmcStd"), c.tmc[0]},
                                     {QStringLiteral("TmcMin"), c.tmc[1]},
                                     {QStringLiteral("TmcSec"), c.tmc[2]},
                                     {QStringLiteral("TmcVollHalb"), c.tmc[3]}});
        EXPECT_EQ(checkTimecodeFor(row, c.reference, ctxOf(3, c.off)), c.expected)
            << c.reference.toString().toStdString();
    }
}

TEST(ManholeRules, DcoValues)
{
    // The two values count as equal within a small tolerance: a difference of 0.0005 is still
    // reported, one of 0.002 is not. A null on either side reports nothing.
    EXPECT_EQ(checkDcoValues(1.0, 1.0005), 246);
    EXPECT_EQ(checkDcoValues(1.0, 1.0), 246);
    EXPECT_EQ(checkDcoValues(1.0, 1.5), 0);
    EXPECT_EQ(checkDcoValues(1.0, 1.002), 0);
    EXPECT_EQ(checkDcoValues(Null, 1.0), 0);
    EXPECT_EQ(checkDcoValues(1.0, Null), 0);
}

TEST(ManholeRunRules, DdbMarksAndDdc)
{
    constexpr int32_t DDB = 568, DDC = 569, OTHER = 302;
    // a is the result expected for mark A, b the one for mark B or a DDC. One DDB with A gives a =
    // 0 but b = 295, and a DDC anywhere in the run turns b to 0. The mark counts only on a DDB, so
    // an A on another code or on a null code does not help.
    struct Case {
        QList<RunObservation> run;
        int32_t a;
        int32_t b;
    } cases[] = {
        {{{DDB, QStringLiteral("A")}, {DDB, QStringLiteral("B")}}, 0, 0},
        {{{DDB, QStringLiteral("A")}}, 0, 295},
        {{{DDB, QStringLiteral("A")}, {DDC, Null}}, 0, 0},
        {{{OTHER, Null}}, 294, 295},
        {{{OTHER, Null}, {DDC, Null}}, 294, 0},
        {{{DDB, QStringLiteral("a")}, {DDB, QStringLiteral("b")}}, 294, 295}, // lower case does not count
        {{{OTHER, QStringLiteral("A")}, {OTHER, QStringLiteral("B")}}, 294, 295},
        {{{Null, QStringLiteral("A")}}, 294, 295},
        {{}, 294, 295},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(CheckDDBStreckeA(cases[i].run, DDB), cases[i].a) << i;
        EXPECT_EQ(CheckDDBStreckeBOderDDC(cases[i].run, DDB, DDC), cases[i].b) << i;
    }
    // A code the catalogue does not hold (id 0) matches no observation.
    EXPECT_EQ(CheckDDBStreckeA({{0, QStringLiteral("A")}}, 0), 294);
}

TEST(ManholeTotals, SaturateInsteadOfWrapping)
{
    EXPECT_EQ(records::CheckCount16(0), 0);
    EXPECT_EQ(records::CheckCount16(32767), 32767);
    // Plain narrowing to 16 bits would turn 32768 into -32768 and 100000 into -31072, so a long
    // list of findings could come out as a negative count.
    EXPECT_EQ(records::CheckCount16(32768), 32767);
    EXPECT_EQ(records::CheckCount16(100000), 32767);
    EXPECT_EQ(records::CheckCount16(-40000), -32768);
}

TEST(ManholeRuleLists, EntriesByVersion)
{
    // The entries are collected in list order with repeats kept, so the comparisons below also fix
    // the order of the steps.
    const auto entries = [](int32_t version) {
        QList<int> e;
        for (const RuleStep& s : recordRules(version))
            e.append(s.entry);
        return e;
    };
    EXPECT_EQ(entries(1), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(entries(0), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(entries(2), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Version 3 runs two steps under entry 5, so an entry number does not identify a step by
    // itself.
    EXPECT_EQ(entries(3), (QList<int>{1, 2, 3, 4, 5, 5, 6, 7, 8}));
}
