#pragma once
// Translation of the Jet SQL dialect that the system's statements are written in into SQLite SQL,
// and the SQL functions and collation that the translated statements rely on.
//
// Storage conventions shared with the data layer and the schema:
//  - text columns are declared VARCHAR(n) or TEXT with COLLATE UNOCASE (case-insensitive for all of
//    Unicode; the collation is registered by registerFunctions);
//  - Booleans are stored as -1 (True) and 0 (False);
//  - date-times are stored as text "yyyy-MM-dd HH:mm:ss", with ".zzz" appended when the
//    milliseconds are not zero; a #date# literal becomes such a text literal.

#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

struct sqlite3;

namespace jetsql {

// The names a database knows (tables, views and their columns), compared without regard to case.
// A bare word in a statement that names none of them (nor an alias of the statement) is a parameter.
class SchemaNames {
public:
    static SchemaNames fromDatabase(sqlite3* db);
    void addTable(const QString& name);
    void addColumn(const QString& name);
    bool isTable(const QString& name) const;
    bool isColumn(const QString& name) const;

private:
    QSet<QString> m_tables;  // case-folded
    QSet<QString> m_columns; // case-folded
};

struct Translation {
    QString sql;                // the SQLite statement; parameters as ?1, ?2, ... in order of first use
    QStringList parameterNames; // name of parameter ?i+1 (bare word or @name without '@'); "" for '?'
    bool returnsRows = false;   // a SELECT (or TRANSFORM/UNION) that yields a result set
};

class TranslateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Translates one Jet statement. Throws TranslateError for a statement it cannot read.
Translation translate(const QString& jetStatement, const SchemaNames& names);

// Registers on the connection the collation UNOCASE and the SQL functions of the dialect.
void registerFunctions(sqlite3* db);

} // namespace jetsql
