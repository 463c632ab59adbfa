// The rule sets are installed into the observation record classes.
#include "checks/Rules.h"

#include "records/InspektionRules.h"

#include <gtest/gtest.h>

TEST(ChecksInstall, InstallsBothRuleSets)
{
    records::setInspektionRules(nullptr);
    records::setInspektionSchachtRules(nullptr);
    checks::installRules();
    EXPECT_NE(records::inspektionRules(), nullptr);
    EXPECT_NE(records::inspektionSchachtRules(), nullptr);
}
