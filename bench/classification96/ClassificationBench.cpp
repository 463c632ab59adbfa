// The classification by ISYBAU 96 and 2001 of a whole large generated project (10,000 sections
// with 20,000 runs and 200,000 observations, 3,000 manholes with 30,000 observations, a third of
// the surveys each of ISYBAU 96, 2001 and 2006; bench/support), as the explorer's project node runs
// it: the section and manhole classifiers of both versions one after the other. Reports the
// observations of the two versions' surveys classified per second and the peak resident memory
// of the run over the memory held before it.
//
// FQ_BENCH_PROJECT names a file to keep between runs (generated when missing); otherwise a project
// is generated into the temporary folder and removed afterwards.

#include "classification96/BewerterLauf.h"

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/project/modDBUtil.h"
#include "core/data/ProjectCatalogue.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "support/ProjectGenerator.h"
#include "registry/RegistryStore.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The resident memory in kB: now (VmRSS) or its peak (VmHWM) since the last reset.
long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct OpenProject {
    QTemporaryDir dir;
    QString path;
    projectgen::Counts counts;
    int64_t observations = 0; // of the ISYBAU 96 and 2001 surveys
    std::unique_ptr<registry::DirectoryOverride> settings;
    std::unique_ptr<forms::MsgBoxRecorder> boxes;
    std::unique_ptr<forms::ScopedFakeProgress> progress;

    OpenProject()
    {
        const bool keep = qEnvironmentVariableIsSet("FQ_BENCH_PROJECT");
        path = keep ? qEnvironmentVariable("FQ_BENCH_PROJECT")
                    : dir.filePath(QStringLiteral("bench_classification.fq7"));
        if (keep && QFile::exists(path))
            counts = projectgen::countsOf(path);
        else
            counts = projectgen::generate(path);
        settings = std::make_unique<registry::DirectoryOverride>(dir.filePath(QStringLiteral("user")),
                                                                 dir.filePath(QStringLiteral("machine")));
        boxes = std::make_unique<forms::MsgBoxRecorder>();
        progress = std::make_unique<forms::ScopedFakeProgress>();
        app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
        installCoreErrorLogHost();
        GlobalVars::instance().Init();
        QString file = path;
        if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
            std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
            std::exit(1);
        }
        const auto count = [](const char* sql) {
            const ado::RecordsetPtr rs = catalogue().connFQ()->execute(QString::fromLatin1(sql));
            return rs->eof() ? int64_t(0) : int64_t(rs->value(0).toLongLong());
        };
        observations =
            count("SELECT COUNT(*) FROM Inspektion, Zustand, UHaltung, Untersuchung WHERE "
                  "Inspektion.ZustandID = "
                  "Zustand.ID AND Zustand.UHaltungID = UHaltung.ID AND UHaltung.UntersuchungID = "
                  "Untersuchung.ID "
                  "AND Untersuchung.VersionsNr IN ('0196', '0601')") +
            count(
                "SELECT COUNT(*) FROM Inspektion_Schacht, Zustand_Schacht, USchacht, Untersuchung WHERE "
                "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID AND Zustand_Schacht.USchachtID = "
                "USchacht.ID AND USchacht.UntersuchungID = Untersuchung.ID AND Untersuchung.VersionsNr IN "
                "('0196', '0601')");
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

void BM_Classification96Projekt(benchmark::State& state)
{
    OpenProject& p = project();
    int64_t findings = 0;
    long before = 0, peak = 0;
    for (auto _ : state) {
        before = statusKb("VmRSS:");
        resetPeak();
        using namespace bewertung;
        for (const Version v : {Version::Isy96, Version::Isy01}) {
            std::unique_ptr<HaltungsBewerter> sections = HaltungsBewerter::create(v);
            std::unique_ptr<SchachtBewerter> manholes = SchachtBewerter::create(v);
            findings += sections->BewerteByNode(-1, 0, -1);
            findings += manholes->BewerteByNode(-1, 0);
        }
        peak = std::max(peak, statusKb("VmHWM:") - before);
        benchmark::DoNotOptimize(findings);
    }
    state.counters["observations/s"] =
        benchmark::Counter(double(p.observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["observations"] = double(p.observations);
    state.counters["findings"] = double(findings) / double(state.iterations());
    state.counters["peak_MB_over_held"] = double(peak) / 1024.0;
    state.counters["held_MB"] = double(before) / 1024.0;
}
BENCHMARK(BM_Classification96Projekt)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
