#pragma once
// The automation server: publishes objects of the class table on the D-Bus session bus for the
// clients of a program started with "-Embedding" (see Automation.h for the names and the wire).
//
//     automation::setServerMode(true);
//     automation::Server server;
//     server.allowClass(QStringLiteral("FQ03.FqApp"), automation::ClassUse::Lifetime);
//     server.allowClass(QStringLiteral("FQ03.IDialoge"));
//     QObject::connect(&server, &automation::Server::lifetimeEnded, &app, &QCoreApplication::quit);
//     if (!server.start()) { ...server.errorString()...; return 1; }
//     return app.exec();
//
// Objects:
//   - CreateObject makes an object through com::ClassTable, but only of a class allowed here.
//   - A member's result (or a by-reference argument) that holds an object is published too: a
//     com::ObjectPtr is shared (the server keeps it while a client holds it; a new object at every
//     call, e.g. a property that makes one, gets a path of its own); a QObject* is a reference to
//     an object its owner keeps (the server does not delete it; calls after its end fail with
//     err::Disconnected). One object has one path for as long as a client holds it.
//   - Members are called through com::Dispatch on the user-interface thread, with the caller's
//     arguments; a ComError of the member goes back to the client. The calls of one client
//     connection run one at a time, in the order they came, each answered before the next
//     starts: one that arrives while a call of the same connection runs (and waits in the event
//     loop of a message box, say) waits for it. Calls of other connections are served meanwhile.
//   - References are counted as COM counts them: every time an object is handed to a client
//     connection (CreateObject, a result, a by-reference argument) the connection receives one
//     reference, and each Release drops one; an object passed in and handed back at the same
//     place adds none. An object without references is dropped.
//   - Objects outlive the connection that received them, so that a client may make one call per
//     connection (as `gdbus call` does): the references of a connection that leaves the bus
//     without releasing them are kept for the release time-out (FQ_AUTOMATION_RELEASE_TIMEOUT,
//     else defaultReleaseTimeout()), which every call on the object starts anew; then they are
//     released. While they are kept, any connection may call the object or Release them.
//     Otherwise only a connection that holds a reference may call an object.
// Lifetime: objects of classes allowed with ClassUse::Lifetime that clients created count; when the
// last of them is released, lifetimeEnded() is emitted (once the event loop runs again), so the
// program can end. Several may live at once; the program ends only after the last. When the
// client that started the program (FQ_AUTOMATION_CLIENT) leaves the bus while no lifetime object
// lives, lifetimeEnded() is emitted as well, so a server whose client died before creating
// anything never lingers; one whose clients died holding objects ends after the release time-out.
//
// The server runs on the thread that owns the application object.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace automation {

enum class ClassUse {
    Creatable, // clients may create it
    Lifetime,  // clients may create it, and the program lives as long as one of them does
};

class Server : public QObject {
    Q_OBJECT
public:
    // On the session bus.
    explicit Server(QObject* parent = nullptr);
    explicit Server(const QDBusConnection& connection, QObject* parent = nullptr);
    // Releases every published object and gives up the bus name.
    ~Server() override;

    // Lets clients create a class of the class table, named by ProgID or class identifier (the
    // class may be registered in the table later).
    void allowClass(const QString& progIdOrClsid, ClassUse use = ClassUse::Creatable);

    // Publishes the class factory, then takes the bus name of FQ_AUTOMATION_BUS_NAME or else
    // defaultBusName() (and the release time-out of FQ_AUTOMATION_RELEASE_TIMEOUT), and removes
    // the two bus variables from the environment (so programs started
    // from here do not see them). False with errorString() when the bus cannot be reached, the
    // name is invalid or another process has it.
    bool start();
    bool start(const QString& busName);
    bool isRunning() const;
    QString busName() const;
    QString errorString() const;

    // Published objects; lifetime objects alive.
    int objectCount() const;
    int lifetimeObjectCount() const;

    // The number of the call being served (of the innermost one, when a call of another connection
    // is served inside the event processing of a running one); 0 while none is served. Every call
    // has a number of its own, so the program can tell a call made inside a running one from a
    // call of another client that arrived meanwhile.
    quint64 currentCall() const;

    // How long the references of a client that left the bus are kept (0: released at once).
    // start() takes FQ_AUTOMATION_RELEASE_TIMEOUT when it is set.
    void setReleaseTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds releaseTimeout() const;

signals:
    // The last lifetime object was released, or the starting client left with none alive.
    void lifetimeEnded();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    friend class ServerNode;
};

} // namespace automation
