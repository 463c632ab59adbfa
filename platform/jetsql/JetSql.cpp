// The schema names, the entry point of the translation and the helpers shared with the data layer.
#include "JetSql.h"

#include "CaseFold.h"
#include "LikeMatcher.h"
#include "Parser.h"
#include "Translator.h"

#include "basic/Basic.h"

#include <QRegularExpression>

#include "SqliteApi.h"

namespace jetsql {

namespace {

// SQLite's own functions, for schema names that were not read from a connection.
const char* const kSqliteFunctions[] = {"abs",
                                        "changes",
                                        "char",
                                        "coalesce",
                                        "concat",
                                        "concat_ws",
                                        "format",
                                        "glob",
                                        "hex",
                                        "ifnull",
                                        "iif",
                                        "instr",
                                        "last_insert_rowid",
                                        "length",
                                        "like",
                                        "likelihood",
                                        "likely",
                                        "lower",
                                        "ltrim",
                                        "max",
                                        "min",
                                        "nullif",
                                        "octet_length",
                                        "printf",
                                        "quote",
                                        "random",
                                        "randomblob",
                                        "replace",
                                        "round",
                                        "rtrim",
                                        "sign",
                                        "soundex",
                                        "substr",
                                        "substring",
                                        "total_changes",
                                        "trim",
                                        "typeof",
                                        "unhex",
                                        "unicode",
                                        "unlikely",
                                        "upper",
                                        "zeroblob",
                                        "avg",
                                        "count",
                                        "group_concat",
                                        "string_agg",
                                        "sum",
                                        "total",
                                        "date",
                                        "time",
                                        "datetime",
                                        "julianday",
                                        "strftime",
                                        "unixepoch",
                                        "timediff",
                                        "acos",
                                        "acosh",
                                        "asin",
                                        "asinh",
                                        "atan",
                                        "atan2",
                                        "atanh",
                                        "ceil",
                                        "ceiling",
                                        "cos",
                                        "cosh",
                                        "degrees",
                                        "exp",
                                        "floor",
                                        "ln",
                                        "log",
                                        "log10",
                                        "log2",
                                        "mod",
                                        "pi",
                                        "pow",
                                        "power",
                                        "radians",
                                        "sin",
                                        "sinh",
                                        "sqrt",
                                        "tan",
                                        "tanh",
                                        "trunc",
                                        "row_number",
                                        "rank",
                                        "dense_rank",
                                        "percent_rank",
                                        "cume_dist",
                                        "ntile",
                                        "lag",
                                        "lead",
                                        "first_value",
                                        "last_value",
                                        "nth_value",
                                        "json",
                                        "json_array",
                                        "json_extract",
                                        "json_object",
                                        "json_type",
                                        "json_valid"};

// Key form of a name. The tables, columns and functions are stored under it and looked up by it,
// so a name that skips this step on either side is not found. The spelling as given is kept apart,
// in the table's name, the column's name and the column order.
QString foldName(const QString& s)
{
    return s.toCaseFolded();
}

} // namespace

// ---- Column types ----------------------------------------------------------------------------

ColumnType columnTypeOf(const QString& declaredType)
{
    // Substring tests where the first hit wins, so their order is part of the rule: a type
    // containing both TIME and INT is a date, because the date test runs before the number test. A
    // type that fits no test, such as BLOB, ends as Unknown, just like an empty one.
    const QString t = declaredType.toUpper();
    if (t.isEmpty())
        return ColumnType::Unknown;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("TEXT")) ||
        t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("MEMO")))
        return ColumnType::Text;
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return ColumnType::Date;
    // BIT must match as a whole word, since as a substring it would also claim longer type names
    // that happen to contain those three letters.
    if (t.contains(QLatin1String("BOOL")) || t == QLatin1String("BIT") || t.contains(QLatin1String("YESNO")))
        return ColumnType::Boolean;
    // Fragments, not full names: INT covers INTEGER, SMALLINT and TINYINT, DOUB covers DOUBLE, and
    // DEC covers DECIMAL.
    static const char* const numbers[] = {"INT",      "REAL",  "DOUB",   "FLOA", "NUM",    "DEC",
                                          "CURRENCY", "MONEY", "SINGLE", "BYTE", "COUNTER"};
    for (const char* n : numbers)
        if (t.contains(QLatin1String(n)))
            return ColumnType::Number;
    return ColumnType::Unknown;
}

// Maximum length of a text column, or 0 when the type sets none. The 0 covers both non-text types
// and unlimited text: TEXT without parentheses gives 0, while VARCHAR without them gives 255.
int textSizeOf(QStringView declaredType)
{
    const QString s = declaredType.trimmed().toString().toUpper();
    // the size between parentheses, 255 without one
    const auto sized = [&s] {
        // For VARCHAR(38) open is 7 and close is 10, so the two characters from position 8 are
        // read, giving 38. A missing closing parenthesis reads to the end of the text. A size that
        // is not a plain positive number, as in (10,2), falls back to 255.
        const qsizetype open = s.indexOf(QLatin1Char('('));
        if (open < 0)
            return 255;
        const qsizetype close = s.indexOf(QLatin1Char(')'), open);
        bool ok = false;
        const int n = s.mid(open + 1, (close < 0 ? s.size() : close) - open - 1).trimmed().toInt(&ok);
        return ok && n > 0 ? n : 255;
    };
    for (const char* prefix : {"VARCHAR", "NVARCHAR", "CHAR", "NCHAR", "CHARACTER", "VARYING"})
        if (s.startsWith(QLatin1String(prefix)))
            return sized();
    // The parenthesis is required here because a bare TEXT is a memo without a limit; without this
    // condition it would be given the default of 255.
    if ((s.startsWith(QLatin1String("TEXT")) || s.startsWith(QLatin1String("NTEXT"))) &&
        s.contains(QLatin1Char('(')))
        return sized();
    return 0;
}

// Turns a Jet type name into the type text for an SQLite column definition. Text types carry
// COLLATE UNOCASE so that the column compares by that collation. The results are worded so that
// columnTypeOf recognises them again, except BLOB, which reads back as Unknown.
QString declaredTypeOf(const QString& jetType, int size)
{
    // Runs of blanks shrink to one, so DOUBLE PRECISION is found in the map below however it was
    // spaced.
    const QString t = jetType.simplified().toUpper();
    static const char* const sized[] = {"TEXT",      "CHAR",         "VARCHAR", "NVARCHAR", "NCHAR",
                                        "CHARACTER", "ALPHANUMERIC", "STRING",  "NATIONAL"};
    // These names are the ones that honour the size. A size of zero or less counts as not given,
    // and for the types in the map further down it is ignored.
    for (const char* s : sized) {
        if (t == QLatin1String(s)) {
            if (size > 0)
                return QStringLiteral("VARCHAR(%1) COLLATE UNOCASE").arg(size);
            // Jet through OLE DB: TEXT without a size is a memo; CHAR without a size has 255.
            if (t == QLatin1String("TEXT"))
                return QStringLiteral("TEXT COLLATE UNOCASE");
            return QStringLiteral("VARCHAR(255) COLLATE UNOCASE");
        }
    }
    struct Map {
        const char* jet;
        const char* sql;
    };
    // Compared as whole names, so the order of the entries has no effect. The counter types must
    // map to exactly INTEGER PRIMARY KEY, because SQLite accepts AUTOINCREMENT on no other column
    // type.
    static const Map maps[] = {
        {"MEMO", "TEXT COLLATE UNOCASE"},
        {"LONGTEXT", "TEXT COLLATE UNOCASE"},
        {"LONGCHAR", "TEXT COLLATE UNOCASE"},
        {"NOTE", "TEXT COLLATE UNOCASE"},
        {"NTEXT", "TEXT COLLATE UNOCASE"},
        {"LONG", "INTEGER"},
        {"INT", "INTEGER"},
        {"INTEGER", "INTEGER"},
        {"INTEGER4", "INTEGER"},
        {"SHORT", "SMALLINT"},
        {"SMALLINT", "SMALLINT"},
        {"INTEGER2", "SMALLINT"},
        {"BYTE", "TINYINT"},
        {"TINYINT", "TINYINT"},
        {"INTEGER1", "TINYINT"},
        {"DOUBLE", "DOUBLE"},
        {"DOUBLE PRECISION", "DOUBLE"},
        {"FLOAT", "DOUBLE"},
        {"FLOAT8", "DOUBLE"},
        {"NUMBER", "DOUBLE"},
        {"IEEEDOUBLE", "DOUBLE"},
        {"NUMERIC", "DOUBLE"},
        {"DECIMAL", "DOUBLE"},
        {"DEC", "DOUBLE"},
        {"SINGLE", "REAL"},
        {"REAL", "REAL"},
        {"FLOAT4", "REAL"},
        {"IEEESINGLE", "REAL"},
        {"DATETIME", "DATETIME"},
        {"DATE", "DATETIME"},
        {"TIME", "DATETIME"},
        {"TIMESTAMP", "DATETIME"},
        {"YESNO", "BOOLEAN"},
        {"BIT", "BOOLEAN"},
        {"LOGICAL", "BOOLEAN"},
        {"LOGICAL1", "BOOLEAN"},
        {"BOOLEAN", "BOOLEAN"},
        {"COUNTER", "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"AUTOINCREMENT", "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"IDENTITY", "INTEGER PRIMARY KEY AUTOINCREMENT"},
        {"CURRENCY", "CURRENCY"},
        {"MONEY", "CURRENCY"},
        {"BINARY", "BLOB"},
        {"VARBINARY", "BLOB"},
        {"LONGBINARY", "BLOB"},
        {"OLEOBJECT", "BLOB"},
        {"IMAGE", "BLOB"},
        {"GENERAL", "BLOB"},
        {"GUID", "VARCHAR(38) COLLATE UNOCASE"},
        {"UNIQUEIDENTIFIER", "VARCHAR(38) COLLATE UNOCASE"},
    };
    for (const Map& m : maps)
        if (t == QLatin1String(m.jet))
            return QLatin1String(m.sql);
    // An unknown type stops the translation and is reported in the caller's own spelling, not in
    // the upper-case form used for the search.
    throw TranslateError(QStringLiteral("unknown column type '%1'").arg(jetType).toStdString());
}

// ---- Schema names ----------------------------------------------------------------------------

SchemaNames SchemaNames::fromDatabase(sqlite3* db)
{
    // Without a connection the result stays empty, and isSqliteFunction then answers from the
    // built-in list.
    SchemaNames names;
    if (!db)
        return names;
    // The object names are collected first and the statement is finalized before the columns are
    // queried, so no cursor on the schema stays open during the loop below.
    QStringList objects;
    sqlite3_stmt* st = nullptr;
    // The prefix is cut out with substr because the underscore in a LIKE pattern would match any
    // character.
    if (sqlite3_prepare_v2(db,
                           "SELECT name FROM sqlite_schema WHERE type IN ('table','view') "
                           "AND substr(name, 1, 7) <> 'sqlite_'",
                           -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            objects << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    // Also reached when the prepare failed: st is then null, and sqlite3_finalize does nothing
    // with a null pointer.
    sqlite3_finalize(st);
    for (const QString& object : objects) {
        // Registered before its columns are read, so an object whose columns cannot be queried
        // still counts as a table.
        names.addTable(object);
        st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_xinfo(?1)", -1, &st, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        const QByteArray utf8 = object.toUtf8();
        // The length is in bytes of UTF-8, not in characters.
        sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        bool any = false;
        // Kept beyond the loop, because the last code tells a normal end from an error. A query
        // that ends normally without a row is caught by the flag above instead. In both cases
        // columnsKnown is set to false, overriding the true that addColumn may have set for rows
        // read before the error.
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // A column without a declared type, such as an expression in a view, arrives with an
            // empty type and becomes ColumnType::Unknown.
            names.addColumn(object, QString::fromUtf8(n ? n : ""), QString::fromUtf8(t ? t : ""));
            any = true;
        }
        sqlite3_finalize(st);
        // A view that does not compile has no known columns.
        if (rc != SQLITE_DONE || !any)
            names.m_tableInfo[foldName(object)].columnsKnown = false;
    }
    st = nullptr;
    // DISTINCT because SQLite lists a function once for each argument count it accepts. The list
    // includes functions the program registered on this connection. If the query fails, no
    // function is added and the built-in list stays in force.
    if (sqlite3_prepare_v2(db, "SELECT DISTINCT name FROM pragma_function_list", -1, &st, nullptr) ==
        SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW)
            names.addFunction(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    sqlite3_finalize(st);
    return names;
}

// The first spelling wins: adding the same table again, in whatever case, keeps the existing entry
// and its columns.
void SchemaNames::addTable(const QString& name)
{
    const QString key = foldName(name);
    m_tables.insert(key);
    if (!m_tableInfo.contains(key)) {
        Table t;
        t.name = name;
        m_tableInfo.insert(key, t);
    }
}

// Notes that a column of this name exists somewhere, without tying it to a table. isColumn reads
// this set, so it cannot tell which table has the column.
void SchemaNames::addColumn(const QString& name)
{
    m_columns.insert(foldName(name));
}

// Creates the table if needed, so columns may be added without a prior addTable. One call is
// enough to mark the table's columns as known, so a caller that adds one column should add the
// rest as well.
void SchemaNames::addColumn(const QString& table, const QString& name, const QString& declaredType)
{
    addTable(table);
    addColumn(name);
    Table& t = m_tableInfo[foldName(table)];
    t.columnsKnown = true;
    const QString key = foldName(name);
    // Adding a column again replaces its type and size but keeps its place and its first spelling
    // in the column order, so the order never lists a column twice.
    if (!t.columns.contains(key))
        t.columnOrder << name;
    t.columns.insert(key, Column{name, columnTypeOf(declaredType), textSizeOf(declaredType)});
}

void SchemaNames::addFunction(const QString& name)
{
    m_functions.insert(foldName(name));
}

bool SchemaNames::isTable(const QString& name) const
{
    return m_tables.contains(foldName(name));
}

bool SchemaNames::isColumn(const QString& name) const
{
    return m_columns.contains(foldName(name));
}

// Null for an unknown table. The pointer leads into this object's own map, so it must not be kept
// beyond the object's life or across later additions.
const SchemaNames::Table* SchemaNames::table(const QString& name) const
{
    auto it = m_tableInfo.find(foldName(name));
    return it == m_tableInfo.end() ? nullptr : &*it;
}

bool SchemaNames::isSqliteFunction(const QString& name) const
{
    const QString key = foldName(name);
    // The two sources are not merged: a single addFunction call switches the built-in list off, so
    // whoever adds functions by hand has to add every one that should be recognised.
    if (!m_functions.isEmpty())
        return m_functions.contains(key);
    // The name is already folded here, so entries of the list must be written in lower case to be
    // found.
    for (const char* f : kSqliteFunctions)
        if (key == QLatin1String(f))
            return true;
    return false;
}

// ---- Translation -----------------------------------------------------------------------------

Translation translate(const QString& jetStatement, const SchemaNames& names, Measure measure)
{
    // The statement is parsed to its end before the translator is created. The translator receives
    // the statement's text along with the schema names and then walks the finished tree.
    Parser parser(jetStatement);
    const ast::Statement st = parser.parseStatement();
    Translator translator(jetStatement, names, measure);
    return translator.translate(st);
}

Translation translateCondition(const QString& jetCondition, const SchemaNames& names, const QString& source)
{
    // Same path as translate, but for a bare condition: the parser starts at the expression level,
    // and source is handed through to the translator together with the tree.
    Parser parser(jetCondition);
    const ast::ExprPtr condition = parser.parseCondition();
    Translator translator(jetCondition, names);
    return translator.translateCondition(*condition, source);
}

// ---- Shared helpers --------------------------------------------------------------------------

QString dateTimeToText(const QDateTime& dateTime)
{
    // Writes the date and time fields as they stand, without converting a time zone. The fixed
    // widths with leading zeros make the texts sort in time order for four-digit years.
    const QDate d = dateTime.date();
    const QTime t = dateTime.time();
    QString s = QStringLiteral("%1-%2-%3 %4:%5:%6")
                    .arg(d.year(), 4, 10, QLatin1Char('0'))
                    .arg(d.month(), 2, 10, QLatin1Char('0'))
                    .arg(d.day(), 2, 10, QLatin1Char('0'))
                    .arg(t.hour(), 2, 10, QLatin1Char('0'))
                    .arg(t.minute(), 2, 10, QLatin1Char('0'))
                    .arg(t.second(), 2, 10, QLatin1Char('0'));
    // Whole seconds stay at 19 characters. Otherwise three digits follow, so 5 ms becomes .005,
    // which textToDateTime reads back as 5.
    if (t.msec() != 0)
        s += QStringLiteral(".%1").arg(t.msec(), 3, 10, QLatin1Char('0'));
    return s;
}

std::optional<QDateTime> textToDateTime(QStringView text)
{
    // yyyy-MM-dd[( |T)HH:mm[:ss[.zzz]]]
    const qsizetype n = text.size();
    // Reads exactly count decimal digits from position at. It checks the end of the text itself,
    // so callers may ask for positions that do not exist. Signs and blanks are refused, which a
    // general number conversion might let through.
    auto digits = [&](qsizetype at, int count, int& value) {
        if (at + count > n)
            return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = text[at + i];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            value = value * 10 + (c.unicode() - '0');
        }
        return true;
    };
    int y, mo, d;
    // The length test has to come first, since it makes the direct accesses to positions 4 and 7
    // valid.
    if (n < 10 || !digits(0, 4, y) || text[4] != QLatin1Char('-') || !digits(5, 2, mo) ||
        text[7] != QLatin1Char('-') || !digits(8, 2, d))
        return std::nullopt;
    // The digits alone do not make a date: 2023-02-30 passes the pattern and is refused here.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return std::nullopt;
    if (n == 10)
        return basic::wallClock(date);
    // From here the text has at least 11 characters, so position 10 exists. The test for 16
    // characters stands before the access to position 13 for the same reason.
    int h, mi, s = 0, ms = 0;
    if ((text[10] != QLatin1Char(' ') && text[10] != QLatin1Char('T')) || !digits(11, 2, h) || n < 16 ||
        text[13] != QLatin1Char(':') || !digits(14, 2, mi))
        return std::nullopt;
    qsizetype at = 16;
    if (at < n) {
        if (text[at] != QLatin1Char(':') || !digits(at + 1, 2, s))
            return std::nullopt;
        // Moves from 16 to 19, just behind the seconds, where the text may end or a fraction may
        // begin.
        at += 3;
        if (at < n) {
            if (text[at] != QLatin1Char('.'))
                return std::nullopt;
            qsizetype k = at + 1;
            // Weight of the next digit in milliseconds: 100, 10, 1, then 0. So .5 gives 500 and
            // .1239 gives 123. Digits after the third are still checked but add nothing, so the
            // value is cut off, not rounded, and cannot exceed 999.
            int scale = 100;
            if (k >= n)
                return std::nullopt;
            for (; k < n; ++k) {
                const QChar c = text[k];
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return std::nullopt;
                ms += (c.unicode() - '0') * scale;
                scale /= 10;
            }
        }
    }
    const QTime time(h, mi, s, ms);
    if (!time.isValid())
        return std::nullopt;
    return basic::wallClock(date, time);
}

// Negative, zero or positive, with base letters deciding before accents: "äb" comes before "ac"
// because b is less than c, while "a" comes before "ä" when nothing else differs.
int compareText(QStringView a, QStringView b)
{
    return fold::compareUtf16(a, b);
}

// The same order for UTF-8. Both lengths are in bytes, and the texts need no terminating zero.
int compareTextUtf8(const char* a, int lengthA, const char* b, int lengthB)
{
    return fold::compareUtf8(a, lengthA, b, lengthB);
}

// Packs the primary weights of the next eight characters into one number, the first in the highest
// byte, so comparing two keys as unsigned numbers compares base letters in order. Equal keys do
// not mean equal texts, since "a" and "ä" share a weight. On true, pos stands behind the
// characters read, ready for the next call.
bool baseLetterKeyUtf8(const char* text, int length, int& pos, uint64_t& key)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text) + pos;
    const auto* end = reinterpret_cast<const unsigned char*>(text) + length;
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) {
        // Shifting before the end test fills a short text with zero bytes, so it sorts before a
        // longer one that starts the same. "Ab" gives 0x6162000000000000.
        k <<= 8;
        if (p == end)
            continue;
        const char32_t weight = fold::primary(fold::nextUtf8(p, end));
        // A weight that does not fit below 0xFF, such as a Greek letter or a malformed byte, puts
        // 0xFF in its place and zeros behind it: "aα" gives 0x61FF000000000000. False tells the
        // caller that the key is cut short there. pos is left unchanged, so it does not point at
        // that character.
        if (weight >= 0xFF) {
            key = ((k | 0xFF) << (8 * (7 - i)));
            return false;
        }
        k |= weight;
    }
    pos = int(p - reinterpret_cast<const unsigned char*>(text));
    key = k;
    return true;
}

bool likeMatch(QStringView text, QStringView pattern)
{
    // The pattern is compiled anew on each call. Code that tests many texts against one pattern
    // can keep the compiled matcher instead.
    return LikeMatcher::compile(pattern).match(text);
}

} // namespace jetsql
