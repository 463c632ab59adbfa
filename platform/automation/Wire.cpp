/*
 * Converts values between the program's QVariants and what D-Bus can carry, in both directions.
 * Encoding and decoding are recursive walks: lists and maps are rebuilt element by element, and
 * containers that QtDBus hands over still unread are taken apart through QDBusArgument. Null,
 * dates and times have no D-Bus type, so they travel as a pair of strings, a kind and a text.
 * Objects are swapped for paths, and back, by the callbacks of the ObjectCodec passed down the
 * walk. A value that fits nowhere throws a type-mismatch ComError carrying the caller's source.
 * registerTypes() has to run before such a pair is sent.
 */
#include "Wire.h"

#include "basic/Basic.h"

#include <QDate>
#include <QDateTime>
#include <QDBusMetaType>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>
#include <QTime>

// Two strings in one structure give the signature "(ss)", which decodeArgument() tests for;
// another field or type here needs the same change there and in the reading operator.
QDBusArgument& operator<<(QDBusArgument& arg, const automation::wire::SpecialValue& value)
{
    arg.beginStructure();
    arg << value.kind << value.text;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, automation::wire::SpecialValue& value)
{
    arg.beginStructure();
    arg >> value.kind >> value.text;
    arg.endStructure();
    return arg;
}

namespace automation::wire {

namespace {

// These kinds are part of the wire format: encode() writes them and fromSpecial() compares against
// them, so a changed text breaks peers that still use the old one.
const QString kNull = QStringLiteral("null");
const QString kDate = QStringLiteral("date");
const QString kDateTime = QStringLiteral("datetime");
const QString kTime = QStringLiteral("time");

// Only builds the error; the caller throws it.
com::ComError mismatch(const QString& source, const QString& detail)
{
    return com::ComError(com::vberr::TypeMismatch, source,
                         com::vbErrorText(com::vberr::TypeMismatch) + QStringLiteral(": ") + detail);
}

QVariant special(const QString& kind, const QString& text)
{
    return QVariant::fromValue(SpecialValue{kind, text});
}

// A known kind whose text does not parse falls out of its branch to the throw at the end, just as
// an unknown kind does: "date" with "2024-02-30" is refused, not turned into an empty date.
QVariant fromSpecial(const SpecialValue& s, const QString& source)
{
    if (s.kind == kNull)
        return QVariant();
    if (s.kind == kDate) {
        const QDate d = QDate::fromString(s.text, Qt::ISODate);
        if (d.isValid())
            return d;
    } else if (s.kind == kDateTime) {
        // A wall-clock value: a text without a zone is read as such (never as a local time, which
        // the hour that daylight saving time skips would make invalid); one with a zone keeps the
        // clock reading it shows.
        const int t = int(s.text.indexOf(QLatin1Char('T')));
        // A minus sign counts as an offset only behind the T, since the date has its own:
        // "2024-05-01T10:00:00" has T at 10 and no sign after it, so it is unzoned, while
        // "2024-05-01T10:00:00-03:00" is zoned.
        const bool zoned =
            s.text.endsWith(QLatin1Char('Z')) ||
            (t >= 0 && (s.text.indexOf(QLatin1Char('+'), t) > 0 || s.text.indexOf(QLatin1Char('-'), t) > 0));
        // Reading an unzoned text as UTC makes every clock reading valid: "2024-03-31T02:30:00" is
        // parsed as "2024-03-31T02:30:00Z", even where local clocks skip that hour.
        const QDateTime dt =
            QDateTime::fromString(zoned ? s.text : s.text + QLatin1Char('Z'), Qt::ISODateWithMs);
        if (dt.isValid())
            return basic::wallClock(dt);
    } else if (s.kind == kTime) {
        const QTime t = QTime::fromString(s.text, Qt::ISODateWithMs);
        if (t.isValid())
            return t;
    }
    throw mismatch(source, QStringLiteral("unbekannter Wert (%1, \"%2\")").arg(s.kind, s.text));
}

// Ends a container of a D-Bus argument being read when the scope ends, also when a value inside it
// is refused: every container begun is read by an object of its own that holds the message, and
// only the end of the container frees them.
class ContainerEnd {
public:
    enum Kind { Array, Map, MapEntry };
    ContainerEnd(const QDBusArgument& arg, Kind kind) : m_arg(arg), m_kind(kind)
    {
        switch (m_kind) {
        case Array:
            m_arg.beginArray();
            break;
        case Map:
            m_arg.beginMap();
            break;
        case MapEntry:
            m_arg.beginMapEntry();
            break;
        }
    }
    // Runs during unwinding too, so nested containers close from the inside out when an element
    // throws.
    ~ContainerEnd()
    {
        switch (m_kind) {
        case Array:
            m_arg.endArray();
            break;
        case Map:
            m_arg.endMap();
            break;
        case MapEntry:
            m_arg.endMapEntry();
            break;
        }
    }
    ContainerEnd(const ContainerEnd&) = delete;
    ContainerEnd& operator=(const ContainerEnd&) = delete;

private:
    // A reference, so the argument must outlive this object; being const, it also selects the
    // reading overloads of QDBusArgument's begin and end functions.
    const QDBusArgument& m_arg;
    Kind m_kind;
};

QVariant decodeArgument(const QDBusArgument& arg, const ObjectCodec& objects, const QString& source)
{
    switch (arg.currentType()) {
    case QDBusArgument::StructureType: {
        // Checked before extraction, because the reading operator expects exactly two strings.
        if (arg.currentSignature() != QLatin1String("(ss)"))
            throw mismatch(source, QStringLiteral("Struktur %1").arg(arg.currentSignature()));
        SpecialValue s;
        arg >> s;
        return fromSpecial(s, source);
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        const ContainerEnd array(arg, ContainerEnd::Array);
        // asVariant() takes one element and moves on. A nested container comes out as another
        // QDBusArgument, which decode() sends back here, so an array of arrays becomes a list of
        // lists.
        while (!arg.atEnd())
            list.append(decode(arg.asVariant(), objects, source));
        return list;
    }
    case QDBusArgument::MapType: {
        QVariantMap map;
        const ContainerEnd entries(arg, ContainerEnd::Map);
        while (!arg.atEnd()) {
            // Scoped to one turn of the loop: the entry must be closed before atEnd() is asked
            // about the map again.
            const ContainerEnd entry(arg, ContainerEnd::MapEntry);
            // Key and value are read in separate statements because the stream fixes their order.
            const QVariant key = decode(arg.asVariant(), objects, source);
            const QVariant value = decode(arg.asVariant(), objects, source);
            // Keys become text, so an integer key 5 is stored as "5"; if two keys give the same
            // text, the later entry wins.
            map.insert(key.toString(), value);
        }
        return map;
    }
    case QDBusArgument::BasicType:
    case QDBusArgument::VariantType:
        // A basic value arrives plain and a variant arrives as QDBusVariant, which decode()
        // unwraps, so this recursion ends.
        return decode(arg.asVariant(), objects, source);
    default:
        throw mismatch(source, QStringLiteral("Signatur %1").arg(arg.currentSignature()));
    }
}

} // namespace

void registerTypes()
{
    // The static initializer makes repeated calls harmless: registration happens once.
    static const bool done = [] {
        qDBusRegisterMetaType<SpecialValue>();
        return true;
    }();
    (void)done;
}

QVariant encode(const QVariant& value, const ObjectCodec& objects, const QString& source)
{
    // Objects are tested first, before the type switch could refuse or convert them. A codec that
    // sets isObject must supply toPath as well, which is called unchecked.
    if (objects.isObject && objects.isObject(value))
        return QVariant::fromValue(objects.toPath(value));
    if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return special(kNull, QString());
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return value;
    case QMetaType::SChar:
    case QMetaType::Char:
        // D-Bus has no signed byte, its byte being unsigned; a 16-bit integer keeps -5 as -5.
        return QVariant::fromValue(short(value.toInt()));
    case QMetaType::Float:
        return QVariant::fromValue(double(value.toFloat()));
    case QMetaType::Long:
        // The width of long depends on the platform, so it is always sent as 64 bits.
        return QVariant::fromValue(qlonglong(value.toLongLong()));
    case QMetaType::ULong:
        return QVariant::fromValue(qulonglong(value.toULongLong()));
    case QMetaType::QChar:
        return QString(value.toChar());
    case QMetaType::QDate: {
        const QDate d = value.toDate();
        // An invalid date goes out as null and therefore comes back as an empty QVariant, not as a
        // QDate.
        return d.isValid() ? special(kDate, d.toString(Qt::ISODate)) : special(kNull, QString());
    }
    case QMetaType::QDateTime: {
        // Sent as its wall clock without a zone suffix, also for a local value in a daylight-saving
        // gap (whose date and time are kept), so that no peer shifts it by a zone.
        const QDateTime dt = basic::wallClock(value.toDateTime());
        return dt.date().isValid()
                   ? special(kDateTime, dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                   : special(kNull, QString());
    }
    case QMetaType::QTime: {
        const QTime t = value.toTime();
        return t.isValid() ? special(kTime, t.toString(Qt::ISODateWithMs)) : special(kNull, QString());
    }
    case QMetaType::QVariantList:
        return encodeList(value.toList(), objects, source);
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A hash is sent as a map and is decoded as a map on the other side.
        const QVariantMap map = value.toMap();
        QVariantMap out;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), encode(it.value(), objects, source));
        return out;
    }
    default:
        break;
    }
    // Other lists (QList<int>, ...) travel as arrays of their elements.
    if (value.canConvert<QVariantList>() && value.metaType() != QMetaType::fromType<QByteArray>())
        return encodeList(value.value<QVariantList>(), objects, source);
    throw mismatch(source, QStringLiteral("ein Wert vom Typ %1 kann nicht übertragen werden")
                               .arg(QString::fromLatin1(value.typeName())));
}

QVariantList encodeList(const QVariantList& values, const ObjectCodec& objects, const QString& source)
{
    QVariantList out;
    out.reserve(values.size());
    for (const QVariant& v : values)
        out.append(encode(v, objects, source));
    return out;
}

QVariant decode(const QVariant& value, const ObjectCodec& objects, const QString& source)
{
    const QMetaType type = value.metaType();
    // Unwraps one layer per call, so variants nested in variants are resolved as well.
    if (type == QMetaType::fromType<QDBusVariant>())
        return decode(value.value<QDBusVariant>().variant(), objects, source);
    if (type == QMetaType::fromType<QDBusArgument>())
        return decodeArgument(value.value<QDBusArgument>(), objects, source);
    if (type == QMetaType::fromType<QDBusObjectPath>()) {
        // A codec without fromPath refuses object paths instead of passing them on as text.
        if (!objects.fromPath)
            throw mismatch(source, QStringLiteral("Objekte werden nicht angenommen"));
        return objects.fromPath(value.value<QDBusObjectPath>());
    }
    if (type == QMetaType::fromType<QDBusSignature>())
        return value.value<QDBusSignature>().signature();
    // Reached when the pair is already a C++ value, as encode() produces it, rather than an unread
    // structure.
    if (type == QMetaType::fromType<SpecialValue>())
        return fromSpecial(value.value<SpecialValue>(), source);
    switch (type.id()) {
    case QMetaType::UnknownType:
        return QVariant();
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QStringList:
        return value;
    case QMetaType::QVariantList: {
        // Elements may themselves be wrapped variants, paths or special values, so each is
        // decoded; a single refused one fails the entire list.
        QVariantList out;
        for (const QVariant& v : value.toList())
            out.append(decode(v, objects, source));
        return out;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap map = value.toMap();
        QVariantMap out;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), decode(it.value(), objects, source));
        return out;
    }
    default:
        throw mismatch(source, QStringLiteral("ein Wert vom Typ %1 wird nicht angenommen")
                                   .arg(QString::fromLatin1(value.typeName())));
    }
}

QVariantList decodeList(const QVariant& value, const ObjectCodec& objects, const QString& source)
{
    const QVariant decoded = decode(value, objects, source);
    if (decoded.metaType() != QMetaType::fromType<QVariantList>()) {
        // An array of strings can arrive as a QStringList, which decode() leaves as it is; here
        // "a", "b" becomes a list of two values. A single string or null is not a list and is
        // refused.
        if (decoded.metaType() == QMetaType::fromType<QStringList>()) {
            QVariantList out;
            for (const QString& s : decoded.toStringList())
                out.append(s);
            return out;
        }
        throw mismatch(source, QStringLiteral("Argumentliste erwartet"));
    }
    return decoded.toList();
}

} // namespace automation::wire
