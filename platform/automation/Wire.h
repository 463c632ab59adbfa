#pragma once
// The values of automation calls as D-Bus values and back (see Automation.h for the forms). Used
// by the server and the client of the bridge; objects are turned into paths and back by the side
// that knows them.

#include "com/ComError.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

namespace automation::wire {

// A value D-Bus has no type of its own for: Null, a date, a date with time, a time.
struct SpecialValue {
    QString kind;
    QString text;
};

// Objects on the wire. The server publishes the objects it hands out and finds the objects a
// client passes; the client turns paths into proxies and proxies into paths.
struct ObjectCodec {
    // The path of an object value (an object pointer, a com::ObjectPtr or a proxy); "/" for
    // Nothing. Throws ComError when the value is no object this side can hand over.
    std::function<QDBusObjectPath(const QVariant& object)> toPath;
    // The value of a path that came over the wire; throws ComError for an unknown path.
    std::function<QVariant(const QDBusObjectPath& path)> fromPath;
    // Whether a value is an object this side hands over as a path.
    std::function<bool(const QVariant& value)> isObject;
};

// Registers the D-Bus types of the bridge; called by the server and the client before use.
void registerTypes();

// A value as it goes into a D-Bus variant. Throws ComError 13 ("Typen unverträglich") for a type
// that cannot travel; source names the object for the error.
QVariant encode(const QVariant& value, const ObjectCodec& objects, const QString& source);
QVariantList encodeList(const QVariantList& values, const ObjectCodec& objects, const QString& source);

// A value as it came out of a D-Bus message (a QDBusVariant, a QDBusArgument or a basic value).
QVariant decode(const QVariant& value, const ObjectCodec& objects, const QString& source);
// The elements of an av argument (a QDBusArgument or a QVariantList).
QVariantList decodeList(const QVariant& value, const ObjectCodec& objects, const QString& source);

} // namespace automation::wire

Q_DECLARE_METATYPE(automation::wire::SpecialValue)

QDBusArgument& operator<<(QDBusArgument& arg, const automation::wire::SpecialValue& value);
const QDBusArgument& operator>>(const QDBusArgument& arg, automation::wire::SpecialValue& value);
