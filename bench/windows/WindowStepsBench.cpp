// Long steps as a user starts them from the windows, on the offscreen main window of the program
// with its real progress window, on a realistic generated project (bench/support) of 200,000
// section observations (and 1,000,000 with FQ_BENCH_LARGE set):
//  - the check of the whole project from the menu Daten > Prüfung, beside the headless check
//    (Checker::Projekt with a progress window that shows nothing) in the same round, and their
//    ratio; both repeat a check made before the rounds (not timed), which wrote every verdict,
//    and which goes first changes every round;
//  - the error list of 250,000 findings of a run (ErrorFormManager::ShowAfter with bSetDelete):
//    sorted by "Quelle" through its recordset, then closed, which deletes its rows as one group,
//    beside the bare twin of the close (the same rows deleted by one SQLite statement);
//  - the selection window's "aktuelle Haltungs-/Leitungs-Auswahl einfügen" of the 1,000 sections of
//    two surveys of one version (the section table filtered to them) into an empty selection;
//  - the table view of the sections of one survey (the command of level 3 requeried for it, as the
//    section dialog's close reads it again), beside the bare SQLite read of the same statement;
//  - the classification from the windows, from the press of OK in the parameters (confirmed as
//    shown) to the end of the command, the error list it opens included: a survey of ISYBAU 2006 chosen in
//    the tree, Daten > Bewertung > Untersuchung (the classifiers of every version, as the tree runs them);
//    and all the surveys of the first property selected in the table view, the same menu item (the
//    classifiers of ISYBAU 96 and 2001 over each survey). Beside each its headless twin: the same classifiers
//    over the same records with progress windows that show nothing and no error list. Each of the two sides
//    runs on a fresh copy of the generated project, so that both classify its records for the first time;
//    which side goes first changes every round.
// BM_ErrorListClose runs the error list alone (sorted by "Quelle", then closed, beside the bare
// delete) at 50,000, 250,000 and 2,350,000 findings on a project of 20,000 observations; the
// findings nearly all name a source of their own: the most distinct texts a sort by "Quelle" meets.
// Each round prints its figures; the last lines give the medians. FQ_BENCH_ROUNDS sets the number
// of rounds (3 unless set, 5 for BM_ErrorListClose); FQ_BENCH_DIR names a folder to keep the
// generated projects in.

#include "checks/Checker.h"
#include "checks/Rules.h"
#include "classification96/BewerterRegistry.h"
#include "core/app/AppInfo.h"
#include "core/app/CoreServices.h"
#include "core/app/GlobalVars.h"
#include "core/app/GrafikManager.h"
#include "core/app/MainProgram.h"
#include "core/data/DE.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/windows/frmProgress.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "explorer/ExplorerServices.h"
#include "explorer/frmAuswahl.h"
#include "explorer/TreeManager.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/GridManager.h"

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "registry/RegistryStore.h"
#include "jetsql/JetSql.h"
#include "support/BareStep.h"
#include "support/BenchProject.h"
#include "support/PairedRounds.h"
#include "support/ProjectGenerator.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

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

// The wall-clock and processor seconds of a step (the processor's, the steadier on a shared
// machine, of every thread of the program).
struct Spent {
    double wall = 0;
    double cpu = 0;
};

Spent spent(const std::function<void()>& step)
{
    const double cpu0 = benchproject::cpuSeconds();
    QElapsedTimer t;
    t.start();
    step();
    return {double(t.nsecsElapsed()) / 1e9, benchproject::cpuSeconds() - cpu0};
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The rounds of a step from the windows beside its headless twin.
struct Sides {
    std::vector<double> window, headless, ratio, windowCpu, headlessCpu, ratioCpu;
    void add(const Spent& w, const Spent& h)
    {
        window.push_back(w.wall);
        headless.push_back(h.wall);
        ratio.push_back(w.wall / h.wall);
        windowCpu.push_back(w.cpu);
        headlessCpu.push_back(h.cpu);
        ratioCpu.push_back(w.cpu / h.cpu);
    }
    static QString line(const Spent& w, const Spent& h)
    {
        return QString::asprintf("%.3f s, headless %.3f s (%.2fx; processor %.3f s against %.3f s, %.2fx)",
                                 w.wall, h.wall, w.wall / h.wall, w.cpu, h.cpu, w.cpu / h.cpu);
    }
    QString medians() const
    {
        return QString::asprintf(
            "%.3f s, headless %.3f s, ratio %.2fx (processor %.3f s against %.3f s, ratio "
            "%.2fx)",
            median(window), median(headless), median(ratio), median(windowCpu), median(headlessCpu),
            median(ratioCpu));
    }
};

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
    if (sqlite3_prepare_v2(catalogue().connFQ()->handle(), sql.toUtf8().constData(), -1, &st, nullptr) ==
            SQLITE_OK &&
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
        // the record dialogs, the classifier runs of ISYBAU 2006 and the section graphic's
        // manager, as the start routine installs them
        installExplorerServices();
        services::setGrafik(std::make_shared<GrafikManager>());
        GlobalVars::instance().Init();
        mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new mainwindow::frmMain(); });
        BasicMainWindow* w = mainprogram::createMainWindow();
        w->setDBIsOpen(false);
        w->Load();
        w->show();
        installProgressWindow();
        checks::installRules();
        open(path);
    }
    // Closes the open project and opens the one at path.
    void reopen(const QString& path)
    {
        modDBUtil::CloseProjectDb(false, false);
        open(path);
        settle();
    }
    // The rows of the shared recordsets read, as the program reads them between the events after
    // the open, and the names of the observations, which are read when first asked (and again
    // after a check): a step started a while after the open, whichever side of it goes first.
    static void settle()
    {
        while (DE::instance().readPendingRows(1000)) {
        }
        modDBUtil::GetFullInspektionstextName(0);
        modDBUtil::GetFullInspektionsText_SchachtName(0);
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
    mainwindow::frmMain* main() const
    {
        return dynamic_cast<mainwindow::frmMain*>(mainprogram::mainWindow());
    }

private:
    static void open(const QString& path)
    {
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
    double closeBareByKeys = -1, closeBareEmptied = -1; // when asked for
};

// The error list of a run of findings rows: shown with its rows to be deleted, sorted by "Quelle"
// through its recordset, then closed, which deletes its rows; and the bare twin of the close, the
// same rows again deleted by SQLite in one statement and one transaction. listFirst: the close of
// the list runs before its twin. byKeys: two more twins, after both, delete the same rows again:
// by their keys (a range of IDs), where the first one finds them through the index of their date,
// and by emptying the log and writing back the rows it keeps, as the close does where its rows
// are most of the log's. The sort, set on the shared log, is taken back at the end, so that the steps
// after (the next round's check among them) find the log as it was.
ErrorListSteps errorListSteps(int findings, bool listFirst, bool byKeys = false)
{
    ErrorListSteps r;
    const ado::RecordsetPtr log = DE::instance().recordset(QStringLiteral("rsFehlerLog"));
    const QString sortBefore = log->sort();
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
    if (byKeys) {
        exec(insert);
        const QString range =
            QStringLiteral("SELECT min(ID) || ' AND ' || max(ID) FROM FehlerLog WHERE Nummer = 201 AND Datum = '%1'")
                .arg(stamp);
        const QString between = scalar(range).toString();
        r.closeBareByKeys = seconds([&between] {
            exec(QStringLiteral("BEGIN; DELETE FROM FehlerLog WHERE ID BETWEEN %1 AND typeof(ID) = 'integer'; COMMIT")
                     .arg(between));
        });
        exec(insert);
        const QString low =
            scalar(QStringLiteral("SELECT min(ID) FROM FehlerLog WHERE Nummer = 201 AND Datum = '%1'")
                       .arg(stamp))
                .toString();
        const QString high =
            scalar(QStringLiteral("SELECT max(ID) FROM FehlerLog WHERE Nummer = 201 AND Datum = '%1'")
                       .arg(stamp))
                .toString();
        // the rows of the shared recordsets read first: a table cannot be dropped while a read is open
        while (DE::instance().readPendingRows(1000)) {
        }
        r.closeBareEmptied = seconds([&low, &high] {
            exec(QStringLiteral(
                     "BEGIN; CREATE TEMP TABLE kept AS SELECT * FROM FehlerLog WHERE ID < %1 OR ID > %2; "
                     "DELETE FROM FehlerLog; INSERT INTO FehlerLog SELECT * FROM temp.kept; "
                     "DROP TABLE temp.kept; COMMIT")
                     .arg(low, high));
        });
    }
    log->setSort(sortBefore);
    log->requery();
    return r;
}

struct Round {
    Spent checkWindow, checkHeadless;
    double sortQuelle = 0, closeList = 0, closeBare = 0, selection = 0, table = 0, tableBare = 0;
    int selectionSections = 0;
    // the classification of a survey of ISYBAU 2006 from the tree and of the surveys of a property
    // from the table view, each beside its headless twin
    Spent treeWindow, treeHeadless, gridWindow, gridHeadless;
    qint64 observations06 = 0, observationsGrid = 0; // section and manhole observations classified
    int gridSurveys = 0;
};

// While it lives, the classification parameters are confirmed with OK whenever they are shown;
// sinceOk() gives the time since the last press (the user's time in the dialog is not the
// program's).
class ConfirmParameters {
public:
    ConfirmParameters()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() ||
                dialog->objectName() != QLatin1String("frmBewertungsParameter"))
                return;
            if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))) {
                m_pressed.start();
                m_cpuAtPress = benchproject::cpuSeconds();
                ok->click();
            }
        });
        m_timer.start();
    }
    Spent sinceOk() const
    {
        if (!m_pressed.isValid()) {
            std::fprintf(stderr, "the classification parameters were not shown\n");
            std::exit(1);
        }
        return {double(m_pressed.nsecsElapsed()) / 1e9, benchproject::cpuSeconds() - m_cpuAtPress};
    }

private:
    QTimer m_timer;
    QElapsedTimer m_pressed;
    double m_cpuAtPress = 0;
};

using bewertung::ClassifierSlot;

// The headless twin of a classification from the windows: the classifiers of the kinds, given the
// parameters of the dialog confirmed as shown (not timed), run one after the other over the ids of
// the tree level with progress windows that show nothing; the error list is not opened.
Spent headlessClassification(const std::vector<ClassifierSlot>& kinds, int level, const QList<int>& ids,
                             bool byId, int version)
{
    std::vector<std::unique_ptr<bewertung::ClassifierRun>> runs;
    for (const ClassifierSlot kind : kinds)
        runs.push_back(bewertung::makeClassifierRun(kind));
    {
        ConfirmParameters confirm;
        if (!runs.front()->ParameterDialog(true, version)) {
            std::fprintf(stderr, "the classification parameters were not confirmed\n");
            std::exit(1);
        }
    }
    const Isy96BewertungsParamter parameter = runs.front()->Parameter();
    for (const auto& run : runs)
        run->setParameter(parameter);
    forms::ScopedFakeProgress quiet;
    return spent([&] {
        // the table view runs every classifier on one id before the next id; the tree has one id
        if (byId) {
            for (const int id : ids)
                for (const auto& run : runs)
                    run->BewerteByNode(int16_t(level), id, -1);
        } else {
            for (const auto& run : runs)
                for (const int id : ids)
                    run->BewerteByNode(int16_t(level), id, -1);
        }
    });
}

struct Classified {
    int survey06 = 0;   // the survey of ISYBAU 2006 classified from the tree
    int property06 = 0; // its property
    int property = 0;   // the property whose surveys are classified from the table view
    QList<int> surveys; // of that property
    int version = 0;    // of the first of them, as the table view asks the dialog for
    qint64 observations06 = 0, observationsGrid = 0;
};

Classified classifiedScope()
{
    Classified c;
    c.survey06 =
        scalar(QStringLiteral("SELECT ID FROM Untersuchung WHERE VersionsNr = '2006' ORDER BY ID LIMIT 1"))
            .toInt();
    c.property06 =
        scalar(QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = %1").arg(c.survey06)).toInt();
    c.property = scalar(QStringLiteral("SELECT MIN(ID) FROM Liegenschaft")).toInt();
    for (const QString& id :
         scalar(QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Untersuchung "
                               "WHERE LiegenID = %1 ORDER BY ID)")
                    .arg(c.property))
             .toString()
             .split(QLatin1Char(','), Qt::SkipEmptyParts))
        c.surveys << id.toInt();
    c.version = GridManager::GetVersionFromLevel(1, c.surveys.value(0));
    const QString observations = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Inspektion i JOIN Zustand z ON z.ID = i.ZustandID JOIN UHaltung h ON "
        "h.ID = z.UHaltungID JOIN Untersuchung u ON u.ID = h.UntersuchungID WHERE %1) + (SELECT COUNT(*) "
        "FROM "
        "Inspektion_Schacht i JOIN Zustand_Schacht z ON z.ID = i.Zustand_SchachtID JOIN USchacht s ON s.ID = "
        "z.USchachtID JOIN Untersuchung u ON u.ID = s.UntersuchungID WHERE %1)");
    c.observations06 = scalar(observations.arg(QStringLiteral("u.ID = %1").arg(c.survey06))).toLongLong();
    c.observationsGrid =
        scalar(observations.arg(
                   QStringLiteral("u.LiegenID = %1 AND u.VersionsNr IN ('0196', '0601')").arg(c.property)))
            .toLongLong();
    return c;
}

// Daten > Bewertung > Untersuchung for what has the focus (where: its name), timed from the press
// of OK in the parameters to the end of the command; the error list it opened is closed after.
Spent classifyByTheMenu(mainwindow::frmMain* w, const ConfirmParameters& confirm, const char* where)
{
    w->UpdateBewertungMenu();
    if (!w->mnuBewItems[2]->isEnabled()) {
        std::fprintf(stderr, "Daten > Bewertung > Untersuchung is not enabled for %s\n", where);
        std::exit(1);
    }
    w->mnuBewItems[2]->trigger();
    QApplication::processEvents();
    const Spent spent = confirm.sinceOk();
    closeErrorLists();
    return spent;
}

// The classification from the windows on the open project, both as a user starts it: the survey
// of ISYBAU 2006 chosen in the tree, Daten > Bewertung > Untersuchung; then the property chosen
// in the tree, all its surveys selected in the table view, Daten > Bewertung > Untersuchung. The
// parameters are confirmed as shown; each step is timed from the press of OK to the end of the
// command, the error list the run opens included.
void classifyFromTheWindows(Program& program, const Classified& c, Spent& tree, Spent& grid)
{
    mainwindow::frmMain* w = program.main();
    ConfirmParameters confirm;
    TreeLevel level = 1;
    if (!TreeManager::instance()->MoveToNodeById(c.survey06, c.property06, level, true, true)) {
        std::fprintf(stderr, "the survey %d is not in the tree\n", c.survey06);
        std::exit(1);
    }
    QApplication::setActiveWindow(w);
    w->treExplorer->setFocus();
    QApplication::processEvents();
    tree = classifyByTheMenu(w, confirm, "the tree");

    level = 0;
    if (!TreeManager::instance()->MoveToNodeById(c.property, 0, level, true, true)) {
        std::fprintf(stderr, "the property %d is not in the tree\n", c.property);
        std::exit(1);
    }
    QApplication::processEvents();
    QApplication::setActiveWindow(w);
    w->dgdExplorer->setFocus();
    w->dgdExplorer->selectAll();
    QApplication::processEvents();
    if (w->Grid()->Level() != 1 ||
        w->dgdExplorer->selectionModel()->selectedRows().size() != c.surveys.size()) {
        std::fprintf(stderr, "the table view does not show the %lld surveys of property %d selected\n",
                     static_cast<long long>(c.surveys.size()), c.property);
        std::exit(1);
    }
    grid = classifyByTheMenu(w, confirm, "the table view");
}

// The headless twins of classifyFromTheWindows on the open project: the same classifiers over the
// same records.
void classifyHeadless(const Classified& c, Spent& tree, Spent& grid)
{
    tree = headlessClassification({ClassifierSlot::Haltung96, ClassifierSlot::Haltung01,
                                   ClassifierSlot::Schacht96, ClassifierSlot::Schacht01,
                                   ClassifierSlot::Haltung06, ClassifierSlot::Schacht06},
                                  1, {c.survey06}, false, 3);
    grid = headlessClassification({ClassifierSlot::Haltung96, ClassifierSlot::Schacht96,
                                   ClassifierSlot::Haltung01, ClassifierSlot::Schacht01},
                                  1, c.surveys, true, c.version);
}

Round round(Program& program, const QString& checkPath, const QString& generated, bool windowsFirst)
{
    Round r;
    // the check, headless and from the menu; which goes first changes every round
    for (int turn = 0; turn < 2; ++turn) {
        if ((turn == 0) == windowsFirst) {
            r.checkWindow = spent([&program] {
                program.main()->mnuDatenPruefungAll->trigger();
                QApplication::processEvents();
            });
            closeErrorLists();
        } else {
            forms::ScopedFakeProgress quiet;
            r.checkHeadless = spent([] {
                Checker checker;
                checker.Projekt();
            });
        }
    }

    // 250,000 findings of a run: the list sorted by "Quelle", then closed
    const ErrorListSteps list = errorListSteps(kFindings, true);
    r.sortQuelle = list.sortQuelle;
    r.closeList = list.closeList;
    r.closeBare = list.closeBare;

    // 1,000 sections of one version into an empty selection
    exec(QStringLiteral(
        "DELETE FROM AuswahlHaltung WHERE AuswahlID = 9001; DELETE FROM Auswahl WHERE ID = 9001; "
        "INSERT INTO Auswahl (ID, Name) VALUES (9001, 'Bench')"));
    DE::instance().recordset(QStringLiteral("rsAuswahl"))->requery();
    // the sections of the first two surveys of the first survey's version (500 sections a survey)
    const QString version =
        scalar(QStringLiteral("SELECT VersionsNr FROM Untersuchung ORDER BY ID LIMIT 1")).toString();
    const QString surveys =
        scalar(QStringLiteral(
                   "SELECT group_concat(ID) FROM (SELECT ID FROM Untersuchung WHERE VersionsNr = '%1' "
                   "ORDER BY ID LIMIT 2)")
                   .arg(version))
            .toString();
    const QStringList two = surveys.split(QLatin1Char(','));
    const ado::RecordsetPtr sections = DE::instance().recordset(QStringLiteral("rsUHaltung"));
    sections->setFilter(
        QStringLiteral("UntersuchungID = %1 OR UntersuchungID = %2").arg(two.value(0), two.value(1)));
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
    const int inserted =
        scalar(QStringLiteral("SELECT COUNT(*) FROM AuswahlHaltung WHERE AuswahlID = 9001")).toInt();
    if (inserted != filtered)
        std::fprintf(stderr, "the selection holds %d sections of %d filtered\n", inserted, filtered);
    r.selectionSections = filtered;

    // the table view of the sections of one survey (as it is read again when the section dialog
    // closes), beside its bare twin: the command's statement, as the data layer gives it to
    // SQLite, read whole by SQLite alone on the same connection
    const ado::RecordsetPtr grid = DE::instance().recordset(QStringLiteral("rsGridUHaltung"));
    const int survey = scalar(QStringLiteral("SELECT ID FROM Untersuchung ORDER BY ID LIMIT 1")).toInt();
    r.table = seconds([&grid, survey] {
        grid->activeCommand()->setParameterValue(0, survey);
        grid->requery();
        grid->moveLast();
    });
    {
        sqlite3* db = catalogue().connFQ()->handle();
        const QByteArray sql =
            jetsql::translate(DE::commandByName(QStringLiteral("GridUHaltung"))->statement(),
                              jetsql::SchemaNames::fromDatabase(db))
                .sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "the table view's statement: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_bind_text(st, 1, QByteArray::number(survey).constData(), -1, SQLITE_TRANSIENT);
        r.tableBare = seconds([st] { benchmark::DoNotOptimize(benchsupport::stepAndTouch(st)); });
        sqlite3_finalize(st);
    }

    // the classification from the windows and its headless twin, each on a fresh copy of the
    // generated project (the first classification of its records); which goes first changes every
    // round
    const QString fresh = benchproject::scratch().filePath(QStringLiteral("windows_classify.fq7"));
    for (int turn = 0; turn < 2; ++turn) {
        QFile::remove(fresh);
        QFile::copy(generated, fresh);
        QFile(fresh).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ::sync(); // the copy on disk, so that neither side's first commit waits for it
        program.reopen(fresh);
        const Classified c = classifiedScope();
        r.observations06 = c.observations06;
        r.observationsGrid = c.observationsGrid;
        r.gridSurveys = int(c.surveys.size());
        const bool windows = (turn == 0) == windowsFirst;
        if (windows)
            classifyFromTheWindows(program, c, r.treeWindow, r.gridWindow);
        else
            classifyHeadless(c, r.treeHeadless, r.gridHeadless);
        // both sides classify every section of the survey and of the property's surveys of
        // ISYBAU 96 and 2001
        const QString classified =
            scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung h JOIN Untersuchung u ON "
                                  "u.ID = h.UntersuchungID WHERE h.BewertDatum IS NOT NULL "
                                  "AND (u.ID = %1 OR (u.LiegenID = %2 AND u.VersionsNr IN "
                                  "('0196', '0601')))")
                       .arg(c.survey06)
                       .arg(c.property))
                .toString();
        const QString sections =
            scalar(QStringLiteral("SELECT COUNT(*) FROM UHaltung h JOIN Untersuchung u ON "
                                  "u.ID = h.UntersuchungID WHERE u.ID = %1 OR (u.LiegenID = %2 "
                                  "AND u.VersionsNr IN ('0196', '0601'))")
                       .arg(c.survey06)
                       .arg(c.property))
                .toString();
        if (classified != sections)
            std::fprintf(stderr, "%s: %s of %s sections classified\n",
                         windows ? "from the windows" : "headless", qPrintable(classified),
                         qPrintable(sections));
    }
    program.reopen(checkPath);
    QFile::remove(fresh);
    return r;
}

void BM_WindowSteps(benchmark::State& state)
{
    const int thousands = int(state.range(0));
    const QString name = QStringLiteral("windows_realistic_%1k.fq7").arg(thousands);
    const QString generated = benchproject::realisticProject(
        name, projectgen::sizeOf(thousands * 1000, projectgen::Variant::Realistic));
    const QString path = benchproject::scratch().filePath(QStringLiteral("windows_run.fq7"));
    QFile::remove(path);
    QFile::copy(generated, path);
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    std::vector<double> sortQuelle, closeList, closeBare, selection, table, tableBare;
    Sides check, tree, grid;
    {
        Program program(path);
        {
            // the first check writes the verdict of every record; every round compares repeats
            forms::ScopedFakeProgress quiet;
            Checker().Projekt();
        }
        Program::settle();
        bool windowsFirst = true;
        for (auto _ : state) {
            const Round r = round(program, path, generated, windowsFirst);
            windowsFirst = !windowsFirst;
            check.add(r.checkWindow, r.checkHeadless);
            tree.add(r.treeWindow, r.treeHeadless);
            grid.add(r.gridWindow, r.gridHeadless);
            sortQuelle.push_back(r.sortQuelle);
            closeList.push_back(r.closeList);
            closeBare.push_back(r.closeBare);
            selection.push_back(r.selection);
            table.push_back(r.table);
            tableBare.push_back(r.tableBare);
            std::printf(
                "windows %dk round: check from the menu %s; error list of %d findings sorted by Quelle "
                "%.3f s, closed %.3f s (bare SQLite delete of the same rows %.3f s); %d sections into a "
                "selection %.3f s; table view of one survey %.3f s (bare SQLite read of its statement %.3f s)\n",
                thousands, qPrintable(Sides::line(r.checkWindow, r.checkHeadless)), kFindings, r.sortQuelle,
                r.closeList, r.closeBare, r.selectionSections, r.selection, r.table, r.tableBare);
            std::printf("windows %dk round: classification of a survey of ISYBAU 2006 from the tree (%lld "
                        "observations) %s; of the %d surveys of a property from the table view (%lld "
                        "observations of ISYBAU 96 and 2001) %s\n",
                        thousands, static_cast<long long>(r.observations06),
                        qPrintable(Sides::line(r.treeWindow, r.treeHeadless)), r.gridSurveys,
                        static_cast<long long>(r.observationsGrid),
                        qPrintable(Sides::line(r.gridWindow, r.gridHeadless)));
            std::fflush(stdout);
        }
    }
    std::printf(
        "windows %dk medians of %zu rounds: check from the menu %s; sort by Quelle %.3f s; closing the "
        "error list %.3f s (bare delete %.3f s); selection insert %.3f s; table view of one survey "
        "%.3f s (bare read %.3f s)\n",
        thousands, sortQuelle.size(), qPrintable(check.medians()), median(sortQuelle), median(closeList),
        median(closeBare), median(selection), median(table), median(tableBare));
    std::printf(
        "windows %dk medians of %zu rounds: classification of a survey of ISYBAU 2006 from the tree %s; "
        "of the surveys of a property from the table view %s\n",
        thousands, sortQuelle.size(), qPrintable(tree.medians()), qPrintable(grid.medians()));
    std::fflush(stdout);
    state.counters["check_window_s"] = median(check.window);
    state.counters["check_headless_s"] = median(check.headless);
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
    std::vector<double> sortQuelle, closeList, closeBare, closeByKeys, closeEmptied;
    {
        Program program(path);
        for (auto _ : state) {
            const ErrorListSteps r = errorListSteps(findings, rounds.layerFirst(), true);
            rounds.add(r.closeList, r.closeBare);
            sortQuelle.push_back(r.sortQuelle);
            closeList.push_back(r.closeList);
            closeBare.push_back(r.closeBare);
            closeByKeys.push_back(r.closeBareByKeys);
            closeEmptied.push_back(r.closeBareEmptied);
            std::printf(
                "error list of %d findings: sorted by Quelle %.3f s, closed %.3f s (bare SQLite delete of "
                "the same rows %.3f s, by their keys %.3f s, by emptying the log %.3f s)\n",
                findings, r.sortQuelle, r.closeList, r.closeBare, r.closeBareByKeys, r.closeBareEmptied);
            std::fflush(stdout);
        }
    }
    const double list = median(closeList), bare = median(closeBare);
    std::printf(
        "error list of %d findings, medians of %zu rounds: sort by Quelle %.3f s; closed %.3f s, bare delete "
        "%.3f s, ratio %.2fx (%.2fx-%.2fx); bare delete by the keys %.3f s; bare emptying %.3f s, ratio "
        "%.2fx\n",
        findings, rounds.size(), median(sortQuelle), list, bare, rounds.median(), rounds.lowest(),
        rounds.highest(), median(closeByKeys), median(closeEmptied), list / median(closeEmptied));
    std::fflush(stdout);
    state.counters["close_s"] = list;
    state.counters["bare_s"] = bare;
    state.counters["bare_keys_s"] = median(closeByKeys);
    state.counters["bare_emptied_s"] = median(closeEmptied);
    QFile::remove(path);
}
BENCHMARK(BM_ErrorListClose)
    ->ArgNames({"findings"})
    ->Arg(50000)
    ->Arg(250000)
    ->Arg(2350000)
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
