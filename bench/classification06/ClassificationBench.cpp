// The classification by ISYBAU 2006 of a whole large generated project, realistic variant
// (bench/support): 200,000 section observations (10,000 sections with 20,000 runs, 3,000 manholes
// with 30,000 observations) and five times as many (and a tenth as many, small enough to count
// instructions under callgrind), every survey of ISYBAU 2006 or (mixed) a third
// of the surveys each of ISYBAU 96, 2001 and 2006, as the explorer's project node runs it: the
// section and then the manhole classifier, opened through the program's open routine.
//
// Two benchmarks per size, each iteration on a fresh copy of the generated project:
//  - BM_Classification06First: the first classification, which writes every result;
//  - BM_Classification06Repeat: the copy classified once (not timed), then again; nothing changes.
// Besides the counters of Google Benchmark each prints one line (support/ClassificationRun.h): the
// observations classified per second (wall-clock and processor time), the heap the process holds
// with the project open and its highest mark during the run, the time of its bare twin, a bare
// SQLite read (C API, every column) of the observations, sections and manholes of the surveys, from
// the same file in the same iteration, and the ratio of the run to it; then the lines of the write
// twin and of the rounds (support/ClassificationRun.h). FQ_BENCH_ROUNDS sets the number of rounds
// (iterations; 2 unless set).
//
// FQ_BENCH_DIR names a folder to keep the generated projects in between runs
// (classification06_<size>.fq7 and classification_mixed_<size>.fq7, generated when missing; the runs classify
// copies of them, so they stay unclassified); otherwise they are generated into the temporary folder and
// removed afterwards.

#include "classification06/Isybau06Bewerter.h"

#include "support/ClassificationRun.h"
#include "support/PairedRounds.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// mixed: a third of the surveys each of ISYBAU 96, 2001 and 2006 (as the ISYBAU 96 and 2001
// benchmark has them); otherwise every survey of ISYBAU 2006.
benchproject::Classification classification06(bool mixed, int thousands)
{
    projectgen::Size size = projectgen::sizeOf(thousands * 1000, projectgen::Variant::Realistic);
    size.onlyVersion = mixed ? 0 : 3;
    return {mixed ? "ISYBAU 2006 mixed" : "ISYBAU 2006",
            "ISYBAU 2006",
            {QStringLiteral("2006")},
            mixed ? QStringLiteral("classification_mixed_%1k.fq7").arg(thousands)
                  : QStringLiteral("classification06_%1k.fq7").arg(thousands),
            size,
            thousands,
            [] {
                std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
                std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
                Isy96BewertungsParamter p;
                p.bZustBeurtAuto = true;
                sections->setParameter(p);
                manholes->setParameter(p);
                int64_t findings = sections->BewerteByNode(-1, 0, -1);
                findings += manholes->BewerteByNode(-1, 0);
                return findings;
            }};
}

void BM_Classification06First(benchmark::State& state)
{
    benchproject::measureClassification(state, classification06(state.range(0) != 0, int(state.range(1))),
                                        false);
}
void BM_Classification06Repeat(benchmark::State& state)
{
    benchproject::measureClassification(state, classification06(state.range(0) != 0, int(state.range(1))),
                                        true);
}
void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"mixed", "kobs"});
    b->Args({0, 200});
    b->Args({0, 1000});
    b->Args({1, 200});
    b->Args({1, 1000});
    // small enough to count instructions under valgrind --tool=callgrind
    b->Args({0, 20});
    b->Unit(benchmark::kMillisecond)->Iterations(benchsupport::roundsWanted(2))->UseRealTime();
}
BENCHMARK(BM_Classification06First)->Apply(sizes);
BENCHMARK(BM_Classification06Repeat)->Apply(sizes);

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
