#pragma once
// The measurement the classification benchmarks share: a whole-project classification of the
// realistic generated project (bench/support), opened through the program's open routine, timed
// (wall-clock and processor) with its heap mark, beside the bare SQLite read of the rows it reads
// from the same file in the same program. Prints one line that starts with "realistic:"; needs the
// allocation counter (fq_benchmem) linked in.

#include "support/AllocationCounter.h"
#include "support/BenchProject.h"

#include <QElapsedTimer>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace benchproject {

// run classifies the whole open project once and returns its findings; label names the surveys
// whose observations are counted (those of versionsNr).
inline void measureClassification(benchmark::State& state, const char* label, const QStringList& versionsNr,
                                  const std::function<int64_t()>& run)
{
    const QString path = realisticProject(QStringLiteral("bench_classification.fq7"));
    const BareRead bare = bareRead(path, versionsNr);
    OpenProject project(path);
    const int64_t opened = benchmem_allocated_bytes();
    int64_t peak = 0;
    int64_t findings = 0;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        benchmem_reset_peak();
        QElapsedTimer timer;
        timer.start();
        const double cpu0 = cpuSeconds();
        findings = run();
        benchmark::DoNotOptimize(findings);
        cpu += cpuSeconds() - cpu0;
        wall += double(timer.nsecsElapsed()) / 1e9;
        peak = std::max(peak, benchmem_peak_bytes());
    }
    const double runs = double(state.iterations());
    wall /= runs;
    cpu /= runs;
    state.counters["observations/s"] =
        benchmark::Counter(double(bare.observations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["observations"] = double(bare.observations);
    state.counters["findings"] = double(findings);
    constexpr double kMiB = 1024.0 * 1024.0;
    std::printf(
        "realistic: %lld observations of %s surveys, %.0f classified/s (%.0f per processor second), %lld "
        "findings, heap %.0f MiB with the project open, peak %.0f MiB during the run (%.2fx), bare SQLite "
        "read of the same rows %.3f s (processor %.3f s) against the run's %.3f s (processor %.3f s)\n",
        static_cast<long long>(bare.observations), label, double(bare.observations) / wall,
        double(bare.observations) / cpu, static_cast<long long>(findings), double(opened) / kMiB,
        double(peak) / kMiB, double(peak) / double(std::max<int64_t>(opened, 1)), bare.wall, bare.cpu, wall,
        cpu);
    std::fflush(stdout);
}

} // namespace benchproject
