/*
 * Turns a parsed statement tree into SQLite SQL and the list of its parameters in binding order.
 * translate() dispatches on the kind of statement. FROM clauses are collected into a Scope before
 * expressions are written, because the scope decides whether a bare name is a column, an alias or
 * a parameter. expression() returns SQL together with its type and whether it is a column or a
 * truth value, and callers choose conversions and collations by that. Parameters stay marked
 * indexes until finish() numbers them. Parameters, derived tables and measured values pile up in
 * members that no method here clears, so one object serves one translation.
 */
#include "Translator.h"

#include "Lexer.h"
#include "StackRoom.h"

#include <algorithm>

namespace jetsql {

using namespace ast;

namespace {

// Marks a parameter in the SQL until the numbers are known (U+FFFF never stands in a statement:
// text literals write it as char(65535)).
const QChar kMark(0xFFFF);

// Makes the key under which parameters, sources, columns and aliases are stored and looked up
// here. The column maps of SchemaNames are searched with the same key, so both sides must fold
// names alike or known columns are no longer found.
QString foldTranslator(const QString& s)
{
    return s.toCaseFolded();
}

// Functions that map one to one onto a registered or SQLite function.
struct FunctionSpec {
    // In upper case, because emitCall() compares it with the upper-cased name from the statement.
    const char* jet;
    const char* sql;
    // Both bounds are inclusive and are checked by arity() in emitCall(); equal bounds mean a
    // fixed count.
    int minArgs;
    int maxArgs;
    // The number is an index into the types array in emitCall(), so the two must change together.
    int type; // 0 unknown, 1 text, 2 number, 3 date, 4 bool
};

// Searched from top to bottom after the special cases of emitCall(); an entry named IIF, ISNULL,
// NZ, CSTR or FORMAT would not be reached. The arguments go through unchanged and in order, so
// Left(x, 3) becomes jet_left(x, 3). A function whose SQL depends on the types of its arguments
// needs a branch of its own there instead.
const FunctionSpec kFunctions[] = {
    {"MID", "jet_mid", 2, 3, 1},
    {"LEFT", "jet_left", 2, 2, 1},
    {"RIGHT", "jet_right", 2, 2, 1},
    {"LEN", "jet_len", 1, 1, 2},
    {"TRIM", "jet_trim", 1, 1, 1},
    {"LTRIM", "jet_ltrim", 1, 1, 1},
    {"RTRIM", "jet_rtrim", 1, 1, 1},
    {"UCASE", "jet_ucase", 1, 1, 1},
    {"LCASE", "jet_lcase", 1, 1, 1},
    {"INSTR", "jet_instr", 2, 4, 2},
    {"VAL", "jet_val", 1, 1, 2},
    {"CHR", "jet_chr", 1, 1, 1},
    {"ASC", "jet_asc", 1, 1, 2},
    {"SPACE", "jet_space", 1, 1, 1},
    {"STRING", "jet_string", 2, 2, 1},
    {"REPLACE", "jet_replace", 3, 6, 1},
    {"STRCOMP", "jet_strcomp", 2, 3, 2},
    {"INSTRREV", "jet_instrrev", 2, 4, 2},
    {"STRREVERSE", "jet_strreverse", 1, 1, 1},
    {"STR", "jet_str", 1, 1, 1},
    {"HEX", "jet_hex", 1, 1, 1},
    {"OCT", "jet_oct", 1, 1, 1},
    {"CLNG", "jet_clng", 1, 1, 2},
    {"CINT", "jet_cint", 1, 1, 2},
    {"CDBL", "jet_cdbl", 1, 1, 2},
    {"CSNG", "jet_csng", 1, 1, 2},
    {"CCUR", "jet_ccur", 1, 1, 2},
    {"CBYTE", "jet_cbyte", 1, 1, 2},
    {"CBOOL", "jet_cbool", 1, 1, 4},
    {"CDATE", "jet_cdate", 1, 1, 3},
    {"CVDATE", "jet_cdate", 1, 1, 3},
    {"ABS", "jet_abs", 1, 1, 2},
    {"LOG", "jet_log", 1, 1, 2},
    {"EXP", "jet_exp", 1, 1, 2},
    {"SIN", "jet_sin", 1, 1, 2},
    {"COS", "jet_cos", 1, 1, 2},
    {"TAN", "jet_tan", 1, 1, 2},
    {"ATN", "jet_atn", 1, 1, 2},
    {"INT", "jet_int", 1, 1, 2},
    {"FIX", "jet_fix", 1, 1, 2},
    {"ROUND", "jet_round", 1, 2, 2},
    {"SGN", "jet_sgn", 1, 1, 2},
    {"SQR", "jet_sqr", 1, 1, 2},
    {"NOW", "jet_now", 0, 0, 3},
    {"DATE", "jet_date", 0, 0, 3},
    {"TIME", "jet_time", 0, 0, 3},
    {"YEAR", "jet_year", 1, 1, 2},
    {"MONTH", "jet_month", 1, 1, 2},
    {"DAY", "jet_day", 1, 1, 2},
    {"HOUR", "jet_hour", 1, 1, 2},
    {"MINUTE", "jet_minute", 1, 1, 2},
    {"SECOND", "jet_second", 1, 1, 2},
    {"WEEKDAY", "jet_weekday", 1, 2, 2},
    {"DATEADD", "jet_dateadd", 3, 3, 3},
    {"DATEDIFF", "jet_datediff", 3, 5, 2},
    {"DATEPART", "jet_datepart", 2, 4, 2},
    {"DATESERIAL", "jet_dateserial", 3, 3, 3},
    {"DATEVALUE", "jet_datevalue", 1, 1, 3},
    {"TIMESERIAL", "jet_timeserial", 3, 3, 3},
    {"ISNUMERIC", "jet_isnumeric", 1, 1, 4},
    {"ISDATE", "jet_isdate", 1, 1, 4},
};

// STDEV, STDEVP, VAR and VARP are recognised as aggregates although emitAggregate() refuses them:
// they get the message that they are not supported rather than that the function is unknown.
const char* const kAggregates[] = {"COUNT", "SUM",   "AVG",    "MIN", "MAX", "FIRST",
                                   "LAST",  "STDEV", "STDEVP", "VAR", "VARP"};

// binaryOf() tests the same six operators by itself, so a new comparison has to be added in both
// places. Otherwise isPredicate() and the SQL that is written would disagree on whether the result
// is a truth value.
bool isComparison(const QString& op)
{
    return op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
           op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=");
}

// Decides which of two walks takes a binary node: emitLogical() follows a spine of these
// operators, emitBinary() stops its own spine at them. The comparison is exact, so the tree must
// hold operators in upper case. NOT is absent because it is a unary node.
bool isLogicalOperator(const QString& op)
{
    return op == QLatin1String("AND") || op == QLatin1String("OR") || op == QLatin1String("XOR") ||
           op == QLatin1String("EQV") || op == QLatin1String("IMP");
}

// The most terms a chain of one operator is written with in one group, and the most arguments a
// function call gets: SQLite refuses a function of more than 127 arguments, an expression more than
// 1000 levels deep, and its parser takes about 100 open parentheses or 30 nested calls at most.
constexpr qsizetype kChainGroup = 100;
// A chain of '+' longer than this is summed by one function (pairwise it would nest too deeply).
constexpr size_t kShortPlusChain = 32;

// Terms joined by AND or OR, which SQLite reads flat ("a OR b OR c" needs no nesting): up to
// kChainGroup terms in one group, longer chains as groups of groups.
QString flatGroups(QStringList terms, const QString& op)
{
    // Needs at least one term, since the last line takes the front of the list; a single term
    // comes back as it is, without parentheses.
    const QString separator = QLatin1Char(' ') + op + QLatin1Char(' ');
    // Each round leaves one term per started hundred: 250 terms become three groups of 100, 100
    // and 50, and the next round joins these three into one. Ten thousand terms thus nest two
    // levels deep.
    while (terms.size() > 1) {
        QStringList grouped;
        for (qsizetype i = 0; i < terms.size(); i += kChainGroup)
            grouped << QLatin1Char('(') + terms.mid(i, kChainGroup).join(separator) + QLatin1Char(')');
        terms = std::move(grouped);
    }
    return terms.front();
}

// A call with at most kChainGroup arguments per call. Beyond that the arguments are grouped in
// calls of `inner`: the function itself where f(f(a, b), c) is f(a, b, c); jet_pack for a function
// that folds its arguments from left to right (it unpacks them in their order).
QString groupedCall(const QString& function, QStringList args, const QString& inner)
{
    // With exactly 100 arguments nothing is grouped. 250 arguments become three calls of the inner
    // function inside one call of the outer one. 101 arguments leave a last group of one, so the
    // inner function must accept a single argument.
    while (args.size() > kChainGroup) {
        QStringList grouped;
        for (qsizetype i = 0; i < args.size(); i += kChainGroup)
            grouped << inner + QLatin1Char('(') + args.mid(i, kChainGroup).join(QStringLiteral(", ")) +
                           QLatin1Char(')');
        args = std::move(grouped);
    }
    return function + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Serves jet_plus_chain, jet_and and jet_or. 150 operands of AND become jet_and(jet_pack(the first
// 100), jet_pack(the other 50)), so the function still sees them as one list in their order.
QString foldedCall(const QString& function, const QStringList& args)
{
    return groupedCall(function, args, QStringLiteral("jet_pack"));
}

// Expects the name in upper case; callers convert it first.
bool isAggregateName(const QString& upper)
{
    for (const char* a : kAggregates)
        if (upper == QLatin1String(a))
            return true;
    return false;
}

} // namespace

// The statement text is used by fail() alone, to describe a position, so the positions in the tree
// must refer to exactly this text. The measure matters in assigned() alone.
Translator::Translator(const QString& statement, const SchemaNames& names, Measure measure)
    : m_statement(statement), m_names(names), m_measure(measure)
{
}

// Always throws, and callers build on that: code after a call of it assumes the checked condition
// holds, and emitCall() ends with it instead of a return. The position goes out twice, described
// in the message and as a plain number.
void Translator::fail(const QString& what, int pos) const
{
    throw TranslateError((what + QLatin1Char(' ') + describePosition(m_statement, pos)).toStdString(), pos);
}

// Called on entry by the methods that recurse over the tree: emitSelect(), collectSources(),
// emitSource(), firstTableSource(), isPredicate() and expression(). A new recursive walk needs the
// call too. Long operator chains are walked by loops instead, so their length does not use up the
// stack.
void Translator::requireStack(int pos) const
{
    // the walks of the tree recurse as deep as the statement nests: the parser bounded that by
    // the stack it found, but the translation may run deeper frames, and on a smaller stack
    if (!StackRoom::enough())
        fail(QStringLiteral("the statement is nested too deeply (the stack holds no more levels)"), pos);
}

// Quotes even plain names, so that a name with blanks or one that is an SQL keyword still reads as
// a name. A quote inside is doubled: a"b becomes "a""b".
QString Translator::quoteName(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Doubles the apostrophes inside, so that it's becomes 'it''s'.
QString Translator::quoteText(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    // A U+FFFF left in the literal would be read by finish() as the start of a parameter. The
    // literal is split around it instead: 'a' || char(65535) || 'b'. This has to follow the
    // doubling of apostrophes, which would otherwise double the quotes added here.
    if (q.contains(kMark))
        q.replace(kMark, QStringLiteral("' || char(65535) || '"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Type::Null does not come out of here: it belongs to the NULL literal and to expressions derived
// from it, not to columns.
Translator::Type Translator::typeOf(ColumnType t)
{
    switch (t) {
    case ColumnType::Text:
        return Type::Text;
    case ColumnType::Number:
        return Type::Number;
    case ColumnType::Date:
        return Type::Date;
    case ColumnType::Boolean:
        return Type::Bool;
    case ColumnType::Unknown:
        break;
    }
    return Type::Unknown;
}

// A column brings the collation its table declares, and a suffix would override it. The result of
// an expression has none in SQLite and would compare byte by byte, so a textual one gets UNOCASE.
// Callers append a sort direction after this suffix, not before it.
QString Translator::collated(const Out& o) const
{
    if (!o.column && textual(o.type))
        return o.sql + QStringLiteral(" COLLATE UNOCASE");
    return o.sql;
}

// ---- Parameters ------------------------------------------------------------------------------

void Translator::declareParameters(const Statement& st)
{
    // A declared parameter keeps its place in the result even when the statement never uses it,
    // because finish() lists all entries. A caller that binds by declaration order can rely on
    // that.
    for (const auto& [name, pos] : st.declaredParameters) {
        Param p;
        p.name = name;
        p.firstPos = pos;
        // Zero or more marks the entry as declared; parameter() and positionalParameter() store
        // -1. finish() sorts by this distinction.
        p.declaredOrder = int(m_params.size());
        m_paramIndex.insert(foldTranslator(name), int(m_params.size()));
        m_params.push_back(p);
    }
}

// Returns the index of the parameter between two marks; the final number is not known yet. All
// uses of a name, whatever their case, share one index and so one bound value.
QString Translator::parameter(const QString& name, int pos)
{
    const QString key = foldTranslator(name);
    int index;
    auto it = m_paramIndex.find(key);
    if (it == m_paramIndex.end()) {
        index = int(m_params.size());
        m_params.push_back({name, pos, -1});
        m_paramIndex.insert(key, index);
    } else {
        index = *it;
        Param& p = m_params[size_t(index)];
        // Parts are not translated in the order of the text: emitCore() writes FROM before the
        // select list. If a name is met first in an ON at position 80 and then in the select list
        // at 10, its first place must drop to 10. Its spelling is then taken from there as well.
        // Declared parameters are left alone, as their order is fixed.
        if (p.declaredOrder < 0 && pos < p.firstPos) {
            p.firstPos = pos;
            p.name = name;
        }
    }
    return kMark + QString::number(index) + kMark;
}

// Each question mark is a parameter of its own with an empty name. It is not entered in the name
// index, so two of them never share a value; their positions place them among the named ones.
QString Translator::positionalParameter(int pos)
{
    const int index = int(m_params.size());
    m_params.push_back({QString(), pos, -1});
    return kMark + QString::number(index) + kMark;
}

// Replaces the marked indexes by ?N and appends the names in the order of N. It must run last, on
// the complete SQL, since any parameter added later could shift the numbers.
QString Translator::finish(const QString& sql, QStringList& names,
                           std::vector<MeasuredParameter>* measured) const
{
    // Declared parameters first, in declaration order; then the others by first place.
    std::vector<int> order(m_params.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    // Take p declared (index 0), b first used at position 40 (index 1) and a at 12 (index 2). The
    // order becomes 0, 2, 1, so p is ?1, a is ?2 and b is ?3.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const Param& pa = m_params[size_t(a)];
        const Param& pb = m_params[size_t(b)];
        const bool da = pa.declaredOrder >= 0;
        const bool db = pb.declaredOrder >= 0;
        if (da != db)
            return da;
        if (da)
            return pa.declaredOrder < pb.declaredOrder;
        return pa.firstPos < pb.firstPos;
    });
    std::vector<int> number(m_params.size());
    for (size_t k = 0; k < order.size(); ++k) {
        // Inverts the order: from a parameter's index to its number, counted from 1 as SQLite
        // does. In the example above the vector holds 1, 3, 2.
        number[size_t(order[k])] = int(k) + 1;
        names << m_params[size_t(order[k])].name;
    }
    QString out;
    out.reserve(sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql[i] != kMark) {
            out += sql[i];
            continue;
        }
        // Marks come in pairs with the index in decimal between them; the loop then resumes behind
        // the closing one. Because the number is written out, the same parameter may stand several
        // times in the SQL, or out of order, and is still bound once.
        const qsizetype j = sql.indexOf(kMark, i + 1);
        const int index = sql.mid(i + 1, j - i - 1).toInt();
        out += QLatin1Char('?') + QString::number(number[size_t(index)]);
        i = j;
    }
    if (measured) {
        *measured = m_measured;
        // Entries were recorded with the index into m_params and leave with the number to bind.
        for (MeasuredParameter& p : *measured)
            p.index = number[size_t(p.index)];
    }
    return out;
}

// ---- Statements ------------------------------------------------------------------------------

Translation Translator::translate(const Statement& st)
{
    // Has to come before the statement is walked: parameter() must find the declared names, or it
    // would enter them a second time as undeclared ones.
    declareParameters(st);
    Translation t;
    QString sql;
    switch (st.kind) {
    case Statement::Kind::Select:
        sql = translateSelectStatement(st, t.returnsRows);
        break;
    case Statement::Kind::Insert:
        sql = translateInsert(st);
        break;
    case Statement::Kind::Update:
        sql = translateUpdate(st);
        break;
    case Statement::Kind::Delete:
        sql = translateDelete(st);
        break;
    case Statement::Kind::AlterAdd:
    case Statement::Kind::AlterDrop:
        sql = translateAlter(st);
        break;
    }
    // Also fills in the parameter names and the measured parameters, so the SQL of the statement
    // must be complete by now.
    t.sql = finish(sql, t.parameterNames, &t.measured);
    return t;
}

// Translates a condition on its own, as if it stood in the WHERE of a query over that one source.
// A bare name that is no column of it may become a parameter, as in a statement. No value is
// assigned to a column here, so there is nothing to measure.
Translation Translator::translateCondition(const Expr& condition, const QString& source)
{
    Scope scope;
    ast::Source src;
    src.kind = Source::Kind::Table;
    src.name = source;
    collectSources(src, scope, nullptr);
    scope.clause = Clause::Where;
    Translation t;
    t.sql = finish(conditionSql(condition, scope), t.parameterNames);
    return t;
}

QString Translator::translateSelectStatement(const Statement& st, bool& returnsRows)
{
    const Select& sel = *st.select;
    const SelectOut out = emitSelect(sel, nullptr);
    const QString& into = sel.cores.front().into;
    // The check starts at the second core, because the first may have INTO. It speaks of the cores
    // of one compound, for example the second SELECT of a UNION.
    for (size_t i = 1; i < sel.cores.size(); ++i)
        if (!sel.cores[i].into.isEmpty())
            fail(QStringLiteral("INTO is allowed in the first SELECT only"), sel.cores[i].pos);
    if (!into.isEmpty()) {
        returnsRows = false;
        return QStringLiteral("CREATE TABLE ") + quoteName(into) + QStringLiteral(" AS ") + out.sql;
    }
    returnsRows = true;
    return out.sql;
}

// Whether the SQL is one parameter alone (its mark, as parameter() makes it).
bool Translator::isParameter(const QString& sql)
{
    // Three characters are two marks and one digit. The count is needed because an expression
    // joining two parameters also begins and ends with a mark, but holds four of them.
    return sql.size() >= 3 && sql.front() == kMark && sql.back() == kMark && sql.count(kMark) == 2;
}

// Number and text columns take the value without a conversion call. A value of unknown type, such
// as a parameter, does convert for a date or Boolean column, because its content is not known
// until it is bound; a value already of the column's type does not.
bool Translator::converts(Type value, Type column)
{
    return (column == Type::Date || column == Type::Bool) && value != column && value != Type::Null;
}

// Whether a value given to a text column of that size (0: no limit) may be longer than the column
// takes (a text literal that fits does not need the check, nor does Null).
bool Translator::mayNotFit(const Out& value, int size)
{
    // Only text literals carry a length from expression(). For a column of size 10 the literal
    // 'abc' with length 3 passes, while a parameter or a computed text may be too long and gets
    // the check.
    return size > 0 && value.type != Type::Null && !(value.textLength >= 0 && value.textLength <= size);
}

// The tests go in order: conversion to a date or Boolean first, then the length. A value that
// converts is therefore not measured as a text, and one that needs neither is returned unchanged.
QString Translator::assigned(const Out& value, const ColumnOut& column)
{
    // Jet converts a value on assignment to the column's type: a text (or number) given to a
    // DATETIME column becomes a date, to a BOOLEAN column True or False; what does not convert is
    // the type mismatch. A text longer than a text column holds is refused, as the data layer
    // refuses it.
    // Each function gives Null for Null: a parameter that is Null (as most of an import's columns
    // are) goes without the call.
    const auto call = [&](const QString& function, const QString& rest) {
        // The function name comes with its opening parenthesis and the rest with the closing one.
        // The column's name travels along as the second argument.
        const QString sql = function + value.sql + QStringLiteral(", ") + quoteText(column.name) + rest;
        if (!isParameter(value.sql))
            return sql;
        // The parameter is written twice but has one number, so it is bound once. Any other
        // expression would be evaluated twice if it were repeated like this, which is why it takes
        // the plain call above.
        return QStringLiteral("CASE WHEN ") + value.sql + QStringLiteral(" IS NULL THEN NULL ELSE ") + sql +
               QStringLiteral(" END");
    };
    if (converts(value.type, column.type))
        return call(column.type == Type::Date ? QStringLiteral("jet_todate(") : QStringLiteral("jet_tobool("),
                    QStringLiteral(")"));
    if (mayNotFit(value, column.size)) {
        // Instead of a call in the SQL, the parameter and the size of its column are recorded for
        // a check when it is bound. Cutting one character off each end leaves the index: mark, 12,
        // mark gives 12. A parameter given to two sized columns is recorded twice, once with each
        // size.
        if (m_measure == Measure::AtBind && isParameter(value.sql)) {
            // left to the caller (the mark holds the parameter's index)
            m_measured.push_back({value.sql.mid(1, value.sql.size() - 2).toInt(), column.size});
            return value.sql;
        }
        return call(QStringLiteral("jet_totext("), QStringLiteral(", %1)").arg(column.size));
    }
    return value.sql;
}

// Pairs each value with its target column by position, so that assigned() can convert or check it.
// Rows come from a SELECT or from VALUES lists; a table whose columns are unknown gives the values
// no type or size to be checked against.
QString Translator::translateInsert(const Statement& st)
{
    const SchemaNames::Table* table = m_names.table(st.table);
    const bool known = table && table->columnsKnown;
    QString sql = QStringLiteral("INSERT INTO ") + quoteName(table ? table->name : st.table);
    // The target columns in the order the values come: as listed, else all of the table's.
    std::vector<ColumnOut> targets;
    // Takes the spelling, type and size from the schema where the column is found, else keeps the
    // name as written and leaves a wrong one for SQLite to report.
    auto target = [&](const QString& c) {
        ColumnOut t{c};
        if (known) {
            auto it = table->columns.find(foldTranslator(c));
            if (it != table->columns.end())
                t = ColumnOut{it->name, typeOf(it->type), it->size};
        }
        return t;
    };
    if (!st.columns.empty()) {
        QStringList cols;
        for (const QString& c : st.columns) {
            targets.push_back(target(c));
            cols << quoteName(targets.back().name);
        }
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    } else if (known) {
        // The SQL then has no column list and SQLite fills the columns in the table's own order,
        // so columnOrder must have that order for the conversions to meet the right values.
        for (const QString& c : table->columnOrder)
            targets.push_back(target(c));
    }
    // A row may have more values than there are known targets; the surplus gets an empty column
    // description and so no check of its own.
    auto targetAt = [&](size_t i) { return i < targets.size() ? targets[i] : ColumnOut{}; };

    if (st.select) {
        // The SELECT is translated before the decision below, because the types of its result
        // columns are needed for it.
        const SelectOut rows = emitSelect(*st.select, nullptr);
        auto rowType = [&](size_t i) {
            // Without full knowledge of the result columns, as with a '*' over an unknown table,
            // the type counts as unknown, which makes date and Boolean targets convert.
            return rows.columnsKnown && i < rows.columns.size() ? rows.columns[i].type : Type::Unknown;
        };
        // If not a single target needs a call, the rows go straight in as INSERT ... SELECT and
        // the detour below is saved.
        bool convert = false;
        for (size_t i = 0; i < targets.size(); ++i) {
            Out v;
            v.type = rowType(i);
            convert = convert || converts(v.type, targets[i].type) || mayNotFit(v, targets[i].size);
        }
        if (!convert)
            return sql + QLatin1Char(' ') + rows.sql;
        // The rows pass through a common table expression whose columns are numbered, so that the
        // values can be converted whatever the select list names them.
        QStringList names;
        QStringList values;
        for (size_t i = 0; i < targets.size(); ++i) {
            Out v;
            // The numbered name stands for the value in assigned(), so the conversion wraps the
            // name and the SELECT itself stays untouched.
            v.sql = QStringLiteral("\"__c%1\"").arg(i + 1);
            v.type = rowType(i);
            names << v.sql;
            values << assigned(v, targets[i]);
        }
        // For one DATETIME column D of table T this gives WITH "__rows"("__c1") AS (SELECT ...)
        // INSERT INTO "T" ("D") SELECT jet_todate("__c1", 'D') FROM "__rows". SQLite demands as
        // many names as the SELECT has columns, so a differing count fails when the statement is
        // prepared.
        return QStringLiteral("WITH \"__rows\"(") + names.join(QStringLiteral(", ")) +
               QStringLiteral(") AS (") + rows.sql + QStringLiteral(") ") + sql + QStringLiteral(" SELECT ") +
               values.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"__rows\"");
    }
    QStringList rows;
    // A VALUES row has no sources. A bare name in it therefore becomes a parameter, unless it is
    // the name of a table.
    Scope empty;
    empty.clause = Clause::Other;
    for (const auto& row : st.values) {
        QStringList vals;
        for (size_t i = 0; i < row.size(); ++i)
            vals << assigned(asValue(expression(*row[i], empty, Ctx::Value)), targetAt(i));
        rows << QLatin1Char('(') + vals.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return sql + QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
}

// Goes down the left side of each join first, so it finds the table written first, and passes over
// derived tables. The scope must already be filled. The result points into scope.sources and is
// valid until that vector grows.
const Translator::SourceInfo* Translator::firstTableSource(const Source& src, const Scope& scope) const
{
    requireStack(src.pos);
    if (src.kind == Source::Kind::Table) {
        const QString key = foldTranslator(src.alias.isEmpty() ? src.name : src.alias);
        for (const SourceInfo& s : scope.sources)
            if (s.key == key)
                return &s;
        return nullptr;
    }
    if (src.kind == Source::Kind::Join) {
        if (const SourceInfo* s = firstTableSource(*src.left, scope))
            return s;
        return firstTableSource(*src.right, scope);
    }
    return nullptr;
}

// First finds the one table to change, then writes either a plain UPDATE or, for joins and lists
// of sources, an UPDATE fed by a derived table. All sources are collected before the target is
// taken, as the target is a pointer into the scope's vector.
QString Translator::translateUpdate(const Statement& st)
{
    Scope scope;
    for (const auto& s : st.sources)
        collectSources(*s, scope, nullptr);
    const bool single = st.sources.size() == 1 && st.sources.front()->kind == Source::Kind::Table;

    // The target table: the one the SET columns name.
    const SourceInfo* target = nullptr;
    // All qualified SET columns must lead to the same source. Unqualified ones are skipped here
    // and later count as columns of the target found.
    for (const Assignment& a : st.assignments) {
        if (a.target->qualifier.isEmpty())
            continue;
        const SourceInfo* s = findSource(scope, a.target->qualifier);
        if (!s || !s->isTable)
            fail(QStringLiteral("'%1' is no table of the statement").arg(a.target->qualifier), a.target->pos);
        if (target && target != s)
            fail(QStringLiteral("an UPDATE can change the columns of one table only"), a.target->pos);
        target = s;
    }
    if (!target) {
        // Unqualified columns: the first table that has the first column, else the first table.
        const QString first = foldTranslator(st.assignments.front().target->text);
        // In UPDATE A INNER JOIN B ... SET x = 1 the target is B when B is known to have x and A
        // is known not to. A table with unknown columns does not count as having it, so it is
        // chosen at most by the fallback to the first table.
        for (const SourceInfo& s : scope.sources) {
            ColumnOut c;
            if (s.isTable && lookupColumn(s, first, c) == Lookup::Found) {
                target = &s;
                break;
            }
        }
        if (!target)
            target = firstTableSource(*st.sources.front(), scope);
        if (!target)
            fail(QStringLiteral("UPDATE needs a table"), st.sources.front()->pos);
    }

    // The schema's spelling and type when the column is known; otherwise the name as written with
    // type Unknown, for which assigned() makes no conversion.
    auto targetColumn = [&](const Expr& t) {
        ColumnOut c;
        if (lookupColumn(*target, foldTranslator(t.text), c) == Lookup::Found)
            return c;
        return ColumnOut{t.text, Type::Unknown};
    };
    // Reads the target and the scope when called, so both must be settled before. In the joined
    // form the new value may use columns of any source.
    auto assignedValue = [&](const Assignment& a) {
        const ColumnOut c = targetColumn(*a.target);
        return assigned(asValue(expression(*a.value, scope, Ctx::Value)), c);
    };

    scope.clause = Clause::Select;
    if (single) {
        const Source& s = *st.sources.front();
        // The alias is kept, because qualified names in the values and in WHERE are written with
        // it.
        QString sql = QStringLiteral("UPDATE ") + quoteName(target->tableName);
        if (!s.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteName(s.alias);
        QStringList sets;
        // SQLite takes bare column names on the left side of SET, so the qualifier from the
        // statement is dropped here; the search above has already made use of it.
        for (const Assignment& a : st.assignments)
            sets << quoteName(targetColumn(*a.target).name) + QStringLiteral(" = ") + assignedValue(a);
        sql += QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (st.where) {
            scope.clause = Clause::Where;
            sql += QStringLiteral(" WHERE ") + conditionSql(*st.where, scope);
        }
        return sql;
    }

    // Over joins: compute the new values per row of the target in a derived table, then update
    // the target's rows by their rowid.
    QStringList inner;
    // The rowid is read through the alias, if there is one, since inside the derived table the
    // source goes by that name.
    inner << quoteName(target->qualifier) + QStringLiteral(".rowid AS \"__rowid\"");
    QStringList sets;
    int k = 0;
    for (const Assignment& a : st.assignments) {
        // The values are numbered __v1, __v2 and so on, which keeps them apart whatever the
        // columns are called.
        const QString v = QStringLiteral("__v%1").arg(++k);
        inner << assignedValue(a) + QStringLiteral(" AS ") + quoteName(v);
        sets << quoteName(targetColumn(*a.target).name) + QStringLiteral(" = \"__j\".") + quoteName(v);
    }
    // FROM is written after the values although it precedes WHERE in the SQL. That does no harm to
    // the parameters, which finish() orders by their place in the statement.
    QString from = emitFrom(st.sources, scope);
    QString innerSql =
        QStringLiteral("SELECT ") + inner.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from;
    if (st.where) {
        scope.clause = Clause::Where;
        innerSql += QStringLiteral(" WHERE ") + conditionSql(*st.where, scope);
    }
    // The result has the form UPDATE "T" SET "x" = "__j"."__v1" FROM (SELECT ...) AS "__j" WHERE
    // "T".rowid = "__j"."__rowid". The outer part uses the table's real name, as its alias exists
    // inside the derived table alone.
    return QStringLiteral("UPDATE ") + quoteName(target->tableName) + QStringLiteral(" SET ") +
           sets.join(QStringLiteral(", ")) + QStringLiteral(" FROM (") + innerSql +
           QStringLiteral(") AS \"__j\" WHERE ") + quoteName(target->tableName) +
           QStringLiteral(".rowid = \"__j\".\"__rowid\"");
}

// A single table gives a plain DELETE; joins collect the rowids of the target's rows in a
// subquery. Over several sources the target must be named, since nothing else tells which table
// loses its rows.
QString Translator::translateDelete(const Statement& st)
{
    Scope scope;
    for (const auto& s : st.sources)
        collectSources(*s, scope, nullptr);
    const bool single = st.sources.size() == 1 && st.sources.front()->kind == Source::Kind::Table;
    const SourceInfo* target = nullptr;
    if (!st.deleteTarget.isEmpty()) {
        target = findSource(scope, st.deleteTarget);
        if (!target || !target->isTable)
            fail(QStringLiteral("'%1' is no table of the statement").arg(st.deleteTarget),
                 st.deleteTargetPos);
    } else if (single) {
        // A single source of kind Table has put exactly one entry into the scope, so the front is
        // that table.
        target = &scope.sources.front();
    } else {
        fail(QStringLiteral(
                 "DELETE over several tables must name the table to delete from (DELETE t.* FROM ...)"),
             st.sources.front()->pos);
    }
    scope.clause = Clause::Where;
    if (single) {
        const Source& s = *st.sources.front();
        QString sql = QStringLiteral("DELETE FROM ") + quoteName(target->tableName);
        if (!s.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteName(s.alias);
        if (st.where)
            sql += QStringLiteral(" WHERE ") + conditionSql(*st.where, scope);
        return sql;
    }
    QString from = emitFrom(st.sources, scope);
    // A row met several times by the join only repeats its rowid in the list. Where an outer join
    // found no row of the target, the rowid is Null and matches nothing.
    QString inner =
        QStringLiteral("SELECT ") + quoteName(target->qualifier) + QStringLiteral(".rowid FROM ") + from;
    if (st.where) {
        scope.clause = Clause::Where;
        inner += QStringLiteral(" WHERE ") + conditionSql(*st.where, scope);
    }
    return QStringLiteral("DELETE FROM ") + quoteName(target->tableName) +
           QStringLiteral(" WHERE rowid IN (") + inner + QLatin1Char(')');
}

QString Translator::translateAlter(const Statement& st)
{
    const SchemaNames::Table* table = m_names.table(st.table);
    const QString tableName = quoteName(table ? table->name : st.table);
    if (st.kind == Statement::Kind::AlterDrop) {
        QString col = st.column.name;
        if (table && table->columnsKnown) {
            // An unknown column keeps the name as written and is left for SQLite to report.
            auto it = table->columns.find(foldTranslator(col));
            if (it != table->columns.end())
                col = it->name;
        }
        return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" DROP COLUMN ") + quoteName(col);
    }
    QString type;
    // declaredTypeOf() knows the type but not the statement. Its error is caught and raised again
    // through fail(), which adds the place of the column.
    try {
        type = declaredTypeOf(st.column.type, st.column.size);
    } catch (const TranslateError& e) {
        fail(QString::fromStdString(e.what()), st.column.pos);
    }
    // The counter is recognised by the PRIMARY KEY in its declared type; SQLite cannot add such a
    // column to a table that already exists.
    if (type.contains(QLatin1String("PRIMARY KEY")))
        fail(QStringLiteral("a COUNTER column cannot be added to an existing table"), st.column.pos);
    // SQLite gives existing rows the default of an added column. With 0 they read as False instead
    // of Null, and NOT NULL becomes possible at all, as it requires a default that is not Null.
    if (type == QLatin1String("BOOLEAN"))
        type += st.column.notNull ? QStringLiteral(" NOT NULL DEFAULT 0") : QStringLiteral(" DEFAULT 0");
    else if (st.column.notNull)
        type += QStringLiteral(" NOT NULL");
    return QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD COLUMN ") +
           quoteName(st.column.name) + QLatin1Char(' ') + type;
}

// ---- SELECT ----------------------------------------------------------------------------------

Translator::SelectOut Translator::emitSelect(const Select& sel, Scope* parent)
{
    // Writes the cores one after the other, joins them by their set operators and adds ORDER BY
    // and LIMIT at the end, in the order SQLite requires. The parent is the scope of the query
    // around this one, or nullptr; names not found inside are looked up there.
    requireStack(sel.cores.empty() ? 0 : sel.cores.front().pos);
    SelectOut out;
    std::vector<CoreOut> cores;
    for (const SelectCore& c : sel.cores)
        cores.push_back(emitCore(c, parent));
    const bool compound = cores.size() > 1;
    QStringList parts;
    for (size_t i = 0; i < cores.size(); ++i) {
        QString sql = cores[i].sql;
        // SQLite accepts LIMIT only at the end of a whole compound. A TOP that belongs to one
        // member is therefore shut into a subquery: SELECT * FROM (SELECT ... LIMIT 5) UNION
        // SELECT ....
        if (compound && !sel.cores[i].top.isEmpty())
            sql = QStringLiteral("SELECT * FROM (") + sql + QStringLiteral(" LIMIT ") + sel.cores[i].top +
                  QLatin1Char(')');
        if (i > 0)
            parts << sel.operators[i - 1];
        parts << sql;
    }
    out.sql = parts.join(QLatin1Char(' '));
    // As in SQL itself, the first member of a compound names the result's columns.
    out.columns = cores.front().columns;
    out.columnsKnown = cores.front().columnsKnown;

    if (!sel.orderBy.empty()) {
        // ORDER BY is resolved in the scope of the first core, with its aliases. The scopes live
        // in the cores vector, so the vector must outlast this block.
        Scope& scope = *cores.front().scope;
        scope.clause = Clause::OrderBy;
        QStringList terms;
        for (const OrderItem& item : sel.orderBy) {
            QString term;
            // A bare number is a position in the select list and must remain a literal. Wrapped in
            // an expression, ORDER BY 2 would sort by the constant 2.
            if (item.expr->kind == ExprKind::Number) {
                term = item.expr->text;
            } else {
                const Out o = asValue(expression(*item.expr, scope, Ctx::Value));
                term = collated(o);
            }
            if (!item.direction.isEmpty())
                term += QLatin1Char(' ') + item.direction;
            terms << term;
        }
        out.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    // For a simple query LIMIT goes behind ORDER BY, so that the rows are cut off after sorting.
    if (!compound && !sel.cores.front().top.isEmpty())
        out.sql += QStringLiteral(" LIMIT ") + sel.cores.front().top;
    return out;
}

Translator::CoreOut Translator::emitCore(const SelectCore& core, Scope* parent)
{
    CoreOut out;
    // Kept on the heap, since it must outlive this call and keep its address while the result is
    // moved into the caller's vector; emitSelect() still needs it for ORDER BY.
    out.scope = std::make_unique<Scope>();
    Scope& scope = *out.scope;
    scope.parent = parent;
    for (const auto& s : core.from)
        collectSources(*s, scope, parent);

    // Right joins are written as left joins with their sides swapped, unless the select list has a
    // '*' whose columns are not known one by one: SQLite would give them in the swapped order.
    bool rightJoins = false;
    for (const auto& s : core.from)
        rightJoins = rightJoins || hasRightJoin(*s);
    // Starts true if there is a right join at all and can only be lost in the loop: a bare '*'
    // with one source of unknown columns keeps RIGHT JOIN as it was written. A qualified t.* does
    // not matter, as its columns come from one table.
    bool swap = rightJoins;
    for (const SelectItem& si : core.items) {
        if (!swap || si.expr->kind != ExprKind::Star || !si.expr->qualifier.isEmpty())
            continue;
        for (const SourceInfo& s : scope.sources)
            swap = swap && s.columnsKnown;
    }
    QString from;
    if (!core.from.empty()) {
        // A subquery inside an ON condition runs emitCore() in the middle of the outer emitFrom()
        // and sets this flag for its own joins. Without restoring it the rest of the outer join
        // tree would be written by the wrong setting.
        const bool saved = m_swapRightJoins;
        m_swapRightJoins = swap;
        from = emitFrom(core.from, scope);
        m_swapRightJoins = saved;
    }

    // SQLite names a column that comes out of a parenthesised join after the join's own columns,
    // where one name stands twice: "ID:1", "Bemerkung:1". Plain columns then get their names as
    // aliases. A '*' over swapped right joins is written column by column, in the Jet order.
    bool renames = swap;
    for (const auto& s : core.from)
        renames = renames || hasParenthesizedJoin(*s);

    // The select list.
    scope.clause = Clause::Select;
    struct Item {
        QString sql;
        QString alias;      // explicit alias
        QString columnName; // plain column without alias
        QString qualifier;
        bool column = false;
        bool star = false;
        Type type = Type::Unknown;
    };
    std::vector<Item> items;
    // Unnamed expressions are called Expr1000, Expr1001 and so on, as in Jet. The count starts
    // anew in each core, and plain columns, stars and items with an alias take no number.
    int exprNumber = 1000;
    for (const SelectItem& si : core.items) {
        Item it;
        const Expr& e = *si.expr;
        if (e.kind == ExprKind::Star) {
            std::vector<const SourceInfo*> starred;
            bool known = true;
            if (e.qualifier.isEmpty()) {
                for (const SourceInfo& s : scope.sources)
                    starred.push_back(&s);
            } else if (const SourceInfo* s = findSource(scope, e.qualifier)) {
                starred.push_back(s);
            } else {
                // The star is then written with the qualifier as it stands, and SQLite reports the
                // missing table.
                known = false;
            }
            for (const SourceInfo* s : starred)
                known = known && s->columnsKnown;
            // Needs the columns of all starred sources. If one is unknown, the star stays a star
            // even though renaming was wanted.
            if (renames && known) {
                // The columns one by one, so that each gets its Jet name.
                for (const SourceInfo* s : starred) {
                    for (const QString& key : s->order) {
                        const ColumnOut& c = s->columns[key];
                        Item column;
                        column.sql = quoteName(s->qualifier) + QLatin1Char('.') + quoteName(c.name);
                        column.column = true;
                        column.columnName = c.name;
                        column.qualifier = s->qualifier;
                        column.type = c.type;
                        items.push_back(column);
                    }
                }
                continue;
            }
            it.star = true;
            it.sql = e.qualifier.isEmpty()
                         ? QStringLiteral("*")
                         : quoteName(starred.empty() ? e.qualifier : starred.front()->qualifier) +
                               QStringLiteral(".*");
            // Tells users of the result, such as translateInsert(), that they cannot go by the
            // column list.
            if (!known)
                out.columnsKnown = false;
            for (const SourceInfo* s : starred)
                for (const QString& key : s->order)
                    out.columns.push_back(s->columns[key]);
            items.push_back(it);
            continue;
        }
        Out o = asValue(expression(e, scope, Ctx::Value));
        it.type = o.type;
        it.column = o.column;
        it.alias = si.alias;
        if (o.column) {
            it.sql = o.sql;
            it.columnName = o.columnName;
            it.qualifier = o.qualifier;
        } else {
            // The collation becomes part of the result column, so DISTINCT and an ORDER BY on the
            // alias compare by UNOCASE too. A column needs no suffix, as it has its own.
            it.sql = collated(o);
            if (it.alias.isEmpty())
                it.alias = QStringLiteral("Expr%1").arg(exprNumber++);
        }
        // Entered after the item's own expression is translated, so an alias serves later items
        // but not its own. The stored SQL is the expression without the COLLATE suffix, since it
        // may end up in the middle of a larger one.
        if (!it.alias.isEmpty())
            scope.earlierAliases.insert(foldTranslator(it.alias), {o.sql, o.type, o.column, it.alias});
        items.push_back(it);
    }
    // Jet names two plain columns of the same name after their tables ("T.ID", "U.ID").
    QHash<QString, int> nameCount;
    // Items with an alias do not count: their names are settled and can stand beside a plain
    // column.
    for (const Item& it : items)
        if (it.column && it.alias.isEmpty() && !it.columnName.isEmpty())
            ++nameCount[foldTranslator(it.columnName)];
    QStringList itemSql;
    for (Item& it : items) {
        if (it.star) {
            itemSql << it.sql;
            continue;
        }
        QString name = it.alias;
        // Needs the qualifier that stood in the statement or came from the expanded star. An
        // unqualified column has none and keeps its bare name even if that name occurs twice.
        if (name.isEmpty() && it.column && !it.qualifier.isEmpty() &&
            nameCount.value(foldTranslator(it.columnName)) > 1)
            name = it.qualifier + QLatin1Char('.') + it.columnName;
        QString sql = it.sql;
        if (!name.isEmpty())
            sql += QStringLiteral(" AS ") + quoteName(name);
        else if (renames && it.column && !it.columnName.isEmpty())
            sql += QStringLiteral(" AS ") + quoteName(it.columnName); // else SQLite might say "ID:1"
        itemSql << sql;
        const QString resultName = name.isEmpty() ? it.columnName : name;
        out.columns.push_back({resultName, it.type});
        // These are the names ORDER BY may use. A renamed item is addressed by its quoted result
        // name; a column that kept its name is addressed by its own SQL.
        if (!name.isEmpty())
            scope.aliases.insert(foldTranslator(name), {quoteName(name), it.type, true, name});
        else if (it.column && !resultName.isEmpty())
            scope.aliases.insert(foldTranslator(resultName), {it.sql, it.type, true, resultName});
    }

    QString sql = QStringLiteral("SELECT ");
    bool distinct = core.quantifier == Quantifier::Distinct;
    if (core.quantifier == Quantifier::DistinctRow) {
        // DISTINCTROW keeps whole rows of the tables apart; where it cannot change the result
        // (one table, a grouped or aggregate query) it is dropped, else it is read as DISTINCT.
        bool aggregate = !core.groupBy.empty();
        for (const SelectItem& si : core.items)
            aggregate = aggregate || containsAggregate(*si.expr);
        const bool oneTable = core.from.size() == 1 && core.from.front()->kind == Source::Kind::Table;
        distinct = !aggregate && !oneTable;
    }
    if (distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += itemSql.join(QStringLiteral(", "));
    if (!from.isEmpty())
        sql += QStringLiteral(" FROM ") + from;
    // Each clause sets scope.clause before its expressions are translated, because emitName()
    // looks up aliases depending on it.
    if (core.where) {
        scope.clause = Clause::Where;
        sql += QStringLiteral(" WHERE ") + conditionSql(*core.where, scope);
    }
    if (!core.groupBy.empty()) {
        scope.clause = Clause::GroupBy;
        QStringList terms;
        // Text expressions are grouped by UNOCASE through the suffix; columns group by their own
        // collation.
        for (const auto& g : core.groupBy)
            terms << collated(asValue(expression(*g, scope, Ctx::Value)));
        sql += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
    }
    if (core.having) {
        scope.clause = Clause::Having;
        sql += QStringLiteral(" HAVING ") + conditionSql(*core.having, scope);
    }
    out.sql = sql;
    return out;
}

// Fills the scope with the sources from left to right as written. The expansion of '*' in
// emitCore() relies on this order to give the columns as Jet does, even when right joins are
// swapped in the SQL. Joins add nothing themselves, just their two sides.
void Translator::collectSources(const Source& src, Scope& scope, Scope* parentForDerived)
{
    requireStack(src.pos);
    switch (src.kind) {
    case Source::Kind::Table: {
        SourceInfo info;
        info.isTable = true;
        // A table the schema does not know stays in the scope under the name as written and with
        // its columns unknown, which later lets names pass as columns that might belong to it.
        info.table = m_names.table(src.name);
        info.tableName = info.table ? info.table->name : src.name;
        info.qualifier = src.alias.isEmpty() ? info.tableName : src.alias;
        info.key = foldTranslator(info.qualifier);
        if (info.table && info.table->columnsKnown) {
            info.columnsKnown = true;
            for (const QString& name : info.table->columnOrder) {
                const SchemaNames::Column& c = info.table->columns[foldTranslator(name)];
                info.columns.insert(foldTranslator(name), {c.name, typeOf(c.type), c.size});
                info.order << foldTranslator(name);
            }
        }
        for (const SourceInfo& s : scope.sources)
            if (s.key == info.key)
                fail(QStringLiteral("the table or alias '%1' stands twice in FROM").arg(info.qualifier),
                     src.pos);
        scope.sources.push_back(std::move(info));
        break;
    }
    case Source::Kind::Subquery: {
        // The derived table is translated with the scope around the whole query as its parent and
        // not with the one being filled, so it cannot see the sources beside it in FROM.
        SelectOut derived = emitSelect(*src.select, parentForDerived);
        SourceInfo info;
        // a derived table without alias is named in the SQL by a name of the translation's own
        // (its columns are named alone)
        info.qualifier =
            src.alias.isEmpty() ? QStringLiteral("__derived%1").arg(m_derivedNames.size() + 1) : src.alias;
        // Without an alias the key is empty, so no qualifier in the statement leads to this
        // source; its columns are still found by their bare names.
        info.key = foldTranslator(src.alias);
        if (src.alias.isEmpty())
            m_derivedNames.insert(&src, info.qualifier);
        info.columnsKnown = derived.columnsKnown;
        for (const ColumnOut& c : derived.columns) {
            // Of several columns with the same name the first is kept, and nameless ones are left
            // out, as neither could be addressed by name.
            if (c.name.isEmpty() || info.columns.contains(foldTranslator(c.name)))
                continue;
            info.columns.insert(foldTranslator(c.name), c);
            info.order << foldTranslator(c.name);
        }
        // Stored under the address of the tree node, where emitSource() fetches it, so the tree
        // must stay in place between the two. The move comes last because the loop above still
        // reads the columns.
        m_derived.insert(&src, std::move(derived));
        scope.sources.push_back(std::move(info));
        break;
    }
    case Source::Kind::Join:
        collectSources(*src.left, scope, parentForDerived);
        collectSources(*src.right, scope, parentForDerived);
        break;
    }
}

// Writes one source as SQL. collectSources() must have run on the same node before, since the SQL
// of a derived table and its generated name come from there.
QString Translator::emitSource(const Source& src, Scope& scope)
{
    requireStack(src.pos);
    QString sql;
    switch (src.kind) {
    case Source::Kind::Table: {
        const SchemaNames::Table* t = m_names.table(src.name);
        sql = quoteName(t ? t->name : src.name);
        if (!src.alias.isEmpty())
            sql += QStringLiteral(" AS ") + quoteName(src.alias);
        break;
    }
    case Source::Kind::Subquery:
        sql = QLatin1Char('(') + m_derived.value(&src).sql + QStringLiteral(") AS ") +
              quoteName(src.alias.isEmpty() ? m_derivedNames.value(&src) : src.alias);
        break;
    case Source::Kind::Join: {
        if (m_swapRightJoins && src.joinType == QLatin1String("RIGHT")) {
            // A RIGHT JOIN B is written as B LEFT JOIN A: the rows are the same, and SQLite plans a
            // left join by index lookups, where it materialises a right join and scans it (three
            // times slower on the full-name queries). The old left side becomes the right operand,
            // so a join chain there is put in parentheses.
            QString right = emitSource(*src.left, scope);
            // A INNER JOIN B RIGHT JOIN C becomes C LEFT JOIN (A INNER JOIN B). A join already
            // marked as parenthesised has got its parentheses from the recursive call, so they are
            // not added twice.
            if (src.left->kind == Source::Kind::Join && !src.left->parenthesized)
                right = QLatin1Char('(') + right + QLatin1Char(')');
            sql = emitSource(*src.right, scope) + QStringLiteral(" LEFT JOIN ") + right;
        } else {
            sql = emitSource(*src.left, scope) + QLatin1Char(' ') + src.joinType + QStringLiteral(" JOIN ") +
                  emitSource(*src.right, scope);
        }
        if (src.on) {
            // The ON condition is translated while the caller's clause is still in force, so that
            // clause is put back afterwards.
            const Clause saved = scope.clause;
            scope.clause = Clause::On;
            sql += QStringLiteral(" ON ") + conditionSql(*src.on, scope);
            scope.clause = saved;
        }
        break;
    }
    }
    // Parentheses are kept around joins, where they decide the grouping; around a single table
    // they would say nothing and are dropped.
    if (src.parenthesized && src.kind == Source::Kind::Join)
        sql = QLatin1Char('(') + sql + QLatin1Char(')');
    return sql;
}

QString Translator::emitFrom(const std::vector<SourcePtr>& from, Scope& scope)
{
    QStringList parts;
    for (const auto& s : from)
        parts << emitSource(*s, scope);
    return parts.join(QStringLiteral(", "));
}

namespace {

// Whether a join of the tree of joins below src (src itself among them) is one that pred takes; a
// walk with a list of its own, as deep as the joins nest without growing the stack.
template <class Pred> bool anyJoin(const Source& src, Pred pred)
{
    std::vector<const Source*> pending{&src};
    while (!pending.empty()) {
        const Source* s = pending.back();
        pending.pop_back();
        // Tables and derived tables end the walk. Joins inside a derived table do not count,
        // because that query is written by its own emitCore() with its own settings.
        if (s->kind != Source::Kind::Join)
            continue;
        if (pred(*s))
            return true;
        pending.push_back(s->right.get());
        pending.push_back(s->left.get());
    }
    return false;
}

} // namespace

bool Translator::hasRightJoin(const Source& src)
{
    return anyJoin(src, [](const Source& j) { return j.joinType == QLatin1String("RIGHT"); });
}

bool Translator::hasParenthesizedJoin(const Source& src)
{
    return anyJoin(src, [](const Source& j) { return j.parenthesized; });
}

// Searches from the inside out, so an alias of a subquery hides the same name of the outer query.
// The pointer leads into the vector of the scope that holds the source; nullptr means that no
// scope has it.
const Translator::SourceInfo* Translator::findSource(const Scope& scope, const QString& qualifier) const
{
    const QString key = foldTranslator(qualifier);
    for (const Scope* s = &scope; s; s = s->parent)
        for (const SourceInfo& src : s->sources)
            if (src.key == key)
                return &src;
    return nullptr;
}

// Unknown and NotFound are kept apart on purpose: with unknown columns a name may still be a
// column, while NotFound rules the source out. The output is written for Found alone.
Translator::Lookup Translator::lookupColumn(const SourceInfo& src, const QString& key, ColumnOut& out) const
{
    if (!src.columnsKnown)
        return Lookup::Unknown;
    auto it = src.columns.find(key);
    if (it == src.columns.end())
        return Lookup::NotFound;
    out = *it;
    return Lookup::Found;
}

// ---- Expressions -----------------------------------------------------------------------------

bool Translator::isPredicate(const Expr& e) const
{
    // Tells whether the SQL for the expression will be a truth value of SQLite (1 or 0) rather
    // than a value in Jet's sense. It must agree with the predicate flag that expression() sets. A
    // chain counts as soon as one operand does: (a = 1) AND b is one, a AND b is not.
    requireStack(e.pos);
    // Down the left spine of a chain (a AND b AND c ...) without recursion; the right operands
    // are as deep as the statement's nesting, which the parser bounds.
    const Expr* cur = &e;
    for (;;) {
        switch (cur->kind) {
        case ExprKind::Between:
        case ExprKind::In:
        case ExprKind::IsNull:
        case ExprKind::Like:
        case ExprKind::Exists:
            return true;
        case ExprKind::Binary:
            if (isComparison(cur->text))
                return true;
            if (!isLogicalOperator(cur->text))
                return false;
            if (isPredicate(*cur->args[1]))
                return true;
            cur = cur->args[0].get();
            continue;
        case ExprKind::Unary:
            // A sign makes a number of whatever follows, so the search ends there.
            if (cur->text != QLatin1String("NOT"))
                return false;
            cur = cur->args[0].get();
            continue;
        case ExprKind::Call:
            // IsNull is the one function written as a condition by emitCall().
            return cur->text.compare(QLatin1String("IsNull"), Qt::CaseInsensitive) == 0;
        default:
            return false;
        }
    }
}

// Goes through the arguments but not into subqueries, whose aggregates belong to their own query.
// The list of pending nodes replaces recursion, and arguments that are null pointers are passed
// over.
bool Translator::containsAggregate(const Expr& e) const
{
    std::vector<const Expr*> pending{&e};
    while (!pending.empty()) {
        const Expr* x = pending.back();
        pending.pop_back();
        if (x->kind == ExprKind::Call && isAggregateName(x->text.toUpper()))
            return true;
        for (const auto& a : x->args)
            if (a)
                pending.push_back(a.get());
    }
    return false;
}

// Turns a condition into a value by negating it: SQLite's 1 for true becomes -1, 0 stays 0 and
// Null stays Null, so (a = b) is written (-(a = b)). Other results pass unchanged, so applying it
// twice has no further effect.
Translator::Out Translator::asValue(Out o) const
{
    if (o.predicate) {
        // Jet's truth values are -1 and 0.
        o.sql = QStringLiteral("(-") + o.sql + QLatin1Char(')');
        o.predicate = false;
        o.type = Type::Bool;
        o.column = false;
    }
    return o;
}

// For places that use the result as a value: operands, arguments and list members.
QString Translator::valueSql(const Expr& e, Scope& scope)
{
    return asValue(expression(e, scope, Ctx::Value)).sql;
}

// For places that test the result. The condition is left without the minus sign, and a plain
// number works as well, since SQLite takes any number other than 0 as true.
QString Translator::conditionSql(const Expr& e, Scope& scope)
{
    return expression(e, scope, Ctx::Condition).sql;
}

// The centre of the translation, which the other emit methods call back for their operands. The
// context matters for NOT and the logical operators, which are bitwise on plain values and logical
// in a condition. The result may be a bare condition, so who needs a value must pass it through
// asValue().
Translator::Out Translator::expression(const Expr& e, Scope& scope, Ctx ctx)
{
    requireStack(e.pos);
    Out o;
    switch (e.kind) {
    case ExprKind::Number:
        o.sql = e.text;
        o.type = Type::Number;
        return o;
    case ExprKind::String:
        o.sql = quoteText(e.text);
        o.type = Type::Text;
        // Lets mayNotFit() drop the check for a literal that is short enough.
        o.textLength = e.text.size();
        return o;
    case ExprKind::Date:
        // In the SQL a date is a text literal like any other. Its type is the one sign that it is
        // a date, and the handling of '+', '-', '&', CStr and Format depends on it.
        o.sql = quoteText(e.text);
        o.type = Type::Date;
        return o;
    case ExprKind::Null:
        o.sql = QStringLiteral("NULL");
        o.type = Type::Null;
        return o;
    case ExprKind::Bool:
        o.sql = e.text;
        o.type = Type::Bool;
        return o;
    case ExprKind::Name:
        return emitName(e, scope);
    case ExprKind::Star:
        fail(QStringLiteral("'*' is allowed only in the select list and in Count(*)"), e.pos);
    case ExprKind::Question:
        o.sql = positionalParameter(e.pos);
        return o;
    case ExprKind::AtName:
        o.sql = parameter(e.text, e.pos);
        return o;
    case ExprKind::Unary: {
        const Expr& a = *e.args[0];
        if (e.text == QLatin1String("NOT")) {
            // NOT stays logical if its operand is a condition or the result is tested. Otherwise
            // it is bitwise: Not 5 gives -6.
            if (isPredicate(a) || ctx == Ctx::Condition) {
                o.sql = QStringLiteral("(NOT ") + conditionSql(a, scope) + QLatin1Char(')');
                o.predicate = true;
                o.type = Type::Bool;
                return o;
            }
            // Not of a number is bitwise in Jet: Not -1 = 0, Not 0 = -1.
            o.sql = QStringLiteral("(~") + valueSql(a, scope) + QLatin1Char(')');
            o.type = Type::Number;
            return o;
        }
        const Out v = asValue(expression(a, scope, Ctx::Value));
        // A plus sign changes nothing, so a column under it remains a column with its name and
        // collation.
        if (e.text == QLatin1String("+"))
            return v;
        o.sql = QStringLiteral("(-") + v.sql + QLatin1Char(')');
        // The sign turns True (-1) into the number 1, which is no longer a Boolean; Null remains
        // Null.
        o.type = v.type == Type::Bool ? Type::Number : (v.type == Type::Null ? Type::Null : Type::Number);
        return o;
    }
    case ExprKind::Binary:
        return emitBinary(e, scope, ctx);
    case ExprKind::Between: {
        const Out x = asValue(expression(*e.args[0], scope, Ctx::Value));
        const QString lo = valueSql(*e.args[1], scope);
        const QString hi = valueSql(*e.args[2], scope);
        // The collation stands on the tested value, because SQLite compares both bounds by the
        // collation of that left side.
        o.sql = QLatin1Char('(') + collated(x) +
                (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + lo +
                QStringLiteral(" AND ") + hi + QLatin1Char(')');
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    }
    case ExprKind::In: {
        // Here too the left side decides the collation, for the whole list or subquery.
        const Out x = asValue(expression(*e.args[0], scope, Ctx::Value));
        QString list;
        if (e.select) {
            // The current scope becomes the parent, so the subquery may refer to columns of the
            // query around it.
            list = emitSelect(*e.select, &scope).sql;
        } else {
            QStringList vals;
            for (size_t i = 1; i < e.args.size(); ++i)
                vals << valueSql(*e.args[i], scope);
            list = vals.join(QStringLiteral(", "));
        }
        o.sql = QLatin1Char('(') + collated(x) +
                (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + list +
                QStringLiteral("))");
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    }
    case ExprKind::IsNull:
        o.sql = QLatin1Char('(') + valueSql(*e.args[0], scope) +
                (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)"));
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    case ExprKind::Like:
        // LIKE is a function call inside SQLite and ignores collations, so no suffix is added to
        // the left side.
        o.sql = QLatin1Char('(') + valueSql(*e.args[0], scope) +
                (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                valueSql(*e.args[1], scope) + QLatin1Char(')');
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    case ExprKind::Call:
        return emitCall(e, scope);
    case ExprKind::Subquery: {
        const SelectOut s = emitSelect(*e.select, &scope);
        o.sql = QLatin1Char('(') + s.sql + QLatin1Char(')');
        o.type = s.columns.empty() ? Type::Unknown : s.columns.front().type;
        return o;
    }
    case ExprKind::Exists:
        o.sql = QStringLiteral("(EXISTS (") + emitSelect(*e.select, &scope).sql + QStringLiteral("))");
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    }
    return o;
}

// Resolves a name in a fixed order: for ORDER BY the result's aliases, then the columns of the
// sources from the innermost scope outwards, in a select list the earlier aliases, then names the
// schema knows. What is left is a parameter. A name with a qualifier skips all this and is never a
// parameter.
Translator::Out Translator::emitName(const Expr& e, Scope& scope)
{
    Out o;
    o.column = true;
    if (!e.qualifier.isEmpty()) {
        const SourceInfo* s = findSource(scope, e.qualifier);
        ColumnOut c;
        if (s && lookupColumn(*s, foldTranslator(e.text), c) == Lookup::Found) {
            o.sql = quoteName(s->qualifier) + QLatin1Char('.') + quoteName(c.name);
            o.type = c.type;
            o.columnName = c.name;
            o.qualifier = s->qualifier;
            return o;
        }
        // The source or the column is not known well enough to confirm the name. It is written as
        // given, with the source's own spelling if that was found, and SQLite has the last word.
        const QString q = s ? s->qualifier : e.qualifier;
        o.sql = quoteName(q) + QLatin1Char('.') + quoteName(e.text);
        o.columnName = e.text;
        o.qualifier = q;
        return o;
    }

    const QString key = foldTranslator(e.text);
    if (scope.clause == Clause::OrderBy) {
        auto it = scope.aliases.find(key);
        if (it != scope.aliases.end()) {
            // The result counts as a column, so no collation is added; the select list item behind
            // the alias already has it.
            o.sql = it->sql;
            o.type = it->type;
            o.columnName = it->alias;
            return o;
        }
    }
    bool unknownSources = false;
    bool anySources = false;
    for (const Scope* s = &scope; s; s = s->parent) {
        for (const SourceInfo& src : s->sources) {
            anySources = true;
            ColumnOut c;
            const Lookup l = lookupColumn(src, key, c);
            if (l == Lookup::Found) {
                // Written without a qualifier, as in the statement, and the qualifier of the
                // result stays empty. emitCore() therefore does not name such an item after its
                // table.
                o.sql = quoteName(c.name);
                o.type = c.type;
                o.columnName = c.name;
                return o;
            }
            if (l == Lookup::Unknown)
                unknownSources = true;
        }
    }
    // Comes after the search of the sources, so a real column wins over an alias of the same name.
    if (scope.clause == Clause::Select) {
        // A later item may use the alias of an earlier one; it stands for that expression.
        auto it = scope.earlierAliases.find(key);
        if (it != scope.earlierAliases.end()) {
            // In SELECT a + 1 AS b, b * 2 the second item needs parentheses around the sum, or the
            // product would take the 1 alone.
            o.sql = it->column ? it->sql : QLatin1Char('(') + it->sql + QLatin1Char(')');
            o.type = it->type;
            o.column = it->column;
            o.columnName = it->column ? it->alias : QString();
            return o;
        }
    }
    // Some source has unknown columns, and the schema knows a column of this name somewhere: it is
    // taken for a column. If the columns of all sources are known, a name not among them cannot be
    // one.
    if (anySources && unknownSources && m_names.isColumn(e.text)) {
        o.sql = quoteName(e.text);
        o.columnName = e.text;
        return o;
    }
    // A table or table alias used as a value: written as a name, SQLite will report it.
    if (m_names.isTable(e.text) || findSource(scope, e.text)) {
        o.sql = quoteName(e.text);
        o.columnName = e.text;
        return o;
    }
    // Jet asks for a value for any name it cannot resolve, hence the parameter. A misspelt column
    // therefore shows up as an additional parameter, not as an error.
    o.column = false;
    o.sql = parameter(e.text, e.pos);
    return o;
}

// Handles arithmetic and comparisons; logical operators and '&' go to methods of their own. It
// first translates all operands, then tries the forms for long sums and joined texts, and
// otherwise combines pair by pair.
Translator::Out Translator::emitBinary(const Expr& e, Scope& scope, Ctx ctx)
{
    if (isLogicalOperator(e.text))
        return emitLogical(e, scope, ctx);
    if (e.text == QLatin1String("&"))
        return emitConcat(e, scope);

    // a + b - c * d ... is nested to the left: its spine is walked without recursion, the operands
    // from left to right.
    std::vector<const Expr*> spine; // from the outermost operator inwards
    const Expr* cur = &e;
    while (cur->kind == ExprKind::Binary && !isLogicalOperator(cur->text) &&
           cur->text != QLatin1String("&")) {
        // For a + b - c the spine holds '-' and then '+', and the walk ends at a. The operands
        // then come out as a, b, c.
        spine.push_back(cur);
        cur = cur->args[0].get();
    }
    std::vector<Out> operands;
    operands.reserve(spine.size() + 1);
    operands.push_back(asValue(expression(*cur, scope, Ctx::Value)));
    // From the innermost operator outwards, which is the order of the text. The combining loop
    // below counts on operand i + 1 belonging to the i-th operator from the inside.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        operands.push_back(asValue(expression(*(*it)->args[1], scope, Ctx::Value)));
    // From 33 operands on. If the chain does not qualify, the pairwise form below is used whatever
    // its length.
    if (operands.size() > kShortPlusChain)
        if (auto chain = plusChain(spine, operands))
            return *chain;
    if (auto joined = textJoin(spine, operands))
        return *joined;
    Out acc = operands.front();
    // The intermediate result is made a value before it is used again: a = b = c compares c with
    // (-(a = b)). The final result is left as it is, so an outermost comparison still counts as a
    // condition.
    for (size_t i = 0; i < spine.size(); ++i)
        acc = binaryOf(*spine[spine.size() - 1 - i], asValue(acc), operands[i + 1]);
    return acc;
}

std::optional<Translator::Out> Translator::plusChain(const std::vector<const Expr*>& spine,
                                                     const std::vector<Out>& operands) const
{
    // A long chain of '+' alone is one sum from left to right, by the rules of '+' for two
    // operands (nested pairwise, the SQL would be refused by SQLite). Dates keep the pairwise form,
    // which knows them.
    for (const Expr* node : spine)
        if (node->text != QLatin1String("+"))
            return std::nullopt;
    bool allNumbers = true;
    bool allTexts = true;
    for (const Out& x : operands) {
        // One function for the whole chain has no flags for dates, which are texts in the SQL and
        // would not be recognised.
        if (x.type == Type::Date)
            return std::nullopt;
        allNumbers = allNumbers && numeric(x.type);
        allTexts = allTexts && x.type == Type::Text;
    }
    QStringList args;
    for (const Out& x : operands)
        args << x.sql;
    const QString acc = foldedCall(QStringLiteral("jet_plus_chain"), args);
    Out o;
    o.sql = acc;
    // Numbers give a number and texts a text. For a mixture the outcome depends on the values, so
    // the type stays unknown.
    o.type = allNumbers ? Type::Number : (allTexts ? Type::Text : Type::Unknown);
    return o;
}

std::optional<Translator::Out> Translator::textJoin(const std::vector<const Expr*>& spine,
                                                    const std::vector<Out>& operands) const
{
    // Texts joined by '+' alone: pairwise they are nested || operators, each of which makes a text
    // of its own; jet_join makes the same text (Null when one operand is Null) in one buffer.
    if (operands.size() < 3)
        return std::nullopt;
    for (const Expr* node : spine)
        if (node->text != QLatin1String("+"))
            return std::nullopt;
    QStringList args;
    for (const Out& x : operands) {
        if (x.type != Type::Text)
            return std::nullopt;
        args << x.sql;
    }
    Out o;
    // Joining joined parts gives the same text, and a Null in one part makes the whole Null, so
    // jet_join can serve as its own inner function.
    o.sql = groupedCall(QStringLiteral("jet_join"), args, QStringLiteral("jet_join"));
    o.type = Type::Text;
    return o;
}

// Writes one operator over two finished values; the caller has applied asValue() to both. The
// types of the operands decide between SQLite's own operator and a jet_ function, and they set the
// type of the result.
Translator::Out Translator::binaryOf(const Expr& node, const Out& a, const Out& b)
{
    const QString& op = node.text;
    Out o;
    if (op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("<") ||
        op == QLatin1String(">") || op == QLatin1String("<=") || op == QLatin1String(">=")) {
        QString left = a.sql;
        const bool bothNumbers =
            (numeric(a.type) || a.type == Type::Date) && (numeric(b.type) || b.type == Type::Date);
        // A column on either side brings its collation into the comparison. Without one SQLite
        // would compare bytes, so UNOCASE is added, also when a type is unknown, as for two
        // parameters. Numbers and dates among themselves need none.
        if (!a.column && !b.column && !bothNumbers)
            left += QStringLiteral(" COLLATE UNOCASE");
        o.sql = QLatin1Char('(') + left + QLatin1Char(' ') + op + QLatin1Char(' ') + b.sql + QLatin1Char(')');
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    }
    // Bit 1 marks a date on the left, bit 2 one on the right, so 3 means both. The functions
    // receive the flags as a third argument because a date reaches them as a plain text; with 0
    // the argument is left out.
    const int dateFlags = (a.type == Type::Date ? 1 : 0) | (b.type == Type::Date ? 2 : 0);
    if (op == QLatin1String("+")) {
        if (numeric(a.type) && numeric(b.type)) {
            o.sql = QLatin1Char('(') + a.sql + QStringLiteral(" + ") + b.sql + QLatin1Char(')');
            o.type = Type::Number;
        } else if (a.type == Type::Text && b.type == Type::Text) {
            // Two texts: joined, Null if one is Null (as SQLite's || does).
            o.sql = QLatin1Char('(') + a.sql + QStringLiteral(" || ") + b.sql + QLatin1Char(')');
            o.type = Type::Text;
        } else {
            o.sql = QStringLiteral("jet_plus(") + a.sql + QStringLiteral(", ") + b.sql +
                    (dateFlags ? QStringLiteral(", %1").arg(dateFlags) : QString()) + QLatin1Char(')');
            // A number and a text add (or are a type mismatch); a date and a text are joined.
            if ((numeric(a.type) && b.type == Type::Text) || (a.type == Type::Text && numeric(b.type)))
                o.type = Type::Number;
            else if (dateFlags && (a.type == Type::Text || b.type == Type::Text))
                o.type = Type::Text;
            else if (dateFlags && dateFlags != 3 && (numeric(a.type) || numeric(b.type)))
                o.type = Type::Date;
        }
        return o;
    }
    if (op == QLatin1String("-")) {
        if (numeric(a.type) && numeric(b.type)) {
            o.sql = QLatin1Char('(') + a.sql + QStringLiteral(" - ") + b.sql + QLatin1Char(')');
            o.type = Type::Number;
        } else {
            o.sql = QStringLiteral("jet_minus(") + a.sql + QStringLiteral(", ") + b.sql +
                    (dateFlags ? QStringLiteral(", %1").arg(dateFlags) : QString()) + QLatin1Char(')');
            // A date minus a number is a date (flags 1). A date minus a date (flags 3) is a number
            // of days, and the remaining cases count as numbers too.
            o.type = dateFlags == 1 ? Type::Date : Type::Number;
        }
        return o;
    }
    // The operators from here on yield numbers. Most go through functions, since SQLite's own
    // differ: its / drops the fraction between integers, so that 5 / 2 gives 2, and it has no ^.
    o.type = Type::Number;
    if (op == QLatin1String("*"))
        o.sql = QLatin1Char('(') + a.sql + QStringLiteral(" * ") + b.sql + QLatin1Char(')');
    else if (op == QLatin1String("/"))
        o.sql = QStringLiteral("jet_div(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    else if (op == QLatin1String("\\"))
        o.sql = QStringLiteral("jet_idiv(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    else if (op == QLatin1String("MOD"))
        o.sql = QStringLiteral("jet_mod(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    else if (op == QLatin1String("^"))
        o.sql = QStringLiteral("jet_pow(") + a.sql + QStringLiteral(", ") + b.sql + QLatin1Char(')');
    else
        fail(QStringLiteral("unknown operator '%1'").arg(op), node.pos);
    return o;
}

// Decides once for the whole chain whether it is logical or bitwise, then writes it from the
// innermost operator outwards. Runs of AND or OR are gathered so that long chains stay flat.
Translator::Out Translator::emitLogical(const Expr& e, Scope& scope, Ctx ctx)
{
    // a OR b OR c ... is nested to the left: its spine is walked without recursion.
    std::vector<const Expr*> spine; // from the outermost operator inwards
    const Expr* cur = &e;
    while (cur->kind == ExprKind::Binary && isLogicalOperator(cur->text)) {
        spine.push_back(cur);
        cur = cur->args[0].get();
    }
    // As conditions when the chain stands as one or holds one; on numbers alone Jet's logical
    // operators are bitwise.
    bool logical = ctx == Ctx::Condition || isPredicate(*cur);
    for (const Expr* node : spine)
        logical = logical || isPredicate(*node->args[1]);
    auto operand = [&](const Expr& x) { return logical ? conditionSql(x, scope) : valueSql(x, scope); };

    QString acc = operand(*cur);
    size_t k = spine.size(); // spine[k - 1] is the next operator, from the innermost outwards
    while (k > 0) {
        const QString& op = spine[k - 1]->text;
        if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
            // A run of one operator: flat, or one call that folds its operands.
            QStringList terms{acc};
            // For a AND b AND c OR d the first run takes a, b and c and gives (a AND b AND c).
            // That text is then the first term of the OR run, together with d.
            while (k > 0 && spine[k - 1]->text == op) {
                terms << operand(*spine[k - 1]->args[1]);
                --k;
            }
            acc = logical ? flatGroups(terms, op)
                          : foldedCall(op == QLatin1String("AND") ? QStringLiteral("jet_and")
                                                                  : QStringLiteral("jet_or"),
                                       terms);
        } else {
            acc = logicalOf(op, logical, acc, operand(*spine[k - 1]->args[1]));
            --k;
        }
    }
    Out o;
    o.sql = acc;
    o.predicate = logical;
    o.type = logical ? Type::Bool : Type::Number;
    return o;
}

QString Translator::logicalOf(const QString& op, bool logical, const QString& a, const QString& b)
{
    // Xor, Eqv and Imp (And and Or are written as runs).
    if (logical) {
        // Comparing with 0 first reduces each side to true or false. 5 Xor 3 is false, since both
        // count as true, whereas a direct 5 <> 3 would be true.
        if (op == QLatin1String("XOR"))
            return QStringLiteral("((") + a + QStringLiteral(" <> 0) <> (") + b + QStringLiteral(" <> 0))");
        if (op == QLatin1String("EQV"))
            return QStringLiteral("((") + a + QStringLiteral(" <> 0) = (") + b + QStringLiteral(" <> 0))");
        // What is left is Imp: a implies b unless a is true and b is false.
        return QStringLiteral("((NOT ") + a + QStringLiteral(") OR ") + b + QLatin1Char(')');
    }
    // SQLite has no operator for exclusive or. The bits set in either side less those set in both
    // give it: for 6 and 3 that is 7 - 2 = 5.
    if (op == QLatin1String("XOR"))
        return QStringLiteral("((") + a + QStringLiteral(" | ") + b + QStringLiteral(") - (") + a +
               QStringLiteral(" & ") + b + QStringLiteral("))");
    // The complement of the exclusive or: for 6 and 3 it is ~5 = -6.
    if (op == QLatin1String("EQV"))
        return QStringLiteral("(~((") + a + QStringLiteral(" | ") + b + QStringLiteral(") - (") + a +
               QStringLiteral(" & ") + b + QStringLiteral(")))");
    return QStringLiteral("jet_or((~") + a + QStringLiteral("), ") + b + QLatin1Char(')');
}

// Collects the operands from right to left along the spine and reverses them, so a & b & c arrives
// as a, b, c.
Translator::Out Translator::emitConcat(const Expr& e, Scope& scope)
{
    // a & b & c is one call: Null counts as empty text, all Null gives Null.
    std::vector<const Expr*> operands;
    const Expr* cur = &e;
    while (cur->kind == ExprKind::Binary && cur->text == QLatin1String("&")) {
        operands.push_back(cur->args[1].get());
        cur = cur->args[0].get();
    }
    operands.push_back(cur);
    std::reverse(operands.begin(), operands.end());
    QStringList args;
    for (const Expr* x : operands) {
        const Out v = asValue(expression(*x, scope, Ctx::Value));
        // jet_amp could not tell a date from another text, so the conversion is written out here,
        // where the type is still known.
        args << (v.type == Type::Date ? QStringLiteral("jet_datetext(") + v.sql + QLatin1Char(')') : v.sql);
    }
    Out o;
    // The grouping of long lists may use jet_amp itself: a group of Nulls gives Null, which the
    // outer call again counts as empty.
    o.sql = groupedCall(QStringLiteral("jet_amp"), args, QStringLiteral("jet_amp"));
    o.type = Type::Text;
    return o;
}

// Count(*) is settled first, as it is the only form with a star; the others take exactly one
// argument. The argument is a value, so a condition inside Sum counts -1 for each true row.
Translator::Out Translator::emitAggregate(const Expr& e, const QString& upper, Scope& scope)
{
    Out o;
    if (upper == QLatin1String("COUNT") && e.star) {
        o.sql = QStringLiteral("count(*)");
        o.type = Type::Number;
        return o;
    }
    if (e.star)
        fail(QStringLiteral("only Count takes '*'"), e.pos);
    if (e.args.size() != 1)
        fail(QStringLiteral("the aggregate %1 takes one argument").arg(e.text), e.pos);
    const Out a = asValue(expression(*e.args[0], scope, Ctx::Value));
    const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
    QString fn;
    if (upper == QLatin1String("COUNT")) {
        fn = QStringLiteral("count");
        o.type = Type::Number;
    } else if (upper == QLatin1String("SUM")) {
        fn = QStringLiteral("sum");
        o.type = Type::Number;
    } else if (upper == QLatin1String("AVG")) {
        fn = QStringLiteral("avg");
        o.type = Type::Number;
    } else if (upper == QLatin1String("MIN") || upper == QLatin1String("MAX")) {
        // The result is one of the values themselves and keeps their type: Max of a date column is
        // still treated as a date by Format or '&'. The same goes for First and Last below.
        fn = upper.toLower();
        o.type = a.type;
    } else if (upper == QLatin1String("FIRST") || upper == QLatin1String("LAST")) {
        fn = QStringLiteral("jet_") + upper.toLower();
        o.type = a.type;
    } else {
        fail(QStringLiteral("the aggregate %1 is not supported").arg(e.text), e.pos);
    }
    o.sql = fn + QLatin1Char('(') + distinct + a.sql + QLatin1Char(')');
    return o;
}

// Looks at aggregates first, then at the functions that need special SQL, then at the table of
// plain functions. A name found nowhere is an error; it is never passed on to SQLite.
Translator::Out Translator::emitCall(const Expr& e, Scope& scope)
{
    const QString upper = e.text.toUpper();
    Out o;
    if (isAggregateName(upper))
        return emitAggregate(e, upper, scope);
    if (e.star || e.distinct)
        fail(QStringLiteral("'%1' is no aggregate").arg(e.text), e.pos);
    const int n = int(e.args.size());
    // Ends in fail() if the count is wrong, so the code after it may index the arguments without
    // further checks.
    auto arity = [&](int lo, int hi) {
        if (n < lo || n > hi) {
            if (lo == hi)
                fail(QStringLiteral("%1 takes %2 argument(s), not %3").arg(e.text).arg(lo).arg(n), e.pos);
            fail(QStringLiteral("%1 takes %2 to %3 arguments, not %4").arg(e.text).arg(lo).arg(hi).arg(n),
                 e.pos);
        }
    };
    if (upper == QLatin1String("IIF")) {
        arity(3, 3);
        const QString c = conditionSql(*e.args[0], scope);
        const Out a = asValue(expression(*e.args[1], scope, Ctx::Value));
        const Out b = asValue(expression(*e.args[2], scope, Ctx::Value));
        // CASE evaluates the chosen branch only, so an error in the other one, such as a failing
        // conversion, does not arise.
        o.sql = QStringLiteral("(CASE WHEN ") + c + QStringLiteral(" THEN ") + a.sql +
                QStringLiteral(" ELSE ") + b.sql + QStringLiteral(" END)");
        // Null fits any type, so the other branch decides. Two numeric types such as Boolean and
        // number meet as a number, and other mixtures are given no type.
        if (a.type == b.type || b.type == Type::Null)
            o.type = a.type;
        else if (a.type == Type::Null)
            o.type = b.type;
        else if (numeric(a.type) && numeric(b.type))
            o.type = Type::Number;
        return o;
    }
    if (upper == QLatin1String("ISNULL")) {
        arity(1, 1);
        o.sql = QLatin1Char('(') + valueSql(*e.args[0], scope) + QStringLiteral(" IS NULL)");
        // Marked as a condition in keeping with isPredicate(), which names this function; used as
        // a value it becomes -1 or 0 through asValue().
        o.predicate = true;
        o.type = Type::Bool;
        return o;
    }
    if (upper == QLatin1String("NZ")) {
        arity(1, 2);
        const Out a = asValue(expression(*e.args[0], scope, Ctx::Value));
        QString repl;
        Type t = a.type;
        if (n == 2) {
            const Out b = asValue(expression(*e.args[1], scope, Ctx::Value));
            repl = b.sql;
            // Replacing a Boolean by a number gives a number. With any other difference the type
            // depends on the row, so it is unknown.
            if (t != b.type)
                t = (numeric(t) && numeric(b.type)) ? Type::Number : Type::Unknown;
        } else {
            // Without a replacement: 0 for numbers, an empty text otherwise.
            repl = numeric(a.type) ? QStringLiteral("0") : QStringLiteral("''");
        }
        o.sql = QStringLiteral("ifnull(") + a.sql + QStringLiteral(", ") + repl + QLatin1Char(')');
        o.type = t;
        return o;
    }
    if (upper == QLatin1String("CSTR")) {
        arity(1, 1);
        const Out a = asValue(expression(*e.args[0], scope, Ctx::Value));
        // The additional 1 tells the function that the text it receives is a stored date.
        o.sql = QStringLiteral("jet_cstr(") + a.sql +
                (a.type == Type::Date ? QStringLiteral(", 1)") : QStringLiteral(")"));
        o.type = Type::Text;
        return o;
    }
    if (upper == QLatin1String("FORMAT")) {
        arity(1, 2);
        const Out v = asValue(expression(*e.args[0], scope, Ctx::Value));
        QStringList args{v.sql};
        // Without a format NULL fills the second place, so that the date flag below remains the
        // third argument.
        args << (n > 1 ? valueSql(*e.args[1], scope) : QStringLiteral("NULL"));
        if (v.type == Type::Date)
            args << QStringLiteral("1"); // a stored date-time, formatted as a date
        o.sql = QStringLiteral("jet_format(") + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        o.type = Type::Text;
        return o;
    }
    for (const FunctionSpec& f : kFunctions) {
        if (upper != QLatin1String(f.jet))
            continue;
        // Checked before the arguments are translated, so a wrong count is reported ahead of
        // errors inside them.
        arity(f.minArgs, f.maxArgs);
        QStringList args;
        for (const auto& a : e.args)
            args << valueSql(*a, scope);
        o.sql = QLatin1String(f.sql) + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
        // The order follows the codes in FunctionSpec: code 3 picks Date, for example for DateAdd,
        // so its result can be used in date arithmetic.
        static const Type types[] = {Type::Unknown, Type::Text, Type::Number, Type::Date, Type::Bool};
        o.type = types[f.type];
        return o;
    }
    // Any other name, also one that SQLite knows (its hex(), log() and lower() mean something else
    // or are no part of the dialect), is refused.
    fail(QStringLiteral("unknown function '%1'").arg(e.text), e.pos);
}

} // namespace jetsql
