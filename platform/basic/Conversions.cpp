// VB conversions: CLng, CInt, CDbl, CBool, CStr, Val, IsNumeric, and rounding.
#include "Basic.h"
#include "Internals.h"

#include "com/ComError.h"

#include <cmath>
#include <limits>

namespace basic {

using namespace detail;

namespace {

// Shared by CDbl, CBool and the rounding conversions: toNumber() reports its outcome as a Conv,
// and each failure becomes its own ComError here. The Null and Overflow cases have no break, so
// they depend on raise() not returning.
double number(const QVariant& v)
{
    double x = 0.0;
    switch (toNumber(v, x)) {
    case Conv::Ok:
        return x;
    case Conv::Null:
        raise(com::vberr::InvalidUseOfNull);
    case Conv::Overflow:
        raise(com::vberr::Overflow);
    case Conv::Mismatch:
        break;
    }
    raise(com::vberr::TypeMismatch);
}

// The range is compared before the conversion: a double outside it (or NaN) has no int value.
template <typename T> std::optional<T> rounded(double x)
{
    // Rounding comes before the range check, so the rounded value decides: for int16_t, 32767.4
    // becomes 32767 and passes, while 32767.5 goes to the even 32768 and is refused.
    const double r = roundHalfEvenBinary(x);
    // The condition is negated because comparisons with NaN are false, so NaN ends up here too.
    // Both limits must be exact as doubles, which holds for 16 and 32 bits but not for a 64-bit T.
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        return std::nullopt;
    return T(r);
}

template <typename T> T roundedInteger(const QVariant& v)
{
    // A whole number needs no rounding, only its range checked.
    const int id = v.typeId();
    // A typed variant without a value must not take this path: it would read as 0, whereas
    // number() raises error 94 for Null.
    if ((id == QMetaType::Int || id == QMetaType::LongLong) && !v.isNull()) {
        // Widened to 64 bits so that one comparison serves both source types and nothing is cut
        // off before the check.
        const qlonglong x = id == QMetaType::Int ? qlonglong(v.value<int>()) : v.value<qlonglong>();
        if (x < qlonglong(std::numeric_limits<T>::min()) || x > qlonglong(std::numeric_limits<T>::max()))
            raise(com::vberr::Overflow);
        return T(x);
    }
    const std::optional<T> r = rounded<T>(number(v));
    if (!r)
        raise(com::vberr::Overflow);
    return *r;
}

} // namespace

std::optional<int32_t> ToLong(double x)
{
    return rounded<int32_t>(x);
}

std::optional<int16_t> ToInteger(double x)
{
    return rounded<int16_t>(x);
}

int32_t CLng(const QVariant& v)
{
    return roundedInteger<int32_t>(v);
}

int16_t CInt(const QVariant& v)
{
    return roundedInteger<int16_t>(v);
}

double CDbl(const QVariant& v)
{
    return number(v);
}

bool CBool(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The four words are tried first, ignoring case and outer blanks; other text must pass as a
    // number or number() raises error 13.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.compare(QStringLiteral("Wahr"), Qt::CaseInsensitive) == 0 ||
            t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (t.compare(QStringLiteral("Falsch"), Qt::CaseInsensitive) == 0 ||
            t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // Nothing is rounded before the test, so 0.4 is True.
    return number(v) != 0.0;
}

double Round(double x, int digits)
{
    if (digits < 0)
        raise(com::vberr::InvalidCall);
    // From 1e15 on a double has no decimals that its 15 digits could show.
    if (!std::isfinite(x) || std::fabs(x) >= 1e15)
        return x;
    // Ties are decided on the decimal digits, not the binary value: to two places 2.665 gives 2.66
    // and 2.675 gives 2.68, the even neighbour each time.
    Decimal d = toDecimal(x, 15);
    roundDecimal(d, digits, Half::ToEven);
    return toDouble(d);
}

double Fix(double x)
{
    // Fix(-2.5) is -2, where Int(-2.5) is -3.
    return std::trunc(x);
}

double Int(double x)
{
    return std::floor(x);
}

QString CStr(const QVariant& v)
{
    if (IsNull(v))
        raise(com::vberr::InvalidUseOfNull);
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case QMetaType::Double:
        return numberText(v.toDouble(), 15);
    case QMetaType::Float:
        // A float holds only about 7 reliable digits; with 15, 0.1f would show as
        // 0.100000001490116.
        return numberText(double(v.toFloat()), 7);
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        // CDate() brings the three types to one form: a QDate gets midnight, a QTime the day
        // 30.12.1899, which dateText() shows as the time alone. An invalid date raises error 13
        // there.
        return dateText(CDate(v));
    case QMetaType::QString:
        return v.toString();
    default:
        break;
    }
    if (isNumberType(v))
        return v.toString(); // whole numbers: plain digits, no group separators
    if (v.canConvert<QString>())
        return v.toString();
    raise(com::vberr::TypeMismatch);
}

int CStrUtf8(double x, char* out)
{
    return numberChars(x, 15, out);
}

double Val(const QString& text)
{
    // Val ignores blanks, tabs and line ends anywhere in the text.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            s += c;
    const int n = int(s.size());
    if (n > 0 && s[0] == QLatin1Char('&')) {
        int pos = 0;
        double value = 0.0;
        const Conv c = parseRadixText(s, pos, false, value);
        if (c == Conv::Overflow)
            raise(com::vberr::Overflow);
        // A prefix without a usable number gives 0 like other unreadable text; only overflow
        // raises an error.
        return c == Conv::Ok ? value : 0.0;
    }
    auto digit = [&](int i) { return i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); };
    // Collects the number in plain ASCII with '.' as the decimal point, independent of the
    // regional settings.
    std::string buf;
    int i = 0;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        if (s[i] == QLatin1Char('-'))
            buf += '-';
        ++i;
    }
    bool any = false;
    while (digit(i)) {
        buf += char(s[i++].unicode());
        any = true;
    }
    // Only one point is taken, so "1.2.3" gives 1.2.
    if (i < n && s[i] == QLatin1Char('.')) {
        ++i;
        buf += '.';
        while (digit(i)) {
            buf += char(s[i++].unicode());
            any = true;
        }
    }
    // A sign or point without a digit, such as "-.", counts as no number.
    if (!any)
        return 0.0;
    // An exponent (E or D, as VB reads it) counts only when digits follow it.
    if (i < n && QStringLiteral("eEdD").contains(s[i])) {
        // Reads ahead with its own index and buffer, so an incomplete exponent is dropped whole:
        // "12e+" gives 12. D is stored as 'e', so "1.5D3" becomes "1.5e3", which is 1500.
        int j = i + 1;
        std::string exp = "e";
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-')))
            exp += char(s[j++].unicode());
        if (digit(j)) {
            while (digit(j))
                exp += char(s[j++].unicode());
            buf += exp;
        }
    }
    double value = 0.0;
    if (asciiToDouble(buf, value) == Conv::Overflow)
        raise(com::vberr::Overflow);
    return value;
}

bool IsNumeric(const QVariant& v)
{
    // Dates are excluded although CDbl converts them.
    if (IsNull(v) || isDateType(v))
        return false;
    if (v.typeId() == QMetaType::Bool || isNumberType(v))
        return true;
    const int id = v.typeId();
    if (id != QMetaType::QString && id != QMetaType::QByteArray && id != QMetaType::QChar)
        return false;
    double x = 0.0;
    // Text whose number overflows is not numeric either; the result is false rather than an error.
    return parseNumberText(v.toString(), x) == Conv::Ok;
}

} // namespace basic
