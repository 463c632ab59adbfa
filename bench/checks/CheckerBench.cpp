// The data checker end to end on two large generated projects (10,000 sections with 20,000 runs and
// 200,000 observations, 3,000 manholes with 30,000 observations; bench/support):
//  - realistic: runs as surveys make them, about 5 % of the observations with a fault;
//  - dirty: every column at random, nearly every observation with a finding (the worst case).
// Each is checked whole (Checker::Projekt) with the program's rule sets, opened through the
// program's open routine, with the error log purged before each check as Projekt does.
//
// Besides the counters of Google Benchmark, each variant prints one line that starts with its name:
// observations (section and manhole observations together) checked per second, findings per
// observation, the heap the process holds with the project open and its highest mark during the
// check (with their ratio), and the time of a bare SQLite read (C API, every column of every row)
// of the rows the check reads, measured in the same run; wall-clock and processor time both, as a
// shared machine stretches the first.
//
// FQ_BENCH_DIR names a folder to keep the generated projects in between runs (checks_realistic.fq7,
// checks_dirty.fq7, generated when missing); otherwise they are generated into the temporary folder
// and removed afterwards. Windows and message boxes are stand-ins that show nothing.

#include "checks/Checker.h"
#include "checks/Rules.h"

#include "jetsql/JetSql.h"
#include "support/AllocationCounter.h"
#include "support/BenchProject.h"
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

// The project file of a variant, generated when missing.
QString projectFile(projectgen::Variant variant, projectgen::Counts& counts)
{
    const QString name = QStringLiteral("checks_%1.fq7").arg(QLatin1String(kVariantNames[int(variant)]));
    const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_DIR");
    const QString path =
        keep ? QDir(qEnvironmentVariable("FQ_BENCH_DIR")).filePath(name) : scratch().filePath(name);
    if (keep && QFile::exists(path)) {
        counts = projectgen::countsOf(path);
        return path;
    }
    projectgen::Size size;
    size.variant = variant;
    const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
    counts = projectgen::generate(path, size);
    std::fprintf(stderr,
                 "%s: generated %d sections, %d runs, %d observations, %d manholes, %d manhole "
                 "observations in %lld ms\n",
                 kVariantNames[int(variant)], counts.sections, counts.runs, counts.observations,
                 counts.manholes, counts.manholeObservations, QDateTime::currentMSecsSinceEpoch() - t0);
    return path;
}

// The processor seconds this process has used (a shared machine stretches the wall-clock time).
struct Seconds {
    double wall = 0;
    double cpu = 0;
};

// The time a bare SQLite read of every column of every row of the tables takes.
Seconds bareRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    jetsql::registerFunctions(db);
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    int64_t sum = 0;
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
    const Seconds seconds{double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpu0};
    benchmark::DoNotOptimize(sum);
    sqlite3_close_v2(db);
    return seconds;
}

void BM_CheckerProjekt(benchmark::State& state)
{
    const auto variant = projectgen::Variant(state.range(0));
    projectgen::Counts counts;
    const QString path = projectFile(variant, counts);
    const Seconds bare = bareRead(path);
    const int64_t observations = int64_t(counts.observations) + counts.manholeObservations;

    checks::installRules();
    OpenProject project(path);
    const int64_t opened = benchmem_allocated_bytes();
    int64_t peak = 0;
    int64_t findings = 0;
    Seconds check;
    for (auto _ : state) {
        benchmem_reset_peak();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        Checker checker;
        findings = checker.Projekt();
        benchmark::DoNotOptimize(findings);
        check.cpu += cpuSeconds() - cpu0;
        check.wall += double(timer.nsecsElapsed()) / 1e9;
        peak = std::max(peak, benchmem_peak_bytes());
    }
    const double runs = double(state.iterations());
    check.wall /= runs;
    check.cpu /= runs;
    state.counters["observations/s"] =
        benchmark::Counter(double(observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["findings"] = double(findings);
    state.counters["observations"] = double(observations);
    state.SetLabel(kVariantNames[int(variant)]);
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf(
        "%s: %.0f observations/s (%.0f per processor second), %.3f findings/observation, heap %.0f MiB "
        "with the project open, peak %.0f MiB during the check (%.2fx), bare SQLite read of the same rows "
        "%.3f s (processor %.3f s) against the check's %.3f s (processor %.3f s)\n",
        kVariantNames[int(variant)], double(observations) / check.wall, double(observations) / check.cpu,
        double(findings) / double(observations), double(opened) / kMiB, double(peak) / kMiB,
        double(peak) / double(std::max<int64_t>(opened, 1)), bare.wall, bare.cpu, check.wall, check.cpu);
    std::fflush(stdout);
}
BENCHMARK(BM_CheckerProjekt)
    ->ArgName("variant")
    ->Arg(int(projectgen::Variant::Realistic))
    ->Arg(int(projectgen::Variant::Dirty))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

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
