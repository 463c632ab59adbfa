#include "ExportTarget.h"

#include "com/SystemError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>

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

ExportTarget::ExportTarget(const QString& target)
{
    const QFileInfo info(target);
    m_target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
}

ExportTarget::~ExportTarget()
{
    Discard();
}

bool ExportTarget::Create()
{
    Discard();
    m_reason.clear();
    if (m_target.isEmpty()) {
        m_reason = com::systemErrorText(ENOENT);
        return false;
    }
    const QFileInfo info(m_target);
    const QString folder = info.absolutePath();
    const QByteArray target = QFile::encodeName(m_target);
    m_existed = info.exists();
    if (m_existed && info.isDir()) {
        m_reason = com::systemErrorText(EISDIR);
        return false;
    }
    if (m_existed && ::access(target.constData(), W_OK) != 0) {
        m_reason =
            errno == EROFS ? com::systemErrorText(EROFS) : QStringLiteral("Die Datei ist schreibgeschützt");
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        m_reason = folderReason(ENOENT, folder);
        return false;
    }
    RemoveStale();
    int fd = -1;
    QString name;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        name = folder + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + randomLetters() +
               kPartSuffix;
        fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) {
            m_reason = folderReason(errno, folder);
            return false;
        }
    }
    if (fd < 0) {
        m_reason = com::systemErrorText(EEXIST);
        return false;
    }
    // The lock tells a later export that this file belongs to an export that runs (a file system
    // without locks leaves the file unlocked: then only its age protects it).
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    m_lock = fd;
    m_temporary = name;
    // The permissions the target has, or those of a new file (as the mask of the process leaves
    // them).
    mode_t mode = 0;
    struct stat st {};
    if (m_existed && ::stat(target.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) {
        m_reason = com::systemErrorText(errno);
        Discard();
        return false;
    }
    return true;
}

void ExportTarget::RemoveStale() const
{
    const QFileInfo info(m_target);
    const QDir folder = info.absoluteDir();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& entry : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!isPartialOf(entry, info.fileName()))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(entry));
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
    const int folder = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void ExportTarget::Discard()
{
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
    Unlock();
}
