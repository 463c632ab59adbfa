#pragma once
// Observations for the tests of the section record rules: made up in memory for the tables of the
// single rules (FakeObservation, no project needed), or added to the open test project through the
// record class for the tests of the record check; the code is given as text.
#include "checks/SectionObservationView.h"
#include "checks/SectionRecordRules.h"
#include "records/TabInspektion.h"

#include <QVariantMap>

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <set>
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

// A text value of a column, and the code of an observation as its pseudo column.
inline QVariant v(const char* text)
{
    return QString::fromUtf8(text);
}
inline std::pair<QString, QVariant> code(const char* kuerzel)
{
    return {QStringLiteral("Kuerzel"), v(kuerzel)};
}

// The four parts of a time code.
inline const std::pair<QString, QVariant> kStd{QStringLiteral("TmcStd"), 1};
inline const std::pair<QString, QVariant> kMin{QStringLiteral("TmcMin"), 2};
inline const std::pair<QString, QVariant> kSec{QStringLiteral("TmcSec"), 3};
inline const std::pair<QString, QVariant> kVollHalb{QStringLiteral("TmcVollHalb"), 0};

// The run of a version's observations when a case names none.
int32_t defaultRun(int32_t version);

// Adds a saved observation to the run and leaves it the current row; returns its Id. The instance's
// stored version is set to version.
int32_t addObservation(TabInspektion& insp, int32_t version, int32_t zustandId, const Cols& cols);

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

// One observation of a made-up run, as the rule on the following observation reads it.
struct RunRow {
    int32_t id;
    double station;
    QVariant kuerzelId;
};

// An observation held in memory. Its catalogue holds the codes the tables use, with the ids, flags
// and units of the program's catalogue (and of the test project's BZZ-A); its supplement tables the
// supplements of BAK-Z and BAL-Z the tables use; its run's kind of video reference follows the run
// constants above.
class FakeObservation final : public checks::SectionObservationView {
public:
    // The pseudo column "Kuerzel" gives the code as text, looked up in the version's catalogue.
    FakeObservation(int32_t version, const Cols& cols, std::vector<int> off = {}, int32_t run = 0);

    // The observations of its run (its own among them, by its Id); none: the run has none.
    void setRun(const std::vector<RunRow>* rows) { m_run = rows; }
    void setVersion(int32_t version) { m_version = version; }

    int32_t version() const override { return m_version; }
    QVariant value(const QString& column) override { return m_values.value(column); }
    // Only the numbers 200 to 319 have a switch; the others are always on.
    bool switchOn(int32_t number) override { return number < 200 || number > 319 || !m_off.contains(number); }
    int32_t codeId(const QString& code) override;
    QString codeText(const QVariant& id) override;
    QString codeText01(const QVariant& id) override;
    QString mainCode06(const QVariant& id) override;
    bool needsNumZusatz1(int32_t id) override;
    bool needsNumZusatz2(int32_t id) override;
    QString unitNumZusatz1(const QVariant& id) override;
    QString unitNumZusatz2(const QVariant& id) override;
    QVariant videoReference() override { return m_videoReference; }
    checks::FollowingObservation following() override;
    std::optional<bool> quantificationNeeded(const QString& table, const QVariant& supplement) override;

private:
    int32_t m_version;
    QVariantMap m_values;
    std::set<int> m_off;
    QVariant m_videoReference;
    const std::vector<RunRow>* m_run = nullptr;
};

// The id of a code in the made-up catalogue of a version; 0 when it holds no such code.
int32_t fakeCodeId(int32_t version, const QString& code);

// A case of one rule: the observation, the switches off, the expected result.
struct RuleCase {
    const char* label;
    int32_t version;
    Cols cols;
    std::vector<int> off;
    int expected;
    int32_t run = 0; // 0: the version's default run
};

// Runs rule on every case (each its own observation in memory) and compares.
void runRuleCases(checks::sectionrecord::RecordRule rule, const std::vector<RuleCase>& cases);

} // namespace obstest
