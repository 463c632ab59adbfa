/*
 * Cuts a private copy of a text into tokens by writing zero bytes over the characters that end
 * them. All methods share one cursor that only moves forward, so the order of calls decides what
 * each one sees.
 */
#include "VykTokenStream.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

CVykTokenStream::CVykTokenStream(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    m_text.reset(new char[length + 1]);
    if (length)
        std::memcpy(m_text.get(), text, length);
    m_text[length] = '\0';
    m_cursor = m_text.get();
}

CVykTokenStream::~CVykTokenStream() = default;

void CVykTokenStream::Skip(const char* characters)
{
    // strchr also finds the terminator, so the zero test is what stops the cursor at the end.
    while (*m_cursor != '\0' && std::strchr(characters, *m_cursor))
        ++m_cursor;
}

char* CVykTokenStream::Token()
{
    SkipWhitespace();
    char* start = m_cursor;
    while (*m_cursor != '\0' && *m_cursor != ' ' && *m_cursor != '\t')
        ++m_cursor;
    // In "ab cd" the blank becomes a zero and the cursor moves to "c". At the end of the text the
    // result is an empty string, not null.
    if (*m_cursor != '\0')
        *m_cursor++ = '\0';
    return start;
}

char* CVykTokenStream::UpperToken()
{
    char* token = Token();
    for (char* p = token; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return token;
}

char* CVykTokenStream::TextToken()
{
    while (*m_cursor != '\0' && *m_cursor != '"')
        ++m_cursor;
    if (*m_cursor == '\0')
        return m_cursor;
    char* start = ++m_cursor;
    while (*m_cursor != '\0' && *m_cursor != '"')
        ++m_cursor;
    // An unclosed text runs to the end.
    if (*m_cursor == '"')
        *m_cursor++ = '\0';
    return start;
}

double CVykTokenStream::DoubleToken()
{
    return std::atof(Token());
}

int CVykTokenStream::IntToken()
{
    return std::atoi(Token());
}
