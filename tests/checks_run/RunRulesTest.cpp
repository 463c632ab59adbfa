// The run rules of a section inspection run on runs held in memory: each case is a run's
// observations as a list, the section's runs, the switches turned off, and the numbers the rules
// of one group report, in the order they run.
#include "checks/SectionRunRules.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace checks;
using namespace checks::sectionrun;

namespace {

// Zero can't mark a missing time code, because 0 s is a time code of its own: a case below puts HA
// at time 0.
constexpr int kNoTime = -1;

// One observation: code (nullptr: no code), station (nullopt: Null), time code in seconds (-1:
// Null), continuous-defect mark and number (nullptr: Null).
struct Obs {
    const char* code = nullptr;
    std::optional<double> station = 0.0;
    int seconds = kNoTime;
    const char* mark = nullptr;
    const char* number = nullptr;
};

// A catalogue per version: every code text has an id of its own in each version, so an id of one
// version never matches a code of another.
int32_t fakeId(int32_t version, const QString& code)
{
    // Ids depend on the order in which codes are first asked for, across all tests of the program,
    // so no test may expect a literal id. The first code gets 2 and the second 3, giving 10002 and
    // 10003 in version 1 and 20002 and 20003 in version 2.
    static QHash<QString, int32_t> numbers;
    if (!numbers.contains(code))
        numbers.insert(code, int32_t(numbers.size()) + 2);
    return version * 10000 + numbers.value(code);
}

// Turns a table row into what the rules read. A member the row leaves out keeps the default of
// RunObservation, which stands for Null; writing 0 or an empty text instead would turn a missing
// value into a present one.
RunObservation toObservation(int32_t version, const Obs& o)
{
    RunObservation r;
    if (o.code)
        r.kuerzelId = fakeId(version, QString::fromLatin1(o.code));
    if (o.station)
        r.stationierung = *o.station;
    // The three parts are set together or not at all. 3789 s becomes 1 h, 3 min, 9 s: 3789 / 3600
    // = 1, 63 % 60 = 3 and 3789 % 60 = 9.
    if (o.seconds != kNoTime) {
        r.tmcStd = o.seconds / 3600;
        r.tmcMin = (o.seconds / 60) % 60;
        r.tmcSec = o.seconds % 60;
    }
    if (o.mark)
        r.streckenschaden = QString::fromLatin1(o.mark);
    if (o.number)
        r.streckenschadenNr = QString::fromLatin1(o.number);
    return r;
}

// Stands in for the project behind the rules: they reach observations, code ids, switches and the
// section's runs through this view alone. A test fills the public members before it calls a rule;
// the defaults give a version 1 run that is alone in its section, with no length and all switches
// on.
class FakeRun final : public SectionRunView {
public:
    int32_t m_version = 1;
    QList<RunObservation> m_obs;
    QList<RunObservation> m_other;
    // Left invalid for a Null inspected length, as in the case "length Null".
    QVariant m_length;
    int m_runs = 1;
    // Numbers of the switches turned off; a number not listed here counts as on.
    QSet<int32_t> m_off;
    // Counts the calls of sectionRuns, so that a test can show a rule returned before it asked for
    // the section.
    int m_sectionQueries = 0;

    int32_t version() const override { return m_version; }
    int32_t runId() const override { return 7; }
    const RunObservations& observations() override
    {
        // Built anew from m_obs on each call, so observations a test adds between two rule calls
        // are seen. The result is a reference to the member, and a later call replaces what it
        // refers to.
        m_view = RunObservations(m_obs);
        return m_view;
    }
    int32_t codeId(const QString& code) override { return fakeId(m_version, code); }
    QString codeText(const QVariant& id) override
    {
        if (!id.isValid())
            return QString();
        // An id is turned back into its text by comparing it with the ids of these codes in the
        // run's version. A code missing from this list reads as empty text, so a new case whose
        // rule looks at the text needs its code added here.
        static const char* const codes[] = {"HA",  "PA",     "PE",     "EH",    "IAB",   "GE",
                                            "GEN", "IG",     "IGN",    "IA",    "IR",    "IS",
                                            "HL",  "BCD-XP", "BCE-XP", "BDC-Y", "BDC-Z", "BAB"};
        for (const char* c : codes) {
            if (fakeId(m_version, QString::fromLatin1(c)) == id.toInt())
                return QString::fromLatin1(c);
        }
        return QString();
    }
    bool switchOn(int32_t number) override { return !m_off.contains(number); }
    QVariant unterLaenge() override { return m_length; }
    QList<int32_t> sectionRuns() override
    {
        ++m_sectionQueries;
        // For m_runs = 3 the list becomes 102, 101, 7. A rule has to find the other run by
        // comparing with runId(), not by its position.
        QList<int32_t> ids{7};
        for (int i = 1; i < m_runs; ++i)
            ids.prepend(100 + i); // the checked run is not the first of its section
        return ids;
    }
    RunObservations observationsOf(int32_t runId) override
    {
        // A rule that wants the other run of the section must not ask for the checked one. Any
        // other id gets the same observations, so cases can describe only one other run.
        EXPECT_NE(runId, 7);
        return RunObservations(m_other);
    }

private:
    // Kept as a member because observations() returns a reference, which must outlive the call.
    RunObservations m_view;
};

// The rows fill this by position, so a row that sets a late member such as off has to spell out
// the ones before it. A new member belongs at the end, or existing rows would shift.
struct Case {
    const char* name;
    std::vector<Obs> obs;
    std::vector<int> expected;
    int version = 1;
    int runs = 1;
    std::vector<Obs> other = {};
    std::optional<double> length = std::nullopt;
    std::vector<int> off = {};
};

// Runs the rules on one view built fresh for the case, so no state passes from case to case. A
// rule returns the number of its finding or 0 when it passes; the zeros are dropped and the rest
// keep the order of the rules.
std::vector<int> runGroup(const std::vector<RunRule>& rules, const Case& c)
{
    FakeRun run;
    run.m_version = c.version;
    for (const Obs& o : c.obs)
        run.m_obs.append(toObservation(c.version, o));
    for (const Obs& o : c.other)
        run.m_other.append(toObservation(c.version, o));
    if (c.length)
        run.m_length = *c.length;
    run.m_runs = c.runs;
    for (int n : c.off)
        run.m_off.insert(n);
    std::vector<int> reported;
    for (RunRule rule : rules) {
        const int16_t result = rule(run);
        if (result > 0)
            reported.push_back(result);
    }
    return reported;
}

// Uses EXPECT, so a failing case doesn't stop those after it, and the trace names the case.
void runTable(const std::vector<RunRule>& rules, const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(runGroup(rules, c), c.expected);
    }
}

// The order shows in the expected lists: a run with neither PE nor an end code gives 225 from
// CheckPE before 226 from CheckEndeKuerzel.
const std::vector<RunRule> kControl = {&CheckHA, &CheckPA, &CheckPE, &CheckEndeKuerzel, &CheckNachIAB};

} // namespace

TEST(SectionRunRules, ControlCodesOfVersions1And2)
{
    // Both versions must give the same findings although their code ids differ, so a rule that
    // kept an id of one version would fail in the other.
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // The rows pin the limits between neighbouring rules. HA is reported with a station above
        // 0 or none, but not below 0. One PA at 0 is enough, even with another at 1.5. With 223
        // off, a PA at 1.5 still gives 224, since each switch silences its own number. GE, GEN and
        // IAB spare the run both 225 and 226, and only codes after IAB count for 227.
        std::vector<Case> cases = {
            {"complete run", {{"HA"}, {"PA"}, {"PE", 5.0}, {"EH", 30.0}, {"HL", 30.0}}, {}},
            {"HA at 0.5", {{"HA", 0.5}, {"PA"}, {"PE"}, {"EH"}}, {222}},
            {"HA without station", {{"HA", std::nullopt}, {"PA"}, {"PE"}, {"EH"}}, {222}},
            {"HA below 0", {{"HA", -0.5}, {"PA"}, {"PE"}, {"EH"}}, {}},
            {"code before HA", {{"BAB", 0.0}, {"HA"}, {"PA"}, {"PE"}, {"EH"}}, {221}},
            {"first without code", {{nullptr}, {"HA"}, {"PA"}, {"PE"}, {"EH"}}, {}},
            {"221 off", {{"BAB"}, {"HA"}, {"PA"}, {"PE"}, {"EH"}}, {}, version, 1, {}, std::nullopt, {221}},
            {"222 off", {{"HA", 0.5}, {"PA"}, {"PE"}, {"EH"}}, {}, version, 1, {}, std::nullopt, {222}},
            {"no PA", {{"HA"}, {"PE"}, {"EH"}}, {223}},
            {"PA after other codes at 0", {{"HA"}, {"BAB"}, {"PA"}, {"PE"}, {"EH"}}, {}},
            {"only PA at 1.5", {{"HA"}, {"PA", 1.5}, {"PE"}, {"EH"}}, {224}},
            {"PA without station", {{"HA"}, {"PA", std::nullopt}, {"PE"}, {"EH"}}, {224}},
            {"PAs at 0 and 1.5", {{"HA"}, {"PA"}, {"PA", 1.5}, {"PE"}, {"EH"}}, {}},
            {"223 off, PA at 1.5",
             {{"HA"}, {"PA", 1.5}, {"PE"}, {"EH"}},
             {224},
             version,
             1,
             {},
             std::nullopt,
             {223}},
            {"224 off, PA at 1.5",
             {{"HA"}, {"PA", 1.5}, {"PE"}, {"EH"}},
             {},
             version,
             1,
             {},
             std::nullopt,
             {224}},
            {"223 off, no PA", {{"HA"}, {"PE"}, {"EH"}}, {}, version, 1, {}, std::nullopt, {223}},
            {"EH without PE", {{"HA"}, {"PA"}, {"BAB", 3.0}, {"EH", 30.0}, {"HL", 30.0}}, {225}},
            {"no end code", {{"HA"}, {"PA"}, {"PE", 30.0}}, {226}},
            {"neither PE nor end code", {{"HA"}, {"PA"}, {"HL", 30.0}}, {225, 226}},
            {"GE ends", {{"HA"}, {"PA"}, {"GE", 30.0}}, {}},
            {"GEN ends", {{"HA"}, {"PA"}, {"GEN", 30.0}}, {}},
            {"IAB then IG", {{"HA"}, {"PA"}, {"IAB", 10.0}, {"IG", 10.0}}, {}},
            {"IAB then nothing", {{"HA"}, {"PA"}, {"IAB", 10.0}}, {227}},
            {"IG before IAB only", {{"HA"}, {"PA"}, {"IG", 5.0}, {"IAB", 10.0}}, {227}},
            {"IAB then IS", {{"HA"}, {"PA"}, {"IAB", 10.0}, {"IS", 12.0}}, {}},
            {"227 off", {{"HA"}, {"PA"}, {"IAB", 10.0}}, {}, version, 1, {}, std::nullopt, {227}},
            {"225 and 226 off", {{"HA"}, {"PA"}}, {}, version, 1, {}, std::nullopt, {225, 226}},
        };
        // Overwrites the version in each row, as most rows leave it at its default of 1.
        for (Case& c : cases)
            c.version = version;
        runTable(kControl, cases);
    }
}

TEST(SectionRunRules, CodesOfVersion3)
{
    // These two rules report whatever their switches say, and the same lone BAB that gives 277 and
    // 288 in version 3 gives nothing in version 1.
    const std::vector<RunRule> rules = {&CheckBCDXP, &CheckSchlussKode};
    runTable(rules, {
                        {"BCD-XP and BDC-Z", {{"BCD-XP"}, {"BAB"}, {"BDC-Z", 20.0}}, {}, 3},
                        {"BCD-XP and BCE-XP", {{"BCD-XP"}, {"BCE-XP", 20.0}}, {}, 3},
                        {"BCD-XP and BDC-Y", {{"BCD-XP"}, {"BDC-Y", 20.0}}, {}, 3},
                        {"no BCD-XP", {{"BAB"}, {"BDC-Z", 20.0}}, {277}, 3},
                        {"no closing code", {{"BCD-XP"}, {"BAB", 20.0}}, {288}, 3},
                        {"neither", {{"BAB"}}, {277, 288}, 3},
                        {"switches are not asked", {{"BAB"}}, {277, 288}, 3, 1, {}, std::nullopt, {277, 288}},
                        {"version 1 never reports", {{"BAB"}}, {}, 1},
                    });
}

TEST(SectionRunRules, RunsOfTheSection)
{
    const std::vector<RunRule> rules = {&CheckHL, &CheckGegenseiteAbbruch, &CheckGegenseiteGE};
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // The number of runs decides most rows. IAB, IG and IS in a section of two runs give 228,
        // because the run ends with IS and the other run is empty, and 281 for the IS; 250 stays
        // away because it needs a section of one run. With three runs a missing HL is not
        // reported.
        std::vector<Case> cases = {
            {"ends with HL", {{"HA"}, {"HL", 30.0}}, {}},
            {"ends with IG", {{"HA"}, {"IG", 30.0}}, {}},
            {"EH, one run", {{"HA"}, {"EH", 30.0}}, {228}},
            {"IGN, other run ends with HL", {{"HA"}, {"IGN", 30.0}}, {}, 1, 2, {{"HA"}, {"HL", 20.0}}},
            {"IGN, other run ends with EH", {{"HA"}, {"IGN", 30.0}}, {228}, 1, 2, {{"HA"}, {"EH", 20.0}}},
            {"IGN, other run empty", {{"HA"}, {"IGN", 30.0}}, {228}, 1, 2},
            {"EH, three runs", {{"HA"}, {"EH", 30.0}}, {}, 1, 3},
            {"228 off", {{"HA"}, {"EH", 30.0}}, {}, 1, 1, {}, std::nullopt, {228}},
            {"IAB and IG, one run", {{"HA"}, {"IAB", 10.0}, {"IG", 10.0}}, {250}},
            {"IAB and IG, two runs", {{"HA"}, {"IAB", 10.0}, {"IG", 10.0}}, {}, 1, 2},
            {"IAB and IA, two runs", {{"HA"}, {"IAB", 10.0}, {"IA", 10.0}, {"HL", 10.0}}, {281}, 1, 2},
            {"IAB and IA, one run", {{"HA"}, {"IAB", 10.0}, {"IA", 10.0}, {"HL", 10.0}}, {}},
            {"IAB, IG and IS, two runs",
             {{"HA"}, {"IAB", 10.0}, {"IG", 10.0}, {"IS", 10.0}},
             {228, 281},
             1,
             2},
            {"IG without IAB", {{"HA"}, {"IG", 10.0}}, {}},
            {"250 off", {{"HA"}, {"IAB", 10.0}, {"IG", 10.0}}, {}, 1, 1, {}, std::nullopt, {250}},
            {"281 off",
             {{"HA"}, {"IAB", 10.0}, {"IA", 10.0}, {"HL", 10.0}},
             {},
             1,
             2,
             {},
             std::nullopt,
             {281}},
            {"GE, one run", {{"HA"}, {"GE", 10.0}, {"HL", 10.0}}, {264}},
            {"GE, two runs", {{"HA"}, {"GE", 10.0}, {"HL", 10.0}}, {}, 1, 2},
            {"GEN, one run", {{"HA"}, {"GEN", 10.0}, {"HL", 10.0}}, {264}},
            {"264 off", {{"HA"}, {"GE", 10.0}, {"HL", 10.0}}, {}, 1, 1, {}, std::nullopt, {264}},
        };
        // The 1 that rows give as version only serves to reach the members after it; the version
        // under test replaces it here.
        for (Case& c : cases)
            c.version = version;
        runTable(rules, cases);
    }
}

TEST(SectionRunRules, LengthSpeedAndContinuousDefects)
{
    // CheckStreckenschadenEnde looks for the missing end (230) and runs before
    // CheckStreckenschadenAnfang, which looks for the missing start (231), hence 230, 231 in the
    // expected lists.
    const std::vector<RunRule> rules = {&CheckUntersuchungslaenge, &CheckFahrgeschwindigkeit,
                                        &CheckStreckenschadenEnde, &CheckStreckenschadenAnfang};
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        // Length is the station of the first end code less that of HA: 32 - 2 = 30 matches, 30.004
        // still passes and 30.02 does not. Speed is that distance over time: 30 m in 200 s is 15.0
        // cm/s and passes, 199 s is 15.08 and gives 233. A start time of 0 or Null, or an end not
        // later than the start, leaves the speed unjudged. Continuous defects pair by number,
        // whatever their order along the run.
        std::vector<Case> cases = {
            {"length matches", {{"HA"}, {"EH", 30.004}}, {}, 1, 1, {}, 30.0},
            {"length differs", {{"HA"}, {"EH", 30.02}}, {232}, 1, 1, {}, 30.0},
            {"length from HA at 2", {{"HA", 2.0}, {"EH", 32.0}}, {}, 1, 1, {}, 30.0},
            {"length Null", {{"HA"}, {"EH", 30.02}}, {}},
            {"no HA", {{"PA"}, {"EH", 30.02}}, {}, 1, 1, {}, 30.0},
            {"no end code", {{"HA"}, {"HL", 30.02}}, {}, 1, 1, {}, 30.0},
            {"end code at 0", {{"HA"}, {"EH", 0.0}}, {}, 1, 1, {}, 30.0},
            {"end code without station", {{"HA"}, {"EH", std::nullopt}}, {}, 1, 1, {}, 30.0},
            {"first end code counts", {{"HA"}, {"IAB", 10.0}, {"EH", 30.0}}, {232}, 1, 1, {}, 30.0},
            {"232 off", {{"HA"}, {"EH", 30.02}}, {}, 1, 1, {}, 30.0, {232}},
            {"15.0 cm/s", {{"HA", 0.0, 10}, {"EH", 30.0, 210}}, {}},
            {"15.08 cm/s", {{"HA", 0.0, 10}, {"EH", 30.0, 209}}, {233}},
            {"over an hour", {{"HA", 0.0, 3590}, {"EH", 30.0, 3789}}, {233}},
            {"same time code", {{"HA", 0.0, 10}, {"EH", 30.0, 10}}, {}},
            {"HA at time 0", {{"HA", 0.0, 0}, {"EH", 30.0, 20}}, {}},
            {"HA without time", {{"HA", 0.0}, {"EH", 30.0, 20}}, {}},
            {"end before start in time", {{"HA", 0.0, 100}, {"EH", 30.0, 20}}, {}},
            {"end code GE", {{"HA", 0.0, 10}, {"GE", 30.0, 20}}, {233}},
            {"233 off", {{"HA", 0.0, 10}, {"EH", 30.0, 20}}, {}, 1, 1, {}, std::nullopt, {233}},
            {"start with its end",
             {{"HA"}, {"BAB", 1.0, kNoTime, "A", "1"}, {"BAB", 5.0, kNoTime, "E", "1"}},
             {}},
            {"end before its start",
             {{"HA"}, {"BAB", 1.0, kNoTime, "E", "1"}, {"BAB", 5.0, kNoTime, "A", "1"}},
             {}},
            {"start without end", {{"HA"}, {"BAB", 1.0, kNoTime, "A", "1"}}, {230}},
            {"start without number", {{"HA"}, {"BAB", 1.0, kNoTime, "A", nullptr}}, {}},
            {"end of another number",
             {{"HA"}, {"BAB", 1.0, kNoTime, "A", "3"}, {"BAB", 5.0, kNoTime, "E", "2"}},
             {230, 231}},
            {"end without start", {{"HA"}, {"BAB", 5.0, kNoTime, "E", "2"}}, {231}},
            {"lower-case end closes",
             {{"HA"}, {"BAB", 1.0, kNoTime, "A", "1"}, {"BAB", 5.0, kNoTime, "e", "1"}},
             {}},
            {"230 and 231 off",
             {{"HA"}, {"BAB", 1.0, kNoTime, "A", "3"}, {"BAB", 5.0, kNoTime, "E", "2"}},
             {},
             1,
             1,
             {},
             std::nullopt,
             {230, 231}},
        };
        for (Case& c : cases)
            c.version = version;
        runTable(rules, cases);
    }
}

TEST(SectionRunRules, TimeCodeInSeconds)
{
    // All three parts must be present; hours and minutes without seconds still give -1. Then 1 h,
    // 2 min, 3 s is 3600 + 120 + 3 = 3723. Seconds of 2.5 round to 2, giving 3722, where rounding
    // up would give 3723.
    RunObservation o;
    EXPECT_EQ(GetTimecodeSekunden(o), -1);
    o.tmcStd = 1;
    o.tmcMin = 2;
    EXPECT_EQ(GetTimecodeSekunden(o), -1);
    o.tmcSec = 3;
    EXPECT_EQ(GetTimecodeSekunden(o), 3723);
    o.tmcSec = 2.5; // half to even
    EXPECT_EQ(GetTimecodeSekunden(o), 3722);
    o.tmcStd = 10; // no 16-bit overflow at 36000 s
    EXPECT_EQ(GetTimecodeSekunden(o), 36122);
}

TEST(SectionRunRules, RulesOfEachVersion)
{
    // The tables above run 5, 3 and 4 rules for versions 1 and 2, twelve in all. A rule added to a
    // version needs this count changed and cases in a table.
    EXPECT_EQ(RulesOfVersion(1).size(), 12);
    EXPECT_EQ(RulesOfVersion(2).size(), 12);
    EXPECT_STREQ(RulesOfVersion(1).first().name, "CheckHA");
    EXPECT_STREQ(RulesOfVersion(2).last().name, "CheckStreckenschadenAnfang");
    ASSERT_EQ(RulesOfVersion(3).size(), 2);
    EXPECT_STREQ(RulesOfVersion(3).first().name, "CheckBCDXP");
    EXPECT_STREQ(RulesOfVersion(3).last().name, "CheckSchlussKode");
    // A version without rules yields an empty list, so a caller that loops over it reports
    // nothing.
    EXPECT_TRUE(RulesOfVersion(0).isEmpty());
    EXPECT_TRUE(RulesOfVersion(4).isEmpty());
}

TEST(SectionRunRules, SwitchedOffRulesDoNotAskForTheSection)
{
    FakeRun run;
    // The ids are made for version 1, the default of FakeRun; ids of another version would match
    // no code. GE in a section of one run gives 264 when its switch is on, so the 0 expected below
    // comes from the switch.
    run.m_obs = {toObservation(1, {"HA"}), toObservation(1, {"GE", 5.0})};
    run.m_off = {228, 250, 281, 264};
    EXPECT_EQ(CheckHL(run), 0);
    EXPECT_EQ(CheckGegenseiteAbbruch(run), 0);
    EXPECT_EQ(CheckGegenseiteGE(run), 0);
    // Holds only while each rule asks for its switch before it calls sectionRuns.
    EXPECT_EQ(run.m_sectionQueries, 0);
}
