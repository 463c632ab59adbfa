// The record dialogs, the explorer, the selection window and the help as a user meets them: the
// program is started by its start routine on a copy of the sample project and every step is taken
// from the main window (its menus, its tree, its keys), offscreen.
//
//  - quitting with an edit pending in a record dialog asks, and keeps the edit unless told not to;
//  - "Letzte Änderung" of a saved record is the time of the save, and the section dialog opened
//    from the tree shows its own record's time;
//  - a date the user cannot mean gives one box over its dialog and keeps the focus in the field;
//  - a dialog opens at its stored size, within the screen, whatever the number of opens;
//  - the record dialogs, the section graphic and the help stay with the window that opened them;
//  - the section graphic follows the selection window's navigation;
//  - the tree shows what can be expanded, loads it when expanded, and the table follows the keys;
//  - F1 and the help buttons open the pages of their windows;
//  - the status text, the start folder of the open dialog, the manhole's temperature and the
//    texts of the section dialog's lists.
#include "HelpPages.h"
#include "ProjectFixtures.h"
#include "SplashCloser.h"
#include "TestEnv.h"

#include "commands/Import.h"
#include "core/app/AppInfo.h"
#include "core/app/GlobalVars.h"
#include "core/app/GrafikManager.h"
#include "core/app/MainProgram.h"
#include "core/settings/Einstellungen.h"
#include "core/data/ProjectCatalogue.h"
#include "core/project/modDBUtil.h"
#include "core/util/modUtil.h"
#include "core/windows/frmSplash.h"
#include "errors/ErrorFormManager.h"
#include "errors/frmErrorLog.h"
#include "explorer/DialogManager.h"
#include "explorer/TreeManager.h"
#include "explorer/frmAuswahl.h"
#include "mainwindow/GridManager.h"
#include "mainwindow/frmMain.h"
#include "masterdialogs/frmEinstellungen.h"
#include "objectdialogs/frmUHaltung.h"
#include "observationdialogs/ObservationDialog.h"
#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/fqHltgGrafik.h"
#include "sectiongraphic/frmHltgGrafik.h"

#include "controls/FqDBNavigation.h"
#include "forms/DateBox.h"
#include "forms/FileDialogs.h"
#include "forms/MsgBox.h"
#include "forms/MsgBoxRecorder.h"
#include "forms/Progress.h"
#include "forms/Twips.h"
#include "help/Help.h"
#include "help/HelpFile.h"
#include "help/HelpWindow.h"
#include "registry/RegistryStore.h"

#include <QApplication>
#include <QCloseEvent>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// Runs action once on the first modal dialog shown while it lives (polled every 10 ms).
class OnModal {
public:
    explicit OnModal(std::function<void(QDialog&)> action) : m_action(std::move(action))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible() && !m_done) {
                m_done = true;
                m_action(*dialog);
            }
        });
        m_timer.start(10);
    }
    bool done() const { return m_done; }

private:
    std::function<void(QDialog&)> m_action;
    QTimer m_timer;
    bool m_done = false;
};

QString registryValue(const QString& key, const QString& name)
{
    registry::Store store = PrivateRegistry::user();
    const std::optional<registry::Value> v = store.value(userKey(key), name);
    return v ? v->text : QString();
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override { app::setProgramFolder(testenv::programDir()); }
    void TearDown() override
    {
        help::closeAll();
        end();
    }

    // Starts the program on a copy of the sample project with the statements applied (no project
    // when withProject is false).
    Main* start(const QString& sql = QString(), bool withProject = true)
    {
        m_file = copyTo(sampleFile(), QStringLiteral("Gang.fq7"));
        if (!sql.isEmpty())
            runSql(m_file, sql);
        SplashCloser closer;
        int exitCode = -1;
        EXPECT_TRUE(SubMain(withProject ? QStringList{m_file} : QStringList{}, exitCode));
        mainprogram::setEndHandler(nullptr); // no event loop to end here
        Main* w = main();
        if (w) {
            w->activateWindow();
            QApplication::processEvents();
        }
        return w;
    }
    static Main* main() { return dynamic_cast<Main*>(mainprogram::mainWindow()); }

    // The end as Datei > Beenden ends the program (when it still runs), then the start routine's.
    void end()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w))
                w->close();
        if (Main* w = main())
            w->cmdBeenden();
        QApplication::processEvents();
        if (GlobalVars::exists())
            EndProgram();
        mainprogram::setCommandLine(QString());
    }

    // Opens the record dialog of a kind through the Dialoge menu and makes it the active window.
    static QDialog* openDialog(DialogKind kind)
    {
        main()->mnuDialogeItems[int(kind)]->trigger();
        QApplication::processEvents();
        auto* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(kind));
        if (dialog) {
            dialog->activateWindow();
            QApplication::setActiveWindow(dialog);
            QApplication::processEvents();
        }
        return dialog;
    }
    // Types text into a box of a dialog, replacing what it holds; the focus stays in the box.
    static QLineEdit* type(QWidget* dialog, const char* box, const QString& text)
    {
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(box));
        if (!edit)
            return nullptr;
        edit->setFocus(Qt::MouseFocusReason);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        return edit;
    }
    static void closeWithBar(QWidget* dialog)
    {
        auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
        ASSERT_NE(bar, nullptr);
        bar->button(QStringLiteral("close"))->trigger();
        QApplication::processEvents();
    }
    QString stored(const QString& sql) const { return scalar(m_file, sql); }
    // The id of the row a dialog shows (the current row of its shared recordset).
    static QString currentId(DialogKind kind)
    {
        const char* name = kind == DialogKind::UHaltung            ? "rsUHaltung"
                           : kind == DialogKind::USchacht          ? "rsUSchacht"
                           : kind == DialogKind::Untersuchung      ? "rsUntersuchung"
                           : kind == DialogKind::Untersuchungstag  ? "rsUntersuchungstag"
                           : kind == DialogKind::Inspektion        ? "rsInspektion"
                           : kind == DialogKind::InspektionSchacht ? "rsInspektionSchacht"
                                                                   : "rsLiegenschaft";
        const ado::RecordsetPtr rs = catalogue().recordset(QLatin1String(name));
        return rs && !rs->eof() && !rs->bof() ? rs->value(QStringLiteral("ID")).toString() : QString();
    }

    PrivateRegistry m_registry;
    forms::MsgBoxRecorder boxes;
    QString m_file;
};

// Empty when the window lies within the free area of its screen: in each direction within it, or,
// where its minimum size is larger than the area, at the area's left or top edge.
std::string outsideScreen(const QWidget* window)
{
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const auto fits = [](int start, int length, int areaStart, int areaLength) {
        if (length <= areaLength)
            return start >= areaStart && start + length <= areaStart + areaLength;
        return start == areaStart;
    };
    if (fits(frame.x(), frame.width(), area.x(), area.width()) &&
        fits(frame.y(), frame.height(), area.y(), area.height()))
        return std::string();
    return QStringLiteral("%1x%2+%3+%4 in %5x%6+%7+%8 (minimum %9x%10)")
        .arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y())
        .arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y())
        .arg(window->minimumSizeHint().width()).arg(window->minimumSizeHint().height())
        .toStdString();
}

bool asked(const forms::MsgBoxRecorder& boxes, const QString& part)
{
    for (const auto& call : boxes.calls())
        if (call.prompt.contains(part))
            return true;
    return false;
}

} // namespace

// ---- Quitting with an edit pending --------------------------------------------------------------

struct QuitCase {
    const char* name;
    DialogKind kind;
    const char* box;
    const char* column; // table.column of the edited field
    bool byCloseBox;    // the main window's close box, else Datei > Beenden (Strg+B)
    int answer;
    bool stored;
    bool ends;
};

void PrintTo(const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuitWithPendingEdit : public Walk, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitWithPendingEdit, AsksAndKeepsTheEditUnlessToldOtherwise)
{
    const QuitCase& c = GetParam();
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(c.kind);
    ASSERT_NE(dialog, nullptr);
    const QString id = currentId(c.kind);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(type(dialog, c.box, QStringLiteral("Neuer Wert")), nullptr);

    boxes.clear();
    boxes.script(c.answer);
    if (c.byCloseBox) {
        EXPECT_EQ(main()->close(), c.ends);
    } else {
        QTest::keyClick(main(), 'b', Qt::ControlModifier);
        if (main())
            main()->mnuDateiBeenden->trigger(); // a key the offscreen window did not take
    }
    QApplication::processEvents();
    QApplication::processEvents();

    EXPECT_TRUE(asked(boxes, QStringLiteral("noch nicht gespeichert"))) << boxes.prompts().join('|').toStdString();
    const QString table = QString::fromLatin1(c.column).section(QLatin1Char('.'), 0, 0);
    const QString column = QString::fromLatin1(c.column).section(QLatin1Char('.'), 1, 1);
    if (c.ends) {
        EXPECT_EQ(main(), nullptr);
        if (GlobalVars::exists())
            EndProgram();
        EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(column, table, id)) ==
                      QStringLiteral("Neuer Wert"),
                  c.stored);
    } else {
        ASSERT_NE(main(), nullptr);
        QWidget* still = DialogManager::instance().FormWindow(c.kind);
        ASSERT_NE(still, nullptr);
        EXPECT_EQ(still->findChild<QLineEdit*>(QLatin1String(c.box))->text(), QStringLiteral("Neuer Wert"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, QuitWithPendingEdit,
    ::testing::Values(
        QuitCase{"SectionByMenuYes", DialogKind::UHaltung, "txtStrasse", "UHaltung.Strasse", false, forms::vbYes,
                 true, true},
        QuitCase{"SurveyByMenuNo", DialogKind::Untersuchung, "txtAuftragnehmer", "Untersuchung.Auftragnehmer",
                 false, forms::vbNo, false, true},
        QuitCase{"ManholeByCloseBoxYes", DialogKind::USchacht, "txtStrasse", "USchacht.Strasse", true,
                 forms::vbYes, true, true},
        QuitCase{"SectionByCloseBoxCancel", DialogKind::UHaltung, "txtStrasse", "UHaltung.Strasse", true,
                 forms::vbCancel, false, false}),
    [](const ::testing::TestParamInfo<QuitCase>& info) { return std::string(info.param.name); });

// ---- "Letzte Änderung" ------------------------------------------------------------------------------

// How the user changes the record: types into the box and leaves it, types and presses the bar's
// check button, types and goes to the main window and back, or picks another code through the
// code picker (the box is then the picker's button).
enum class Edit { Leave, CheckButton, AwayAndBack, CodePicker };

struct StampCase {
    const char* name;
    DialogKind kind;
    const char* box;
    const char* table;
    int tab = -1;                // the tab of the dialog that holds the box
    const char* idBox = nullptr; // the box that shows the record's id, else the shared recordset's row
    const char* stampBox = "txtAenderungDatum"; // "Letzte Änderung" of the record
    Edit edit = Edit::Leave;
};

// A code picker as the user meets it: a window of its own takes the activation from the dialog
// while it is open and gives it back only after it has closed (the window manager's activation
// comes after the picker's answer); it answers the first code of the dialog's list that is not
// the one shown.
int32_t pickAnotherCode(ObservationDialog& dialog, int32_t, const QString& code, float, float)
{
    {
        QWidget picker;
        picker.show();
        picker.activateWindow();
        QApplication::setActiveWindow(&picker);
        QApplication::processEvents();
    }
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.activateWindow();
        QApplication::setActiveWindow(&dialog);
    });
    for (int i = 0; i < dialog.dcbKuerzel->count(); ++i)
        if (dialog.dcbKuerzel->itemText(i) != code)
            return dialog.dcbKuerzel->itemData(i).toInt();
    return 0;
}

void PrintTo(const StampCase& c, std::ostream* os)
{
    *os << c.name;
}

class SavedStamp : public Walk, public ::testing::WithParamInterface<StampCase> {};

TEST_P(SavedStamp, ASaveInTheDialogStampsTheRecord)
{
    const StampCase& c = GetParam();
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(c.kind);
    ASSERT_NE(dialog, nullptr);
    if (c.tab >= 0) {
        auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
        ASSERT_NE(tabs, nullptr);
        tabs->setCurrentIndex(c.tab);
        QApplication::processEvents();
    }
    const QString id =
        c.idBox ? dialog->findChild<QLineEdit*>(QLatin1String(c.idBox))->text() : currentId(c.kind);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_NE(
        stored(QStringLiteral("SELECT AenderungDatum FROM %1 WHERE ID=%2").arg(QLatin1String(c.table), id))
            .left(10),
        QDate::currentDate().toString(Qt::ISODate));
    if (c.edit == Edit::CodePicker) {
        ObservationDialog::setCodePicker(pickAnotherCode);
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(c.box));
        ASSERT_NE(button, nullptr);
        button->click();
        ObservationDialog::setCodePicker(nullptr);
        QApplication::processEvents();
        QApplication::processEvents();
    } else {
        ASSERT_NE(type(dialog, c.box, QStringLiteral("Neu")), nullptr);
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
    }
    if (c.edit == Edit::AwayAndBack) {
        main()->activateWindow();
        QApplication::setActiveWindow(main());
        QApplication::processEvents();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
    }
    if (c.edit == Edit::CheckButton) {
        // The check stores the edit.
        auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
        ASSERT_NE(bar, nullptr);
        bar->button(QStringLiteral("check"))->trigger();
        QApplication::processEvents();
        if (frmErrorLog* findings = ErrorFormManager::instance().ErrForm())
            findings->close();
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        QApplication::processEvents();
        const QString column =
            dialog->findChild<QWidget*>(QLatin1String(c.box))->property("DataField").toString();
        EXPECT_EQ(stored(QStringLiteral("SELECT %1 FROM %2 WHERE ID=%3").arg(column, QLatin1String(c.table), id)),
                  QStringLiteral("Neu"));
    }
    // "Letzte Änderung" shows the time of the edit, which the save stores as shown.
    const QString shown = dialog->findChild<QLineEdit*>(QLatin1String(c.stampBox))->text();
    EXPECT_TRUE(shown.startsWith(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))) << shown.toStdString();
    closeWithBar(dialog);
    EXPECT_EQ(DialogManager::instance().FormWindow(c.kind), nullptr);
    const QString stamp =
        stored(QStringLiteral("SELECT AenderungDatum FROM %1 WHERE ID=%2").arg(QLatin1String(c.table), id));
    EXPECT_TRUE(stamp.startsWith(QDate::currentDate().toString(Qt::ISODate))) << stamp.toStdString();
    EXPECT_EQ(stamp, QDateTime::fromString(shown, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                         .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        << shown.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, SavedStamp,
    ::testing::Values(StampCase{"Section", DialogKind::UHaltung, "txtStrasse", "UHaltung"},
                      StampCase{"Survey", DialogKind::Untersuchung, "txtAuftragnehmer", "Untersuchung"},
                      StampCase{"Property", DialogKind::Liegenschaft, "txtLiegenschaftNr", "Liegenschaft"},
                      StampCase{"Manhole", DialogKind::USchacht, "txtStrasse", "USchacht"},
                      StampCase{"SurveyDay", DialogKind::Untersuchungstag, "txtFirma", "Untersuchungstag"},
                      StampCase{"SectionObservation", DialogKind::Inspektion, "txtBemerkung", "Inspektion"},
                      StampCase{"ManholeObservation", DialogKind::InspektionSchacht, "txtBemerkung",
                                "Inspektion_Schacht"},
                      StampCase{"SectionRun", DialogKind::UHaltung, "txtUntersucherO", "Zustand", 1, "txtIDO",
                                "txtAenderungDatumO"},
                      StampCase{"SectionByCheckButton", DialogKind::UHaltung, "txtStrasse", "UHaltung", -1, nullptr,
                                "txtAenderungDatum", Edit::CheckButton},
                      StampCase{"SectionRunByCheckButton", DialogKind::UHaltung, "txtUntersucherO", "Zustand", 1,
                                "txtIDO", "txtAenderungDatumO", Edit::CheckButton},
                      StampCase{"ManholeByCheckButton", DialogKind::USchacht, "txtStrasse", "USchacht", -1, nullptr,
                                "txtAenderungDatum", Edit::CheckButton},
                      StampCase{"SurveyDayAwayAndBack", DialogKind::Untersuchungstag, "txtFirma", "Untersuchungstag",
                                -1, nullptr, "txtAenderungDatum", Edit::AwayAndBack},
                      StampCase{"SectionObservationAwayAndBack", DialogKind::Inspektion, "txtBemerkung",
                                "Inspektion", -1, nullptr, "txtAenderungDatum", Edit::AwayAndBack},
                      StampCase{"SectionObservationByCodePicker", DialogKind::Inspektion, "btnSelKuerzel",
                                "Inspektion", -1, nullptr, "txtAenderungDatum", Edit::CodePicker},
                      StampCase{"ManholeObservationByCodePicker", DialogKind::InspektionSchacht, "btnSelKuerzel",
                                "Inspektion_Schacht", -1, nullptr, "txtAenderungDatum", Edit::CodePicker}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return std::string(info.param.name); });

TEST_F(Walk, TheSectionDialogOpenedFromTheTreeShowsItsSectionsTime)
{
    Main* w = start(QStringLiteral("UPDATE UHaltung SET AenderungDatum = '2020-01-0' || ID || ' 08:30:00';"));
    ASSERT_NE(w, nullptr);
    TreeManager* tree = TreeManager::instance();
    ASSERT_NE(tree, nullptr);
    // The runs 4 (section 3) and 7 (section 5): selected in the tree, then "Bearbeiten".
    for (const auto& [run, survey, section] : {std::tuple{4, 2, 3}, std::tuple{7, 3, 5}}) {
        TreeLevel level = 3;
        QTreeWidgetItem* node = tree->MoveToNodeById(run, survey, level, true, true);
        ASSERT_NE(node, nullptr) << run;
        tree->Edit(true);
        QApplication::processEvents();
        QWidget* dialog = DialogManager::instance().FormWindow(DialogKind::UHaltung);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtID"))->text(), QString::number(section));
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtAenderungDatum"))->text(),
                  QStringLiteral("0%1.01.2020 08:30:00").arg(section));
    }
}

// ---- The remark of a section's run --------------------------------------------------------------------

TEST_F(Walk, TheRunTabsShowTheStoredRemarkAndStoreWhatIsTyped)
{
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    ASSERT_NE(tabs, nullptr);
    struct Run {
        int tab;
        const char* remark;
        const char* idBox;
        QString id;
    };
    Run runs[] = {{1, "txtBemerkungO", "txtIDO", {}}, {2, "txtBemerkungU", "txtIDU", {}}};
    for (Run& run : runs) {
        ASSERT_TRUE(tabs->isTabEnabled(run.tab)) << run.tab;
        tabs->setCurrentIndex(run.tab);
        QApplication::processEvents();
        run.id = dialog->findChild<QLineEdit*>(QLatin1String(run.idBox))->text();
        ASSERT_FALSE(run.id.isEmpty());
        auto* remark = dialog->findChild<QPlainTextEdit*>(QLatin1String(run.remark));
        ASSERT_NE(remark, nullptr);
        const QString before = stored(QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID=") + run.id);
        ASSERT_FALSE(before.isEmpty()) << run.id.toStdString();
        EXPECT_EQ(remark->toPlainText(), before);
        remark->setFocus(Qt::MouseFocusReason);
        remark->selectAll();
        QTest::keyClicks(remark, QStringLiteral("Neue Bemerkung ") + run.id);
    }
    closeWithBar(dialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
    for (const Run& run : runs)
        EXPECT_EQ(stored(QStringLiteral("SELECT Bemerkung FROM Zustand WHERE ID=") + run.id),
                  QStringLiteral("Neue Bemerkung ") + run.id);

    // Opened again, the dialog shows what was stored.
    dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    for (const Run& run : runs)
        EXPECT_EQ(dialog->findChild<QPlainTextEdit*>(QLatin1String(run.remark))->toPlainText(),
                  QStringLiteral("Neue Bemerkung ") + run.id);
}

// ---- A date that does not exist -------------------------------------------------------------------

namespace {

// Answers every box as a user does, with the box taking the activation from its dialog while it
// is shown, as a real box does; keeps the window the box was shown over.
class ActivatingBoxes : public forms::MsgBoxHandler {
public:
    ActivatingBoxes() : m_previous(forms::setMsgBoxHandler(this)) {}
    ~ActivatingBoxes() override { forms::setMsgBoxHandler(m_previous); }
    int answer(const forms::MsgBoxRequest& request) override
    {
        prompts << request.prompt;
        owners << (request.owner ? request.owner->window() : nullptr);
        if (m_depth++ == 0) {
            QWidget box;
            box.setWindowTitle(request.caption);
            box.show();
            box.activateWindow();
            QApplication::setActiveWindow(&box);
            QApplication::processEvents();
            box.close();
            // A box closed gives the activation back to the window it was shown over.
            if (QWidget* over = owners.last()) {
                over->activateWindow();
                QApplication::setActiveWindow(over);
            }
            QApplication::processEvents();
        }
        --m_depth;
        return forms::vbOK;
    }
    QStringList prompts;
    QList<QPointer<QWidget>> owners;

private:
    forms::MsgBoxHandler* m_previous;
    int m_depth = 0;
};

} // namespace

TEST_F(Walk, AnImpossibleDateGivesOneBoxOverItsDialogAndNoLoop)
{
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(DialogKind::Untersuchung);
    ASSERT_NE(dialog, nullptr);
    ActivatingBoxes user;
    QLineEdit* date = type(dialog, "txtAuftragsdatum", QStringLiteral("31.02.2006"));
    ASSERT_NE(date, nullptr);
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(user.prompts.size(), 1) << user.prompts.join('|').toStdString();
    EXPECT_EQ(user.prompts.at(0), QStringLiteral("Bitte geben Sie ein gültiges Datum ein oder lassen Sie das Feld leer!"));
    EXPECT_EQ(user.owners.at(0).data(), dialog);
    EXPECT_EQ(QApplication::activeWindow(), dialog);
    EXPECT_EQ(dialog->focusWidget(), date);

    // The user goes to the main window and back: no further box.
    main()->activateWindow();
    QApplication::setActiveWindow(main());
    QApplication::processEvents();
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(user.prompts.size(), 1) << user.prompts.join('|').toStdString();
    EXPECT_EQ(date->text(), QStringLiteral("31.02.2006"));

    // A date that exists is taken.
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("28.02.2006"));
    QTest::keyClick(date, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(user.prompts.size(), 1);
}

// ---- The size of a dialog -----------------------------------------------------------------------------

struct SizeCase {
    const char* name;
    DialogKind kind;
    const char* form;
    bool mainMaximized; // the main window maximized, as users keep it: no shown window has a frame
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class StoredSize : public Walk, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(StoredSize, ADialogOpensAtItsStoredSizeWithinTheScreen)
{
    const SizeCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    if (c.mainMaximized) {
        w->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_TRUE(w->isMaximized());
    }
    const QString key = QStringLiteral("Dialoge\\") + QLatin1String(c.form);
    QStringList heights;
    QStringList widths;
    QStringList places;
    for (int open = 1; open <= 5; ++open) {
        QDialog* dialog = openDialog(c.kind);
        ASSERT_NE(dialog, nullptr) << open;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        EXPECT_EQ(outsideScreen(dialog), std::string()) << open;
        closeWithBar(dialog);
        ASSERT_EQ(DialogManager::instance().FormWindow(c.kind), nullptr);
        heights << registryValue(key, QStringLiteral("Height"));
        widths << registryValue(key, QStringLiteral("Width"));
        places << registryValue(key, QStringLiteral("Left")) + QLatin1Char('/') +
                      registryValue(key, QStringLiteral("Top"));
    }
    EXPECT_EQ(heights.size(), 5);
    EXPECT_EQ(QSet<QString>(places.begin(), places.end()).size(), 1) << places.join(',').toStdString();
    EXPECT_EQ(QSet<QString>(heights.begin(), heights.end()).size(), 1) << heights.join(',').toStdString();
    EXPECT_EQ(QSet<QString>(widths.begin(), widths.end()).size(), 1) << widths.join(',').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, StoredSize,
    ::testing::Values(SizeCase{"Section", DialogKind::UHaltung, "frmUHaltung", false},
                      SizeCase{"Observations", DialogKind::Inspektion, "frmInspektion", false},
                      SizeCase{"Survey", DialogKind::Untersuchung, "frmUntersuchung", false},
                      SizeCase{"SectionOverMaximized", DialogKind::UHaltung, "frmUHaltung", true},
                      SizeCase{"ObservationsOverMaximized", DialogKind::Inspektion, "frmInspektion", true},
                      SizeCase{"SurveyOverMaximized", DialogKind::Untersuchung, "frmUntersuchung", true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// A placement stored larger than the screen (by an earlier version, or on a larger screen) opens
// within the screen.
TEST_F(Walk, ADialogStoredLargerThanTheScreenOpensWithinIt)
{
    registry::Store store = PrivateRegistry::user();
    const QString key = userKey(QStringLiteral("Dialoge\\frmUHaltung"));
    store.setValue(key, registry::Value::string(QStringLiteral("Top"), QStringLiteral("0")));
    store.setValue(key, registry::Value::string(QStringLiteral("Left"), QStringLiteral("0")));
    store.setValue(key, registry::Value::string(QStringLiteral("Height"), QStringLiteral("30000")));
    store.setValue(key, registry::Value::string(QStringLiteral("Width"), QStringLiteral("30000")));
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(outsideScreen(dialog), std::string());
    EXPECT_LT(dialog->frameGeometry().height(), forms::twipsToPixels(30000));
}

// ---- Windows that stay with their owner ------------------------------------------------------------

TEST_F(Walk, TheRecordDialogsAndTheGraphicStayOverTheMainWindow)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    for (DialogKind kind : {DialogKind::Liegenschaft, DialogKind::Untersuchung, DialogKind::UHaltung,
                            DialogKind::USchacht, DialogKind::Inspektion, DialogKind::Untersuchungstag}) {
        QDialog* dialog = openDialog(kind);
        ASSERT_NE(dialog, nullptr) << int(kind);
        ASSERT_NE(dialog->windowHandle(), nullptr);
        EXPECT_EQ(dialog->windowHandle()->transientParent(), w->windowHandle()) << int(kind);
    }
    w->mnuBerichteHaltungsgrafik->trigger();
    QApplication::processEvents();
    GrafikManager* grafik = GrafikManager::installed();
    ASSERT_NE(grafik, nullptr);
    hltg::frmHltgGrafik* window = grafik->Grafik().window();
    if (!window) {
        grafik->Show(1, true);
        window = grafik->Grafik().window();
    }
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), w->windowHandle());
}

TEST_F(Walk, HelpOpenedFromAModalDialogIsAboveItAndUsable)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QWindow* helpParent = nullptr;
    QWindow* dialogWindow = nullptr;
    QString page;
    OnModal onSettings([&](QDialog& dialog) {
        auto* settings = qobject_cast<frmEinstellungen*>(&dialog);
        if (settings) {
            settings->cmdHilfe->click();
            QApplication::processEvents();
            page = helpPage();
            if (help::HelpWindow* h = help::windowOf(app::HelpFile()); h && h->windowHandle())
                helpParent = h->windowHandle()->transientParent();
            dialogWindow = dialog.windowHandle();
        }
        dialog.reject();
    });
    w->mnuOptionenEinstellungen->trigger();
    ASSERT_TRUE(onSettings.done());
    EXPECT_EQ(page, contextPage(frmEinstellungen::kHelpContext));
    ASSERT_NE(dialogWindow, nullptr);
    EXPECT_EQ(helpParent, dialogWindow);
}

// ---- The graphic and the selection window ---------------------------------------------------------

namespace {

// The section a page of the graphic is drawn for: the first value of its data head (": S001"),
// which is the section's name; the names of its manholes follow it.
QString drawnSection(hltg::frmHltgGrafik* window)
{
    for (const QString& line : window->canvas().dump().split(QLatin1Char('\n'))) {
        const qsizetype quote = line.indexOf(QStringLiteral("\": "));
        if (line.startsWith(QStringLiteral("text ")) && quote > 0)
            return line.mid(quote + 3).chopped(1);
    }
    return QString();
}

} // namespace

// With "navigieren" pressed in the selection window, a click on a section moves the section dialog
// and the graphic to it; the walk is taken with the dialog closed and with it open.
TEST_F(Walk, TheGraphicFollowsTheSelectionWindowsNavigation)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GrafikManager* grafik = GrafikManager::installed();
    ASSERT_NE(grafik, nullptr);
    // The page's head names the section.
    grafik->Grafik().settings()->SetKopfStandard();
    grafik->Grafik().settings()->SetDatenStandard();
    grafik->Grafik().settings()->SaveToRegistry();
    grafik->Show(1, true);
    QApplication::processEvents();
    hltg::frmHltgGrafik* window = grafik->Grafik().window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(drawnSection(window), QStringLiteral("S001"));

    w->mnuDatenAuswahl->trigger();
    QApplication::processEvents();
    frmAuswahl* selection = AuswahlManager::instance().form();
    ASSERT_NE(selection, nullptr);
    selection->SetAuswahl(1);
    ASSERT_EQ(selection->lstHaltungen->count(), 2);
    selection->chkMoveRS->click();
    ASSERT_TRUE(selection->chkMoveRS->isChecked());
    const auto clickOn = [&](int row) {
        QListWidgetItem* item = selection->lstHaltungen->item(row);
        const QRect r = selection->lstHaltungen->visualItemRect(item);
        QTest::mouseClick(selection->lstHaltungen->viewport(), Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
    };
    for (const auto& [row, name] : {std::pair{1, "S002"}, std::pair{0, "S001"}, std::pair{1, "S002"}}) {
        clickOn(row);
        EXPECT_EQ(drawnSection(window), QLatin1String(name));
    }
    // The section dialog opened now shows the section reached; from then on both follow the clicks.
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("S002"));
    EXPECT_EQ(drawnSection(window), QStringLiteral("S002"));
    for (const auto& [row, name] : {std::pair{0, "S001"}, std::pair{1, "S002"}}) {
        clickOn(row);
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QLatin1String(name));
        EXPECT_EQ(drawnSection(window), QLatin1String(name));
    }
}

// ---- The explorer tree ---------------------------------------------------------------------------------

namespace {

QStringList& capturedWarnings()
{
    static QStringList warnings;
    return warnings;
}

void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        capturedWarnings() << message;
}

// What the table view shows: its caption and its cells.
QString tableShown(Main* w)
{
    QStringList cells{w->Grid()->Caption()};
    if (QAbstractItemModel* model = w->dgdExplorer->model())
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                cells << model->index(r, c).data().toString();
    return cells.join(QLatin1Char('|'));
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* node, const QString& text)
{
    for (int i = 0; node && i < node->childCount(); ++i)
        if (node->child(i)->text(0) == text)
            return node->child(i);
    return nullptr;
}

} // namespace

TEST_F(Walk, TheTreeShowsWhatCanBeExpandedAndLoadsItOnExpanding)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QTreeWidget* tree = w->treExplorer;
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* property = tree->topLevelItem(0)->child(0);
    ASSERT_NE(property, nullptr);
    ASSERT_EQ(property->childCount(), 0);
    EXPECT_EQ(property->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);

    // The tree's own arrow loads the surveys.
    tree->expandItem(property);
    QApplication::processEvents();
    ASSERT_EQ(property->childCount(), 3);
    EXPECT_TRUE(property->isExpanded());

    // A double-click loads the groups of a survey and leaves it expanded.
    QTreeWidgetItem* survey = property->child(2);
    EXPECT_EQ(survey->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    tree->scrollToItem(survey);
    const QRect r = tree->visualItemRect(survey);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
    ASSERT_EQ(survey->childCount(), 3);
    EXPECT_TRUE(survey->isExpanded());

    // A group without members, once loaded, has no arrow.
    QTreeWidgetItem* manholes = childNamed(survey, QStringLiteral("Schächte"));
    ASSERT_NE(manholes, nullptr);
    tree->expandItem(manholes);
    QApplication::processEvents();
    if (manholes->childCount() == 0) {
        EXPECT_NE(manholes->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }
}

TEST_F(Walk, TheTableFollowsTheTreesArrowKeysWithoutFailedConnections)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QTreeWidget* tree = w->treExplorer;
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QTreeWidgetItem* property = root->child(0);
    ASSERT_NE(property, nullptr);
    tree->expandItem(property);
    QApplication::processEvents();
    ASSERT_GE(property->childCount(), 2);

    capturedWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureWarnings);
    tree->setFocus();
    // Clicks on two surveys, then the arrow keys.
    QStringList captions;
    for (int i : {0, 1}) {
        QTreeWidgetItem* survey = property->child(i);
        tree->scrollToItem(survey);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(survey).center());
        QApplication::processEvents();
        captions << tableShown(w);
    }
    QTest::keyClick(tree, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(tree->currentItem(), property->child(0));
    EXPECT_EQ(tableShown(w), captions.at(0));
    QTest::keyClick(tree, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(tree->currentItem(), property->child(1));
    EXPECT_EQ(tableShown(w), captions.at(1));
    QTest::keyClick(tree, Qt::Key_Up);
    QTest::keyClick(tree, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_EQ(tree->currentItem(), property);
    EXPECT_EQ(w->Grid()->Level(), 1); // the surveys of the property
    qInstallMessageHandler(previous);
    EXPECT_NE(captions.at(0), captions.at(1));
    for (const QString& warning : capturedWarnings())
        EXPECT_FALSE(warning.contains(QStringLiteral("QObject::connect"))) << warning.toStdString();
}

// ---- Help ---------------------------------------------------------------------------------------------

TEST_F(Walk, F1AndTheHelpButtonOfTheSectionDialogOpenItsTabsPage)
{
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    ASSERT_NE(tabs, nullptr);
    const int expected[] = {2316, 2318, 2318, 2320};
    for (int tab = 0; tab < tabs->count() && tab < 4; ++tab) {
        SCOPED_TRACE(tab);
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        help::closeAll();
        QWidget* focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_F1);
        QApplication::processEvents();
        EXPECT_EQ(helpPage(), contextPage(expected[tab]));
        EXPECT_NE(helpPage(), QStringLiteral("index.html"));
        help::closeAll();
        dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))
            ->button(QStringLiteral("help"))
            ->trigger();
        QApplication::processEvents();
        EXPECT_EQ(helpPage(), contextPage(expected[tab]));
    }
    EXPECT_FALSE(asked(boxes, QStringLiteral("HelpContextID fehlt."))) << boxes.prompts().join('|').toStdString();
}

TEST_F(Walk, F1InTheSettingsOpensThePageOfItsTab)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QStringList pages;
    OnModal onSettings([&](QDialog& dialog) {
        auto* settings = qobject_cast<frmEinstellungen*>(&dialog);
        if (settings) {
            settings->activateWindow();
            QApplication::setActiveWindow(settings);
            QApplication::processEvents();
            QTest::keyClick(settings->focusWidget() ? settings->focusWidget() : settings, Qt::Key_F1);
            QApplication::processEvents();
            pages << helpPage();
            help::closeAll();
            // The user comes back to the dialog and clicks the tab "Fehler".
            settings->activateWindow();
            QApplication::setActiveWindow(settings);
            settings->SSTab1->setCurrentIndex(4);
            settings->SSTab1->setFocus();
            QApplication::processEvents();
            QTest::keyClick(settings->focusWidget() ? settings->focusWidget() : settings, Qt::Key_F1);
            QApplication::processEvents();
            pages << helpPage();
        }
        dialog.reject();
    });
    w->mnuOptionenEinstellungen->trigger();
    ASSERT_TRUE(onSettings.done());
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages.at(0), contextPage(frmEinstellungen::kHelpContext));
    EXPECT_EQ(pages.at(1), contextPage(2614)) << pages.join(QLatin1Char(' ')).toStdString();
    for (const QString& page : pages)
        EXPECT_NE(page, QStringLiteral("index.html"));
}

// ---- Smaller things ----------------------------------------------------------------------------------

namespace {

// A progress window that notes the main window's status text when a run begins.
class StatusNotingProgress : public forms::FakeProgressWindow {
public:
    explicit StatusNotingProgress(QStringList* notes) : m_notes(notes) {}
    void Init(const QString& text1, const QString& text2, int32_t max, int32_t min,
              const QString& caption) override
    {
        FakeProgressWindow::Init(text1, text2, max, min, caption);
        if (BasicMainWindow* w = mainprogram::mainWindow())
            *m_notes << caption + QLatin1Char('|') + w->StatusText();
    }

private:
    QStringList* m_notes;
};

} // namespace

TEST_F(Walk, TheStatusBarNamesTheClassificationThatRuns)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QStringList notes;
    const forms::ProgressFactory previous = forms::setProgressFactory(
        [&notes](QWidget*) -> std::unique_ptr<forms::ProgressWindow> {
            return std::make_unique<StatusNotingProgress>(&notes);
        });
    // The survey 2006 in the tree, then Daten > Bewertung; the parameters confirmed.
    TreeLevel level = 1;
    ASSERT_NE(TreeManager::instance()->MoveToNodeById(3, 1, level, true, true), nullptr);
    w->treExplorer->setFocus();
    OnModal ok([](QDialog& dialog) {
        if (auto* button = dialog.findChild<QPushButton*>(QStringLiteral("cmdOK")))
            button->click();
        else
            dialog.accept();
    });
    TreeManager::instance()->Bewerten();
    QApplication::processEvents();
    forms::setProgressFactory(previous);
    // Each run of the 2006 classifiers (sections, manholes) under its own name.
    bool seen2006 = false;
    for (const QString& note : notes) {
        const QString caption = note.section(QLatin1Char('|'), 0, 0);
        if (!caption.startsWith(QStringLiteral("ISYBAU 2006")))
            continue;
        seen2006 = seen2006 || caption == QStringLiteral("ISYBAU 2006 Bewertung");
        EXPECT_EQ(note.section(QLatin1Char('|'), 1), caption + QStringLiteral("...")) << note.toStdString();
    }
    EXPECT_TRUE(seen2006) << notes.join(QLatin1Char(';')).toStdString();
}

TEST_F(Walk, TheOpenDialogStartsInTheUsersProjectFolder)
{
    Main* w = start(QString(), false);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(catalogue().isOpen());
    forms::FileDialogScript files;
    files.script(QString()); // cancelled
    w->cmdOeffnen();
    ASSERT_EQ(files.requests().size(), 1);
    EXPECT_EQ(files.requests().at(0).options.initialDir, modUtil::SampleProjectFolder());
}

TEST_F(Walk, TheManholeDialogShowsTheTemperatureAsStored)
{
    ASSERT_NE(start(QStringLiteral("UPDATE Zustand_Schacht SET Temperatur = 11.5;")), nullptr);
    QDialog* dialog = openDialog(DialogKind::USchacht);
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtTemperatur"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("11,50"));
}

TEST_F(Walk, TheListsOfTheSectionDialogShowTheirWholeTexts)
{
    ASSERT_NE(start(), nullptr);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    ASSERT_NE(tabs, nullptr);
    // At the smallest size the dialog takes (a user's screen of 1024 pixels holds it).
    dialog->resize(dialog->minimumSizeHint());
    QApplication::processEvents();
    EXPECT_LE(dialog->frameGeometry().width(), 1024);
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        for (QComboBox* combo : tabs->widget(tab)->findChildren<QComboBox*>()) {
            if (!combo->isVisible() || combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = combo->isEditable();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->currentText()), field.width())
                << tab << " " << combo->objectName().toStdString() << " " << combo->currentText().toStdString()
                << " w=" << combo->width() << " hint=" << combo->sizeHint().width()
                << " min=" << combo->minimumSizeHint().width() << " n=" << combo->count()
                << " policy=" << int(combo->sizeAdjustPolicy()) << " dlg=" << dialog->width();
        }
    }
}

// ---- The table view after a record dialog stored --------------------------------------------------------

namespace {

// The cells of the table view's column caption, row by row.
QStringList columnShown(Main* w, const QString& caption)
{
    QStringList cells;
    QAbstractItemModel* model = w->dgdExplorer->model();
    for (int c = 0; model && c < model->columnCount(); ++c) {
        if (model->headerData(c, Qt::Horizontal).toString() != caption)
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            cells << model->index(r, c).data().toString();
    }
    return cells;
}

} // namespace

struct TableCase {
    const char* name;
    DialogKind kind;
    const char* box;    // the box the user edits (a date picker gets the date 01.01.2000)
    const char* column; // the table view's column that shows it
    QList<int> path;    // the tree node chosen, by the positions of its children from the project
    const char* shown = "Neuer Wert";
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class TableAfterStore : public Walk, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableAfterStore, TheTableViewShowsWhatTheDialogStored)
{
    const TableCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    QTreeWidget* tree = w->treExplorer;
    QTreeWidgetItem* node = tree->topLevelItem(0);
    for (int child : c.path) {
        tree->expandItem(node);
        QApplication::processEvents();
        ASSERT_NE(node, nullptr);
        node = node->child(child);
        ASSERT_NE(node, nullptr) << child;
    }
    tree->setFocus(Qt::MouseFocusReason);
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QApplication::processEvents();
    ASSERT_FALSE(columnShown(w, QLatin1String(c.column)).isEmpty()) << tableShown(w).toStdString();
    const QString shown = QString::fromUtf8(c.shown);
    ASSERT_FALSE(columnShown(w, QLatin1String(c.column)).contains(shown));

    QDialog* dialog = openDialog(c.kind);
    ASSERT_NE(dialog, nullptr);
    if (auto* date = dialog->findChild<forms::DateBox*>(QLatin1String(c.box))) {
        ASSERT_NE(type(dialog, c.box, QStringLiteral("01.01.2000")), nullptr);
        EXPECT_EQ(date->date(), QDate(2000, 1, 1));
    } else {
        ASSERT_NE(type(dialog, c.box, QStringLiteral("Neuer Wert")), nullptr);
    }
    closeWithBar(dialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(c.kind), nullptr);
    EXPECT_TRUE(columnShown(w, QLatin1String(c.column)).contains(shown)) << tableShown(w).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, TableAfterStore,
    ::testing::Values(TableCase{"Property", DialogKind::Liegenschaft, "txtZustaendigkeitA", "Nutzer", {}},
                      TableCase{"Section", DialogKind::UHaltung, "txtStrasse", "Strasse", {0, 0, 0}},
                      TableCase{"Survey", DialogKind::Untersuchung, "txtBildverzeichnis", "Bildverzeichnis", {0}},
                      TableCase{"SectionObservation", DialogKind::Inspektion, "txtBemerkung", "Bemerkung",
                                {0, 0, 0, 0}},
                      TableCase{"Manhole", DialogKind::USchacht, "txtName", "Name", {0, 0, 2}},
                      TableCase{"SurveyDay", DialogKind::Untersuchungstag, "dtpUtagDatum", "Erster Untersuchungstag",
                                {0}, "01.01.2000"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

// ---- A section made in the section dialog ---------------------------------------------------------------

namespace {

// The survey's node chosen in the tree with a click, as the user chooses it.
QTreeWidgetItem* clickSurvey(Main* w, int survey, int property)
{
    TreeLevel level = 1;
    QTreeWidgetItem* node = TreeManager::instance()->MoveToNodeById(survey, property, level, true, true);
    if (!node)
        return nullptr;
    QTreeWidget* tree = w->treExplorer;
    tree->scrollToItem(node);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    QApplication::processEvents();
    return node;
}

// The entries of a group of a survey ("H" Haltungen, "L" Leitungen) as the tree shows them once the
// user has expanded the survey and the group.
QStringList groupEntries(Main* w, QTreeWidgetItem* survey, const QString& group)
{
    QTreeWidget* tree = w->treExplorer;
    tree->expandItem(survey);
    QApplication::processEvents();
    QStringList entries;
    for (int i = 0; i < survey->childCount(); ++i) {
        QTreeWidgetItem* node = survey->child(i);
        if (!treenode::key(node).endsWith(group))
            continue;
        tree->expandItem(node);
        QApplication::processEvents();
        for (int j = 0; j < node->childCount(); ++j)
            entries << node->child(j)->text(0);
    }
    return entries;
}

} // namespace

struct NewSectionCase {
    const char* name;
    bool byBar; // the navigation bar's new button, else Dialoge > Haltung / Leitung on the empty survey
};

void PrintTo(const NewSectionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewSection : public Walk, public ::testing::WithParamInterface<NewSectionCase> {};

// A section made in the section dialog, given a name and a run there, is a section ("Haltung") and
// appears in the tree under the survey's "Haltungen".
TEST_P(NewSection, IsASectionAndAppearsInTheTree)
{
    // Dialoge > Haltung / Leitung makes a section where the project has none yet.
    Main* w = start(GetParam().byBar ? QString()
                                     : QStringLiteral("DELETE FROM Inspektion; DELETE FROM Zustand; "
                                                      "DELETE FROM UHaltung;"));
    ASSERT_NE(w, nullptr);
    if (GetParam().byBar) {
        // The dialog shows a section of the sample; the user adds a new one after it (with a check
        // mode that lets the user leave a section with findings).
        GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
        QDialog* dialog = openDialog(DialogKind::UHaltung);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("new"))->trigger();
        QApplication::processEvents();
    }
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QString());
    type(dialog, "txtName", QStringLiteral("NEU-1"));
    dialog->findChild<QPushButton*>(QStringLiteral("btnNewDelO"))->click();
    QApplication::processEvents();
    closeWithBar(dialog);
    EXPECT_FALSE(dialog->isVisible()) << boxes.prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT AnlagenTyp FROM UHaltung WHERE Name = 'NEU-1'")), QStringLiteral("1"));
    QTreeWidgetItem* survey =
        clickSurvey(w, stored(QStringLiteral("SELECT UntersuchungID FROM UHaltung WHERE Name = 'NEU-1'")).toInt(), 1);
    ASSERT_NE(survey, nullptr);
    const QStringList sections = groupEntries(w, survey, QStringLiteral("H"));
    EXPECT_TRUE(sections.contains(QStringLiteral("NEU-1 (O)"))) << sections.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groupEntries(w, survey, QStringLiteral("L")), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Walk, NewSection,
                         ::testing::Values(NewSectionCase{"FromTheDialogMenu", false},
                                           NewSectionCase{"ByTheBarsNewButton", true}),
                         [](const ::testing::TestParamInfo<NewSectionCase>& info) {
                             return std::string(info.param.name);
                         });

// With the check mode at its default ("Datensatzwechsel verhindern"), the bar's new button on a
// section whose run lacks its end code, being entered, makes no record: the error list names the
// findings and a box says that the new record waits for them.
TEST_F(Walk, TheNewButtonSaysThatTheNewRecordWaitsForTheFindings)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(GlobalVars::instance().mEinstellungen->DialogPruefung(), 2);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    // A new section of the sample's 2006 survey (the tree's "Neu..." on its "Haltungen") with a run
    // that has only its start code.
    QTreeWidgetItem* survey = clickSurvey(w, 3, 1);
    ASSERT_NE(survey, nullptr);
    QTreeWidget* tree = w->treExplorer;
    tree->expandItem(survey);
    QApplication::processEvents();
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < survey->childCount(); ++i)
        if (treenode::key(survey->child(i)).endsWith(QLatin1Char('H')))
            group = survey->child(i);
    ASSERT_NE(group, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
    QApplication::processEvents();
    TreeManager::instance()->menuEntry(QStringLiteral("mnuPopTreeNeu"))->trigger();
    QApplication::processEvents();
    ASSERT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QString());
    type(dialog, "txtName", QStringLiteral("NEU-3"));
    dialog->findChild<QPushButton*>(QStringLiteral("btnNewDelO"))->click();
    QApplication::processEvents();
    const QString sections = stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    boxes.clear();
    bar->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), sections);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("NEU-3"));
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(boxes.calls().size(), 1) << boxes.prompts().join('|').toStdString();
    EXPECT_EQ(boxes.calls().first().prompt, frmUHaltung::kSectionWaits)
        << boxes.prompts().join('|').toStdString();
    EXPECT_EQ(boxes.calls().first().title, QStringLiteral("Hinweis"));
}

// With the check mode "Datensatzwechsel verhindern", every button of the bar that leaves a section
// (the moves and the new button) holds to one rule and says so in one box: a section whose run has
// a finding, typed into the run a moment before and not yet stored, is not left, the box says why,
// and the error list names the finding; what was typed stays in its box.
struct LeaveCase {
    const char* name;
    const char* button;
};

void PrintTo(const LeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

class LeaveFaultySection : public Walk, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveFaultySection, IsRefusedWithOneBoxWhicheverButtonLeavesIt)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(GlobalVars::instance().mEinstellungen->DialogPruefung(), 2);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(currentId(DialogKind::UHaltung), QStringLiteral("1"));
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    const QString sections = stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    // The run from above of the ISYBAU 96 section S001 gets a video tape number longer than its
    // three characters (finding 150).
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    QApplication::processEvents();
    type(dialog, "txtVKassetteNrO", QStringLiteral("12345"));
    boxes.clear();
    bar->button(QLatin1String(GetParam().button))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(currentId(DialogKind::UHaltung), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), sections);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtVKassetteNrO"))->text(), QStringLiteral("12345"));
    ASSERT_EQ(boxes.calls().size(), 1) << boxes.prompts().join('|').toStdString();
    EXPECT_EQ(boxes.calls().first().prompt, frmUHaltung::kSectionWaits);
    EXPECT_EQ(boxes.calls().first().title, QStringLiteral("Hinweis"));
    frmErrorLog* list = ErrorFormManager::instance().ErrForm();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Walk, LeaveFaultySection,
                         ::testing::Values(LeaveCase{"TheNewButton", "new"}, LeaveCase{"TheNextButton", "next"},
                                           LeaveCase{"TheLastButton", "last"}),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// ---- Closing the section dialog on a section without a run ------------------------------------------

namespace {

// The window's close box as the window system reports a click on it: a spontaneous close event;
// when the window takes it, the window goes.
void clickCloseBox(QWidget* window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event);
    if (event.isAccepted()) {
        window->hide();
        if (window->testAttribute(Qt::WA_DeleteOnClose))
            window->deleteLater();
    }
    QApplication::processEvents();
}

} // namespace

enum class CloseWay { Bar, CloseBox, Escape };

struct CloseWayCase {
    const char* name;
    CloseWay way;
};

void PrintTo(const CloseWayCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseWithoutRun : public Walk, public ::testing::WithParamInterface<CloseWayCase> {};

// Closing the dialog on a section that has no run says that a section needs one, and the dialog
// stays open on that section, whichever way the user closes it.
TEST_P(CloseWithoutRun, SaysSoAndKeepsTheDialogOnTheSection)
{
    Main* w = start(QStringLiteral("DELETE FROM Inspektion WHERE ZustandID IN (SELECT ID FROM Zustand WHERE "
                                   "UHaltungID = 1); DELETE FROM Zustand WHERE UHaltungID = 1;"));
    ASSERT_NE(w, nullptr);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("S001"));
    boxes.clear();
    switch (GetParam().way) {
    case CloseWay::Bar:
        closeWithBar(dialog);
        break;
    case CloseWay::CloseBox:
        clickCloseBox(dialog);
        break;
    case CloseWay::Escape:
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
        break;
    }
    QApplication::processEvents();
    EXPECT_TRUE(asked(boxes, QStringLiteral("Haltungen ohne Untersuchung sind nicht zulässig")))
        << boxes.prompts().join('|').toStdString();
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("S001"));
    EXPECT_EQ(currentId(DialogKind::UHaltung), QStringLiteral("1"));
}

INSTANTIATE_TEST_SUITE_P(
    Walk, CloseWithoutRun,
    ::testing::Values(CloseWayCase{"TheBarsCloseButton", CloseWay::Bar},
                      CloseWayCase{"TheWindowsCloseBox", CloseWay::CloseBox},
                      CloseWayCase{"Escape", CloseWay::Escape}),
    [](const ::testing::TestParamInfo<CloseWayCase>& info) { return std::string(info.param.name); });

// The close box and Esc still close the dialog on a section with a run, and take back a new
// section nothing of which was stored, as the cancel button does.
TEST_F(Walk, TheCloseBoxAndEscCloseOnASectionWithARunAndTakeBackAnUntouchedNewOne)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    clickCloseBox(dialog);
    EXPECT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    ASSERT_NE(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), before);
    boxes.clear();
    QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), before);
    EXPECT_EQ(boxes.prompts(), QStringList());
}

// A new section made with the bar's new button or the tree's "Neu...", given a name and no run, and
// closed by the close box or Esc: the box that a stored section without a run gets says why the
// dialog stays, the dialog stays on the new section with what was typed, and no row without a name
// is left behind; the next new button, after a run was given, makes the next section.
struct CloseNewCase {
    const char* name;
    CloseWay way;
    bool byTree; // the tree's "Neu..." on the survey's "Haltungen", else the bar's new button
};

void PrintTo(const CloseNewCase& c, std::ostream* os)
{
    *os << c.name;
}

class CloseNewWithoutRun : public Walk, public ::testing::WithParamInterface<CloseNewCase> {};

// The tree's "Neu..." on the "Haltungen" of a survey.
void newSectionFromTree(Main* w, int survey)
{
    QTreeWidgetItem* node = clickSurvey(w, survey, 1);
    ASSERT_NE(node, nullptr);
    QTreeWidget* tree = w->treExplorer;
    tree->expandItem(node);
    QApplication::processEvents();
    QTreeWidgetItem* group = nullptr;
    for (int i = 0; i < node->childCount(); ++i)
        if (treenode::key(node->child(i)).endsWith(QLatin1Char('H')))
            group = node->child(i);
    ASSERT_NE(group, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(group).center());
    QApplication::processEvents();
    TreeManager::instance()->menuEntry(QStringLiteral("mnuPopTreeNeu"))->trigger();
    QApplication::processEvents();
}

TEST_P(CloseNewWithoutRun, SaysSoKeepsWhatWasTypedAndLeavesNoEmptyRow)
{
    const CloseNewCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    ASSERT_NE(bar, nullptr);
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    if (c.byTree) {
        newSectionFromTree(w, 1);
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
    } else {
        bar->button(QStringLiteral("new"))->trigger();
    }
    QApplication::processEvents();
    const QString made = currentId(DialogKind::UHaltung);
    ASSERT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QString::number(before.toInt() + 1));
    type(dialog, "txtName", QStringLiteral("NEU-7"));
    type(dialog, "txtStrasse", QStringLiteral("Lindenweg"));
    boxes.clear();
    if (c.way == CloseWay::CloseBox)
        clickCloseBox(dialog);
    else
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(asked(boxes, QStringLiteral("Haltungen ohne Untersuchung sind nicht zulässig")))
        << boxes.prompts().join('|').toStdString();
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(currentId(DialogKind::UHaltung), made);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), QStringLiteral("NEU-7"));
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtStrasse"))->text(), QStringLiteral("Lindenweg"));

    // A run given, the bar's close stores the section with what was typed.
    dialog->findChild<QPushButton*>(QStringLiteral("btnNewDelO"))->click();
    QApplication::processEvents();
    closeWithBar(dialog);
    EXPECT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr)
        << boxes.prompts().join('|').toStdString();
    EXPECT_EQ(stored(QStringLiteral("SELECT Name || '/' || Strasse FROM UHaltung WHERE ID = ") + made),
              QStringLiteral("NEU-7/Lindenweg"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE Name IS NULL OR Trim(Name) = ''")),
              QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QString::number(before.toInt() + 1));

    // The dialog opened again shows a section of the sample, and its new button makes a record.
    dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text().isEmpty());
    boxes.clear();
    dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"))->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes.prompts(), QStringList());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QString::number(before.toInt() + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Walk, CloseNewWithoutRun,
    ::testing::Values(CloseNewCase{"ByTheBarThenTheCloseBox", CloseWay::CloseBox, false},
                      CloseNewCase{"ByTheBarThenEscape", CloseWay::Escape, false},
                      CloseNewCase{"ByTheTreeThenTheCloseBox", CloseWay::CloseBox, true},
                      CloseNewCase{"ByTheTreeThenEscape", CloseWay::Escape, true}),
    [](const ::testing::TestParamInfo<CloseNewCase>& info) { return std::string(info.param.name); });

// The bar's cancel on a new section whose typed name was already written into its row (the user
// left the box) takes the new section back: no row without a name stays, and the next new button
// makes a record.
TEST_F(Walk, CancelOnANewSectionWithItsNameWrittenLeavesNoEmptyRow)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    auto* bar = dialog->findChild<controls::FqDBNavigation*>(QStringLiteral("Navigator"));
    const QString before = stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung"));
    bar->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    type(dialog, "txtName", QStringLiteral("NEU-8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    bar->button(QStringLiteral("cancel"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), before);
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung WHERE Name IS NULL OR Trim(Name) = ''")),
              QStringLiteral("0"));
    EXPECT_FALSE(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text().isEmpty());
    boxes.clear();
    bar->button(QStringLiteral("new"))->trigger();
    QApplication::processEvents();
    EXPECT_EQ(boxes.prompts(), QStringList());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM UHaltung")), QString::number(before.toInt() + 1));
}

// ---- What the user typed into a section that a re-import replaces ---------------------------------

// The manual class and a run's remark typed in the section dialog into a section of a file are
// named by the next delivery that replaces them, once; what the delivery itself brought is not.
TEST_F(Walk, WhatTheUserTypedIntoAnImportedSectionIsNamedWhenTheNextDeliveryReplacesIt)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    const auto deliver = [&] {
        QString file = testenv::fixture(QStringLiteral("exchange/h96_basic.txt"));
        QString property = QStringLiteral("Kaserne");
        QString survey = QStringLiteral("U2003");
        int mode = 0;
        bool selection = false;
        int selectionId = 0;
        bool emptyFields = false;
        bool keepFaulty = true;
        bool ascii = false;
        forms::ScopedFakeProgress progress;
        Import import;
        EXPECT_GE(import.Isybau96(file, property, survey, mode, selection, selectionId, emptyFields, keepFaulty,
                                  ascii),
                  0);
        TreeManager::instance()->InitRoot();
        QApplication::processEvents();
    };
    const auto named = [&](int number) {
        return stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = %1 AND ImDateiID = "
                                     "(SELECT MAX(ID) FROM Import)")
                          .arg(number));
    };
    deliver();
    const QString section = stored(QStringLiteral("SELECT ID FROM UHaltung WHERE Name = 'H001'"));
    const QString run = stored(QStringLiteral("SELECT ID FROM Zustand WHERE UHaltungID = ") + section);
    const QString survey = stored(QStringLiteral("SELECT UntersuchungID FROM UHaltung WHERE ID = ") + section);
    ASSERT_FALSE(run.isEmpty());
    // The run chosen in the tree, then "Bearbeiten"; the user types the manual class and a remark.
    TreeManager* tree = TreeManager::instance();
    TreeLevel level = 3;
    ASSERT_NE(tree->MoveToNodeById(run.toInt(), survey.toInt(), level, true, true), nullptr);
    tree->Edit(true);
    QApplication::processEvents();
    QDialog* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::UHaltung));
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"));
    tabs->setCurrentIndex(3);
    QApplication::processEvents();
    type(dialog, "txtHKlasseM", QStringLiteral("4"));
    tabs->setCurrentIndex(1);
    QApplication::processEvents();
    auto* remark = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBemerkungO"));
    ASSERT_NE(remark, nullptr);
    remark->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(remark, QStringLiteral("Wurzeln entfernt"));
    closeWithBar(dialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr)
        << boxes.prompts().join('|').toStdString();
    ASSERT_EQ(stored(QStringLiteral("SELECT HKlasseM || '/' || Bemerkung FROM UHaltung INNER JOIN Zustand ON "
                                    "Zustand.UHaltungID = UHaltung.ID WHERE Zustand.ID = ") +
                     run),
              QStringLiteral("4/Wurzeln entfernt"));

    deliver();
    EXPECT_EQ(named(156), QStringLiteral("1"));
    EXPECT_EQ(named(153), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 153 AND Fehlerbeschreibung "
                                    "LIKE '%Bemerkung ''Wurzeln entfernt''%'")),
              QStringLiteral("1"));
    // What the delivery brought is the delivery's: the next one names nothing.
    deliver();
    EXPECT_EQ(named(156), QStringLiteral("0"));
    EXPECT_EQ(named(153), QStringLiteral("0"));
}

// The remark typed in the manhole dialog into the run of a manhole file is named by the next
// delivery that replaces the run, once.
TEST_F(Walk, TheRemarkTypedIntoTheRunOfAnImportedManholeIsNamedWhenTheNextDeliveryReplacesIt)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    const auto deliver = [&] {
        QString file = testenv::fixture(QStringLiteral("exchange/s96_basic.txt"));
        QString property = QStringLiteral("Kaserne");
        QString survey = QStringLiteral("U2003");
        int mode = 0;
        bool selection = false;
        int selectionId = 0;
        bool emptyFields = false;
        bool keepFaulty = true;
        bool compare = false;
        bool ascii = false;
        forms::ScopedFakeProgress progress;
        Import import;
        EXPECT_GE(import.Isybau96S(file, property, survey, mode, selection, selectionId, emptyFields, keepFaulty,
                                   compare, ascii),
                  0);
        TreeManager::instance()->InitRoot();
        QApplication::processEvents();
    };
    const auto named = [&] {
        return stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 153 AND ImDateiID = "
                                     "(SELECT MAX(ID) FROM Import) AND Fehlerbeschreibung LIKE "
                                     "'%Bemerkung ''Deckel ersetzt''%'"));
    };
    deliver();
    const QString manhole = stored(QStringLiteral("SELECT USchacht.ID FROM USchacht INNER JOIN Untersuchung ON "
                                                  "Untersuchung.ID = USchacht.UntersuchungID WHERE USchacht.Name = "
                                                  "'S001' AND Untersuchung.Name = 'U2003'"));
    const QString survey = stored(QStringLiteral("SELECT UntersuchungID FROM USchacht WHERE ID = ") + manhole);
    ASSERT_FALSE(manhole.isEmpty());
    TreeManager* tree = TreeManager::instance();
    TreeLevel level = 4;
    ASSERT_NE(tree->MoveToNodeById(manhole.toInt(), survey.toInt(), level, true, true), nullptr);
    tree->Edit(true);
    QApplication::processEvents();
    QDialog* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::USchacht));
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    QLineEdit* remark = dialog->findChild<QLineEdit*>(QStringLiteral("txtBemerkung"));
    ASSERT_NE(remark, nullptr);
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(remark))
                tabs->setCurrentIndex(i);
    QApplication::processEvents();
    type(dialog, "txtBemerkung", QStringLiteral("Deckel ersetzt"));
    closeWithBar(dialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::USchacht), nullptr)
        << boxes.prompts().join('|').toStdString();
    ASSERT_EQ(stored(QStringLiteral("SELECT Bemerkung FROM Zustand_Schacht WHERE USchachtID = ") + manhole),
              QStringLiteral("Deckel ersetzt"));
    deliver();
    EXPECT_EQ(named(), QStringLiteral("1"));
    // The delivery's run took the place of the one closed in the dialog, without a failure.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE USchachtID = ") + manhole),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer < 0")), QStringLiteral("0"));
    deliver();
    EXPECT_EQ(named(), QStringLiteral("0"));
}

// A delivery of manholes: a manhole file of ISYBAU 96 (its manhole S001 brings the classes 2 and
// 3) or a condition-data file of ISYBAU 2006 (its manhole S10 brings none).
struct ManholeDeliveryCase {
    const char* name;
    bool xml;
    const char* manhole;
    const char* survey;
    const char* fileClasses; // SklasseA|SKlasseM of the delivery, "-" for none
};

void PrintTo(const ManholeDeliveryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ManholeClassTyped : public Walk, public ::testing::WithParamInterface<ManholeDeliveryCase> {};

// The manual class typed in the manhole dialog into a manhole of a file is named by the next
// delivery that replaces the manhole's run, once, and the manhole then holds the results the
// delivery brings or none: neither the class typed nor what the classification of the replaced run
// left beside it.
TEST_P(ManholeClassTyped, IsNamedAndTheResultsAreTheDeliverysWhenItReplacesTheRun)
{
    const ManholeDeliveryCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QString xmlFile;
    if (c.xml) {
        QFile in(testenv::fixture(QStringLiteral("isybau2006/zustand.xml")));
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        xmlFile = testenv::makeTempSubdir(QStringLiteral("klasse")) + QStringLiteral("/zustand.xml");
        QFile out(xmlFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().replace("%KODIERSYSTEM%", "2"));
    }
    const auto deliver = [&] {
        bool emptyFields = false;
        bool keepFaulty = true;
        int mode = 0;
        forms::ScopedFakeProgress progress;
        Import import;
        if (c.xml) {
            QString file = xmlFile;
            QString collective = QStringLiteral("ZK1");
            QString order = QStringLiteral("Mai");
            QString property = QStringLiteral("Kaserne West");
            QString survey = QString::fromLatin1(c.survey);
            EXPECT_GE(import.Isybau2006Zust(file, collective, order, property, survey, emptyFields, keepFaulty, mode),
                      0);
        } else {
            QString file = testenv::fixture(QStringLiteral("exchange/s96_basic.txt"));
            QString property = QStringLiteral("Kaserne");
            QString survey = QString::fromLatin1(c.survey);
            bool selection = false;
            int selectionId = 0;
            bool compare = false;
            bool ascii = false;
            EXPECT_GE(import.Isybau96S(file, property, survey, mode, selection, selectionId, emptyFields, keepFaulty,
                                       compare, ascii),
                      0);
        }
        TreeManager::instance()->InitRoot();
        QApplication::processEvents();
    };
    const auto named = [&] {
        return stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 156 AND ImDateiID = "
                                     "(SELECT MAX(ID) FROM Import)"));
    };
    deliver();
    const QString manhole = stored(QStringLiteral("SELECT USchacht.ID FROM USchacht INNER JOIN Untersuchung ON "
                                                  "Untersuchung.ID = USchacht.UntersuchungID WHERE USchacht.Name = "
                                                  "'%1' AND Untersuchung.Name = '%2'")
                                       .arg(QLatin1String(c.manhole), QLatin1String(c.survey)));
    ASSERT_FALSE(manhole.isEmpty());
    const QString survey = stored(QStringLiteral("SELECT UntersuchungID FROM USchacht WHERE ID = ") + manhole);
    // As a classification of the delivered run left the manhole.
    catalogue().connFQ()->execute(
        QStringLiteral("UPDATE USchacht SET SklasseA = 1, vorlaufigeSzahl = 80, endgultigeSzahl = 80, "
                       "SummeZpunkte = 0, MaxSchaden = 'DAB', maxSchadenID = 7, MaxQuantifizierung = 5, "
                       "BewertDatum = '2024-06-01 00:00:00' WHERE ID = ") +
        manhole);
    modDBUtil::RequeryAllRecordsets();
    // The manhole chosen in the tree, then "Bearbeiten"; the user types the manual class.
    TreeManager* tree = TreeManager::instance();
    TreeLevel level = 4;
    ASSERT_NE(tree->MoveToNodeById(manhole.toInt(), survey.toInt(), level, true, true), nullptr);
    tree->Edit(true);
    QApplication::processEvents();
    QDialog* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(DialogKind::USchacht));
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    QLineEdit* klasse = dialog->findChild<QLineEdit*>(QStringLiteral("txtHKlasseM"));
    ASSERT_NE(klasse, nullptr);
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->widget(i)->isAncestorOf(klasse))
                tabs->setCurrentIndex(i);
    QApplication::processEvents();
    type(dialog, "txtHKlasseM", QStringLiteral("4"));
    closeWithBar(dialog);
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::USchacht), nullptr)
        << boxes.prompts().join('|').toStdString();
    ASSERT_EQ(stored(QStringLiteral("SELECT SKlasseM FROM USchacht WHERE ID = ") + manhole), QStringLiteral("4"));

    deliver();
    EXPECT_EQ(named(), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer = 156 AND Fehlerbeschreibung "
                                    "LIKE '%Klasse ''4'' von Schacht ''%1''%'")
                         .arg(QLatin1String(c.manhole))),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT IfNull(SklasseA, '-') || '|' || IfNull(SKlasseM, '-') || '|' || "
                                    "IfNull(vorlaufigeSzahl, '-') || IfNull(endgultigeSzahl, '-') || "
                                    "IfNull(SummeZpunkte, '-') || IfNull(MaxSchaden, '-') || "
                                    "IfNull(maxSchadenID, '-') || IfNull(MaxQuantifizierung, '-') || "
                                    "IfNull(BewertDatum, '-') FROM USchacht WHERE ID = ") +
                     manhole),
              QString::fromLatin1(c.fileClasses) + QStringLiteral("|-------"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM Zustand_Schacht WHERE USchachtID = ") + manhole),
              QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM FehlerLog WHERE Nummer < 0")), QStringLiteral("0"));
    // What the delivery brought is the delivery's: the next one names nothing.
    deliver();
    EXPECT_EQ(named(), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(
    Walk, ManholeClassTyped,
    ::testing::Values(ManholeDeliveryCase{"ManholeFile96", false, "S001", "U2003", "2|3"},
                      ManholeDeliveryCase{"ConditionData2006", true, "S10", "Mai", "-|-"}),
    [](const ::testing::TestParamInfo<ManholeDeliveryCase>& info) { return std::string(info.param.name); });

// ---- The coding system of a survey ---------------------------------------------------------------------

// The survey dialog's "Version/Kodiersystem" shows the coding system of the survey, also one of the
// seven that give the version 2006, and stores the one picked: its version in VersionsNr, the coding
// system itself in Kodierung.
TEST_F(Walk, TheSurveyDialogShowsAndStoresTheCodingSystemPicked)
{
    Main* w = start(QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name, VersionsNr, DatensatzOK) "
                                   "VALUES (4, 1, 'Untersuchung leer', NULL, 0);"
                                   "UPDATE TabellenID SET NextId = 5 WHERE ID = 1;"));
    ASSERT_NE(w, nullptr);
    const auto edit = [&](int survey) -> QComboBox* {
        if (!clickSurvey(w, survey, 1))
            return nullptr;
        TreeManager::instance()->menuEntry(QStringLiteral("mnuPopTreeBearbeiten"))->trigger();
        QApplication::processEvents();
        QWidget* dialog = DialogManager::instance().FormWindow(DialogKind::Untersuchung);
        return dialog ? dialog->findChild<QComboBox*>(QStringLiteral("dcbVersion")) : nullptr;
    };
    // The sample's 2006 survey was delivered in the national coding of DWA M 149-2.
    QComboBox* version = edit(3);
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->currentText(), QStringLiteral("DIN EN 13508-2:2003: Nationale Festlegung DWA M 149-2"));
    EXPECT_EQ(edit(1)->currentText(), QStringLiteral("ISYBAU 1996"));

    // A survey without sections and manholes takes the coding system picked.
    version = edit(4);
    ASSERT_NE(version, nullptr);
    ASSERT_TRUE(version->isEnabled());
    for (const auto& [text, versionsNr, kodierung] :
         {std::tuple{"DIN EN 13508-2:2011: Nationale Festlegung Arbeitshilfen Abwasser", "2006", "10"},
          std::tuple{"DIN EN 13508-2:2003: ohne nationale Festlegungen", "2006", "1"},
          std::tuple{"ISYBAU 2001", "0601", "4"},
          std::tuple{"DIN EN 13508-2:2011: Nationale Festlegung DWA M 149-2", "2006", "9"}}) {
        const int index = version->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        version->setCurrentIndex(index);
        emit version->activated(index);
        QApplication::processEvents();
        EXPECT_EQ(version->currentText(), QString::fromUtf8(text));
        closeWithBar(DialogManager::instance().FormWindow(DialogKind::Untersuchung));
        EXPECT_EQ(stored(QStringLiteral("SELECT VersionsNr FROM Untersuchung WHERE ID = 4")),
                  QString::fromLatin1(versionsNr))
            << text;
        EXPECT_EQ(stored(QStringLiteral("SELECT Kodierung FROM Untersuchung WHERE ID = 4")),
                  QString::fromLatin1(kodierung))
            << text;
        // Shown again as picked, after the dialog was on another survey.
        ASSERT_NE(edit(3), nullptr);
        version = edit(4);
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->currentText(), QString::fromUtf8(text));
    }
}

// ---- Lengths counted in characters ----------------------------------------------------------------

namespace {

// U+1F600, two UTF-16 units, one character.
const QString kFaceOfTwoHalves = QString::fromUtf8("\xF0\x9F\x98\x80");
// A name of 30 characters, the length of the name columns of sections and manholes, that ends on it.
const QString kNameEndingOnAFace = QStringLiteral("Lindenweg-Nord-Abschnitt-0001") + kFaceOfTwoHalves;

// Types text into the widget with the focus as a keyboard does, key by key: a letter of ASCII by its
// key (QTest::keyClicks), any other character by a key event that carries it, as a keyboard layout
// or an input method delivers it (QTest::keyClicks knows keys of ASCII only).
void typeCharacters(QWidget* widget, const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString character = text.mid(i, units);
        if (character.at(0).unicode() < 0x80)
            QTest::keyClicks(widget, character);
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, character, Qt::NoModifier);
        i += units;
    }
}

} // namespace

struct NameLengthCase {
    const char* name;
    DialogKind kind;
    const char* table;
};

void PrintTo(const NameLengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class NameOfTheColumnsLength : public Walk, public ::testing::WithParamInterface<NameLengthCase> {};

// A name of the column's 30 characters that ends on a character of two UTF-16 halves is typed into
// the dialog whole, a key more changes nothing, and the dialog stores it: the dialog counts what the
// column counts.
TEST_P(NameOfTheColumnsLength, EndingOnACharacterOfTwoHalvesIsTypedAndStored)
{
    const NameLengthCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QDialog* dialog = openDialog(c.kind);
    ASSERT_NE(dialog, nullptr);
    const QString id = currentId(c.kind);
    ASSERT_FALSE(id.isEmpty());
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("txtName"));
    ASSERT_NE(name, nullptr);
    name->setFocus(Qt::MouseFocusReason);
    name->selectAll();
    typeCharacters(name, kNameEndingOnAFace);
    EXPECT_EQ(name->text(), kNameEndingOnAFace);
    // What goes past the limit is not taken, wherever it is typed.
    typeCharacters(name, QStringLiteral("X") + kFaceOfTwoHalves);
    QTest::keyClick(name, Qt::Key_Home);
    typeCharacters(name, QStringLiteral("X"));
    EXPECT_EQ(name->text(), kNameEndingOnAFace);
    QTest::keyClick(name, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(boxes.prompts(), QStringList());
    closeWithBar(dialog);
    EXPECT_EQ(boxes.prompts(), QStringList());
    ASSERT_EQ(DialogManager::instance().FormWindow(c.kind), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name FROM %1 WHERE ID = %2").arg(QLatin1String(c.table), id)),
              kNameEndingOnAFace);
}

// A name of the column's 30 characters that ends on a character of two halves, as a delivery
// brought it, is shown whole in the dialog reached from the tree, never cut between the halves, and
// a store of another field keeps it.
TEST_P(NameOfTheColumnsLength, EndingOnACharacterOfTwoHalvesIsShownWholeAndKept)
{
    const NameLengthCase& c = GetParam();
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    const bool section = c.kind == DialogKind::UHaltung;
    // A section's node in the tree is that of its run (level 3), a manhole's its own (level 4).
    const QString node = stored(section ? QStringLiteral("SELECT MIN(ID) FROM Zustand")
                                        : QStringLiteral("SELECT MIN(ID) FROM USchacht"));
    const QString id = section ? stored(QStringLiteral("SELECT UHaltungID FROM Zustand WHERE ID = ") + node) : node;
    const QString survey =
        stored(QStringLiteral("SELECT UntersuchungID FROM %1 WHERE ID = %2").arg(QLatin1String(c.table), id));
    ASSERT_FALSE(survey.isEmpty());
    catalogue().connFQ()->execute(QStringLiteral("UPDATE %1 SET Name = ? WHERE ID = %2").arg(QLatin1String(c.table), id),
                                  {kNameEndingOnAFace});
    modDBUtil::RequeryAllRecordsets();
    TreeManager::instance()->InitRoot();
    QApplication::processEvents();
    TreeManager* tree = TreeManager::instance();
    TreeLevel level = section ? 3 : 4;
    ASSERT_NE(tree->MoveToNodeById(node.toInt(), survey.toInt(), level, true, true), nullptr);
    tree->Edit(true);
    QApplication::processEvents();
    QDialog* dialog = qobject_cast<QDialog*>(DialogManager::instance().FormWindow(c.kind));
    ASSERT_NE(dialog, nullptr);
    dialog->activateWindow();
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    ASSERT_EQ(currentId(c.kind), id);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("txtName"))->text(), kNameEndingOnAFace);
    ASSERT_NE(type(dialog, "txtStrasse", QStringLiteral("Lindenweg")), nullptr);
    closeWithBar(dialog);
    EXPECT_EQ(boxes.prompts(), QStringList());
    ASSERT_EQ(DialogManager::instance().FormWindow(c.kind), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Name || '|' || Strasse FROM %1 WHERE ID = %2").arg(QLatin1String(c.table), id)),
              kNameEndingOnAFace + QStringLiteral("|Lindenweg"));
}

INSTANTIATE_TEST_SUITE_P(Walk, NameOfTheColumnsLength,
                         ::testing::Values(NameLengthCase{"Section", DialogKind::UHaltung, "UHaltung"},
                                           NameLengthCase{"Manhole", DialogKind::USchacht, "USchacht"}),
                         [](const ::testing::TestParamInfo<NameLengthCase>& info) {
                             return std::string(info.param.name);
                         });

// A remark of the column's 255 characters that ends on a character of two halves, typed into a
// run of the section dialog, is stored: the binding counts what the column counts; a character more
// is refused with the length in characters, and the box keeps what was typed.
TEST_F(Walk, ARemarkOfTheColumnsLengthEndingOnACharacterOfTwoHalvesIsStored)
{
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    const QString section = currentId(DialogKind::UHaltung);
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    QApplication::processEvents();
    auto* remark = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBemerkungO"));
    ASSERT_NE(remark, nullptr);
    ASSERT_FALSE(stored(QStringLiteral("SELECT ID FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") + section)
                     .isEmpty());
    const QString typed = QString(254, QLatin1Char('r')) + kFaceOfTwoHalves;
    remark->setFocus(Qt::MouseFocusReason);
    remark->selectAll();
    typeCharacters(remark, typed + QStringLiteral("x"));
    // One character more is refused as the box is left (a click into another box of the run), with
    // the length in characters.
    QLineEdit* other = dialog->findChild<QLineEdit*>(QStringLiteral("txtVKassetteNrO"));
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("Das Feld darf höchstens 255 Zeichen enthalten!")});
    EXPECT_EQ(remark->toPlainText(), typed + QStringLiteral("x"));
    boxes.clear();
    remark->setFocus(Qt::MouseFocusReason);
    remark->moveCursor(QTextCursor::End);
    QTest::keyClick(remark, Qt::Key_Backspace);
    closeWithBar(dialog);
    EXPECT_EQ(boxes.prompts(), QStringList());
    ASSERT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
    EXPECT_EQ(stored(QStringLiteral("SELECT Bemerkung FROM Zustand WHERE InspRichtung = 'O' AND UHaltungID = ") +
                     section),
              typed);
}

// ---- Pictures under a real X server ---------------------------------------------------------------

// With FQ_SHOTS_DIR naming a folder (and a real X server as the display): the screen after the
// section dialog's fifth open, and the windows changed here, as PNG files in that folder.
TEST_F(Walk, ScreenPictures)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "FQ_SHOTS_DIR and a display are needed";
    QDir().mkpath(folder);
    Main* w = start();
    ASSERT_NE(w, nullptr);
    w->showMaximized();
    QTest::qWait(500);
    const auto shoot = [&](const QString& name) {
        QTest::qWait(700);
        QApplication::processEvents();
        QScreen* screen = QGuiApplication::primaryScreen();
        EXPECT_TRUE(screen->grabWindow(0).save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    for (int open = 1; open <= 5; ++open) {
        QDialog* dialog = openDialog(DialogKind::UHaltung);
        ASSERT_NE(dialog, nullptr);
        QTest::qWait(400);
        if (open == 5) {
            shoot(QStringLiteral("section-dialog-fifth-open"));
            dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
            shoot(QStringLiteral("section-dialog-run-tab"));
            // A click on the main window leaves the dialog in front.
            w->activateWindow();
            shoot(QStringLiteral("section-dialog-over-main-window"));
        }
        closeWithBar(dialog);
    }
    QDialog* observations = openDialog(DialogKind::Inspektion);
    ASSERT_NE(observations, nullptr);
    shoot(QStringLiteral("observation-dialog"));
    closeWithBar(observations);

    // The tree with its arrows.
    QTreeWidgetItem* property = w->treExplorer->topLevelItem(0)->child(0);
    w->treExplorer->setCurrentItem(property);
    shoot(QStringLiteral("tree-arrows"));

    // The quit question over a pending edit.
    QDialog* section = openDialog(DialogKind::UHaltung);
    ASSERT_NE(section, nullptr);
    type(section, "txtStrasse", QStringLiteral("Lindenweg"));
    {
        forms::setMsgBoxHandler(nullptr);
        QTimer::singleShot(1200, [&] {
            shoot(QStringLiteral("quit-question"));
            if (QWidget* box = QApplication::activeModalWidget())
                QTest::keyClick(box, Qt::Key_Escape);
        });
        w->cmdBeenden();
    }
    ASSERT_NE(main(), nullptr); // Abbrechen keeps the program running
    closeWithBar(section);

    // The date box over the survey dialog.
    QDialog* survey = openDialog(DialogKind::Untersuchung);
    ASSERT_NE(survey, nullptr);
    QLineEdit* date = type(survey, "txtAuftragsdatum", QStringLiteral("31.02.2006"));
    QTimer::singleShot(1200, [&] {
        shoot(QStringLiteral("date-box-over-survey-dialog"));
        if (QWidget* box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Return);
    });
    QTest::keyClick(date, Qt::Key_Tab);
    QTest::qWait(300);
    shoot(QStringLiteral("survey-dialog-after-date-box"));
    date->setFocus();
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("28.02.2006"));
    closeWithBar(survey);

    // Help over the settings.
    OnModal onSettings([&](QDialog& dialog) {
        if (auto* settings = qobject_cast<frmEinstellungen*>(&dialog))
            settings->cmdHilfe->click();
        shoot(QStringLiteral("settings-help"));
        help::closeAll();
        dialog.reject();
    });
    w->mnuOptionenEinstellungen->trigger();

    // The manhole dialog with its temperature.
    QDialog* manhole = openDialog(DialogKind::USchacht);
    ASSERT_NE(manhole, nullptr);
    manhole->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    shoot(QStringLiteral("manhole-dialog"));
    closeWithBar(manhole);
    forms::setMsgBoxHandler(&boxes);
    boxes.clear();
}

// With FQ_SHOTS_DIR naming a folder (and a real X server as the display): the section and manhole
// dialogs, reached from the Dialoge menu, with a name of the column's 30 characters typed that ends
// on a character of two UTF-16 halves (and a key more, not taken), and the box of a remark one
// character longer than its column of 255, as PNG files in that folder.
TEST_F(Walk, PicturesOfTextsOfTheColumnsLength)
{
    const QString folder = qEnvironmentVariable("FQ_SHOTS_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        GTEST_SKIP() << "FQ_SHOTS_DIR and a display are needed";
    QDir().mkpath(folder);
    Main* w = start();
    ASSERT_NE(w, nullptr);
    GlobalVars::instance().mEinstellungen->setDialogPruefung(1);
    w->showMaximized();
    QTest::qWait(500);
    const auto shoot = [&](const QString& name) {
        QTest::qWait(700);
        QApplication::processEvents();
        EXPECT_TRUE(QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(folder).filePath(name + QStringLiteral(".png"))));
    };
    for (const auto& [kind, name] : {std::pair{DialogKind::UHaltung, "section"}, std::pair{DialogKind::USchacht, "manhole"}}) {
        QDialog* dialog = openDialog(kind);
        ASSERT_NE(dialog, nullptr);
        auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("txtName"));
        ASSERT_NE(box, nullptr);
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        typeCharacters(box, kNameEndingOnAFace + QStringLiteral("X"));
        EXPECT_EQ(box->text(), kNameEndingOnAFace);
        QTest::keyClick(box, Qt::Key_Home);
        shoot(QLatin1String(name) + QStringLiteral("-name-of-30-characters-start"));
        QTest::keyClick(box, Qt::Key_End);
        shoot(QLatin1String(name) + QStringLiteral("-name-of-30-characters-end"));
        closeWithBar(dialog);
    }

    // A remark of a run one character longer than its column: the box of the binding.
    QDialog* dialog = openDialog(DialogKind::UHaltung);
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QTabWidget*>(QStringLiteral("SSTab"))->setCurrentIndex(1);
    QApplication::processEvents();
    auto* remark = dialog->findChild<QPlainTextEdit*>(QStringLiteral("txtBemerkungO"));
    ASSERT_NE(remark, nullptr);
    remark->setFocus(Qt::MouseFocusReason);
    remark->selectAll();
    typeCharacters(remark, QString(254, QLatin1Char('r')) + kFaceOfTwoHalves + QStringLiteral("x"));
    forms::setMsgBoxHandler(nullptr);
    QString shownBox;
    QTimer::singleShot(1200, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shoot(QStringLiteral("section-remark-of-256-characters-box"));
            shownBox = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    QTest::mouseClick(dialog->findChild<QLineEdit*>(QStringLiteral("txtVKassetteNrO")), Qt::LeftButton);
    QTest::qWait(300);
    forms::setMsgBoxHandler(&boxes);
    EXPECT_EQ(shownBox, QStringLiteral("Fehler"));
    remark->setFocus(Qt::MouseFocusReason);
    remark->moveCursor(QTextCursor::End);
    QTest::keyClick(remark, Qt::Key_Backspace);
    shoot(QStringLiteral("section-remark-of-255-characters"));
    closeWithBar(dialog);
    EXPECT_EQ(DialogManager::instance().FormWindow(DialogKind::UHaltung), nullptr);
}
