#pragma once
// Helpers shared by the implementation files of the value semantics library; not part of its API.

#include "Basic.h"

#include <QVariant>

#include <cstdint>
#include <optional>
#include <string>

namespace basic::detail {

// Throws com::ComError with the VB run-time error number and its German description.
[[noreturn]] void raise(int32_t number);

// A finite double as decimal digits: value = 0.d1 d2 d3 ... x 10^exponent. `digits` has no leading
// and no trailing zeros; it is empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};
// The value correctly rounded to `significant` digits (15 for doubles, 7 for singles).
Decimal toDecimal(double x, int significant);
enum class Half { AwayFromZero, ToEven };
// Rounds to `decimals` digits after the decimal point (decimals may be negative: tens, hundreds).
void roundDecimal(Decimal& d, int decimals, Half half);
// The digits before the decimal point ("" when the value is below 1) and exactly `count` digits
// after it.
std::string integerDigits(const Decimal& d);
std::string fractionDigits(const Decimal& d, int count);
double toDouble(const Decimal& d);

// Outcome of reading a value as a number.
enum class Conv { Ok, Null, Mismatch, Overflow };
// Numbers, Booleans (True = -1), dates (days since 30.12.1899) and number texts of the regional form.
Conv toNumber(const QVariant& v, double& out);
// An ASCII number as from_chars reads it ("-12.5e3"); Overflow when too large, 0 when too small.
Conv asciiToDouble(const std::string& text, double& out);
// A number text of the regional form (see IsNumeric), with "&H"/"&O" prefixes.
Conv parseNumberText(const QString& text, double& out);
// "&H1F", "&O17", "&17" from pos on; pos moves behind what was read. With wholeText nothing may follow.
Conv parseRadixText(const QString& s, int& pos, bool wholeText, double& out);
// The number text CStr gives: up to `significant` digits, regional decimal, E form for large and
// small magnitudes.
QString numberText(double x, int significant);
// The same text as UTF-8 into out (room for kNumberChars bytes, not terminated); its length.
int numberChars(double x, int significant, char* out);

bool isNumberType(const QVariant& v);
bool isDateType(const QVariant& v);
// The text of a date as CStr gives it.
QString dateText(const QDateTime& d);

// Half to even on the binary value, as VB's CLng and CInt do.
double roundHalfEvenBinary(double x);

} // namespace basic::detail
