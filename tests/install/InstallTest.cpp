// The installation as `make install` makes it, staged in a temporary folder (DESTDIR) below the
// prefix /usr/local: the program folder with the program, its libraries and what ships beside it,
// the link to the program, the desktop entry, its icon and the type of the project files, and
// nothing outside the prefix. The installed programs and libraries find their libraries in their
// own folder, never in the build folder, and the installed program, started as the desktop entry
// says (a double click on a project in a file manager), opens that project. The desktop entry
// passes desktop-file-validate where that program is installed; the type of the project files is a
// well-formed shared-mime-info package that the desktop entry names.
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

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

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

// `cmake --install` of this build below the prefix in stage (DESTDIR). The list of the files it
// wrote, which CMake keeps in the build folder, is put back as it was.
Ran installInto(const QString& stage)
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
    environment.insert(QStringLiteral("DESTDIR"), stage);
    return runProgram(
        QStringLiteral(FQ_CMAKE_COMMAND),
        {QStringLiteral("--install"), QStringLiteral(FQ_BUILD_DIR), QStringLiteral("--prefix"), kPrefix},
        environment);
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

// The arguments of the desktop entry's Exec line for a double click on file (the field code %f).
QStringList execLineFor(const QString& desktopEntry, const QString& file)
{
    QStringList arguments;
    for (const QString& line : QString::fromUtf8(contentsOf(desktopEntry)).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Exec=")))
            arguments = line.mid(5).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    for (QString& argument : arguments) {
        if (argument == QLatin1String("%f"))
            argument = file;
    }
    return arguments;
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

    // A copy of the installed sample, marked as last upgraded by an earlier version: the open of a
    // project upgrades it, and so writes the program's version into it.
    const QString projects = testenv::makeTempSubdir(QStringLiteral("Eigene Projekte"));
    const QString project = projects + QStringLiteral("/Beispiel.fq7");
    ASSERT_TRUE(QFile::copy(programDir + QStringLiteral("/Beispiel/Beispiel.fq7"), project));
    ASSERT_TRUE(QFile::setPermissions(project, QFile::ReadOwner | QFile::WriteOwner));
    setProjectVariable(project, QStringLiteral("DatenbankVersion"), QStringLiteral("7.0.0"));
    const QString version =
        QStringLiteral("%1.%2.%3").arg(app::Major()).arg(app::Minor()).arg(app::Revision());
    ASSERT_NE(version, QStringLiteral("7.0.0"));

    // Started as a file manager starts it: the desktop entry's command, found on the PATH, with the
    // project's path, headless, in a home of its own; message boxes are written to a log.
    const QStringList command = execLineFor(share + QLatin1Char('/') + kDesktopEntry, project);
    ASSERT_EQ(command.size(), 2) << command.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(command.at(1), project);
    const QString program = QStandardPaths::findExecutable(command.at(0), {bin});
    ASSERT_EQ(program, bin + QStringLiteral("/fq"));
    const QString home = testenv::makeTempSubdir(QStringLiteral("home"));
    const QString boxes = home + QStringLiteral("/boxes.log");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("FQ_REGISTRY_DIR"), home + QStringLiteral("/machine"));
    environment.insert(QStringLiteral("FQ_MSGBOX_LOG"), boxes);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("PATH"),
                       bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.remove(QStringLiteral("LD_LIBRARY_PATH"));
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

TEST(Installation, TheDesktopEntryPassesDesktopFileValidate)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian package desktop-file-utils)";
    const Ran ran =
        runProgram(validator, {QStringLiteral(FQ_DESKTOP_DIR) + QStringLiteral("/de.zeph.FQ.desktop")});
    EXPECT_TRUE(ran.finished);
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.output, QString());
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
    const QString entry = QString::fromUtf8(contentsOf(dir + QStringLiteral("/de.zeph.FQ.desktop")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nMimeType=") + type + QStringLiteral(";\n")))
        << type.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=fq %f\n")));
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=de.zeph.FQ\n")));
    EXPECT_EQ(types.at(0).textOf(QStringLiteral("m:icon/@name")).toString(), QStringLiteral("de.zeph.FQ"));
    const xml::Document icon = xml::Document::load(dir + QStringLiteral("/de.zeph.FQ.svg"));
    EXPECT_TRUE(icon.ok()) << icon.error().reason.toStdString();
}
