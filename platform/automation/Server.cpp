#include "Server.h"

#include "Automation.h"
#include "Wire.h"

#include "com/ClassTable.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace automation {

namespace {

struct Published {
    quint64 id = 0;
    QString path;
    const QObject* key = nullptr; // the object's address, for the lookup of objects handed out again
    com::ObjectPtr strong;        // empty for an object its owner keeps
    QPointer<QObject> object;
    // The references of the connections that received the object (unique bus name -> number of
    // times the object was handed to it, less its releases).
    QHash<QString, int> references;
    // References of connections that left the bus without releasing them: kept until the deadline,
    // which every call on the object moves on.
    int orphaned = 0;
    QDeadlineTimer orphanDeadline;
    bool lifetime = false;
    QMetaObject::Connection destroyedConnection;

    bool unreferenced() const { return references.isEmpty() && orphaned == 0; }
};

// The introspection documents of the nodes (org.freedesktop.DBus.Introspectable), so that standard
// tools (gdbus introspect, busctl introspect, d-feet) show the interfaces and gdbus call finds the
// argument types. org.freedesktop.DBus.Peer is answered by the D-Bus library for every path.
const char* const kIntrospectHeader =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n";

const char* const kIntrospectStandard = "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
                                        "    <method name=\"Introspect\">\n"
                                        "      <arg name=\"xml_data\" type=\"s\" direction=\"out\"/>\n"
                                        "    </method>\n"
                                        "  </interface>\n"
                                        "  <interface name=\"org.freedesktop.DBus.Peer\">\n"
                                        "    <method name=\"Ping\"/>\n"
                                        "    <method name=\"GetMachineId\">\n"
                                        "      <arg name=\"machine_uuid\" type=\"s\" direction=\"out\"/>\n"
                                        "    </method>\n"
                                        "  </interface>\n";

const char* const kIntrospectFactory = "  <interface name=\"de.zeph.FQ.ClassFactory\">\n"
                                       "    <method name=\"CreateObject\">\n"
                                       "      <arg name=\"progIdOrClsid\" type=\"s\" direction=\"in\"/>\n"
                                       "      <arg name=\"object\" type=\"o\" direction=\"out\"/>\n"
                                       "    </method>\n"
                                       "  </interface>\n";

const char* const kIntrospectObject = "  <interface name=\"de.zeph.FQ.Dispatch\">\n"
                                      "    <method name=\"Invoke\">\n"
                                      "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
                                      "      <arg name=\"kind\" type=\"u\" direction=\"in\"/>\n"
                                      "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
                                      "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
                                      "      <arg name=\"args\" type=\"av\" direction=\"out\"/>\n"
                                      "    </method>\n"
                                      "    <method name=\"InvokeId\">\n"
                                      "      <arg name=\"dispId\" type=\"i\" direction=\"in\"/>\n"
                                      "      <arg name=\"kind\" type=\"u\" direction=\"in\"/>\n"
                                      "      <arg name=\"args\" type=\"av\" direction=\"in\"/>\n"
                                      "      <arg name=\"result\" type=\"v\" direction=\"out\"/>\n"
                                      "      <arg name=\"args\" type=\"av\" direction=\"out\"/>\n"
                                      "    </method>\n"
                                      "    <method name=\"IdOfName\">\n"
                                      "      <arg name=\"member\" type=\"s\" direction=\"in\"/>\n"
                                      "      <arg name=\"found\" type=\"b\" direction=\"out\"/>\n"
                                      "      <arg name=\"dispId\" type=\"i\" direction=\"out\"/>\n"
                                      "    </method>\n"
                                      "    <method name=\"Release\"/>\n"
                                      "  </interface>\n";

// The object a value holds (a com::ObjectPtr or a QObject pointer); nullptr for any other value.
const QObject* objectOf(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<com::ObjectPtr>())
        return v.value<com::ObjectPtr>().get();
    if (v.metaType().flags().testFlag(QMetaType::PointerToQObject))
        return v.value<QObject*>();
    return nullptr;
}

com::ComError disconnected(const QString& source)
{
    return com::ComError(err::Disconnected, source, disconnectedText());
}

// A D-Bus error of the bus's own kinds (bad arguments, unknown method).
struct BusError {
    QString name;
    QString message;
};

} // namespace

// One node of the object tree on the bus: the factory or the subtree of the objects.
class ServerNode : public QDBusVirtualObject {
public:
    ServerNode(Server::Impl* impl, bool factory) : m_impl(impl), m_factory(factory) {}
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString& path) const override;

private:
    Server::Impl* m_impl;
    bool m_factory;
};

struct Server::Impl {
    Server* q;
    QDBusConnection conn;
    bool running = false;
    bool servicesRegistered = false;
    QString busName;
    QString error;
    QString owner; // the starting client
    QList<QPair<QString, ClassUse>> allowed;
    std::map<quint64, Published> objects;
    QHash<const QObject*, quint64> byObject;
    QHash<QString, int> held; // client -> number of objects it holds references on
    quint64 nextId = 1;
    int lifetimeCount = 0;
    bool endPending = false;
    std::chrono::milliseconds releaseTimeout = defaultReleaseTimeout();
    ServerNode factoryNode;
    ServerNode objectsNode;
    QDBusServiceWatcher* watcher = nullptr;
    QTimer* orphanTimer = nullptr;
    // The calls of each client connection not yet answered, in the order they came; the first one
    // runs. A call that arrives while one of the same connection runs (in the event loop of a
    // message box, say) waits for it.
    struct Call {
        QDBusMessage message;
        bool factory = false;
    };
    QHash<QString, QList<Call>> calls;
    // The number of the call being served (0: none) and of the last call begun.
    quint64 currentCall = 0;
    quint64 lastCall = 0;

    Impl(Server* server, const QDBusConnection& connection)
        : q(server), conn(connection), factoryNode(this, true), objectsNode(this, false)
    {
    }

    // ---- Classes ----------------------------------------------------------------------------------
    std::optional<ClassUse> allowedUse(const QString& name) const
    {
        const auto entry = com::ClassTable::instance().find(name);
        if (!entry)
            return std::nullopt;
        for (const auto& [allowedName, use] : allowed) {
            const auto e = com::ClassTable::instance().find(allowedName);
            if (e && e->clsid == entry->clsid)
                return use;
        }
        return std::nullopt;
    }

    // ---- Objects ----------------------------------------------------------------------------------
    // The number of the object a path names (0, which no object has, for any other path).
    static quint64 idOfPath(const QString& path)
    {
        const QString prefix = objectsPath() + QLatin1Char('/');
        if (!path.startsWith(prefix))
            return 0;
        bool ok = false;
        const quint64 id = path.mid(prefix.size()).toULongLong(&ok);
        return ok ? id : 0;
    }

    Published* find(const QString& path)
    {
        const auto it = objects.find(idOfPath(path));
        return it == objects.end() ? nullptr : &it->second;
    }

    // The path of an object handed to a client, which receives a reference to it (unless
    // newReference is false and the object is published already: an object the client passed in
    // and gets back).
    QString publish(const com::ObjectPtr& shared, QObject* raw, const QString& client, bool lifetime,
                    bool newReference = true)
    {
        QObject* obj = shared ? shared.get() : raw;
        if (!obj)
            return QStringLiteral("/");
        Published* p = nullptr;
        if (const auto it = byObject.constFind(obj); it != byObject.constEnd())
            p = &objects.at(it.value());
        if (!p) {
            const quint64 id = nextId++;
            Published& entry = objects[id];
            entry.id = id;
            entry.path = objectsPath() + QLatin1Char('/') + QString::number(id);
            entry.key = obj;
            entry.object = obj;
            entry.destroyedConnection =
                QObject::connect(obj, &QObject::destroyed, q, [this, id] { objectDestroyed(id); });
            byObject.insert(obj, id);
            p = &entry;
            newReference = true;
        }
        if (shared && !p->strong)
            p->strong = shared; // handed out shared: keep it alive while it is held
        if (lifetime && !p->lifetime) {
            p->lifetime = true;
            ++lifetimeCount;
        }
        if (newReference)
            addReference(*p, client);
        return p->path;
    }

    void addReference(Published& p, const QString& client)
    {
        if (++p.references[client] == 1 && ++held[client] == 1)
            watchClient(client);
    }

    // The object of a path if the client may use it: while the client holds a reference, or while
    // references of clients that left are kept (anyone may then call it or release them, as a
    // script that makes one call per connection does). Such a call keeps them a while longer.
    Published* reachable(const QString& path, const QString& client)
    {
        const quint64 id = idOfPath(path);
        Published* p = find(path);
        if (!p || p->references.contains(client))
            return p;
        if (p->orphaned == 0) {
            // Holders that left before the bus told us so.
            settleHolders(*p);
            const auto it = objects.find(id);
            p = it == objects.end() ? nullptr : &it->second;
        }
        if (!p || p->orphaned == 0)
            return nullptr;
        p->orphanDeadline = QDeadlineTimer(releaseTimeout);
        scheduleOrphanRelease();
        return p;
    }

    // Release: drops one reference of the client, or else one kept of a client that left.
    void release(const QString& path, const QString& client)
    {
        Published* p = reachable(path, client);
        if (!p)
            throw disconnected(busName);
        if (const auto r = p->references.find(client); r != p->references.end()) {
            if (--r.value() == 0) {
                p->references.erase(r);
                forget(client);
            }
        } else {
            --p->orphaned;
        }
        if (p->unreferenced())
            drop(p->id);
    }

    // The client holds a reference on one object less.
    void forget(const QString& client)
    {
        const auto it = held.find(client);
        if (it == held.end() || --it.value() > 0)
            return;
        held.erase(it);
        if (client != owner)
            watcher->removeWatchedService(client);
    }

    void drop(quint64 id)
    {
        const auto it = objects.find(id);
        if (it == objects.end())
            return;
        Published entry = std::move(it->second);
        objects.erase(it);
        if (const auto b = byObject.constFind(entry.key); b != byObject.constEnd() && b.value() == id)
            byObject.erase(b);
        QObject::disconnect(entry.destroyedConnection);
        if (entry.lifetime && --lifetimeCount == 0)
            scheduleEnd();
        // entry goes here: a shared object nobody else holds is deleted now.
    }

    void objectDestroyed(quint64 id)
    {
        // The object's owner deleted it; its holders keep the path until they release it, and
        // calls on it fail. A new object at the same address must not be taken for it.
        const auto it = objects.find(id);
        if (it == objects.end())
            return;
        if (const auto b = byObject.constFind(it->second.key); b != byObject.constEnd() && b.value() == id)
            byObject.erase(b);
        it->second.key = nullptr;
    }

    // The references of a client that left are kept for releaseTimeout, then released.
    void orphanReferences(const QString& client)
    {
        if (!held.remove(client))
            return;
        for (auto& [id, entry] : objects) {
            const auto r = entry.references.find(client);
            if (r == entry.references.end())
                continue;
            entry.orphaned += r.value();
            entry.references.erase(r);
            entry.orphanDeadline = QDeadlineTimer(releaseTimeout);
        }
        releaseOrphans();
    }

    // Releases the kept references whose time is up; the timer waits for the next.
    void releaseOrphans()
    {
        QList<quint64> unreferenced;
        for (auto& [id, entry] : objects) {
            if (entry.orphaned > 0 && entry.orphanDeadline.remainingTime() == 0) {
                entry.orphaned = 0;
                if (entry.unreferenced())
                    unreferenced.append(id);
            }
        }
        for (quint64 id : unreferenced)
            drop(id);
        scheduleOrphanRelease();
    }

    void scheduleOrphanRelease()
    {
        std::optional<qint64> next;
        for (const auto& [id, entry] : objects)
            if (entry.orphaned > 0)
                next = std::min(next.value_or(entry.orphanDeadline.remainingTime()),
                                entry.orphanDeadline.remainingTime());
        if (next)
            orphanTimer->start(int(std::clamp<qint64>(*next, 1, std::numeric_limits<int>::max())));
        else
            orphanTimer->stop();
    }

    // Treats the holders of an object that are no longer on the bus as gone.
    void settleHolders(const Published& p)
    {
        const QStringList holders = p.references.keys();
        for (const QString& holder : holders) {
            QDBusMessage ask = QDBusMessage::createMethodCall(
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
            ask << holder;
            const QDBusMessage answer = conn.call(ask, QDBus::Block, 5000);
            if (answer.type() == QDBusMessage::ReplyMessage && !answer.arguments().value(0).toBool())
                clientGone(holder);
        }
    }

    // ---- Clients ----------------------------------------------------------------------------------
    void watchClient(const QString& client)
    {
        if (client.isEmpty())
            return;
        watcher->addWatchedService(client);
        // The client may have left before the watch was set: ask the bus once.
        QDBusPendingCall call = conn.interface()->asyncCall(QStringLiteral("NameHasOwner"), client);
        auto* w = new QDBusPendingCallWatcher(call, q);
        QObject::connect(w, &QDBusPendingCallWatcher::finished, q,
                         [this, client](QDBusPendingCallWatcher* self) {
                             const QDBusPendingReply<bool> reply = *self;
                             self->deleteLater();
                             if (reply.isValid() && !reply.value())
                                 clientGone(client);
                         });
    }

    void clientGone(const QString& client)
    {
        orphanReferences(client);
        watcher->removeWatchedService(client);
        if (client == owner) {
            owner.clear();
            if (lifetimeCount == 0)
                scheduleEnd();
        }
    }

    void scheduleEnd()
    {
        if (endPending)
            return;
        endPending = true;
        QTimer::singleShot(0, q, [this] {
            endPending = false;
            if (lifetimeCount == 0)
                emit q->lifetimeEnded();
        });
    }

    // ---- Messages ---------------------------------------------------------------------------------
    // Objects on the wire for a client; newReferences false: objects it passed in and gets back
    // add no reference.
    wire::ObjectCodec codecFor(const QString& client, bool newReferences = true)
    {
        wire::ObjectCodec codec;
        codec.isObject = [](const QVariant& v) {
            return v.metaType() == QMetaType::fromType<com::ObjectPtr>() ||
                   v.metaType().flags().testFlag(QMetaType::PointerToQObject);
        };
        codec.toPath = [this, client, newReferences](const QVariant& v) {
            if (v.metaType() == QMetaType::fromType<com::ObjectPtr>())
                return QDBusObjectPath(
                    publish(v.value<com::ObjectPtr>(), nullptr, client, false, newReferences));
            return QDBusObjectPath(publish(nullptr, v.value<QObject*>(), client, false, newReferences));
        };
        codec.fromPath = [this, client](const QDBusObjectPath& path) -> QVariant {
            if (path.path() == QLatin1String("/"))
                return QVariant::fromValue(com::ObjectPtr());
            Published* p = reachable(path.path(), client);
            if (!p || !p->object)
                throw disconnected(busName);
            if (p->strong)
                return QVariant::fromValue(p->strong);
            return QVariant::fromValue<QObject*>(p->object.data());
        };
        return codec;
    }

    void reply(const QDBusMessage& message, const QVariantList& arguments)
    {
        if (message.isReplyRequired())
            conn.send(message.createReply(arguments));
    }

    void replyError(const QDBusMessage& message, const com::ComError& e)
    {
        if (!message.isReplyRequired())
            return;
        // The reply's only argument is its text, so that every client of the bus shows it.
        conn.send(message.createErrorReply(comErrorName(), comErrorReplyText(e)));
    }

    // A message for one of the nodes: served now, or queued behind the running call of its
    // connection.
    bool arrive(const QDBusMessage& message, bool factory)
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString client = message.service();
        QList<Call>& queue = calls[client];
        queue.append({message, factory});
        if (queue.size() == 1)
            serveCalls(client);
        return true;
    }

    // Serves the calls of a connection one after the other, each answered before the next runs.
    void serveCalls(const QString& client)
    {
        for (;;) {
            // Looked up afresh: calls of other connections may have come (and gone) meanwhile.
            auto it = calls.find(client);
            if (it == calls.end())
                return;
            if (it->isEmpty()) {
                calls.erase(it);
                return;
            }
            const Call next = it->first();
            handle(next.message, next.factory);
            it = calls.find(client);
            if (it != calls.end() && !it->isEmpty())
                it->removeFirst();
        }
    }

    void handle(const QDBusMessage& message, bool factory)
    {
        struct Serving {
            quint64& current;
            quint64 outer;
            ~Serving() { current = outer; }
        } serving{currentCall, std::exchange(currentCall, ++lastCall)};
        const QString iface = message.interface();
        if (iface == QLatin1String("org.freedesktop.DBus.Peer") &&
            message.member() == QLatin1String("Ping")) {
            reply(message, {});
            return;
        }
        if ((iface.isEmpty() || iface == QLatin1String("org.freedesktop.DBus.Introspectable")) &&
            message.member() == QLatin1String("Introspect") && message.signature().isEmpty()) {
            reply(message, {introspect(message.path(), factory)});
            return;
        }
        try {
            try {
                if (factory)
                    handleFactory(message);
                else
                    handleObject(message);
            } catch (const com::ComError&) {
                throw;
            } catch (const BusError&) {
                throw;
            } catch (const std::exception& e) {
                throw com::ComError(com::vberr::AutomationError, busName,
                                    com::vbErrorText(com::vberr::AutomationError) + QStringLiteral(": ") +
                                        QString::fromUtf8(e.what()));
            } catch (...) {
                throw com::vbError(com::vberr::AutomationError, busName);
            }
        } catch (const com::ComError& e) {
            replyError(message, e);
        } catch (const BusError& e) {
            if (message.isReplyRequired())
                conn.send(message.createErrorReply(e.name, e.message));
        }
    }

    static void expect(const QDBusMessage& message, const char* interfaceName, const char* signature)
    {
        if (!message.interface().isEmpty() && message.interface() != QLatin1String(interfaceName))
            throw BusError{QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                           QStringLiteral("Unbekannte Schnittstelle %1").arg(message.interface())};
        if (message.signature() != QLatin1String(signature))
            throw BusError{QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                           QStringLiteral("%1 erwartet die Argumente (%2), erhalten (%3)")
                               .arg(message.member(), QLatin1String(signature), message.signature())};
    }

    [[noreturn]] static void unknownMethod(const QDBusMessage& message)
    {
        throw BusError{QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                       QStringLiteral("Unbekannte Methode %1").arg(message.member())};
    }

    void handleFactory(const QDBusMessage& message)
    {
        if (message.member() != QLatin1String("CreateObject"))
            unknownMethod(message);
        expect(message, "de.zeph.FQ.ClassFactory", "s");
        const QString name = message.arguments().at(0).toString();
        const std::optional<ClassUse> use = allowedUse(name);
        if (!use)
            throw com::vbError(com::vberr::CannotCreateObject, name);
        com::ObjectPtr object(com::ClassTable::instance().create(name));
        const QString path = publish(object, nullptr, message.service(), *use == ClassUse::Lifetime);
        reply(message, {QVariant::fromValue(QDBusObjectPath(path))});
    }

    static com::InvokeFlags invokeFlags(uint kind, const QString& source)
    {
        constexpr uint all = uint(com::InvokeKind::Method) | uint(com::InvokeKind::PropertyGet) |
                             uint(com::InvokeKind::PropertyPut);
        if (kind == 0 || (kind & ~all) != 0)
            throw com::vbError(com::vberr::InvalidCall, source);
        return com::InvokeFlags::fromInt(int(kind));
    }

    void handleObject(const QDBusMessage& message)
    {
        const QString client = message.service();
        const QString member = message.member();
        if (member == QLatin1String("Release")) {
            expect(message, "de.zeph.FQ.Dispatch", "");
            release(message.path(), client);
            reply(message, {});
            return;
        }
        if (member != QLatin1String("Invoke") && member != QLatin1String("InvokeId") &&
            member != QLatin1String("IdOfName"))
            unknownMethod(message);
        Published* p = reachable(message.path(), client);
        if (!p || !p->object)
            throw disconnected(busName);
        // Keep the object alive for the call, whatever the call releases.
        const com::ObjectPtr keep = p->strong;
        const QPointer<QObject> object = p->object;
        const QString source = com::sourceName(object.data());
        com::Dispatch dispatch(object.data());

        if (member == QLatin1String("IdOfName")) {
            expect(message, "de.zeph.FQ.Dispatch", "s");
            const std::optional<com::DispId> id = dispatch.idOfName(message.arguments().at(0).toString());
            reply(message, {QVariant(id.has_value()), QVariant::fromValue(qint32(id.value_or(0)))});
            return;
        }
        const bool byId = member == QLatin1String("InvokeId");
        expect(message, "de.zeph.FQ.Dispatch", byId ? "iuav" : "suav");
        const QVariantList in = message.arguments();
        const wire::ObjectCodec codec = codecFor(client);
        QVariantList args = wire::decodeList(in.at(2), codec, source);
        const QVariantList passed = args;
        const com::InvokeFlags flags = invokeFlags(in.at(1).toUInt(), source);
        const QVariant result = byId ? dispatch.invoke(com::DispId(in.at(0).toInt()), flags, args)
                                     : dispatch.invoke(in.at(0).toString(), flags, args);
        const QVariant wireResult = wire::encode(result, codec, source);
        // The arguments go back (for the by-reference ones); an object the client passed and gets
        // back at the same place is its own reference still.
        const wire::ObjectCodec passedBack = codecFor(client, false);
        QVariantList wireArgs;
        wireArgs.reserve(args.size());
        for (qsizetype i = 0; i < args.size(); ++i) {
            const QObject* object = objectOf(args.at(i));
            const bool same = object && i < passed.size() && objectOf(passed.at(i)) == object;
            wireArgs.append(wire::encode(args.at(i), same ? passedBack : codec, source));
        }
        reply(message, {QVariant::fromValue(QDBusVariant(wireResult)), QVariant::fromValue(wireArgs)});
    }

    // What a node offers: its own interface (the factory's, or an object's while it is published)
    // and below objectsPath() a child node per published object.
    QString interfaces(const QString& path, bool factory) const
    {
        if (factory)
            return QString::fromLatin1(kIntrospectFactory);
        if (path == objectsPath()) {
            QString nodes;
            for (const auto& [id, entry] : objects)
                nodes += QStringLiteral("  <node name=\"%1\"/>\n").arg(id);
            return nodes;
        }
        return objects.count(idOfPath(path)) != 0 ? QString::fromLatin1(kIntrospectObject) : QString();
    }

    // The introspection document of a node, with the standard interfaces.
    QString introspect(const QString& path, bool factory) const
    {
        return QString::fromLatin1(kIntrospectHeader) + QStringLiteral("<node>\n") +
               QString::fromLatin1(kIntrospectStandard) + interfaces(path, factory) +
               QStringLiteral("</node>\n");
    }

    void unregister()
    {
        if (servicesRegistered) {
            conn.unregisterService(busName);
            servicesRegistered = false;
        }
        conn.unregisterObject(factoryPath());
        conn.unregisterObject(objectsPath(), QDBusConnection::UnregisterTree);
    }
};

bool ServerNode::handleMessage(const QDBusMessage& message, const QDBusConnection&)
{
    return m_impl->arrive(message, m_factory);
}

QString ServerNode::introspect(const QString& path) const
{
    return m_impl->interfaces(path, m_factory);
}

Server::Server(QObject* parent) : Server(QDBusConnection::sessionBus(), parent) {}

Server::Server(const QDBusConnection& connection, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, connection))
{
    d->watcher = new QDBusServiceWatcher(this);
    d->watcher->setConnection(d->conn);
    d->watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(d->watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            [this](const QString& client) { d->clientGone(client); });
    d->orphanTimer = new QTimer(this);
    d->orphanTimer->setSingleShot(true);
    connect(d->orphanTimer, &QTimer::timeout, this, [this] { d->releaseOrphans(); });
}

Server::~Server()
{
    d->unregister();
    // Objects are released last, while the application still runs.
    d->byObject.clear();
    for (auto& [id, entry] : d->objects)
        QObject::disconnect(entry.destroyedConnection);
    d->objects.clear();
}

void Server::allowClass(const QString& progIdOrClsid, ClassUse use)
{
    d->allowed.append({progIdOrClsid, use});
}

bool Server::start()
{
    QString name = qEnvironmentVariable(BusNameVariable);
    if (name.isEmpty())
        name = defaultBusName();
    d->owner = qEnvironmentVariable(ClientVariable);
    if (const QString timeout = qEnvironmentVariable(ReleaseTimeoutVariable); !timeout.isEmpty()) {
        bool ok = false;
        const double seconds = timeout.toDouble(&ok);
        if (ok && seconds >= 0 && seconds < 1e9)
            d->releaseTimeout = std::chrono::milliseconds(qint64(seconds * 1000));
        else
            qWarning("%s: '%s' is no number of seconds", ReleaseTimeoutVariable, qPrintable(timeout));
    }
    qunsetenv(BusNameVariable);
    qunsetenv(ClientVariable);
    return start(name);
}

bool Server::start(const QString& busName)
{
    if (d->running)
        return true;
    wire::registerTypes();
    if (!d->conn.isConnected()) {
        d->error = QStringLiteral("Der D-Bus-Sitzungsbus ist nicht erreichbar: %1")
                       .arg(d->conn.lastError().message());
        return false;
    }
    if (!isValidBusName(busName)) {
        d->error = QStringLiteral("'%1' ist kein gültiger Name auf dem D-Bus-Sitzungsbus.").arg(busName);
        return false;
    }
    if (!d->conn.registerVirtualObject(factoryPath(), &d->factoryNode, QDBusConnection::SingleNode) ||
        !d->conn.registerVirtualObject(objectsPath(), &d->objectsNode, QDBusConnection::SubPath)) {
        d->error = QStringLiteral("Die Objekte des Automationsservers konnten nicht angemeldet werden.");
        d->unregister();
        return false;
    }
    // The name last: a client that sees it finds the factory ready.
    if (!d->conn.registerService(busName)) {
        d->error = QStringLiteral("Der Name '%1' ist auf dem D-Bus-Sitzungsbus schon vergeben.").arg(busName);
        d->unregister();
        return false;
    }
    d->busName = busName;
    d->servicesRegistered = true;
    d->running = true;
    if (!d->owner.isEmpty()) {
        d->watcher->addWatchedService(d->owner);
        const QString owner = d->owner;
        QDBusPendingCall call = d->conn.interface()->asyncCall(QStringLiteral("NameHasOwner"), owner);
        auto* w = new QDBusPendingCallWatcher(call, this);
        connect(w, &QDBusPendingCallWatcher::finished, this, [this, owner](QDBusPendingCallWatcher* self) {
            const QDBusPendingReply<bool> reply = *self;
            self->deleteLater();
            if (reply.isValid() && !reply.value())
                d->clientGone(owner);
        });
    }
    return true;
}

bool Server::isRunning() const
{
    return d->running;
}

QString Server::busName() const
{
    return d->busName;
}

QString Server::errorString() const
{
    return d->error;
}

int Server::objectCount() const
{
    return int(d->objects.size());
}

int Server::lifetimeObjectCount() const
{
    return d->lifetimeCount;
}

void Server::setReleaseTimeout(std::chrono::milliseconds timeout)
{
    d->releaseTimeout = std::max(timeout, std::chrono::milliseconds(0));
}

std::chrono::milliseconds Server::releaseTimeout() const
{
    return d->releaseTimeout;
}

quint64 Server::currentCall() const
{
    return d->currentCall;
}

} // namespace automation
