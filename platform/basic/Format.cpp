// VB's Format function: number, date and text pictures and the named formats, under the regional
// settings (German unless changed).
#include "Basic.h"
#include "Internals.h"

#include "com/ComError.h"

#include <cmath>
#include <vector>

namespace basic {

using namespace detail;

namespace {

// ---- Pictures ----------------------------------------------------------------------------------

// One item of a picture: a character that may have a meaning, or literal text ("\x", "quoted").
struct Item {
    // An item is one or the other: a literal keeps its characters in `text` and leaves `ch` null,
    // while a plain character sits in `ch` with `text` empty.
    bool literal = false;
    QChar ch;
    QString text;
};

// Walks the picture once and turns each escape or quoted run into a single literal item. The
// picture 0\x"ab" gives three items: the plain '0', the literal "x" and the literal "ab". Later
// code can then test `ch` for a meaning without tracking quotes.
std::vector<Item> lex(const QString& picture)
{
    std::vector<Item> items;
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\\')) {
            // A backslash at the very end has nothing to escape and yields no item.
            if (i + 1 < picture.size())
                items.push_back({true, QChar(), QString(picture[++i])});
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = picture.indexOf(QLatin1Char('"'), i + 1);
            // An unclosed quote runs to the end of the picture; `stop` is then the size, so the
            // loop ends after this item.
            const qsizetype stop = end < 0 ? picture.size() : end;
            items.push_back({true, QChar(), picture.mid(i + 1, stop - i - 1)});
            i = stop;
        } else {
            items.push_back({false, c, QString()});
        }
    }
    return items;
}

// The sections of a picture, split at ';' outside literals.
std::vector<QString> sections(const QString& picture)
{
    // Starts with one empty section, so callers may index [0] even for an empty picture. "0;"
    // gives two sections, the second one empty.
    std::vector<QString> result(1);
    for (qsizetype i = 0; i < picture.size(); ++i) {
        const QChar c = picture[i];
        if (c == QLatin1Char('\\') && i + 1 < picture.size()) {
            // Escapes and quotes are copied with their marks, because each section goes through
            // lex() again later.
            result.back() += c;
            result.back() += picture[++i];
        } else if (c == QLatin1Char('"')) {
            const qsizetype end = picture.indexOf(QLatin1Char('"'), i + 1);
            // Here `stop` is the last character to copy, so an unclosed quote ends at size - 1
            // rather than at size as in lex().
            const qsizetype stop = end < 0 ? picture.size() - 1 : end;
            result.back() += picture.mid(i, stop - i + 1);
            i = stop;
        } else if (c == QLatin1Char(';')) {
            result.emplace_back();
        } else {
            result.back() += c;
        }
    }
    return result;
}

// Decides which formatter Format() calls; Number and Literal pictures both end in formatNumber().
enum class Kind { Number, Date, Text, Literal };

bool isDateLetter(QChar c)
{
    return QStringLiteral("dmyhnswqct").contains(c.toLower());
}

// Judges the whole picture, all sections together, by its unquoted characters. A '0' or '#'
// settles it at once, so "0 Std" is a number picture although 'S', 't' and 'd' are date letters.
// Without a digit placeholder, a date letter outranks the text signs.
Kind classify(const QString& picture)
{
    bool date = false, text = false;
    for (const Item& item : lex(picture)) {
        if (item.literal)
            continue;
        const QChar c = item.ch;
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            return Kind::Number;
        if (isDateLetter(c))
            date = true;
        if (QStringLiteral("@&<>!").contains(c))
            text = true;
    }
    if (date)
        return Kind::Date;
    if (text)
        return Kind::Text;
    return Kind::Literal;
}

// Drops the quotes and backslashes and keeps every other character as it stands, so a '0' in such
// a section is shown as "0" and takes no digit.
QString literalText(const QString& picture)
{
    QString s;
    for (const Item& item : lex(picture))
        s += item.literal ? item.text : QString(item.ch);
    return s;
}

// ---- Numbers -----------------------------------------------------------------------------------

QString groupDigits(const QString& digits, QChar group)
{
    QString s;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // n - i is the number of digits still to come. For "1234567" the separator goes in before
        // i = 1 (6 left) and i = 4 (3 left); i > 0 keeps one from leading a text such as "123456".
        if (i > 0 && (n - i) % 3 == 0)
            s += group;
        s += digits[i];
    }
    return s;
}

// Formats the magnitude `x` (>= 0) with one section of a number picture.
QString formatNumberSection(double x, const QString& section)
{
    const Regional& r = regional();
    const std::vector<Item> items = lex(section);
    const qsizetype n = qsizetype(items.size());
    // Checks the bounds itself, so the exponent search and the exponent output may ask about
    // positions past the end.
    auto isDigitAt = [&](qsizetype i) {
        return i >= 0 && i < n && !items[size_t(i)].literal &&
               (items[size_t(i)].ch == QLatin1Char('0') || items[size_t(i)].ch == QLatin1Char('#'));
    };
    // Gives a null character for literals, so a quoted '.', ',' or '%' never counts as a sign.
    // Unlike isDigitAt() it checks no bounds: `i` must be below n.
    auto charAt = [&](qsizetype i) { return items[size_t(i)].literal ? QChar() : items[size_t(i)].ch; };

    // Find the decimal point and the exponent.
    qsizetype point = -1, exponent = -1;
    // In "0.00E+00" this finds point = 1 and exponent = 4. An 'E' counts only when a sign and a
    // digit placeholder follow; otherwise it is printed like any other character. A '.' behind the
    // exponent is not the decimal point.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = charAt(i);
        if (c == QLatin1Char('.') && point < 0 && exponent < 0)
            point = i;
        if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && exponent < 0 && i + 1 < n &&
            (charAt(i + 1) == QLatin1Char('+') || charAt(i + 1) == QLatin1Char('-')) && isDigitAt(i + 2))
            exponent = i;
    }
    const qsizetype mantissaEnd = exponent >= 0 ? exponent : n;
    const qsizetype intEnd = point >= 0 ? point : mantissaEnd;

    // For "#,##0.00" the loops below give intPlaceholders = 4, minInt = 1, firstInt = 0, lastInt =
    // 4, and 2 for both fraction counts.
    int intPlaceholders = 0, minInt = 0, fracPlaceholders = 0, minFrac = 0;
    qsizetype firstInt = -1, lastInt = -1;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (isDigitAt(i)) {
            if (firstInt < 0)
                firstInt = i;
            lastInt = i;
            ++intPlaceholders;
        }
    }
    // The integer part shows at least as many digits as there are placeholders from the first '0'.
    bool seenZero = false;
    for (qsizetype i = 0; i < intEnd; ++i) {
        if (isDigitAt(i)) {
            seenZero = seenZero || charAt(i) == QLatin1Char('0');
            if (seenZero)
                ++minInt;
        }
    }
    // Without a point the loop does not run, fracPlaceholders stays 0 and the value is rounded to
    // a whole number.
    for (qsizetype i = point + 1; point >= 0 && i < mantissaEnd; ++i) {
        if (isDigitAt(i)) {
            ++fracPlaceholders;
            // The last '0' sets the minimum, whatever stands before it: ".0#0#" has four
            // placeholders and minFrac = 3.
            if (charAt(i) == QLatin1Char('0'))
                minFrac = fracPlaceholders;
        }
    }
    // Commas between digit placeholders group; commas right of the last one divide by 1000.
    bool grouping = false;
    int scale = 0, percent = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = charAt(i);
        // "#,##0" groups, while "0,," has scale = 2 and shows 1234567 as "1". A comma left of the
        // first placeholder does neither, yet the output loop still swallows it.
        if (c == QLatin1Char(',') && i < intEnd && firstInt >= 0) {
            if (i > firstInt && i < lastInt)
                grouping = true;
            else if (i > lastInt)
                ++scale;
        }
        // Each percent sign multiplies by 100, wherever it stands in the section; the sign itself
        // is printed by the output loop.
        if (c == QLatin1Char('%'))
            ++percent;
    }
    for (int i = 0; i < percent; ++i)
        x *= 100.0;
    for (int i = 0; i < scale; ++i)
        x /= 1000.0;

    // Cutting to 15 digits first removes the binary error before the picture rounds. 1.005 is
    // stored slightly below that value, but becomes exactly 1.005 here and so gives "1,01" under
    // "0.00".
    Decimal d = toDecimal(x, 15);
    int sciExponent = 0;
    if (exponent >= 0 && !d.isZero()) {
        // The mantissa gets as many integer digits as there are placeholders, at least one. 12345
        // has exponent 5; with "0.00E+00" wanted is 1, sciExponent becomes 4 and the mantissa
        // 1.2345 is rounded to "1,23", giving "1,23E+04".
        const int wanted = std::max(1, intPlaceholders);
        sciExponent = d.exponent - wanted;
        d.exponent = wanted;
        roundDecimal(d, fracPlaceholders, Half::AwayFromZero);
        // Rounding can carry into a new digit: 9996 becomes 9.996 and then 10.00. Moving the point
        // back gives 1.00, and the exponent goes up from 3 to 4 to keep the value.
        if (d.exponent > wanted) {
            ++sciExponent;
            d.exponent = wanted;
        }
    } else {
        roundDecimal(d, fracPlaceholders, Half::AwayFromZero);
    }

    // integerDigits() gives "" below 1, so only the zero padding puts a digit before the point:
    // 0.5 is "0,50" under "0.00" but ",5" under "#.##".
    QString whole = QString::fromLatin1(integerDigits(d));
    if (whole.size() < minInt)
        whole = QString(minInt - whole.size(), QLatin1Char('0')) + whole;
    QString fraction = QString::fromLatin1(fractionDigits(d, fracPlaceholders));
    // Zeros that fall on '#' places are dropped from the right, down to the last '0' place: 1.5
    // under "0.0##" goes from "500" to "5".
    while (fraction.size() > minFrac && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);

    QString out;
    int placeholder = 0; // integer placeholders seen so far, from the left
    int fractionIndex = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const Item& item = items[size_t(i)];
        if (item.literal) {
            out += item.text;
            continue;
        }
        const QChar c = item.ch;
        // The exponent is written in one go here: letter, sign and digits. The sign and the
        // placeholders behind it are skipped by moving `i`.
        if (i == exponent) {
            const QChar sign = charAt(i + 1);
            out += c;
            // A minus is shown under both "E+" and "E-"; a plus only under "E+".
            if (sciExponent < 0)
                out += QLatin1Char('-');
            else if (sign == QLatin1Char('+'))
                out += QLatin1Char('+');
            int digits = 0, minDigits = 0;
            qsizetype j = i + 2;
            for (; isDigitAt(j); ++j) {
                ++digits;
                if (charAt(j) == QLatin1Char('0'))
                    minDigits = digits;
            }
            // Zeros pad up to the last '0' placeholder, and a longer exponent is never cut: "E+00"
            // shows 4 as "04" and 100 as "100".
            out += QString::number(std::abs(sciExponent))
                       .rightJustified(std::max(minDigits, 1), QLatin1Char('0'));
            // The loop's own ++i then lands on the first item behind the exponent.
            i = j - 1;
            continue;
        }
        if (isDigitAt(i) && i < intEnd) {
            // Digits fill the placeholders from the right; the leftmost one takes all that remain.
            const int fromRight = intPlaceholders - 1 - placeholder;
            ++placeholder;
            // With grouping the first placeholder writes the complete grouped number and the
            // others write nothing, so text between the placeholders ends up behind the whole
            // number.
            if (grouping) {
                if (fromRight == intPlaceholders - 1)
                    out += groupDigits(whole, r.group);
                continue;
            }
            const qsizetype len = whole.size();
            // Trace 1234567 under "000-00": five placeholders, so the first takes left(7 - 4) =
            // "123", the next two take '4' and '5', then comes '-', then '6' and '7', giving
            // "12345-67".
            if (fromRight == intPlaceholders - 1) {
                if (len > fromRight)
                    out += whole.left(len - fromRight);
            } else if (len - 1 - fromRight >= 0) {
                // A placeholder with no digit left for it prints nothing; the '0' places were
                // already covered when `whole` was padded.
                out += whole[len - 1 - fromRight];
            }
            continue;
        }
        // Integer and exponent placeholders were handled above, so this is a fraction place.
        // Places past the trimmed fraction print nothing.
        if (isDigitAt(i)) {
            if (fractionIndex < fraction.size())
                out += fraction[fractionIndex];
            ++fractionIndex;
            continue;
        }
        // The point is printed even if no fraction digits remain: 5 under "0.##" gives "5,".
        if (i == point) {
            out += r.decimal;
            continue;
        }
        // Commas of the integer part have done their work as grouping or scaling; others are
        // printed as text.
        if (c == QLatin1Char(',') && firstInt >= 0 && i < intEnd)
            continue;
        out += c;
    }
    return out;
}

// Compares finished texts instead of testing a limit, so scaling, percent and the number of places
// are all taken into account. Under "0.00", -0.004 gives the same "0,00" as zero.
bool roundsToZero(double x, const QString& section)
{
    return formatNumberSection(std::fabs(x), section) == formatNumberSection(0.0, section);
}

// Picks the section by the sign of the unrounded value. The second section gets the magnitude and
// no automatic minus, so it must show the sign itself. An empty section falls back to the first:
// "0;" shows -5 as "-5".
QString formatNumber(double x, const QString& picture)
{
    const std::vector<QString> secs = sections(picture);
    if (x < 0 && secs.size() >= 2 && !secs[1].isEmpty())
        return formatNumberSection(-x, secs[1]);
    if (x == 0 && secs.size() >= 3 && !secs[2].isEmpty())
        return formatNumberSection(0.0, secs[2]);
    const QString text = formatNumberSection(std::fabs(x), secs[0]);
    // A negative value that rounds to zero is shown without a sign ("0,00", not "-0,00").
    if (x < 0 && !roundsToZero(x, secs[0]))
        return QLatin1Char('-') + text;
    return text;
}

// ---- Dates -------------------------------------------------------------------------------------

const char* const kMonths[] = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                               "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
// Indexed by month() - 1, which is 0 to 11 for a valid date.
const char* const kMonthsShort[] = {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun",
                                    "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
// Sunday comes first to match the weekday number that formatDate() works out.
const char* const kDays[] = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
const char* const kDaysShort[] = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};

// One output step of a date picture. `letter`, `count` and `minute` matter only for Letter,
// `upper` only for AmPm and AP, and `text` only for Literal.
struct DateToken {
    enum Kind { Literal, Letter, DateSep, TimeSep, AmPm, AP } kind = Literal;
    QChar letter; // lower case: d m y h n s w q c t
    // Length of the run, which chooses the form: "d", "dd" and "dddd" are single tokens with
    // counts 1, 2 and 4.
    int count = 0;
    bool minute = false; // an 'm' that means minutes
    bool upper = false;  // AM/PM written in capitals
    QString text;
};

QString twoFormat(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Works in two passes: the first joins the items into tokens, the second settles which 'm' runs
// are minutes. The second needs the letters on both sides, so it can start only when all tokens
// exist.
std::vector<DateToken> lexDate(const QString& picture)
{
    const std::vector<Item> items = lex(picture);
    std::vector<DateToken> tokens;
    const size_t n = items.size();
    // Ignores case but demands unquoted characters throughout, so a quoted "am/pm" stays text.
    auto matchWord = [&](size_t i, const char* word) {
        for (size_t k = 0; word[k]; ++k)
            if (i + k >= n || items[i + k].literal ||
                items[i + k].ch.toLower() != QChar::fromLatin1(word[k]).toLower())
                return false;
        return true;
    };
    for (size_t i = 0; i < n; ++i) {
        const Item& item = items[i];
        DateToken t;
        if (item.literal) {
            t.text = item.text;
        } else if (matchWord(i, "am/pm")) {
            t.kind = DateToken::AmPm;
            t.upper = item.ch.isUpper();
            // Together with the loop's ++i this passes all five characters; otherwise the 'm'
            // would be read as a month and the '/' as a date separator.
            i += 4;
        } else if (matchWord(i, "a/p")) {
            t.kind = DateToken::AP;
            t.upper = item.ch.isUpper();
            i += 2;
        } else if (isDateLetter(item.ch)) {
            t.kind = DateToken::Letter;
            t.letter = item.ch.toLower();
            t.count = 1;
            // Upper and lower case join in one run, so "DDdd" counts as four.
            while (i + 1 < n && !items[i + 1].literal && items[i + 1].ch.toLower() == t.letter) {
                ++t.count;
                ++i;
            }
            // Only a run of exactly five has a meaning for 't'. Any other length is printed as
            // text, in the case of its first letter.
            if (t.letter == QLatin1Char('t') && t.count != 5) {
                t.kind = DateToken::Literal;
                t.text = QString(t.count, item.ch);
            }
        } else if (item.ch == QLatin1Char('/')) {
            t.kind = DateToken::DateSep;
        } else if (item.ch == QLatin1Char(':')) {
            t.kind = DateToken::TimeSep;
        } else {
            t.text = QString(item.ch);
        }
        tokens.push_back(t);
    }
    // 'm' and "mm" are minutes right after an hour or right before seconds, months otherwise.
    auto neighbour = [&](size_t i, int step) -> const DateToken* {
        // Separators, literals and AM/PM marks are skipped, so in "hh:mm" the letter before "mm"
        // is the 'h'. At either end of the picture there is no neighbour and the result is null.
        for (qsizetype j = qsizetype(i) + step; j >= 0 && j < qsizetype(tokens.size()); j += step)
            if (tokens[size_t(j)].kind == DateToken::Letter)
                return &tokens[size_t(j)];
        return nullptr;
    };
    // In "hh:mm dd.mm.yyyy" the first "mm" follows an 'h' and means minutes; the second stands
    // between 'd' and 'y' and means the month. Runs of three or more are always month names.
    for (size_t i = 0; i < tokens.size(); ++i) {
        DateToken& t = tokens[i];
        if (t.kind != DateToken::Letter || t.letter != QLatin1Char('m') || t.count > 2)
            continue;
        const DateToken* before = neighbour(i, -1);
        const DateToken* after = neighbour(i, 1);
        t.minute =
            (before && before->letter == QLatin1Char('h')) || (after && after->letter == QLatin1Char('s'));
    }
    return tokens;
}

// Declared early because formatDate() and the three helpers below call each other. The recursion
// stops after one level: their fixed pictures hold no "ddddd", "dddddd" or "ttttt".
QString formatDate(const QDateTime& dt, const QString& picture);

QString shortDate(const QDateTime& dt)
{
    // The '/' is a placeholder for the regional date separator, not a fixed slash.
    return formatDate(dt, QStringLiteral("dd/mm/yyyy"));
}

QString longDate(const QDateTime& dt)
{
    return formatDate(dt, QStringLiteral("dddd, d. mmmm yyyy"));
}

QString longTime(const QDateTime& dt)
{
    return formatDate(dt, QStringLiteral("hh:nn:ss"));
}

QString formatDate(const QDateTime& dt, const QString& picture)
{
    const Regional& r = regional();
    const QDate date = dt.date();
    const QTime time = dt.time();
    const std::vector<DateToken> tokens = lexDate(picture);
    bool twelve = false;
    // Needs its own pass before any output: one AM/PM mark turns every hour in the picture to the
    // 12-hour clock, including those that stand before it.
    for (const DateToken& t : tokens)
        twelve = twelve || t.kind == DateToken::AmPm || t.kind == DateToken::AP;
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int hour = twelve ? (time.hour() % 12 == 0 ? 12 : time.hour() % 12) : time.hour();
    // Qt counts Monday as 1 and Sunday as 7; the remainder moves Sunday to 0 and leaves the others
    // unchanged.
    const int weekday = date.dayOfWeek() % 7; // 0 = Sunday

    QString out;
    for (const DateToken& t : tokens) {
        switch (t.kind) {
        case DateToken::Literal:
            out += t.text;
            break;
        case DateToken::DateSep:
            out += r.dateSeparator;
            break;
        case DateToken::TimeSep:
            out += r.timeSeparator;
            break;
        case DateToken::AmPm: {
            const QString s = time.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            out += t.upper ? s.toUpper() : s;
            break;
        }
        case DateToken::AP: {
            const QString s = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += t.upper ? s.toUpper() : s;
            break;
        }
        case DateToken::Letter:
            switch (t.letter.unicode()) {
            case 'd':
                // One or two letters give the day of the month, three or four the weekday name,
                // five the short date and six or more the long date.
                if (t.count == 1)
                    out += QString::number(date.day());
                else if (t.count == 2)
                    out += twoFormat(date.day());
                else if (t.count == 3)
                    out += QString::fromUtf8(kDaysShort[weekday]);
                else if (t.count == 4)
                    out += QString::fromUtf8(kDays[weekday]);
                else if (t.count == 5)
                    out += shortDate(dt);
                else
                    out += longDate(dt);
                break;
            case 'm':
                // `minute` is set only for runs of one or two, so the month names below cannot be
                // reached by minutes.
                if (t.minute)
                    out += t.count == 1 ? QString::number(time.minute()) : twoFormat(time.minute());
                else if (t.count == 1)
                    out += QString::number(date.month());
                else if (t.count == 2)
                    out += twoFormat(date.month());
                else if (t.count == 3)
                    out += QString::fromUtf8(kMonthsShort[date.month() - 1]);
                else
                    out += QString::fromUtf8(kMonths[date.month() - 1]);
                break;
            case 'y':
                // A single 'y' is the day of the year, not a year. "yyy" joins both: 5 February
                // 2024 gives "24" and "36", so "2436".
                if (t.count == 1)
                    out += QString::number(date.dayOfYear());
                else if (t.count == 2)
                    out += twoFormat(date.year() % 100);
                else if (t.count == 3)
                    out += twoFormat(date.year() % 100) + QString::number(date.dayOfYear());
                else
                    out += QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
                break;
            case 'h':
                out += t.count == 1 ? QString::number(hour) : twoFormat(hour);
                break;
            case 'n':
                // 'n' means minutes wherever it stands, so the fixed time pictures use it and do
                // not depend on their neighbours.
                out += t.count == 1 ? QString::number(time.minute()) : twoFormat(time.minute());
                break;
            case 's':
                out += t.count == 1 ? QString::number(time.second()) : twoFormat(time.second());
                break;
            case 'w':
                if (t.count == 1) {
                    // Counts from Sunday = 1 to Saturday = 7.
                    out += QString::number(weekday + 1);
                } else {
                    // Week 1 is the week of 1 January; weeks begin on Sunday.
                    const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                    // Adding the weekday of 1 January lines the days up with Sunday weeks. In 2024
                    // that day is a Monday, so jan1 = 1: 6 January gives (5 + 1) / 7 + 1 = 1, and
                    // Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
                    out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
                }
                break;
            case 'q':
                // Whole-number division: May gives 4 / 3 + 1 = 2.
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case 'c':
                out += dateText(dt);
                break;
            case 't':
                // lexDate() lets only runs of exactly five through as a letter.
                out += longTime(dt);
                break;
            default:
                break;
            }
            break;
        }
    }
    return out;
}

// ---- Texts -------------------------------------------------------------------------------------

QString formatText(const QString& value, const QString& picture)
{
    // Only the first section is used for texts.
    const std::vector<Item> items = lex(sections(picture)[0]);
    bool leftToRight = false;
    int placeholders = 0;
    QString s = value;
    // The case and direction signs act on the whole text wherever they stand, so they are gathered
    // before any output. If both '<' and '>' occur, the later one wins. The placeholders must be
    // counted now, because filling from the right needs the total.
    for (const Item& item : items) {
        if (item.literal)
            continue;
        if (item.ch == QLatin1Char('<'))
            s = s.toLower();
        else if (item.ch == QLatin1Char('>'))
            s = s.toUpper();
        else if (item.ch == QLatin1Char('!'))
            leftToRight = true;
        else if (item.ch == QLatin1Char('@') || item.ch == QLatin1Char('&'))
            ++placeholders;
    }
    // With no place to put the text, only the text is returned, and other characters of the
    // picture are not shown.
    if (placeholders == 0)
        return s;
    // Each placeholder takes one character; the surplus goes to the first (or, with '!', the
    // last) placeholder. '@' without a character shows a blank, '&' nothing.
    QString out;
    // Taken after the case change, which can alter the length: "ß" in capitals is "SS".
    const qsizetype len = s.size();
    int index = 0;
    for (const Item& item : items) {
        if (item.literal) {
            out += item.text;
            continue;
        }
        const QChar c = item.ch;
        if (c != QLatin1Char('@') && c != QLatin1Char('&')) {
            if (c != QLatin1Char('<') && c != QLatin1Char('>') && c != QLatin1Char('!'))
                out += c;
            continue;
        }
        QString part;
        if (leftToRight) {
            // "12345" under "!@@-@@" gives '1', '2', the '-', then '3', and the last placeholder
            // takes the remaining "45": "12-345".
            if (index == placeholders - 1)
                part = s.mid(index);
            else if (index < len)
                part = s[index];
        } else {
            // Filling from the right, "12345" under "@@-@@" gives left(5 - 3) = "12", then '3',
            // the '-', '4' and '5': "123-45". A short text leaves the front places empty, so "ab"
            // under "@@@" becomes " ab".
            const int fromRight = placeholders - 1 - index;
            if (index == 0)
                part = len > fromRight ? s.left(len - fromRight) : QString();
            else if (len - 1 - fromRight >= 0)
                part = s[len - 1 - fromRight];
        }
        if (part.isEmpty() && c == QLatin1Char('@'))
            part = QStringLiteral(" ");
        out += part;
        ++index;
    }
    return out;
}

// ---- Values ------------------------------------------------------------------------------------

bool asNumber(const QVariant& v, double& x)
{
    // Text-like values are read as regional number texts, the others go through toNumber(). Null,
    // mismatch and overflow all come back as false, and `x` may be used only on true.
    if (v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray ||
        v.typeId() == QMetaType::QChar)
        return parseNumberText(v.toString(), x) == Conv::Ok;
    return toNumber(v, x) == Conv::Ok;
}

bool asDate(const QVariant& v, QDateTime& d)
{
    if (v.typeId() == QMetaType::QString) {
        // A text is tried as a date first and only then as a number of days.
        if (const auto parsed = ParseDate(v.toString())) {
            d = *parsed;
            return true;
        }
        double x = 0.0;
        if (parseNumberText(v.toString(), x) != Conv::Ok)
            return false;
        d = DoubleToDate(x);
        return true;
    }
    // Must come before toNumber(), which accepts dates too and would send them through a double.
    if (isDateType(v)) {
        d = CDate(v);
        return true;
    }
    double x = 0.0;
    if (toNumber(v, x) != Conv::Ok)
        return false;
    d = DoubleToDate(x);
    return true;
}

// The fallback when a value does not suit the picture: strings come back unchanged, others as CStr
// writes them.
QString plainText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : CStr(v);
}

// Most names just stand for a picture and call Format() again with it; none of those pictures is
// itself a name, so this goes one level deep. Values that cannot be converted come back as plain
// text.
std::optional<QString> named(const QVariant& v, const QString& picture)
{
    auto is = [&](const char* name) {
        // The whole picture must equal the name, in any case; a name inside a longer picture has
        // no effect.
        return picture.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    auto words = [&](const char* yes, const char* no) -> QString {
        double x = 0.0;
        if (!asNumber(v, x))
            return plainText(v);
        // Any value other than zero counts as yes, so -1 and 0.5 both give the first word.
        return QLatin1String(x != 0.0 ? yes : no);
    };
    if (is("General Number")) {
        double x = 0.0;
        return asNumber(v, x) ? numberText(x, 15) : plainText(v);
    }
    // The second section carries its own minus because formatNumber() adds none there: -1234.5
    // becomes "-1.234,50 €".
    if (is("Currency"))
        return Format(v, QStringLiteral("#,##0.00 €;-#,##0.00 €"));
    if (is("Fixed"))
        return Format(v, QStringLiteral("0.00"));
    if (is("Standard"))
        return Format(v, QStringLiteral("#,##0.00"));
    // The percent sign in the picture does the multiplying: 0.256 becomes "25,60%".
    if (is("Percent"))
        return Format(v, QStringLiteral("0.00%"));
    if (is("Scientific"))
        return Format(v, QStringLiteral("0.00E+00"));
    if (is("Yes/No"))
        return words("Ja", "Nein");
    if (is("True/False"))
        return words("Wahr", "Falsch");
    if (is("On/Off"))
        return words("Ein", "Aus");
    if (is("General Date")) {
        QDateTime d;
        return asDate(v, d) ? dateText(d) : plainText(v);
    }
    // Six 'd's select longDate(); Short Date and Long Time below use the runs of five in the same
    // way.
    if (is("Long Date"))
        return Format(v, QStringLiteral("dddddd"));
    if (is("Medium Date"))
        return Format(v, QStringLiteral("dd. mmm yy"));
    if (is("Short Date"))
        return Format(v, QStringLiteral("ddddd"));
    if (is("Long Time"))
        return Format(v, QStringLiteral("ttttt"));
    // The AM/PM mark switches "hh" to the 12-hour clock, so 15:05 becomes "03:05 PM".
    if (is("Medium Time"))
        return Format(v, QStringLiteral("hh:nn AM/PM"));
    if (is("Short Time"))
        return Format(v, QStringLiteral("hh:nn"));
    // No name matched; Format() goes on to read the picture sign by sign.
    return std::nullopt;
}

} // namespace

// The order of the tests matters. Null is settled first, so it gets no word from "Yes/No". Names
// come before classify(), since their letters would pass for a picture: the 'd' in "Fixed" alone
// would make it a date.
QString Format(const QVariant& v, const QString& picture)
{
    if (IsNull(v)) {
        // A fourth section of a number picture is the text for Null.
        const std::vector<QString> secs = sections(picture);
        // With the picture 0;-0;0;"k.A." a Null shows as "k.A.".
        if (secs.size() >= 4 && classify(picture) == Kind::Number)
            return literalText(secs[3]);
        return QString(QLatin1String(""));
    }
    if (picture.isEmpty())
        return CStr(v);
    if (auto text = named(v, picture))
        return *text;
    switch (classify(picture)) {
    case Kind::Date: {
        QDateTime d;
        if (!asDate(v, d))
            return plainText(v);
        // Classification looked at every section, but a date uses only the first.
        return formatDate(d, sections(picture)[0]);
    }
    case Kind::Text:
        return formatText(plainText(v), picture);
    // A picture without any placeholder still needs a number: 5 under a quoted "abc" gives "abc",
    // while a text that is no number is returned unchanged.
    case Kind::Number:
    case Kind::Literal: {
        double x = 0.0;
        if (!asNumber(v, x))
            return plainText(v);
        return formatNumber(x, picture);
    }
    }
    // Every case above returns, so none of the four kinds gets here.
    return plainText(v);
}

} // namespace basic
