/*
 * Cuts a Jet statement into tokens in one pass from left to right, choosing the kind of a token by
 * its first character. A token keeps its text without quotes, brackets or marks, together with the
 * start and length of its full source form, so that errors can point back into the statement. What
 * cannot be cut throws TranslateError through one helper, which adds line, column and an excerpt.
 * The list closes with an End token, so a reader can stop on the kind instead of counting.
 */
#include "Lexer.h"

#include "JetSql.h"

namespace jetsql {

bool Token::isWord(const char* upper) const
{
    // The kind is tested as well, so [Select] and 'Select' are no keywords although their text is
    // the same.
    return kind == Word && text.compare(QLatin1String(upper), Qt::CaseInsensitive) == 0;
}

bool Token::isSymbol(const char* s) const
{
    return kind == Symbol && text == QLatin1String(s);
}

QString describePosition(const QString& statement, int pos)
{
    int line = 1;
    int column = 1;
    for (int i = 0; i < pos && i < statement.size(); ++i) {
        if (statement[i] == QLatin1Char('\n')) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    // simplified() turns line breaks into blanks and so keeps the message on one line; the "..."
    // depends on the raw 30 characters.
    QString near = statement.mid(pos, 30).simplified();
    if (pos + 30 < statement.size())
        near += QStringLiteral("...");
    QString where = QStringLiteral("at position %1 (line %2, column %3)").arg(pos + 1).arg(line).arg(column);
    if (pos >= statement.size())
        return where + QStringLiteral(" at the end of the statement");
    return where + QStringLiteral(" near '") + near + QLatin1Char('\'');
}

namespace {

[[noreturn]] void fail(const QString& statement, int pos, const QString& what)
{
    // The exception carries pos counted from 0, while its text names the same place counted from
    // 1.
    throw TranslateError((what + QLatin1Char(' ') + describePosition(statement, pos)).toStdString(), pos);
}

bool isWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isWordChar(QChar c)
{
    // Marks are accepted so that a letter written as base letter plus combining accent does not
    // split its word.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark();
}

} // namespace

std::vector<Token> Lexer::tokenize(const QString& s)
{
    std::vector<Token> tokens;
    const int n = int(s.size());
    int i = 0;
    // Each branch must leave i just behind its token: the length is computed from i, and the loop
    // advances by nothing else.
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.kind = Token::Word;
            t.text = s.mid(i, j - i);
            // The '$' is left out of the text but counts in the length: Mid$ gives the text Mid
            // and the length 4.
            if (j < n && s[j] == QLatin1Char('$'))
                ++j; // Mid$, Format$, ...
            i = j;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('`');
            const int j = int(s.indexOf(close, i + 1));
            if (j < 0)
                fail(s, i,
                     c == QLatin1Char('[') ? QStringLiteral("unclosed '['")
                                           : QStringLiteral("unclosed back quote"));
            t.kind = Token::QuotedName;
            t.text = s.mid(i + 1, j - i - 1);
            // Only the test trims; [ A ] keeps its blanks in the token.
            if (t.text.trimmed().isEmpty())
                fail(s, i, QStringLiteral("empty name"));
            i = j + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s[j] == c) {
                    // Two quotes of the opening kind stand for one, so 'it''s' gives it's; the
                    // other kind of quote is plain text inside.
                    if (j + 1 < n && s[j + 1] == c) {
                        text += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                text += s[j++];
            }
            if (!closed)
                fail(s, i, QStringLiteral("unterminated text literal"));
            t.kind = Token::String;
            t.text = text;
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-')))
                    ++k;
                // An exponent counts only with a digit in it: 1E-3 is one number, but for 1E j
                // stays before the E and the name check below refuses it.
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            if (j < n && isWordStart(s[j]))
                fail(s, i, QStringLiteral("a name must not begin with a digit (write it in [brackets])"));
            t.kind = Token::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('#')) {
            const int j = int(s.indexOf(QLatin1Char('#'), i + 1));
            if (j < 0)
                fail(s, i, QStringLiteral("unterminated date literal"));
            t.kind = Token::Date;
            t.text = s.mid(i + 1, j - i - 1).trimmed();
            i = j + 1;
        } else if (c == QLatin1Char('@')) {
            int j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            if (j == i + 1)
                fail(s, i, QStringLiteral("'@' without a parameter name"));
            t.kind = Token::AtName;
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
        } else if (c == QLatin1Char('?')) {
            t.kind = Token::Question;
            t.text = QStringLiteral("?");
            ++i;
        } else {
            // Tried before the single characters, as "<=" would otherwise become the two tokens
            // "<" and "=".
            static const QString two[] = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            bool matched = false;
            for (const QString& op : two) {
                if (s.mid(i, 2) == op) {
                    t.kind = Token::Symbol;
                    t.text = op;
                    i += 2;
                    matched = true;
                    break;
                }
            }
            if (!matched) {
                static const QString one = QStringLiteral("(),.!;=<>+-*/\\^&");
                if (!one.contains(c))
                    fail(s, i, QStringLiteral("unexpected character '%1'").arg(c));
                t.kind = Token::Symbol;
                t.text = QString(c);
                ++i;
            }
        }
        t.length = i - t.pos;
        tokens.push_back(std::move(t));
    }
    // Present for an empty statement too; its pos is the statement's length, which
    // describePosition reports as the end of the statement.
    Token end;
    end.kind = Token::End;
    end.pos = n;
    tokens.push_back(end);
    return tokens;
}

} // namespace jetsql
