// The lexical forms of the XML Schema datatypes: each type's parser takes every form the type admits
// (a sign, leading and trailing zeros, a point without digits on one side, a time zone, a fraction
// of a second, blanks around the value) to the value of the canonical form, and refuses the texts
// that are none. The texts given as UTF-8 bytes read as the same texts given as QString.
#include "xml/XsdLexical.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

namespace {

// An integer as the tests name it: nothing, or its value as a text (beyond 64 bits too).
std::string integerText(const std::optional<xsd::Integer>& n, const QString& text)
{
    // Gives the same word the case tables use for a refused text, so one string comparison covers
    // both acceptance and value.
    if (!n)
        return "none";
    // The value is spelled from the text and not from n, so that a number of 30 digits can still
    // be compared digit by digit. This also checks canonicalInteger against parseInteger on the
    // same input.
    const std::optional<QString> canonical = xsd::canonicalInteger(text);
    // The question mark matches no expected value, so a text that parseInteger takes but
    // canonicalInteger refuses fails the comparison.
    return canonical ? canonical->toStdString() : std::string("?");
}

} // namespace

TEST(XsdLexical, IntegersByTheirValue)
{
    // The digits field counts the significant digits only, without sign and leading zeros:
    // "00000000009999999999" has 10, and "-0" and "+000" have 0. The count alone does not settle
    // int32: 2147483647 and 2147483648 both have 10 digits, but only the first fits.
    const struct {
        const char* text;
        const char* value; // the canonical form, "none" for a text that is no integer
        int digits;
        bool int32;
    } cases[] = {
        {"1", "1", 1, true},
        {" 1 ", "1", 1, true},
        {"\n    1\t", "1", 1, true},
        {"01", "1", 1, true},
        {"+1", "1", 1, true},
        {"+0001", "1", 1, true},
        {"-01", "-1", 1, true},
        {"0", "0", 0, true},
        {"-0", "0", 0, true},
        {"+000", "0", 0, true},
        {"2147483647", "2147483647", 10, true},
        {"-2147483648", "-2147483648", 10, true},
        {"2147483648", "2147483648", 10, false},
        {"9999999999", "9999999999", 10, false},
        {"00000000009999999999", "9999999999", 10, false},
        {"123456789012345678901234567890", "123456789012345678901234567890", 30, false},
        {"", "none", 0, false},
        {" ", "none", 0, false},
        {"+", "none", 0, false},
        {"-", "none", 0, false},
        {"+-1", "none", 0, false},
        {"1 2", "none", 0, false},
        {"1.0", "none", 0, false},
        {"1e3", "none", 0, false},
        {"0x10", "none", 0, false},
        {"١٢", "none", 0, false}, // digits of another script are no XML digits
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const std::optional<xsd::Integer> n = xsd::parseInteger(QStringView(text));
        EXPECT_EQ(integerText(n, text), c.value);
        const QByteArray utf8 = text.toUtf8();
        const std::optional<xsd::Integer> bytes = xsd::parseInteger(QByteArrayView(utf8));
        // Fatal on purpose, because bytes is dereferenced below once n is known to hold a value. A
        // failure here leaves the whole test, so later rows are not run.
        ASSERT_EQ(bytes.has_value(), n.has_value());
        // A refused text has no fields to compare, so the digits and int32 given in the "none"
        // rows are not checked.
        if (!n)
            continue;
        EXPECT_EQ(n->digits, c.digits);
        EXPECT_EQ(bytes->digits, n->digits);
        EXPECT_EQ(bytes->negative, n->negative);
        // The table holds no expected magnitude; the two overloads are only compared with each
        // other, which also covers numbers beyond 64 bits.
        EXPECT_EQ(bytes->magnitude, n->magnitude);
        EXPECT_EQ(n->toInt32().has_value(), c.int32);
        if (n->toInt32()) {
            // The converted number printed again must be the canonical form, so "-01" has to come
            // back as "-1" and "-0" as "0".
            EXPECT_EQ(QString::number(*n->toInt32()).toStdString(), c.value);
        }
    }
    // An empty optional is unequal to any number, so a refused conversion fails here as well as a
    // wrong one.
    EXPECT_EQ(xsd::parseInteger(u"9223372036854775807")->toInt64(), std::numeric_limits<int64_t>::max());
    // The lowest value has a magnitude one above the highest positive one, so the range check must
    // take the sign into account.
    EXPECT_EQ(xsd::parseInteger(u"-9223372036854775808")->toInt64(), std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(xsd::parseInteger(u"9223372036854775808")->toInt64());
    // Twenty nines exceed even the unsigned 64-bit range, so a conversion that let the magnitude
    // wrap around would show here.
    EXPECT_FALSE(xsd::parseInteger(u"99999999999999999999")->toInt64());
    EXPECT_TRUE(xsd::sameInteger(u" 1 ", u"01"));
    EXPECT_TRUE(xsd::sameInteger(u"+1", u"1"));
    EXPECT_TRUE(xsd::sameInteger(u"-0", u"0"));
    EXPECT_FALSE(xsd::sameInteger(u"1", u"-1"));
    // Equality is that of two values, not of two texts: identical texts that are no integers still
    // do not match.
    EXPECT_FALSE(xsd::sameInteger(u"a", u"a")); // no integers
}

TEST(XsdLexical, DecimalsByTheirValue)
{
    // The expected numbers (12, 0.5, 1.25) are exact in binary, so plain equality is enough. The
    // row "-0" does not test the sign of zero, since -0.0 and 0.0 compare equal.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12", 12.0},          {"+12", 12.0},         {"012", 12.0},      {"12.", 12.0},
        {"12.000", 12.0},      {".5", 0.5},           {"+.5", 0.5},       {"-.5", -0.5},
        {"0.50", 0.5},         {"\n 1.25\t", 1.25},   {"-0", -0.0},       {"1e3", std::nullopt},
        {"1,5", std::nullopt}, {".", std::nullopt},   {"", std::nullopt}, {"1.2.3", std::nullopt},
        {"- 1", std::nullopt}, {"INF", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(xsd::parseDecimal(QStringView(t)), expected);
        const QByteArray utf8 = t.toUtf8();
        EXPECT_EQ(xsd::parseDecimal(QByteArrayView(utf8)), expected);
    }
}

TEST(XsdLexical, DatesAsWritten)
{
    // The zone is in signed minutes: "-05:30" gives -(5 * 60 + 30) = -330. "+14:00" gives 840 and
    // is the largest offset accepted here, as "+14:30" is refused. An absent zone is nullopt and
    // differs from the 0 of "Z".
    const struct {
        const char* text;
        const char* date; // yyyy-MM-dd of the date as written, "none" for no date, "beyond" for a
                          // date of a year no QDate of the columns holds
        std::optional<int> zone;
    } cases[] = {
        {"2013-08-31", "2013-08-31", std::nullopt},
        {"2013-08-31Z", "2013-08-31", 0},
        {"2013-08-31+02:00", "2013-08-31", 120},
        {"2013-08-31-05:30", "2013-08-31", -330},
        {"2013-08-31+14:00", "2013-08-31", 840},
        {" 2013-08-31\n", "2013-08-31", std::nullopt},
        {"2024-02-29", "2024-02-29", std::nullopt},
        {"2000-02-29", "2000-02-29", std::nullopt},
        {"12013-08-31", "beyond", std::nullopt},
        {"-0044-03-15", "beyond", std::nullopt},
        {"2023-02-29", "none", std::nullopt},
        {"1900-02-29", "none", std::nullopt},
        {"2013-13-01", "none", std::nullopt},
        {"2013-04-31", "none", std::nullopt},
        {"0000-01-01", "none", std::nullopt},
        {"02013-01-01", "none", std::nullopt},
        {"13-08-31", "none", std::nullopt},
        {"2013-8-31", "none", std::nullopt},
        {"2013-08-31+14:30", "none", std::nullopt},
        {"2013-08-31+15:00", "none", std::nullopt},
        {"2013-08-31+02", "none", std::nullopt},
        {"2013-08-31z", "none", std::nullopt},
        {"2013-08-31T00:00:00", "none", std::nullopt},
        {"31.08.2013", "none", std::nullopt},
        {"", "none", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<xsd::Date> d = xsd::parseDate(QString::fromUtf8(c.text));
        // Wrapped in a std::string because == on two const char pointers would compare addresses.
        if (std::string(c.date) == "none") {
            EXPECT_FALSE(d);
            continue;
        }
        ASSERT_TRUE(d);
        EXPECT_EQ(d->zone, c.zone);
        // Parsing and conversion are separate steps: "12013-08-31" must parse, yet give no QDate,
        // which is what "beyond" stands for.
        const std::optional<QDate> day = d->calendarDate();
        EXPECT_EQ(day ? day->toString(Qt::ISODate).toStdString() : std::string("beyond"), c.date);
    }
}

TEST(XsdLexical, TimesByTheirClockTime)
{
    // The clock is the time as written, not shifted by its zone: "23:30:00-05:00" stays 23:30:00
    // with zone -300. The fraction flag tells whether the fraction is other than zero, so ".000"
    // gives false. Hour 24 is taken only with everything after it zero, and reads as 00:00:00.
    const struct {
        const char* text;
        const char* clock; // HH:mm:ss, "none" for no time
        bool fraction;
        std::optional<int> zone;
    } cases[] = {
        {"13:00:00", "13:00:00", false, std::nullopt},
        {"13:00:00Z", "13:00:00", false, 0},
        {"13:00:00+01:00", "13:00:00", false, 60},
        {"23:30:00-05:00", "23:30:00", false, -300},
        {"13:00:00.5", "13:00:00", true, std::nullopt},
        {"13:00:59.999", "13:00:59", true, std::nullopt},
        {"13:00:00.000", "13:00:00", false, std::nullopt},
        {"13:00:00.25+01:00", "13:00:00", true, 60},
        {"\n  13:00:00 ", "13:00:00", false, std::nullopt},
        {"00:00:00", "00:00:00", false, std::nullopt},
        {"24:00:00", "00:00:00", false, std::nullopt},
        {"24:00:00.000Z", "00:00:00", false, 0},
        {"24:00:01", "none", false, std::nullopt},
        {"24:00:00.5", "none", false, std::nullopt},
        {"25:00:00", "none", false, std::nullopt},
        {"13:60:00", "none", false, std::nullopt},
        {"13:00:60", "none", false, std::nullopt},
        {"13:00", "none", false, std::nullopt},
        {"1:00:00", "none", false, std::nullopt},
        {"13:00:00.", "none", false, std::nullopt},
        {"13:00:00,5", "none", false, std::nullopt},
        {"13:00:00 Z", "none", false, std::nullopt},
        {"", "none", false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<xsd::Time> t = xsd::parseTime(QString::fromUtf8(c.text));
        if (std::string(c.clock) == "none") {
            EXPECT_FALSE(t);
            continue;
        }
        ASSERT_TRUE(t);
        // The seconds are cut and not rounded: "13:00:59.999" must show 13:00:59, with only the
        // fraction flag telling of the rest.
        EXPECT_EQ(t->clockTime().toString(QStringLiteral("HH:mm:ss")).toStdString(), c.clock);
        EXPECT_EQ(t->fraction, c.fraction);
        EXPECT_EQ(t->zone, c.zone);
    }
}

TEST(XsdLexical, YearMonthsBooleansAndTokens)
{
    // The zone is accepted but not compared; only the year and the month are checked.
    for (const char* text : {"2013-02", " 2013-02\n", "2013-02Z", "2013-02+01:00"}) {
        SCOPED_TRACE(text);
        const std::optional<xsd::YearMonth> ym = xsd::parseYearMonth(QString::fromUtf8(text));
        ASSERT_TRUE(ym);
        EXPECT_EQ(ym->year, 2013);
        EXPECT_EQ(ym->month, 2);
    }
    for (const char* text : {"2013-2", "2013-13", "13-02", "2013-02-01", ""})
        EXPECT_FALSE(xsd::parseYearMonth(QString::fromUtf8(text))) << text;

    // An expected false and an expected nullopt are different results: "0" is read as false, while
    // "yes" is no boolean at all.
    const std::pair<const char*, std::optional<bool>> booleans[] = {
        {"true", true},         {" true\n", true},    {"1", true},           {"false", false},  {"0", false},
        {"TRUE", std::nullopt}, {"01", std::nullopt}, {"yes", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : booleans)
        EXPECT_EQ(xsd::parseBoolean(QString::fromUtf8(text)), expected) << text;

    // Only space, tab, carriage return and line feed count as blanks. The no-break space in the
    // last row stays, and so does the single plain space after it.
    const std::pair<const char*, const char*> tokens[] = {
        {"a b", "a b"},    {" a b ", "a b"},           {"a\nb", "a b"},
        {"a\t\tb", "a b"}, {"\r\n  a  \n b\t", "a b"}, {"", ""},
        {" \n\t ", ""},    {"a\u00a0 b", "a\u00a0 b"},
    };
    for (const auto& [text, collapsed] : tokens) {
        SCOPED_TRACE(text);
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(xsd::collapse(t).toStdString(), collapsed);
        // The expected answer is derived from the table: a text is collapsed exactly when it
        // equals its own collapsed form, so "" is and "a\nb" is not.
        EXPECT_EQ(xsd::isCollapsed(QStringView(t)), t == QString::fromUtf8(collapsed));
        const QByteArray utf8 = t.toUtf8();
        // In UTF-8 the no-break space takes two bytes, neither of which may be mistaken for a
        // blank.
        EXPECT_EQ(xsd::isCollapsed(QByteArrayView(utf8)), t == QString::fromUtf8(collapsed));
    }
    // a collapsed text is given back without a copy
    const QString shared = QStringLiteral("schon gefaltet");
    // Compares the addresses of the character data, not the contents: equal addresses mean that
    // both strings share one buffer. constData is used because it never detaches a shared QString.
    EXPECT_EQ(xsd::collapse(shared).constData(), shared.constData());
}
