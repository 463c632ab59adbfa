/*
 * Carries an error number and an optional text in an exception thrown by heap pointer, and copies
 * that text, cut to fit, into a caller's buffer.
 */
#include "VykException.h"

#include <cstring>

void VykCopyText(char* buffer, std::size_t size, const char* text)
{
    if (!buffer || size == 0)
        return;
    // One byte is kept for the terminator: size 4 with "Fehler" gives n = 3, so "Feh" is stored.
    const std::size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
    if (n)
        std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

bool CException::GetErrorMessage(char*, unsigned int, unsigned int*) const
{
    return false;
}

CVykException::CVykException(int number, const char* text) : m_number(number)
{
    if (text) {
        m_hasText = 1;
        m_text = text;
    }
}

bool CVykException::GetErrorMessage(char* buffer, unsigned int size, unsigned int*) const
{
    if (!m_hasText)
        return false;
    if (!buffer)
        return true;
    if (size == 0)
        return true; // no room even for the terminator: nothing is written
    VykCopyText(buffer, size, m_text.c_str());
    buffer[size - 1] = '\0';
    return true;
}

void VykThrow(int number, const char* text)
{
    throw new CVykException(number, text);
}
