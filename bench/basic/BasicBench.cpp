// The value functions the data layer calls per row: text comparison (its collation), Like, and
// the number and date texts of Format and CStr.
#include "basic/Basic.h"

#include <benchmark/benchmark.h>

namespace {

void BM_TextCompareAscii(benchmark::State& state)
{
    // The operands are built before the loop, so only the comparison is timed; DoNotOptimize keeps
    // the unused result from being optimised away.
    const QString a = QStringLiteral("Schacht 10 Hauptstrasse");
    // Matches a in all 23 characters but for case, then adds " X", so the difference shows only at
    // the end.
    const QString b = QStringLiteral("SCHACHT 10 HAUPTSTRASSE X");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::TextCompare(a, b));
}
BENCHMARK(BM_TextCompareAscii);

void BM_TextCompareUmlauts(benchmark::State& state)
{
    const QString a = QStringLiteral("Schacht 10 Hauptstraße Ä");
    const QString b = QStringLiteral("SCHACHT 10 HAUPTSTRASSE ä");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::TextCompare(a, b));
}
BENCHMARK(BM_TextCompareUmlauts);

// Uses the texts of BM_TextCompareUmlauts; change both together. Qt folds one character at a time,
// so ß never equals SS and this comparison is decided after 20 characters.
void BM_QStringCompareCaseInsensitive(benchmark::State& state)
{
    // The bare baseline: Qt's own case-insensitive comparison.
    const QString a = QStringLiteral("Schacht 10 Hauptstraße Ä");
    const QString b = QStringLiteral("SCHACHT 10 HAUPTSTRASSE ä");
    for (auto _ : state)
        benchmark::DoNotOptimize(a.compare(b, Qt::CaseInsensitive));
}
BENCHMARK(BM_QStringCompareCaseInsensitive);

void BM_Like(benchmark::State& state)
{
    const QString text = QStringLiteral("Schacht 1234 Hauptstraße");
    // The leading * must retry: from "1" the digits 123 are followed by 4, not a space; from "2",
    // 234 fits. "haupt" matches only if case is ignored.
    const QString pattern = QStringLiteral("*[0-9]## haupt*");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::Like(text, pattern));
}
BENCHMARK(BM_Like);

void BM_FormatNumber(benchmark::State& state)
{
    const QVariant v(1234567.891);
    // Exercises grouping and rounding: two group separators, and .891 cut to two decimals.
    const QString picture = QStringLiteral("#,##0.00");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::Format(v, picture));
}
BENCHMARK(BM_FormatNumber);

void BM_FormatDate(benchmark::State& state)
{
    // Single-digit day and month make dd and mm pad, as in 05.03.2024; the picture leaves the time
    // out.
    const QVariant v(basic::wallClock(QDate(2024, 3, 5), QTime(13, 45, 10)));
    const QString picture = QStringLiteral("dd.mm.yyyy");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::Format(v, picture));
}
BENCHMARK(BM_FormatDate);

void BM_ParseDate(benchmark::State& state)
{
    // 31 can only be the day, and the time part is parsed too.
    const QString text = QStringLiteral("31.12.2024 13:45:10");
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::ParseDate(text));
}
BENCHMARK(BM_ParseDate);

void BM_CStrDouble(benchmark::State& state)
{
    const QVariant v(1234.5678);
    for (auto _ : state)
        benchmark::DoNotOptimize(basic::CStr(v));
}
BENCHMARK(BM_CStrDouble);

} // namespace

// Supplies main without creating a Qt application object.
BENCHMARK_MAIN();
