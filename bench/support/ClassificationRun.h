#pragma once
// The measurement the classification benchmarks share: a whole-project classification of a
// realistic generated project (bench/support), opened through the program's open routine, timed
// (wall-clock and processor) with its heap mark, beside its bare twin: the bare SQLite read of the
// rows it reads, from the same file in the same iteration, just before the run. Needs the
// allocation counter (fq_benchmem) linked in.
//
// Each iteration classifies a fresh copy of the generated project, whose observations hold no
// class yet. The first classification of the copy writes every result; a repeated one (the copy
// classified once before, not timed) finds nothing to change and writes nothing. Prints one line
// per benchmark: what was classified, how fast, the heap, the bare read and the ratio of the two;
// and a second one with the write twin: the bare SQLite write (BenchProject.h) of what the run
// changed, into another copy of the file as the run found it, and the run's time over the bare
// read and write together. A third line gives the rounds one by one (FQ_BENCH_ROUNDS iterations,
// 2 unless set): the fastest and slowest run, and the median and range of the two ratios, the
// figures to go by on a machine whose speed changes between rounds.
//
// FQ_BENCH_KEEP_CLASSIFIED names a file that takes the project as the first round's run left it,
// for a comparison of what two builds of the classification wrote.

#include "support/AllocationCounter.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>

namespace benchproject {

using benchsupport::ProfilerWindow;

struct Classification {
    const char* name;             // the start of the printed line
    const char* label;            // whose observations are counted, e.g. "ISYBAU 2006"
    QStringList versionsNr;       // the surveys (Untersuchung.VersionsNr) of those observations
    QString fileName;             // of the generated project (see realisticProject)
    projectgen::Size size;        // of the generated project
    int thousands = 0;            // its section observations in thousands, for the printed line
    std::function<int64_t()> run; // classifies the whole open project once, gives the findings
};

// repeat: time the second classification of each copy instead of the first.
inline void measureClassification(benchmark::State& state, const Classification& c, bool repeat)
{
    const QString generated = realisticProject(c.fileName, c.size);
    const QString path = scratch().filePath(QStringLiteral("bench_classification_run.fq7"));
    const QString snapshot = scratch().filePath(QStringLiteral("bench_classification_before.fq7"));
    const QString writeCopy = scratch().filePath(QStringLiteral("bench_classification_bare_write.fq7"));
    double wall = 0, cpu = 0, ratioWall = 0, ratioCpu = 0, floorWall = 0, floorCpu = 0;
    BareRead bare;
    BareWrite written;
    double bareWall = 0, bareCpu = 0, writeWall = 0, writeCpu = 0;
    int64_t opened = 0, peak = 0, findings = 0;
    benchsupport::PairedRounds againstRead, againstReadWrite;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        if (!QFile::copy(generated, path)) {
            state.SkipWithError("the generated project cannot be copied");
            return;
        }
        auto project = std::make_unique<OpenProject>(path);
        if (repeat)
            c.run();
        bare = bareRead(path, c.versionsNr);
        // the file as the run finds it, and a copy for the write twin
        for (const QString& copy : {snapshot, writeCopy}) {
            QFile::remove(copy);
            if (!QFile::copy(path, copy)) {
                state.SkipWithError("the opened project cannot be copied");
                return;
            }
        }
        opened = std::max(opened, benchmem_allocated_bytes());
        benchmem_reset_peak();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        {
            ProfilerWindow profiled;
            findings = c.run();
        }
        benchmark::DoNotOptimize(findings);
        const double runCpu = cpuSeconds() - cpu0;
        const double runWall = double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        peak = std::max(peak, benchmem_peak_bytes());
        written = bareWrite(snapshot, path, writeCopy);
        project.reset();
        keepFirstCopy(path, "FQ_BENCH_KEEP_CLASSIFIED");
        state.ResumeTiming();
        wall += runWall;
        cpu += runCpu;
        bareWall += bare.wall;
        bareCpu += bare.cpu;
        ratioWall += runWall / bare.wall;
        ratioCpu += runCpu / bare.cpu;
        writeWall += written.wall;
        writeCpu += written.cpu;
        floorWall += runWall / (bare.wall + written.wall);
        floorCpu += runCpu / (bare.cpu + written.cpu);
        againstRead.add(runWall, bare.wall);
        againstReadWrite.add(runWall, bare.wall + written.wall);
    }
    for (const QString& file : {path, snapshot, writeCopy})
        QFile::remove(file);
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    const double observations = double(bare.observations);
    state.counters["observations/s"] = observations * runs / wall;
    state.counters["observations"] = observations;
    state.counters["findings"] = double(findings);
    state.counters["ratio"] = ratioWall / runs;
    constexpr double kMiB = 1024.0 * 1024.0;
    // the start of each line: the classification, first or repeat, and its size
    const QByteArray head = QStringLiteral("%1 %2 %3k")
                                .arg(QString::fromUtf8(c.name), repeat ? "repeat" : "first")
                                .arg(c.thousands)
                                .toUtf8();
    std::printf("%s: %lld observations of %s surveys, %.0f classified/s (%.0f per processor second), "
                "%lld findings, heap %.0f MiB with the project open, peak %.0f MiB during the run "
                "(%.2fx), run %.3f s (processor %.3f s) against the bare SQLite read of the same rows "
                "%.3f s (processor %.3f s): %.2fx (processor %.2fx)\n",
                head.constData(), static_cast<long long>(bare.observations), c.label,
                observations * runs / wall, observations * runs / cpu, static_cast<long long>(findings),
                double(opened) / kMiB, double(peak) / kMiB,
                double(peak) / double(std::max<int64_t>(opened, 1)), wall / runs, cpu / runs, bareWall / runs,
                bareCpu / runs, ratioWall / runs, ratioCpu / runs);
    std::printf("%s, write twin: the bare SQLite write of what the run changed (%lld rows, %lld "
                "values) %.3f s (processor %.3f s); the run against the bare read and write together "
                "%.3f s (processor %.3f s): %.2fx (processor %.2fx)\n",
                head.constData(), static_cast<long long>(written.rows), static_cast<long long>(written.cells),
                writeWall / runs, writeCpu / runs, (bareWall + writeWall) / runs, (bareCpu + writeCpu) / runs,
                floorWall / runs, floorCpu / runs);
    printRounds(QString::fromUtf8(head), observations, againstRead, againstReadWrite);
    std::fflush(stdout);
}

} // namespace benchproject
