// Stand-in for the few value routines of basic/Basic.h that the data layer calls, built only while
// the basic library is not part of the tree (see CMakeLists.txt). German regional settings.

#include "basic/Basic.h"

#include "com/ComError.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace basic {

namespace {
// Converts variants, German-formatted text, numbers and dates into one another, and compares or
// pattern-matches text. Strings reach a number only through parseNumber, so IsNumeric and CDbl
// agree on which strings count. Dates become doubles that count days from this origin, with the
// time of day as the fraction: 1 January 1900 is 2. CDbl and CStr throw com::ComError on an
// invalid variant, while ParseDate returns an empty optional for text it can't read.
const QDate kOrigin(1899, 12, 30);

[[noreturn]] void typeMismatch()
{
    throw com::ComError(com::vberr::TypeMismatch, QStringLiteral("basic"),
                        QStringLiteral("Typen unverträglich"));
}

std::optional<double> parseNumber(const QString& in)
{
    QString s = in.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    if (s.contains(QLatin1Char(','))) {
        s.remove(QLatin1Char('.'));
        s.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (s.count(QLatin1Char('.')) > 1 ||
               QRegularExpression(QStringLiteral("^[+-]?\\d{1,3}(\\.\\d{3})+$")).match(s).hasMatch()) {
        // Without a comma, "1.234" is read as 1234, while "1.5" has no group of three and stays a
        // decimal.
        s.remove(QLatin1Char('.'));
    }
    bool ok = false;
    const double d = s.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return d;
}

// Matches all of t from i on against all of p from j on. Only a star recurses; any other pattern
// element consumes exactly one character.
bool likeAt(const QString& t, int i, const QString& p, int j)
{
    while (j < p.size()) {
        const QChar c = p[j];
        if (c == QLatin1Char('*')) {
            while (j < p.size() && p[j] == QLatin1Char('*'))
                ++j;
            if (j == p.size())
                return true;
            // Tries the rest of the pattern at each later position: "*b" on "ab" fails at k = 0
            // and succeeds at k = 1.
            for (int k = i; k <= t.size(); ++k)
                if (likeAt(t, k, p, j))
                    return true;
            return false;
        }
        // Guards the reads of t[i] in the branches below.
        if (i >= t.size())
            return false;
        if (c == QLatin1Char('?')) {
            ++i;
            ++j;
        } else if (c == QLatin1Char('#')) {
            if (!t[i].isDigit())
                return false;
            ++i;
            ++j;
        } else if (c == QLatin1Char('[')) {
            const int end = p.indexOf(QLatin1Char(']'), j + 1);
            if (end < 0)
                return false;
            QString set = p.mid(j + 1, end - j - 1);
            bool negate = set.startsWith(QLatin1Char('!'));
            if (negate)
                set = set.mid(1);
            bool hit = false;
            for (int k = 0; k < set.size(); ++k) {
                // A hyphen forms a range only with a character on both sides, so in "[a-]" it
                // stands for itself.
                if (k + 2 < set.size() && set[k + 1] == QLatin1Char('-')) {
                    if (t[i] >= set[k] && t[i] <= set[k + 2])
                        hit = true;
                    k += 2;
                } else if (t[i] == set[k]) {
                    hit = true;
                }
            }
            // Rejects both a miss in a plain set and a hit in a negated one.
            if (hit == negate)
                return false;
            ++i;
            j = end + 1;
        } else {
            if (t[i] != c)
                return false;
            ++i;
            ++j;
        }
    }
    // The pattern is used up, so leftover text means no match: "a?" does not match "abc".
    return i == t.size();
}
} // namespace

bool IsNumeric(const QVariant& v)
{
    if (!v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString)
        return parseNumber(v.toString()).has_value();
    // Date-times are not numeric here, although CDbl converts them.
    return v.canConvert<double>() && v.typeId() != QMetaType::QDateTime;
}

double CDbl(const QVariant& v)
{
    if (!v.isValid())
        typeMismatch();
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1 : 0;
    if (v.typeId() == QMetaType::QString) {
        const auto d = parseNumber(v.toString());
        if (!d)
            typeMismatch();
        return *d;
    }
    if (v.typeId() == QMetaType::QDateTime)
        return DateToDouble(v.toDateTime());
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        typeMismatch();
    return d;
}

QString CStr(const QVariant& v)
{
    if (!v.isValid())
        throw com::ComError(com::vberr::InvalidUseOfNull, QStringLiteral("basic"),
                            QStringLiteral("Unzulässige Verwendung von Null"));
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("Wahr") : QStringLiteral("Falsch");
    case QMetaType::Double:
    case QMetaType::Float: {
        // Fifteen significant digits hide binary rounding residue: 0.1 + 0.2 gives "0,3".
        QString s = QString::number(v.toDouble(), 'g', 15);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd.MM.yyyy"))
                                        : dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return v.toString();
    }
}

double Round(double x, int digits)
{
    // In the default rounding mode nearbyint sends ties to the even neighbour: with 0 digits, 2.5
    // gives 2 and 3.5 gives 4.
    const double f = std::pow(10.0, digits);
    return std::nearbyint(x * f) / f;
}

int TextCompare(const QString& a, const QString& b)
{
    const int c = a.toCaseFolded().compare(b.toCaseFolded());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool TextEquals(const QString& a, const QString& b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

bool Like(const QString& text, const QString& pattern, bool textCompare)
{
    // The pattern is folded too, so a range such as "[A-Z]" becomes "[a-z]" and still fits the
    // folded text.
    if (textCompare)
        return likeAt(text.toCaseFolded(), 0, pattern.toCaseFolded(), 0);
    return likeAt(text, 0, pattern, 0);
}

double DateToDouble(const QDateTime& d)
{
    const double days = double(kOrigin.daysTo(d.date()));
    // An invalid time counts as midnight; 18:00 gives 0.75.
    const double frac = d.time().isValid() ? d.time().msecsSinceStartOfDay() / 86400000.0 : 0.0;
    return days + frac;
}

QDateTime DoubleToDate(double d)
{
    // floor keeps the fraction non-negative before the origin as well, which mirrors DateToDouble:
    // -0.25 is day -1 at 18:00.
    const double days = std::floor(d);
    const qint64 ms = qint64(std::llround((d - days) * 86400000.0));
    QDateTime dt(kOrigin.addDays(qint64(days)), QTime(0, 0));
    // Rounding can yield a full day of milliseconds; adding them carries into the next date.
    return dt.addMSecs(ms);
}

std::optional<QDateTime> ParseDate(const QString& in)
{
    const QString s = in.trimmed();
    static const QRegularExpression german(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression iso(
        QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    static const QRegularExpression timeOnly(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    QDate date;
    QTime time(0, 0);
    QRegularExpressionMatch m;
    if ((m = german.match(s)).hasMatch()) {
        int y = m.captured(3).toInt();
        // Two-digit years pivot at 30: 29 becomes 2029, 30 becomes 1930.
        if (m.captured(3).size() == 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, m.captured(2).toInt(), m.captured(1).toInt());
        // Seconds left out capture as empty text, which toInt turns into 0.
        if (!m.captured(4).isEmpty())
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    } else if ((m = iso.match(s)).hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!m.captured(4).isEmpty())
            time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    } else if ((m = timeOnly.match(s)).hasMatch()) {
        // A bare time gets day 0, so DateToDouble returns just its fraction: "06:00" gives 0.25.
        date = kOrigin;
        time = QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    }
    // The patterns check only digit counts; "31.02.2024" and "25:00" are refused here, as is text
    // that matched no pattern and left the date null.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

} // namespace basic
