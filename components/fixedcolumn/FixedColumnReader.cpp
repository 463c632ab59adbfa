#include "FixedColumnReader.h"

#include <QFile>

#include <algorithm>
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

constexpr std::size_t kWindowSize = std::size_t(1) << 18;
// A field of blanks is blank only up to this width; a wider field is never blank.
constexpr int kBlankTestWidth = 80;

inline bool isWhite(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

inline int16_t addColumns(int16_t column, int width)
{
    return static_cast<int16_t>(static_cast<uint16_t>(column) + static_cast<uint16_t>(width));
}

// The standard text-to-number conversion of a real number: leading white space, an optional sign,
// digits with one decimal point, an optional exponent; it stops at the first character that does
// not fit; no digits give 0.
double parseReal(const std::string& t)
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
    bool leadingZeros = true;
    while (i < len && isDigit(t[i])) {
        if (t[i] != '0' || !leadingZeros) {
            leadingZeros = false;
            ++integerDigits;
        }
        ++i;
        ++digits;
    }
    if (i < len && t[i] == '.') {
        ++i;
        while (i < len && isDigit(t[i])) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    long exponent = 0;
    if (i < len && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < len && (t[j] == '+' || t[j] == '-')) {
            negativeExponent = t[j] == '-';
            ++j;
        }
        if (j < len && isDigit(t[j])) {
            while (j < len && isDigit(t[j])) {
                exponent = std::min(exponent * 10 + (t[j] - '0'), 100000L);
                ++j;
            }
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data() + start, t.data() + i, value, std::chars_format::general);
    (void)end;
    if (ec == std::errc::result_out_of_range)
        value = long(integerDigits) + exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -value : value;
}

} // namespace

FixedColumnReader::FixedColumnReader() : m_buffer(kWindowSize) {}

FixedColumnReader::~FixedColumnReader()
{
    close();
}

bool FixedColumnReader::open(const QString& path, bool oem, bool check)
{
    close();
    m_lastError = 0;
    m_column = 0;
    m_lineCounter = 0;
    m_oem = oem;
    m_check = check;
    m_pos = 0;
    m_lineStart = 0;
    m_lineNumber = 1;
    m_checkStatus = 0;
    m_checkField.clear();
    m_linesCount = -1;
    m_eof = false;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    if (check)
        linesCount();
    return true;
}

void FixedColumnReader::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_bufferStart = 0;
    m_bufferLength = 0;
    m_bufferAtEnd = false;
}

std::size_t FixedColumnReader::window(int64_t pos, std::size_t n, const char*& bytes)
{
    const int64_t end = m_bufferStart + int64_t(m_bufferLength);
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
    std::size_t total = 0;
    while (total < kWindowSize) {
        const ssize_t r = ::pread(m_fd, m_buffer.data() + total, kWindowSize - total, start + int64_t(total));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        total += std::size_t(r);
    }
    m_bufferStart = start;
    m_bufferLength = total;
    m_bufferAtEnd = total < kWindowSize;
    const std::size_t offset = std::size_t(pos - start);
    if (offset >= total)
        return 0;
    bytes = m_buffer.data() + offset;
    return total - offset;
}

std::size_t FixedColumnReader::takeField(int width)
{
    m_eof = false;
    const std::size_t w = std::size_t(std::max(width, 0));
    m_field.assign(w, ' ');
    if (w == 0)
        return 0;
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
        std::memcpy(m_field.data() + n, p, k);
        n += k;
        if (k < limit)
            break;
    }
    m_pos += int64_t(n);
    return n;
}

bool FixedColumnReader::fieldIsBlank(int width) const
{
    return width <= kBlankTestWidth &&
           std::all_of(m_field.begin(), m_field.end(), [](char c) { return c == ' '; });
}

void FixedColumnReader::skip(int width)
{
    takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
}

QString FixedColumnReader::text(int width)
{
    m_checkStatus = 0;
    takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
    m_lastError = 0;
    if (m_check && !fieldIsBlank(width)) {
        m_checkField = m_field;
        if (isWhite(m_field.front()))
            m_checkStatus |= TextNotLeftAligned;
    }
    return page().decode(m_field.data(), m_field.size());
}

std::optional<QString> FixedColumnReader::trimmedText(int width)
{
    m_checkStatus = 0;
    takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
    m_lastError = 0;
    if (fieldIsBlank(width))
        return std::nullopt;
    if (m_check) {
        m_checkField = m_field;
        if (isWhite(m_field.front()))
            m_checkStatus |= TextNotLeftAligned;
    }
    std::size_t first = 0;
    std::size_t last = m_field.size();
    while (first < last && isWhite(m_field[first]))
        ++first;
    while (last > first && isWhite(m_field[last - 1]))
        --last;
    if (first == last)
        return std::nullopt;
    return page().decode(m_field.data() + first, last - first);
}

std::optional<int32_t> FixedColumnReader::integer(int width)
{
    m_checkStatus = 0;
    const std::size_t taken = takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
    if (taken == 0) {
        m_lastError = 0;
        return std::nullopt;
    }
    const std::string& t = m_field;
    if (m_check) {
        m_checkField = t;
        if (!fieldIsBlank(width)) {
            if (isWhite(t.back()))
                m_checkStatus |= NumberNotRightAligned;
            for (char c : t)
                if (!isDigit(c) && !isWhite(c) && c != '-') {
                    m_checkStatus |= NotADigit;
                    break;
                }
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
    const std::size_t digitsStart = i;
    int64_t magnitude = 0;
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    bool overflow = false;
    for (; i < t.size() && isDigit(t[i]); ++i) {
        magnitude = magnitude * 10 + (t[i] - '0');
        if (magnitude > kLimit) {
            overflow = true;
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

std::optional<double> FixedColumnReader::real(int width, int decimals)
{
    m_checkStatus = 0;
    const std::size_t taken = takeField(width);
    m_column = addColumns(m_column, std::max(width, 0));
    if (taken == 0) {
        m_lastError = 0;
        return std::nullopt;
    }
    std::string& t = m_field;
    const int w = int(t.size());
    if (m_check) {
        m_checkField = t;
        if (fieldIsBlank(width)) {
            m_lastError = 0;
            return std::nullopt;
        }
        for (char c : t)
            if (!isDigit(c) && !isWhite(c) && c != '-' && c != '.' && c != ',') {
                m_checkStatus |= NotADigit;
                break;
            }
        if (isWhite(t.back()))
            m_checkStatus |= NumberNotRightAligned;
        const auto separators =
            std::count_if(t.begin(), t.end(), [](char c) { return c == '.' || c == ','; });
        if (separators != 1) {
            m_checkStatus |= NotOneSeparator;
        } else {
            for (char& c : t)
                if (c == ',') {
                    c = '.';
                    m_checkStatus |= CommaSeparator;
                }
            const int at = w - decimals - 1;
            if (at < 0 || at >= w || t[std::size_t(at)] != '.')
                m_checkStatus |= SeparatorMisplaced;
        }
        if (m_checkStatus & NotADigit) {
            m_lastError = 1;
            return std::nullopt;
        }
    }
    double value = parseReal(t);
    if (decimals > 0 && t.find('.') == std::string::npos)
        for (int k = 0; k < decimals; ++k)
            value *= 0.1;
    m_lastError = 0;
    return value;
}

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

void FixedColumnReader::nextLine()
{
    ++m_lineCounter;
    m_column = 0;
    m_checkStatus = 0;
    m_eof = false;
    const bool found = skipPastLineFeed();
    m_lineStart = m_pos;
    if (!found) {
        ++m_lineNumber;
        m_eof = true;
        return;
    }
    if (!m_check) {
        ++m_lineNumber;
        return;
    }
    // Check mode: pass over blank lines (nothing but white space up to the line end).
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
        if (!anyByte) {
            ++m_lineNumber;
            m_eof = true;
            return;
        }
        if (kind == NonWhite) {
            m_pos = m_lineStart;
            ++m_lineNumber;
            return;
        }
        m_pos = kind == LineFeed ? pos + 1 : pos;
        m_lineStart = m_pos;
        m_checkStatus |= BlankLinesSkipped;
        ++m_lineNumber;
    }
}

void FixedColumnReader::rewind()
{
    m_lineCounter = 0;
    m_column = 0;
    m_lineNumber = 1;
    m_lineStart = 0;
    m_pos = 0;
    m_eof = false;
}

void FixedColumnReader::reReadLine()
{
    m_column = 0;
    m_eof = false;
    m_pos = m_lineStart;
}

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
    return page().decode(line.data(), line.size());
}

int32_t FixedColumnReader::linesCount()
{
    if (m_linesCount >= 0)
        return m_linesCount;
    int64_t count = 1;
    if (m_fd >= 0) {
        std::vector<char> buf(std::size_t(1) << 20);
        int64_t offset = 0;
        for (;;) {
            const ssize_t r = ::pread(m_fd, buf.data(), buf.size(), offset);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            count += std::count(buf.data(), buf.data() + r, '\n');
            offset += r;
        }
    }
    m_linesCount = int32_t(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
    return m_linesCount;
}

} // namespace fixedcolumn
