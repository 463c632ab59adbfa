// The import of a generated ISYBAU 2006 condition-data file (by default 10,000 sections with one run of 20
// observations each, about 54 MB) into an empty project: IsyBau2006ZustReader::Read through the
// program's open project, without the check after the import, beside its bare twins in the same
// run: the bare libxml2 stream parse of the file, and the stream parse with the same rows inserted
// by prepared SQLite statements in one transaction (one pass of the stream reader without a tree,
// codes looked up in a hash map), the lower bound of an import. Each figure reports observations per second and the peak heap of its run (the
// allocation counter); a whole-file DOM of the file would hold some 380 MB. At the end the run
// prints the reader's time as a multiple of the bare parse with inserts, and the time the shared
// recordset of the observations takes afterwards to read them when first needed. The ratio to go by
// is that of BM_ZustImport_Ratio: the median of rounds that run the two by turns, so that a change
// of the machine's speed between the two benchmarks does not show as a ratio. Two more figures
// measure the nine full-name views on the project of one import: RequeryFullNames(0), as the
// checker calls it, with the rows read, beside the same statements stepped by bare SQLite. Two
// more measure one section with a million observations (some 525 MB): the peak heap and the
// peak resident memory of its import, which must stay below 200 MB however many observations
// one object holds (the run fails above), beside the bare parse of the same file. Last, the import
// as the program shows it, with its own progress window over its main window, at 200,000 and
// 1,000,000 observations beside the bare parse with inserts of the same files
// (BM_ZustImport_ShownProgress), and the time the shared recordsets take afterwards to read the
// imported rows, which the program reads when a window or a caller first needs them. And the import
// command a client calls (Import::Isybau2006Zust, BM_ZustImport_Command) into a fresh project, without
// and with the check after it, beside the bare parse with inserts, at the sizes of FQ_BENCH_SIZES.

#include "checks/Rules.h"
#include "commands/Import.h"
#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/GrafikManager.h"
#include "core/app/MainProgram.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "core/windows/frmProgress.h"
#include "explorer/ExplorerServices.h"
#include "mainwindow/frmMain.h"
#include "readers/IsyBau2006ZustReader.h"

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
#include "support/ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 200,000 observations; FQ_BENCH_OBSERVATIONS sets another number (1000000 for the large figures).
const int kSections = qEnvironmentVariableIsSet("FQ_BENCH_OBSERVATIONS")
                          ? qEnvironmentVariableIntValue("FQ_BENCH_OBSERVATIONS") / 20
                          : 10000;
constexpr int kPerSection = 20;
// The file of sections sections with perSection observations each.
void writeFile(const QString& path, int sections = kSections, int perSection = kPerSection)
{
    benchfiles::ConditionFileShape shape;
    shape.sections = sections;
    shape.perSection = perSection;
    benchfiles::writeConditionFile(path, shape);
}

struct Setup {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<registry::DirectoryOverride> settings;
    std::unique_ptr<forms::MsgBoxRecorder> boxes;
    std::unique_ptr<forms::ScopedFakeProgress> progress;

    Setup()
    {
        file = dir.filePath(QStringLiteral("zustand.xml"));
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

    // A project with the file imported once (for the figures of the name views), made on first use.
    QString importedProject()
    {
        if (!imported.isEmpty())
            return imported;
        QString path = freshProject("names.fq7");
        if (!modDBUtil::OpenProjectDb(path, false, false, false))
            return QString();
        IsyBau2006ZustReader reader;
        const int result = reader.Read(file, QStringLiteral("ZK"), QStringLiteral("A"),
                                       QStringLiteral("Kaserne"), QStringLiteral("U"), false, false, 0);
        modDBUtil::CloseProjectDb(false, false);
        if (result == 0)
            imported = path;
        return imported;
    }
    QString imported;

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

Setup& setup()
{
    if (!g_setup)
        g_setup = std::make_unique<Setup>();
    return *g_setup;
}

// The seconds per iteration of the bare parse with inserts and of the reader, for their ratio.
double g_bareInsertSeconds = 0;
double g_readerSeconds = 0;
// The seconds per import into an empty project that the shared recordset of the observations takes
// afterwards to read its rows when first needed (the import leaves them to that first use).
double g_firstUseSeconds = 0;

void report(benchmark::State& state, int64_t peak)
{
    state.counters["observations/s"] =
        benchmark::Counter(double(kSections) * kPerSection, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["file_MB"] = double(QFileInfo(setup().file).size()) / (1024.0 * 1024.0);
}

// The bare parse: the file read by libxml2's reader, its observations counted.
int parsedObservations(const QString& path)
{
    int observations = 0;
    xmlTextReaderPtr r = xmlReaderForFile(path.toUtf8().constData(), nullptr, XML_PARSE_NONET);
    while (xmlTextReaderRead(r) == 1)
        if (xmlTextReaderNodeType(r) == XML_READER_TYPE_ELEMENT &&
            xmlStrEqual(xmlTextReaderConstLocalName(r), BAD_CAST "RZustand"))
            ++observations;
    xmlFreeTextReader(r);
    return observations;
}

void BM_ZustImport_BareParse(benchmark::State& state)
{
    Setup& s = setup();
    benchmem_reset_peak();
    for (auto _ : state) {
        if (parsedObservations(s.file) != kSections * kPerSection)
            state.SkipWithError("not every observation was read");
    }
    report(state, benchmem_peak_bytes());
}
BENCHMARK(BM_ZustImport_BareParse)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// One bare parse of the file xmlFile with the same rows inserted into the project at path: its
// seconds; the first failure of an insert and the observations inserted go to failure and
// observations.
double bareInsertOfFile(const QString& xmlFile, const QString& path, std::string& failure, int& observations)
{
    const auto started = std::chrono::steady_clock::now();
    const benchsupport::ProfilerWindow profiled;
    sqlite3* db = benchsupport::openBare(path.toUtf8().constData(), SQLITE_OPEN_READWRITE);
    jetsql::registerFunctions(db);
    std::unordered_map<std::string, int> codes;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Kuerzel FROM Kuerzel WHERE Version = 3", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        codes.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), sqlite3_column_int(st, 0));
    sqlite3_finalize(st);
    auto prepare = [db](const char* sql) {
        sqlite3_stmt* p = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &p, nullptr);
        return p;
    };
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db,
                     "INSERT INTO Import (ID, Datei, Datum) VALUES (1, 'z', '2024-01-01');"
                     "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Kaserne');"
                     "INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (1, 1, 'U');",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        failure = sqlite3_errmsg(db);
    sqlite3_stmt* day = prepare("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum, Firma) "
                                "VALUES (?, 1, ?, 'Kanal-TV GmbH')");
    sqlite3_stmt* section = prepare("INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp, Strasse, "
                                    "Ortsteil, SchachtOben, SchachtUnten, Profilhoehe, MaterialID, ImportID) "
                                    "VALUES (?,1,?,1,?,?,?,?,?,2,1)");
    sqlite3_stmt* run = prepare("INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID, InspRichtung, "
                                "UnterLaenge, VKassetteNr, Untersucher) VALUES (?,?,?,?,?,?,?)");
    sqlite3_stmt* obs = prepare("INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, TmcStd, "
                                "TmcMin, TmcSec, TmcVollHalb, NumZusatz1, NumZusatz2, Streckenschaden, "
                                "BildMedium, BildDatei, PositionVon, PositionBis, Schadensklasse, "
                                "Schadenszahl) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    auto step = [db, &failure](sqlite3_stmt* p) {
        if (sqlite3_step(p) != SQLITE_DONE && failure.empty())
            failure = sqlite3_errmsg(db);
        sqlite3_reset(p);
    };
    auto text = [](sqlite3_stmt* p, int i, const std::string& v) {
        sqlite3_bind_text(p, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    };
    std::unordered_map<std::string, int> days;
    int sectionId = 0, obsId = 0;
    // One pass of the stream reader, no tree: the texts of the elements named below are kept in
    // slots (a section's, and each observation's, in the observations of the section) and the rows
    // are inserted when the section ends.
    enum { ObjBez, Strasse, Ortsteil, Zulauf, Ablauf, Profilhoehe, Datum, Richtung, Laenge, Video, Untersucher, kSec };
    static const char* const kSecNames[kSec] = {
        "Objektbezeichnung", "Strassenname",        "Ortsteilname",      "KnotenZulauf",
        "KnotenAblauf",      "Profilhoehe",         "Inspektionsdatum",  "Inspektionsrichtung",
        "Inspektionslaenge", "Videoablagereferenz", "NameUntersucher"};
    enum { Kode, Char1, Timecode, Station, Q1, Q2, Strecke, Medium, Foto, Von, Bis, SKe, SZe, kObs };
    static const char* const kObsNames[kObs] = {
        "InspektionsKode",           "Charakterisierung1", "Timecode",           "Station",
        "Quantifizierung1Numerisch", "Quantifizierung2Numerisch", "Streckenschaden", "FotoSpeichermedium",
        "Fotodatei",                 "PositionVon",        "PositionBis",        "MaxSKeAuto",
        "MaxSZeAuto"};
    const auto slotOf = [](const char* const* names, int count, const xmlChar* name) {
        for (int i = 0; i < count; ++i)
            if (xmlStrEqual(name, BAD_CAST names[i]))
                return i;
        return -1;
    };
    std::string sec[kSec];
    std::vector<std::array<std::string, kObs>> observationsOfSection;
    size_t observationCount = 0;
    std::string* slot = nullptr;
    int obsDepth = -1; // the depth of the observation elements, inside the observations element
    bool inSection = false;
    xmlTextReaderPtr r = xmlReaderForFile(xmlFile.toUtf8().constData(), nullptr, XML_PARSE_NONET);
    while (xmlTextReaderRead(r) == 1) {
        const int type = xmlTextReaderNodeType(r);
        if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) {
            if (slot)
                slot->assign(reinterpret_cast<const char*>(xmlTextReaderConstValue(r)));
            continue;
        }
        const int depth = xmlTextReaderDepth(r);
        if (type == XML_READER_TYPE_ELEMENT) {
            const xmlChar* name = xmlTextReaderConstLocalName(r);
            slot = nullptr;
            if (!inSection) {
                if (depth == 3 && xmlStrEqual(name, BAD_CAST "InspizierteAbwassertechnischeAnlage")) {
                    inSection = true;
                    for (std::string& f : sec)
                        f.clear();
                    observationCount = 0;
                    obsDepth = -1;
                }
                continue;
            }
            if (obsDepth < 0 && xmlStrEqual(name, BAD_CAST "Inspektionsdaten")) {
                obsDepth = depth + 1;
            } else if (obsDepth >= 0 && depth == obsDepth) {
                if (observationsOfSection.size() <= observationCount)
                    observationsOfSection.emplace_back();
                for (std::string& f : observationsOfSection[observationCount])
                    f.clear();
                ++observationCount;
            } else if (obsDepth >= 0 && depth > obsDepth) {
                const int i = slotOf(kObsNames, kObs, name);
                if (i >= 0)
                    slot = &observationsOfSection[observationCount - 1][size_t(i)];
            } else {
                const int i = slotOf(kSecNames, kSec, name);
                if (i >= 0 && sec[i].empty())
                    slot = &sec[i];
            }
            if (xmlTextReaderIsEmptyElement(r))
                slot = nullptr;
            continue;
        }
        if (type != XML_READER_TYPE_END_ELEMENT)
            continue;
        slot = nullptr;
        if (!inSection || depth != 3)
            continue;
        inSection = false;
        auto d = days.find(sec[Datum]);
        if (d == days.end()) {
            d = days.emplace(sec[Datum], int(days.size()) + 1).first;
            sqlite3_bind_int(day, 1, d->second);
            text(day, 2, sec[Datum]);
            step(day);
        }
        sqlite3_bind_int(section, 1, ++sectionId);
        text(section, 2, sec[ObjBez]);
        text(section, 3, sec[Strasse]);
        text(section, 4, sec[Ortsteil]);
        text(section, 5, sec[Zulauf]);
        text(section, 6, sec[Ablauf]);
        sqlite3_bind_double(section, 7, std::stod(sec[Profilhoehe]));
        step(section);
        sqlite3_bind_int(run, 1, sectionId);
        sqlite3_bind_int(run, 2, sectionId);
        sqlite3_bind_int(run, 3, d->second);
        text(run, 4, sec[Richtung]);
        sqlite3_bind_double(run, 5, std::stod(sec[Laenge]));
        text(run, 6, sec[Video]);
        text(run, 7, sec[Untersucher]);
        step(run);
        std::string code;
        for (size_t k = 0; k < observationCount; ++k) {
            const std::array<std::string, kObs>& o = observationsOfSection[k];
            code.assign(o[Kode]).append("-").append(o[Char1]);
            const auto c = codes.find(code);
            const std::string& tc = o[Timecode];
            const auto two = [&tc](size_t at) { return (tc[at] - '0') * 10 + (tc[at + 1] - '0'); };
            sqlite3_bind_int(obs, 1, ++obsId);
            sqlite3_bind_int(obs, 2, sectionId);
            sqlite3_bind_int(obs, 3, c == codes.end() ? 31001 : c->second);
            sqlite3_bind_double(obs, 4, std::stod(o[Station]));
            sqlite3_bind_int(obs, 5, two(0));
            sqlite3_bind_int(obs, 6, two(2));
            sqlite3_bind_int(obs, 7, two(4));
            sqlite3_bind_int(obs, 8, two(6));
            sqlite3_bind_double(obs, 9, std::stod(o[Q1]));
            sqlite3_bind_double(obs, 10, std::stod(o[Q2]));
            text(obs, 11, o[Strecke]);
            text(obs, 12, o[Medium]);
            text(obs, 13, o[Foto]);
            sqlite3_bind_double(obs, 14, std::stod(o[Von]));
            sqlite3_bind_double(obs, 15, std::stod(o[Bis]));
            sqlite3_bind_double(obs, 16, std::stod(o[SKe]));
            sqlite3_bind_double(obs, 17, std::stod(o[SZe]));
            step(obs);
        }
    }
    xmlFreeTextReader(r);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK && failure.empty())
        failure = sqlite3_errmsg(db);
    for (sqlite3_stmt* p : {day, section, run, obs})
        sqlite3_finalize(p);
    sqlite3_close_v2(db);
    observations = obsId;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// The same of the setup's file.
double bareInsertOnce(const Setup& s, const QString& path, std::string& failure, int& observations)
{
    return bareInsertOfFile(s.file, path, failure, observations);
}

void BM_ZustImport_BareParseAndInsert(benchmark::State& state)
{
    Setup& s = setup();
    benchmem_reset_peak();
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = s.freshProject("bare.fq7");
        state.ResumeTiming();
        std::string failure;
        int observations = 0;
        seconds += bareInsertOnce(s, path, failure, observations);
        if (!failure.empty()) {
            std::fprintf(stderr, "bare insert failed: %s\n", failure.c_str());
            state.SkipWithError("an insert failed");
            break;
        }
        if (observations != kSections * kPerSection)
            state.SkipWithError("not every observation was read");
    }
    g_bareInsertSeconds = seconds / double(std::max<int64_t>(1, state.iterations()));
    report(state, benchmem_peak_bytes());
}
BENCHMARK(BM_ZustImport_BareParseAndInsert)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The reader into an empty project (filled: false) or into another survey of a project that holds
// the file imported once already (filled: true). Beside the peak heap of the run, import_heap_MB is
// the peak above the heap held before the import (the project's shared recordsets): what the import
// itself costs, which must not grow with what the project holds.
void runReader(benchmark::State& state, bool filled)
{
    Setup& s = setup();
    int64_t peak = 0;
    int64_t importPeak = 0;
    double seconds = 0;
    const QString before = filled ? s.importedProject() : QString();
    if (filled && before.isEmpty()) {
        state.SkipWithError("the first import failed");
        return;
    }
    const int expected = kSections * kPerSection * (filled ? 2 : 1);
    for (auto _ : state) {
        state.PauseTiming();
        QString path = s.freshProject("reader.fq7");
        if (filled) {
            QFile::remove(path);
            QFile::copy(before, path);
        }
        if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
            state.SkipWithError("the project cannot be opened");
            return;
        }
        const int64_t held = benchmem_allocated_bytes();
        benchmem_reset_peak();
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        int result = 0;
        {
            const benchsupport::ProfilerWindow profiled;
            IsyBau2006ZustReader reader;
            result = reader.Read(s.file, QStringLiteral("ZK"), QStringLiteral("A"), QStringLiteral("Kaserne"),
                                 filled ? QStringLiteral("U2") : QStringLiteral("U"), false, false, 0);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        state.PauseTiming();
        peak = std::max(peak, benchmem_peak_bytes());
        importPeak = std::max(importPeak, benchmem_peak_bytes() - held);
        const int observations = catalogue()
                                     .connFQ()
                                     ->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))
                                     ->value(0)
                                     .toInt();
        const auto counted = std::chrono::steady_clock::now();
        const int shared = catalogue().recordset(QStringLiteral("rsInspektion"))->recordCount();
        if (!filled)
            g_firstUseSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - counted).count();
        modDBUtil::CloseProjectDb(false, false);
        if (observations != expected || shared != expected || result != 0) {
            std::fprintf(stderr, "%d observations imported (%d shared), result %d\n", observations, shared,
                         result);
            state.SkipWithError("the import did not read every observation without problems");
            break;
        }
        state.ResumeTiming();
    }
    if (!filled) {
        g_readerSeconds = seconds / double(std::max<int64_t>(1, state.iterations()));
        g_firstUseSeconds /= double(std::max<int64_t>(1, state.iterations()));
    }
    report(state, peak);
    state.counters["import_heap_MB"] = double(importPeak) / (1024.0 * 1024.0);
}

void BM_ZustImport_Reader(benchmark::State& state)
{
    runReader(state, false);
}
BENCHMARK(BM_ZustImport_Reader)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ZustImport_ReaderIntoFilledProject(benchmark::State& state)
{
    runReader(state, true);
}
BENCHMARK(BM_ZustImport_ReaderIntoFilledProject)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The ratio from rounds that run the reader (into an empty project) and the bare parse with
// inserts by turns (which goes first changes every round), so that both meet the machine in the
// same state; the median of the rounds' ratios is reported. FQ_BENCH_ROUNDS sets the number of
// rounds (5 unless set).
void BM_ZustImport_Ratio(benchmark::State& state)
{
    Setup& s = setup();
    const int wanted = benchsupport::roundsWanted();
    const int expected = kSections * kPerSection;
    benchsupport::PairedRounds rounds;
    // the rounds run without the heap's counting, which costs the side that allocates more
    const BenchmemPause uncounted;
    for (auto _ : state) {
        for (int round = 0; round < wanted; ++round) {
            const bool readerFirst = rounds.layerFirst();
            double bare = 0, reader = 0;
            std::string failure;
            int bareObservations = 0;
            const auto runBare = [&] {
                bare = bareInsertOnce(s, s.freshProject("bare.fq7"), failure, bareObservations);
            };
            if (!readerFirst)
                runBare();
            QString path = s.freshProject("reader.fq7");
            if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
                state.SkipWithError("the project cannot be opened");
                return;
            }
            const auto started = std::chrono::steady_clock::now();
            int result = 0;
            {
                const benchsupport::ProfilerWindow profiled;
                IsyBau2006ZustReader r;
                result = r.Read(s.file, QStringLiteral("ZK"), QStringLiteral("A"), QStringLiteral("Kaserne"),
                                QStringLiteral("U"), false, false, 0);
            }
            reader = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const int observations = catalogue()
                                         .connFQ()
                                         ->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))
                                         ->value(0)
                                         .toInt();
            modDBUtil::CloseProjectDb(false, false);
            if (readerFirst)
                runBare();
            if (result != 0 || observations != expected || !failure.empty() || bareObservations != expected) {
                state.SkipWithError("an import did not write every row");
                return;
            }
            rounds.add(reader, bare);
        }
    }
    std::printf("condition file of %d observations, %zu rounds: reader %.2f-%.2f s, bare parse + insert "
                "%.2f-%.2f s, ratio %.2fx (median; %.2fx-%.2fx; goal 1.25x at most)\n",
                expected, rounds.size(), rounds.layers().low, rounds.layers().high, rounds.bares().low,
                rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest());
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}
BENCHMARK(BM_ZustImport_Ratio)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One section with a million observations (FQ_BENCH_LARGE_OBSERVATIONS sets another number), some
// 550 MB: the peak memory of its import must not grow with the observations of the one object. The
// file is removed from its folder as soon as it is written and read through the descriptor that
// keeps it open (/proc/self/fd), so that it leaves the disk with the process whatever ends it; the
// project of each import is removed right after it.
const int kLargeObservations = qEnvironmentVariableIsSet("FQ_BENCH_LARGE_OBSERVATIONS")
                                   ? qEnvironmentVariableIntValue("FQ_BENCH_LARGE_OBSERVATIONS")
                                   : 1000000;

struct LargeFile {
    QTemporaryDir dir;
    QFile file;
    QString path; // the open file's descriptor

    LargeFile()
    {
        const QString written = dir.filePath(QStringLiteral("einehaltung.xml"));
        writeFile(written, 1, kLargeObservations);
        file.setFileName(written);
        if (file.open(QIODevice::ReadOnly))
            path = QStringLiteral("/proc/self/fd/%1").arg(file.handle());
        QFile::remove(written);
    }
};

std::unique_ptr<LargeFile> g_large;

LargeFile& largeFile()
{
    setup(); // the program's settings and folders
    if (!g_large)
        g_large = std::make_unique<LargeFile>();
    return *g_large;
}

void reportLarge(benchmark::State& state, int64_t peak, long residentPeakKb)
{
    state.counters["observations/s"] =
        benchmark::Counter(double(kLargeObservations), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_heap_MB"] = double(peak) / (1024.0 * 1024.0);
    state.counters["resident_peak_MB"] = double(residentPeakKb) / 1024.0;
    state.counters["file_MB"] = double(largeFile().file.size()) / (1024.0 * 1024.0);
}

void BM_OneSection_BareParse(benchmark::State& state)
{
    LargeFile& f = largeFile();
    if (f.path.isEmpty()) {
        state.SkipWithError("the file cannot be written");
        return;
    }
    residentmemory::resetPeak();
    benchmem_reset_peak();
    for (auto _ : state) {
        if (parsedObservations(f.path) != kLargeObservations)
            state.SkipWithError("not every observation was read");
    }
    reportLarge(state, benchmem_peak_bytes(), residentmemory::peakKb());
}
BENCHMARK(BM_OneSection_BareParse)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The reader into an empty project; import_heap_MB is its peak above the heap held before.
void BM_OneSection_Reader(benchmark::State& state)
{
    LargeFile& f = largeFile();
    if (f.path.isEmpty()) {
        state.SkipWithError("the file cannot be written");
        return;
    }
    int64_t peak = 0, importPeak = 0;
    long residentPeak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString path = setup().freshProject("einehaltung.fq7");
        if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
            state.SkipWithError("the project cannot be opened");
            return;
        }
        const int64_t held = benchmem_allocated_bytes();
        residentmemory::resetPeak();
        benchmem_reset_peak();
        state.ResumeTiming();
        int result = 0;
        {
            const benchsupport::ProfilerWindow profiled;
            IsyBau2006ZustReader reader;
            result = reader.Read(f.path, QStringLiteral("ZK"), QStringLiteral("A"), QStringLiteral("Kaserne"),
                                 QStringLiteral("U"), false, false, 0);
        }
        state.PauseTiming();
        peak = std::max(peak, benchmem_peak_bytes());
        importPeak = std::max(importPeak, benchmem_peak_bytes() - held);
        residentPeak = std::max(residentPeak, residentmemory::peakKb());
        const int observations = catalogue()
                                     .connFQ()
                                     ->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))
                                     ->value(0)
                                     .toInt();
        modDBUtil::CloseProjectDb(false, false);
        QFile::remove(path);
        if (observations != kLargeObservations || result != 0) {
            std::fprintf(stderr, "%d observations imported, result %d\n", observations, result);
            state.SkipWithError("the import did not read every observation without problems");
            break;
        }
        state.ResumeTiming();
    }
    reportLarge(state, peak, residentPeak);
    state.counters["import_heap_MB"] = double(importPeak) / (1024.0 * 1024.0);
    if (residentPeak > 200 * 1024) {
        const std::string message = "the import's resident memory rose above 200 MB, to " +
                                    std::to_string(residentPeak / 1024) + " MB (heap " +
                                    std::to_string(peak / (1024 * 1024)) + " MB)";
        state.SkipWithError(message.c_str());
    }
    g_large.reset(); // the file leaves the disk
}
BENCHMARK(BM_OneSection_Reader)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The nine full-name views as the checker requeries them (RequeryFullNames(0)) on the project of
// one import (200,000 observation names), beside their bare twin in the same run: the same
// statements, translated once, stepped by SQLite with the id and the name of each row read.
const char* const kNameViews[] = {
    "FullLiegenschaftName", "FullUntersuchungName",    "FullUntersuchungstagName",
    "FullHaltungName",      "FullZustandName",         "FullInspektionstextName",
    "FullSchachtName",      "FullZustand_SchachtName", "FullInspektionsText_SchachtName"};

void BM_FullNames_BareSelect(benchmark::State& state)
{
    const QString path = setup().importedProject();
    if (path.isEmpty()) {
        state.SkipWithError("the import failed");
        return;
    }
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    jetsql::registerFunctions(db);
    const jetsql::SchemaNames names = jetsql::SchemaNames::fromDatabase(db);
    std::vector<sqlite3_stmt*> statements;
    for (const char* view : kNameViews) {
        const QByteArray sql =
            jetsql::translate(DE::commandByName(QString::fromLatin1(view))->statement(), names).sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
        statements.push_back(st);
    }
    int64_t rows = 0;
    for (auto _ : state) {
        for (sqlite3_stmt* st : statements) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
                benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
                ++rows;
            }
            sqlite3_reset(st);
        }
    }
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    sqlite3_close_v2(db);
    state.counters["rows"] = double(rows) / double(std::max<int64_t>(1, state.iterations()));
}
BENCHMARK(BM_FullNames_BareSelect)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FullNames_Requery(benchmark::State& state)
{
    QString path = setup().importedProject();
    if (path.isEmpty() || !modDBUtil::OpenProjectDb(path, false, false, false)) {
        state.SkipWithError("the project of the import cannot be opened");
        return;
    }
    // The rows of a shared recordset not read yet are read by its first use after the requery:
    // each iteration reads them all, as the check's first names do.
    for (auto _ : state) {
        modDBUtil::RequeryFullNames(0);
        for (const char* view : kNameViews)
            if (const ado::RecordsetPtr rs =
                    catalogue().recordset(QStringLiteral("rs") + QLatin1String(view)))
                rs->loadRows();
    }
    modDBUtil::CloseProjectDb(false, false);
}
BENCHMARK(BM_FullNames_Requery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// ---- The import with the program's progress window shown ---------------------------------------
// The reader as the import command runs it in the program: its progress window is the program's
// own (frmProgress, drawn offscreen), shown over the program's main window, which is loaded and
// shown; the rows of the shared recordsets are read after the open, as the program reads them
// between the events before a user starts an import. Beside it in the same rounds (which goes
// first changes every round; FQ_BENCH_ROUNDS rounds, 3 unless set) the bare parse with inserts of
// the same file. At 200,000 and 1,000,000 observations (sections of 20); the second size also
// prints the seconds per observation of each side over those of the first size, which stay near 1
// for an import that grows linearly with its file. Each round also times the read of the
// imported rows into the shared recordsets after the import (between the events in the program)
// and prints it, and the import with it, beside the twin.

// The program's main window and its progress window for every one asked for while it lives.
class ShownProgram {
public:
    ShownProgram()
    {
        installExplorerServices();
        services::setGrafik(std::make_shared<GrafikManager>());
        m_factory = mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
        BasicMainWindow* w = mainprogram::createMainWindow();
        w->setDBIsOpen(false);
        w->Load();
        w->show();
        QApplication::processEvents();
        m_progress = forms::setProgressFactory(
            [](QWidget* owner) -> std::unique_ptr<forms::ProgressWindow> { return std::make_unique<frmProgress>(owner); });
    }
    ~ShownProgram()
    {
        forms::setProgressFactory(m_progress);
        if (catalogue().isOpen())
            modDBUtil::CloseProjectDb(false, false);
        mainprogram::unloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        mainprogram::setMainWindowFactory(m_factory);
        services::setGrafik(nullptr);
    }
    ShownProgram(const ShownProgram&) = delete;
    ShownProgram& operator=(const ShownProgram&) = delete;

private:
    std::function<BasicMainWindow*()> m_factory;
    forms::ProgressFactory m_progress;
};

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t middle = v.size() / 2;
    return v.size() % 2 == 1 ? v[middle] : (v[middle - 1] + v[middle]) / 2;
}

// The median seconds per observation of each side, by the size of the file.
struct ShownFigures {
    double reader = 0;
    double bare = 0;
};
std::map<int, ShownFigures> g_shownFigures;

// FQ_BENCH_KEEP_PROJECTS names a folder that keeps a copy of the project after the import of the
// first round (to compare what two builds write, with sqlite3's .dump say).
void keepShownCopy(const QString& path, int observations)
{
    if (!qEnvironmentVariableIsSet("FQ_BENCH_KEEP_PROJECTS"))
        return;
    const QString to = QDir(qEnvironmentVariable("FQ_BENCH_KEEP_PROJECTS"))
                           .filePath(QStringLiteral("angezeigt_%1k.fq7").arg(observations / 1000));
    QFile::remove(to);
    QFile::copy(path, to);
}

void BM_ZustImport_ShownProgress(benchmark::State& state)
{
    Setup& s = setup();
    const int observations = int(state.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("angezeigt.xml"));
    writeFile(file, observations / kPerSection, kPerSection);
    const int wanted = benchsupport::roundsWanted(3);
    benchsupport::PairedRounds rounds;
    std::vector<double> readerSeconds, bareSeconds, afterSeconds, withAfter;
    const BenchmemPause uncounted;
    ShownProgram program;
    for (auto _ : state) {
        for (int round = 0; round < wanted; ++round) {
            const bool readerFirst = rounds.layerFirst();
            double bare = 0, reader = 0;
            std::string failure;
            int bareObservations = 0;
            const auto runBare = [&] {
                bare = bareInsertOfFile(file, s.freshProject("angezeigt-bare.fq7"), failure, bareObservations);
            };
            if (!readerFirst)
                runBare();
            QString path = s.freshProject("angezeigt.fq7");
            if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
                state.SkipWithError("the project cannot be opened");
                return;
            }
            while (DE::instance().readPendingRows(1000)) {
            }
            QApplication::processEvents();
            const auto started = std::chrono::steady_clock::now();
            int result = 0;
            {
                const benchsupport::ProfilerWindow profiled;
                IsyBau2006ZustReader r;
                result = r.Read(file, QStringLiteral("ZK"), QStringLiteral("A"), QStringLiteral("Kaserne"),
                                QStringLiteral("U"), false, false, 0);
            }
            reader = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // the imported rows the shared recordsets read afterwards, as when a window first needs them
            const auto afterStarted = std::chrono::steady_clock::now();
            while (DE::instance().readPendingRows(1000)) {
            }
            afterSeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - afterStarted).count());
            withAfter.push_back(reader + afterSeconds.back());
            const int imported = catalogue()
                                     .connFQ()
                                     ->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))
                                     ->value(0)
                                     .toInt();
            modDBUtil::CloseProjectDb(false, false);
            if (round == 0)
                keepShownCopy(path, observations);
            if (readerFirst)
                runBare();
            if (result != 0 || imported != observations || !failure.empty() || bareObservations != observations) {
                std::fprintf(stderr, "reader %d (result %d), bare %d of %d observations %s\n", imported, result,
                             bareObservations, observations, failure.c_str());
                state.SkipWithError("an import did not write every row");
                return;
            }
            rounds.add(reader, bare);
            readerSeconds.push_back(reader);
            bareSeconds.push_back(bare);
        }
    }
    ShownFigures& figures = g_shownFigures[observations];
    figures.reader = medianOf(readerSeconds) / observations;
    figures.bare = medianOf(bareSeconds) / observations;
    std::printf("condition file of %d observations, progress window shown, %zu rounds: reader %.2f-%.2f s, bare "
                "parse + insert %.2f-%.2f s, ratio %.2fx (median; %.2fx-%.2fx; goal 1.8x at most)\n",
                observations, rounds.size(), rounds.layers().low, rounds.layers().high, rounds.bares().low,
                rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest());
    std::printf("  the imported rows read into the shared recordsets afterwards, as when a window first needs "
                "them: %.2f s (median); the import with them %.2fx the bare parse + insert\n",
                medianOf(afterSeconds), medianOf(withAfter) / medianOf(bareSeconds));
    if (g_shownFigures.size() > 1 && g_shownFigures.begin()->first != observations) {
        const auto& [smaller, first] = *g_shownFigures.begin();
        std::printf("seconds per observation at %d over those at %d observations: reader %.2f, bare parse + "
                    "insert %.2f (linear within 10 %%: 1.10 at most)\n",
                    observations, smaller, figures.reader / first.reader, figures.bare / first.bare);
    }
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
    state.counters["observations/s"] = benchmark::Counter(double(observations) / medianOf(readerSeconds));
}
BENCHMARK(BM_ZustImport_ShownProgress)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// ---- The import command as a client runs it ----------------------------------------------------
// The worker member Import::Isybau2006Zust into a fresh project (a copy of the template, opened
// before and closed after the command; neither is timed with it), the check after the import off
// (check 0) or on (check 1), beside the bare parse with inserts of the same file in the same rounds
// (which goes first changes every round; FQ_BENCH_ROUNDS rounds, 3 unless set). At the sizes of
// FQ_BENCH_SIZES (thousands of observations, sections of 20; "200,1000" unless set). Each prints
// the command's seconds, the twin's and their ratio (median and range), and the close of the
// project after the command.

void BM_ZustImport_Command(benchmark::State& state)
{
    Setup& s = setup();
    const int observations = int(state.range(0)) * 1000;
    const bool check = state.range(1) != 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("befehl.xml"));
    writeFile(file, observations / kPerSection, kPerSection);
    const int wanted = benchsupport::roundsWanted(3);
    benchsupport::PairedRounds rounds;
    std::vector<double> closeSeconds;
    const BenchmemPause uncounted;
    for (auto _ : state) {
        for (int round = 0; round < wanted; ++round) {
            const bool commandFirst = rounds.layerFirst();
            double bare = 0, command = 0;
            std::string failure;
            int bareObservations = 0;
            const auto runBare = [&] {
                bare = bareInsertOfFile(file, s.freshProject("befehl-bare.fq7"), failure, bareObservations);
            };
            if (!commandFirst)
                runBare();
            QString path = s.freshProject("befehl.fq7");
            if (!modDBUtil::OpenProjectDb(path, false, false, false)) {
                state.SkipWithError("the project cannot be opened");
                return;
            }
            GlobalVars::instance().mEinstellungen->setPruefNachImport(check ? 0 : 2);
            int result = 0;
            const auto started = std::chrono::steady_clock::now();
            try {
                const benchsupport::ProfilerWindow profiled;
                Import commands;
                QString datei = file, kollektiv = QStringLiteral("ZK"), auftrag = QStringLiteral("A"),
                        liegenschaft = QStringLiteral("Kaserne"), untersuchung = QStringLiteral("U");
                bool leereFelder = false, datenFehler = true;
                int typ = 0;
                result = commands.Isybau2006Zust(datei, kollektiv, auftrag, liegenschaft, untersuchung,
                                                 leereFelder, datenFehler, typ);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "the command failed: %s\n", e.what());
                result = -1;
            }
            command = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            GlobalVars::instance().mEinstellungen->setPruefNachImport(2);
            const int imported = catalogue()
                                     .connFQ()
                                     ->execute(QStringLiteral("SELECT COUNT(*) FROM Inspektion"))
                                     ->value(0)
                                     .toInt();
            const auto closing = std::chrono::steady_clock::now();
            modDBUtil::CloseProjectDb(false, false);
            closeSeconds.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - closing).count());
            QFile::remove(path);
            if (commandFirst)
                runBare();
            // (with the check, the result counts its findings)
            if ((check ? result < 0 : result != 0) || imported != observations || !failure.empty() ||
                bareObservations != observations) {
                std::fprintf(stderr, "command %d (result %d), bare %d of %d observations %s\n", imported,
                             result, bareObservations, observations, failure.c_str());
                state.SkipWithError("an import did not write every row");
                return;
            }
            rounds.add(command, bare);
        }
    }
    std::printf("condition file of %d observations, command Import.Isybau2006Zust %s the check, %zu rounds: "
                "command %.2f-%.2f s, bare parse + insert %.2f-%.2f s, ratio %.2fx (median; %.2fx-%.2fx); "
                "the close after it %.2f s (median)\n",
                observations, check ? "with" : "without", rounds.size(), rounds.layers().low,
                rounds.layers().high, rounds.bares().low, rounds.bares().high, rounds.median(),
                rounds.lowest(), rounds.highest(), medianOf(closeSeconds));
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    checks::installRules(); // the program's rule sets, for the check after the command's import
    for (const int check : {0, 1})
        for (const int thousands : benchsupport::sizesWanted())
            benchmark::RegisterBenchmark("BM_ZustImport_Command", BM_ZustImport_Command)
                ->Args({thousands, check})
                ->ArgNames({"kobs", "check"})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_bareInsertSeconds > 0 && g_readerSeconds > 0)
        std::printf("reader / bare parse + insert: %.2f s / %.2f s = %.2fx\n", g_readerSeconds,
                    g_bareInsertSeconds, g_readerSeconds / g_bareInsertSeconds);
    if (g_readerSeconds > 0)
        std::printf("the observations read by the first use of their shared recordset afterwards: %.2f s\n",
                    g_firstUseSeconds);
    g_large.reset();
    g_setup.reset();
    return 0;
}
