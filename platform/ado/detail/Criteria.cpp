/*
 * Turns the text of a filter, such as Name = 'x' AND Amount > 3, into a tree of comparisons and
 * tests the rows of a RowStore against it. The parser pulls tokens from the lexer, resolves field
 * names to column indexes and converts the literals into the domain of their column once, so that
 * testing a row compares ready values. Rows are tested singly, or looked up through the equality
 * indexes of the store; an empty optional from a lookup means that the index cannot answer, not
 * that no row fits. Two shortcuts build the node of a single equality without the parser and have
 * to give what the parser would give. A tree holds column indexes, so it fits only a store whose
 * columns are laid out as they were when it was built.
 */
#include "ado/detail/Criteria.h"

#include "ado/detail/LruCache.h"

#include "ado/Error.h"
#include "basic/Basic.h"
#include "jetsql/JetSql.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace ado::detail {

namespace {

const QString kSource = QStringLiteral("ado.Recordset");

[[noreturn]] void malformed(const QString& text, const QString& why)
{
    // Both texts go into one call of arg, which fills the places in a single pass: a "%2" inside
    // the user's criterion stays as it is and is not taken for the place of the reason.
    raise(err::InvalidArgument, kSource,
          QStringLiteral("Das Kriterium \"%1\" ist ungültig: %2.").arg(text.left(200), why));
}

enum class Tok {
    End,
    LParen,
    RParen,
    Name,
    String,
    Number,
    Date,
    Op,
    And,
    Or,
    Like,
    Is,
    Not,
    Null,
    True,
    False
};

struct Token {
    Tok kind = Tok::End;
    QString text; // name, string, number text, operator
    int64_t date = 0;
};

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// dd/mm/yyyy, dd.mm.yyyy or yyyy-mm-dd, with an optional time hh:mm[:ss]; day first.
bool parseFilterDate(const QString& in, int64_t& packed)
{
    const QString s = in.trimmed();
    const int blank = s.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? s : s.left(blank);
    const QString timePart = blank < 0 ? QString() : s.mid(blank + 1).trimmed();
    QDate date;
    // A dash decides for the order year, month, day; the other two separators are read day first,
    // so 03/04/2024 is the 3rd of April.
    if (datePart.contains(QLatin1Char('-'))) {
        const QStringList p = datePart.split(QLatin1Char('-'));
        if (p.size() != 3)
            return false;
        // A part that is no number comes back from toInt as 0, and QDate accepts no year, month or
        // day 0, so the isValid test below rejects it without flags of its own.
        date = QDate(p[0].toInt(), p[1].toInt(), p[2].toInt());
    } else {
        const QChar sep = datePart.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('.');
        const QStringList p = datePart.split(sep);
        if (p.size() != 3)
            return false;
        bool okD, okM, okY;
        const int d = p[0].toInt(&okD), m = p[1].toInt(&okM);
        int y = p[2].toInt(&okY);
        if (!okD || !okM || !okY)
            return false;
        // A year of one or two digits falls into 1930 to 2029: 29 becomes 2029, 30 becomes 1930.
        if (p[2].size() <= 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, m, d);
    }
    if (!date.isValid())
        return false;
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        const QStringList t = timePart.split(QLatin1Char(':'));
        if (t.size() < 2 || t.size() > 3)
            return false;
        // ok3 starts as true because the seconds may be left out: "10:30" has two parts and is
        // read as 10:30:00.
        bool ok1, ok2, ok3 = true;
        const int h = t[0].toInt(&ok1), mi = t[1].toInt(&ok2);
        const int se = t.size() == 3 ? t[2].toInt(&ok3) : 0;
        time = QTime(h, mi, se);
        if (!ok1 || !ok2 || !ok3 || !time.isValid())
            return false;
    }
    packed = packDate(date, time);
    return true;
}

// Gives one token per call and keeps nothing but its position; once the text is used up, further
// calls give End again. The text is held by reference and has to outlive the lexer.
class Lexer {
public:
    explicit Lexer(const QString& text) : m_s(text) {}

    Token next()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        Token t;
        if (m_i >= m_s.size())
            return t;
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('(')) {
            ++m_i;
            t.kind = Tok::LParen;
        } else if (c == QLatin1Char(')')) {
            ++m_i;
            t.kind = Tok::RParen;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            // A delimited name skips the lookup of the grammar's words further down, so a field
            // called Like or Null can be reached as [Like] or [Null]. There is no escape for the
            // closing sign: the name ends at the first one.
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const int end = m_s.indexOf(close, m_i + 1);
            if (end < 0)
                malformed(m_s, QStringLiteral("ein Feldname ist nicht abgeschlossen"));
            t.kind = Tok::Name;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            m_i = end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.kind = Tok::String;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    malformed(m_s, QStringLiteral("ein Text ist nicht abgeschlossen"));
                if (m_s[m_i] == c) {
                    // The delimiter written twice stands for itself: 'it''s' gives it's. The other
                    // kind of quote needs no doubling, since only the sign that opened the text
                    // ends it.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == c) {
                        t.text += c;
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                t.text += m_s[m_i++];
            }
        } else if (c == QLatin1Char('#')) {
            const int end = m_s.indexOf(QLatin1Char('#'), m_i + 1);
            if (end < 0)
                malformed(m_s, QStringLiteral("ein Datum ist nicht abgeschlossen"));
            t.kind = Tok::Date;
            t.text = m_s.mid(m_i + 1, end - m_i - 1);
            // The date is converted while it is read, so a bad one raises here, before the parser
            // looks at whether a date may stand in this place.
            if (!parseFilterDate(t.text, t.date))
                malformed(m_s, QStringLiteral("'%1' ist kein Datum").arg(t.text));
            m_i = end + 1;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.kind = Tok::Op;
            t.text = c;
            ++m_i;
            // Builds <=, >= and <>. A second sign after '=' is left unread, so "==" gives two
            // operators and the parser then fails for want of a value.
            if (m_i < m_s.size() &&
                (m_s[m_i] == QLatin1Char('=') || (c == QLatin1Char('<') && m_s[m_i] == QLatin1Char('>')))) {
                if (c != QLatin1Char('='))
                    t.text += m_s[m_i++];
            }
        } else if (c.isDigit() ||
                   ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')) &&
                    m_i + 1 < m_s.size() && (m_s[m_i + 1].isDigit() || m_s[m_i + 1] == QLatin1Char('.')))) {
            const int start = m_i;
            if (c == QLatin1Char('-') || c == QLatin1Char('+'))
                ++m_i;
            // Takes a run of digits and points without judging it: 1.2.3 is one token. Whether it
            // is a number is settled when the value is converted, and a text column takes it as it
            // is spelled.
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                ++m_i;
            if (m_i < m_s.size() && (m_s[m_i] == QLatin1Char('e') || m_s[m_i] == QLatin1Char('E'))) {
                // Looks ahead with j and moves on only when a digit follows the e and its optional
                // sign. In "1e5" the exponent belongs to the number; in "1e" the position stays
                // before the e, and the test for a name below takes the whole as a name.
                int j = m_i + 1;
                if (j < m_s.size() && (m_s[j] == QLatin1Char('+') || m_s[j] == QLatin1Char('-')))
                    ++j;
                if (j < m_s.size() && m_s[j].isDigit()) {
                    m_i = j;
                    while (m_i < m_s.size() && m_s[m_i].isDigit())
                        ++m_i;
                }
            }
            t.text = m_s.mid(start, m_i - start);
            if (m_i < m_s.size() && isNameChar(m_s[m_i])) {
                // a name that begins with digits
                while (m_i < m_s.size() && isNameChar(m_s[m_i]))
                    ++m_i;
                t.kind = Tok::Name;
                t.text = m_s.mid(start, m_i - start);
            } else {
                t.kind = Tok::Number;
            }
        } else if (isNameChar(c)) {
            const int start = m_i;
            while (m_i < m_s.size() && isNameChar(m_s[m_i]))
                ++m_i;
            t.text = m_s.mid(start, m_i - start);
            const QString u = t.text.toUpper();
            if (u == QLatin1String("AND"))
                t.kind = Tok::And;
            else if (u == QLatin1String("OR"))
                t.kind = Tok::Or;
            else if (u == QLatin1String("LIKE"))
                t.kind = Tok::Like;
            else if (u == QLatin1String("IS"))
                t.kind = Tok::Is;
            else if (u == QLatin1String("NOT"))
                t.kind = Tok::Not;
            else if (u == QLatin1String("NULL"))
                t.kind = Tok::Null;
            else if (u == QLatin1String("TRUE"))
                t.kind = Tok::True;
            else if (u == QLatin1String("FALSE"))
                t.kind = Tok::False;
            else
                t.kind = Tok::Name;
        } else {
            malformed(m_s, QStringLiteral("unerwartetes Zeichen '%1'").arg(c));
        }
        return t;
    }

private:
    const QString& m_s;
    int m_i = 0;
};

// How the cells of a column are compared. The domain is settled once per comparison and steers
// both the conversion of the literal and the reading of the cell, so a new domain needs a branch
// in value, compareOdd and evalCompare alike.
enum class Domain { Number, Bool, Date, Text };

Domain domainOf(const ColumnMeta& m)
{
    // Asked before the storage: the cells of a Boolean column are read as integers, and as plain
    // numbers 1 and -1 would differ although both mean true.
    if (m.type == adBoolean)
        return Domain::Bool;
    switch (m.storage) {
    case Storage::Int32:
    case Storage::Int64:
    case Storage::Double:
        return Domain::Number;
    case Storage::Date:
        return Domain::Date;
    default:
        return Domain::Text;
    }
}

// The pattern of a LIKE criterion ('*' and '%' are wildcards) as a pattern of basic::Like.
QString likePattern(const QString& p)
{
    QString out;
    out.reserve(p.size() + 4);
    // '?', '#' and '[' are ordinary characters in a criterion but special in basic::Like, so they
    // are put in brackets: "A?1%" becomes "A[?]1*".
    for (QChar c : p) {
        if (c == QLatin1Char('*') || c == QLatin1Char('%'))
            out += QLatin1Char('*');
        else if (c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + QString(c) + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

} // namespace

// One node of the tree: And and Or use only children, Compare uses the fields below them. Of the
// values, number serves the domains Number and Bool, date serves Date, and text with folded serves
// Text; LIKE puts its pattern into text whatever the domain is.
struct Criteria::Node {
    enum Kind { And, Or, Compare } kind = Compare;
    std::vector<std::unique_ptr<Node>> children; // And / Or
    // Compare
    int column = -1;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull } op = Eq;
    Domain domain = Domain::Text;
    Number number; // Number, Bool
    int64_t date = 0;
    QString text;
    QString folded;
    // The value as the equality index of the store looks it up. LIKE and the tests for null leave
    // it at its default; the default key is also what the lookups use to ask for the null rows.
    IndexKey key;
};

namespace {

using Node = Criteria::Node;

// Recursive descent with one token of lookahead: m_tok is the token not yet consumed, and each
// parse method leaves it on the first token behind what it has read. Text and store are held by
// reference for the time of the parse.
class Parser {
public:
    Parser(const QString& text, const RowStore& store) : m_text(text), m_lex(text), m_store(store)
    {
        advance();
    }

    std::unique_ptr<Node> parseAll()
    {
        auto n = parseOr();
        // Without this test the tail of "A=1 B=2" would be dropped silently and the filter would
        // let through more rows than its text says.
        if (m_tok.kind != Tok::End)
            malformed(m_text, QStringLiteral("unerwarteter Text nach dem Ausdruck"));
        return n;
    }

private:
    void advance() { m_tok = m_lex.next(); }

    // OR binds weaker than AND: A=1 OR B=2 AND C=3 becomes Or(A=1, And(B=2, C=3)). A chain of the
    // same operator becomes one node with many children, and a single operand is returned without
    // a node around it, which isSingleComparison and indexedRows rely on.
    std::unique_ptr<Node> parseOr()
    {
        auto first = parseAnd();
        if (m_tok.kind != Tok::Or)
            return first;
        auto n = std::make_unique<Node>();
        n->kind = Node::Or;
        n->children.push_back(std::move(first));
        while (m_tok.kind == Tok::Or) {
            advance();
            n->children.push_back(parseAnd());
        }
        return n;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto first = parseFactor();
        if (m_tok.kind != Tok::And)
            return first;
        auto n = std::make_unique<Node>();
        n->kind = Node::And;
        n->children.push_back(std::move(first));
        while (m_tok.kind == Tok::And) {
            advance();
            n->children.push_back(parseFactor());
        }
        return n;
    }

    std::unique_ptr<Node> parseFactor()
    {
        if (m_tok.kind == Tok::LParen) {
            // Every open parenthesis costs three nested calls, so the depth is limited to keep the
            // stack bounded. The counter goes down again at the closing one: it limits the
            // parentheses open at the same time, not their number in the text.
            if (++m_depth > 200)
                malformed(m_text, QStringLiteral("zu tief geschachtelt"));
            advance();
            auto n = parseOr();
            if (m_tok.kind != Tok::RParen)
                malformed(m_text, QStringLiteral("eine Klammer ist nicht geschlossen"));
            advance();
            --m_depth;
            return n;
        }
        // A comparison has to begin with a field. The words of the grammar are not names, so a
        // leading NOT is refused here; NOT is accepted only between IS and Null.
        if (m_tok.kind != Tok::Name)
            malformed(m_text, QStringLiteral("ein Feldname wird erwartet"));
        auto n = std::make_unique<Node>();
        n->column = columnOf(m_tok.text);
        n->domain = domainOf(m_store.columns[size_t(n->column)]);
        advance();
        if (m_tok.kind == Tok::Is) {
            advance();
            bool neg = false;
            if (m_tok.kind == Tok::Not) {
                neg = true;
                advance();
            }
            if (m_tok.kind != Tok::Null)
                malformed(m_text, QStringLiteral("nach IS wird Null erwartet"));
            advance();
            n->op = neg ? Node::IsNotNull : Node::IsNull;
            return n;
        }
        if (m_tok.kind == Tok::Like) {
            advance();
            // The pattern is taken as text whatever the column's type is, so LIKE 12 and LIKE '12'
            // are the same; the conversion in value is skipped.
            if (m_tok.kind != Tok::String && m_tok.kind != Tok::Number)
                malformed(m_text, QStringLiteral("nach LIKE wird ein Text erwartet"));
            n->op = Node::Like;
            n->text = likePattern(m_tok.text);
            advance();
            return n;
        }
        if (m_tok.kind != Tok::Op)
            malformed(m_text, QStringLiteral("ein Vergleichsoperator wird erwartet"));
        const QString op = m_tok.text;
        // The lexer makes no operators but these six, which is why the last branch needs no test.
        n->op = op == QLatin1String("=")    ? Node::Eq
                : op == QLatin1String("<>") ? Node::Ne
                : op == QLatin1String("<")  ? Node::Lt
                : op == QLatin1String(">")  ? Node::Gt
                : op == QLatin1String("<=") ? Node::Le
                                            : Node::Ge;
        advance();
        // value reads the literal from m_tok without consuming it, so that mismatch can still name
        // it; the advance after it steps over the literal.
        value(*n);
        advance();
        return n;
    }

    int columnOf(const QString& name) const
    {
        // Where two columns have the same name, the first one wins; equal and plainEquality search
        // in the same way and have to keep doing so.
        for (size_t i = 0; i < m_store.columns.size(); ++i)
            if (m_store.columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        raise(err::ItemNotFound, kSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    }

    [[noreturn]] void mismatch() const
    {
        malformed(m_text, QStringLiteral("der Wert '%1' passt nicht zum Typ des Feldes").arg(m_tok.text));
    }

    // The literal converted into the domain of the compared column.
    void value(Node& n)
    {
        const Tok k = m_tok.kind;
        if (k == Tok::Null) {
            // A comparison with Null is turned into a test for null, since evalCompare lets a null
            // cell fail all other comparisons. The order operators have no such meaning and raise.
            if (n.op == Node::Eq)
                n.op = Node::IsNull;
            else if (n.op == Node::Ne)
                n.op = Node::IsNotNull;
            else
                malformed(m_text, QStringLiteral("Null kann nur mit = oder <> verglichen werden"));
            return;
        }
        if (k != Tok::String && k != Tok::Number && k != Tok::Date && k != Tok::True && k != Tok::False)
            malformed(m_text, QStringLiteral("ein Wert wird erwartet"));
        switch (n.domain) {
        case Domain::Number:
        case Domain::Bool: {
            Number d;
            if (k == Tok::Number || k == Tok::String) {
                bool ok = numberOfText(m_tok.text, d);
                // Only quoted text gets the further attempts: the words for true and false on a
                // Boolean column, then whatever basic::IsNumeric accepts. A bare number that
                // numberOfText refuses, such as 1.2.3, is a mismatch.
                if (!ok && k == Tok::String) {
                    const QString s = m_tok.text.trimmed();
                    if (n.domain == Domain::Bool &&
                        (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
                         s.compare(QLatin1String("Wahr"), Qt::CaseInsensitive) == 0)) {
                        d = Number::of(int64_t(-1));
                        ok = true;
                    } else if (n.domain == Domain::Bool &&
                               (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
                                s.compare(QLatin1String("Falsch"), Qt::CaseInsensitive) == 0)) {
                        d = Number::of(int64_t(0));
                        ok = true;
                    } else if (basic::IsNumeric(QVariant(s))) {
                        d = Number::of(basic::CDbl(QVariant(s)));
                        ok = true;
                    }
                }
                if (!ok)
                    mismatch();
            } else if (k == Tok::True) {
                d = Number::of(int64_t(-1));
            } else if (k == Tok::False) {
                d = Number::of(int64_t(0));
            } else {
                d = Number::of(basic::DateToDouble(unpackDate(m_tok.date)));
            }
            // Reduces every number to -1 or 0, as evalCompare does with the cell: Flag = 1, Flag =
            // -1 and Flag = True all find the same rows.
            if (n.domain == Domain::Bool)
                d = Number::of(int64_t(compareNumbers(d, Number::of(int64_t(0))) != 0 ? -1 : 0));
            n.number = d;
            // A whole number takes the integer key and others the key of the double; key and
            // number have to stand for the same value, or a lookup and a scan would give different
            // rows.
            n.key = d.whole ? intKey(d.i) : numberKey(d.d);
            return;
        }
        case Domain::Date: {
            int64_t packed = 0;
            if (k == Tok::Date) {
                packed = m_tok.date;
            } else if (k == Tok::String) {
                // The stored form is tried first, then the day-first form of the filter, and
                // basic::ParseDate last, so that its reading counts only for texts the first two
                // refuse.
                const QByteArray u = m_tok.text.trimmed().toUtf8();
                if (!parseStoredDate(u.constData(), int(u.size()), packed) &&
                    !parseFilterDate(m_tok.text, packed)) {
                    const auto d = basic::ParseDate(m_tok.text);
                    if (!d)
                        mismatch();
                    packed = packDate(*d);
                }
            } else if (k == Tok::Number) {
                bool ok = false;
                const double d = m_tok.text.toDouble(&ok);
                if (!ok)
                    mismatch();
                packed = packedFromOleDate(d);
            } else {
                mismatch();
            }
            n.date = packed;
            n.key = intKey(packed);
            return;
        }
        case Domain::Text:
            if (k == Tok::Date)
                n.text = basic::CStr(QVariant(unpackDate(m_tok.date)));
            else
                n.text = m_tok.text;
            // Folded once here, so that testing a row for = or <> folds only the cell.
            n.folded = n.text.toCaseFolded();
            n.key = textKey(n.text);
            return;
        }
    }

    const QString& m_text;
    Lexer m_lex;
    const RowStore& m_store;
    Token m_tok;
    int m_depth = 0;
};

// The outcome of a comparison whose result c is -1, 0, 1 (a against the value), or 2 for unordered.
bool ordered(Node::Op op, int c)
{
    // Unordered numbers differ from each other but are neither less, equal nor greater, so only <>
    // holds.
    if (c == 2)
        return op == Node::Ne;
    switch (op) {
    case Node::Eq:
        return c == 0;
    case Node::Ne:
        return c != 0;
    case Node::Lt:
        return c < 0;
    case Node::Gt:
        return c > 0;
    case Node::Le:
        return c <= 0;
    case Node::Ge:
        return c >= 0;
    default:
        return false;
    }
}

// Needs only == and < of the type. It serves packed dates and the sign of a text comparison;
// numbers use the other overload, which knows the unordered outcome.
template <class T> bool ordered(Node::Op op, const T& a, const T& b)
{
    switch (op) {
    case Node::Eq:
        return a == b;
    case Node::Ne:
        return !(a == b);
    case Node::Lt:
        return a < b;
    case Node::Gt:
        return b < a;
    case Node::Le:
        return !(b < a);
    case Node::Ge:
        return !(a < b);
    default:
        return false;
    }
}

bool compareText(const Node& n, const QString& v)
{
    if (n.op == Node::Like)
        return basic::Like(v, n.text, true);
    if (n.op == Node::Eq)
        return v.toCaseFolded() == n.folded;
    if (n.op == Node::Ne)
        return v.toCaseFolded() != n.folded;
    // ordered as the collation UNOCASE orders, so that a filter and a WHERE clause agree
    const int d = jetsql::compareText(v, n.text);
    const int c = d < 0 ? -1 : (d > 0 ? 1 : 0);
    return ordered(n.op, c, 0);
}

// A cell that holds a value outside its column's storage, compared through its variant.
bool compareOdd(const Node& n, const QVariant& v)
{
    if (n.op == Node::Like)
        return basic::Like(basic::CStr(v), n.text, true);
    switch (n.domain) {
    case Domain::Number:
    case Domain::Bool: {
        Number d;
        if (!numberOfVariant(v, d)) {
            bool ok = false;
            d = Number::of(v.toDouble(&ok));
            // A cell that cannot be read as a number fails every operator here, <> too: the text
            // "abc" in a number column is found neither by = 5 nor by <> 5.
            if (!ok)
                return false;
        }
        if (n.domain == Domain::Bool)
            d = Number::of(int64_t(compareNumbers(d, Number::of(int64_t(0))) != 0 ? -1 : 0));
        return ordered(n.op, compareNumbers(d, n.number));
    }
    case Domain::Date:
        if (v.typeId() != QMetaType::QDateTime)
            return false;
        return ordered(n.op, packDate(v.toDateTime()), n.date);
    case Domain::Text:
        return compareText(n, v.toString());
    }
    return false;
}

bool evalCompare(const Node& n, const RowStore& store, int row)
{
    const int col = n.column;
    const bool null = store.isNull(row, col);
    // The two tests for null come first because they are the only ones a null cell can pass. Below
    // them a null cell fails even <>, so A <> 5 leaves out the rows where A is null.
    if (n.op == Node::IsNull)
        return null;
    if (n.op == Node::IsNotNull)
        return !null;
    if (null)
        return false;
    // Has to stand before the typed reads below, which take the cell for a value of the column's
    // storage.
    if (store.hasOdd(row, col))
        return compareOdd(n, store.value(row, col));
    const ColumnMeta& m = store.columns[size_t(col)];
    if (n.op == Node::Like) {
        if (m.storage == Storage::Text)
            return basic::Like(store.textAt(row, col), n.text, true);
        return basic::Like(basic::CStr(store.value(row, col)), n.text, true);
    }
    switch (n.domain) {
    case Domain::Number: {
        Number d;
        if (m.storage == Storage::Int32)
            d = Number::of(int64_t(store.int32At(row, col)));
        else if (m.storage == Storage::Int64)
            d = Number::of(store.int64At(row, col));
        else
            d = Number::of(m.type == adSingle ? singleValue(store.doubleAt(row, col))
                                              : store.doubleAt(row, col));
        return ordered(n.op, compareNumbers(d, n.number));
    }
    case Domain::Bool: {
        const Number d = Number::of(int64_t(store.int32At(row, col) != 0 ? -1 : 0));
        return ordered(n.op, compareNumbers(d, n.number));
    }
    case Domain::Date:
        // Compares the packed integers directly, which rests on packDate giving the later moment
        // the greater number.
        return ordered(n.op, store.int64At(row, col), n.date);
    case Domain::Text:
        if (m.storage != Storage::Text)
            return compareText(n, store.value(row, col).toString());
        return compareText(n, store.textAt(row, col));
    }
    return false;
}

bool eval(const Node& n, const RowStore& store, int row)
{
    switch (n.kind) {
    case Node::And:
        for (const auto& c : n.children)
            if (!eval(*c, store, row))
                return false;
        return true;
    case Node::Or:
        for (const auto& c : n.children)
            if (eval(*c, store, row))
                return true;
        return false;
    case Node::Compare:
        return evalCompare(n, store, row);
    }
    return false;
}

// Rows that may match, taken from the equality indexes. An empty optional means that the rows
// cannot be narrowed and all have to be scanned; an empty vector means that no row comes into
// question. Under an And the result can hold rows that do not match, so they still have to go
// through matches.
std::optional<std::vector<int32_t>> cand(const Node& n, RowStore& store)
{
    switch (n.kind) {
    case Node::Compare: {
        if (n.op != Node::Eq && n.op != Node::IsNull)
            return std::nullopt;
        const EqIndex& ix = store.index(n.column);
        const std::span<const int32_t> rows = ix.find(n.op == Node::IsNull ? IndexKey{} : n.key);
        return std::vector<int32_t>(rows.begin(), rows.end());
    }
    case Node::And: {
        // A match of the And has to be among the rows of every child, so the shortest list is
        // enough. If A=1 gives 500 rows and B=2 gives 3, the 3 are returned and A=1 is left for
        // matches to check. Children without an index are passed over; with none left, best stays
        // empty.
        std::optional<std::vector<int32_t>> best;
        for (const auto& c : n.children) {
            auto r = cand(*c, store);
            if (r && (!best || r->size() < best->size()))
                best = std::move(r);
        }
        return best;
    }
    case Node::Or: {
        std::vector<int32_t> all;
        for (const auto& c : n.children) {
            auto r = cand(*c, store);
            // One child that cannot be looked up spoils the whole Or: its rows would be missing
            // from the union.
            if (!r)
                return std::nullopt;
            all.insert(all.end(), r->begin(), r->end());
        }
        // A row can come from several children, and unique removes only neighbours, hence the
        // sort: {2, 5} and {5, 7} give {2, 5, 7}.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }
    }
    return std::nullopt;
}

} // namespace

Criteria::~Criteria() = default;

std::unique_ptr<Criteria> Criteria::parse(const QString& text, const RowStore& store)
{
    std::unique_ptr<Criteria> c(new Criteria);
    c->m_text = text;
    if (text.trimmed().isEmpty())
        malformed(text, QStringLiteral("das Kriterium ist leer"));
    // The parser gets the copy inside the Criteria, not the caller's text, as it and its lexer
    // keep references to it.
    Parser p(c->m_text, store);
    c->m_root = p.parseAll();
    return c;
}

namespace {
// The text of the criterion "field = value" as Criteria::equal reads it.
QString equalityText(const QString& field, const QVariant& value)
{
    QString quoted = value.toString();
    // Doubled quotes are what the lexer turns back into one: O'Neil is written as 'O''Neil'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('[') + field + QStringLiteral("] = ") +
           (basic::IsNull(value) ? QStringLiteral("Null") : QLatin1Char('\'') + quoted + QLatin1Char('\''));
}
} // namespace

std::unique_ptr<Criteria> Criteria::equal(const QString& field, const QVariant& value, const RowStore& store)
{
    int column = -1;
    for (size_t i = 0; i < store.columns.size() && column < 0; ++i)
        if (store.columns[i].name.compare(field, Qt::CaseInsensitive) == 0)
            column = int(i);
    if (column < 0) // raised as parse raises it for a field the recordset lacks
        return parse(equalityText(field, value), store);
    const Domain domain = domainOf(store.columns[size_t(column)]);
    const int type = value.typeId();
    const bool whole = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Short ||
                       type == QMetaType::UInt;
    auto n = std::make_unique<Node>();
    n->column = column;
    n->domain = domain;
    // The three cases below need no conversion and are built directly, op staying at its default
    // Eq. Null comes first, as it becomes a test for null in every domain. Other pairs, a date or
    // a double for instance, take the way through the text and get the conversions of value.
    if (basic::IsNull(value)) {
        n->op = Node::IsNull;
    } else if (domain == Domain::Text && type == QMetaType::QString) {
        n->text = value.toString();
        n->folded = n->text.toCaseFolded();
        n->key = textKey(n->text);
    } else if (domain == Domain::Number && whole) {
        n->number = Number::of(int64_t(value.toLongLong()));
        n->key = intKey(n->number.i);
    } else {
        return parse(equalityText(field, value), store);
    }
    std::unique_ptr<Criteria> c(new Criteria);
    // (its text is put together when it is asked for: a lookup of one value after another does not)
    c->m_textField = field;
    c->m_textValue = value;
    c->m_root = std::move(n);
    return c;
}

const QString& Criteria::text() const
{
    // Either part alone shows that the text is still to be built: a null value may be an invalid
    // variant, yet its field name is there. Both are cleared afterwards, so the text is built
    // once. The method is const but writes members, so a first call must not run beside another
    // one.
    if (m_textValue.isValid() || !m_textField.isEmpty()) {
        m_text = equalityText(m_textField, m_textValue);
        m_textField.clear();
        m_textValue = QVariant();
    }
    return m_text;
}

// A null pointer is no error here: it means that the text has to go through the parser, which then
// also raises what is to be raised.
std::unique_ptr<Criteria> Criteria::plainEquality(const QString& text, const RowStore& store)
{
    // name=digits: a name of ASCII letters, digits and '_' that begins with a letter and is no
    // word of the grammar, and a whole number of up to 18 digits, without blanks
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    const auto letter = [](char16_t u) { return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'); };
    const auto digit = [](char16_t u) { return u >= '0' && u <= '9'; };
    qsizetype eq = 0;
    if (n == 0 || !letter(c[0].unicode()))
        return nullptr;
    while (eq < n && (letter(c[eq].unicode()) || digit(c[eq].unicode()) || c[eq] == QLatin1Char('_')))
        ++eq;
    // n - eq - 1 is the number of digits: "ParentID=12" has n = 11 and eq = 8, which leaves 2.
    // Eighteen digits stay below the limit of 64 bits, so the conversion below cannot overflow.
    if (eq == n || c[eq] != QLatin1Char('=') || n - eq - 1 < 1 || n - eq - 1 > 18)
        return nullptr;
    for (qsizetype i = eq + 1; i < n; ++i)
        if (!digit(c[i].unicode()))
            return nullptr;
    const QStringView field = QStringView(text).left(eq);
    // The lexer does not read these words as names, so "Null=1" has to reach the parser and fail
    // there instead of finding a column called Null.
    for (const char* word : {"AND", "OR", "LIKE", "IS", "NOT", "NULL", "TRUE", "FALSE"})
        if (field.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return nullptr;
    int column = -1;
    for (size_t i = 0; i < store.columns.size() && column < 0; ++i)
        if (QStringView(store.columns[i].name).compare(field, Qt::CaseInsensitive) == 0)
            column = int(i);
    // (a field the recordset lacks is raised by the parse, a column of another domain converts)
    if (column < 0 || domainOf(store.columns[size_t(column)]) != Domain::Number)
        return nullptr;
    auto node = std::make_unique<Node>();
    node->column = column;
    node->domain = Domain::Number;
    node->op = Node::Eq;
    node->number = Number::of(int64_t(QStringView(text).mid(eq + 1).toLongLong()));
    node->key = intKey(node->number.i);
    std::unique_ptr<Criteria> criteria(new Criteria);
    criteria->m_text = text;
    criteria->m_root = std::move(node);
    return criteria;
}

std::shared_ptr<const Criteria> Criteria::parseCached(const QString& text, const RowStore& store)
{
    // The filter of a parent's rows ("ParentID=12") names another parent each time: built without
    // the parser, and not kept.
    if (std::unique_ptr<Criteria> plain = plainEquality(text, store))
        return plain;
    using Cache = LruCache<std::shared_ptr<const Criteria>>;
    constexpr qsizetype kCount = 512;
    constexpr qsizetype kBytes = qsizetype(4) << 20;
    // The cache belongs to the store because the parsed trees hold its column indexes and domains;
    // it must not outlive a change of the columns.
    if (!store.criteriaCache)
        store.criteriaCache = std::make_shared<Cache>(kCount, kBytes);
    // The cast is not checked: whatever is put into criteriaCache has to be of exactly this cache
    // type.
    Cache& cache = *static_cast<Cache*>(store.criteriaCache.get());
    // Returned as a shared pointer of its own, so a caller keeps its criterion even when the cache
    // drops the entry later.
    if (const std::shared_ptr<const Criteria>* hit = cache.find(text))
        return *hit;
    std::shared_ptr<const Criteria> parsed = parse(text, store); // a text that does not parse is not kept
    // The size counts two bytes for each UTF-16 unit of the text and leaves out the nodes of the
    // tree, so the byte limit is an estimate.
    cache.put(text, parsed, qsizetype(sizeof(Criteria)) + text.size() * 2, [](const auto&) {});
    return parsed;
}

bool Criteria::matches(const RowStore& store, int row) const
{
    return eval(*m_root, store, row);
}

std::optional<std::vector<int32_t>> Criteria::candidates(RowStore& store) const
{
    return cand(*m_root, store);
}

// Unlike candidates, this gives a view into the index instead of a copy: it holds only as long as
// the index keeps its rows in place. It answers for a lone = or null test and for nothing else.
std::optional<std::span<const int32_t>> Criteria::indexedRows(RowStore& store) const
{
    const Node& n = *m_root;
    if (n.kind != Node::Compare || (n.op != Node::Eq && n.op != Node::IsNull))
        return std::nullopt;
    return store.index(n.column).find(n.op == Node::IsNull ? IndexKey{} : n.key);
}

bool Criteria::isSingleComparison() const
{
    // Parentheses leave no node behind, so "(A=1)" counts as a single comparison too.
    return m_root->kind == Node::Compare;
}

} // namespace ado::detail
