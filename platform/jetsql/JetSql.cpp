// Placeholder translation: passes statements through unchanged until the translator is built.
#include "JetSql.h"

#include <sqlite3.h>

namespace jetsql {

SchemaNames SchemaNames::fromDatabase(sqlite3*) { return {}; }
void SchemaNames::addTable(const QString& name) { m_tables.insert(name.toCaseFolded()); }
void SchemaNames::addColumn(const QString& name) { m_columns.insert(name.toCaseFolded()); }
bool SchemaNames::isTable(const QString& name) const { return m_tables.contains(name.toCaseFolded()); }
bool SchemaNames::isColumn(const QString& name) const { return m_columns.contains(name.toCaseFolded()); }

Translation translate(const QString& jetStatement, const SchemaNames&)
{
    Translation t;
    t.sql = jetStatement;
    t.returnsRows = jetStatement.trimmed().startsWith(QStringLiteral("SELECT"), Qt::CaseInsensitive);
    return t;
}

namespace {
int compareNoCase(void*, int n1, const void* s1, int n2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1).toCaseFolded();
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2).toCaseFolded();
    return a.compare(b);
}
} // namespace

void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation(db, "UNOCASE", SQLITE_UTF8, nullptr, compareNoCase);
}

} // namespace jetsql
