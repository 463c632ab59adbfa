/*
 * Reads and writes lines of separated values, one field for each shift operator. The input holds
 * one line and moves a cursor through it: numbers are cut out by numberField and texts by
 * textField, and the caller goes on to the next line with NextLine, while the first is loaded on
 * demand. The output puts a separator ahead of every field but the first of a line. Unusable
 * fields and failed writes end in VykThrow. Separator, decimal sign and text delimiter are kept
 * apart by setters that ignore a clashing choice.
 */
#include "ZephCsv.h"

#include "VykCodePage.h"
#include "VykException.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <utility>

namespace {

constexpr int kInputError = 2;
constexpr int kOutputError = 1;
// Room for every formatted number ("%lf" of the largest double has 317 characters).
constexpr int kNumberText = 400;

locale_t cLocale()
{
    // Made once and kept for the life of the process. It lets strtod_l read "." as the decimal
    // sign whatever locale the program has set.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    return c;
}

// The decimal character and the list separator of the user's locale.
void userLocale(char& decimal, char& separator)
{
    // The empty name selects the locale of the environment. If it cannot be loaded, the caller's
    // characters stay as they were.
    const locale_t user = newlocale(LC_NUMERIC_MASK, "", nullptr);
    if (!user)
        return;
    const char* radix = nl_langinfo_l(RADIXCHAR, user);
    if (radix && radix[0]) {
        decimal = radix[0];
        // A decimal comma rules out the comma as separator, so ";" takes its place.
        separator = decimal == ',' ? ';' : ',';
    }
    freelocale(user);
}

} // namespace

// ---- CZephCsvInput ----------------------------------------------------------------------------

CZephCsvInput::CZephCsvInput() : m_line(new char[kMaxLine + 1])
{
    m_line[0] = '\0';
}

CZephCsvInput::CZephCsvInput(const char* path, int oem, int locale)
    : std::ifstream(path, std::ios::in), m_line(new char[kMaxLine + 1]), m_oem(oem)
{
    m_line[0] = '\0';
    if (locale)
        userLocale(m_decimal, m_separator);
    // The size is found by going to the end and back; for a file that did not open tellg gives -1.
    seekg(0, std::ios::end);
    m_fileSize = tellg();
    seekg(0, std::ios::beg);
}

CZephCsvInput::~CZephCsvInput() = default;

void CZephCsvInput::NextLine()
{
    // A state left by the line before would make getline fail at once.
    clear();
    m_line[0] = '\0';
    getline(m_line.get(), kMaxLine + 1);
    std::size_t length = std::strlen(m_line.get());
    // getline also fails when the buffer fills up before the line ends. The full length tells this
    // case from an empty read at the end of the file.
    const bool cutShort = fail() && length == static_cast<std::size_t>(kMaxLine);
    if (cutShort)
        clear(); // the rest of the line follows as the next piece
    // Removes the rest of a CRLF line end, but not at a cut, where the character may belong to the
    // line.
    if (length > 0 && m_line[length - 1] == '\r' && !cutShort)
        m_line[--length] = '\0';
    if (m_oem)
        VykOemToAnsi(m_line.get(), length);
    m_cursor = m_line.get();
    // An empty line counts as the end only if nothing follows it. The failbit from getline is
    // dropped, so that eofbit alone remains.
    if (length == 0 && (eof() || peek() == std::char_traits<char>::eof())) {
        clear();
        setstate(std::ios::eofbit);
    }
    // Counts pieces: a line longer than kMaxLine raises the number more than once.
    ++m_lineNumber;
}

void CZephCsvInput::ensureLine()
{
    // A null cursor means that no line has been loaded yet.
    if (!m_cursor)
        NextLine();
}

const char* CZephCsvInput::CurrentLine()
{
    ensureLine();
    return m_line.get();
}

void CZephCsvInput::Rewind()
{
    // Cleared before the seek, which does nothing on a failed stream.
    clear();
    seekg(0, std::ios::beg);
    clear();
    m_cursor = nullptr;
    m_lineNumber = 0;
    NextLine();
}

int CZephCsvInput::SetAscii(int oem)
{
    // Returns the former setting so that the caller can restore it. The conversion happens in
    // NextLine, so a line already loaded is not affected.
    return std::exchange(m_oem, oem);
}

void CZephCsvInput::SetTrenner(char separator)
{
    // The order of changes matters: to go from ";" with decimal "," to "," with decimal ".", call
    // SetPunkt first, or the new separator is ignored.
    if (separator == m_decimal || separator == m_delimiter)
        return;
    m_separator = separator;
}

void CZephCsvInput::SetStringBegrenzer(char delimiter)
{
    // A zero character turns delimiters off, and textField then cuts at the separator alone.
    if (delimiter == m_separator)
        return;
    m_delimiter = delimiter;
}

void CZephCsvInput::SetPunkt(char decimal)
{
    if (decimal == m_separator)
        return;
    m_decimal = decimal;
}

void CZephCsvInput::numberField(char* out)
{
    ensureLine();
    // The cursor rests on the separator that ended the last field, so one is stepped over here.
    // "1;;3" gives "1", then "0" for the empty field, then "3".
    if (*m_cursor == m_separator)
        ++m_cursor;
    if (*m_cursor == '\0')
        VykThrow(kInputError);
    if (*m_cursor == m_separator) {
        std::strcpy(out, "0");
        return;
    }
    const char* start = m_cursor;
    while (*m_cursor != '\0' && *m_cursor != m_separator)
        ++m_cursor;
    const std::size_t length = static_cast<std::size_t>(m_cursor - start);
    // The caller's array holds kMaxNumber characters and the terminator.
    if (length > static_cast<std::size_t>(kMaxNumber))
        VykThrow(kInputError); // consumed, but no number
    std::memcpy(out, start, length);
    out[length] = '\0';
    // The parsers expect a point, so "3,5" becomes "3.5" when the decimal sign is a comma.
    if (m_decimal != '.')
        for (char* p = out; *p; ++p)
            if (*p == m_decimal)
                *p = '.';
}

CZephCsvInput& CZephCsvInput::operator>>(double& value)
{
    char text[kMaxNumber + 1];
    numberField(text);
    char* end = nullptr;
    const double v = strtod_l(text, &end, cLocale());
    // Only a field without a leading number is refused; "12abc" gives 12. The target keeps its old
    // value when this throws.
    if (end == text)
        VykThrow(kInputError);
    value = v;
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(float* value)
{
    double v = 0;
    *this >> v;
    *value = static_cast<float>(v);
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(long& value)
{
    char text[kMaxNumber + 1];
    numberField(text);
    char* end = nullptr;
    // Stops at the decimal sign, so "3.7" gives 3; a number out of range gives the nearest limit
    // of long.
    const long v = std::strtol(text, &end, 10);
    if (end == text)
        VykThrow(kInputError);
    value = v;
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(int& value)
{
    long v = 0;
    *this >> v;
    value = static_cast<int>(v);
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(unsigned long* value)
{
    char text[kMaxNumber + 1];
    numberField(text);
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (end == text)
        VykThrow(kInputError);
    *value = v;
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(unsigned int* value)
{
    unsigned long v = 0;
    *this >> &v;
    *value = static_cast<unsigned int>(v);
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(short& value)
{
    char text[kMaxNumber + 1];
    numberField(text);
    short v = 0;
    if (std::sscanf(text, "%hd", &v) != 1)
        VykThrow(kInputError);
    value = v;
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(unsigned short* value)
{
    char text[kMaxNumber + 1];
    numberField(text);
    unsigned short v = 0;
    if (std::sscanf(text, "%hu", &v) != 1)
        VykThrow(kInputError);
    *value = v;
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(unsigned char& value)
{
    unsigned short v = 0;
    *this >> &v;
    // The field holds a number and not a character; only its low byte is kept, so 300 gives 44.
    value = static_cast<unsigned char>(v & 0xFF);
    return *this;
}

// Returns a start and a length inside m_line without a terminator, so the result holds only until
// the next line is loaded.
std::pair<const char*, std::size_t> CZephCsvInput::textField()
{
    ensureLine();
    const bool atStart = m_cursor == m_line.get();
    // Without a delimiter, a separator at the start of the line marks an empty first field and
    // must not be skipped here.
    if (*m_cursor == m_separator && !(m_delimiter == '\0' && atStart))
        ++m_cursor;
    // Passes over everything ahead of the opening delimiter. A field without delimiters that is
    // followed by a separator therefore comes out empty.
    if (m_delimiter != '\0')
        while (*m_cursor != '\0' && *m_cursor != m_delimiter && *m_cursor != m_separator)
            ++m_cursor;
    if (*m_cursor == '\0')
        VykThrow(kInputError);
    if (*m_cursor == m_separator) {
        if (m_cursor == m_line.get())
            ++m_cursor;
        return {m_cursor, 0};
    }
    if (m_delimiter != '\0')
        ++m_cursor; // the opening delimiter
    // Between delimiters the separator is plain text: "a;b" in quotes is one field.
    const char closing = m_delimiter != '\0' ? m_delimiter : m_separator;
    const char* start = m_cursor;
    while (*m_cursor != '\0' && *m_cursor != closing)
        ++m_cursor;
    const std::size_t length = static_cast<std::size_t>(m_cursor - start);
    // Steps behind the closing delimiter, so that the next call starts at the separator.
    if (m_delimiter != '\0' && *m_cursor == m_delimiter)
        ++m_cursor;
    return {start, length};
}

CZephCsvInput& CZephCsvInput::operator>>(char* buffer)
{
    const auto [start, length] = textField();
    // The length is not checked against the buffer; one of kMaxLine + 1 bytes holds any field.
    std::memcpy(buffer, start, length);
    buffer[length] = '\0';
    return *this;
}

CZephCsvInput& CZephCsvInput::operator>>(CString& text)
{
    const auto [start, length] = textField();
    text.assign(start, length);
    return *this;
}

// ---- CZephCsvOutput ---------------------------------------------------------------------------

CZephCsvOutput::CZephCsvOutput() = default;

CZephCsvOutput::CZephCsvOutput(const char* path, int oem, int locale)
    : std::ofstream(path, std::ios::out | std::ios::trunc), m_oem(oem)
{
    if (locale)
        userLocale(m_decimal, m_separator);
}

CZephCsvOutput::~CZephCsvOutput() = default;

int CZephCsvOutput::SetAscii(int oem)
{
    // Applies to texts and single characters written from now on; numbers and the header are
    // written unconverted.
    return std::exchange(m_oem, oem);
}

void CZephCsvOutput::SetTrenner(char separator)
{
    if (separator == m_decimal || separator == m_delimiter)
        return;
    m_separator = separator;
}

void CZephCsvOutput::SetStringBegrenzer(char delimiter)
{
    if (delimiter == m_separator)
        return;
    m_delimiter = delimiter;
}

void CZephCsvOutput::check()
{
    // The stream is buffered, so a failure may show only at a later write than the one that caused
    // it.
    if (fail())
        VykThrow(kOutputError);
}

void CZephCsvOutput::beginField()
{
    // Writing the separator ahead of a field leaves none at the end of the line.
    if (m_firstField)
        m_firstField = 0;
    else
        put(m_separator);
}

void CZephCsvOutput::writeNumber(const char* text)
{
    beginField();
    write(text, static_cast<std::streamsize>(std::strlen(text)));
    check();
}

// Puts in the chosen decimal sign and cuts trailing zeros in place. With a decimal comma
// "2.500000" becomes "2,5" and "3.000000" becomes "3,", as the sign itself stays.
void CZephCsvOutput::ZeroCheck(char* number) const
{
    char* last = nullptr;
    for (char* p = number; *p; ++p) {
        // snprintf follows the program's locale and may write a comma; turned into a point, it is
        // found by the next test.
        if (*p == ',' && m_decimal == '.')
            *p = '.';
        if (*p == '.') {
            *p = m_decimal;
            last = p;
        }
    }
    // Texts such as "inf" have no decimal sign and stay as they are.
    if (!last)
        return;
    char* end = number + std::strlen(number);
    while (end > last + 1 && end[-1] == '0')
        *--end = '\0';
}

CZephCsvOutput& CZephCsvOutput::operator<<(double value)
{
    char text[kNumberText];
    // Gives six decimals; anything finer is rounded away.
    std::snprintf(text, sizeof text, "%lf", value);
    ZeroCheck(text);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(float value)
{
    char text[kNumberText];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    ZeroCheck(text);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(int value)
{
    return *this << static_cast<long>(value);
}

CZephCsvOutput& CZephCsvOutput::operator<<(short value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%hd", value);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(unsigned int value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u", value);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lu", value);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(unsigned short value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%hu", value);
    writeNumber(text);
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(unsigned char value)
{
    // Written as a number: 65 gives "65", whereas the char operator writes "A".
    return *this << static_cast<unsigned short>(value);
}

CZephCsvOutput& CZephCsvOutput::operator<<(char value)
{
    beginField();
    put(m_oem ? VykAnsiToOem(value) : value);
    check();
    return *this;
}

CZephCsvOutput& CZephCsvOutput::operator<<(const char* text)
{
    beginField();
    if (m_delimiter != '\0') {
        put(m_delimiter);
        check();
    }
    // The conversion works in place, so it needs a copy of the caller's text. Null is written as
    // an empty text.
    std::string copy(text ? text : "");
    if (m_oem)
        VykAnsiToOem(copy.data(), copy.size());
    write(copy.data(), static_cast<std::streamsize>(copy.size()));
    check();
    if (m_delimiter != '\0') {
        put(m_delimiter);
        check();
    }
    return *this;
}

void CZephCsvOutput::NextLine()
{
    write("\r\n", 2);
    check();
    // The next field then goes out without a separator ahead of it.
    m_firstField = 1;
}

void CZephCsvOutput::Header(const char* text)
{
    // A header is accepted only at the start of a line. Its text goes out as it is, so the caller
    // supplies the separators; null gives an empty line.
    if (!m_firstField)
        VykThrow(kOutputError);
    if (text)
        write(text, static_cast<std::streamsize>(std::strlen(text)));
    check();
    NextLine();
}
