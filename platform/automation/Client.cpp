/*
 * Reaches an automation server over the D-Bus session bus and presents its objects as local
 * handles. Client::start launches a program and waits until its bus name appears, while
 * Client::attach joins a server already there; both yield a Session. Member calls on a Proxy go
 * through Session::invoke, which encodes the arguments, blocks for the reply and turns D-Bus
 * errors into ComErrors. Proxies of one path share a RemoteObject that counts the references the
 * server handed out and gives them back when the last Proxy goes. Each RemoteObject keeps its
 * Session alive, so the connection closes after those releases.
 */
#include "Client.h"

#include "Automation.h"
#include "Wire.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <optional>

namespace automation {

namespace {

// libdbus's "no time limit".
constexpr int kInfiniteTimeout = 0x7fffffff;

// Numbers the connection names. Qt keeps its D-Bus connections by name, so a repeated name would
// give two sessions the same connection.
std::atomic<unsigned> g_connections{0};

com::ComError cannotCreate(const QString& source, const QString& detail)
{
    return com::ComError(com::vberr::CannotCreateObject, source,
                         com::vbErrorText(com::vberr::CannotCreateObject) + QStringLiteral(": ") + detail);
}

// No value means no limit. A given one is held between 1 and kInfiniteTimeout - 1: 0 ms becomes 1
// ms, since a negative number would select the library's default, and a huge one never turns into
// "no limit".
int timeoutOf(const std::optional<std::chrono::milliseconds>& t)
{
    if (!t)
        return kInfiniteTimeout;
    return int(std::clamp<qint64>(t->count(), 1, kInfiniteTimeout - 1));
}

} // namespace

namespace detail {

// The one local record of a server object, shared by its Proxies. It owns the session, while the
// session's cache refers back only weakly; a strong pointer there would be a cycle that frees
// neither.
struct RemoteObject {
    std::shared_ptr<Session> session;
    QString path;
    // How often the server handed the object to this client: each time is one reference, which
    // the end of the last Proxy releases.
    int references = 0;
    ~RemoteObject();
};

// Must be held by a shared_ptr, as start and attach do, because proxyFor calls shared_from_this().
// It ends with the last Client or RemoteObject that refers to it.
struct Session : std::enable_shared_from_this<Session> {
    QString connectionId;
    // An unconnected placeholder until connect(), as QDBusConnection has no default constructor.
    QDBusConnection conn{QString()};
    QString busName;
    std::unique_ptr<QProcess> process;
    int callTimeout = kInfiniteTimeout;
    std::chrono::milliseconds exitGrace{5000};
    // The live object of each path, so that a path handed out twice leads to one reference count
    // and not two.
    std::map<QString, std::weak_ptr<RemoteObject>> cache;

    // A connection of its own, so that the server sees this client leave when it ends.
    void connect()
    {
        wire::registerTypes();
        connectionId = QStringLiteral("fq-automation-client-%1").arg(++g_connections);
        conn = QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionId);
        if (!conn.isConnected()) {
            // The message is read before the connection is dropped. busName has to be set before
            // connect() to appear as the source of the error.
            const QString message = conn.lastError().message();
            QDBusConnection::disconnectFromBus(connectionId);
            throw cannotCreate(
                busName.isEmpty() ? QStringLiteral("automation") : busName,
                QStringLiteral("Der D-Bus-Sitzungsbus ist nicht erreichbar (%1).").arg(message));
        }
    }

    ~Session()
    {
        // The connection closes only when no QDBusConnection refers to it any more; the server then
        // sees this client leave and releases whatever it still held.
        conn = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(connectionId);
        // Only a started program is waited for, and only after the connection is closed, so that
        // it can notice the client leaving and end by itself. Then come terminate and kill with 2
        // s each: with the default grace the destructor can block for about 9 s.
        if (process && process->state() != QProcess::NotRunning) {
            if (!process->waitForFinished(int(exitGrace.count()))) {
                process->terminate();
                if (!process->waitForFinished(2000)) {
                    process->kill();
                    process->waitForFinished(2000);
                }
            }
        }
    }

    // A query that fails counts as "not on the bus".
    bool nameOnBus() const
    {
        const QDBusReply<bool> reply = conn.interface()->isServiceRegistered(busName);
        return reply.isValid() && reply.value();
    }

    // The Proxy of a path the server handed out: one reference more.
    Proxy proxyFor(const QString& path);
    // Releases one reference; false when the server did not take it.
    bool release(const QString& path);

    // The translation between Proxies and object paths for wire's encoding. The functions hold a
    // bare this pointer, so a codec must not outlive the session. fromPath goes through proxyFor,
    // so decoding a path already counts a reference.
    wire::ObjectCodec codec()
    {
        wire::ObjectCodec c;
        c.isObject = [](const QVariant& v) { return v.metaType() == QMetaType::fromType<Proxy>(); };
        c.toPath = [this](const QVariant& v) {
            const Proxy p = v.value<Proxy>();
            if (p.isNothing())
                return QDBusObjectPath(QStringLiteral("/"));
            // A path means something only on the server that issued it; sent to another one it
            // could name a different object.
            if (!p.d || p.d->session.get() != this)
                throw com::ComError(com::vberr::TypeMismatch, busName,
                                    com::vbErrorText(com::vberr::TypeMismatch) +
                                        QStringLiteral(": das Objekt gehört einem anderen Server"));
            return QDBusObjectPath(p.path());
        };
        c.fromPath = [this](const QDBusObjectPath& path) {
            if (path.path() == QLatin1String("/"))
                return QVariant::fromValue(Proxy());
            return QVariant::fromValue(proxyFor(path.path()));
        };
        return c;
    }

    // Turns an error reply into the ComError to throw; what is the member or class named in the
    // timeout message.
    com::ComError errorOf(const QDBusMessage& reply, const QString& what)
    {
        const QString name = reply.errorName();
        if (name == comErrorName()) {
            // A text without the expected trailer still reaches the caller, whole, as an
            // AutomationError.
            if (std::optional<com::ComError> e = comErrorOfReplyText(reply.errorMessage()))
                return *e;
            return com::ComError(com::vberr::AutomationError, busName, reply.errorMessage());
        }
        const bool gone = name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                          name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
                          name == QLatin1String("org.freedesktop.DBus.Error.Disconnected") ||
                          name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject");
        // NoReply is ambiguous: it comes when the server dies during a call and also when the time
        // limit passes. The bus name decides: if it is gone the object counts as disconnected,
        // otherwise the next check reports a timeout.
        if (gone || (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") && !nameOnBus()))
            return com::ComError(err::Disconnected, busName, disconnectedText());
        if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            name == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            return com::ComError(com::vberr::AutomationError, busName,
                                 com::vbErrorText(com::vberr::AutomationError) +
                                     QStringLiteral(": Zeitüberschreitung beim Aufruf von '%1'").arg(what));
        return com::ComError(com::vberr::AutomationError, busName,
                             com::vbErrorText(com::vberr::AutomationError) + QStringLiteral(": ") +
                                 reply.errorMessage());
    }

    // Blocks until the reply arrives or callTimeout passes, and returns only a genuine method
    // reply; every other outcome is thrown as a ComError.
    QDBusMessage send(const QDBusMessage& message, const QString& what)
    {
        if (!conn.isConnected())
            throw com::ComError(err::Disconnected, busName, disconnectedText());
        const QDBusMessage reply = conn.call(message, QDBus::Block, callTimeout);
        if (reply.type() == QDBusMessage::ErrorMessage)
            throw errorOf(reply, what);
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw com::ComError(com::vberr::AutomationError, busName,
                                com::vbErrorText(com::vberr::AutomationError));
        return reply;
    }

    // Calls a member given by name (a QString) or by dispatch id (any other type). args is both
    // input and output: by-reference values come back in it, and it stays as it was when the call
    // throws.
    QVariant invoke(const QString& path, const QVariant& member, com::InvokeFlags flags, QVariantList& args)
    {
        const bool byId = member.metaType() != QMetaType::fromType<QString>();
        const wire::ObjectCodec c = codec();
        QDBusMessage message = QDBusMessage::createMethodCall(
            busName, path, dispatchInterface(), byId ? QStringLiteral("InvokeId") : QStringLiteral("Invoke"));
        if (byId)
            message << QVariant::fromValue(qint32(member.toInt()));
        else
            message << member.toString();
        message << QVariant::fromValue(uint(flags.toInt()))
                << QVariant::fromValue(wire::encodeList(args, c, busName));
        const QDBusMessage reply = send(message, member.toString());
        const QVariantList out = reply.arguments();
        // The reply is the result followed by the list of returned arguments.
        if (out.size() != 2)
            throw com::ComError(com::vberr::AutomationError, busName,
                                com::vbErrorText(com::vberr::AutomationError));
        const QVariant result = wire::decode(out.at(0), c, busName);
        QVariantList back = wire::decodeList(out.at(1), c, busName);
        // An object passed and handed back at the same place is no new reference.
        for (qsizetype i = 0; i < std::min(back.size(), args.size()); ++i) {
            // Decoding has counted every returned path as a new reference, which is undone here.
            // An object with count 1 that is passed at place 0 and returned there goes to 2 and
            // back to 1; without this, one Release too many would be sent. A different object at
            // that place keeps its new count.
            if (Proxy::holdsProxy(args.at(i)) && Proxy::holdsProxy(back.at(i))) {
                const Proxy sent = args.at(i).value<Proxy>();
                const Proxy received = back.at(i).value<Proxy>();
                if (sent.d && sent.d == received.d)
                    --received.d->references;
            }
        }
        // A list of another length cannot be matched to the caller's places, so args is then left
        // alone.
        if (back.size() == args.size())
            args = std::move(back);
        return result;
    }
};

// Runs when the last Proxy of the object goes, and sends one Release for each counted reference.
// The first one the server does not take ends the loop, so a dead server is not called again and
// again. The session member is destroyed after this body and is therefore still usable here.
RemoteObject::~RemoteObject()
{
    // An exception leaving a destructor would end the program.
    try {
        for (int i = 0; i < references; ++i)
            if (!session->release(path))
                break;
    } catch (...) {
        // The server is gone: nothing is left to release.
    }
}

// Handing out the same path again while a Proxy lives raises the count from 1 to 2 and returns the
// same object. An expired entry is replaced by a new object with count 1.
Proxy Session::proxyFor(const QString& path)
{
    auto& slot = cache[path];
    if (auto existing = slot.lock()) {
        ++existing->references;
        return Proxy(existing);
    }
    auto object = std::make_shared<RemoteObject>();
    object->session = shared_from_this();
    object->path = path;
    object->references = 1;
    slot = object;
    return Proxy(object);
}

// Called from the destructor of RemoteObject, when its weak pointer in the cache has already
// expired.
bool Session::release(const QString& path)
{
    // Removes the entry only if it is expired: a newer object may have taken the same path in the
    // meantime, and its entry has to stay.
    if (const auto it = cache.find(path); it != cache.end() && it->second.expired())
        cache.erase(it);
    if (!conn.isConnected())
        return false;
    const QDBusMessage message =
        QDBusMessage::createMethodCall(busName, path, dispatchInterface(), QStringLiteral("Release"));
    // Waits for the server, so that the release is done (and the server may have ended) on return.
    return conn.call(message, QDBus::Block, callTimeout).type() == QDBusMessage::ReplyMessage;
}

} // namespace detail

// ---- Proxy ---------------------------------------------------------------------------------------

namespace {
[[noreturn]] void nothing()
{
    throw com::vbError(com::vberr::ObjectRequired, QString());
}
} // namespace

QString Proxy::path() const
{
    return d ? d->path : QString();
}

// Two empty Proxies are not the same object. The session is compared too, since two servers can
// both have a path such as "/Objects/1".
bool Proxy::sameObject(const Proxy& other) const
{
    return d && other.d && d->session == other.d->session && d->path == other.d->path;
}

QVariant Proxy::invoke(const QString& member, com::InvokeFlags flags, QVariantList& args) const
{
    if (!d)
        nothing();
    return d->session->invoke(d->path, member, flags, args);
}

QVariant Proxy::invoke(com::DispId id, com::InvokeFlags flags, QVariantList& args) const
{
    if (!d)
        nothing();
    return d->session->invoke(d->path, QVariant::fromValue(qint32(id)), flags, args);
}

// Sends both kinds together (1 + 2 = 3), so the caller need not know whether the member is a
// method or a property.
QVariant Proxy::call(const QString& member, QVariantList& args) const
{
    return invoke(member, com::InvokeKind::Method | com::InvokeKind::PropertyGet, args);
}

// The values of by-reference parameters end up in the local list and are lost; a caller who needs
// them uses the overload with a QVariantList.
QVariant Proxy::call(const QString& member, std::initializer_list<QVariant> args) const
{
    QVariantList list(args);
    return call(member, list);
}

QVariant Proxy::call(com::DispId id, QVariantList& args) const
{
    return invoke(id, com::InvokeKind::Method | com::InvokeKind::PropertyGet, args);
}

QVariant Proxy::call(com::DispId id, std::initializer_list<QVariant> args) const
{
    QVariantList list(args);
    return call(id, list);
}

QVariant Proxy::get(const QString& property) const
{
    QVariantList none;
    return invoke(property, com::InvokeKind::PropertyGet, none);
}

QVariant Proxy::get(com::DispId id) const
{
    QVariantList none;
    return invoke(id, com::InvokeKind::PropertyGet, none);
}

void Proxy::put(const QString& property, const QVariant& value) const
{
    QVariantList args{value};
    invoke(property, com::InvokeKind::PropertyPut, args);
}

void Proxy::put(com::DispId id, const QVariant& value) const
{
    QVariantList args{value};
    invoke(id, com::InvokeKind::PropertyPut, args);
}

// An invalid result passes as an empty Proxy (Nothing), any other value that is no object is a
// type mismatch. d can be used for the message because call() has already thrown for an empty
// Proxy.
Proxy Proxy::getObject(const QString& member, std::initializer_list<QVariant> args) const
{
    const QVariant result = call(member, args);
    if (!holdsProxy(result) && result.isValid())
        throw com::ComError(com::vberr::TypeMismatch, d->session->busName,
                            com::vbErrorText(com::vberr::TypeMismatch) +
                                QStringLiteral(": '%1' gibt kein Objekt zurück").arg(member));
    return fromVariant(result);
}

// The reply is a found flag and the id. An unknown name gives no value, while a failed call
// throws.
std::optional<com::DispId> Proxy::idOfName(const QString& member) const
{
    if (!d)
        nothing();
    QDBusMessage message = QDBusMessage::createMethodCall(d->session->busName, d->path, dispatchInterface(),
                                                          QStringLiteral("IdOfName"));
    message << member;
    const QVariantList out = d->session->send(message, member).arguments();
    if (out.size() != 2 || !out.at(0).toBool())
        return std::nullopt;
    return com::DispId(out.at(1).toInt());
}

// Empties this handle only. The server hears of it once the last copy is gone, through the
// destructor of RemoteObject.
void Proxy::release()
{
    d.reset();
}

bool Proxy::holdsProxy(const QVariant& value)
{
    return value.metaType() == QMetaType::fromType<Proxy>();
}

// An invalid value is read as Nothing; a value of another type throws.
Proxy Proxy::fromVariant(const QVariant& value)
{
    if (holdsProxy(value))
        return value.value<Proxy>();
    if (!value.isValid())
        return Proxy();
    throw com::vbError(com::vberr::TypeMismatch, QString());
}

// ---- Client --------------------------------------------------------------------------------------

Client Client::start(const QString& program, const QStringList& arguments)
{
    return start(program, arguments, Options());
}

// If a step throws, the session goes out of scope and its destructor closes the connection and
// ends a program still running.
Client Client::start(const QString& program, const QStringList& arguments, const Options& options)
{
    const QString source = QFileInfo(program).fileName();
    auto s = std::make_shared<detail::Session>();
    s->callTimeout = timeoutOf(options.callTimeout);
    s->exitGrace = options.exitGrace;
    // Chosen before the program starts, since the program learns its name from the environment.
    s->busName = uniqueBusName();
    s->connect();

    // A non-empty environment in the options replaces the inherited one completely. The two
    // variables are set afterwards and so override entries of the same name.
    QProcessEnvironment env =
        options.environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : options.environment;
    env.insert(QString::fromLatin1(BusNameVariable), s->busName);
    env.insert(QString::fromLatin1(ClientVariable), s->conn.baseService());

    s->process = std::make_unique<QProcess>();
    QProcess& p = *s->process;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setProcessEnvironment(env);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();

    // One deadline covers both the launch of the process and the wait for its bus name.
    QDeadlineTimer deadline(options.startTimeout);
    if (!p.waitForStarted(int(std::max<qint64>(deadline.remainingTime(), 1))))
        throw cannotCreate(source, QStringLiteral("Das Programm '%1' konnte nicht gestartet werden (%2).")
                                       .arg(program, p.errorString()));
    for (;;) {
        if (s->nameOnBus())
            break;
        // Ends the wait early, with the exit code or the crash in the message, instead of letting
        // the whole start timeout pass.
        if (p.state() == QProcess::NotRunning) {
            const QString how = p.exitStatus() == QProcess::CrashExit
                                    ? QStringLiteral("ist abgestürzt")
                                    : QStringLiteral("hat sich mit dem Code %1 beendet").arg(p.exitCode());
            throw cannotCreate(source, QStringLiteral("Das Programm '%1' %2, bevor sein Automationsserver "
                                                      "am D-Bus-Sitzungsbus bereit war.")
                                           .arg(program, how));
        }
        if (deadline.hasExpired()) {
            // Killed at once, so that the session's destructor finds no running process and does
            // not add its grace period.
            p.kill();
            p.waitForFinished(2000);
            throw cannotCreate(source,
                               QStringLiteral("Der Automationsserver des Programms '%1' war nach %2 ms "
                                              "nicht am D-Bus-Sitzungsbus bereit.")
                                   .arg(program)
                                   .arg(options.startTimeout.count()));
        }
        // Serves as the pause between two queries, and also lets QProcess notice the end of the
        // program, which it would not do during a plain sleep without an event loop.
        p.waitForFinished(20);
    }
    return Client(std::move(s));
}

Client Client::attach(const QString& busName)
{
    return attach(busName, Options());
}

// Leaves process empty, which marks a server this client does not own: it is neither waited for
// nor killed when the session ends.
Client Client::attach(const QString& busName, const Options& options)
{
    auto s = std::make_shared<detail::Session>();
    s->callTimeout = timeoutOf(options.callTimeout);
    s->busName = busName;
    s->connect();
    if (!isValidBusName(busName) || !s->nameOnBus())
        throw cannotCreate(busName, QStringLiteral("Unter dem Namen '%1' ist kein Automationsserver am "
                                                   "D-Bus-Sitzungsbus.")
                                        .arg(busName));
    return Client(std::move(s));
}

QString Client::busName() const
{
    return d ? d->busName : QString();
}

QString Client::connectionName() const
{
    return d ? d->conn.baseService() : QString();
}

// The reference the server counts for the new object is taken over by proxyFor, and the last Proxy
// gives it back.
Proxy Client::createObject(const QString& progIdOrClsid) const
{
    if (!d)
        throw com::vbError(com::vberr::CannotCreateObject, progIdOrClsid);
    QDBusMessage message = QDBusMessage::createMethodCall(d->busName, factoryPath(), factoryInterface(),
                                                          QStringLiteral("CreateObject"));
    message << progIdOrClsid;
    QDBusMessage reply;
    try {
        reply = d->send(message, progIdOrClsid);
    } catch (const com::ComError& e) {
        // A server that is gone is reported as a failed creation of this class; other errors pass
        // through unchanged.
        if (e.number() == err::Disconnected)
            throw cannotCreate(progIdOrClsid, disconnectedText());
        throw;
    }
    const QVariantList out = reply.arguments();
    if (out.size() != 1 || out.at(0).metaType() != QMetaType::fromType<QDBusObjectPath>())
        throw com::vbError(com::vberr::CannotCreateObject, progIdOrClsid);
    return d->proxyFor(out.at(0).value<QDBusObjectPath>().path());
}

// 0 for a server that was only attached to.
qint64 Client::processId() const
{
    return d && d->process ? d->process->processId() : 0;
}

// Asks the process if this client started it, otherwise whether the name is still on the bus.
bool Client::isRunning() const
{
    if (!d)
        return false;
    if (d->process)
        return d->process->state() != QProcess::NotRunning;
    return d->nameOnBus();
}

// True once the server has ended, also for an empty Client. A zero timeout only checks the present
// state.
bool Client::waitForExit(std::chrono::milliseconds timeout) const
{
    if (!d)
        return true;
    if (d->process) {
        if (d->process->state() == QProcess::NotRunning)
            return true;
        // A negative timeout becomes 0, as QProcess would take -1 as waiting without limit.
        d->process->waitForFinished(int(std::max<qint64>(timeout.count(), 0)));
        // The state decides and not the return value above, because waitForFinished also returns
        // false for a process that had already ended.
        return d->process->state() == QProcess::NotRunning;
    }
    // A server this client did not start: wait until its name leaves the bus.
    QDeadlineTimer deadline(timeout);
    while (d->nameOnBus()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// -1 when there is no process of this client's own.
int Client::exitCode() const
{
    return d && d->process ? d->process->exitCode() : -1;
}

QProcess::ExitStatus Client::exitStatus() const
{
    return d && d->process ? d->process->exitStatus() : QProcess::NormalExit;
}

// Does nothing for an attached server. After the kill it waits up to 5 s, so that the exit state
// is normally known on return.
void Client::kill() const
{
    if (d && d->process && d->process->state() != QProcess::NotRunning) {
        d->process->kill();
        d->process->waitForFinished(5000);
    }
}

} // namespace automation
