#pragma once
// Splits one line of text into words (divided by blanks or tabs), texts in double quotes and
// numbers taken from words. Works on its own copy; the tokens handed out point into that copy and
// stay valid until the stream ends.

#include <memory>

class CVykTokenStream {
public:
    explicit CVykTokenStream(const char* text);
    virtual ~CVykTokenStream();
    CVykTokenStream(const CVykTokenStream&) = delete;
    CVykTokenStream& operator=(const CVykTokenStream&) = delete;

    void Skip(const char* characters);
    void SkipWhitespace() { Skip(" \t\r\n"); }
    char* Token();
    char* UpperToken();
    char* TextToken();
    double DoubleToken();
    int IntToken();
    bool IsEmpty() const { return *m_cursor == '\0'; }

private:
    std::unique_ptr<char[]> m_text;
    char* m_cursor;
};
