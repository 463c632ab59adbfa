#pragma once
// The SQLite interface of the dialect's code. Built into the program it is the library itself;
// built into the loadable extension (FQ_SQLITE_EXTENSION) every call goes through the routines of
// the SQLite that loaded the extension, so that the extension never brings a second copy of
// SQLite's core into a process.

#ifdef FQ_SQLITE_EXTENSION
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
#else
#include <sqlite3.h>
#endif
