#pragma once
// The whole number of a value as the rules compare ids and codes: CLng of it, read directly when
// the value is the int the data layer gives for a whole-number column (the rules compare the codes
// of every observation of a run many times over).

#include "basic/Basic.h"

#include <QVariant>

#include <cstdint>

namespace checks {

inline int32_t wholeNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::Int)
        return *static_cast<const int*>(v.constData());
    return basic::CLng(v);
}

} // namespace checks
