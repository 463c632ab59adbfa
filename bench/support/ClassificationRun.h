#pragma once
// The measurement the classification benchmarks share: a whole-project classification of the
// realistic generated project (bench/support), opened through the program's open routine, timed
// (wall-clock and processor) with its heap mark, beside the bare SQLite read of the rows it reads
// from the same file in the same program. Needs the allocation counter (fq_benchmem) linked in.
//
// Each iteration classifies a fresh copy of the generated project, whose observations hold no
// class yet, so every result is written (the first classification of a survey). After the last
// iteration the same open project is classified once more: nothing changes then and nothing is
// written (a repeated classification). Prints two lines: "realistic:" for the first
// classification and "realistic repeat:" for the repeated one.

#include "support/AllocationCounter.h"
#include "support/BenchProject.h"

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

// run classifies the whole open project once and returns its findings; label names the surveys
// whose observations are counted (those of versionsNr).
inline void measureClassification(benchmark::State& state, const char* label, const QStringList& versionsNr,
                                  const std::function<int64_t()>& run)
{
    const QString generated = realisticProject(QStringLiteral("bench_classification.fq7"));
    const BareRead bare = bareRead(generated, versionsNr);
    const QString path = scratch().filePath(QStringLiteral("bench_classification_run.fq7"));
    struct Timed {
        double wall = 0, cpu = 0;
        int64_t opened = 0, peak = 0, findings = 0;
    };
    const auto timed = [&run] {
        Timed t;
        t.opened = benchmem_allocated_bytes();
        benchmem_reset_peak();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        t.findings = run();
        benchmark::DoNotOptimize(t.findings);
        t.cpu = cpuSeconds() - cpu0;
        t.wall = double(timer.nsecsElapsed()) / 1e9;
        t.peak = benchmem_peak_bytes();
        return t;
    };
    Timed first, repeat;
    std::unique_ptr<OpenProject> project;
    for (auto _ : state) {
        state.PauseTiming();
        project.reset();
        QFile::remove(path);
        if (!QFile::copy(generated, path)) {
            state.SkipWithError("the generated project cannot be copied");
            return;
        }
        project = std::make_unique<OpenProject>(path);
        state.ResumeTiming();
        const Timed t = timed();
        first.wall += t.wall;
        first.cpu += t.cpu;
        first.opened = std::max(first.opened, t.opened);
        first.peak = std::max(first.peak, t.peak);
        first.findings = t.findings;
    }
    const double runs = double(std::max<int64_t>(state.iterations(), 1));
    first.wall /= runs;
    first.cpu /= runs;
    if (project)
        repeat = timed();
    project.reset();
    QFile::remove(path);
    state.counters["observations/s"] =
        benchmark::Counter(double(bare.observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["observations"] = double(bare.observations);
    state.counters["findings"] = double(first.findings);
    constexpr double kMiB = 1024.0 * 1024.0;
    const auto print = [&](const char* line, const Timed& t) {
        std::printf(
            "%s: %lld observations of %s surveys, %.0f classified/s (%.0f per processor second), %lld "
            "findings, heap %.0f MiB with the project open, peak %.0f MiB during the run (%.2fx), bare "
            "SQLite read of the same rows %.3f s (processor %.3f s) against the run's %.3f s (processor "
            "%.3f s)\n",
            line, static_cast<long long>(bare.observations), label, double(bare.observations) / t.wall,
            double(bare.observations) / t.cpu, static_cast<long long>(t.findings), double(t.opened) / kMiB,
            double(t.peak) / kMiB, double(t.peak) / double(std::max<int64_t>(t.opened, 1)), bare.wall,
            bare.cpu, t.wall, t.cpu);
    };
    print("realistic", first);
    print("realistic repeat", repeat);
    std::fflush(stdout);
}

} // namespace benchproject
