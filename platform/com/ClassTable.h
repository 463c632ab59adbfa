#pragma once
// The class table: class identifiers (GUIDs) and ProgIDs mapped to factories of QObjects, and
// CreateObject over it.
//
// A class identifier is given as GUID text, with or without braces, in any case
// ("{36C9D4E9-1A0E-11D5-896E-0080AD746E1A}"); a ProgID ("ZephRegistryTools.ZephRegistry") is
// compared without regard to case. Registering a class identifier again replaces its entry.
//
// A component registers its classes in a function it exports, e.g.
//     void registerZephRegistryTools();   // in "zephregistry/ZephRegistryTools.h"
// which the program (or a test) calls before it creates them. Static initialisers are not used for
// this: with --as-needed an otherwise unreferenced shared library would not even be loaded.
// Registration functions may be called more than once.
//
// A class can carry its identity in its meta-object, which registerClass<T>() reads:
//     Q_CLASSINFO("ClassId", "{36C9D4E9-1A0E-11D5-896E-0080AD746E1A}")
//     Q_CLASSINFO("ProgId", "ZephRegistryTools.ZephRegistry")
//
// Objects are shared by reference counting (ObjectPtr, a std::shared_ptr<QObject>) and deleted
// when the last reference goes; CreateOwnedObject hands out sole ownership instead.

#include "com/ComError.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace com {

using ObjectPtr = std::shared_ptr<QObject>;
// Makes a new object with no parent; may throw ComError (the class's own creation failed).
using Factory = std::function<std::unique_ptr<QObject>()>;

struct ClassEntry {
    QUuid clsid;
    QString progId;    // may be empty
    QString className; // the meta-object's class name, for messages
    Factory factory;
};

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case, as the system writes class identifiers.
QString guidText(const QUuid& id);
// The GUID of a text with or without braces; a null QUuid when the text is no GUID.
QUuid parseGuid(const QString& text);

class ClassTable {
public:
    static ClassTable& instance();

    // Throws ComError 5 when clsid is no GUID text or the factory is empty.
    void registerClass(const QString& clsid, const QString& progId, const QString& className,
                       Factory factory);
    // T is default-constructible; its meta-object carries Q_CLASSINFO "ClassId" and, optionally,
    // "ProgId".
    template <class T> void registerClass()
    {
        const QMetaObject& mo = T::staticMetaObject;
        registerClass(classInfo(mo, "ClassId"), classInfo(mo, "ProgId"), QString::fromLatin1(mo.className()),
                      [] { return std::unique_ptr<QObject>(new T()); });
    }
    // Removes the entry of a class identifier or ProgID; false when there is none.
    bool unregisterClass(const QString& progIdOrClsid);

    std::optional<ClassEntry> find(const QString& progIdOrClsid) const;
    bool contains(const QString& progIdOrClsid) const { return find(progIdOrClsid).has_value(); }
    QList<ClassEntry> entries() const;

    // A new object of the class. Unknown class, or a factory that made nothing or failed with
    // anything but a ComError: ComError 429 "ActiveX-Komponente kann kein Objekt erstellen", source
    // the name asked for. A ComError of the class's own creation reaches the caller unchanged.
    std::unique_ptr<QObject> create(const QString& progIdOrClsid) const;

    static QString classInfo(const QMetaObject& mo, const char* name);

private:
    ClassTable();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// VB's CreateObject: a new object of the class named by ProgID or class identifier, shared.
ObjectPtr CreateObject(const QString& progIdOrClsid);
// The same, owned by the caller alone.
std::unique_ptr<QObject> CreateOwnedObject(const QString& progIdOrClsid);
// The same, as the expected class (or interface implemented by a QObject subclass); ComError 13
// "Typen unverträglich" when the object is of another class.
template <class T> std::shared_ptr<T> CreateObjectAs(const QString& progIdOrClsid)
{
    ObjectPtr obj = CreateObject(progIdOrClsid);
    T* typed = qobject_cast<T*>(obj.get());
    if (!typed)
        throw vbError(vberr::TypeMismatch, progIdOrClsid);
    return std::shared_ptr<T>(std::move(obj), typed);
}

} // namespace com

Q_DECLARE_METATYPE(com::ObjectPtr)
