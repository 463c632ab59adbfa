// Reading a large fixed-column file with the line reader FortranInput, beside its bare twin: the
// same file read line by line with std::getline and split into the same fields by hand.
//
// The file (1024 MB unless FQ_BENCH_FIXEDCOLUMN_MB says otherwise) is generated in a temporary
// folder: observation records of a section file, 80 columns and CR LF each. Every line is read
// field by field as the section import reads an observation: key, section name, station, time
// code, photo, code, class, continuous-damage mark and number, two quantities, crack width and the
// two positions (22 fields). Each figure reports the file's bytes per second.
//
//   Reader_AsTheImport   the reading engine as the fixed-column imports call it: opened through the
//                        line reader in check mode with the OEM code page, each field read by the
//                        engine's own members and its check status asked after it, the values
//                        taken as the imports take them (QVariant, Null for an empty field)
//   Reader_CheckMode     the line reader's component members (early-bound, results as QVariant),
//                        check mode, OEM code page
//   Reader_PlainMode     the same without check mode, CP1252
//   Reader_Dispatch      the component members called by dispatch identifier, as a late-bound
//                        client of the component (automation) calls them; the program's imports do
//                        not (the first 64 MB of the file only; late binding costs per call)
//   Bare_GetlineSplit    std::getline, then substrings converted with std::from_chars and
//                        QString::fromLatin1
//
// After the runs one line per variant gives its time per GB of the file (mean of its repetitions),
// its ratio to the bare twin's, and the highest heap mark of its runs.
#include "fixedcolumn/CFortranInput.h"
#include "fixedcolumn/FixedColumnReader.h"
#include "fixedcolumn/FqUtilCtrl.h"

#include "support/AllocationCounter.h"

#include "com/ClassTable.h"
#include "com/Dispatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The seconds per byte and the heap mark of each variant's runs, for the lines printed at the end.
struct Figures {
    double seconds = 0;
    double bytes = 0;
    int64_t peak = 0;
};
std::map<std::string, Figures>& figures()
{
    static std::map<std::string, Figures> f;
    return f;
}

// Times one run of a variant over bytes of the file and records its heap mark.
template <class Run> void timed(const char* variant, int64_t bytes, Run run)
{
    benchmem_reset_peak();
    const auto started = std::chrono::steady_clock::now();
    run();
    Figures& f = figures()[variant];
    f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    f.bytes += double(bytes);
    f.peak = std::max(f.peak, benchmem_peak_bytes());
}

struct File {
    QTemporaryDir dir;
    QString path;
    int64_t bytes = 0;
    int64_t lines = 0;
};

// One observation record of 80 columns.
void appendRecord(std::string& out, int64_t n)
{
    char line[96];
    const int station = int(n % 100000);
    const char* codes[] = {"BAB ", "BCA ", "BBA ", "BDB "};
    const int len = std::snprintf(
        line, sizeof line,
        "HI 4H%09lld%3d.%02d %05d%02d%02d%02dVHS  F%011lld%s%d%c%d%4d.%02d %4d.%d %2d.%d %2d%2d\r\n",
        static_cast<long long>(n / 20), station / 100, station % 100, int(n % 3600), int(n % 60),
        int((n / 60) % 60), int(n % 25), static_cast<long long>(n), codes[n % 4], int(n % 5),
        n % 7 == 0 ? 'A' : ' ', int(n % 10), int(n % 1000), int(n % 100), int(n % 1000), int(n % 10),
        int(n % 10), int(n % 10), int(n % 12), int((n + 3) % 12));
    out.append(line, std::size_t(len));
}

File& file()
{
    static File f = [] {
        File g;
        bool ok = false;
        int megabytes = qEnvironmentVariableIntValue("FQ_BENCH_FIXEDCOLUMN_MB", &ok);
        if (!ok || megabytes <= 0)
            megabytes = 1024;
        g.path = QDir(g.dir.path()).filePath(QStringLiteral("haltungen.txt"));
        std::FILE* out = std::fopen(QFile::encodeName(g.path).constData(), "wb");
        std::string chunk;
        const int64_t target = int64_t(megabytes) * 1024 * 1024;
        while (g.bytes < target) {
            chunk.clear();
            while (chunk.size() < (1u << 20))
                appendRecord(chunk, g.lines++);
            std::fwrite(chunk.data(), 1, chunk.size(), out);
            g.bytes += int64_t(chunk.size());
        }
        std::fclose(out);
        return g;
    }();
    return f;
}

// The fields of one record through the reader's members.
template <class Reader> int64_t readRecord(Reader& in)
{
    int64_t sum = 0;
    sum += in.A(4).toString().size();
    sum += in.ATrim(10).toString().size();
    sum += in.F(6, 2).toDouble() > 0;
    in.X(1);
    sum += in.I(5).toInt() + in.I(2).toInt() + in.I(2).toInt() + in.I(2).toInt();
    sum += in.ATrim(5).toString().size();
    sum += in.ATrim(12).toString().size();
    sum += in.ATrim(4).toString().size();
    sum += in.I(1).toInt();
    sum += in.ATrim(1).isValid();
    sum += in.I(1).toInt();
    sum += in.F(7, 2).toDouble() > 0;
    in.X(1);
    sum += in.F(6, 1).toDouble() > 0;
    in.X(1);
    sum += in.F(4, 1).toDouble() > 0;
    in.X(1);
    sum += in.I(2).toInt() + in.I(2).toInt();
    return sum;
}

void readWholeFile(benchmark::State& state, const char* variant, bool oem, bool check)
{
    File& f = file();
    for (auto _ : state) {
        fixedcolumn::CFortranInput in;
        if (!in.Open(f.path, oem, check)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        int64_t sum = 0;
        int64_t lines = 0;
        timed(variant, f.bytes, [&] {
            while (!in.IsEof()) {
                sum += readRecord(in);
                in.NextLine();
                ++lines;
            }
        });
        in.Close();
        benchmark::DoNotOptimize(sum);
        state.counters["lines"] = double(lines);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}

// The reading engine's members as the imports call them (FixedColumnImport::FeldA, FeldATrim,
// FeldI, FeldF): each value, then the check status of the field.
struct AsTheImport {
    fixedcolumn::FixedColumnReader& r;
    int64_t statuses = 0;
    void status() { statuses += r.checkStatus(); }
    QVariant A(int n)
    {
        QString text = r.text(n);
        status();
        return text;
    }
    QVariant ATrim(int n)
    {
        const std::optional<QString> text = r.trimmedText(n);
        status();
        return text ? QVariant(*text) : QVariant();
    }
    QVariant I(int n)
    {
        const std::optional<int32_t> value = r.integer(n);
        status();
        return value ? QVariant(*value) : QVariant();
    }
    QVariant F(int n, int k)
    {
        const std::optional<double> value = r.real(n, k);
        status();
        return value ? QVariant(*value) : QVariant();
    }
    void X(int n) { r.skip(n); }
};

void Reader_AsTheImport(benchmark::State& state)
{
    File& f = file();
    for (auto _ : state) {
        // the imports open the file through the line reader, then read through its engine
        fixedcolumn::CFortranInput in;
        if (!in.Open(f.path, true, true)) {
            state.SkipWithError("cannot open the file");
            return;
        }
        AsTheImport reader{in.reader()};
        int64_t sum = 0;
        int64_t lines = 0;
        timed("Reader_AsTheImport", f.bytes, [&] {
            while (!in.reader().isEof()) {
                sum += readRecord(reader);
                in.reader().nextLine();
                ++lines;
            }
        });
        in.Close();
        benchmark::DoNotOptimize(sum + reader.statuses);
        state.counters["lines"] = double(lines);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(Reader_AsTheImport)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

void Reader_CheckMode(benchmark::State& state)
{
    readWholeFile(state, "Reader_CheckMode", true, true);
}
BENCHMARK(Reader_CheckMode)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

void Reader_PlainMode(benchmark::State& state)
{
    readWholeFile(state, "Reader_PlainMode", false, false);
}
BENCHMARK(Reader_PlainMode)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

// The component's members by dispatch identifier, as a late-bound client calls them.
struct LateBound {
    com::Dispatch& d;
    static QVariant w(int n) { return QVariant::fromValue(short(n)); }
    QVariant A(int n) { return d.call(10, {w(n)}); }
    QVariant ATrim(int n) { return d.call(19, {w(n)}); }
    QVariant I(int n) { return d.call(12, {w(n)}); }
    QVariant F(int n, int k) { return d.call(11, {w(n), w(k)}); }
    void X(int n) { d.call(9, {w(n)}); }
};

void Reader_Dispatch(benchmark::State& state)
{
    File& f = file();
    const int64_t limit = std::min<int64_t>(f.bytes, int64_t(64) * 1024 * 1024);
    const int64_t lineCount = limit / 82;
    registerFqUtilCtrl();
    for (auto _ : state) {
        const com::ObjectPtr object =
            com::CreateObject(QStringLiteral("{EDAD4DA3-CDA4-11D3-883A-0080AD746E1A}"),
                              QStringLiteral("{EDAD4DA2-CDA4-11D3-883A-0080AD746E1A}"));
        com::Dispatch d(object);
        d.call(7, {f.path, true, false});
        LateBound in{d};
        int64_t sum = 0;
        timed("Reader_Dispatch", lineCount * 82, [&] {
            for (int64_t i = 0; i < lineCount; ++i) {
                sum += readRecord(in);
                d.call(13);
            }
        });
        d.call(8);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * lineCount * 82);
}
BENCHMARK(Reader_Dispatch)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

// The bare twin: lines by std::getline, fields by substring and std::from_chars.
std::string_view field(const std::string& line, std::size_t& at, std::size_t width)
{
    const std::size_t start = std::min(at, line.size());
    at += width;
    return std::string_view(line).substr(start, width);
}

int toInt(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

double toReal(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

QString toText(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

void Bare_GetlineSplit(benchmark::State& state)
{
    File& f = file();
    for (auto _ : state) {
        std::ifstream in(QFile::encodeName(f.path).constData(), std::ios::binary);
        std::string line;
        int64_t sum = 0;
        timed("Bare_GetlineSplit", f.bytes, [&] {
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                std::size_t at = 0;
                sum += QString::fromLatin1(field(line, at, 4).data(), 4).size();
                sum += toText(field(line, at, 10)).size();
                sum += toReal(field(line, at, 6)) > 0;
                at += 1;
                sum += toInt(field(line, at, 5)) + toInt(field(line, at, 2)) + toInt(field(line, at, 2)) +
                       toInt(field(line, at, 2));
                sum += toText(field(line, at, 5)).size();
                sum += toText(field(line, at, 12)).size();
                sum += toText(field(line, at, 4)).size();
                sum += toInt(field(line, at, 1));
                sum += !toText(field(line, at, 1)).isEmpty();
                sum += toInt(field(line, at, 1));
                sum += toReal(field(line, at, 7)) > 0;
                at += 1;
                sum += toReal(field(line, at, 6)) > 0;
                at += 1;
                sum += toReal(field(line, at, 4)) > 0;
                at += 1;
                sum += toInt(field(line, at, 2)) + toInt(field(line, at, 2));
            }
        });
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(Bare_GetlineSplit)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(false);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    file();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto bare = figures().find("Bare_GetlineSplit");
    for (const auto& [variant, f] : figures()) {
        if (f.bytes <= 0)
            continue;
        const double perGB = f.seconds / f.bytes * 1024.0 * 1024.0 * 1024.0;
        std::printf("%s: %.3f s per GB", variant.c_str(), perGB);
        if (bare != figures().end() && bare->second.bytes > 0 && variant != bare->first)
            std::printf(", %.2fx the bare twin (Bare_GetlineSplit %.3f s per GB)",
                        perGB / (bare->second.seconds / bare->second.bytes * 1024.0 * 1024.0 * 1024.0),
                        bare->second.seconds / bare->second.bytes * 1024.0 * 1024.0 * 1024.0);
        std::printf(", peak heap %.1f MiB\n", double(f.peak) / (1024.0 * 1024.0));
    }
    return 0;
}
