// The date functions of the dialect on date-times around the changes of daylight saving time: the
// results are those of the wall clock, whatever the time zone's rules.
#include "JetSqlDb.h"
#include "TestEnv.h"

#include <gtest/gtest.h>

namespace {

struct DateFunctionCase {
    const char* name;
    const char* zone;
    const char* stored; // the stored text, also written as a #literal#
    const char* row;    // the row of kFunctions on it
};

// Every function on the column D, then on the value's literal.
const char* const kFunctions =
    "SELECT Hour(D), Minute(D), Format(D, 'dd.mm.yyyy hh:nn:ss'), CStr(D), CDate(D), DateAdd('h', 1, D), "
    "DateAdd('n', 30, D), DateAdd('d', 1, D), DateDiff('n', D, DateAdd('h', 2, D)), "
    "DateDiff('h', #2024-03-30 23:00:00#, D), D + 0, Hour(#%1#), DateAdd('h', 1, #%1#), DateSerial(Year(D), "
    "Month(D), Day(D)) FROM T";

const DateFunctionCase kDateCases[] = {
    {"SpringGap", "Europe/Berlin", "2024-03-31 02:30:00",
     "2|30|31.03.2024 02:30:00|31.03.2024 02:30:00|2024-03-31 02:30:00|2024-03-31 03:30:00|"
     "2024-03-31 03:00:00|2024-04-01 02:30:00|120|3|2024-03-31 02:30:00|2|2024-03-31 03:30:00|2024-03-31 "
     "00:00:00"},
    {"RepeatedAutumnHour", "Europe/Berlin", "2024-10-27 02:30:00",
     "2|30|27.10.2024 02:30:00|27.10.2024 02:30:00|2024-10-27 02:30:00|2024-10-27 03:30:00|"
     "2024-10-27 03:00:00|2024-10-28 02:30:00|120|5043|2024-10-27 02:30:00|2|2024-10-27 03:30:00|2024-10-27 "
     "00:00:00"},
    {"Midnight", "Europe/Berlin", "2024-03-31 00:00:00",
     "0|0|31.03.2024 00:00:00|31.03.2024|2024-03-31 00:00:00|2024-03-31 01:00:00|"
     "2024-03-31 00:30:00|2024-04-01 00:00:00|120|1|2024-03-31 00:00:00|0|2024-03-31 01:00:00|2024-03-31 "
     "00:00:00"},
    {"ZeroDate", "Europe/Berlin", "1899-12-30 00:00:00",
     "0|0|30.12.1899 00:00:00|00:00:00|1899-12-30 00:00:00|1899-12-30 01:00:00|"
     "1899-12-30 00:30:00|1899-12-31 00:00:00|120|-1089167|1899-12-30 00:00:00|0|1899-12-30 "
     "01:00:00|1899-12-30 00:00:00"},
    // Cuba changes to summer time at midnight: 00:00 of that day does not exist there
    {"SkippedMidnight", "America/Havana", "2024-03-10 00:00:00",
     "0|0|10.03.2024 00:00:00|10.03.2024|2024-03-10 00:00:00|2024-03-10 01:00:00|"
     "2024-03-10 00:30:00|2024-03-11 00:00:00|120|-503|2024-03-10 00:00:00|0|2024-03-10 01:00:00|"
     "2024-03-10 00:00:00"},
};

void PrintTo(const DateFunctionCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string lines(const QStringList& rows)
{
    return rows.join(QLatin1Char('\n')).toStdString();
}

class DateFunctions : public ::testing::TestWithParam<DateFunctionCase> {
protected:
    testenv::ScopedTimeZone m_zone{GetParam().zone};
};

} // namespace

TEST_P(DateFunctions, GiveTheWallClockResult)
{
    const DateFunctionCase& c = GetParam();
    JetSqlDb db;
    db.exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, D DATETIME)");
    db.reloadNames();
    db.exec((QByteArray("INSERT INTO T VALUES (1, '") + c.stored + "')").constData());
    EXPECT_EQ(lines(db.rows(QString::fromLatin1(kFunctions).arg(QLatin1String(c.stored)))), c.row);
    // the value as a parameter
    EXPECT_EQ(lines(db.rows(QStringLiteral("SELECT ID FROM T WHERE D = ? AND Hour(?) = Hour(D)"),
                            {QString::fromLatin1(c.stored), QString::fromLatin1(c.stored)})),
              "1");
}

INSTANTIATE_TEST_SUITE_P(DaylightSaving, DateFunctions, ::testing::ValuesIn(kDateCases),
                         [](const auto& info) { return std::string(info.param.name); });
