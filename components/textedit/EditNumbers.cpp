#include "EditNumbers.h"

#include "basic/Basic.h"
#include "com/ComError.h"

namespace textedit {

bool isNumber(const QString& text)
{
    return basic::IsNumeric(QVariant(text));
}

double toDouble(const QString& text)
{
    return basic::CDbl(QVariant(text));
}

std::optional<int32_t> toLong(const QString& text)
{
    if (!isNumber(text))
        return std::nullopt;
    try {
        return basic::CLng(QVariant(text));
    } catch (const com::ComError&) {
        return std::nullopt;
    }
}

} // namespace textedit
