/*
 * Finds the methods and properties of a QObject at run time through Qt's meta-object data and
 * calls them with converted arguments. A Dispatch call resolves its live object, then looks the
 * name or identifier up in a table that membersOf builds once per class and shares under a mutex.
 * invokeMember decides between method, property read and property write; arguments go through
 * convertArgument before the member runs, and guarded wraps the final qt_metacall. The tables are
 * keyed by case-folded names, so a name has to be trimmed and folded before a lookup.
 */
#include "Dispatch.h"

#include "basic/Basic.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QMutex>
#include <QMutexLocker>
#include <QTime>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace com {

namespace {

// ---- Members of a class ------------------------------------------------------------------------

struct MemberInfo {
    QString name;       // as the class writes it
    // Overloads share one entry. A default argument adds a further index, because moc lists the
    // method again with fewer parameters.
    QList<int> methods; // absolute method indices, in declaration order
    int property = -1;  // absolute property index
};

// An identifier leads to a folded name and that name to the member. The second step can fail,
// since a class may declare an identifier for a name that has no member.
struct ClassMembers {
    QHash<QString, MemberInfo> members; // case-folded name -> member
    QHash<DispId, QString> byId;        // dispatch identifier -> case-folded name
    QHash<QString, DispId> idByName;    // case-folded name -> dispatch identifier
};

// Gives nothing for text that is no number or needs more than 32 bits. A negative identifier can
// be written in two ways: "-4" and "0xFFFFFFFC" (4294967292) both end as -4.
std::optional<DispId> parseDispId(QString text)
{
    text = text.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-'))) {
        negative = true;
        text.remove(0, 1);
    }
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ||
        text.startsWith(QLatin1String("&H"), Qt::CaseInsensitive))
        value = qint64(text.mid(2).toUInt(&ok, 16));
    else
        value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    if (negative)
        value = -value;
    // The upper limit is the unsigned one, so that identifiers with the top bit set can be written
    // unsigned; the cast below wraps them into the negative half of DispId.
    if (value < std::numeric_limits<int32_t>::min() || value > qint64(std::numeric_limits<uint32_t>::max()))
        return std::nullopt;
    return DispId(uint32_t(value));
}

// Collects what calls may reach, base class first, because Qt's absolute indices count the base's
// entries before the derived ones. Both loops start at QObject's own count, which leaves its
// members out.
std::shared_ptr<const ClassMembers> buildMembers(const QMetaObject* mo)
{
    auto info = std::make_shared<ClassMembers>();
    for (int i = QObject::staticMetaObject.methodCount(); i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.access() != QMetaMethod::Public)
            continue;
        if (m.methodType() != QMetaMethod::Method && m.methodType() != QMetaMethod::Slot)
            continue;
        const QString name = QString::fromLatin1(m.name());
        MemberInfo& member = info->members[name.toCaseFolded()];
        if (member.name.isEmpty())
            member.name = name;
        member.methods.append(i);
    }
    for (int i = QObject::staticMetaObject.propertyCount(); i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        const QString name = QString::fromLatin1(p.name());
        MemberInfo& member = info->members[name.toCaseFolded()];
        // A property declared again in a derived class comes later and takes the place of the
        // base's.
        member.name = name;
        member.property = i;
    }
    static const QLatin1String prefix("DispId:");
    for (int i = 0; i < mo->classInfoCount(); ++i) {
        const QMetaClassInfo ci = mo->classInfo(i);
        const QString key = QString::fromLatin1(ci.name());
        if (!key.startsWith(prefix))
            continue;
        const QString folded = key.mid(prefix.size()).trimmed().toCaseFolded();
        const std::optional<DispId> id = parseDispId(QString::fromLatin1(ci.value()));
        // A malformed identifier costs only this entry; the member can still be called by name.
        if (!id) {
            qWarning("%s: invalid dispatch identifier %s for %s", mo->className(), ci.value(), ci.name());
            continue;
        }
        // A class's own entries come after those of its base classes and replace them.
        if (const auto old = info->idByName.constFind(folded); old != info->idByName.constEnd())
            info->byId.remove(old.value());
        info->byId.insert(*id, folded);
        info->idByName.insert(folded, *id);
    }
    return info;
}

// Builds the table at the first request, with the lock held, so two threads cannot build it twice.
// The reference stays valid after the lock is released: entries are never removed, and a rehash of
// the cache moves only the shared_ptr, not the table.
const ClassMembers& membersOf(const QMetaObject* mo)
{
    static QMutex mutex;
    static QHash<const QMetaObject*, std::shared_ptr<const ClassMembers>> cache;
    QMutexLocker lock(&mutex);
    auto& slot = cache[mo];
    if (!slot)
        slot = buildMembers(mo);
    return *slot;
}

ComError memberNotFound(const QObject* obj)
{
    return vbError(vberr::MemberNotFound, sourceName(obj));
}

// ---- VB conversions ----------------------------------------------------------------------------

bool isNullValue(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

bool isObjectPointer(QMetaType t)
{
    return t.flags().testFlag(QMetaType::PointerToQObject);
}

// The conversions are those of the value semantics library; only the error's source is the
// member's object.
template <class Fn> auto withSource(const QString& source, Fn&& fn)
{
    try {
        return fn();
    } catch (const ComError& e) {
        throw ComError(e.number(), source, e.description());
    }
}

double toNumber(const QVariant& v, const QString& source)
{
    return withSource(source, [&] { return basic::CDbl(v); });
}

QString toText(const QVariant& v, const QString& source)
{
    return withSource(source, [&] { return basic::CStr(v); });
}

bool toBool(const QVariant& v, const QString& source)
{
    return withSource(source, [&] { return basic::CBool(v); });
}

QDateTime toDateTime(const QVariant& v, const QString& source)
{
    return withSource(source, [&] { return basic::CDate(v); });
}

template <class T> QVariant wholeNumber(const QVariant& v, const QString& source)
{
    const double r = basic::Round(toNumber(v, source)); // half to even, as VB converts
    // Rounding comes before the range check: for unsigned char, 255.4 becomes 255 and fits, while
    // 255.5 becomes 256 and overflows. The negated test makes NaN, for which both comparisons are
    // false, an overflow too.
    if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
        throw vbError(vberr::Overflow, source);
    return QVariant::fromValue(T(r));
}

QObject* toObject(const QVariant& v, const QString& source)
{
    if (!v.isValid())
        return nullptr;
    if (v.metaType() == QMetaType::fromType<ObjectPtr>())
        return v.value<ObjectPtr>().get();
    if (isObjectPointer(v.metaType()))
        return v.value<QObject*>();
    if (v.metaType() == QMetaType::fromType<std::nullptr_t>())
        return nullptr;
    throw vbError(vberr::TypeMismatch, source);
}

// ---- Calls -------------------------------------------------------------------------------------

QMetaType referencedType(const QByteArray& typeName)
{
    // The type is looked up by its name without the '&', "QString&" as "QString"; an unregistered
    // name gives an invalid type, which prepare reports.
    if (!typeName.endsWith('&'))
        return QMetaType();
    return QMetaType::fromName(typeName.chopped(1));
}

// The argument block of one qt_metacall: argv[0] takes the result, argv[i + 1] points to parameter
// i. The pointers lead into storage and result of this same object, so after prepare it must not
// be resized, copied or moved until the call is done.
struct PreparedCall {
    std::vector<QVariant> storage;
    std::vector<void*> argv;
    std::vector<bool> writeBack;
    QVariant result;
};

// Converts the arguments for one method; throws the conversion's ComError.
void prepare(const QMetaMethod& m, QVariantList& args, const QString& source, PreparedCall& call)
{
    const int n = m.parameterCount();
    // Full size from the start, since growing the vector later would move the QVariants that argv
    // already points into.
    call.storage.assign(size_t(n), QVariant());
    call.argv.assign(size_t(n) + 1, nullptr);
    call.writeBack.assign(size_t(n), false);
    for (int i = 0; i < n; ++i) {
        const QByteArray typeName = m.parameterTypeName(i);
        // moc stores "const QString&" as plain "QString", so a trailing '&' means a non-const
        // reference.
        const bool byRef = typeName.endsWith('&');
        const QMetaType type = byRef ? referencedType(typeName) : m.parameterMetaType(i);
        if (!type.isValid())
            throw ComError(
                vberr::AutomationError, source,
                vbErrorText(vberr::AutomationError) +
                    QStringLiteral(": Parametertyp %1 von %2 ist unbekannt")
                        .arg(QString::fromLatin1(typeName), QString::fromLatin1(m.methodSignature())));
        if (type == QMetaType::fromType<QVariant>()) {
            // The member works on the caller's own element, so its changes show at once, even if
            // it throws afterwards, and no write-back is needed.
            if (byRef) {
                call.argv[size_t(i) + 1] = &args[i];
            } else {
                call.storage[size_t(i)] = args[i];
                call.argv[size_t(i) + 1] = &call.storage[size_t(i)];
            }
            continue;
        }
        // A conversion error leaves here before the member has run, which lets callMethod go on to
        // another overload.
        call.storage[size_t(i)] = convertArgument(args[i], type, source);
        call.argv[size_t(i) + 1] = call.storage[size_t(i)].data();
        call.writeBack[size_t(i)] = byRef;
    }
    // For a void method, or a return type Qt does not know, argv[0] stays null; the generated code
    // then stores no result and the caller gets an invalid QVariant.
    const QMetaType rt = m.returnMetaType();
    if (rt == QMetaType::fromType<QVariant>()) {
        call.argv[0] = &call.result;
    } else if (rt.isValid() && rt.id() != QMetaType::Void) {
        call.result = QVariant(rt);
        call.argv[0] = call.result.data();
    }
}

// ComError is caught first and passed on, so the member's own number, source and text survive;
// another std::exception becomes an automation error carrying its what() text.
template <class Fn> void guarded(const QObject* obj, Fn&& fn)
{
    try {
        fn();
    } catch (const ComError&) {
        throw;
    } catch (const std::exception& e) {
        throw ComError(vberr::AutomationError, sourceName(obj),
                       vbErrorText(vberr::AutomationError) + QStringLiteral(": ") +
                           QString::fromUtf8(e.what()));
    }
}

// Calls the first overload, in declaration order, with the right parameter count whose arguments
// all convert. Given f(int) before f(QString), "12" goes to f(int), while "abc" fails there and
// goes to f(QString). If no candidate converts, the first failure is thrown; the wrong-count error
// is left for when no count matched.
QVariant callMethod(QObject* obj, const MemberInfo& member, QVariantList& args)
{
    const QMetaObject* mo = obj->metaObject();
    const QString source = sourceName(obj);
    std::optional<ComError> firstError;
    for (int index : member.methods) {
        const QMetaMethod m = mo->method(index);
        if (m.parameterCount() != args.size())
            continue;
        PreparedCall call;
        try {
            prepare(m, args, source, call);
        } catch (const ComError& e) {
            if (!firstError)
                firstError = e;
            continue;
        }
        // This stands outside the try above, so an error raised by the member ends the call and
        // does not start another overload.
        guarded(obj, [&] { obj->qt_metacall(QMetaObject::InvokeMetaMethod, index, call.argv.data()); });
        // Reached only when the member returned normally; after an exception, converted
        // by-reference arguments keep the caller's old values.
        for (qsizetype i = 0; i < args.size(); ++i)
            if (call.writeBack[size_t(i)])
                args[i] = call.storage[size_t(i)];
        return call.result;
    }
    if (firstError)
        throw *firstError;
    throw vbError(vberr::WrongArgumentCount, source);
}

bool hasArity(const QMetaObject* mo, const MemberInfo& member, qsizetype count)
{
    for (int index : member.methods)
        if (mo->method(index).parameterCount() == count)
            return true;
    return false;
}

QVariant readProperty(QObject* obj, const QMetaProperty& p)
{
    QVariant value;
    // The getter's result is stored through argv[0] into existing memory, so a value of the
    // property's type must be there beforehand; for a QVariant property the variant itself serves.
    if (p.metaType() != QMetaType::fromType<QVariant>())
        value = QVariant(p.metaType());
    int status = -1;
    int flags = 0;
    void* argv[] = {p.metaType() == QMetaType::fromType<QVariant>() ? static_cast<void*>(&value)
                                                                    : value.data(),
                    nullptr, &status, &flags};
    guarded(obj, [&] { obj->qt_metacall(QMetaObject::ReadProperty, p.propertyIndex(), argv); });
    return value;
}

void writeProperty(QObject* obj, const QMetaProperty& p, const QVariant& raw)
{
    // Conversion comes before the setter, so a refused value leaves the property untouched.
    QVariant value = p.metaType() == QMetaType::fromType<QVariant>()
                         ? raw
                         : convertArgument(raw, p.metaType(), sourceName(obj));
    int status = -1;
    int flags = 0;
    void* argv[] = {p.metaType() == QMetaType::fromType<QVariant>() ? static_cast<void*>(&value)
                                                                    : value.data(),
                    nullptr, &status, &flags};
    guarded(obj, [&] { obj->qt_metacall(QMetaObject::WriteProperty, p.propertyIndex(), argv); });
}

// A put is looked at first, and only a property can take it. Otherwise a method wins if its
// parameter count fits or there is no such property. With a method Value(int) and a property
// Value, one argument calls the method, none reads the property, and two end in the property
// branch with the wrong-count error.
QVariant invokeMember(QObject* obj, const MemberInfo& member, InvokeFlags flags, QVariantList& args)
{
    const QMetaObject* mo = obj->metaObject();
    if (flags.testFlag(InvokeKind::PropertyPut)) {
        if (member.property >= 0) {
            const QMetaProperty p = mo->property(member.property);
            if (!p.isWritable())
                throw memberNotFound(obj);
            if (args.size() != 1)
                throw vbError(vberr::WrongArgumentCount, sourceName(obj));
            writeProperty(obj, p, args.first());
            return QVariant();
        }
        throw memberNotFound(obj);
    }
    if (!(flags & (InvokeKind::Method | InvokeKind::PropertyGet)))
        throw memberNotFound(obj);
    if (!member.methods.isEmpty() && (hasArity(mo, member, args.size()) || member.property < 0))
        return callMethod(obj, member, args);
    if (member.property >= 0) {
        const QMetaProperty p = mo->property(member.property);
        if (!p.isReadable())
            throw memberNotFound(obj);
        if (!args.isEmpty())
            throw vbError(vberr::WrongArgumentCount, sourceName(obj));
        return readProperty(obj, p);
    }
    throw memberNotFound(obj);
}

} // namespace

// ---- Public parts ------------------------------------------------------------------------------

QString sourceName(const QObject* object)
{
    if (!object)
        return QString();
    const QString progId = ClassTable::classInfo(*object->metaObject(), "ProgId");
    return progId.isEmpty() ? QString::fromLatin1(object->metaObject()->className()) : progId;
}

QVariant convertArgument(const QVariant& value, QMetaType target, const QString& source)
{
    // The order of the tests matters: QVariant takes anything, object types accept "no object",
    // and a value already of the target type passes, all before the Null test could reject them.
    if (target == QMetaType::fromType<QVariant>())
        return value;
    if (isObjectPointer(target)) {
        QObject* obj = toObject(value, source);
        if (obj && target.metaObject() && !obj->metaObject()->inherits(target.metaObject()))
            throw vbError(vberr::TypeMismatch, source);
        QVariant result(target);
        *static_cast<QObject**>(result.data()) = obj;
        return result;
    }
    if (target == QMetaType::fromType<ObjectPtr>()) {
        if (!value.isValid() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
            return QVariant::fromValue(ObjectPtr());
        if (value.metaType() == target)
            return value;
        // A plain QObject pointer also ends here: none is wrapped into an ObjectPtr.
        throw vbError(vberr::TypeMismatch, source);
    }
    if (value.metaType() == target)
        return value;
    if (isNullValue(value))
        throw vbError(vberr::InvalidUseOfNull, source);
    switch (target.id()) {
    case QMetaType::QString:
        return toText(value, source);
    case QMetaType::Bool:
        return toBool(value, source);
    case QMetaType::Double:
        return toNumber(value, source);
    case QMetaType::Float: {
        const double d = toNumber(value, source);
        // float ends near 3.4e38, so 1e39 is reported as an overflow and does not become infinity.
        if (std::fabs(d) > double(std::numeric_limits<float>::max()))
            throw vbError(vberr::Overflow, source);
        return QVariant::fromValue(float(d));
    }
    case QMetaType::Int:
        return wholeNumber<int>(value, source);
    case QMetaType::UInt:
        return wholeNumber<unsigned>(value, source);
    case QMetaType::Short:
        return wholeNumber<short>(value, source);
    case QMetaType::UShort:
        return wholeNumber<unsigned short>(value, source);
    case QMetaType::UChar:
        return wholeNumber<unsigned char>(value, source);
    case QMetaType::SChar:
        return wholeNumber<signed char>(value, source);
    case QMetaType::LongLong:
        return wholeNumber<qlonglong>(value, source);
    case QMetaType::ULongLong:
        return wholeNumber<qulonglong>(value, source);
    case QMetaType::Long:
        return wholeNumber<long>(value, source);
    case QMetaType::ULong:
        return wholeNumber<unsigned long>(value, source);
    case QMetaType::QDateTime:
        return toDateTime(value, source);
    case QMetaType::QDate:
        return toDateTime(value, source).date();
    default:
        break;
    }
    // Types without a VB rule above use Qt's own conversion, on a copy because convert() changes
    // the variant even when it fails.
    QVariant converted = value;
    if (converted.convert(target))
        return converted;
    throw vbError(vberr::TypeMismatch, source);
}

Dispatch::Dispatch(QObject* object) : m_object(object)
{
    if (!object)
        throw vbError(vberr::ObjectRequired, QString());
    ClassTable::instance(); // registers the metatype names of by-reference parameters
}

// The object is held only in a QPointer, so a Dispatch does not keep it alive.
Dispatch::Dispatch(const ObjectPtr& object) : Dispatch(object.get()) {}

// Runs at the start of each lookup or call, because the object may have been destroyed since
// construction; the QPointer is null then.
QObject* Dispatch::target() const
{
    QObject* obj = m_object.data();
    if (!obj)
        throw vbError(vberr::ObjectRequired, QString());
    return obj;
}

QVariant Dispatch::invoke(const QString& member, InvokeFlags flags, QVariantList& args)
{
    QObject* obj = target();
    const ClassMembers& info = membersOf(obj->metaObject());
    const auto it = info.members.constFind(member.trimmed().toCaseFolded());
    if (it == info.members.constEnd())
        throw memberNotFound(obj);
    return invokeMember(obj, it.value(), flags, args);
}

QVariant Dispatch::invoke(DispId id, InvokeFlags flags, QVariantList& args)
{
    QObject* obj = target();
    const ClassMembers& info = membersOf(obj->metaObject());
    const auto name = info.byId.constFind(id);
    if (name == info.byId.constEnd())
        throw memberNotFound(obj);
    const auto it = info.members.constFind(name.value());
    // The identifier is declared, but no public method or property has its name.
    if (it == info.members.constEnd())
        throw memberNotFound(obj);
    return invokeMember(obj, it.value(), flags, args);
}

QVariant Dispatch::call(const QString& member, QVariantList& args)
{
    return invoke(member, InvokeKind::Method | InvokeKind::PropertyGet, args);
}

QVariant Dispatch::call(DispId id, QVariantList& args)
{
    return invoke(id, InvokeKind::Method | InvokeKind::PropertyGet, args);
}

// The list is a temporary copy, so what by-reference parameters write back is lost when the call
// ends.
QVariant Dispatch::call(const QString& member, std::initializer_list<QVariant> args)
{
    QVariantList list(args);
    return call(member, list);
}

QVariant Dispatch::call(DispId id, std::initializer_list<QVariant> args)
{
    QVariantList list(args);
    return call(id, list);
}

QVariant Dispatch::get(const QString& property)
{
    QVariantList none;
    return invoke(property, InvokeKind::PropertyGet, none);
}

QVariant Dispatch::get(DispId id)
{
    QVariantList none;
    return invoke(id, InvokeKind::PropertyGet, none);
}

void Dispatch::put(const QString& property, const QVariant& value)
{
    QVariantList args{value};
    invoke(property, InvokeKind::PropertyPut, args);
}

void Dispatch::put(DispId id, const QVariant& value)
{
    QVariantList args{value};
    invoke(id, InvokeKind::PropertyPut, args);
}

// Nothing comes back both for an unknown member and for one without a declared identifier;
// hasMember tells the two apart.
std::optional<DispId> Dispatch::idOfName(const QString& member) const
{
    const ClassMembers& info = membersOf(target()->metaObject());
    const auto it = info.idByName.constFind(member.trimmed().toCaseFolded());
    if (it == info.idByName.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> Dispatch::nameOfId(DispId id) const
{
    const ClassMembers& info = membersOf(target()->metaObject());
    const auto name = info.byId.constFind(id);
    if (name == info.byId.constEnd())
        return std::nullopt;
    const auto it = info.members.constFind(name.value());
    // If no member has the identifier's name, only its case-folded form is known and is returned.
    return it == info.members.constEnd() ? name.value() : it.value().name;
}

bool Dispatch::hasMember(const QString& member) const
{
    return membersOf(target()->metaObject()).members.contains(member.trimmed().toCaseFolded());
}

} // namespace com
