#pragma once
// The tokens of a Jet SQL statement.

#include <QString>

#include <vector>

namespace jetsql {

struct Token {
    enum Kind {
        End,
        Word,       // bare word: keyword, name or function name (a trailing '$' is dropped)
        QuotedName, // [name] or `name`
        String,     // '...' or "..." (text without the quotes, doubled quotes made single)
        Number,     // 12, 1.5, .5, 1E-3
        Date,       // #...# (text between the '#')
        Question,   // ?
        AtName,     // @name (text without '@')
        Symbol      // ( ) , . ! ; = <> < > <= >= + - * / \ ^ &
    };
    Kind kind = End;
    QString text;
    int pos = 0; // 0-based position in the statement
    int length = 0;

    bool isWord(const char* upper) const; // a bare word equal to the keyword (without regard to case)
    bool isSymbol(const char* s) const;
};

class Lexer {
public:
    // Throws TranslateError for an unterminated quote, bracket or date literal or a stray character.
    static std::vector<Token> tokenize(const QString& statement);
};

// "at position N (line L, column C) near '...'" for error messages.
QString describePosition(const QString& statement, int pos);

} // namespace jetsql
