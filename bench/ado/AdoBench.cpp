// Measurements of the data layer on a large generated project (10,000 sections, 20,000 runs,
// 200,000 observations, 3,000 manholes with 30,000 observations; the template project's schema).
// Every figure of the layer has a twin "Bare" figure: the same work done directly with the SQLite
// C API in the same run, on a connection with the same settings. Built as bench_ado_memory, the
// program counts every allocation (AllocationCounter) and gives the memory figures only, beside the
// bytes the table takes in the project file (the counting would slow the timed figures).

#include "ado/Recordset.h"
#include "ado/RowGroups.h"
#include "basic/Basic.h"
#include "core/data/DE.h"
#include "jetsql/JetSql.h"
#include "support/BareOpen.h"
#include "support/BareStep.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"
#include "support/ResidentMemory.h"
#ifdef FQ_BENCH_MEMORY
#include "support/AllocationCounter.h"
#endif

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Project {
    bool keep = false;
    QString path;
    projectgen::Counts counts;
};

// Where the project lies; a project generated for this run only is removed at its end.
const Project& place()
{
    static const Project p = [] {
        Project pr;
        // FQ_BENCH_PROJECT names a file to keep between runs (generated when missing)
        pr.keep = qEnvironmentVariableIsSet("FQ_BENCH_PROJECT");
        pr.path =
            pr.keep ? qEnvironmentVariable("FQ_BENCH_PROJECT")
                    : QDir(QDir::tempPath())
                          .filePath(
                              QStringLiteral("fq_bench_ado_%1.fq7").arg(QCoreApplication::applicationPid()));
        return pr;
    }();
    return p;
}

const Project& project()
{
    static Project p = [] {
        Project pr = place();
        if (pr.keep && QFile::exists(pr.path)) {
            pr.counts = projectgen::countsOf(pr.path);
            return pr;
        }
        // FQ_BENCH_OBSERVATIONS: the observations of the project (200,000 unless set; the other
        // tables grow with them)
        bool ok = false;
        const int observations = qEnvironmentVariableIntValue("FQ_BENCH_OBSERVATIONS", &ok);
        projectgen::Size size;
        if (ok && observations >= 1000) {
            size.sections = observations / 20;
            size.manholes = int(int64_t(observations) * 3 / 200);
            size.properties = std::max(1, observations / 50000);
            size.surveys = std::max(1, observations / 10000);
        }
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

const QString kInspektion = QStringLiteral("SELECT Inspektion.* FROM Inspektion ORDER BY ZustandID, "
                                           "Stationierung, TmcStd, TmcMin, TmcSec, TmcVollHalb, KuerzelID");

// A bare step loop: every column of every row read once.
int64_t bareStep(sqlite3* db, const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& bind = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    if (bind)
        bind(st);
    const int64_t sum = benchsupport::stepAndTouch(st);
    sqlite3_finalize(st);
    return sum;
}

sqlite3* openBare()
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(project().path).constData(), &db,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    jetsql::registerFunctions(db);
    // the settings the layer's connection has
    sqlite3_exec(db, benchsupport::kProgramSettings, nullptr, nullptr, nullptr);
    return db;
}

ado::ConnectionPtr openLayer()
{
    auto conn = ado::Connection::create();
    conn->open(project().path);
    return conn;
}

// ---- Opening all shared recordsets -----------------------------------------------------------------

double secondsSince(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

// The CPU time of the calling thread so far.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The recordsets of the program's command catalogue, opened as a project opens them (commands with
// parameters with their defaults, then no filter, no sort, "Update Criteria" 0).
// One opening of every shared recordset on a new connection, each read whole; its seconds. peakMb
// takes the memory it held at its peak, rows and count what it read.
double openAllOnce(double& peakMb, int64_t& rows, int& count)
{
    residentmemory::resetPeak();
    const long before = residentmemory::residentKb();
    QElapsedTimer timer;
    timer.start();
    auto conn = openLayer();
    std::vector<ado::RecordsetPtr> all;
    rows = 0;
    count = 0;
    for (const DECommand& c : DE::commands()) {
        if (!c.hasRecordset())
            continue;
        auto cmd = ado::Command::create(c.name, c.statement());
        cmd->setActiveConnection(conn);
        cmd->refreshParameters();
        for (int i = 0; i < c.parameters.size() && i < cmd->parameterCount(); ++i)
            if (c.parameters[i].defaultValue)
                cmd->parameter(i).defaultValue = *c.parameters[i].defaultValue;
        auto rs = ado::Recordset::create();
        rs->open(cmd);
        rs->setFilter(QVariant(0));
        rs->setSort(QString());
        rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        rows += rs->recordCount();
        ++count;
        all.push_back(rs);
    }
    const double seconds = secondsSince(timer);
    peakMb = double(residentmemory::peakKb() - before) / 1024.0;
    all.clear(); // releasing is not part of opening
    return seconds;
}

// The same statements as the translator gives them (translated before the clock runs), each row
// stepped and every column read once.
QList<QByteArray> bareStatements()
{
    sqlite3* probe = openBare();
    const jetsql::SchemaNames names = jetsql::SchemaNames::fromDatabase(probe);
    QList<QByteArray> statements;
    for (const DECommand& c : DE::commands())
        if (c.hasRecordset())
            statements << jetsql::translate(c.statement(), names).sql.toUtf8();
    sqlite3_close_v2(probe);
    return statements;
}

double bareOpenAllOnce(const QList<QByteArray>& statements)
{
    // The memory the allocator keeps goes back to the kernel first, as before each opening of the
    // layer (openAllOnce, for its peak): otherwise the bare read's page cache would reuse the pages
    // of the round before without a fault, and the layer would take every page anew.
    malloc_trim(0);
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = openBare();
    int64_t sum = 0;
    for (const QByteArray& sql : statements)
        sum += bareStep(db, sql, [](sqlite3_stmt* st) {
            for (int i = 1; i <= sqlite3_bind_parameter_count(st); ++i)
                sqlite3_bind_text(st, i, "0", 1, SQLITE_STATIC);
        });
    benchmark::DoNotOptimize(sum);
    sqlite3_close_v2(db);
    return secondsSince(timer);
}

void OpenSharedRecordsets_Layer(benchmark::State& state)
{
    int64_t rows = 0;
    int count = 0;
    double peakMb = 0;
    for (auto _ : state)
        state.SetIterationTime(openAllOnce(peakMb, rows, count));
    state.counters["recordsets"] = double(count);
    state.counters["rows"] = double(rows);
    state.counters["peak MB"] = peakMb;
}
BENCHMARK(OpenSharedRecordsets_Layer)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void OpenSharedRecordsets_Bare(benchmark::State& state)
{
    const QList<QByteArray> statements = bareStatements();
    for (auto _ : state)
        state.SetIterationTime(bareOpenAllOnce(statements));
    state.counters["recordsets"] = double(statements.size());
}
BENCHMARK(OpenSharedRecordsets_Bare)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The ratio from rounds that open the recordsets and run the bare reads by turns (which goes first
// changes every round); the median of the rounds' ratios is reported.
void OpenSharedRecordsets_Ratio(benchmark::State& state)
{
    const QList<QByteArray> statements = bareStatements();
    benchsupport::PairedRounds rounds;
    double peakMb = 0;
    for (auto _ : state) {
        int64_t rows = 0;
        int count = 0;
        double peak = 0, layer = 0, bare = 0;
        const bool layerFirst = rounds.layerFirst();
        if (layerFirst)
            layer = openAllOnce(peak, rows, count);
        bare = bareOpenAllOnce(statements);
        if (!layerFirst)
            layer = openAllOnce(peak, rows, count);
        state.SetIterationTime(layer + bare);
        peakMb = std::max(peakMb, peak);
        rounds.add(layer, bare);
    }
    std::printf(
        "opening all shared recordsets: %d observations, %zu rounds: layer %.3f-%.3f s, bare %.3f-%.3f s, "
        "ratio %.2f (median; %.2f-%.2f; goal 1.3 at most), peak %.0f MB\n",
        project().counts.observations, rounds.size(), rounds.layers().low, rounds.layers().high,
        rounds.bares().low, rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest(), peakMb);
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}
BENCHMARK(OpenSharedRecordsets_Ratio)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- Filter "ZustandID=n" and Find "ID=n" per call -------------------------------------------------

void FilterZustandID_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> run(1, project().counts.runs);
    rs->setFilter(QStringLiteral("ZustandID=1")); // the index is built by the first filter
    int64_t found = 0;
    for (auto _ : state) {
        rs->setFilter(QStringLiteral("ZustandID=%1").arg(run(rnd)));
        found += rs->recordCount();
    }
    state.counters["rows/call"] = double(found) / double(state.iterations());
    state.counters["rows held"] = double(project().counts.observations);
}
BENCHMARK(FilterZustandID_Layer)->Unit(benchmark::kMicrosecond);

void FilterZustandID_Bare(benchmark::State& state)
{
    sqlite3* db = openBare();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Inspektion WHERE ZustandID = ?1", -1, &st, nullptr);
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> run(1, project().counts.runs);
    int64_t found = 0;
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, run(rnd));
        const int n = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            ++found;
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(sqlite3_column_type(st, c));
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    state.counters["rows/call"] = double(found) / double(state.iterations());
}
BENCHMARK(FilterZustandID_Bare)->Unit(benchmark::kMicrosecond);

// A run's observations read whole (every column's value of every row), as a walk over the project
// reads them: through a read-only clone filtered on the run, and through the grouped row view of the
// recordset (no filter, no move); FilterZustandID_Bare above is their bare twin.
void ReadRunClone_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    const ado::RecordsetPtr walk = rs->clone(ado::adLockReadOnly);
    walk->setFilter(QStringLiteral("ZustandID=1")); // the index is built by the first filter
    const int n = walk->fields().count();
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> run(1, project().counts.runs);
    int64_t found = 0;
    for (auto _ : state) {
        walk->setFilter(QStringLiteral("ZustandID=%1").arg(run(rnd)));
        for (; !walk->eof(); walk->moveNext()) {
            ++found;
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(walk->value(c));
        }
    }
    state.counters["rows/call"] = double(found) / double(state.iterations());
}
BENCHMARK(ReadRunClone_Layer)->Unit(benchmark::kMicrosecond);

void ReadRunGroup_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    const ado::RowGroups groups(rs, QStringLiteral("ZustandID"));
    (void)groups.of(1); // the index is built by the first call
    const int n = rs->fields().count();
    std::mt19937 rnd(7);
    std::uniform_int_distribution<int> run(1, project().counts.runs);
    int64_t found = 0;
    for (auto _ : state) {
        for (const ado::RowView row : groups.of(run(rnd))) {
            ++found;
            for (int c = 0; c < n; ++c)
                benchmark::DoNotOptimize(row.value(c));
        }
    }
    state.counters["rows/call"] = double(found) / double(state.iterations());
}
BENCHMARK(ReadRunGroup_Layer)->Unit(benchmark::kMicrosecond);

void FilterFirstCallBuildsIndex_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    for (auto _ : state) {
        state.PauseTiming();
        auto rs = ado::Recordset::create();
        rs->open(kInspektion, conn);
        state.ResumeTiming();
        rs->setFilter(QStringLiteral("ZustandID=77"));
        benchmark::DoNotOptimize(rs->recordCount());
        state.PauseTiming();
        rs.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(FilterFirstCallBuildsIndex_Layer)->Unit(benchmark::kMillisecond)->Iterations(3);

void FindID_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    std::mt19937 rnd(11);
    std::uniform_int_distribution<int> id(1, project().counts.observations);
    rs->find(QStringLiteral("ID=1"));
    int64_t hits = 0;
    for (auto _ : state) {
        rs->moveFirst();
        rs->find(QStringLiteral("ID=%1").arg(id(rnd)));
        hits += rs->eof() ? 0 : 1;
    }
    state.counters["found"] = double(hits) / double(state.iterations());
}
BENCHMARK(FindID_Layer)->Unit(benchmark::kMicrosecond);

void FindID_Bare(benchmark::State& state)
{
    sqlite3* db = openBare();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Inspektion WHERE ID = ?1", -1, &st, nullptr);
    std::mt19937 rnd(11);
    std::uniform_int_distribution<int> id(1, project().counts.observations);
    for (auto _ : state) {
        sqlite3_bind_int(st, 1, id(rnd));
        while (sqlite3_step(st) == SQLITE_ROW)
            benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(FindID_Bare)->Unit(benchmark::kMicrosecond);

// ---- Find-next loop: every observation with DatensatzOK = True, one Find a call -------------------

// state.range(0): 0 natural order, 1 sorted by Stationierung, 2 filtered (KuerzelID <> 120).
void FindNextLoop_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    if (state.range(0) == 1)
        rs->setSort(QStringLiteral("Stationierung"));
    else if (state.range(0) == 2)
        rs->setFilter(QStringLiteral("KuerzelID <> 120"));
    const QString criteria = QStringLiteral("DatensatzOK = True");
    rs->moveFirst();
    rs->find(criteria); // the index is built by the first find
    int64_t found = 0;
    for (auto _ : state) {
        if (rs->eof()) {
            rs->moveFirst();
            rs->find(criteria);
        } else {
            rs->find(criteria, 1);
        }
        found += rs->eof() ? 0 : 1;
    }
    state.SetLabel(state.range(0) == 0 ? "natural order" : (state.range(0) == 1 ? "sorted" : "filtered"));
    state.counters["found/call"] = double(found) / double(state.iterations());
    state.counters["rows held"] = double(rs->recordCount());
}
BENCHMARK(FindNextLoop_Layer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// The same rows stepped one a call from a statement ordered as the sorted view.
void FindNextLoop_Bare(benchmark::State& state)
{
    sqlite3* db = openBare();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM Inspektion WHERE DatensatzOK = -1 ORDER BY Stationierung", -1, &st,
                       nullptr);
    sqlite3_step(st); // the sort is done by the first step
    for (auto _ : state) {
        if (sqlite3_step(st) != SQLITE_ROW) {
            sqlite3_reset(st);
            sqlite3_step(st);
        }
        benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
}
BENCHMARK(FindNextLoop_Bare)->Unit(benchmark::kMicrosecond);

// ---- AddNew + Update of 100,000 observations in one transaction ------------------------------------

constexpr int kBulk = 100000;

// Minor page faults of the process so far (memory touched for the first time costs one each).
long pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// The page faults from here on: the free memory the allocator keeps is given back to the kernel
// first, or work that reuses the memory of the benchmarks before it (the recordsets they released)
// would touch no new page and count none.
long pageFaultsFromHere()
{
    malloc_trim(0);
    return pageFaults();
}

// One timed insert of kBulk observations through a recordset, in a transaction rolled back after
// it; its seconds. faults adds the page faults of the timed part.
double layerInsertOnce(const ado::ConnectionPtr& conn, long& faults, double* cpu = nullptr)
{
    const QDateTime now = basic::wallClock(QDate(2024, 5, 6), QTime(7, 8, 9));
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    rs->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
    conn->beginTrans();
    int id = project().counts.firstFreeObservationId;
    const long faultsBefore = pageFaultsFromHere();
    const double cpuBefore = threadCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    benchsupport::ProfilerWindow profiled;
    for (int i = 0; i < kBulk; ++i) {
        rs->addNew();
        rs->setValue(QStringLiteral("ID"), id++);
        rs->setValue(QStringLiteral("ZustandID"), 1 + i % project().counts.runs);
        rs->setValue(QStringLiteral("KuerzelID"), 1 + i % 300);
        rs->setValue(QStringLiteral("Stationierung"), i * 0.5);
        rs->setValue(QStringLiteral("TmcStd"), 0);
        rs->setValue(QStringLiteral("TmcMin"), i % 60);
        rs->setValue(QStringLiteral("TmcSec"), i % 59);
        rs->setValue(QStringLiteral("TmcVollHalb"), 0);
        rs->setValue(QStringLiteral("ArtPosition"), 1);
        rs->setValue(QStringLiteral("NumZusatz1"), 2.5);
        rs->setValue(QStringLiteral("Streckenschaden"), i % 7 ? QVariant() : QVariant(QStringLiteral("A")));
        rs->setValue(QStringLiteral("Bemerkung"),
                     i % 5 ? QVariant() : QVariant(QStringLiteral("Riss im Scheitel")));
        rs->setValue(QStringLiteral("Schadensklasse"), 3);
        rs->setValue(QStringLiteral("AenderungDatum"), now);
        rs->setValue(QStringLiteral("DatensatzOK"), false);
        rs->update();
    }
    const double seconds = secondsSince(timer);
    if (cpu)
        *cpu = threadCpuSeconds() - cpuBefore;
    faults += pageFaults() - faultsBefore;
    conn->rollbackTrans();
    return seconds;
}

// The same rows through one prepared INSERT, bound and stepped row by row.
struct BareInsert {
    sqlite3* db = openBare();
    sqlite3_stmt* st = nullptr;
    BareInsert()
    {
        sqlite3_prepare_v2(db,
                           "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, TmcMin, "
                           "TmcSec, TmcVollHalb, ArtPosition, NumZusatz1, Streckenschaden, Bemerkung, "
                           "Schadensklasse, AenderungDatum, DatensatzOK) "
                           "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15)",
                           -1, &st, nullptr);
    }
    ~BareInsert()
    {
        sqlite3_finalize(st);
        sqlite3_close_v2(db);
    }
    double once(long& faults, double* cpu = nullptr)
    {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        int id = project().counts.firstFreeObservationId;
        const long faultsBefore = pageFaultsFromHere();
        const double cpuBefore = threadCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        benchsupport::ProfilerWindow profiled;
        for (int i = 0; i < kBulk; ++i) {
            sqlite3_bind_int(st, 1, id++);
            sqlite3_bind_int(st, 2, 1 + i % project().counts.runs);
            sqlite3_bind_int(st, 3, 1 + i % 300);
            sqlite3_bind_double(st, 4, i * 0.5);
            sqlite3_bind_int(st, 5, 0);
            sqlite3_bind_int(st, 6, i % 60);
            sqlite3_bind_int(st, 7, i % 59);
            sqlite3_bind_int(st, 8, 0);
            sqlite3_bind_int(st, 9, 1);
            sqlite3_bind_double(st, 10, 2.5);
            if (i % 7)
                sqlite3_bind_null(st, 11);
            else
                sqlite3_bind_text(st, 11, "A", 1, SQLITE_STATIC);
            if (i % 5)
                sqlite3_bind_null(st, 12);
            else
                sqlite3_bind_text(st, 12, "Riss im Scheitel", -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 13, 3);
            sqlite3_bind_text(st, 14, "2024-05-06 07:08:09", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 15, 0);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        const double seconds = secondsSince(timer);
        if (cpu)
            *cpu = threadCpuSeconds() - cpuBefore;
        faults += pageFaults() - faultsBefore;
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return seconds;
    }
};

void BulkInsert100k_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    long faults = 0;
    for (auto _ : state)
        state.SetIterationTime(layerInsertOnce(conn, faults));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBulk);
    state.counters["faults/iter"] = double(faults) / double(state.iterations());
}
BENCHMARK(BulkInsert100k_Layer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BulkInsert100k_Bare(benchmark::State& state)
{
    BareInsert bare;
    long faults = 0;
    for (auto _ : state)
        state.SetIterationTime(bare.once(faults));
    state.SetItemsProcessed(int64_t(state.iterations()) * kBulk);
    state.counters["faults/iter"] = double(faults) / double(state.iterations());
}
BENCHMARK(BulkInsert100k_Bare)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The ratio: the layer and the bare loop run by turns (which goes first changes every round), so
// that both meet the machine in the same state; each round gives one ratio, the median is reported.
// Beside the wall-clock ratio, the ratio of the CPU time of the thread: on a machine shared with
// others, the time the thread waited for a CPU is in the first and not in the second.
void BulkInsert100k_Ratio(benchmark::State& state)
{
    auto conn = openLayer();
    BareInsert bare;
    std::vector<double> speeds, cpuSpeeds, layers, bares;
    long faults = 0;
    for (auto _ : state) {
        const bool layerFirst = speeds.size() % 2 == 0;
        double layer = 0, b = 0, layerCpu = 0, bareCpu = 0;
        if (layerFirst)
            layer = layerInsertOnce(conn, faults, &layerCpu);
        b = bare.once(faults, &bareCpu);
        if (!layerFirst)
            layer = layerInsertOnce(conn, faults, &layerCpu);
        state.SetIterationTime(layer + b);
        layers.push_back(layer);
        bares.push_back(b);
        speeds.push_back(b / layer); // the speed of the layer over the bare loop's
        cpuSpeeds.push_back(bareCpu / layerCpu);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto [slow, fast] = std::minmax_element(speeds.begin(), speeds.end());
    std::printf("bulk insert of %d observations, %zu rounds: layer %.3f-%.3f s, bare %.3f-%.3f s, "
                "speed %.2fx the bare loop's (median; %.2fx-%.2fx; goal 0.85x at least), in CPU time %.2fx\n",
                kBulk, speeds.size(), *std::min_element(layers.begin(), layers.end()),
                *std::max_element(layers.begin(), layers.end()),
                *std::min_element(bares.begin(), bares.end()), *std::max_element(bares.begin(), bares.end()),
                median(speeds), *slow, *fast, median(cpuSpeeds));
    std::fflush(stdout);
    state.counters["speed"] = median(speeds);
    state.counters["cpu speed"] = median(cpuSpeeds);
}
BENCHMARK(BulkInsert100k_Ratio)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();

// ---- Requery and a walk over all observations ------------------------------------------------------

void RequeryInspektion_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    for (auto _ : state) {
        rs->requery();
        benchmark::DoNotOptimize(rs->recordCount());
    }
    state.counters["rows"] = double(rs->recordCount());
}
BENCHMARK(RequeryInspektion_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);

using residentmemory::peakKb;
using residentmemory::residentKb;
inline void resetPeakMemory()
{
    residentmemory::resetPeak();
}

// The memory a Requery of all 55 columns of the observations takes at its peak, against the memory
// the recordset holds after opening (steady): both above the memory before opening, with the
// connection's page cache already filled.
void RequeryInspektionMemory_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    {
        auto warm = ado::Recordset::create();
        warm->open(kInspektion, conn);
    }
    double steady = 0, peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeakMemory();
        const long before = residentKb();
        auto rs = ado::Recordset::create();
        rs->open(kInspektion, conn);
        rs->setSort(QStringLiteral("Stationierung"));
        const long opened = residentKb();
        resetPeakMemory();
        state.ResumeTiming();
        rs->requery();
        state.PauseTiming();
        steady = std::max(steady, double(opened - before) / 1024.0);
        peak = std::max(peak, double(std::max(peakKb(), residentKb()) - before) / 1024.0);
        rs.reset();
        state.ResumeTiming();
    }
    state.counters["steady MB"] = steady;
    state.counters["peak MB"] = peak;
    state.counters["peak/steady"] = steady > 0 ? peak / steady : 0;
}
BENCHMARK(RequeryInspektionMemory_Layer)->Unit(benchmark::kMillisecond)->Iterations(2);

void RequeryInspektion_Bare(benchmark::State& state)
{
    sqlite3* db = openBare();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareStep(db, kInspektion.toUtf8()));
    sqlite3_close_v2(db);
}
BENCHMARK(RequeryInspektion_Bare)->Unit(benchmark::kMillisecond)->Iterations(5);

void WalkInspektionThreeFields_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    auto rs = ado::Recordset::create();
    rs->open(kInspektion, conn);
    for (auto _ : state) {
        double sum = 0;
        rs->moveFirst();
        while (!rs->eof()) {
            sum += rs->value(QStringLiteral("Stationierung")).toDouble() +
                   rs->value(QStringLiteral("KuerzelID")).toInt();
            benchmark::DoNotOptimize(rs->value(QStringLiteral("Bemerkung")));
            rs->moveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(WalkInspektionThreeFields_Layer)->Unit(benchmark::kMillisecond)->Iterations(5);

#ifdef FQ_BENCH_MEMORY

// ---- Memory of the held rows, of their equality indexes, and the peak of a Requery -----------------

// The bytes a table takes in the project file: its b-tree's pages (internal, leaf and overflow), as
// SQLite's dbstat virtual table reports them, and the bytes of its rows' records among them.
struct TableBytes {
    int64_t pages = 0;
    int64_t payload = 0;
};

TableBytes tableBytes(const char* table)
{
    TableBytes t;
    sqlite3* db = openBare();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT sum(pgsize), sum(payload) FROM dbstat WHERE name = ?1", -1, &st,
                           nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "no dbstat in this SQLite: %s\n", sqlite3_errmsg(db));
    } else {
        sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) {
            t.pages = sqlite3_column_int64(st, 0);
            t.payload = sqlite3_column_int64(st, 1);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return t;
}

int64_t heapBytes()
{
    return benchmem_allocated_bytes();
}

// The observations held by a recordset opened as the program opens them (all columns, in station
// order). The page cache of the connection is filled by a first opening before anything is counted,
// so the figures are the recordset's own: its rows (bytes per row, and their ratio to the table's
// pages in the file, goal 2 at most), the equality indexes the first filter by ZustandID and the
// first find by ID build, and the highest heap during a Requery over the recordset's steady bytes
// (goal 1.2 at most).
void MemoryHeldObservations_Layer(benchmark::State& state)
{
    auto conn = openLayer();
    {
        auto warm = ado::Recordset::create();
        warm->open(kInspektion, conn);
        warm->requery();
    }
    const TableBytes file = tableBytes("Inspektion");
    int64_t held = 0, zustandIndex = 0, idIndex = 0, peak = 0, afterRequery = 0, left = 0;
    int rows = 0;
    for (auto _ : state) {
        const int64_t base = heapBytes();
        auto rs = ado::Recordset::create();
        rs->open(kInspektion, conn);
        held = heapBytes() - base;
        rows = rs->recordCount();
        benchmem_reset_peak();
        rs->requery();
        peak = benchmem_peak_bytes() - base;
        afterRequery = heapBytes() - base;
        int64_t before = heapBytes();
        rs->setFilter(QStringLiteral("ZustandID=1"));
        rs->setFilter(QVariant(0));
        zustandIndex = heapBytes() - before;
        before = heapBytes();
        rs->find(QStringLiteral("ID=1"));
        idIndex = heapBytes() - before;
        rs.reset();
        left = heapBytes() - base;
    }
    const double n = std::max(rows, 1);
    state.counters["rows"] = rows;
    state.counters["bytes/row"] = double(held) / n;
    state.counters["file bytes/row"] = double(file.pages) / n;
    state.counters["record bytes/row"] = double(file.payload) / n;
    state.counters["ratio to file"] = file.pages ? double(held) / double(file.pages) : 0;
    state.counters["ratio goal"] = 2;
    state.counters["ZustandID index bytes/row"] = double(zustandIndex) / n;
    state.counters["ID index bytes/row"] = double(idIndex) / n;
    state.counters["index MB"] = double(zustandIndex + idIndex) / 1e6;
    state.counters["held MB"] = double(held) / 1e6;
    state.counters["requery peak ratio"] = held ? double(peak) / double(held) : 0;
    state.counters["peak goal"] = 1.2;
    state.counters["after requery ratio"] = held ? double(afterRequery) / double(held) : 0;
    state.counters["MB left after release"] = double(left) / 1e6;
}
BENCHMARK(MemoryHeldObservations_Layer)->Unit(benchmark::kMillisecond)->Iterations(1);

#endif // FQ_BENCH_MEMORY

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A failure (an error of the data layer, say) ends the run here, and the generated project
    // goes with it as after a run without one.
    int rc = 0;
    try {
        project();
        benchmark::Initialize(&argc, argv);
#ifdef FQ_BENCH_MEMORY
        benchmark::RunSpecifiedBenchmarks(std::string("^Memory"));
#else
        benchmark::RunSpecifiedBenchmarks();
#endif
        benchmark::Shutdown();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_ado: %s\n", e.what());
        rc = 1;
    }
    if (!place().keep)
        QFile::remove(place().path);
    return rc;
}
