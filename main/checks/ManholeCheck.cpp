#include "checks/ManholeRules.h"

// Placeholder until the manhole rules are in.
namespace checks {

int16_t inspektionSchachtCheckRecord(TabInspektionSchacht&, FehlerArray&, bool, FqBoolSmiley*, int32_t)
{
    return 0;
}

int16_t inspektionSchachtCheckFields(TabInspektionSchacht&, int32_t, const ado::FieldList&, FehlerArray&,
                                     FqBoolSmiley*, int32_t)
{
    return 0;
}

int16_t inspektionSchachtCheckByZustand(TabInspektionSchacht&, int32_t, bool, FqBoolSmiley*, int32_t, int32_t lPrevErrCount)
{
    return static_cast<int16_t>(lPrevErrCount);
}

int16_t inspektionSchachtCheckTabelle(TabInspektionSchacht&, int32_t)
{
    return 0;
}

} // namespace checks
