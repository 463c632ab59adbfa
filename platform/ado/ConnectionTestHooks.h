#pragma once
// What tests may look at and set inside a connection: the fill of its caches of idle prepared
// statements and of translations, their bounds, its Errors collection (to stage the errors of a
// failure), and the size of the engine's page cache that connections get at their open. Never used
// outside tests.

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

// While it lives, the connections opened meanwhile get an engine page cache of kib KiB instead of
// the 64 MiB every connection gets, so that a test sees with a file of a few hundred KiB what a
// pass over a file larger than the cache does (the engine writing pages out before the end of
// their transaction, into the file and its journal). Connections opened before keep their cache.
class SmallPageCacheAtOpen {
public:
    explicit SmallPageCacheAtOpen(int kib);
    ~SmallPageCacheAtOpen();
    SmallPageCacheAtOpen(const SmallPageCacheAtOpen&) = delete;
    SmallPageCacheAtOpen& operator=(const SmallPageCacheAtOpen&) = delete;

private:
    int m_before;
};

} // namespace ado::testhooks
