// The memory of the program while a large project is held open, imported into, checked and closed,
// as a user and as an automation client use it, at 200,000 and 1,000,000 section observations
// (FQ_BENCH_SIZES, in thousands, picks others). Goal: under 200 MB at 1,000,000 throughout, the
// rows of the large tables read only when a window or a caller asks for them.
//  - BM_HeldOpenAsClient: the program as an automation server, a process of its own ("fq
//    -Embedding" over the session bus, as a client starts it): OpenDatabase of the generated
//    project, held open (FQ_BENCH_HOLD seconds, 60 unless set), a condition-data file of as many
//    observations imported into it with the check after the import (Import.Isybau2006Zust), held
//    open again, CloseDatabase. The server's resident memory is read from /proc every 100 ms: its
//    peak (VmHWM) over the whole and its resident memory at the end of each step.
//  - BM_HeldOpenAsUser: the program started on the project in this process with its main window
//    (its start routine, the splash closed at once): the explorer tree filled, a survey's sections
//    and a run's observations shown in the table, held open, the same file imported by the import
//    command with its check, held open again, the program ended. The process's resident memory
//    above what it held before the start (the generated project and the file are made first).
// The bench needs a session bus for the client (make bench runs it under dbus-run-session).
// FQ_BENCH_DIR names a folder to keep the generated projects and files in between runs.

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/ProjectCatalogue.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/frmSplash.h"
#include "commands/Import.h"
#include "mainwindow/GridManager.h"
#include "mainwindow/frmMain.h"

#include "automation/Client.h"
#include "registry/RegistryStore.h"
#include "support/BenchProject.h"
#include "support/ExchangeFiles.h"
#include "support/PairedRounds.h"
#include "support/ProjectGenerator.h"
#include "support/ResidentMemory.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

namespace {

using benchproject::scratch;

int holdSeconds()
{
    bool ok = false;
    const int s = qEnvironmentVariableIntValue("FQ_BENCH_HOLD", &ok);
    return ok && s >= 0 ? s : 60;
}

QString keptOrScratch(const QString& name)
{
    return qEnvironmentVariableIsSet("FQ_BENCH_DIR") ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(name)
                                                     : scratch().filePath(name);
}

// The generated project of about that many section observations (the shape of the open bench: 10
// observations a run, 2 runs a section, 15 manholes per thousand observations).
QString generatedProject(int observations)
{
    const QString path = keptOrScratch(QStringLiteral("heldopen_%1.fq7").arg(observations));
    if (!QFile::exists(path)) {
        projectgen::Size size;
        size.sections = std::max(1, observations / 20);
        size.manholes = std::max(1, int(int64_t(observations) * 3 / 200));
        size.properties = std::max(1, observations / 50000);
        size.surveys = std::max(1, observations / 10000);
        projectgen::generate(path, size);
    }
    return path;
}

// The condition-data file of that many observations, 20 to a section.
QString conditionFile(int observations)
{
    const QString path = keptOrScratch(QStringLiteral("heldopen_%1.xml").arg(observations));
    if (!QFile::exists(path))
        benchfiles::writeConditionFile(path, {.sections = std::max(1, observations / 20), .perSection = 20});
    return path;
}

// A fresh copy of a file in the scratch folder.
QString copyOf(const QString& file, const QString& name)
{
    const QString path = scratch().filePath(name);
    QFile::remove(path);
    if (!QFile::copy(file, path)) {
        std::fprintf(stderr, "%s cannot be copied\n", qPrintable(file));
        std::exit(1);
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

long statusKbOf(qint64 pid, const char* field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::stol(line.substr(n + 1));
    return 0;
}

// The figures of one scenario, in MB.
struct Held {
    double peak = 0;         // the highest resident memory over the whole scenario
    double afterOpen = 0;    // resident at the end of the first hold
    double afterImport = 0;  // resident at the end of the second hold (after the import and its check)
    double heapAfterOpen = 0, heapAfterImport = 0; // in use on the heap then (in this process only)
    double importSeconds = 0;
    int importResult = 0;
};

double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Waits for seconds, pumping the events, and calls sample every 100 ms.
void hold(int seconds, const std::function<void()>& sample)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < qint64(seconds) * 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 100);
        sample();
    }
    sample();
}

void report(const char* who, int observations, const Held& h, int seconds)
{
    std::printf("held open %s, %d observations, %d s each hold: peak resident %.0f MB (goal 200 MB at most at "
                "1,000,000), after the open and its hold %.0f MB, after the import (%.1f s, result %d) with its "
                "check and its hold %.0f MB\n",
                who, observations, seconds, h.peak, h.afterOpen, h.importSeconds, h.importResult, h.afterImport);
    if (h.heapAfterOpen > 0)
        std::printf("  on the heap after the open and its hold %.0f MB, after the import and its hold %.0f MB\n",
                    h.heapAfterOpen, h.heapAfterImport);
    std::fflush(stdout);
}

// ---- As an automation client ---------------------------------------------------------------------

Held asClient(int observations)
{
    const QString project = copyOf(generatedProject(observations), QStringLiteral("client.fq7"));
    const QString file = conditionFile(observations);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = scratch().filePath(QStringLiteral("client-home"));
    QDir().mkpath(home);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("FQ_REGISTRY_DIR"), home + QStringLiteral("/machine"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    automation::Client::Options options;
    options.environment = env;
    const QString program = QFileInfo(projectgen::templatePath()).absolutePath() + QStringLiteral("/fq");
    Held h;
    automation::Client fq = automation::Client::start(program, {QStringLiteral("-Embedding")}, options);
    const qint64 pid = fq.processId();
    const auto resident = [pid] { return double(statusKbOf(pid, "VmRSS")) / 1024.0; };
    const auto sample = [&] { h.peak = std::max(h.peak, double(statusKbOf(pid, "VmHWM")) / 1024.0); };
    {
        automation::Proxy app = fq.createObject(QStringLiteral("FQ03.FqApp"));
        if (!app.call(QStringLiteral("OpenDatabase"), {project}).toBool()) {
            std::fprintf(stderr, "the client's open failed\n");
            std::exit(1);
        }
        hold(holdSeconds(), sample);
        h.afterOpen = resident();
        automation::Proxy import = fq.createObject(QStringLiteral("FQ03.Import"));
        QVariantList args{file,
                          QStringLiteral("ZK"),
                          QStringLiteral("A"),
                          QStringLiteral("Kaserne"),
                          QStringLiteral("U"),
                          false,
                          true,
                          0};
        QElapsedTimer clock;
        clock.start();
        h.importResult = import.call(QStringLiteral("Isybau2006Zust"), args).toInt();
        h.importSeconds = double(clock.elapsed()) / 1000.0;
        sample();
        import.release();
        hold(holdSeconds(), sample);
        h.afterImport = resident();
        app.call(QStringLiteral("CloseDatabase"));
        sample();
        app.release();
    }
    fq.waitForExit(std::chrono::seconds(60));
    QFile::remove(project);
    return h;
}

void BM_HeldOpenAsClient(benchmark::State& state)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        state.SkipWithError("no session bus: run the bench under dbus-run-session");
        return;
    }
    const int observations = int(state.range(0)) * 1000;
    Held h;
    for (auto _ : state)
        h = asClient(observations);
    report("as a client", observations, h, holdSeconds());
    state.counters["peak_MB"] = h.peak;
}

// ---- As a user with the main window ----------------------------------------------------------------

Held asUser(int observations)
{
    const QString project = copyOf(generatedProject(observations), QStringLiteral("user.fq7"));
    const QString file = conditionFile(observations);
    Held h;
    registry::DirectoryOverride settings(scratch().filePath(QStringLiteral("user-settings")),
                                         scratch().filePath(QStringLiteral("user-machine")));
    app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
    residentmemory::resetPeak();
    const long before = residentmemory::residentKb();
    const auto above = [before](long kb) { return double(kb - before) / 1024.0; };
    const auto sample = [&] { h.peak = std::max(h.peak, above(residentmemory::peakKb())); };
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w) && w->isVisible())
                w->close();
    });
    closer.start(5);
    int exitCode = 0;
    if (!SubMain({project}, exitCode)) {
        std::fprintf(stderr, "the program does not start (%d)\n", exitCode);
        std::exit(1);
    }
    closer.stop();
    auto* main = dynamic_cast<mainwindow::frmMain*>(mainprogram::mainWindow());
    if (!main || !catalogue().isOpen()) {
        std::fprintf(stderr, "the project did not open in the main window\n");
        std::exit(1);
    }
    // the tree as the open fills it, a survey's sections and the first run's observations in the table
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const int survey = conn->firstValue(QStringLiteral("SELECT MIN(UntersuchungID) FROM UHaltung"), {})->toInt();
    const int run = conn->firstValue(QStringLiteral("SELECT MIN(ZustandID) FROM Inspektion"), {})->toInt();
    main->Grid()->SetTabelle(3, survey, QStringLiteral("Untersuchung"), false);
    main->Grid()->SetTabelle(5, run, QStringLiteral("Haltung"), false);
    hold(holdSeconds(), sample);
    h.afterOpen = above(residentmemory::residentKb());
    h.heapAfterOpen = heapMb();
    GlobalVars::instance().mEinstellungen->setPruefNachImport(0);
    {
        Import commands;
        QString datei = file, kollektiv = QStringLiteral("ZK"), auftrag = QStringLiteral("A"),
                liegenschaft = QStringLiteral("Kaserne"), untersuchung = QStringLiteral("U");
        bool leereFelder = false, datenFehler = true;
        int typ = 0;
        QElapsedTimer clock;
        clock.start();
        h.importResult = commands.Isybau2006Zust(datei, kollektiv, auftrag, liegenschaft, untersuchung,
                                                 leereFelder, datenFehler, typ);
        h.importSeconds = double(clock.elapsed()) / 1000.0;
    }
    sample();
    hold(holdSeconds(), sample);
    h.afterImport = above(residentmemory::residentKb());
    h.heapAfterImport = heapMb();
    mainprogram::setEndHandler(nullptr);
    main->cmdBeenden();
    QApplication::processEvents();
    sample();
    if (GlobalVars::exists())
        EndProgram();
    mainprogram::setCommandLine(QString());
    QFile::remove(project);
    return h;
}

void BM_HeldOpenAsUser(benchmark::State& state)
{
    const int observations = int(state.range(0)) * 1000;
    // made before the memory is counted
    generatedProject(observations);
    conditionFile(observations);
    Held h;
    for (auto _ : state)
        h = asUser(observations);
    report("as a user with the main window", observations, h, holdSeconds());
    state.counters["peak_MB"] = h.peak;
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kobs"});
    for (const int thousands : benchsupport::sizesWanted())
        b->Args({thousands});
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}
BENCHMARK(BM_HeldOpenAsClient)->Apply(sizes);
BENCHMARK(BM_HeldOpenAsUser)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
