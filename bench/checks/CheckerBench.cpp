// The data checker end to end on a large generated project (10,000 sections with 20,000 runs and
// 200,000 observations, 3,000 manholes with 30,000 observations; bench/support): the check of the
// whole project (Checker::Projekt) with the program's rule sets, opened through the program's open
// routine, with the error log purged before each check as Projekt does. Reports observations
// (section and manhole observations together) checked per second.
//
// FQ_BENCH_PROJECT names a file to keep between runs (generated when missing); otherwise a project
// is generated into the temporary folder and removed afterwards. Windows and message boxes are
// stand-ins that show nothing.

#include "checks/Checker.h"
#include "checks/Rules.h"

#include "core/AppInfo.h"
#include "core/CoreServices.h"
#include "core/GlobalVars.h"
#include "core/modDBUtil.h"
#include "core/ProjectCatalogue.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct OpenProject {
    QTemporaryDir dir;
    QString path;
    bool keep = false;
    projectgen::Counts counts;
    std::unique_ptr<registry::DirectoryOverride> settings;
    std::unique_ptr<forms::MsgBoxRecorder> boxes;
    std::unique_ptr<forms::ScopedFakeProgress> progress;

    OpenProject()
    {
        keep = qEnvironmentVariableIsSet("FQ_BENCH_PROJECT");
        path = keep ? qEnvironmentVariable("FQ_BENCH_PROJECT")
                    : dir.filePath(QStringLiteral("bench_checks.fq7"));
        if (keep && QFile::exists(path)) {
            counts = projectgen::countsOf(path);
        } else {
            const qint64 t0 = QDateTime::currentMSecsSinceEpoch();
            counts = projectgen::generate(path);
            std::fprintf(stderr,
                         "generated %d sections, %d runs, %d observations, %d manholes, %d manhole "
                         "observations in %lld ms\n",
                         counts.sections, counts.runs, counts.observations, counts.manholes,
                         counts.manholeObservations, QDateTime::currentMSecsSinceEpoch() - t0);
        }
        settings = std::make_unique<registry::DirectoryOverride>(dir.filePath(QStringLiteral("user")),
                                                                 dir.filePath(QStringLiteral("machine")));
        boxes = std::make_unique<forms::MsgBoxRecorder>();
        progress = std::make_unique<forms::ScopedFakeProgress>();
        app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
        installCoreErrorLogHost();
        GlobalVars::instance().Init();
        checks::installRules();
        QString file = path;
        if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
            std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
            std::exit(1);
        }
    }

    ~OpenProject()
    {
        if (catalogue().isOpen())
            modDBUtil::CloseProjectDb(false, false);
        GlobalVars::Terminate();
    }
};

OpenProject& project()
{
    static OpenProject p;
    return p;
}

void BM_CheckerProjekt(benchmark::State& state)
{
    OpenProject& p = project();
    const int64_t observations = int64_t(p.counts.observations) + p.counts.manholeObservations;
    int64_t findings = 0;
    for (auto _ : state) {
        Checker checker;
        findings = checker.Projekt();
        benchmark::DoNotOptimize(findings);
    }
    state.counters["observations/s"] =
        benchmark::Counter(double(observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["findings"] = double(findings);
    state.counters["observations"] = double(observations);
}
BENCHMARK(BM_CheckerProjekt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
