/*
 * Converts dates and times between calendar or clock fields, plain counts and fixed-width text.
 * After a date's three fields change, recompute() must run so that weekday, week and day in year
 * match them; date arithmetic goes through dayNumberOf() and returns by setFromDayNumber(). Times
 * follow the same pattern with splitSeconds() and recomputeSeconds(). Text input is cut up by
 * field() and stored after validation, while text output lands in one buffer per thread for dates
 * and another for times. CZephDateTime combines both classes and, when adding, carries the days
 * that overflow from the time into the date.
 */
#include "ZephDateTime.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <istream>
#include <ostream>
#include <utility>

namespace {

// Both tables are indexed by month 1 to 12, with element 0 as filler. They describe a common year;
// the leap day is added where they are used.
constexpr int kDaysInMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBeforeMonth[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The texts handed out by the conversions (11 characters for a date, 13 for a time).
thread_local char g_dateText[11];
// Both sizes include the terminator: "31.12.2024" needs 10 characters plus one, "23:59:59:999"
// needs 12 plus one.
thread_local char g_timeText[13];

// Division rounding towards minus infinity, where C++ rounds towards zero. Borrowing from a higher
// unit depends on it: -1 / 12 is 0, but floorDiv(-1, 12) is -1, one year back.
long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// The month indexes the table unchecked, so callers must make sure that it is 1 to 12.
int monthLength(int month, int year)
{
    return month == 2 && CZephDate::IsLeapYear(year) ? 29 : kDaysInMonth[month];
}

// Day number of a year, a month 1..12 and any day count (a day beyond the month runs on).
long long dayNumberOf(long long year, int month, long long day)
{
    const bool leap = CZephDate::IsLeapYear(static_cast<int>(year));
    // The leap day counts only from March on; before that it has not yet happened.
    const long long inYear = kDaysBeforeMonth[month] + day + (leap && month >= 3 ? 1 : 0);
    const long long y = year - 1;
    // Adds the days of the completed years. For 1 January 2000: 1 + 1999 * 365 + 499 - 19 + 4 =
    // 730120.
    return inYear + y * 365 + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400);
}

// Gives 0 for Sunday to 6 for Saturday. The year terms already count this year's leap day, so c
// takes it back for January and February. 1 January 2000: (2000 + 500 - 20 + 5 + 6 + 0 + 1 - 1) %
// 7 = 2491 % 7 = 6, a Saturday.
int weekdayOf(int year, int month, int day)
{
    const int c = (month <= 2 && CZephDate::IsLeapYear(year)) ? 1 : 0;
    return (year + year / 4 - year / 100 + year / 400 + 6 + kDaysBeforeMonth[month] + day - c) % 7;
}

// The leading integer of the characters from..to (inclusive) of text; 0 when there are no digits
// or the text is shorter. ok turns false when the field holds no digit.
int field(const char* text, std::size_t from, std::size_t to, bool& ok)
{
    char buffer[8] = {};
    std::size_t n = 0;
    // Walks from the start so that nothing behind the terminator is read when the text ends before
    // the field.
    for (std::size_t i = 0; i <= from; ++i)
        if (text[i] == '\0') {
            ok = false;
            return 0;
        }
    // The last buffer element stays '\0', which strtol needs as its end.
    for (std::size_t i = from; i <= to && text[i] != '\0' && n < sizeof buffer - 1; ++i)
        buffer[n++] = text[i];
    char* end = nullptr;
    // strtol skips leading blanks and stops at the first other character, so "5." gives 5 and a
    // blank-padded " 5" is read as well.
    const long value = std::strtol(buffer, &end, 10);
    if (end == buffer)
        ok = false;
    return static_cast<int>(value);
}

} // namespace

// ---- CZephDate --------------------------------------------------------------------------------

CZephDate::CZephDate()
{
    Now();
}

// Takes the values unchecked; an impossible date is kept as given, with zero derived fields, and
// IsValid() reports it.
CZephDate::CZephDate(int day, int month, int year) : m_year(year), m_month(month), m_day(day)
{
    recompute();
}

CZephDate::CZephDate(const char* text, int format, char separator) : m_format(format), m_separator(separator)
{
    // Derives the fields of the default date, 1 January of year 1, which remains if Parse()
    // rejects the text.
    recompute();
    Parse(text);
}

bool CZephDate::IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool CZephDate::IsValid() const
{
    // The month is tested before monthLength() uses it as a table index.
    return m_year >= 1 && m_year <= 9999 && m_month >= 1 && m_month <= 12 && m_day >= 1 &&
           m_day <= monthLength(m_month, m_year);
}

// Sets the derived fields from year, month and day. The week is the ISO 8601 one: it starts on
// Monday, and week 1 is the one holding the year's first Thursday.
void CZephDate::recompute()
{
    if (!IsValid()) {
        m_dayInYear = m_weekday = m_week = 0;
        return;
    }
    const bool leap = IsLeapYear(m_year);
    m_dayInYear = kDaysBeforeMonth[m_month] + m_day + (leap && m_month >= 3 ? 1 : 0);
    m_weekday = weekdayOf(m_year, m_month, m_day);
    const int w = weekdayOf(m_year, 1, 1);
    // Counts the Mondays passed since the week of 1 January. That week is number 1 only if 1
    // January is no later than Thursday; a Sunday start gives -1 here, which the increment turns
    // into 0.
    long long k = floorDiv(m_dayInYear + w - 2, 7);
    if (w <= 4)
        ++k;
    // Week 0 belongs to the previous year, which had 53 weeks if it ended on a Thursday, or on a
    // Friday as a leap year. 1 January 2021, a Friday, is thus in week 53.
    if (k == 0) {
        if (w == 5 || (w == 6 && IsLeapYear(m_year - 1)))
            k = 53;
        else
            k = 52;
    } else if (k == 53 && weekdayOf(m_year, 12, 31) <= 3) {
        // The last days of December belong to week 1 of the next year when 31 December falls
        // before Thursday. 31 December 2024: (366 + 1 - 2) / 7 = 52, plus 1 is 53, and being a
        // Tuesday it becomes 1.
        k = 1;
    }
    m_week = static_cast<int>(k);
}

void CZephDate::Now()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    m_year = local.tm_year + 1900;
    m_month = local.tm_mon + 1;
    m_day = local.tm_mday;
    recompute();
}

void CZephDate::Set(int day, int month, int year)
{
    m_day = day;
    m_month = month;
    m_year = year;
    recompute();
}

void CZephDate::Split(int* day, int* month, int* year) const
{
    if (day)
        *day = m_day;
    if (month)
        *month = m_month;
    if (year)
        *year = m_year;
}

// Months and years are applied first, then the days, and a day beyond the end of the new month
// runs on into the next: 31 January 2023 plus one month is 3 March 2023.
void CZephDate::Add(int days, int months, int years)
{
    long long year = static_cast<long long>(m_year) + years;
    long long month = static_cast<long long>(m_month) + months;
    // Brings the month back to 1..12. The year must be adjusted first, while month still holds the
    // full sum: month 0 gives a carry of -1, hence December of the year before.
    year += floorDiv(month - 1, 12);
    month -= floorDiv(month - 1, 12) * 12;
    // The year is checked before the days are added, so days that would lead back into the range
    // do not rescue it. The date becomes 0/0/0, which is not valid.
    if (year < 1 || year > 9999) {
        setFromDayNumber(0);
        return;
    }
    setFromDayNumber(dayNumberOf(year, static_cast<int>(month), m_day) + days);
}

int CZephDate::SetFormat(int format)
{
    // Returns the previous format, so a caller can switch for one conversion and restore it.
    return std::exchange(m_format, format);
}

char CZephDate::SetSeparator(char separator)
{
    return std::exchange(m_separator, separator);
}

int CZephDate::DaysInMonth() const
{
    if (m_month < 1 || m_month > 12)
        return 0;
    return monthLength(m_month, m_year);
}

int CZephDate::DayNumber() const
{
    return IsValid() ? static_cast<int>(dayNumberOf(m_year, m_month, m_day)) : 0;
}

// Inverse of dayNumberOf(). A number outside years 1 to 9999 gives the date 0/0/0; format and
// separator are left alone.
void CZephDate::setFromDayNumber(long long n)
{
    // the last day of year 9999
    constexpr long long kLast = 3652059;
    if (n < 1 || n > kLast) {
        m_year = m_month = m_day = 0;
        recompute();
        return;
    }
    // Estimates the year from the 146097 days in 400 Gregorian years; the two loops correct the
    // estimate. For 730120 it gives 1999, and the second loop moves on to 2000, whose first day
    // has exactly that number.
    long long year = (n - 1) * 400 / 146097 + 1;
    while (year > 1 && dayNumberOf(year, 1, 1) > n)
        --year;
    while (dayNumberOf(year + 1, 1, 1) <= n)
        ++year;
    // Day within the year, counted from 1, from which whole months are then taken off.
    long long rest = n - dayNumberOf(year, 1, 1) + 1;
    int month = 1;
    while (month < 12 && rest > monthLength(month, static_cast<int>(year))) {
        rest -= monthLength(month, static_cast<int>(year));
        ++month;
    }
    m_year = static_cast<int>(year);
    m_month = month;
    m_day = static_cast<int>(rest);
    recompute();
}

CZephDate::operator char*() const
{
    // Keeps the two-digit year in 0..99 even for a negative year, which Set() accepts.
    const int yy = ((m_year % 100) + 100) % 100;
    switch (m_format) {
    case 1:
    case 3:
        std::snprintf(g_dateText, sizeof g_dateText, "%02d%c%02d%c%2d", m_day, m_separator, m_month,
                      m_separator, yy);
        break;
    case 2:
        std::snprintf(g_dateText, sizeof g_dateText, "%02d%c%02d%c%2d", m_month, m_separator, m_day,
                      m_separator, m_year);
        break;
    case 4:
    case 5:
        std::snprintf(g_dateText, sizeof g_dateText, "%02d%c%02d%c%2d", m_month, m_separator, m_day,
                      m_separator, yy);
        break;
    case 6:
        std::snprintf(g_dateText, sizeof g_dateText, "%04d%02d%02d", m_year, m_month, m_day);
        break;
    default:
        std::snprintf(g_dateText, sizeof g_dateText, "%02d%c%02d%c%4d", m_day, m_separator, m_month,
                      m_separator, m_year);
        break;
    }
    return g_dateText;
}

CZephDate& CZephDate::operator=(const char* text)
{
    Parse(text);
    return *this;
}

// Reads by position alone: the separator characters are skipped without being compared with
// m_separator, and days and months need two places.
bool CZephDate::Parse(const char* text)
{
    if (!text)
        return false;
    bool ok = true;
    int day = 0, month = 0, year = 0;
    // Formats 3 and 5 use a window, where 49 means 2049 and 50 means 1950; formats 1 and 4 place
    // every two-digit year in the 1900s.
    auto twoDigitYear = [&](int yy, bool windowed) { return windowed && yy < 50 ? 2000 + yy : 1900 + yy; };
    switch (m_format) {
    case 1:
    case 3:
        day = field(text, 0, 1, ok);
        month = field(text, 3, 4, ok);
        year = twoDigitYear(field(text, 6, 7, ok), m_format == 3);
        break;
    case 2:
        month = field(text, 0, 1, ok);
        day = field(text, 3, 4, ok);
        year = field(text, 6, 9, ok);
        break;
    case 4:
    case 5:
        month = field(text, 0, 1, ok);
        day = field(text, 3, 4, ok);
        year = twoDigitYear(field(text, 6, 7, ok), m_format == 5);
        break;
    case 6:
        year = field(text, 0, 3, ok);
        month = field(text, 4, 5, ok);
        day = field(text, 6, 7, ok);
        break;
    default:
        day = field(text, 0, 1, ok);
        month = field(text, 3, 4, ok);
        year = field(text, 6, 9, ok);
        break;
    }
    // The check runs on a temporary date, so a text such as "31.02.2024" is refused before this
    // object is touched.
    const CZephDate parsed(day, month, year);
    if (!ok || !parsed.IsValid())
        return false;
    Set(day, month, year);
    return true;
}

// Compares the calendar fields only; format and separator play no part. The date 0/0/0 sorts
// before every valid one.
int CZephDate::compare(const CZephDate& other) const
{
    if (m_year != other.m_year)
        return m_year < other.m_year ? -1 : 1;
    if (m_month != other.m_month)
        return m_month < other.m_month ? -1 : 1;
    if (m_day != other.m_day)
        return m_day < other.m_day ? -1 : 1;
    return 0;
}

// Adds the two day numbers, a date that is not valid counting as 0. The result has the default
// format and separator, not those of the left operand.
CZephDate CZephDate::operator+(const CZephDate& other) const
{
    CZephDate result(*this);
    result.m_format = 0;
    result.m_separator = '.';
    result.setFromDayNumber(static_cast<long long>(DayNumber()) + other.DayNumber());
    return result;
}

CZephDate CZephDate::operator-(const CZephDate& other) const
{
    // the difference is a day count, kept as the date of that day number (its int is the distance)
    CZephDate result(*this);
    // 3 March 2024 minus 1 March 2024 is 2, kept as 2 January of year 1. A difference of 0 or less
    // becomes 0/0/0, whose int is 0.
    const long long n = static_cast<long long>(DayNumber()) - other.DayNumber();
    result.setFromDayNumber(n);
    return result;
}

// Starts from day number 0 if this date is not valid, so adding 5 then gives 5 January of year 1.
CZephDate CZephDate::plusDays(long days) const
{
    CZephDate result(*this);
    result.setFromDayNumber(static_cast<long long>(DayNumber()) + days);
    return result;
}

std::ostream& operator<<(std::ostream& os, CZephDate date)
{
    // The cast selects the text among the conversions to int, long and char*.
    return os << static_cast<char*>(date);
}

std::istream& operator>>(std::istream& is, CZephDate& date)
{
    // Takes one word of at most 11 characters, ending at white space. A word that is no valid date
    // changes neither the date nor the stream state.
    char word[12] = {};
    is >> std::setw(sizeof word) >> word;
    if (is)
        date = static_cast<const char*>(word);
    return is;
}

// ---- CZephTime --------------------------------------------------------------------------------

CZephTime::CZephTime()
{
    Now();
}

CZephTime::CZephTime(int hour, int minute, int second, int thousands)
    : m_hour(hour), m_minute(minute), m_second(second), m_thousands(thousands)
{
    recomputeSeconds();
}

// The sign is dropped, so -3600 gives 01:00:00. The stored count keeps whole days: 90000 gives
// 01:00:00, an overflow of 1 and a count of 90000.
CZephTime::CZephTime(long seconds)
{
    const long long magnitude = std::llabs(static_cast<long long>(seconds));
    splitSeconds(magnitude);
    m_seconds = static_cast<long>(magnitude);
}

CZephTime::CZephTime(const char* text, int format) : m_format(format)
{
    Parse(text);
}

CZephTime::CZephTime(const CZephTime& other)
    : m_hour(other.m_hour), m_minute(other.m_minute), m_second(other.m_second),
      m_thousands(other.m_thousands), m_overflow(other.m_overflow), m_format(other.m_format),
      m_separator(other.m_separator)
{
    // The count is rebuilt from the clock fields; whole days are carried over in m_overflow alone.
    recomputeSeconds();
}

CZephTime& CZephTime::operator=(const CZephTime& other)
{
    m_hour = other.m_hour;
    m_minute = other.m_minute;
    m_second = other.m_second;
    m_thousands = other.m_thousands;
    m_overflow = other.m_overflow;
    m_separator = other.m_separator;
    m_format = other.m_format;
    recomputeSeconds();
    return *this;
}

void CZephTime::Now()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    m_hour = local.tm_hour;
    m_minute = local.tm_min;
    m_second = local.tm_sec;
    // time() counts whole seconds, so there is no finer part to store.
    m_thousands = 0;
    recomputeSeconds();
}

void CZephTime::Set(int hour, int minute, int second, int thousands)
{
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_thousands = thousands;
    m_overflow = 0;
    recomputeSeconds();
}

void CZephTime::Split(int* hour, int* minute, int* second, int* thousands) const
{
    if (hour)
        *hour = m_hour;
    if (minute)
        *minute = m_minute;
    if (second)
        *second = m_second;
    if (thousands)
        *thousands = m_thousands;
}

// Replaces the clock fields and the overflow but not m_seconds, which the caller must set
// afterwards. Rounding down keeps the time of day positive: -1 gives 23:59:59 with an overflow of
// -1.
void CZephTime::splitSeconds(long long s)
{
    const long long days = floorDiv(s, 86400);
    const long long r = s - days * 86400;
    m_overflow = static_cast<int>(days);
    m_hour = static_cast<int>(r / 3600);
    m_minute = static_cast<int>((r % 3600) / 60);
    m_second = static_cast<int>(r % 60);
}

void CZephTime::Add(int hours, int minutes, int seconds, int thousands)
{
    long long milli = static_cast<long long>(m_thousands) + thousands;
    // Thousands above 999 carry into the seconds: 900 plus 200 leaves 100 and carries 1.
    const long long carry = milli / 1000;
    m_thousands = static_cast<int>(milli % 1000);
    splitSeconds(static_cast<long long>(m_seconds) + hours * 3600LL + minutes * 60LL + seconds + carry);
    // Reduces the count to the time of day again; the whole days remain in m_overflow.
    recomputeSeconds();
}

int CZephTime::SetFormat(int format)
{
    return std::exchange(m_format, format);
}

char CZephTime::SetSeparator(char separator)
{
    return std::exchange(m_separator, separator);
}

CZephTime::operator char*() const
{
    const char s = m_separator;
    switch (m_format) {
    case 0:
        std::snprintf(g_timeText, sizeof g_timeText, "%02d%1c%02d", m_hour, s, m_minute);
        break;
    case 2:
        std::snprintf(g_timeText, sizeof g_timeText, "%02d%1c%02d%1c%02d%1c%03d", m_hour, s, m_minute, s,
                      m_second, s, m_thousands);
        break;
    case 3:
        std::snprintf(g_timeText, sizeof g_timeText, "%02d%02d%02d%03d", m_hour, m_minute, m_second,
                      m_thousands);
        break;
    default:
        std::snprintf(g_timeText, sizeof g_timeText, "%02d%1c%02d%1c%02d", m_hour, s, m_minute, s, m_second);
        break;
    }
    return g_timeText;
}

CZephTime& CZephTime::operator=(const char* text)
{
    Parse(text);
    return *this;
}

// Like the date's Parse(), this goes by position and ignores which separators the text holds.
// Parts that the format lacks become 0.
bool CZephTime::Parse(const char* text)
{
    if (!text)
        return false;
    bool ok = true;
    int hour = 0, minute = 0, second = 0, thousands = 0;
    switch (m_format) {
    case 0:
        hour = field(text, 0, 1, ok);
        minute = field(text, 3, 4, ok);
        break;
    case 2:
        hour = field(text, 0, 1, ok);
        minute = field(text, 3, 4, ok);
        second = field(text, 6, 7, ok);
        thousands = field(text, 9, 11, ok);
        break;
    case 3:
        hour = field(text, 0, 1, ok);
        minute = field(text, 2, 3, ok);
        second = field(text, 4, 5, ok);
        thousands = field(text, 6, 8, ok);
        break;
    default:
        hour = field(text, 0, 1, ok);
        minute = field(text, 3, 4, ok);
        second = field(text, 6, 7, ok);
        break;
    }
    // Nothing is stored until every part has passed, and 24:00 is refused.
    if (!ok || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
        thousands < 0 || thousands > 999)
        return false;
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_thousands = thousands;
    recomputeSeconds();
    return true;
}

// Compares from hours down to thousands, first difference decides. The overflow is ignored, so
// times a whole number of days apart can be equal.
int CZephTime::compare(const CZephTime& other) const
{
    const int mine[4] = {m_hour, m_minute, m_second, m_thousands};
    const int theirs[4] = {other.m_hour, other.m_minute, other.m_second, other.m_thousands};
    for (int i = 0; i < 4; ++i)
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    return 0;
}

// The thousands of the left operand are kept as they are. 23:59:50 plus 20 seconds is 86410, which
// gives 00:00:10 with an overflow of 1.
CZephTime CZephTime::plusSeconds(long seconds) const
{
    CZephTime result(*this);
    result.splitSeconds(static_cast<long long>(result.m_seconds) + seconds);
    result.recomputeSeconds();
    return result;
}

std::ostream& operator<<(std::ostream& os, CZephTime time)
{
    return os << static_cast<char*>(time);
}

std::istream& operator>>(std::istream& is, CZephTime& time)
{
    char word[20] = {};
    is >> std::setw(sizeof word) >> word;
    if (is)
        time = static_cast<const char*>(word);
    return is;
}

// ---- CZephDateTime ----------------------------------------------------------------------------

CZephDateTime::CZephDateTime() = default;

// Splits the count in the local time zone. Both members already hold the current moment, which
// stays, flagged as not valid, if the conversion fails.
CZephDateTime::CZephDateTime(int64_t secondsSince1970)
{
    const std::time_t t = static_cast<std::time_t>(secondsSince1970);
    struct tm local {};
    if (!localtime_r(&t, &local))
        return;
    m_date.Set(local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    m_time.Set(local.tm_hour, local.tm_min, local.tm_sec, 0);
    m_valid = 1;
}

CZephDateTime::CZephDateTime(const struct tm* brokenDown)
{
    if (!brokenDown)
        return;
    // tm counts months from 0 and years from 1900. The values are not range-checked, so m_valid
    // says that a moment was given, not that the date passes CZephDate::IsValid().
    m_date.Set(brokenDown->tm_mday, brokenDown->tm_mon + 1, brokenDown->tm_year + 1900);
    m_time.Set(brokenDown->tm_hour, brokenDown->tm_min, brokenDown->tm_sec, 0);
    m_valid = 1;
}

// The date part is today, set by the default constructor of CZephDate.
CZephDateTime::CZephDateTime(const CZephTime& time) : m_time(time), m_valid(1) {}

CZephDateTime::CZephDateTime(const CZephDate& date) : m_date(date), m_time(0, 0, 0, 0), m_valid(1) {}

// A source that is not valid is not copied: the new object then holds the current moment and is
// not valid either. Assignment, in contrast, copies the members in any case.
CZephDateTime::CZephDateTime(const CZephDateTime& other)
{
    if (other.m_valid) {
        m_date = other.m_date;
        m_time = other.m_time;
        m_valid = 1;
    }
}

void CZephDateTime::Now()
{
    m_date.Now();
    m_time.Now();
    m_valid = 1;
}

// Adds day numbers and seconds separately, then moves the time's overflow into the date: 22:00
// plus 03:00 gives 01:00 and one day more. If either side is not valid, neither is the result.
CZephDateTime CZephDateTime::operator+(const CZephDateTime& other) const
{
    if (!m_valid || !other.m_valid)
        return CZephDateTime();
    CZephDateTime result;
    result.m_time = m_time + other.m_time;
    const int overflow = (m_time + other.m_time).Overflow();
    result.m_date = (m_date + other.m_date) + overflow;
    result.m_valid = 1;
    return result;
}

// The time decides only between equal dates, and m_valid is not consulted.
bool CZephDateTime::operator<(const CZephDateTime& other) const
{
    if (m_date != other.m_date)
        return m_date < other.m_date;
    return m_time < other.m_time;
}
