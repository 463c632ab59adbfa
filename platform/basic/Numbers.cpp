// Decimal digits of doubles, number texts in the regional form, and the variant-to-number core that
// the conversions, CStr and Format share.
#include "Basic.h"
#include "Internals.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace basic::detail {

Decimal toDecimal(double x, int significant)
{
    Decimal d;
    // Zero, infinity and NaN all come back as the default Decimal, so a caller that must tell them
    // apart has to test x first.
    if (x == 0.0 || !std::isfinite(x))
        return d;
    d.negative = x < 0;
    char buf[64];
    // to_chars is exact and ignores the C locale (which Qt sets from the environment).
    const auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific, significant - 1);
    const std::string text(buf, res.ptr);
    const auto e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            d.digits += text[i];
    // Scientific form has one digit before the point, a Decimal has none, hence the + 1:
    // "1.25e+01" gives exponent 2.
    d.exponent = std::atoi(text.c_str() + e + 1) + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d = Decimal();
    return d;
}

// Rounds in place to a number of places after the point, working on the decimal digits, so a half
// is a half as written and not as the binary value happens to fall. A result of zero becomes the
// default Decimal and loses its sign.
void roundDecimal(Decimal& d, int decimals, Half half)
{
    if (d.isZero())
        return;
    // Counts the stored digits that survive: 12.345 is "12345" with exponent 2, so two decimals
    // keep 4. Zero is still a valid count, as 0.06 to one decimal keeps none but rounds up to 0.1.
    const int keep = d.exponent + decimals;
    if (keep >= int(d.digits.size()))
        return;
    // The first digit lies at least one place below the rounding position, so the value is under a
    // tenth of a unit there and cannot round up: 0.004 to one decimal has keep -1.
    if (keep < 0) {
        d = Decimal();
        return;
    }
    const char next = d.digits[size_t(keep)];
    const bool restNonZero = size_t(keep) + 1 < d.digits.size(); // no trailing zeros are stored
    bool up;
    if (next != '5')
        up = next > '5';
    else if (restNonZero || half == Half::AwayFromZero)
        up = true;
    else
        up = keep > 0 && (d.digits[size_t(keep) - 1] - '0') % 2 == 1;
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        // The carry ran through every kept digit, or none was kept. 9.96 to one decimal turns "99"
        // into "00", then "100" with exponent 2, which the trimming below leaves as "1", that is
        // 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    // A carry or the cut can leave zeros at the end, and roundDecimal itself relies on their
    // absence to recognise an exact half.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d = Decimal();
}

// Gives an empty text, not "0", for values below 1. Zeros dropped from the end are put back: "1"
// with exponent 3 gives "100".
std::string integerDigits(const Decimal& d)
{
    if (d.exponent <= 0)
        return std::string();
    std::string s = d.digits.substr(0, size_t(d.exponent));
    if (int(s.size()) < d.exponent)
        s.append(size_t(d.exponent) - s.size(), '0');
    return s;
}

// Gives exactly count digits, cut and not rounded, so roundDecimal has to run first where rounding
// is wanted. For 0.05 ("5", exponent -1) the index starts at -1, which yields the leading '0', and
// then reaches the '5'.
std::string fractionDigits(const Decimal& d, int count)
{
    std::string s;
    for (int p = 0; p < count; ++p) {
        const int index = d.exponent + p;
        s += (index >= 0 && index < int(d.digits.size())) ? d.digits[size_t(index)] : '0';
    }
    return s;
}

double toDouble(const Decimal& d)
{
    if (d.isZero())
        return 0.0;
    const std::string text = "0." + d.digits + "e" + std::to_string(d.exponent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return d.negative ? -value : value;
}

namespace {

// Accepts ASCII digits only, unlike QChar::isDigit, so that parsePlain can narrow the character to
// a char.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

Conv asciiToDouble(const std::string& text, double& out)
{
    double value = 0.0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small to be told from zero is zero; too large is an overflow.
        const auto e = text.find('e');
        // from_chars reports both directions with the same error and leaves value unchanged, so
        // the sign of the exponent decides: "1e-400" is zero, "1e400" an overflow.
        if (e != std::string::npos && text.find('-', e) != std::string::npos) {
            out = 0.0;
            return Conv::Ok;
        }
        return Conv::Overflow;
    }
    // Text left over after a valid number is a mismatch too, so "12x" does not pass as 12.
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return Conv::Mismatch;
    out = value;
    return Conv::Ok;
}

namespace {

// Digits with optional group separators (first group 1 to 3 digits, then exactly 3), an optional
// decimal part and an optional exponent; the whole text must be used. A null group: no grouping.
Conv parsePlain(const QString& s, QChar decimal, QChar group, double& out)
{
    std::string buf;
    const int n = int(s.size());
    int i = 0;
    bool anyDigit = false;
    int firstRun = 0;
    // Stays -1 until the first separator and then counts the digits since the latest one. With '.'
    // as separator "1.234.567" passes, while "12.5" ends with a run of 1 and is refused.
    int groupRun = -1;
    while (i < n) {
        const QChar c = s[i];
        if (isDigit(c)) {
            buf += char(c.unicode());
            anyDigit = true;
            if (groupRun >= 0)
                ++groupRun;
            else
                ++firstRun;
            ++i;
        } else if (!group.isNull() && c == group) {
            if (groupRun < 0 ? (firstRun < 1 || firstRun > 3) : groupRun != 3)
                return Conv::Mismatch;
            groupRun = 0;
            ++i;
        } else {
            break;
        }
    }
    if (groupRun >= 0 && groupRun != 3)
        return Conv::Mismatch;
    if (i < n && s[i] == decimal) {
        buf += '.';
        ++i;
        while (i < n && isDigit(s[i])) {
            buf += char(s[i].unicode());
            anyDigit = true;
            ++i;
        }
    }
    // Digits on one side of the decimal character are enough, so ",5" and "5," pass where the
    // comma is the decimal, but a lone "," does not.
    if (!anyDigit)
        return Conv::Mismatch;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        buf += 'e';
        ++i;
        if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
            buf += char(s[i].unicode());
            ++i;
        }
        bool expDigit = false;
        while (i < n && isDigit(s[i])) {
            buf += char(s[i].unicode());
            expDigit = true;
            ++i;
        }
        if (!expDigit)
            return Conv::Mismatch;
    }
    if (i != n)
        return Conv::Mismatch;
    return asciiToDouble(buf, out);
}

} // namespace

// "&H1F", "&O17" or "&17" (octal), an optional '&' suffix forcing a Long; up to four hexadecimal
// digits (or octal up to 177777) are an Integer as in VB, so "&HFFFF" is -1.
Conv parseRadixText(const QString& s, int& pos, bool wholeText, double& out)
{
    // Both pos and out stay untouched unless the result is Ok. With wholeText false, parsing stops
    // behind the number and pos tells the caller where to go on.
    const int n = int(s.size());
    int i = pos;
    if (i >= n || s[i] != QLatin1Char('&'))
        return Conv::Mismatch;
    ++i;
    int base = 8;
    if (i < n && (s[i] == QLatin1Char('H') || s[i] == QLatin1Char('h'))) {
        base = 16;
        ++i;
    } else if (i < n && (s[i] == QLatin1Char('O') || s[i] == QLatin1Char('o'))) {
        ++i;
    }
    uint64_t value = 0;
    int digits = 0;
    while (i < n) {
        const char16_t u = s[i].unicode();
        const int digit = (u >= '0' && u <= '9')   ? u - '0'
                          : (u >= 'a' && u <= 'f') ? u - 'a' + 10
                          : (u >= 'A' && u <= 'F') ? u - 'A' + 10
                                                   : -1;
        if (digit < 0 || digit >= base)
            break;
        value = value * uint64_t(base) + uint64_t(digit);
        // Checked after every digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFull)
            return Conv::Overflow;
        ++digits;
        ++i;
    }
    if (digits == 0)
        return Conv::Mismatch;
    bool forceLong = false;
    if (i < n && s[i] == QLatin1Char('&')) {
        forceLong = true;
        ++i;
    }
    if (wholeText && i != n)
        return Conv::Mismatch;
    pos = i;
    // The value decides, not the number of digits typed: "&HFFFF" is -1, "&HFFFF&" is 65535 and
    // "&H10000" is 65536. From "&H80000000" on, the 32-bit conversion gives negative numbers.
    if (!forceLong && value <= 0xFFFF)
        out = double(int16_t(uint16_t(value)));
    else
        out = double(int32_t(uint32_t(value)));
    return Conv::Ok;
}

Conv parseNumberText(const QString& text, double& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return Conv::Mismatch;
    if (t[0] == QLatin1Char('&')) {
        int pos = 0;
        return parseRadixText(t, pos, true, out);
    }
    // The sign is taken off here because parsePlain accepts none; a second sign is therefore a
    // mismatch, and so is a sign before '&'.
    bool negative = false;
    QString body = t;
    if (body[0] == QLatin1Char('+') || body[0] == QLatin1Char('-')) {
        negative = body[0] == QLatin1Char('-');
        body = body.mid(1);
    }
    const Regional& r = regional();
    const QChar group = r.group != r.decimal ? r.group : QChar(); // a null QChar: no grouping
    double value = 0.0;
    Conv result = parsePlain(body, r.decimal, group, value);
    // A '.' that cannot be a group separator ("12.5") is taken as the decimal point.
    if (result == Conv::Mismatch && r.decimal != QLatin1Char('.') && !body.contains(r.decimal))
        result = parsePlain(body, QLatin1Char('.'), QChar(), value);
    if (result == Conv::Ok)
        out = negative ? -value : value;
    return result;
}

// Bool and the date types are left out, since toNumber converts them by rules of its own.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isDateType(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime;
}

Conv toNumber(const QVariant& v, double& out)
{
    // The kinds the database gives are read as they are held, without Qt's general conversion.
    switch (v.typeId()) {
    case QMetaType::Int:
        if (v.isNull())
            return Conv::Null;
        out = double(v.value<int>());
        return Conv::Ok;
    case QMetaType::LongLong:
        if (v.isNull())
            return Conv::Null;
        out = double(v.value<qlonglong>());
        return Conv::Ok;
    case QMetaType::Double:
        if (v.isNull())
            return Conv::Null;
        out = v.value<double>();
        return Conv::Ok;
    default:
        break;
    }
    // The cases above tested for null themselves; the remaining types are tested here, before a
    // null could be converted into a number.
    if (IsNull(v))
        return Conv::Null;
    if (v.typeId() == QMetaType::Bool) {
        // True is -1 as in VB, not the 1 that Qt's own conversion would give.
        out = v.toBool() ? -1.0 : 0.0;
        return Conv::Ok;
    }
    if (v.typeId() == QMetaType::Float) {
        out = double(v.toFloat());
        return Conv::Ok;
    }
    if (isNumberType(v)) {
        out = v.toDouble();
        return Conv::Ok;
    }
    if (isDateType(v)) {
        out = DateToDouble(CDate(v));
        return Conv::Ok;
    }
    const int id = v.typeId();
    if (id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar)
        return parseNumberText(v.toString(), out);
    return Conv::Mismatch;
}

// Writes the number without a terminating zero and returns its length in bytes. The buffer must
// hold kNumberChars, and significant must lie between 1 and 40, the size of the digit array.
int numberChars(double x, int significant, char* out)
{
    // the decimal separator as UTF-8 (it need not be ASCII)
    char sep[4];
    int sepLen = 0;
    {
        const char16_t c = regional().decimal.unicode();
        if (c < 0x80) {
            sep[sepLen++] = char(c);
        } else if (c < 0x800) {
            sep[sepLen++] = char(0xC0 | (c >> 6));
            sep[sepLen++] = char(0x80 | (c & 0x3F));
        } else {
            sep[sepLen++] = char(0xE0 | (c >> 12));
            sep[sepLen++] = char(0x80 | ((c >> 6) & 0x3F));
            sep[sepLen++] = char(0x80 | (c & 0x3F));
        }
    }
    int n = 0;
    const auto put = [&](const char* chars, int count) {
        std::memcpy(out + n, chars, size_t(count));
        n += count;
    };
    // These are written as "1,#INF", "-1,#INF" and "-1,#IND" with a comma as separator; NaN gets
    // the minus whatever its sign bit.
    if (std::isnan(x) || std::isinf(x)) {
        if (std::isnan(x) || x < 0)
            out[n++] = '-';
        out[n++] = '1';
        put(sep, sepLen);
        put(std::isnan(x) ? "#IND" : "#INF", 4);
        return n;
    }
    if (x == 0.0) {
        out[n++] = '0';
        return n;
    }
    // The digits of the value correctly rounded to `significant` digits (as toDecimal gives them),
    // read from to_chars in one buffer: this runs for every number a statement or a list writes.
    char sci[64];
    // One byte is held back for the terminator that atoi needs, as to_chars writes none.
    char* const sciEnd =
        std::to_chars(sci, sci + sizeof sci - 1, std::fabs(x), std::chars_format::scientific, significant - 1).ptr;
    *sciEnd = 0;
    char digits[40];
    int count = 0;
    const char* at = sci;
    for (; at < sciEnd && *at != 'e'; ++at)
        if (*at != '.')
            digits[count++] = *at;
    const int e10 = std::atoi(at + 1); // the power of ten of the first digit
    while (count > 0 && digits[count - 1] == '0')
        --count;
    if (count == 0) {
        out[n++] = '0';
        return n;
    }
    if (x < 0)
        out[n++] = '-';
    // With 15 significant digits 1E+15 is the first large value in exponent form; on the small
    // side 0.0001 is still written plainly and 0.00001 becomes "1E-05".
    if (e10 >= significant || e10 <= -5) {
        out[n++] = digits[0];
        if (count > 1) {
            put(sep, sepLen);
            put(digits + 1, count - 1);
        }
        out[n++] = 'E';
        out[n++] = e10 < 0 ? '-' : '+';
        const int a = std::abs(e10);
        if (a < 10)
            out[n++] = '0';
        n = int(std::to_chars(out + n, out + kNumberChars, a).ptr - out);
        return n;
    }
    const int whole = e10 + 1; // the digits before the decimal separator
    if (whole <= 0) {
        out[n++] = '0';
    } else {
        for (int i = 0; i < whole; ++i)
            out[n++] = i < count ? digits[i] : '0';
    }
    // For 0.05 whole is -1: index -1 writes the '0' after the separator and index 0 the '5'. For
    // 1200 the two stored digits end before whole, so no separator appears.
    if (count > whole) {
        put(sep, sepLen);
        for (int index = whole; index < count; ++index)
            out[n++] = index >= 0 ? digits[index] : '0';
    }
    return n;
}

QString numberText(double x, int significant)
{
    char text[kNumberChars];
    return QString::fromUtf8(text, numberChars(x, significant, text));
}

// Rounds the double as it is held, without the decimal digits roundDecimal uses. 2.5 gives 2 and
// 3.5 gives 4; for -2.5 the floor is -3, which is odd, so the result is -2.
double roundHalfEvenBinary(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    if (diff > 0.5)
        return f + 1.0;
    if (diff < 0.5)
        return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace basic::detail
