/*
 * Compiles a LIKE pattern once into a flat list of elements and then tests texts against it
 * without changing it. Pattern characters and text are both case-folded, so matching is plain
 * comparison of code values. UTF-8 and UTF-16 input differ only in how characters are read: small
 * readers feed one compile routine, and both match functions fill a folded buffer for one matching
 * loop. Character lists keep their ranges in one shared array, to which an element refers by
 * index.
 */
#include "LikeMatcher.h"

#include "CaseFold.h"
#include "JetSql.h"

#include <QVarLengthArray>

namespace jetsql {

namespace {

struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    bool atEnd() const { return p == end; }
    char32_t next() { return fold::nextUtf8(p, end); }
};

struct Utf16Reader {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    char32_t next() { return fold::nextUtf16(s, i); }
};

} // namespace

template <class Reader> LikeMatcher LikeMatcher::compileImpl(Reader r)
{
    LikeMatcher m;
    while (!r.atEnd()) {
        const char32_t c = r.next();
        Element e{Kind::Char};
        switch (c) {
        case '*':
        case '%':
            // Consecutive wildcards of any text are one.
            if (!m.m_elements.empty() && m.m_elements.back().kind == Kind::AnyText)
                continue;
            e.kind = Kind::AnyText;
            break;
        case '?':
        case '_':
            e.kind = Kind::AnyOne;
            break;
        case '#':
            e.kind = Kind::Digit;
            break;
        case '[': {
            // The list up to the next ']': an optional '!' (negation), then characters and
            // ranges "a-z"; a '-' first or last is a character. "[]" stands for no character.
            QVarLengthArray<char32_t, 16> list;
            bool closed = false;
            // Wildcards read here are ordinary list members, which is how [*] comes to match the
            // star itself.
            while (!r.atEnd()) {
                const char32_t d = r.next();
                if (d == ']') {
                    closed = true;
                    break;
                }
                list.push_back(d);
            }
            if (!closed)
                throw TranslateError("LIKE pattern has an unclosed '['");
            qsizetype i = 0;
            if (!list.isEmpty() && list[0] == '!') {
                e.negated = true;
                i = 1;
            }
            if (i == list.size()) {
                if (!e.negated)
                    continue; // "[]": nothing to match
                // "[!]" excludes nothing and so takes any one character; matchesOne does not look
                // at negated for this kind.
                e.kind = Kind::AnyOne;
                break;
            }
            e.kind = Kind::Set;
            // Indexes stay valid while m_ranges grows; the span is half open, from setBegin up to
            // but not including setEnd.
            e.setBegin = unsigned(m.m_ranges.size());
            while (i < list.size()) {
                char32_t lo = fold::foldCase(list[i]);
                char32_t hi = lo;
                // Needs a character on both sides of the '-': "[a-c]" gives the one range a to c,
                // "[a-]" the two single characters a and '-'.
                if (i + 2 < list.size() && list[i + 1] == '-') {
                    hi = fold::foldCase(list[i + 2]);
                    i += 3;
                } else {
                    ++i;
                }
                // Ordered after folding, so [z-a] means the same as [a-z] instead of an empty
                // range.
                if (lo > hi)
                    std::swap(lo, hi);
                m.m_ranges.push_back({lo, hi});
            }
            e.setEnd = unsigned(m.m_ranges.size());
            break;
        }
        default:
            e.c = fold::foldCase(c);
            break;
        }
        m.m_elements.push_back(e);
    }
    return m;
}

LikeMatcher LikeMatcher::compileUtf8(const char* pattern, int length)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    return compileImpl(Utf8Reader{p, p + length});
}

LikeMatcher LikeMatcher::compile(QStringView pattern)
{
    return compileImpl(Utf16Reader{pattern});
}

bool LikeMatcher::matchesOne(const Element& e, char32_t folded) const
{
    switch (e.kind) {
    case Kind::Char:
        return e.c == folded;
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return folded >= '0' && folded <= '9';
    case Kind::Set: {
        // A character is in a range by its folded form or by its base letter, so that [a-z]
        // takes the umlauts as the sort order places them.
        const char32_t base = fold::primary(folded);
        bool in = false;
        for (unsigned i = e.setBegin; i < e.setEnd && !in; ++i) {
            const Range& r = m_ranges[i];
            in = (folded >= r.lo && folded <= r.hi) || (base >= r.lo && base <= r.hi);
        }
        // Negation applies to the whole list: for [!a-z] an ä is in the range by its base letter
        // a, and the result is false.
        return in != e.negated;
    }
    // matchFolded handles this kind before it asks here, because it may take no character at all.
    case Kind::AnyText:
        return false;
    }
    return false;
}

// Greedy matching that remembers only the latest AnyText; an earlier one never has to be retried,
// since a longer run there gains nothing the latest cannot give. For "*ab" on "aab" the b fails at
// index 1, the text restarts at index 1 behind the star, and a and b then match.
template <class Buffer> bool LikeMatcher::matchFolded(const Buffer& t) const
{
    const size_t n = size_t(t.size());
    const size_t m = m_elements.size();
    size_t ti = 0;
    size_t pi = 0;
    size_t starP = size_t(-1);
    size_t starT = 0;
    while (ti < n) {
        if (pi < m && m_elements[pi].kind == Kind::AnyText) {
            starP = pi++;
            starT = ti;
            continue;
        }
        if (pi < m && matchesOne(m_elements[pi], t[ti])) {
            ++pi;
            ++ti;
            continue;
        }
        if (starP != size_t(-1)) {
            pi = starP + 1;
            // The latest AnyText swallows one more character, and the elements behind it start
            // over from there.
            ti = ++starT;
            continue;
        }
        return false;
    }
    // The text is used up, so only elements that can match nothing may remain; "*" therefore
    // matches an empty text.
    while (pi < m && m_elements[pi].kind == Kind::AnyText)
        ++pi;
    return pi == m;
}

bool LikeMatcher::matchUtf8(const char* text, int length) const
{
    // Folded once up front because the matching loop may go back over the same characters; up to
    // 256 of them need no heap allocation.
    QVarLengthArray<char32_t, 256> folded;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + length;
    while (p != end)
        folded.push_back(fold::foldCase(fold::nextUtf8(p, end)));
    return matchFolded(folded);
}

bool LikeMatcher::match(QStringView text) const
{
    QVarLengthArray<char32_t, 256> folded;
    qsizetype i = 0;
    while (i < text.size())
        folded.push_back(fold::foldCase(fold::nextUtf16(text, i)));
    return matchFolded(folded);
}

} // namespace jetsql
