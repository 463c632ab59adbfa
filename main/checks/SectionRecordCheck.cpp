#include "checks/SectionRules.h"

// Placeholder until the record rules are in.
namespace checks {

int16_t inspektionCheckRecord(TabInspektion&, FehlerArray&, bool, FqBoolSmiley*, int32_t)
{
    return 0;
}

int16_t inspektionCheckFields(TabInspektion&, int32_t, const ado::FieldList&, FehlerArray&, FqBoolSmiley*, int32_t)
{
    return 0;
}

} // namespace checks
