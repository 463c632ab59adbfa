/*
 * Builds a log path from a name and writes trace messages to that file up to a level. Opening
 * settles path and level and creates the file empty, so an unwritable path fails in the
 * constructor, not at a later message. The stream itself opens at the first Printf, which also
 * writes the start line. A negative level marks the log as off, and the other methods test it
 * first.
 */
#include "ZephLogFile.h"

#include "CompanyRegistry.h"
#include "VykException.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The position of the last folder separator, or -1.
long lastSeparator(const char* text)
{
    // Starting at -1 lets callers add 1 to get the start of the file name, even when the text has
    // no separator.
    long last = -1;
    for (long i = 0; text[i]; ++i)
        if (text[i] == '/' || text[i] == '\\')
            last = i;
    return last;
}

} // namespace

CZephLogFile::CZephLogFile(const char* name)
{
    open(name);
}

CZephLogFile::CZephLogFile()
{
    open("ZephLog");
}

void CZephLogFile::open(const char* name)
{
    if (!name || std::strlen(name) > static_cast<std::size_t>(kMaxPath)) {
        m_level = -1;
        VykThrow(kErrorNumber);
    }
    char base[kMaxPath + 1];
    std::snprintf(base, sizeof base, "%s", name);
    char* dot = std::strrchr(base, '.');
    // Only a dot behind the last separator starts an extension: "logs/run.txt" becomes "logs/run",
    // while "a.b/run" stays whole.
    if (dot && dot - base > lastSeparator(base))
        *dot = '\0';
    char dir[kMaxPath + 1];
    std::string path;
    // A configured folder replaces the folder in the name: with "/var/log/", "logs/run" gives
    // "/var/log/run.log".
    if (GetLogDir(dir))
        path = std::string(dir) + (base + lastSeparator(base) + 1);
    else
        path = base;
    path += ".log";
    if (path.size() > static_cast<std::size_t>(kMaxPath)) {
        m_level = -1;
        VykThrow(kErrorNumber);
    }
    std::snprintf(m_path, sizeof m_path, "%s", path.c_str());

    m_level = 0;
    if (const char* trace = std::getenv("ZEPHTRACE")) {
        m_level = std::atoi(trace);
    } else {
        unsigned long level = 0;
        if (ZephGetRegistry("TRACELEVEL", &level) == 0)
            m_level = static_cast<int>(level);
    }
    m_firstPending = 1;
    std::ofstream test(m_path, std::ios::out | std::ios::trunc);
    if (!test) {
        m_level = -1;
        VykThrow(kErrorNumber);
    }
}

CZephLogFile::~CZephLogFile()
{
    // A run without messages gets no end line, so its file stays empty.
    if (m_level >= 0 && !m_firstPending && m_stream.is_open()) {
        writeLine("Ende des Programmes");
        m_stream.close();
    }
}

int CZephLogFile::GetLogDir(char* dir)
{
    dir[0] = '\0';
    // A ZEPHDIR that is set but longer than kMaxPath leaves dir empty; the registry is not asked
    // then.
    if (const char* value = std::getenv("ZEPHDIR")) {
        if (std::strlen(value) <= static_cast<std::size_t>(kMaxPath))
            std::snprintf(dir, kMaxPath + 1, "%s", value);
    } else {
        ZephGetRegistry("TRACEDIR", kMaxPath + 1, dir);
    }
    return dir[0] ? 1 : 0;
}

void CZephLogFile::writeLine(const char* text)
{
    m_stream << text << '\n';
    m_stream.flush();
}

int CZephLogFile::Printf(int level, const char* format, ...)
{
    if (m_level < 0)
        return 0;
    if (m_firstPending) {
        m_stream.open(m_path, std::ios::out | std::ios::trunc);
        if (!m_stream) {
            // Switching the level to -1 means the failure is reported once; later calls return 0
            // without another attempt.
            m_level = -1;
            return 1;
        }
        m_firstPending = 0;
        char start[64];
        std::snprintf(start, sizeof start, "Start mit Level %d", m_level);
        writeLine(start);
    }
    if (level <= m_level && format) {
        char text[4096];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args); // a longer message is cut
        va_end(args);
        writeLine(text);
    }
    return 0;
}

int CZephLogFile::SetTracelevel(int level)
{
    if (m_level < 0)
        return -1;
    if (level < 0)
        return m_level;
    const int previous = m_level;
    m_level = level;
    // Filtered by the new level, so this line appears only when level is at least 5.
    Printf(5, "CZephLogFile::SetTracelevel(%d)", level);
    return previous;
}
