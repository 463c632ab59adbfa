// Opening a large generated project (bench/support) as the program opens it, beside a bare SQLite
// read of the same rows in the same run:
//  - OpenProject_Layer: the program's open routine (OpenProjectDb, headless, no windows): the
//    upgrades, every recordset of the command catalogue, the lookups, the counters; and its close.
//  - OpenProject_Bare: the statements of the command catalogue as the translator gives them, each
//    row stepped and every column read once, on a connection of its own.
//  - MainWindow: the program started with the project on its command line (its start routine, the
//    splash window closed at once): the time from the end of the splash window to the first idle
//    of the event loop with the main window shown and the explorer tree filled, for the project and
//    for an empty project (the template).
//  - OpenProject_Older: the open of the same project as an older file would be, with the lists of
//    allowed values of the template of 7.3.0 and every section and manhole entered by hand holding
//    an id whose meaning moved: the upgrade takes the published rows and points and gives each
//    record the id of its meaning, in the one transaction of the upgrade; beside the open of the
//    up-to-date project and the bare read.
//  - OpenProject_NarrowDefectNumbers: the open of the same project as a file of a template that
//    gave the continuous-defect numbers of observations one character: the upgrade writes both
//    observation tables anew with the column widened; beside the open of the up-to-date project and
//    the bare read.
//  - OpenProject_Ratio: the open with every row read and the bare read by turns, the median of
//    the rounds' ratios: the ratio to go by on a machine whose speed changes between benchmarks.
//    Both are profiler windows (support/ProfilerWindow.h).
// Each prints one line with its figures: seconds, the ratio to the bare read, and the peak resident
// memory above what the process held before (VmHWM after clearing it).
//
// FQ_BENCH_OBSERVATIONS: the section observations of the project (200,000 unless set; the other
// tables grow with them). FQ_BENCH_DIR names a folder to keep the generated project in between
// runs (open_<observations>.fq7, generated when missing).

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/frmSplash.h"

#include "jetsql/JetSql.h"
#include "ProjectBuilder.h"
#include "registry/RegistryStore.h"
#include "support/BareOpen.h"
#include "support/BareStep.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"
#include "support/ResidentMemory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

namespace {

using benchproject::scratch;

int observationsWanted()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("FQ_BENCH_OBSERVATIONS", &ok);
    return ok && n >= 1000 ? n : 200000;
}

struct Project {
    QString path;
    projectgen::Counts counts;
};

// The generated project: 10 observations per run, 2 runs per section, 3,000 manholes per 200,000
// observations with 10 observations each.
const Project& project()
{
    static const Project p = [] {
        Project pr;
        const int observations = observationsWanted();
        const QString name = QStringLiteral("open_%1.fq7").arg(observations);
        const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_DIR");
        pr.path = keep ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(name) : scratch().filePath(name);
        if (keep && QFile::exists(pr.path)) {
            pr.counts = projectgen::countsOf(pr.path);
            return pr;
        }
        projectgen::Size size;
        size.sections = std::max(1, observations / 20);
        size.manholes = std::max(1, int(int64_t(observations) * 3 / 200));
        size.properties = std::max(1, observations / 50000);
        size.surveys = std::max(1, observations / 10000);
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        pr.counts = projectgen::generate(pr.path, size);
        std::fprintf(stderr,
                     "generated %d sections, %d runs, %d observations, %d manholes, %d manhole observations "
                     "in %lld ms\n",
                     pr.counts.sections, pr.counts.runs, pr.counts.observations, pr.counts.manholes,
                     pr.counts.manholeObservations, QDateTime::currentMSecsSinceEpoch() - t0);
        return pr;
    }();
    return p;
}

// The bare twin, seconds of its last run (0 before it ran).
double g_bare = 0;
double g_layer = 0;

double ratioToBare(double seconds)
{
    return g_bare > 0 ? seconds / g_bare : 0;
}

// The statements of the command catalogue that give recordsets, as the translator gives them for
// the project, and the names of their commands.
struct BareStatements {
    QList<QByteArray> sql;
    QStringList commands;
};

const BareStatements& bareStatements()
{
    static const BareStatements b = [] {
        BareStatements out;
        sqlite3* db = nullptr;
        const QByteArray file = QFile::encodeName(project().path);
        sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        jetsql::registerFunctions(db);
        const jetsql::SchemaNames names = jetsql::SchemaNames::fromDatabase(db);
        for (const DECommand& c : DE::commands())
            if (c.hasRecordset()) {
                out.sql << jetsql::translate(c.statement(), names).sql.toUtf8();
                out.commands << c.name;
            }
        sqlite3_close_v2(db);
        return out;
    }();
    return b;
}

// One bare read of every row of the statements: its seconds; each (when given) takes the seconds
// of each statement.
double bareReadOnce(std::vector<double>* each = nullptr)
{
    const BareStatements& statements = bareStatements();
    // The memory the allocator keeps goes back to the kernel first, as before each opening of the
    // layer (for its peak): otherwise the page cache of this read would reuse the pages of the
    // iteration before without a fault, and the layer would take every page anew.
    malloc_trim(0);
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(project().path);
    QElapsedTimer timer;
    timer.start();
    benchsupport::ProfilerWindow profiled;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    jetsql::registerFunctions(db);
    sqlite3_exec(db, benchsupport::kProgramSettings, nullptr, nullptr, nullptr);
    int64_t sum = 0;
    for (qsizetype k = 0; k < statements.sql.size(); ++k) {
        const QByteArray& sql = statements.sql[k];
        const qint64 t0 = timer.nsecsElapsed();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            continue;
        for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
            sqlite3_bind_text(st, i, "0", 1, SQLITE_STATIC);
        sum += benchsupport::stepAndTouch(st);
        sqlite3_finalize(st);
        if (each)
            (*each)[size_t(k)] = double(timer.nsecsElapsed() - t0) / 1e9;
    }
    benchmark::DoNotOptimize(sum);
    sqlite3_close_v2(db);
    return double(timer.nsecsElapsed()) / 1e9;
}

void OpenProject_Bare(benchmark::State& state)
{
    const BareStatements& statements = bareStatements();
    // FQ_BENCH_STATEMENTS: the statements that take more than a fiftieth of the read are listed
    const bool list = qEnvironmentVariableIsSet("FQ_BENCH_STATEMENTS");
    std::vector<double> each(size_t(statements.sql.size()), 0);
    double best = 0;
    for (auto _ : state) {
        const double s = bareReadOnce(&each);
        best = best == 0 ? s : std::min(best, s);
    }
    g_bare = best;
    if (list)
        for (qsizetype k = 0; k < statements.sql.size(); ++k)
            if (each[size_t(k)] > best / 50)
                std::printf("  %.3f s %s: %s\n", each[size_t(k)], qPrintable(statements.commands[k]),
                            statements.sql[k].left(400).constData());
    state.counters["observations"] = project().counts.observations;
    std::printf("open bare: %d observations, %.3f s (best of %lld)\n", project().counts.observations, best,
                static_cast<long long>(state.iterations()));
    std::fflush(stdout);
}
BENCHMARK(OpenProject_Bare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void OpenProject_Layer(benchmark::State& state)
{
    double best = 0, peakMb = 0, allRows = 0, allPeakMb = 0;
    for (auto _ : state) {
        residentmemory::resetPeak();
        const long before = residentmemory::residentKb();
        QElapsedTimer timer;
        timer.start();
        auto open = std::make_unique<benchproject::OpenProject>(project().path);
        const double s = double(timer.nsecsElapsed()) / 1e9;
        peakMb = std::max(peakMb, double(residentmemory::peakKb() - before) / 1024.0);
        state.PauseTiming();
        // the rows the recordsets read later (between the events of the event loop), all at once
        timer.restart();
        while (DE::instance().readPendingRows(1000000)) {
        }
        const double rest = double(timer.nsecsElapsed()) / 1e9;
        allRows = allRows == 0 ? s + rest : std::min(allRows, s + rest);
        allPeakMb = std::max(allPeakMb, double(residentmemory::peakKb() - before) / 1024.0);
        open.reset();
        state.ResumeTiming();
        best = best == 0 ? s : std::min(best, s);
    }
    g_layer = best;
    state.counters["ratio to bare"] = ratioToBare(best);
    state.counters["peak MB"] = peakMb;
    std::printf(
        "open layer: %d observations, %.3f s (best of %lld), %.2fx the bare read (goal 1.3x at most), "
        "peak %.0f MB\n",
        project().counts.observations, best, static_cast<long long>(state.iterations()), ratioToBare(best),
        peakMb);
    std::printf("open layer and every row read: %.3f s, %.2fx the bare read, peak %.0f MB\n", allRows,
                ratioToBare(allRows), allPeakMb);
    std::fflush(stdout);
}
BENCHMARK(OpenProject_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A copy of the project as a file of the template of 7.3.0 would be, every section and manhole
// entered by hand with a protection zone, soil, groundwater position, lining and medium whose id
// moved.
QString olderCopy()
{
    const QString path = scratch().filePath(QStringLiteral("older.fq7"));
    QFile::remove(path);
    QFile::copy(project().path, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    jetsql::registerFunctions(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const char* list : {"Art_Schutzzone", "Art_Untergrund", "Art_Grundwasserstand", "Art_Auskleidung", "Art_Medium"}) {
        sqlite3_exec(db, QByteArray("DELETE FROM ").append(list).constData(), nullptr, nullptr, nullptr);
        projectbuilder::ProjectBuilder(db).loadRowFile(QStringLiteral(":/lists/earlier/%1.csv").arg(QLatin1String(list)),
                                                       false);
    }
    for (const char* records : {"UHaltung", "USchacht"})
        sqlite3_exec(db,
                     QByteArray("UPDATE ")
                         .append(records)
                         .append(" SET ImportID = NULL, SchutzzoneID = 1 + ID % 4, UntergrundID = 1 + ID % 2, "
                                 "GrundwasserstandID = 1 + ID % 3, AuskleidungId = 1 + ID % 8, MediumID = 4")
                         .constData(),
                     nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return path;
}

// The best open of a fresh copy of the project that copy makes for each iteration (made outside the
// timing), printed as what's open with its ratios to the up-to-date open and the bare read.
void measureOpenOfCopy(benchmark::State& state, const std::function<QString()>& copy, const char* what)
{
    double best = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = copy();
        malloc_trim(0);
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        auto open = std::make_unique<benchproject::OpenProject>(path);
        const double s = double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        open.reset();
        state.ResumeTiming();
        best = best == 0 ? s : std::min(best, s);
    }
    state.counters["ratio to bare"] = ratioToBare(best);
    std::printf(
        "%s: %d observations, %.3f s (best of %lld), %.2fx the open of the up-to-date project, %.2fx the "
        "bare read\n",
        what, project().counts.observations, best, static_cast<long long>(state.iterations()),
        g_layer > 0 ? best / g_layer : 0, ratioToBare(best));
    std::fflush(stdout);
}

void OpenProject_Older(benchmark::State& state)
{
    measureOpenOfCopy(state, olderCopy,
                      "open of an older project (every section and manhole given the id of its meaning)");
}
BENCHMARK(OpenProject_Older)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// A copy of the project as a file of a template whose observations held one character for the
// number of a continuous defect: only the declared type changes (the text affinity stays), as the
// engine's own connection may write it into the schema.
QString narrowCopy()
{
    const QString path = scratch().filePath(QStringLiteral("narrow.fq7"));
    QFile::remove(path);
    QFile::copy(project().path, path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db,
                 "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = replace(sql, "
                 "'StreckenschadenNr VARCHAR(2)', 'StreckenschadenNr VARCHAR(1)') WHERE type = 'table' AND name "
                 "IN ('Inspektion', 'Inspektion_Schacht'); PRAGMA writable_schema = OFF;",
                 nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    return path;
}

void OpenProject_NarrowDefectNumbers(benchmark::State& state)
{
    measureOpenOfCopy(
        state, narrowCopy,
        "open of a project whose continuous-defect numbers hold one character (both observation "
        "tables written anew)");
}
BENCHMARK(OpenProject_NarrowDefectNumbers)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The ratio of the open with every row read to the bare read, from rounds that run the two by
// turns (which goes first changes every round), so that both meet the machine in the same state;
// the median of the rounds' ratios is reported (support/PairedRounds.h).
void OpenProject_Ratio(benchmark::State& state)
{
    const auto layerOnce = [] {
        malloc_trim(0);
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<benchproject::OpenProject> open;
        {
            benchsupport::ProfilerWindow profiled;
            open = std::make_unique<benchproject::OpenProject>(project().path);
            while (DE::instance().readPendingRows(1000000)) {
            }
        }
        const double s = double(timer.nsecsElapsed()) / 1e9;
        open.reset();
        return s;
    };
    const int wanted = benchsupport::roundsWanted();
    benchsupport::PairedRounds rounds;
    for (auto _ : state) {
        for (int round = 0; round < wanted; ++round) {
            double layer = 0, bare = 0;
            if (rounds.layerFirst())
                layer = layerOnce();
            bare = bareReadOnce();
            if (!rounds.layerFirst())
                layer = layerOnce();
            rounds.add(layer, bare);
        }
    }
    std::printf(
        "open and every row read: %d observations, %zu rounds: layer %.3f-%.3f s, bare read %.3f-%.3f s, "
        "ratio %.2fx (median; %.2fx-%.2fx; goal 1.3x at most)\n",
        project().counts.observations, rounds.size(), rounds.layers().low, rounds.layers().high,
        rounds.bares().low, rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest());
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}
BENCHMARK(OpenProject_Ratio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The program started on a project: from the end of the splash window to the first idle of the event
// loop after the start, with the main window shown and its explorer tree filled.
struct StartFigures {
    double seconds = 0;
    bool shown = false;
    int treeItems = 0;
    double peakMb = 0;
};

StartFigures startOn(const QString& file)
{
    StartFigures f;
    registry::DirectoryOverride settings(scratch().filePath(QStringLiteral("start-user")),
                                         scratch().filePath(QStringLiteral("start-machine")));
    app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
    residentmemory::resetPeak();
    const long before = residentmemory::residentKb();
    QElapsedTimer timer;
    bool splashEnded = false;
    // the splash window is closed as soon as it shows: its end starts the clock
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w) && w->isVisible()) {
                w->close();
                timer.start();
                splashEnded = true;
            }
    });
    closer.start(5);
    int exitCode = 0;
    if (!SubMain({file}, exitCode)) {
        std::fprintf(stderr, "the program does not start (%d)\n", exitCode);
        std::exit(1);
    }
    closer.stop();
    if (!splashEnded)
        timer.start();
    bool idle = false;
    QTimer::singleShot(0, [&] { idle = true; });
    while (!idle)
        QApplication::processEvents(QEventLoop::AllEvents);
    f.seconds = double(timer.nsecsElapsed()) / 1e9;
    f.peakMb = double(residentmemory::peakKb() - before) / 1024.0;
    mainprogram::setEndHandler(nullptr);
    if (QWidget* main = mainprogram::mainWindow() ? mainprogram::mainWindow()->mainWidget() : nullptr) {
        f.shown = main->isVisible();
        if (auto* tree = main->findChild<QTreeWidget*>())
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                f.treeItems += 1 + tree->topLevelItem(i)->childCount();
    }
    if (mainprogram::mainWindow())
        mainprogram::mainWindow()->cmdBeenden();
    QApplication::processEvents();
    if (GlobalVars::exists())
        EndProgram();
    mainprogram::setCommandLine(QString());
    return f;
}

void MainWindow(benchmark::State& state)
{
    // an empty project: a copy of the template
    const QString empty = scratch().filePath(QStringLiteral("empty.fq7"));
    QFile::remove(empty);
    QFile::copy(projectgen::templatePath(), empty);
    QFile::setPermissions(empty, QFile::ReadOwner | QFile::WriteOwner);
    StartFigures full, none;
    for (auto _ : state) {
        none = startOn(empty);
        full = startOn(project().path);
    }
    state.counters["seconds"] = full.seconds;
    state.counters["empty seconds"] = none.seconds;
    std::printf("main window: %d observations, usable %.3f s after the splash (goal 2 s at most), an empty "
                "project %.3f s; shown %s, %d tree items; peak %.0f MB\n",
                project().counts.observations, full.seconds, none.seconds, full.shown ? "yes" : "no",
                full.treeItems, full.peakMb);
    std::fflush(stdout);
}
BENCHMARK(MainWindow)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // the program's first start copies its samples into the user's documents: a home of the run's own
    qputenv("HOME", scratch().filePath(QStringLiteral("home")).toLocal8Bit());
    QDir().mkpath(scratch().filePath(QStringLiteral("home")));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    project();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
