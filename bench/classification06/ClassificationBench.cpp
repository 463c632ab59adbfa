// The classification by ISYBAU 2006 of a whole large generated project, realistic variant (10,000
// sections with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000 observations, a
// third of the surveys each of ISYBAU 96, 2001 and 2006; bench/support), as the explorer's project
// node runs it: the section and then the manhole classifier, opened through the program's open
// routine. The runs read the rows the shared recordsets hold, through the same row access as the
// 96/2001 classification, and write in batches.
//
// Besides the counters of Google Benchmark it prints two lines (support/ClassificationRun.h), for
// the first classification of a fresh copy of the project and for a repeated one: the observations
// of the ISYBAU 2006 surveys classified per second (wall-clock and processor time), the heap the
// process holds with the project open and its highest mark during the run, and the time of a bare
// SQLite read (C API, every column) of the 2006 observations, sections and manholes, measured in
// the same run.
//
// FQ_BENCH_PROJECT names a file to keep between runs (generated when missing; the runs classify
// copies of it, so it stays unclassified); otherwise a project is generated into the temporary
// folder and removed afterwards.

#include "classification06/Isybau06Bewerter.h"

#include "support/ClassificationRun.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_Classification06Projekt(benchmark::State& state)
{
    benchproject::measureClassification(state, "ISYBAU 2006", {QStringLiteral("2006")}, [] {
        std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
        std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
        Isy96BewertungsParamter p;
        p.bZustBeurtAuto = true;
        sections->setParameter(p);
        manholes->setParameter(p);
        int64_t findings = sections->BewerteByNode(-1, 0, -1);
        findings += manholes->BewerteByNode(-1, 0);
        return findings;
    });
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
