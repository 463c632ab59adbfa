/*
 * Gives a test process a private home and holds the helpers the tests share. The temporary folder
 * is made at the first call of tempDir() and kept in one static holder; the settings folders, the
 * subfolders and the view of the program folder lie below it. isolateProcess() has to run before
 * the application object is made, because it sets the variables that Qt and the settings code
 * read. The remaining helpers run a test again without root's rights, compare with recordings,
 * take pictures and find reference material.
 */
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program; rerunUnprivileged() copies the child's environment
// from it.
extern char** environ;

#ifndef FQ_TEST_FIXTURES
// Has to be a string literal, not a pointer: sharedReferenceFolders() joins it to another literal
// at compile time.
#define FQ_TEST_FIXTURES ""
#endif
#ifndef FQ_PROGRAM_DIR
#define FQ_PROGRAM_DIR ""
#endif
#ifndef FQ_TEST_SAMPLE
#define FQ_TEST_SAMPLE ""
#endif

namespace testenv {

namespace {
// The static sits in a function so that it exists at the first use, even during the start of the
// program. Its destruction at exit removes the folder with its contents.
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

void isolateProcess()
{
    const QByteArray home = tempDir().toLocal8Bit();
    // The last argument 1 replaces what the user's shell exported; FQ_REGISTRY_NO_FSYNC below has
    // 0 there, so a value set outside stays.
    setenv("HOME", home.constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").constData(), 1);
    setenv("FQ_REGISTRY_DIR", (home + "/machine").constData(), 1);
    // Settings files need no flush to the disk in a test run (the rename still keeps them whole).
    setenv("FQ_REGISTRY_NO_FSYNC", "1", 0);
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

QString makeTempSubdir(const QString& name)
{
    // mkpath accepts a folder that exists, so a name asked for twice gives the same folder with
    // the files already in it.
    QDir base(tempDir());
    base.mkpath(name);
    return base.filePath(name);
}

QString fixture(const QString& relativePath)
{
    return QDir(QStringLiteral(FQ_TEST_FIXTURES)).filePath(relativePath);
}

namespace {
// The build's program folder, or the one FQ_TEST_PROGRAM_DIR names.
QString buildProgramDir()
{
    const QString named = qEnvironmentVariable("FQ_TEST_PROGRAM_DIR");
    return named.isEmpty() ? QStringLiteral(FQ_PROGRAM_DIR) : named;
}
} // namespace

QString programDir()
{
    // Built once in a process: later calls return the same view, including what earlier tests
    // changed in it.
    static const QString dir = [] {
        const QString view = makeTempSubdir(QStringLiteral("program"));
        const QDir program(buildProgramDir());
        const QFileInfoList entries =
            program.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        for (const QFileInfo& entry : entries) {
            // Beispiel must not be linked: the copy below would then be written through the link
            // into the build's own folder.
            if (entry.fileName() != QLatin1String("Beispiel"))
                QFile::link(entry.absoluteFilePath(), QDir(view).filePath(entry.fileName()));
        }
        const QString sample = QStringLiteral(FQ_TEST_SAMPLE);
        if (QFileInfo::exists(sample)) {
            QDir(view).mkpath(QStringLiteral("Beispiel"));
            const QString copy = QDir(view).filePath(QStringLiteral("Beispiel/Beispiel.fq7"));
            QFile::copy(sample, copy);
            // QFile::copy takes over the permissions of its source, so the copy of a
            // write-protected sample has to be made writable.
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        }
        return view;
    }();
    return dir;
}

QString screenshotsDir()
{
    return QDir(QStringLiteral(FQ_PROGRAM_DIR)).filePath(QStringLiteral("../tests/screenshots"));
}

// Whether TZ was set is kept apart from its value, because qgetenv gives an empty array for an
// unset variable and for an empty one. Both are read before the body changes TZ.
ScopedTimeZone::ScopedTimeZone(const char* zone)
    : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_saved(qgetenv("TZ"))
{
    qputenv("TZ", zone);
    // The C library works with the zone it last read, so a change of TZ takes effect for local
    // times through tzset().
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

bool rerunUnprivileged()
{
    if (::geteuid() != 0)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string program = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
    // Restricts the child to the running test. The child is no longer root, so its own call of
    // this function returns false and the body of the test runs.
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // The child makes its own private home; it cannot reach the session bus or the runtime folder of root.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 &&
            entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 && entry.rfind("FQ_REGISTRY_DIR=", 0) != 0)
            environment.push_back(entry);
    }
    // Pointers are taken once the list of strings is complete: a growing vector moves its strings
    // and would leave earlier pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(filter.c_str()), nullptr};
    // GoogleTest's own run ends with 0 or 1, so these two codes cannot be mistaken for a test
    // result.
    constexpr int kCannotDrop = 77;
    constexpr int kCannotStart = 78;
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        // The groups go first, while the process is still root; after setuid it has no right to
        // change them. _exit skips the exit handlers and destructors copied from the parent, which
        // would remove the parent's temporary folder.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(kCannotDrop);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(kCannotStart);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "the test cannot be run again as the user nobody";
        return true;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotDrop) {
        // GTEST_SKIP returns without a value, so it needs a void function around it; this function
        // returns bool.
        [] {
            GTEST_SKIP() << "the test needs a user without root's rights, and the rights cannot be dropped";
        }();
        return true;
    }
    // A child ended by a signal or one that could not start the program (78) fails here too.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the test run as the user nobody failed (its output is above)";
    return true;
}

std::string caseName(const std::string& text)
{
    // "-1" gives "Minus" for the sign and then "1". Texts that differ in other punctuation alone
    // give the same name, which GoogleTest refuses within one suite.
    std::string name;
    bool wordStart = true;
    for (const char ch : text) {
        // std::isalnum is undefined for negative values, which a plain char may hold for bytes
        // above 127.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalnum(c)) {
            name += wordStart ? char(std::toupper(c)) : char(c);
            wordStart = false;
        } else {
            if (ch == '-')
                name += "Minus";
            wordStart = true;
        }
    }
    return name;
}

void shoot(QWidget& window, const QString& fileName)
{
    window.show();
    window.raise();
    window.activateWindow();
    // Runs the event loop meanwhile, so that the window is laid out and painted before it is
    // grabbed.
    QTest::qWait(300);
    QCoreApplication::processEvents();
    const QString path = QDir(qEnvironmentVariable("FQ_SHOTS_DIR")).filePath(fileName);
    EXPECT_TRUE(window.grab().save(path)) << path.toStdString();
}

void compareWithRecording(const QString& path, const QStringList& lines)
{
    QFile file(path);
    if (qEnvironmentVariableIsSet("FQ_RECORD_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // Skipping empty parts drops the one after the final line end, but blank lines as well, so the
    // compared lines must not contain empty ones.
    const QStringList expected =
        QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < std::min(lines.size(), expected.size()); ++i)
        ASSERT_EQ(lines[i].toStdString(), expected[i].toStdString()) << "line " << i + 1;
    // Checked after the common lines, so a changed line is named before a mere difference in
    // length.
    EXPECT_EQ(lines.size(), expected.size());
}

namespace {

// Where the shared reference material <name> is looked for, in this order.
QStringList sharedReferenceFolders(const QString& name)
{
    QStringList folders;
    if (!qEnvironmentVariable("FQ_SHARED_REFERENCE").isEmpty())
        folders << QDir(qEnvironmentVariable("FQ_SHARED_REFERENCE")).filePath(name);
    // tests/fixtures of the source tree, two levels below the tree, which has shared/ beside it
    folders << QDir::cleanPath(
        QDir(QStringLiteral(FQ_TEST_FIXTURES "/../../../shared/reference")).filePath(name));
    return folders;
}

} // namespace

QString sharedReference(const QString& name)
{
    for (const QString& folder : sharedReferenceFolders(name))
        if (QFileInfo(folder).isDir())
            return QDir::cleanPath(folder);
    return QString();
}

QString sharedReferenceMissing(const QString& name)
{
    // Both values go into one arg call, so a "%2" inside the name is not replaced in its turn.
    return QStringLiteral("the shared reference material %1 is not at hand (looked in %2); "
                          "FQ_SHARED_REFERENCE names the folder that holds it")
        .arg(name, sharedReferenceFolders(name).join(QStringLiteral(", ")));
}

QString publishedIsybauSchema()
{
    const QString folder = sharedReference(QStringLiteral("isybau-xml-2013-02"));
    const QString schema = QDir(folder).filePath(QStringLiteral("1302-metadaten.xsd"));
    // The folder is checked as well, because QDir takes an empty path for the working directory,
    // where a file of that name could lie.
    return !folder.isEmpty() && QFileInfo::exists(schema) ? schema : QString();
}

QString xmllintFindings(const QString& schema, const QString& file)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("xmllint"),
            {QStringLiteral("--noout"), QStringLiteral("--nonet"), QStringLiteral("--schema"), schema, file});
    // A missing xmllint ends here too, since waitForFinished returns false for a process that did
    // not start.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not end");
    const QString out = QString::fromUtf8(p.readAll());
    // The exit code decides, not the output: xmllint also writes a line when the file is valid.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? QString() : out;
}

} // namespace testenv
