// The classification by ISYBAU 96 and 2001 of a whole large generated project, realistic variant
// (10,000 sections with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000
// observations, a third of the surveys each of ISYBAU 96, 2001 and 2006; bench/support), as the
// explorer's project node runs it: the section and manhole classifiers of both versions one after
// the other, opened through the program's open routine.
//
// Besides the counters of Google Benchmark it prints two lines (support/ClassificationRun.h), for
// the first classification of a fresh copy of the project and for a repeated one: the observations
// of the two versions' surveys classified per second (wall-clock and processor time), the heap the
// process holds with the project open and its highest mark during the run, and the time of a bare
// SQLite read (C API, every column) of those surveys' observations, sections and manholes, measured
// in the same run.
//
// FQ_BENCH_PROJECT names a file to keep between runs (generated when missing; the runs classify
// copies of it, so it stays unclassified); otherwise a project is generated into the temporary
// folder and removed afterwards.

#include "classification96/BewerterLauf.h"

#include "support/ClassificationRun.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_Classification96Projekt(benchmark::State& state)
{
    benchproject::measureClassification(
        state, "ISYBAU 96 and 2001", {QStringLiteral("0196"), QStringLiteral("0601")}, [] {
            using namespace bewertung;
            int64_t findings = 0;
            for (const Version v : {Version::Isy96, Version::Isy01}) {
                std::unique_ptr<HaltungsBewerter> sections = HaltungsBewerter::create(v);
                std::unique_ptr<SchachtBewerter> manholes = SchachtBewerter::create(v);
                findings += sections->BewerteByNode(-1, 0, -1);
                findings += manholes->BewerteByNode(-1, 0);
            }
            return findings;
        });
}
BENCHMARK(BM_Classification96Projekt)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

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
