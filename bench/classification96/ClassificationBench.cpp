// The classification by ISYBAU 96 and 2001 of a whole large generated project, realistic variant
// (10,000 sections with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000
// observations, and five times as many, a third of the surveys each of ISYBAU 96, 2001 and 2006;
// bench/support), as the explorer's project node runs it: the section and manhole classifiers of
// both versions one after the other, opened through the program's open routine.
//
// Two benchmarks, each iteration on a fresh copy of the generated project: the first
// classification (BM_Classification96First) and a repeated one (BM_Classification96Repeat).
// Besides the counters of Google Benchmark each prints one line (support/ClassificationRun.h):
// the observations of the two versions' surveys classified per second (wall-clock and processor
// time), the heap the process holds with the project open and its highest mark during the run,
// the time of its bare twin, a bare SQLite read (C API, every column) of those surveys'
// observations, sections and manholes from the same file in the same iteration, and the ratio of
// the run to it; then the lines of the write twin and of the rounds. FQ_BENCH_ROUNDS sets the
// number of rounds (iterations; 2 unless set). And BM_Classification96Property: the surveys of
// one property as the table view classifies them (see there).
//
// FQ_BENCH_DIR names a folder to keep the generated projects in between runs
// (classification_mixed_<size>.fq7, generated when missing; the runs classify copies of them, so
// they stay unclassified); otherwise they are generated into the temporary folder and removed
// afterwards.

#include "classification96/BewerterLauf.h"

#include "support/BenchProject.h"
#include "support/ClassificationRun.h"
#include "support/PairedRounds.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

benchproject::Classification classification96(int thousands)
{
    return {"ISYBAU 96 and 2001",
            "ISYBAU 96 and 2001",
            {QStringLiteral("0196"), QStringLiteral("0601")},
            QStringLiteral("classification_mixed_%1k.fq7").arg(thousands),
            projectgen::sizeOf(thousands * 1000, projectgen::Variant::Realistic),
            thousands,
            [] {
                using namespace bewertung;
                int64_t findings = 0;
                for (const Version v : {Version::Isy96, Version::Isy01}) {
                    std::unique_ptr<HaltungsBewerter> sections = HaltungsBewerter::create(v);
                    std::unique_ptr<SchachtBewerter> manholes = SchachtBewerter::create(v);
                    findings += sections->BewerteByNode(-1, 0, -1);
                    findings += manholes->BewerteByNode(-1, 0);
                }
                return findings;
            }};
}

void BM_Classification96First(benchmark::State& state)
{
    benchproject::measureClassification(state, classification96(int(state.range(0))), false);
}
void BM_Classification96Repeat(benchmark::State& state)
{
    benchproject::measureClassification(state, classification96(int(state.range(0))), true);
}
void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kobs"});
    b->Arg(200);
    b->Arg(1000);
    b->Unit(benchmark::kMillisecond)->Iterations(benchsupport::roundsWanted(2))->UseRealTime();
}
BENCHMARK(BM_Classification96First)->Apply(sizes);
BENCHMARK(BM_Classification96Repeat)->Apply(sizes);

// The surveys of the first property classified as the table view classifies the surveys selected
// in it: for each survey, the section and manhole classifiers of ISYBAU 96 and 2001 one after the
// other, each over that survey. The surveys have the same size in every project, the property
// holds more of them in a larger one: the time per observation should stay. Each iteration opens
// a fresh copy of the project and reads the rows of the shared recordsets and the observations'
// names, as the program reads them between the events after the open, and classifies the first
// survey of another property (not timed). Prints the observations of the property's surveys of
// ISYBAU 96 and 2001, the time (wall-clock and processor) and the time per observation, the
// medians of the rounds (FQ_BENCH_ROUNDS, 3 unless set).
void BM_Classification96Property(benchmark::State& state)
{
    using namespace bewertung;
    const int thousands = int(state.range(0));
    const benchproject::Classification c = classification96(thousands);
    const QString generated = benchproject::realisticProject(c.fileName, c.size);
    const QString path =
        benchproject::scratch().filePath(QStringLiteral("bench_classification_property.fq7"));
    using benchproject::projectValue;
    benchproject::TimedRounds rounds;
    qlonglong observations = 0;
    int surveys = 0;
    const auto classify = [](const std::vector<int>& ids) {
        int64_t findings = 0;
        for (const int id : ids)
            for (const Version v : {Version::Isy96, Version::Isy01}) {
                findings += HaltungsBewerter::create(v)->BewerteByNode(1, id, -1);
                findings += SchachtBewerter::create(v)->BewerteByNode(1, id);
            }
        return findings;
    };
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (!QFile::copy(generated, path)) {
            state.SkipWithError("the generated project cannot be copied");
            return;
        }
        {
            benchproject::OpenProject project(path);
            benchproject::readRowsAsAfterTheOpen();
            const int property = int(projectValue(QStringLiteral("SELECT MIN(ID) FROM Liegenschaft")));
            const int other = int(
                projectValue(QStringLiteral("SELECT MIN(ID) FROM Liegenschaft WHERE ID > ?"), {property}));
            std::vector<int> ids;
            for (int id = 0;;) {
                id =
                    int(projectValue(QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE LiegenID = ? AND "
                                                    "ID > ? AND VersionsNr IN ('0196', '0601')"),
                                     {property, id}));
                if (id == 0)
                    break;
                ids.push_back(id);
            }
            surveys = int(ids.size());
            const QString inProperty = QStringLiteral("JOIN Untersuchung u ON u.ID = h.UntersuchungID WHERE "
                                                      "u.LiegenID = ? AND u.VersionsNr IN ('0196', "
                                                      "'0601')");
            observations =
                projectValue(
                    QStringLiteral("SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON z.ID = i.ZustandID "
                                   "JOIN UHaltung h ON h.ID = z.UHaltungID ") +
                        inProperty,
                    {property}) +
                projectValue(
                    QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht i JOIN Zustand_Schacht z ON "
                                   "z.ID = i.Zustand_SchachtID JOIN USchacht h ON h.ID = z.USchachtID ") +
                        inProperty,
                    {property});
            classify(
                {int(projectValue(QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE LiegenID = ? AND "
                                                 "VersionsNr IN ('0196', '0601')"),
                                  {other}))});
            state.ResumeTiming();
            rounds.time([&] { benchmark::DoNotOptimize(classify(ids)); });
            state.PauseTiming();
        }
        state.ResumeTiming();
        std::printf(
            "ISYBAU 96 and 2001 property in %dk round: %d surveys, %lld observations %.3f s (processor %.3f "
            "s)\n",
            thousands, surveys, observations, rounds.wall.back(), rounds.cpu.back());
    }
    QFile::remove(path);
    const double w = rounds.medianWall(), p = rounds.medianCpu();
    const double n = double(std::max<qlonglong>(observations, 1));
    std::printf(
        "ISYBAU 96 and 2001 property in %dk, medians of %zu rounds: %d surveys, %lld observations %.3f s "
        "(processor %.3f s), %.2f us per observation (processor %.2f us)\n",
        thousands, rounds.wall.size(), surveys, observations, w, p, w * 1e6 / n, p * 1e6 / n);
    std::fflush(stdout);
    state.counters["property_s"] = w;
}
BENCHMARK(BM_Classification96Property)
    ->ArgNames({"kobs"})
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(3))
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
