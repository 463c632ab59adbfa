#pragma once
// Late-bound calls on QObjects, as automation makes them: by member name (without regard to case)
// or by dispatch identifier, with QVariant arguments, by-reference arguments and VB's argument
// conversions.
//
// How a class declares what automation reaches:
//   - methods: Q_INVOKABLE members (or public slots). Optional arguments are C++ default
//     arguments; the call picks the overload whose number of parameters matches.
//   - by-reference arguments: a parameter declared as a non-const lvalue reference is passed by
//     reference, anything else (by value or const&) by value:
//         Q_INVOKABLE bool UserGetKeyValue(const QString& strKey, const QString& strValueName,
//                                          QString& strValueData);
//     The caller's argument is converted to the parameter's type, the member changes it, and the
//     changed value (of the parameter's type) is written back into the caller's QVariantList.
//     A QVariant& parameter receives the caller's QVariant itself, unconverted. Any type
//     QMetaType knows by name can be a by-reference parameter (QString&, int&, bool&, double&,
//     short&, QVariant&, QDateTime&, ...).
//   - properties: Q_PROPERTY; a property "get" is its READ, a "let" its WRITE. A get-only
//     property has no WRITE.
//   - dispatch identifiers: one Q_CLASSINFO per member, the member's name (as written in the
//     class) prefixed with "DispId:", the identifier in hex (0x or &H) or decimal:
//         Q_CLASSINFO("DispId:AppBaseKey", "0x68030003")
//     A property's get and let share its one identifier; identifier 0 is the default member.
//   - events: Qt signals (connected directly; by-reference event arguments are reference
//     parameters of the signal, e.g. void MoveWillStart(int& direction, bool& bCancel)).
// Members of QObject itself (deleteLater, objectName, ...) are not reachable.
//
// Argument conversion (convertArgument) follows VB with the German regional settings: texts to
// numbers with ',' as decimal and '.' as group separator ("1,5", "1.234,5"; "1.5" is taken as 1.5
// as no grouping can be meant), "&H" and "&O" prefixes, "Wahr"/"Falsch" and "True"/"False";
// numbers to whole numbers rounded half to even with ComError 6 "Überlauf" outside the range;
// numbers to text as VB's CStr ("1,5", Booleans "Wahr"/"Falsch"); Null (a null or invalid QVariant)
// to anything but a QVariant raises ComError 94; a value that cannot be converted raises 13.
//
// Errors: unknown member 438 "Objekt unterstützt diese Eigenschaft oder Methode nicht" (also a let
// of a get-only property); wrong number of arguments 450; no object 424. Their source is the
// class's ProgID (Q_CLASSINFO "ProgId") or else its class name. A ComError thrown by the member
// reaches the caller unchanged; any other exception becomes ComError 440 "Automatisierungsfehler"
// with the exception's text.

#include "com/ClassTable.h"
#include "com/ComError.h"

#include <QFlags>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <initializer_list>
#include <optional>

namespace com {

using DispId = int32_t;
constexpr DispId DispIdValue = 0; // the default member

// What a call may reach, as IDispatch::Invoke's flags. VB's "obj.Member args" is Method | PropertyGet.
enum class InvokeKind : unsigned {
    Method = 0x1,
    PropertyGet = 0x2,
    PropertyPut = 0x4,
};
Q_DECLARE_FLAGS(InvokeFlags, InvokeKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(InvokeFlags)

class Dispatch {
public:
    // Throws ComError 424 "Objekt erforderlich" when object is null.
    explicit Dispatch(QObject* object);
    explicit Dispatch(const ObjectPtr& object);

    QObject* object() const { return m_object.data(); }

    // The general call. For PropertyPut the last argument is the value assigned. By-reference
    // parameters write back into args. The result is Empty (an invalid QVariant) for a member
    // without one and for a let.
    QVariant invoke(const QString& member, InvokeFlags flags, QVariantList& args);
    QVariant invoke(DispId id, InvokeFlags flags, QVariantList& args);

    // Method or property get, with arguments that may come back changed.
    QVariant call(const QString& member, QVariantList& args);
    QVariant call(DispId id, QVariantList& args);
    // Method or property get, all arguments by value.
    QVariant call(const QString& member, std::initializer_list<QVariant> args = {});
    QVariant call(DispId id, std::initializer_list<QVariant> args = {});

    QVariant get(const QString& property);
    QVariant get(DispId id);
    void put(const QString& property, const QVariant& value);
    void put(DispId id, const QVariant& value);

    // GetIDsOfNames: the declared dispatch identifier of a member (any case); nothing when the
    // class declares none for it.
    std::optional<DispId> idOfName(const QString& member) const;
    // The member's name as the class writes it.
    std::optional<QString> nameOfId(DispId id) const;

    // Whether the class has a method or property of that name (any case).
    bool hasMember(const QString& member) const;

private:
    QObject* target() const;
    QPointer<QObject> m_object;
};

// VB's conversion of an argument to a parameter type (see above). Throws ComError 13, 6 or 94
// with the given source.
QVariant convertArgument(const QVariant& value, QMetaType target, const QString& source = QString());

// The ProgID of an object's class (Q_CLASSINFO "ProgId"), else its class name.
QString sourceName(const QObject* object);

} // namespace com
