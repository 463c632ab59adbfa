/*
 * Holds a file name as one trimmed string and works out everything else from it on demand. The
 * part accessors split it afresh at each call, and the methods that change a part split it, alter
 * the pieces and store the new string, while file operations hand the whole string to the system.
 * Programs are started from word lists; the caller either waits for the exit code or leaves the
 * process to a detached thread. Part texts, dates and times are returned in thread-local storage,
 * so copy a result before calling the same accessor again.
 */
#include "ZephFilename.h"

#include "CompanyRegistry.h"
#include "VykMessage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::size_t kMaxCommand = 1023;
// Both limits count bytes of the words joined by single blanks, without a terminator: a command of
// 1023 bytes is still started, one of 1024 is not.
constexpr std::size_t kMaxProgram = 259;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string trimmed(const std::string& text)
{
    std::size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // For a text of blanks only, begin has reached end, so this yields an empty string.
    return text.substr(begin, end - begin);
}

// Copies text into one of the shared buffers (cut to its size).
template <std::size_t N> const char* shared(char (&buffer)[N], const std::string& text)
{
    // At most N - 1 bytes are copied and the terminator is written in any case; g_drive therefore
    // needs 3 bytes for "C:".
    std::snprintf(buffer, N, "%s", text.c_str());
    return buffer;
}

thread_local char g_drive[3];
thread_local char g_directory[1028];
thread_local char g_extension[256];
thread_local char g_base[256];
thread_local char g_name[512];
thread_local char g_path[1028];

// Starts the words as a process; the error number, or 0 and the process id.
int spawn(const std::vector<std::string>& words, pid_t& pid)
{
    // Without this check an empty list would hand a null program name to posix_spawnp.
    if (words.empty() || words.front().empty())
        return ENOENT;
    std::vector<char*> argv;
    // The vector holds pointers into words, which must stay unchanged until the spawn call
    // returns. The closing null pointer marks the end of the arguments.
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // The error number is the return value here, not errno. A program name without a slash is
    // looked up in PATH.
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
}

// Collects the ended process in the background, so that none is left as a zombie.
void reapLater(pid_t pid)
{
    // The process id is captured by value because the thread outlives this call. A wait
    // interrupted by a signal is repeated, otherwise the process would stay uncollected.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

std::string joinWords(const std::vector<std::string>& words)
{
    std::string line;
    // The result serves messages and length checks only: the quotes are gone, so a word containing
    // a blank can no longer be told from two words.
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    return line;
}

// Starts the words without waiting; a failure is shown with the command line. 0 when it started.
int startWords(const std::vector<std::string>& words)
{
    pid_t pid = 0;
    const int error = spawn(words, pid);
    if (error != 0) {
        VykMeldung("Die Kommandozeile '%s' konnte nicht ausgeführt werden. Fehlernummer: %d",
                   joinWords(words).c_str(), error);
        return 1;
    }
    reapLater(pid);
    return 0;
}

// The program of an environment variable with the file's name (and more words) behind it.
int startWith(const char* command, const std::vector<std::string>& more)
{
    // Only the variable's text is split; the added words go in whole. "lp -s" with the file
    // "/tmp/a b" gives "lp", "-s", "/tmp/a b".
    std::vector<std::string> words = VykSplitCommandLine(command);
    words.insert(words.end(), more.begin(), more.end());
    if (joinWords(words).size() > kMaxCommand)
        return 1;
    return startWords(words);
}

} // namespace

std::vector<std::string> VykSplitCommandLine(const char* commandLine)
{
    std::vector<std::string> words;
    if (!commandLine)
        return words;
    std::string word;
    bool inWord = false, quoted = false;
    // A quote switches grouping on or off and also opens a word, so "" yields an empty word. The
    // text a "b c"d "" gives three words: a, then b cd, then an empty one. A quote left open runs
    // to the end of the text.
    for (const char* p = commandLine; *p; ++p) {
        if (*p == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (*p == ' ' || *p == '\t')) {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word.push_back(*p);
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

int VykStartProgram(const char* commandLine)
{
    pid_t pid = 0;
    // A null command line splits into no words, so it ends as ENOENT and is reported with an empty
    // text.
    const int error = spawn(VykSplitCommandLine(commandLine), pid);
    if (error != 0) {
        VykMeldung("Die Kommandozeile '%s' konnte nicht ausgeführt werden. Fehlernummer: %d",
                   commandLine ? commandLine : "", error);
        return 0;
    }
    reapLater(pid);
    return 1;
}

int VykStartProgram(const char* program, const char* directory, bool wait)
{
    std::vector<std::string> words = VykSplitCommandLine(program);
    if (words.empty())
        return -1;
    // Only the program word gets the directory, the arguments stay as they are: "bin" and "tool
    // -x" become "bin/tool" and "-x". The slash also keeps PATH from being searched.
    if (directory && directory[0]) {
        std::string prefix = directory;
        if (!isSeparator(prefix.back()))
            prefix += '/';
        words.front() = prefix + words.front();
    }
    if (joinWords(words).size() > kMaxProgram)
        return -1;
    pid_t pid = 0;
    if (spawn(words, pid) != 0)
        return -1;
    if (!wait) {
        reapLater(pid);
        return 0;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    // Exit codes lie between 0 and 255, so -1 stays distinct; it also stands for a program ended
    // by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- CZephFilename ----------------------------------------------------------------------------

CZephFilename::CZephFilename(const char* name) : m_name(trimmed(name ? name : "")) {}

CZephFilename::CZephFilename(const CString& name) : m_name(trimmed(name)) {}

CZephFilename::CZephFilename(const char* drive, const char* directory, const char* base,
                             const char* extension)
{
    std::string name;
    if (drive)
        name += drive;
    if (directory) {
        name += directory;
        // A null directory adds nothing, but an empty one adds a separator: with no drive the name
        // then starts with "/".
        if (name.empty() || !isSeparator(name.back()))
            name += '/';
    }
    if (base)
        name += base;
    if (extension) {
        // The dot is added only when neither side brings one: "a" and "txt", "a." and "txt", "a"
        // and ".txt" all give "a.txt". An empty extension still turns "a" into "a.".
        if (base && (name.empty() || name.back() != '.') && extension[0] != '.')
            name += '.';
        name += extension;
    }
    m_name = trimmed(name);
}

CZephFilename::Parts CZephFilename::Split() const
{
    Parts parts;
    std::string rest = m_name;
    if (rest.size() >= 2 && rest[1] == ':') {
        parts.drive = rest.substr(0, 2);
        rest.erase(0, 2);
    }
    std::size_t cut = 0;
    for (std::size_t i = 0; i < rest.size(); ++i)
        if (isSeparator(rest[i]))
            cut = i + 1;
    parts.directory = rest.substr(0, cut);
    const std::string file = rest.substr(cut);
    // Searching only behind the last separator keeps a dot in a folder name out of the extension.
    // "a.tar.gz" splits into "a.tar" and ".gz", while ".profile" has an empty base and is all
    // extension.
    const std::size_t dot = file.rfind('.');
    if (dot != std::string::npos) {
        parts.base = file.substr(0, dot);
        parts.extension = file.substr(dot);
    } else {
        parts.base = file;
    }
    return parts;
}

void CZephFilename::join(const Parts& parts)
{
    // Nothing is inserted between the parts: the directory must bring its closing separator and
    // the extension its dot, as Split delivers them.
    m_name = trimmed(parts.drive + parts.directory + parts.base + parts.extension);
}

const char* CZephFilename::Drive() const
{
    return shared(g_drive, Split().drive);
}

const char* CZephFilename::Directory() const
{
    return shared(g_directory, Split().directory);
}

const char* CZephFilename::Extension() const
{
    return shared(g_extension, Split().extension);
}

const char* CZephFilename::Filename() const
{
    return shared(g_base, Split().base);
}

const char* CZephFilename::Name() const
{
    const Parts parts = Split();
    return shared(g_name, parts.base + parts.extension);
}

const char* CZephFilename::Path() const
{
    const Parts parts = Split();
    return shared(g_path, parts.drive + parts.directory);
}

void CZephFilename::RemoveExtension()
{
    Parts parts = Split();
    parts.extension.clear();
    join(parts);
}

void CZephFilename::RemoveFilename()
{
    Parts parts = Split();
    parts.base.clear();
    parts.extension.clear();
    join(parts);
}

void CZephFilename::NewExtension(const char* extension)
{
    Parts parts = Split();
    const std::string ext = extension ? extension : "";
    // Null or empty leaves a lone dot, so "a.txt" becomes "a."; RemoveExtension is the way to get
    // "a".
    parts.extension = (!ext.empty() && ext[0] == '.') ? ext : "." + ext;
    join(parts);
}

void CZephFilename::NewPath(const char* directory)
{
    Parts parts = Split();
    std::string dir = trimmed(directory ? directory : "");
    // an empty directory puts the name into none (no separator in front)
    if (!dir.empty() && !isSeparator(dir.back()))
        dir += '/';
    // The old drive is dropped along with the old directory: "C:/x/a.txt" with "/tmp" becomes
    // "/tmp/a.txt".
    m_name = trimmed(dir + parts.base + parts.extension);
}

void CZephFilename::MakeFullPath(const char* defaultExtension)
{
    Parts parts = Split();
    std::error_code error;
    std::string cwd = std::filesystem::current_path(error).string();
    CZephFilename working(cwd);
    const Parts here = working.Split();
    if (parts.drive.empty())
        parts.drive = here.drive;
    if (parts.directory.empty()) {
        // The whole working path is taken, not here.directory, because Split treats its last
        // folder as a file name: "/home/u" would give only "/home/".
        parts.directory = working.m_name.substr(here.drive.size());
        if (parts.directory.empty() || !isSeparator(parts.directory.back()))
            parts.directory += '/';
    }
    // The default is appended as it is and must bring its own dot. A name ending in a dot already
    // has the extension "." and keeps it.
    if (parts.extension.empty() && defaultExtension)
        parts.extension = defaultExtension;
    join(parts);
}

void CZephFilename::Trim()
{
    m_name = trimmed(m_name);
}

int CZephFilename::IsValid() const
{
    // A name ending in a separator, or one like ".profile", has an empty base and is refused. The
    // drive is not examined for wildcards.
    const Parts parts = Split();
    if (parts.base.empty())
        return 0;
    for (const std::string* part : {&parts.directory, &parts.base, &parts.extension})
        if (part->find_first_of("*?[]") != std::string::npos)
            return 0;
    return 1;
}

int CZephFilename::IsValidWithWildcards() const
{
    return Split().base.empty() ? 0 : 1;
}

int CZephFilename::Access(int mode) const
{
    // F_OK is 0, so a mode without the bits 2 and 4 tests existence only; 6 asks for writing and
    // reading together.
    int how = F_OK;
    if (mode & 2)
        how |= W_OK;
    if (mode & 4)
        how |= R_OK;
    return access(m_name.c_str(), how) == 0 ? 0 : -1;
}

int CZephFilename::operator==(const CZephFilename& other) const
{
    // Case is ignored, but separators are compared as written: "a/b" and "a\b" are different
    // names.
    return strcasecmp(m_name.c_str(), other.m_name.c_str()) == 0 ? 1 : 0;
}

int CZephFilename::Rename(const char* newName)
{
    const std::string target = trimmed(newName ? newName : "");
    if (target.empty())
        return -1;
    // the target must not exist: the rename refuses to replace it
    if (renameat2(AT_FDCWD, m_name.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        return -1;
    // The object follows the file only after success; on failure it still holds the old name.
    m_name = target;
    return 0;
}

int CZephFilename::Remove()
{
    return unlink(m_name.c_str()) == 0 ? 0 : -1;
}

int CZephFilename::Copy(const char* target) const
{
    if (!target)
        return 1;
    std::error_code error;
    // With the error argument a failure comes back as a code instead of an exception. An existing
    // target is replaced, unlike in Rename.
    std::filesystem::copy_file(m_name, target, std::filesystem::copy_options::overwrite_existing, error);
    return error ? 1 : 0;
}

int CZephFilename::Print(const char* printer) const
{
    const char* command = EnvVariable("PRINT");
    if (!command)
        return 1;
    std::vector<std::string> more{m_name};
    if (printer)
        more.emplace_back(printer);
    return startWith(command, more);
}

int CZephFilename::Edit() const
{
    const char* command = EnvVariable("EDIT");
    if (!command)
        return 1;
    return startWith(command, {m_name});
}

int CZephFilename::View() const
{
    // An unreadable file gives 2 before any program is looked for; 1 means that the viewer was not
    // started.
    if (Access(4) != 0)
        return 2;
    const char* command = EnvVariable("SHOW");
    return startWith(command ? command : "xdg-open", {m_name});
}

int CZephFilename::MakeTemp(int create, const char* extension)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp && tmp[0] ? tmp : "/tmp";
    struct stat status {};
    if (stat(dir.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return 3;
    if (!isSeparator(dir.back()))
        dir += '/';
    std::string pattern = dir + "VykXXXXXX.tmp";
    // The 4 is the length of ".tmp", which mkstemps must leave alone. It replaces the six X in
    // place and creates the file, so the name is unique in the folder.
    const int fd = mkstemps(pattern.data(), 4);
    if (fd < 0)
        return 2;
    close(fd);
    m_name = trimmed(pattern);
    if (extension)
        m_name += extension;
    if (create) {
        // If an extension was added behind ".tmp", this creates a file under the longer name;
        // otherwise it opens the one mkstemps made.
        const int out = ::open(m_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (out < 0)
            return 1;
        close(out);
    }
    return 0;
}

unsigned long CZephFilename::GetFileSize() const
{
    struct stat status {};
    // An empty file and a failed query both give 0.
    return stat(m_name.c_str(), &status) == 0 ? static_cast<unsigned long>(status.st_size) : 0;
}

namespace {

struct tm modifiedUtc(const std::string& name)
{
    struct stat status {};
    struct tm utc {};
    if (stat(name.c_str(), &status) == 0)
        gmtime_r(&status.st_mtime, &utc);
    // If the file cannot be queried, all fields stay zero.
    return utc;
}

int setModified(const std::string& name, struct tm utc)
{
    // timegm reverses gmtime_r, both in UTC, so unchanged fields survive the round trip without a
    // time zone shift. UTIME_OMIT leaves the access time alone.
    const time_t t = timegm(&utc);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    utimensat(AT_FDCWD, name.c_str(), times, 0);
    return 0;
}

} // namespace

CZephDate& CZephFilename::GetFileDate() const
{
    thread_local CZephDate date(1, 1, 1970);
    const struct tm utc = modifiedUtc(m_name);
    // struct tm counts months from 0 and years from 1900; SetFileDate applies the reverse offsets.
    date = CZephDate(utc.tm_mday, utc.tm_mon + 1, utc.tm_year + 1900);
    return date;
}

CZephTime& CZephFilename::GetFileTime() const
{
    thread_local CZephTime time(0, 0, 0, 0);
    const struct tm utc = modifiedUtc(m_name);
    time = CZephTime(utc.tm_hour, utc.tm_min, utc.tm_sec, 0);
    return time;
}

int CZephFilename::SetFileDate(const CZephDate& date)
{
    // Starting from the present stamp keeps the time of day while the date is replaced;
    // SetFileTime keeps the date in the same way.
    struct tm utc = modifiedUtc(m_name);
    utc.tm_year = date.Year() - 1900;
    utc.tm_mon = date.Month() - 1;
    utc.tm_mday = date.Day();
    return setModified(m_name, utc);
}

int CZephFilename::SetFileTime(const CZephTime& time)
{
    struct tm utc = modifiedUtc(m_name);
    utc.tm_hour = time.Hour();
    utc.tm_min = time.Minute();
    utc.tm_sec = time.Second();
    return setModified(m_name, utc);
}
