/*
 * Keeps one rule set for each kind of observation in a function-local static that starts out null.
 * The getters lend a plain pointer without ownership, so it stays valid only while someone still
 * holds the set.
 */
#include "InspektionRules.h"

namespace records {

namespace {

std::shared_ptr<InspektionRules>& sectionRules()
{
    static std::shared_ptr<InspektionRules> rules;
    return rules;
}

std::shared_ptr<InspektionSchachtRules>& manholeRules()
{
    static std::shared_ptr<InspektionSchachtRules> rules;
    return rules;
}

} // namespace

InspektionRules* inspektionRules()
{
    return sectionRules().get();
}

InspektionSchachtRules* inspektionSchachtRules()
{
    return manholeRules().get();
}

std::shared_ptr<InspektionRules> setInspektionRules(std::shared_ptr<InspektionRules> rules)
{
    // Moved out before the slot is refilled, so the old set lives on in the returned pointer and
    // can be reinstalled later.
    std::shared_ptr<InspektionRules> before = std::move(sectionRules());
    sectionRules() = std::move(rules);
    return before;
}

std::shared_ptr<InspektionSchachtRules> setInspektionSchachtRules(std::shared_ptr<InspektionSchachtRules> rules)
{
    std::shared_ptr<InspektionSchachtRules> before = std::move(manholeRules());
    manholeRules() = std::move(rules);
    return before;
}

} // namespace records
