#pragma once
// What tests may look at and set inside a connection: the fill of its caches of idle prepared
// statements and of translations, their bounds, and its Errors collection (to stage the errors of
// a failure). Never used outside tests.

#include "ado/Connection.h"

#include <QtGlobal>

namespace ado::testhooks {

struct CacheFill {
    qsizetype statements = 0;     // idle prepared statements
    qsizetype statementBytes = 0; // what they take, by the engine's count
    qsizetype translations = 0;
    qsizetype translationBytes = 0;
};
CacheFill cacheFill(const Connection& connection);

struct CacheLimits {
    qsizetype statements = 0;
    qsizetype statementBytes = 0;
    qsizetype translations = 0;
    qsizetype translationBytes = 0;
};
CacheLimits cacheLimits(const Connection& connection);
void setCacheLimits(Connection& connection, const CacheLimits& limits);

// Adds error to the connection's Errors collection, as a failed operation would.
void appendError(Connection& connection, const Error& error);

} // namespace ado::testhooks
