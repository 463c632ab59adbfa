// Date-times as wall-clock values: under a time zone with daylight saving, the hour that the spring
// change skips and the hour that the autumn change repeats convert, compare and subtract like any
// other hour.
#include "TestEnv.h"

#include "basic/Basic.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace basic;

namespace {

struct WallClockCase {
    const char* name;
    const char* zone;
    QDate date;
    QTime time;
    const char* iso;  // the stored form
    const char* text; // CStr
    double ole;       // days since 30.12.1899
};

const WallClockCase kCases[] = {
    {"SpringGap", "Europe/Berlin", QDate(2024, 3, 31), QTime(2, 30), "2024-03-31 02:30:00",
     "31.03.2024 02:30:00", 45382.0 + 2.5 / 24.0},
    {"RepeatedAutumnHour", "Europe/Berlin", QDate(2024, 10, 27), QTime(2, 30), "2024-10-27 02:30:00",
     "27.10.2024 02:30:00", 45592.0 + 2.5 / 24.0},
    {"Midnight", "Europe/Berlin", QDate(2024, 3, 31), QTime(0, 0), "2024-03-31 00:00:00", "31.03.2024",
     45382.0},
    {"ZeroDate", "Europe/Berlin", QDate(1899, 12, 30), QTime(0, 0), "1899-12-30 00:00:00", "00:00:00", 0.0},
    // Cuba changes to summer time at midnight: 00:00 of that day does not exist there
    {"SkippedMidnight", "America/Havana", QDate(2024, 3, 10), QTime(0, 0), "2024-03-10 00:00:00",
     "10.03.2024", 45361.0},
};

void PrintTo(const WallClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class WallClock : public ::testing::TestWithParam<WallClockCase> {
protected:
    testenv::ScopedTimeZone m_zone{GetParam().zone};
};

std::string wall(const QDateTime& d)
{
    return d.date().toString(Qt::ISODate).toStdString() + " " + d.time().toString(Qt::ISODate).toStdString() +
           (d.isValid() ? "" : " (invalid)");
}

std::string expected(const WallClockCase& c)
{
    return c.date.toString(Qt::ISODate).toStdString() + " " + c.time.toString(Qt::ISODate).toStdString();
}

} // namespace

TEST_P(WallClock, TextsBecomeValidDatesWithTheirWallClock)
{
    const WallClockCase& c = GetParam();
    for (const char* in : {c.iso, c.text}) {
        const QDateTime d = CDate(QString::fromLatin1(in));
        EXPECT_TRUE(d.isValid()) << in;
        EXPECT_EQ(wall(d), expected(c)) << in;
        EXPECT_TRUE(IsDate(QString::fromLatin1(in))) << in;
    }
}

TEST_P(WallClock, ConversionsRoundTrip)
{
    const WallClockCase& c = GetParam();
    const QDateTime fromText = CDate(QString::fromLatin1(c.iso));
    const QDateTime fromNumber = DoubleToDate(c.ole);
    EXPECT_EQ(wall(fromNumber), expected(c));
    EXPECT_TRUE(fromNumber.isValid());
    EXPECT_EQ(fromText, fromNumber) << "a date read from a text and one from its number are the same";
    EXPECT_EQ(CStr(fromText), QString::fromLatin1(c.text));
    EXPECT_EQ(CStr(fromNumber), QString::fromLatin1(c.text));
    EXPECT_EQ(CStr(CDate(CStr(fromText))), QString::fromLatin1(c.text));
    EXPECT_NEAR(DateToDouble(fromText), c.ole, 1e-9);
    EXPECT_NEAR(DateToDouble(DoubleToDate(DateToDouble(fromText))), c.ole, 1e-9);
    EXPECT_NEAR(CDbl(QVariant(fromText)), c.ole, 1e-9);
    EXPECT_EQ(Format(QVariant(fromText), QStringLiteral("dd.mm.yyyy hh:nn:ss")),
              c.date.toString(QStringLiteral("dd.MM.yyyy ")) + c.time.toString(QStringLiteral("HH:mm:ss")));
}

TEST_P(WallClock, NeighbouringHoursCompareAndSubtractAsTheClockReads)
{
    const WallClockCase& c = GetParam();
    // the texts an hour before and after, worked out on a clock without zone rules
    auto shifted = [&](int seconds) {
        const QDateTime utc = QDateTime(c.date, c.time, Qt::UTC).addSecs(seconds);
        return CDate(utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    };
    const QDateTime d = CDate(QString::fromLatin1(c.iso));
    const QDateTime hourBefore = shifted(-3600);
    const QDateTime hourAfter = shifted(3600);
    EXPECT_EQ(hourBefore.secsTo(d), 3600);
    EXPECT_EQ(d.secsTo(hourAfter), 3600);
    EXPECT_LT(hourBefore, d);
    EXPECT_LT(d, hourAfter);
    EXPECT_EQ(d.addSecs(3600), hourAfter);
    EXPECT_EQ(DoubleToDate(c.ole + 1.0 / 24.0), hourAfter);
    EXPECT_NEAR(DateToDouble(hourAfter) - DateToDouble(d), 1.0 / 24.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(DaylightSaving, WallClock, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WallClockValues, KeepTheDateAndTimeTheyAreMadeOf)
{
    testenv::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime gap = wallClock(QDate(2024, 3, 31), QTime(2, 30));
    EXPECT_TRUE(gap.isValid());
    EXPECT_EQ(gap.date(), QDate(2024, 3, 31));
    EXPECT_EQ(gap.time(), QTime(2, 30));
    EXPECT_EQ(wallClock(QDate(2024, 3, 31)), wallClock(QDate(2024, 3, 31), QTime(0, 0)));
    // a local time, also one that the zone's rules leave out, is taken by its date and time
    const QDateTime local(QDate(2024, 3, 31), QTime(2, 30));
    EXPECT_EQ(wallClock(local), gap);
    EXPECT_EQ(CDate(QVariant(local)), gap);
    EXPECT_TRUE(IsDate(QVariant(local)));
    EXPECT_EQ(CStr(QVariant(local)), QStringLiteral("31.03.2024 02:30:00"));
    EXPECT_NEAR(DateToDouble(local), 45382.0 + 2.5 / 24.0, 1e-9);
    EXPECT_FALSE(wallClock(QDateTime()).isValid());
    EXPECT_FALSE(IsDate(QVariant(QDateTime())));
}

TEST(WallClockValues, NowIsTheLocalClock)
{
    testenv::ScopedTimeZone zone("Europe/Berlin");
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(wallClock(before), now);
    EXPECT_LE(now, wallClock(after));
    // it compares and subtracts with a date read from its own text
    const QDateTime read = CDate(Format(QVariant(now), QStringLiteral("dd.mm.yyyy hh:nn:ss")));
    EXPECT_LE(read, now);
    EXPECT_EQ(read.secsTo(now), 0);
    EXPECT_EQ(DoubleToDate(DateToDouble(read)), read);
}

TEST(WallClockValues, NowFollowsAChangeOfTheTimeZoneAtOnce)
{
    // zones without daylight saving, so that their offsets hold the whole year; the calls follow
    // each other within the same minute
    const auto secondsAheadOfUtc = [](const char* zone) {
        testenv::ScopedTimeZone scoped(zone);
        const QDateTime now = Now();
        return QDateTime::currentDateTimeUtc().secsTo(now);
    };
    EXPECT_NEAR(secondsAheadOfUtc("Asia/Tokyo"), 9 * 3600, 2);
    EXPECT_NEAR(secondsAheadOfUtc("UTC"), 0, 2);
    EXPECT_NEAR(secondsAheadOfUtc("Asia/Kolkata"), 5 * 3600 + 1800, 2);
    EXPECT_NEAR(secondsAheadOfUtc("Asia/Tokyo"), 9 * 3600, 2);
}
