// Whole import runs as users start them, at 200,000 and 1,000,000 observations, each beside its
// twin from the same run:
//  - BM_Reimport: an ISYBAU 96 section file (20 observations a section) imported into an empty
//    project, then imported again over that import (a corrected delivery: every section is found,
//    and its runs are replaced by those of the file), beside the first import of the same round,
//    and beside that first import with the bare delete of its runs by SQLite (one prepared DELETE
//    a section, on a copy of the file as the re-import finds it), the least a re-import adds;
//    BM_ReimportXml the same with an ISYBAU 2006 condition-data file (XML) of as many sections of
//    20 observations (IsyBau2006ZustReader::Read, its check off as for the section file); under a
//    profiler the re-import alone has the window "run", the first import "first" and the bare
//    delete "bare" (FQ_BENCH_PROFILE);
//  - BM_ReimportIntoLarge: the file of 200,000 observations imported into a survey of its own in
//    the generated project of 1,000,000 observations and again over that import, beside that first
//    import: the cost of a delivery, its time and the memory it takes above the open project, must
//    not grow with the project it goes into;
//  - BM_CheckDeletes: the check after the import of a section file whose every section is faulty
//    (no downstream manhole, reported whatever the switches say), with the faulty data not to be
//    kept, so that it deletes every section with its runs and observations (Checker::Import, as
//    the import runs it), beside the bare twin: the same sections deleted from a copy of the file
//    as the check found it, by bare SQLite (one prepared DELETE per section, the rows below going
//    with it through the foreign keys, in one transaction);
//  - BM_WorkerRun: the whole worker run of the import command (Import.Isybau2006Zust and
//    Import.Isybau96) of one section that holds all the observations, with the check after it,
//    beside the same run without the check: time and peak resident memory (VmHWM) of each, and
//    the close of the project after each (CloseProjectDb without the compaction): its time, its
//    share of the run with it, and the peak resident memory with it beside that of the runs; and
//    one section of thirty observations with a comment of 9 MB each (XML), whose run's peak
//    memory is set beside the file's size;
//  - BM_WorkerRunAsClient: the XML worker run of BM_WorkerRun as a client starts it in the program:
//    the rows of the shared recordsets read after the open (as the program reads them between the
//    events), and the close at once after the import, as the client's next call.
//  - BM_CheckOneSection: the check alone (Checker::Import, as the reader runs it) after the import
//    command of a fixed-column file of one section that holds all the observations (imported with
//    the check off), beside the check after the XML import of the same section; FQ_BENCH_KEEP_CHECKED
//    names a file to keep the first projects checked in (with "-fixed" or "-xml" before its suffix).
// Each ratio benchmark prints one line with the median of its rounds (FQ_BENCH_ROUNDS, 3 unless
// set), and after all of them a line per kind gives the time per observation at 1,000,000 over
// that at 200,000 (1.00x is linear), and one for its twin beside it. FQ_BENCH_SIZES (a list of
// thousands, "200,1000" unless set) picks the sizes. The projects and files go to the scratch folder
// (TMPDIR) and are removed at the end; FQ_BENCH_DIR keeps the generated project of 1,000,000
// observations between runs. Windows and message boxes are stand-ins that show nothing.

#include "checks/Checker.h"
#include "checks/CheckerImport.h"
#include "checks/Rules.h"
#include "commands/Import.h"
#include "core/app/GlobalVars.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/settings/Einstellungen.h"
#include "readers/IsyBau2006ZustReader.h"
#include "readers/Isybau96HReader.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "jetsql/JetSql.h"
#include "support/BareOpen.h"
#include "support/BenchProject.h"
#include "support/ExchangeFiles.h"
#include "support/PairedRounds.h"
#include "support/ProfilerWindow.h"
#include "support/ProjectGenerator.h"
#include "support/ResidentMemory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using benchproject::OpenProject;
using benchproject::scratch;

constexpr int kPerSection = 20;

double seconds(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// Wall-clock and processor seconds of a step (a shared machine stretches the first).
struct Timed {
    double wall = 0;
    double cpu = 0;
};

class Clock {
public:
    Clock() : m_cpu(benchproject::cpuSeconds()) { m_timer.start(); }
    Timed elapsed() const { return {seconds(m_timer), benchproject::cpuSeconds() - m_cpu}; }

private:
    QElapsedTimer m_timer;
    double m_cpu;
};

// The kind of an exchange file the runs import: an ISYBAU 2006 condition-data file (XML) or an
// ISYBAU 96 section file (fixed columns).
enum class WorkerKind { Xml, Fixed };

// A generated file of a kind and size, made on first use and kept for the run: a section file
// (every faultyEvery-th section faulty), or a condition-data file of as many sections (none faulty).
QString sectionFile(int thousands, int faultyEvery, WorkerKind kind = WorkerKind::Fixed)
{
    static std::map<std::tuple<int, int, int>, QString> made;
    const auto key = std::make_tuple(thousands, faultyEvery, int(kind));
    if (const auto it = made.find(key); it != made.end())
        return it->second;
    const int sections = thousands * 1000 / kPerSection;
    QString path;
    if (kind == WorkerKind::Xml) {
        path = scratch().filePath(QStringLiteral("z_%1k.xml").arg(thousands));
        benchfiles::writeConditionFile(path, {.sections = sections, .perSection = kPerSection});
    } else {
        path = scratch().filePath(QStringLiteral("h_%1k_%2.txt").arg(thousands).arg(faultyEvery));
        benchfiles::writeSectionFile(
            path, {.sections = sections, .perSection = kPerSection, .faultyEvery = faultyEvery});
    }
    return made.emplace(key, path).first->second;
}

// A new empty project (a copy of the template) at name in the scratch folder.
QString freshProject(const QString& name)
{
    const QString path = scratch().filePath(name);
    QFile::remove(path);
    QFile::copy(projectgen::templatePath(), path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

void setPruefNachImport(int value)
{
    GlobalVars::instance().mEinstellungen->setPruefNachImport(value);
}

qlonglong projectCount(const QString& sql, const QVariantList& parameters = {})
{
    return benchproject::projectValue(sql, parameters);
}

// One import of a file of a kind by its reader into survey "U" of the open project (the XML file's
// collective "ZK", order "A", into property "Kaserne"), timed, in the profiler's window of part; its
// result (the problems) goes to result, its import's id to importId.
Timed timedImport(const QString& file, bool keepFaulty, int& result, int* importId = nullptr,
                  WorkerKind kind = WorkerKind::Fixed, const char* part = "run")
{
    const Clock clock;
    {
        const benchsupport::ProfilerWindow profiled(part);
        if (kind == WorkerKind::Xml) {
            IsyBau2006ZustReader reader;
            result = reader.Read(file, QStringLiteral("ZK"), QStringLiteral("A"), QStringLiteral("Kaserne"),
                                 QStringLiteral("U"), false, keepFaulty, 0);
        } else {
            Isybau96HReader reader;
            result = reader.Read(file, QString(), QStringLiteral("U"), 0, false, 0, false, keepFaulty, false);
            if (importId)
                *importId = reader.ImportID();
        }
    }
    const Timed t = clock.elapsed();
    // (the XML reader does not tell its import's id: it is the last row of the imports)
    if (importId && kind == WorkerKind::Xml)
        *importId = int(projectCount(QStringLiteral("SELECT MAX(ID) FROM Import")));
    return t;
}

// The median seconds per observation of each kind of run and size (wall-clock and processor), for
// the lines on linearity.
std::map<std::string, std::map<int, Timed>> g_perObservation;

void noteLinearity(const std::string& kind, int thousands, const Timed& median)
{
    const double observations = double(thousands) * 1000.0;
    g_perObservation[kind][thousands] = {median.wall / observations, median.cpu / observations};
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return 0;
    const size_t middle = v.size() / 2;
    return v.size() % 2 == 1 ? v[middle] : (v[middle - 1] + v[middle]) / 2;
}

// A bare delete by SQLite in the file at path: for each section of the import that select gives
// (bound to the import's id), one prepared statement remove bound to the section's id (the rows
// below go with it through the foreign keys), in one transaction, in the profiler's window of part.
// Its seconds; the statements that changed rows go to deleted.
Timed bareDelete(const QString& path, int importId, int64_t& deleted, const char* select, const char* remove,
                 const char* part = "run")
{
    sqlite3* db = benchsupport::openBare(QFile::encodeName(path).constData(), SQLITE_OPEN_READWRITE);
    jetsql::registerFunctions(db);
    std::vector<int64_t> ids;
    sqlite3_stmt* sections = nullptr;
    sqlite3_prepare_v2(db, select, -1, &sections, nullptr);
    sqlite3_bind_int(sections, 1, importId);
    while (sqlite3_step(sections) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(sections, 0));
    sqlite3_finalize(sections);
    const Clock clock;
    {
        const benchsupport::ProfilerWindow profiled(part);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, remove, -1, &statement, nullptr);
        deleted = 0;
        for (const int64_t id : ids) {
            sqlite3_bind_int64(statement, 1, id);
            if (sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db) > 0)
                ++deleted;
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            deleted = -1;
    }
    const Timed t = clock.elapsed();
    sqlite3_close_v2(db);
    return t;
}

// The copy at path written through to the disk, so that its writing does not go on beside the
// step timed next.
void settle(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        ::fsync(f.handle());
}

// ---- The re-import ---------------------------------------------------------------------------------

// FQ_BENCH_KEEP_PROJECTS names a folder that keeps a copy of the project after each import of the
// first round (to compare what two builds write, with sqlite3's .dump say).
void keepReimportCopy(const QString& path, const QString& name)
{
    if (!qEnvironmentVariableIsSet("FQ_BENCH_KEEP_PROJECTS"))
        return;
    const QString to = QDir(qEnvironmentVariable("FQ_BENCH_KEEP_PROJECTS")).filePath(name);
    QFile::remove(to);
    QFile::copy(path, to);
}

// Whether the project holds the file once: its sections, one run each (of the import importId, the
// runs of the earlier import gone) and its observations.
bool holdsTheFileOnce(int thousands, int importId, const QString& survey = QStringLiteral("U"))
{
    const qlonglong sections = thousands * 1000 / kPerSection;
    const QString inSurvey =
        QStringLiteral(" FROM UHaltung INNER JOIN Untersuchung ON UHaltung.UntersuchungID = "
                       "Untersuchung.ID WHERE Untersuchung.Name = ?");
    const qlonglong found = projectCount(QStringLiteral("SELECT COUNT(*)") + inSurvey, {survey});
    const qlonglong ofImport = projectCount(QStringLiteral("SELECT COUNT(*)") + inSurvey +
                                                QStringLiteral(" AND UHaltung.ImportID = ?"),
                                            {survey, importId});
    const qlonglong runs =
        projectCount(QStringLiteral("SELECT COUNT(*) FROM Zustand WHERE UHaltungID IN (SELECT UHaltung.ID") +
                         inSurvey + QStringLiteral(")"),
                     {survey});
    const qlonglong observations = projectCount(
        QStringLiteral(
            "SELECT COUNT(*) FROM Inspektion INNER JOIN Zustand ON Inspektion.ZustandID = Zustand.ID "
            "WHERE Zustand.UHaltungID IN (SELECT UHaltung.ID") +
            inSurvey + QStringLiteral(")"),
        {survey});
    if (found == sections && ofImport == sections && runs == sections &&
        observations == sections * kPerSection)
        return true;
    std::fprintf(stderr, "%lld sections (%lld of the import), %lld runs, %lld observations\n", found,
                 ofImport, runs, observations);
    return false;
}

// The rounds of the first import and the re-import of a file of a kind into the project that base
// gives (a copy made before each round), the survey "U" of the property of the file. (The files
// have sections only: the delete of the earlier runs is that of the sections' runs.)
void measureReimport(benchmark::State& state, const std::function<QString()>& base, int thousands,
                     const char* what, const std::string& kind, WorkerKind fileKind = WorkerKind::Fixed)
{
    const QString file = sectionFile(thousands, 0, fileKind);
    const QString twin = scratch().filePath(QStringLiteral("reimport_bare.fq7"));
    benchsupport::PairedRounds rounds, processor, floors;
    std::vector<double> again, againCpu, firsts, firstsCpu, bares, peaks, growths, sqliteHighs;
    for (auto _ : state) {
        for (int round = 0; round < benchsupport::roundsWanted(3); ++round) {
            const QString path = base();
            OpenProject open(path);
            setPruefNachImport(2);
            int result = 0, importId = 0, firstId = 0;
            // The memory the import takes above the open project: what must not grow with it.
            residentmemory::resetPeak();
            const long openKb = residentmemory::residentKb();
            const sqlite3_int64 sqliteOpen = sqlite3_memory_used();
            sqlite3_memory_highwater(1);
            const Timed first = timedImport(file, true, result, &firstId, fileKind, "first");
            const long peakKb = std::max(residentmemory::peakKb(), residentmemory::residentKb());
            peaks.push_back(double(peakKb) / 1024.0);
            growths.push_back(double(peakKb - openKb) / 1024.0);
            sqliteHighs.push_back(double(sqlite3_memory_highwater(0) - sqliteOpen) / 1048576.0);
            if (result != 0) {
                std::fprintf(stderr, "%d problems, the first: %s\n", result,
                             qPrintable(catalogue()
                                            .connFQ()
                                            ->firstValue(QStringLiteral("SELECT Fehlerbeschreibung FROM "
                                                                        "FehlerLog ORDER BY ID"),
                                                         {})
                                            .value_or(QVariant())
                                            .toString()));
                state.SkipWithError("the first import found problems");
                return;
            }
            const QString name = QFileInfo(path).completeBaseName() + QStringLiteral("_%1k").arg(thousands);
            if (round == 0)
                keepReimportCopy(path, name + QStringLiteral("_first.fq7"));
            // The least a re-import can add to the first: SQLite's own delete of the earlier runs
            // (and their observations), timed on a copy of the file as the re-import finds it.
            QFile::remove(twin);
            QFile::copy(path, twin);
            settle(twin);
            int64_t deleted = 0;
            const Timed bare =
                bareDelete(twin, firstId, deleted, "SELECT ID FROM UHaltung WHERE ImportID = ? ORDER BY ID",
                           "DELETE FROM Zustand WHERE UHaltungID = ?", "bare");
            QFile::remove(twin);
            const Timed second = timedImport(file, true, result, &importId, fileKind);
            if (round == 0)
                keepReimportCopy(path, name + QStringLiteral("_again.fq7"));
            if (result != 0 || !holdsTheFileOnce(thousands, importId) ||
                deleted != thousands * 1000 / kPerSection) {
                state.SkipWithError("the re-import did not leave the file's rows once");
                return;
            }
            rounds.add(second.wall, first.wall);
            floors.add(second.wall, first.wall + bare.wall);
            bares.push_back(bare.wall);
            processor.add(second.cpu, first.cpu);
            again.push_back(second.wall);
            againCpu.push_back(second.cpu);
            firsts.push_back(first.wall);
            firstsCpu.push_back(first.cpu);
        }
    }
    std::printf(
        "%s: %d observations, %zu rounds: re-import %.2f-%.2f s, first import %.2f-%.2f s, ratio "
        "%.2fx (median; %.2fx-%.2fx), processor time %.2fx (median; %.2fx-%.2fx); bare "
        "delete of the earlier runs %.2f s (%.2fx of the first import), the re-import against the first "
        "import and that delete %.2fx (median; %.2fx-%.2fx; goal 1.2x at most); the first import's peak "
        "resident %.0f MB, "
        "%.0f MB above the open project (highest), of which SQLite's own (its page cache "
        "bounded by the connection's cache size) %.0f MB\n",
        what, thousands * 1000, rounds.size(), rounds.layers().low, rounds.layers().high, rounds.bares().low,
        rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest(), processor.median(),
        processor.lowest(), processor.highest(), medianOf(bares), medianOf(bares) / medianOf(firsts),
        floors.median(), floors.lowest(), floors.highest(), *std::max_element(peaks.begin(), peaks.end()),
        *std::max_element(growths.begin(), growths.end()),
        *std::max_element(sqliteHighs.begin(), sqliteHighs.end()));
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
    state.counters["import_above_open_MB"] = *std::max_element(growths.begin(), growths.end());
    if (!kind.empty()) {
        noteLinearity(kind, thousands, {medianOf(again), medianOf(againCpu)});
        noteLinearity(kind + ", its twin the first import", thousands,
                      {medianOf(firsts), medianOf(firstsCpu)});
    }
}

// The re-import of a file of a kind into an empty project (BM_Reimport, BM_ReimportXml).
void BM_Reimport(benchmark::State& state, WorkerKind kind)
{
    const int thousands = int(state.range(0));
    const bool xml = kind == WorkerKind::Xml;
    const QString name = xml ? QStringLiteral("reimport_xml.fq7") : QStringLiteral("reimport.fq7");
    measureReimport(
        state, [&] { return freshProject(name); }, thousands,
        xml ? "re-import of a condition-data file (XML) over its earlier import, into an empty project"
            : "re-import of a section file over its earlier import, into an empty project",
        xml ? "XML re-import" : "re-import", kind);
    QFile::remove(scratch().filePath(name));
}

// The generated project of 1,000,000 observations (kept in FQ_BENCH_DIR when that is set).
QString largeProject()
{
    static const QString path = benchproject::realisticProject(
        QStringLiteral("importruns_1000k.fq7"), projectgen::sizeOf(1000000, projectgen::Variant::Realistic));
    return path;
}

void BM_ReimportIntoLarge(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const QString copy = scratch().filePath(QStringLiteral("reimport_large.fq7"));
    measureReimport(
        state,
        [&] {
            QFile::remove(copy);
            QFile::copy(largeProject(), copy);
            QFile(copy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return copy;
        },
        thousands,
        "re-import of a section file over its earlier import, into a survey of the project of 1,000,000 "
        "observations",
        std::string());
    QFile::remove(copy);
}

// ---- The check that deletes --------------------------------------------------------------------------

void BM_CheckDeletes(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const int sections = thousands * 1000 / kPerSection;
    const QString file = sectionFile(thousands, 1);
    const QString path = scratch().filePath(QStringLiteral("checkdeletes.fq7"));
    const QString twin = scratch().filePath(QStringLiteral("checkdeletes_bare.fq7"));
    benchsupport::PairedRounds rounds, processor;
    std::vector<double> checks, checksCpu, bares, baresCpu;
    for (auto _ : state) {
        for (int round = 0; round < benchsupport::roundsWanted(3); ++round) {
            freshProject(QStringLiteral("checkdeletes.fq7"));
            OpenProject open(path);
            setPruefNachImport(2); // the import without its check, which runs below
            const checks::ImportStart start = checks::ImportStart::capture();
            int result = 0, importId = 0;
            timedImport(file, false, result, &importId);
            const qlonglong property = projectCount(QStringLiteral("SELECT MAX(ID) FROM Liegenschaft"));
            const qlonglong survey = projectCount(QStringLiteral("SELECT MAX(ID) FROM Untersuchung"));
            // The file as the check finds it, for the twin; the recordsets read again, as the import
            // reads them before its check.
            QFile::remove(twin);
            QFile::copy(path, twin);
            settle(twin);
            modDBUtil::RequeryAllRecordsets();
            setPruefNachImport(0); // check without asking
            int32_t found = 0;
            const Clock clock;
            {
                const benchsupport::ProfilerWindow profiled;
                Checker checker;
                checker.setImportStart(start);
                found = checker.Import(int32_t(property), int32_t(survey), importId, true);
            }
            const Timed check = clock.elapsed();
            const qlonglong left = projectCount(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
            const qlonglong observations = projectCount(QStringLiteral("SELECT COUNT(*) FROM Inspektion"));
            int64_t deleted = 0;
            const Timed bare =
                bareDelete(twin, importId, deleted,
                           "SELECT ID FROM UHaltung WHERE ImportID = ? AND SchachtUnten IS NULL ORDER BY ID",
                           "DELETE FROM UHaltung WHERE ID = ?");
            if (found < sections || left != 0 || observations != 0 || deleted != sections) {
                std::fprintf(stderr,
                             "%d findings, %lld sections and %lld observations left, %lld deleted bare\n",
                             found, left, observations, static_cast<long long>(deleted));
                state.SkipWithError("the check did not delete every section");
                return;
            }
            rounds.add(check.wall, bare.wall);
            processor.add(check.cpu, bare.cpu);
            checks.push_back(check.wall);
            checksCpu.push_back(check.cpu);
            bares.push_back(bare.wall);
            baresCpu.push_back(bare.cpu);
        }
    }
    QFile::remove(path);
    QFile::remove(twin);
    std::printf(
        "check after the import of %d observations in %d sections that are all faulty, deleting them, "
        "%zu rounds: check %.2f-%.2f s, bare delete of the same sections %.2f-%.2f s, ratio %.2fx (median; "
        "%.2fx-%.2fx; goal 2x at most), processor time %.2fx (median; %.2fx-%.2fx)\n",
        thousands * 1000, sections, rounds.size(), rounds.layers().low, rounds.layers().high,
        rounds.bares().low, rounds.bares().high, rounds.median(), rounds.lowest(), rounds.highest(),
        processor.median(), processor.lowest(), processor.highest());
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
    noteLinearity("check that deletes", thousands, {medianOf(checks), medianOf(checksCpu)});
    // The twin's own growth: what the database itself takes more per row in a larger file.
    noteLinearity("check that deletes, its bare twin", thousands, {medianOf(bares), medianOf(baresCpu)});
}

// ---- The whole worker run ---------------------------------------------------------------------------

// The file of one section with all the observations, of a kind (made on first use, and again when
// a benchmark before removed it).
QString oneSectionFile(WorkerKind kind, int observations, std::size_t commentCharacters = 0)
{
    static std::map<std::tuple<int, int, std::size_t>, QString> made;
    const auto key = std::make_tuple(int(kind), observations, commentCharacters);
    if (const auto it = made.find(key); it != made.end()) {
        if (QFile::exists(it->second))
            return it->second;
        made.erase(it);
    }
    const QString path =
        scratch().filePath(QStringLiteral("one_%1_%2_%3.%4")
                               .arg(int(kind))
                               .arg(observations)
                               .arg(commentCharacters)
                               .arg(kind == WorkerKind::Xml ? QStringLiteral("xml") : QStringLiteral("txt")));
    if (kind == WorkerKind::Xml)
        benchfiles::writeConditionFile(
            path, {.sections = 1, .perSection = observations, .commentCharacters = commentCharacters});
    else
        benchfiles::writeSectionFile(path, {.sections = 1, .perSection = observations});
    return made.emplace(key, path).first->second;
}

struct WorkerFigures {
    double seconds = 0;
    double peakMb = 0; // resident, the whole process
    int result = 0;
    // The close of the project after the run (CloseProjectDb, as a client's CloseDatabase runs it,
    // without the compaction): its seconds, and the peak resident memory of the run with it.
    double closeSeconds = 0;
    double peakWithCloseMb = 0;
};

// The import command of a worker run (Import.Isybau2006Zust or Import.Isybau96) on the open project:
// the file into survey "U" of property "Kaserne", faulty data kept. Its result, -1 when it failed.
int runImportCommand(WorkerKind kind, const QString& file)
{
    try {
        Import commands;
        QString datei = file;
        QString liegenschaft = QStringLiteral("Kaserne");
        QString untersuchung = QStringLiteral("U");
        bool leereFelder = false;
        bool datenFehler = true; // faulty data are kept: the check deletes nothing
        if (kind == WorkerKind::Xml) {
            QString kollektiv = QStringLiteral("ZK");
            QString auftrag = QStringLiteral("A");
            int typ = 0;
            return commands.Isybau2006Zust(datei, kollektiv, auftrag, liegenschaft, untersuchung, leereFelder,
                                           datenFehler, typ);
        }
        int typ = 0, auswahlId = 0;
        bool auswahl = false, ascii = false;
        return commands.Isybau96(datei, liegenschaft, untersuchung, typ, auswahl, auswahlId, leereFelder,
                                 datenFehler, ascii);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the worker run failed: %s\n", e.what());
        return -1;
    }
}

// One worker run of the import command into an empty project, with or without the check after it,
// and the close of the project after it. asClient: as a client runs it in the program, the rows of
// the shared recordsets read after the open, as the program reads them between the events before
// the client's import call, and the close at once after the import, as the client's next call.
WorkerFigures workerRun(WorkerKind kind, const QString& file, bool check, bool asClient = false)
{
    const QString path = freshProject(QStringLiteral("worker.fq7"));
    WorkerFigures f;
    {
        OpenProject open(path);
        if (asClient)
            while (DE::instance().readPendingRows(1000)) {
            }
        setPruefNachImport(check ? 0 : 2);
        residentmemory::resetPeak();
        QElapsedTimer timer;
        timer.start();
        {
            const benchsupport::ProfilerWindow profiled;
            f.result = runImportCommand(kind, file);
        }
        f.seconds = seconds(timer);
        f.peakMb = double(std::max(residentmemory::peakKb(), residentmemory::residentKb())) / 1024.0;
        QElapsedTimer closing;
        closing.start();
        if (!modDBUtil::CloseProjectDb(false, false))
            f.result = -1;
        f.closeSeconds = seconds(closing);
        f.peakWithCloseMb = double(residentmemory::peakKb()) / 1024.0;
    }
    QFile::remove(path);
    return f;
}

void measureWorker(benchmark::State& state, WorkerKind kind, const QString& file, int observations,
                   const char* what, bool asClient = false)
{
    std::vector<double> withCheck, without, peakWith, peakWithout, closeWith, closeWithout, closedPeakWith,
        closedPeakWithout;
    int findings = 0;
    for (auto _ : state) {
        for (int round = 0; round < benchsupport::roundsWanted(3); ++round) {
            // which goes first changes every round
            const bool checkFirst = round % 2 == 0;
            std::optional<WorkerFigures> a, b;
            if (!checkFirst)
                b = workerRun(kind, file, false, asClient);
            a = workerRun(kind, file, true, asClient);
            if (checkFirst)
                b = workerRun(kind, file, false, asClient);
            // (the run without its check finds what the file holds: nothing, but for the comments of
            // the file of long comments, which are longer than the observation's remark)
            if (a->result < 0 || b->result < 0 || a->result < b->result) {
                std::fprintf(stderr, "results %d with the check, %d without\n", a->result, b->result);
                state.SkipWithError("the worker run failed");
                return;
            }
            findings = a->result;
            withCheck.push_back(a->seconds);
            without.push_back(b->seconds);
            peakWith.push_back(a->peakMb);
            peakWithout.push_back(b->peakMb);
            closeWith.push_back(a->closeSeconds);
            closeWithout.push_back(b->closeSeconds);
            closedPeakWith.push_back(a->peakWithCloseMb);
            closedPeakWithout.push_back(b->peakWithCloseMb);
        }
    }
    const double fileMb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
    std::printf("%s: %d observations in one section (file %.0f MB), %zu rounds: with its check %.2f s "
                "(%d findings), peak resident %.0f MB (goal 200 MB at most); without the check %.2f s, peak "
                "resident %.0f MB; the check's part %.2fx of the run without it\n",
                what, observations, fileMb, withCheck.size(), medianOf(withCheck), findings,
                *std::max_element(peakWith.begin(), peakWith.end()), medianOf(without),
                *std::max_element(peakWithout.begin(), peakWithout.end()),
                medianOf(withCheck) / medianOf(without));
    const auto highest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::printf(
        "  the close after it (goal: no higher peak than the run's own): after the run with its check "
        "%.2f s (%.1f %% of the run with the close), peak resident with it %.0f MB beside the run's %.0f "
        "MB; after the run without %.2f s (%.1f %%), peak %.0f MB beside %.0f MB\n",
        medianOf(closeWith), 100.0 * medianOf(closeWith) / (medianOf(withCheck) + medianOf(closeWith)),
        highest(closedPeakWith), highest(peakWith), medianOf(closeWithout),
        100.0 * medianOf(closeWithout) / (medianOf(without) + medianOf(closeWithout)),
        highest(closedPeakWithout), highest(peakWithout));
    std::fflush(stdout);
    state.counters["peak_resident_MB"] = *std::max_element(peakWith.begin(), peakWith.end());
    state.counters["file_MB"] = fileMb;
}

// The check after the import command of one section alone: the file imported with the check off
// (PruefNachImport 2), then the check timed as the reader runs it (Checker::Import with the
// counters of the import's start, faulty data kept). Its seconds and findings.
struct CheckFigures {
    Timed time;
    int32_t findings = -1;
};

CheckFigures checkAfterImport(WorkerKind kind, const QString& file)
{
    const QString path = freshProject(QStringLiteral("checkonesection.fq7"));
    CheckFigures f;
    {
        OpenProject open(path);
        setPruefNachImport(2);
        const checks::ImportStart start = checks::ImportStart::capture();
        if (runImportCommand(kind, file) >= 0) {
            const qlonglong property = projectCount(QStringLiteral("SELECT MAX(ID) FROM Liegenschaft"));
            const qlonglong survey = projectCount(QStringLiteral("SELECT MAX(ID) FROM Untersuchung"));
            const qlonglong importId = projectCount(QStringLiteral("SELECT MAX(ImportID) FROM UHaltung"));
            setPruefNachImport(0);
            const Clock clock;
            {
                // (FQ_BENCH_PROFILE=twin profiles the check after the XML import instead)
                const benchsupport::ProfilerWindow profiled(kind == WorkerKind::Xml ? "twin" : "run");
                Checker checker;
                checker.setImportStart(start);
                f.findings = checker.Import(int32_t(property), int32_t(survey), int32_t(importId), false);
            }
            f.time = clock.elapsed();
            const QString tag = kind == WorkerKind::Xml ? QStringLiteral("xml") : QStringLiteral("fixed");
            benchproject::keepFirstCopy(path, "FQ_BENCH_KEEP_CHECKED", tag);
        }
    }
    QFile::remove(path);
    return f;
}

// The check after a fixed-column import of one section beside the check after the XML import of a
// section of the same shape, by turns. (The station of a fixed-column file has six columns: the
// generated section starts again at 0 every 500 observations, where the XML section goes on.)
void BM_CheckOneSection(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const int observations = thousands * 1000;
    const QString fixed = oneSectionFile(WorkerKind::Fixed, observations);
    const QString xml = oneSectionFile(WorkerKind::Xml, observations);
    benchsupport::PairedRounds rounds, processor;
    std::vector<double> fixedWall, fixedCpu, xmlWall, xmlCpu;
    int32_t findings[2] = {0, 0};
    for (auto _ : state) {
        for (int round = 0; round < benchsupport::roundsWanted(3); ++round) {
            std::optional<CheckFigures> a, b;
            if (!rounds.layerFirst())
                b = checkAfterImport(WorkerKind::Xml, xml);
            a = checkAfterImport(WorkerKind::Fixed, fixed);
            if (rounds.layerFirst())
                b = checkAfterImport(WorkerKind::Xml, xml);
            if (a->findings < 0 || b->findings < 0) {
                state.SkipWithError("the import or its check failed");
                return;
            }
            findings[0] = a->findings;
            findings[1] = b->findings;
            rounds.add(a->time.wall, b->time.wall);
            processor.add(a->time.cpu, b->time.cpu);
            fixedWall.push_back(a->time.wall);
            fixedCpu.push_back(a->time.cpu);
            xmlWall.push_back(b->time.wall);
            xmlCpu.push_back(b->time.cpu);
        }
    }
    QFile::remove(fixed);
    QFile::remove(xml);
    std::printf("check after the import of one section of %d observations, %zu rounds: after the "
                "fixed-column import %.2f-%.2f s (%d findings), after the XML import %.2f-%.2f s (%d "
                "findings), ratio %.2fx (median; %.2fx-%.2fx), processor time %.2fx (median; %.2fx-%.2fx)\n",
                observations, rounds.size(), rounds.layers().low, rounds.layers().high, findings[0],
                rounds.bares().low, rounds.bares().high, findings[1], rounds.median(), rounds.lowest(),
                rounds.highest(), processor.median(), processor.lowest(), processor.highest());
    std::fflush(stdout);
    state.counters["ratio"] = rounds.median();
    noteLinearity("check after a fixed-column import of one section", thousands,
                  {medianOf(fixedWall), medianOf(fixedCpu)});
    noteLinearity("check after a fixed-column import of one section, its twin after the XML import",
                  thousands, {medianOf(xmlWall), medianOf(xmlCpu)});
}

void BM_WorkerRun(benchmark::State& state)
{
    const auto kind = WorkerKind(state.range(0));
    const int observations = int(state.range(1)) * 1000;
    const QString file = oneSectionFile(kind, observations);
    measureWorker(state, kind, file, observations,
                  kind == WorkerKind::Xml ? "worker run Import.Isybau2006Zust"
                                          : "worker run Import.Isybau96");
    QFile::remove(file);
}

// The same runs of the XML import as a client starts them in the program: after the open, whose
// rows the program reads between the events, and with the close at once after the import.
void BM_WorkerRunAsClient(benchmark::State& state)
{
    const int observations = int(state.range(0)) * 1000;
    const QString file = oneSectionFile(WorkerKind::Xml, observations);
    measureWorker(state, WorkerKind::Xml, file, observations,
                  "worker run Import.Isybau2006Zust as a client starts it", true);
    QFile::remove(file);
}

// Thirty observations with a comment of 9 MB each, in one section of a condition-data file.
void BM_WorkerRunComments(benchmark::State& state)
{
    const QString file = oneSectionFile(WorkerKind::Xml, 30, 9 * 1024 * 1024);
    measureWorker(state, WorkerKind::Xml, file, 30, "worker run Import.Isybau2006Zust, comments of 9 MB");
    QFile::remove(file);
}

void registerAll()
{
    for (const WorkerKind kind : {WorkerKind::Fixed, WorkerKind::Xml}) {
        for (const int thousands : benchsupport::sizesWanted()) {
            benchmark::RegisterBenchmark(kind == WorkerKind::Xml ? "BM_ReimportXml" : "BM_Reimport",
                                         [kind](benchmark::State& state) { BM_Reimport(state, kind); })
                ->Arg(thousands)
                ->ArgName("kobs")
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    benchmark::RegisterBenchmark("BM_ReimportIntoLarge", BM_ReimportIntoLarge)
        ->Arg(200)
        ->ArgName("kobs")
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const int thousands : benchsupport::sizesWanted()) {
        benchmark::RegisterBenchmark("BM_CheckDeletes", BM_CheckDeletes)
            ->Arg(thousands)
            ->ArgName("kobs")
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const WorkerKind kind : {WorkerKind::Xml, WorkerKind::Fixed}) {
        for (const int thousands : benchsupport::sizesWanted()) {
            benchmark::RegisterBenchmark("BM_WorkerRun", BM_WorkerRun)
                ->Args({int(kind), thousands})
                ->ArgNames({"xml", "kobs"})
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    for (const int thousands : benchsupport::sizesWanted()) {
        benchmark::RegisterBenchmark("BM_WorkerRunAsClient", BM_WorkerRunAsClient)
            ->Arg(thousands)
            ->ArgName("kobs")
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    for (const int thousands : benchsupport::sizesWanted()) {
        benchmark::RegisterBenchmark("BM_CheckOneSection", BM_CheckOneSection)
            ->Arg(thousands)
            ->ArgName("kobs")
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_WorkerRunComments", BM_WorkerRunComments)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// A number of observations with its thousands apart: 1,000,000.
std::string observationsText(int thousands)
{
    const std::string digits = std::to_string(int64_t(thousands) * 1000);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

void printLinearity()
{
    for (const auto& [kind, bySize] : g_perObservation) {
        if (bySize.size() < 2)
            continue;
        const auto small = bySize.begin();
        const auto large = std::prev(bySize.end());
        std::printf("%s, time per observation at %s over that at %s: %.2fx, processor time %.2fx "
                    "(linear within 10 %%: 0.90x-1.10x)\n",
                    kind.c_str(), observationsText(large->first).c_str(),
                    observationsText(small->first).c_str(), large->second.wall / small->second.wall,
                    large->second.cpu / small->second.cpu);
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    checks::installRules(); // the program's rule sets, for every check of the runs
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printLinearity();
    return 0;
}
