#pragma once
// The exception of the utility library: an error number and an optional text. Thrown by pointer
// to an object on the heap; the catcher owns it and ends it with Delete().
//
// Numbers in use: 1 CSV output, 2 CSV input, 3 trace log file, 4 registry classes, 5 ring buffer
// (always with a German text).

#include "VykDefs.h"

// The framework's base exception: a virtual message accessor and Delete.
class CException {
public:
    CException() = default;
    virtual ~CException() = default;
    // Copies the error's text into buffer (at most size - 1 characters, always terminated); false
    // when there is no text. helpContext is never written.
    virtual bool GetErrorMessage(char* buffer, unsigned int size, unsigned int* helpContext = nullptr) const;
    // Ends an exception that was thrown by pointer.
    void Delete() { delete this; }

protected:
    CException(const CException&) = default;
    CException& operator=(const CException&) = default;
};

class CVykException : public CException {
public:
    CVykException() = default;
    CVykException(int number, const char* text);

    int GetErrorNumber() const { return m_number; }
    CString GetErrorString() const { return m_text; }
    bool HasText() const { return m_hasText != 0; }
    bool GetErrorMessage(char* buffer, unsigned int size, unsigned int* helpContext = nullptr) const override;
    // The class name of the run-time class information.
    static const char* ClassName() { return "CVykException"; }

private:
    int m_number = 0;
    int m_hasText = 0;
    CString m_text;
};

// Throws a new CVykException by pointer.
[[noreturn]] void VykThrow(int number, const char* text = nullptr);
