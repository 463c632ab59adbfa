// VB text functions: 1-based Mid/Left/Right/InStr, blank trimming, case, Chr/Asc with code page 1252,
// and text comparison without regard to case.
#include "Basic.h"
#include "Internals.h"

#include "com/ComError.h"

#include <algorithm>

namespace basic {

using namespace detail;

namespace {

// Code page 1252 at 0x80..0x9F; the other codes below 256 are Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isAscii(const QString& s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// The first key of the comparison, unit by unit: case folded, accents removed and "ß" as "ss", so
// that "Ä" sorts with "A" as a German reader expects. The Latin letters up to U+024F come from a
// table made once from their canonical decompositions; other characters are only case folded, and
// combining marks are dropped.
constexpr char16_t kTableEnd = 0x250;

struct PrimaryTable {
    char16_t units[kTableEnd][2] = {};
    uint8_t count[kTableEnd] = {};
    PrimaryTable()
    {
        for (char16_t c = 0; c < kTableEnd; ++c) {
            QString key;
            if (c == 0x00DF) {
                key = QStringLiteral("ss");
            } else {
                const QString decomposed = QString(QChar(c)).normalized(QString::NormalizationForm_D);
                for (const QChar d : decomposed)
                    if (d.category() != QChar::Mark_NonSpacing)
                        key += d.toCaseFolded();
            }
            count[c] = uint8_t(std::min<qsizetype>(key.size(), 2));
            for (int i = 0; i < count[c]; ++i)
                units[c][i] = key[i].unicode();
        }
    }
};

const PrimaryTable& primaryTable()
{
    static const PrimaryTable table;
    return table;
}

// Hands out the primary key units of a text one after another; -1 at the end.
class PrimaryKeys {
public:
    explicit PrimaryKeys(const QString& s) : m_s(s), m_table(primaryTable()) {}
    int next()
    {
        while (m_pending == m_count) {
            if (m_i >= m_s.size())
                return -1;
            const QChar c = m_s[m_i++];
            m_pending = 0;
            if (c.unicode() < kTableEnd) {
                m_count = m_table.count[c.unicode()];
                m_units[0] = m_table.units[c.unicode()][0];
                m_units[1] = m_table.units[c.unicode()][1];
            } else if (c.category() == QChar::Mark_NonSpacing) {
                m_count = 0;
            } else if (c.unicode() == 0x1E9E) { // capital sharp s
                m_count = 2;
                m_units[0] = m_units[1] = u's';
            } else {
                m_count = 1;
                m_units[0] = c.toCaseFolded().unicode();
            }
        }
        return m_units[m_pending++];
    }

private:
    const QString& m_s;
    const PrimaryTable& m_table;
    qsizetype m_i = 0;
    char16_t m_units[2] = {};
    int m_count = 0;
    int m_pending = 0;
};

int comparePrimary(const QString& a, const QString& b)
{
    PrimaryKeys ka(a), kb(b);
    for (;;) {
        const int x = ka.next();
        const int y = kb.next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

int find(const QString& haystack, const QString& needle, qsizetype from, bool textCompare)
{
    const qsizetype at =
        haystack.indexOf(needle, from, textCompare ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : int(at) + 1;
}

} // namespace

QString Mid(const QString& s, int start)
{
    if (start < 1)
        raise(com::vberr::InvalidCall);
    return start > s.size() ? QString(QLatin1String("")) : s.mid(start - 1);
}

QString Mid(const QString& s, int start, int length)
{
    if (start < 1 || length < 0)
        raise(com::vberr::InvalidCall);
    return start > s.size() ? QString(QLatin1String("")) : s.mid(start - 1, length);
}

QString Left(const QString& s, int length)
{
    if (length < 0)
        raise(com::vberr::InvalidCall);
    return s.left(length);
}

QString Right(const QString& s, int length)
{
    if (length < 0)
        raise(com::vberr::InvalidCall);
    return s.right(length);
}

qsizetype CharCount(QStringView s)
{
    qsizetype count = s.size();
    for (qsizetype i = 1; i < s.size(); ++i)
        if (s[i].isLowSurrogate() && s[i - 1].isHighSurrogate()) {
            --count;
            ++i; // the next unit begins a character of its own
        }
    return count;
}

QStringView LeftChars(QStringView s, qsizetype n)
{
    if (n <= 0)
        return s.first(0);
    qsizetype units = 0;
    for (qsizetype chars = 0; chars < n && units < s.size(); ++chars)
        units += s[units].isHighSurrogate() && units + 1 < s.size() && s[units + 1].isLowSurrogate() ? 2 : 1;
    return s.first(units);
}

int InStr(const QString& haystack, const QString& needle, bool textCompare)
{
    return InStr(1, haystack, needle, textCompare);
}

int InStr(int start, const QString& haystack, const QString& needle, bool textCompare)
{
    if (start < 1)
        raise(com::vberr::InvalidCall);
    if (haystack.isEmpty())
        return 0;
    if (needle.isEmpty())
        return start <= haystack.size() + 1 ? start : 0;
    if (start > haystack.size())
        return 0;
    return find(haystack, needle, start - 1, textCompare);
}

QString Trim(const QString& s)
{
    return RTrim(LTrim(s));
}

QString LTrim(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

QString RTrim(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' '))
        --n;
    return s.left(n);
}

QString UCase(const QString& s)
{
    return s.toUpper();
}

QString LCase(const QString& s)
{
    return s.toLower();
}

QString Chr(int code)
{
    if (code < 0 || code > 0xFFFF)
        raise(com::vberr::InvalidCall);
    if (code >= 0x80 && code <= 0x9F)
        return QString(QChar(kCp1252High[code - 0x80]));
    return QString(QChar(char16_t(code)));
}

int Asc(const QString& s)
{
    if (s.isEmpty())
        raise(com::vberr::InvalidCall);
    const char16_t u = s[0].unicode();
    if (u >= 0x80 && u <= 0x9F) {
        // Latin-1 control codes that code page 1252 uses for other characters: as the Unicode value.
        return u;
    }
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == u)
            return 0x80 + i;
    return u;
}

int TextCompare(const QString& a, const QString& b)
{
    if (isAscii(a) && isAscii(b))
        return sign(a.compare(b, Qt::CaseInsensitive));
    const int primary = comparePrimary(a, b);
    if (primary != 0)
        return primary;
    // Texts that differ beyond case ("Ä" and "A", "ß" and "ss") are not equal: order them by their
    // case-folded forms, so that 0 means exactly TextEquals.
    return sign(a.compare(b, Qt::CaseInsensitive));
}

bool TextEquals(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace basic
