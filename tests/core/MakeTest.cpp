// The commands of the Makefile at the root that start programs: `make run` opens the user's own
// copy of the sample project, where the program's first start puts it, `make bench` runs the
// benchmark programs and nothing else, and `make install` hands its prefix and staging folder to
// CMake's installation. Each runs with its build step left out (make -o build) and a stand-in for
// what it starts.
#include "TestEnv.h"

#include "core/util/modUtil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

void writeFile(const QString& path, const QByteArray& text, bool program = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
    f.close();
    if (program)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
}

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

struct Made {
    int exitCode = -1;
    QString output;
};

Made make(const QStringList& arguments,
          const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess make;
    make.setProcessEnvironment(environment);
    make.setWorkingDirectory(QStringLiteral(FQ_SOURCE_DIR));
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("make"), QStringList{QStringLiteral("--no-print-directory"),
                                                   QStringLiteral("-o"), QStringLiteral("build")} +
                                           arguments);
    EXPECT_TRUE(make.waitForFinished(60000));
    return Made{make.exitStatus() == QProcess::NormalExit ? make.exitCode() : -1,
                QString::fromLocal8Bit(make.readAll())};
}

// A program that writes its arguments, one a line, into the file of the same name with ".args".
QString recorder(const QString& path)
{
    writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n", true);
    return path;
}

} // namespace

TEST(Make, RunOpensTheUsersCopyOfTheSampleProject)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString userDirs = config + QStringLiteral("/user-dirs.dirs");
    const QString program =
        recorder(testenv::makeTempSubdir(QStringLiteral("make-run")) + QStringLiteral("/fq"));
    // the documents folder of the user's desktop settings, and the one without them
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "user-dirs.dirs names the documents folder" : "no user-dirs.dirs");
        if (named)
            writeFile(userDirs, "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
        else
            QFile::remove(userDirs);
        QFile::remove(program + QStringLiteral(".args"));
        const Made made = make({QStringLiteral("run"), QStringLiteral("FQ_PROGRAM=") + program});
        EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
        const QString expected = modUtil::SampleProjectFolder() + QStringLiteral("/Beispiel/Beispiel.fq7");
        EXPECT_TRUE(expected.contains(named ? QStringLiteral("/Dokumente/") : QStringLiteral("/Documents/")))
            << expected.toStdString();
        EXPECT_EQ(readFile(program + QStringLiteral(".args")), expected + QLatin1Char('\n'));
    }
    QFile::remove(userDirs);
}

TEST(Make, BenchRunsTheBenchmarkProgramsOnly)
{
    const QString build = testenv::makeTempSubdir(QStringLiteral("make-bench"));
    // what CMake leaves in build/bench besides the programs: sub-folders and files of its own
    ASSERT_TRUE(QDir(build).mkpath(QStringLiteral("bench/ado/CMakeFiles")));
    writeFile(build + QStringLiteral("/bench/cmake_install.cmake"), "# not a program\n");
    const QString first = recorder(build + QStringLiteral("/bench/bench_a"));
    const QString second = recorder(build + QStringLiteral("/bench/bench_b"));

    const Made made = make({QStringLiteral("bench"), QStringLiteral("BUILD=") + build});
    EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
    EXPECT_TRUE(QFile::exists(first + QStringLiteral(".args")));
    EXPECT_TRUE(QFile::exists(second + QStringLiteral(".args")));
    EXPECT_FALSE(made.output.contains(QStringLiteral("Permission denied"))) << made.output.toStdString();
    EXPECT_FALSE(made.output.contains(QStringLiteral("bench/ado"))) << made.output.toStdString();

    // a benchmark program that fails fails the command, after the others ran
    writeFile(first, "#!/bin/sh\nexit 3\n", true);
    QFile::remove(second + QStringLiteral(".args"));
    EXPECT_NE(make({QStringLiteral("bench"), QStringLiteral("BUILD=") + build}).exitCode, 0);
    EXPECT_TRUE(QFile::exists(second + QStringLiteral(".args")));
}

TEST(Make, InstallHandsPrefixAndDestdirToTheInstallationOfTheBuild)
{
    // a cmake that writes its arguments and the staging folder it was given
    const QString bin = testenv::makeTempSubdir(QStringLiteral("make-install"));
    writeFile(bin + QStringLiteral("/cmake"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\n"
              "printf '%s\\n' \"${DESTDIR-(none)}\" > \"$0.destdir\"\n",
              true);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       bin + QLatin1Char(':') + environment.value(QStringLiteral("PATH")));
    environment.remove(QStringLiteral("PREFIX"));
    environment.remove(QStringLiteral("DESTDIR"));

    struct Case {
        const char* name;
        QStringList variables;
        QString prefix;
        QString destdir;
    };
    const Case cases[] = {
        {"the defaults", {}, QStringLiteral("/usr/local"), QString()},
        {"a prefix and a staging folder",
         {QStringLiteral("PREFIX=/opt/fq 7"), QStringLiteral("DESTDIR=/tmp/paket stufe")},
         QStringLiteral("/opt/fq 7"),
         QStringLiteral("/tmp/paket stufe")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(bin + QStringLiteral("/cmake.args"));
        const Made made = make(QStringList{QStringLiteral("install")} + c.variables, environment);
        EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
        EXPECT_EQ(readFile(bin + QStringLiteral("/cmake.args")),
                  QStringLiteral("--install\nbuild\n--prefix\n") + c.prefix + QLatin1Char('\n'));
        EXPECT_EQ(readFile(bin + QStringLiteral("/cmake.destdir")), c.destdir + QLatin1Char('\n'));
    }
}
