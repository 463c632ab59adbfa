// The classification by ISYBAU 96 and 2001 of a whole large generated project, realistic variant
// (10,000 sections with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000
// observations, and five times as many, a third of the surveys each of ISYBAU 96, 2001 and 2006;
// bench/support), as the
// explorer's project node runs it: the section and manhole classifiers of both versions one after
// the other, opened through the program's open routine.
//
// Two benchmarks, each iteration on a fresh copy of the generated project: the first
// classification (BM_Classification96First) and a repeated one (BM_Classification96Repeat). Besides
// the counters of Google Benchmark each prints one line (support/ClassificationRun.h): the
// observations of the two versions' surveys classified per second (wall-clock and processor time),
// the heap the process holds with the project open and its highest mark during the run, the time
// of its bare twin, a bare SQLite read (C API, every column) of those surveys' observations,
// sections and manholes from the same file in the same iteration, and the ratio of the run to it;
// then the lines of the write twin and of the rounds. FQ_BENCH_ROUNDS sets the number of rounds
// (iterations; 2 unless set).
//
// FQ_BENCH_DIR names a folder to keep the generated projects in between runs
// (classification_mixed_<size>.fq7, generated when missing; the runs classify copies of them, so
// they stay unclassified); otherwise they are generated into the temporary folder and removed
// afterwards.

#include "classification96/BewerterLauf.h"

#include "support/ClassificationRun.h"
#include "support/PairedRounds.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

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
