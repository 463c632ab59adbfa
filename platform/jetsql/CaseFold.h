#pragma once
// Case folding and the two-level text order of the collation UNOCASE, on UTF-8 and UTF-16 text,
// without allocating.

#include <QStringView>

#include <cstdint>

namespace jetsql::fold {

// Simple Unicode case folding of one code point (ASCII by table).
char32_t foldCase(char32_t c);
// The primary weight of a code point: its folded base letter (ä, Ä, á -> a; ß -> s).
char32_t primary(char32_t c);

// Reads one code point from UTF-8 and advances p; malformed bytes read as 0xDC00 + byte.
inline char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned c = *p++;
    if (c < 0x80)
        return c;
    int extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        return 0xDC00 + c;
    }
    const unsigned char* q = p;
    for (int i = 0; i < extra; ++i) {
        if (q == end || (*q & 0xC0) != 0x80)
            return 0xDC00 + c;
        cp = (cp << 6) | (*q++ & 0x3F);
    }
    p = q;
    return cp;
}

// Reads one code point from UTF-16 and advances i.
inline char32_t nextUtf16(QStringView s, qsizetype& i)
{
    const char16_t c = s[i++].unicode();
    if (c >= 0xD800 && c < 0xDC00 && i < s.size()) {
        const char16_t d = s[i].unicode();
        if (d >= 0xDC00 && d < 0xE000) {
            ++i;
            return 0x10000 + ((char32_t(c) - 0xD800) << 10) + (d - 0xDC00);
        }
    }
    return c;
}

int compareUtf8(const char* a, int na, const char* b, int nb);
int compareUtf16(QStringView a, QStringView b);

} // namespace jetsql::fold
