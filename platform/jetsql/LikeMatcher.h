#pragma once
// The LIKE patterns of the dialect, compiled once and matched without regard to case:
// '*' and '%' any text, '?' and '_' one character, '#' one digit, [list] and [!list] with ranges.

#include <QStringView>

#include <vector>

namespace jetsql {

class LikeMatcher {
public:
    // Throws TranslateError when a '[' is not closed.
    static LikeMatcher compileUtf8(const char* pattern, int length);
    static LikeMatcher compile(QStringView pattern);

    bool matchUtf8(const char* text, int length) const;
    bool match(QStringView text) const;

private:
    enum class Kind : unsigned char { Char, AnyOne, AnyText, Digit, Set };
    struct Element {
        Kind kind;
        bool negated = false;
        char32_t c = 0;        // Char: folded code point
        unsigned setBegin = 0; // Set: index into m_ranges
        unsigned setEnd = 0;
    };
    struct Range {
        char32_t lo;
        char32_t hi;
    };

    template <class Reader> static LikeMatcher compileImpl(Reader r);
    template <class Buffer> bool matchFolded(const Buffer& text) const;
    bool matchesOne(const Element& e, char32_t folded) const;

    std::vector<Element> m_elements;
    std::vector<Range> m_ranges;
};

} // namespace jetsql
