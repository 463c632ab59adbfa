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
// And BM_Classification06Survey: one survey of the same size classified as the explorer's survey
// node runs it, in the project of 200,000 and of 1,000,000 observations (see there); and
// BM_ClassificationOneSection: one section of all the observations, with continuous damages.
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
#include "classification96/BewerterLauf.h"

#include "support/BenchProject.h"
#include "support/ClassificationRun.h"
#include "support/PairedRounds.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

// The ISYBAU 2006 section and then manhole classifier over the explorer node (level, id), the
// classes by the rules.
int64_t classify06(int16_t level, int32_t id)
{
    std::unique_ptr<Isybau06Bewerter> sections = Isybau06Bewerter::create();
    std::unique_ptr<Isybau06SBewerter> manholes = Isybau06SBewerter::create();
    Isy96BewertungsParamter p;
    p.bZustBeurtAuto = true;
    sections->setParameter(p);
    manholes->setParameter(p);
    int64_t findings = sections->BewerteByNode(level, id, -1);
    findings += manholes->BewerteByNode(level, id);
    return findings;
}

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
            [] { return classify06(-1, 0); }};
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

// One section holding all the observations of one run (200,000 and 1,000,000, no manholes), of
// ISYBAU 2006 (version 3) or of ISYBAU 96 (version 1), with a continuous damage started every 50th
// observation (see Size::continuousEvery), classified for the first time as the explorer's project
// node runs it, beside the same twins: the partners of the continuous damages must be found
// without a pass over the whole section for each.
benchproject::Classification oneSection(int version, int thousands)
{
    projectgen::Size size;
    size.variant = projectgen::Variant::Realistic;
    size.properties = 1;
    size.surveys = 1;
    size.sections = 1;
    size.runsPerSection = 1;
    size.observationsPerRun = thousands * 1000;
    size.manholes = 1;
    size.observationsPerManhole = 10;
    size.onlyVersion = version;
    size.continuousEvery = 50;
    const bool v06 = version == 3;
    return {v06 ? "ISYBAU 2006 one section" : "ISYBAU 96 one section",
            v06 ? "ISYBAU 2006" : "ISYBAU 96",
            {v06 ? QStringLiteral("2006") : QStringLiteral("0196")},
            QStringLiteral("classification_onesection%1_%2k.fq7").arg(version).arg(thousands),
            size,
            thousands,
            [v06] {
                if (v06)
                    return classify06(-1, 0);
                using namespace bewertung;
                return int64_t(HaltungsBewerter::create(Version::Isy96)->BewerteByNode(-1, 0, -1)) +
                       SchachtBewerter::create(Version::Isy96)->BewerteByNode(-1, 0);
            }};
}

void BM_ClassificationOneSection(benchmark::State& state)
{
    benchproject::measureClassification(state, oneSection(int(state.range(0)), int(state.range(1))), false);
}
BENCHMARK(BM_ClassificationOneSection)
    ->ArgNames({"version", "kobs"})
    ->Args({3, 200})
    ->Args({3, 1000})
    ->Args({1, 200})
    ->Args({1, 1000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(2))
    ->UseRealTime();

// One survey classified as the explorer's survey node runs it: the section and manhole classifiers
// of every version, each over the survey.
int64_t classifySurvey(int survey)
{
    using namespace bewertung;
    int64_t findings = 0;
    for (const Version v : {Version::Isy96, Version::Isy01}) {
        findings += HaltungsBewerter::create(v)->BewerteByNode(1, survey, -1);
        findings += SchachtBewerter::create(v)->BewerteByNode(1, survey);
    }
    return findings + classify06(1, survey);
}

// One survey of ISYBAU 2006 (of the same size in every project) classified for the first time, in
// projects of 200,000 and 1,000,000 section observations: what the survey costs, which should not
// depend on the size of the project around it. Each iteration opens a fresh copy of the project
// and reads the rows of the shared recordsets and the observations' names, as the program reads
// them between the events after the open (after 0: the first classification after the open), or
// classifies its first survey (after 1, not timed), then times the classification of its second
// survey. Prints the survey's observations, the time (wall-clock and processor) and the time per
// observation, the medians of the rounds (FQ_BENCH_ROUNDS, 3 unless set).
void BM_Classification06Survey(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const bool afterAnother = state.range(1) != 0;
    const benchproject::Classification c = classification06(false, thousands);
    const QString generated = benchproject::realisticProject(c.fileName, c.size);
    const QString path = benchproject::scratch().filePath(QStringLiteral("bench_classification_survey.fq7"));
    using benchproject::projectValue;
    benchproject::TimedRounds rounds;
    qlonglong observations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (!QFile::copy(generated, path)) {
            state.SkipWithError("the generated project cannot be copied");
            return;
        }
        {
            benchproject::OpenProject project(path);
            const QString next = QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE ID > ?");
            const int first = int(projectValue(next, {0}));
            const int second = int(projectValue(next, {first}));
            observations =
                projectValue(
                    QStringLiteral("SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON z.ID = i.ZustandID "
                                   "JOIN UHaltung h ON h.ID = z.UHaltungID WHERE h.UntersuchungID = ?"),
                    {second}) +
                projectValue(
                    QStringLiteral("SELECT COUNT(*) FROM Inspektion_Schacht i JOIN Zustand_Schacht z ON "
                                   "z.ID = i.Zustand_SchachtID JOIN USchacht s ON s.ID = z.USchachtID "
                                   "WHERE s.UntersuchungID = ?"),
                    {second});
            if (afterAnother)
                classifySurvey(first);
            else
                benchproject::readRowsAsAfterTheOpen();
            state.ResumeTiming();
            rounds.time([second] { benchmark::DoNotOptimize(classifySurvey(second)); });
            state.PauseTiming();
        }
        state.ResumeTiming();
        std::printf("ISYBAU 2006 survey in %dk%s round: %lld observations %.3f s (processor %.3f s)\n",
                    thousands, afterAnother ? " after another" : "", observations, rounds.wall.back(),
                    rounds.cpu.back());
    }
    QFile::remove(path);
    const double w = rounds.medianWall(), p = rounds.medianCpu();
    std::printf(
        "ISYBAU 2006 survey in %dk%s, medians of %zu rounds: %lld observations %.3f s (processor %.3f s), "
        "%.2f us per observation (processor %.2f us)\n",
        thousands, afterAnother ? " after another" : "", rounds.wall.size(), observations, w, p,
        w * 1e6 / double(std::max<qlonglong>(observations, 1)),
        p * 1e6 / double(std::max<qlonglong>(observations, 1)));
    std::fflush(stdout);
    state.counters["survey_s"] = w;
}
BENCHMARK(BM_Classification06Survey)
    ->ArgNames({"kobs", "after"})
    ->Args({200, 0})
    ->Args({1000, 0})
    ->Args({200, 1})
    ->Args({1000, 1})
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
