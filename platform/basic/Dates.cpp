// Dates: the German and ISO date texts, IsDate/CDate, and VB's date numbers (days since 30.12.1899).
#include "Basic.h"
#include "Internals.h"

#include "com/ComError.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace basic {

using namespace detail;

namespace {

const QDate& origin()
{
    static const QDate date(1899, 12, 30);
    return date;
}

constexpr qint64 kMsecsPerDay = 86400000;

// Reads a fixed grammar from a text, character by character.
class Scanner {
public:
    explicit Scanner(const QString& s) : m_s(s) {}
    bool atEnd() const { return m_i >= m_s.size(); }
    int pos() const { return int(m_i); }
    void setPos(int p) { m_i = p; }
    QChar peek() const { return atEnd() ? QChar() : m_s[m_i]; }
    bool take(QChar c)
    {
        if (peek() != c || atEnd())
            return false;
        ++m_i;
        return true;
    }
    // Between minDigits and maxDigits digits; returns how many were read (0 when too few).
    int number(int minDigits, int maxDigits, int& value)
    {
        const qsizetype start = m_i;
        value = 0;
        while (!atEnd() && m_i - start < maxDigits && m_s[m_i] >= QLatin1Char('0') &&
               m_s[m_i] <= QLatin1Char('9'))
            value = value * 10 + (m_s[m_i++].unicode() - '0');
        const int count = int(m_i - start);
        if (count < minDigits) {
            m_i = start;
            return 0;
        }
        return count;
    }
    bool blanks()
    {
        bool any = false;
        while (!atEnd() && m_s[m_i].isSpace()) {
            ++m_i;
            any = true;
        }
        return any;
    }

private:
    const QString& m_s;
    qsizetype m_i = 0;
};

bool isTimeSeparator(QChar c)
{
    return c == QLatin1Char(':') || c == regional().timeSeparator;
}

// "13:45" or "13:45:10" (hours and minutes of one or two digits); with fractions, "13:45:10.250"
// as ISO texts written by Qt and SQLite have them.
bool parseTime(Scanner& sc, bool fractions, QTime& out)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (!sc.number(1, 2, h) || !isTimeSeparator(sc.peek()))
        return false;
    const QChar sep = sc.peek();
    sc.take(sep);
    if (!sc.number(1, 2, m))
        return false;
    if (sc.take(sep)) {
        if (!sc.number(1, 2, s))
            return false;
        if (fractions && sc.take(QLatin1Char('.'))) {
            int f = 0;
            const int digits = sc.number(1, 3, f);
            if (digits == 0)
                return false;
            ms = digits == 1 ? f * 100 : digits == 2 ? f * 10 : f;
            int ignored = 0;
            while (sc.number(1, 1, ignored)) {
            }
        }
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    out = QTime(h, m, s, ms);
    return true;
}

// An optional time after the date: blanks (or 'T' after an ISO date), then the time, then the end.
bool parseTimeTail(Scanner& sc, bool iso, QTime& time)
{
    time = QTime(0, 0);
    if (sc.atEnd())
        return true;
    if (!sc.blanks() && !(iso && sc.take(QLatin1Char('T'))))
        return false;
    if (sc.atEnd())
        return true;
    return parseTime(sc, iso, time) && sc.atEnd();
}

std::optional<QDateTime> parseIso(const QString& t)
{
    Scanner sc(t);
    int y = 0, m = 0, d = 0;
    if (sc.number(4, 4, y) != 4 || !sc.take(QLatin1Char('-')) || !sc.number(1, 2, m) ||
        !sc.take(QLatin1Char('-')) || !sc.number(1, 2, d))
        return std::nullopt;
    QTime time;
    if (!parseTimeTail(sc, true, time))
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid() || y < 100)
        return std::nullopt;
    return wallClock(date, time);
}

std::optional<QDateTime> parseGerman(const QString& t)
{
    Scanner sc(t);
    int d = 0, m = 0, y = 0;
    if (!sc.number(1, 2, d))
        return std::nullopt;
    const QChar sep = sc.peek();
    if (sep != QLatin1Char('.') && sep != QLatin1Char('/') && sep != regional().dateSeparator)
        return std::nullopt;
    sc.take(sep);
    if (!sc.number(1, 2, m) || !sc.take(sep))
        return std::nullopt;
    const int yearDigits = sc.number(2, 4, y);
    if (yearDigits == 2)
        y += y < 30 ? 2000 : 1900;
    else if (yearDigits != 4 || y < 100)
        return std::nullopt;
    QTime time;
    if (!parseTimeTail(sc, false, time))
        return std::nullopt;
    const QDate date(y, m, d);
    if (!date.isValid())
        return std::nullopt;
    return wallClock(date, time);
}

QString two(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

} // namespace

QDateTime wallClock(const QDate& date, const QTime& time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime wallClock(const QDateTime& dateTime)
{
    if (dateTime.timeSpec() == Qt::UTC)
        return dateTime;
    // also a local time that the zone's rules make invalid (in the skipped hour) keeps its date and time
    return dateTime.date().isValid() ? wallClock(dateTime.date(), dateTime.time()) : QDateTime();
}

QDateTime Now()
{
    // Asking for the local time consults the time zone on every call (some microseconds), which
    // code that dates thousands of rows would pay for on each row. The clock is read in UTC and the
    // zone's offset is looked up again only when the UTC minute or the TZ setting changes (a zone
    // changes its offset on whole minutes).
    struct Offset {
        int64_t minute = std::numeric_limits<int64_t>::min();
        int64_t ms = 0;
        bool zoneSet = false;
        QByteArray zone;
    };
    thread_local Offset cached;
    const int64_t utc = QDateTime::currentMSecsSinceEpoch();
    const int64_t minute = utc >= 0 ? utc / 60000 : (utc - 59999) / 60000;
    const char* zone = std::getenv("TZ");
    if (minute != cached.minute || (zone != nullptr) != cached.zoneSet || (zone && cached.zone != zone)) {
        cached.ms = int64_t(QDateTime::fromMSecsSinceEpoch(utc).offsetFromUtc()) * 1000;
        cached.minute = minute;
        cached.zoneSet = zone != nullptr;
        cached.zone = zone ? QByteArray(zone) : QByteArray();
    }
    return QDateTime::fromMSecsSinceEpoch(utc + cached.ms, Qt::UTC);
}

std::optional<QDateTime> ParseDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (auto iso = parseIso(t))
        return iso;
    if (auto german = parseGerman(t))
        return german;
    Scanner sc(t);
    QTime time;
    if (parseTime(sc, false, time) && sc.atEnd())
        return wallClock(origin(), time);
    return std::nullopt;
}

bool IsDate(const QVariant& v)
{
    if (IsNull(v))
        return false;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return wallClock(v.toDateTime()).isValid();
    case QMetaType::QDate:
        return v.toDate().isValid();
    case QMetaType::QTime:
        return v.toTime().isValid();
    case QMetaType::QString:
        return ParseDate(v.toString()).has_value();
    default:
        return false;
    }
}

QDateTime CDate(const QVariant& v)
{
    if (IsNull(v))
        raise(com::vberr::InvalidUseOfNull);
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = wallClock(v.toDateTime());
        if (!d.isValid())
            raise(com::vberr::TypeMismatch);
        return d;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        if (!d.isValid())
            raise(com::vberr::TypeMismatch);
        return wallClock(d);
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (!t.isValid())
            raise(com::vberr::TypeMismatch);
        return wallClock(origin(), t);
    }
    case QMetaType::QString:
        if (auto d = ParseDate(v.toString()))
            return *d;
        raise(com::vberr::TypeMismatch);
    default:
        break;
    }
    if (v.typeId() == QMetaType::Bool || isNumberType(v))
        return DoubleToDate(CDbl(v));
    raise(com::vberr::TypeMismatch);
}

double DateToDouble(const QDateTime& d)
{
    // read through the wall clock: valid whenever it has a date, also a local time
    if (!d.date().isValid())
        raise(com::vberr::TypeMismatch);
    const double days = double(origin().daysTo(d.date()));
    const double fraction = double(d.time().msecsSinceStartOfDay()) / double(kMsecsPerDay);
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DoubleToDate(double d)
{
    // 01.01.100 to 31.12.9999, as VB's dates.
    if (!std::isfinite(d) || d < -657434.0 || d >= 2958466.0)
        raise(com::vberr::Overflow);
    qint64 days = qint64(std::trunc(d));
    qint64 msecs = std::llround(std::fabs(d - double(days)) * double(kMsecsPerDay));
    if (msecs >= kMsecsPerDay) {
        msecs -= kMsecsPerDay;
        days += d < 0 ? -1 : 1;
    }
    return wallClock(origin().addDays(days), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

namespace detail {

QString dateText(const QDateTime& d)
{
    const Regional& r = regional();
    const QDate date = d.date();
    const QTime time = d.time();
    const QString timeText =
        two(time.hour()) + r.timeSeparator + two(time.minute()) + r.timeSeparator + two(time.second());
    // VB shows the zero date (30.12.1899) as its time alone.
    if (date == origin())
        return timeText;
    QString text = two(date.day()) + r.dateSeparator + two(date.month()) + r.dateSeparator +
                   QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
    if (time.hour() != 0 || time.minute() != 0 || time.second() != 0)
        text += QLatin1Char(' ') + timeText;
    return text;
}

} // namespace detail
} // namespace basic
