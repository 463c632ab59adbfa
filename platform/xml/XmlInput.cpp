#include "xml/XmlInput.h"

#include "xml/XmlErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <libxml/encoding.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xml {

namespace {

// The bytes of an element's name that a reason quotes at most.
constexpr size_t kMaxNameBytes = 200;

void appendUtf8(QByteArray& out, char32_t c)
{
    if (c < 0x80) {
        out.append(char(c));
    } else if (c < 0x800) {
        out.append(char(0xC0 | (c >> 6)));
        out.append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.append(char(0xE0 | (c >> 12)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    } else {
        out.append(char(0xF0 | (c >> 18)));
        out.append(char(0x80 | ((c >> 12) & 0x3F)));
        out.append(char(0x80 | ((c >> 6) & 0x3F)));
        out.append(char(0x80 | (c & 0x3F)));
    }
}

} // namespace

QString manyAttributesReason(const QString& element)
{
    return QStringLiteral(
               "Das Element '%1' hat mehr als %2 Attribute; Elemente mit so vielen Attributen werden "
               "nicht gelesen.")
        .arg(excerpt(element))
        .arg(kMaxAttributes);
}

namespace {

const char* formName(MarkupWatch::Form form)
{
    switch (form) {
    case MarkupWatch::Form::Utf16LE:
        return "UTF-16LE";
    case MarkupWatch::Form::Utf16BE:
        return "UTF-16BE";
    case MarkupWatch::Form::Ucs4LE:
        return "UCS-4LE";
    case MarkupWatch::Form::Ucs4BE:
        return "UCS-4BE";
    case MarkupWatch::Form::Ebcdic:
        return "EBCDIC";
    default:
        return "UTF-8";
    }
}

int unitWidth(MarkupWatch::Form form)
{
    switch (form) {
    case MarkupWatch::Form::Utf16LE:
    case MarkupWatch::Form::Utf16BE:
        return 2;
    case MarkupWatch::Form::Ucs4LE:
    case MarkupWatch::Form::Ucs4BE:
        return 4;
    default:
        return 1;
    }
}

// The form of a file by its first four bytes, as libxml2 detects it (xmlDetectCharEncoding): UCS-4
// and UTF-16 by "<" or "<?", UTF-16 by its byte-order mark, EBCDIC by "<?xm"; every other start
// is read as bytes (UTF-8 until a declaration names another encoding). The orders 2143 and 3412
// of UCS-4 and a byte-order mark of UCS-4, which libxml2 does not read, are bytes here too: their
// first character is a 0, at which the parse ends.
MarkupWatch::Form detectedForm(const QByteArray& head)
{
    const auto b = [&head](int k) { return static_cast<unsigned char>(head[k]); };
    if (b(0) == 0 && b(1) == 0 && b(2) == 0 && b(3) == 0x3C)
        return MarkupWatch::Form::Ucs4BE;
    if (b(0) == 0x3C && b(1) == 0 && b(2) == 0 && b(3) == 0)
        return MarkupWatch::Form::Ucs4LE;
    if (b(0) == 0x4C && b(1) == 0x6F && b(2) == 0xA7 && b(3) == 0x94)
        return MarkupWatch::Form::Ebcdic;
    if ((b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == 0x3C && b(2) == 0 && b(3) == 0x3F))
        return MarkupWatch::Form::Utf16BE;
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0x3C && b(1) == 0 && b(2) == 0x3F && b(3) == 0))
        return MarkupWatch::Form::Utf16LE;
    return MarkupWatch::Form::Bytes;
}

bool blank(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

// ---- MarkupWatch -----------------------------------------------------------------------------

QString MarkupWatch::element() const
{
    const QByteArray name(m_name.data(), qsizetype(m_name.size()));
    // (the name of a wide file is taken from its characters as UTF-8)
    return m_mode == Mode::Bytes ? decodedText(name, m_mode, m_encoding) : QString::fromUtf8(name);
}

QString MarkupWatch::reason() const
{
    switch (m_refusal) {
    case Refusal::Attributes:
        return manyAttributesReason(element());
    case Refusal::AttributeList:
        return attributeListReason();
    case Refusal::LongDeclaration:
        return longDeclarationReason();
    case Refusal::Encoding:
        if (m_mode == Mode::Bytes || m_mode == Mode::Ebcdic)
            return unreadEncodingReason(m_mode == Mode::Ebcdic ? QStringLiteral("EBCDIC")
                                                               : QString::fromLatin1(m_encoding));
        return contradictedEncodingReason(QString::fromLatin1(formName(m_mode)),
                                          QString::fromLatin1(m_encoding));
    case Refusal::None:
        break;
    }
    return QString();
}

void MarkupWatch::refuse(Refusal why)
{
    m_refused = true;
    m_refusal = why;
}

bool MarkupWatch::follows(const QByteArray& encoding) const
{
    if (encoding.isEmpty())
        return true;
    const QByteArray name = encoding.toUpper();
    const auto among = [&name](std::initializer_list<const char*> names) {
        return std::any_of(names.begin(), names.end(), [&name](const char* n) { return name == n; });
    };
    switch (m_mode) {
    case Mode::Bytes: {
        // UTF-8 (which libxml2 reads itself) and the encodings of one byte a character whose first
        // 128 are those of ASCII; "UTF-16" in a file of bytes is an error of the parser's, which
        // reads on as UTF-8.
        static const QRegularExpression ascii(QStringLiteral(
            "^(UTF-?8|US-ASCII|ASCII|ISO[-_]?8859[-_]([1-9]|1[0-6])|ISO-?LATIN-?[1-9]|LATIN-?[1-9]|"
            "WINDOWS-?125[0-8]|CP-?125[0-8]|UTF-?16)$"));
        return ascii.match(QString::fromLatin1(name)).hasMatch();
    }
    // The names libxml2 reads a file of the form by without a switch (it switches to any other,
    // UTF-16 and UCS-4 of the other order included); UCS-2 is read in the order of the processor,
    // little-endian.
    case Mode::Utf16LE:
        return among({"UTF-16", "UTF16", "UTF-16LE", "UTF16LE", "UCS-2", "UCS2", "ISO-10646-UCS-2"});
    case Mode::Utf16BE:
        return among({"UTF-16", "UTF16", "UTF-16BE", "UTF16BE"});
    case Mode::Ucs4BE:
        return among({"UCS-4", "UCS4", "ISO-10646-UCS-4", "UTF-32", "UTF32", "UTF-32BE", "UTF32BE"});
    case Mode::Ucs4LE:
        return among({"UTF-32LE", "UTF32LE"});
    default:
        return false;
    }
}

void MarkupWatch::examine(char32_t c)
{
    static constexpr char kStart[] = "<?xml";
    if (m_matched < 5) {
        // (the byte-order mark before it: of UTF-8 as its three bytes, of a wide file as U+FEFF)
        const bool mark = m_matched == 0 &&
                          ((m_mode == Mode::Bytes && m_examined < 3 && m_head.startsWith("\xEF\xBB\xBF")) ||
                           (m_mode != Mode::Bytes && m_examined == 0 && c == 0xFEFF));
        if (mark)
            return;
        if (c != char32_t(kStart[m_matched])) {
            m_prolog = Prolog::Done; // no declaration: the file is read as its form says
            return;
        }
        ++m_matched;
        m_declaration.append(char(c));
        return;
    }
    if (m_matched == 5) {
        if (!blank(c)) {
            m_prolog = Prolog::Done; // a processing instruction such as "<?xml-stylesheet"
            return;
        }
        ++m_matched;
    }
    // The declaration up to its first "?>", where libxml2 ends it too, wherever the encoding stands
    // in it.
    const char ch = c < 0x80 ? char(c) : char(0x80);
    if (ch == '>' && m_declaration.endsWith('?')) {
        static const QRegularExpression named(QStringLiteral(R"(\bencoding\s*=\s*(["'])([^"']*)\1)"));
        const QRegularExpressionMatch m = named.match(QString::fromLatin1(m_declaration));
        m_encoding = m.hasMatch() ? m.captured(2).toLatin1() : QByteArray();
        m_prolog = Prolog::Done;
        if (!follows(m_encoding))
            refuse(Refusal::Encoding);
        return;
    }
    m_declaration.append(ch);
    if (m_declaration.size() > kMaxDeclaration)
        refuse(Refusal::LongDeclaration);
}

qsizetype MarkupWatch::gather(const char* bytes, qsizetype length)
{
    qsizetype used = 0;
    while (used < length && m_prolog != Prolog::Done && !m_refused) {
        m_head.append(bytes[used++]);
        if (m_mode == Mode::Unknown) {
            if (m_head.size() < 4)
                continue;
            m_mode = detectedForm(m_head);
            if (m_mode == Mode::Ebcdic) {
                refuse(Refusal::Encoding);
                break;
            }
            m_prolog = Prolog::Declaration;
        }
        // the characters of the bytes taken in, each once it is whole
        const int width = unitWidth(m_mode);
        const bool little = m_mode == Mode::Utf16LE || m_mode == Mode::Ucs4LE;
        while (m_head.size() - m_examined >= width && m_prolog != Prolog::Done && !m_refused) {
            char32_t unit = 0;
            for (int k = 0; k < width; ++k)
                unit = (unit << 8) |
                       static_cast<unsigned char>(m_head[m_examined + (little ? width - 1 - k : k)]);
            examine(unit);
            m_examined += width;
        }
    }
    return used;
}

qsizetype MarkupWatch::feed(const char* bytes, qsizetype length)
{
    if (m_refused)
        return 0;
    qsizetype from = 0;
    if (m_prolog != Prolog::Done) {
        // The start of the file up to the end of its declaration decides how the rest is read (the
        // first four bytes as libxml2 detects an encoding, the declaration the encoding it
        // names). It holds no markup that could be refused, so it goes on while it is gathered;
        // a refusal of its encoding ends the input after it.
        from = gather(bytes, length);
        if (m_refused) {
            m_line = 1;
            m_column = 0;
            return from;
        }
        if (m_prolog != Prolog::Done)
            return length;
        const QByteArray head = std::exchange(m_head, QByteArray());
        if (m_mode == Mode::Bytes)
            scan(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
        else
            scanWide(head.constData(), head.size());
    }
    const qsizetype passed = m_mode == Mode::Bytes
                                 ? scan(reinterpret_cast<const unsigned char*>(bytes) + from, length - from)
                                 : scanWide(bytes + from, length - from);
    return from + passed;
}

qsizetype MarkupWatch::scanWide(const char* bytes, qsizetype length)
{
    const int width = (m_mode == Mode::Utf16LE || m_mode == Mode::Utf16BE) ? 2 : 4;
    const bool little = m_mode == Mode::Utf16LE || m_mode == Mode::Ucs4LE;
    m_wide.clear();
    m_wide.reserve((m_pending.size() + length) / width * 3 + 4);
    qsizetype i = 0;
    const auto byteAt = [&](qsizetype k) -> unsigned char {
        return k < m_pending.size() ? static_cast<unsigned char>(m_pending[k])
                                    : static_cast<unsigned char>(bytes[k - m_pending.size()]);
    };
    const qsizetype total = m_pending.size() + length;
    for (; i + width <= total; i += width) {
        char32_t unit = 0;
        for (int k = 0; k < width; ++k) {
            const char32_t b = byteAt(i + (little ? width - 1 - k : k));
            unit = (unit << 8) | b;
        }
        if (width == 2 && unit >= 0xD800 && unit < 0xDC00) {
            m_highSurrogate = unit;
            continue;
        }
        if (width == 2 && unit >= 0xDC00 && unit < 0xE000) {
            unit = m_highSurrogate ? 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (unit - 0xDC00) : 0xFFFD;
            m_highSurrogate = 0;
        } else if (m_highSurrogate) {
            m_highSurrogate = 0;
            appendUtf8(m_wide, 0xFFFD);
        }
        appendUtf8(m_wide, unit > 0x10FFFF ? char32_t(0xFFFD) : unit);
    }
    QByteArray rest;
    for (qsizetype k = i; k < total; ++k)
        rest.append(char(byteAt(k)));
    m_pending = rest;
    const qsizetype scanned = scan(reinterpret_cast<const unsigned char*>(m_wide.constData()), m_wide.size());
    // A refused piece of a wide file is held back whole: the parse ends before it all the same.
    return scanned < m_wide.size() ? 0 : length;
}

namespace {

// The bytes that end a stretch of each state that is passed over byte by byte.
struct StopTable {
    bool name[256] = {};    // the name of a start tag: blanks, '/', '>', '='
    bool tag[256] = {};     // the attributes of a start tag: quotes, '=', '>'
    bool subset[256] = {};  // the gaps of the internal subset: '<', ']'
    bool special[256] = {}; // what plainMarkup looks for: '=', '!', '?', quotes
    constexpr StopTable()
    {
        for (const unsigned char c : {'=', '!', '?', '"', '\''})
            special[c] = true;
        for (const unsigned char c : {' ', '\t', '\r', '\n', '/', '>', '='})
            name[c] = true;
        for (const unsigned char c : {'"', '\'', '=', '>'})
            tag[c] = true;
        subset[static_cast<unsigned char>('<')] = true;
        subset[static_cast<unsigned char>(']')] = true;
    }
};
constexpr StopTable kStops;

// The first c from from on, or end. The stretches between markup are mostly short: a few bytes are
// looked at in place before the library's search takes the rest.
const unsigned char* find(const unsigned char* from, const unsigned char* end, unsigned char c)
{
    const unsigned char* near = from + std::min<qsizetype>(end - from, 24);
    for (; from < near; ++from)
        if (*from == c)
            return from;
    if (from == end)
        return end;
    const void* at = std::memchr(from, c, size_t(end - from));
    return at ? static_cast<const unsigned char*>(at) : end;
}

// The line feeds among the bytes, eight at a time: the bytes of each word that equal '\n' become 0,
// and the top bits of the others are counted off.
int64_t lineFeeds(const unsigned char* text, qsizetype length)
{
    constexpr uint64_t kFeeds = 0x0A0A0A0A0A0A0A0AULL;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr uint64_t kTops = 0x8080808080808080ULL;
    int64_t lines = 0;
    qsizetype k = 0;
#if defined(__SSE2__)
    // sixteen at a time where the processor compares sixteen bytes at once: a '\n' is -1 in its
    // byte of the comparison, which is taken off that byte's sum (up to 255 times), and the sums
    // of the bytes are added up by their distances from 0
    const __m128i feeds = _mm_set1_epi8('\n');
    while (length - k >= 16) {
        __m128i sums = _mm_setzero_si128();
        const qsizetype blocks = std::min<qsizetype>((length - k) / 16, 255);
        for (qsizetype b = 0; b < blocks; ++b, k += 16)
            sums = _mm_sub_epi8(
                sums, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + k)), feeds));
        const __m128i total = _mm_sad_epu8(sums, _mm_setzero_si128());
        lines +=
            int64_t(_mm_cvtsi128_si64(total)) + int64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(total, total)));
    }
#endif
    while (length - k >= 8) {
        // up to 255 words are summed in the bytes of one word before they are added up
        uint64_t sums = 0;
        const qsizetype words = std::min<qsizetype>((length - k) / 8, 255);
        for (qsizetype w = 0; w < words; ++w, k += 8) {
            uint64_t word;
            std::memcpy(&word, text + k, 8);
            const uint64_t x = word ^ kFeeds;
            const uint64_t nonZero = (((x & kLow7) + kLow7) | x) & kTops;
            sums += (~nonZero & kTops) >> 7;
        }
        // (the eight sums of up to 255 each, added in lanes of 16 bits)
        const uint64_t pairs = (sums & 0x00FF00FF00FF00FFULL) + ((sums >> 8) & 0x00FF00FF00FF00FFULL);
        lines += int64_t((pairs * 0x0001000100010001ULL) >> 48);
    }
    for (; k < length; ++k)
        lines += text[k] == '\n';
    return lines;
}

// Whether none of the bytes is one of those that count an attribute or lead out of plain tags and
// texts ('=', '!', '?' and the quotes), eight at a time: a byte equal to one of them becomes 0 in
// its word of differences, and a word with a 0 byte has a top bit left in its test.
bool plainMarkup(const unsigned char* text, qsizetype length)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kTops = 0x8080808080808080ULL;
    const auto zeroIn = [](uint64_t x) { return (x - kOnes) & ~x & kTops; };
    qsizetype k = 0;
#if defined(__SSE2__)
    // thirty-two at a time where the processor compares sixteen bytes at once
    const __m128i equals = _mm_set1_epi8('='), bang = _mm_set1_epi8('!'), question = _mm_set1_epi8('?'),
                  quote = _mm_set1_epi8('"'), apostrophe = _mm_set1_epi8('\'');
    const auto special = [&](const unsigned char* at) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(w, equals), _mm_cmpeq_epi8(w, bang)),
            _mm_or_si128(_mm_cmpeq_epi8(w, question),
                         _mm_or_si128(_mm_cmpeq_epi8(w, quote), _mm_cmpeq_epi8(w, apostrophe))));
    };
    for (; length - k >= 32; k += 32)
        if (_mm_movemask_epi8(_mm_or_si128(special(text + k), special(text + k + 16))))
            return false;
#endif
    for (; length - k >= 8; k += 8) {
        uint64_t word;
        std::memcpy(&word, text + k, 8);
        if (zeroIn(word ^ (kOnes * '=')) | zeroIn(word ^ (kOnes * '!')) | zeroIn(word ^ (kOnes * '?')) |
            zeroIn(word ^ (kOnes * '"')) | zeroIn(word ^ (kOnes * '\'')))
            return false;
    }
    for (; k < length; ++k)
        if (kStops.special[text[k]])
            return false;
    return true;
}

} // namespace

void MarkupWatch::account(const unsigned char* text, qsizetype length)
{
    const int64_t lines = lineFeeds(text, length);
    m_line += int(lines);
    const void* last = lines ? ::memrchr(text, '\n', size_t(length)) : nullptr;
    const qsizetype tail = last ? length - (static_cast<const unsigned char*>(last) - text) - 1 : length;
    qsizetype width = tail;
    // (of a wide file its characters, as the parser counts them: the UTF-8 without its continuation bytes)
    if (m_mode != Mode::Bytes)
        width -= std::count_if(text + length - tail, text + length,
                               [](unsigned char c) { return (c & 0xC0) == 0x80; });
    m_column = last ? width : m_column + width;
}

qsizetype MarkupWatch::scan(const unsigned char* text, qsizetype length)
{
    m_nameFrom = nullptr;
    const qsizetype passed = run(text, length);
    // The name of a start tag is taken from the bytes only when they go (or at a refusal).
    if (m_nameFrom) {
        const unsigned char* to = m_state == State::Name ? text + length : m_nameTo;
        m_name.append(
            reinterpret_cast<const char*>(m_nameFrom),
            std::min(size_t(to - m_nameFrom), kMaxNameBytes - std::min(kMaxNameBytes, m_name.size())));
        m_nameFrom = nullptr;
    }
    // The line and column of the place of a refusal (the '=' that goes no further) are counted
    // over the bytes once they are known, not byte by byte in the markup.
    account(text, m_refused ? passed + 1 : length);
    return passed;
}

qsizetype MarkupWatch::run(const unsigned char* text, qsizetype length)
{
    const unsigned char* p = text;
    const unsigned char* const end = text + length;
    // Bytes of tags without attributes and of texts (no '=', '!', '?' or quote among them), met
    // outside a comment, a declaration or a quoted value, count nothing, and each of their '>' ends
    // the tag it is in: the markup goes on in the text after the last one (most pieces of a file of
    // plain elements are passed over so; a piece of a long text, without a '>', is not looked at
    // twice).
    if (!m_inSubset && (m_state == State::Text || m_state == State::Open || m_state == State::Name ||
                        m_state == State::EndTag || (m_state == State::Tag && !m_quote))) {
        const auto* last = static_cast<const unsigned char*>(::memrchr(text, '>', size_t(length)));
        if (last && plainMarkup(text, last - text)) {
            p = last + 1;
            m_state = State::Text;
        }
    }
    while (p < end) {
        switch (m_state) {
        case State::Text:
            p = find(p, end, '<');
            if (p == end)
                return length;
            ++p;
            m_state = State::Open;
            break;
        case State::Subset:
            while (p < end && !kStops.subset[*p])
                ++p;
            if (p == end)
                return length;
            if (*p == '<') {
                m_state = State::Open;
            } else {
                m_inSubset = false;
                m_quote = 0;
                m_state = State::Decl;
            }
            ++p;
            break;
        case State::Open: {
            const unsigned char c = *p++;
            if (c == '!') {
                m_state = State::Bang;
            } else if (c == '?') {
                m_run = 0;
                m_state = State::Pi;
            } else if (m_inSubset) {
                m_quote = 0;
                m_state = State::SubsetDecl;
            } else if (c == '/') {
                m_state = State::EndTag;
            } else {
                m_attributes = 0;
                m_quote = 0;
                m_name.clear();
                m_state = State::Name;
                --p; // the name's first byte, or what ends it at once
                m_nameFrom = p;
            }
            break;
        }
        case State::Bang: {
            const unsigned char c = *p++;
            m_run = 0;
            m_quote = 0;
            if (c == '-')
                m_state = State::BangDash;
            else if (c == '[' && !m_inSubset)
                m_state = State::CData;
            else if (c == 'A' && m_inSubset)
                m_run = 1, m_state = State::Keyword;
            else
                m_state = m_inSubset ? State::SubsetDecl : State::Decl;
            break;
        }
        case State::Keyword: {
            static constexpr char kAttlist[] = "ATTLIST";
            if (*p != static_cast<unsigned char>(kAttlist[m_run])) {
                m_state = State::SubsetDecl; // another declaration: this byte is its own
                break;
            }
            if (++m_run == 7) {
                refuse(Refusal::AttributeList);
                return p - text; // the bytes before its last letter go on
            }
            ++p;
            break;
        }
        case State::BangDash:
            m_state = *p++ == '-' ? State::Comment : (m_inSubset ? State::SubsetDecl : State::Decl);
            break;
        case State::Comment: {
            // up to "-->": a '>' after two '-' at least
            const unsigned char c = *p++;
            if (c == '-') {
                ++m_run;
            } else {
                if (c == '>' && m_run >= 2)
                    m_state = m_inSubset ? State::Subset : State::Text;
                m_run = 0;
            }
            break;
        }
        case State::CData: {
            const unsigned char c = *p++;
            if (c == ']') {
                ++m_run;
            } else {
                if (c == '>' && m_run >= 2)
                    m_state = State::Text;
                m_run = 0;
            }
            break;
        }
        case State::Pi: {
            const unsigned char c = *p++;
            if (c == '>' && m_run)
                m_state = m_inSubset ? State::Subset : State::Text;
            m_run = c == '?' ? 1 : 0;
            break;
        }
        case State::Decl:
        case State::SubsetDecl: {
            const unsigned char c = *p++;
            if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '"' || c == '\'') {
                m_quote = c;
            } else if (c == '>') {
                m_state = m_state == State::Decl ? State::Text : State::Subset;
            } else if (c == '[' && m_state == State::Decl) {
                m_inSubset = true;
                m_state = State::Subset;
            }
            break;
        }
        case State::EndTag:
            p = find(p, end, '>');
            if (p == end)
                return length;
            ++p;
            m_state = State::Text;
            break;
        case State::Name: {
            const unsigned char* from = p;
            while (p < end && !kStops.name[*p])
                ++p;
            if (!m_nameFrom) // the name began in an earlier piece
                m_name.append(
                    reinterpret_cast<const char*>(from),
                    std::min(size_t(p - from), kMaxNameBytes - std::min(kMaxNameBytes, m_name.size())));
            m_nameTo = p;
            if (p == end)
                return length;
            if (*p == '>') {
                ++p;
                m_state = State::Text;
            } else {
                m_state = State::Tag; // (a '=' right after the name is counted there)
            }
            break;
        }
        case State::Tag:
            if (m_quote) {
                p = find(p, end, m_quote);
                if (p == end)
                    return length;
                ++p;
                m_quote = 0;
                break;
            }
            while (p < end && !kStops.tag[*p])
                ++p;
            if (p == end)
                return length;
            if (*p == '=') {
                if (++m_attributes > kMaxAttributes) {
                    refuse(Refusal::Attributes);
                    return p - text; // the bytes before this one go on
                }
            } else if (*p == '>') {
                m_state = State::Text;
            } else {
                m_quote = *p;
            }
            ++p;
            break;
        }
    }
    return length;
}

// ---- GuardedInput ----------------------------------------------------------------------------

GuardedInput::GuardedInput(const QString& path) : m_path(path), m_url(QFile::encodeName(path))
{
    // Only a file of the file system, opened by its absolute path: libxml2's input of a name
    // would take one that looks like a web address from the network.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return;
    xmlParserInputBufferPtr own = xmlParserInputBufferCreateFilename(
        QFile::encodeName(info.absoluteFilePath()).constData(), XML_CHAR_ENCODING_NONE);
    if (!own)
        return;
    // Its reading of the file is taken over; the empty buffer goes.
    m_context = own->context;
    m_read = own->readcallback;
    m_close = own->closecallback;
    own->context = nullptr;
    own->readcallback = nullptr;
    own->closecallback = nullptr;
    xmlFreeParserInputBuffer(own);
}

GuardedInput::~GuardedInput()
{
    close(this);
}

xmlParserInputBufferPtr GuardedInput::buffer()
{
    if (!isOpen())
        return nullptr;
    return xmlParserInputBufferCreateIO(&GuardedInput::read, &GuardedInput::close, this,
                                        XML_CHAR_ENCODING_NONE);
}

int GuardedInput::read(void* input, char* buffer, int length)
{
    auto* in = static_cast<GuardedInput*>(input);
    if (!in->m_read)
        return -1;
    if (in->m_readLimit > 0 && length > in->m_readLimit)
        length = in->m_readLimit;
    if (in->joining())
        return in->readJoined(buffer, length);
    // After a refusal the input ends: the parser reports an unfinished document, which the
    // caller replaces by the refusal.
    if (in->m_watch.refused())
        return 0;
    const int n = in->m_read(in->m_context, buffer, length);
    if (n <= 0)
        return n;
    const int passed = int(in->m_watch.feed(buffer, n));
    if (!in->joining()) {
        in->m_offset += passed;
        return passed;
    }
    // (the first bytes have told the form)
    in->join(buffer, passed);
    if (in->m_watch.refused())
        in->m_atEnd = true;
    return in->readJoined(buffer, length);
}

bool GuardedInput::joining() const
{
    const MarkupWatch::Form form = m_watch.form();
    return m_joinLineEnds && (form == MarkupWatch::Form::Utf16LE || form == MarkupWatch::Form::Ucs4LE);
}

int GuardedInput::readJoined(char* buffer, int length)
{
    while (m_readyAt == m_ready.size()) {
        m_ready.resize(0);
        m_readyAt = 0;
        if (m_atEnd) {
            if (m_held.isEmpty())
                return 0;
            m_ready = std::exchange(m_held, QByteArray());
            break;
        }
        const int n = m_read(m_context, buffer, length);
        if (n < 0)
            return n;
        if (n == 0) {
            m_atEnd = true;
            continue;
        }
        const qsizetype passed = m_watch.feed(buffer, n);
        join(buffer, passed);
        // After a refusal the input ends with what went on before it.
        if (m_watch.refused())
            m_atEnd = true;
    }
    const int given = int(std::min<qsizetype>(length, m_ready.size() - m_readyAt));
    std::memcpy(buffer, m_ready.constData() + m_readyAt, size_t(given));
    m_readyAt += given;
    return given;
}

void GuardedInput::join(const char* bytes, qsizetype length)
{
    const qint64 start = m_offset - m_held.size(); // the place in the file of m_held and bytes
    m_offset += length;
    const int width = m_watch.form() == MarkupWatch::Form::Utf16LE ? 2 : 4;
    static constexpr char lineFeed[4] = {'\n', 0, 0, 0};
    m_held.append(bytes, length);
    const QByteArray data = std::exchange(m_held, QByteArray());
    const char* const d = data.constData();
    const qsizetype size = data.size();
    // the characters from the first that begins in the data (the bytes before it go on as they are)
    qsizetype from = qsizetype((width - start % width) % width);
    m_ready.append(d, std::min(from, size));
    const auto isUnit = [&](qsizetype at, char c) {
        if (d[at] != c)
            return false;
        for (int k = 1; k < width; ++k)
            if (d[at + k] != 0)
                return false;
        return true;
    };
    const qsizetype whole = from + (size - from) / width * width; // the end of the whole characters
    qsizetype copied = from;
    for (qsizetype at = from; at < whole;) {
        const void* cr = std::memchr(d + at, '\r', size_t(whole - at));
        if (!cr)
            break;
        qsizetype k = static_cast<const char*>(cr) - d;
        if ((k - from) % width != 0 || !isUnit(k, '\r')) {
            at = k + 1;
            continue;
        }
        if (k + width >= whole) {
            // the character after it is not read yet: the CR waits for it
            m_ready.append(d + copied, k - copied);
            m_held = data.mid(k);
            return;
        }
        m_ready.append(d + copied, k - copied);
        copied = k + width;
        if (isUnit(k + width, '\n'))
            m_leftOut += width; // the pair as its LF
        else
            m_ready.append(lineFeed, width); // a CR alone as a LF (a CR left before a LF would join it)
        at = k + width;
    }
    m_ready.append(d + copied, whole - copied);
    m_held = data.mid(whole); // part of a character
}

int GuardedInput::close(void* input)
{
    auto* in = static_cast<GuardedInput*>(input);
    int rc = 0;
    if (in->m_close && in->m_context)
        rc = in->m_close(in->m_context);
    in->m_context = nullptr;
    in->m_read = nullptr;
    in->m_close = nullptr;
    return rc;
}

LoadError GuardedInput::refusal() const
{
    LoadError error;
    error.code = XML_ERR_USER_STOP;
    error.reason = m_watch.reason();
    error.line = m_watch.line();
    error.srcText = lineExcerpt(m_path, error.line, m_watch.column());
    return error;
}

// ---- Text of a file's bytes ------------------------------------------------------------------

bool readAsUtf8(const QByteArray& encoding)
{
    const QByteArray name = encoding.toUpper();
    return name.isEmpty() || name == "UTF-8" || name == "UTF8" || name == "UTF-16" || name == "UTF16";
}

QString decodedText(const QByteArray& bytes, MarkupWatch::Form form, const QByteArray& encoding)
{
    switch (form) {
    case MarkupWatch::Form::Utf16LE:
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless)(bytes);
    case MarkupWatch::Form::Utf16BE:
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless)(bytes);
    case MarkupWatch::Form::Ucs4LE:
        return QStringDecoder(QStringDecoder::Utf32LE, QStringDecoder::Flag::Stateless)(bytes);
    case MarkupWatch::Form::Ucs4BE:
        return QStringDecoder(QStringDecoder::Utf32BE, QStringDecoder::Flag::Stateless)(bytes);
    default:
        break;
    }
    const QByteArray name =
        form == MarkupWatch::Form::Ebcdic && encoding.isEmpty() ? QByteArrayLiteral("IBM037") : encoding;
    if (form != MarkupWatch::Form::Ebcdic && readAsUtf8(encoding)) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8(bytes);
        return utf8.hasError() ? QString::fromLatin1(bytes) : text;
    }
    // as the parser decodes it
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.constData());
    if (!handler)
        return QString::fromLatin1(bytes);
    xmlBufferPtr in = xmlBufferCreateSize(size_t(bytes.size()) + 1);
    xmlBufferPtr out = xmlBufferCreateSize(size_t(bytes.size()) * 4 + 16);
    QString text;
    if (in && out &&
        xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(bytes.constData()), int(bytes.size())) == 0 &&
        xmlCharEncInFunc(handler, out, in) >= 0 && xmlBufferLength(in) == 0)
        text = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(out)), xmlBufferLength(out));
    else
        text = QString::fromLatin1(bytes);
    if (in)
        xmlBufferFree(in);
    if (out)
        xmlBufferFree(out);
    xmlCharEncCloseFunc(handler);
    return text;
}

} // namespace xml
