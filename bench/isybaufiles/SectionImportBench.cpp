// The import of a generated ISYBAU 96 section file with 10,000 sections and 200,000 observations
// into an empty project (a copy of the template): Isybau96HReader::Read through the program's open
// project, without the check after the import, beside its bare twin in the same run: the same file
// read with getline and cut into the same fields, the same rows inserted with prepared SQLite
// statements in one transaction (the project file's collation registered, without which no row
// could be written, and every insert checked), the codes and reference rows looked up in hash
// maps. Each figure also reports the highest heap mark of its own iterations (the allocation
// counter, reset before each), and after the runs one line gives the reader's time over its bare
// twin's (mean seconds per iteration of each, timed by the benchmarks themselves), another the time
// the shared recordset of the observations takes afterwards to read them when first needed. The
// ratio to go by is that of BM_HImport_Ratio: the median of rounds that run the two by turns, so
// that a change of the machine's speed between the two benchmarks does not show as a ratio.

#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "readers/Isybau96HReader.h"

#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "jetsql/JetSql.h"
#include "registry/RegistryStore.h"
#include "support/AllocationCounter.h"
#include "support/BareOpen.h"
#include "support/ExchangeFiles.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 200,000 observations; FQ_BENCH_OBSERVATIONS sets another number (1000000 for the large figures).
const int kSections = qEnvironmentVariableIsSet("FQ_BENCH_OBSERVATIONS")
                          ? qEnvironmentVariableIntValue("FQ_BENCH_OBSERVATIONS") / 20
                          : 10000;
constexpr int kPerSection = 20;
// The section file: one survey day per 500 sections, each section with one run and 20
// observations.
void writeFile(const QString& path)
{
    benchfiles::writeSectionFile(path, {.sections = kSections, .perSection = kPerSection});
}

// The seconds per iteration of the bare twin and of the reader, and their heap marks.
struct Figures {
    double seconds = 0;
    int64_t peak = 0;
};
Figures g_bare;
Figures g_reader;
// The seconds per iteration that the shared recordset of the observations takes afterwards to read
// its rows when first needed (the import leaves them to that first use).
double g_firstUse = 0;

// Starts the heap mark of one iteration; end() adds the iteration's time and keeps its mark. The
// iteration is a profiler window (support/ProfilerWindow.h) until it ends, for the reader and the
// bare twin alike.
class Iteration {
public:
    explicit Iteration(Figures& f) : m_f(f), m_started(std::chrono::steady_clock::now())
    {
        benchmem_reset_peak();
        m_profiled.emplace();
    }
    void end()
    {
        m_profiled.reset();
        m_f.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - m_started).count();
        m_f.peak = std::max(m_f.peak, benchmem_peak_bytes());
    }

private:
    Figures& m_f;
    std::chrono::steady_clock::time_point m_started;
    std::optional<benchsupport::ProfilerWindow> m_profiled;
};

struct Setup {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<registry::DirectoryOverride> settings;
    std::unique_ptr<forms::MsgBoxRecorder> boxes;
    std::unique_ptr<forms::ScopedFakeProgress> progress;

    Setup()
    {
        file = dir.filePath(QStringLiteral("haltungen.txt"));
        writeFile(file);
        settings = std::make_unique<registry::DirectoryOverride>(dir.filePath(QStringLiteral("user")),
                                                                 dir.filePath(QStringLiteral("machine")));
        boxes = std::make_unique<forms::MsgBoxRecorder>();
        progress = std::make_unique<forms::ScopedFakeProgress>();
        app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
        installCoreErrorLogHost();
        GlobalVars::instance().Init();
        GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
    }

    ~Setup()
    {
        if (catalogue().isOpen())
            modDBUtil::CloseProjectDb(false, false);
        GlobalVars::Terminate();
    }

    // A new empty project (a copy of the template).
    QString freshProject(const char* name) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile::remove(path);
        QFile::copy(projectgen::templatePath(), path);
        QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }
};

std::unique_ptr<Setup> g_setup;

// Made on first use; ended in main, while the application still exists.
Setup& setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

// One bare import of the file into the project at path: its seconds and heap mark go to f; the
// first failure of an insert, and whether every observation was read, to failure and complete.
void bareImportOnce(const Setup& s, const QString& path, Figures& f, std::string& failure, bool& complete)
{
    Iteration iteration(f);
    sqlite3* db = benchsupport::openBare(path.toUtf8().constData(), SQLITE_OPEN_READWRITE);
    // The collation of the project file's text columns, without which nothing can be written.
    jetsql::registerFunctions(db);
    std::unordered_map<std::string, int> codes, materials, linings;
    std::unordered_map<int, int> profiles;
    auto load = [db](const char* sql, auto& map) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            using Key = typename std::decay_t<decltype(map)>::key_type;
            if constexpr (std::is_same_v<Key, int>)
                map.emplace(sqlite3_column_int(st, 1), sqlite3_column_int(st, 0));
            else
                map.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                            sqlite3_column_int(st, 0));
        }
        sqlite3_finalize(st);
    };
    load("SELECT ID, Kuerzel FROM Kuerzel WHERE Version = 1", codes);
    load("SELECT ID, Kuerzel FROM Art_Material", materials);
    load("SELECT ID, Kuerzel FROM Art_Innenschutz", linings);
    load("SELECT ID, IsybauID FROM Art_Profil WHERE IsybauID IS NOT NULL", profiles);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        return st;
    };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    const int headRc = sqlite3_exec(db,
                                    "INSERT INTO Import (ID, Datei, Datum) VALUES (1, 'h', '2024-01-01');"
                                    "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Kaserne');"
                                    "INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (1, 1, 'U');",
                                    nullptr, nullptr, nullptr);
    sqlite3_stmt* day = prepare("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Ort, Firma) "
                                "VALUES (?, 1, ?, ?, ?)");
    sqlite3_stmt* section = prepare("INSERT INTO UHaltung (ID, UntersuchungID, Name, Strasse, "
                                    "SchachtOben, SchachtUnten, ProfilartID, "
                                    "Profilhoehe, MaterialID, InnenschutzID, ImportID, HKlasseA, "
                                    "HKlasseM) VALUES (?,1,?,?,?,?,?,?,?,?,1,?,?)");
    sqlite3_stmt* run =
        prepare("INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, UnterArt, InspRichtung, "
                "UnterLaenge, VKassetteNr) VALUES (?,?,?,?,?,?,?)");
    sqlite3_stmt* obs = prepare("INSERT INTO Inspektion (ID, ZustandID, Stationierung, TmcStd, TmcMin, "
                                "TmcSec, TmcVollHalb, BildMedium, "
                                "BildDatei, KuerzelID, Schadensklasse, Streckenschaden, NumZusatz1, "
                                "NumZusatz2, Rissbreite, PositionVon, "
                                "PositionBis) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    std::ifstream in(s.file.toStdString(), std::ios::binary);
    std::string line, street;
    int dayId = 0, sectionId = 0, runId = 0, obsId = 0;
    auto field = [&line](std::size_t from, std::size_t w) {
        std::string f = line.size() > from ? line.substr(from, w) : std::string();
        const auto b = f.find_first_not_of(' ');
        const auto e = f.find_last_not_of(" \r");
        return b == std::string::npos ? std::string() : f.substr(b, e - b + 1);
    };
    auto text = [](sqlite3_stmt* st, int i, const std::string& v) {
        sqlite3_bind_text(st, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    };
    // Every insert must succeed, or the twin measures less work than the reader does.
    failure = headRc == SQLITE_OK ? std::string() : std::string(sqlite3_errmsg(db));
    auto step = [db, &failure](sqlite3_stmt* st) {
        if (sqlite3_step(st) != SQLITE_DONE && failure.empty())
            failure = sqlite3_errmsg(db);
        sqlite3_reset(st);
    };
    while (std::getline(in, line)) {
        const std::string key = line.substr(0, 4);
        if (key == "HI 1") {
            sqlite3_bind_int(day, 1, ++dayId);
            text(day, 2, field(4, 10));
            text(day, 3, field(14, 30));
            text(day, 4, field(44, 36));
            step(day);
        } else if (key == "HI 2") {
            street = field(19, 30);
        } else if (key == "HI 3") {
            sqlite3_bind_int(section, 1, ++sectionId);
            text(section, 2, field(4, 10));
            text(section, 3, street);
            text(section, 4, field(14, 10));
            text(section, 5, field(24, 10));
            sqlite3_bind_int(section, 6, profiles[std::stoi(field(38, 2))]);
            sqlite3_bind_double(section, 7, std::stod(field(40, 4)));
            sqlite3_bind_int(section, 8, materials[field(48, 4)]);
            sqlite3_bind_int(section, 9, linings[field(52, 7)]);
            sqlite3_bind_int(section, 10, std::stoi(field(77, 1)));
            sqlite3_bind_int(section, 11, std::stoi(field(79, 1)));
            step(section);
            sqlite3_bind_int(run, 1, ++runId);
            sqlite3_bind_int(run, 2, sectionId);
            sqlite3_bind_int(run, 3, dayId);
            sqlite3_bind_int(run, 4, std::stoi(field(60, 1)));
            text(run, 5, field(62, 1));
            sqlite3_bind_double(run, 6, std::stod(field(64, 6)));
            text(run, 7, field(71, 3));
            step(run);
        } else if (key == "HI 4") {
            sqlite3_bind_int(obs, 1, ++obsId);
            sqlite3_bind_int(obs, 2, runId);
            sqlite3_bind_double(obs, 3, std::stod(field(14, 6)));
            sqlite3_bind_int(obs, 4, std::stoi(field(21, 5)));
            sqlite3_bind_int(obs, 5, std::stoi(field(26, 2)));
            sqlite3_bind_int(obs, 6, std::stoi(field(28, 2)));
            sqlite3_bind_int(obs, 7, std::stoi(field(30, 2)));
            text(obs, 8, field(32, 5));
            text(obs, 9, field(37, 12));
            const auto code = codes.find(field(49, 4));
            sqlite3_bind_int(obs, 10, code == codes.end() ? 1 : code->second);
            sqlite3_bind_int(obs, 11, std::stoi(field(53, 1)));
            text(obs, 12, field(54, 1));
            sqlite3_bind_double(obs, 13, std::stod(field(56, 7)));
            sqlite3_bind_double(obs, 14, std::stod(field(64, 6)));
            sqlite3_bind_double(obs, 15, std::stod(field(71, 4)));
            sqlite3_bind_int(obs, 16, std::stoi(field(76, 2)));
            sqlite3_bind_int(obs, 17, std::stoi(field(78, 2)));
            step(obs);
        }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && failure.empty())
        failure = sqlite3_errmsg(db);
    for (sqlite3_stmt* st : {day, section, run, obs})
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
    iteration.end();
    complete = obsId == kSections * kPerSection;
}

void BM_HImport_Bare(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = s.freshProject("bare.fq7");
        state.ResumeTiming();
        std::string failure;
        bool complete = false;
        bareImportOnce(s, path, g_bare, failure, complete);
        if (!failure.empty()) {
            std::fprintf(stderr, "bare insert failed: %s\n", failure.c_str());
            state.SkipWithError("an insert failed");
            break;
        }
        if (!complete)
            state.SkipWithError("not every observation was read");
    }
    state.counters["observations/s"] =
        benchmark::Counter(double(kSections) * kPerSection, benchmark::Counter::kIsIterationInvariantRate);
    g_bare.seconds /= double(std::max<int64_t>(1, state.iterations()));
    state.counters["peak_heap_MB"] = double(g_bare.peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HImport_Bare)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One import by the reader into a new project (opened before the clock runs): its seconds and heap
// mark go to f; firstUse, when given, adds the time the shared recordset of the observations then
// takes to read them. False (with a message) unless every observation was read without problems.
bool readerImportOnce(Setup& s, Figures& f, double* firstUse)
{
    QString path = s.freshProject("reader.fq7");
    if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
        std::fprintf(stderr, "the project cannot be opened\n");
        return false;
    }
    int result = 0;
    {
        Iteration iteration(f);
        {
            Isybau96HReader reader;
            result = reader.Read(s.file, QString(), QStringLiteral("U"), 0, false, 0, false, true, false);
        }
        iteration.end();
    }
    if (firstUse) {
        const auto started = std::chrono::steady_clock::now();
        catalogue().rs(QStringLiteral("rsInspektion"))->loadRows();
        *firstUse += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    }
    const int observations =
        catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))->value(0).toInt();
    modDBUtil::CloseProjectDb(false, false);
    if (observations != kSections * kPerSection || result != 0) {
        std::fprintf(stderr, "%d observations imported, result %d\n", observations, result);
        return false;
    }
    return true;
}

void BM_HImport_Reader(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        // the time of the iteration is the reader's own, without the opening of the project before it
        const double before = g_reader.seconds;
        const bool ok = readerImportOnce(s, g_reader, &g_firstUse);
        state.SetIterationTime(g_reader.seconds - before);
        if (!ok) {
            state.SkipWithError("the import did not read every observation without problems");
            break;
        }
    }
    state.counters["observations/s"] =
        benchmark::Counter(double(kSections) * kPerSection, benchmark::Counter::kIsIterationInvariantRate);
    g_reader.seconds /= double(std::max<int64_t>(1, state.iterations()));
    g_firstUse /= double(std::max<int64_t>(1, state.iterations()));
    state.counters["peak_heap_MB"] = double(g_reader.peak) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HImport_Reader)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

// The ratio from rounds that run the reader and the bare twin by turns (which goes first changes
// every round), so that both meet the machine in the same state; the median of the rounds' ratios
// is reported. FQ_BENCH_ROUNDS sets the number of rounds (5 unless set).
void BM_HImport_Ratio(benchmark::State& state)
{
    Setup& s = setup();
    const int wanted = benchsupport::roundsWanted();
    benchsupport::PairedRounds rounds;
    int64_t readerPeak = 0, barePeak = 0;
    for (auto _ : state) {
        // The timed rounds run without the heap's counting, which costs the side that allocates
        // more; one counted round of each afterwards gives the peaks.
        std::optional<BenchmemPause> pause;
        pause.emplace();
        for (int round = 0; round <= wanted; ++round) {
            if (round == wanted)
                pause.reset();
            const bool readerFirst = rounds.layerFirst();
            Figures reader, bare;
            std::string failure;
            bool complete = false;
            const auto runBare = [&] {
                const QString path = s.freshProject("bare.fq7");
                bareImportOnce(s, path, bare, failure, complete);
            };
            if (!readerFirst)
                runBare();
            const bool ok = readerImportOnce(s, reader, nullptr);
            if (readerFirst)
                runBare();
            if (!ok || !failure.empty() || !complete) {
                state.SkipWithError("an import did not write every row");
                return;
            }
            if (round == wanted) {
                readerPeak = reader.peak;
                barePeak = bare.peak;
            } else {
                rounds.add(reader.seconds, bare.seconds);
            }
        }
    }
    std::printf(
        "section file of %d observations, %zu rounds: reader %.2f-%.2f s, bare read + insert %.2f-%.2f s, "
        "ratio %.2fx (median; %.2fx-%.2fx; goal 1.3x at most), peak heap %.1f MiB / %.1f MiB\n",
        kSections * kPerSection, rounds.size(), rounds.layers().low, rounds.layers().high, rounds.bares().low,
        rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest(),
        double(readerPeak) / (1024.0 * 1024.0), double(barePeak) / (1024.0 * 1024.0));
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}
BENCHMARK(BM_HImport_Ratio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bare.seconds > 0 && g_reader.seconds > 0)
        std::printf("reader / bare read + insert: %.2f s / %.2f s = %.2fx, peak heap %.1f MiB / %.1f MiB\n",
                    g_reader.seconds, g_bare.seconds, g_reader.seconds / g_bare.seconds,
                    double(g_reader.peak) / (1024.0 * 1024.0), double(g_bare.peak) / (1024.0 * 1024.0));
    if (g_reader.seconds > 0)
        std::printf("the observations read by the first use of their shared recordset afterwards: %.2f s\n",
                    g_firstUse);
    g_setup.reset();
    return 0;
}
