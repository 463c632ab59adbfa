// Long steps as a user starts them from the windows, on the offscreen main window of the program
// with its real progress window, on a realistic generated project (bench/support) of 200,000
// section observations (and 1,000,000 with FQ_BENCH_LARGE set):
//  - the check of the whole project from the menu Daten > Prüfung, beside the headless check
//    (Checker::Projekt with a progress window that shows nothing) in the same round, and their
//    ratio;
//  - the error list of 250,000 findings of a run (ErrorFormManager::ShowAfter with bSetDelete):
//    sorted by "Quelle" through its recordset, then closed, which deletes its rows as one group,
//    beside the bare twin of the close (the same rows deleted by one SQLite statement);
//  - the selection window's "aktuelle Haltungs-/Leitungs-Auswahl einfügen" of the 1,000 sections of
//    two surveys of one version (the section table filtered to them) into an empty selection;
//  - the table view of the sections of one survey (the command of level 3 requeried for it).
// BM_ErrorListClose runs the error list alone (sorted by "Quelle", then closed, beside the bare
// delete) at 50,000 and 250,000 findings on a project of 20,000 observations.
// Each round prints its figures; the last line gives the medians. FQ_BENCH_ROUNDS sets the number
// of rounds (3 unless set, 5 for BM_ErrorListClose); FQ_BENCH_DIR names a folder to keep the
// generated projects in.

#include "checks/Checker.h"
#include "checks/Rules.h"
#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/frmProgress.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "explorer/frmAuswahl.h"
#include "mainwindow/frmMain.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int kFindings = 250000;

double seconds(const std::function<void()>& step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void exec(const QString& sql)
{
    char* message = nullptr;
    if (sqlite3_exec(catalogue().connFQ()->handle(), sql.toUtf8().constData(), nullptr, nullptr, &message) !=
        SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(80)), message ? message : "");
        sqlite3_free(message);
        std::exit(1);
    }
}

// The first value of a query in SQLite's own dialect on the project connection ("" for none).
QVariant scalar(const QString& sql)
{
    sqlite3_stmt* st = nullptr;
    QVariant value;
    if (sqlite3_prepare_v2(catalogue().connFQ()->handle(), sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return value;
}

// The program as its start routine sets it up (private settings, global state, the main window
// loaded and shown, the real progress window), with the project at path open.
class Program {
public:
    explicit Program(const QString& path)
        : m_settings(benchproject::scratch().filePath(QStringLiteral("user")),
                     benchproject::scratch().filePath(QStringLiteral("machine")))
    {
        setCatalogue(nullptr);
        app::setProgramFolder(QFileInfo(projectgen::templatePath()).absolutePath());
        installCoreErrorLogHost();
        GlobalVars::instance().Init();
        mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
        BasicMainWindow* w = mainprogram::createMainWindow();
        w->setDBIsOpen(false);
        w->Load();
        w->show();
        installProgressWindow();
        checks::installRules();
        QString file = path;
        {
            forms::ScopedFakeProgress quiet;
            if (!modDBUtil::OpenProjectDb(file, false, false, false)) {
                std::fprintf(stderr, "the project %s cannot be opened\n", qPrintable(path));
                std::exit(1);
            }
        }
        QApplication::processEvents();
    }
    ~Program()
    {
        if (catalogue().isOpen())
            modDBUtil::CloseProjectDb(false, false);
        mainprogram::unloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TabellenID::instance().reset();
        setCatalogue(nullptr);
        GlobalVars::Terminate();
    }
    mainwindow::frmMain* main() const { return dynamic_cast<mainwindow::frmMain*>(mainprogram::mainWindow()); }

private:
    registry::DirectoryOverride m_settings;
    forms::MsgBoxRecorder m_boxes;
};

void closeErrorLists()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* list = qobject_cast<frmErrorLog*>(top); list && list->isVisible())
            list->close();
    QApplication::processEvents();
}

struct ErrorListSteps {
    double sortQuelle = 0, closeList = 0, closeBare = 0;
};

// The error list of a run of findings rows: shown with its rows to be deleted, sorted by "Quelle"
// through its recordset, then closed, which deletes its rows; and the bare twin of the close, the
// same rows again deleted by SQLite in one statement and one transaction. listFirst: the close of
// the list runs before its twin.
ErrorListSteps errorListSteps(int findings, bool listFirst)
{
    ErrorListSteps r;
    const QDateTime start = ErrorLogger::instance().RunStart();
    const QString stamp = QDateTime::currentDateTime().addSecs(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QString insert =
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO FehlerLog (Nummer, Quelle, DatensatzID, Fehlerbeschreibung, Tabellenname, Datum) "
                       "SELECT 201, 'Kaserne ' || (i % 7) || '/U' || (i % 40) || '/H' || (i / 3), i / 3, "
                       "'Befund ' || i, 'Inspektion', '%2' FROM n")
            .arg(findings)
            .arg(stamp);
    const auto bare = [&] {
        exec(insert);
        r.closeBare = seconds([&stamp] {
            exec(QStringLiteral("BEGIN; DELETE FROM FehlerLog WHERE Nummer = 201 AND Datum = '%1'; COMMIT").arg(stamp));
        });
    };
    if (!listFirst)
        bare();
    exec(insert);
    ErrorFormManager::instance().ShowAfter(start, true);
    QApplication::processEvents();
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    if (!list) {
        std::fprintf(stderr, "the error list did not open\n");
        std::exit(1);
    }
    r.sortQuelle = seconds([list] { list->rsFehler->setSort(QStringLiteral("[Quelle] ASC")); });
    r.closeList = seconds([list] {
        list->close();
        QApplication::processEvents();
    });
    const int left = scalar(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 201 AND Datum = '%1'").arg(stamp)).toInt();
    if (left != 0)
        std::fprintf(stderr, "%d findings were left after the error list closed\n", left);
    if (listFirst)
        bare();
    DE::instance().recordset(QStringLiteral("rsFehlerLog"))->requery();
    return r;
}

struct Round {
    double checkWindow = 0, checkHeadless = 0, sortQuelle = 0, closeList = 0, closeBare = 0, selection = 0, table = 0;
    int selectionSections = 0;
};

Round round(Program& program)
{
    Round r;
    // the check, headless and from the menu
    {
        forms::ScopedFakeProgress quiet;
        r.checkHeadless = seconds([] {
            Checker checker;
            checker.Projekt();
        });
    }
    r.checkWindow = seconds([&program] {
        program.main()->mnuDatenPruefungAll->trigger();
        QApplication::processEvents();
    });
    closeErrorLists();

    // 250,000 findings of a run: the list sorted by "Quelle", then closed
    const ErrorListSteps list = errorListSteps(kFindings, true);
    r.sortQuelle = list.sortQuelle;
    r.closeList = list.closeList;
    r.closeBare = list.closeBare;

    // 1,000 sections of one version into an empty selection
    exec(QStringLiteral("DELETE FROM AuswahlHaltung WHERE AuswahlID = 9001; DELETE FROM Auswahl WHERE ID = 9001; "
                        "INSERT INTO Auswahl (ID, Name) VALUES (9001, 'Bench')"));
    DE::instance().recordset(QStringLiteral("rsAuswahl"))->requery();
    // the sections of the first two surveys of the first survey's version (500 sections a survey)
    const QString version = scalar(QStringLiteral("SELECT VersionsNr FROM Untersuchung ORDER BY ID LIMIT 1")).toString();
    const QString surveys =
        scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Untersuchung WHERE VersionsNr = '%1' "
                              "ORDER BY ID LIMIT 2)")
                   .arg(version))
            .toString();
    const QStringList two = surveys.split(QLatin1Char(','));
    const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
    sections->setFilter(QStringLiteral("UntersuchungID = %1 OR UntersuchungID = %2").arg(two.value(0), two.value(1)));
    const int filtered = sections->recordCount();
    {
        frmAuswahl window;
        window.SetAuswahl(9001);
        window.show();
        QApplication::processEvents();
        r.selection = seconds([&window] { window.cmdHaltungsauswahl_Click(); });
        window.close();
    }
    sections->setFilter(0);
    const int inserted = scalar(QStringLiteral("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 9001")).toInt();
    if (inserted != filtered)
        std::fprintf(stderr, "the selection holds %d sections of %d filtered\n", inserted, filtered);
    r.selectionSections = filtered;

    // the table view of the sections of one survey
    const ado::RecordsetPtr grid = DE::instance().recordset(QStringLiteral("rsGridUHaltung"));
    const int survey = scalar(QStringLiteral("SELECT ID FROM Untersuchung ORDER BY ID LIMIT 1")).toInt();
    r.table = seconds([&grid, survey] {
        grid->activeCommand()->setParameterValue(0, survey);
        grid->requery();
        grid->moveLast();
    });
    return r;
}

void BM_WindowSteps(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const QString name = QStringLiteral("windows_realistic_%1k.fq7").arg(thousands);
    const QString generated =
        benchproject::realisticProject(name, projectgen::sizeOf(thousands * 1000, projectgen::Variant::Realistic));
    const QString path = benchproject::scratch().filePath(QStringLiteral("windows_run.fq7"));
    QFile::remove(path);
    QFile::copy(generated, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::vector<double> window, headless, ratio, sortQuelle, closeList, closeBare, selection, table;
    {
        Program program(path);
        for (auto _ : state) {
            const Round r = round(program);
            window.push_back(r.checkWindow);
            headless.push_back(r.checkHeadless);
            ratio.push_back(r.checkWindow / r.checkHeadless);
            sortQuelle.push_back(r.sortQuelle);
            closeList.push_back(r.closeList);
            closeBare.push_back(r.closeBare);
            selection.push_back(r.selection);
            table.push_back(r.table);
            std::printf("windows %dk round: check from the menu %.3f s, headless %.3f s (%.2fx); error list "
                        "of %d findings sorted by Quelle %.3f s, closed %.3f s (bare SQLite delete of the same rows "
                        "%.3f s); %d sections into a selection %.3f s; table view of one survey %.3f s\n",
                        thousands, r.checkWindow, r.checkHeadless, r.checkWindow / r.checkHeadless, kFindings,
                        r.sortQuelle, r.closeList, r.closeBare, r.selectionSections, r.selection, r.table);
            std::fflush(stdout);
        }
    }
    std::printf("windows %dk medians of %zu rounds: check from the menu %.3f s, headless %.3f s, ratio %.2fx; "
                "sort by Quelle %.3f s; closing the error list %.3f s (bare delete %.3f s); selection insert %.3f s; "
                "table view of one survey %.3f s\n",
                thousands, window.size(), median(window), median(headless), median(ratio), median(sortQuelle),
                median(closeList), median(closeBare), median(selection), median(table));
    std::fflush(stdout);
    state.counters["check_window_s"] = median(window);
    state.counters["check_headless_s"] = median(headless);
    QFile::remove(path);
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"kobs"});
    b->Arg(200);
    if (qEnvironmentVariableIsSet("FQ_BENCH_LARGE"))
        b->Arg(1000);
    b->Unit(benchmark::kMillisecond)->Iterations(benchsupport::roundsWanted(3))->UseRealTime();
}
BENCHMARK(BM_WindowSteps)->Apply(sizes);

// The error list alone at a number of findings, on a small project: its close beside the bare
// delete of the same rows, the two taking turns to go first.
void BM_ErrorListClose(benchmark::State& state)
{
    const int findings = int(state.range(0));
    const QString generated = benchproject::realisticProject(
        QStringLiteral("windows_realistic_20k.fq7"), projectgen::sizeOf(20000, projectgen::Variant::Realistic));
    const QString path = benchproject::scratch().filePath(QStringLiteral("errorlist_run.fq7"));
    QFile::remove(path);
    QFile::copy(generated, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    benchsupport::PairedRounds rounds;
    std::vector<double> sortQuelle, closeList, closeBare;
    {
        Program program(path);
        for (auto _ : state) {
            const ErrorListSteps r = errorListSteps(findings, rounds.layerFirst());
            rounds.add(r.closeList, r.closeBare);
            sortQuelle.push_back(r.sortQuelle);
            closeList.push_back(r.closeList);
            closeBare.push_back(r.closeBare);
            std::printf("error list of %d findings: sorted by Quelle %.3f s, closed %.3f s (bare SQLite delete of "
                        "the same rows %.3f s)\n",
                        findings, r.sortQuelle, r.closeList, r.closeBare);
            std::fflush(stdout);
        }
    }
    const double list = median(closeList), bare = median(closeBare);
    std::printf("error list of %d findings, medians of %zu rounds: sort by Quelle %.3f s; closed %.3f s, bare delete "
                "%.3f s, ratio %.2fx (%.2fx-%.2fx)\n",
                findings, rounds.size(), median(sortQuelle), list, bare, rounds.median(), rounds.lowest(),
                rounds.highest());
    std::fflush(stdout);
    state.counters["close_s"] = list;
    state.counters["bare_s"] = bare;
    QFile::remove(path);
}
BENCHMARK(BM_ErrorListClose)
    ->ArgNames({"findings"})
    ->Arg(50000)
    ->Arg(250000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(benchsupport::roundsWanted(5))
    ->UseRealTime();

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
