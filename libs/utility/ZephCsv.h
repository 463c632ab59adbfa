#pragma once
// Delimited text files: one record a line, fields divided by a separator (","), texts enclosed in
// a text delimiter ('"', no escaping), numbers without delimiters and with a decimal character
// ("."). Lines end with CR LF when written; a line feed ends a line when read, and a CR before it
// is dropped. Errors are thrown as CVykException: 2 while reading, 1 while writing.
//
// With the OEM flag the reader converts each line from code page 850 to ANSI and the writer
// converts texts and characters from ANSI to code page 850. With the locale flag the decimal
// character is the one of the user's locale (LC_NUMERIC of the environment), and the separator
// then ";" where that decimal character is "," (a list separator must differ from it).

#include "VykDefs.h"

#include <fstream>
#include <memory>

class CZephCsvInput : public std::ifstream {
public:
    // Longest line read at once; a longer line is read in pieces of this size.
    static constexpr int kMaxLine = 31999;
    // Longest number field; a longer one is not a number (exception 2).
    static constexpr int kMaxNumber = 199;

    CZephCsvInput();
    CZephCsvInput(const char* path, int oem, int locale);
    ~CZephCsvInput() override;
    CZephCsvInput(const CZephCsvInput&) = delete;
    CZephCsvInput& operator=(const CZephCsvInput&) = delete;

    CZephCsvInput& operator>>(double& value);
    CZephCsvInput& operator>>(double* value) { return *this >> *value; }
    CZephCsvInput& operator>>(float* value);
    CZephCsvInput& operator>>(int& value);
    CZephCsvInput& operator>>(int* value) { return *this >> *value; }
    CZephCsvInput& operator>>(long& value);
    CZephCsvInput& operator>>(long* value) { return *this >> *value; }
    CZephCsvInput& operator>>(unsigned int* value);
    CZephCsvInput& operator>>(unsigned long* value);
    CZephCsvInput& operator>>(short& value);
    CZephCsvInput& operator>>(short* value) { return *this >> *value; }
    CZephCsvInput& operator>>(unsigned short* value);
    CZephCsvInput& operator>>(unsigned char& value);
    // The text field, copied with its terminator; the buffer holds kMaxLine + 1 characters.
    CZephCsvInput& operator>>(char* buffer);
    CZephCsvInput& operator>>(CString& text);

    void NextLine();
    const char* CurrentLine();
    void Rewind();
    int SetAscii(int oem);
    long LineNumber() const { return m_lineNumber; }
    std::streampos FileSize() const { return m_fileSize; }

    char GetTrenner() const { return m_separator; }
    char GetPunkt() const { return m_decimal; }
    char GetStringBegrenzer() const { return m_delimiter; }
    void SetTrenner(char separator);
    void SetStringBegrenzer(char delimiter);
    void SetPunkt(char decimal);

private:
    void ensureLine();
    // The text of the next number field, with "." as decimal character.
    void numberField(char* out);
    // The next text field: its start in the line buffer and its length.
    std::pair<const char*, std::size_t> textField();

    long m_lineNumber = 0;
    std::unique_ptr<char[]> m_line;
    char* m_cursor = nullptr;
    int m_oem = 0;
    std::streampos m_fileSize = 0;
    char m_decimal = '.';
    char m_separator = ',';
    char m_delimiter = '"';
};

class CZephCsvOutput : public std::ofstream {
public:
    CZephCsvOutput();
    CZephCsvOutput(const char* path, int oem, int locale);
    ~CZephCsvOutput() override;
    CZephCsvOutput(const CZephCsvOutput&) = delete;
    CZephCsvOutput& operator=(const CZephCsvOutput&) = delete;

    CZephCsvOutput& operator<<(double value);
    CZephCsvOutput& operator<<(float value);
    CZephCsvOutput& operator<<(long value);
    CZephCsvOutput& operator<<(int value);
    CZephCsvOutput& operator<<(short value);
    CZephCsvOutput& operator<<(unsigned int value);
    CZephCsvOutput& operator<<(unsigned long value);
    CZephCsvOutput& operator<<(unsigned short value);
    CZephCsvOutput& operator<<(unsigned char value);
    CZephCsvOutput& operator<<(char value);
    CZephCsvOutput& operator<<(const char* text);
    CZephCsvOutput& operator<<(const CString& text) { return *this << text.c_str(); }

    // Rewrites a formatted number in place: the decimal character, and no trailing zeros after it.
    void ZeroCheck(char* number) const;
    void NextLine();
    void Header(const char* text);
    int SetAscii(int oem);

    char GetTrenner() const { return m_separator; }
    char GetPunkt() const { return m_decimal; }
    char GetStringBegrenzer() const { return m_delimiter; }
    void SetTrenner(char separator);
    void SetStringBegrenzer(char delimiter);

private:
    void beginField();
    void writeNumber(const char* text);
    void check();

    int m_firstField = 1;
    int m_oem = 0;
    char m_decimal = '.';
    char m_separator = ',';
    char m_delimiter = '"';
};
