#pragma once
// The lexical forms of the XML Schema datatypes (XML Schema Part 2) that exchange files use: a value
// read as its type defines it, not as one writer happens to write it. Every type but string has the
// whitespace facet "collapse": white space around the value is no part of it (the parsers below take
// any blanks QString::trimmed takes, a superset of XML's space, tab, line feed and carriage return),
// and the value of an xsd:token is its text with every run of XML white space made one space.
// An integer may carry a sign and leading zeros; a decimal a sign, leading and trailing zeros and
// a point without digits on one side; a date, a time and a year-month a time zone ("Z", "+01:00");
// a time a fraction of a second.
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <cstdint>
#include <optional>

namespace xsd {

// XML white space: space, tab, line feed, carriage return.
constexpr bool isXmlSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The value of a text of an xsd:token (whitespace facet "collapse"): tabs, line feeds and carriage
// returns become spaces, runs of spaces one space, and the spaces at both ends go. A text that is its
// own collapsed form is given back as it is (shared, without a copy).
QString collapse(const QString& text);
// Whether a text is its own collapsed form.
bool isCollapsed(QStringView text);
bool isCollapsed(QByteArrayView utf8);

// An xsd:integer: an optional sign ("+" or "-") and at least one digit, blanks around it.
struct Integer {
    bool negative = false;  // never for zero
    int digits = 0;         // the significant digits (leading zeros not counted; 0 for zero)
    uint64_t magnitude = 0; // the absolute value, when it has at most 19 digits

    bool fitsInt64() const;
    std::optional<int64_t> toInt64() const;
    std::optional<int32_t> toInt32() const;
    // Whether the value has at most n significant digits (the facet totalDigits).
    bool withinDigits(int n) const { return digits <= n; }
};
std::optional<Integer> parseInteger(QStringView text);
std::optional<Integer> parseInteger(QByteArrayView utf8);
// The canonical form of an xsd:integer of any length: "-" for a negative value, then its digits
// without leading zeros ("0" for zero): " +007 " gives "7". Nothing for a text that is none.
std::optional<QString> canonicalInteger(QStringView text);
// Whether two texts are xsd:integers of the same value (" 1 ", "01" and "+1" are one value).
bool sameInteger(QStringView a, QStringView b);

// An xsd:decimal: an optional sign, digits with at most one point (".5", "5." and "5" are decimals),
// blanks around it; no exponent. Read in the C locale, rounded to the nearest double.
std::optional<double> parseDecimal(QStringView text);
std::optional<double> parseDecimal(QByteArrayView utf8);

// A time zone: "Z" or a sign, two-digit hours up to 14 and minutes up to 59 ("+14:00" at most).
// Its offset in minutes east of UTC.
using Zone = std::optional<int>;

// An xsd:date: year (at least four digits, a sign "-" allowed, no year 0000), month and day of a
// real date ("2024-02-29"; "2023-02-29" is none), an optional zone.
struct Date {
    int64_t year = 0;
    int month = 0;
    int day = 0;
    Zone zone;
    // The date as written (its zone does not move it); nothing beyond the years 1 to 9999.
    std::optional<QDate> calendarDate() const;
};
std::optional<Date> parseDate(QStringView text);

// An xsd:time: hh:mm:ss with an optional fraction of a second (".5") and an optional zone;
// "24:00:00" (without a fraction other than zeros) is the midnight that ends a day.
struct Time {
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool fraction = false; // a fraction other than zeros was written
    Zone zone;
    // The clock time as written, to the second: the zone does not move it and a fraction is
    // dropped (13:00:00.9 is 13:00:00); 24:00:00 is 00:00:00.
    QTime clockTime() const;
};
std::optional<Time> parseTime(QStringView text);

// An xsd:gYearMonth: year and month ("2013-02"), an optional zone.
struct YearMonth {
    int64_t year = 0;
    int month = 0;
    Zone zone;
};
std::optional<YearMonth> parseYearMonth(QStringView text);

// An xsd:boolean: "true", "false", "1" or "0", blanks around it.
std::optional<bool> parseBoolean(QStringView text);

} // namespace xsd
