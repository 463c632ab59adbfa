#include "ObservationRows.h"

#include "ProjectScope.h"

#include <gtest/gtest.h>

namespace obstest {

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

int32_t addObservation(TabInspektion& insp, int32_t version, int32_t zustandId, const Cols& cols)
{
    insp.setIBVersion(version);
    EXPECT_TRUE(insp.AddNew());
    const int32_t id = insp.Value(QStringLiteral("Id")).toInt();
    insp.setValue(QStringLiteral("ZustandID"), zustandId);
    for (const auto& [column, value] : cols) {
        if (column == QLatin1String("Kuerzel")) {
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

int32_t newRun(int32_t uhaltungId)
{
    const int32_t id = projtest::scalar(QStringLiteral("SELECT MAX(ID) FROM Zustand")).toInt() + 1;
    projtest::execute(
        QStringLiteral("INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (%1, %2, 'U')")
            .arg(id)
            .arg(uhaltungId));
    return id;
}

SwitchesOff::SwitchesOff(std::vector<int> numbers) : m_numbers(std::move(numbers))
{
    for (int n : m_numbers)
        projtest::ProjectScope::setSwitch(n, false);
}

SwitchesOff::~SwitchesOff()
{
    for (int n : m_numbers)
        projtest::ProjectScope::setSwitch(n, true);
}

void runRuleCases(checks::sectionrecord::RecordRule rule, const std::vector<RuleCase>& cases)
{
    TabInspektion insp;
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        addObservation(insp, c.version, c.run ? c.run : defaultRun(c.version), c.cols);
        SwitchesOff off(c.off);
        EXPECT_EQ(rule(insp), c.expected);
    }
}

} // namespace obstest
