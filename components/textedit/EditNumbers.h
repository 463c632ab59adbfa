#pragma once
// Number fields of the editor's dialogs: a field holds a number when the platform's numeric test
// accepts its text; whole numbers are rounded half to even.

#include <QString>

#include <cstdint>
#include <optional>

namespace textedit {

bool isNumber(const QString& text);
double toDouble(const QString& text);
// The text as a 32-bit whole number; nothing when it is no number or does not fit.
std::optional<int32_t> toLong(const QString& text);

} // namespace textedit
