#pragma once
// One file name and what programs need around it: its parts (drive, directory, base name,
// extension), checks of its form, changes of its parts, file operations, printing, editing and
// viewing through programs named in the environment, temporary names, and the file's size, date
// and time.
//
// The parts: the drive is the first two characters when the second is ":" ("C:"), else empty;
// the rest is split at its last folder separator ("/", or "\" as names written for other systems
// have it): the directory runs up to and including it, the extension from the last "." after it,
// the base name lies between. Joining puts "/" after a directory that ends in no separator.
//
// The part accessors return texts in one buffer per accessor, shared by all objects of the thread
// (the next call of the same accessor overwrites it); the date and time accessors likewise.
//
// Programs are started with an argument vector, never through a shell: a command line is split
// into words at blanks (double quotes group a word and are removed), and nothing else in it is
// interpreted; a file's name is always one word of its own.

#include "VykDefs.h"
#include "ZephDateTime.h"

#include <string>
#include <vector>

class CZephFilename {
public:
    CZephFilename() = default;
    CZephFilename(const char* name);
    CZephFilename(const CString& name);
    CZephFilename(const CZephFilename& other) = default;
    CZephFilename(const char* drive, const char* directory, const char* base, const char* extension);
    CZephFilename& operator=(const CZephFilename& other) = default;

    const char* Drive() const;
    const char* Directory() const;
    const char* Extension() const;
    const char* Filename() const;
    const char* Name() const;
    const char* Path() const;
    char Last() const { return m_name.empty() ? '\0' : m_name.back(); }
    const CString& FullName() const { return m_name; }
    operator const char*() const { return m_name.c_str(); }

    void RemoveExtension();
    void RemoveFilename();
    void NewExtension(const char* extension);
    void NewPath(const char* directory);
    void MakeFullPath(const char* defaultExtension);
    void Trim();

    int IsValid() const;
    int IsValidWithWildcards() const;
    int Access(int mode) const;
    int operator==(const CZephFilename& other) const;
    int operator!=(const CZephFilename& other) const { return !(*this == other); }

    int Rename(const char* newName);
    int Remove();
    int Copy(const char* target) const;
    int Print(const char* printer) const;
    int Edit() const;
    int View() const;
    int MakeTemp(int create, const char* extension);

    unsigned long GetFileSize() const;
    CZephDate& GetFileDate() const;
    CZephTime& GetFileTime() const;
    int SetFileDate(const CZephDate& date);
    int SetFileTime(const CZephTime& time);

    struct Parts {
        std::string drive, directory, base, extension;
    };
    Parts Split() const;

private:
    void join(const Parts& parts);

    CString m_name;
};

// Starts a command line as a new process and does not wait: 1 when it started, else a message
// "Die Kommandozeile '%s' konnte nicht ausgeführt werden. Fehlernummer: %d" and 0.
int VykStartProgram(const char* commandLine);
// Starts the program (a command line, the directory put before its first word): with wait the
// program's exit code once it has ended, else 0; -1 when it could not be started.
int VykStartProgram(const char* program, const char* directory, bool wait);
// The words of a command line, as the two functions above split it.
std::vector<std::string> VykSplitCommandLine(const char* commandLine);
