/*
 * Connects the free check functions for section and manhole observations to the rule interfaces of
 * the records namespace. Each rule set adds no state of its own and passes its arguments on
 * unchanged, so findings, verdict and status come from the called function. installRules has to
 * run before the two queries at the end can answer true.
 */
#include "checks/Rules.h"

#include "checks/ManholeRules.h"
#include "checks/SectionRules.h"

#include <memory>

namespace checks {

namespace {

class SectionRuleSet final : public InspektionRules {
public:
    // Returns the number of findings; iArrFehler is rebuilt on each call, so earlier entries are
    // lost.
    int16_t CheckRecord(TabInspektion& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                        VerdictSink* fqBool, int32_t fqIBVersion) override
    {
        return inspektionCheckRecord(inspektion, iArrFehler, bLogRequ, fqBool, fqIBVersion);
    }
    // The result counts the field findings only: with 0 returned, the record check that then runs
    // may still have set the verdict to false.
    int16_t CheckFields(TabInspektion& inspektion, int32_t cFields, const ado::FieldList& Fields,
                        FehlerArray& Fehler, VerdictSink* fqBool, int32_t fqIBVersion) override
    {
        return inspektionCheckFields(inspektion, cFields, Fields, Fehler, fqBool, fqIBVersion);
    }
    int16_t CheckByZustand(TabInspektion& inspektion, int32_t lZustandId, bool bLogRequ, VerdictSink* fqBool,
                           bool bCheckRecord, int32_t fqIBVersion) override
    {
        // bCheckRecord and fqIBVersion convert into each other implicitly, so swapping them would
        // still compile.
        return inspektionCheckByZustand(inspektion, lZustandId, bLogRequ, fqBool, bCheckRecord, fqIBVersion);
    }
    int16_t checkTabelle(TabInspektion& inspektion, int32_t fqIBVersion) override
    {
        return inspektionCheckTabelle(inspektion, fqIBVersion);
    }
};

class ManholeRuleSet final : public InspektionSchachtRules {
public:
    int16_t CheckRecord(TabInspektionSchacht& inspektion, FehlerArray& iArrFehler, bool bLogRequ,
                        VerdictSink* fqBool, int32_t fqIBVersion) override
    {
        return inspektionSchachtCheckRecord(inspektion, iArrFehler, bLogRequ, fqBool, fqIBVersion);
    }
    int16_t CheckFields(TabInspektionSchacht& inspektion, int32_t cFields, const ado::FieldList& Fields,
                        FehlerArray& Fehler, VerdictSink* fqBool, int32_t fqIBVersion) override
    {
        return inspektionSchachtCheckFields(inspektion, cFields, Fields, Fehler, fqBool, fqIBVersion);
    }
    int16_t CheckByZustand(TabInspektionSchacht& inspektion, int32_t lZustandId, bool bLogRequ,
                           VerdictSink* fqBool, int32_t fqIBVersion, int32_t lPrevErrCount) override
    {
        // The last two arguments are both int32_t; the compiler would not notice them exchanged.
        return inspektionSchachtCheckByZustand(inspektion, lZustandId, bLogRequ, fqBool, fqIBVersion,
                                               lPrevErrCount);
    }
    int16_t checkTabelle(TabInspektionSchacht& inspektion, int32_t fqIBVersion) override
    {
        return inspektionSchachtCheckTabelle(inspektion, fqIBVersion);
    }
};

} // namespace

void installRules()
{
    records::setInspektionRules(std::make_shared<SectionRuleSet>());
    records::setInspektionSchachtRules(std::make_shared<ManholeRuleSet>());
}

bool sectionRulesInstalled()
{
    // The cast tests the concrete type, so another implementation of the interface, or a null
    // pointer, gives false.
    return dynamic_cast<SectionRuleSet*>(records::inspektionRules()) != nullptr;
}

bool manholeRulesInstalled()
{
    return dynamic_cast<ManholeRuleSet*>(records::inspektionSchachtRules()) != nullptr;
}

} // namespace checks
