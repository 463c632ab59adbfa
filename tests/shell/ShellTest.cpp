// Shell operations: programs with an argument vector, exit codes and time limits; opening
// documents through the hook; folder copies; special folders; system information.
#include "shell/Shell.h"

#include "TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <unistd.h> // symlink

using namespace shell;

namespace {

// The build must define SHELL_CHILD as a string literal, since QStringLiteral takes nothing else.
// It is the path of the helper program, whose first argument picks the mode: args, exit, sleep or
// cwd.
const QString child = QStringLiteral(SHELL_CHILD);

// Sets the working folder alone, so the time limit and the rest keep the defaults of RunOptions.
RunOptions inFolder(const QString& dir)
{
    RunOptions options;
    options.workingDirectory = dir;
    return options;
}

// Creates the parent folders first, so a test can name a file deep in a tree that does not exist
// yet. An existing file is truncated. A failed ASSERT leaves this helper but not the calling test,
// which then runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The marker "<missing>" keeps a file that cannot be opened apart from an empty one, so a
// comparison with the expected content fails visibly.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

// The child prints each argument in brackets on its own line, so an argument split at a blank
// would show as two lines and the empty one must still appear as "[]".
TEST(Run, ArgumentsReachTheProgramExactlyAsGiven)
{
    const QString dir = testenv::makeTempSubdir(QStringLiteral("argv"));
    // Three of the arguments would create this file if a shell read them: after a semicolon, in $(
    // ) and in backquotes. The file must still be absent after the run.
    const QString marker = dir + QStringLiteral("/injected");
    const QStringList args = {QStringLiteral("/xml:C:\\Daten\\Netz mit Blanks.xml"),
                              QStringLiteral("\"quoted\" and 'single'"),
                              QStringLiteral("a;b"),
                              QStringLiteral("; touch ") + marker,
                              QStringLiteral("$(touch ") + marker + QStringLiteral(")"),
                              QStringLiteral("`touch ") + marker + QStringLiteral("`"),
                              QStringLiteral("*"),
                              QString(),
                              QStringLiteral("ä|ö&ü>x")};
    // The mode word comes first; the child prints from the argument after it, so "args" itself is
    // not in the expected output.
    QStringList childArgs = args;
    childArgs.prepend(QStringLiteral("args"));
    const RunResult r = RunAndWait(child, childArgs, inFolder(dir));
    ASSERT_TRUE(r.started) << r.errorText.toStdString();
    EXPECT_EQ(r.exitCode, 0);
    QString expected;
    for (const QString& a : args)
        expected += QLatin1Char('[') + a + QStringLiteral("]\n");
    EXPECT_EQ(QString::fromUtf8(r.standardOutput), expected);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "an argument was run as a command";
}

// The printf program applies its format again while arguments are left, so "<%s>" with three
// arguments gives three groups. Had "a b" been split, the output would begin with "<a><b>". The
// program is given by bare name, so it has to be found through the search path.
TEST(Run, PrintfSeesEachArgumentWhole)
{
    const RunResult r =
        RunAndWait(QStringLiteral("printf"), {QStringLiteral("<%s>"), QStringLiteral("a b"),
                                              QStringLiteral("c;d"), QStringLiteral("\"e\"")});
    ASSERT_TRUE(r.succeeded()) << r.errorText.toStdString();
    EXPECT_EQ(r.standardOutput, "<a b><c;d><\"e\">");
}

TEST(Run, ExitCodesAreReturned)
{
    // A Unix exit status keeps eight bits, so 255 is the highest code that can come back. A code
    // other than 0 still counts as started, not timed out and not crashed; it just makes
    // succeeded() false.
    for (const int code : {0, 1, 3, 42, 255}) {
        const RunResult r = RunAndWait(child, {QStringLiteral("exit"), QString::number(code)});
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_FALSE(r.crashed);
        EXPECT_EQ(r.exitCode, code);
        EXPECT_EQ(r.succeeded(), code == 0);
    }
}

TEST(Run, TimeLimitKillsAndIsReported)
{
    QElapsedTimer clock;
    clock.start();
    RunOptions limited;
    // The child would sleep 20 s. Returning in under 10 s therefore shows that the 200 ms limit
    // ended the wait and not the child itself; the wide margin leaves room for a slow machine.
    limited.timeoutMs = 200;
    const RunResult r = RunAndWait(child, {QStringLiteral("sleep"), QStringLiteral("20000")}, limited);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timedOut);
    // A run ended by the limit has no exit code of its own and reports -1.
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.succeeded());

    // The counterpart: a 10 ms sleep under a 20 s limit must end as a plain success, so setting a
    // limit alone does not mark the run as timed out.
    limited.timeoutMs = 20000;
    const RunResult quick = RunAndWait(child, {QStringLiteral("sleep"), QStringLiteral("10")}, limited);
    EXPECT_TRUE(quick.succeeded());
}

TEST(Run, WorkingFolderAndMissingProgram)
{
    // getcwd gives the path with symbolic links resolved, so the expected folder is made canonical
    // too; otherwise a temporary folder reached through a link would not compare equal.
    const QString dir = QFileInfo(testenv::makeTempSubdir(QStringLiteral("cwd"))).canonicalFilePath();
    const RunResult r = RunAndWait(child, {QStringLiteral("cwd")}, inFolder(dir));
    EXPECT_EQ(QString::fromLocal8Bit(r.standardOutput).trimmed(), dir);

    const RunResult missing = RunAndWait(QStringLiteral("/no/such/program"), {});
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.errorText.isEmpty());
    // A detached start has no RunResult, so its bool is all there is to check: false for a program
    // that does not exist, true once the child was started.
    EXPECT_FALSE(StartDetached(QStringLiteral("/no/such/program"), {}));
    EXPECT_TRUE(StartDetached(child, {QStringLiteral("exit"), QStringLiteral("0")}));
}

TEST(OpenDocument, GoesThroughTheHook)
{
    const QString file = testenv::makeTempSubdir(QStringLiteral("open")) + QStringLiteral("/Bericht 1.pdf");
    writeFile(file, "%PDF");
    // While it lives, the recorder takes the URLs that OpenDocument would hand to the desktop, so
    // no viewer, browser or mail program opens.
    OpenUrlRecorder opened;
    EXPECT_TRUE(OpenDocument(file));
    EXPECT_TRUE(OpenDocument(QStringLiteral("https://www.example.com/faq?x=1&y=2")));
    EXPECT_TRUE(OpenDocument(QStringLiteral("www.example.com")));
    EXPECT_TRUE(OpenDocument(QStringLiteral("mailto:info@example.com")));
    // A missing file and an empty name are turned down before the hook is reached, which is why
    // six calls leave four recorded URLs.
    EXPECT_FALSE(OpenDocument(file + QStringLiteral(".fehlt")));
    EXPECT_FALSE(OpenDocument(QString()));
    ASSERT_EQ(opened.urls().size(), 4);
    EXPECT_EQ(opened.urls().at(0), QUrl::fromLocalFile(file));
    EXPECT_EQ(opened.urls().at(1).toString(), "https://www.example.com/faq?x=1&y=2");
    EXPECT_EQ(opened.urls().at(2).toString(), "http://www.example.com");
    EXPECT_EQ(opened.urls().at(3).scheme(), "mailto");

    // This recorder answers false and takes over from the one above, which is still in scope. The
    // URL reaches it and is recorded, but OpenDocument passes the refusal on to its caller.
    OpenUrlRecorder refusing(false);
    EXPECT_FALSE(OpenDocument(file));
    EXPECT_EQ(refusing.urls().size(), 1);
}

TEST(CopyFolder, CopiesTheFolderIntoANewTarget)
{
    const QString base = testenv::makeTempSubdir(QStringLiteral("copy1"));
    const QString src = base + QStringLiteral("/Beispiel");
    writeFile(src + QStringLiteral("/Beispiel.fq7"), "db");
    writeFile(src + QStringLiteral("/Filme/Haltung 1/film.mpg"), QByteArray(70000, 'x'));
    writeFile(src + QStringLiteral("/.versteckt"), "h");
    QDir().mkpath(src + QStringLiteral("/leer"));
    // The link's content is the bare name "Beispiel.fq7", relative to the folder that holds it.
    // Copied as a link, it resolves to the file beside it in the new folder.
    ASSERT_EQ(symlink("Beispiel.fq7", QFile::encodeName(src + QStringLiteral("/verweis")).constData()), 0);

    // Neither "Dokumente" nor "FQ 7.3" exists yet, so CopyFolder has to create both. The copy goes
    // into a subfolder named after the source.
    const QString target = base + QStringLiteral("/Dokumente/FQ 7.3");
    const CopyResult r = CopyFolder(src, target);
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.failures.isEmpty());
    EXPECT_EQ(r.target, target + QStringLiteral("/Beispiel"));
    // Three files and the link make 4; folders, such as the empty one, are not counted.
    EXPECT_EQ(r.filesCopied, 4);
    EXPECT_EQ(readFile(r.target + QStringLiteral("/Beispiel.fq7")), "db");
    EXPECT_EQ(readFile(r.target + QStringLiteral("/Filme/Haltung 1/film.mpg")), QByteArray(70000, 'x'));
    EXPECT_EQ(readFile(r.target + QStringLiteral("/.versteckt")), "h");
    EXPECT_TRUE(QFileInfo(r.target + QStringLiteral("/leer")).isDir());
    const QFileInfo link(r.target + QStringLiteral("/verweis"));
    EXPECT_TRUE(link.isSymLink());
    EXPECT_EQ(readFile(link.filePath()), "db"); // the relative link points into the copy
}

TEST(CopyFolder, OverwritesAndReportsWhatFailed)
{
    const QString base = testenv::makeTempSubdir(QStringLiteral("copy2"));
    const QString src = base + QStringLiteral("/quelle");
    writeFile(src + QStringLiteral("/a.txt"), "neu");
    writeFile(src + QStringLiteral("/b.txt"), "b");
    writeFile(src + QStringLiteral("/c.txt"), "c");
    writeFile(base + QStringLiteral("/ziel/quelle/a.txt"), "alt");
    // The folder is not empty, so it cannot simply give way to the file b.txt, and this one copy
    // must fail.
    QDir().mkpath(base + QStringLiteral("/ziel/quelle/b.txt/drin")); // a folder where the file goes

    const CopyResult r = CopyFolder(src, base + QStringLiteral("/ziel"));
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.failures.size(), 1);
    // A failure names the source file by its canonical path, not the place it was to go to.
    EXPECT_EQ(r.failures.at(0).path, QFileInfo(src).canonicalFilePath() + QStringLiteral("/b.txt"));
    EXPECT_FALSE(r.failures.at(0).reason.isEmpty());
    EXPECT_EQ(r.filesCopied, 2); // the failure does not stop the rest
    EXPECT_EQ(readFile(base + QStringLiteral("/ziel/quelle/a.txt")), "neu");
    EXPECT_EQ(readFile(base + QStringLiteral("/ziel/quelle/c.txt")), "c");
}

TEST(CopyFolder, RefusesATargetInsideTheSourceAndAMissingSource)
{
    const QString base = testenv::makeTempSubdir(QStringLiteral("copy3"));
    writeFile(base + QStringLiteral("/src/a"), "a");
    // Copying src into its own subfolder would make the copy part of what is being copied, so it
    // is refused before a file is written.
    const CopyResult inside = CopyFolder(base + QStringLiteral("/src"), base + QStringLiteral("/src/sub"));
    EXPECT_FALSE(inside.ok);
    EXPECT_EQ(inside.filesCopied, 0);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/src/sub/src")));
    // With the parent as target the copy would be base/src, the source itself. The content is read
    // back because opening a file to overwrite it with itself could empty it.
    const CopyResult onto = CopyFolder(base + QStringLiteral("/src"), base);
    EXPECT_FALSE(onto.ok);
    EXPECT_EQ(readFile(base + QStringLiteral("/src/a")), "a");

    const CopyResult missing = CopyFolder(base + QStringLiteral("/fehlt"), base + QStringLiteral("/ziel"));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.failures.size(), 1);
    // The missing source is noticed before the target folder is created, so nothing is left
    // behind.
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/ziel")));
}

TEST(SpecialFolders, MapToTheDesktopsFolders)
{
    const QString home = QDir::homePath();
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_PERSONAL),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_TRUE(DocumentsFolder().startsWith(home)) << DocumentsFolder().toStdString();
    // The test environment has to set XDG_DATA_HOME, from which the expected path is taken.
    // cleanPath drops a trailing slash, as the folder functions return their paths without one.
    EXPECT_EQ(AppDataFolder(), QDir::cleanPath(qEnvironmentVariable("XDG_DATA_HOME")));
    EXPECT_EQ(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA), AppDataFolder());
    EXPECT_EQ(TempFolder(), QDir::cleanPath(QDir::tempPath()));
    EXPECT_EQ(ProgramFolder(), QCoreApplication::applicationDirPath());
    // The folder is that of the running program, so this holds as long as the test program is
    // built under the name test_shell.
    EXPECT_TRUE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/test_shell")));
    // An unknown folder number gives an empty path.
    EXPECT_EQ(GetSpecialFolderPath(0x7777), "");
    EXPECT_FALSE(DocumentsFolder().endsWith(QLatin1Char('/')));
}

TEST(SystemInformation, NamesTheSystemUserAndComputer)
{
    // The values differ from machine to machine, so the test asks just that none is empty.
    const SystemInfo info = GetSystemInfo();
    EXPECT_FALSE(info.osName.isEmpty());
    EXPECT_FALSE(info.kernel.isEmpty());
    EXPECT_FALSE(info.userName.isEmpty());
    EXPECT_FALSE(info.computerName.isEmpty());
}
