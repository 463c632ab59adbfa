#pragma once
// The value helpers of the section graphic: whole pixels and seconds rounded to the nearest,
// halves to even; a column value as text (Null as the empty text).

#include "basic/Basic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

namespace hltg {

inline int32_t rnd(double x)
{
    return int32_t(basic::Round(x));
}

inline QString text(const QVariant& v)
{
    return basic::IsNull(v) ? QString() : basic::CStr(v);
}

} // namespace hltg
