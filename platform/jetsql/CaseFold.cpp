// Two-level comparison: first the sequences of primary weights (folded base letters), then the
// sequences of folded code points. Texts are equal exactly when their folded forms are equal; the
// primary level only decides the order, so that umlauts sort beside their base letters.
#include "CaseFold.h"

#include <QChar>
#include <QString>

#include <array>

namespace jetsql::fold {

namespace {

constexpr std::array<unsigned char, 128> makeLowerTable()
{
    std::array<unsigned char, 128> t{};
    for (int i = 0; i < 128; ++i)
        t[i] = static_cast<unsigned char>((i >= 'A' && i <= 'Z') ? i + 32 : i);
    return t;
}
constexpr std::array<unsigned char, 128> kLower = makeLowerTable();

// Primary weights for the Latin, Greek and Cyrillic blocks and Latin Extended Additional, built
// once from the canonical decompositions.
constexpr char32_t kLowRangeEnd = 0x0530;
constexpr char32_t kExtBegin = 0x1E00;
constexpr char32_t kExtEnd = 0x1F00;

char32_t baseOf(char32_t c)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (QChar::decompositionTag(c) != QChar::Canonical)
            break;
        const QString d = QChar::decomposition(c);
        if (d.isEmpty())
            break;
        c = d.at(0).isHighSurrogate() && d.size() > 1 ? QChar::surrogateToUcs4(d.at(0), d.at(1))
                                                      : d.at(0).unicode();
    }
    switch (c) {
    case 0x00DF: // ß
    case 0x1E9E: // ẞ
        return 's';
    case 0x00E6: // æ
    case 0x00C6:
        return 'a';
    case 0x00F8: // ø
    case 0x00D8:
    case 0x0153: // œ
    case 0x0152:
        return 'o';
    case 0x0111: // đ
    case 0x0110:
    case 0x00F0: // ð
    case 0x00D0:
        return 'd';
    case 0x0142: // ł
    case 0x0141:
        return 'l';
    default:
        break;
    }
    return QChar::toCaseFolded(c);
}

struct PrimaryTables {
    std::array<char32_t, kLowRangeEnd> low{};
    std::array<char32_t, kExtEnd - kExtBegin> ext{};
    PrimaryTables()
    {
        for (char32_t c = 0; c < kLowRangeEnd; ++c)
            low[c] = c < 0x80 ? kLower[c] : baseOf(c);
        for (char32_t c = kExtBegin; c < kExtEnd; ++c)
            ext[c - kExtBegin] = baseOf(c);
    }
};

const PrimaryTables& primaryTables()
{
    static const PrimaryTables tables;
    return tables;
}

// Iterators over code points of UTF-8 and UTF-16 text.
struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;
    bool atEnd() const { return p == end; }
    char32_t next() { return nextUtf8(p, end); }
};

struct Utf16Reader {
    QStringView s;
    qsizetype i = 0;
    bool atEnd() const { return i >= s.size(); }
    char32_t next() { return nextUtf16(s, i); }
};

template <class Reader> int compareImpl(Reader a, Reader b)
{
    const Reader a0 = a;
    const Reader b0 = b;
    bool nonAscii = false;
    for (;;) {
        const bool ea = a.atEnd();
        const bool eb = b.atEnd();
        if (ea || eb) {
            if (ea && eb)
                break;
            return ea ? -1 : 1;
        }
        const char32_t ca = a.next();
        const char32_t cb = b.next();
        char32_t pa;
        char32_t pb;
        if (ca < 0x80 && cb < 0x80) {
            pa = kLower[ca];
            pb = kLower[cb];
        } else {
            nonAscii = true;
            pa = primary(ca);
            pb = primary(cb);
        }
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (!nonAscii)
        return 0;
    // Same primary weights and the same number of code points: the folded characters decide.
    a = a0;
    b = b0;
    while (!a.atEnd()) {
        const char32_t fa = foldCase(a.next());
        const char32_t fb = foldCase(b.next());
        if (fa != fb)
            return fa < fb ? -1 : 1;
    }
    return 0;
}

} // namespace

char32_t foldCase(char32_t c)
{
    if (c < 0x80)
        return kLower[c];
    return QChar::toCaseFolded(c);
}

char32_t primary(char32_t c)
{
    if (c < kLowRangeEnd)
        return primaryTables().low[c];
    if (c >= kExtBegin && c < kExtEnd)
        return primaryTables().ext[c - kExtBegin];
    return QChar::toCaseFolded(c);
}

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    // ASCII prefix on the raw bytes: there the primary weight is the folded character, so an equal
    // prefix is equal on both levels and the general comparison goes on behind it.
    const int n = na < nb ? na : nb;
    int i = 0;
    for (; i < n; ++i) {
        const unsigned ca = pa[i];
        const unsigned cb = pb[i];
        if ((ca | cb) & 0x80)
            break;
        if (ca != cb) {
            const unsigned la = kLower[ca];
            const unsigned lb = kLower[cb];
            if (la != lb)
                return la < lb ? -1 : 1;
        }
    }
    if (i == n)
        return na == nb ? 0 : (na < nb ? -1 : 1);
    return compareImpl(Utf8Reader{pa + i, pa + na}, Utf8Reader{pb + i, pb + nb});
}

int compareUtf16(QStringView a, QStringView b)
{
    const qsizetype n = a.size() < b.size() ? a.size() : b.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t ca = a[i].unicode();
        const char16_t cb = b[i].unicode();
        if ((ca | cb) >= 0x80)
            break;
        if (ca != cb) {
            const unsigned la = kLower[ca];
            const unsigned lb = kLower[cb];
            if (la != lb)
                return la < lb ? -1 : 1;
        }
    }
    if (i == n)
        return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return compareImpl(Utf16Reader{a.mid(i)}, Utf16Reader{b.mid(i)});
}

} // namespace jetsql::fold
