#include "ExportTarget.h"

#include "com/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartSuffix = QStringLiteral(".teil");
constexpr int kRandomLength = 6;
// A partial file written within this many seconds may belong to an export that has just made it
// and not yet locked it: it is left alone.
constexpr qint64 kStaleAfterSeconds = 10;
// The links of a chain followed at most, as the system follows them (its limit of 40).
constexpr int kMostLinks = 40;
// The finished file goes into the target in pieces of this size.
constexpr size_t kCopyAtOnce = size_t(1) << 16;

// The name of a temporary file of the target file name: "." name "." six letters or digits ".teil".
bool isPartialOf(const QString& entry, const QString& fileName)
{
    const QString prefix = QLatin1Char('.') + fileName + QLatin1Char('.');
    if (!entry.startsWith(prefix) || !entry.endsWith(kPartSuffix) ||
        entry.size() != prefix.size() + kRandomLength + kPartSuffix.size())
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + kRandomLength; ++i) {
        const QChar c = entry.at(i);
        if (!(c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))))
            return false;
    }
    return true;
}

QString randomLetters()
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < kRandomLength; ++i)
        s += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return s;
}

// Why a file could not be made in the folder (errno of the attempt).
QString folderReason(int error, const QString& folder)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Der Ordner '") + folder + QStringLiteral("' ist schreibgeschützt");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner '") + folder + QStringLiteral("' existiert nicht");
    default:
        return com::systemErrorText(error);
    }
}

// The folder part of a path (up to its last "/", without it; "/" for a file of the root).
QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The file that the path names, through every symbolic link on the way (a chain of links too), as
// an open for writing follows them: a link that names a file not there (yet) leads to that name.
// Empty, with errno in error, when a link cannot be read or the chain does not end.
QString followLinks(const QString& path, int& error)
{
    QString current =
        path.startsWith(QLatin1Char('/')) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    for (int links = 0;; ++links) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st {};
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (links == kMostLinks) {
            error = ELOOP;
            return QString();
        }
        std::vector<char> text(size_t(st.st_size > 0 ? st.st_size : 4095) + 1);
        const ssize_t size = ::readlink(name.constData(), text.data(), text.size());
        if (size < 0 || size_t(size) >= text.size()) {
            error = size < 0 ? errno : ENAMETOOLONG;
            return QString();
        }
        const QString next = QFile::decodeName(QByteArray(text.data(), qsizetype(size)));
        // a relative link names a file of the link's own folder
        current = next.startsWith(QLatin1Char('/')) ? next : folderOf(current) + QLatin1Char('/') + next;
    }
}

// Whether the rename of another file onto the target would be refused in its folder: a sticky
// folder lets only the owner of the target or of the folder (or the administrator) replace it.
bool stickyRefuses(const struct stat& folder, const struct stat& target)
{
    const uid_t user = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && user != 0 && target.st_uid != user && folder.st_uid != user;
}

} // namespace

QString NothingToExportText(const QString& keptFile)
{
    QString text = QStringLiteral("Die Exportabfrage ergab keine Treffermenge. \r\nEntweder fehlt bei allen "
                                  "Elementen die Untersuchungseinheit oder die Untersuchung enthält keine "
                                  "Elemente!");
    if (!keptFile.isEmpty())
        text += QStringLiteral("\r\nDie Datei '") + keptFile + QStringLiteral("' bleibt unverändert.");
    return text;
}

QString CannotOpenText(const QString& path, const QString& reason)
{
    if (reason.isEmpty())
        return QStringLiteral("Kann Datei '") + path + QStringLiteral("' nicht öffnen.");
    return QStringLiteral("Kann Datei '") + path + QStringLiteral("' nicht öffnen: ") + reason +
           QLatin1Char('.');
}

QString CannotWriteText(const QString& path, int error, bool damaged)
{
    QString text = QStringLiteral("Kann Datei '") + path + QStringLiteral("' nicht schreiben: ") +
                   com::systemErrorText(error) + QLatin1Char('.');
    if (damaged)
        text += QStringLiteral(" Die Datei ist nur zum Teil überschrieben.");
    return text;
}

ExportTarget::ExportTarget(const QString& target) : m_given(target) {}

ExportTarget::~ExportTarget()
{
    Discard();
}

bool ExportTarget::Create()
{
    Discard();
    m_reason.clear();
    m_damaged = false;
    m_commitError = 0;
    int linkError = 0;
    m_target = m_given.isEmpty() ? QString() : followLinks(m_given, linkError);
    if (m_target.isEmpty()) {
        m_reason = com::systemErrorText(linkError != 0 ? linkError : ENOENT);
        return false;
    }
    const QString folder = folderOf(m_target);
    const QByteArray target = QFile::encodeName(m_target);
    struct stat st {};
    m_existed = ::stat(target.constData(), &st) == 0;
    if (m_existed && S_ISDIR(st.st_mode)) {
        m_reason = com::systemErrorText(EISDIR);
        return false;
    }
    if (m_existed && ::access(target.constData(), W_OK) != 0) {
        m_reason =
            errno == EROFS ? com::systemErrorText(EROFS) : QStringLiteral("Die Datei ist schreibgeschützt");
        return false;
    }
    struct stat folderSt {};
    if (::stat(QFile::encodeName(folder).constData(), &folderSt) != 0 || !S_ISDIR(folderSt.st_mode)) {
        m_reason = folderReason(ENOENT, folder);
        return false;
    }
    RemoveStale(folder);
    if (!m_existed) {
        // A new file: made beside its name, with the permissions a new file gets (as the mask of
        // the process leaves them).
        if (const int error = MakeTemporary(folder); error != 0) {
            m_reason = folderReason(error, folder);
            return false;
        }
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(m_lock, 0666 & ~mask) != 0) {
            m_reason = com::systemErrorText(errno);
            Discard();
            return false;
        }
        return true;
    }
    // The target is replaced by a file beside it where that file can be what the target is.
    const bool beside = st.st_nlink == 1 && !stickyRefuses(folderSt, st);
    if (beside) {
        const int error = MakeTemporary(folder);
        if (error == 0 && TakeOver(st))
            return true;
        Discard();
        if (error != 0 && error != EACCES && error != EPERM) {
            m_reason = folderReason(error, folder);
            return false;
        }
    }
    // Else the finished file is written into the target, which is opened now (not changed).
    m_into = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (m_into < 0) {
        m_reason = errno == EACCES || errno == EPERM ? QStringLiteral("Die Datei ist schreibgeschützt")
                                                     : com::systemErrorText(errno);
        return false;
    }
    const QString staging = QDir::tempPath();
    RemoveStale(staging);
    if (const int error = MakeTemporary(staging); error != 0) {
        m_reason = folderReason(error, staging);
        Discard();
        return false;
    }
    return true;
}

int ExportTarget::MakeTemporary(const QString& folder)
{
    const QString fileName = fileNameOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            folder + QStringLiteral("/.") + fileName + QLatin1Char('.') + randomLetters() + kPartSuffix;
        const int fd =
            ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        // The lock tells a later export that this file belongs to an export that runs (a file
        // system without locks leaves the file unlocked: then only its age protects it).
        (void)::flock(fd, LOCK_EX | LOCK_NB);
        m_lock = fd;
        m_temporary = name;
        return 0;
    }
    return EEXIST;
}

bool ExportTarget::TakeOver(const struct stat& target)
{
    struct stat own {};
    if (::fstat(m_lock, &own) != 0)
        return false;
    // The owner and group first (a change of the group by its owner clears the set-id bits, which
    // the permissions then give back).
    if ((own.st_uid != target.st_uid || own.st_gid != target.st_gid) &&
        ::fchown(m_lock, target.st_uid, target.st_gid) != 0)
        return false;
    return ::fchmod(m_lock, target.st_mode & 07777) == 0;
}

void ExportTarget::RemoveStale(const QString& folder) const
{
    const QString fileName = fileNameOf(m_target);
    const QDir dir(folder);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isPartialOf(entry, fileName))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            now - st.st_mtime < kStaleAfterSeconds)
            continue;
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // No export holds it: the one that made it has ended without cleaning up.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

void ExportTarget::Unlock()
{
    if (m_lock >= 0) {
        ::close(m_lock);
        m_lock = -1;
    }
}

bool ExportTarget::Commit()
{
    if (m_temporary.isEmpty())
        return false;
    m_damaged = false;
    if (m_into >= 0) {
        const bool written = WriteIntoTarget();
        Discard();
        return written;
    }
    // What was written reaches the disk before the file takes the target's place: a crash or a
    // failing disk after the rename never leaves a target that holds less than the export wrote.
    if (m_lock >= 0 && ::fsync(m_lock) != 0 && errno != EINVAL) {
        m_commitError = errno;
        return false;
    }
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) !=
        0) {
        m_commitError = errno;
        return false;
    }
    m_temporary.clear();
    Unlock();
    // The folder's entry of the new name, as far as the file system keeps it on request.
    const int folder =
        ::open(QFile::encodeName(folderOf(m_target)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

bool ExportTarget::WriteIntoTarget()
{
    struct stat finished {};
    struct stat target {};
    if (::fstat(m_lock, &finished) != 0 || ::fstat(m_into, &target) != 0) {
        m_commitError = errno;
        return false;
    }
    const off_t size = finished.st_size;
    const bool regular = S_ISREG(target.st_mode);
#ifdef __linux__
    // The room the file needs, before anything of the target changes (its size and content stay):
    // a disk without room refuses the export here. A file system that cannot take room ahead
    // writes without it.
    if (regular && size > 0 && ::fallocate(m_into, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EIO)) {
        m_commitError = errno;
        return false;
    }
#endif
    std::vector<char> buffer(kCopyAtOnce);
    off_t done = 0;
    const auto failed = [&](int error) {
        m_commitError = error;
        m_damaged = done > 0;
        // No old bytes after the new ones: the target holds the start of the new file.
        if (m_damaged && regular)
            (void)::ftruncate(m_into, done);
        return false;
    };
    while (done < size) {
        const ssize_t got = ::pread(m_lock, buffer.data(), buffer.size(), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return failed(got < 0 ? errno : EIO);
        ssize_t put = 0;
        while (put < got) {
            const ssize_t n = ::pwrite(m_into, buffer.data() + put, size_t(got - put), done + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                done += put;
                return failed(n < 0 ? errno : EIO);
            }
            put += n;
        }
        done += got;
    }
    // The target ends where the new file ends; then it is on the disk.
    if (regular && target.st_size != size && ::ftruncate(m_into, size) != 0)
        return failed(errno);
    if (::fsync(m_into) != 0 && errno != EINVAL)
        return failed(errno);
    const int into = m_into;
    m_into = -1;
    if (::close(into) != 0 && errno != EINTR)
        return failed(errno);
    return true;
}

void ExportTarget::Discard()
{
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    Unlock();
    if (m_into >= 0) {
        ::close(m_into);
        m_into = -1;
    }
}
