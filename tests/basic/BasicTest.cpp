// Value semantics: conversions, rounding, texts, dates, Format, Like and colours as VB has them
// under German regional settings.
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

using namespace basic;

namespace {

// The number of the ComError that f throws, 0 when it throws none.
int errorOf(const std::function<void()>& f)
{
    // Only com::ComError is caught, so any other exception leaves errorOf and fails the running
    // test instead of passing as a VB error. Since 0 means "nothing thrown", an expected number of
    // 0 in the tables below reads as success.
    try {
        f();
    } catch (const com::ComError& e) {
        return e.number();
    }
    return 0;
}

// The time defaults to midnight, so dt(2024, 3, 5) is also the value expected where a conversion
// starts from a date without a time. Tests that need milliseconds call wallClock themselves, as dt
// stops at seconds.
QDateTime dt(int y, int m, int d, int h = 0, int n = 0, int s = 0)
{
    return wallClock(QDate(y, m, d), QTime(h, n, s));
}

// Text for failure messages. The type name is needed because the tables mix types: the number 7
// and the text "7" would otherwise look the same. Null is handled first, as it has no text to
// show.
QString show(const QVariant& v)
{
    return IsNull(v) ? QStringLiteral("Null") : v.toString() + QStringLiteral(" (") + v.typeName() + ")";
}

} // namespace

// ---- Null ------------------------------------------------------------------------------------

TEST(BasicNull, NullEmptyTextAndNz)
{
    EXPECT_TRUE(IsNull(Null()));
    EXPECT_TRUE(IsNull(QVariant()));
    EXPECT_TRUE(IsNull(QVariant(QMetaType::fromType<int>()))); // a typed variant without a value
    EXPECT_TRUE(IsNull(QVariant::fromValue(nullptr)));
    // Null depends on the variant having no value, not on the text being empty. Both a null
    // QString and an empty one are texts, and 0 is a number, so none of these three is Null.
    EXPECT_FALSE(IsNull(QVariant(QString())));
    EXPECT_FALSE(IsNull(QVariant(QStringLiteral(""))));
    EXPECT_FALSE(IsNull(QVariant(0)));
    // Without a second argument Nz replaces Null by the number 0, not by an empty text. A value
    // that is not Null passes through, and the replacement is then ignored.
    EXPECT_EQ(Nz(Null()), QVariant(0));
    EXPECT_EQ(Nz(Null(), QStringLiteral("x")), QVariant(QStringLiteral("x")));
    EXPECT_EQ(Nz(QVariant(5), QStringLiteral("x")), QVariant(5));
}

// ---- CLng, CInt, CDbl, CBool -----------------------------------------------------------------

struct IntCase {
    // A QVariant, so that one table can feed numbers, texts, dates, Booleans and Null through the
    // same conversion.
    QVariant in;
    int64_t expected; // the value, when error is 0
    // The VB error number: 6 is overflow, 13 type mismatch, 94 invalid use of Null, and 0 means
    // that the conversion must succeed.
    int error;
};

TEST(BasicConversions, CLngRoundsHalfToEvenAndRaisesAsVb)
{
    // The limits show rounding before the range check. 2147483647.4 rounds down and fits;
    // 2147483647.5 is a half whose even neighbour is 2147483648, so it overflows; -2147483648.5
    // goes to the even -2147483648 and fits. 1 January 1900 gives 2 because day 0 is 30 December
    // 1899. A typed variant without a value must raise 94 and not count as 0.
    const IntCase cases[] = {
        {2.5, 2, 0},
        {3.5, 4, 0},
        {-2.5, -2, 0},
        {-3.5, -4, 0},
        {2.4999999, 2, 0},
        {2.5000001, 3, 0},
        {QStringLiteral("12,5"), 12, 0},
        {QStringLiteral("13,5"), 14, 0},
        {QStringLiteral(" 7 "), 7, 0},
        {QStringLiteral("1.234"), 1234, 0}, // '.' followed by three digits groups
        {QStringLiteral("1.234,5"), 1234, 0},
        {QStringLiteral("12.5"), 12, 0}, // '.' that cannot group is the decimal point
        {QStringLiteral("-1E3"), -1000, 0},
        {QStringLiteral("&H1F"), 31, 0},
        {QStringLiteral("&HFFFF"), -1, 0}, // four hex digits are an Integer, as in VB
        {true, -1, 0},
        {false, 0, 0},
        {QVariant(qlonglong(42)), 42, 0},
        {QVariant(-7), -7, 0},
        {QVariant(std::numeric_limits<int>::min()), std::numeric_limits<int>::min(), 0},
        {QVariant(qlonglong(2147483647)), 2147483647, 0},
        {QVariant(qlonglong(2147483648LL)), 0, 6},
        {QVariant(qlonglong(-2147483649LL)), 0, 6},
        {QVariant(QMetaType::fromType<qlonglong>()), 0, 94},
        {QVariant(QMetaType::fromType<double>()), 0, 94},
        {QVariant(QDate(1900, 1, 1)), 2, 0},
        {2147483647.4, 2147483647, 0},
        {-2147483648.5, -2147483648LL, 0},
        {2147483647.5, 0, 6},
        {-2147483649.0, 0, 6},
        {1e300, 0, 6},
        {Null(), 0, 94},
        {QVariant(QMetaType::fromType<int>()), 0, 94},
        {QStringLiteral("abc"), 0, 13},
        {QStringLiteral(""), 0, 13},
        {QStringLiteral("12abc"), 0, 13},
        {QStringLiteral("1,2,3"), 0, 13},
        {QVariant(QStringList{QStringLiteral("1")}), 0, 13},
    };
    for (const IntCase& c : cases) {
        // When CLng throws, the assignment in the lambda does not happen and got keeps its 0. The
        // value is therefore compared only in rows that expect success.
        int32_t got = 0;
        const int err = errorOf([&] { got = CLng(c.in); });
        EXPECT_EQ(err, c.error) << show(c.in).toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << show(c.in).toStdString();
        }
    }
}

TEST(BasicConversions, CIntHasTheSixteenBitRange)
{
    // The same half-to-even rule meets a narrower range: 32766.5 goes to the even 32766, 32767.5
    // goes to 32768 and overflows, and -32768.5 goes to -32768, which still fits. The integer
    // variants 32768 and -32769 check that whole numbers are held to the range too, not just
    // doubles.
    const IntCase cases[] = {
        {32767.4, 32767, 0},   {32766.5, 32766, 0},
        {-32768.5, -32768, 0}, {32767.5, 0, 6},
        {-32769.0, 0, 6},      {QStringLiteral("1E3"), 1000, 0},
        {Null(), 0, 94},       {QStringLiteral("zwölf"), 0, 13},
        {QVariant(32767), 32767, 0}, {QVariant(-32768), -32768, 0},
        {QVariant(32768), 0, 6},     {QVariant(qlonglong(-32769)), 0, 6},
    };
    for (const IntCase& c : cases) {
        int16_t got = 0;
        const int err = errorOf([&] { got = CInt(c.in); });
        EXPECT_EQ(err, c.error) << show(c.in).toStdString();
        if (c.error == 0) {
            EXPECT_EQ(got, c.expected) << show(c.in).toStdString();
        }
    }
}

// The conversions of numbers read from files: the values CLng and CInt give, and none where they
// raise "Überlauf" (also for the doubles no int can hold: infinities, NaN, 1e300).
TEST(BasicConversions, ToLongAndToIntegerGiveNoValueOutOfRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double in;
        // No value here means that the rounded number does not fit. That keeps "out of range"
        // apart from a genuine 0 without an exception.
        std::optional<int32_t> asLong;
        std::optional<int16_t> asInteger;
    };
    // Each double has its own answer for the two widths: 32767.5 rounds to 32768, which is a Long
    // but no Integer. NaN must be refused explicitly or by the form of the range test, since each
    // ordered comparison with NaN is false.
    const Case cases[] = {
        {2.5, 2, 2},
        {-3.5, -4, -4},
        {32767.4, 32767, 32767},
        {32767.5, 32768, std::nullopt},
        {-32769.0, -32769, std::nullopt},
        {2147483647.4, 2147483647, std::nullopt},
        {-2147483648.5, INT32_MIN, std::nullopt},
        {2147483647.5, std::nullopt, std::nullopt},
        {99999999999.0, std::nullopt, std::nullopt},
        {-1e300, std::nullopt, std::nullopt},
        {inf, std::nullopt, std::nullopt},
        {-inf, std::nullopt, std::nullopt},
        {nan, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        // Comparing the optionals checks both whether there is a value and which one it is.
        EXPECT_EQ(ToLong(c.in), c.asLong) << c.in;
        EXPECT_EQ(ToInteger(c.in), c.asInteger) << c.in;
        // Ties the two families together: where ToLong gives no value, CLng must raise exactly 6,
        // also for NaN and the infinities, and where ToLong gives one, CLng must not raise.
        const int longError = errorOf([&] { CLng(c.in); });
        EXPECT_EQ(longError, c.asLong ? 0 : 6) << c.in;
    }
}

TEST(BasicConversions, CDblAndCBool)
{
    EXPECT_EQ(CDbl(QStringLiteral("1,5E3")), 1500.0);
    EXPECT_EQ(CDbl(QStringLiteral("-1.234,56")), -1234.56);
    EXPECT_EQ(CDbl(QStringLiteral("+0,5")), 0.5);
    // A date converts to its day number plus the fraction of the day: 5 March 2024 is day 45356
    // and 18:00 is three quarters of a day, which gives 45356.75.
    EXPECT_EQ(CDbl(QVariant(dt(2024, 3, 5, 18))), 45356.75);
    // The text is a well-formed number that is too large for a double, so the error is overflow
    // (6) and not type mismatch (13).
    EXPECT_EQ(errorOf([] { CDbl(QStringLiteral("1E400")); }), 6);
    EXPECT_EQ(errorOf([] { CDbl(Null()); }), 94);
    EXPECT_EQ(CDbl(QVariant(-7)), -7.0);
    // 2^40 is beyond the Long range, so a 64-bit integer must reach the double directly and not by
    // way of CLng. A double holds it exactly.
    EXPECT_EQ(CDbl(QVariant(qlonglong(1) << 40)), 1099511627776.0);
    EXPECT_EQ(CDbl(QVariant(0.1)), 0.1);
    EXPECT_EQ(errorOf([] { CDbl(QVariant(QMetaType::fromType<int>())); }), 94);
    EXPECT_EQ(errorOf([] { CDbl(QVariant(QMetaType::fromType<double>())); }), 94);
    // CBool knows the German and the English words; other text is read as a number, where anything
    // but 0 is True, so "2,5" is True and "0" is False. "ja" is neither and raises 13, although
    // Format writes "Ja" for the picture "Yes/No".
    EXPECT_TRUE(CBool(QStringLiteral("Wahr")));
    EXPECT_TRUE(CBool(QStringLiteral("true")));
    EXPECT_FALSE(CBool(QStringLiteral("falsch")));
    EXPECT_FALSE(CBool(QStringLiteral("0")));
    EXPECT_TRUE(CBool(QStringLiteral("2,5")));
    EXPECT_TRUE(CBool(-1));
    EXPECT_EQ(errorOf([] { CBool(QStringLiteral("ja")); }), 13);
    EXPECT_EQ(errorOf([] { CBool(Null()); }), 94);
}

TEST(BasicConversions, ErrorsCarryTheGermanDescription)
{
    // errorOf returns only the number, so the description needs its own try block. FAIL returns
    // from the test at once, which means that the second conversion is not tried when the first
    // one raises nothing.
    try {
        CLng(Null());
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), com::vberr::InvalidUseOfNull);
        EXPECT_EQ(e.description(), QStringLiteral("Unzulässige Verwendung von Null"));
    }
    try {
        CLng(QStringLiteral("abc"));
        FAIL() << "no error";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.description(), QStringLiteral("Typen unverträglich"));
    }
}

// ---- Round, Fix, Int -------------------------------------------------------------------------

TEST(BasicRounding, RoundHalfToEvenOnTheDecimalForm)
{
    struct Case {
        double x;
        int digits;
        double expected;
    };
    // Rounding works on the 15-digit decimal form and not on the binary value. That is why 12.675
    // - 10.0, whose last bits differ from those of 2.675, also gives 2.68. For 99.995 the
    // neighbours are 99.99 and 100.00, and the even one is 100.00. 1e16 + 2 has 17 digits: cutting
    // it to 15 would lose the 2, so such a value must come back unchanged.
    const Case cases[] = {
        {0.125, 2, 0.12},
        // The double 2.675 is 2.67499999999999982236...; its 15-digit form 2.67500000000000 is a
        // half, which goes to the even neighbour: 2.68 (as 1.005 gives 1.00 and 2.345 gives 2.34).
        {2.675, 2, 2.68},
        {1.005, 2, 1.0},
        {2.345, 2, 2.34},
        {0.375, 2, 0.38},
        {-0.125, 2, -0.12},
        {2.5, 0, 2.0},
        {3.5, 0, 4.0},
        {-2.5, 0, -2.0},
        {0.5, 0, 0.0},
        {1234.5678, 2, 1234.57},
        {0.1 + 0.2, 1, 0.3},
        {12.675 - 10.0, 2, 2.68}, // a computed difference rounds like the stored value
        {99.995, 2, 100.0},
        {1e16 + 2, 2, 1e16 + 2},
        {0.0, 3, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Round(c.x, c.digits), c.expected) << c.x << " " << c.digits;
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign bit is tested directly. A small negative
    // number must round to a plain zero, or a minus sign could show up in later output.
    EXPECT_FALSE(std::signbit(Round(-0.4)));
    EXPECT_EQ(errorOf([] { Round(1.5, -1); }), 5);
    // Fix cuts off the fraction towards zero, while Int goes down to the next lower whole number.
    // They differ only for negative numbers with a fraction: -2.5 gives -2 and -3.
    EXPECT_EQ(Fix(-2.5), -2.0);
    EXPECT_EQ(Int(-2.5), -3.0);
    EXPECT_EQ(Fix(2.7), 2.0);
    EXPECT_EQ(Int(2.7), 2.0);
}

// ---- CStr, Val, IsNumeric --------------------------------------------------------------------

TEST(BasicTexts, CStrUsesTheRegionalForm)
{
    struct Case {
        QVariant in;
        QString expected;
    };
    // Numbers are written with at most 15 significant digits, so 0.1 + 0.2 appears as 0,3.
    // 123456789012345 has 15 digits and stays plain, while 1e15 would need 16 and takes the
    // exponent form. A float needs its own shorter precision: 0.1f widened to a double is about
    // 0.10000000149. A date and time at midnight is written without the time.
    const Case cases[] = {
        {2.5, QStringLiteral("2,5")},
        {-0.5, QStringLiteral("-0,5")},
        {0.1 + 0.2, QStringLiteral("0,3")},
        {1e15, QStringLiteral("1E+15")},
        {123456789012345.0, QStringLiteral("123456789012345")},
        {0.0001, QStringLiteral("0,0001")},
        {1.5e-5, QStringLiteral("1,5E-05")},
        {0.0, QStringLiteral("0")},
        {QVariant(0.1f), QStringLiteral("0,1")},
        {42, QStringLiteral("42")},
        {QVariant(qlonglong(-7)), QStringLiteral("-7")},
        {true, QStringLiteral("Wahr")},
        {false, QStringLiteral("Falsch")},
        {QDate(2024, 3, 5), QStringLiteral("05.03.2024")},
        {dt(2024, 3, 5), QStringLiteral("05.03.2024")},
        {dt(2024, 3, 5, 13, 45, 10), QStringLiteral("05.03.2024 13:45:10")},
        {QTime(13, 45, 10), QStringLiteral("13:45:10")},
        {QStringLiteral("Text"), QStringLiteral("Text")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStr(c.in), c.expected) << show(c.in).toStdString();
    EXPECT_EQ(errorOf([] { CStr(Null()); }), 94);
}

TEST(BasicTexts, ValReadsTheNumberAtTheStart)
{
    struct Case {
        QString in;
        double expected;
    };
    // Val ignores the regional settings: the point is the decimal sign and a comma ends the
    // number, so "12,5abc" gives 12. Blanks are skipped even between digits, so "  1 2.5" gives
    // 12.5. "d" serves as an exponent sign like "e", and an exponent without digits is dropped, so
    // "1e" gives 1. "&O17" is octal, 8 + 7 = 15. Text without a number gives 0 and no error.
    const Case cases[] = {
        {QStringLiteral("12,5abc"), 12},
        {QStringLiteral("  1 2.5"), 12.5},
        {QStringLiteral("&H1F"), 31},
        {QStringLiteral("&h1f"), 31},
        {QStringLiteral("&O17"), 15},
        {QStringLiteral("&HFFFF"), -1},     // an Integer, as VB reads four hex digits
        {QStringLiteral("&HFFFF&"), 65535}, // the '&' suffix makes a Long
        {QStringLiteral("-3.5e2x"), -350},
        {QStringLiteral("1d2"), 100},
        {QStringLiteral("1e"), 1},
        {QStringLiteral(".5"), 0.5},
        {QStringLiteral("-.5"), -0.5},
        {QStringLiteral("+4"), 4},
        {QStringLiteral("1.2.3"), 1.2},
        {QStringLiteral("\t5\n"), 5},
        {QStringLiteral("abc"), 0},
        {QStringLiteral(""), 0},
        {QStringLiteral("-"), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Val(c.in), c.expected) << c.in.toStdString();
    // Overflow is the case where Val does raise: a number is there, but no double can hold it.
    EXPECT_EQ(errorOf([] { Val(QStringLiteral("1e400")); }), 6);
}

TEST(BasicTexts, IsNumericAcceptsWhatCDblAccepts)
{
    struct Case {
        QVariant in;
        bool expected;
    };
    // "1.2345,6" fails because the point would have to group, as the comma is the decimal sign,
    // but four digits follow it. "1.23" passes because a lone point that cannot group is read as
    // the decimal sign. "1E400" is well formed yet not numeric, since its conversion overflows.
    const Case cases[] = {
        {QStringLiteral("12,5"), true},
        {QStringLiteral("abc"), false},
        {QStringLiteral("1.234,5"), true},
        {QStringLiteral("12.5"), true},
        {QStringLiteral("1.23"), true},
        {QStringLiteral(" -7 "), true},
        {QStringLiteral("1e3"), true},
        {QStringLiteral("&H1F"), true},
        {QStringLiteral(""), false},
        {QStringLiteral("  "), false},
        {QStringLiteral("1,2,3"), false},
        {QStringLiteral("12,5abc"), false},
        {QStringLiteral("1.2345,6"), false},
        {QStringLiteral("1E400"), false},
        {5, true},
        {2.5, true},
        {true, true},
        {Null(), false},
        {QDate(2024, 3, 5), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsNumeric(c.in), c.expected) << show(c.in).toStdString();
        // The comparison with CDbl is made for texts only. Dates break the rule: IsNumeric is
        // False for them, although they convert to a number.
        if (c.in.typeId() == QMetaType::QString) {
            EXPECT_EQ(errorOf([&] { CDbl(c.in); }) == 0, c.expected) << show(c.in).toStdString();
        }
    }
}

// ---- Text functions --------------------------------------------------------------------------

// Characters are counted as XML Schema counts them: a character outside the Basic Multilingual
// Plane (two UTF-16 halves) is one, and the first n characters never end on half of one.
TEST(BasicTexts, CharactersOutsideTheBasicPlaneCountOnce)
{
    // U+1F600 takes two UTF-16 units, a high half and then a low half. They are picked out singly
    // to build texts in which a half has lost its partner.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QChar high = smile.at(0), low = smile.at(1);
    const struct {
        QString text;
        qsizetype count;
        qsizetype left2; // the UTF-16 units of the first two characters
    } cases[] = {
        {QString(), 0, 0},
        {QStringLiteral("abc"), 3, 2},
        {smile, 1, 2},
        {QStringLiteral("a") + smile + QStringLiteral("b"), 3, 3},
        {smile + smile + smile, 3, 4},
        {QStringLiteral("ä") + smile, 2, 3},
        // a lone half is a character of its own
        {QString(high) + QStringLiteral("a"), 2, 2},
        {QString(low) + QString(high), 2, 2},
        {QString(high) + QString(high) + QString(low), 2, 3},
    };
    // In "a", smile, "b" the first two characters take 1 + 2 = 3 units. A low half before a high
    // half is no pair, so it counts as two characters. In high, high, low the first half stands
    // alone and the other two form a pair, which gives 2 characters and 3 units.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toUcs4().size());
        EXPECT_EQ(CharCount(c.text), c.count);
        EXPECT_EQ(LeftChars(c.text, 2).size(), c.left2);
        EXPECT_EQ(LeftChars(c.text, c.count), QStringView(c.text));
        EXPECT_EQ(LeftChars(c.text, 0).size(), 0);
    }
    // 29 letters and one pair make 31 units but 30 characters. A cut at 30 units would split the
    // pair; LeftChars must keep it whole and drop only the "x".
    const QString name = QString(29, QLatin1Char('H')) + smile;
    EXPECT_EQ(name.size(), 31);
    EXPECT_EQ(CharCount(name), 30);
    EXPECT_EQ(LeftChars(name + QStringLiteral("x"), 30), QStringView(name));
}

TEST(BasicTexts, MidLeftRightInStrAreOneBased)
{
    // Positions count from 1. A start beyond the end gives an empty text, and a length that is too
    // large is cut to what is there; neither is an error. Only a start below 1 or a negative
    // length raises 5.
    const QString abc = QStringLiteral("abc");
    EXPECT_EQ(Mid(QStringLiteral("Schacht"), 2, 3), QStringLiteral("cha"));
    EXPECT_EQ(Mid(abc, 2), QStringLiteral("bc"));
    EXPECT_EQ(Mid(abc, 4), QString());
    EXPECT_EQ(Mid(abc, 10, 2), QString());
    EXPECT_EQ(Mid(abc, 2, 0), QString());
    EXPECT_EQ(Mid(abc, 1, 10), abc);
    EXPECT_EQ(Left(abc, 5), abc);
    EXPECT_EQ(Left(abc, 0), QString());
    EXPECT_EQ(Right(abc, 2), QStringLiteral("bc"));
    EXPECT_EQ(Right(abc, 10), abc);
    EXPECT_EQ(errorOf([&] { Mid(abc, 0); }), 5);
    EXPECT_EQ(errorOf([&] { Mid(abc, 1, -1); }), 5);
    EXPECT_EQ(errorOf([&] { Left(abc, -1); }), 5);
    EXPECT_EQ(errorOf([&] { Right(abc, -1); }), 5);

    struct Case {
        int start;
        QString haystack, needle;
        bool text;
        int expected;
    };
    // The result counts from the beginning of the haystack, not from start: looking for "bc" from
    // position 4 of "abcabc" gives 5, not 2. With an empty needle, start may be one past the last
    // character, so 4 is still found in "abc" and 5 is not.
    const Case cases[] = {
        {1, QStringLiteral("abcabc"), QStringLiteral("c"), false, 3},
        {4, QStringLiteral("abcabc"), QStringLiteral("c"), false, 6},
        {4, QStringLiteral("abcabc"), QStringLiteral("bc"), false, 5},
        {1, abc, QStringLiteral("d"), false, 0},
        {5, abc, QStringLiteral("c"), false, 0}, // start beyond the length
        {1, abc, QString(), false, 1},           // an empty needle gives start
        {3, abc, QString(), false, 3},
        {4, abc, QString(), false, 4},
        {5, abc, QString(), false, 0},
        {1, QString(), QString(), false, 0}, // an empty haystack gives 0
        {1, QString(), QStringLiteral("a"), false, 0},
        {1, QStringLiteral("ABC"), QStringLiteral("b"), false, 0},
        {1, QStringLiteral("ABC"), QStringLiteral("b"), true, 2},
        {1, QStringLiteral("SCHACHT Ä"), QStringLiteral("ä"), true, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InStr(c.start, c.haystack, c.needle, c.text), c.expected)
            << c.start << " " << c.haystack.toStdString() << " " << c.needle.toStdString();
    // The short form without a start searches from position 1.
    EXPECT_EQ(InStr(QStringLiteral("abcabc"), QStringLiteral("bc")), 2);
    EXPECT_EQ(errorOf([&] { InStr(0, abc, QStringLiteral("a")); }), 5);
}

TEST(BasicTexts, TrimCaseChrAsc)
{
    EXPECT_EQ(Trim(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(Trim(QStringLiteral("\ta\t")), QStringLiteral("\ta\t")); // blanks only
    EXPECT_EQ(LTrim(QStringLiteral("  a ")), QStringLiteral("a "));
    EXPECT_EQ(RTrim(QStringLiteral("  a ")), QStringLiteral("  a"));
    EXPECT_EQ(UCase(QStringLiteral("schacht ä")), QStringLiteral("SCHACHT Ä"));
    EXPECT_EQ(LCase(QStringLiteral("SCHACHT Ä")), QStringLiteral("schacht ä"));
    // Chr and Asc use the Windows-1252 code page, not Unicode: 0x80 is the euro sign, whereas
    // U+0080 is a control character. Codes such as 65 and 0xC4 are the same in both, so only the
    // range from 0x80 to 0x9F shows the difference.
    EXPECT_EQ(Chr(65), QStringLiteral("A"));
    EXPECT_EQ(Chr(0xC4), QStringLiteral("Ä"));
    EXPECT_EQ(Chr(0x80), QStringLiteral("€"));
    EXPECT_EQ(Chr(0x84), QStringLiteral("„"));
    EXPECT_EQ(Chr(13) + Chr(10), QStringLiteral("\r\n"));
    EXPECT_EQ(Asc(QStringLiteral("€")), 0x80);
    EXPECT_EQ(Asc(QStringLiteral("Abc")), 65);
    EXPECT_EQ(Asc(QStringLiteral("Ä")), 0xC4);
    EXPECT_EQ(errorOf([] { Chr(-1); }), 5);
    // An empty text has no first character whose code could be returned, so Asc raises 5 instead
    // of giving 0.
    EXPECT_EQ(errorOf([] { Asc(QString()); }), 5);
}

TEST(BasicTexts, TextCompareIgnoresCaseForAllOfUnicode)
{
    // Only case is ignored, not accents: "Ä" equals "ä" but not "A". Sorting near each other and
    // being equal are separate questions, which the checks on TextCompare below keep apart.
    EXPECT_TRUE(TextEquals(QStringLiteral("Schacht Ä"), QStringLiteral("schacht ä")));
    EXPECT_TRUE(TextEquals(QStringLiteral("ÖL"), QStringLiteral("öl")));
    EXPECT_FALSE(TextEquals(QStringLiteral("Ä"), QStringLiteral("A")));
    EXPECT_FALSE(TextEquals(QStringLiteral("a"), QStringLiteral("ab")));
    EXPECT_EQ(TextCompare(QStringLiteral("ÄRGER"), QStringLiteral("ärger")), 0);
    EXPECT_LT(TextCompare(QStringLiteral("a"), QStringLiteral("B")), 0);
    EXPECT_GT(TextCompare(QStringLiteral("b"), QStringLiteral("A")), 0);
    // Umlauts sort with their base letter, as a German reader expects.
    EXPECT_LT(TextCompare(QStringLiteral("Äpfel"), QStringLiteral("Birne")), 0);
    EXPECT_GT(TextCompare(QStringLiteral("Zebra"), QStringLiteral("Äpfel")), 0);
    // "ß" sorts like "ss", yet the two spellings are different texts. The comparison therefore
    // needs a tie-break after the sort weights, or 0 would no longer mean the same as TextEquals.
    EXPECT_NE(TextCompare(QStringLiteral("Straße"), QStringLiteral("STRASSE")), 0);
    EXPECT_LT(TextCompare(QStringLiteral("Strasse"), QStringLiteral("Strasset")), 0);
    EXPECT_LT(TextCompare(QStringLiteral("Straße"), QStringLiteral("Strasset")), 0);   // "ß" sorts as "ss"
    EXPECT_LT(TextCompare(QStringLiteral("A\u0308pfel"), QStringLiteral("Birne")), 0); // decomposed "Ä"

    // A consistent order: 0 exactly for TextEquals, antisymmetric, and sortable.
    QStringList words = {QStringLiteral("b"),       QStringLiteral("Ä"), QStringLiteral("a"),
                         QStringLiteral("A"),       QStringLiteral("ä"), QStringLiteral("Straße"),
                         QStringLiteral("strasse"), QStringLiteral("Z"), QStringLiteral("_x"),
                         QStringLiteral("10"),      QStringLiteral("9"), QStringLiteral("A\u0308"),
                         QStringLiteral("Ω"),       QStringLiteral("ω")};
    // Each word is paired with each other one and with itself. The list holds case pairs, and "Ä"
    // both as one code point and as "A" with a combining mark, where an order and an equality
    // written separately could easily disagree.
    for (const QString& a : words)
        for (const QString& b : words) {
            EXPECT_EQ(TextCompare(a, b) == 0, TextEquals(a, b)) << a.toStdString() << " " << b.toStdString();
            // This asks for exact negation, not just opposite signs, so both directions must
            // return the same magnitude.
            EXPECT_EQ(TextCompare(a, b), -TextCompare(b, a)) << a.toStdString() << " " << b.toStdString();
        }
    // std::sort requires a strict weak ordering; with an inconsistent comparison its behaviour is
    // undefined. The lambda turns the three-way result into "less than", so equal texts must give
    // false.
    std::sort(words.begin(), words.end(),
              [](const QString& a, const QString& b) { return TextCompare(a, b) < 0; });
    // indexOf compares exactly, so it finds "ä" itself and not "Ä". By code point "ä" would come
    // after "b"; here it must come before it.
    EXPECT_LT(words.indexOf(QStringLiteral("ä")), words.indexOf(QStringLiteral("b")));
}

TEST(BasicTexts, LikeAsVb)
{
    struct Case {
        QString text, pattern;
        // True compares without regard to case, as under Option Compare Text, and this covers
        // bracket ranges too: "B" is in [a-c] only then.
        bool textCompare, expected;
    };
    // A star must be able to try again further on: in "abcbc" Like "*bc" the first "bc" leaves
    // text over, and only the second one ends the match. '?' takes exactly one character and '#'
    // one digit. Inside brackets '*', '#' and a lone '-' stand for themselves, and a ']' without
    // an opening bracket is an ordinary character. An empty text matches "*" as well as the empty
    // pattern.
    const Case cases[] = {
        {QStringLiteral("abc"), QStringLiteral("a*"), true, true},
        {QStringLiteral("abc"), QStringLiteral("*c"), true, true},
        {QStringLiteral("abcbc"), QStringLiteral("*bc"), true, true},
        {QStringLiteral("mississippi"), QStringLiteral("*sip*"), true, true},
        {QStringLiteral("abc"), QStringLiteral("a*d"), true, false},
        {QStringLiteral("abc"), QStringLiteral("a?c"), true, true},
        {QStringLiteral("abc"), QStringLiteral("a?"), true, false},
        {QStringLiteral("Schacht 12"), QStringLiteral("Schacht ##"), true, true},
        {QStringLiteral("Schacht 1x"), QStringLiteral("Schacht ##"), true, false},
        {QStringLiteral("b"), QStringLiteral("[a-c]"), true, true},
        {QStringLiteral("d"), QStringLiteral("[a-c]"), true, false},
        {QStringLiteral("d"), QStringLiteral("[!a-c]"), true, true},
        {QStringLiteral("b"), QStringLiteral("[!a-c]"), true, false},
        {QStringLiteral("B"), QStringLiteral("[a-c]"), true, true},
        {QStringLiteral("B"), QStringLiteral("[a-c]"), false, false},
        {QStringLiteral("HA01"), QStringLiteral("H[A-C]#*"), true, true},
        {QStringLiteral("ABC"), QStringLiteral("abc"), true, true},
        {QStringLiteral("ABC"), QStringLiteral("abc"), false, false},
        {QStringLiteral("SCHACHT Ä"), QStringLiteral("schacht ä"), true, true},
        {QStringLiteral("a*b"), QStringLiteral("a[*]b"), true, true},
        {QStringLiteral("axb"), QStringLiteral("a[*]b"), true, false},
        {QStringLiteral("a-b"), QStringLiteral("a[-]b"), true, true},
        {QStringLiteral("a#b"), QStringLiteral("a[#]b"), true, true},
        {QStringLiteral("aXb"), QStringLiteral("a[]Xb"), true, true}, // [] matches no character
        {QStringLiteral("a]"), QStringLiteral("a]"), true, true},
        {QString(), QStringLiteral("*"), true, true},
        {QString(), QString(), true, true},
        {QStringLiteral("x"), QString(), true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Like(c.text, c.pattern, c.textCompare), c.expected)
            << c.text.toStdString() << " Like " << c.pattern.toStdString();
    // A bracket that is not closed and a range that runs backwards are errors in the pattern. They
    // raise 93 instead of counting as "no match".
    EXPECT_EQ(errorOf([] { Like(QStringLiteral("a"), QStringLiteral("[a")); }), 93);
    EXPECT_EQ(errorOf([] { Like(QStringLiteral("a"), QStringLiteral("[z-a]")); }), 93);
}

// ---- Dates -----------------------------------------------------------------------------------

TEST(BasicDates, IsDateAcceptsTheGermanAndIsoForms)
{
    struct Case {
        QVariant in;
        bool expected;
    };
    // The form and the calendar are both checked: 29 February exists in 2024 but not in 2023. The
    // two separators must agree, so "31.12/2024" fails, and a year of three digits is refused. A
    // time alone counts as a date. The number 45000 does not, although CDate converts numbers.
    const Case cases[] = {
        {QStringLiteral("31.02.2024"), false},
        {QStringLiteral("29.02.2024"), true},
        {QStringLiteral("29.02.2023"), false},
        {QStringLiteral("31.12.24"), true},
        {QStringLiteral("1.1.2024"), true},
        {QStringLiteral("31.12.2024 13:45"), true},
        {QStringLiteral("31.12.2024 13:45:10"), true},
        {QStringLiteral("31.12.2024 25:00"), false},
        {QStringLiteral("31/12/2024"), true},
        {QStringLiteral("31.12/2024"), false},
        {QStringLiteral("2024-12-31"), true},
        {QStringLiteral("2024-12-31 13:45:10"), true},
        {QStringLiteral("2024-02-30"), false},
        {QStringLiteral("13:45"), true},
        {QStringLiteral("13:45:10"), true},
        {QStringLiteral("25:00"), false},
        {QStringLiteral("31.12.124"), false},
        {QStringLiteral("abc"), false},
        {QStringLiteral(""), false},
        {Null(), false},
        {QDate(2024, 3, 5), true},
        {dt(2024, 3, 5), true},
        {45000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDate(c.in), c.expected) << show(c.in).toStdString();
}

TEST(BasicDates, CDate)
{
    struct Case {
        QVariant in;
        QDateTime expected;
    };
    // Two-digit years turn between 29 and 30: "29" is 2029 and "30" is 1930. A time without a date
    // falls on day 0, 30 December 1899. In 45356.5 the fraction is half a day, hence noon.
    // Surrounding blanks are ignored, and milliseconds in the ISO form are kept.
    const Case cases[] = {
        {QStringLiteral("31.12.24"), dt(2024, 12, 31)},
        {QStringLiteral("01.01.29"), dt(2029, 1, 1)},
        {QStringLiteral("01.01.30"), dt(1930, 1, 1)},
        {QStringLiteral(" 5.3.2024 9:05 "), dt(2024, 3, 5, 9, 5)},
        {QStringLiteral("2024-12-31 13:45:10"), dt(2024, 12, 31, 13, 45, 10)},
        {QStringLiteral("2024-12-31T13:45:10"), dt(2024, 12, 31, 13, 45, 10)},
        {QStringLiteral("2024-12-31T13:45:10.250"), wallClock(QDate(2024, 12, 31), QTime(13, 45, 10, 250))},
        {QStringLiteral("13:45"), dt(1899, 12, 30, 13, 45)},
        {QDate(2024, 3, 5), dt(2024, 3, 5)},
        {QTime(6, 0), dt(1899, 12, 30, 6)},
        {45356.5, dt(2024, 3, 5, 12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDate(c.in), c.expected) << show(c.in).toStdString();
    EXPECT_EQ(errorOf([] { CDate(QStringLiteral("31.02.2024")); }), 13);
    EXPECT_EQ(errorOf([] { CDate(Null()); }), 94);
    // ParseDate reports unreadable text by an empty result, for callers that do not want an
    // exception; CDate raises 13 for text that is no date.
    EXPECT_FALSE(ParseDate(QStringLiteral("abc")).has_value());
}

TEST(BasicDates, DatesAsDoubles)
{
    EXPECT_EQ(DateToDouble(dt(1899, 12, 30)), 0.0);
    EXPECT_EQ(DateToDouble(dt(1899, 12, 31)), 1.0);
    // Before day 0 the whole part counts days backwards, but the fraction still counts forwards
    // from midnight. 29 December at 06:00 is day -1 plus a quarter written behind it, so -1.25 and
    // not -0.75.
    EXPECT_EQ(DateToDouble(dt(1899, 12, 29, 6)), -1.25);
    EXPECT_EQ(DateToDouble(dt(2024, 3, 5)), 45356.0);
    EXPECT_EQ(DateToDouble(dt(2024, 3, 5, 18)), 45356.75);
    EXPECT_EQ(DoubleToDate(-1.25), dt(1899, 12, 29, 6));
    // Whole part 0 with fraction 0.5 means noon on day 0, the same moment as +0.5. Between -1 and
    // 0 the sign therefore has no effect, and two doubles can stand for one date.
    EXPECT_EQ(DoubleToDate(-0.5), dt(1899, 12, 30, 12));
    EXPECT_EQ(DoubleToDate(45356.75), dt(2024, 3, 5, 18));
    // 13:45:10 is 49510 of 86400 seconds, a fraction that no double holds exactly. The way back
    // must round, because cutting off could lose the last second.
    EXPECT_EQ(DoubleToDate(DateToDouble(dt(2024, 3, 5, 13, 45, 10))), dt(2024, 3, 5, 13, 45, 10));
    EXPECT_EQ(DoubleToDate(1.0 - 1e-10), dt(1899, 12, 31)); // rounds to the next midnight
    // VB dates run from the year 100 to 9999. Both numbers fall outside, one at each end, and
    // raise overflow.
    EXPECT_EQ(errorOf([] { DoubleToDate(1e10); }), 6);
    EXPECT_EQ(errorOf([] { DoubleToDate(-700000); }), 6);
}

// ---- Format ----------------------------------------------------------------------------------

struct FormatCase {
    QVariant value;
    QString picture;
    QString expected;
};

// The assertion sits in this helper, so a failure points here and not at the table row. The value
// and the picture in the message are what identify the row.
void expectFormats(const std::vector<FormatCase>& cases)
{
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c.value, c.picture), c.expected)
            << show(c.value).toStdString() << " with \"" << c.picture.toStdString() << "\"";
}

// "m" is the month unless it follows hours or precedes seconds, where it means minutes. Upper and
// lower case make no difference, so "MM" after "HH:" is minutes too. '/' is replaced by the
// regional date separator, while '.' and '-' are copied as they stand. A backslash or quotes
// protect letters that would otherwise be read as codes.
TEST(BasicFormat, DatePictures)
{
    const QDateTime d = dt(2024, 3, 5, 13, 45, 10);
    // The value is a Tuesday in March with a different number in each part, so a mix-up of month
    // and minute shows at once: 03 against 45. Text that reads as a date and plain day numbers are
    // converted first; other text comes back unchanged, and Null gives an empty text.
    expectFormats({
        {dt(2024, 3, 5), QStringLiteral("dd.mm.yyyy"), QStringLiteral("05.03.2024")},
        {QDate(2024, 3, 5), QStringLiteral("dd.mm.yyyy"), QStringLiteral("05.03.2024")},
        {d, QStringLiteral("dd/mm/yyyy"), QStringLiteral("05.03.2024")},
        {d, QStringLiteral("mm/dd/yyyy"), QStringLiteral("03.05.2024")},
        {d, QStringLiteral("dd.mm.yy"), QStringLiteral("05.03.24")},
        {d, QStringLiteral("yyyy"), QStringLiteral("2024")},
        {d, QStringLiteral("yyyy-mm-dd"), QStringLiteral("2024-03-05")},
        {d, QStringLiteral("hh:mm:ss"), QStringLiteral("13:45:10")},
        {d, QStringLiteral("hh:mm"), QStringLiteral("13:45")},
        {d, QStringLiteral("h:m:s"), QStringLiteral("13:45:10")},
        {d, QStringLiteral("dd.MM.yyyy HH:mm:ss"), QStringLiteral("05.03.2024 13:45:10")},
        {d, QStringLiteral("dd.mm.yyyy hh:mm:ss"), QStringLiteral("05.03.2024 13:45:10")},
        {d, QStringLiteral("dd/mm/yyyy ttttt"), QStringLiteral("05.03.2024 13:45:10")},
        {d, QStringLiteral("mm:ss"), QStringLiteral("45:10")}, // minutes before seconds
        {d, QStringLiteral("d. mmmm yyyy"), QStringLiteral("5. März 2024")},
        {d, QStringLiteral("ddd, dd. mmm"), QStringLiteral("Di, 05. Mrz")},
        {d, QStringLiteral("dddd"), QStringLiteral("Dienstag")},
        {d, QStringLiteral("hh:nn AM/PM"), QStringLiteral("01:45 PM")},
        {d, QStringLiteral("q"), QStringLiteral("1")},
        {d, QStringLiteral("\\d\\a\\t\\u\\m: dd.mm."), QStringLiteral("datum: 05.03.")},
        {d, QStringLiteral("\"Stand \"dd.mm.yyyy"), QStringLiteral("Stand 05.03.2024")},
        {QTime(9, 5, 3), QStringLiteral("hh:mm:ss"), QStringLiteral("09:05:03")},
        {QTime(9, 5, 3), QStringLiteral("hh:mm"), QStringLiteral("09:05")},
        {QStringLiteral("2024-03-05"), QStringLiteral("dd.mm.yyyy"), QStringLiteral("05.03.2024")},
        {45356, QStringLiteral("dd.mm.yyyy"), QStringLiteral("05.03.2024")},
        {QStringLiteral("kein Datum"), QStringLiteral("dd.mm.yyyy"), QStringLiteral("kein Datum")},
        {Null(), QStringLiteral("dd.mm.yyyy"), QString()},
        {d, QStringLiteral("Short Date"), QStringLiteral("05.03.2024")},
        {d, QStringLiteral("Long Date"), QStringLiteral("Dienstag, 5. März 2024")},
        {d, QStringLiteral("Long Time"), QStringLiteral("13:45:10")},
        {d, QStringLiteral("Short Time"), QStringLiteral("13:45")},
        {d, QStringLiteral("General Date"), QStringLiteral("05.03.2024 13:45:10")},
    });
}

TEST(BasicFormat, DateSeparatorFollowsTheRegionalSettings)
{
    const QDateTime d = dt(2024, 3, 5, 13, 45, 10);
    EXPECT_EQ(Format(d, QStringLiteral("dd/mm/yyyy")), QStringLiteral("05.03.2024"));
    {
        // Only the separator is changed; the other settings keep their defaults. The inner block
        // limits the life of scope, which the checks after it depend on.
        Regional slash;
        slash.dateSeparator = QLatin1Char('/');
        ScopedRegional scope(slash);
        EXPECT_EQ(Format(d, QStringLiteral("dd/mm/yyyy")), QStringLiteral("05/03/2024"));
        // A '.' in the picture is a literal and keeps its form; only '/' follows the setting. CStr
        // follows it as well, as the next check shows.
        EXPECT_EQ(Format(d, QStringLiteral("dd.mm.yyyy")), QStringLiteral("05.03.2024"));
        EXPECT_EQ(CStr(d), QStringLiteral("05/03/2024 13:45:10"));
        EXPECT_TRUE(IsDate(QStringLiteral("05/03/2024")));
    }
    // The end of the block must have put the former settings back. Otherwise the change would leak
    // into the tests that run later in the same process.
    EXPECT_EQ(regional().dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(Format(d, QStringLiteral("dd/mm/yyyy")), QStringLiteral("05.03.2024"));
}

// Format rounds halves away from zero, unlike Round and CLng: 2.5 gives "3" here and 2 there. It
// does so on the decimal form, so 2.675 becomes "2,68". Up to four sections, separated by ';',
// serve positive numbers, negative numbers, zero and Null. A negative section writes its own sign,
// so -5 with "0;(0)" gives "(5)" without a minus.
TEST(BasicFormat, NumberPictures)
{
    // '0' forces a digit and '#' does not, so 0.5 is "0,50" with "0.00" but ",50" with "#.00", and
    // 0 with "#" is empty. A trailing ',' divides by 1000: 1234567 becomes 1234.567 and then
    // "1235". '%' multiplies by 100. In "00-00" the digits are spread over the places around the
    // literal, giving "12-34". 1e20 exceeds a 64-bit integer, so the digits cannot come from one.
    expectFormats({
        {5, QStringLiteral("00"), QStringLiteral("05")},
        {123, QStringLiteral("00"), QStringLiteral("123")},
        {-5, QStringLiteral("00"), QStringLiteral("-05")},
        {1234.5, QStringLiteral("#,##0.00"), QStringLiteral("1.234,50")},
        {1234567.891, QStringLiteral("#,##0.00"), QStringLiteral("1.234.567,89")},
        {0.5, QStringLiteral("#,##0.00"), QStringLiteral("0,50")},
        {0.5, QStringLiteral("#.00"), QStringLiteral(",50")},
        {2.5, QStringLiteral("0"), QStringLiteral("3")}, // half away from zero
        {3.5, QStringLiteral("0"), QStringLiteral("4")},
        {-2.5, QStringLiteral("0"), QStringLiteral("-3")},
        {0.125, QStringLiteral("0.00"), QStringLiteral("0,13")},
        {2.675, QStringLiteral("0.00"), QStringLiteral("2,68")},
        {1.0005, QStringLiteral("0.000"), QStringLiteral("1,001")},
        {3.14159, QStringLiteral("#0.00"), QStringLiteral("3,14")},
        {12.0, QStringLiteral("0.00"), QStringLiteral("12,00")},
        {-1.5, QStringLiteral("0.00"), QStringLiteral("-1,50")},
        {-1234.5, QStringLiteral("#,##0.00"), QStringLiteral("-1.234,50")},
        {-0.5, QStringLiteral("#.00"), QStringLiteral("-,50")},
        {5, QStringLiteral("#.##"), QStringLiteral("5,")},        // VB keeps the decimal sign
        {-0.001, QStringLiteral("0.00"), QStringLiteral("0,00")}, // no "-0,00"
        {7, QStringLiteral("##"), QStringLiteral("7")},
        {0, QStringLiteral("#"), QString()},
        {3, QStringLiteral("#"), QStringLiteral("3")},
        {42, QStringLiteral("######"), QStringLiteral("42")},
        {0, QStringLiteral("0"), QStringLiteral("0")},
        {1.5, QStringLiteral("0.0#"), QStringLiteral("1,5")},
        {1.257, QStringLiteral("0.0#"), QStringLiteral("1,26")},
        {0.256, QStringLiteral("0.0%"), QStringLiteral("25,6%")},
        {1234567, QStringLiteral("0,"), QStringLiteral("1235")},
        {1234.5, QStringLiteral("0.00E+00"), QStringLiteral("1,23E+03")},
        {0.00012, QStringLiteral("0.0E-00"), QStringLiteral("1,2E-04")},
        {1234, QStringLiteral("00-00"), QStringLiteral("12-34")},
        {5, QStringLiteral("0\\m"), QStringLiteral("5m")},
        {5, QStringLiteral("0\" m\""), QStringLiteral("5 m")},
        {-5, QStringLiteral("0;(0)"), QStringLiteral("(5)")},
        {0, QStringLiteral("0;-0;\"null\""), QStringLiteral("null")},
        {Null(), QStringLiteral("0;-0;0;\"leer\""), QStringLiteral("leer")},
        {Null(), QStringLiteral("0.00"), QString()},
        {QStringLiteral("12,5"), QStringLiteral("0.00"), QStringLiteral("12,50")},
        {QStringLiteral("abc"), QStringLiteral("0.00"), QStringLiteral("abc")},
        {true, QStringLiteral("0"), QStringLiteral("-1")},
        {QVariant(0.1f), QStringLiteral("0.0000000"), QStringLiteral("0,1000000")},
        {1e20, QStringLiteral("0"), QStringLiteral("100000000000000000000")},
    });
}

TEST(BasicFormat, NumberPicturesWithOtherRegionalSettings)
{
    // The picture itself does not change with the settings: in it '.' is still the decimal place
    // and ',' the grouping. Only the characters written out, and those read by CDbl and IsNumeric,
    // are swapped.
    Regional english;
    english.decimal = QLatin1Char('.');
    english.group = QLatin1Char(',');
    ScopedRegional scope(english);
    EXPECT_EQ(Format(1234.5, QStringLiteral("#,##0.00")), QStringLiteral("1,234.50"));
    EXPECT_EQ(CStr(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(CDbl(QStringLiteral("1,234.5")), 1234.5);
    // The ',' now groups and would need three digits after it. It is not taken as a decimal sign
    // instead, although '.' is given that reading under the German settings.
    EXPECT_FALSE(IsNumeric(QStringLiteral("12,5")));
}

TEST(BasicFormat, NamedAndEmptyPictures)
{
    // Names are found without regard to case, as "true/false" shows. An empty picture gives the
    // same text as CStr, except that Null becomes an empty text where CStr raises 94. With '@' a
    // short text is filled with blanks on the left, and a leading '!' moves them to the right.
    expectFormats({
        {1234.5, QStringLiteral("Fixed"), QStringLiteral("1234,50")},
        {1234.5, QStringLiteral("Standard"), QStringLiteral("1.234,50")},
        {1234.5, QStringLiteral("General Number"), QStringLiteral("1234,5")},
        {0.5, QStringLiteral("Percent"), QStringLiteral("50,00%")},
        {0, QStringLiteral("Yes/No"), QStringLiteral("Nein")},
        {3, QStringLiteral("Yes/No"), QStringLiteral("Ja")},
        {true, QStringLiteral("True/False"), QStringLiteral("Wahr")},
        {false, QStringLiteral("true/false"), QStringLiteral("Falsch")},
        {2.5, QString(), QStringLiteral("2,5")},
        {true, QString(), QStringLiteral("Wahr")},
        {QStringLiteral("abc"), QString(), QStringLiteral("abc")},
        {Null(), QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral(">"), QStringLiteral("ABC")},
        {QStringLiteral("ab"), QStringLiteral("@@@@"), QStringLiteral("  ab")},
        {QStringLiteral("ab"), QStringLiteral("!@@@@"), QStringLiteral("ab  ")},
    });
}

// ---- Colours ---------------------------------------------------------------------------------

TEST(BasicColours, OleColoursAreBgr)
{
    // The lowest byte is red and the third is blue, the reverse of the usual RRGGBB order.
    // 0x0000FFFF therefore has full red and green, which is yellow; read the other way round it
    // would be cyan.
    EXPECT_EQ(ToQColor(0x0000FFFF), QColor(255, 255, 0));
    EXPECT_EQ(ToQColor(RGB(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
    // Checked by the compiler, so RGB must stay constexpr and usable in constant expressions.
    static_assert(RGB(255, 0, 0) == 0x0000FF);
    EXPECT_EQ(FromQColor(QColor(255, 255, 0)), 0x0000FFFFu);
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), RGB(1, 2, 3));
    // An invalid QColor has no colour to pass on and becomes 0, which is black. Converting it back
    // therefore does not give an invalid colour again.
    EXPECT_EQ(FromQColor(QColor()), 0u);
    // System colours come from the application's palette.
    EXPECT_EQ(ToQColor(0x8000000F), QGuiApplication::palette().color(QPalette::Active, QPalette::Button));
    // The top byte 0x80 marks a system colour and the low byte is its index: 5 is the window
    // background, 15 the button face. The expected values are read from the palette at run time,
    // so the test does not depend on the desktop theme.
    EXPECT_EQ(ToQColor(0x80000005), QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    // An index without a counterpart in the palette gives an invalid QColor and not black, so a
    // caller can tell it from a real colour.
    EXPECT_FALSE(ToQColor(0x800000FF).isValid());
}
