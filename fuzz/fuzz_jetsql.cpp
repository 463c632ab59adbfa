// Fuzz target: the parser and translator of the SQL dialect on any text, as a statement and as the
// criteria of a filter or a find, over the names of the template project; a statement it takes is
// prepared by SQLite (and never run), as the data layer prepares it.
#include "support/FuzzSupport.h"

#include "TestEnv.h"

#include "jetsql/JetSql.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>

#include <cstdlib>
#include <exception>
#include <memory>

namespace {

struct Database {
    sqlite3* db = nullptr;
    jetsql::SchemaNames names;
};

// A copy of the template in memory, with the dialect's functions, and the names it knows.
Database& database()
{
    static Database d = [] {
        Database made;
        const QString file = testenv::programDir() + QStringLiteral("/ZephFq2000.fq7");
        sqlite3* source = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &source, SQLITE_OPEN_READONLY, nullptr) !=
                SQLITE_OK ||
            sqlite3_open(":memory:", &made.db) != SQLITE_OK)
            std::abort();
        jetsql::registerFunctions(source);
        jetsql::registerFunctions(made.db);
        sqlite3_backup* copy = sqlite3_backup_init(made.db, "main", source, "main");
        if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
            std::abort();
        sqlite3_backup_finish(copy);
        sqlite3_close(source);
        made.names = jetsql::SchemaNames::fromDatabase(made.db);
        return made;
    }();
    return d;
}

void prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_prepare_v2(database().db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    sqlite3_finalize(stmt);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initEnvironment();
    database();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const jetsql::SchemaNames& names = database().names;
    for (const jetsql::Measure measure : {jetsql::Measure::InStatement, jetsql::Measure::AtBind}) {
        try {
            prepare(jetsql::translate(text, names, measure).sql);
        } catch (const std::exception&) {
            // a statement the dialect does not read
        }
    }
    try {
        prepare(QStringLiteral("SELECT * FROM \"UHaltung\" WHERE ") +
                jetsql::translateCondition(text, names, QStringLiteral("UHaltung")).sql);
    } catch (const std::exception&) {
        // no condition of the dialect
    }
    return 0;
}
