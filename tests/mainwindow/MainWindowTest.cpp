// The main window offscreen: the enabling of its commands by the project's content, the recent
// files, the refusal to close in automation mode and under a long operation, the selection combo,
// the table view's count row, header sort and stored column widths, and a classification from the
// tree that fails.
#include "AllOrNothing.h"
#include "DbLocker.h"
#include "LimitedDisk.h"
#include "MessageLog.h"
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "TestEnv.h"

#include "commands/frmIsybau96Import.h"
#include "commands/frmIsybauKImport.h"
#include "commands/Import.h"
#include "graphicdialogs/GraphicDialogs.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/GridManager.h"
#include "reports/CFQReport.h"
#include "reports/Modal.h"
#include "textedit/EditClass.h"
#include "textedit/frmEdit.h"

#include "checks/Rules.h"
#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/automation/FqApp.h"
#include "core/automation/ServerMessages.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/project/ProjectLock.h"
#include "core/settings/Einstellungen.h"
#include "core/util/modUtil.h"
#include "core/windows/frmProgress.h"
#include "core/windows/MRUManager.h"
#include "errors/ErrorLogger.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"
#include "explorer/ExplorerServices.h"
#include "explorer/TreeManager.h"
#include "zephregistry/ZephRegistry.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "com/ComError.h"
#include "com/Dispatch.h"
#include "forms/FileDialogs.h"
#include "forms/KeyLocks.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

using namespace coretest;
using Main = mainwindow::frmMain;

// Texts in the failure messages of the tests.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

void rejectDialog(QDialog& d)
{
    d.reject();
}

} // namespace

namespace {

// A property with one survey (ISYBAU 2001) and nothing below it.
const char* const kPropertyAndSurvey = R"sql(
INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Kaserne Nord');
INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (10, 1, 'U2003', '0601');
)sql";

// The survey 10 with 5 sections, 2 pipes and 4 manholes; survey 11 without sections.
const char* const kCounts = R"sql(
INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr) VALUES (11, 1, 'Leer', '0601');
INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) VALUES (1, 10, 'H1', 1), (2, 10, 'H2', 1),
    (3, 10, 'H3', 1), (4, 10, 'H4', 1), (5, 10, 'H5', 1), (6, 10, 'L1', 2), (7, 10, 'L2', 2);
INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (1, 10, 'S1'), (2, 10, 'S2'), (3, 10, 'S3'), (4, 10, 'S4');
)sql";

// A program with Main as its main window, on a copy of the template with the statements applied.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_factory = mainprogram::setMainWindowFactory([]() -> BasicMainWindow* { return new Main(); });
        graphicdialogs::registerGraphicDialogs();
    }
    void TearDown() override
    {
        m_program.reset();
        mainprogram::setMainWindowFactory(m_factory);
    }

    Main* start(bool show = true)
    {
        m_program = std::make_unique<ProgramScope>(show);
        return main();
    }
    // Starts the program anew, with values stored in its settings before its start.
    Main* restart(const std::function<void()>& beforeStart)
    {
        m_program.reset();
        m_program = std::make_unique<ProgramScope>(true, beforeStart);
        return main();
    }
    Main* main() const { return dynamic_cast<Main*>(m_program->main()); }
    ProgramScope& program() { return *m_program; }

    // Starts the program and opens a copy of the template with the statements applied.
    Main* openProject(const QString& sql, const QString& name = QStringLiteral("Hauptfenster.fq7"))
    {
        const QString file = copyTo(templateFile(), name);
        if (!sql.isEmpty())
            runSql(file, sql);
        Main* w = start();
        QString path = file;
        forms::ScopedFakeProgress progress;
        EXPECT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
        QApplication::processEvents();
        return w;
    }

    static ado::RecordsetPtr rs(const char* name) { return catalogue().recordset(QString::fromLatin1(name)); }

private:
    std::function<BasicMainWindow*()> m_factory;
    std::unique_ptr<ProgramScope> m_program;
};

// ---- Enabling --------------------------------------------------------------------------------------

struct EnablingCase {
    const char* name;
    const char* sql; // after the property and survey unless noted
    bool withSurvey;
    // What must be enabled (true) or disabled (false) afterwards.
    std::vector<std::pair<std::function<QAction*(Main&)>, bool>> expected;
};

QAction* entry(Main& w, const char* button, const char* key)
{
    return w.buttonMenuEntry(QString::fromLatin1(button), QString::fromLatin1(key));
}

std::vector<EnablingCase> enablingCases()
{
    using F = std::function<QAction*(Main&)>;
    return {
        {"PropertyWithoutSurvey",
         "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (1, 'Kaserne Nord');",
         false,
         {{F([](Main& w) { return w.mnuDialogeItems[1]; }), true},
          {F([](Main& w) { return entry(w, "dialogopen", "untersuchung"); }), true},
          {F([](Main& w) { return w.mnuDialogeItems[2]; }), false},
          {F([](Main& w) { return w.mnuDialogeItems[5]; }), false},
          {F([](Main& w) { return w.mnuDialogeItems[4]; }), false},
          {F([](Main& w) { return entry(w, "dialogopen", "haltung"); }), false},
          {F([](Main& w) { return entry(w, "dialogopen", "schacht"); }), false},
          {F([](Main& w) { return w.mnuDatenPruefungAll; }), true},
          {F([](Main& w) { return w.mnuDateiExport->menuAction(); }), false}}},
        {"PropertyAndSurvey",
         "",
         true,
         {{F([](Main& w) { return w.mnuDialogeItems[2]; }), true},
          {F([](Main& w) { return w.mnuDialogeItems[5]; }), true},
          {F([](Main& w) { return entry(w, "dialogopen", "untersuchungstag"); }), true},
          {F([](Main& w) { return w.mnuDatenBewertung->menuAction(); }), false}}},
        {"SectionsWithoutManholes",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) VALUES (1, 10, 'H1', 1);",
         true,
         {{F([](Main& w) { return w.exportItems.value(QStringLiteral("export96H")); }), true},
          {F([](Main& w) { return entry(w, "export", "export01H"); }), true},
          {F([](Main& w) { return w.exportItems.value(QStringLiteral("export96S")); }), false},
          {F([](Main& w) { return w.exportItems.value(QStringLiteral("export01S")); }), false},
          {F([](Main& w) { return entry(w, "export", "export96S"); }), false},
          {F([](Main& w) { return w.mnuDialogeItems[6]; }), false},
          {F([](Main& w) { return entry(w, "dialogopen", "inspektionschacht"); }), false},
          {F([](Main& w) { return w.mnuDialogeItems[3]; }), true},
          {F([](Main& w) { return w.button(QStringLiteral("bewertung")); }), true},
          {F([](Main& w) { return w.mnuDatenAuswahl; }), true}}},
        {"EmptyErrorLog",
         "",
         true,
         {{F([](Main& w) { return w.mnuDatenFehler->menuAction(); }), false},
          {F([](Main& w) { return w.button(QStringLiteral("fehler")); }), false},
          {F([](Main& w) { return w.mnuFehlerAnzeigen; }), false},
          {F([](Main& w) { return w.mnuDruckenFehlerBericht; }), false}}},
        {"ErrorLogWithARow",
         "INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Datum) VALUES (1, 'Fehler', '2024-01-01 "
         "10:00:00');",
         true,
         {{F([](Main& w) { return w.mnuDatenFehler->menuAction(); }), true},
          {F([](Main& w) { return w.button(QStringLiteral("fehler")); }), true},
          {F([](Main& w) { return w.mnuFehlerAnzeigen; }), true},
          {F([](Main& w) { return w.mnuDruckenFehlerBericht; }), true}}},
    };
}

// How a case shows in the test list: by its name, the same in every run (not by the struct's bytes).
void PrintTo(const EnablingCase& c, std::ostream* os)
{
    *os << c.name;
}

class Enabling : public MainWindow, public ::testing::WithParamInterface<EnablingCase> {};

TEST_P(Enabling, FollowsTheProjectsContent)
{
    const EnablingCase& c = GetParam();
    const QString sql =
        (c.withSurvey ? QString::fromUtf8(kPropertyAndSurvey) : QString()) + QString::fromUtf8(c.sql);
    Main* w = openProject(sql);
    ASSERT_NE(w, nullptr);
    w->EnableDisableAll();
    for (size_t i = 0; i < c.expected.size(); ++i) {
        QAction* a = c.expected[i].first(*w);
        ASSERT_NE(a, nullptr) << "item " << i;
        EXPECT_EQ(a->isEnabled(), c.expected[i].second) << "item " << i << " " << a->text().toStdString();
    }
    // Without selections the combo is off.
    EXPECT_FALSE(w->cboAuswahl->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, Enabling, ::testing::ValuesIn(enablingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A filter that another part set on the shared error log does not switch the error commands off
// while the project has errors.
TEST_F(MainWindow, EnablingCountsTheTablesNotTheFilteredRecordsets)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) +
                          QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Datum) VALUES "
                                         "(1, 'alt', '2001-01-01 10:00:00');"
                                         "INSERT INTO Auswahl (ID, Name) VALUES (3, 'Auswahl 1');"));
    rs("rsFehlerLog")->setFilter(QStringLiteral("[Datum] >= '2030-01-01 00:00:00.000'"));
    rs("rsAuswahl")->setFilter(QStringLiteral("ID = 0"));
    ASSERT_EQ(rs("rsFehlerLog")->recordCount(), 0);
    w->EnableDisableAll();
    EXPECT_TRUE(w->button(QStringLiteral("fehler"))->isEnabled());
    EXPECT_TRUE(w->mnuDatenFehler->menuAction()->isEnabled());
    EXPECT_TRUE(w->cboAuswahl->isEnabled());
    const ProjectCounts n = Main::countProject();
    EXPECT_EQ(n.liegenschaft, 1);
    EXPECT_EQ(n.untersuchung, 1);
    EXPECT_EQ(n.fehler, 1);
    EXPECT_EQ(n.auswahl, 1);
}

TEST_F(MainWindow, WithoutAProjectTheProjectCommandsAreOff)
{
    Main* w = start();
    for (QMenu* menu : {w->mnuDateiExport, w->mnuDateiImport, w->mnuDaten, w->mnuDialoge, w->mnuBerichte})
        EXPECT_FALSE(menu->menuAction()->isEnabled()) << menu->title().toStdString();
    for (const char* key : {"save", "import", "export", "pruefung", "bewertung", "fehler", "auswahl"})
        EXPECT_FALSE(w->button(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_TRUE(w->button(QStringLiteral("new"))->isEnabled());
    EXPECT_TRUE(w->button(QStringLiteral("open"))->isEnabled());
    EXPECT_FALSE(w->cboAuswahl->isEnabled());
    EXPECT_EQ(w->GetAktAuswahl(), 0);
}

// ---- Recent files ------------------------------------------------------------------------------------

TEST_F(MainWindow, RecentFilesKeepTheTenNewestFirstAsFile1ToFile10)
{
    Main* w = start();
    const QString dir = testenv::makeTempSubdir(QStringLiteral("mru"));
    QStringList files;
    for (int i = 1; i <= 11; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("Projekt %1.fq7").arg(i));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        files.append(path);
        w->MRUMan()->Add(path, true);
    }
    // A path that differs in case only is another file here: it is not taken for an entry.
    w->MRUMan()->Add(files.at(10).toUpper(), true);
    MRUManager* mru = w->recentFiles();
    ASSERT_EQ(mru->Count(), 10);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(mru->GetFile(i), files.at(11 - i)) << i;
    EXPECT_EQ(mru->EntryCaption(1), QStringLiteral("&1 - ") + modUtil::ShortenPath(files.at(10), 100));

    mru->SaveToRegistry();
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    for (int i = 1; i <= 10; ++i) {
        QString value;
        ASSERT_TRUE(
            reg->UserGetKeyValue(QStringLiteral("Recent File List"), QStringLiteral("File%1").arg(i), value));
        EXPECT_EQ(value, files.at(11 - i)) << i;
    }
    QString eleventh;
    EXPECT_FALSE(
        reg->UserGetKeyValue(QStringLiteral("Recent File List"), QStringLiteral("File11"), eleventh));

    // The "open" button's drop-down shows the same list.
    QMenu* menu = w->button(QStringLiteral("open"))->menu();
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_EQ(menu->actions().size(), 10);
    EXPECT_EQ(menu->actions().at(0)->text(), mru->EntryCaption(1));
}

// ---- Closing -----------------------------------------------------------------------------------------

// The status bar's panels after the status text: CAPS and NUM, on while their lock is on as the
// key events report it, and today's date.
TEST_F(MainWindow, TheStatusBarShowsTheLockKeysAndTheDate)
{
    Main* w = start();
    ASSERT_NE(w->lblCaps, nullptr);
    EXPECT_EQ(w->lblCaps->text(), QStringLiteral("CAPS"));
    EXPECT_EQ(w->lblNum->text(), QStringLiteral("NUM"));
    EXPECT_EQ(w->lblDatum->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_FALSE(w->lblCaps->isEnabled());
    EXPECT_FALSE(w->lblNum->isEnabled());
    auto* locks = w->findChild<forms::KeyLockWatcher*>();
    ASSERT_NE(locks, nullptr);
    locks->takeEvent(QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 0, 0, 0x02 | 0x10));
    EXPECT_TRUE(w->lblCaps->isEnabled());
    EXPECT_TRUE(w->lblNum->isEnabled());
    locks->takeEvent(QKeyEvent(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, 0, 0, 0x02 | 0x10));
    EXPECT_FALSE(w->lblCaps->isEnabled());
    EXPECT_TRUE(w->lblNum->isEnabled());
}

// Maximizing shows the toolbar at its load-time height; the normal state gets back the height it
// had before.
TEST_F(MainWindow, MaximizingSwitchesTheToolbarToItsLoadHeightAndBack)
{
    Main* w = start();
    const int loadHeight = int(std::lround(w->miToolbarHeightLoad / 15.0));
    ASSERT_GT(loadHeight, 0);
    w->tbToolbar->setFixedHeight(loadHeight + 20);
    QApplication::processEvents();
    ASSERT_EQ(w->tbToolbar->height(), loadHeight + 20);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        w->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(w->mbMaximized);
        EXPECT_EQ(w->tbToolbar->maximumHeight(), loadHeight);
        w->showNormal();
        QApplication::processEvents();
        EXPECT_FALSE(w->mbMaximized);
        EXPECT_EQ(w->tbToolbar->maximumHeight(), loadHeight + 20);
    }
}

TEST_F(MainWindow, AutomationModeRefusesTheCloseBox)
{
    const int16_t before = gStartMode;
    gStartMode = mainprogram::AutomationServer;
    Main* w = start();
    for (const char* key : {"new", "open", "save"})
        EXPECT_FALSE(w->button(QString::fromLatin1(key))->isEnabled()) << key;
    EXPECT_TRUE(w->mnuDateKonvertVers6->isEnabled());
    w->close();
    QApplication::processEvents();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(program().boxes().prompts(),
              QStringList{QStringLiteral(
                  "FQ kann nicht manuell beendet werden, wenn es als Automationsserver gestartet wurde.")});
    EXPECT_EQ(mainprogram::mainWindow(), w);
    gStartMode = before;
}

TEST_F(MainWindow, NeitherTheWindowNorTheProjectCloseUnderALongOperation)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey));
    {
        Main::LongOperation busy(*w);
        w->close();
        QApplication::processEvents();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(mainprogram::mainWindow(), w);
        w->cmdSchliessen();
        w->mnuDateiSchliessen->trigger();
        EXPECT_FALSE(modDBUtil::CloseProjectDb(false, false));
        EXPECT_TRUE(catalogue().isOpen());
        EXPECT_FALSE(w->menuBar()->isEnabled());
    }
    EXPECT_TRUE(w->menuBar()->isEnabled());
    w->cmdSchliessen();
    EXPECT_FALSE(catalogue().isOpen());
}

// A project closed on a disk with a few KB left, from the main window as a user closes it and by
// an automation client: with too little room for the ID counters that the close writes, the close
// is refused and the project stays open; with a little more, the project is closed and only its
// compaction is refused. Either way the first words of the message say whether the project is
// still open, the main window shows it (caption, close command, explorer tree), and the client
// gets an error that says so or the close's True. A project that stayed open is closed by the same
// command once the disk has room again.
TEST_F(MainWindow, ACloseOnANearlyFullDiskSaysWhetherTheProjectIsStillOpen)
{
    const QString stillOpen = QStringLiteral("' konnte nicht geschlossen werden und bleibt geöffnet.");
    const QString closed = QStringLiteral("' wurde geschlossen, aber nicht komprimiert.");
    const struct {
        int kib;
        bool staysOpen;
    } cases[] = {{4, true}, {8, true}, {16, false}, {32, false}, {64, false}};
    testenv::LimitedDisk disk;
    Main* w = start();
    FqApp app; // the client's object, alive while the client runs
    GlobalVars::instance().mEinstellungen->setCompact(true);
    // The project as a user leaves it: a record added since the open, so that its counters are to
    // be written, and compacted at its close.
    const auto openAndAddARecord = [&](const QString& name) {
        QString file = copyTo(templateFile(), name);
        runSql(file, QString::fromUtf8(kPropertyAndSurvey));
        forms::ScopedFakeProgress progress;
        EXPECT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false));
        QApplication::processEvents();
        TabellenID::instance().NextId(3);
        program().boxes().clear();
        return file;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kib) + " KB");
        {
            SCOPED_TRACE("main window");
            const QString file = openAndAddARecord(QStringLiteral("Knapp.fq7"));
            disk.mark();
            disk.setRoom(c.kib * 1024);
            w->mnuDateiSchliessen->trigger();
            QApplication::processEvents();
            disk.setRoom(-1);
            EXPECT_GT(disk.refused(), 0);
            EXPECT_EQ(catalogue().isOpen(), c.staysOpen);
            ASSERT_EQ(program().boxes().calls().size(), 1);
            const forms::MsgBoxRecorder::Call shown = program().boxes().calls().at(0);
            if (c.staysOpen) {
                // the error window, its description first saying that the project is open
                EXPECT_TRUE(
                    shown.prompt.contains(QStringLiteral("Beschreibung: Das Projekt '") + file + stillOpen +
                                          QStringLiteral("\r\nDie Datei '") + file +
                                          QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist "
                                                         "kein Platz mehr frei.")))
                    << shown.prompt.toStdString();
                EXPECT_EQ(w->Caption(), QStringLiteral("FQ 7.3  - ") + file);
                EXPECT_TRUE(w->mnuDateiSchliessen->isEnabled());
                ASSERT_EQ(w->treExplorer->topLevelItemCount(), 1);
                EXPECT_GT(w->treExplorer->topLevelItem(0)->childCount(), 0);
            } else {
                // a notice: the close is done, the file is as it was
                EXPECT_TRUE(
                    shown.prompt.startsWith(QStringLiteral("Das Projekt '") + file + closed +
                                            QStringLiteral("\r\nDie Datei '") + file +
                                            QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist "
                                                           "kein Platz mehr frei.")))
                    << shown.prompt.toStdString();
                EXPECT_TRUE(shown.prompt.endsWith(QStringLiteral("\r\nDie Datei ist unverändert.")));
                EXPECT_EQ(shown.buttons & 0x70, forms::vbInformation);
                EXPECT_FALSE(w->Caption().contains(file));
                EXPECT_FALSE(w->mnuDateiSchliessen->isEnabled());
                EXPECT_EQ(w->treExplorer->topLevelItemCount(), 0);
            }
            EXPECT_FALSE(shown.prompt.contains(c.staysOpen ? closed : stillOpen));
            if (c.staysOpen) {
                program().boxes().clear();
                w->mnuDateiSchliessen->trigger();
                QApplication::processEvents();
                EXPECT_FALSE(catalogue().isOpen());
                EXPECT_EQ(w->treExplorer->topLevelItemCount(), 0);
                EXPECT_TRUE(program().boxes().calls().isEmpty());
            }
        }
        {
            SCOPED_TRACE("automation client");
            const QString file = openAndAddARecord(QStringLiteral("KnappAutomation.fq7"));
            std::optional<QString> error;
            bool result = false;
            {
                // the boxes as the program in server mode has them, the recorder's again afterwards
                struct ServerBoxes {
                    forms::MsgBoxHandler* before = forms::msgBoxHandler();
                    ServerBoxes() { servermode::installServerMessageHandler(); }
                    ~ServerBoxes() { forms::setMsgBoxHandler(before); }
                } server;
                disk.mark();
                disk.setRoom(c.kib * 1024);
                try {
                    result = app.CloseDatabase();
                } catch (const com::ComError& e) {
                    error = e.description();
                }
                disk.setRoom(-1);
            }
            EXPECT_EQ(catalogue().isOpen(), c.staysOpen);
            if (c.staysOpen) {
                ASSERT_TRUE(error.has_value());
                EXPECT_TRUE(error->startsWith(QStringLiteral("Das Projekt '") + file + stillOpen))
                    << error->toStdString();
            } else {
                EXPECT_FALSE(error.has_value()) << error.value_or(QString()).toStdString();
                EXPECT_TRUE(result);
            }
        }
    }
}

// The exit on a disk too full for the close to write the project's counters: the close is refused
// and its message says that the project stays open, so the program does not end under it; the
// window and the project stay as they were, and the exit goes through once the disk has room.
TEST_F(MainWindow, AnExitWhoseCloseIsRefusedLeavesTheProgramAndTheProjectOpen)
{
    testenv::LimitedDisk disk;
    Main* w = start();
    QString file = copyTo(templateFile(), QStringLiteral("KnappBeenden.fq7"));
    runSql(file, QString::fromUtf8(kPropertyAndSurvey));
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(file, false, false, false));
    }
    QApplication::processEvents();
    TabellenID::instance().NextId(3); // a record added since the open: its counters are to be written
    program().boxes().clear();
    disk.mark();
    disk.setRoom(4 * 1024);
    w->mnuDateiBeenden->trigger();
    QApplication::processEvents();
    disk.setRoom(-1);
    EXPECT_GT(disk.refused(), 0);
    ASSERT_EQ(program().boxes().calls().size(), 1);
    EXPECT_TRUE(program().boxes().calls().at(0).prompt.contains(
        QStringLiteral("' konnte nicht geschlossen werden und bleibt geöffnet.")));
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(mainprogram::mainWindow(), w);
    EXPECT_EQ(w->Caption(), QStringLiteral("FQ 7.3  - ") + file);
    ASSERT_EQ(w->treExplorer->topLevelItemCount(), 1);
    // with room, the project closes (the program's end itself is the fixture's)
    program().boxes().clear();
    w->mnuDateiSchliessen->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_TRUE(program().boxes().calls().isEmpty());
}

// Another project opened, in each way a user or an automation client opens one, while the disk is
// too full for the close of the open project to write its counters: that close is refused, and the
// open stops there. The project stays open as the window shows it (caption, close command, explorer
// tree) and keeps its lock, so that no other program can open it meanwhile; no lock is left for the
// other file, no new project is made, and the one message is the close's, which says that the
// project stays open. The client's OpenDatabase answers False, as a failed open does, with that
// message recorded. Once the disk has room, the same command goes through.
TEST_F(MainWindow, AnOpenWhoseCloseOfTheOpenProjectIsRefusedKeepsThatProjectOpenAndLocked)
{
    enum class Way { OpenCommand, OpenCommandOfTheOpenProject, RecentFile, NewCommand, Client };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"Datei > Öffnen", Way::OpenCommand},
                 {"Datei > Öffnen of the open project", Way::OpenCommandOfTheOpenProject},
                 {"recent-files menu", Way::RecentFile},
                 {"Datei > Neu", Way::NewCommand},
                 {"automation client", Way::Client}};
    testenv::LimitedDisk disk;
    Main* w = start();
    FqApp app; // the client's object
    const QString other = copyTo(templateFile(), QStringLiteral("Anderes.fq7"));
    runSql(other, QString::fromUtf8(kPropertyAndSurvey));
    const QString made = testenv::makeTempSubdir(QStringLiteral("neu-knapp")) + QStringLiteral("/Neu.fq7");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // one case, which a failed assertion ends without ending the others
        [&] {
            QString open = copyTo(templateFile(), QStringLiteral("Offen.fq7"));
            runSql(open, QString::fromUtf8(kPropertyAndSurvey));
            {
                forms::ScopedFakeProgress progress;
                ASSERT_TRUE(modDBUtil::OpenProjectDb(open, false, false, false));
            }
            QApplication::processEvents();
            TabellenID::instance().NextId(3); // a record added since the open: its counters are to be written
            const QString target = c.way == Way::OpenCommandOfTheOpenProject ? open
                                   : c.way == Way::NewCommand                ? made
                                                                             : other;
            if (c.way == Way::RecentFile)
                w->recentFiles()->Add(other, true);
            const QStringList recentBefore = w->recentFiles()->files();
            // The command as the user or the client gives it; the answer of the client's call.
            const auto openTarget = [&]() -> std::optional<bool> {
                switch (c.way) {
                case Way::OpenCommand:
                case Way::OpenCommandOfTheOpenProject:
                case Way::NewCommand: {
                    forms::FileDialogScript dialogs;
                    dialogs.script(target);
                    ModalDialogs header(rejectDialog); // the header of a new project
                    (c.way == Way::NewCommand ? w->mnuDateiNeu : w->mnuDateiOeffnen)->trigger();
                    EXPECT_EQ(dialogs.pendingAnswers(), 0);
                    break;
                }
                case Way::RecentFile:
                    w->mnuDateiRecentFiles->actions().value(0)->trigger();
                    break;
                case Way::Client: {
                    struct ServerBoxes {
                        forms::MsgBoxHandler* before = forms::msgBoxHandler();
                        ServerBoxes() { servermode::installServerMessageHandler(); }
                        ~ServerBoxes() { forms::setMsgBoxHandler(before); }
                    } server;
                    try {
                        return app.OpenDatabase(target);
                    } catch (const com::ComError& e) {
                        ADD_FAILURE() << "an error: " << e.description().toStdString();
                        return std::nullopt;
                    }
                }
                }
                QApplication::processEvents();
                return std::nullopt;
            };
            std::optional<testenv::MessageLog> log;
            if (c.way == Way::Client)
                log.emplace();
            program().boxes().clear();
            disk.mark();
            disk.setRoom(4 * 1024);
            const std::optional<bool> answer = openTarget();
            disk.setRoom(-1);
            EXPECT_GT(disk.refused(), 0);

            // The project stays open, as the window shows it, and locked.
            ASSERT_TRUE(catalogue().isOpen());
            EXPECT_EQ(catalogue().connFQ()->dataSource(), open);
            EXPECT_EQ(GlobalVars::instance().strMDB, open);
            EXPECT_EQ(w->Caption(), QStringLiteral("FQ 7.3  - ") + open);
            EXPECT_TRUE(w->mnuDateiSchliessen->isEnabled());
            ASSERT_EQ(w->treExplorer->topLevelItemCount(), 1);
            EXPECT_GT(w->treExplorer->topLevelItem(0)->childCount(), 0);
            EXPECT_TRUE(QFileInfo::exists(ProjectLock::lockFilePath(open)));
            ProjectLock::Result elsewhere = ProjectLock::Result::Held;
            EXPECT_FALSE(ProjectLock::acquire(open, &elsewhere)) << "another program could open it";
            EXPECT_EQ(elsewhere, ProjectLock::Result::InUse);
            if (target != open) {
                EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockFilePath(target)));
            }
            EXPECT_FALSE(QFileInfo::exists(made)) << "a new project was made";
            EXPECT_EQ(w->recentFiles()->files(), recentBefore);
            // One message, the close's.
            const QString notClosed = modDBUtil::NotClosedMessage(open);
            if (c.way == Way::Client) {
                EXPECT_EQ(answer, std::optional<bool>(false));
                EXPECT_TRUE(program().boxes().calls().isEmpty());
                ASSERT_EQ(log->lines().size(), 1) << log->lines().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(log->lines().at(0).contains(notClosed)) << log->lines().at(0).toStdString();
            } else {
                ASSERT_EQ(program().boxes().calls().size(), 1)
                    << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
                const QString shown = program().boxes().calls().at(0).prompt;
                EXPECT_TRUE(shown.contains(QStringLiteral("Beschreibung: ") + notClosed +
                                           QStringLiteral("\r\nDie Datei '") + open +
                                           QStringLiteral("' kann nicht wachsen")))
                    << shown.toStdString();
            }

            // With room again, the same command goes through: the project before is closed and lets
            // go of its lock.
            log.reset();
            program().boxes().clear();
            const std::optional<bool> later = openTarget();
            if (c.way == Way::Client) {
                EXPECT_EQ(later, std::optional<bool>(true));
            }
            EXPECT_TRUE(program().boxes().calls().isEmpty())
                << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
            ASSERT_TRUE(catalogue().isOpen());
            EXPECT_EQ(catalogue().connFQ()->dataSource(), target);
            EXPECT_EQ(w->Caption(), QStringLiteral("FQ 7.3  - ") + target);
            if (target != open) {
                EXPECT_FALSE(QFileInfo::exists(ProjectLock::lockFilePath(open)));
            }
            ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
        }();
        if (catalogue().isOpen())
            modDBUtil::CloseProjectDb(false, false);
        QFile::remove(made);
    }
}

// An import that an automation client runs (the worker, not a command of the window) pumps events:
// meanwhile the window's menus, toolbar and explorer are disabled, and a command chosen all the same
// does nothing; the project stays open under the import, and the window is usable again after it.
TEST_F(MainWindow, WhileAnAutomationClientImportsTheWindowRunsNoCommand)
{
    checks::installRules(); // the check after the import, as the program has it
    Main* w = openProject(QString());
    QFile in(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString file =
        testenv::makeTempSubdir(QStringLiteral("import-automation")) + QStringLiteral("/z.xml");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().replace("%KODIERSYSTEM%", "2"));
    }
    bool pumped = false, menus = true, toolbar = true, explorer = true, openAfterClose = false;
    QTimer::singleShot(0, w, [&] {
        pumped = true;
        menus = w->menuBar()->isEnabled();
        toolbar = w->tbToolbar->isEnabled();
        explorer = w->treExplorer->isEnabled() || w->dgdExplorer->isEnabled();
        w->mnuDateiSchliessen->trigger();
        openAfterClose = catalogue().isOpen();
    });
    Import import;
    QVariantList args{file,
                      QStringLiteral("ZK1"),
                      QStringLiteral("Mai"),
                      QStringLiteral("Kaserne West"),
                      QStringLiteral("Mai"),
                      false,
                      false,
                      0};
    const int result = com::Dispatch(&import).call(QStringLiteral("Isybau2006Zust"), args).toInt();
    ASSERT_TRUE(pumped);
    EXPECT_FALSE(menus);
    EXPECT_FALSE(toolbar);
    EXPECT_FALSE(explorer);
    EXPECT_TRUE(openAfterClose);
    EXPECT_GE(result, 0);
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(catalogue().connFQ()->execute(QStringLiteral("SELECT COUNT(*) FROM Import"))->value(0).toInt(),
              1);
    EXPECT_TRUE(w->menuBar()->isEnabled());
    EXPECT_TRUE(w->tbToolbar->isEnabled());
    EXPECT_TRUE(w->treExplorer->isEnabled());
}

// ---- Toolbar and commands ----------------------------------------------------------------------------

TEST_F(MainWindow, TheGraphicPrintCommandsOpenThePrintDialogAndFilmOpensTheFilmDialog)
{
    // The print entry is enabled while the project has sections.
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    ModalDialogs dialogs(rejectDialog);
    ASSERT_TRUE(w->mnuDateiDruckenHaltungsgrafik->isEnabled());
    w->mnuDateiDruckenHaltungsgrafik->trigger();
    w->ButtonMenuClick(QStringLiteral("drucken"), QStringLiteral("druckenhaltungsgrafik"), 1);
    EXPECT_EQ(dialogs.captions,
              (QStringList{QStringLiteral("Haltungsgrafik drucken"), QStringLiteral("Haltungsgrafik drucken")}));
    // "Film..." in a project with a survey and no film: the film dialog on a new film.
    w->ButtonMenuClick(QStringLiteral("dialogopen"), QStringLiteral("film"), 1);
    QWidget* film = DialogManager::instance().FormWindow(DialogKind::Film);
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->windowTitle(), QStringLiteral("Film"));
    DialogManager::instance().DeleteAll();
}

TEST_F(MainWindow, TheImportButtonRepeatsTheImportChosenLast)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey));
    ModalDialogs dialogs(rejectDialog); // every import dialog is cancelled
    // None chosen yet: the ISYBAU 2006/2013 condition-data import.
    w->ButtonClick(QStringLiteral("import"));
    EXPECT_EQ(w->mstrLastImport, QStringLiteral("import2006Zu"));
    struct Case {
        const char* entry;
        const char* recorded;
        const char* dialogTitle; // "" when the import has no dialog of its own yet
    };
    for (const Case& c : {Case{"import01H", "import01H", "Import einer ISYBAU '01 H Datei"},
                          Case{"import96S", "import96S", "Import einer ISYBAU '96 S Datei"},
                          Case{"importZF", "importZf", "Import einer ISYBAU ZF Datei"},
                          Case{"import06St", "import2006St", ""}}) {
        const int before = int(dialogs.captions.size());
        w->ButtonMenuClick(QStringLiteral("import"), QString::fromLatin1(c.entry), 1);
        EXPECT_EQ(w->mstrLastImport, QString::fromLatin1(c.recorded)) << c.entry;
        // The button repeats it.
        w->ButtonClick(QStringLiteral("import"));
        EXPECT_EQ(w->mstrLastImport, QString::fromLatin1(c.recorded)) << c.entry;
        if (*c.dialogTitle) {
            ASSERT_EQ(int(dialogs.captions.size()), before + 2) << c.entry;
            EXPECT_EQ(dialogs.captions.last(), QString::fromUtf8(c.dialogTitle));
        }
    }
    EXPECT_TRUE(catalogue().isOpen()); // a cancelled dialog leaves the project as it was
}

// A project that another program holds locked (the sqlite3 shell in an exclusive transaction, say)
// cannot be read, and Datei > Öffnen says so: another program holds it, not that it is no project
// file; the project that was open stays open, and the file is as it was.
TEST_F(MainWindow, AProjectLockedByAnotherProgramIsSaidToBeLocked)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey));
    const QString open = GlobalVars::instance().strMDB;
    const QString locked = copyTo(templateFile(), QStringLiteral("Gesperrt.fq7"));
    testenv::DbLocker shell(locked, testenv::DbLocker::Exclusive);
    ASSERT_TRUE(shell.locked()) << shell.error().toStdString();
    forms::FileDialogScript dialogs;
    dialogs.script(locked);
    program().boxes().clear();
    w->mnuDateiOeffnen->trigger();
    EXPECT_TRUE(shell.rollback());
    ASSERT_EQ(program().boxes().calls().size(), 1)
        << program().boxes().prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(
        program().boxes().calls().at(0).prompt,
        QStringLiteral("Das Projekt '") + locked +
            QStringLiteral("' ist von einem anderen Programm gesperrt.\r\nEs kann erst geöffnet werden, "
                           "wenn das andere Programm die Datei freigibt."));
    EXPECT_EQ(program().boxes().calls().at(0).title, QStringLiteral("FQ-Datenbank öffnen"));
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_EQ(GlobalVars::instance().strMDB, open);
}

// A file dialog cancelled ends the command without a message and leaves the project open.
TEST_F(MainWindow, CancelledFileDialogsLeaveTheProjectOpen)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey));
    forms::FileDialogScript dialogs;
    w->mnuDateKonvertVers6->trigger();
    w->mnuDateiNeu->trigger();
    w->mnuDateiOeffnen->trigger();
    ASSERT_EQ(dialogs.requests().size(), 3);
    EXPECT_EQ(dialogs.requests().at(0).options.title,
              QStringLiteral("FQ 6 Datenbank konvertieren und öffnen"));
    EXPECT_EQ(dialogs.requests().at(0).options.filter, QStringLiteral("FQ Datenbank (*.fq6)|*.fq6"));
    EXPECT_TRUE(catalogue().isOpen());
    EXPECT_TRUE(program().boxes().calls().isEmpty());
}

TEST_F(MainWindow, TheExportButtonRepeatsTheExportChosenLast)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey));
    ModalDialogs dialogs(rejectDialog);
    w->ButtonMenuClick(QStringLiteral("export"), QStringLiteral("export96H"), 1);
    w->ButtonMenuClick(QStringLiteral("export"), QStringLiteral("export96S"), 2);
    EXPECT_EQ(w->mstrLastExport, QStringLiteral("export96S"));
    w->ButtonClick(QStringLiteral("export"));
    EXPECT_EQ(w->mstrLastExport, QStringLiteral("export96S"));
    ASSERT_EQ(dialogs.captions.size(), 3);
    EXPECT_EQ(dialogs.captions.last(), QStringLiteral("Export als ISYBAU '96 S Datei"));
    w->ButtonMenuClick(QStringLiteral("export"), QStringLiteral("export01S"), 4);
    w->ButtonClick(QStringLiteral("export"));
    EXPECT_EQ(w->mstrLastExport, QStringLiteral("export01S"));
    EXPECT_EQ(dialogs.captions.last(), QStringLiteral("Export einer ISYBAU '01 S Datei"));
}

// The section-file import of the menu runs the reader on the chosen file: the project then has
// sections, and their commands are enabled.
TEST_F(MainWindow, TheSectionFileImportFillsTheProjectAndEnablesItsCommands)
{
    Main* w = openProject(QString());
    ASSERT_FALSE(w->exportItems.value(QStringLiteral("export96H"))->isEnabled());
    const QString file =
        copyTo(testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QStringLiteral("U2003.txt"));
    program().boxes().script({forms::vbNo, forms::vbNo, forms::vbNo});
    forms::ScopedFakeProgress progress;
    ModalDialogs dialogs([&](QDialog& d) {
        auto& import = dynamic_cast<frmIsybau96Import&>(d);
        import.Datei->setText(file);
        import.Datei_LostFocus();
        import.Untersuchung->setEditText(QStringLiteral("U2003"));
        import.OKButton->click();
    });
    w->importItems.value(QStringLiteral("import96H"))->trigger();
    EXPECT_EQ(dialogs.captions.size(), 1);
    EXPECT_GT(Main::countProject().haltung, 0);
    EXPECT_TRUE(w->exportItems.value(QStringLiteral("export96H"))->isEnabled());
    EXPECT_TRUE(w->menuBar()->isEnabled()); // the long operation has ended
    // The tree shows the imported property.
    ASSERT_EQ(w->treExplorer->topLevelItemCount(), 1);
    EXPECT_GE(w->treExplorer->topLevelItem(0)->childCount(), 1);
}

// The network master file fills the sections of the property's only survey; with the survey chosen
// nowhere and two surveys, the user is asked to choose one in the explorer and nothing is read.
TEST_F(MainWindow, TheNetworkFileImportFillsTheSectionsOfTheSurvey)
{
    Main* w = openProject(QString());
    const QString sections =
        copyTo(testenv::fixture(QStringLiteral("exchange/h96_basic.txt")), QStringLiteral("U2003.txt"));
    const QString network =
        copyTo(testenv::fixture(QStringLiteral("exchange/k96_basic.txt")), QStringLiteral("K.txt"));
    forms::ScopedFakeProgress progress;
    {
        program().boxes().script({forms::vbNo, forms::vbNo, forms::vbNo});
        ModalDialogs dialogs([&](QDialog& d) {
            auto& import = dynamic_cast<frmIsybau96Import&>(d);
            import.Datei->setText(sections);
            import.Datei_LostFocus();
            import.Untersuchung->setEditText(QStringLiteral("U2003"));
            import.OKButton->click();
        });
        w->importItems.value(QStringLiteral("import96H"))->trigger();
    }
    const auto length = [] {
        const ado::RecordsetPtr rs =
            catalogue().connFQ()->execute(QStringLiteral("SELECT Laenge FROM UHaltung WHERE Name = 'H001'"));
        return rs->eof() ? QVariant() : rs->value(0);
    };
    ASSERT_FALSE(length().isValid()) << "the section file gives H001 no length";
    {
        program().boxes().script({forms::vbNo, forms::vbNo, forms::vbNo});
        ModalDialogs dialogs([&](QDialog& d) {
            auto& import = dynamic_cast<frmIsybauKImport&>(d);
            import.Datei->setText(network);
            import.Datei_LostFocus();
            import.OKButton->click();
        });
        w->importItems.value(QStringLiteral("import96K"))->trigger();
        EXPECT_EQ(dialogs.captions.size(), 1);
    }
    EXPECT_DOUBLE_EQ(length().toDouble(), 45.5);
    EXPECT_EQ(w->mstrLastImport, QStringLiteral("import96K"));
}

// Extras > Editor twice shows one editor window; once the user has closed it, the next choice makes
// a new one.
TEST_F(MainWindow, TheEditorIsOneWindowUntilTheUserClosesIt)
{
    Main* w = openProject(QString());
    w->mnuEditor->trigger();
    textedit::CfqEdit* first = w->Editor();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->window(), nullptr);
    EXPECT_TRUE(first->Visible());
    w->mnuEditor->trigger();
    EXPECT_EQ(w->Editor(), first);
    first->window()->close(); // nothing edited: no question
    QApplication::processEvents();
    EXPECT_EQ(w->Editor(), nullptr);
    w->mnuEditor->trigger();
    ASSERT_NE(w->Editor(), nullptr);
    EXPECT_TRUE(w->Editor()->Visible());
}

// The report commands reach the report component: its selection dialog for Berichte > Daten (one
// report object, kept), the "bericht" button and Datei > Drucken > Datenberichte, its error report
// dialog for Berichte > Fehler and Datei > Drucken > Fehlerberichte.
TEST_F(MainWindow, TheReportCommandsOpenTheReportComponentsDialogs)
{
    Main* w = openProject(
        QString::fromUtf8(kPropertyAndSurvey) +
        QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung) VALUES (200, 'Fehler');"));
    QStringList shown;
    reports::setModalHandler([&](QDialog& dialog) {
        shown.append(dialog.windowTitle());
        dialog.reject();
    });
    w->EnableDisableAll();
    w->mnuBerichteAnzeigen->trigger();
    reports::CFQReport* kept = w->ReportObject();
    ASSERT_NE(kept, nullptr);
    w->button(QStringLiteral("bericht"))->trigger();
    EXPECT_EQ(w->ReportObject(), kept);
    w->mnuDateiDruckenBericht->trigger();
    w->mnuFehlerAnzeigen->trigger();
    w->mnuDruckenFehlerBericht->trigger();
    reports::setModalHandler({});
    EXPECT_EQ(shown, (QStringList{"Berichtsauswahl", "Berichtsauswahl", "Berichtsauswahl", "Fehlerberichte",
                                  "Fehlerberichte"}));
}

TEST(MainWindowHelp, TheFaqAddressEndsWithTheVersionDigits)
{
    const QString version =
        QString::number(app::Major()) + QString::number(app::Minor()) + QString::number(app::Revision());
    EXPECT_EQ(Main::FaqAddress(), Main::HomePage() + QStringLiteral("/Support_FQ.htm?Version=") + version);
}

TEST_F(MainWindow, TheBewertungItemsFollowTheFocusedView)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    w->activateWindow();
    w->cboAuswahl->setFocus();
    QApplication::processEvents();
    w->UpdateBewertungMenu();
    for (QAction* item : w->mnuBewItems)
        EXPECT_FALSE(item->isVisible() && item->isEnabled()) << item->text().toStdString();
    w->Grid()->SetTabelle(3, 10, QStringLiteral("U2003"), false);
    w->dgdExplorer->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() == w->dgdExplorer) {
        w->UpdateBewertungMenu();
        EXPECT_TRUE(w->mnuBewItems[3]->isEnabled()); // "Haltung"
        EXPECT_FALSE(w->mnuBewItems[2]->isEnabled());
    }
}

// ---- The selection combo ------------------------------------------------------------------------------

TEST_F(MainWindow, TheCurrentSelectionIsKeptByItsIdWhenTheComboIsRefilled)
{
    Main* w =
        openProject(QString::fromUtf8(kPropertyAndSurvey) +
                    QStringLiteral("INSERT INTO Auswahl (ID, Name) VALUES (5, 'Erste'), (7, 'Zweite');"));
    w->SetAuswahl(7);
    ASSERT_EQ(w->GetAktAuswahl(), 7);
    ASSERT_EQ(w->cboAuswahl->currentText(), QStringLiteral("Zweite"));
    // A selection that comes before it in the list.
    catalogue().connFQ()->execute(QStringLiteral("INSERT INTO Auswahl (ID, Name) VALUES (2, 'Neue')"));
    rs("rsAuswahl")->requery();
    w->SetAuswahl(0);
    EXPECT_EQ(w->GetAktAuswahl(), 7);
    EXPECT_EQ(w->cboAuswahl->currentText(), QStringLiteral("Zweite"));
    // An id that no row has keeps the current one too; a removed current one gives none.
    w->SetAuswahl(99);
    EXPECT_EQ(w->GetAktAuswahl(), 7);
    catalogue().connFQ()->execute(QStringLiteral("DELETE FROM Auswahl WHERE ID = 7"));
    rs("rsAuswahl")->requery();
    w->SetAuswahl(0);
    EXPECT_EQ(w->GetAktAuswahl(), 0);
    EXPECT_EQ(w->cboAuswahl->count(), 3);
    EXPECT_TRUE(w->cboAuswahl->isEnabled());
}

// ---- The table view -----------------------------------------------------------------------------------

TEST_F(MainWindow, TheCountTableOfASurvey)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    GridManager* grid = w->Grid();
    struct Case {
        int32_t survey;
        QStringList row;
    };
    for (const Case& c : {Case{10, {"5", "2", "4"}}, Case{11, {"0", "0", "0"}}}) {
        grid->SetTabelle(2, c.survey, QStringLiteral("U2003"), false);
        QAbstractItemModel* model = w->dgdExplorer->model();
        ASSERT_EQ(model->rowCount(), 1) << c.survey;
        ASSERT_EQ(model->columnCount(), 5);
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Haltungen"));
        EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Leitungen"));
        EXPECT_EQ(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Schächte"));
        QStringList row;
        for (int col = 2; col < 5; ++col)
            row.append(model->index(0, col).data().toString());
        EXPECT_EQ(row, c.row) << c.survey;
        EXPECT_TRUE(w->dgdExplorer->isColumnHidden(0));
        EXPECT_TRUE(w->dgdExplorer->isColumnHidden(1));
        EXPECT_EQ(grid->Caption(), QStringLiteral(" Anzahl Haltungen, Leitungen und Schächte "));
    }
}

TEST_F(MainWindow, HeaderClicksSortAscendingThenDescendingWithTheCaption)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    GridManager* grid = w->Grid();
    grid->SetTabelle(1, 1, QStringLiteral("Kaserne Nord"), false);
    EXPECT_EQ(grid->Caption(), QStringLiteral("2 Untersuchungen in Liegenschaft 'Kaserne Nord'"));
    const QAbstractItemModel* model = w->dgdExplorer->model();
    int name = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
            name = c;
    ASSERT_GE(name, 2);
    for (const char* order : {"[Name] ASC", "[Name] DESC", "[Name] ASC"}) {
        grid->HeadClick(name);
        EXPECT_EQ(rs("rsGridUntersuchung")->sort(), QString::fromLatin1(order));
        EXPECT_EQ(grid->Caption(),
                  QStringLiteral("2 Untersuchungen in Liegenschaft 'Kaserne Nord' / Sortierung: ") +
                      QString::fromLatin1(order));
    }
    grid->HeadClick(name);
    EXPECT_EQ(model->index(0, name).data().toString(), QStringLiteral("U2003")); // descending: U2003, Leer
    // The count table has no sort.
    grid->SetTabelle(2, 10, QStringLiteral("U2003"), false);
    grid->HeadClick(2);
    EXPECT_EQ(grid->Caption(), QStringLiteral(" Anzahl Haltungen, Leitungen und Schächte "));
}

// The first and last survey day of a survey are computed (Min and Max of the days of its runs):
// the table view shows them as it shows its other dates, while the value read stays the stored one.
TEST_F(MainWindow, TheSurveyTableShowsTheFirstAndLastSurveyDayAsDates)
{
    Main* w =
        openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts) +
                    QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum) VALUES "
                                   "(1, 10, '1998-06-03 00:00:00'), (2, 10, '1998-05-12 00:00:00');"
                                   "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID) VALUES "
                                   "(1, 1, 1), (2, 2, 2), (3, 3, 1);"));
    w->Grid()->SetTabelle(1, 1, QStringLiteral("Kaserne Nord"), false);
    const QAbstractItemModel* model = w->dgdExplorer->model();
    QHash<QString, int> column;
    for (int c = 0; c < model->columnCount(); ++c)
        column.insert(model->headerData(c, Qt::Horizontal).toString(), c);
    ASSERT_TRUE(column.contains(QStringLiteral("Erster Untersuchungstag")));
    ASSERT_TRUE(column.contains(QStringLiteral("Letzter Untersuchungstag")));
    const struct {
        const char* survey;
        const char* first;
        const char* last;
    } cases[] = {{"U2003", "12.05.1998", "03.06.1998"}, {"Leer", "", ""}};
    for (const auto& c : cases) {
        int row = -1;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, column.value(QStringLiteral("Name"))).data().toString() ==
                QLatin1String(c.survey))
                row = r;
        ASSERT_GE(row, 0) << c.survey;
        EXPECT_EQ(
            model->index(row, column.value(QStringLiteral("Erster Untersuchungstag"))).data().toString(),
            QString::fromLatin1(c.first));
        EXPECT_EQ(
            model->index(row, column.value(QStringLiteral("Letzter Untersuchungstag"))).data().toString(),
            QString::fromLatin1(c.last));
    }
    // What the recordset hands to its other readers is unchanged.
    const ado::RecordsetPtr surveys = rs("rsGridUntersuchung");
    surveys->moveFirst();
    surveys->find(QStringLiteral("Name = 'U2003'"));
    ASSERT_FALSE(surveys->eof());
    EXPECT_EQ(surveys->value(QStringLiteral("Erster Untersuchungstag")),
              QVariant(QStringLiteral("1998-05-12 00:00:00")));
}

TEST_F(MainWindow, ColumnWidthsAreStoredAsPlainDigitsUnderKeysThatKeepTheirBlanks)
{
    const QLocale locale;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    GridManager* grid = w->Grid();
    grid->SetTabelle(3, 10, QStringLiteral("U2003"), false);
    const QAbstractItemModel* model = w->dgdExplorer->model();
    int name = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("Name"))
            name = c;
    ASSERT_GE(name, 2);
    w->dgdExplorer->setColumnWidth(name, 1000); // 15000 twips: "15.000" in the German number format
    grid->SetTabelle(4, 10, QStringLiteral("U2003"), false);

    const QString key =
        QStringLiteral("Dialoge\\frmMain\\GridManager\\ Haltungsuntersuchungen in Untersuchung \\Name");
    EXPECT_EQ(GridManager::columnKey(3, QStringLiteral("Name")), key);
    QString width;
    QString visible;
    const std::shared_ptr<ZephRegistry> reg = GlobalVars::instance().mRegistry;
    ASSERT_TRUE(reg->UserGetKeyValue(key, QStringLiteral("Width"), width));
    EXPECT_EQ(width, QStringLiteral("15000"));
    ASSERT_TRUE(reg->UserGetKeyValue(key, QStringLiteral("Visible"), visible));
    EXPECT_EQ(visible, QStringLiteral("1"));
    // The key with its blanks is in the store; none without them.
    EXPECT_FALSE(reg->UserGetKeyValue(
        QStringLiteral("Dialoge\\frmMain\\GridManager\\Haltungsuntersuchungen in Untersuchung\\Name"),
        QStringLiteral("Width"), width));

    // Back on the sections the width is restored.
    w->dgdExplorer->setColumnWidth(name, 40);
    grid->SetTabelle(3, 10, QStringLiteral("U2003"), false);
    EXPECT_EQ(w->dgdExplorer->columnWidth(name), 1000);
    QLocale::setDefault(locale);
}

// A settings file is outside input: a stored width of the explorer beside the table and a window
// placement beyond any window's reach are skipped at the start, as unreadable values are.
TEST_F(MainWindow, PlacementsOutOfRangeInTheSettingsAreSkippedAtTheStart)
{
    const auto store = [](const QString& key, const QString& name, const QString& value) {
        coretest::PrivateRegistry::user().setString(coretest::userKey(key), name, value);
    };
    Main* w = restart([] {});
    const QList<int> sizes = w->splitter->sizes();
    const QRect frame = w->frameGeometry();
    w = restart([&] {
        store(QStringLiteral("Dialoge\\frmMain\\Image"), QStringLiteral("Left"),
              QStringLiteral("32212254720"));
        store(QStringLiteral("Dialoge\\frmMain"), QStringLiteral("WindowState"), QStringLiteral("0"));
        store(QStringLiteral("Dialoge\\frmMain"), QStringLiteral("Top"), QStringLiteral("1e10"));
        store(QStringLiteral("Dialoge\\frmMain"), QStringLiteral("Left"), QStringLiteral("-1e10"));
        store(QStringLiteral("Dialoge\\frmMain"), QStringLiteral("Width"), QStringLiteral("1e10"));
        store(QStringLiteral("Dialoge\\frmMain"), QStringLiteral("Height"), QStringLiteral("nan"));
    });
    EXPECT_EQ(w->splitter->sizes(), sizes);
    EXPECT_EQ(w->frameGeometry(), frame);
}

TEST_F(MainWindow, ThePropertyTableAfterTheOpenAndTheCaptionOfAClickedNode)
{
    Main* w = openProject(QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts));
    GridManager* grid = w->Grid();
    EXPECT_EQ(grid->Level(), 0);
    EXPECT_TRUE(grid->Caption().startsWith(QStringLiteral("1 Liegenschaften in Datei '")));
    QTreeWidgetItem* root = w->treExplorer->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 1);
    w->treExplorer->setCurrentItem(root->child(0));
    grid->SetTabelleByNode(root->child(0), false);
    EXPECT_EQ(grid->Level(), 1);
    EXPECT_EQ(grid->ParentId(), 1);
    EXPECT_EQ(grid->Caption(), QStringLiteral("2 Untersuchungen in Liegenschaft 'Kaserne Nord'"));
    EXPECT_EQ(w->dgdExplorer->model()->rowCount(), 2);
}

// A project held open with the tree and a table shown reads no rows of the large shared
// recordsets nobody shows, not even between the events while the user looks: the observations of
// every section are read when a window or a caller first needs them, and then they are all there.
TEST_F(MainWindow, TheRowsOfTheSharedRecordsetsAreReadWhenFirstNeededNotWhileTheUserLooks)
{
    Main* w = openProject(
        QString::fromUtf8(kPropertyAndSurvey) + QString::fromUtf8(kCounts) +
        QStringLiteral("INSERT INTO Untersuchungstag (ID, UntersuchungID, UtagDatum) VALUES "
                       "(1, 10, '1998-06-03 00:00:00');"
                       "INSERT INTO Zustand (ID, UHaltungID, UntersuchungstagID) VALUES (1, 1, 1), (2, 2, 1);"
                       "INSERT INTO Inspektion (ID, ZustandID, Stationierung) VALUES (1, 1, 0), (2, 1, 4.5), "
                       "(3, 2, 0);"));
    w->Grid()->SetTabelle(3, 10, QStringLiteral("U2003"), false);
    w->Grid()->SetTabelle(5, 1, QStringLiteral("H1"), false);
    EXPECT_EQ(w->dgdExplorer->model()->rowCount(), 2); // the run's observations, shown
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    for (const char* name : {"rsInspektion", "rsZustand", "rsUHaltung", "rsInspektionSchacht"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(rs(name) && rs(name)->isOpen());
        EXPECT_TRUE(rs(name)->rowsPending());
    }
    EXPECT_EQ(rs("rsInspektion")->recordCount(), 3);
    EXPECT_FALSE(rs("rsInspektion")->rowsPending());
}

// The check of table rows opens the error list on the rows it logged, not on rows of the same
// second before it.
TEST_F(MainWindow, TheErrorListOfACheckShowsOnlyTheRowsItLogged)
{
    const QString file = copyTo(sampleFile(), QStringLiteral("Beispiel.fq7"));
    Main* w = start();
    QString path = file;
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    }
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1);
    catalogue().connFQ()->execute(
        QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Datum) VALUES (1, 'vorher', '") +
        before.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("')"));
    checks::installRules();
    QList<int32_t> properties;
    for (const QString& id :
         scalar(file, QStringLiteral("SELECT group_concat(ID) FROM Liegenschaft")).split(QLatin1Char(',')))
        properties.append(id.toInt());
    forms::ScopedFakeProgress progress;
    const int32_t problems = GridManager::PruefeIds(0, properties);
    ASSERT_GT(problems, 0);
    const ado::RecordsetPtr log = rs("rsFehlerLog");
    bool earlier = false;
    const ado::RecordsetPtr walk = log->clone(ado::adLockReadOnly);
    walk->setFilter(log->filter());
    for (walk->moveFirst(); !walk->eof(); walk->moveNext())
        earlier = earlier ||
                  walk->value(QStringLiteral("Fehlerbeschreibung")).toString() == QLatin1String("vorher");
    EXPECT_FALSE(earlier);
    EXPECT_GT(log->recordCount(), 0);
    Q_UNUSED(w);
}

// "&Prüfen..." of the table view's context menu on one section run, then on another: each check
// opens an error list window of its own, and the first still shows the rows of its check.
TEST_F(MainWindow, EachCheckOfTheTableViewOpensAnErrorListOfItsOwn)
{
    const QString file = copyTo(sampleFile(), QStringLiteral("Pruefen.fq7"));
    runSql(file, QStringLiteral("UPDATE Zustand SET InspRichtung = NULL;")); // a finding in every run
    Main* w = start();
    QString path = file;
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    }
    checks::installRules();
    QApplication::processEvents();
    // The tree: the property, its first survey, its group of sections; the table shows the runs.
    QTreeWidget* tree = w->treExplorer;
    QTreeWidgetItem* property = tree->topLevelItem(0)->child(0);
    ASSERT_NE(property, nullptr);
    tree->expandItem(property);
    QApplication::processEvents();
    QTreeWidgetItem* survey = property->child(0);
    ASSERT_NE(survey, nullptr);
    tree->expandItem(survey);
    QApplication::processEvents();
    QTreeWidgetItem* sections = nullptr;
    for (int i = 0; i < survey->childCount(); ++i)
        if (survey->child(i)->text(0).startsWith(QStringLiteral("Haltungen")))
            sections = survey->child(i);
    ASSERT_NE(sections, nullptr);
    tree->scrollToItem(sections);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(sections).center());
    QApplication::processEvents();
    ASSERT_EQ(w->Grid()->Level(), 3);
    ASSERT_GE(w->dgdExplorer->model()->rowCount(), 2);

    const auto errorLists = [] {
        QList<frmErrorLog*> lists;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* list = qobject_cast<frmErrorLog*>(top); list && list->isVisible())
                lists << list;
        return lists;
    };
    const auto rowsOf = [](frmErrorLog* list) {
        QStringList rows;
        const ado::RecordsetPtr walk = list->rsFehler->clone(ado::adLockReadOnly);
        walk->setFilter(list->rsFehler->filter());
        for (; !walk->eof(); walk->moveNext())
            rows << walk->value(QStringLiteral("DatensatzID")).toString();
        return rows;
    };
    // A right click on a row of the table and "&Prüfen..." of its menu.
    const auto check = [w](int row) {
        const QRect cell = w->dgdExplorer->visualRect(w->dgdExplorer->model()->index(row, 2));
        emit w->dgdExplorer->customContextMenuRequested(cell.center());
        QApplication::processEvents();
        auto* menu = w->findChild<QMenu*>(QStringLiteral("mnuPopGrid"));
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        QAction* item = menu->findChild<QAction*>(QStringLiteral("mnuPopGridPruefen"));
        ASSERT_NE(item, nullptr);
        forms::ScopedFakeProgress progress;
        menu->hide();
        item->trigger();
        QApplication::processEvents();
    };
    check(0);
    const QList<frmErrorLog*> first = errorLists();
    ASSERT_EQ(first.size(), 1);
    const QStringList firstRows = rowsOf(first.at(0));
    ASSERT_FALSE(firstRows.isEmpty());
    check(1);
    const QList<frmErrorLog*> both = errorLists();
    ASSERT_EQ(both.size(), 2);
    EXPECT_TRUE(both.contains(first.at(0)));
    EXPECT_EQ(rowsOf(first.at(0)), firstRows);
    for (frmErrorLog* list : both) {
        if (list != first.at(0)) {
            EXPECT_FALSE(rowsOf(list).isEmpty());
        }
    }
    // Closing the project closes them all.
    w->mnuDateiSchliessen->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(errorLists().isEmpty());
}

// Pictures of the main window on the sample project for a look at them under a real X server (not
// run by ctest):
//   FQ_SHOTS_DIR=<folder> xvfb-run -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb
//       build/tests/test_mainwindow --gtest_also_run_disabled_tests --gtest_filter=*Pictures*
TEST_F(MainWindow, DISABLED_PicturesOfTheSampleProject)
{
    const QString dir = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR names no folder";
    const QString file = copyTo(sampleFile(), QStringLiteral("Beispiel.fq7"));
    Main* w = start();
    w->resize(1100, 700);
    QString path = file;
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, true, false, false));
    }
    const auto picture = [&](const QString& name) {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            QTest::qWait(25);
        }
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(dir).filePath(name)));
    };
    picture(QStringLiteral("hauptfenster-liegenschaften.png"));
    QTreeWidgetItem* root = w->treExplorer->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    if (root->childCount() > 0) {
        w->treExplorer->setCurrentItem(root->child(0));
        w->Grid()->SetTabelleByNode(root->child(0), false);
        picture(QStringLiteral("hauptfenster-untersuchungen.png"));
    }
    const int32_t survey = scalar(file, QStringLiteral("SELECT Min(UntersuchungID) FROM UHaltung")).toInt();
    w->Grid()->SetTabelle(3, survey, QStringLiteral("Untersuchung"), false);
    picture(QStringLiteral("hauptfenster-haltungen.png"));
    const int32_t run = scalar(file, QStringLiteral("SELECT Min(ZustandID) FROM Inspektion")).toInt();
    w->Grid()->SetTabelle(5, run, QStringLiteral("Haltung"), false);
    picture(QStringLiteral("hauptfenster-inspektionen.png"));
    w->Grid()->SetTabelle(2, survey, QStringLiteral("Untersuchung"), false);
    picture(QStringLiteral("hauptfenster-anzahl.png"));
    w->mnuDatei->popup(w->mapToGlobal(QPoint(10, 20)));
    picture(QStringLiteral("hauptfenster-menue-datei.png"));
    w->mnuDatei->hide();
    const int32_t manholeSurvey =
        scalar(file, QStringLiteral("SELECT Min(UntersuchungID) FROM USchacht")).toInt();
    w->Grid()->SetTabelle(4, manholeSurvey, QStringLiteral("Untersuchung"), false);
    picture(QStringLiteral("hauptfenster-schaechte.png"));
}

} // namespace

namespace {

// What the check's section window saw: the rows it showed, the row at which the test pressed
// "Abbrechen" and the row at which the press reached the window.
struct CancelScript {
    int cancelAt = 0;
    int rows = 0;
    int rowsAtPress = -1;
};

// The real progress window with a clock that runs kRowMs on per row shown, as if every section
// took that long to check.
class SteppedProgress : public frmProgress {
public:
    static constexpr int64_t kRowMs = 20;

    SteppedProgress(QWidget* owner, CancelScript& script) : frmProgress(owner), m_script(script) {}
    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min, const QString& titel) override
    {
        m_sections = text1 == QLatin1String("Haltung / Leitung");
        if (m_sections)
            QObject::connect(dialog()->Abbrechen, &QPushButton::clicked, dialog(),
                             [this] { m_script.rowsAtPress = m_script.rows; });
        frmProgress::Init(text1, text2, max, min, titel);
    }
    void SetMeldung2(const QVariant& text) override
    {
        ++m_shown;
        if (m_sections && ++m_script.rows == m_script.cancelAt) {
            QPushButton* button = dialog()->Abbrechen;
            QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
        }
        frmProgress::SetMeldung2(text);
    }

protected:
    int64_t clockMs() const override { return m_shown * kRowMs; }

private:
    CancelScript& m_script;
    bool m_sections = false;
    int64_t m_shown = 0;
};

} // namespace

// Daten > Prüfung over many sections, "Abbrechen" pressed while the sections are checked: the press
// reaches the window within a second of the window's clock, although the window lets events run
// only now and then, and the check ends at the next section.
TEST_F(MainWindow, CancelStopsALongCheckWithinASecond)
{
    Main* w = openProject(QString::fromLatin1(kPropertyAndSurvey) +
                          QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
                                         "INSERT INTO UHaltung (ID, UntersuchungID, Name, AnlagenTyp) "
                                         "SELECT i, 10, 'H' || i, 1 FROM n;"));
    checks::installRules();
    CancelScript script;
    script.cancelAt = 30;
    const forms::ProgressFactory previous = forms::setProgressFactory(
        [&script](QWidget* owner) -> std::unique_ptr<forms::ProgressWindow> {
            return std::make_unique<SteppedProgress>(owner, script);
        });
    w->mnuDatenPruefungAll->trigger();
    QApplication::processEvents();
    forms::setProgressFactory(previous);
    ASSERT_GE(script.rowsAtPress, script.cancelAt) << "the press never reached the window";
    EXPECT_LE(script.rowsAtPress - script.cancelAt, int(1000 / SteppedProgress::kRowMs));
    EXPECT_LE(script.rows - script.rowsAtPress, 1);
    EXPECT_LT(script.rows, 400);
}

namespace {

// While it lives, the classification parameters are confirmed with OK whenever they are shown.
class ParametersConfirmed {
public:
    ParametersConfirmed()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible() ||
                dialog->objectName() != QLatin1String("frmBewertungsParameter"))
                return;
            if (auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))) {
                ++shown;
                ok->click();
            }
        });
        m_timer.start();
    }
    int shown = 0;

private:
    QTimer m_timer;
};

// The survey chosen in the tree, Daten > Bewertung > Untersuchung, the parameters confirmed; the
// progress windows are fakes (those of windows, when given).
void classifySurveyFromTheTree(Main* w, int32_t survey, int32_t property, forms::ProgressFactory windows = {})
{
    ParametersConfirmed confirm;
    TreeLevel level = 1;
    ASSERT_TRUE(TreeManager::instance()->MoveToNodeById(survey, property, level, true, true));
    QApplication::setActiveWindow(w);
    w->treExplorer->setFocus();
    QApplication::processEvents();
    w->UpdateBewertungMenu();
    ASSERT_TRUE(w->mnuBewItems[2]->isEnabled());
    forms::ScopedFakeProgress progress;
    const forms::ProgressFactory previous =
        windows ? forms::setProgressFactory(windows) : forms::ProgressFactory();
    w->mnuBewItems[2]->trigger();
    QApplication::processEvents();
    if (windows)
        forms::setProgressFactory(previous);
    EXPECT_EQ(confirm.shown, 1);
}

} // namespace

// The survey of ISYBAU 2006 classified from the tree while the project's connection holds a
// transaction that another routine began and left open (as the upgrade at the open could, kept
// from its commit by a reader beside the program): the classification is refused with a message
// and writes nothing; File > Close rolls that transaction back and says so. Opened again, the
// survey is classified, and after the close the file holds its classes. The close's message says
// that the project was closed, and the window shows it so.
TEST_F(MainWindow, AClassificationInATransactionLeftOpenIsRefusedAndTheCloseSaysSo)
{
    const QString file = copyTo(sampleFile(), QStringLiteral("Offen.fq7"));
    const int32_t survey =
        scalar(file, QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE VersionsNr = '2006'")).toInt();
    const int32_t property =
        scalar(file, QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = %1").arg(survey)).toInt();
    const QString classified =
        QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE UntersuchungID = %1 AND BewertDatum IS NOT NULL")
            .arg(survey);
    ASSERT_EQ(scalar(file, classified), QStringLiteral("0"));
    Main* w = start();
    installExplorerServices(); // the classifiers of ISYBAU 2006, as the start routine installs them
    QString path = file;
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    }
    QApplication::processEvents();
    catalogue().connFQ()->beginTrans();
    catalogue().connFQ()->execute(
        QStringLiteral("INSERT INTO FehlerLog (Nummer, Quelle) VALUES (7, 'offen')"));

    classifySurveyFromTheTree(w, survey, property);
    ASSERT_EQ(program().boxes().prompts().size(), 1);
    EXPECT_TRUE(program().boxes().prompts().at(0).startsWith(
        QStringLiteral("Die Bewertung wird nicht ausgeführt: Auf dem Projekt ist bereits eine Transaktion "
                       "geöffnet, die nicht von der Bewertung begonnen wurde.")))
        << program().boxes().prompts().at(0).toStdString();

    w->mnuDateiSchliessen->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(catalogue().isOpen());
    ASSERT_EQ(program().boxes().prompts().size(), 2);
    EXPECT_TRUE(program().boxes().prompts().at(1).startsWith(
        QStringLiteral("Das Projekt '") + file +
        QStringLiteral("' wurde geschlossen, aber eine Transaktion, die beim Schließen noch geöffnet war, "
                       "wurde verworfen.")))
        << program().boxes().prompts().at(1).toStdString();
    // and the window shows it closed
    EXPECT_FALSE(w->Caption().contains(file));
    EXPECT_FALSE(w->mnuDateiSchliessen->isEnabled());
    EXPECT_EQ(w->treExplorer->topLevelItemCount(), 0);
    EXPECT_EQ(scalar(file, classified), QStringLiteral("0"));
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Quelle = 'offen'")),
              QStringLiteral("0"));

    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    }
    QApplication::processEvents();
    classifySurveyFromTheTree(w, survey, property);
    w->mnuDateiSchliessen->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(catalogue().isOpen());
    EXPECT_EQ(program().boxes().prompts().size(), 2);
    EXPECT_NE(scalar(file, classified), QStringLiteral("0"));
}

// ---- A classification that fails -----------------------------------------------------------------

namespace {

// A disk that runs full: a file system of SQLite over the default one, through which the files may
// grow by a set number of bytes in all once it is armed; a write that would grow a file past that
// fails as on a full disk (SQLITE_FULL). It is made the default file system while it lives, so that
// the project the program opens uses it; the files opened through it keep it after its end (it
// lives as long as the program).
class DiskOfClassifications {
public:
    DiskOfClassifications()
    {
        state().real = sqlite3_vfs_find(nullptr);
        sqlite3_vfs& vfs = state().vfs;
        vfs = sqlite3_vfs{};
        vfs.iVersion = 2;
        vfs.szOsFile = int(sizeof(File)) + state().real->szOsFile;
        vfs.mxPathname = state().real->mxPathname;
        vfs.zName = "fq-test-disk-of-classifications";
        vfs.xOpen = open;
        vfs.xDelete = [](sqlite3_vfs*, const char* name, int sync) {
            return real()->xDelete(real(), name, sync);
        };
        vfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) {
            return real()->xAccess(real(), name, flags, out);
        };
        vfs.xFullPathname = [](sqlite3_vfs*, const char* name, int n, char* out) {
            return real()->xFullPathname(real(), name, n, out);
        };
        vfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return real()->xDlOpen(real(), name); };
        vfs.xDlError = [](sqlite3_vfs*, int n, char* out) { real()->xDlError(real(), n, out); };
        vfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* name) {
            return real()->xDlSym(real(), handle, name);
        };
        vfs.xDlClose = [](sqlite3_vfs*, void* handle) { real()->xDlClose(real(), handle); };
        vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) { return real()->xRandomness(real(), n, out); };
        vfs.xSleep = [](sqlite3_vfs*, int us) { return real()->xSleep(real(), us); };
        vfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return real()->xCurrentTime(real(), out); };
        vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return real()->xGetLastError(real(), n, out);
        };
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) {
            return real()->xCurrentTimeInt64(real(), out);
        };
        state().free = -1;
        state().ranFull = false;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~DiskOfClassifications()
    {
        state().free = -1;
        sqlite3_vfs_unregister(&state().vfs);
        sqlite3_vfs_register(state().real, 1);
    }
    DiskOfClassifications(const DiskOfClassifications&) = delete;
    DiskOfClassifications& operator=(const DiskOfClassifications&) = delete;

    // From now on the files may grow by that many bytes in all.
    void leaveFree(qint64 bytes)
    {
        state().free = bytes;
        state().ranFull = false;
    }
    // Whether a write was refused since.
    bool ranFull() const { return state().ranFull; }

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* real; // the file of the default file system, behind this one
    };
    struct State {
        sqlite3_vfs* real = nullptr;
        sqlite3_vfs vfs{};
        sqlite3_io_methods io{};
        qint64 free = -1; // -1: no limit
        bool ranFull = false;
    };
    static State& state()
    {
        static State s;
        return s;
    }
    static sqlite3_vfs* real() { return state().real; }
    static sqlite3_file* behind(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset)
    {
        sqlite3_file* r = behind(f);
        State& s = state();
        if (s.free >= 0) {
            sqlite3_int64 size = 0;
            if (r->pMethods->xFileSize(r, &size) != SQLITE_OK)
                size = 0;
            const sqlite3_int64 growth = offset + amount - size;
            if (growth > 0) {
                if (growth > s.free) {
                    s.ranFull = true;
                    return SQLITE_FULL;
                }
                s.free -= growth;
            }
        }
        return r->pMethods->xWrite(r, data, amount, offset);
    }

    static int open(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        auto* file = reinterpret_cast<File*>(f);
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const int rc = real()->xOpen(real(), name, file->real, flags, outFlags);
        if (!file->real->pMethods) {
            file->base.pMethods = nullptr;
            return rc;
        }
        sqlite3_io_methods& io = state().io;
        if (io.iVersion == 0) {
            io = *file->real->pMethods;
            io.iVersion = std::min(io.iVersion, 3);
            io.xClose = [](sqlite3_file* x) { return behind(x)->pMethods->xClose(behind(x)); };
            io.xRead = [](sqlite3_file* x, void* data, int n, sqlite3_int64 at) {
                return behind(x)->pMethods->xRead(behind(x), data, n, at);
            };
            io.xWrite = write;
            io.xTruncate = [](sqlite3_file* x, sqlite3_int64 size) {
                return behind(x)->pMethods->xTruncate(behind(x), size);
            };
            io.xSync = [](sqlite3_file* x, int flags) {
                return behind(x)->pMethods->xSync(behind(x), flags);
            };
            io.xFileSize = [](sqlite3_file* x, sqlite3_int64* size) {
                return behind(x)->pMethods->xFileSize(behind(x), size);
            };
            io.xLock = [](sqlite3_file* x, int lock) { return behind(x)->pMethods->xLock(behind(x), lock); };
            io.xUnlock = [](sqlite3_file* x, int lock) {
                return behind(x)->pMethods->xUnlock(behind(x), lock);
            };
            io.xCheckReservedLock = [](sqlite3_file* x, int* out) {
                return behind(x)->pMethods->xCheckReservedLock(behind(x), out);
            };
            io.xFileControl = [](sqlite3_file* x, int op, void* arg) {
                return behind(x)->pMethods->xFileControl(behind(x), op, arg);
            };
            io.xSectorSize = [](sqlite3_file* x) { return behind(x)->pMethods->xSectorSize(behind(x)); };
            io.xDeviceCharacteristics = [](sqlite3_file* x) {
                return behind(x)->pMethods->xDeviceCharacteristics(behind(x));
            };
            io.xShmMap = [](sqlite3_file* x, int page, int size, int extend, void volatile** out) {
                return behind(x)->pMethods->xShmMap(behind(x), page, size, extend, out);
            };
            io.xShmLock = [](sqlite3_file* x, int offset, int n, int flags) {
                return behind(x)->pMethods->xShmLock(behind(x), offset, n, flags);
            };
            io.xShmBarrier = [](sqlite3_file* x) { behind(x)->pMethods->xShmBarrier(behind(x)); };
            io.xShmUnmap = [](sqlite3_file* x, int remove) {
                return behind(x)->pMethods->xShmUnmap(behind(x), remove);
            };
            io.xFetch = [](sqlite3_file* x, sqlite3_int64 at, int n, void** out) {
                return behind(x)->pMethods->xFetch(behind(x), at, n, out);
            };
            io.xUnfetch = [](sqlite3_file* x, sqlite3_int64 at, void* p) {
                return behind(x)->pMethods->xUnfetch(behind(x), at, p);
            };
        }
        file->base.pMethods = &io;
        return rc;
    }
};

// The rows of the tables a classification writes, as the file holds them.
QStringList classifiedRows(const QString& file)
{
    const QStringList written = {QStringLiteral("Liegenschaft"),       QStringLiteral("UHaltung"),
                                 QStringLiteral("Inspektion"),         QStringLiteral("USchacht"),
                                 QStringLiteral("Inspektion_Schacht"), QStringLiteral("FehlerLog")};
    QStringList rows;
    for (const QString& line : testenv::everyRow(file))
        if (written.contains(line.section(QLatin1Char('|'), 0, 0)))
            rows.append(line);
    return rows;
}

const QString kNothingClassified = QStringLiteral("Bewertung fehlgeschlagen: Es wurde nichts bewertet.");

} // namespace

// Daten > Bewertung on a survey of each ISYBAU version of the sample while another program holds
// the file (a writer: the classification's first write waits for it; a reader: its commit waits)
// or while the disk is full (no byte free, or a few pages): the classification says why in the
// error box, the status says that nothing was classified, and the file keeps the classes it held.
TEST_F(MainWindow, AClassificationThatFailsSaysWhyAndThatNothingWasClassified)
{
    DiskOfClassifications disk;
    Main* w = start();
    installExplorerServices();
    const QString locked = QStringLiteral("' ist gesperrt: ein anderer Prozess verwendet sie gerade.");
    const QString full =
        QStringLiteral("' kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr frei.");
    enum class Fault { Writer, Reader, NoByteFree, AFewPagesFree };
    const struct {
        const char* name;
        Fault fault;
        const QString& reason;
    } faults[] = {
        {"no byte is free on the disk", Fault::NoByteFree, full},
        {"three pages are free on the disk", Fault::AFewPagesFree, full},
        {"another program writes", Fault::Writer, locked},
        {"another program reads", Fault::Reader, locked},
    };
    for (const char* version : {"0196", "0601", "2006"}) {
        for (const auto& f : faults) {
            SCOPED_TRACE(std::string(version) + ": " + f.name);
            const QString file =
                copyTo(sampleFile(), QStringLiteral("Fehlschlag%1.fq7").arg(QLatin1String(version)));
            const int32_t survey =
                scalar(file, QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE VersionsNr = '%1'")
                                 .arg(QLatin1String(version)))
                    .toInt();
            const int32_t property =
                scalar(file, QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = %1").arg(survey))
                    .toInt();
            QString path = file;
            {
                forms::ScopedFakeProgress progress;
                ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
            }
            QApplication::processEvents();
            const QStringList before = classifiedRows(file);
            std::unique_ptr<testenv::DbLocker> other;
            if (f.fault == Fault::Writer || f.fault == Fault::Reader) {
                other = std::make_unique<testenv::DbLocker>(
                    file, f.fault == Fault::Writer ? testenv::DbLocker::Write : testenv::DbLocker::Read);
                ASSERT_TRUE(other->locked()) << other->error().toStdString();
                catalogue().connFQ()->setBusyTimeout(200); // instead of the five seconds of the program
            } else {
                disk.leaveFree(f.fault == Fault::NoByteFree ? 0 : 3 * 4096);
            }
            program().boxes().clear();

            classifySurveyFromTheTree(w, survey, property);
            if (other) {
                EXPECT_TRUE(other->rollback());
                catalogue().connFQ()->setBusyTimeout(ado::Connection::kDefaultBusyTimeout);
            } else {
                EXPECT_TRUE(disk.ranFull());
                disk.leaveFree(-1);
            }

            EXPECT_EQ(program().boxes().prompts().size(), 1);
            const QString prompt = program().boxes().prompts().value(0);
            EXPECT_TRUE(prompt.contains(
                QStringLiteral("Die Ergebnisse der Bewertung wurden nicht gespeichert: Die Datei '") + file +
                f.reason))
                << prompt.toStdString();
            EXPECT_EQ(program().boxes().calls().value(0).title, QStringLiteral("Fehler"));
            EXPECT_EQ(w->StatusText(), kNothingClassified);
            EXPECT_FALSE(catalogue().connFQ()->inTransaction());
            EXPECT_EQ(classifiedRows(file), before);
            w->mnuDateiSchliessen->trigger();
            QApplication::processEvents();
            ASSERT_FALSE(catalogue().isOpen());
        }
    }
}

// Daten > Bewertung on the survey of ISYBAU 2006, the disk full from the moment its manholes are
// classified, after its sections have been classified and stored: the box says why, and the status
// says that only a part was classified; the file holds the classes of the sections and none of the
// manholes.
TEST_F(MainWindow, AClassificationThatFailsAfterAStoredPartSaysSo)
{
    DiskOfClassifications disk;
    const QString file = copyTo(sampleFile(), QStringLiteral("Teilweise.fq7"));
    const int32_t survey =
        scalar(file, QStringLiteral("SELECT MIN(ID) FROM Untersuchung WHERE VersionsNr = '2006'")).toInt();
    const int32_t property =
        scalar(file, QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = %1").arg(survey)).toInt();
    const auto classified = [&](const char* table) {
        return scalar(
            file,
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UntersuchungID = %2 AND BewertDatum IS NOT NULL")
                .arg(QLatin1String(table))
                .arg(survey));
    };
    ASSERT_EQ(classified("UHaltung"), QStringLiteral("0"));
    ASSERT_EQ(classified("USchacht"), QStringLiteral("0"));
    Main* w = start();
    installExplorerServices();
    QString path = file;
    {
        forms::ScopedFakeProgress progress;
        ASSERT_TRUE(modDBUtil::OpenProjectDb(path, false, false, false));
    }
    QApplication::processEvents();
    program().boxes().clear();

    // the window of the manholes' loop takes the last byte of the disk
    class DiskFullAtTheManholes : public forms::FakeProgressWindow {
    public:
        explicit DiskFullAtTheManholes(DiskOfClassifications& disk) : m_disk(disk) {}
        void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
                  const QString& caption) override
        {
            if (text1 == QLatin1String("Schacht"))
                m_disk.leaveFree(0);
            FakeProgressWindow::Init(text1, text2, max, min, caption);
        }

    private:
        DiskOfClassifications& m_disk;
    };
    classifySurveyFromTheTree(w, survey, property,
                              [&disk](QWidget*) { return std::make_unique<DiskFullAtTheManholes>(disk); });
    EXPECT_TRUE(disk.ranFull());
    disk.leaveFree(-1);
    ASSERT_EQ(program().boxes().prompts().size(), 1);
    EXPECT_TRUE(program().boxes().prompts().at(0).contains(
        QStringLiteral("Die Ergebnisse der Bewertung wurden nicht gespeichert: Die Datei '") + file +
        QStringLiteral("' kann nicht wachsen")))
        << program().boxes().prompts().at(0).toStdString();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Bewertung fehlgeschlagen: Es wurde nur ein Teil bewertet."));
    EXPECT_NE(classified("UHaltung"), QStringLiteral("0"));
    EXPECT_EQ(classified("USchacht"), QStringLiteral("0"));
}
