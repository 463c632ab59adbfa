#pragma once
// Observations for the tests of the section record rules: added to the open test project through the
// record class (saved, and the current row afterwards), with the code given as text.
#include "checks/SectionRecordRules.h"
#include "records/TabInspektion.h"

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <utility>
#include <vector>

namespace obstest {

// The fixture of these tests and its runs.
inline const QString kProject = QStringLiteral("checks_section/project.sql");
inline constexpr int32_t kRun96 = 11;
inline constexpr int32_t kRun01 = 21;
inline constexpr int32_t kRun06Tmc = 31;     // ArtVideoAblReferenz 1
inline constexpr int32_t kRun06Frame = 32;   // 2
inline constexpr int32_t kRun06Counter = 33; // 3
inline constexpr int32_t kRun06NoKind = 34;  // Null
inline constexpr int32_t kRun06Kind4 = 35;   // 4
inline constexpr int32_t kSection01 = 20;

// Column values of an observation; the pseudo column "Kuerzel" gives the code as text, looked up in
// the catalogue of the version the observation is added for.
using Cols = std::vector<std::pair<QString, QVariant>>;

// The run of a version's observations when a case names none.
int32_t defaultRun(int32_t version);

// Adds a saved observation to the run and leaves it the current row; returns its Id. The instance's
// stored version is set to version.
int32_t addObservation(TabInspektion& insp, int32_t version, int32_t zustandId, const Cols& cols);

// A new inspection run of a section (inserted into the project file).
int32_t newRun(int32_t uhaltungId);

// Switches checks off for a scope and on again at its end.
class SwitchesOff {
public:
    explicit SwitchesOff(std::vector<int> numbers);
    ~SwitchesOff();
    SwitchesOff(const SwitchesOff&) = delete;
    SwitchesOff& operator=(const SwitchesOff&) = delete;

private:
    std::vector<int> m_numbers;
};

// A case of one rule: the observation, the switches off, the expected result.
struct RuleCase {
    const char* label;
    int32_t version;
    Cols cols;
    std::vector<int> off;
    int expected;
    int32_t run = 0; // 0: the version's default run
};

// Runs rule on every case (each its own new observation) and compares.
void runRuleCases(checks::sectionrecord::RecordRule rule, const std::vector<RuleCase>& cases);

} // namespace obstest
