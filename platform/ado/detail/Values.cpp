/*
 * Turns values between the forms they take on the way to and from the database: a declared or
 * observed SQLite type into a column type with its storage, a date into one packed whole number
 * and into its stored text, and a value given by a caller into one its column accepts.
 * convertForColumn is the way in for written values; it leads whole numbers through toWhole, other
 * numbers through toNumber and date texts through parseStoredDate, and what does not fit ends in
 * an error that names the field. All date functions share one packing, the Julian day times the
 * milliseconds of a day plus the time. Nothing here keeps state between calls, so they may come in
 * any order.
 */
#include "ado/detail/Values.h"

#include "ado/Error.h"
#include "basic/Basic.h"
#include "jetsql/JetSql.h"

#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace ado::detail {

namespace {

// The size reported for long texts and binaries. It is not enforced: convertForColumn checks the
// length of adVarWChar values only.
constexpr int kMemoSize = 536870910;

bool startsWith(const QByteArray& s, const char* prefix)
{
    return s.startsWith(prefix);
}

ColumnType make(DataTypeEnum t, int size, Storage s)
{
    return ColumnType{t, size, s};
}

// Does not return, so callers need no return after it. The value is cut to 80 characters for the
// message, and one that cannot become text is shown by its type name.
[[noreturn]] void refuse(const QVariant& v, const QString& fieldName, const QString& what)
{
    const QString shown = v.canConvert<QString>() ? v.toString() : QString::fromLatin1(v.typeName());
    raise(err::ErrorsOccurred, QStringLiteral("ado.Field"),
          QStringLiteral("Der Wert '%1' kann nicht in das Feld '%2' übernommen werden (%3).")
              .arg(shown.left(80), fieldName, what));
}

// Bool is left out on purpose of callers: they test it separately, because True counts as -1 in
// toNumber while QVariant would give 1.
bool isNumberType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isIntegralType(int id)
{
    return isNumberType(id) && id != QMetaType::Double && id != QMetaType::Float;
}

// A number from a value written into a numeric column; false when it is no number.
bool toNumber(const QVariant& v, double& out)
{
    const int id = v.typeId();
    if (id == QMetaType::Bool) {
        out = v.toBool() ? -1 : 0;
        return true;
    }
    if (isNumberType(id)) {
        out = v.toDouble();
        // Infinity and NaN count as no number. out has been overwritten by then, so a caller may
        // use it only after true.
        return std::isfinite(out);
    }
    if (id == QMetaType::QDateTime || id == QMetaType::QDate) {
        out = basic::DateToDouble(id == QMetaType::QDate ? basic::wallClock(v.toDate()) : v.toDateTime());
        return true;
    }
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty() || !basic::IsNumeric(QVariant(s)))
            return false;
        // An error raised by CDbl becomes a plain false, so that the caller can raise its own
        // error, which names the field.
        try {
            out = basic::CDbl(QVariant(s));
        } catch (const com::ComError&) {
            return false;
        }
        return std::isfinite(out);
    }
    return false;
}

// Works in two ways: a value that is a whole number already is checked and returned exactly,
// anything else goes through a double and is rounded. Both raise when the result lies outside the
// range of the column.
QVariant toWhole(const QVariant& v, DataTypeEnum type, const QString& fieldName)
{
    const int id = v.typeId();
    int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (type == adSmallInt) {
        lo = -32768;
        hi = 32767;
    } else if (type == adUnsignedTinyInt) {
        lo = 0;
        hi = 255;
    } else if (type == adBigInt || (type == adInteger && isIntegralType(id))) {
        // A long column holds the whole numbers of 64 bits that the file holds: a value beyond 32
        // bits reads back as a 64-bit whole number and is written back as it is. Texts and doubles
        // (what a user types or a computation gives) keep the range of 32 bits.
        lo = std::numeric_limits<int64_t>::min();
        hi = std::numeric_limits<int64_t>::max();
    }
    // A whole number given as such (a value of a whole-number type, a text of digits) is taken
    // exactly: a double holds only 53 bits of it.
    bool whole = false;
    int64_t w = 0;
    // An unsigned value above 2^63 - 1 leaves whole false and goes on to the double path, where it
    // exceeds the upper bound of every type and is refused as an overflow.
    if (id == QMetaType::ULongLong) {
        whole = v.toULongLong() <= qulonglong(std::numeric_limits<int64_t>::max());
        w = int64_t(v.toULongLong());
    } else if (isIntegralType(id)) {
        whole = true;
        w = int64_t(v.toLongLong());
    } else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        // Sets whole only for a text of digits with an optional sign. "2.5" or "1e3" leaves it
        // false and is left to toNumber.
        w = int64_t(v.toString().trimmed().toLongLong(&whole));
    }
    if (whole) {
        if (w < lo || w > hi)
            refuse(v, fieldName, QStringLiteral("Überlauf"));
        // An adInteger column can thus give either type: 5 comes back as an int, 3000000000 given
        // as a 64-bit number as a qlonglong. As a text, 3000000000 has already been refused above.
        if (type == adBigInt || w < std::numeric_limits<int32_t>::min() ||
            w > std::numeric_limits<int32_t>::max())
            return QVariant(qlonglong(w));
        return QVariant(int(w));
    }
    double d = 0;
    if (!toNumber(v, d))
        refuse(v, fieldName, QStringLiteral("keine Zahl"));
    const double r = std::nearbyint(d); // half to even, as the database converts
    // beyond 32 bits a double is refused in every column but BIGINT (whose bounds stay below 2^63)
    const double dlo = type == adBigInt ? -9.2e18 : double(std::max<int64_t>(lo, INT32_MIN));
    // The clamp matters for adInteger given a large unsigned value: lo and hi were widened to 64
    // bits for it, but the result is cast to int below.
    const double dhi = type == adBigInt ? 9.2e18 : double(std::min<int64_t>(hi, INT32_MAX));
    // Tested after rounding: 32767.4 becomes 32767 and fits adSmallInt, 32767.5 becomes 32768 and
    // is refused.
    if (r < dlo || r > dhi)
        refuse(v, fieldName, QStringLiteral("Überlauf"));
    if (type == adBigInt)
        return QVariant(qlonglong(r));
    return QVariant(int(r));
}

} // namespace

// A text or byte array is a value even when it is empty or a null string; for the types not named
// here QVariant::isNull decides.
bool isNullValueOther(const QVariant& v)
{
    if (!v.isValid())
        return true;
    const int id = v.typeId();
    if (id == QMetaType::Nullptr)
        return true;
    if (id == QMetaType::QString || id == QMetaType::QByteArray)
        return false;
    return v.isNull();
}

// The first match wins, so the order of the tests is part of the result: INTEGER2, INTEGER1 and
// INT8 must come before INTEGER and INT, FLOAT4 before FLOAT, and LONGTEXT before LONG. A new
// prefix belongs before any shorter one that it begins with.
ColumnType columnTypeFromDecl(const char* decl)
{
    // SQLite reports no declared type for an expression. This is the only result with
    // Storage::None: the declaration does not settle how the values are held.
    if (!decl || !*decl)
        return ColumnType{adVarWChar, 255, Storage::None};
    const QByteArray s = QByteArray(decl).trimmed().toUpper();
    // a text of a size: the same size as INSERT and UPDATE of the dialect hold it to
    if (const int size = jetsql::textSizeOf(QString::fromUtf8(s)))
        return make(adVarWChar, size, Storage::Text);
    if (startsWith(s, "TEXT") || startsWith(s, "NTEXT"))
        return make(adLongVarWChar, kMemoSize, Storage::Text);
    if (startsWith(s, "MEMO") || startsWith(s, "LONGTEXT") || startsWith(s, "CLOB"))
        return make(adLongVarWChar, kMemoSize, Storage::Text);
    if (startsWith(s, "SMALLINT") || startsWith(s, "SHORT") || startsWith(s, "INTEGER2"))
        return make(adSmallInt, 2, Storage::Int32);
    if (startsWith(s, "TINYINT") || startsWith(s, "BYTE") || startsWith(s, "INTEGER1"))
        return make(adUnsignedTinyInt, 1, Storage::Int32);
    if (startsWith(s, "BIGINT") || startsWith(s, "INT8"))
        return make(adBigInt, 8, Storage::Int64);
    if (startsWith(s, "BOOLEAN") || startsWith(s, "BOOL") || startsWith(s, "BIT") || startsWith(s, "YESNO") ||
        startsWith(s, "LOGICAL"))
        return make(adBoolean, 2, Storage::Int32);
    if (startsWith(s, "DATETIME") || startsWith(s, "DATE") || startsWith(s, "TIME"))
        return make(adDate, 8, Storage::Date);
    // Held as a double; convertForColumn rounds written values to four decimals.
    if (startsWith(s, "CURRENCY") || startsWith(s, "MONEY"))
        return make(adCurrency, 8, Storage::Double);
    if (startsWith(s, "REAL") || startsWith(s, "SINGLE") || startsWith(s, "FLOAT4"))
        return make(adSingle, 4, Storage::Double);
    if (startsWith(s, "DOUBLE") || startsWith(s, "FLOAT") || startsWith(s, "NUMERIC") ||
        startsWith(s, "DECIMAL") || startsWith(s, "NUMBER"))
        return make(adDouble, 8, Storage::Double);
    if (startsWith(s, "INTEGER") || startsWith(s, "INT") || startsWith(s, "LONG") ||
        startsWith(s, "COUNTER") || startsWith(s, "AUTOINCREMENT") || startsWith(s, "MEDIUMINT"))
        return make(adInteger, 4, Storage::Int32);
    if (startsWith(s, "BLOB") || startsWith(s, "LONGBINARY") || startsWith(s, "BINARY") ||
        startsWith(s, "VARBINARY") || startsWith(s, "IMAGE"))
        return make(adLongVarBinary, kMemoSize, Storage::Text);
    // SQLite's affinity rules for anything else.
    if (s.contains("INT"))
        return make(adInteger, 4, Storage::Int32);
    // As in SQLite, INT is looked for first: a name that contains both INT and CHAR has already
    // been taken as an integer.
    if (s.contains("CHAR") || s.contains("CLOB") || s.contains("TEXT"))
        return make(adLongVarWChar, kMemoSize, Storage::Text);
    if (s.contains("REAL") || s.contains("FLOA") || s.contains("DOUB"))
        return make(adDouble, 8, Storage::Double);
    return make(adDouble, 8, Storage::Double);
}

ColumnType columnTypeFromValue(int sqliteType)
{
    switch (sqliteType) {
    case SQLITE_INTEGER:
        return make(adInteger, 4, Storage::Int32);
    case SQLITE_FLOAT:
        return make(adDouble, 8, Storage::Double);
    case SQLITE_BLOB:
        return make(adLongVarBinary, kMemoSize, Storage::Text);
    // Null arrives here as well as text, so a column judged by a Null value becomes a text column.
    default:
        return make(adVarWChar, 255, Storage::Text);
    }
}

// Since the time part is below one day, packed values sort in the order of time. 1970-01-01 12:00
// is Julian day 2440588, packed as 2440588 * 86400000 + 43200000 = 210866846400000. An invalid
// time counts as midnight.
int64_t packDate(const QDate& d, const QTime& t)
{
    const int64_t ms = t.isValid() ? t.msecsSinceStartOfDay() : 0;
    return d.toJulianDay() * 86400000LL + ms;
}

QDateTime unpackDate(int64_t packed)
{
    int64_t jd = packed / 86400000LL;
    int64_t ms = packed % 86400000LL;
    // Division truncates toward zero, so a negative packed value leaves a negative remainder. -1
    // gives day 0 and -1 ms, corrected to day -1 and 86399999 ms; without this the time would be
    // invalid.
    if (ms < 0) {
        ms += 86400000LL;
        --jd;
    }
    return basic::wallClock(QDate::fromJulianDay(jd), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

namespace {
// Reads exactly n characters without looking for an end, so the caller must have checked the
// length. Signs and blanks are refused.
bool digits(const char* s, int n, int& out)
{
    out = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return false;
        out = out * 10 + (s[i] - '0');
    }
    return true;
}
} // namespace

// Takes YYYY-MM-DD, alone or followed by a blank or T and HH:MM, then optionally :SS and a
// fraction of a second. packed is written only on success, so a caller can go on to try another
// reading. The length tests stand before the accesses they cover: s need not end in a zero.
bool parseStoredDate(const char* s, int n, int64_t& packed)
{
    int y, mo, d, h = 0, mi = 0, se = 0, ms = 0;
    if (n < 10 || s[4] != '-' || s[7] != '-' || !digits(s, 4, y) || !digits(s + 5, 2, mo) ||
        !digits(s + 8, 2, d))
        return false;
    if (n > 10) {
        if ((s[10] != ' ' && s[10] != 'T') || n < 16 || s[13] != ':' || !digits(s + 11, 2, h) ||
            !digits(s + 14, 2, mi))
            return false;
        int pos = 16;
        if (n > pos) {
            if (s[pos] != ':' || n < pos + 3 || !digits(s + pos + 1, 2, se))
                return false;
            pos += 3;
            if (n > pos) {
                // A point must be followed by at least one digit; of a longer fraction only the
                // first three are read.
                if (s[pos] != '.' || n < pos + 2)
                    return false;
                int frac = 0, len = std::min(3, n - pos - 1);
                if (!digits(s + pos + 1, len, frac))
                    return false;
                // Scales a short fraction to milliseconds: ".5" gives 500, ".25" gives 250.
                for (int i = len; i < 3; ++i)
                    frac *= 10;
                ms = frac;
            }
        }
    }
    // The digits alone do not make a date: 2023-02-30 or a time of 24:00 is refused here.
    const QDate date(y, mo, d);
    const QTime time(h, mi, se, ms);
    if (!date.isValid() || !time.isValid())
        return false;
    packed = packDate(date, time);
    return true;
}

// Writes the text that parseStoredDate reads back. buf must have room for kStoredDateChars; the
// returned length marks the end, as the usual path writes no terminating zero.
int storedDateChars(int64_t packed, char* buf)
{
    // computed from the packed value without a QDateTime (whose construction consults the time zone)
    int64_t jd = packed / 86400000LL;
    // The same correction of a negative remainder as in unpackDate; the two must agree, or a date
    // would be written as another day than it is read.
    int64_t ms = packed % 86400000LL;
    if (ms < 0) {
        ms += 86400000LL;
        --jd;
    }
    int year = 0, month = 0, day = 0;
    QDate::fromJulianDay(jd).getDate(&year, &month, &day);
    // The digit writer below handles two digits at a time: for the year 12345 it would get 123 and
    // write a character that is no digit.
    if (year < 0 || year > 9999) { // outside the four-digit years: the general form
        const QTime t = QTime::fromMSecsSinceStartOfDay(int(ms));
        int n = std::snprintf(buf, size_t(kStoredDateChars), "%04d-%02d-%02d %02d:%02d:%02d", year, month,
                              day, t.hour(), t.minute(), t.second());
        if (t.msec() != 0)
            n += std::snprintf(buf + n, size_t(kStoredDateChars) - size_t(n), ".%03d", t.msec());
        return n;
    }
    // written digit by digit: this runs for every date bound to a statement
    const int msec = int(ms % 1000);
    const int secs = int(ms / 1000);
    // v must lie in 0 to 99.
    auto two = [buf](int at, int v) {
        buf[at] = char('0' + v / 10);
        buf[at + 1] = char('0' + v % 10);
    };
    two(0, year / 100);
    two(2, year % 100);
    buf[4] = '-';
    two(5, month);
    buf[7] = '-';
    two(8, day);
    buf[10] = ' ';
    // For example 45296 seconds: 45296 / 3600 = 12, 45296 / 60 % 60 = 34, 45296 % 60 = 56, written
    // as 12:34:56.
    two(11, secs / 3600);
    buf[13] = ':';
    two(14, secs / 60 % 60);
    buf[16] = ':';
    two(17, secs % 60);
    // Whole seconds carry no fraction, otherwise it always has three digits: 7 ms is written as
    // .007, since .7 would read back as 700 ms.
    if (msec == 0)
        return 19;
    buf[19] = '.';
    buf[20] = char('0' + msec / 100);
    two(21, msec % 100);
    return 23;
}

QByteArray storedDateText(int64_t packed)
{
    char buf[kStoredDateChars];
    return QByteArray(buf, storedDateChars(packed, buf));
}

int64_t packedFromOleDate(double d)
{
    return packDate(basic::DoubleToDate(d));
}

// Goes through the shortest decimal text that identifies the float, so that 0.1 stays 0.1; a
// direct cast back to double would give 0.10000000149. A finite value must lie within the range of
// a float.
double singleValue(double raw)
{
    if (!std::isfinite(raw))
        return raw;
    const float f = float(raw);
    char buf[32];
    // to_chars writes no terminating zero; the byte held back is for the one strtod needs.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, f);
    *res.ptr = 0;
    return std::strtod(buf, nullptr);
}

// Whole numbers stay whole, so that no digits beyond the 53 bits of a double are lost; only an
// unsigned value above 2^63 - 1 becomes a double. For Booleans, texts and dates it returns false
// and leaves out alone.
bool numberOfVariant(const QVariant& v, Number& out)
{
    const int id = v.typeId();
    if (id == QMetaType::Double || id == QMetaType::Float) {
        out = Number::of(v.toDouble());
        return true;
    }
    if (id == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        out = u <= qulonglong(std::numeric_limits<int64_t>::max()) ? Number::of(int64_t(u))
                                                                   : Number::of(double(u));
        return true;
    }
    if (isIntegralType(id)) {
        out = Number::of(int64_t(v.toLongLong()));
        return true;
    }
    return false;
}

bool numberOfText(const QString& text, Number& out)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong whole = t.toLongLong(&ok);
    if (ok) {
        out = Number::of(int64_t(whole));
        return true;
    }
    const double d = t.toDouble(&ok);
    if (ok)
        out = Number::of(d);
    return ok;
}

// Gives -1, 0 or 1 as a is less than, equal to or greater than b, and 2 when b is NaN and there is
// no order. Converting a to double instead would make 2^53 + 1 equal to 2^53.
int compareWholeToDouble(int64_t a, double b)
{
    if (std::isnan(b))
        return 2;
    constexpr double kTwo63 = 9223372036854775808.0; // 2^63, the first double beyond int64_t
    // The bounds differ on purpose: 2^63 itself does not fit int64_t, while -2^63 does, so the
    // cast below is defined for everything that passes.
    if (b >= kTwo63)
        return -1;
    if (b < -kTwo63)
        return 1;
    // b lies in the range of int64_t: its whole part converts exactly, its fraction decides a tie
    const double whole = std::trunc(b);
    const int64_t w = int64_t(whole);
    if (a != w)
        return a < w ? -1 : 1;
    // Decides only when the whole parts are equal: for a = -3 and b = -3.5 the fraction is -0.5,
    // so a is the greater.
    const double fraction = b - whole;
    return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

// Null becomes an invalid QVariant for every type; whether the column allows it is not checked
// here. The first switch returns values that need no change, the second converts the rest or
// raises.
QVariant convertForColumn(const QVariant& v, DataTypeEnum type, int definedSize, const QString& fieldName)
{
    if (isNullValue(v))
        return QVariant();
    const int id = v.typeId();
    // the value already has the column's type (the common case of code that writes typed values)
    switch (type) {
    case adInteger:
        if (id == QMetaType::Int)
            return v;
        break;
    case adSmallInt:
        if (id == QMetaType::Int) {
            // Read in place, which the type test just before permits. A value out of range is not
            // refused here but falls to toWhole, which raises the overflow.
            const int x = *static_cast<const int*>(v.constData());
            if (x >= -32768 && x <= 32767)
                return v;
        }
        break;
    case adUnsignedTinyInt:
        if (id == QMetaType::Int) {
            const int x = *static_cast<const int*>(v.constData());
            if (x >= 0 && x <= 255)
                return v;
        }
        break;
    case adDouble:
        if (id == QMetaType::Double)
            return v;
        break;
    case adBoolean:
        if (id == QMetaType::Bool)
            return v;
        break;
    case adVarWChar:
    case adLongVarWChar:
        // A null QString does not pass, as it has to be turned into an empty text below.
        if (id == QMetaType::QString &&
            !(type == adVarWChar && longerThanColumn(v.toString(), definedSize)) && !v.toString().isNull())
            return v;
        break;
    // adSingle and adCurrency have no shortcut even for a Double, because their values must be
    // rounded, nor has adBigInt, whose result is a qlonglong also for an int.
    default:
        break;
    }
    switch (type) {
    case adVarWChar:
    case adLongVarWChar: {
        QString s;
        if (id == QMetaType::QString)
            s = v.toString();
        else if (id == QMetaType::QByteArray)
            s = QString::fromUtf8(v.toByteArray());
        else if (id == QMetaType::QChar)
            s = QString(v.toChar());
        else if (isNumberType(id) || id == QMetaType::Bool || id == QMetaType::QDateTime ||
                 id == QMetaType::QDate)
            s = basic::CStr(v);
        else if (v.canConvert<QString>())
            s = v.toString();
        else
            refuse(v, fieldName, QStringLiteral("kein Text"));
        // Checked on the converted text, so that numbers and dates written into a text column are
        // held to its size too.
        if (type == adVarWChar && longerThanColumn(s, definedSize))
            raise(err::ErrorsOccurred, QStringLiteral("ado.Field"),
                  QStringLiteral("Der Text ist zu lang für das Feld '%1' (höchstens %2 Zeichen).")
                      .arg(fieldName)
                      .arg(definedSize));
        if (s.isNull())
            s = QLatin1String("");
        return QVariant(s);
    }
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBigInt:
        return toWhole(v, type, fieldName);
    case adDouble:
    case adSingle:
    case adCurrency: {
        double d = 0;
        if (!toNumber(v, d))
            refuse(v, fieldName, QStringLiteral("keine Zahl"));
        if (type == adSingle) {
            // Must come before singleValue, whose cast to float needs a value within range.
            if (std::fabs(d) > double(std::numeric_limits<float>::max()))
                refuse(v, fieldName, QStringLiteral("Überlauf"));
            d = singleValue(d);
        } else if (type == adCurrency) {
            // 1.23456 is held as 1.2346.
            d = basic::Round(d, 4);
        }
        return QVariant(d);
    }
    case adBoolean: {
        if (id == QMetaType::Bool)
            return v;
        double d = 0;
        if (isNumberType(id))
            return QVariant(v.toDouble() != 0);
        // The German and English words are taken in any case; another text counts by its number,
        // "0" as False and "-1" as True, and is refused when it is none.
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            if (s.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0 ||
                s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                s.compare(QLatin1String("Ja"), Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0 ||
                s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                s.compare(QLatin1String("Nein"), Qt::CaseInsensitive) == 0)
                return QVariant(false);
            if (toNumber(v, d))
                return QVariant(d != 0);
        }
        refuse(v, fieldName, QStringLiteral("kein Wahrheitswert"));
    }
    case adDate: {
        if (id == QMetaType::QDateTime) {
            // a local time (or one with an offset or zone) is held as its wall clock
            const QDateTime d = basic::wallClock(v.toDateTime());
            // An invalid date and time is written as Null, not refused.
            return d.isValid() ? QVariant(d) : QVariant();
        }
        if (id == QMetaType::QDate)
            return QVariant(basic::wallClock(v.toDate()));
        // A time alone is placed on 1899-12-30, day zero of OLE dates.
        if (id == QMetaType::QTime)
            return QVariant(basic::wallClock(QDate(1899, 12, 30), v.toTime()));
        if (isNumberType(id))
            return QVariant(basic::DoubleToDate(v.toDouble()));
        if (id == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            const QByteArray u = s.toUtf8();
            int64_t packed = 0;
            // The stored form is tried first, so that a text in it is read the same way as one
            // from the database; only other texts go to ParseDate.
            if (parseStoredDate(u.constData(), int(u.size()), packed))
                return QVariant(unpackDate(packed));
            if (const auto d = basic::ParseDate(s))
                return QVariant(*d);
        }
        refuse(v, fieldName, QStringLiteral("kein Datum"));
    }
    // A byte array is kept byte for byte; anything else is stored as the UTF-8 bytes of its text.
    case adLongVarBinary:
        return QVariant(id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
    // Not reached for the types that columnTypeFromDecl and columnTypeFromValue give: each of
    // those has its case above.
    default:
        return v;
    }
}

} // namespace ado::detail
