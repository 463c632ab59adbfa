#pragma once
// The bare twin's connection, opened as the program opens its own: without SQLite's lock around
// every call (one thread uses the connection), with foreign keys on, the same page cache, and pages
// freed by a delete left as they are rather than overwritten with zeros (as the program's connection
// leaves them; this build of SQLite overwrites them by default). The twin then differs from the
// program only in what the program does on top of SQLite.

#include <sqlite3.h>

namespace benchsupport {

// The settings of the program's connection.
inline constexpr const char* kProgramSettings =
    "PRAGMA foreign_keys = ON; PRAGMA cache_size = -65536; PRAGMA secure_delete = OFF";

// flags: SQLITE_OPEN_READONLY or SQLITE_OPEN_READWRITE (with SQLITE_OPEN_CREATE if wanted).
// Null when the file cannot be opened.
inline sqlite3* openBare(const char* path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path, &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_exec(db, kProgramSettings, nullptr, nullptr, nullptr);
    return db;
}

} // namespace benchsupport
