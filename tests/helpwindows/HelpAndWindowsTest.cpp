// Help and windows as a user meets them from the main window of the started program, on a screen
// of 1024 x 768 pixels:
//  - F1 opens the help page of every window that has one, the page its help button opens;
//  - the section graphic and the help stay above the main window;
//  - every window fits the screen below the main menu, stored placements fitted again;
//  - the lists show their whole texts, the selection window its whole navigation bar, Enter
//    presses OK in the classification parameters, the splash window stays in front, the
//    captions are the windows' own;
//  - with FQ_SHOTS_DIR and a real X server, pictures of the windows for a look by eye.
#include "HelpPages.h"
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/GridManager.h"
#include "reports/CFQReport.h"
#include "reports/frmBerichte.h"
#include "reports/frmReport.h"

#include "controls/FqDBNavigation.h"
#include "forms/MsgBox.h"
#include "forms/Progress.h"
#include "help/Help.h"
#include "registry/RegistryStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <gtest/gtest.h>

// The start routine of the program (main.cpp, built into this test without its entry point).
bool SubMain(const QStringList& arguments, int& exitCode);
void EndProgram();

using namespace coretest;
using Main = mainwindow::frmMain;

// Texts in the messages of failed expectations.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The windows are tested on a user's small screen: the offscreen platform's screen of 1024 x 768
// pixels (set before the application starts); a real display, for pictures, keeps its own.
const bool smallScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(testenv::fixture(
                                                                 QStringLiteral("screens/1024x768.json"))));
    return true;
}();

// The longest texts of the lists of runs and observations, chosen in the sample's rows.
const QString kLongListTexts =
    QStringLiteral("UPDATE Zustand SET ArtVideoAblReferenz = 4, BezugspunktLage = 2, WasserhaltungId = 5, "
                   "  VideoSpeicherMediumId = 6, WetterId = 3;"
                   "UPDATE Zustand_Schacht SET ArtVideoAblReferenz = 4, BezugspunktVertikal = 1, "
                   "  BezugspunktHorizontal = 1, WasserhaltungId = 5, VideoSpeicherMediumId = 6, WetterId = 3;"
                   "UPDATE UHaltung SET KanalartID = 2, InnenschutzID = 21, MaterialID = 5, ProfilartID = 15, "
                   "  MediumID = 3, SchutzzoneID = 0, GrundwasserstandID = 0, HerkunftProfilId = 3, "
                   "  AuskleidungId = 1;"
                   "UPDATE USchacht SET KanalartID = 2, InnenschutzID = 21, MediumID = 3, SchutzzoneID = 0, "
                   "  GrundwasserstandID = 0, AuskleidungId = 1;"
                   "UPDATE Inspektion SET GrundAbbruch = 'AV', BAKZustandSanierung = 'F', BALZustandSanierung = 'L';"
                   "UPDATE Inspektion_Schacht SET DAKZustandSanierung = 'D', DALZustandSanierung = 'B';"
                   "UPDATE Untersuchung SET Auftragsart = 3, Inspektionszweck = 8, Regelwerk = 1;"
                   "UPDATE Liegenschaft SET Nutzer_2006 = 1, AbwBesPflicht = 1;");

// The program started by its start routine on a copy of the sample project, ended as Datei >
// Beenden ends it.
class Program : public ::testing::Test {
public:
    void SetUp() override
    {
        // The program folder is the build's (the test program itself lives elsewhere).
        app::setProgramFolder(testenv::programDir());
        reports::setDefinitionFolder(testenv::programDir() + QStringLiteral("/reports"));
    }
    void TearDown() override
    {
        help::closeAll();
        if (reports::frmReport* r = reports::CFQReport::lastReportWindow())
            r->close();
        if (Main* w = main())
            w->cmdBeenden();
        QApplication::processEvents();
        if (GlobalVars::exists())
            EndProgram();
        mainprogram::setCommandLine(QString());
        reports::setDefinitionFolder(QString());
    }
    // Starts the program on a copy of the sample project with the statements applied.
    Main* start(const QString& sql = QString())
    {
        m_file = copyTo(sampleFile(), QStringLiteral("Fenster.fq7"));
        if (!sql.isEmpty())
            runSql(m_file, sql);
        SplashCloser closer;
        int exitCode = -1;
        EXPECT_TRUE(SubMain(QStringList{m_file}, exitCode));
        mainprogram::setEndHandler(nullptr);
        return main();
    }
    static Main* main() { return dynamic_cast<Main*>(mainprogram::mainWindow()); }
    static QDialog* openDialog(DialogKind kind)
    {
        main()->mnuDialogeItems[int(kind)]->trigger();
        QApplication::processEvents();
        return qobject_cast<QDialog*>(DialogManager::instance().FormWindow(kind));
    }
    PrivateRegistry m_registry;
    forms::MsgBoxRecorder boxes;
    QString m_file;
};
} // namespace

// ---- F1 in every window ----------------------------------------------------------------------------

namespace {

// Presses F1 in a window as a user does: the window active, the key at its focused control.
void pressF1(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
    QApplication::processEvents();
}

// Presses Enter in a window as a user does.
void pressEnter(QWidget* window)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Return);
    QApplication::processEvents();
}

// The page F1 opened in the window (the help closed before the key).
QString pageOfF1(QWidget* window)
{
    help::closeAll();
    pressF1(window);
    const QString page = helpPage();
    help::closeAll();
    return page;
}

// The page the window's help button opens (empty when it has none or it opened nothing).
QString pageOfHelpButton(QWidget* window)
{
    help::closeAll();
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const QString text = button->text().remove(QLatin1Char('&'));
        if (button->isVisible() && (text == QLatin1String("Hilfe") || text == QLatin1String("?"))) {
            button->click();
            QApplication::processEvents();
            break;
        }
    }
    const QString page = helpPage();
    help::closeAll();
    return page;
}

struct F1Case {
    const char* name;
    int context;                                   // the window's help context
    std::function<void(Main*)> open;               // opens the window from the main window
    std::function<QWidget*()> window = nullptr;    // the window opened (modeless windows)
    std::function<void(QWidget*)> focus = nullptr; // where the user puts the focus first
    const char* sql = nullptr;                     // what the project holds beyond the sample
};

void PrintTo(const F1Case& c, std::ostream* os)
{
    *os << c.name;
}

// Runs the command and hands the first modal dialog it shows to the action.
void onModal(const std::function<void()>& command, const std::function<void(QDialog&)>& action)
{
    ModalDialogs modal(action);
    command();
    QApplication::processEvents();
}

QWidget* shownTopLevel(const char* className)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(className))
            return w;
    return nullptr;
}

QWidget* recordDialog(DialogKind kind)
{
    return DialogManager::instance().FormWindow(kind);
}

void showRecord(DialogKind kind, int id)
{
    DialogManager::instance().Show(kind, id, true);
    QApplication::processEvents();
}

// The code picker of an observation dialog, opened by its code button.
std::function<void(Main*)> picker(DialogKind kind, int observation)
{
    return [kind, observation](Main*) {
        showRecord(kind, observation);
        recordDialog(kind)->findChild<QPushButton*>(QStringLiteral("btnSelKuerzel"))->click();
    };
}

void pick(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Berichte > Daten: the report of the survey 2006's sections in its viewer (nullptr when none).
reports::frmReport* openReportViewer(Main* w)
{
    onModal([w] { w->mnuBerichteAnzeigen->trigger(); }, [](QDialog& d) {
        if (auto* choice = dynamic_cast<reports::frmBerichte*>(&d)) {
            pick(choice->cmbLiegenschaft, QStringLiteral("Beispiel-Liegenschaft"));
            pick(choice->cmbUntersuchung, QStringLiteral("Untersuchung 2006"));
            choice->check({11});
            choice->cmdOK->click();
        }
    });
    reports::frmReport* viewer = reports::CFQReport::lastReportWindow();
    return viewer && viewer->isVisible() ? viewer : nullptr;
}

std::function<void(Main*)> menu(QAction* Main::*item)
{
    return [item](Main* w) { (w->*item)->trigger(); };
}
std::function<void(Main*)> importMenu(const char* key)
{
    return [key](Main* w) { w->importItems.value(QLatin1String(key))->trigger(); };
}
std::function<void(Main*)> exportMenu(const char* key)
{
    return [key](Main* w) { w->exportItems.value(QLatin1String(key))->trigger(); };
}

// A finding in the error table, for the commands of the findings.
constexpr const char* kFinding =
    "INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Datum) VALUES (201, 'Datum fehlt', '2024-01-01 10:00:00')";

// The user's first click in a record dialog: the tab of a tab control chosen, the focus on its tabs.
std::function<void(QWidget*)> onTab(const char* tabs, int index)
{
    return [tabs, index](QWidget* dialog) {
        auto* control = dialog->findChild<QTabWidget*>(QLatin1String(tabs));
        ASSERT_NE(control, nullptr) << tabs;
        control->setCurrentIndex(index);
        control->tabBar()->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
}
std::function<void(QWidget*)> onControl(const char* name)
{
    return [name](QWidget* dialog) {
        auto* control = dialog->findChild<QWidget*>(QLatin1String(name));
        ASSERT_NE(control, nullptr) << name;
        control->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    };
}
std::function<void(Main*)> dialogMenu(DialogKind kind)
{
    return [kind](Main* w) { w->mnuDialogeItems[int(kind)]->trigger(); };
}
std::function<QWidget*()> dialogWindow(DialogKind kind)
{
    return [kind] { return recordDialog(kind); };
}
std::function<void(Main*)> toolbarButton(const char* key)
{
    return [key](Main* w) { w->button(QLatin1String(key))->trigger(); };
}

// An entry of the tree's context menu on the node of a record (its id, its parent's, its level).
std::function<void(Main*)> treeEntry(int id, int parent, TreeLevel level, const char* entry)
{
    return [id, parent, level, entry](Main* w) {
        TreeLevel found = level;
        ASSERT_NE(TreeManager::instance()->MoveToNodeById(id, parent, found, true, true), nullptr);
        w->treExplorer->setFocus(Qt::MouseFocusReason);
        QAction* action = TreeManager::instance()->menuEntry(QLatin1String(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    };
}

class F1InEveryWindow : public Program, public ::testing::WithParamInterface<F1Case> {};

} // namespace

// F1 opens the help page of the window (the one its help button opens), whatever its kind, and
// no box saying that the window has no help context.
TEST_P(F1InEveryWindow, OpensTheWindowsOwnPage)
{
    const F1Case& c = GetParam();
    Main* w = start(c.sql ? QString::fromUtf8(c.sql) : QString());
    ASSERT_NE(w, nullptr);
    QString f1;
    QString button;
    bool seen = false;
    const auto look = [&](QWidget* window) {
        seen = true;
        if (c.focus)
            c.focus(window);
        f1 = pageOfF1(window);
        button = pageOfHelpButton(window);
    };
    if (c.window) {
        c.open(w);
        QApplication::processEvents();
        QWidget* window = c.window();
        ASSERT_NE(window, nullptr);
        look(window);
    } else {
        onModal([&] { c.open(w); },
                [&](QDialog& d) {
                    look(&d);
                    d.reject();
                });
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(f1, contextPage(c.context));
    if (!button.isEmpty()) {
        EXPECT_EQ(f1, button);
    }
    EXPECT_FALSE(boxes.prompts().join(QLatin1Char('|')).contains(QStringLiteral("fehlt")))
        << boxes.prompts().join(QLatin1Char('|')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, F1InEveryWindow,
    ::testing::Values(
        F1Case{"MainWindow", 1000, [](Main*) {}, [] { return static_cast<QWidget*>(Program::main()); },
               [](QWidget* w) { static_cast<Main*>(w)->treExplorer->setFocus(); }},
        F1Case{"SectionCodePicker", 2331, picker(DialogKind::Inspektion, 19)},
        F1Case{"SectionCodePicker2006", 2362, picker(DialogKind::Inspektion, 53)},
        F1Case{"ManholeCodePicker2006", 2362, picker(DialogKind::InspektionSchacht, 10)},
        F1Case{"ClassificationParameters", 2504,
               [](Main* w) {
                   TreeLevel level = 1;
                   TreeManager::instance()->MoveToNodeById(3, 1, level, true, true);
                   QApplication::setActiveWindow(w);
                   w->treExplorer->setFocus();
                   w->UpdateBewertungMenu();
                   w->mnuBewItems[2]->trigger();
               }},
        F1Case{"Import96H", 2114, importMenu("import96H")},
        F1Case{"Import01S", 2117, importMenu("import01S")},
        F1Case{"Import96K", 2118, importMenu("import96K")}, F1Case{"ImportZf", 2131, importMenu("importZf")},
        F1Case{"Import2006St", 2127, importMenu("import2006St")},
        F1Case{"Import2006Zu", 2129, importMenu("import2006Zu")},
        F1Case{"Export96H", 2120, exportMenu("export96H")},
        F1Case{"Export01S", 2123, exportMenu("export01S")},
        F1Case{"Export2006", 2133, exportMenu("export2006")},
        F1Case{"Editor", 2602, menu(&Main::mnuEditor), [] { return shownTopLevel("textedit::frmEdit"); }},
        F1Case{"ManholeDialogOnItsName", 2324,
               [](Main* w) { w->mnuDialogeItems[int(DialogKind::USchacht)]->trigger(); },
               [] { return recordDialog(DialogKind::USchacht); },
               [](QWidget* d) { d->findChild<QLineEdit*>(QStringLiteral("txtName"))->setFocus(); }},
        F1Case{"ManholeDialogRunTabOnItsBar", 2326,
               [](Main* w) { w->mnuDialogeItems[int(DialogKind::USchacht)]->trigger(); },
               [] { return recordDialog(DialogKind::USchacht); },
               [](QWidget* d) {
                   d->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
                   d->findChild<QWidget*>(QStringLiteral("Navigator"))->setFocus();
               }},
        F1Case{"ObservationDialog", 2350, [](Main*) { showRecord(DialogKind::Inspektion, 19); },
               [] { return recordDialog(DialogKind::Inspektion); }},
        F1Case{"ReportChoice", 2701, menu(&Main::mnuBerichteAnzeigen)},
        F1Case{"SectionGraphic", 2334, menu(&Main::mnuBerichteHaltungsgrafik),
               [] { return shownTopLevel("hltg::frmHltgGrafik"); }},
        F1Case{"ErrorList", 2506, menu(&Main::mnuDatenFehlerAnzeigen),
               [] { return shownTopLevel("frmErrorLog"); }},
        F1Case{"ErrorListFromTheToolbar", 2506, toolbarButton("fehler"), [] { return shownTopLevel("frmErrorLog"); },
               nullptr, kFinding},
        // Every other window the menus, the toolbar and the tree open (the tree's entries open the
        // record dialogs and the section graphic listed here; the question before the error table
        // is cleared goes to the message boxes under test, the print set-up is the system's).
        F1Case{"SurveyDayDialog", 2314, dialogMenu(DialogKind::Untersuchungstag),
               dialogWindow(DialogKind::Untersuchungstag)},
        F1Case{"SurveyDayDialogOnItsDate", 2314, dialogMenu(DialogKind::Untersuchungstag),
               dialogWindow(DialogKind::Untersuchungstag), onControl("dtpUtagDatum")},
        F1Case{"SelectionWindow", 2502, menu(&Main::mnuDatenAuswahl), [] { return shownTopLevel("frmAuswahl"); }},
        F1Case{"SelectionWindowFromTheToolbar", 2502, toolbarButton("auswahl"),
               [] { return shownTopLevel("frmAuswahl"); }, onControl("txtName")},
        F1Case{"FilmDialog", 2338, dialogMenu(DialogKind::Film), dialogWindow(DialogKind::Film)},
        F1Case{"PropertyDialogOnItsName", 2306, dialogMenu(DialogKind::Liegenschaft),
               dialogWindow(DialogKind::Liegenschaft), onControl("txtLiegenschaft")},
        F1Case{"PropertyDialogGeneralTab", 2308, dialogMenu(DialogKind::Liegenschaft),
               dialogWindow(DialogKind::Liegenschaft), onTab("sstab", 0)},
        F1Case{"PropertyDialogRatingTab", 2310, dialogMenu(DialogKind::Liegenschaft),
               dialogWindow(DialogKind::Liegenschaft), onTab("sstab", 1)},
        F1Case{"SurveyDialog", 2312, dialogMenu(DialogKind::Untersuchung), dialogWindow(DialogKind::Untersuchung)},
        F1Case{"SectionDialog", 2316, dialogMenu(DialogKind::UHaltung), dialogWindow(DialogKind::UHaltung),
               onTab("SSTab", 0)},
        F1Case{"SectionDialogRunTab", 2318, dialogMenu(DialogKind::UHaltung), dialogWindow(DialogKind::UHaltung),
               onTab("SSTab", 2)},
        F1Case{"SectionDialogRatingTab", 2320, dialogMenu(DialogKind::UHaltung), dialogWindow(DialogKind::UHaltung),
               onTab("SSTab", 3)},
        F1Case{"ManholeDialogRatingTab", 2328, dialogMenu(DialogKind::USchacht), dialogWindow(DialogKind::USchacht),
               onTab("SSTab", 2)},
        F1Case{"ObservationDialogClassificationTab", 2352, [](Main*) { showRecord(DialogKind::Inspektion, 53); },
               dialogWindow(DialogKind::Inspektion), onTab("SSTab", 1)},
        F1Case{"ManholeObservationDialog", 2356, [](Main*) { showRecord(DialogKind::InspektionSchacht, 10); },
               dialogWindow(DialogKind::InspektionSchacht)},
        F1Case{"ManholeObservationDialogClassificationTab", 2358,
               [](Main*) { showRecord(DialogKind::InspektionSchacht, 10); },
               dialogWindow(DialogKind::InspektionSchacht), onTab("SSTab", 1)},
        F1Case{"ProjectDialog", 2336, menu(&Main::mnuDialogeProjekt)},
        F1Case{"Settings", 2604, menu(&Main::mnuOptionenEinstellungen)},
        F1Case{"SettingsFromTheToolbar", 2604, toolbarButton("einstellungen")},
        F1Case{"PrintSectionGraphics", 2334, menu(&Main::mnuDateiDruckenHaltungsgrafik)},
        F1Case{"PrintDataReports", 2701, menu(&Main::mnuDateiDruckenBericht)},
        F1Case{"ErrorReports", 2702, menu(&Main::mnuFehlerAnzeigen), nullptr, nullptr, kFinding},
        F1Case{"PrintErrorReports", 2702, menu(&Main::mnuDruckenFehlerBericht), nullptr, nullptr, kFinding},
        F1Case{"PrintFromTheToolbar", 2701, toolbarButton("drucken")},
        F1Case{"ReportViewer", 2703, [](Main* w) { openReportViewer(w); },
               [] { return static_cast<QWidget*>(reports::CFQReport::lastReportWindow()); }},
        F1Case{"Import96S", 2116, importMenu("import96S")}, F1Case{"Import01H", 2115, importMenu("import01H")},
        F1Case{"Export96S", 2122, exportMenu("export96S")}, F1Case{"Export01H", 2121, exportMenu("export01H")},
        F1Case{"SectionGraphicFromTheTree", 2334, treeEntry(1, 1, 3, "mnuPopTreeHaltungsgrafik"),
               [] { return shownTopLevel("hltg::frmHltgGrafik"); }},
        F1Case{"SurveyDialogFromTheTree", 2312, treeEntry(3, 1, 1, "mnuPopTreeBearbeiten"),
               dialogWindow(DialogKind::Untersuchung)}),
    [](const ::testing::TestParamInfo<F1Case>& info) { return std::string(info.param.name); });

// ---- Windows that stay above the main window -----------------------------------------------------

namespace {

// Empty when the window manager keeps the window above its owner: the window names the owner as
// its transient parent and is of a kind the window manager keeps above it (X11 marks only
// dialogs, tool windows and the like as transient; a plain window with a transient parent drops
// behind it on a click into the owner).
std::string keptAbove(QWidget* window, QWidget* owner)
{
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!handle)
        return "no window";
    std::string faults;
    if (handle->transientParent() != owner->windowHandle())
        faults += "not owned by its owner; ";
    const Qt::WindowType type = handle->type();
    if (type != Qt::Dialog && type != Qt::Tool && type != Qt::Sheet)
        faults += "a window the window manager does not keep above its owner (type " +
                  std::to_string(int(type)) + ")";
    return faults;
}

} // namespace

TEST_F(Program, TheSectionGraphicAndTheHelpStayAboveTheMainWindow)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    EXPECT_EQ(keptAbove(shownTopLevel("hltg::frmHltgGrafik"), w), std::string());
    pressF1(w);
    EXPECT_EQ(keptAbove(help::windowOf(app::HelpFile()), w), std::string());
    // The record dialogs, as before.
    EXPECT_EQ(keptAbove(openDialog(DialogKind::UHaltung), w), std::string());
}

// The error list stays above the main window, also after "Editieren" of a finding and a click into
// the tree; the help opened from a report viewer stays above the main window once the viewer has
// closed.
TEST_F(Program, TheErrorListAndTheHelpOfAViewerStayAboveTheMainWindow)
{
    Main* w = start(QString::fromUtf8(kFinding));
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    w->mnuDatenFehlerAnzeigen->trigger();
    QApplication::processEvents();
    QWidget* list = shownTopLevel("frmErrorLog");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(keptAbove(list, w), std::string());
    QTreeWidget* tree = w->treExplorer;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    QApplication::processEvents();
    EXPECT_EQ(keptAbove(shownTopLevel("frmErrorLog"), w), std::string());
    list->close();
    QApplication::processEvents();

    reports::frmReport* viewer = openReportViewer(w);
    ASSERT_NE(viewer, nullptr);
    pressF1(viewer);
    QWidget* helpWindow = help::windowOf(app::HelpFile());
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_EQ(keptAbove(helpWindow, viewer), std::string());
    viewer->close();
    QApplication::processEvents();
    helpWindow = help::windowOf(app::HelpFile());
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_TRUE(helpWindow->isVisible());
    EXPECT_EQ(keptAbove(helpWindow, w), std::string());
}

// Two report viewers of Berichte > Daten and the manhole observation dialog of Dialoge stay above
// the maximised main window, also after a click on its menu.
TEST_F(Program, TwoReportViewersAndTheManholeObservationDialogStayAboveTheMainWindow)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QApplication::processEvents();
    onModal([w] { w->mnuBerichteAnzeigen->trigger(); }, [](QDialog& d) {
        if (auto* choice = dynamic_cast<reports::frmBerichte*>(&d)) {
            pick(choice->cmbLiegenschaft, QStringLiteral("Beispiel-Liegenschaft"));
            pick(choice->cmbUntersuchung, QStringLiteral("Untersuchung 2006"));
            choice->check({11, 13});
            choice->cmdOK->click();
        }
    });
    ASSERT_NE(w->ReportObject(), nullptr);
    QList<reports::frmReport*> viewers;
    for (reports::frmReport* viewer : w->ReportObject()->reportWindows())
        if (viewer->isVisible())
            viewers << viewer;
    ASSERT_EQ(viewers.size(), 2);
    QWidget* observations = openDialog(DialogKind::InspektionSchacht);
    ASSERT_NE(observations, nullptr);
    ASSERT_TRUE(observations->isVisible());

    QMenuBar* bar = w->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w->mnuBerichte->menuAction()).center());
    QApplication::processEvents();
    w->mnuBerichte->hide();
    QApplication::processEvents();
    for (reports::frmReport* viewer : viewers) {
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_EQ(keptAbove(viewer, w), std::string()) << viewer->windowTitle().toStdString();
    }
    EXPECT_EQ(keptAbove(observations, w), std::string());
    for (reports::frmReport* viewer : viewers)
        viewer->close();
}

// ---- Windows that fit the screen ----------------------------------------------------------------

namespace {

// Empty when the window lies within the free area of its screen below the main window's menu bar.
std::string outsideFreeArea(const QWidget* window, Main* w)
{
    if (!window)
        return "no window";
    QRect area = window->screen()->availableGeometry();
    const QWidget* bar = w->menuBar();
    area.setTop(bar->mapToGlobal(QPoint(0, bar->height())).y());
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return std::string();
    return QStringLiteral("%1 %2x%3+%4+%5 in %6x%7+%8+%9 (minimum %10)")
        .arg(window->objectName()).arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
        .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
        .arg(window->minimumSizeHint().height())
        .toStdString();
}

void storePlacement(const QString& form, int top, int height)
{
    registry::Store store = PrivateRegistry::user();
    const QString key = userKey(QStringLiteral("Dialoge\\") + form);
    store.setValue(key, registry::Value::string(QStringLiteral("Top"), QString::number(top)));
    store.setValue(key, registry::Value::string(QStringLiteral("Left"), QStringLiteral("0")));
    store.setValue(key, registry::Value::string(QStringLiteral("Height"), QString::number(height)));
    store.setValue(key, registry::Value::string(QStringLiteral("Width"), QStringLiteral("9000")));
}

} // namespace

// With the main window maximized on a screen of 1024 x 768 pixels, the windows a user opens from
// it lie within the screen and below its menu bar; placements stored on a larger screen (at its
// top, 1,200 pixels high) are fitted again.
TEST_F(Program, EveryWindowFitsTheScreenBelowTheMainMenu)
{
    storePlacement(QStringLiteral("frmInspektionSchacht"), 0, 18000);
    storePlacement(QStringLiteral("frmAuswahl"), 0, 18000);
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const auto fits = [&](QWidget* window, const char* name) {
        SCOPED_TRACE(name);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        // (under a window manager the window may be placed again once it is framed: as the user
        // sees it a moment after it opens)
        (void)QTest::qWaitFor([&] { return outsideFreeArea(window, w).empty(); }, 2000);
        EXPECT_EQ(outsideFreeArea(window, w), std::string());
    };
    for (DialogKind kind : {DialogKind::UHaltung, DialogKind::USchacht, DialogKind::Inspektion,
                            DialogKind::InspektionSchacht, DialogKind::Liegenschaft, DialogKind::Untersuchung}) {
        fits(openDialog(kind), "record dialog");
    }
    fits(openReportViewer(w), "report viewer");
    if (reports::frmReport* viewer = reports::CFQReport::lastReportWindow())
        viewer->close();
    // The help window opened by F1 from a code picker, the selection window, the section graphic.
    QWidget* helpWindow = nullptr;
    onModal([&] { picker(DialogKind::Inspektion, 19)(w); },
            [&](QDialog& d) {
                fits(&d, "code picker");
                pressF1(&d);
                helpWindow = help::windowOf(app::HelpFile());
                fits(helpWindow, "help window");
                help::closeAll();
                d.reject();
            });
    EXPECT_NE(helpWindow, nullptr);
    w->mnuDatenAuswahl->trigger();
    fits(shownTopLevel("frmAuswahl"), "selection window");
    w->mnuBerichteHaltungsgrafik->trigger();
    fits(shownTopLevel("hltg::frmHltgGrafik"), "section graphic");
}

// On a screen of 768 pixels with a panel of 32 pixels and title bars of 30, the record dialogs
// can be made low enough to fit below the main window's menu bar, without their lists or tabs
// being made narrower than they ask to be.
TEST_F(Program, TheRecordDialogsFitAScreenOf768PixelsWithTitleBarAndPanel)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    // The observation dialogs scroll only on a screen too low for them.
    if (w->screen()->geometry().height() > 768)
        GTEST_SKIP() << "a screen of 768 pixels is needed";
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QWidget* bar = w->menuBar();
    const int room = 768 - 32 - bar->mapToGlobal(QPoint(0, bar->height())).y() - 30;
    for (DialogKind kind : {DialogKind::UHaltung, DialogKind::USchacht, DialogKind::Inspektion,
                            DialogKind::InspektionSchacht}) {
        QDialog* dialog = openDialog(kind);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_LE(dialog->minimumSizeHint().height(), room) << dialog->objectName().toStdString();
        // The tabs keep the width they ask for.
        if (auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))) {
            EXPECT_GE(tabs->width(), tabs->minimumSizeHint().width()) << dialog->objectName().toStdString();
        }
    }
}

// ---- Texts, keys and captions ---------------------------------------------------------------------

namespace {

// The lists of a window whose chosen entry is cut ("name: text"), on every tab.
QStringList cutLists(QWidget* window)
{
    QStringList cut;
    QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>(QStringLiteral("SSTab"));
    const int pages = tabs.isEmpty() ? 1 : tabs.first()->count();
    for (int page = 0; page < pages; ++page) {
        if (!tabs.isEmpty())
            tabs.first()->setCurrentIndex(page);
        QApplication::processEvents();
        for (QComboBox* list : window->findChildren<QComboBox*>()) {
            if (!list->isVisible() || list->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = list->isEditable();
            const QRect field =
                list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
            // The part of the field that its parents show (a list wider than its frame is cut by it).
            int left = field.left();
            int right = field.right();
            for (QWidget* parent = list->parentWidget(); parent && parent != window; parent = parent->parentWidget()) {
                if (parent->inherits("QScrollArea") || parent->objectName() == QLatin1String("qt_scrollarea_viewport"))
                    break; // the body of the window scrolls up and down only
                const int x = list->mapFrom(parent, QPoint(0, 0)).x();
                left = std::max(left, x);
                right = std::min(right, x + parent->width() - 1);
            }
            if (list->fontMetrics().horizontalAdvance(list->currentText()) > right - left + 1)
                cut << list->objectName() + QStringLiteral(": ") + list->currentText();
        }
    }
    cut.removeDuplicates();
    return cut;
}

} // namespace

// The lists of the section, manhole, survey, property and observation dialogs show the whole text
// of their entry, the longest ones chosen, as the dialogs open on a screen of 1024 pixels and in
// the dialog made as narrow as it can be made, whenever the lists' entries arrive.
TEST_F(Program, TheListsOfTheRecordDialogsShowTheirWholeTexts)
{
    Main* w = start(kLongListTexts);
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    const auto showsWholeTexts = [](QWidget* dialog, DialogKind kind) {
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(cutLists(dialog).join(QLatin1Char('|')).toStdString(), std::string()) << int(kind);
        EXPECT_LE(dialog->frameGeometry().width(), 1024);
        dialog->resize(dialog->minimumSizeHint().width(), dialog->height());
        QApplication::processEvents();
        EXPECT_EQ(cutLists(dialog).join(QLatin1Char('|')).toStdString(), std::string()) << int(kind) << " narrowed";
    };
    for (DialogKind kind : {DialogKind::UHaltung, DialogKind::USchacht, DialogKind::Untersuchung,
                            DialogKind::Liegenschaft})
        showsWholeTexts(openDialog(kind), kind);
    // The observations at the start of a continuous defect ("A - Anfang eines Streckenschadens").
    for (DialogKind kind : {DialogKind::Inspektion, DialogKind::InspektionSchacht}) {
        showRecord(kind, kind == DialogKind::Inspektion ? 19 : 10);
        showsWholeTexts(recordDialog(kind), kind);
    }
}

namespace {

// The cells of a grid whose text is cut ("caption=text"), in its visible columns.
QStringList cutCells(QTableView* view)
{
    QStringList cut;
    QAbstractItemModel* model = view->model();
    if (!model)
        return cut;
    // The item views leave this margin on either side of a cell's text.
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            if (view->fontMetrics().horizontalAdvance(text) + margin > view->columnWidth(c))
                cut << model->headerData(c, Qt::Horizontal).toString() + QLatin1Char('=') + text;
        }
    }
    return cut;
}

} // namespace

// The cells of the grids show their whole texts: the table view of every node a user clicks in
// the tree, and the observation grids on the run tabs of the section and manhole dialogs.
TEST_F(Program, TheCellsOfTheGridsShowTheirWholeTexts)
{
    Main* w = start(kLongListTexts);
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTreeWidget* tree = w->treExplorer;
    ASSERT_GE(tree->topLevelItemCount(), 1);
    const auto click = [tree](QTreeWidgetItem* node) {
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        tree->expandItem(node);
        QApplication::processEvents();
    };
    QList<QTreeWidgetItem*> nodes{tree->topLevelItem(0)};
    QTreeWidgetItem* sections = nullptr; // the first node that shows a table of sections
    int clicked = 0;
    while (!nodes.isEmpty()) {
        QTreeWidgetItem* node = nodes.takeFirst();
        click(node);
        if (!sections && w->Grid()->Level() == 3)
            sections = node;
        ++clicked;
        EXPECT_EQ(cutCells(w->dgdExplorer).join(QLatin1Char('|')).toStdString(), std::string())
            << node->text(0).toStdString();
        for (int i = 0; i < node->childCount(); ++i)
            nodes << node->child(i);
    }
    EXPECT_GT(clicked, 10);
    // A column the user made narrower by hand keeps that width when its table comes back.
    ASSERT_NE(sections, nullptr);
    click(sections);
    w->dgdExplorer->setColumnWidth(2, 40);
    click(tree->topLevelItem(0));
    click(sections);
    EXPECT_EQ(w->dgdExplorer->columnWidth(2), 40);
    for (DialogKind kind : {DialogKind::UHaltung, DialogKind::USchacht}) {
        for (int id : {1, 5}) {
            showRecord(kind, id);
            QWidget* dialog = recordDialog(kind);
            ASSERT_NE(dialog, nullptr);
            auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
            ASSERT_NE(tabs, nullptr);
            for (int tab = 1; tab < tabs->count(); ++tab) {
                tabs->setCurrentIndex(tab);
                QApplication::processEvents();
                for (QTableView* grid : dialog->findChildren<QTableView*>()) {
                    if (grid->isVisible()) {
                        EXPECT_EQ(cutCells(grid).join(QLatin1Char('|')).toStdString(), std::string())
                            << dialog->objectName().toStdString() << " " << id << " tab " << tab;
                    }
                }
            }
            dialog->close();
        }
    }
}

// The help window that F1 opens from a code picker shows the whole titles of its contents.
TEST_F(Program, TheHelpWindowShowsTheWholeTitlesOfItsContents)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QWidget* helpWindow = nullptr;
    QStringList cut;
    onModal([&] { picker(DialogKind::Inspektion, 19)(w); },
            [&](QDialog& d) {
                pressF1(&d);
                helpWindow = help::windowOf(app::HelpFile());
                if (helpWindow) {
                    EXPECT_TRUE(QTest::qWaitForWindowExposed(helpWindow));
                    auto* tree = helpWindow->findChild<QTreeWidget*>();
                    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                        const QRect r = tree->visualItemRect(*it);
                        const int needed = tree->fontMetrics().horizontalAdvance((*it)->text(0));
                        if (r.left() + needed > tree->viewport()->width() || r.width() < needed)
                            cut << (*it)->text(0);
                    }
                }
                help::closeAll();
                d.reject();
            });
    ASSERT_NE(helpWindow, nullptr);
    EXPECT_EQ(cut.join(QLatin1Char('|')).toStdString(), std::string());
}

// Enter in the classification parameters presses OK, as in every dialog with an OK button.
TEST_F(Program, EnterInTheClassificationParametersPressesOk)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    bool closedByEnter = false;
    ModalDialogs modal([&](QDialog& d) {
        if (d.objectName() != QLatin1String("frmBewertungsParameter"))
            return;
        pressEnter(&d);
        closedByEnter = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    {
        forms::ScopedFakeProgress progress;
        TreeLevel level = 1;
        ASSERT_NE(TreeManager::instance()->MoveToNodeById(3, 1, level, true, true), nullptr);
        QApplication::setActiveWindow(w);
        w->treExplorer->setFocus();
        w->UpdateBewertungMenu();
        w->mnuBewItems[2]->trigger();
        QApplication::processEvents();
    }
    EXPECT_TRUE(modal.captions.contains(QStringLiteral("Parameter für Bewertung nach ISYBAU")))
        << modal.captions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(closedByEnter);
}

// The selection window shows its whole navigation bar: its last button, "?", is not hidden
// behind the bar's extension arrow.
TEST_F(Program, TheSelectionWindowShowsItsWholeNavigationBar)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->mnuDatenAuswahl->trigger();
    QWidget* selection = shownTopLevel("frmAuswahl");
    ASSERT_NE(selection, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(selection));
    auto* bar = selection->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    QWidget* help = bar->toolbar()->widgetForAction(bar->button(QStringLiteral("help")));
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(bar->toolbar()->rect().contains(help->geometry())) << help->geometry().x();
}

// Started without a project, the main window is shown at once while the splash window is still
// on screen: the splash window stays in front of it.
TEST_F(Program, TheSplashWindowStaysInFrontOfTheMainWindow)
{
    int exitCode = -1;
    ASSERT_TRUE(SubMain(QStringList{}, exitCode));
    mainprogram::setEndHandler(nullptr);
    ASSERT_NE(main(), nullptr);
    QWidget* splash = shownTopLevel("frmSplash");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(splash->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    splash->close();
}

// The windows show their captions as they are: the program's title is given to the boxes without
// a title of their own, not as the application's display name, which Qt appends to every caption
// (" — FQ").
TEST_F(Program, TheCaptionsAreTheWindowsOwn)
{
    ASSERT_NE(start(), nullptr);
    EXPECT_EQ(forms::programTitle(), QStringLiteral("FQ"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

// ---- Pictures under a real X server ---------------------------------------------------------------

// With FQ_SHOTS_DIR naming a folder (and a real X server as the display): the windows of this file
// as PNG files in that folder, the main window maximized behind them.
TEST_F(Program, ScreenPictures)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "FQ_SHOTS_DIR and a display are needed";
    QDir().mkpath(folder);
    Main* w = start(kLongListTexts);
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QTest::qWait(500);
    const auto shoot = [&](const QString& name) {
        QTest::qWait(600);
        QApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    const auto pressF1 = [](QWidget* window) {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
        QApplication::processEvents();
    };
    shoot(QStringLiteral("main-window"));
    // The table of a section's runs.
    TreeLevel runs = 2;
    if (TreeManager::instance()->MoveToNodeById(1, 1, runs, true, true))
        shoot(QStringLiteral("main-window-table"));

    // The observation dialogs, each with its code picker and the help F1 opens over the picker.
    const struct {
        DialogKind kind;
        int id;
        const char* name;
    } observations[] = {{DialogKind::Inspektion, 19, "observation-dialog-1996"},
                        {DialogKind::Inspektion, 53, "observation-dialog-2006"},
                        {DialogKind::InspektionSchacht, 10, "manhole-observation-dialog"}};
    for (const auto& o : observations) {
        DialogManager::instance().Show(o.kind, o.id, true);
        QApplication::processEvents();
        QWidget* dialog = DialogManager::instance().FormWindow(o.kind);
        ASSERT_NE(dialog, nullptr);
        shoot(QLatin1String(o.name));
        ModalDialogs picker([&](QDialog& d) {
            shoot(QLatin1String(o.name) + QStringLiteral("-picker"));
            pressF1(&d);
            shoot(QLatin1String(o.name) + QStringLiteral("-picker-help"));
            help::closeAll();
            d.reject();
        });
        dialog->findChild<QPushButton*>(QStringLiteral("btnSelKuerzel"))->click();
        QApplication::processEvents();
        dialog->close();
        QApplication::processEvents();
    }

    // The section dialog and the manhole dialog on each tab.
    DialogManager::instance().Show(DialogKind::UHaltung, 2, true);
    QApplication::processEvents();
    QDialog* section = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::UHaltung));
    ASSERT_NE(section, nullptr);
    for (int tab = 0; tab < 4; ++tab) {
        section->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(tab);
        shoot(QStringLiteral("section-dialog-tab%1").arg(tab));
    }
    section->close();
    QDialog* manhole = openDialog(DialogKind::USchacht);
    ASSERT_NE(manhole, nullptr);
    for (int tab = 0; tab < 3; ++tab) {
        manhole->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(tab);
        shoot(QStringLiteral("manhole-dialog-tab%1").arg(tab));
    }
    manhole->close();

    // The report viewer of a survey.
    if (reports::frmReport* viewer = openReportViewer(w)) {
        shoot(QStringLiteral("report-viewer"));
        viewer->close();
    }

    // The selection window, the classification parameters, the editor, an import and an export.
    w->mnuDatenAuswahl->trigger();
    shoot(QStringLiteral("selection-window"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmAuswahl"))
            top->close();
    TreeLevel level = 1;
    ASSERT_NE(TreeManager::instance()->MoveToNodeById(3, 1, level, true, true), nullptr);
    {
        ModalDialogs parameters([&](QDialog& d) {
            shoot(QStringLiteral("classification-parameters"));
            d.reject();
        });
        QApplication::setActiveWindow(w);
        w->treExplorer->setFocus();
        w->UpdateBewertungMenu();
        w->mnuBewItems[2]->trigger();
    }
    w->mnuEditor->trigger();
    QApplication::processEvents();
    shoot(QStringLiteral("editor"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(top) && top != w && top->isVisible())
            top->close();
    for (const char* key : {"import96H", "import2006Zu"}) {
        ModalDialogs import([&](QDialog& d) {
            shoot(QStringLiteral("import-") + QLatin1String(key));
            d.reject();
        });
        w->importItems.value(QLatin1String(key))->trigger();
    }
    for (const char* key : {"export96H", "export2006"}) {
        ModalDialogs exporting([&](QDialog& d) {
            shoot(QStringLiteral("export-") + QLatin1String(key));
            d.reject();
        });
        w->exportItems.value(QLatin1String(key))->trigger();
    }
}
