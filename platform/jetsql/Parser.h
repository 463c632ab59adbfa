#pragma once
// A recursive-descent parser of Jet statements (the operator precedence of VB: ^, unary -, * /, \,
// Mod, + -, &, comparisons, Not, And, Or, Xor, Eqv, Imp).

#include "Ast.h"
#include "Lexer.h"

#include <QString>

namespace jetsql {

class Parser {
public:
    explicit Parser(const QString& statement);
    // Throws TranslateError naming the position of the first token it cannot read.
    ast::Statement parseStatement();
    // A condition alone (the criteria of a filter or find), up to the end of the text.
    ast::ExprPtr parseCondition();

private:
    const Token& peek(int ahead = 0) const;
    const Token& next();
    bool acceptWord(const char* upper);
    bool acceptSymbol(const char* s);
    void expectWord(const char* upper);
    void expectSymbol(const char* s);
    [[noreturn]] void fail(const QString& what, int pos) const;
    [[noreturn]] void failHere(const QString& what) const;
    bool isReserved(const Token& t) const;
    QString parseName(const char* what); // a bare word or quoted name
    QString acceptAlias();               // an alias written without AS, "" when none follows

    void parseParameters(ast::Statement& st);
    std::unique_ptr<ast::Select> parseSelect();
    ast::SelectCore parseSelectCore();
    ast::SourcePtr parseSource();
    ast::SourcePtr parseSourcePrimary();
    void parseInsert(ast::Statement& st);
    void parseUpdate(ast::Statement& st);
    void parseDelete(ast::Statement& st);
    void parseAlter(ast::Statement& st);

    // The levels of the operators, from the loosest to the tightest binding (Not: the level of the
    // operand of NOT, which takes the comparisons and what binds tighter; Unary: a sign's operand).
    enum Level {
        kImp = 1,
        kEqv,
        kXor,
        kOr,
        kAnd,
        kNot,
        kCompare,
        kConcat,
        kAdd,
        kMod,
        kIntDiv,
        kMul,
        kUnary
    };
    // (the functions that a parenthesis does not pass through are kept out of line, so that the
    // frames of those it passes through stay small)
    ast::ExprPtr parseExpr();
    int binaryLevel() const; // of the binary operator at the current token, 0 when none
    ast::ExprPtr parseBinary(int minLevel);
    [[gnu::noinline]] void parseOperation(ast::ExprPtr& left, int level);
    [[gnu::noinline]] void parseComparison(ast::ExprPtr& left);
    ast::ExprPtr parseOperand(int minLevel, int& ceiling);
    [[gnu::noinline]] ast::ExprPtr parseNot();
    [[gnu::noinline]] ast::ExprPtr parseSigned();
    [[gnu::noinline]] ast::ExprPtr parsePowers(ast::ExprPtr base);
    [[gnu::noinline]] ast::ExprPtr parsePrimary();
    ast::ExprPtr makeBinary(const QString& op, ast::ExprPtr a, ast::ExprPtr b, int pos);

    // Counts one level of nesting (a parenthesis, a function's arguments, a subquery, a unary
    // operator) while it lives; beyond kMaxNesting levels, or when the thread's stack holds no
    // more (StackRoom), the statement is refused, so that a statement never exhausts the stack.
    class Nesting {
    public:
        explicit Nesting(Parser& parser);
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };

    QString m_statement;
    std::vector<Token> m_tokens;
    size_t m_i = 0;
    int m_depth = 0;
};

// The deepest nesting of parentheses, function calls, subqueries and unary operators a statement
// may have (SQLite's own limit of an expression's depth).
constexpr int kMaxNesting = 1000;

// The storage text of a Jet date literal (the text between '#'), or empty when it is no date.
QString parseDateLiteral(const QString& text);

} // namespace jetsql
