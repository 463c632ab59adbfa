#include "checks/SectionRules.h"

// Placeholder until the run rules are in.
namespace checks {

int16_t inspektionCheckByZustand(TabInspektion&, int32_t, bool, FqBoolSmiley*, bool, int32_t)
{
    return 0;
}

int16_t inspektionCheckTabelle(TabInspektion&, int32_t)
{
    return 0;
}

} // namespace checks
