// The data checker end to end on large generated projects (bench/support): 200,000 section
// observations (10,000 sections with 20,000 runs, 3,000 manholes with 30,000 observations) and
// five times as many (and a tenth as many, small enough to count instructions under callgrind), of
// two kinds:
//  - realistic: runs as surveys make them, about 5 % of the observations with a fault;
//  - dirty: every column at random, nearly every observation with a finding (the worst case).
// Each is checked whole (Checker::Projekt) with the program's rule sets, opened through the
// program's open routine, with the error log purged before each check as Projekt does.
//
// Three benchmarks per project, each iteration on a fresh copy of the generated project, which no
// check has touched:
//  - BM_CheckFirst: the first check of the copy, which writes the verdict of every record (the
//    generated rows hold none) and logs every finding; the shared recordsets read their rows when
//    the check first needs them;
//  - BM_CheckFirstRowsRead: the same first check, with the rows of the shared recordsets read
//    before it (not timed), as the program reads them between the events after the open: what a
//    check started a while after the open costs;
//  - BM_CheckRepeat: the copy checked once (not timed), then again: the repeat writes no verdict,
//    only the log rows again.
//
// Besides the counters of Google Benchmark, each prints one line that starts with its name:
// observations (section and manhole observations together) checked per second, findings per
// observation, the heap the process holds with the project open and its highest mark during the
// check (with their ratio), and the time of its bare twin: a bare SQLite read (C API, every column
// of every row) of the rows the check reads, from the same file in the same iteration, just before
// the check; then the check's time over the bare read's. Wall-clock and processor time both, as a
// shared machine stretches the first. A second line sets the check beside the bare write of what
// it changed, and a third gives the rounds one by one: the fastest and slowest check and the median
// and range of both ratios. FQ_BENCH_ROUNDS sets the number of rounds (iterations; 2 unless set).
//
// Under callgrind (valgrind --tool=callgrind --collect-atstart=no) the check alone is counted;
// FQ_BENCH_PROFILE=read or =write counts the bare read or the bare write instead (ProfilerWindow.h).
//
// FQ_BENCH_KEEP_CHECKED names a file that takes the project as the first round's check left it.
//
// FQ_BENCH_DIR names a folder to keep the generated projects in between runs (checks_<kind>_<size>.fq7,
// generated when missing; they are only copied, never checked); otherwise they are generated into
// the temporary folder and removed afterwards. Windows and message boxes are stand-ins that show
// nothing.

#include "checks/Checker.h"
#include "checks/Rules.h"
#include "core/data/DE.h"

#include "jetsql/JetSql.h"
#include "support/AllocationCounter.h"
#include "support/BareOpen.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using benchproject::cpuSeconds;
using benchproject::OpenProject;
using benchproject::scratch;

const char* const kVariantNames[] = {"dirty", "realistic"};

// The survey tables the check reads, parents first.
const char* const kTables[] = {
    "Liegenschaft", "Untersuchung",    "Untersuchungstag",   "UHaltung", "Zustand",        "Inspektion",
    "USchacht",     "Zustand_Schacht", "Inspektion_Schacht", "Kuerzel",  "Kuerzel_Schacht"};

struct Generated {
    QString path;
    projectgen::Counts counts;
};

// The project file of a kind and size (section observations in thousands), generated when missing.
const Generated& project(projectgen::Variant variant, int thousands)
{
    static std::map<std::pair<int, int>, Generated> made;
    const auto key = std::make_pair(int(variant), thousands);
    const auto it = made.find(key);
    if (it != made.end())
        return it->second;
    Generated g;
    const QString name =
        QStringLiteral("checks_%1_%2k.fq7").arg(QLatin1String(kVariantNames[int(variant)])).arg(thousands);
    const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_DIR");
    g.path = keep ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(name) : scratch().filePath(name);
    if (keep && QFile::exists(g.path)) {
        g.counts = projectgen::countsOf(g.path);
    } else {
        const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
        g.counts = projectgen::generate(g.path, projectgen::sizeOf(thousands * 1000, variant));
        std::fprintf(stderr,
                     "%s: generated %d sections, %d runs, %d observations, %d manholes, %d manhole "
                     "observations in %lld ms\n",
                     qPrintable(name), g.counts.sections, g.counts.runs, g.counts.observations,
                     g.counts.manholes, g.counts.manholeObservations,
                     QDateTime::currentMSecsSinceEpoch() - t0);
    }
    return made.emplace(key, g).first->second;
}

struct Seconds {
    double wall = 0;
    double cpu = 0;
};

// The time a bare SQLite read of every column of every row of the tables takes.
Seconds bareRead(const QString& path)
{
    sqlite3* db = benchsupport::openBare(QFile::encodeName(path).constData(), SQLITE_OPEN_READONLY);
    jetsql::registerFunctions(db);
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    int64_t sum = 0;
    {
        const benchsupport::ProfilerWindow profiled("read");
        for (const char* table : kTables) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = QByteArray("SELECT * FROM \"") + table + '"';
            if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            const int columns = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        sum += sqlite3_column_int64(st, c);
                        break;
                    case SQLITE_FLOAT:
                        sum += int64_t(sqlite3_column_double(st, c));
                        break;
                    case SQLITE_TEXT:
                        sum += sqlite3_column_bytes16(st, c); // the check reads texts as UTF-16
                        break;
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(st);
        }
    }
    const Seconds seconds{double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpu0};
    benchmark::DoNotOptimize(sum);
    sqlite3_close_v2(db);
    return seconds;
}

// One whole-project check, timed, with its heap mark.
struct Timed {
    Seconds check;
    Seconds bare;
    benchproject::BareWrite write;
    int64_t opened = 0;
    int64_t peak = 0;
    int64_t findings = 0;
};

Timed timedCheck()
{
    Timed t;
    t.opened = benchmem_allocated_bytes();
    benchmem_reset_peak();
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    {
        benchsupport::ProfilerWindow profiled;
        Checker checker;
        t.findings = checker.Projekt();
    }
    benchmark::DoNotOptimize(t.findings);
    t.check.cpu = cpuSeconds() - cpu0;
    t.check.wall = double(timer.nsecsElapsed()) / 1e9;
    t.peak = benchmem_peak_bytes();
    return t;
}

enum class Mode { First, FirstRowsRead, Repeat };

void measure(benchmark::State& state, Mode mode)
{
    const bool repeat = mode == Mode::Repeat;
    const auto variant = projectgen::Variant(state.range(0));
    const int thousands = int(state.range(1));
    const Generated& generated = project(variant, thousands);
    const int64_t observations =
        int64_t(generated.counts.observations) + generated.counts.manholeObservations;
    const QString path = scratch().filePath(QStringLiteral("checks_run.fq7"));
    const QString snapshot = scratch().filePath(QStringLiteral("checks_before.fq7"));
    const QString writeCopy = scratch().filePath(QStringLiteral("checks_bare_write.fq7"));
    checks::installRules();
    Timed sum;
    double ratioWall = 0, ratioCpu = 0, floorWall = 0, floorCpu = 0;
    benchsupport::PairedRounds againstRead, againstReadWrite;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (!QFile::copy(generated.path, path)) {
            state.SkipWithError("the generated project cannot be copied");
            return;
        }
        auto opened = std::make_unique<OpenProject>(path);
        if (repeat) {
            Checker checker;
            checker.Projekt();
        }
        if (mode == Mode::FirstRowsRead)
            while (DE::instance().readPendingRows(1000000)) {
            }
        const Seconds bare = bareRead(path);
        // The file as the check finds it, and a copy for the write twin: what the check changes,
        // not what the open or a repeat's first check wrote.
        for (const QString& copy : {snapshot, writeCopy}) {
            QFile::remove(copy);
            if (!QFile::copy(path, copy)) {
                state.SkipWithError("the opened project cannot be copied");
                return;
            }
        }
        state.ResumeTiming();
        Timed t = timedCheck();
        state.PauseTiming();
        benchproject::keepFirstCopy(path, "FQ_BENCH_KEEP_CHECKED");
        t.bare = bare;
        t.write = benchproject::bareWrite(snapshot, path, writeCopy);
        opened.reset();
        state.ResumeTiming();
        sum.check.wall += t.check.wall;
        sum.check.cpu += t.check.cpu;
        sum.bare.wall += t.bare.wall;
        sum.bare.cpu += t.bare.cpu;
        sum.write.wall += t.write.wall;
        sum.write.cpu += t.write.cpu;
        sum.write.rows = t.write.rows;
        sum.write.cells = t.write.cells;
        sum.write.statements = t.write.statements;
        ratioWall += t.check.wall / t.bare.wall;
        ratioCpu += t.check.cpu / t.bare.cpu;
        floorWall += t.check.wall / (t.bare.wall + t.write.wall);
        floorCpu += t.check.cpu / (t.bare.cpu + t.write.cpu);
        againstRead.add(t.check.wall, t.bare.wall);
        againstReadWrite.add(t.check.wall, t.bare.wall + t.write.wall);
        sum.opened = std::max(sum.opened, t.opened);
        sum.peak = std::max(sum.peak, t.peak);
        sum.findings = t.findings;
    }
    for (const QString& file : {path, snapshot, writeCopy})
        QFile::remove(file);
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["observations/s"] = double(observations) * runs / sum.check.wall;
    state.counters["findings"] = double(sum.findings);
    state.counters["observations"] = double(observations);
    state.counters["ratio"] = ratioWall / runs;
    constexpr double kMiB = 1024.0 * 1024.0;
    // the start of each line: the project, the kind of check and its size
    const QByteArray head =
        QStringLiteral("%1 %2 %3k")
            .arg(QString::fromUtf8(kVariantNames[int(variant)]),
                 repeat ? "repeat" : (mode == Mode::FirstRowsRead ? "first, rows read before," : "first"))
            .arg(thousands)
            .toUtf8();
    std::printf("%s: %lld observations, %.0f observations/s (%.0f per processor second), %.3f "
                "findings/observation, heap %.0f MiB with the project open, peak %.0f MiB during the "
                "check (%.2fx), check %.3f s (processor %.3f s) against the bare SQLite read of the same "
                "rows %.3f s (processor %.3f s): %.2fx (processor %.2fx)\n",
                head.constData(), static_cast<long long>(observations),
                double(observations) * runs / sum.check.wall, double(observations) * runs / sum.check.cpu,
                double(sum.findings) / double(observations), double(sum.opened) / kMiB,
                double(sum.peak) / kMiB, double(sum.peak) / double(std::max<int64_t>(sum.opened, 1)),
                sum.check.wall / runs, sum.check.cpu / runs, sum.bare.wall / runs, sum.bare.cpu / runs,
                ratioWall / runs, ratioCpu / runs);
    std::printf("%s, write twin: the bare SQLite write of what the check changed (%lld rows, %lld "
                "values, %lld statements) %.3f s (processor %.3f s); the check against the bare read and "
                "write together %.3f s (processor %.3f s): %.2fx (processor %.2fx)\n",
                head.constData(), static_cast<long long>(sum.write.rows),
                static_cast<long long>(sum.write.cells), static_cast<long long>(sum.write.statements),
                sum.write.wall / runs, sum.write.cpu / runs, (sum.bare.wall + sum.write.wall) / runs,
                (sum.bare.cpu + sum.write.cpu) / runs, floorWall / runs, floorCpu / runs);
    benchproject::printRounds(QString::fromUtf8(head), double(observations), againstRead, againstReadWrite);
    std::fflush(stdout);
}

void BM_CheckFirst(benchmark::State& state)
{
    measure(state, Mode::First);
}

void BM_CheckFirstRowsRead(benchmark::State& state)
{
    measure(state, Mode::FirstRowsRead);
}

void BM_CheckRepeat(benchmark::State& state)
{
    measure(state, Mode::Repeat);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"variant", "kobs"});
    b->Args({int(projectgen::Variant::Realistic), 200});
    b->Args({int(projectgen::Variant::Realistic), 1000});
    b->Args({int(projectgen::Variant::Dirty), 200});
    // small enough to count instructions under valgrind --tool=callgrind
    b->Args({int(projectgen::Variant::Realistic), 20});
    b->Unit(benchmark::kMillisecond)->Iterations(benchsupport::roundsWanted(2))->UseRealTime();
}
BENCHMARK(BM_CheckFirst)->Apply(sizes);
BENCHMARK(BM_CheckFirstRowsRead)->Apply(sizes);
BENCHMARK(BM_CheckRepeat)->Apply(sizes);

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
