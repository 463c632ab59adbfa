#pragma once
// Value semantics of the system: Null-aware variants, VB-style conversions, rounding, text
// functions and formatting. A null QVariant is Null; an invalid (default-constructed) QVariant is
// also treated as Null. Dates are QDateTime (a date without time has the time 00:00:00).
//
// Regional settings: number and date texts follow the user's regional settings, which are German
// unless changed (decimal ',', group '.', date separator '.', short date "dd.mm.yyyy").

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

namespace basic {

// ---- Regional settings -------------------------------------------------------------------------
struct Regional {
    QChar decimal = QLatin1Char(',');
    QChar group = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
};
const Regional& regional();
void setRegional(const Regional& settings);
// Changes the regional settings for its lifetime and restores the previous ones on every path.
class ScopedRegional {
public:
    explicit ScopedRegional(const Regional& settings) : m_saved(regional()) { setRegional(settings); }
    ~ScopedRegional() { setRegional(m_saved); }
    ScopedRegional(const ScopedRegional&) = delete;
    ScopedRegional& operator=(const ScopedRegional&) = delete;

private:
    Regional m_saved;
};

// ---- Null --------------------------------------------------------------------------------------
QVariant Null();
// Qt 6: isNull() is true for an invalid variant, for a typed variant made without a value and for
// a null pointer; an empty text is a value, not Null. (Inline: the rules ask it of every value.)
inline bool IsNull(const QVariant& v)
{
    return v.isNull();
}
// Jet/VB Nz: the value, or the replacement when it is Null.
QVariant Nz(const QVariant& v, const QVariant& replacement = QVariant(0));

// ---- Rounding (half to even, as VB) --------------------------------------------------------
// CLng/CInt convert numbers, Booleans (True = -1), dates (as DateToDouble) and number texts of the
// regional form (see IsNumeric), rounding half to even; they throw com::ComError 94 ("Unzulässige
// Verwendung von Null") for Null, 13 ("Typen unverträglich") for a text that is no number and 6
// ("Überlauf") when out of range. CDbl and CBool ("Wahr"/"Falsch"/"True"/"False" or a number) alike.
int32_t CLng(const QVariant& v);
int16_t CInt(const QVariant& v);
// The Long (Integer) nearest to x, half to even as CLng (CInt) rounds; no value where CLng (CInt)
// raises "Überlauf": x not finite or outside the type's range. A value read from a file goes
// through these before it becomes a whole number, so that a reader reports one out of range as a
// bad value (converting such a double to int is undefined).
std::optional<int32_t> ToLong(double x);
std::optional<int16_t> ToInteger(double x);
double CDbl(const QVariant& v);
bool CBool(const QVariant& v);
// Round(x, digits): half to even at the given number of decimals (Round(0.125, 2) = 0.12). It works
// on the value's 15-digit decimal form (the digits CStr shows), so a value that reads as a half is
// rounded as one: Round(2.675, 2) = 2.68 although the double 2.675 lies a little below 2.675.
// Negative digits throw ComError 5.
double Round(double x, int digits = 0);
// Fix and Int: truncation toward zero and toward minus infinity.
double Fix(double x);
double Int(double x);

// ---- Texts -------------------------------------------------------------------------------------
// CStr: numbers in the regional form (decimal ','), Booleans "Wahr"/"Falsch", dates as
// "dd.mm.yyyy" or "dd.mm.yyyy hh:mm:ss" when the time is not midnight; Null throws ComError 94.
QString CStr(const QVariant& v);
// The text CStr gives a Double, as UTF-8 into out, which has room for kNumberChars bytes (it is not
// terminated); returns its length. For a writer of many numbers, without a QString for each.
inline constexpr int kNumberChars = 64;
int CStrUtf8(double x, char* out);
// Val: the number at the start of the text, '.' as decimal point, blanks ignored, "&H" and "&O"
// prefixes; 0 when the text does not start with a number (Val("12,5abc") = 12).
double Val(const QString& text);
// IsNumeric: a number, or a text that CDbl accepts in the regional form (also with '.' decimal
// when no group separator can be meant).
bool IsNumeric(const QVariant& v);

// 1-based text functions as VB has them. Mid with start < 1 throws ComError 5.
QString Mid(const QString& s, int start);
QString Mid(const QString& s, int start, int length);
QString Left(const QString& s, int length);
QString Right(const QString& s, int length);
// The length of a text in characters as XML Schema counts them (its maxLength counts Unicode code
// points): a character outside the Basic Multilingual Plane, which a QString holds as a pair of
// UTF-16 halves, is one character; so is a lone half.
qsizetype CharCount(QStringView s);
// The first n characters of a text, counted as CharCount counts them (a pair is never split).
QStringView LeftChars(QStringView s, qsizetype n);
// InStr(start, haystack, needle, textCompare): 1-based position or 0; an empty needle gives start.
int InStr(const QString& haystack, const QString& needle, bool textCompare = false);
int InStr(int start, const QString& haystack, const QString& needle, bool textCompare = false);
QString Trim(const QString& s); // blanks only, as VB
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString UCase(const QString& s);
QString LCase(const QString& s);
QString Chr(int code); // code page 1252 below 256
int Asc(const QString& s);
// Text comparison without regard to case for all of Unicode (VB's vbTextCompare): <0, 0, >0.
int TextCompare(const QString& a, const QString& b);
bool TextEquals(const QString& a, const QString& b);
// VB Like with '*', '?', '#', character lists [a-z] and [!a-z]; textCompare ignores case.
bool Like(const QString& text, const QString& pattern, bool textCompare = true);

// ---- Dates -------------------------------------------------------------------------------------
// Date-times are wall-clock values: every QDateTime made here is a Qt::UTC one and means
// the date and time it shows. No time zone's rules apply to it, so each date and time of day exists
// exactly once (also in the hour that a change to daylight saving time skips or repeats), and such
// values compare, subtract and convert as their clocks read. The date and time of a value of
// another kind (local time, an offset, a zone) are taken as its wall clock.
QDateTime wallClock(const QDate& date, const QTime& time = QTime(0, 0));
// The date() and time() of any QDateTime as a wall-clock value; an invalid one when it has no date.
QDateTime wallClock(const QDateTime& dateTime);
// The local clock now (the date and time of QDateTime::currentDateTime(), with milliseconds) as a
// wall-clock value, to compare with the dates read and computed.
QDateTime Now();

// IsDate/CDate accept the German forms "31.12.2024", "31.12.24", "31.12.2024 13:45[:10]",
// ISO "2024-12-31[ 13:45:10]", times "13:45[:10]", and QDate/QDateTime values. Two-digit years:
// 00..29 are 20xx, 30..99 are 19xx. Invalid calendar dates ("31.02.2024") are no dates.
bool IsDate(const QVariant& v);
QDateTime CDate(const QVariant& v); // throws ComError 13 when no date, 94 for Null
std::optional<QDateTime> ParseDate(const QString& text);
// VB's time origin: 30.12.1899; dates as doubles (days since then, time as fraction; before the
// origin the fraction still counts forward: -1.25 is 29.12.1899 06:00). DoubleToDate throws
// ComError 6 outside 01.01.100 .. 31.12.9999.
double DateToDouble(const QDateTime& d);
QDateTime DoubleToDate(double d);

// ---- Format ------------------------------------------------------------------------------------
// VB Format with the pictures the system uses: dates "dd.mm.yyyy", "dd/mm/yyyy", "mm/dd/yyyy",
// "hh:mm:ss", "hh:mm", "yyyy", "dd.mm.yy" ('m'/"mm" after 'd' or 'h' context as VB decides: month
// unless it follows h/hh or precedes ss); numbers "00", "0", "#0.00", "#.00", "0.00", "##",
// "#,##0.00", "0.000"; the named formats "General Number", "Fixed", "Standard", "Short Date",
// "Long Time", "Short Time", "Yes/No", "True/False". In a picture '.' is the regional decimal and
// ',' the group separator, '/' the regional date separator, ':' the time separator; "\x" and
// quoted text are literals. Null gives "". Numbers are rounded half away from zero as Format does.
QString Format(const QVariant& v, const QString& picture = QString());

// ---- Colours -----------------------------------------------------------------------------------
// Colours as the system stores them: 0x00BBGGRR.
using OleColor = uint32_t;
QColor ToQColor(OleColor c);
OleColor FromQColor(const QColor& c);
constexpr OleColor RGB(int r, int g, int b)
{
    return OleColor((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

} // namespace basic
