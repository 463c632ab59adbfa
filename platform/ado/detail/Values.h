#pragma once
// Column types and value conversions: the declared SQLite types of the schema mapped to the layer's
// types, the storage conventions (Booleans -1/0, date-times as "yyyy-MM-dd HH:mm:ss[.zzz]") and the
// conversion of a value written into a column.

#include "ado/AdoEnums.h"
#include "basic/Basic.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace ado::detail {

// Whether a text is longer than a text column of definedSize characters holds. Characters are
// counted as XML Schema counts them (basic::CharCount): a character outside the Basic Multilingual
// Plane is one, though a QString holds it in two halves, so that a text of the length an exchange
// format allows fits the column of that length. (A text of no more halves than the size fits
// without a count.)
inline bool longerThanColumn(const QString& s, int definedSize)
{
    return definedSize > 0 && s.size() > definedSize && basic::CharCount(s) > definedSize;
}

// The type id of a value: QVariant::typeId() worked out inline (it is asked for every value set).
inline int typeIdOf(const QVariant& v)
{
    return v.data_ptr().type().id();
}

// How a column's values are held in memory.
enum class Storage : uint8_t {
    None,   // an expression column whose type is not known yet
    Int32,  // INTEGER, SMALLINT, TINYINT, BOOLEAN (-1/0)
    Int64,  // whole numbers beyond 32 bits (expressions)
    Double, // DOUBLE, REAL (raw double, rounded to single on access), CURRENCY
    Text,   // VARCHAR, TEXT
    Date,   // DATETIME, packed as julian day * 86400000 + milliseconds of the day
};

struct ColumnType {
    DataTypeEnum type = adVarWChar;
    int definedSize = 255;
    Storage storage = Storage::Text;
};

// The type of a declared column type ("VARCHAR(50)", "INTEGER", ...); nullptr or unknown gives the
// type by SQLite's affinity rules.
ColumnType columnTypeFromDecl(const char* decl);
// The type of an expression column from the SQLite type of its first value.
ColumnType columnTypeFromValue(int sqliteType);

// Packed dates.
int64_t packDate(const QDate& d, const QTime& t);
inline int64_t packDate(const QDateTime& dt)
{
    return packDate(dt.date(), dt.time());
}
QDateTime unpackDate(int64_t packed);
// Reads a stored date text ("yyyy-MM-dd[ HH:mm[:ss[.zzz]]]", also with 'T'); false when not such a text.
bool parseStoredDate(const char* s, int n, int64_t& packed);
// The stored form of a date: "yyyy-MM-dd HH:mm:ss", ".zzz" appended when the milliseconds are not 0.
QByteArray storedDateText(int64_t packed);
// The same written into buf (at least kStoredDateChars bytes, not terminated); returns its length.
constexpr int kStoredDateChars = 48;
int storedDateChars(int64_t packed, char* buf);
// OLE automation date (days since 30.12.1899) to packed and back.
int64_t packedFromOleDate(double d);

// A double rounded to single precision, written as the shortest decimal that reads back the same.
double singleValue(double raw);

// A number as a comparison holds it: a whole number of 64 bits as it is (a double holds only 53 bits
// of it), any other number as a double.
struct Number {
    bool whole = true;
    int64_t i = 0;
    double d = 0;
    static Number of(int64_t v)
    {
        Number n;
        n.i = v;
        return n;
    }
    static Number of(double v)
    {
        Number n;
        n.whole = false;
        n.d = v;
        return n;
    }
};
// The number of a value of an integral or floating-point type (a whole-number type kept whole);
// false for any other value.
bool numberOfVariant(const QVariant& v, Number& out);
// A number literal ("9223372036854775807", "-3", "2.5", "1e3"): whole when it is written as a whole
// number that 64 bits hold; false when it is no number.
bool numberOfText(const QString& text, Number& out);

// How a compares to b by value: -1, 0 or 1, and 2 when they are unordered (NaN). A whole number and
// a double are compared exactly, without rounding the whole number to a double.
int compareWholeToDouble(int64_t a, double b);
inline int compareNumbers(const Number& a, const Number& b)
{
    if (a.whole && b.whole)
        return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    if (!a.whole && !b.whole) {
        if (a.d < b.d)
            return -1;
        if (b.d < a.d)
            return 1;
        return a.d == b.d ? 0 : 2;
    }
    if (a.whole)
        return compareWholeToDouble(a.i, b.d);
    const int c = compareWholeToDouble(b.i, a.d);
    return c == 2 ? 2 : -c;
}

// Converts a value for a column of the given type: Null stays Null; texts are read as the database
// reads them (numbers and dates in the German regional form); refuses with err::ErrorsOccurred a
// value that cannot be converted, is out of range, or (text) is longer than definedSize.
QVariant convertForColumn(const QVariant& v, DataTypeEnum type, int definedSize, const QString& fieldName);

// True when a value already has the form the conversion for a column of the type would give it
// (Null, a whole number for a number column within its range, a double, a Boolean, a valid date, a
// text that fits), so that it can be stored as it is.
// (id: the value's typeIdOf, where the caller has it already)
inline __attribute__((always_inline)) bool keepsItsForm(const QVariant& v, int id, DataTypeEnum type,
                                                        int definedSize)
{
    if (id == QMetaType::UnknownType)
        return true; // Null stays Null
    switch (type) {
    case adInteger:
        return id == QMetaType::Int;
    case adDouble:
        return id == QMetaType::Double;
    case adBoolean:
        return id == QMetaType::Bool;
    case adSmallInt:
        return id == QMetaType::Int && *static_cast<const int*>(v.constData()) >= -32768 &&
               *static_cast<const int*>(v.constData()) <= 32767;
    case adUnsignedTinyInt:
        return id == QMetaType::Int && *static_cast<const int*>(v.constData()) >= 0 &&
               *static_cast<const int*>(v.constData()) <= 255;
    case adDate: {
        if (id != QMetaType::QDateTime)
            return false;
        const QDateTime& d = *static_cast<const QDateTime*>(v.constData());
        return d.timeSpec() == Qt::UTC && d.isValid(); // a wall-clock value (see basic::wallClock)
    }
    case adVarWChar:
    case adLongVarWChar: {
        if (id != QMetaType::QString)
            return false;
        const QString& s = *static_cast<const QString*>(v.constData());
        return !s.isNull() && !(type == adVarWChar && longerThanColumn(s, definedSize));
    }
    default:
        return false;
    }
}
inline __attribute__((always_inline)) bool keepsItsForm(const QVariant& v, DataTypeEnum type, int definedSize)
{
    return keepsItsForm(v, typeIdOf(v), type, definedSize);
}

// True when the variant is Null: invalid, nullptr, or a null value of a non-text type (an invalid
// QDateTime). A QString, also a null one, is a text: it is stored as "" and never as Null.
bool isNullValueOther(const QVariant& v); // the types not told apart inline
inline bool isNullValue(const QVariant& v)
{
    switch (typeIdOf(v)) {
    case QMetaType::UnknownType:
        return true;
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return false; // the common values, which are never Null
    default:
        return isNullValueOther(v);
    }
}

// A value held for a column outside the store (the values of a pending edit): Null, whole numbers,
// doubles and Booleans unboxed, any other value as its QVariant. toVariant() gives back the value
// as it was set.
struct Cell {
    enum Kind : uint8_t { Null, Int, Double, Bool, Other };
    Kind kind = Null;
    bool b = false;
    int i = 0;
    double d = 0;
    QVariant other; // Other only

    void clear()
    {
        if (kind == Other)
            other = QVariant();
        kind = Null;
    }
    void setInt(int v)
    {
        if (kind == Other)
            other = QVariant();
        kind = Int;
        i = v;
    }
    void setDouble(double v)
    {
        if (kind == Other)
            other = QVariant();
        kind = Double;
        d = v;
    }
    void setBool(bool v)
    {
        if (kind == Other)
            other = QVariant();
        kind = Bool;
        b = v;
    }
    inline __attribute__((always_inline)) void set(const QVariant& v) { set(v, typeIdOf(v)); }
    // (id: the value's typeIdOf)
    inline __attribute__((always_inline)) void set(const QVariant& v, int id)
    {
        if (!unboxed(v, id)) {
            other = v;
            kind = Other;
        }
    }
    void set(QVariant&& v)
    {
        if (!unboxed(v, typeIdOf(v))) {
            other = std::move(v);
            kind = Other;
        }
    }
    QVariant toVariant() const
    {
        switch (kind) {
        case Int:
            return QVariant(i);
        case Double:
            return QVariant(d);
        case Bool:
            return QVariant(b);
        case Other:
            return other;
        case Null:
            break;
        }
        return QVariant();
    }

private:
    // Takes the value unboxed when it is of such a kind; false when it is to be held as it is.
    inline __attribute__((always_inline)) bool unboxed(const QVariant& v, int id)
    {
        if (id == QMetaType::UnknownType) {
            clear();
            return true;
        }
        if (v.data_ptr().is_null) // a typed variant without a value: kept as it is
            return false;
        Kind k;
        switch (id) {
        case QMetaType::Int:
            k = Int;
            i = *static_cast<const int*>(v.constData());
            break;
        case QMetaType::Double:
            k = Double;
            d = *static_cast<const double*>(v.constData());
            break;
        case QMetaType::Bool:
            k = Bool;
            b = *static_cast<const bool*>(v.constData());
            break;
        default:
            return false;
        }
        if (kind == Other)
            other = QVariant();
        kind = k;
        return true;
    }
};

} // namespace ado::detail
