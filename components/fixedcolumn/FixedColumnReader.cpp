/*
 * Reads fields of fixed width through a sliding window over the file. open resets the state and
 * finds the first line; the field methods then take their bytes through takeField, which leaves
 * them, padded with blanks, in m_field, and nextLine moves on. A field stops at the end of its
 * line, so a short line gives blank fields and nothing from the next one. With m_check set,
 * findings about the format collect in m_checkStatus. m_pos and m_lineStart are file offsets
 * shared by these methods; m_field may point into the window and then lasts only until the next
 * refill.
 */
#include "FixedColumnReader.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fixedcolumn {

namespace {

// 256 KiB, allocated once per reader; refill spends up to a quarter of it on the part of the line
// already read.
constexpr std::size_t kWindowSize = std::size_t(1) << 18;
// A field of blanks is blank only up to this width; a wider field is never blank.
constexpr int kBlankTestWidth = 80;

// Classes of the bytes the fields look at.
enum : uint8_t {
    White = 0x01, // space, tab, line feed, vertical tab, form feed, carriage return
    Digit = 0x02,
    LineEnd = 0x04, // carriage return, line feed
    Space = 0x08,
    Minus = 0x10,
    Separator = 0x20, // "." and ","
    High = 0x40,      // a byte beyond ASCII
};

// The classes are bits, so one byte can have several: a blank is White and Space, a line feed
// White and LineEnd. One mask test then answers for a whole group.
constexpr std::array<uint8_t, 256> kClasses = [] {
    std::array<uint8_t, 256> t{};
    for (unsigned char c : {'\t', '\v', '\f'})
        t[c] = White;
    t[' '] = White | Space;
    t['\r'] = White | LineEnd;
    t['\n'] = White | LineEnd;
    for (unsigned char c = '0'; c <= '9'; ++c)
        t[c] = Digit;
    t['-'] = Minus;
    t['.'] = Separator;
    t[','] = Separator;
    for (int c = 0x80; c < 0x100; ++c)
        t[std::size_t(c)] = High;
    return t;
}();

inline uint8_t classOf(char c)
{
    return kClasses[static_cast<unsigned char>(c)];
}

inline bool isWhite(char c)
{
    return classOf(c) & White;
}

inline bool isDigit(char c)
{
    return classOf(c) & Digit;
}

inline bool isLineEnd(char c)
{
    return classOf(c) & LineEnd;
}

// The length of the UTF-8 character at p, of which avail bytes are there: 1 to 4 for a well-formed
// one (in its shortest form, no surrogate, at most U+10FFFF), 0 for a byte that begins none (also
// where the character is cut off by the end of the bytes).
inline std::size_t utf8Length(const char* bytes, std::size_t avail)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    const auto follows = [&](std::size_t i) { return i < avail && (p[i] & 0xC0) == 0x80; };
    // 0x80 to 0xBF only continue a character, and 0xC0 and 0xC1 could only begin forms that are
    // too long; all of them fall through to the final 0.
    if (b >= 0xC2 && b <= 0xDF)
        return follows(1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        if (!follows(1) || !follows(2))
            return 0;
        if ((b == 0xE0 && p[1] < 0xA0) || (b == 0xED && p[1] >= 0xA0))
            return 0; // too long, or a surrogate
        return 3;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        if (!follows(1) || !follows(2) || !follows(3))
            return 0;
        if ((b == 0xF0 && p[1] < 0x90) || (b == 0xF4 && p[1] >= 0x90))
            return 0; // too long, or beyond U+10FFFF
        return 4;
    }
    return 0;
}

// The bytes of one column of a UTF-8 file at p: its character, or the one byte that begins none.
inline std::size_t columnBytes(const char* p, std::size_t avail)
{
    // The minimum of 1 makes a malformed byte one column and keeps the callers' loops moving.
    return std::max<std::size_t>(utf8Length(p, avail), 1);
}

// The text of n bytes of UTF-8; a byte that begins no well-formed character reads as U+FFFD, so
// that the text has a character for every column.
QString decodeUtf8(const char* bytes, std::size_t n)
{
    // The well-formed front is converted in one call; only from the first malformed byte on is the
    // text put together piece by piece.
    std::size_t i = 0;
    while (i < n) {
        const std::size_t k = utf8Length(bytes + i, n - i);
        if (k == 0)
            break;
        i += k;
    }
    if (i == n)
        return QString::fromUtf8(bytes, qsizetype(n));
    QString text = QString::fromUtf8(bytes, qsizetype(i));
    while (i < n) {
        const std::size_t k = utf8Length(bytes + i, n - i);
        if (k == 0) {
            text += QChar(QChar::ReplacementCharacter);
            ++i;
        } else {
            text += QString::fromUtf8(bytes + i, qsizetype(k));
            i += k;
        }
    }
    return text;
}

// Where the character at index i of the bytes of a UTF-8 field begins (its size beyond the last).
std::size_t byteOfCharacter(std::string_view t, std::size_t i)
{
    std::size_t at = 0;
    for (; i > 0 && at < t.size(); --i)
        at += columnBytes(t.data() + at, t.size() - at);
    return std::min(at, t.size());
}

// Reads up to n bytes at offset; fewer at the end of the file or after a read failure.
std::size_t readAt(int fd, char* buffer, std::size_t n, int64_t offset)
{
    // pread takes its offset as an argument, so checkField, linesCount and firstInvalidUtf8 can
    // read elsewhere without disturbing the window. It may return less than asked for, hence the
    // loop. A negative descriptor gives 0 bytes.
    std::size_t done = 0;
    while (fd >= 0 && done < n) {
        const ssize_t r = ::pread(fd, buffer + done, n - done, offset + int64_t(done));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        done += std::size_t(r);
    }
    return done;
}

inline int16_t addColumns(int16_t column, int width)
{
    // The sum is cut to 16 bits, so a column past 32767 wraps: 32767 plus 1 gives -32768.
    return static_cast<int16_t>(static_cast<uint16_t>(column) + static_cast<uint16_t>(width));
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The standard text-to-number conversion of a real number: leading white space, an optional sign,
// digits with one decimal point, an optional exponent; it stops at the first character that does
// not fit; no digits give 0.
double parseReal(std::string_view t)
{
    const std::size_t len = t.size();
    std::size_t i = 0;
    while (i < len && isWhite(t[i]))
        ++i;
    bool negative = false;
    if (i < len && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    std::size_t digits = 0;
    std::size_t integerDigits = 0;
    std::size_t fractionDigits = 0;
    bool leadingZeros = true;
    uint64_t mantissa = 0;
    while (i < len && isDigit(t[i])) {
        if (t[i] != '0' || !leadingZeros) {
            leadingZeros = false;
            ++integerDigits;
        }
        // With 20 or more digits this can wrap, which does no harm: the mantissa is used only for
        // up to 15 digits.
        mantissa = mantissa * 10 + uint64_t(t[i] - '0');
        ++i;
        ++digits;
    }
    if (i < len && t[i] == '.') {
        ++i;
        while (i < len && isDigit(t[i])) {
            mantissa = mantissa * 10 + uint64_t(t[i] - '0');
            ++i;
            ++digits;
            ++fractionDigits;
        }
    }
    if (digits == 0)
        return 0.0;
    long exponent = 0;
    bool hasExponent = false;
    if (i < len && (t[i] == 'e' || t[i] == 'E')) {
        // An "e" without digits behind it is no exponent: i stays in front of it, and "12e" reads
        // as 12.
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < len && (t[j] == '+' || t[j] == '-')) {
            negativeExponent = t[j] == '-';
            ++j;
        }
        if (j < len && isDigit(t[j])) {
            while (j < len && isDigit(t[j])) {
                // The cap keeps a long exponent from overflowing. This number serves only the
                // range decision below; from_chars reads the exponent from the text itself.
                exponent = std::min(exponent * 10 + (t[j] - '0'), 100000L);
                ++j;
            }
            if (negativeExponent)
                exponent = -exponent;
            i = j;
            hasExponent = true;
        }
    }
    double value = 0.0;
    // 15 digits stay below 2^53, where a double holds every integer: "12.34" becomes 1234 / 100.
    if (!hasExponent && digits <= 15) {
        // Both numbers are exact, so the one division rounds as the full conversion does.
        value = double(mantissa) / kExactPowersOfTen[fractionDigits];
    } else {
        // The range begins behind the sign, because from_chars accepts no leading plus.
        const auto [end, ec] =
            std::from_chars(t.data() + start, t.data() + i, value, std::chars_format::general);
        (void)end;
        // from_chars leaves value untouched here, so the size of the number decides: "1e400" has 1
        // + 400 > 0 and gives HUGE_VAL, "1e-400" has 1 - 400 and gives 0.
        if (ec == std::errc::result_out_of_range)
            value = long(integerDigits) + exponent > 0 ? HUGE_VAL : 0.0;
    }
    return negative ? -value : value;
}

} // namespace

FixedColumnReader::FixedColumnReader() : m_buffer(kWindowSize) {}

FixedColumnReader::~FixedColumnReader()
{
    close();
}

// The previous file is closed and the state reset before the path is tried, so a failed open
// leaves no file open and an errno value in m_openError. Only regular files are accepted: a
// directory gives EISDIR, other kinds ENODEV.
bool FixedColumnReader::open(const QString& path, bool oem, bool check)
{
    close();
    m_lastError = 0;
    m_column = 0;
    m_lineCounter = 0;
    m_oem = oem;
    m_utf8 = false;
    m_fieldStop = LineEnd;
    m_check = check;
    m_pos = 0;
    m_lineStart = 0;
    m_lineNumber = 1;
    m_checkStatus = 0;
    m_checkFieldWidth = -1;
    m_linesCount = -1;
    m_eof = false;
    m_openError = 0;
    m_firstLineStart = 0;
    m_firstLineNumber = 1;
    m_startsAfterBlankLines = false;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) {
        m_openError = EINVAL;
        return false;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_openError = errno;
        return false;
    }
    struct stat st {};
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        // errno is stored before ::close, which may overwrite it.
        m_openError = !statted ? errno : S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        return false;
    }
    m_fd = fd;
    // Counting uses a buffer of its own and leaves window and m_pos alone. It needs m_fd and the
    // -1 in m_linesCount, so it stands after both are set.
    if (check)
        linesCount();
    findFirstLine();
    return true;
}

void FixedColumnReader::close()
{
    // Only the file and the window are dropped; counters, status and the place of the last
    // examined field stay until the next open.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bufferStart = 0;
    m_bufferLength = 0;
    m_bufferAtEnd = false;
}

// Points bytes at file offset pos inside m_buffer and returns how many bytes follow there. That
// can be fewer than n, and with 0 bytes may stay unset. A new read overwrites the buffer, so
// pointers and views from earlier calls are no longer valid afterwards.
std::size_t FixedColumnReader::refill(int64_t pos, std::size_t n, const char*& bytes)
{
    const int64_t end = m_bufferStart + int64_t(m_bufferLength);
    // pos may equal end: once the end of the file is known, that gives 0 bytes without another
    // read.
    if (pos >= m_bufferStart && pos <= end) {
        const std::size_t avail = std::size_t(end - pos);
        if (avail >= n || m_bufferAtEnd) {
            bytes = m_buffer.data() + (pos - m_bufferStart);
            return avail;
        }
    }
    if (m_fd < 0)
        return 0;
    // Keep the current line's start in the window when it is near, so that going back to it
    // needs no new read.
    int64_t start = pos;
    if (m_lineStart <= pos && pos - m_lineStart <= int64_t(kWindowSize / 4))
        start = m_lineStart;
    const std::size_t total = readAt(m_fd, m_buffer.data(), kWindowSize, start);
    m_bufferStart = start;
    m_bufferLength = total;
    // A file that ends exactly with the window shows its end only on the next read, which returns
    // 0 bytes.
    m_bufferAtEnd = total < kWindowSize;
    const std::size_t offset = std::size_t(pos - start);
    if (offset >= total)
        return 0;
    bytes = m_buffer.data() + offset;
    return total - offset;
}

// Takes the next width columns. m_pos moves over the bytes found, at most up to the line end, and
// m_field is filled up to the width: on the line "12" a width of 5 gives "12" and three blanks,
// and returns 2. A field that starts at the line end returns 0. Negative widths count as 0.
inline std::size_t FixedColumnReader::takeField(int width)
{
    m_eof = false;
    const std::size_t w = std::size_t(std::max(width, 0));
    m_fieldStart = m_pos;
    const char* p = nullptr;
    if (w == 0 || window(m_pos, w, p) < w)
        return m_utf8 ? takeCharacters(w) : takeFieldAcrossWindow(w);
    // The whole field lies in the window: no copy unless the line ends inside it.
    std::size_t n = 0;
    // Keeps its bit only while every byte is a blank, which saves a second pass. The padding is
    // blank too, so the answer holds for the padded field.
    uint8_t common = Space;
    const uint8_t stop = m_fieldStop;
    for (; n < w; ++n) {
        const uint8_t c = classOf(p[n]);
        if (c & stop)
            break;
        common &= c;
    }
    // (in a UTF-8 file a byte beyond ASCII begins a character of more than one byte)
    if (n < w && (classOf(p[n]) & High))
        return takeCharacters(w);
    m_fieldAscii = true;
    m_fieldAllSpaces = common != 0;
    m_pos += int64_t(n);
    m_fieldTaken = n;
    // A full field is not copied, so m_field now depends on the window staying as it is.
    if (n == w) {
        m_field = std::string_view(p, w);
    } else {
        m_fieldCopy.assign(p, n);
        m_fieldCopy.append(w - n, ' ');
        m_field = m_fieldCopy;
    }
    return n;
}

// Handles a field the window does not hold whole, and width 0. Bytes are collected in m_fieldCopy
// because each call of window may replace the buffer. m_eof is set when the file ends before the
// field is full.
std::size_t FixedColumnReader::takeFieldAcrossWindow(std::size_t w)
{
    m_fieldCopy.assign(w, ' ');
    std::size_t n = 0;
    while (n < w) {
        const char* p = nullptr;
        const std::size_t avail = window(m_pos + int64_t(n), w - n, p);
        if (avail == 0) {
            m_eof = true;
            break;
        }
        const std::size_t limit = std::min(avail, w - n);
        std::size_t k = 0;
        while (k < limit && !isLineEnd(p[k]))
            ++k;
        std::memcpy(m_fieldCopy.data() + n, p, k);
        n += k;
        if (k < limit)
            break;
    }
    m_pos += int64_t(n);
    m_fieldTaken = n;
    m_field = m_fieldCopy;
    // In a single-byte file a byte is a column, so indexing by bytes is right here even for bytes
    // beyond ASCII.
    m_fieldAscii = true;
    m_fieldAllSpaces = std::all_of(m_field.begin(), m_field.end(), [](char c) { return c == ' '; });
    return n;
}

// Counts columns in characters, starting over at m_pos, which takeField has not moved yet. If a
// line ends after the bytes C3 84 62, width 3 takes 3 bytes as 2 characters and adds one blank:
// m_field then has 4 bytes for 3 columns.
std::size_t FixedColumnReader::takeCharacters(std::size_t w)
{
    m_fieldCopy.clear();
    bool ascii = true;
    std::size_t characters = 0;
    int64_t pos = m_pos;
    while (characters < w) {
        const char* p = nullptr;
        // Four bytes are asked for so that the longest character is seen whole.
        const std::size_t avail = window(pos, 4, p);
        if (avail == 0) {
            m_eof = true;
            break;
        }
        if (isLineEnd(p[0]))
            break;
        std::size_t n = 1;
        if (classOf(p[0]) & High) {
            ascii = false;
            n = columnBytes(p, avail);
        }
        m_fieldCopy.append(p, n);
        pos += int64_t(n);
        ++characters;
    }
    m_fieldTaken = std::size_t(pos - m_pos);
    m_pos = pos;
    m_fieldCopy.append(w - characters, ' ');
    m_field = m_fieldCopy;
    m_fieldAscii = ascii;
    m_fieldAllSpaces = std::all_of(m_field.begin(), m_field.end(), [](char c) { return c == ' '; });
    return m_fieldTaken;
}

// Clears the findings of the field before; skip calls takeField directly and so leaves them
// standing. The column advances by the full width even where the line ended earlier.
inline std::size_t FixedColumnReader::startField(int width)
{
    m_checkStatus = 0;
    const std::size_t taken = takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
    return taken;
}

// Notes only where the field lies, for checkField. The width is in bytes, which in a UTF-8 file
// can exceed the number of columns.
inline void FixedColumnReader::examineField()
{
    m_checkFieldStart = m_fieldStart;
    m_checkFieldTaken = m_fieldTaken;
    m_checkFieldWidth = int(m_field.size());
}

QString FixedColumnReader::checkField() const
{
    // -1 means that no field has been examined since open.
    if (m_checkFieldWidth < 0)
        return QString();
    // The bytes are read again from the file: most fields are never asked for.
    std::string raw(std::size_t(m_checkFieldWidth), ' ');
    // Only the bytes really taken are read; the rest of raw stays blank, like the padding of
    // m_field. After close nothing is read, and the result is all blanks.
    readAt(m_fd, raw.data(), m_checkFieldTaken, m_checkFieldStart);
    return m_utf8 ? decodeUtf8(raw.data(), raw.size()) : CodePage::ansi().decode(raw.data(), raw.size());
}

QString FixedColumnReader::decode(const char* bytes, std::size_t n) const
{
    return m_utf8 ? decodeUtf8(bytes, n) : page().decode(bytes, n);
}

inline bool FixedColumnReader::fieldIsBlank(int width) const
{
    return width <= kBlankTestWidth && m_fieldAllSpaces;
}

void FixedColumnReader::skip(int width)
{
    takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
}

QString FixedColumnReader::text(int width)
{
    startField(width);
    m_lastError = 0;
    // A field of width 0 counts as blank, so front() is not called on an empty field. A field of
    // 81 blanks does not count as blank and gets TextNotLeftAligned.
    if (m_check && !fieldIsBlank(width)) {
        examineField();
        if (isWhite(m_field.front()))
            m_checkStatus |= TextNotLeftAligned;
    }
    return decode(m_field.data(), m_field.size());
}

std::optional<QString> FixedColumnReader::trimmedText(int width)
{
    startField(width);
    m_lastError = 0;
    if (fieldIsBlank(width))
        return std::nullopt;
    if (m_check) {
        examineField();
        if (isWhite(m_field.front()))
            m_checkStatus |= TextNotLeftAligned;
    }
    std::size_t first = 0;
    std::size_t last = m_field.size();
    while (first < last && isWhite(m_field[first]))
        ++first;
    while (last > first && isWhite(m_field[last - 1]))
        --last;
    // Reached by a field of tabs, for example, or of more than 80 blanks, which the blank test
    // lets through.
    if (first == last)
        return std::nullopt;
    return decode(m_field.data() + first, last - first);
}

std::optional<int32_t> FixedColumnReader::integer(int width)
{
    // No bytes taken means that the line had already ended: no value, but no error either. Blanks
    // that are present in the line have no digits and set m_lastError to 1 further down.
    if (startField(width) == 0) {
        m_lastError = 0;
        return std::nullopt;
    }
    const std::string_view t = m_field;
    if (m_check) {
        examineField();
        if (!fieldIsBlank(width)) {
            if (isWhite(t.back()))
                m_checkStatus |= NumberNotRightAligned;
            bool foreign = false;
            for (char c : t)
                foreign |= (classOf(c) & (Digit | White | Minus)) == 0;
            if (foreign)
                m_checkStatus |= NotADigit;
        }
    }
    std::size_t i = 0;
    while (i < t.size() && isWhite(t[i]))
        ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
        negative = t[i] == '-';
        ++i;
    }
    // Reading ends at the first character that is no digit, so "12A" gives 12; with checks on,
    // NotADigit reports the rest.
    const std::size_t digitsStart = i;
    int64_t magnitude = 0;
    // 2147483648, the magnitude of the smallest int32_t: it fits with a minus sign and is one too
    // many without.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    bool overflow = false;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        magnitude = magnitude * 10 + (t[i] - '0');
        if (magnitude > kLimit) {
            overflow = true;
            // Held just above the limit, so that further digits keep it above without overflowing
            // int64_t.
            magnitude = kLimit + 1;
        }
    }
    if (i == digitsStart) {
        m_lastError = 1;
        return std::nullopt;
    }
    if (overflow || (!negative && magnitude == kLimit)) {
        // A number that does not fit a Long is no usable value.
        m_lastError = 1;
        if (m_check)
            m_checkStatus |= NotADigit;
        return std::nullopt;
    }
    m_lastError = 0;
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// With checks on, only a foreign character makes the number unusable; a comma, a missing or
// misplaced separator and wrong alignment are noted in m_checkStatus, and the number is still
// read. A blank field of up to 80 columns gives no value with checks, but 0 without them, since
// parseReal finds no digits.
std::optional<double> FixedColumnReader::real(int width, int decimals)
{
    if (startField(width) == 0) {
        m_lastError = 0;
        return std::nullopt;
    }
    std::string_view t = m_field;
    const int w = std::max(width, 0); // columns (in a UTF-8 file t may hold more bytes)
    if (m_check) {
        examineField();
        if (fieldIsBlank(width)) {
            m_lastError = 0;
            return std::nullopt;
        }
        int separators = 0;
        bool foreign = false;
        for (char c : t) {
            const uint8_t k = classOf(c);
            separators += (k & Separator) != 0;
            foreign |= (k & (Digit | White | Minus | Separator)) == 0;
        }
        if (foreign)
            m_checkStatus |= NotADigit;
        const bool comma = separators == 1 && t.find(',') != std::string_view::npos;
        if (isWhite(t.back()))
            m_checkStatus |= NumberNotRightAligned;
        if (separators != 1) {
            m_checkStatus |= NotOneSeparator;
        } else {
            if (comma) {
                // The comma is replaced in a copy, because m_field may point into the window;
                // parseReal knows only the point.
                m_scratch.assign(t);
                std::replace(m_scratch.begin(), m_scratch.end(), ',', '.');
                t = m_scratch;
                m_checkStatus |= CommaSeparator;
            }
            // Index of the column where the point belongs: width 8 and 2 decimals give 5, as in
            // two blanks followed by "123.45". The range test comes first and guards the access to
            // t.
            const int at = w - decimals - 1;
            if (at < 0 || at >= w ||
                t[m_fieldAscii ? std::size_t(at) : byteOfCharacter(t, std::size_t(at))] != '.')
                m_checkStatus |= SeparatorMisplaced;
        }
        if (m_checkStatus & NotADigit) {
            m_lastError = 1;
            return std::nullopt;
        }
    }
    double value = parseReal(t);
    // Without a point the last digits are taken as the decimals: "12345" with decimals 2 gives
    // 123.45, up to rounding.
    if (decimals > 0 && t.find('.') == std::string_view::npos)
        for (int k = 0; k < decimals; ++k)
            value *= 0.1;
    m_lastError = 0;
    return value;
}

// Only a line feed ends the line here, while a field stops at a carriage return as well; the CR of
// a CR LF pair is passed over with the rest. Without a line feed m_pos stops at the end of the
// file.
bool FixedColumnReader::skipPastLineFeed()
{
    for (;;) {
        const char* p = nullptr;
        const std::size_t avail = window(m_pos, 1, p);
        if (avail == 0)
            return false;
        if (const void* lf = std::memchr(p, '\n', avail)) {
            m_pos += int64_t(static_cast<const char*>(lf) - p) + 1;
            return true;
        }
        m_pos += int64_t(avail);
    }
}

// m_lineCounter counts the calls, m_lineNumber the lines of the file. With checks on and the lines
// "A", blank, "B", one call from the first line gives counter 1 and line number 3, because
// passBlankLines adds the blank line.
void FixedColumnReader::nextLine()
{
    ++m_lineCounter;
    m_column = 0;
    m_checkStatus = 0;
    m_eof = false;
    const bool found = skipPastLineFeed();
    // Has to be set before passBlankLines, which scans from m_lineStart.
    m_lineStart = m_pos;
    // Behind the last line feed of the file, checks set m_eof at once; without them it is set only
    // when a field is read there.
    if (!found || (m_check && !passBlankLines())) {
        ++m_lineNumber;
        m_eof = true;
        return;
    }
    ++m_lineNumber;
}

// Moves m_lineStart past lines of nothing but white space. Returns true with m_pos at a line that
// has content, and false when the file ends first. A blank last line without a line feed is passed
// as well; the next round then finds no byte.
bool FixedColumnReader::passBlankLines()
{
    for (;;) {
        enum { NonWhite, LineFeed, EndOfFile } kind = EndOfFile;
        int64_t pos = m_lineStart;
        bool anyByte = false;
        for (;;) {
            const char* p = nullptr;
            const std::size_t avail = window(pos, 1, p);
            if (avail == 0)
                break;
            anyByte = true;
            std::size_t i = 0;
            while (i < avail && p[i] != '\n' && isWhite(p[i]))
                ++i;
            pos += int64_t(i);
            if (i < avail) {
                kind = p[i] == '\n' ? LineFeed : NonWhite;
                break;
            }
        }
        if (!anyByte)
            return false;
        if (kind == NonWhite) {
            // Back to the start of the line, because its leading blanks are columns of its first
            // fields.
            m_pos = m_lineStart;
            return true;
        }
        m_pos = kind == LineFeed ? pos + 1 : pos;
        m_lineStart = m_pos;
        m_checkStatus |= BlankLinesSkipped;
        ++m_lineNumber;
    }
}

void FixedColumnReader::findFirstLine()
{
    // A byte-order mark of UTF-8 in front of the first line is no part of it.
    m_lineStart = 0;
    m_lineNumber = 1;
    const char* p = nullptr;
    if (window(0, 3, p) >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
        // and the file is UTF-8
        m_lineStart = 3;
        m_utf8 = true;
        // Bytes beyond ASCII now stop the fast scan in takeField, which then hands over to
        // takeCharacters.
        m_fieldStop = LineEnd | High;
    }
    m_pos = m_lineStart;
    m_firstLineStart = m_lineStart;
    m_firstLineNumber = m_lineNumber;
    m_startsAfterBlankLines = false;
}

// With checks on, puts the place that rewind returns to behind leading blank lines: after two of
// them m_firstLineNumber is 3. The status is cleared again, so the skipping remains visible only
// in m_startsAfterBlankLines.
void FixedColumnReader::startAtFirstRecord()
{
    rewind();
    m_checkStatus = 0;
    if (m_check && passBlankLines())
        m_startsAfterBlankLines = (m_checkStatus & BlankLinesSkipped) != 0;
    m_checkStatus = 0;
    m_pos = m_lineStart;
    m_firstLineStart = m_lineStart;
    m_firstLineNumber = m_lineNumber;
}

// Returns to the line noted by findFirstLine or startAtFirstRecord, so a byte-order mark is not
// read as text.
void FixedColumnReader::rewind()
{
    m_lineCounter = 0;
    m_column = 0;
    m_lineNumber = m_firstLineNumber;
    m_lineStart = m_firstLineStart;
    m_pos = m_firstLineStart;
    m_eof = false;
}

// Only the place within the line goes back; the line counters and m_checkStatus stay.
void FixedColumnReader::reReadLine()
{
    m_column = 0;
    m_eof = false;
    m_pos = m_lineStart;
}

// Scans with a position of its own, so the next field still starts at m_pos. The bytes are
// gathered in a string because the line may reach beyond the window.
QString FixedColumnReader::currentLine()
{
    m_eof = false;
    std::string line;
    int64_t pos = m_lineStart;
    for (;;) {
        const char* p = nullptr;
        const std::size_t avail = window(pos, 1, p);
        if (avail == 0)
            break;
        std::size_t n = 0;
        while (n < avail && !isLineEnd(p[n]))
            ++n;
        line.append(p, n);
        if (n < avail)
            break;
        pos += int64_t(n);
    }
    return decode(line.data(), line.size());
}

std::optional<FixedColumnReader::Place> FixedColumnReader::firstInvalidUtf8() const
{
    if (!m_utf8 || m_fd < 0)
        return std::nullopt;
    std::vector<char> buf(std::size_t(1) << 20);
    int64_t offset = 3; // behind the byte-order mark
    Place place{1, 1};
    for (;;) {
        const std::size_t r = readAt(m_fd, buf.data(), buf.size(), offset);
        if (r == 0)
            return std::nullopt;
        const bool last = r < buf.size();
        const char* p = buf.data();
        std::size_t i = 0;
        while (i < r) {
            if (!(classOf(p[i]) & High)) {
                if (p[i] == '\n') {
                    ++place.line;
                    place.column = 1;
                } else if (place.column < std::numeric_limits<int32_t>::max()) {
                    ++place.column;
                }
                ++i;
                continue;
            }
            // (a character that the end of the bytes read may cut off is read with the next ones)
            if (!last && r - i < 4)
                break;
            const std::size_t n = utf8Length(p + i, r - i);
            if (n == 0)
                return place;
            i += n;
            if (place.column < std::numeric_limits<int32_t>::max())
                ++place.column;
        }
        if (last)
            return std::nullopt;
        // Advances by i, not r: up to three bytes left over by the break are read again at the
        // front of the next block.
        offset += int64_t(i);
    }
}

// A negative m_linesCount means not counted yet. Two lines that both end in a line feed give 3;
// without an open file the result is 1, and it is kept too.
int32_t FixedColumnReader::linesCount()
{
    if (m_linesCount >= 0)
        return m_linesCount;
    int64_t count = 1;
    if (m_fd >= 0) {
        std::vector<char> buf(std::size_t(1) << 20);
        int64_t offset = 0;
        for (;;) {
            const std::size_t r = readAt(m_fd, buf.data(), buf.size(), offset);
            if (r == 0)
                break;
            for (const char *p = buf.data(), *end = buf.data() + r;
                 (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr; ++p)
                ++count;
            offset += int64_t(r);
        }
    }
    m_linesCount = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    return m_linesCount;
}

} // namespace fixedcolumn
