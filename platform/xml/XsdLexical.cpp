#include "xml/XsdLexical.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace xsd {

namespace {

// The blanks QStringView::trimmed takes off, as far as they are ASCII.
bool isAsciiBlankXsd(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isAsciiDigitXsd(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// An ASCII text without the blanks around it; nothing when it holds another character (such a
// text goes the general way, through QString).
template <class Char>
std::optional<std::basic_string_view<Char>> asciiTrimmedXsd(std::basic_string_view<Char> t)
{
    for (const Char c : t)
        if (char16_t(c) >= 0x80)
            return std::nullopt;
    while (!t.empty() && isAsciiBlankXsd(char16_t(t.front())))
        t.remove_prefix(1);
    while (!t.empty() && isAsciiBlankXsd(char16_t(t.back())))
        t.remove_suffix(1);
    return t;
}

std::u16string_view viewOf(QStringView text)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

template <class Char> bool collapsedXsd(std::basic_string_view<Char> t)
{
    if (t.empty())
        return true;
    if (isXmlSpace(char16_t(t.front())) || isXmlSpace(char16_t(t.back())))
        return false;
    bool space = false;
    for (const Char c : t) {
        const char16_t u = char16_t(c);
        if (u == u'\t' || u == u'\n' || u == u'\r' || (u == u' ' && space))
            return false;
        space = u == u' ';
    }
    return true;
}

// An integer of a text without the blanks around it.
template <class Char> std::optional<Integer> integerOfTrimmed(std::basic_string_view<Char> t)
{
    size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == Char('+') || t[0] == Char('-'))) {
        negative = t[0] == Char('-');
        i = 1;
    }
    if (i == t.size())
        return std::nullopt;
    for (size_t k = i; k < t.size(); ++k)
        if (!isAsciiDigitXsd(char16_t(t[k])))
            return std::nullopt;
    while (i < t.size() && t[i] == Char('0'))
        ++i;
    Integer n;
    n.digits = int(std::min<size_t>(t.size() - i, size_t(std::numeric_limits<int>::max())));
    if (n.digits <= 19) {
        uint64_t m = 0;
        for (size_t k = i; k < t.size(); ++k)
            m = m * 10 + uint64_t(char16_t(t[k]) - u'0');
        n.magnitude = m;
    }
    n.negative = negative && n.digits > 0;
    return n;
}

std::optional<double> decimalOfQString(QStringView text)
{
    // digits with at most one point, a sign in front, blanks around: the form of xs:decimal
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (t[i].isDigit() && t[i].unicode() < 128)
            digits = true;
        else if (t[i] == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // QStringView::toDouble reads the C locale
    return ok ? std::optional(value) : std::nullopt;
}

// Two ASCII digits at p as a number; -1 when they are none.
int twoDigitsXsd(std::u16string_view t, size_t p)
{
    if (p + 1 >= t.size() || !isAsciiDigitXsd(t[p]) || !isAsciiDigitXsd(t[p + 1]))
        return -1;
    return int(t[p] - u'0') * 10 + int(t[p + 1] - u'0');
}

// The zone that ends a text at p: nothing written (zone empty, true), "Z", or [+-]hh:mm.
bool zoneAt(std::u16string_view t, size_t p, Zone& zone)
{
    zone.reset();
    if (p == t.size())
        return true;
    if (t[p] == u'Z')
        return p + 1 == t.size() ? (zone = 0, true) : false;
    if ((t[p] != u'+' && t[p] != u'-') || t.size() != p + 6 || t[p + 3] != u':')
        return false;
    const int hours = twoDigitsXsd(t, p + 1);
    const int minutes = twoDigitsXsd(t, p + 4);
    if (hours < 0 || minutes < 0 || hours > 14 || minutes > 59 || (hours == 14 && minutes != 0))
        return false;
    zone = (t[p] == u'-' ? -1 : 1) * (hours * 60 + minutes);
    return true;
}

// A year of the date types at the start of t: an optional "-", four digits or more (no leading
// zero then), not 0000; p is put behind it.
bool yearAt(std::u16string_view t, size_t& p, int64_t& year)
{
    bool negative = false;
    if (p < t.size() && t[p] == u'-') {
        negative = true;
        ++p;
    }
    const size_t start = p;
    while (p < t.size() && isAsciiDigitXsd(t[p]))
        ++p;
    const size_t n = p - start;
    if (n < 4 || n > 18 || (n > 4 && t[start] == u'0'))
        return false;
    int64_t y = 0;
    for (size_t k = start; k < p; ++k)
        y = y * 10 + int64_t(t[k] - u'0');
    if (y == 0)
        return false;
    year = negative ? -y : y;
    return true;
}

bool leapYear(int64_t year)
{
    // (the year before 1 is 1 BCE, a leap year of the proleptic calendar as 0 would be)
    const int64_t y = year < 0 ? year + 1 : year;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysIn(int64_t year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : days[month - 1];
}

// A text of the date and time types without the blanks around it, as UTF-16 (ASCII only; any
// other character makes no value of these types).
std::optional<std::u16string_view> dateTimeText(QStringView text)
{
    return asciiTrimmedXsd(viewOf(text.trimmed()));
}

} // namespace

QString collapse(const QString& text)
{
    if (isCollapsed(text))
        return text;
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (isXmlSpace(c.unicode())) {
            space = !out.isEmpty();
            continue;
        }
        if (space)
            out.append(QLatin1Char(' '));
        space = false;
        out.append(c);
    }
    return out;
}

bool isCollapsed(QStringView text)
{
    return collapsedXsd(viewOf(text));
}

bool isCollapsed(QByteArrayView utf8)
{
    // (the bytes of a character beyond ASCII are never those of XML white space)
    return collapsedXsd(std::string_view(utf8.data(), size_t(utf8.size())));
}

bool Integer::fitsInt64() const
{
    if (digits > 19)
        return false;
    const uint64_t max = uint64_t(std::numeric_limits<int64_t>::max());
    return negative ? magnitude <= max + 1 : magnitude <= max;
}

std::optional<int64_t> Integer::toInt64() const
{
    if (!fitsInt64())
        return std::nullopt;
    if (negative)
        return magnitude == uint64_t(std::numeric_limits<int64_t>::max()) + 1
                   ? std::numeric_limits<int64_t>::min()
                   : -int64_t(magnitude);
    return int64_t(magnitude);
}

std::optional<int32_t> Integer::toInt32() const
{
    const std::optional<int64_t> v = toInt64();
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(*v);
}

std::optional<Integer> parseInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    return integerOfTrimmed(viewOf(t));
}

std::optional<Integer> parseInteger(QByteArrayView utf8)
{
    // An ASCII text is read from its bytes; any other goes through QString.
    if (const std::optional<std::string_view> t =
            asciiTrimmedXsd(std::string_view(utf8.data(), size_t(utf8.size()))))
        return integerOfTrimmed(*t);
    return parseInteger(QString::fromUtf8(utf8));
}

std::optional<QString> canonicalInteger(QStringView text)
{
    const QStringView t = text.trimmed();
    const std::optional<Integer> n = integerOfTrimmed(viewOf(t));
    if (!n)
        return std::nullopt;
    if (n->digits == 0)
        return QStringLiteral("0");
    QString out;
    if (n->negative)
        out.append(QLatin1Char('-'));
    out.append(t.right(n->digits));
    return out;
}

bool sameInteger(QStringView a, QStringView b)
{
    const std::optional<QString> x = canonicalInteger(a);
    return x && x == canonicalInteger(b);
}

std::optional<double> parseDecimal(QStringView text)
{
    return decimalOfQString(text);
}

std::optional<double> parseDecimal(QByteArrayView utf8)
{
    // An ASCII text is read from its bytes; any other goes through QString.
    const std::optional<std::string_view> t =
        asciiTrimmedXsd(std::string_view(utf8.data(), size_t(utf8.size())));
    if (!t)
        return decimalOfQString(QString::fromUtf8(utf8));
    const size_t sign = !t->empty() && ((*t)[0] == '+' || (*t)[0] == '-') ? 1 : 0;
    bool digits = false;
    bool point = false;
    for (size_t k = sign; k < t->size(); ++k) {
        const char c = (*t)[k];
        if (isAsciiDigitXsd(char16_t(c)))
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return std::nullopt;
    }
    if (!digits)
        return std::nullopt;
    // from_chars reads the C locale's form and rounds to the nearest double, as toDouble does; a
    // text it does not take whole (a value out of range) goes the general way.
    double value = 0;
    const char* const end = t->data() + t->size();
    const char* const begin = t->data() + ((*t)[0] == '+' ? 1 : 0); // from_chars takes no '+'
    const std::from_chars_result r = std::from_chars(begin, end, value, std::chars_format::fixed);
    if (r.ec == std::errc() && r.ptr == end)
        return value;
    return decimalOfQString(QString::fromUtf8(utf8));
}

std::optional<QDate> Date::calendarDate() const
{
    if (year < 1 || year > 9999)
        return std::nullopt;
    const QDate d(int(year), month, day);
    return d.isValid() ? std::optional(d) : std::nullopt;
}

std::optional<Date> parseDate(QStringView text)
{
    const std::optional<std::u16string_view> t = dateTimeText(text);
    if (!t)
        return std::nullopt;
    Date d;
    size_t p = 0;
    if (!yearAt(*t, p, d.year) || p >= t->size() || (*t)[p] != u'-')
        return std::nullopt;
    d.month = twoDigitsXsd(*t, p + 1);
    if (d.month < 1 || d.month > 12 || p + 3 >= t->size() || (*t)[p + 3] != u'-')
        return std::nullopt;
    d.day = twoDigitsXsd(*t, p + 4);
    if (d.day < 1 || d.day > daysIn(d.year, d.month))
        return std::nullopt;
    if (!zoneAt(*t, p + 6, d.zone))
        return std::nullopt;
    return d;
}

QTime Time::clockTime() const
{
    return hour == 24 ? QTime(0, 0) : QTime(hour, minute, second);
}

std::optional<Time> parseTime(QStringView text)
{
    const std::optional<std::u16string_view> t = dateTimeText(text);
    if (!t || t->size() < 8 || (*t)[2] != u':' || (*t)[5] != u':')
        return std::nullopt;
    Time tm;
    tm.hour = twoDigitsXsd(*t, 0);
    tm.minute = twoDigitsXsd(*t, 3);
    tm.second = twoDigitsXsd(*t, 6);
    if (tm.hour < 0 || tm.minute < 0 || tm.second < 0 || tm.hour > 24 || tm.minute > 59 || tm.second > 59)
        return std::nullopt;
    size_t p = 8;
    if (p < t->size() && (*t)[p] == u'.') {
        const size_t start = ++p;
        while (p < t->size() && isAsciiDigitXsd((*t)[p])) {
            tm.fraction = tm.fraction || (*t)[p] != u'0';
            ++p;
        }
        if (p == start)
            return std::nullopt;
    }
    if (tm.hour == 24 && (tm.minute != 0 || tm.second != 0 || tm.fraction))
        return std::nullopt;
    if (!zoneAt(*t, p, tm.zone))
        return std::nullopt;
    return tm;
}

std::optional<YearMonth> parseYearMonth(QStringView text)
{
    const std::optional<std::u16string_view> t = dateTimeText(text);
    if (!t)
        return std::nullopt;
    YearMonth ym;
    size_t p = 0;
    if (!yearAt(*t, p, ym.year) || p >= t->size() || (*t)[p] != u'-')
        return std::nullopt;
    ym.month = twoDigitsXsd(*t, p + 1);
    if (ym.month < 1 || ym.month > 12 || !zoneAt(*t, p + 3, ym.zone))
        return std::nullopt;
    return ym;
}

std::optional<bool> parseBoolean(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

} // namespace xsd
