// The classification by ISYBAU 2006 of a whole large generated project, realistic variant (10,000
// sections with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000 observations, a
// third of the surveys each of ISYBAU 96, 2001 and 2006; bench/support), as the explorer's project
// node runs it: the section and then the manhole classifier, opened through the program's open
// routine. The runs read the rows the shared recordsets hold, through the same row access as the
// 96/2001 classification, and write in batches.
//
// Besides the counters of Google Benchmark it prints one line: the observations of the ISYBAU 2006
// surveys classified per second (wall-clock and processor time), the heap the process holds with
// the project open and its highest mark during the run, and the time of a bare SQLite read (C API,
// every column) of the 2006 observations, sections and manholes, measured in the same run.
//
// FQ_BENCH_PROJECT names a file to keep between runs (generated when missing); otherwise a project
// is generated into the temporary folder and removed afterwards.

#include "classification06/Isybau06Bewerter.h"

#include "jetsql/JetSql.h"
#include "support/AllocationCounter.h"
#include "support/BenchProject.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

using benchproject::cpuSeconds;
using benchproject::OpenProject;
using benchproject::scratch;

const char* const kObservations2006 =
    "SELECT COUNT(*) FROM Inspektion, Zustand, UHaltung, Untersuchung WHERE Inspektion.ZustandID = "
    "Zustand.ID "
    "AND Zustand.UHaltungID = UHaltung.ID AND UHaltung.UntersuchungID = Untersuchung.ID AND "
    "Untersuchung.VersionsNr = '2006'";
const char* const kManholeObservations2006 =
    "SELECT COUNT(*) FROM Inspektion_Schacht, Zustand_Schacht, USchacht, Untersuchung WHERE "
    "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID AND Zustand_Schacht.USchachtID = USchacht.ID "
    "AND "
    "USchacht.UntersuchungID = Untersuchung.ID AND Untersuchung.VersionsNr = '2006'";
// What the run reads of the 2006 surveys, every column.
const char* const kBareReads[] = {
    "SELECT Inspektion.* FROM Inspektion, Zustand, UHaltung, Untersuchung WHERE Inspektion.ZustandID = "
    "Zustand.ID "
    "AND Zustand.UHaltungID = UHaltung.ID AND UHaltung.UntersuchungID = Untersuchung.ID AND "
    "Untersuchung.VersionsNr = '2006'",
    "SELECT Inspektion_Schacht.* FROM Inspektion_Schacht, Zustand_Schacht, USchacht, Untersuchung WHERE "
    "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID AND Zustand_Schacht.USchachtID = USchacht.ID "
    "AND "
    "USchacht.UntersuchungID = Untersuchung.ID AND Untersuchung.VersionsNr = '2006'",
    "SELECT UHaltung.* FROM UHaltung, Untersuchung WHERE UHaltung.UntersuchungID = Untersuchung.ID AND "
    "Untersuchung.VersionsNr = '2006'",
    "SELECT USchacht.* FROM USchacht, Untersuchung WHERE USchacht.UntersuchungID = Untersuchung.ID AND "
    "Untersuchung.VersionsNr = '2006'"};

int64_t count(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int64_t n = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return n;
}

struct Bare {
    double wall = 0;
    double cpu = 0;
    int64_t observations = 0;
};

Bare bareRead(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    jetsql::registerFunctions(db);
    Bare b;
    b.observations = count(db, kObservations2006) + count(db, kManholeObservations2006);
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = cpuSeconds();
    int64_t sum = 0;
    for (const char* sql : kBareReads) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            continue;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes16(st, c);
                else
                    sum += sqlite3_column_int64(st, c);
            }
        }
        sqlite3_finalize(st);
    }
    b.wall = double(timer.nsecsElapsed()) / 1e9;
    b.cpu = cpuSeconds() - cpu0;
    benchmark::DoNotOptimize(sum);
    sqlite3_close_v2(db);
    return b;
}

QString projectFile()
{
    const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_PROJECT");
    const QString path = keep ? qEnvironmentVariable("FQ_BENCH_PROJECT")
                              : scratch().filePath(QStringLiteral("bench_classification06.fq7"));
    if (!(keep && QFile::exists(path))) {
        projectgen::Size size;
        size.variant = projectgen::Variant::Realistic;
        projectgen::generate(path, size);
    }
    return path;
}

void BM_Classification06Projekt(benchmark::State& state)
{
    const QString path = projectFile();
    const Bare bare = bareRead(path);
    OpenProject project(path);
    const int64_t opened = benchmem_allocated_bytes();
    int64_t peak = 0;
    int64_t findings = 0;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        benchmem_reset_peak();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
        std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
        Isy96BewertungsParamter p;
        p.bZustBeurtAuto = true;
        sections->setParameter(p);
        manholes->setParameter(p);
        findings = sections->BewerteByNode(-1, 0, -1);
        findings += manholes->BewerteByNode(-1, 0);
        benchmark::DoNotOptimize(findings);
        sections.reset();
        manholes.reset();
        cpu += cpuSeconds() - cpu0;
        wall += double(timer.nsecsElapsed()) / 1e9;
        peak = std::max(peak, benchmem_peak_bytes());
    }
    const double runs = double(state.iterations());
    wall /= runs;
    cpu /= runs;
    state.counters["observations/s"] =
        benchmark::Counter(double(bare.observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["observations"] = double(bare.observations);
    state.counters["findings"] = double(findings);
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf(
        "realistic: %lld observations of ISYBAU 2006 surveys, %.0f classified/s (%.0f per processor "
        "second), %lld findings, heap %.0f MiB with the project open, peak %.0f MiB during the run "
        "(%.2fx), bare SQLite read of the same rows %.3f s (processor %.3f s) against the run's %.3f s "
        "(processor %.3f s)\n",
        static_cast<long long>(bare.observations), double(bare.observations) / wall,
        double(bare.observations) / cpu, static_cast<long long>(findings), double(opened) / kMiB,
        double(peak) / kMiB, double(peak) / double(std::max<int64_t>(opened, 1)), bare.wall, bare.cpu, wall,
        cpu);
    std::fflush(stdout);
}
BENCHMARK(BM_Classification06Projekt)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
