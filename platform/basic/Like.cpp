// VB's Like operator: '*' any run of characters, '?' one character, '#' one digit, [list] one
// character of the list (ranges "a-z"), [!list] one character not in it.
#include "Basic.h"
#include "Internals.h"

#include <vector>

namespace basic {

using namespace detail;

namespace {

constexpr int32_t kInvalidPattern = 93; // "Ungültige Musterzeichenfolge"

// One step of a compiled pattern. `ch` matters only for Literal, `negated` and `ranges` only for
// Set; a single character in a list is stored as a range with equal ends.
struct Token {
    enum Kind { Literal, Any, Digit, Star, Set } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Folds one code point to one code point, so "ß" does not equal "ss".
char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(c);
}

bool inRange(char32_t c, const std::pair<char32_t, char32_t>& r)
{
    return c >= r.first && c <= r.second;
}

bool matches(const Token& t, char32_t c, bool textCompare)
{
    switch (t.kind) {
    case Token::Any:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Literal:
        return textCompare ? fold(c) == fold(t.ch) : c == t.ch;
    case Token::Set: {
        bool found = false;
        for (const auto& r : t.ranges) {
            // The ranges stay as written and the character is tried in its other cases instead:
            // under text comparison 'q' fits [A-Z] through 'Q'.
            if (inRange(c, r) || (textCompare && (inRange(QChar::toUpper(c), r) ||
                                                  inRange(QChar::toLower(c), r) || inRange(fold(c), r)))) {
                found = true;
                break;
            }
        }
        // Turns the result round for a negated list.
        return found != t.negated;
    }
    // Like() handles '*' before it asks here, as a star does not stand for exactly one character.
    case Token::Star:
        break;
    }
    return false;
}

// Works on whole code points, so '?' takes a character outside the 16-bit range as one. Errors in
// a list are raised here, before any text is compared.
std::vector<Token> compile(const QList<uint>& p)
{
    std::vector<Token> tokens;
    const size_t n = size_t(p.size());
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = p[qsizetype(i)];
        Token t;
        if (c == U'*') {
            // A second '*' in a row adds nothing and is dropped.
            if (!tokens.empty() && tokens.back().kind == Token::Star)
                continue;
            t.kind = Token::Star;
        } else if (c == U'?') {
            t.kind = Token::Any;
        } else if (c == U'#') {
            t.kind = Token::Digit;
        } else if (c == U'[') {
            size_t j = i + 1;
            t.kind = Token::Set;
            if (j < n && p[qsizetype(j)] == U'!') {
                t.negated = true;
                ++j;
            }
            const size_t first = j;
            bool closed = false;
            while (j < n) {
                const char32_t lo = p[qsizetype(j)];
                if (lo == U']') {
                    closed = true;
                    break;
                }
                // "a-z" is a range; a '-' first or last in the list stands for itself.
                if (lo != U'-' || j == first) {
                    // A range needs a character behind the '-' other than ']'. "[a-]" therefore
                    // lists 'a' and '-' one by one.
                    if (j + 2 < n && p[qsizetype(j + 1)] == U'-' && p[qsizetype(j + 2)] != U']') {
                        const char32_t hi = p[qsizetype(j + 2)];
                        // A descending range such as "[z-a]" is an error, not an empty range.
                        if (hi < lo)
                            raise(kInvalidPattern);
                        t.ranges.emplace_back(lo, hi);
                        j += 3;
                        continue;
                    }
                }
                t.ranges.emplace_back(lo, lo);
                ++j;
            }
            if (!closed)
                raise(kInvalidPattern);
            // Stops on the ']', which the loop's ++i then passes.
            i = j;
            // "[]" matches the empty text: it takes no character.
            if (t.ranges.empty() && !t.negated)
                continue;
        } else {
            t.ch = c;
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

} // namespace

bool Like(const QString& text, const QString& pattern, bool textCompare)
{
    const std::vector<Token> tokens = compile(pattern.toUcs4());
    const QList<uint> s = text.toUcs4();
    const size_t n = size_t(s.size());
    const size_t m = tokens.size();
    size_t t = 0, p = 0;
    bool haveStar = false;
    size_t starP = 0, starT = 0; // token after the last '*', and where that '*' began in the text
    // Only the last '*' is ever retried, since it can take in whatever an earlier one might have.
    // "aab" with "*ab": the first 'a' fits, the second fails against 'b', so the star takes one
    // 'a' and "ab" then fits.
    while (t < n) {
        if (p < m && tokens[p].kind == Token::Star) {
            haveStar = true;
            starP = ++p;
            starT = t;
        } else if (p < m && matches(tokens[p], s[qsizetype(t)], textCompare)) {
            ++p;
            ++t;
        } else if (haveStar) {
            // Let the last '*' take one character more and try again from there.
            p = starP;
            t = ++starT;
        } else {
            // Before the first '*' there is nothing to stretch, so one misfit decides.
            return false;
        }
    }
    // The text is used up; remaining stars match nothing, and any other token left over means no
    // match.
    while (p < m && tokens[p].kind == Token::Star)
        ++p;
    return p == m;
}

} // namespace basic
