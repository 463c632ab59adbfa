#pragma once
// A program's trace messages, filtered by a trace level, in a text file. The level comes from the
// environment variable ZEPHTRACE, else from the number TRACELEVEL under HKEY_LOCAL_MACHINE
// SOFTWARE\ZEPH GmbH, else 0; the folder from ZEPHDIR, else the text TRACEDIR there (its value
// ends with the folder separator). The file is written anew at the first message of a run and
// ends with "Ende des Programmes" when the object is destroyed.
//
// Names divide folders at "/" (and at "\", as names written for other systems do).

#include <fstream>

class CZephLogFile {
public:
    static constexpr int kErrorNumber = 3;
    static constexpr int kMaxPath = 259;

    // Throws CVykException number 3 when name is null or the file cannot be written.
    explicit CZephLogFile(const char* name);
    CZephLogFile();
    ~CZephLogFile();
    CZephLogFile(const CZephLogFile&) = delete;
    CZephLogFile& operator=(const CZephLogFile&) = delete;

    int Printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int SetTracelevel(int level);
    int GetTracelevel() const { return m_level; }
    // dir (kMaxPath + 1 characters) = ZEPHDIR, else TRACEDIR, else empty; 1 when not empty.
    static int GetLogDir(char* dir);
    const char* GetLogFile() const { return m_path; }

private:
    void open(const char* name);
    void writeLine(const char* text);

    int m_level = -1;
    int m_firstPending = 1;
    std::ofstream m_stream;
    char m_path[kMaxPath + 1] = {};
};
