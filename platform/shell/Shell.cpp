/*
 * Wraps desktop tasks in plain functions: running programs, opening documents, copying folders,
 * and looking up folders and system facts. Failures come back in result structures or as false,
 * not as exceptions of its own. Opening goes from OpenDocument through urlForDocument to OpenUrl,
 * which uses one process-wide hook if set and the desktop's handler otherwise. Copying checks
 * source and target in CopyFolder first and then descends through copyEntries, which collects
 * failures in a shared CopyResult. The hook has no lock, so replacing it while another thread
 * opens a URL needs care.
 */
#include "Shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <filesystem>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace shell {

// ---- Programs --------------------------------------------------------------------------------

RunResult RunAndWait(const QString& program, const QStringList& arguments, const RunOptions& options)
{
    RunResult result;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    // With the null device as input, a program that reads from stdin sees the end at once instead
    // of waiting for text nobody will type.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!options.captureOutput) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    }
    if (!options.workingDirectory.isEmpty())
        process.setWorkingDirectory(options.workingDirectory);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // waitForFinished also returns false when the program has already ended, so the state decides
    // whether this was really a timeout. Any negative limit means no limit.
    if (!process.waitForFinished(options.timeoutMs < 0 ? -1 : options.timeoutMs)) {
        if (process.state() != QProcess::NotRunning) {
            result.timedOut = true;
            process.kill();
            // Waits for the killed program to be gone, so that the output can be collected and the
            // QProcess is not destroyed while it still runs.
            process.waitForFinished(-1);
        }
    }
    // Runs after a timeout or crash too, so what the program wrote before its end is kept.
    if (options.captureOutput) {
        result.standardOutput = process.readAllStandardOutput();
        result.standardError = process.readAllStandardError();
    }
    // Must be tested before the crash case: a killed program also ends with CrashExit, and would
    // otherwise be reported as crashed.
    if (result.timedOut) {
        result.errorText = QStringLiteral("time limit of %1 ms exceeded").arg(options.timeoutMs);
    } else if (process.exitStatus() == QProcess::CrashExit) {
        result.crashed = true;
        result.errorText = process.errorString();
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // A detached program is independent of the local QProcess, which can be destroyed on return
    // without ending it.
    return process.startDetached();
}

// ---- Open with the desktop's handler ------------------------------------------------------

namespace {
// A static inside the function is created on first use, so the hook can be set even during static
// initialisation elsewhere. Empty means the default handler.
OpenUrlHook& installedHook()
{
    static OpenUrlHook hook;
    return hook;
}
} // namespace

QUrl urlForDocument(const QString& pathOrAddress)
{
    const QString text = pathOrAddress.trimmed();
    if (text.isEmpty())
        return QUrl();
    // At least two characters must stand before the colon, so "mailto:" counts as a scheme while a
    // drive letter as in "C:/x" does not and is treated as a path.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(text).hasMatch())
        return QUrl(text, QUrl::TolerantMode);
    if (text.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + text, QUrl::TolerantMode);
    // A relative path is resolved against the current folder, since a file URL needs an absolute
    // one.
    return QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
}

bool OpenUrl(const QUrl& url)
{
    if (!url.isValid() || url.isEmpty())
        return false;
    // Tested before the hook, so an installed hook, the recorder's included, never sees a missing
    // local file.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return false;
    if (const OpenUrlHook& hook = installedHook())
        return hook(url);
    return QDesktopServices::openUrl(url);
}

bool OpenDocument(const QString& pathOrAddress)
{
    return OpenUrl(urlForDocument(pathOrAddress));
}

OpenUrlHook setOpenUrlHook(OpenUrlHook hook)
{
    // The old hook is moved out first and the slot refilled at once, so the caller can hand the
    // old one back later to restore it.
    OpenUrlHook previous = std::move(installedHook());
    installedHook() = std::move(hook);
    return previous;
}

OpenUrlRecorder::OpenUrlRecorder(bool result) : m_urls(std::make_shared<QList<QUrl>>())
{
    // The hook holds its own share of the list, so it stays valid even if a copy of the hook
    // outlives the recorder.
    auto urls = m_urls;
    m_previous = setOpenUrlHook([urls, result](const QUrl& url) {
        urls->append(url);
        return result;
    });
}

OpenUrlRecorder::~OpenUrlRecorder()
{
    // Puts back the hook found at construction. Nested recorders must therefore end in reverse
    // order, or an older hook comes back too early.
    setOpenUrlHook(std::move(m_previous));
}

// ---- Copy a folder -------------------------------------------------------------------------

namespace {

// Goes through the file system's byte encoding, so names with umlauts reach std::filesystem the
// same way Qt's own file functions use them.
std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Copies one folder level and calls itself for subfolders. Each failure is appended and the loop
// goes on; only a folder that cannot be created ends its own branch.
void copyEntries(const QString& from, const QString& to, CopyResult& result)
{
    if (!QDir().mkpath(to)) {
        result.failures.append({from, QStringLiteral("cannot create folder %1").arg(to)});
        return;
    }
    // Hidden and System must be asked for, as Qt leaves out dot files and, among others, broken
    // links by default.
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = QDir(to).filePath(entry.fileName());
        // Links come first because isDir follows them: a link to a folder would otherwise be
        // copied as a full folder, and a link to a parent could recurse without end.
        if (entry.isSymLink()) {
            std::error_code ec;
            // copy_symlink does not replace an existing entry, so that is removed first. The
            // result of the removal is not looked at; if something is still in the way,
            // copy_symlink sets the error itself.
            std::filesystem::remove(fsPath(target), ec);
            std::filesystem::copy_symlink(fsPath(entry.filePath()), fsPath(target), ec);
            if (ec)
                result.failures.append({entry.filePath(), QString::fromStdString(ec.message())});
            else
                ++result.filesCopied;
        } else if (entry.isDir()) {
            copyEntries(entry.filePath(), target, result);
        } else {
            if (QFileInfo(target).isDir()) {
                result.failures.append(
                    {entry.filePath(), QStringLiteral("a folder of that name is in the way")});
                continue;
            }
            // QFile::copy refuses an existing target, hence the removal. exists follows links and
            // is false for a broken one, so the link test is needed as well.
            if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
                QFile::remove(target);
            QFile file(entry.filePath());
            if (file.copy(target))
                ++result.filesCopied;
            else
                result.failures.append({entry.filePath(), file.errorString()});
        }
    }
}

} // namespace

CopyResult CopyFolder(const QString& source, const QString& targetParent)
{
    CopyResult result;
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isDir()) {
        result.failures.append({source, QStringLiteral("no such folder")});
        return result;
    }
    // The canonical path resolves links, so that the comparison with the target below works on
    // real locations.
    const QString from = sourceInfo.canonicalFilePath();
    const QString parent = QDir::cleanPath(QDir(targetParent).absolutePath());
    result.target = QDir(parent).filePath(sourceInfo.fileName());
    // Must come before canonicalFilePath is called for the parent, which is empty for a folder
    // that does not exist.
    if (!QDir().mkpath(parent)) {
        result.failures.append({source, QStringLiteral("cannot create folder %1").arg(parent)});
        return result;
    }
    const QString canonicalTarget =
        QFileInfo(parent).canonicalFilePath() + QLatin1Char('/') + sourceInfo.fileName();
    // Copying a folder into itself would keep finding its own copy. For source /a/b, the parent /a
    // gives /a/b, the source itself, and the parent /a/b/c gives /a/b/c/b; both are refused. The
    // added slash keeps a neighbour such as /a/bc allowed.
    if (canonicalTarget == from || canonicalTarget.startsWith(from + QLatin1Char('/'))) {
        result.failures.append({source, QStringLiteral("the target lies inside the source")});
        return result;
    }
    copyEntries(from, result.target, result);
    result.ok = result.failures.isEmpty();
    return result;
}

// ---- Special folders -----------------------------------------------------------------------

QString GetSpecialFolderPath(int csidl)
{
    QStandardPaths::StandardLocation location;
    switch (csidl) {
    case CSIDL_PERSONAL:
        location = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_MYMUSIC:
        location = QStandardPaths::MusicLocation;
        break;
    case CSIDL_MYVIDEO:
        location = QStandardPaths::MoviesLocation;
        break;
    case CSIDL_DESKTOPDIRECTORY:
        location = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
        // Both numbers lead to the shared data folder without the application's name in it;
        // callers add their own subfolder.
        location = QStandardPaths::GenericDataLocation;
        break;
    case CSIDL_MYPICTURES:
        location = QStandardPaths::PicturesLocation;
        break;
    default:
        return QString();
    }
    // writableLocation gives an empty text when it cannot determine a folder, and cleanPath keeps
    // it empty, so callers must expect that for known numbers too.
    return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

QString DocumentsFolder()
{
    return GetSpecialFolderPath(CSIDL_PERSONAL);
}

QString AppDataFolder()
{
    return GetSpecialFolderPath(CSIDL_APPDATA);
}

QString TempFolder()
{
    return QDir::cleanPath(QDir::tempPath());
}

QString ProgramFolder()
{
    // Needs an existing QCoreApplication object; before that Qt has no folder to give.
    return QCoreApplication::applicationDirPath();
}

// ---- System information -------------------------------------------------------------------

SystemInfo GetSystemInfo()
{
    SystemInfo info;
    info.osName = QSysInfo::prettyProductName();
    info.osVersion = QSysInfo::productVersion();
    info.kernel = QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
    // The account of the effective user comes first, as the environment can be changed or absent.
    // getpwuid returns storage that later calls reuse, so the name is copied at once.
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        info.userName = QString::fromLocal8Bit(pw->pw_name);
    if (info.userName.isEmpty())
        info.userName = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    info.computerName = QSysInfo::machineHostName();
    return info;
}

} // namespace shell
