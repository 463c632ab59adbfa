// Pictures of the damage-code picker and of the section and manhole dialogs with their observation
// grids on the sample project, written only when FQ_SHOTS_DIR names a folder (run under a real
// display server, for instance xvfb-run with QT_QPA_PLATFORM=xcb).
#include "DialogFixture.h"
#include "TestEnv.h"

#include "observationgrids/frmKuerzelSelector.h"
#include "observationgrids/InspSchachtGridHandler.h"
#include "observationgrids/ObservationGrids.h"

#include "explorer/DialogManager.h"
#include "objectdialogs/frmUHaltung.h"
#include "objectdialogs/ObservationGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

using namespace objdlgtest;

namespace {
// Pictures the code picker in three states, then the section and the manhole that have the most
// observations in the sample project, each in its own dialog. The grid factories are registered
// before a dialog is opened and cleared again in the teardown, because they are shared state that
// would otherwise reach later tests. Failed lookups end the test early through the assertions.
void shoot(QWidget* w, const QString& name)
{
    testenv::shoot(*w, name);
}
} // namespace

class GridScreenshots : public DialogTest {
protected:
    // Runs after a skipped test body too, when nothing was registered; setting the factories to
    // null is then simply repeated.
    void TearDown() override
    {
        objdlg::setObservationGridFactory(nullptr);
        setInspSchachtGridFactory(nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(GridScreenshots, PickerAndDialogsOnTheSampleProject)
{
    if (qEnvironmentVariableIsEmpty("FQ_SHOTS_DIR"))
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    registerObservationGrids();
    openSample(1);

    for (const char* code : {"BRS", "BX", "GE"}) {
        frmKuerzelSelector picker;
        picker.setIsyBauVersion(1);
        // BX is not in the catalogue, so the picker loads with BR and gets BX through its text box
        // once it is visible. BRS and GE are set before loading.
        picker.setKuerzel(QString::fromLatin1(code) == QLatin1String("BX") ? QStringLiteral("BR")
                                                                           : QString::fromLatin1(code));
        ASSERT_TRUE(picker.Load());
        picker.show();
        if (QString::fromLatin1(code) == QLatin1String("BX")) {
            picker.txtKuerzel->setFocus();
            picker.txtKuerzel->setText(QStringLiteral("BX"));
        }
        shoot(&picker,
              QStringLiteral("kuerzelselector-") + QString::fromLatin1(code) + QStringLiteral(".png"));
    }

    // Counts per section, not per run: a section with runs of 3 and 4 observations counts as 7.
    // The inner join leaves out sections without observations, so an empty result means there is
    // nothing to picture.
    const QString section = value(QStringLiteral(
        "SELECT Zustand.UHaltungID FROM Zustand INNER JOIN Inspektion ON Inspektion.ZustandID = Zustand.ID "
        "GROUP BY Zustand.UHaltungID ORDER BY COUNT(*) DESC"));
    ASSERT_FALSE(section.isEmpty());
    DialogManager::instance().Show(DialogKind::UHaltung, section.toInt(), true, QString(),
                                   QStringLiteral("UHaltung"));
    auto* dlg = dynamic_cast<frmUHaltung*>(DialogManager::instance().Form(DialogKind::UHaltung));
    ASSERT_NE(dlg, nullptr);
    // Tab 1 gives haltung-grid-oben.png and tab 2 haltung-grid-unten.png.
    for (int tab : {1, 2}) {
        dlg->SSTab->setCurrentIndex(tab);
        shoot(dlg, QStringLiteral("haltung-grid-%1.png").arg(tab == 1 ? "oben" : "unten"));
    }
    dlg->close();

    const QString manhole = value(QStringLiteral(
        "SELECT Zustand_Schacht.USchachtID FROM Zustand_Schacht INNER JOIN Inspektion_Schacht ON "
        "Inspektion_Schacht.Zustand_SchachtID = Zustand_Schacht.ID GROUP BY Zustand_Schacht.USchachtID "
        "ORDER BY COUNT(*) DESC"));
    ASSERT_FALSE(manhole.isEmpty());
    DialogManager::instance().Show(DialogKind::USchacht, manhole.toInt(), true, QString(),
                                   QStringLiteral("USchacht"));
    // The dialog is handled as a plain QWidget, so its tabs and grid are found by type or object
    // name.
    QWidget* schacht = dynamic_cast<QWidget*>(DialogManager::instance().Form(DialogKind::USchacht));
    ASSERT_NE(schacht, nullptr);
    auto* tabs = schacht->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    shoot(schacht, QStringLiteral("schacht-grid.png"));
    auto* view = schacht->findChild<QTableView*>(QStringLiteral("grdSchacht"));
    ASSERT_NE(view, nullptr);
    // Column 3 holds the code. The cell must be current before editing starts, because the edit
    // call below takes the current index.
    view->setCurrentIndex(view->model()->index(0, 3));
    // The code pick list under the first row.
    for (QObject* o = view; o; o = o->parent())
        (void)o;
    QListWidget* list = schacht->findChild<QListWidget*>(QStringLiteral("lstSelect"));
    ASSERT_NE(list, nullptr);
    // The view lives in this thread, so the call runs at once; the wait then lets the event loop
    // lay out and paint the editor before the picture.
    QMetaObject::invokeMethod(view, [view] { view->edit(view->currentIndex()); });
    QTest::qWait(100);
    shoot(schacht, QStringLiteral("schacht-grid-editor.png"));
}
