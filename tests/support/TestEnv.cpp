#include "TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>
#include <memory>

#ifndef FQ_TEST_FIXTURES
#define FQ_TEST_FIXTURES ""
#endif
#ifndef FQ_PROGRAM_DIR
#define FQ_PROGRAM_DIR ""
#endif

namespace testenv {

namespace {
std::unique_ptr<QTemporaryDir>& holder()
{
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

QString tempDir()
{
    auto& dir = holder();
    if (!dir) {
        // A memory file system where there is one: the tests write many small files.
        const QFileInfo shm(QStringLiteral("/dev/shm"));
        const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
        dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/fqtest-XXXXXX"));
    }
    return dir->path();
}

QString makeTempSubdir(const QString& name)
{
    QDir base(tempDir());
    base.mkpath(name);
    return base.filePath(name);
}

QString fixture(const QString& relativePath)
{
    return QDir(QStringLiteral(FQ_TEST_FIXTURES)).filePath(relativePath);
}

QString programDir()
{
    return QStringLiteral(FQ_PROGRAM_DIR);
}

ScopedTimeZone::ScopedTimeZone(const char* zone)
    : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (m_wasSet)
        qputenv("TZ", m_saved);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace testenv
