// Dates, times and the two together.
#include "utility/ZephDateTime.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

TEST(ZephDate, CalendarTable)
{
    struct Case {
        int day, month, year;
        // Day 1 is 1.1.0001. Year 1 has 365 days, which makes 1.1.0002 day 366.
        int dayNumber; // 0: not checked
        // Weekdays run from Sunday = 0. Weeks follow ISO 8601, so days around New Year can belong
        // to the neighbouring year: 1.1.2010, a Friday, lies in week 53, and 29.12.2008, a Monday,
        // in week 1.
        int weekday, week, dayInYear;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 1, 1, 1},        {1, 1, 2, 366, 2, 1, 1},
        {2, 3, 2009, 0, 1, 10, 61},   {1, 1, 2006, 0, 0, 52, 1},
        {1, 1, 2010, 0, 5, 53, 1},    {2, 1, 2011, 0, 0, 52, 2},
        {29, 12, 2008, 0, 1, 1, 364}, {31, 12, 2008, 0, 3, 1, 366},
        {4, 1, 2010, 0, 1, 1, 4},     {31, 12, 9999, 3652059, 5, 52, 365},
    };
    for (const Case& c : cases) {
        const CZephDate date(c.day, c.month, c.year);
        const std::string what =
            std::to_string(c.day) + "." + std::to_string(c.month) + "." + std::to_string(c.year);
        if (c.dayNumber) {
            EXPECT_EQ(int(date), c.dayNumber) << what;
        }
        EXPECT_EQ(date.Weekday(), c.weekday) << what;
        EXPECT_EQ(date.WeekInYear(), c.week) << what;
        EXPECT_EQ(date.DayInYear(), c.dayInYear) << what;
        // the day number and the date it stands for convert into each other
        EXPECT_EQ(CZephDate(1, 1, 1) + (int(date) - 1), date) << what;
    }
}

TEST(ZephDate, DaysInMonth)
{
    struct Case {
        int month, year, days;
    };
    // 1900 is divisible by 100 but not by 400 and has no leap day; 2000 has one.
    for (const Case& c :
         {Case{2, 2000, 29}, Case{2, 2008, 29}, Case{2, 1900, 28}, Case{1, 2008, 31}, Case{4, 2009, 30}})
        EXPECT_EQ(CZephDate(1, c.month, c.year).DaysInMonth(), c.days) << c.month << "/" << c.year;
}

TEST(ZephDate, AddCarriesMonthsAndDays)
{
    struct Case {
        int days, months, years;
        int day, month, year;
    };
    const CZephDate start(15, 1, 2009);
    // Months carry into the year in both directions, and days into the month: 20 days and one year
    // from 15.1.2009 give 35 January 2010, which is 4 February.
    for (const Case& c :
         {Case{0, -2, 0, 15, 11, 2008}, Case{0, 12, 0, 15, 1, 2010}, Case{-15, 0, 0, 31, 12, 2008},
          Case{0, -13, 0, 15, 12, 2007}, Case{20, 0, 1, 4, 2, 2010}}) {
        CZephDate date = start;
        date.Add(c.days, c.months, c.years);
        EXPECT_EQ(date, CZephDate(c.day, c.month, c.year)) << c.days << " " << c.months << " " << c.years;
    }
    CZephDate endOfJanuary(31, 1, 2009);
    // The day is not cut to the length of the new month but runs over: 31 February 2009 is 31 - 28
    // = 3 March, and in the leap year 2008 it is 31 - 29 = 2 March.
    endOfJanuary.Add(0, 1, 0);
    EXPECT_EQ(endOfJanuary, CZephDate(3, 3, 2009));
    CZephDate leap(31, 1, 2008);
    leap.Add(0, 1, 0);
    EXPECT_EQ(leap, CZephDate(2, 3, 2008));
}

TEST(ZephDate, TextsInEveryFormat)
{
    struct Case {
        int format;
        const char* text;
    };
    CZephDate date(24, 12, 2008);
    // Formats 1, 3, 4 and 5 write the year in two places padded with a blank, so 2008 becomes "
    // 8". Formats 2, 4 and 5 put the month first.
    for (const Case& c :
         {Case{0, "24.12.2008"}, Case{1, "24.12. 8"}, Case{2, "12.24.2008"}, Case{3, "24.12. 8"},
          Case{4, "12.24. 8"}, Case{5, "12.24. 8"}, Case{6, "20081224"}}) {
        date.SetFormat(c.format);
        EXPECT_STREQ(static_cast<char*>(date), c.text) << c.format;
    }
    std::ostringstream out;
    out << CZephDate(2, 3, 2009);
    EXPECT_EQ(out.str(), "02.03.2009");
}

TEST(ZephDate, ReadFromText)
{
    struct Case {
        const char* text;
        int format;
        int day, month, year;
    };
    // The format decides the century of a two-digit year: format 1 reads 08 as 1908, while format
    // 3 reads 08 as 2008 and 50 as 1950. The separator in the text need not be a point, and blanks
    // may stand for leading zeros.
    const Case cases[] = {
        {"24.12.08", 1, 24, 12, 1908}, {"24.12.08", 3, 24, 12, 2008}, {"24.12.50", 3, 24, 12, 1950},
        {"20090302", 6, 2, 3, 2009},   {"03/02/2009", 2, 2, 3, 2009}, {"02-03-2009", 0, 2, 3, 2009},
        {" 2. 3.2009", 0, 2, 3, 2009},
    };
    for (const Case& c : cases) {
        CZephDate date(1, 1, 2000);
        date.SetFormat(c.format);
        EXPECT_TRUE(date.Parse(c.text)) << c.text;
        EXPECT_EQ(date, CZephDate(c.day, c.month, c.year)) << c.text << " format " << c.format;
        EXPECT_EQ(date.Weekday(), CZephDate(c.day, c.month, c.year).Weekday()) << c.text;
    }
    std::istringstream in("24.12.2008 rest");
    CZephDate read(1, 1, 2000);
    in >> read;
    EXPECT_EQ(read, CZephDate(24, 12, 2008));
}

// A text that names no date used to be stored as it stood (day 31 of February, month 13), and the
// calendar rules then indexed their month tables out of range.
TEST(ZephDate, TextThatIsNoDateLeavesTheDateAlone)
{
    for (const char* text : {"31.02.2009", "00.01.2009", "15.13.2009", "15.00.2009", "ab.cd.efgh", "1", "",
                             "29.02.2009", "01.01.0000"}) {
        CZephDate date(5, 6, 2007);
        EXPECT_FALSE(date.Parse(text)) << text;
        // Assigning a text applies the same check as Parse but returns no verdict; the old date
        // simply stays.
        date = text;
        EXPECT_EQ(date, CZephDate(5, 6, 2007)) << text;
        // 31 + 28 + 31 + 30 + 31 days up to the end of May, plus 5.
        EXPECT_EQ(date.DayInYear(), 156) << text;
    }
    CZephDate leapDay(1, 1, 2000);
    EXPECT_TRUE(leapDay.Parse("29.02.2008"));
}

TEST(ZephDate, DatesOutsideTheCalendarHaveNoDerivedFields)
{
    // Unlike Parse, the constructor accepts impossible values and keeps them. The derived fields
    // then answer 0, and since weekday 0 is also Sunday, only IsValid tells the two apart.
    for (const CZephDate& date : {CZephDate(1, 13, 2009), CZephDate(0, 1, 2009), CZephDate(32, 1, 2009),
                                  CZephDate(1, 1, 0), CZephDate(1, -5, 2009)}) {
        EXPECT_FALSE(date.IsValid());
        EXPECT_EQ(date.Weekday(), 0);
        EXPECT_EQ(date.WeekInYear(), 0);
        EXPECT_EQ(date.DayInYear(), 0);
        EXPECT_EQ(int(date), 0);
        EXPECT_NO_FATAL_FAILURE((void)static_cast<char*>(date));
    }
    CZephDate month13(1, 13, 2009);
    // Even an Add of nothing normalises the date: month 13 of 2009 becomes January 2010.
    month13.Add(0, 0, 0); // the month is carried into the next year
    EXPECT_EQ(month13, CZephDate(1, 1, 2010));
}

TEST(ZephDate, DifferenceAndComparisons)
{
    const CZephDate march2(2, 3, 2009), march1(1, 3, 2009);
    EXPECT_EQ(int(march2 - march1), 1);
    EXPECT_EQ(march2 - 1, march1);
    EXPECT_EQ(march1 + 1L, march2);
    EXPECT_TRUE(march1 < march2);
    EXPECT_TRUE(march2 >= march1);
    EXPECT_TRUE(march1 != march2);
    CZephDate other(2, 3, 2009);
    other.SetFormat(6);
    other.SetSeparator('/');
    EXPECT_TRUE(other == march2) << "format and separator play no part";
}

TEST(ZephTime, TextsAndReading)
{
    CZephTime time(8, 5, 9, 42);
    struct Case {
        int format;
        const char* text;
    };
    // Thousandths are padded to three digits, so 42 is written as "042". Format 3 leaves out the
    // separators, and the reader must be set to the same format.
    for (const Case& c :
         {Case{0, "08:05"}, Case{1, "08:05:09"}, Case{2, "08:05:09:042"}, Case{3, "080509042"}}) {
        time.SetFormat(c.format);
        EXPECT_STREQ(static_cast<char*>(time), c.text) << c.format;
        CZephTime read(0, 0, 0, 0);
        read.SetFormat(c.format);
        EXPECT_TRUE(read.Parse(c.text)) << c.text;
        // Only hour and minute are compared, because format 0 carries no seconds.
        EXPECT_EQ(read.Hour(), 8);
        EXPECT_EQ(read.Minute(), 5);
    }
    for (const char* bad : {"24:00:00", "12:60:00", "12:00:61", "xx:yy:zz", ""}) {
        CZephTime kept(1, 2, 3, 0);
        EXPECT_FALSE(kept.Parse(bad)) << bad;
        // 1 * 3600 + 2 * 60 + 3 = 3723, the time from before the failed Parse.
        EXPECT_EQ(long(kept), 3723L) << bad;
    }
}

TEST(ZephTime, ArithmeticCarriesWholeDays)
{
    // 23:30 plus one hour is 24:30, kept as 00:30 with one day in Overflow. Going below midnight
    // gives a negative day count instead.
    const CZephTime t = CZephTime(23, 30, 0, 0) + 3600;
    EXPECT_EQ(t.Hour(), 0);
    EXPECT_EQ(t.Minute(), 30);
    EXPECT_EQ(t.Overflow(), 1);
    const CZephTime u = CZephTime(0, 30, 0, 0) - CZephTime(1, 0, 0, 0);
    EXPECT_EQ(u.Hour(), 23);
    EXPECT_EQ(u.Overflow(), -1);

    struct Case {
        long seconds;
        int hour, minute, second, overflow;
    };
    // The time of day must stay within 0 to 86399 seconds, so negative sums round down to the
    // earlier day: -1 is day -1 at 23:59:59. C++ division rounds toward zero and would give day 0.
    // Exactly -86400 is day -1 at midnight.
    for (const Case& c : {Case{-1, 23, 59, 59, -1}, Case{-86400, 0, 0, 0, -1}, Case{90000, 1, 0, 0, 1}}) {
        const CZephTime r = CZephTime(0, 0, 0, 0) + static_cast<int>(c.seconds);
        EXPECT_EQ(r.Hour(), c.hour) << c.seconds;
        EXPECT_EQ(r.Minute(), c.minute) << c.seconds;
        EXPECT_EQ(r.Second(), c.second) << c.seconds;
        EXPECT_EQ(r.Overflow(), c.overflow) << c.seconds;
    }
    const CZephTime fromSeconds(90000L);
    EXPECT_STREQ(static_cast<char*>(fromSeconds), "01:00:00");
    EXPECT_EQ(fromSeconds.Overflow(), 1);
    // The conversion to seconds includes the overflow day: 86400 + 3600.
    EXPECT_EQ(int(fromSeconds), 90000);
    // The constructor drops the sign, whereas the arithmetic above wraps a negative sum back from
    // midnight.
    EXPECT_STREQ(static_cast<char*>(CZephTime(-3600L)), "01:00:00");

    CZephTime added(23, 59, 59, 900);
    // 900 + 200 thousandths leave 100 and carry one second, which runs through 59 seconds, 59
    // minutes and 23 hours into the next day.
    added.Add(0, 0, 0, 200);
    EXPECT_EQ(added.Thousands(), 100);
    EXPECT_EQ(added.Hour(), 0);
    EXPECT_EQ(added.Overflow(), 1);
}

TEST(ZephDateTime, ValidityAndArithmetic)
{
    const CZephDateTime now;
    // A default-constructed value does not count as valid, and neither does a difference or a sum
    // with a plain time. A value built from a date does, as does the sum of two date-times.
    EXPECT_EQ(now.IsValid(), 0);
    const CZephDateTime a(CZephDate(31, 12, 2008));
    EXPECT_EQ(a.IsValid(), 1);
    EXPECT_EQ((a - a).IsValid(), 0);
    EXPECT_EQ((a + CZephTime(1, 0, 0, 0)).IsValid(), 0);

    struct tm broken {};
    // struct tm counts years from 1900 and months from 0, so tm_mon 2 is March.
    broken.tm_year = 2009 - 1900;
    broken.tm_mon = 2;
    broken.tm_mday = 2;
    broken.tm_hour = 23;
    broken.tm_min = 30;
    const CZephDateTime b(&broken);
    EXPECT_EQ(b.Month(), 3);
    EXPECT_EQ(b.Hour(), 23);
    // the sum of two date-times adds the day numbers and the day the times run over
    const CZephDateTime late(&broken);
    const CZephDateTime sum = CZephDateTime(CZephDate(1, 1, 1)) + late;
    EXPECT_EQ(sum.IsValid(), 1);
    EXPECT_TRUE(CZephDateTime(CZephDate(1, 1, 1)) < late);
    struct tm half = broken;
    half.tm_hour = 1;
    // 23:30 + 01:30 is 25:00, so the hour is 1 and the date gets one day on top of the two added
    // day numbers.
    const CZephDateTime over = late + CZephDateTime(&half);
    EXPECT_EQ(over.Hour(), 1);
    EXPECT_EQ(over.Date(), CZephDate(2, 3, 2009) + CZephDate(2, 3, 2009) + 1);
    // With equal dates the time decides: a value built from the date alone comes before 23:30 of
    // that day.
    EXPECT_EQ(CZephDateTime(CZephDate(2, 3, 2009)) < CZephDateTime(&broken), true);
}
