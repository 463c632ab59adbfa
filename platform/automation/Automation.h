#pragma once
// What the automation server and its clients share: the server-mode flag of the program, the
// names on the D-Bus session bus, and the error numbers of the bridge.
//
// How a client reaches its own server: it picks a bus name no other server uses
// (uniqueBusName()), starts the program with "-Embedding" and that name in the environment
// variable FQ_AUTOMATION_BUS_NAME (and its own connection name in FQ_AUTOMATION_CLIENT), and waits
// until the name appears on the bus. A program started with "-Embedding" but without the variable
// takes the single name "de.zeph.FQ".
//
// On the bus the server offers
//   /ClassFactory   interface de.zeph.FQ.ClassFactory
//       CreateObject(s progIdOrClsid) -> o       a new object of a class the server lets clients
//                                                create, published for the caller
//   /Objects/<n>    interface de.zeph.FQ.Dispatch, one path per published object
//       Invoke(s member, u kind, av args) -> (v result, av args)   kind: 1 method, 2 get, 4 let
//       InvokeId(i dispId, u kind, av args) -> (v result, av args) args come back with the
//                                                values of by-reference parameters
//       IdOfName(s member) -> (b found, i dispId)
//       Release()                                the caller drops one reference
// Both nodes answer org.freedesktop.DBus.Introspectable.Introspect with these interfaces, and the
// calls of one connection are served one at a time, in order.
// Every path the server hands out (by CreateObject, in a result, in the returned arguments unless
// it is the object the caller passed at that place) is one reference of the calling connection,
// which Release drops again (see Server.h).
// Values travel as D-Bus values: texts s, Booleans b, numbers n/i/x/y/q/u/t/d, byte arrays ay,
// text lists as, arrays av, maps a{sv}, objects o ("/" is Nothing); Null, dates and times as the
// structure (ss) ("null", ""), ("date", "yyyy-MM-dd"), ("datetime", ISO 8601 with milliseconds),
// ("time", "HH:mm:ss.zzz").
// A ComError comes back as the D-Bus error de.zeph.FQ.Error.ComError with one argument, a text
// (body (s), which gdbus and busctl show): the description, a line break and
// "(Fehler <number>, Quelle: <source>)" (comErrorReplyText).

#include "com/ComError.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace automation {

// ---- Server mode --------------------------------------------------------------------------------
// Set by the program when it runs as an automation server. Code that would show a modal message
// nobody sees consults it and reports the failure to the client as an error instead.
void setServerMode(bool on);
bool isServerMode();

// The argument with which a client starts the program as its automation server.
inline QString embeddingArgument()
{
    return QStringLiteral("-Embedding");
}

// ---- Names ----------------------------------------------------------------------------------------
inline QString defaultBusName()
{
    return QStringLiteral("de.zeph.FQ");
}
inline constexpr const char* BusNameVariable = "FQ_AUTOMATION_BUS_NAME";
inline constexpr const char* ClientVariable = "FQ_AUTOMATION_CLIENT";
// Seconds (a decimal number) after which the server releases the references of a client that
// left the bus without releasing them; defaultReleaseTimeout() when not set.
inline constexpr const char* ReleaseTimeoutVariable = "FQ_AUTOMATION_RELEASE_TIMEOUT";
inline std::chrono::milliseconds defaultReleaseTimeout()
{
    return std::chrono::minutes(5);
}

inline QString factoryPath()
{
    return QStringLiteral("/ClassFactory");
}
inline QString objectsPath()
{
    return QStringLiteral("/Objects");
}
inline QString factoryInterface()
{
    return QStringLiteral("de.zeph.FQ.ClassFactory");
}
inline QString dispatchInterface()
{
    return QStringLiteral("de.zeph.FQ.Dispatch");
}
inline QString comErrorName()
{
    return QStringLiteral("de.zeph.FQ.Error.ComError");
}

// A well-known bus name below "de.zeph.FQ" that no other process uses.
QString uniqueBusName();
// Whether a text is a valid well-known bus name (not a unique ":1.23" connection name).
bool isValidBusName(const QString& name);

// ---- Errors of the bridge -------------------------------------------------------------------------
namespace err {
// RPC_E_DISCONNECTED: the server or the object is gone, or the object is not the caller's.
constexpr int32_t Disconnected = int32_t(0x80010108u);
// DISP_E_UNKNOWNNAME
constexpr int32_t UnknownName = int32_t(0x80020006u);
} // namespace err

// "Das aufgerufene Objekt wurde von den Clients getrennt."
QString disconnectedText();

// The text of the reply of a ComError: its description, a line break and "(Fehler <number>,
// Quelle: <source>)" (line breaks in the source become blanks).
QString comErrorReplyText(const com::ComError& e);
// The ComError of such a text; nothing for a text of another form.
std::optional<com::ComError> comErrorOfReplyText(const QString& text);

} // namespace automation
