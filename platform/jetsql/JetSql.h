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
//
// Dialect decisions (what a translated statement means):
//  - Names (tables, views, columns, aliases, parameters) are compared without regard to case for all
//    of Unicode; the translation writes every name as the database spells it, in double quotes.
//  - A bare word (or a [bracketed] name) that is no column of the statement's tables, no table and
//    no table alias is a parameter. Column aliases of the select list are names only in ORDER BY
//    and in later items of the select list (where they stand for their expression, as Jet allows);
//    in WHERE, GROUP BY, HAVING and ON they are parameters, as in Jet. @name and ? are parameters
//    too. Parameters become ?1, ?2, ... numbered by their first place in the statement text (the
//    ones declared by a PARAMETERS preamble first, in declaration order); one name is one parameter.
//    A qualified name (t.c) is never a parameter.
//  - `&` joins texts, Null counting as empty (Null & Null is Null); numbers are written as CStr
//    writes them and dates as CStr writes dates. `+` adds two numbers and joins two texts; a number
//    and a text add when the text reads as a number in the regional form ("1,5"), otherwise they
//    are the type mismatch 13; it gives Null when one operand is Null. Where the types are not
//    known from literals and declared column types, jet_plus decides at run time by the storage
//    class.
//  - `/` always divides as floating point, `\` and Mod round their operands to whole numbers first
//    (half to even) as VB does; division by zero is an error.
//  - Comparisons of texts are without regard to case: a column brings its own collation (UNOCASE by
//    the conventions); a comparison without a column operand, a text expression of the select list
//    and an ORDER BY or GROUP BY term that is no column get COLLATE UNOCASE.
//  - Dates compare as their storage texts, which order as the dates do.
//  - True is -1; a comparison used as a value gives -1 or 0; Not, And, Or on numbers are bitwise.
//    With Null they are three-valued as in Jet: False And Null is False, True Or Null is True,
//    Not Null is Null (on numbers: 0 And Null is 0, -1 Or Null is -1, otherwise Null).
//  - LIKE patterns keep Jet's form; the registered like() reads '*' and '%' as any text, '?' and '_'
//    as one character, '#' as one digit, [a-z] and [!a-z] as character lists, and compares without
//    regard to case. [*], [?], [#], [%], [_] and [[] match the character itself.
//  - #date# literals: ISO "yyyy-mm-dd[ hh:mm[:ss]]"; "d/m/yyyy" and "d.m.yyyy" are read day first (the
//    system writes its date literals as #dd/mm/yyyy hh:mm:ss#); a slash date whose second number cannot
//    be a month is read month first. Two-digit years 00..29 are 20xx, 30..99 19xx. A time alone is on
//    30.12.1899.
//  - DISTINCTROW is dropped where it cannot change the rows (one table, GROUP BY or aggregates) and
//    read as DISTINCT otherwise. TOP n gives at most n rows (no ties); TOP n PERCENT is refused.
//  - INSERT and UPDATE convert a value of another type on assignment as Jet does: given to a
//    DATETIME column it becomes a date as CDate reads it (German forms, ISO, a date number), given to
//    a BOOLEAN column -1 or 0 (a number, "Wahr"/"True"/"Ja", "Falsch"/"False"/"Nein", a number
//    text); what does not convert is the error "<column>: Typen unverträglich (13)". A value given
//    to a text column of a size (VARCHAR(n), textSizeOf) that is longer than n characters, as the
//    data layer counts them, is the error "<column>: Das Feld ist zu klein für die Datenmenge, die
//    Sie hinzufügen wollten (3163)". The columns' types are those of the schema names; INSERT ...
//    SELECT passes its rows through a common table expression for that.
//  - UPDATE and DELETE over joins are rewritten on the target table's rowid (DELETE over joins must
//    name its table: DELETE t.* FROM ...). SELECT ... INTO t is CREATE TABLE t AS SELECT (the new
//    columns get SQLite's affinity types, without UNOCASE).
//  - Result columns are named as Jet names them: a plain column by its declared name, two plain
//    columns of one name as "Table.Column", an expression without alias Expr1000, Expr1001, ...
//    Out of a parenthesised join (which SQLite would name "ID:1") plain columns get their names as
//    aliases and '*' is written as the list of the columns, each with its Jet name ("T.ID" where
//    two have one name). Plain columns stay plain (an alias keeps them so), so
//    sqlite3_column_decltype tells their declared type; an expression's value comes with its
//    storage class only (a date as its storage text).
//  - Text functions give Null for Null; conversions of Null (CStr, CLng, CInt, CDbl, CDate, Val,
//    Chr, Asc) are the error 94 "Unzulässige Verwendung von Null", as in VB; errors of the value
//    semantics come back as SQL errors "<function>: <description> (<number>)". Nz(x) without a
//    replacement gives 0 for a number column and "" otherwise. InStr, InStrRev, StrComp and
//    Replace compare without regard to case unless their compare argument is 0. Booleans in
//    expressions are the numbers -1 and 0. Hex and Oct write a Long (negative ones in two's
//    complement), Str a number with '.' and a leading blank when it is not negative, Log is the
//    natural logarithm. A function that would build a text longer than SQLite takes on the
//    connection (Space, String, Replace, &) refuses with SQLITE_TOOBIG before building it.
//  - ALTER TABLE ... ADD [COLUMN]: Jet types as declaredTypeOf maps them; TEXT without a size is a
//    memo, INT, INTEGER and LONG are 32-bit INTEGER; YESNO/BIT columns get DEFAULT 0 (existing rows
//    read False, as in Jet); a COUNTER column cannot be added.
//  - The functions are VB's (Mid, Left, ..., IIf, Nz, Format, the C... conversions, the date
//    functions) and the aggregates Count, Sum, Avg, Min, Max, First, Last. Any other name is a
//    translation error, also where SQLite has a function of that name (hex(), log(), lower(), ...).
//  - Parentheses, function calls, subqueries, parenthesised joins and unary operators nest at most
//    1000 levels deep (SQLite's own limit of an expression's depth), and no deeper than the stack of
//    the calling thread holds (a small stack takes fewer levels); deeper is a translation error.
//    A chain of one operator (thousands of terms "ID = 1 OR ID = 2 ...", of '+' or '&') has no
//    such limit: it is written in flat groups, or summed by one function, so SQLite takes it.
//  - registerFunctions turns off SQLite's reading of an unknown "name" as a text literal (DQS for
//    DML), so that a misspelt name fails instead of yielding its own text.

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace jetsql {

// The kind of a column as its declared type tells it.
enum class ColumnType { Unknown, Text, Number, Date, Boolean };
ColumnType columnTypeOf(const QString& declaredType);
// The most characters (UTF-16 code units, as QString counts them) a text column of the declared
// type holds: n for VARCHAR(n), CHAR(n), TEXT(n) and their kin, 255 for VARCHAR and CHAR without a
// size; 0 for a text without a limit (TEXT, MEMO) and for a column of any other type. The data
// layer refuses a longer text for such a column, and INSERT and UPDATE do too.
int textSizeOf(QStringView declaredType);

// The names a database knows (tables, views and their columns), compared without regard to case.
// A bare word in a statement that names none of them (nor an alias of the statement) is a parameter.
class SchemaNames {
public:
    struct Column {
        QString name; // as declared
        ColumnType type = ColumnType::Unknown;
        int size = 0; // textSizeOf the declared type
    };
    struct Table {
        QString name; // as declared
        bool columnsKnown = false;
        QHash<QString, Column> columns; // key: case-folded name
        QStringList columnOrder;        // the names in declared order
    };

    // Reads the tables and views of the database and their columns (sqlite_schema and
    // PRAGMA table_xinfo), and the SQL functions the connection knows.
    static SchemaNames fromDatabase(sqlite3* db);

    void addTable(const QString& name);
    // A column without its table: known as a column name of the database.
    void addColumn(const QString& name);
    // A column of a table (the table is added when it is new).
    void addColumn(const QString& table, const QString& name, const QString& declaredType = QString());
    void addFunction(const QString& name);

    bool isTable(const QString& name) const;
    bool isColumn(const QString& name) const;
    const Table* table(const QString& name) const;
    // A function that SQLite knows on the connection (the built-in ones when not read from one).
    bool isSqliteFunction(const QString& name) const;

private:
    QSet<QString> m_tables;            // case-folded
    QSet<QString> m_columns;           // case-folded
    QHash<QString, Table> m_tableInfo; // key: case-folded name
    QSet<QString> m_functions;         // case-folded; empty: the built-in list
};

// A parameter given as it is to a text column of a size (INSERT ... VALUES (?), UPDATE ... SET
// Col = ?), left unmeasured by a statement translated with Measure::AtBind.
struct MeasuredParameter {
    int index = 0; // the parameter ?index
    int size = 0;  // the characters the column takes
};

struct Translation {
    QString sql;                // the SQLite statement; parameters as ?1, ?2, ... in order of first use
    QStringList parameterNames; // name of parameter ?i+1 (bare word or @name without '@'); "" for '?'
    bool returnsRows = false;   // a SELECT (or TRANSFORM/UNION) that yields a result set
    std::vector<MeasuredParameter> measured; // Measure::AtBind: in the order the statement assigns them
};

// Where a parameter given to a text column of a size is measured. InStatement: the statement
// measures it when it runs (the value is refused as too long for the column there). AtBind: the
// statement takes it as it is and lists it in Translation::measured, for a caller that runs it
// only with values it knows to fit (a statement prepared once for many rows then runs without a
// function call per value).
enum class Measure { InStatement, AtBind };

class TranslateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    TranslateError(const std::string& message, int position)
        : std::runtime_error(message), m_position(position)
    {
    }
    // 0-based character position in the Jet statement, -1 when the error has none.
    int position() const noexcept { return m_position; }

private:
    int m_position = -1;
};

// Translates one Jet statement. Throws TranslateError for a statement it cannot read.
Translation translate(const QString& jetStatement, const SchemaNames& names,
                      Measure measure = Measure::InStatement);

// Translates a Jet condition alone (the criteria of a filter or a find: "[Datum] >= #05/03/2007#",
// "Name LIKE 'A*' AND Nr = 3") over the columns of the table or view `source` (for the columns of
// a query, add them to a copy of the names with addColumn(source, ...)). The SQL is the condition
// only; bare words that are no columns of source are parameters as in translate().
Translation translateCondition(const QString& jetCondition, const SchemaNames& names, const QString& source);

// Registers on the connection the collation UNOCASE and the SQL functions of the dialect.
void registerFunctions(sqlite3* db);

// ---- Helpers shared with the data layer (same semantics as the SQL side) -------------------------

// The declared SQLite type of a Jet column type ("TEXT", "LONG", "YESNO", ...; size for TEXT(n)),
// as the schema and the data layer know them. Throws TranslateError for an unknown type.
QString declaredTypeOf(const QString& jetType, int size = -1);

// The storage text of a date-time and back ("yyyy-MM-dd HH:mm:ss[.zzz]"; also a date alone
// "yyyy-MM-dd" and the form with 'T' are read).
QString dateTimeToText(const QDateTime& dateTime);
std::optional<QDateTime> textToDateTime(QStringView text);

// Text comparison of the collation UNOCASE: equal when equal after Unicode case folding; ordered by
// base letters first (a, ä and A sort together, before b), then by the folded characters.
int compareText(QStringView a, QStringView b);
int compareTextUtf8(const char* a, int lengthA, const char* b, int lengthB);
// The base letters (the first level of that order) of the next eight characters of UTF-8 text from
// byte pos, one byte each, the first in the highest byte, 0 past the end; pos moves past them.
// Texts whose base letters agree before their keys are ordered as their keys, where the keys
// differ. A base letter of 0xFF or above (a letter beyond Latin-1, a malformed byte) ends the key
// as 0xFF, after every other letter, and makes the result false: texts whose keys agree then are
// ordered by the comparison in full alone, and pos is left as it was.
bool baseLetterKeyUtf8(const char* text, int length, int& pos, uint64_t& key);

// LIKE of the dialect (see above), without regard to case. Throws TranslateError for a pattern with
// an unclosed '['.
bool likeMatch(QStringView text, QStringView pattern);

} // namespace jetsql
