#pragma once
// Calendar dates, times of day and the two together.
//
// Date arithmetic runs on a day number (1 January of year 1 is day 1, the Gregorian leap rule
// extended backwards); time arithmetic on a signed count of seconds split back into hours, minutes,
// seconds and whole days (the overflow). Texts are fixed-width layouts chosen by a format number.
//
// A date is valid for years 1 to 9999, months 1 to 12 and days of the month; the derived fields
// (weekday, week, day in year) of a date that is not valid are 0, and its day number is 0. Texts
// are checked while they are read: a text that gives no valid date or time leaves the object as
// it was (Parse() says false).

#include <cstdint>
#include <ctime>
#include <iosfwd>

class CZephDate {
public:
    CZephDate();
    CZephDate(int day, int month, int year);
    CZephDate(const char* text, int format, char separator);

    void Now();
    void Set(int day, int month, int year);
    void Split(int* day, int* month, int* year) const;
    void Add(int days, int months, int years);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    int Weekday() const { return m_weekday; }
    int WeekInYear() const { return m_week; }
    int DayInYear() const { return m_dayInYear; }
    bool IsValid() const;

    int GetFormat() const { return m_format; }
    int SetFormat(int format);
    char GetSeparator() const { return m_separator; }
    char SetSeparator(char separator);

    int DaysInMonth() const;

    operator int() const { return DayNumber(); }
    operator long() const { return DayNumber(); }
    // The date as text in its format, in a buffer shared by all dates of the thread; valid until
    // the next conversion of a date.
    operator char*() const;

    CZephDate& operator=(const char* text);
    // Reads the date from text in the date's format; false (and the date unchanged) when the text
    // gives no valid date.
    bool Parse(const char* text);

    bool operator<(const CZephDate& other) const { return compare(other) < 0; }
    bool operator>(const CZephDate& other) const { return compare(other) > 0; }
    bool operator<=(const CZephDate& other) const { return compare(other) <= 0; }
    bool operator>=(const CZephDate& other) const { return compare(other) >= 0; }
    bool operator==(const CZephDate& other) const { return compare(other) == 0; }
    bool operator!=(const CZephDate& other) const { return compare(other) != 0; }

    CZephDate operator+(const CZephDate& other) const;
    CZephDate operator-(const CZephDate& other) const;
    CZephDate operator+(int days) const { return plusDays(days); }
    CZephDate operator+(long days) const { return plusDays(days); }
    CZephDate operator-(int days) const { return plusDays(-static_cast<long>(days)); }
    CZephDate operator-(long days) const { return plusDays(-days); }

    // 1 January of year 1 is 1; 0 for a date that is not valid.
    int DayNumber() const;
    static bool IsLeapYear(int year);

private:
    int compare(const CZephDate& other) const;
    CZephDate plusDays(long days) const;
    void setFromDayNumber(long long n);
    void recompute();

    int m_year = 1;
    int m_month = 1;
    int m_day = 1;
    int m_weekday = 0;
    int m_week = 0;
    int m_dayInYear = 0;
    int m_format = 0;
    char m_separator = '.';
};

std::ostream& operator<<(std::ostream& os, CZephDate date);
std::istream& operator>>(std::istream& is, CZephDate& date);

class CZephTime {
public:
    CZephTime();
    CZephTime(int hour, int minute, int second, int thousands);
    explicit CZephTime(long seconds);
    CZephTime(const char* text, int format);
    CZephTime(const CZephTime& other);
    CZephTime& operator=(const CZephTime& other);

    void Now();
    void Set(int hour, int minute, int second, int thousands);
    void Split(int* hour, int* minute, int* second, int* thousands) const;
    void Add(int hours, int minutes, int seconds, int thousands);

    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }
    int Second() const { return m_second; }
    int Thousands() const { return m_thousands; }
    int Overflow() const { return m_overflow; }

    int GetFormat() const { return m_format; }
    int SetFormat(int format);
    char GetSeparator() const { return m_separator; }
    char SetSeparator(char separator);

    operator int() const { return static_cast<int>(m_seconds); }
    operator long() const { return m_seconds; }
    // The time as text in its format, in a buffer shared by all times of the thread.
    operator char*() const;

    CZephTime& operator=(const char* text);
    // Reads the time from text in the time's format; false (and the time unchanged) when the text
    // gives no valid time of day.
    bool Parse(const char* text);

    bool operator<(const CZephTime& other) const { return compare(other) < 0; }
    bool operator>(const CZephTime& other) const { return compare(other) > 0; }
    bool operator<=(const CZephTime& other) const { return compare(other) <= 0; }
    bool operator>=(const CZephTime& other) const { return compare(other) >= 0; }
    bool operator==(const CZephTime& other) const { return compare(other) == 0; }
    bool operator!=(const CZephTime& other) const { return compare(other) != 0; }

    CZephTime operator+(const CZephTime& other) const { return plusSeconds(other.m_seconds); }
    CZephTime operator-(const CZephTime& other) const { return plusSeconds(-other.m_seconds); }
    CZephTime operator+(int seconds) const { return plusSeconds(seconds); }
    CZephTime operator-(int seconds) const { return plusSeconds(-static_cast<long>(seconds)); }

private:
    int compare(const CZephTime& other) const;
    CZephTime plusSeconds(long seconds) const;
    void splitSeconds(long long seconds);
    void recomputeSeconds() { m_seconds = m_hour * 3600L + m_minute * 60L + m_second; }

    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_thousands = 0;
    int m_overflow = 0;
    int m_format = 1;
    long m_seconds = 0;
    char m_separator = ':';
};

std::ostream& operator<<(std::ostream& os, CZephTime time);
std::istream& operator>>(std::istream& is, CZephTime& time);

class CZephDateTime {
public:
    CZephDateTime();
    explicit CZephDateTime(int64_t secondsSince1970);
    explicit CZephDateTime(const struct tm* brokenDown);
    explicit CZephDateTime(const CZephTime& time);
    explicit CZephDateTime(const CZephDate& date);
    CZephDateTime(const CZephDateTime& other);
    CZephDateTime& operator=(const CZephDateTime& other) = default;

    int Day() const { return m_date.Day(); }
    int Month() const { return m_date.Month(); }
    int Year() const { return m_date.Year(); }
    int Weekday() const { return m_date.Weekday(); }
    int Hour() const { return m_time.Hour(); }
    int Minute() const { return m_time.Minute(); }
    int IsValid() const { return m_valid; }
    const CZephDate& Date() const { return m_date; }
    const CZephTime& Time() const { return m_time; }
    void Now();

    CZephDateTime operator+(const CZephDateTime& other) const;
    // These perform no arithmetic: each gives a date-time that is not valid (today, now).
    CZephDateTime operator+(const CZephDate&) const { return CZephDateTime(); }
    CZephDateTime operator+(const CZephTime&) const { return CZephDateTime(); }
    CZephDateTime operator-(const CZephDate&) const { return CZephDateTime(); }
    CZephDateTime operator-(const CZephTime&) const { return CZephDateTime(); }
    CZephDateTime operator-(const CZephDateTime&) const { return CZephDateTime(); }

    bool operator<(const CZephDateTime& other) const;
    bool operator>(const CZephDateTime& other) const { return other < *this; }
    bool operator<=(const CZephDateTime& other) const { return *this == other || *this < other; }
    bool operator>=(const CZephDateTime& other) const { return *this == other || *this > other; }
    bool operator==(const CZephDateTime& other) const
    {
        return m_date == other.m_date && m_time == other.m_time;
    }
    bool operator!=(const CZephDateTime& other) const { return !(*this == other); }

private:
    CZephDate m_date;
    CZephTime m_time;
    int m_valid = 0;
};
