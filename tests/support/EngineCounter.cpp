/*
 * Hooks a static callback into the connection's trace, with the object itself as context, and
 * tallies rows and statement starts as SQLite reports them. The destructor takes the hook off
 * again, so the connection must still be open at that point.
 */
#include "EngineCounter.h"

#include <sqlite3.h>

namespace testenv {

EngineCounter::EngineCounter(sqlite3* db) : m_db(db)
{
    if (m_db)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW, &EngineCounter::trace, this);
}

EngineCounter::~EngineCounter()
{
    if (m_db)
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
}

int EngineCounter::trace(unsigned kind, void* context, void* statement, void* extra)
{
    auto* self = static_cast<EngineCounter*>(context);
    if (kind == SQLITE_TRACE_ROW) {
        ++self->m_rows;
        return 0;
    }
    // The statements of triggers come as comments ("-- ..."): they are part of the statement that
    // fired them.
    const char* text = static_cast<const char*>(extra);
    if (text && text[0] == '-' && text[1] == '-')
        return 0;
    ++self->m_statements;
    // This is the text as prepared, with placeholders unfilled, so runs with different bound
    // values append equal texts.
    self->m_texts.append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))));
    return 0;
}

int64_t EngineCounter::statementsWith(const QString& part) const
{
    int64_t n = 0;
    for (const QString& sql : m_texts)
        if (sql.contains(part, Qt::CaseInsensitive))
            ++n;
    return n;
}

} // namespace testenv
