/*
 * Locks a project with a non-blocking flock on a file beside it, found from the project's
 * canonical path. acquire opens and locks that file, then checks that the name still leads to it
 * before an object takes over the descriptor. The destructor removes the file and ends the lock.
 */
#include "core/project/ProjectLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString canonicalPath(const QString& path)
{
    const QFileInfo info(path);
    const QString c = info.canonicalFilePath();
    // canonicalFilePath is empty for a missing file; the absolute path then serves, with symbolic
    // links unresolved.
    return c.isEmpty() ? info.absoluteFilePath() : c;
}

} // namespace

QString ProjectLock::lockFilePath(const QString& path)
{
    const QFileInfo info(canonicalPath(path));
    return info.absoluteDir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".lock"));
}

std::unique_ptr<ProjectLock> ProjectLock::acquire(const QString& path, Result* result)
{
    Result dummy;
    Result& r = result ? *result : dummy;
    const QString project = canonicalPath(path);
    const QString lockFile = lockFilePath(project);
    const QByteArray name = QFile::encodeName(lockFile);
    // The holder removes the file when it lets go: a file opened just before that is no longer the
    // lock file, so the lock is taken again on the file the name holds now.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Without O_CLOEXEC a started child program could inherit the descriptor and keep the lock
        // alive after the close here.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            r = Result::Unavailable;
            return nullptr;
        }
        // flock belongs to this open, not to the process: a second acquire in the same program
        // gets InUse too.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Saved first, as close may change errno.
            const int error = errno;
            ::close(fd);
            if (error == EINTR)
                continue;
            r = error == EWOULDBLOCK ? Result::InUse : Result::Unavailable;
            return nullptr;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            r = Result::Held;
            return std::unique_ptr<ProjectLock>(new ProjectLock(project, lockFile, fd));
        }
        ::close(fd);
    }
    r = Result::Unavailable;
    return nullptr;
}

ProjectLock::ProjectLock(QString path, QString lockFile, int fd)
    : m_path(std::move(path)), m_lockFile(std::move(lockFile)), m_fd(fd)
{
}

// Unlinks while still holding the lock: after the close, another program could have locked this
// file and would lose its name.
ProjectLock::~ProjectLock()
{
    ::unlink(QFile::encodeName(m_lockFile).constData());
    ::close(m_fd);
}

bool ProjectLock::isFor(const QString& path) const
{
    return canonicalPath(path) == m_path;
}
