// The file an export replaces is what a plain write of it would leave: the export writes as a user
// other than the file's owner (a child process that has dropped to the user 5000, of the group 5000
// and the further group 6000), and afterwards the target holds the export with its owner, group and
// permissions, links lead to it as before, and nothing is left beside it or in the temporary
// folder: a writable file in a folder the user may not write, another user's file, one of a group
// the user is not in, another user's file in a sticky folder, a chain of links, a file with a second
// name; the user's own file in the user's folder is replaced as ever. A write into the target that
// fails midway says that the file is only partly overwritten.
#include "TestEnv.h"

#include "writers/ExportTarget.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kExporter = 5000;
constexpr gid_t kExporterGroup = 5000;
constexpr gid_t kSharedGroup = 6000; // a further group of the exporter
constexpr uid_t kOtherUser = 5001;
constexpr gid_t kForeignGroup = 7000; // a group the exporter is not in

const QByteArray kOld = "der alte Inhalt der Datei\r\n";

// How an export names its target: the file itself, the first of a chain of links to it ("l1 -> l2
// -> ziel"), or the file that has a second name beside it ("zweiter Name").
enum class TargetNamed { Itself, ChainOfLinks, SecondName };

// The export's bytes: more than one piece of the copy into the target.
QByteArray newContent()
{
    QByteArray bytes;
    for (int i = 0; bytes.size() < 200 * 1024; ++i)
        bytes += "HI 3Zeile " + QByteArray::number(i) + "\r\n";
    return bytes;
}

// Runs part in a child process as the exporter and returns what it said: empty when it succeeded,
// else what failed; std::nullopt when the child cannot drop to the exporter.
std::optional<std::string> asExporter(const std::function<std::string()>& part)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::string("no pipe");
    constexpr int kCannotDrop = 77;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const gid_t groups[] = {kExporterGroup, kSharedGroup};
        if (::setgroups(2, groups) != 0 || ::setresgid(kExporterGroup, kExporterGroup, kExporterGroup) != 0 ||
            ::setresuid(kExporter, kExporter, kExporter) != 0)
            ::_exit(kCannotDrop);
        const std::string said = part();
        (void)!::write(channel[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return said + " (the child ended abnormally)";
    return said;
}

// The export's part of the file: the target made, the bytes written into its file, the file
// committed; what failed, empty when nothing did.
std::string exportInto(const QString& path, const QByteArray& bytes)
{
    ExportTarget target(path);
    if (!target.Create())
        return "Create: " + target.FailureReason().toStdString();
    QFile file(target.WritePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return "the file of the export cannot be written";
    file.close();
    if (!target.Commit())
        return "Commit: " + CannotWriteText(path, target.CommitError(), target.TargetDamaged()).toStdString();
    return std::string();
}

void makeFolder(const QString& path, mode_t mode, uid_t uid, gid_t gid)
{
    ASSERT_TRUE(QDir().mkpath(path));
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void makeFile(const QString& path, mode_t mode, uid_t uid, gid_t gid)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(kOld), kOld.size());
    f.close();
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// A folder of cases that every user may reach, and a temporary folder of the exporter's.
class SharedFolder {
public:
    SharedFolder() : m_dir(QDir::tempPath() + QStringLiteral("/fqziel-XXXXXX"))
    {
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0755);
        staging = m_dir.path() + QStringLiteral("/temp");
        QDir().mkpath(staging);
        ::chown(QFile::encodeName(staging).constData(), kExporter, kExporterGroup);
        ::chmod(QFile::encodeName(staging).constData(), 0700);
        m_before = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(staging));
    }
    ~SharedFolder() { qputenv("TMPDIR", m_before); }
    SharedFolder(const SharedFolder&) = delete;
    SharedFolder& operator=(const SharedFolder&) = delete;
    QString path() const { return m_dir.path(); }
    QString staging;

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

} // namespace

TEST(ExportTarget, AReplacedFileIsWhatAPlainWriteOfItWouldLeave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the cases need root to give their files to other users and to drop to the "
                        "exporter; this process runs as another user";
    const SharedFolder shared;
    const QByteArray bytes = newContent();
    const struct {
        const char* what;
        // the folder of the case: its permissions, owner and group
        mode_t folderMode;
        uid_t folderUid;
        gid_t folderGid;
        // the target: its permissions, owner and group
        mode_t mode;
        uid_t uid;
        gid_t gid;
        TargetNamed named = TargetNamed::Itself;
    } cases[] = {
        {"the user's own file in the user's folder", 0755, kExporter, kExporterGroup, 0640, kExporter,
         kExporterGroup},
        {"a file the user may write in a folder the user may not write", 0755, 0, 0, 0644, kExporter,
         kExporterGroup},
        {"a file of another user and group", 0755, kExporter, kExporterGroup, 0664, kOtherUser, kSharedGroup},
        {"the user's file of a group the user is not in", 0755, kExporter, kExporterGroup, 0666, kExporter,
         kForeignGroup},
        {"another user's file in a sticky folder", 01777, 0, 0, 0664, kOtherUser, kSharedGroup},
        {"a chain of links", 0755, kExporter, kExporterGroup, 0644, kExporter, kExporterGroup,
         TargetNamed::ChainOfLinks},
        {"a file with a second name", 0755, kExporter, kExporterGroup, 0644, kExporter, kExporterGroup,
         TargetNamed::SecondName},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = shared.path() + QStringLiteral("/fall") + QString::number(++n);
        const QString target = folder + QStringLiteral("/ziel");
        makeFolder(folder, 0755, 0, 0);
        makeFile(target, c.mode, c.uid, c.gid);
        QString named = target;
        if (c.named == TargetNamed::ChainOfLinks) {
            ASSERT_TRUE(QFile::link(QStringLiteral("ziel"), folder + QStringLiteral("/l2")));
            ASSERT_TRUE(QFile::link(QStringLiteral("l2"), folder + QStringLiteral("/l1")));
            named = folder + QStringLiteral("/l1");
        } else if (c.named == TargetNamed::SecondName) {
            ASSERT_EQ(::link(QFile::encodeName(target).constData(),
                             QFile::encodeName(folder + QStringLiteral("/zweiter Name")).constData()),
                      0);
        }
        makeFolder(folder, c.folderMode, c.folderUid, c.folderGid);
        const QStringList before = entriesOf(folder);
        const struct stat was = statOf(target);

        const std::optional<std::string> said = asExporter([&] { return exportInto(named, bytes); });
        if (!said)
            GTEST_SKIP() << "the child cannot drop to the user " << kExporter;
        EXPECT_EQ(*said, std::string());

        EXPECT_TRUE(bytesOf(target) == bytes)
            << "the target holds " << bytesOf(target).left(40).toStdString();
        const struct stat is = statOf(target);
        EXPECT_EQ(is.st_uid, was.st_uid);
        EXPECT_EQ(is.st_gid, was.st_gid);
        EXPECT_EQ(is.st_mode & 07777, was.st_mode & 07777);
        EXPECT_EQ(entriesOf(folder), before);
        EXPECT_EQ(entriesOf(shared.staging), QStringList());
        if (c.named == TargetNamed::ChainOfLinks) {
            EXPECT_EQ(QFile::symLinkTarget(folder + QStringLiteral("/l1")), folder + QStringLiteral("/l2"));
            EXPECT_EQ(QFile::symLinkTarget(folder + QStringLiteral("/l2")), target);
        } else if (c.named == TargetNamed::SecondName) {
            EXPECT_EQ(statOf(folder + QStringLiteral("/zweiter Name")).st_ino, is.st_ino);
            EXPECT_EQ(is.st_nlink, nlink_t(2));
        }
    }
}

// Written into the target (its folder may not be written), the export meets a limit of the file's
// size halfway: the commit fails with the reason and says that the file is only partly overwritten;
// the target then holds the start of the export, without old bytes after it. A write refused before
// the target is touched says nothing of the kind and leaves it as it was.
TEST(ExportTarget, AWriteIntoTheTargetThatFailsMidwaySaysTheFileIsPartlyOverwritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the case needs root to make a folder the exporter may not write and to drop to "
                        "the exporter; this process runs as another user";
    const SharedFolder shared;
    const QString folder = shared.path() + QStringLiteral("/geschuetzt");
    const QString target = folder + QStringLiteral("/ziel");
    makeFolder(folder, 0755, 0, 0);
    makeFile(target, 0644, kExporter, kExporterGroup);
    const QByteArray bytes = newContent();
    constexpr rlim_t kLimit = 100 * 1024;
    const std::optional<std::string> said = asExporter([&]() -> std::string {
        ExportTarget into(target);
        if (!into.Create())
            return "Create: " + into.FailureReason().toStdString();
        if (!into.WritesIntoTarget())
            return "the export would not write into the target";
        QFile file(into.WritePath());
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
            return "the file of the export cannot be written";
        file.close();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{kLimit, kLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return "no limit";
        if (into.Commit())
            return "the commit went through";
        if (into.CommitError() != EFBIG)
            return "the commit failed with " + std::to_string(into.CommitError());
        return (into.TargetDamaged() ? "damaged: " : "untouched: ") +
               CannotWriteText(QStringLiteral("ziel"), into.CommitError(), into.TargetDamaged())
                   .toStdString();
    });
    if (!said)
        GTEST_SKIP() << "the child cannot drop to the user " << kExporter;
    // (a file system that takes the room ahead checks the limit there, before the target is touched)
    if (said->rfind("untouched: ", 0) == 0) {
        EXPECT_EQ(*said, "untouched: Kann Datei 'ziel' nicht schreiben: Die Datei wird zu groß.");
        EXPECT_EQ(bytesOf(target), kOld);
    } else {
        EXPECT_EQ(*said,
                  "damaged: Kann Datei 'ziel' nicht schreiben: Die Datei wird zu groß. Die Datei ist nur "
                  "zum Teil überschrieben.");
        EXPECT_TRUE(bytesOf(target) == bytes.left(qsizetype(kLimit))) << bytesOf(target).size() << " bytes";
    }
    EXPECT_EQ(entriesOf(folder), QStringList{QStringLiteral("ziel")});
    EXPECT_EQ(entriesOf(shared.staging), QStringList());
}
