/*
 * Reads and writes text in fixed-width columns. The input methods draw their characters through
 * field(), which stops before a line end, so a short line gives short or empty fields until
 * NextLine moves on. NextLine also notes the line's start, on which ReReadLine and CurrentLine
 * rely. The output methods pass through put(), which fills the exact width or writes asterisks and
 * returns 1 when a value does not fit. Real numbers are converted in the "C" locale, so the
 * decimal character stays a point.
 */
#include "ZephFortran.h"

#include "VykCodePage.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <vector>

namespace {

locale_t cLocaleZephFortran()
{
    // Created once at first use and kept for the life of the program.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// printf into a string of any length, with "." as decimal character.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...)
{
    // uselocale affects the calling thread only, and the previous locale must be set again before
    // returning.
    const locale_t previous = uselocale(cLocaleZephFortran());
    va_list args;
    va_start(args, fmt);
    // Measuring uses up an argument list, so the first pass works on a copy and the second on the
    // original.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, fmt, args);
    va_end(args);
    uselocale(previous);
    return text;
}

// The parameter is an int so that the end-of-file value stays distinct from every character.
bool isLineEnd(int c)
{
    return c == '\r' || c == '\n' || c == std::char_traits<char>::eof();
}

} // namespace

// ---- CZephFortranInput ------------------------------------------------------------------------

CZephFortranInput::CZephFortranInput() = default;

CZephFortranInput::CZephFortranInput(const char* path, int oem)
    : std::ifstream(path, std::ios::in | std::ios::binary), m_oem(oem)
{
}

CZephFortranInput::~CZephFortranInput() = default;

std::string CZephFortranInput::field(int width)
{
    // Flags left by an earlier read would make peek() fail at once.
    clear();
    std::string text;
    // The line end is not consumed: at "12" with width 5 this returns "12", and the next field on
    // that line is empty.
    while (static_cast<int>(text.size()) < width && !isLineEnd(peek()))
        text.push_back(static_cast<char>(get()));
    if (peek() == std::char_traits<char>::eof())
        clear(); // the end of the file shows at the next line, not in this field
    return text;
}

template <typename T> int CZephFortranInput::integerField(T* value, int width, const char* fmt)
{
    const std::string text = field(width);
    if (text.empty()) {
        *value = 0;
        return 0;
    }
    T scanned{};
    if (std::sscanf(text.c_str(), fmt, &scanned) == 1) {
        *value = scanned;
        return 0;
    }
    // An all-blank field counts as 0 only at full width and up to 20 columns. Otherwise the result
    // is 1 and the caller's value stays untouched.
    if (static_cast<int>(text.size()) == width && width <= 20 &&
        text.find_first_not_of(' ') == std::string::npos) {
        *value = 0;
        return 0;
    }
    return 1;
}

int CZephFortranInput::ReadFortran(long* value, int width)
{
    return integerField(value, width, "%ld");
}

int CZephFortranInput::ReadFortran(unsigned long* value, int width)
{
    return integerField(value, width, "%lu");
}

int CZephFortranInput::ReadFortran(int* value, int width)
{
    return integerField(value, width, "%d");
}

int CZephFortranInput::ReadFortran(short* value, int width)
{
    return integerField(value, width, "%hd");
}

int CZephFortranInput::ReadFortran(unsigned short* value, int width)
{
    return integerField(value, width, "%hu");
}

int CZephFortranInput::I(int width, unsigned char& value)
{
    unsigned short v = value;
    const int result = integerField(&v, width, "%hu");
    // Only the low eight bits are kept: 300 becomes 44.
    if (result == 0)
        value = static_cast<unsigned char>(v & 0xFF);
    return result;
}

int CZephFortranInput::ReadFortran(double* value, int width, int decimals)
{
    std::string text = field(width);
    if (text.empty()) {
        *value = 0.0;
        return 0;
    }
    bool hasPoint = false;
    // Blanks count as zeros, so "1 2" reads as 102.
    for (char& c : text) {
        if (c == ' ')
            c = '0';
        else if (c == '.')
            hasPoint = true;
    }
    // Without a point, the decimals are implied by the column: "  -123" with width 6 and 2
    // decimals becomes "00-123", then "00-1.23". A field that ends before that column gets no
    // point.
    if (!hasPoint && decimals > 0) {
        const int at = std::max(0, width - decimals);
        if (at <= static_cast<int>(text.size()))
            text.insert(static_cast<std::size_t>(at), 1, '.');
    }
    // Leading blanks have become zeros in front of the sign, so conversion starts at the minus:
    // "00-1.23" gives -1.23.
    const std::size_t minus = text.find('-');
    const char* start = text.c_str() + (minus == std::string::npos ? 0 : minus);
    *value = strtod_l(start, nullptr, cLocaleZephFortran());
    return 0;
}

int CZephFortranInput::ReadFortran(char* buffer, int width)
{
    std::string text = field(width);
    if (m_oem)
        VykOemToAnsi(text.data(), text.size());
    // The buffer needs room for width + 1 bytes; a short field is terminated early, not padded.
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return 0;
}

int CZephFortranInput::ReadFortran(CString& text, int width)
{
    text = field(width);
    if (m_oem)
        VykOemToAnsi(text.data(), text.size());
    return 0;
}

int CZephFortranInput::X(int width)
{
    field(width);
    return 0;
}

void CZephFortranInput::NextLine()
{
    clear();
    // This position remains the line start if the skip runs into the end of the file. That end
    // flag is left set, so the caller can see it here.
    m_lineStart = tellg();
    ignore(kMaxSkip, '\n');
    if (good())
        m_lineStart = tellg();
    ++m_lineNumber;
}

void CZephFortranInput::ReReadLine()
{
    // seekg does nothing while the fail flag is set, so the flags go first.
    clear();
    seekg(m_lineStart);
}

const char* CZephFortranInput::CurrentLine()
{
    clear();
    const std::streampos here = tellg();
    seekg(m_lineStart);
    m_currentLine.clear();
    while (!isLineEnd(peek()))
        m_currentLine.push_back(static_cast<char>(get()));
    // Reaching the end of the file while collecting the line sets flags that must go before the
    // reading position is restored.
    clear();
    seekg(here);
    if (m_oem)
        VykOemToAnsi(m_currentLine.data(), m_currentLine.size());
    return m_currentLine.c_str();
}

void CZephFortranInput::Rewind()
{
    m_lineNumber = 1;
    m_lineStart = 0;
    m_currentLine.clear();
    clear();
    seekg(0);
}

// ---- CZephFortranOutput -----------------------------------------------------------------------

CZephFortranOutput::CZephFortranOutput() = default;

CZephFortranOutput::CZephFortranOutput(const char* path, int oem, int fixedDecimals)
    : std::ofstream(path, std::ios::out | std::ios::trunc | std::ios::binary), m_fixedDecimals(fixedDecimals),
      m_oem(oem)
{
}

CZephFortranOutput::~CZephFortranOutput() = default;

int CZephFortranOutput::put(int width, std::string text, bool fits)
{
    if (width <= 0)
        return 0;
    if (!fits)
        text.assign(static_cast<std::size_t>(width), '*');
    // Pads on the right with blanks and also cuts a longer text, so exactly width characters are
    // written.
    text.resize(static_cast<std::size_t>(width), ' ');
    write(text.data(), width);
    return fits ? 0 : 1;
}

int CZephFortranOutput::A(int width, const char* text)
{
    if (width <= 0)
        return 0;
    const std::size_t length = text ? std::strlen(text) : 0;
    // A text that is too long is not cut: "abcdef" in 4 columns gives "****".
    if (length > static_cast<std::size_t>(width))
        return put(width, {}, false);
    std::string field(text ? text : "", length);
    if (m_oem)
        VykAnsiToOem(field.data(), field.size());
    return put(width, field, true);
}

int CZephFortranOutput::I(int width, int value)
{
    if (width <= 0)
        return 0;
    // The width is a minimum, so a longer number overshoots it and is detected: 12345 in 4 columns
    // has 5 characters.
    const std::string text = format("%*d", width, value);
    return put(width, text, static_cast<int>(text.size()) <= width);
}

std::string CZephFortranOutput::FormatReal(int width, int decimals, double value, bool fixedDecimals,
                                           bool& fits)
{
    fits = true;
    if (width <= 0)
        return {};
    if (fixedDecimals) {
        std::string text = format("%*.*lf", width, std::max(0, decimals), value);
        fits = static_cast<int>(text.size()) <= width;
        return text;
    }
    // Zero is written as blanks and fits; infinity and NaN do not.
    if (value == 0.0 || !std::isfinite(value)) {
        fits = value == 0.0;
        return std::string(static_cast<std::size_t>(width), ' ');
    }
    const int s = value < 0 ? 1 : 0;
    const double magnitude = std::fabs(value);
    std::string text;
    // Below one, the leading zero is left out to gain a digit: 0.25 in 6 columns is scaled to
    // 25000, gives ".25000" and ends as ".25" with three blanks.
    if (std::log10(magnitude) < 0) {
        const int digits = width - 1 - s;
        if (digits < 1) { // no room for a sign, a point and one digit
            fits = false;
            return {};
        }
        double scaled = magnitude;
        for (int i = 0; i < digits; ++i)
            scaled *= 10;
        text = format(s ? "-.%0*.lf" : ".%0*.lf", digits, scaled);
    } else {
        double lg = std::log10(magnitude);
        // An exact power of ten needs one digit more than its logarithm: 100 gives 2, then 2.1,
        // and n becomes 3.
        if (lg == std::floor(lg))
            lg += 0.1;
        const int n = static_cast<int>(std::ceil(lg));
        // When digits and decimals fill the field, the point is left out: 1234.56 with width 6 and
        // 2 decimals becomes "123456", which ReadFortran reads back with the same width and
        // decimals.
        if (width - decimals - s == n) {
            double scaled = value;
            for (int i = 0; i < decimals; ++i)
                scaled *= 10;
            text = format("%*.lf", width, scaled);
            fits = static_cast<int>(text.size()) <= width; // rounding gave one digit more
            return text;
        }
        if (n > width - s || (decimals > 0 && n == width - s)) {
            fits = false;
            return {};
        }
        text = format("%*.*lf", n, width - n - 1, value);
        // printf writes no point at precision 0, so it is added: 1234 with width 5 and 2 decimals
        // gives "1234.".
        if (width - n - 1 == 0)
            text += '.';
    }
    // a fraction that rounded up to one: ".1000" becomes "1.000", "-.1000" becomes "-1.000"
    if (static_cast<int>(text.size()) > width) {
        const std::size_t at = text[0] == '-' ? 1 : 0;
        if (text.size() > at + 1 && text[at] == '.')
            std::swap(text[at], text[at + 1]);
    }
    // Also cuts the column taken by a minus sign: -12.5 in 8 columns arrives as "-12.50000" and
    // leaves here as "-12.5000".
    text.resize(static_cast<std::size_t>(width), ' ');
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
        std::size_t i = text.size();
        while (i > point + 1 && text[i - 1] == ' ')
            --i;
        for (; i > point + 1 && text[i - 1] == '0'; --i)
            text[i - 1] = ' ';
        // If only the point is left, as with 0.00001 in 4 columns, the field becomes blank like
        // that of zero.
        if (text.find_first_not_of(" .") == std::string::npos)
            text[point] = ' ';
    }
    return text;
}

int CZephFortranOutput::F(int width, int decimals, double value)
{
    if (width <= 0)
        return 0;
    bool fits = true;
    const std::string text = FormatReal(width, decimals, value, m_fixedDecimals != 0, fits);
    // When fits is false, put() replaces the text, so FormatReal may return an empty string.
    return put(width, text, fits);
}

void CZephFortranOutput::X(int width)
{
    if (width > 0)
        put(width, {}, true);
}

void CZephFortranOutput::NL()
{
    // The path constructor opens the stream in binary mode, so both characters reach the file
    // unchanged.
    write("\r\n", 2);
}
