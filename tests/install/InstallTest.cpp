// The installation as `make install` makes it, staged in a temporary folder (DESTDIR) below the
// prefix /usr/local: the program folder with the program, its libraries and what ships beside it,
// the link to the program, the desktop entry, its icon and the type of the project files, and
// nothing outside the prefix. The installed programs and libraries find their libraries in their
// own folder, never in the build folder, and the installed program, started as the desktop entry
// says (a double click on a project in a file manager), opens that project. Installed into a prefix
// that is not on the PATH, a file manager (gio open) opens a project with the installed program,
// which the desktop entry names by its whole path, and the program's windows carry the window class
// the entry names. The desktop entry passes desktop-file-validate where that program is installed;
// the type of the project files is a well-formed shared-mime-info package that the desktop entry
// names.
#include "TestEnv.h"

#include "core/app/AppInfo.h"

#include "jetsql/JetSql.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <ostream>

#include <csignal>
#include <utility>

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString kPrefix = QStringLiteral("/usr/local");
const QString kProgramDir = QStringLiteral(FQ_INSTALL_PROGRAM_DIR);
const QString kBinDir = QStringLiteral(FQ_INSTALL_BIN_DIR);
const QString kDataDir = QStringLiteral(FQ_INSTALL_DATA_DIR);
const QString kDesktopEntry = QStringLiteral("applications/de.zeph.FQ.desktop");
const QString kMimePackage = QStringLiteral("mime/packages/de.zeph.FQ.xml");
const QString kIcon = QStringLiteral("icons/hicolor/scalable/apps/de.zeph.FQ.svg");

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Ran {
    bool finished = false;
    int exitCode = -1;
    QString output;
};

Ran runProgram(const QString& program, const QStringList& arguments,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    Ran ran;
    ran.finished = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
    ran.exitCode = p.exitCode();
    ran.output = QString::fromLocal8Bit(p.readAll());
    return ran;
}

// `cmake --install` of this build below prefix, in stage (DESTDIR) when that is given. The list
// of the files it wrote, which CMake keeps in the build folder, is put back as it was.
Ran installInto(const QString& stage, const QString& prefix = kPrefix)
{
    const QString manifest = QStringLiteral(FQ_BUILD_DIR "/install_manifest.txt");
    const bool hadManifest = QFileInfo::exists(manifest);
    const QByteArray manifestBefore = contentsOf(manifest);
    const auto restore = qScopeGuard([&] {
        if (!hadManifest) {
            QFile::remove(manifest);
            return;
        }
        QFile f(manifest);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(manifestBefore);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    if (!stage.isEmpty())
        environment.insert(QStringLiteral("DESTDIR"), stage);
    return runProgram(
        QStringLiteral(FQ_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(FQ_BUILD_DIR), QStringLiteral("--prefix"), prefix},
        environment);
}

// A prefix of its own for an installation into the prefix itself: a folder with a blank in its
// name, as "Programme" folders have, which the desktop entry must quote.
QString freshPrefix()
{
    return testenv::makeTempSubdir(QStringLiteral("Programme FQ"));
}

// The value of a project variable, read as another program would while the program has the file
// open; a null string while the file cannot be read.
QString projectVariable(const QString& file, const QString& name)
{
    sqlite3* db = nullptr;
    QString value;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 1000);
        jetsql::registerFunctions(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Wert FROM Variablen WHERE Variable = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(st, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

void setProjectVariable(const QString& file, const QString& name, const QString& value)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    jetsql::registerFunctions(db);
    sqlite3_stmt* st = nullptr;
    const int prepared =
        sqlite3_prepare_v2(db, "UPDATE Variablen SET Wert = ?1 WHERE Variable = ?2", -1, &st, nullptr);
    const QByteArray v = value.toUtf8();
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int stepped = sqlite3_step(st);
    const int changed = sqlite3_changes(db);
    sqlite3_finalize(st);
    sqlite3_close(db);
    ASSERT_EQ(prepared, SQLITE_OK);
    ASSERT_EQ(stepped, SQLITE_DONE);
    ASSERT_EQ(changed, 1);
}

// Whether the process holds the file open.
bool holdsOpen(qint64 pid, const QString& file)
{
    const QString wanted = QFileInfo(file).canonicalFilePath();
    const QFileInfoList fds =
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryInfoList(QDir::AllEntries | QDir::System);
    for (const QFileInfo& fd : fds) {
        if (fd.symLinkTarget() == wanted)
            return true;
    }
    return false;
}

// The entries of RUNPATH and RPATH and the libraries an ELF file needs, as readelf lists them.
struct DynamicSection {
    QStringList searchPaths;
    QStringList needed;
};

QString bracketed(const QString& line)
{
    const qsizetype open = line.indexOf(QLatin1Char('['));
    const qsizetype close = line.lastIndexOf(QLatin1Char(']'));
    return open >= 0 && close > open ? line.mid(open + 1, close - open - 1) : QString();
}

DynamicSection dynamicSectionOf(const QString& file)
{
    DynamicSection section;
    const Ran ran = runProgram(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file});
    EXPECT_TRUE(ran.finished && ran.exitCode == 0) << file.toStdString() << ": " << ran.output.toStdString();
    for (const QString& line : ran.output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("(RUNPATH)")) || line.contains(QLatin1String("(RPATH)")))
            section.searchPaths += bracketed(line).split(QLatin1Char(':'));
        else if (line.contains(QLatin1String("(NEEDED)")))
            section.needed += bracketed(line);
    }
    return section;
}

bool isElf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.read(4) == QByteArray("\x7f"
                                                                  "ELF");
}

// The value of a key of the desktop entry; a null string when it has none.
QString entryValue(const QString& desktopEntry, const QString& key)
{
    QString value;
    for (const QString& line : QString::fromUtf8(contentsOf(desktopEntry)).split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char('=')))
            value = line.mid(key.size() + 1);
    }
    return value;
}

// The arguments of the desktop entry's Exec line for a double click on file (the field code %f):
// the text value unescaped, then split into arguments as the desktop entry's rules quote them.
QStringList execLineFor(const QString& desktopEntry, const QString& file)
{
    const QString exec = entryValue(desktopEntry, QStringLiteral("Exec"));
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        if (exec[i] == QLatin1Char('\\') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('\\'))
            ++i;
        value += exec[i];
    }
    QStringList arguments;
    QString argument;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < value.size())
                argument += value[++i];
            else
                argument += c;
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (c == QLatin1Char(' ')) {
            if (inArgument)
                arguments += argument;
            argument.clear();
            inArgument = false;
        } else {
            argument += c;
            inArgument = true;
        }
    }
    if (inArgument)
        arguments += argument;
    for (QString& a : arguments) {
        if (a == QLatin1String("%f"))
            a = file;
        a.replace(QLatin1String("%%"), QLatin1String("%"));
    }
    return arguments;
}

// The processes whose program is the file program (their ids).
QList<qint64> processesOf(const QString& program)
{
    const QString wanted = QFileInfo(program).canonicalFilePath();
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        const QString status = QString::fromLatin1(contentsOf(QStringLiteral("/proc/%1/stat").arg(pid)));
        if (status.contains(QLatin1String(") Z ")))
            continue; // ended, not yet reaped
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            found += pid;
    }
    return found;
}

// Ends a process this test made start (by its id): asked first, then killed.
void endProcess(qint64 pid)
{
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer waited;
    waited.start();
    const auto gone = [pid] {
        const QByteArray status = contentsOf(QStringLiteral("/proc/%1/stat").arg(pid));
        return status.isEmpty() || status.contains(") Z ");
    };
    while (!gone() && waited.elapsed() < 10000)
        QThread::msleep(50);
    if (!gone())
        ::kill(pid_t(pid), SIGKILL);
}

// The environment of a program a file manager starts, headless, in a home of its own: the desktop's
// files of the installation below share, nothing of the user's own (the home's folders are empty),
// the PATH of the system without the installation's folders; message boxes are written to a log.
QProcessEnvironment desktopSession(const QString& home, const QString& share)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    const QString systemData =
        environment.value(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), share + QLatin1Char(':') + systemData);
    environment.insert(QStringLiteral("FQ_REGISTRY_DIR"), home + QStringLiteral("/machine"));
    environment.insert(QStringLiteral("FQ_MSGBOX_LOG"), home + QStringLiteral("/boxes.log"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
    return environment;
}

// A copy of the installed sample in a folder of the user's, marked as last upgraded by an earlier
// version: the open of a project upgrades it, and so writes the program's version into it.
QString sampleToOpen(const QString& programDir)
{
    const QString projects = testenv::makeTempSubdir(QStringLiteral("Eigene Projekte"));
    const QString project = projects + QStringLiteral("/Beispiel.fq7");
    QFile::remove(project);
    EXPECT_TRUE(QFile::copy(programDir + QStringLiteral("/Beispiel/Beispiel.fq7"), project));
    EXPECT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
    setProjectVariable(project, QStringLiteral("DatenbankVersion"), QStringLiteral("7.0.0"));
    return project;
}

QString programVersion()
{
    return QStringLiteral("%1.%2.%3").arg(app::Major()).arg(app::Minor()).arg(app::Revision());
}

} // namespace

TEST(Installation, StagedBelowThePrefixTheProgramRunsFromThereAndOpensTheProjectItIsGiven)
{
    const QString stage = testenv::makeTempSubdir(QStringLiteral("stage"));
    const Ran installed = installInto(stage);
    ASSERT_TRUE(installed.finished && installed.exitCode == 0) << installed.output.toStdString();

    const QString prefix = stage + kPrefix;
    const QString programDir = prefix + QLatin1Char('/') + kProgramDir;
    const QString bin = prefix + QLatin1Char('/') + kBinDir;
    const QString share = prefix + QLatin1Char('/') + kDataDir;

    // The program folder, the link to the program and the desktop's files.
    for (const QString& file :
         {programDir + QStringLiteral("/fq"), programDir + QStringLiteral("/FqValidXml"),
          programDir + QStringLiteral("/fqsqlite.so"), programDir + QStringLiteral("/libfq_core.so"),
          programDir + QStringLiteral("/ZephFq2000.fq7"),
          programDir + QStringLiteral("/Beispiel/Beispiel.fq7"),
          programDir + QStringLiteral("/Schema/1302-export.xsd"),
          programDir + QStringLiteral("/help/fq/context.map"),
          programDir + QStringLiteral("/reports/crZustand.json"), share + QLatin1Char('/') + kDesktopEntry,
          share + QLatin1Char('/') + kMimePackage, share + QLatin1Char('/') + kIcon}) {
        EXPECT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
    }
    const QFileInfo link(bin + QStringLiteral("/fq"));
    EXPECT_TRUE(link.isSymLink());
    const std::filesystem::path linked =
        std::filesystem::read_symlink(QFile::encodeName(link.filePath()).toStdString());
    EXPECT_TRUE(linked.is_relative()) << linked;
    EXPECT_EQ(link.canonicalFilePath(), QFileInfo(programDir + QStringLiteral("/fq")).canonicalFilePath());
    // Nothing outside the prefix.
    QStringList outside;
    QDirIterator all(stage, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                     QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        if (!path.startsWith(prefix + QLatin1Char('/')) &&
            !(prefix + QLatin1Char('/')).startsWith(path + QLatin1Char('/')))
            outside += path.mid(stage.size());
    }
    EXPECT_EQ(outside, QStringList());

    // The programs and libraries look for libraries in their own folder only, and find there every
    // one of the program's own they need.
    int elfFiles = 0;
    QDirIterator files(programDir, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        if (!isElf(file))
            continue;
        ++elfFiles;
        SCOPED_TRACE(file.mid(programDir.size() + 1).toStdString());
        const DynamicSection section = dynamicSectionOf(file);
        EXPECT_EQ(section.searchPaths, QStringList{QStringLiteral("$ORIGIN")});
        for (const QString& needed : section.needed) {
            if (needed.startsWith(QLatin1String("libfq_"))) {
                EXPECT_TRUE(QFileInfo::exists(programDir + QLatin1Char('/') + needed))
                    << needed.toStdString();
            }
        }
    }
    EXPECT_GT(elfFiles, 10);

    const QString project = sampleToOpen(programDir);
    const QString version = programVersion();
    ASSERT_NE(version, QStringLiteral("7.0.0"));

    // Started as a file manager starts it: the desktop entry's command with the project's path,
    // headless, in a home of its own, without the installation's folders on the PATH. The command
    // names the program by its whole path below the prefix, where the staged program will stand.
    const QStringList command = execLineFor(share + QLatin1Char('/') + kDesktopEntry, project);
    ASSERT_EQ(command.size(), 2) << command.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(command.at(0), kPrefix + QLatin1Char('/') + kBinDir + QStringLiteral("/fq"));
    EXPECT_EQ(command.at(1), project);
    const QString program = stage + command.at(0);
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString home = testenv::makeTempSubdir(QStringLiteral("home"));
    const QString boxes = home + QStringLiteral("/boxes.log");
    const QProcessEnvironment environment = desktopSession(home, share);
    QProcess fq;
    fq.setProcessEnvironment(environment);
    fq.setWorkingDirectory(home);
    fq.setProcessChannelMode(QProcess::MergedChannels);
    fq.start(program, command.mid(1));
    ASSERT_TRUE(fq.waitForStarted(10000)) << fq.errorString().toStdString();
    const auto end = qScopeGuard([&] {
        fq.terminate();
        if (!fq.waitForFinished(10000)) {
            fq.kill();
            fq.waitForFinished(10000);
        }
    });

    // The program opens the project once its splash window has closed (at most five seconds).
    QElapsedTimer waited;
    waited.start();
    while (projectVariable(project, QStringLiteral("DatenbankVersion")) != version) {
        ASSERT_FALSE(fq.waitForFinished(100))
            << "the program ended with " << fq.exitCode() << ": " << fq.readAll().toStdString();
        ASSERT_LT(waited.elapsed(), 60000)
            << "the project was not opened: " << contentsOf(boxes).toStdString()
            << fq.readAll().toStdString();
    }
    // ... and keeps it open, with no message: an open that fails after the upgrade closes the
    // project again with a message.
    QElapsedTimer kept;
    kept.start();
    while (kept.elapsed() < 1500) {
        ASSERT_FALSE(fq.waitForFinished(100)) << fq.readAll().toStdString();
        ASSERT_TRUE(holdsOpen(fq.processId(), project));
    }
    EXPECT_EQ(contentsOf(boxes), QByteArray());
    // The program found its own folder through the link: its first start copied the sample project
    // from there into the user's documents.
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Documents/%1 %2.%3/Beispiel/Beispiel.fq7")
                                             .arg(app::ProductName())
                                             .arg(app::Major())
                                             .arg(app::Minor())));
}

// The desktop entry as an installation writes it, into a prefix whose path the Exec line must quote.
TEST(Installation, TheDesktopEntryPassesDesktopFileValidate)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const QString prefix = freshPrefix();
    const Ran installed = installInto(QString(), prefix);
    ASSERT_TRUE(installed.finished && installed.exitCode == 0) << installed.output.toStdString();
    const QString entry = prefix + QLatin1Char('/') + kDataDir + QLatin1Char('/') + kDesktopEntry;
    EXPECT_EQ(entryValue(entry, QStringLiteral("Exec")),
              QLatin1Char('"') + prefix + QLatin1Char('/') + kBinDir + QStringLiteral("/fq\" %f"));
    const Ran ran = runProgram(validator, {entry});
    EXPECT_TRUE(ran.finished);
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, QString());
}

// A fresh installation into a prefix that is not on the PATH, its desktop caches brought up to date
// by the installation: the desktop (GIO, with the installation's share folder among its data
// folders) takes the program for the default application of the project files, and a file manager's
// open of a project (gio open) starts the installed program on it, which opens the project.
TEST(Installation, IntoAPrefixOffThePathAFileManagerOpensAProjectWithTheInstalledProgram)
{
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (gio.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "gio (libglib2.0-bin) and update-mime-database (shared-mime-info) are needed";
    const QString prefix = freshPrefix();
    const Ran installed = installInto(QString(), prefix);
    ASSERT_TRUE(installed.finished && installed.exitCode == 0) << installed.output.toStdString();
    const QString programDir = prefix + QLatin1Char('/') + kProgramDir;
    const QString share = prefix + QLatin1Char('/') + kDataDir;
    const QString home = testenv::makeTempSubdir(QStringLiteral("home"));
    const QProcessEnvironment session = desktopSession(home, share);
    ASSERT_FALSE(session.value(QStringLiteral("PATH")).contains(prefix));

    const Ran mime =
        runProgram(gio, {QStringLiteral("mime"), QStringLiteral("application/x-fq7-project")}, session);
    ASSERT_TRUE(mime.finished && mime.exitCode == 0) << mime.output.toStdString();
    EXPECT_TRUE(mime.output.startsWith(QStringLiteral("Default application for ")) &&
                mime.output.section(QLatin1Char('\n'), 0, 0).endsWith(QStringLiteral(": de.zeph.FQ.desktop")))
        << mime.output.toStdString();

    const QString project = sampleToOpen(programDir);
    const QString version = programVersion();
    // (gio's output goes to a file, which the program it starts inherits: a pipe that the test
    // closes once gio has ended would end the program at its first line of output)
    const QString gioLog = home + QStringLiteral("/gio.log");
    QProcess open;
    open.setProcessEnvironment(session);
    open.setStandardOutputFile(gioLog);
    open.setStandardErrorFile(gioLog, QIODevice::Append);
    open.start(gio, {QStringLiteral("open"), project});
    ASSERT_TRUE(open.waitForFinished(60000) && open.exitStatus() == QProcess::NormalExit);
    ASSERT_EQ(open.exitCode(), 0) << contentsOf(gioLog).toStdString();
    // gio hands the project to the program and ends; the program is found by its file.
    const QString program = programDir + QStringLiteral("/fq");
    QList<qint64> started;
    const auto end = qScopeGuard([&] {
        for (qint64 pid : std::as_const(started))
            endProcess(pid);
    });
    QElapsedTimer waited;
    waited.start();
    while (projectVariable(project, QStringLiteral("DatenbankVersion")) != version) {
        started = processesOf(program);
        ASSERT_LT(waited.elapsed(), 60000)
            << "the project was not opened, programs running: " << started.size() << "; "
            << contentsOf(home + QStringLiteral("/boxes.log")).toStdString();
        QThread::msleep(100);
    }
    started = processesOf(program);
    ASSERT_EQ(started.size(), 1);
    EXPECT_TRUE(holdsOpen(started.front(), project));
    EXPECT_EQ(contentsOf(home + QStringLiteral("/boxes.log")), QByteArray());
}

// The program's windows carry the window class that the desktop entry names (StartupWMClass), by
// which a desktop puts them under the entry: the installed program started as the entry starts it,
// on an X server of its own (xvfb-run), its class read off its main window (xwininfo).
TEST(Installation, TheProgramsWindowsCarryTheWindowClassOfTheDesktopEntry)
{
    for (const char* tool : {"xvfb-run", "xwininfo"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed (Debian packages xvfb and x11-utils)";
    }
    const QString stage = testenv::makeTempSubdir(QStringLiteral("stage"));
    const Ran installed = installInto(stage);
    ASSERT_TRUE(installed.finished && installed.exitCode == 0) << installed.output.toStdString();
    const QString share = stage + kPrefix + QLatin1Char('/') + kDataDir;
    const QString entry = share + QLatin1Char('/') + kDesktopEntry;
    const QString windowClass = entryValue(entry, QStringLiteral("StartupWMClass"));
    ASSERT_FALSE(windowClass.isEmpty());
    const QStringList command = execLineFor(entry, QString());
    ASSERT_FALSE(command.isEmpty());

    // The program's top-level windows with their names and classes, once the main window shows
    // ("FQ 7.3 ..."); the program is ended by its id.
    const QString script = QStringLiteral("\"$1\" & fq=$!\n"
                                          "for i in $(seq 1 600); do\n"
                                          "  if xwininfo -root -children | grep -q '\"FQ 7'; then break; fi\n"
                                          "  sleep 0.1\n"
                                          "done\n"
                                          "xwininfo -root -children\n"
                                          "kill $fq; wait $fq\n");
    const QString home = testenv::makeTempSubdir(QStringLiteral("home"));
    QProcessEnvironment environment = desktopSession(home, share);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    const Ran ran = runProgram(QStringLiteral("xvfb-run"),
                               {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                QStringLiteral("sh"), stage + command.at(0)},
                               environment);
    ASSERT_TRUE(ran.finished) << ran.output.toStdString();
    QString mainWindow;
    for (const QString& line : ran.output.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("\"FQ 7")))
            mainWindow = line;
    }
    ASSERT_FALSE(mainWindow.isEmpty()) << ran.output.toStdString();
    // (xwininfo writes the class as ("<instance>" "<class>"))
    EXPECT_TRUE(mainWindow.contains(QStringLiteral("\" \"%1\")").arg(windowClass)))
        << mainWindow.toStdString();
}

TEST(Installation, TheProjectFilesAreATypeOfTheirOwnThatTheDesktopEntryOpensAndShows)
{
    const QString dir = QStringLiteral(FQ_DESKTOP_DIR);
    xml::Document package = xml::Document::load(dir + QStringLiteral("/de.zeph.FQ.xml"));
    ASSERT_TRUE(package.ok()) << package.error().reason.toStdString();
    package.setNamespace(QStringLiteral("m"),
                         QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    const QList<xml::Node> types = package.select(QStringLiteral("/m:mime-info/m:mime-type"));
    ASSERT_EQ(types.size(), 1);
    const QString type = types.at(0).attribute(QStringLiteral("type")).value_or(QString());
    EXPECT_EQ(types.at(0).select(QStringLiteral("m:glob/@pattern")).size(), 1);
    EXPECT_EQ(types.at(0).textOf(QStringLiteral("m:glob/@pattern")).toString(), QStringLiteral("*.fq7"));
    EXPECT_EQ(types.at(0).textOf(QStringLiteral("m:sub-class-of/@type")).toString(),
              QStringLiteral("application/vnd.sqlite3"));
    EXPECT_FALSE(types.at(0).textOf(QStringLiteral("m:comment")).toString().isEmpty());

    // The desktop entry opens that type, and the entry and the type show the installed icon.
    const QString entry = QString::fromUtf8(contentsOf(dir + QStringLiteral("/de.zeph.FQ.desktop.in")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=") + type + QStringLiteral(";\n")))
        << type.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=de.zeph.FQ\n")));
    EXPECT_EQ(types.at(0).textOf(QStringLiteral("m:icon/@name")).toString(), QStringLiteral("de.zeph.FQ"));
    const xml::Document icon = xml::Document::load(dir + QStringLiteral("/de.zeph.FQ.svg"));
    EXPECT_TRUE(icon.ok()) << icon.error().reason.toStdString();
}
