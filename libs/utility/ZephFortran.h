#pragma once
// Text files of fixed-width fields: text (A), integer (I), real with decimals (F) and skipped
// columns (X). The writer ends lines with CR LF; the reader ends a field at a carriage return or
// a line feed and moves to the next line through the line feed, so files with bare line feeds read
// as well. A field that does not fit is written as its width in asterisks. Real numbers are read
// and written with "." whatever the runtime's locale.

#include "VykDefs.h"

#include <fstream>

class CZephFortranInput : public std::ifstream {
public:
    // A line is skipped over at most this many characters at once.
    static constexpr int kMaxSkip = 32000;

    CZephFortranInput();
    CZephFortranInput(const char* path, int oem);
    ~CZephFortranInput() override;
    CZephFortranInput(const CZephFortranInput&) = delete;
    CZephFortranInput& operator=(const CZephFortranInput&) = delete;

    // 0 when the field was taken, 1 when an integer field holds text that is not a number (the
    // target keeps its value).
    int ReadFortran(long* value, int width);
    int ReadFortran(unsigned long* value, int width);
    int ReadFortran(int* value, int width);
    int ReadFortran(short* value, int width);
    int ReadFortran(unsigned short* value, int width);
    int ReadFortran(double* value, int width, int decimals);
    // Text into the caller's buffer of width + 1 characters.
    int ReadFortran(char* buffer, int width);
    int ReadFortran(unsigned char* buffer, int width)
    {
        return ReadFortran(reinterpret_cast<char*>(buffer), width);
    }
    int ReadFortran(CString& text, int width);

    int I(int width, long& value) { return ReadFortran(&value, width); }
    int I(int width, int& value) { return ReadFortran(&value, width); }
    int I(int width, short& value) { return ReadFortran(&value, width); }
    int I(int width, unsigned char& value);
    int F(int width, int decimals, double& value) { return ReadFortran(&value, width, decimals); }
    int A(int width, char* buffer) { return ReadFortran(buffer, width); }
    int A(int width, CString& text) { return ReadFortran(text, width); }
    int X(int width);

    void NL() { NextLine(); }
    void NextLine();
    void ReReadLine();
    const char* CurrentLine();
    void Rewind();
    long LineNumber() const { return m_lineNumber; }

private:
    // Reads up to width characters of the current line.
    std::string field(int width);
    template <typename T> int integerField(T* value, int width, const char* format);

    int m_oem = 0;
    long m_lineNumber = 1;
    std::streampos m_lineStart = 0;
    std::string m_currentLine;
};

class CZephFortranOutput : public std::ofstream {
public:
    CZephFortranOutput();
    CZephFortranOutput(const char* path, int oem, int fixedDecimals);
    ~CZephFortranOutput() override;
    CZephFortranOutput(const CZephFortranOutput&) = delete;
    CZephFortranOutput& operator=(const CZephFortranOutput&) = delete;

    // Each writes exactly width characters; 1 when the value did not fit (asterisks), else 0.
    int A(int width, const char* text);
    int A(int width, const CString& text) { return A(width, text.c_str()); }
    int I(int width, int value);
    int F(int width, int decimals, double value);
    void X(int width);
    void NL();

    // The text of a real field as F writes it, and whether it fitted.
    static std::string FormatReal(int width, int decimals, double value, bool fixedDecimals, bool& fits);

private:
    int put(int width, std::string text, bool fits);

    int m_fixedDecimals = 0;
    int m_oem = 1;
};
