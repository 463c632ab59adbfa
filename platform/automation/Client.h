#pragma once
// The client side of the automation bridge: starts the program as an automation server (or reaches
// one already on the bus), creates objects there and calls their members by name or dispatch
// identifier, as a late-bound automation client does.
//
//     automation::Client fq = automation::Client::start(programPath, {automation::embeddingArgument()});
//     automation::Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
//     bool open = app.call(QStringLiteral("OpenDatabase"), {path}).toBool();
//     automation::Proxy daten = app.getObject(QStringLiteral("Daten"));
//     QVariantList args{a, b};
//     app.call(QStringLiteral("Tausche"), args);       // by-reference results come back in args
//     daten.release();
//     app.release();                                   // the last FqApp: the program ends
//     fq.waitForExit(std::chrono::seconds(10));
//
// Values: QVariant as com::Dispatch takes them (texts, numbers, Booleans, QDate/QDateTime/QTime,
// Null as an invalid QVariant, QVariantList arrays, QStringList, QByteArray, QVariantMap); an object
// in a result is a QVariant holding a Proxy (Proxy::fromVariant, getObject); a Proxy of the same
// server may be passed as an argument.
// Errors: every failure is raised as com::ComError: the server's ComError with its number, source
// and description; err::Disconnected when the server or the object is gone; 424 for a call on
// Nothing; 429 when the server cannot be started or reached.
//
// Each client has a connection of its own to the session bus; its objects are released on the
// server when their last Proxy goes (or explicitly): one Release for every time the server handed
// the object out. A client that ends without releasing them (killed) leaves them to the server,
// which releases them after its release time-out. Client and Proxy are handles that share their
// state, and are used on one thread. Release every Proxy before the application object ends.

#include "com/ComError.h"
#include "com/Dispatch.h"

#include <QMetaType>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <optional>

namespace automation {

namespace detail {
struct Session;
struct RemoteObject;
} // namespace detail

// A reference to an object of the server; a default-constructed Proxy is Nothing.
class Proxy {
public:
    Proxy() = default;

    bool isNothing() const { return !d; }
    explicit operator bool() const { return bool(d); }
    // The object's path on the bus; empty for Nothing.
    QString path() const;
    // Whether two proxies reference the same object.
    bool sameObject(const Proxy& other) const;

    // The general call (see com::Dispatch::invoke): by-reference parameters write back into args.
    QVariant invoke(const QString& member, com::InvokeFlags flags, QVariantList& args) const;
    QVariant invoke(com::DispId id, com::InvokeFlags flags, QVariantList& args) const;

    // Method or property get; with a list, by-reference results come back in it.
    QVariant call(const QString& member, QVariantList& args) const;
    QVariant call(const QString& member, std::initializer_list<QVariant> args = {}) const;
    QVariant call(com::DispId id, QVariantList& args) const;
    QVariant call(com::DispId id, std::initializer_list<QVariant> args = {}) const;

    QVariant get(const QString& property) const;
    QVariant get(com::DispId id) const;
    void put(const QString& property, const QVariant& value) const;
    void put(com::DispId id, const QVariant& value) const;

    // A method or property get whose result is an object (Nothing stays Nothing); ComError 13
    // "Typen unverträglich" when the result is no object.
    Proxy getObject(const QString& member, std::initializer_list<QVariant> args = {}) const;

    // The declared dispatch identifier of a member; nothing when the class declares none.
    std::optional<com::DispId> idOfName(const QString& member) const;

    // Drops this reference (Set x = Nothing); the object is released on the server when its last
    // Proxy goes.
    void release();

    // The Proxy a value holds; Nothing for Null, Empty or a Nothing. ComError 13 otherwise.
    static Proxy fromVariant(const QVariant& value);
    static bool holdsProxy(const QVariant& value);

private:
    friend struct detail::Session;
    explicit Proxy(std::shared_ptr<detail::RemoteObject> object) : d(std::move(object)) {}
    std::shared_ptr<detail::RemoteObject> d;
};

class Client {
public:
    struct Options {
        // How long to wait until the started program's server is on the bus.
        std::chrono::milliseconds startTimeout{30000};
        // Time limit of one call; none by default (an automation call may run as long as the
        // member does; a server that ends during a call fails it at once).
        std::optional<std::chrono::milliseconds> callTimeout;
        // How long the started program may take to end by itself when the client's last handle
        // goes, before it is terminated.
        std::chrono::milliseconds exitGrace{5000};
        // The program's environment (the two bus variables are added); the client's own when empty.
        QProcessEnvironment environment;
        QString workingDirectory;
    };

    // No server.
    Client() = default;

    // Starts program with the argument vector (never through a shell), a fresh bus name in
    // FQ_AUTOMATION_BUS_NAME and this client's connection name in FQ_AUTOMATION_CLIENT, and waits
    // until the name is on the bus. ComError 429 when the program cannot be started, ends before
    // its server is on the bus, or does not get there within the time limit (it is then killed).
    static Client start(const QString& program, const QStringList& arguments);
    static Client start(const QString& program, const QStringList& arguments, const Options& options);
    // A server already on the bus. ComError 429 when the name has no owner.
    static Client attach(const QString& busName);
    static Client attach(const QString& busName, const Options& options);

    bool isValid() const { return bool(d); }
    QString busName() const;
    // This client's unique name on the bus.
    QString connectionName() const;

    // A new object of a class the server lets clients create.
    Proxy createObject(const QString& progIdOrClsid) const;

    // The started program (none for attach): its process id (0 when none), whether it runs, wait
    // for its end (true when it has ended), its exit code and status, kill it.
    qint64 processId() const;
    bool isRunning() const;
    bool waitForExit(std::chrono::milliseconds timeout) const;
    int exitCode() const;
    QProcess::ExitStatus exitStatus() const;
    void kill() const;

private:
    explicit Client(std::shared_ptr<detail::Session> session) : d(std::move(session)) {}
    std::shared_ptr<detail::Session> d;
};

} // namespace automation

Q_DECLARE_METATYPE(automation::Proxy)
