#pragma once
// Operations of the desktop shell: start a program and wait for it, open a file or web page with
// the desktop's handler, copy a folder, special folders and system information.
//
// Programs are always started with an argument vector, never through a command shell: no
// argument is ever split, quoted, expanded or interpreted.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace shell {

// ---- Programs --------------------------------------------------------------------------------
struct RunOptions {
    int timeoutMs = -1;        // -1: wait without time limit
    QString workingDirectory;  // empty: the current folder
    bool captureOutput = true; // keep stdout and stderr in the result (else they are discarded)
};

struct RunResult {
    bool started = false;  // false: the program could not be started (errorText says why)
    int exitCode = -1;     // the program's exit code; -1 when it did not end normally
    bool timedOut = false; // the time limit ran out and the program was killed
    bool crashed = false;  // the program ended by a signal
    QString errorText;
    QByteArray standardOutput;
    QByteArray standardError;
    // Started, ended by itself and with exit code 0.
    bool succeeded() const { return started && !timedOut && !crashed && exitCode == 0; }
};

// Starts program (a path, or a name looked up in PATH) with the arguments and waits until it has
// ended, or until the time limit runs out: then it is killed and the result says timedOut. Blocks
// the calling thread (no window events run meanwhile).
RunResult RunAndWait(const QString& program, const QStringList& arguments, const RunOptions& options = {});

// Starts program with the arguments and does not wait; true when it was started.
bool StartDetached(const QString& program, const QStringList& arguments,
                   const QString& workingDirectory = QString());

// ---- Open with the desktop's handler ------------------------------------------------------
// Opens a local file (a path) or an address ("https://...", "mailto:...", "file:..."; a text
// starting "www." is taken as an http address) with the handler the desktop assigns to it.
// Returns false for a local file that does not exist (nothing is launched) or when the handler
// could not be started.
bool OpenDocument(const QString& pathOrAddress);
bool OpenUrl(const QUrl& url);
// What OpenDocument makes of its text: the URL handed to the handler (invalid for an empty text).
QUrl urlForDocument(const QString& pathOrAddress);

// The hook that launches a URL (QDesktopServices::openUrl unless replaced). Installing an empty
// hook restores the default; the previous hook is returned.
using OpenUrlHook = std::function<bool(const QUrl&)>;
OpenUrlHook setOpenUrlHook(OpenUrlHook hook);

// For tests: while it lives, URLs are recorded instead of launched and `result` is answered.
class OpenUrlRecorder {
public:
    explicit OpenUrlRecorder(bool result = true);
    ~OpenUrlRecorder();
    OpenUrlRecorder(const OpenUrlRecorder&) = delete;
    OpenUrlRecorder& operator=(const OpenUrlRecorder&) = delete;
    const QList<QUrl>& urls() const { return *m_urls; }

private:
    OpenUrlHook m_previous;
    std::shared_ptr<QList<QUrl>> m_urls;
};

// ---- Copy a folder -------------------------------------------------------------------------
struct CopyFailure {
    QString path; // the source file or folder that could not be copied
    QString reason;
};

struct CopyResult {
    bool ok = false; // everything was copied
    QString target;  // the copy: targetParent / the source folder's name
    int filesCopied = 0;
    QList<CopyFailure> failures;
};

// Copies the folder source with everything in it into targetParent (created when missing), so
// that the copy is targetParent/<name of source>. Files that exist there are overwritten; symbolic
// links are copied as links (never followed). One failure does not stop the copy of the rest. A
// target inside the source is refused.
CopyResult CopyFolder(const QString& source, const QString& targetParent);

// ---- Special folders -----------------------------------------------------------------------
// The shell's folder numbers the system asks for.
constexpr int CSIDL_PERSONAL = 0x0005; // documents
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;       // the user's application data
constexpr int CSIDL_LOCAL_APPDATA = 0x001C; // the same folder here
constexpr int CSIDL_MYPICTURES = 0x0027;

// The path of a special folder by its number (without a trailing separator); an empty text for a
// number without a folder here. The folder need not exist.
QString GetSpecialFolderPath(int csidl);
QString DocumentsFolder();
QString AppDataFolder();
QString TempFolder();
// The folder of the running executable.
QString ProgramFolder();

// ---- System information (for the About box) -------------------------------------------------
struct SystemInfo {
    QString osName;    // e.g. "Debian GNU/Linux 12 (bookworm)"
    QString osVersion; // e.g. "12"
    QString kernel;    // e.g. "linux 6.1.0-18-amd64"
    QString userName;
    QString computerName;
};
SystemInfo GetSystemInfo();

} // namespace shell
