/*
 * Supplies the observations that the rule tests run on, either as FakeObservation in memory or as
 * rows written through TabInspektion. A small catalogue stands behind the fake: the constructor
 * turns a code text into an id of the given version, and the later questions about text, units and
 * needs go back from that id to the same entry. The run list set on an observation is what
 * following() sorts and searches. runRuleCases ties this together by building one observation per
 * case and comparing the rule's result.
 */
#include "ObservationRows.h"

#include "ProjectScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace obstest {

namespace {

// An entry is identified by version together with code or id, as one code can occur in several
// versions: PL is 13 in version 1 and 15013 in version 2. Needs and units are independent of each
// other; BDF-A has two units and needs neither value.
struct CatalogueCode {
    int32_t version;
    const char* code;
    int32_t id;
    bool needs1;
    bool needs2;
    const char* unit1;
    const char* unit2;
};

// The ids keep the order of the program's catalogue: the rule on the following observation sorts
// observations at one position by code id.
constexpr std::array kCatalogue{
    CatalogueCode{1, "HA", 2, false, false, "", ""},
    CatalogueCode{1, "PL", 13, true, false, "m", ""},
    CatalogueCode{1, "H-", 115, false, true, "", "%"},
    CatalogueCode{1, "RL", 131, true, true, "m", "mm"},
    CatalogueCode{2, "HA", 15002, false, false, "", ""},
    CatalogueCode{2, "PL", 15013, true, false, "m", ""},
    CatalogueCode{2, "AN", 15101, true, false, "mm", ""},
    CatalogueCode{2, "AND", 15103, true, false, "mm", ""},
    CatalogueCode{2, "A-D", 15106, false, false, "", ""},
    CatalogueCode{2, "H-", 15115, false, true, "", "%"},
    CatalogueCode{2, "HEG", 15120, false, true, "", "%"},
    CatalogueCode{2, "K--", 15122, false, false, "", ""},
    CatalogueCode{2, "KA", 15123, false, false, "", ""},
    CatalogueCode{2, "KKZ", 15124, false, false, "", ""},
    CatalogueCode{2, "RL", 15131, true, true, "m", "mm"},
    CatalogueCode{2, "S-D", 15135, false, false, "", ""},
    CatalogueCode{2, "CA", 16001, true, true, "Kennwert", "Kennwert"},
    CatalogueCode{2, "II", 30901, false, false, "", ""},
    CatalogueCode{3, "BAK-A", 31114, true, false, "%", ""},
    CatalogueCode{3, "BAK-B", 31115, false, false, "", ""},
    CatalogueCode{3, "BAK-Z", 31131, false, false, "", ""},
    CatalogueCode{3, "BAL-Z", 31160, false, false, "", ""},
    CatalogueCode{3, "BCB-A", 31225, false, false, "", ""},
    CatalogueCode{3, "BCB-Z", 31232, false, false, "", ""},
    CatalogueCode{3, "BDC-A", 31260, false, false, "", ""},
    CatalogueCode{3, "BDC-Z", 31264, false, false, "", ""},
    CatalogueCode{3, "BDF-A", 31278, false, false, "%", "ppm"},
    CatalogueCode{3, "AEC", 31286, true, true, "mm", "mm"},
    CatalogueCode{3, "BZZ-A", 31990, false, true, "", "%"},
};

const CatalogueCode* byId(int32_t version, const QVariant& id)
{
    // A Null would convert to 0, so it is turned away here and cannot match an entry, whatever ids
    // the catalogue holds.
    if (!id.isValid() || id.isNull())
        return nullptr;
    for (const CatalogueCode& c : kCatalogue)
        if (c.version == version && c.id == id.toInt())
            return &c;
    return nullptr;
}

// Runs without a case here get a Null reference, which the rules can tell from an unusual kind
// such as 4.
QVariant videoReferenceOf(int32_t run)
{
    switch (run) {
    case kRun06Tmc:
        return 1;
    case kRun06Frame:
        return 2;
    case kRun06Counter:
        return 3;
    case kRun06Kind4:
        return 4;
    default:
        return QVariant();
    }
}

} // namespace

// Returns 0 for a code the version does not have; no entry may use 0 as its id, since callers take
// it for unknown.
int32_t fakeCodeId(int32_t version, const QString& code)
{
    for (const CatalogueCode& c : kCatalogue)
        if (c.version == version && QString::fromLatin1(c.code) == code)
            return c.id;
    return 0;
}

// A run of 0 stands for the default run of the version, so for version 3 the reference becomes 1
// through kRun06Tmc.
FakeObservation::FakeObservation(int32_t version, const Cols& cols, std::vector<int> off, int32_t run)
    : m_version(version), m_off(off.begin(), off.end()),
      m_videoReference(videoReferenceOf(run ? run : defaultRun(version)))
{
    for (const auto& [column, value] : cols) {
        if (column == QLatin1String("Kuerzel")) {
            const int32_t kuerzelId = fakeCodeId(version, value.toString());
            // EXPECT marks the test as failed but does not stop it, so the observation is still
            // built, with KuerzelID 0.
            EXPECT_NE(kuerzelId, 0) << "unknown code " << value.toString().toStdString();
            m_values.insert(QStringLiteral("KuerzelID"), kuerzelId);
        } else {
            m_values.insert(column, value);
        }
    }
}

int32_t FakeObservation::codeId(const QString& code)
{
    return fakeCodeId(m_version, code);
}

QString FakeObservation::codeText(const QVariant& id)
{
    const CatalogueCode* c = byId(m_version, id);
    return c ? QString::fromLatin1(c->code) : QString();
}

// Looks in version 2 whatever version the observation has, so an id from another version gives an
// empty text.
QString FakeObservation::codeText01(const QVariant& id)
{
    const CatalogueCode* c = byId(2, id);
    return c ? QString::fromLatin1(c->code) : QString();
}

// Takes the part before the first hyphen, so BAK-Z becomes BAK, and AEC, having none, stays whole.
// An id outside version 3 gives an empty text.
QString FakeObservation::mainCode06(const QVariant& id)
{
    const CatalogueCode* c = byId(3, id);
    return c ? QString::fromLatin1(c->code).section(QLatin1Char('-'), 0, 0) : QString();
}

// An id the catalogue lacks for this version counts as needing nothing.
bool FakeObservation::needsNumZusatz1(int32_t id)
{
    const CatalogueCode* c = byId(m_version, id);
    return c && c->needs1;
}

bool FakeObservation::needsNumZusatz2(int32_t id)
{
    const CatalogueCode* c = byId(m_version, id);
    return c && c->needs2;
}

QString FakeObservation::unitNumZusatz1(const QVariant& id)
{
    const CatalogueCode* c = byId(m_version, id);
    return c ? QString::fromLatin1(c->unit1) : QString();
}

QString FakeObservation::unitNumZusatz2(const QVariant& id)
{
    const CatalogueCode* c = byId(m_version, id);
    return c ? QString::fromLatin1(c->unit2) : QString();
}

// In the order of the project's query: position, then code id with Null first.
checks::FollowingObservation FakeObservation::following()
{
    using Position = checks::FollowingObservation::Position;
    checks::FollowingObservation result;
    if (!m_run || m_run->empty())
        return result;
    // Sorts a copy, because all observations of a run share the list and its order of adding must
    // stay as it is.
    std::vector<RunRow> rows = *m_run;
    // Rows alike in station and code keep the order in which they were added, which makes their
    // follower predictable.
    std::stable_sort(rows.begin(), rows.end(), [](const RunRow& a, const RunRow& b) {
        if (a.station != b.station)
            return a.station < b.station;
        const bool aNull = a.kuerzelId.isNull(), bNull = b.kuerzelId.isNull();
        if (aNull != bNull)
            return aNull;
        // Two Nulls compare as equal, since neither is less than the other; the sort requires this
        // consistency.
        return !aNull && a.kuerzelId.toInt() < b.kuerzelId.toInt();
    });
    // Stays in force if no row carries the observation's own Id.
    result.position = Position::NotFound;
    const int32_t own = m_values.value(QStringLiteral("Id")).toInt();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id != own)
            continue;
        if (i + 1 == rows.size()) {
            result.position = Position::Last;
        } else {
            result.position = Position::HasNext;
            // The id may be Null: HasNext with a Null id means a follower without a code, which is
            // different from Last.
            result.kuerzelId = rows[i + 1].kuerzelId;
        }
        break;
    }
    return result;
}

// The supplements of the reference tables the tables use: EB and RI of BAK-Z need a
// quantification, UB does not; RI of BAL-Z needs one, HO does not.
std::optional<bool> FakeObservation::quantificationNeeded(const QString& table, const QVariant& supplement)
{
    // The answer depends on table and supplement together, and texts are compared exactly. EB is
    // known for BAK-Z alone, so asking for it under BAL-Z finds nothing.
    const QString s = supplement.toString();
    if (table == QLatin1String("Art_FeststellungBAKZ")) {
        if (s == QLatin1String("EB") || s == QLatin1String("RI"))
            return true;
        if (s == QLatin1String("UB"))
            return false;
    } else if (table == QLatin1String("Art_FeststellungBALZ")) {
        if (s == QLatin1String("RI"))
            return true;
        if (s == QLatin1String("HO"))
            return false;
    }
    // No value means the table does not list the supplement, which must stay distinct from false:
    // QQ with a quantification is expected to give 0, while UB with one gives 276.
    return std::nullopt;
}

// Version 1 and any unlisted version fall to kRun96.
int32_t defaultRun(int32_t version)
{
    switch (version) {
    case 2:
        return kRun01;
    case 3:
        return kRun06Tmc;
    default:
        return kRun96;
    }
}

// Writes one observation through the table class and leaves it found again by its Id, which is
// also returned. The version is set first, before any code is looked up. ZustandID is set ahead of
// the columns, so a column of that name in cols takes precedence.
int32_t addObservation(TabInspektion& insp, int32_t version, int32_t zustandId, const Cols& cols)
{
    insp.setIBVersion(version);
    EXPECT_TRUE(insp.AddNew());
    const int32_t id = insp.Value(QStringLiteral("Id")).toInt();
    insp.setValue(QStringLiteral("ZustandID"), zustandId);
    for (const auto& [column, value] : cols) {
        if (column == QLatin1String("Kuerzel")) {
            // The id comes from the table class and not from kCatalogue, so codes outside the
            // small catalogue can be used here.
            const int32_t kuerzelId = insp.GetKuerzelId(value.toString());
            EXPECT_NE(kuerzelId, 0) << "unknown code " << value.toString().toStdString();
            insp.setValue(QStringLiteral("KuerzelID"), kuerzelId);
        } else {
            insp.setValue(column, value);
        }
    }
    EXPECT_TRUE(insp.Update());
    EXPECT_TRUE(insp.FindById(id));
    return id;
}

// The switches are shared by all tests, so they are off only while this object lives. They should
// be on beforehand, because the destructor sets them to true and does not bring back a remembered
// state.
SwitchesOff::SwitchesOff(std::vector<int> numbers) : m_numbers(std::move(numbers))
{
    for (int n : m_numbers)
        projtest::ProjectScope::setSwitch(n, false);
}

// Runs on every way out of the scope, including an early return after a failed ASSERT, so later
// tests find the switches on.
SwitchesOff::~SwitchesOff()
{
    for (int n : m_numbers)
        projtest::ProjectScope::setSwitch(n, true);
}

// Each case gets a new observation, so no case depends on an earlier one. A mismatch is reported
// with the case's label and the remaining cases still run.
void runRuleCases(checks::sectionrecord::RecordRule rule, const std::vector<RuleCase>& cases)
{
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        FakeObservation obs(c.version, c.cols, c.off, c.run);
        EXPECT_EQ(rule(obs), c.expected);
    }
}

} // namespace obstest
