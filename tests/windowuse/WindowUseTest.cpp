// The windows as a user types and clicks in them, every step taken from the main window of the
// started program (its menus, its tree), with key and mouse events where the user uses keys, on a
// screen of 1600 x 1000 pixels:
//  - the keys that leave a field (Tab, Backtab, Enter, Esc) leave every field with a key filter;
//  - a date typed or pasted whole is taken whole, an impossible date is refused aloud;
//  - pictures of the windows for a look by eye with FQ_SHOTS_DIR and a real X server.
#include "ModalDialogs.h"
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/MainProgram.h"
#include "core/settings/Einstellungen.h"
#include "core/data/ProjectCatalogue.h"
#include "codes/KuerzelSchacht01Tab.h"
#include "codes/KuerzelSchacht06Tab.h"
#include "codes/KuerzelSchachtTab.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "mainwindow/GridManager.h"
#include "mainwindow/frmMain.h"
#include "masterdialogs/frmEinstellungen.h"
#include "masterdialogs/frmProjekt.h"
#include "reports/CFQReport.h"
#include "reports/frmBerichte.h"
#include "reports/dlgPrint.h"
#include "reports/frmReport.h"

#include "ado/Connection.h"
#include "controls/FqDBNavigation.h"
#include "forms/DateBox.h"
#include "forms/MsgBoxRecorder.h"
#include "report/Printers.h"
#include "help/Help.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCalendarWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <iostream>
#include <optional>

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

// The windows are tested on a user's large screen: the offscreen platform's screen of 1600 x 1000
// pixels (set before the application starts); a real display, for pictures, keeps its own.
const bool largeScreen = [] {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(testenv::fixture(
                                                                 QStringLiteral("screens/1600x1000.json"))));
    return true;
}();

// The program started by its start routine on a copy of the sample project, ended as Datei >
// Beenden ends it.
class AtTheWindows : public ::testing::Test {
public:
    void SetUp() override
    {
        app::setProgramFolder(testenv::programDir());
        reports::setDefinitionFolder(testenv::programDir() + QStringLiteral("/reports"));
    }
    void TearDown() override
    {
        help::closeAll();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<reports::frmReport*>(top) && top->isVisible())
                top->close();
        if (Main* w = main())
            w->cmdBeenden();
        QApplication::processEvents();
        if (GlobalVars::exists())
            EndProgram();
        mainprogram::setCommandLine(QString());
        reports::setDefinitionFolder(QString());
    }
    Main* start(const QString& sql = QString())
    {
        m_file = copyTo(sampleFile(), QStringLiteral("Eingabe.fq7"));
        if (!sql.isEmpty())
            runSql(m_file, sql);
        SplashCloser closer;
        int exitCode = -1;
        EXPECT_TRUE(SubMain(QStringList{m_file}, exitCode));
        mainprogram::setEndHandler(nullptr);
        Main* w = main();
        if (w) {
            w->showMaximized();
            activate(w);
        }
        return w;
    }
    static Main* main() { return dynamic_cast<Main*>(mainprogram::mainWindow()); }
    static void activate(QWidget* window)
    {
        window->activateWindow();
        QApplication::setActiveWindow(window);
        QApplication::processEvents();
    }
    // Opens the record dialog of a kind through the Dialoge menu and makes it the active window.
    static QDialog* openDialog(DialogKind kind)
    {
        main()->mnuDialogeItems[int(kind)]->trigger();
        QApplication::processEvents();
        auto* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(kind));
        if (dialog)
            activate(dialog);
        return dialog;
    }
    // One value the open project holds ("" for Null or no row).
    static QString value(const QString& sql)
    {
        const ado::RecordsetPtr rs = catalogue().connFQ()->execute(sql);
        const QString text = rs->eof() || rs->value(0).isNull() ? QString() : rs->value(0).toString();
        rs->close();
        return text;
    }

    PrivateRegistry m_registry;
    forms::MsgBoxRecorder boxes;
    QString m_file;
};

// ---- Keys as the user presses them ---------------------------------------------------------------

// The control a user's mouse press at a point of a control lands on: the innermost child there.
QWidget* under(QWidget* control, QPoint at)
{
    QWidget* child = control->childAt(at);
    return child ? child : control;
}

// A click into a control as a user clicks: where the text ends, or at the given point.
void clickInto(QWidget* control, std::optional<QPoint> at = std::nullopt)
{
    const QPoint point = at.value_or(QPoint(control->width() - 8, control->height() / 2));
    QWidget* target = under(control, point);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(control, point));
    QApplication::processEvents();
}

// Keys at the control that has the focus, as the keyboard delivers them.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, modifiers);
    QApplication::processEvents();
}

void typeKeys(const QString& text)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, text);
    QApplication::processEvents();
}

// Shows the tabs of a dialog that hold the control.
void showTabOf(QWidget* dialog, QWidget* control)
{
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(control))
                tabs->setCurrentIndex(i);
    QApplication::processEvents();
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    // The line edit inside a combo or spin box stands for its box.
    while (w && w->objectName().isEmpty() && w->parentWidget())
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

} // namespace

// Dialoge > Projekt: typed by keys alone, the postal code box takes its digits and Tab leaves it for
// the place and the boxes after it; Backtab goes back, Enter stores what was typed and Esc leaves
// the dialog without storing.
TEST_F(AtTheWindows, TheKeysThatLeaveAFieldLeaveThePostalCodeOfTheProjectDialog)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QStringList steps;
    const auto typeProject = [&](QDialog& d, Qt::Key last) {
        activate(&d);
        auto* plz = d.findChild<QLineEdit*>(QStringLiteral("txtPLZ"));
        ASSERT_NE(plz, nullptr);
        clickInto(plz);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_Backspace);
        while (!plz->text().isEmpty())
            press(Qt::Key_Backspace);
        typeKeys(QStringLiteral("12a34 5"));
        steps << QStringLiteral("PLZ=") + plz->text();
        press(Qt::Key_Tab);
        steps << focusName();
        typeKeys(QStringLiteral("Neustadt am See"));
        press(Qt::Key_Backtab);
        steps << focusName();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        steps << focusName();
        typeKeys(QStringLiteral("0711 1234"));
        press(last);
        steps << (d.isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
    };
    {
        ModalDialogs modal([&](QDialog& d) { typeProject(d, Qt::Key_Escape); });
        w->mnuDialogeProjekt->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(steps.join(QLatin1Char('|')),
              QStringLiteral("PLZ=12345|txtOrt|txtPLZ|txtTelefon|closed"));
    EXPECT_NE(value(QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'ProjektOrt'")),
              QStringLiteral("Neustadt am See"));
    steps.clear();
    {
        ModalDialogs modal([&](QDialog& d) { typeProject(d, Qt::Key_Return); });
        w->mnuDialogeProjekt->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(steps.join(QLatin1Char('|')),
              QStringLiteral("PLZ=12345|txtOrt|txtPLZ|txtTelefon|closed"));
    EXPECT_EQ(value(QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'ProjektPLZ'")),
              QStringLiteral("12345"));
    EXPECT_EQ(value(QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'ProjektOrt'")),
              QStringLiteral("Neustadt am See"));
    EXPECT_EQ(value(QStringLiteral("SELECT Wert FROM Variablen WHERE Variable = 'Telefon'")),
              QStringLiteral("0711 1234"));
}

// Extras > Einstellungen: the margin boxes of the section graphic, which take digits only, let Tab
// and Backtab through to the next and the previous box.
TEST_F(AtTheWindows, TheKeysThatLeaveAFieldLeaveTheMarginBoxesOfTheSettings)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QStringList steps;
    {
        ModalDialogs modal([&](QDialog& d) {
            activate(&d);
            auto* settings = dynamic_cast<frmEinstellungen*>(&d);
            ASSERT_NE(settings, nullptr);
            showTabOf(&d, settings->txtRandOben);
            clickInto(settings->txtRandOben);
            typeKeys(QStringLiteral("1x"));
            press(Qt::Key_Tab);
            steps << (settings->txtRandRechts->hasFocus() ? QStringLiteral("Rechts") : focusName());
            press(Qt::Key_Backtab);
            steps << (settings->txtRandOben->hasFocus() ? QStringLiteral("Oben") : focusName());
            d.reject();
        });
        w->mnuOptionenEinstellungen->trigger();
        QApplication::processEvents();
    }
    EXPECT_EQ(steps.join(QLatin1Char('|')), QStringLiteral("Rechts|Oben"));
}

// ---- Dates typed whole -------------------------------------------------------------------------------

namespace {

// How the user puts a date into a date field.
enum class Entry {
    SelectAllAndType, // a click into the field, Ctrl+A, the date typed
    ClearAndType,     // a click into the field, End, the text removed with Backspace, the date typed
    Paste,            // a click into the field, Ctrl+A, the date pasted with Ctrl+V
};

struct DateCase {
    const char* name;
    DialogKind kind;
    const char* field; // the date field's control
    const char* table;
    const char* column;
    Entry entry;
    const char* typed;
    const char* stored; // dd.MM.yyyy, or nullptr: refused aloud and nothing stored
};

void PrintTo(const DateCase& c, std::ostream* os)
{
    *os << c.name;
}

void enterDate(QWidget* field, Entry entry, const QString& text)
{
    // A click into the text of the field, before its end.
    clickInto(field, QPoint(field->width() / 3, field->height() / 2));
    switch (entry) {
    case Entry::SelectAllAndType:
        press(Qt::Key_A, Qt::ControlModifier);
        typeKeys(text);
        break;
    case Entry::ClearAndType:
        press(Qt::Key_End);
        for (int i = 0; i < 12; ++i)
            press(Qt::Key_Backspace);
        typeKeys(text);
        break;
    case Entry::Paste:
        QGuiApplication::clipboard()->setText(text);
        press(Qt::Key_A, Qt::ControlModifier);
        press(Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

class DateTypedWhole : public AtTheWindows, public ::testing::WithParamInterface<DateCase> {};

} // namespace

// A date typed or pasted whole into a date field of a record dialog is the date stored once the
// field is left and the dialog closed with its bar; an impossible date gives one box over the
// dialog, keeps the focus in the field and stores nothing.
TEST_P(DateTypedWhole, IsTakenWholeOrRefusedAloud)
{
    const DateCase& c = GetParam();
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(c.kind);
    ASSERT_NE(dialog, nullptr);
    if (auto* tabs = dialog->findChild<QTabWidget*>())
        tabs->setCurrentIndex(0);
    QWidget* field = dialog->findChild<QWidget*>(QLatin1String(c.field));
    ASSERT_NE(field, nullptr);
    const QString idSql = QStringLiteral("SELECT ID FROM %1").arg(QLatin1String(c.table));
    const QString id = dialog->findChild<QLineEdit*>(QStringLiteral("txtID"))->text();
    ASSERT_FALSE(id.isEmpty());
    const QString storedSql = QStringLiteral("SELECT Format(%1, 'dd.mm.yyyy') FROM %2 WHERE ID = %3")
                                  .arg(QLatin1String(c.column), QLatin1String(c.table), id);
    const QString before = value(storedSql);

    boxes.clear();
    enterDate(field, c.entry, QString::fromUtf8(c.typed));
    press(Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    const QString refusal = QStringLiteral("Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!");
    if (!c.stored) {
        EXPECT_EQ(boxes.prompts(), QStringList{refusal});
        EXPECT_TRUE(field->isAncestorOf(QApplication::focusWidget()) || field->hasFocus()) << focusName().toStdString();
        EXPECT_EQ(value(storedSql), before);
        // The user goes to the main window and back (the dialog reads its row again): no second box.
        activate(main());
        activate(dialog);
        QApplication::processEvents();
        EXPECT_EQ(boxes.prompts(), QStringList{refusal});
        EXPECT_EQ(value(storedSql), before);
        return;
    }
    EXPECT_TRUE(boxes.prompts().isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    bar->button(QStringLiteral("close"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(value(storedSql), QString::fromLatin1(c.stored));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DateTypedWhole,
    ::testing::Values(
        DateCase{"SurveyDaySelectAllAndType", DialogKind::Untersuchungstag, "dtpUtagDatum", "Untersuchungstag",
                 "UtagDatum", Entry::SelectAllAndType, "02.03.2026", "02.03.2026"},
        DateCase{"SurveyDayClearAndType", DialogKind::Untersuchungstag, "dtpUtagDatum", "Untersuchungstag",
                 "UtagDatum", Entry::ClearAndType, "2.3.2026", "02.03.2026"},
        DateCase{"SurveyDayPaste", DialogKind::Untersuchungstag, "dtpUtagDatum", "Untersuchungstag", "UtagDatum",
                 Entry::Paste, "17.11.2025", "17.11.2025"},
        DateCase{"SurveyDayImpossible", DialogKind::Untersuchungstag, "dtpUtagDatum", "Untersuchungstag",
                 "UtagDatum", Entry::SelectAllAndType, "31.02.2026", nullptr},
        DateCase{"PropertySelectAllAndType", DialogKind::Liegenschaft, "dtErstDatum", "Liegenschaft", "ErstDatum",
                 Entry::SelectAllAndType, "02.03.2026", "02.03.2026"},
        DateCase{"PropertyPaste", DialogKind::Liegenschaft, "dtErstDatum", "Liegenschaft", "ErstDatum",
                 Entry::Paste, "01.12.2019", "01.12.2019"},
        DateCase{"PropertyImpossible", DialogKind::Liegenschaft, "dtErstDatum", "Liegenschaft", "ErstDatum",
                 Entry::ClearAndType, "30.13.2020", nullptr}),
    [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

// Extras > Einstellungen: the date of the section graphic typed whole is the date the settings keep;
// an impossible date typed there keeps the dialog open at OK and says so.
TEST_F(AtTheWindows, TheSettingsTakeTheirDateWholeOrRefuseItAloud)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    const auto onSettings = [&](const std::function<void(frmEinstellungen&)>& action) {
        ModalDialogs modal([&](QDialog& d) {
            activate(&d);
            auto* settings = dynamic_cast<frmEinstellungen*>(&d);
            ASSERT_NE(settings, nullptr);
            showTabOf(&d, settings->dtpAllgemeinDatum);
            action(*settings);
        });
        w->mnuOptionenEinstellungen->trigger();
        QApplication::processEvents();
    };
    bool stayedOpen = false;
    QString focusAfterRefusal;
    onSettings([&](frmEinstellungen& d) {
        if (d.chkAllgemeinAktDatum->isChecked())
            d.chkAllgemeinAktDatum->click();
        ASSERT_TRUE(d.dtpAllgemeinDatum->isEnabled());
        enterDate(d.dtpAllgemeinDatum, Entry::SelectAllAndType, QStringLiteral("31.02.2026"));
        d.cmdOK->click();
        QApplication::processEvents();
        stayedOpen = d.isVisible();
        focusAfterRefusal = focusName();
        enterDate(d.dtpAllgemeinDatum, Entry::SelectAllAndType, QStringLiteral("02.03.2026"));
        d.cmdOK->click();
        QApplication::processEvents();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(focusAfterRefusal, QStringLiteral("dtpAllgemeinDatum"));
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral(
                                   "Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!")});
    QDate kept;
    onSettings([&](frmEinstellungen& d) {
        kept = d.dtpAllgemeinDatum->date();
        d.reject();
    });
    EXPECT_EQ(kept, QDate(2026, 3, 2));
}

// ---- Texts of the record shown -----------------------------------------------------------------------

namespace {

struct NewObservationCase {
    const char* name;
    DialogKind observations; // the observation dialog
    int shownFirst;          // the observation it shows before
    DialogKind run;          // the dialog whose run grid makes the new one
    int record;              // its record
    int tab;                 // the tab of the run grid
};

void PrintTo(const NewObservationCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewObservationTexts : public AtTheWindows, public ::testing::WithParamInterface<NewObservationCase> {};

QAction* actionByText(QWidget* window, const QString& text)
{
    for (QAction* a : window->findChildren<QAction*>())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// "Neuen Inspektionstext im Dialog erstellen..." of a run's observation grid opens the observation
// dialog on a new observation without a code: it shows no long text and no units, not those of
// the observation it showed before.
TEST_P(NewObservationTexts, AreNotThoseOfThePreviousObservation)
{
    const NewObservationCase& c = GetParam();
    ASSERT_NE(start(), nullptr);
    DialogManager::instance().Show(c.observations, c.shownFirst, true);
    QApplication::processEvents();
    QWidget* observation = DialogManager::instance().FormWindow(c.observations);
    ASSERT_NE(observation, nullptr);
    auto* langtext = observation->findChild<QLabel*>(QStringLiteral("labLangtext"));
    ASSERT_NE(langtext, nullptr);
    const QString shownText = langtext->text();
    ASSERT_FALSE(shownText.isEmpty());
    const QString shownId = observation->findChild<QLineEdit*>(QStringLiteral("txtID"))->text();

    DialogManager::instance().Show(c.run, c.record, true);
    QApplication::processEvents();
    QWidget* dialog = DialogManager::instance().FormWindow(c.run);
    ASSERT_NE(dialog, nullptr);
    activate(dialog);
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(c.tab);
    QApplication::processEvents();
    QAction* neu = actionByText(dialog, QStringLiteral("Neuen Inspektionstext im Dialog erstellen..."));
    ASSERT_NE(neu, nullptr);
    neu->trigger();
    QApplication::processEvents();
    observation = DialogManager::instance().FormWindow(c.observations);
    ASSERT_NE(observation, nullptr);
    EXPECT_NE(observation->findChild<QLineEdit*>(QStringLiteral("txtID"))->text(), shownId);
    // The manhole's new observation has the code "????" of its version, the section's none.
    QString expected;
    if (c.observations == DialogKind::InspektionSchacht) {
        const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsInspektionSchacht"));
        const int32_t code = rs->value(QStringLiteral("Kuerzel_SchachtID")).toInt();
        const QString version =
            value(QStringLiteral("SELECT Untersuchung.VersionsNr FROM Untersuchung INNER JOIN USchacht ON "
                                 "Untersuchung.ID = USchacht.UntersuchungID WHERE USchacht.ID = %1")
                      .arg(c.record));
        const std::optional<codes::ManholeCodeDetails> d =
            version == QLatin1String("0196")   ? KuerzelSchachtTab().DetailsById(code)
            : version == QLatin1String("0601") ? KuerzelSchacht01Tab().DetailsById(code)
                                               : KuerzelSchacht06Tab().DetailsById(code);
        ASSERT_TRUE(d.has_value()) << code;
        expected = d->langtext;
        ASSERT_NE(expected, shownText);
    }
    EXPECT_EQ(observation->findChild<QLabel*>(QStringLiteral("labLangtext"))->text(), expected);
    for (const char* unit : {"labDimZusatz1", "labDimZusatz2"})
        if (auto* label = observation->findChild<QLabel*>(QLatin1String(unit)); label && expected.isEmpty()) {
            EXPECT_EQ(label->text(), QString()) << unit;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Grids, NewObservationTexts,
    ::testing::Values(NewObservationCase{"Section", DialogKind::Inspektion, 19, DialogKind::UHaltung, 1, 1},
                      NewObservationCase{"Manhole", DialogKind::InspektionSchacht, 10, DialogKind::USchacht, 1, 1}),
    [](const ::testing::TestParamInfo<NewObservationCase>& info) { return std::string(info.param.name); });

namespace {

// The cell of a column of the table view in the row of a record id ("" when the row is not shown).
QString cellShown(Main* w, const QString& column, const QString& id)
{
    QAbstractItemModel* model = w->dgdExplorer->model();
    if (!model)
        return QString();
    int col = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == column)
            col = c;
    for (int r = 0; r < model->rowCount() && col >= 0; ++r)
        if (model->index(r, 0).data().toString() == id)
            return model->index(r, col).data().toString();
    return QString();
}

} // namespace

// A run made in the section dialog ("neu/löschen" of a direction without a run) gets its first
// observations; once the dialog is closed, the table view of the survey's runs counts them.
TEST_F(AtTheWindows, TheTableViewCountsTheObservationsOfANewRunOnceItsDialogCloses)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    const QString section = value(QStringLiteral(
        "SELECT TOP 1 UHaltung.ID FROM UHaltung INNER JOIN Untersuchung ON Untersuchung.ID = UHaltung.UntersuchungID "
        "WHERE UHaltung.Anlagentyp = 1 AND UHaltung.Laenge IS NOT NULL AND NOT "
        "EXISTS (SELECT * FROM Zustand WHERE Zustand.UHaltungID = UHaltung.ID AND Zustand.InspRichtung = 'O') "
        "ORDER BY UHaltung.ID"));
    ASSERT_FALSE(section.isEmpty());
    const QString survey = value(QStringLiteral("SELECT UntersuchungID FROM UHaltung WHERE ID = ") + section);
    const QString property = value(QStringLiteral("SELECT LiegenID FROM Untersuchung WHERE ID = ") + survey);
    // The table of the survey's sections, chosen in the tree.
    TreeLevel level = 1;
    QTreeWidgetItem* node = TreeManager::instance()->MoveToNodeById(survey.toInt(), property.toInt(), level, true, true);
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = w->treExplorer;
    tree->expandItem(node);
    QApplication::processEvents();
    ASSERT_GT(node->childCount(), 0);
    tree->scrollToItem(node->child(0));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node->child(0)).center());
    QApplication::processEvents();
    ASSERT_EQ(w->Grid()->Level(), 3);

    DialogManager::instance().Show(DialogKind::UHaltung, section.toInt(), true, QString(), QStringLiteral("UHaltung"));
    QApplication::processEvents();
    QWidget* dialog = DialogManager::instance().FormWindow(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    activate(dialog);
    auto* newRun = dialog->findChild<QPushButton*>(QStringLiteral("btnNewDelO"));
    ASSERT_NE(newRun, nullptr);
    ASSERT_TRUE(newRun->isEnabled());
    newRun->click();
    QApplication::processEvents();
    const QString run = value(QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") + section);
    ASSERT_FALSE(run.isEmpty()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    const QString observations = value(QStringLiteral("SELECT Count(*) FROM Inspektion WHERE ZustandID = ") + run);
    ASSERT_NE(observations, QStringLiteral("0"));
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    bar->button(QStringLiteral("close"))->trigger();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(cellShown(w, QStringLiteral("Inspektionstexte"), run), observations);
}

// ---- The code picker of ISYBAU 96 and 2001 -----------------------------------------------------------

namespace {

// Empty when the box shows its whole text: on its one line, or in the lines it wraps it into.
QString cutText(QWidget* box)
{
    if (!box || !box->isVisible())
        return QString();
    QString text;
    bool cut = false;
    if (auto* line = qobject_cast<QLineEdit*>(box)) {
        text = line->text();
        const QMargins m = line->textMargins();
        // the frame and the line edit's own margin of 2 pixels on either side
        const int room = line->contentsRect().width() - m.left() - m.right() - 2 * 2;
        cut = line->fontMetrics().horizontalAdvance(text) > room;
    } else if (auto* label = qobject_cast<QLabel*>(box)) {
        text = label->text();
        const int room = label->contentsRect().width() - 2 * label->margin() - label->indent();
        if (label->wordWrap()) {
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room, 10000),
                                                                   Qt::TextWordWrap | int(label->alignment()), text);
            cut = needed.height() > label->contentsRect().height() || needed.width() > room;
        } else {
            cut = label->fontMetrics().horizontalAdvance(text) > room;
        }
    }
    return cut ? box->objectName() + QStringLiteral(": ") + text : QString();
}

void clickRow(QListWidget* list, int row)
{
    QListWidgetItem* item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QApplication::processEvents();
}

// The picker of an observation's code, opened by the code button of its observation dialog.
void onPicker(DialogKind kind, int observation, const std::function<void(QDialog&)>& action)
{
    DialogManager::instance().Show(kind, observation, true);
    QApplication::processEvents();
    QWidget* dialog = DialogManager::instance().FormWindow(kind);
    ASSERT_NE(dialog, nullptr);
    ModalDialogs modal([&](QDialog& d) {
        AtTheWindows::activate(&d);
        action(d);
        d.reject();
    });
    dialog->findChild<QPushButton*>(QStringLiteral("btnSelKuerzel"))->click();
    QApplication::processEvents();
    ASSERT_EQ(modal.captions, QStringList{QStringLiteral("Kürzeleingabe")});
}

} // namespace

// The picker of ISYBAU 96 and 2001 shows the whole meaning of every character its lists offer and
// the whole long text of the code chosen, and the id of a code chosen from its lists; the code box
// lets Tab through.
TEST_F(AtTheWindows, TheCodePickerShowsItsWholeTextsAndTheIdOfTheCodeChosen)
{
    ASSERT_NE(start(), nullptr);
    QStringList cut;
    QStringList ids;
    QString tabbedTo;
    onPicker(DialogKind::Inspektion, 19, [&](QDialog& d) {
        std::array<QListWidget*, 4> lists{};
        for (int i = 0; i < 4; ++i) {
            lists[i] = d.findChild<QListWidget*>(QStringLiteral("lstStelle%1").arg(i));
            ASSERT_NE(lists[i], nullptr);
        }
        auto* code = d.findChild<QLineEdit*>(QStringLiteral("txtKuerzel"));
        auto* id = d.findChild<QLineEdit*>(QStringLiteral("txtId"));
        ASSERT_NE(code, nullptr);
        ASSERT_NE(id, nullptr);
        const auto look = [&] {
            for (int i = 0; i < 4; ++i)
                cut << cutText(d.findChild<QWidget*>(QStringLiteral("txtStelle%1").arg(i)));
            cut << cutText(d.findChild<QWidget*>(QStringLiteral("txtLangtext")));
        };
        // Every first character, and every character of the positions after the first one.
        for (int r = 0; r < lists[0]->count(); ++r) {
            clickRow(lists[0], r);
            look();
            const QString known = value(QStringLiteral("SELECT ID FROM Kuerzel WHERE Kuerzel = '%1' AND ID < 15000")
                                            .arg(code->text()));
            if (!known.isEmpty() && id->text() != known)
                ids << code->text() + QStringLiteral("=") + id->text();
            for (int i = 1; i < 4; ++i)
                for (int s = 0; s < lists[i]->count(); ++s) {
                    clickRow(lists[i], s);
                    look();
                }
        }
        code->setFocus(Qt::MouseFocusReason);
        code->selectAll();
        typeKeys(QStringLiteral("bab"));
        press(Qt::Key_Tab);
        tabbedTo = focusName();
    });
    cut.removeAll(QString());
    cut.removeDuplicates();
    EXPECT_EQ(cut.join(QLatin1Char('|')), QString());
    EXPECT_EQ(ids.join(QLatin1Char('|')), QString());
    EXPECT_NE(tabbedTo, QStringLiteral("txtKuerzel"));
    EXPECT_FALSE(tabbedTo.isEmpty());
}

// ---- Windows opened together -------------------------------------------------------------------------

namespace {

// Empty when the window lies within the free area of its screen below the main window's menu bar.
QString outsideFreeArea(const QWidget* window, Main* w)
{
    QRect area = window->screen()->availableGeometry();
    const QWidget* bar = w->menuBar();
    area.setTop(bar->mapToGlobal(QPoint(0, bar->height())).y());
    const QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return QString();
    return QStringLiteral("%1 %2x%3+%4+%5 outside %6x%7+%8+%9")
        .arg(window->objectName()).arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
        .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
}

// The windows of the program shown besides the main window.
QList<QWidget*> shownWindows(Main* w)
{
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != w && top->isVisible() && top->isWindow() && top->windowType() != Qt::Popup &&
            top->windowType() != Qt::ToolTip)
            shown << top;
    return shown;
}

// The report selection answered: the sample's property, a survey and the reports of the kinds.
void chooseReports(reports::frmBerichte& choice, const char* survey, const QList<int16_t>& kinds)
{
    for (auto [list, text] : {std::pair{choice.cmbLiegenschaft, "Beispiel-Liegenschaft"},
                              std::pair{choice.cmbUntersuchung, survey}}) {
        const int index = list->findText(QString::fromUtf8(text));
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    choice.check(kinds);
    choice.cmdOK->click();
}

// Berichte > Daten with two reports of the survey 2006 chosen: two viewers at once.
void openTwoReports(Main* w)
{
    ModalDialogs modal([](QDialog& d) {
        if (auto* choice = dynamic_cast<reports::frmBerichte*>(&d))
            chooseReports(*choice, "Untersuchung 2006", {11, 13});
    });
    w->mnuBerichteAnzeigen->trigger();
    QApplication::processEvents();
}

} // namespace

// On a fresh settings file, the windows opened one after the other (every record dialog at once
// through Dialoge > Alle anzeigen, the selection window, the section graphic, two report viewers
// at once) each lie within the free area below the main menu, and none opens where another one
// already is: each new one is placed a step further down and to the right.
TEST_F(AtTheWindows, WindowsOpenedTogetherAreCascadedOnTheFreeArea)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->mnuDialogeOpenAll->trigger();
    QApplication::processEvents();
    w->mnuDatenAuswahl->trigger();
    w->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    openTwoReports(w);
    const QList<QWidget*> shown = shownWindows(w);
    ASSERT_GE(shown.size(), 12);
    QStringList outside;
    QStringList together;
    const auto look = [&] {
        outside.clear();
        together.clear();
        QMap<QString, QStringList> byPosition;
        for (QWidget* window : shown) {
            outside << outsideFreeArea(window, w);
            const QPoint at = window->frameGeometry().topLeft();
            byPosition[QStringLiteral("%1,%2").arg(at.x()).arg(at.y())] << window->objectName();
        }
        outside.removeAll(QString());
        for (auto it = byPosition.cbegin(); it != byPosition.cend(); ++it)
            if (it.value().size() > 1)
                together << it.key() + QLatin1Char('=') + it.value().join(QLatin1Char(','));
        return outside.isEmpty() && together.isEmpty();
    };
    // (under a window manager the windows are placed again once they are framed)
    (void)QTest::qWaitFor(look, 3000);
    EXPECT_EQ(outside.join(QLatin1Char('|')), QString());
    EXPECT_EQ(together.join(QLatin1Char('|')), QString());
}

// A box that a button of a dialog asks for (the delete question of the survey dialog's bar) opens
// centred on that dialog, not on the main window that owns both.
TEST_F(AtTheWindows, ABoxOpensCentredOnTheWindowWhoseButtonAskedForIt)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QDialog* survey = openDialog(DialogKind::Untersuchung);
    ASSERT_NE(survey, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(survey));
    // The dialog away from the middle of the main window.
    survey->move(w->geometry().topLeft() + QPoint(40, 120));
    QApplication::processEvents();
    activate(survey);
    QPoint boxCentre;
    QString caption;
    forms::setMsgBoxHandler(nullptr);
    const QPoint dialogCentre = survey->frameGeometry().center();
    QTimer poll;
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        boxCentre = box->frameGeometry().center();
        caption = box->windowTitle();
        // (under a window manager the box is placed again once it is framed)
        if ((boxCentre - dialogCentre).manhattanLength() > 4 && ++polls < 60)
            return;
        poll.stop();
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::NoRole)
                b->click();
    });
    poll.start(50);
    survey->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("delete"))->trigger();
    QApplication::processEvents();
    forms::setMsgBoxHandler(&boxes);
    EXPECT_EQ(caption, QStringLiteral("Löschen"));
    EXPECT_LE((boxCentre - dialogCentre).manhattanLength(), 4)
        << boxCentre.x() << "," << boxCentre.y() << " over " << dialogCentre.x() << "," << dialogCentre.y();
}

// ---- Pictures under a real X server ---------------------------------------------------------------

namespace {

// The folder FQ_SHOTS_DIR names (made when missing); empty without it or without a real display.
QString picturesFolder()
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QString();
    QDir().mkpath(folder);
    return folder;
}

// The whole screen as <folder>/<name>.png, once the windows have settled.
void shootScreen(const QString& folder, const QString& name)
{
    QTest::qWait(700);
    QApplication::processEvents();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
        QDir(folder).filePath(name + QStringLiteral(".png"))));
}

QString frameText(const QWidget* w)
{
    const QRect f = w->frameGeometry();
    return QStringLiteral("%1 %2x%3+%4+%5").arg(w->objectName()).arg(f.width()).arg(f.height()).arg(f.x()).arg(f.y());
}

} // namespace

// With FQ_SHOTS_DIR naming a folder (and a real X server with a window manager as the display): the
// windows of this file as PNG files in that folder, and their frames on the standard output.
TEST_F(AtTheWindows, ScreenPictures)
{
    const QString folder = picturesFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR and a display are needed";
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QTest::qWait(800);
    const auto shoot = [&](const QString& name) {
        shootScreen(folder, name);
        QStringList frames;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                frames << frameText(top);
        std::cout << name.toStdString() << ": " << frames.join(QStringLiteral(" | ")).toStdString() << std::endl;
    };
    shoot(QStringLiteral("main-window"));

    // Two reports of Berichte > Daten at once.
    openTwoReports(w);
    shoot(QStringLiteral("two-report-viewers"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<reports::frmReport*>(top) && top->isVisible())
            top->close();

    // Every record dialog at once (Dialoge > Alle anzeigen) on a fresh settings file.
    w->mnuDialogeOpenAll->trigger();
    QApplication::processEvents();
    shoot(QStringLiteral("all-dialogs"));
    w->mnuDatenAuswahl->trigger();
    w->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    shoot(QStringLiteral("all-dialogs-selection-graphic"));

    // A box asked for by a button of a dialog: the delete question of the survey dialog's bar.
    QWidget* survey = DialogManager::instance().FormWindow(DialogKind::Untersuchung);
    ASSERT_NE(survey, nullptr);
    activate(survey);
    forms::setMsgBoxHandler(nullptr);
    QTimer::singleShot(1200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shoot(QStringLiteral("box-over-its-dialog"));
            box->reject();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QLatin1String("&Nein") || b->text() == QLatin1String("Nein"))
                    b->click();
        }
    });
    survey->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("delete"))->trigger();
    QApplication::processEvents();
    forms::setMsgBoxHandler(&boxes);
    shoot(QStringLiteral("after-box"));
}

// With FQ_SHOTS_DIR and a real X server: the windows mended here, reached from the main window as a
// user reaches them, as PNG files in that folder.
TEST_F(AtTheWindows, ScreenPicturesOfTheWindowsAsTheUserTypes)
{
    const QString folder = picturesFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SHOTS_DIR and a display are needed";
    Main* w = start(QStringLiteral("INSERT INTO FehlerLog (Nummer, Fehlerbeschreibung, Datum) "
                                   "VALUES (201, 'Datum fehlt', '2024-01-01 10:00:00')"));
    ASSERT_NE(w, nullptr);
    QTest::qWait(800);
    const auto shoot = [&](const QString& name) { shootScreen(folder, name); };
    const auto pressF1 = [&](QWidget* window, const QString& name) {
        activate(window);
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_F1);
        QApplication::processEvents();
        shoot(name);
        help::closeAll();
    };
    // The real boxes, not the recorder's.
    forms::setMsgBoxHandler(nullptr);

    const auto onNextBox = [&](const QString& name) {
        QTimer::singleShot(900, [&, name] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shoot(name);
                box->buttons().value(0)->click();
            }
        });
    };

    // Dialoge > Projekt, typed into by keys.
    {
        ModalDialogs modal([&](QDialog& d) {
            activate(&d);
            clickInto(d.findChild<QLineEdit*>(QStringLiteral("txtPLZ")));
            press(Qt::Key_A, Qt::ControlModifier);
            typeKeys(QStringLiteral("70173"));
            press(Qt::Key_Tab);
            typeKeys(QStringLiteral("Stuttgart"));
            shoot(QStringLiteral("project-dialog-typed"));
            d.reject();
        });
        w->mnuDialogeProjekt->trigger();
        QApplication::processEvents();
    }
    // The survey-day dialog: the date typed whole, its calendar, an impossible date, its help.
    QDialog* day = openDialog(DialogKind::Untersuchungstag);
    ASSERT_NE(day, nullptr);
    auto* date = day->findChild<forms::DateBox*>(QStringLiteral("dtpUtagDatum"));
    ASSERT_NE(date, nullptr);
    enterDate(date, Entry::SelectAllAndType, QStringLiteral("02.03.2026"));
    shoot(QStringLiteral("survey-day-date-typed"));
    date->showCalendar();
    shoot(QStringLiteral("survey-day-calendar"));
    date->calendar()->window()->hide();
    enterDate(date, Entry::SelectAllAndType, QStringLiteral("31.02.2026"));
    onNextBox(QStringLiteral("survey-day-impossible-date"));
    press(Qt::Key_Tab);
    QTest::qWait(1800);
    enterDate(date, Entry::SelectAllAndType, QStringLiteral("02.03.2026"));
    pressF1(day, QStringLiteral("survey-day-help"));
    // The help of the selection window, the film dialog and the property dialog's tab "Bewertung".
    w->mnuDatenAuswahl->trigger();
    QApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmAuswahl") && top->isVisible())
            pressF1(top, QStringLiteral("selection-window-help"));
    QDialog* film = openDialog(DialogKind::Film);
    ASSERT_NE(film, nullptr);
    pressF1(film, QStringLiteral("film-dialog-help"));
    QDialog* property = openDialog(DialogKind::Liegenschaft);
    ASSERT_NE(property, nullptr);
    auto* tabs = property->findChild<QTabWidget*>(QStringLiteral("sstab"));
    tabs->setCurrentIndex(1);
    tabs->tabBar()->setFocus(Qt::MouseFocusReason);
    pressF1(property, QStringLiteral("property-dialog-rating-tab-help"));
    DialogManager::instance().DeleteAll();
    QApplication::processEvents();

    // The error list after a click into the tree.
    w->mnuDatenFehlerAnzeigen->trigger();
    QApplication::processEvents();
    QTest::qWait(500);
    QTreeWidget* tree = w->treExplorer;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    shoot(QStringLiteral("error-list-after-a-click-into-the-tree"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmErrorLog") && top->isVisible())
            top->close();

    // A new observation from a run grid, and the code picker with a code chosen from its lists.
    DialogManager::instance().Show(DialogKind::Inspektion, 19, true);
    DialogManager::instance().Show(DialogKind::UHaltung, 1, true, QString(), QStringLiteral("UHaltung"));
    QApplication::processEvents();
    QWidget* section = DialogManager::instance().FormWindow(DialogKind::UHaltung);
    ASSERT_NE(section, nullptr);
    section->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    actionByText(section, QStringLiteral("Neuen Inspektionstext im Dialog erstellen..."))->trigger();
    QApplication::processEvents();
    shoot(QStringLiteral("new-observation-from-the-run-grid"));
    DialogManager::instance().DeleteAll();
    QApplication::processEvents();
    onPicker(DialogKind::Inspektion, 19, [&](QDialog& d) {
        auto* first = d.findChild<QListWidget*>(QStringLiteral("lstStelle0"));
        for (int r = 0; r < first->count(); ++r)
            if (first->item(r)->text() == QLatin1String("D"))
                clickRow(first, r);
        auto* second = d.findChild<QListWidget*>(QStringLiteral("lstStelle1"));
        for (int r = 0; r < second->count(); ++r)
            if (second->item(r)->text() == QLatin1String("E"))
                clickRow(second, r);
        shoot(QStringLiteral("code-picker-chosen-from-its-lists"));
    });
    DialogManager::instance().DeleteAll();
    QApplication::processEvents();

    // A report printed into the PDF file of the print set-up, and the box that says where it went.
    const QString pdf = QDir(testenv::makeTempSubdir(QStringLiteral("bilder"))).filePath(QStringLiteral("Ausgabe.pdf"));
    report::setChosenPrinter(QString());
    report::setChosenPdfFile(pdf);
    {
        ModalDialogs modal([&](QDialog& d) {
            if (auto* choice = dynamic_cast<reports::frmBerichte*>(&d)) {
                chooseReports(*choice, "Untersuchung 1996", {3});
            } else if (auto* print = dynamic_cast<reports::dlgPrint*>(&d)) {
                shoot(QStringLiteral("print-dialog-into-the-pdf-of-the-set-up"));
                print->OKButton->click();
            } else if (auto* box = qobject_cast<QMessageBox*>(&d)) {
                shoot(QStringLiteral("pdf-written-box"));
                box->buttons().value(0)->click();
            }
        });
        w->mnuDateiDruckenBericht->trigger();
        QApplication::processEvents();
    }
    report::forgetChosenPrinter();
    forms::setMsgBoxHandler(&boxes);
}

// With FQ_SCREENS and a real X server: the boxes of the section dialog that keep the user on a
// section, reached from the main window as a user reaches them (Dialoge > Haltung / Leitung), and
// the dialog after each: the bar's next button on a section whose run holds a finding typed a moment
// before (check mode "Datensatzwechsel verhindern"), and Esc on a new section given a name and no run.
TEST_F(AtTheWindows, ScreenPicturesOfTheSectionDialogsBoxes)
{
    const QString folder = picturesFolder();
    if (folder.isEmpty())
        GTEST_SKIP() << "FQ_SCREENS and a display are needed";
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QTest::qWait(800);
    const auto shoot = [&](const QString& name) { shootScreen(folder, name); };
    forms::setMsgBoxHandler(nullptr);
    QStringList captions;
    const auto onNextBox = [&](const QString& name) {
        auto* poll = new QTimer(w);
        QObject::connect(poll, &QTimer::timeout, [&, poll, name] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            captions << box->windowTitle() + QStringLiteral(": ") + box->text();
            shoot(name);
            box->buttons().value(0)->click();
        });
        poll->start(100);
    };

    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    QApplication::processEvents();
    clickInto(dialog->findChild<QLineEdit*>(QStringLiteral("txtVKassetteNrO")));
    press(Qt::Key_A, Qt::ControlModifier);
    typeKeys(QStringLiteral("12345"));
    onNextBox(QStringLiteral("section-leave-refused-box"));
    bar->button(QStringLiteral("next"))->trigger();
    QApplication::processEvents();
    shoot(QStringLiteral("section-leave-refused-error-list"));
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("frmErrorLog") && top->isVisible())
            top->close();
    bar->button(QStringLiteral("cancel"))->trigger();
    QApplication::processEvents();

    // A new section given a name, no run, and Esc.
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    activate(dialog);
    bar->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(0);
    clickInto(dialog->findChild<QLineEdit*>(QStringLiteral("txtName")));
    typeKeys(QStringLiteral("NEU-7"));
    onNextBox(QStringLiteral("section-new-without-run-esc-box"));
    press(Qt::Key_Escape);
    QTest::qWait(1500);
    shoot(QStringLiteral("section-new-without-run-kept"));
    std::cout << captions.join(QStringLiteral("\n")).toStdString() << std::endl;
    forms::setMsgBoxHandler(&boxes);
    EXPECT_EQ(captions.size(), 2);
}
