// The loadable SQLite extension of the project file: the collation UNOCASE and the dialect's SQL
// functions for SQLite tools that cannot register them themselves, such as the sqlite3 shell:
//   sqlite3 -cmd '.load <program folder>/fqsqlite' project.fq7 'PRAGMA integrity_check'
// SQLite derives the entry point sqlite3_fqsqlite_init from the file name.
#include "jetsql/JetSql.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_fqsqlite_init(sqlite3* db, char** errorMessage,
                                                                            const sqlite3_api_routines* api)
{
    SQLITE_EXTENSION_INIT2(api);
    (void)errorMessage;
    jetsql::registerFunctions(db);
    return SQLITE_OK;
}
