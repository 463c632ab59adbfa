/*
 * Keeps one table of classes for the whole process, keyed by GUID, with a second index from
 * case-folded ProgIDs to those GUIDs, and makes objects from the registered factories.
 * Registering, finding, listing and removing entries lock the same mutex, while create() works on
 * a copied entry and runs its factory unlocked. The CreateObject functions build on create() and
 * differ in who owns the result and whether an interface is demanded.
 */
#include "ClassTable.h"

#include <QHash>
#include <QMetaClassInfo>
#include <QMutex>
#include <QMutexLocker>

#include <map>

namespace com {

QString guidText(const QUuid& id)
{
    return id.toString(QUuid::WithBraces).toUpper();
}

QUuid parseGuid(const QString& text)
{
    const QString t = text.trimmed();
    // QUuid accepts both forms; a text of another length is never a GUID.
    if (t.size() != 36 && t.size() != 38)
        return QUuid();
    // At 38 characters the text must be the braced form; 36 is the bare form and goes straight to
    // QUuid.
    if (t.size() == 38 && (t.front() != QLatin1Char('{') || t.back() != QLatin1Char('}')))
        return QUuid();
    return QUuid::fromString(t);
}

struct ClassTable::Impl {
    mutable QMutex mutex;
    std::map<QUuid, ClassEntry> byClsid;
    QHash<QString, QUuid> byProgId; // case-folded ProgID -> class identifier

    // The caller must hold the mutex and use the returned pointer only under it, since it points
    // into byClsid. A name that parses to a null GUID is looked up as a ProgID.
    const ClassEntry* lookup(const QString& name) const
    {
        const QUuid id = parseGuid(name);
        QUuid key = id;
        if (id.isNull()) {
            const auto it = byProgId.constFind(name.trimmed().toCaseFolded());
            if (it == byProgId.constEnd())
                return nullptr;
            key = it.value();
        }
        const auto found = byClsid.find(key);
        return found == byClsid.end() ? nullptr : &found->second;
    }
};

ClassTable::ClassTable() : d(std::make_unique<Impl>())
{
    qRegisterMetaType<com::ObjectPtr>("com::ObjectPtr");
}

ClassTable& ClassTable::instance()
{
    static ClassTable table;
    return table;
}

QString ClassTable::classInfo(const QMetaObject& mo, const char* name)
{
    const int i = mo.indexOfClassInfo(name);
    return i < 0 ? QString() : QString::fromUtf8(mo.classInfo(i).value());
}

void ClassTable::registerClass(const QString& clsid, const QString& progId, const QString& className,
                               Factory factory)
{
    const QUuid id = parseGuid(clsid);
    if (id.isNull() || !factory)
        throw vbError(vberr::InvalidCall, className.isEmpty() ? clsid : className);
    QMutexLocker lock(&d->mutex);
    // Drops the ProgID of the entry being replaced: a class registered as "A.B" and then as "A.C"
    // is no longer found under "A.B".
    const auto old = d->byClsid.find(id);
    if (old != d->byClsid.end() && !old->second.progId.isEmpty())
        d->byProgId.remove(old->second.progId.toCaseFolded());
    ClassEntry entry{id, progId.trimmed(), className, std::move(factory)};
    // Has to come before the entry is moved into the map, as it still reads entry.progId.
    if (!entry.progId.isEmpty())
        d->byProgId.insert(entry.progId.toCaseFolded(), id);
    d->byClsid[id] = std::move(entry);
}

bool ClassTable::unregisterClass(const QString& progIdOrClsid)
{
    QMutexLocker lock(&d->mutex);
    const ClassEntry* e = d->lookup(progIdOrClsid);
    if (!e)
        return false;
    // Copied because e points into the entry that erase() destroys.
    const QUuid id = e->clsid;
    if (!e->progId.isEmpty())
        d->byProgId.remove(e->progId.toCaseFolded());
    d->byClsid.erase(id);
    return true;
}

std::optional<ClassEntry> ClassTable::find(const QString& progIdOrClsid) const
{
    QMutexLocker lock(&d->mutex);
    const ClassEntry* e = d->lookup(progIdOrClsid);
    if (!e)
        return std::nullopt;
    // Returns a copy, which stays valid after the lock is released even if the class is
    // unregistered meanwhile.
    return *e;
}

QList<ClassEntry> ClassTable::entries() const
{
    QMutexLocker lock(&d->mutex);
    QList<ClassEntry> list;
    for (const auto& [id, entry] : d->byClsid)
        list.append(entry);
    return list;
}

std::unique_ptr<QObject> ClassTable::create(const QString& progIdOrClsid) const
{
    const std::optional<ClassEntry> entry = find(progIdOrClsid);
    if (!entry)
        throw vbError(vberr::CannotCreateObject, progIdOrClsid);
    std::unique_ptr<QObject> obj;
    try {
        // Outside the lock: a class may create other classes while it is made.
        obj = entry->factory();
    } catch (const ComError&) {
        // Caught ahead of std::exception, its base class, so that the class's own number and
        // source are not replaced by 429.
        throw;
    } catch (const std::exception& e) {
        // Keeps the cause readable by appending the exception's text to the German one, after a
        // colon.
        throw ComError(vberr::CannotCreateObject, progIdOrClsid,
                       vbErrorText(vberr::CannotCreateObject) + QStringLiteral(": ") +
                           QString::fromUtf8(e.what()));
    }
    if (!obj)
        throw vbError(vberr::CannotCreateObject, progIdOrClsid);
    return obj;
}

ObjectPtr CreateObject(const QString& progIdOrClsid)
{
    return ObjectPtr(ClassTable::instance().create(progIdOrClsid));
}

std::unique_ptr<QObject> CreateOwnedObject(const QString& progIdOrClsid)
{
    return ClassTable::instance().create(progIdOrClsid);
}

// IUnknown and IDispatch are answered by every non-null object; another interface must equal the
// "InterfaceId" class info of the object's meta-object. A text that is no GUID gives false.
bool answersInterface(const QObject* object, const QString& iid)
{
    const QUuid id = parseGuid(iid);
    if (!object || id.isNull())
        return false;
    if (id == QUuid::fromString(QLatin1String(IID_IUnknown)) ||
        id == QUuid::fromString(QLatin1String(IID_IDispatch)))
        return true;
    const QUuid own = parseGuid(ClassTable::classInfo(*object->metaObject(), "InterfaceId"));
    return !own.isNull() && own == id;
}

ObjectPtr CreateObject(const QString& progIdOrClsid, const QString& iid)
{
    ObjectPtr obj = CreateObject(progIdOrClsid);
    // The check needs a live object, so the class is created first; on a mismatch the throw
    // releases obj and with it the new object.
    if (!answersInterface(obj.get(), iid))
        throw ComError(hresult::NoInterface, progIdOrClsid,
                       QStringLiteral("Schnittstelle nicht unterstützt"));
    return obj;
}

} // namespace com
