#include "ExportTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

QString NothingToExportText(const QString& keptFile)
{
    QString text = QStringLiteral("Die Exportabfrage ergab keine Treffermenge. \r\nEntweder fehlt bei allen "
                                  "Elementen die Untersuchungseinheit oder die Untersuchung enthält keine "
                                  "Elemente!");
    if (!keptFile.isEmpty())
        text += QStringLiteral("\r\nDie Datei '") + keptFile + QStringLiteral("' bleibt unverändert.");
    return text;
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
    if (m_target.isEmpty())
        return false;
    const QFileInfo info(m_target);
    const QByteArray target = QFile::encodeName(m_target);
    m_existed = info.exists();
    if (m_existed && (info.isDir() || ::access(target.constData(), W_OK) != 0))
        return false;
    QTemporaryFile file(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    m_temporary = file.fileName();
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
    if (::fchmod(file.handle(), mode) != 0) {
        file.close();
        Discard();
        return false;
    }
    file.close();
    return true;
}

bool ExportTarget::Commit()
{
    if (m_temporary.isEmpty())
        return false;
    if (std::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_target).constData()) !=
        0) {
        m_commitError = errno;
        return false;
    }
    m_temporary.clear();
    return true;
}

void ExportTarget::Discard()
{
    if (m_temporary.isEmpty())
        return;
    QFile::remove(m_temporary);
    m_temporary.clear();
}
