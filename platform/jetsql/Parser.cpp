/*
 * Turns the text of one statement or one condition into a syntax tree by recursive descent over a
 * token list that is made up front. Control runs from a statement method to sources and
 * expressions, and expressions lead back to SELECT through subqueries, so the depth of that
 * recursion is counted and limited. The methods share one cursor, m_i: a method starts on the
 * first token of its construct and leaves the cursor on the first token after it. Binary operators
 * are read by precedence climbing, with a level number passed down instead of one method per
 * level. Errors leave as a TranslateError that carries a position, and no partial tree is
 * returned.
 */
#include "Parser.h"

#include "JetSql.h"
#include "StackRoom.h"

#include "basic/Basic.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace jetsql {

using namespace ast;

namespace {

// Words that cannot stand as a bare name or alias. LEFT and RIGHT are not listed, so that Left(s,
// 3) can be read as a function call; acceptAlias refuses them on its own account. Adding a word
// here makes columns of that name unreadable without quoting.
const char* const kReserved[] = {
    "SELECT",  "FROM", "WHERE",    "GROUP",       "BY",    "HAVING", "ORDER", "UNION",  "AND",
    "OR",      "NOT",  "XOR",      "EQV",         "IMP",   "MOD",    "LIKE",  "IS",     "IN",
    "BETWEEN", "AS",   "ON",       "JOIN",        "INNER", "OUTER",  "INTO",  "SET",    "VALUES",
    "ASC",     "DESC", "DISTINCT", "DISTINCTROW", "TOP",   "EXISTS", "ALL",   "PERCENT"};

} // namespace

// The text is kept beside the tokens because fail() describes error positions in it.
Parser::Parser(const QString& statement) : m_statement(statement), m_tokens(Lexer::tokenize(statement)) {}

// Enters one level of recursion, refusing at a fixed count or when the stack runs short, whichever
// comes first. The methods that can recurse hold such an object as a local.
Parser::Nesting::Nesting(Parser& parser) : m_parser(parser)
{
    if (++m_parser.m_depth > kMaxNesting) {
        // A constructor that throws gets no destructor call, so the level just counted must be
        // taken back here.
        --m_parser.m_depth;
        m_parser.failHere(
            QStringLiteral("the statement is nested too deeply (more than %1 levels)").arg(kMaxNesting));
    }
    // The count alone does not bound the stack used, since levels go through frames of different
    // sizes and the caller may already be deep.
    if (!StackRoom::enough()) {
        --m_parser.m_depth;
        m_parser.failHere(
            QStringLiteral("the statement is nested too deeply (the stack holds no more levels)"));
    }
}

// Looks ahead without moving. An index past the end yields the last token, so peek(2) near the end
// needs no check by the caller; the list must hold at least one token, or size() - 1 would wrap
// around.
const Token& Parser::peek(int ahead) const
{
    const size_t k = std::min(m_i + size_t(ahead), m_tokens.size() - 1);
    return m_tokens[k];
}

// Returns the current token and moves on, but stays on the last one, so repeated calls at the end
// keep returning it. The reference points into m_tokens, which parsing does not change, so it
// stays usable after the cursor has moved.
const Token& Parser::next()
{
    const Token& t = m_tokens[m_i];
    if (m_i + 1 < m_tokens.size())
        ++m_i;
    return t;
}

// Moves the cursor only on a match, so callers can try alternatives one after another.
bool Parser::acceptWord(const char* upper)
{
    if (peek().isWord(upper)) {
        next();
        return true;
    }
    return false;
}

bool Parser::acceptSymbol(const char* s)
{
    if (peek().isSymbol(s)) {
        next();
        return true;
    }
    return false;
}

void Parser::expectWord(const char* upper)
{
    if (!acceptWord(upper))
        failHere(QStringLiteral("expected %1").arg(QLatin1String(upper)));
}

void Parser::expectSymbol(const char* s)
{
    if (!acceptSymbol(s))
        failHere(QStringLiteral("expected '%1'").arg(QLatin1String(s)));
}

// Does not return: methods with a result rely on this where a failing branch has no return
// statement. The position goes both into the message and into the exception as a number.
void Parser::fail(const QString& what, int pos) const
{
    throw TranslateError((what + QLatin1Char(' ') + describePosition(m_statement, pos)).toStdString(), pos);
}

// Reports at the current token, so it must be called before the offending token is consumed; a
// caller that has already moved on keeps the position and uses fail().
void Parser::failHere(const QString& what) const
{
    fail(what, peek().pos);
}

// Only plain words can be reserved. A quoted name is of another token kind, so a column called
// Order can still be written in its quoted form.
bool Parser::isReserved(const Token& t) const
{
    if (t.kind != Token::Word)
        return false;
    for (const char* w : kReserved)
        if (t.isWord(w))
            return true;
    return false;
}

// Reads a quoted name or an unreserved word. The argument is a phrase that completes "expected
// ...", such as "a table name".
QString Parser::parseName(const char* what)
{
    const Token& t = peek();
    if (t.kind == Token::QuotedName || (t.kind == Token::Word && !isReserved(t)))
        return next().text;
    failHere(QStringLiteral("expected %1").arg(QLatin1String(what)));
}

// ---- Statements ------------------------------------------------------------------------------

Statement Parser::parseStatement()
{
    Statement st;
    // A PARAMETERS clause is a prefix: it consumes its own semicolon, and the real statement
    // follows it.
    if (peek().isWord("PARAMETERS"))
        parseParameters(st);
    const Token& t = peek();
    // An opening parenthesis can only start a SELECT here, as in "(SELECT ...) UNION (SELECT
    // ...)"; parseSelect refuses anything else inside it.
    if (t.isWord("SELECT") || t.isSymbol("(")) {
        st.kind = Statement::Kind::Select;
        st.select = parseSelect();
    } else if (t.isWord("INSERT")) {
        parseInsert(st);
    } else if (t.isWord("UPDATE")) {
        parseUpdate(st);
    } else if (t.isWord("DELETE")) {
        parseDelete(st);
    } else if (t.isWord("ALTER")) {
        parseAlter(st);
    } else if (t.isWord("TRANSFORM")) {
        failHere(QStringLiteral("crosstab queries (TRANSFORM ... PIVOT) are not supported"));
    } else if (t.kind == Token::End) {
        failHere(QStringLiteral("empty statement"));
    } else {
        failHere(QStringLiteral("expected SELECT, INSERT, UPDATE, DELETE or ALTER TABLE"));
    }
    // Several trailing semicolons are accepted, but a second statement after one is an error.
    while (acceptSymbol(";")) {
    }
    if (peek().kind != Token::End)
        failHere(QStringLiteral("unexpected text after the end of the statement"));
    return st;
}

// Parses a text that is an expression and nothing more. Unlike parseStatement it takes no closing
// semicolon.
ExprPtr Parser::parseCondition()
{
    if (peek().kind == Token::End)
        failHere(QStringLiteral("empty condition"));
    ExprPtr e = parseExpr();
    if (peek().kind != Token::End)
        failHere(QStringLiteral("unexpected text after the end of the condition"));
    return e;
}

void Parser::parseParameters(Statement& st)
{
    expectWord("PARAMETERS");
    for (;;) {
        // The position is taken before the name is consumed, so that a duplicate found after the
        // type is still reported at the name.
        const int pos = peek().pos;
        const QString name = parseName("a parameter name");
        // The type: one word (Text, Long, Double, DateTime, ...), maybe with a size.
        if (peek().kind != Token::Word)
            failHere(QStringLiteral("expected the type of parameter '%1'").arg(name));
        // The type and its size are checked for form and then passed over; only the name and its
        // position are recorded.
        next();
        if (acceptSymbol("(")) {
            if (peek().kind != Token::Number)
                failHere(QStringLiteral("expected the size of parameter '%1'").arg(name));
            next();
            expectSymbol(")");
        }
        // Names are compared without regard to case, so "p Long, P Text" is a duplicate.
        for (const auto& [existing, p] : st.declaredParameters) {
            Q_UNUSED(p)
            if (existing.compare(name, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("parameter '%1' declared twice").arg(name), pos);
        }
        st.declaredParameters.emplace_back(name, pos);
        if (acceptSymbol(","))
            continue;
        // The semicolon is required, as it is what separates the declarations from the statement.
        expectSymbol(";");
        break;
    }
}

std::unique_ptr<Select> Parser::parseSelect()
{
    // Each subquery passes through here, so SELECTs within SELECTs count towards the nesting
    // limit.
    const Nesting nesting(*this);
    auto sel = std::make_unique<Select>();
    // A parenthesised first SELECT of a UNION: "(SELECT ...) UNION (SELECT ...)".
    auto parseCoreMaybeParen = [&]() {
        if (peek().isSymbol("(") && peek(1).isWord("SELECT")) {
            next();
            SelectCore core = parseSelectCore();
            expectSymbol(")");
            return core;
        }
        if (!peek().isWord("SELECT"))
            failHere(QStringLiteral("expected SELECT"));
        return parseSelectCore();
    };
    sel->cores.push_back(parseCoreMaybeParen());
    while (peek().isWord("UNION")) {
        next();
        // UNION DISTINCT is stored as plain UNION, which means the same.
        QString op = QStringLiteral("UNION");
        if (acceptWord("ALL"))
            op = QStringLiteral("UNION ALL");
        else
            acceptWord("DISTINCT");
        // Keeps the operators one shorter than the cores: operators[i] stands between cores[i] and
        // cores[i + 1].
        sel->operators.push_back(op);
        sel->cores.push_back(parseCoreMaybeParen());
    }
    // ORDER BY is read once, after the last core, and so belongs to the whole union.
    // parseSelectCore stops in front of it.
    if (acceptWord("ORDER")) {
        expectWord("BY");
        do {
            OrderItem item;
            item.expr = parseExpr();
            if (acceptWord("ASC"))
                item.direction = QStringLiteral("ASC");
            else if (acceptWord("DESC"))
                item.direction = QStringLiteral("DESC");
            sel->orderBy.push_back(std::move(item));
        } while (acceptSymbol(","));
    }
    return sel;
}

// Reads one SELECT without UNION or ORDER BY. The clauses are tried in a fixed order, so one out
// of place is left unread and refused by the caller.
SelectCore Parser::parseSelectCore()
{
    SelectCore core;
    core.pos = peek().pos;
    expectWord("SELECT");
    // ALL is the default and leaves no trace in the tree.
    if (acceptWord("DISTINCTROW"))
        core.quantifier = Quantifier::DistinctRow;
    else if (acceptWord("DISTINCT"))
        core.quantifier = Quantifier::Distinct;
    else
        acceptWord("ALL");
    if (peek().isWord("TOP")) {
        next();
        // The number is kept as text, and a decimal point is refused here, so "TOP 5" passes and
        // "TOP 2.5" does not.
        if (peek().kind != Token::Number || peek().text.contains(QLatin1Char('.')))
            failHere(QStringLiteral("expected a whole number after TOP"));
        core.top = next().text;
        if (peek().isWord("PERCENT"))
            failHere(QStringLiteral("TOP ... PERCENT is not supported"));
    }
    do {
        SelectItem item;
        item.pos = peek().pos;
        item.expr = parseExpr();
        // A column alias needs AS, unlike a table alias, which may follow the name directly.
        if (acceptWord("AS"))
            item.alias = parseName("an alias");
        core.items.push_back(std::move(item));
    } while (acceptSymbol(","));
    if (acceptWord("INTO")) {
        core.into = parseName("the name of the new table");
        if (peek().isWord("IN"))
            failHere(QStringLiteral("SELECT ... INTO another database is not supported"));
    }
    // FROM is optional, so "SELECT 1" is a complete core.
    if (acceptWord("FROM")) {
        do {
            core.from.push_back(parseSource());
        } while (acceptSymbol(","));
    }
    if (acceptWord("WHERE"))
        core.where = parseExpr();
    if (acceptWord("GROUP")) {
        expectWord("BY");
        do {
            core.groupBy.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    if (acceptWord("HAVING"))
        core.having = parseExpr();
    return core;
}

// Builds joins from the left: "a JOIN b ON x JOIN c ON y" becomes a join whose left side is the
// join of a and b. A join on the right side has to be parenthesised, because the right side is
// read by parseSourcePrimary.
SourcePtr Parser::parseSource()
{
    const Nesting nesting(*this);
    SourcePtr left = parseSourcePrimary();
    for (;;) {
        const Token& t = peek();
        QString type;
        int pos = t.pos;
        if (t.isWord("INNER")) {
            next();
            type = QStringLiteral("INNER");
        } else if (t.isWord("LEFT") || t.isWord("RIGHT") || t.isWord("FULL")) {
            type = next().text.toUpper();
            acceptWord("OUTER");
        } else if (t.isWord("CROSS")) {
            next();
            type = QStringLiteral("CROSS");
        } else if (t.isWord("JOIN")) {
            // JOIN alone means INNER. The word is not consumed in this branch, because
            // expectWord("JOIN") below does that for all the branches.
            type = QStringLiteral("INNER");
        } else {
            break;
        }
        expectWord("JOIN");
        auto join = std::make_unique<Source>();
        join->kind = Source::Kind::Join;
        join->pos = pos;
        join->joinType = type;
        join->left = std::move(left);
        join->right = parseSourcePrimary();
        // A cross join has no condition; the others must have one.
        if (type != QLatin1String("CROSS")) {
            if (!acceptWord("ON"))
                failHere(QStringLiteral("expected ON after the joined table"));
            join->on = parseExpr();
        }
        left = std::move(join);
    }
    return left;
}

SourcePtr Parser::parseSourcePrimary()
{
    auto src = std::make_unique<Source>();
    src->pos = peek().pos;
    // Lookahead tells a subquery from a parenthesised join. Two parentheses before SELECT also
    // mean a subquery, as in "((SELECT a FROM t) UNION (SELECT b FROM u))", whose first core has
    // parentheses of its own.
    if (peek().isSymbol("(")) {
        // A derived table "(SELECT ...) AS x" or a parenthesised join.
        if (peek(1).isWord("SELECT") || (peek(1).isSymbol("(") && peek(2).isWord("SELECT"))) {
            next();
            src->kind = Source::Kind::Subquery;
            src->select = parseSelect();
            expectSymbol(")");
            // the alias may be left out, as Jet allows: its columns are then named alone
            if (acceptWord("AS"))
                src->alias = parseName("an alias for the derived table");
            else
                src->alias = acceptAlias();
            return src;
        }
        // The inner source is returned in place of src, with only a flag to remember the
        // parentheses. parseSource reads no commas, so a list of tables within parentheses is
        // refused.
        next();
        SourcePtr inner = parseSource();
        expectSymbol(")");
        inner->parenthesized = true;
        return inner;
    }
    src->kind = Source::Kind::Table;
    src->name = parseName("a table name");
    // Checked before the alias, to give a clearer message than the one for leftover text.
    if (peek().isSymbol(".") || peek().isSymbol("!"))
        failHere(QStringLiteral("tables of other databases are not supported"));
    if (acceptWord("AS"))
        src->alias = parseName("an alias");
    else
        src->alias = acceptAlias();
    return src;
}

// Takes an alias written without AS, or returns a null string and leaves the cursor alone. The
// join words must be refused although they are not reserved: in "a LEFT JOIN b" LEFT would
// otherwise become the alias of a.
QString Parser::acceptAlias()
{
    const Token& t = peek();
    if ((t.kind == Token::Word && !isReserved(t) && !t.isWord("LEFT") && !t.isWord("RIGHT") &&
         !t.isWord("FULL") && !t.isWord("CROSS") && !t.isWord("SET")) ||
        t.kind == Token::QuotedName)
        return next().text;
    return QString();
}

void Parser::parseInsert(Statement& st)
{
    st.kind = Statement::Kind::Insert;
    expectWord("INSERT");
    expectWord("INTO");
    st.tablePos = peek().pos;
    st.table = parseName("a table name");
    if (peek().isWord("IN"))
        failHere(QStringLiteral("INSERT INTO another database is not supported"));
    // A parenthesis opens a column list unless SELECT follows it; then it belongs to the query
    // that supplies the rows. Without a list, st.columns stays empty.
    if (peek().isSymbol("(") && !peek(1).isWord("SELECT")) {
        next();
        do {
            QString col = parseName("a column name");
            // "t.col" in the column list: the column alone.
            if (acceptSymbol("."))
                col = parseName("a column name");
            st.columns.push_back(col);
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    if (acceptWord("VALUES")) {
        // Several rows may follow one VALUES, each in its own parentheses: "VALUES (1, 2), (3, 4)"
        // gives two entries in st.values.
        do {
            expectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(parseExpr());
            } while (acceptSymbol(","));
            expectSymbol(")");
            st.values.push_back(std::move(row));
        } while (acceptSymbol(","));
    } else if (peek().isWord("SELECT") || peek().isSymbol("(")) {
        st.select = parseSelect();
    } else {
        failHere(QStringLiteral("expected VALUES or SELECT"));
    }
}

void Parser::parseUpdate(Statement& st)
{
    st.kind = Statement::Kind::Update;
    expectWord("UPDATE");
    // The sources may be joins as well as plain tables. SET is reserved, so it is not taken for
    // the alias of the last table.
    do {
        st.sources.push_back(parseSource());
    } while (acceptSymbol(","));
    expectWord("SET");
    do {
        Assignment a;
        // The target is read by hand because parseExpr would take the "=" for a comparison and
        // turn "a = 1" into a single expression.
        auto target = std::make_unique<Expr>();
        target->kind = ExprKind::Name;
        target->pos = peek().pos;
        target->text = parseName("a column name");
        if (acceptSymbol(".") || acceptSymbol("!")) {
            // The first name turns out to be the table once a separator follows it, so it moves to
            // the qualifier and the column takes its place.
            target->qualifier = target->text;
            target->text = parseName("a column name");
        }
        a.target = std::move(target);
        expectSymbol("=");
        // A further "=" belongs to the value: "SET a = b = 1" assigns the result of comparing b
        // with 1.
        a.value = parseExpr();
        st.assignments.push_back(std::move(a));
    } while (acceptSymbol(","));
    if (acceptWord("WHERE"))
        st.where = parseExpr();
}

void Parser::parseDelete(Statement& st)
{
    st.kind = Statement::Kind::Delete;
    expectWord("DELETE");
    // "DELETE *" names no table, so the target is left unset, just as for "DELETE FROM".
    if (acceptSymbol("*")) {
    } else if (!peek().isWord("FROM")) {
        st.deleteTargetPos = peek().pos;
        st.deleteTarget = parseName("a table name");
        // Both "DELETE t FROM" and "DELETE t.* FROM" name t as the target; after the separator
        // only the star is accepted.
        if (acceptSymbol(".") || acceptSymbol("!"))
            expectSymbol("*");
    }
    expectWord("FROM");
    do {
        st.sources.push_back(parseSource());
    } while (acceptSymbol(","));
    if (acceptWord("WHERE"))
        st.where = parseExpr();
}

void Parser::parseAlter(Statement& st)
{
    expectWord("ALTER");
    expectWord("TABLE");
    st.tablePos = peek().pos;
    st.table = parseName("a table name");
    if (acceptWord("ADD")) {
        st.kind = Statement::Kind::AlterAdd;
        // Tested before the optional COLUMN is consumed, so "ADD COLUMN Primary Text" still adds a
        // column of that name.
        if (peek().isWord("CONSTRAINT") || peek().isWord("PRIMARY") || peek().isWord("FOREIGN"))
            failHere(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT is not supported"));
        acceptWord("COLUMN");
        st.column.pos = peek().pos;
        st.column.name = parseName("a column name");
        if (peek().kind != Token::Word)
            failHere(QStringLiteral("expected the type of column '%1'").arg(st.column.name));
        st.column.type = next().text;
        // Joins the two words of DOUBLE PRECISION into one type, separated by a single space.
        if (peek().isWord("PRECISION"))
            st.column.type += QLatin1Char(' ') + next().text;
        if (acceptSymbol("(")) {
            if (peek().kind != Token::Number)
                failHere(QStringLiteral("expected the size of the column"));
            st.column.size = next().text.toInt();
            // The scale must be a number but is not kept: DECIMAL(10, 2) leaves a size of 10.
            if (acceptSymbol(",")) {
                if (peek().kind != Token::Number)
                    failHere(QStringLiteral("expected the scale of the column"));
                next();
            }
            expectSymbol(")");
        }
        // NULL and NOT NULL may be repeated in any order. A plain NULL changes nothing, so one NOT
        // NULL is enough to set the flag.
        for (;;) {
            if (acceptWord("NOT")) {
                expectWord("NULL");
                st.column.notNull = true;
            } else if (acceptWord("NULL")) {
            } else {
                break;
            }
        }
        // The end of the statement is checked here as well as in parseStatement, so that DEFAULT
        // or UNIQUE gets a message about constraints.
        if (peek().kind != Token::End && !peek().isSymbol(";"))
            failHere(QStringLiteral("column constraints other than NOT NULL are not supported"));
    } else if (acceptWord("DROP")) {
        st.kind = Statement::Kind::AlterDrop;
        if (peek().isWord("CONSTRAINT"))
            failHere(QStringLiteral("ALTER TABLE ... DROP CONSTRAINT is not supported"));
        acceptWord("COLUMN");
        st.column.pos = peek().pos;
        st.column.name = parseName("a column name");
    } else {
        failHere(QStringLiteral("expected ADD or DROP (ALTER COLUMN is not supported)"));
    }
}

// ---- Expressions -----------------------------------------------------------------------------

ExprPtr Parser::makeBinary(const QString& op, ExprPtr a, ExprPtr b, int pos)
{
    // Takes over both operands: args[0] is the left one and args[1] the right one. The position is
    // that of the operator, not of the first operand.
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Binary;
    e->text = op;
    e->pos = pos;
    e->args.push_back(std::move(a));
    e->args.push_back(std::move(b));
    return e;
}

// Parses a whole expression, starting from the loosest operator, and counts one nesting level.
// List items, call arguments and clauses come through here.
ExprPtr Parser::parseExpr()
{
    const Nesting nesting(*this);
    return parseBinary(kImp);
}

namespace {

bool isComparisonSymbol(const Token& t)
{
    return t.kind == Token::Symbol &&
           (t.text == QLatin1String("=") || t.text == QLatin1String("<>") || t.text == QLatin1String("<") ||
            t.text == QLatin1String(">") || t.text == QLatin1String("<=") || t.text == QLatin1String(">="));
}

} // namespace

// Gives the level of the operator at the cursor without consuming it, or 0 when there is none, so
// 0 must not be used as a real level. NOT counts only in front of LIKE, IN or BETWEEN; elsewhere
// after an operand it is no operator, and the expression ends there.
int Parser::binaryLevel() const
{
    struct Operator {
        const char* text;
        int level;
    };
    static const Operator words[] = {
        {"IMP", kImp}, {"EQV", kEqv},      {"XOR", kXor},         {"OR", kOr},      {"AND", kAnd},
        {"MOD", kMod}, {"LIKE", kCompare}, {"BETWEEN", kCompare}, {"IN", kCompare}, {"IS", kCompare}};
    static const Operator symbols[] = {{"=", kCompare},  {"<>", kCompare}, {"<", kCompare}, {">", kCompare},
                                       {"<=", kCompare}, {">=", kCompare}, {"&", kConcat},  {"+", kAdd},
                                       {"-", kAdd},      {"\\", kIntDiv},  {"*", kMul},     {"/", kMul}};
    const Token& t = peek();
    if (t.kind == Token::Word) {
        for (const Operator& o : words)
            if (t.isWord(o.text))
                return o.level;
        // NOT LIKE, NOT IN, NOT BETWEEN
        if (t.isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") || peek(1).isWord("BETWEEN")))
            return kCompare;
    } else if (t.kind == Token::Symbol) {
        for (const Operator& o : symbols)
            if (t.isSymbol(o.text))
                return o.level;
    }
    return 0;
}

// The operators of the levels from minLevel up, left-associative, by precedence climbing: one frame
// per level of precedence an operand climbs, not one per level of the grammar, so that the stack a
// parenthesis costs stays small (parseBinary and parseOperand are the frames of a parenthesis; what
// else an operand or an operator takes has frames of its own). An operator of a level binds only
// what the levels above it have left: after an operator of level L (whose right operand took every
// tighter operator) comes none tighter than L, so "a IS NULL & b" and "NOT a IS NULL & b" are
// refused as the grammar of levels refuses them.
ExprPtr Parser::parseBinary(int minLevel)
{
    // Starts at the tightest binary level, so that the first operator is not restricted unless
    // parseOperand lowers the ceiling for NOT.
    int ceiling = kMul;
    ExprPtr left = parseOperand(minLevel, ceiling);
    for (;;) {
        const int level = binaryLevel();
        // The cursor stays on an operator that is not taken, so an outer parseBinary call can pick
        // it up. In "a * b + c" the call for the right operand of * stops at +, and the outer loop
        // then applies + to the product.
        if (level == 0 || level < minLevel || level > ceiling)
            return left;
        // Lowering the ceiling matters after IS NULL and IN (...), which end without an operand
        // that could have absorbed tighter operators. An equal level may still follow, so "a = b =
        // c" is read as (a = b) = c.
        ceiling = level;
        if (level == kCompare)
            parseComparison(left);
        else
            parseOperation(left, level);
    }
}

// The operator of the level at the current token, applied to left and its right operand (left
// becomes the operation).
void Parser::parseOperation(ExprPtr& left, int level)
{
    const Token& t = next();
    const int pos = t.pos;
    // the words in upper case, the symbols as written
    const QString op = t.kind == Token::Word ? t.text.toUpper() : t.text;
    // The right operand starts one level tighter, which makes equal operators group from the left:
    // in "a - b - c" the first right operand stops at the second minus, giving (a - b) - c.
    // Parsing it does not touch left, so the order in which the arguments are evaluated does not
    // matter.
    left = makeBinary(op, std::move(left), parseBinary(level + 1), pos);
}

// One comparison of left (left becomes the comparison): = <> < > <= >= with an operand of '&',
// [NOT] LIKE, [NOT] BETWEEN ... AND ..., [NOT] IN (...), IS [NOT] NULL.
void Parser::parseComparison(ExprPtr& left)
{
    const Token& t = peek();
    const int pos = t.pos;
    if (isComparisonSymbol(t)) {
        const QString op = next().text;
        // The operand starts above the comparisons, so a second comparison or an AND is left for
        // the loop in parseBinary.
        left = makeBinary(op, std::move(left), parseBinary(kConcat), pos);
        return;
    }
    // A NOT here is followed by LIKE, IN or BETWEEN, because binaryLevel has looked at the next
    // word before this call.
    bool negated = false;
    if (t.isWord("NOT")) {
        next();
        negated = true;
    }
    const Token& u = peek();
    auto e = std::make_unique<Expr>();
    e->pos = pos;
    e->negated = negated;
    // The compared value is args[0] in all these forms; a pattern, the bounds or the list items
    // follow it.
    e->args.push_back(std::move(left));
    if (u.isWord("LIKE")) {
        next();
        e->kind = ExprKind::Like;
        e->args.push_back(parseBinary(kConcat));
    } else if (u.isWord("BETWEEN")) {
        next();
        e->kind = ExprKind::Between;
        // The lower bound stops before AND, which binds looser than kConcat. So in "x BETWEEN 1
        // AND 5 AND y" the first AND separates the bounds and the second is left as the logical
        // operator.
        e->args.push_back(parseBinary(kConcat));
        expectWord("AND");
        e->args.push_back(parseBinary(kConcat));
    } else if (u.isWord("IN")) {
        next();
        e->kind = ExprKind::In;
        expectSymbol("(");
        // A subquery goes to e->select and leaves args with the compared value alone. An empty
        // list is refused, as parseExpr needs an operand.
        if (peek().isWord("SELECT")) {
            e->select = parseSelect();
        } else {
            do {
                e->args.push_back(parseExpr());
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
    } else {
        next(); // IS (binaryLevel saw it)
        e->kind = ExprKind::IsNull;
        // Here NOT comes after IS, so the flag is set from this place instead of from the word in
        // front.
        e->negated = acceptWord("NOT");
        if (!acceptWord("NULL"))
            failHere(QStringLiteral("expected NULL after IS"));
    }
    left = std::move(e);
}

// An operand of the operators from minLevel up: NOT and its operand (where minLevel allows it; no
// operator tighter than And may follow it), a sign and its operand, or a primary (a parenthesised
// expression among them) with its powers. ceiling: the tightest level of an operator that may
// follow the operand.
ExprPtr Parser::parseOperand(int minLevel, int& ceiling)
{
    const Token& t = peek();
    // NOT is accepted only where an operand may be as loose as NOT itself: "a AND NOT b" passes,
    // while "a = NOT b" asks for an operand from kConcat up and is refused.
    if (minLevel <= kNot && t.isWord("NOT")) {
        ceiling = kAnd;
        return parseNot();
    }
    if (t.isSymbol("-") || t.isSymbol("+"))
        return parseSigned();
    ExprPtr left;
    // "(SELECT" is left to parsePrimary, which reads it as a subquery. The nesting level taken
    // here ends with this block, before any powers are read.
    if (t.isSymbol("(") && !peek(1).isWord("SELECT")) {
        // a parenthesised expression, without the frames of parsePrimary and parseExpr
        const Nesting nesting(*this);
        next();
        left = parseBinary(kImp);
        expectSymbol(")");
    } else {
        left = parsePrimary();
    }
    // Powers are taken here, before a sign or a binary operator is applied, so they bind tightest.
    if (peek().isSymbol("^"))
        left = parsePowers(std::move(left));
    return left;
}

// NOT and its operand: the comparisons and what binds tighter.
ExprPtr Parser::parseNot()
{
    const Nesting nesting(*this);
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Unary;
    e->pos = next().pos;
    e->text = QStringLiteral("NOT");
    // Starts at the level of NOT itself, so "NOT NOT a" nests, and "NOT a = b" negates the whole
    // comparison.
    e->args.push_back(parseBinary(kNot));
    return e;
}

// A sign and its operand: a sign binds tighter than * and /, looser than ^.
ExprPtr Parser::parseSigned()
{
    const Nesting nesting(*this);
    const Token& t = next();
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Unary;
    e->pos = t.pos;
    e->text = t.text;
    // Only there to satisfy the signature: parseOperand lowers the ceiling for NOT alone, which
    // kUnary rules out.
    int ceiling = kMul;
    // The operand includes its powers, so "-2 ^ 2" is -(2 ^ 2), that is -4.
    e->args.push_back(parseOperand(kUnary, ceiling));
    return e;
}

// The powers of base: base ^ x ^ y ..., left-associative.
ExprPtr Parser::parsePowers(ExprPtr base)
{
    // Each result becomes the base of the next power: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64, not 2 ^ 9 =
    // 512. For this the exponent must be a bare primary, which leaves the next ^ to the loop.
    ExprPtr left = std::move(base);
    while (peek().isSymbol("^")) {
        const int pos = next().pos;
        // The exponent may carry its own sign: 2 ^ -1.
        ExprPtr right;
        // Only one sign is taken, and it covers just the primary behind it: 2 ^ -1 ^ 2 is (2 ^ -1)
        // ^ 2.
        if (peek().isSymbol("-") || peek().isSymbol("+")) {
            const Token& s = next();
            right = std::make_unique<Expr>();
            right->kind = ExprKind::Unary;
            right->pos = s.pos;
            right->text = s.text;
            right->args.push_back(parsePrimary());
        } else {
            right = parsePrimary();
        }
        left = makeBinary(QStringLiteral("^"), std::move(left), std::move(right), pos);
    }
    return left;
}

// Reads one literal, name, call, star or parenthesised item, with no operators around it. t stays
// valid after next(), so its kind and position can still be used later in the method.
ExprPtr Parser::parsePrimary()
{
    const Token& t = peek();
    auto e = std::make_unique<Expr>();
    e->pos = t.pos;
    switch (t.kind) {
    case Token::Number:
        e->kind = ExprKind::Number;
        e->text = next().text;
        // Writes .5 as 0.5, so the text in the tree has a digit before the point.
        if (e->text.startsWith(QLatin1Char('.')))
            e->text.prepend(QLatin1Char('0'));
        return e;
    case Token::String:
        e->kind = ExprKind::String;
        e->text = next().text;
        return e;
    case Token::Date: {
        // An empty result means the literal was not understood. It is converted before the token
        // is consumed, and the error shows the literal as it was written.
        const QString text = parseDateLiteral(t.text);
        if (text.isEmpty())
            fail(QStringLiteral("invalid date literal #%1#").arg(t.text), t.pos);
        next();
        e->kind = ExprKind::Date;
        e->text = text;
        return e;
    }
    case Token::Question:
        next();
        e->kind = ExprKind::Question;
        return e;
    case Token::AtName:
        e->kind = ExprKind::AtName;
        e->text = next().text;
        return e;
    case Token::Symbol:
        if (t.isSymbol("(")) {
            next();
            if (peek().isWord("SELECT")) {
                e->kind = ExprKind::Subquery;
                e->select = parseSelect();
                expectSymbol(")");
                return e;
            }
            // parseOperand handles most parentheses itself; this path serves an exponent, as in 2
            // ^ (1 + 2), which comes here directly from parsePowers.
            ExprPtr inner = parseExpr();
            expectSymbol(")");
            return inner;
        }
        // The star of "SELECT *" arrives here as an ordinary expression, so the select list needs
        // no case for it.
        if (t.isSymbol("*")) {
            next();
            e->kind = ExprKind::Star;
            return e;
        }
        failHere(QStringLiteral("expected an expression"));
    case Token::QuotedName:
    case Token::Word: {
        // The special words are tested for plain words only, so a quoted name such as [Yes] or
        // [Null] remains a column name.
        if (t.kind == Token::Word) {
            if (t.isWord("NULL")) {
                next();
                e->kind = ExprKind::Null;
                return e;
            }
            if (t.isWord("TRUE") || t.isWord("YES")) {
                next();
                e->kind = ExprKind::Bool;
                // True is stored as -1, the value Jet gives it, and YES is the same constant as
                // TRUE.
                e->text = QStringLiteral("-1");
                return e;
            }
            if (t.isWord("FALSE") || t.isWord("NO")) {
                next();
                e->kind = ExprKind::Bool;
                e->text = QStringLiteral("0");
                return e;
            }
            // Must come before the test for reserved words, as EXISTS is one of them.
            if (t.isWord("EXISTS")) {
                next();
                expectSymbol("(");
                e->kind = ExprKind::Exists;
                e->select = parseSelect();
                expectSymbol(")");
                return e;
            }
            // Asc is a function as well as a keyword of ORDER BY.
            if (isReserved(t) && !(t.isWord("ASC") && peek(1).isSymbol("(")))
                failHere(
                    QStringLiteral("expected an expression, found the keyword %1").arg(t.text.toUpper()));
            // A plain word directly before a parenthesis is a function call, whatever its name;
            // which functions exist is not checked here. A quoted name does not get this far and
            // stays a name.
            if (peek(1).isSymbol("(")) {
                e->kind = ExprKind::Call;
                e->text = next().text;
                next(); // (
                if (acceptSymbol(")"))
                    return e;
                // The star is recorded as a flag with args left empty, so that Count(*) can be
                // told from a call without arguments.
                if (peek().isSymbol("*") && peek(1).isSymbol(")")) {
                    next();
                    next();
                    e->star = true;
                    return e;
                }
                if (acceptWord("DISTINCT"))
                    e->distinct = true;
                do {
                    e->args.push_back(parseExpr());
                } while (acceptSymbol(","));
                expectSymbol(")");
                return e;
            }
        }
        e->kind = ExprKind::Name;
        e->bracketed = t.kind == Token::QuotedName;
        e->text = next().text;
        if (peek().isSymbol(".") || peek().isSymbol("!")) {
            next();
            // "t.*" becomes a star whose qualifier is the table, with the text empty.
            if (acceptSymbol("*")) {
                e->kind = ExprKind::Star;
                e->qualifier = e->text;
                e->text.clear();
                return e;
            }
            // Only the token kind is checked, not the reserved words: after a separator "t.Order"
            // is unambiguous and needs no quoting.
            const Token& c = peek();
            if (c.kind != Token::Word && c.kind != Token::QuotedName)
                failHere(QStringLiteral("expected a column name after '.'"));
            e->qualifier = e->text;
            // The flag now describes the column name and no longer the table in front of it.
            e->bracketed = c.kind == Token::QuotedName;
            e->text = next().text;
            if (peek().isSymbol(".") || peek().isSymbol("!"))
                failHere(QStringLiteral("names of more than two parts are not supported"));
        }
        return e;
    }
    case Token::End:
        failHere(QStringLiteral("expected an expression"));
    }
    failHere(QStringLiteral("expected an expression"));
}

// ---- Date literals ---------------------------------------------------------------------------

namespace {

// Two-digit years turn at 30: 29 becomes 2029 and 30 becomes 1930. The number of digits decides,
// not the value, so a year written 0029 stays 29.
int expandYear(int y, int digits)
{
    if (digits <= 2)
        return y < 30 ? 2000 + y : 1900 + y;
    return y;
}

// Reads "14:30", "14:30:15" or "2 PM". It returns false for text that is not a time or is out of
// range, such as 25:00; the caller must then not use the time.
bool parseTimePart(const QString& text, QTime& time)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2}))?(?::(\d{1,2}))?\s*(AM|PM|A\.M\.|P\.M\.)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    // Without this, "#7#" would be read as seven o'clock. One colon or an AM/PM mark is enough to
    // make a time.
    if (m.captured(2).isEmpty() && ampm.isEmpty())
        return false; // a lone number is no time
    // With a mark the hour must be from 1 to 12, so "13:00 PM" is refused. 12 AM becomes 0, 12 PM
    // stays 12, and 3 PM becomes 15.
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12)
            return false;
        const bool pm = ampm.startsWith(QLatin1Char('P'));
        if (h == 12)
            h = pm ? 12 : 0;
        else if (pm)
            h += 12;
    }
    time = QTime(h, mi, s);
    return time.isValid();
}

} // namespace

// Tries year-month-day first, then the forms that begin with the day, then a time alone. An empty
// string is the sign of failure, for an unknown form as well as for a date or time that does not
// exist.
QString parseDateLiteral(const QString& literal)
{
    const QString text = literal.trimmed();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T]+(.+))?$)"));
    // The back reference \2 requires the same separator twice, so "1/2-2020" does not match.
    static const QRegularExpression dmy(
        QStringLiteral(R"(^(\d{1,2})([/.\-])(\d{1,2})\2(\d{2}|\d{4})(?:\s+(.+))?$)"));
    QDate date;
    // Midnight is the default, and it stands when the literal has no time part.
    QTime time(0, 0);
    QString timeText;
    if (auto m = iso.match(text); m.hasMatch()) {
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        timeText = m.captured(4);
    } else if (auto m = dmy.match(text); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(3).toInt();
        const int y = expandYear(m.captured(4).toInt(), int(m.captured(4).size()));
        const bool slash = m.captured(2) == QLatin1String("/");
        // Day first, as the system writes its literals; a second number that cannot be a month
        // makes a slash date US month/day.
        date = QDate(y, b, a);
        // The swap is tried only when day first fails: 3/4/2020 is 3 April, while 1/13/2020 has no
        // month 13 and becomes 13 January. 31/2/2020 is not swapped, because 2 is a possible
        // month, and so it is refused.
        if (!date.isValid() && slash && b > 12 && a <= 12)
            date = QDate(y, a, b);
        timeText = m.captured(5);
    } else if (parseTimePart(text, time)) {
        // A time alone gets 30 December 1899, the day zero of Jet dates, so its date part counts
        // as 0.
        date = QDate(1899, 12, 30);
    } else {
        return {};
    }
    if (!date.isValid())
        return {};
    // A text after the date that is not a time makes the whole literal invalid; the date is not
    // used without it.
    if (!timeText.isEmpty() && !parseTimePart(timeText, time))
        return {};
    return dateTimeToText(basic::wallClock(date, time));
}

} // namespace jetsql
