// The dialog manager: one dialog per kind made by its registered factory, the record dialog
// contract, closing all dialogs, and the window placement in the registry.
#include "ExplorerTestSupport.h"

#include "core/app/GlobalVars.h"
#include "forms/Placement.h"
#include "zephregistry/ZephRegistry.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using extest::ExplorerProject;
using extest::FakeDialog;
using extest::FakeDialogs;

namespace {

// The text starts out empty, so the tests read an empty result as a value that was never written.
QString stored(const QString& key, const char* value)
{
    QString text;
    GlobalVars::instance().mRegistry->UserGetKeyValue(key, QLatin1String(value), text);
    return text;
}

// Runs the pending deleteLater calls of closed dialogs. Deferred deletes wait for an event loop,
// which these tests do not run, and a null receiver covers the objects of the whole application.
void flush()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The create flag matters only while the dialog is closed. The first call is dropped without a log
// entry, the second creates the dialog for 200, and the third moves the open dialog to 201
// although its flag is false.
TEST(DialogManager, ShowWithoutCreateLeavesAClosedDialogClosed)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    m.Show(DialogKind::UHaltung, 200, false);
    EXPECT_FALSE(m.IsFormLoaded(DialogKind::UHaltung));
    EXPECT_TRUE(dialogs.log.isEmpty());
    m.Show(DialogKind::UHaltung, 200, true);
    EXPECT_TRUE(m.IsFormLoaded(DialogKind::UHaltung));
    m.Show(DialogKind::UHaltung, 201, false);
    EXPECT_EQ(dialogs.log, QStringList({"2:ShowById(200,,0)", "2:ShowById(201,,0)"}));
}

// The last argument in the log depends on the kind. For UHaltung it is 1 only if the table name is
// exactly "UHaltung"; lower case gives 0. USchacht passes schachtIdTyp through as 3, while
// Inspektion drops the same 3 and gets 0. Film has its own call with four arguments, and the id -1
// turns into ShowCurrent.
TEST(DialogManager, ShowPassesTheContractsArguments)
{
    struct Case {
        DialogKind kind;
        int32_t id;
        const char* feld;
        const char* tab;
        int32_t schachtIdTyp;
        const char* call;
    } cases[] = {
        {DialogKind::UHaltung, 5, "", "UHaltung", 0, "2:ShowById(5,,1)"},
        {DialogKind::UHaltung, 5, "", "Zustand", 0, "2:ShowById(5,,0)"},
        {DialogKind::UHaltung, 5, "", "", 0, "2:ShowById(5,,0)"},
        {DialogKind::UHaltung, 5, "", "uhaltung", 0, "2:ShowById(5,,0)"},
        {DialogKind::USchacht, 6, "Name", "", 3, "5:ShowById(6,Name,3)"},
        {DialogKind::Inspektion, 7, "", "UHaltung", 3, "3:ShowById(7,,0)"},
        {DialogKind::Film, 8, "FilmName", "", 0, "7:ShowFilmById(8,0,FilmName,0)"},
        {DialogKind::Liegenschaft, -1, "", "", 0, "0:ShowCurrent"},
    };
    ExplorerProject p;
    for (const Case& c : cases) {
        // The project is shared, but the fakes are renewed per case: their destructor closes the
        // dialog, so each case starts with a closed one and an empty log.
        FakeDialogs dialogs;
        DialogManager::instance().Show(c.kind, c.id, true, QString::fromLatin1(c.feld),
                                       QString::fromLatin1(c.tab), c.schachtIdTyp);
        EXPECT_EQ(dialogs.log, QStringList({QString::fromLatin1(c.call)}));
    }
}

// The kinds run from 0 to 7, so -1 and 8 are the nearest values on either side. Each entry point
// must ignore them, and Form answers with null.
TEST(DialogManager, KindsOutsideTheRangeDoNothing)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    for (int kind : {-1, 8}) {
        m.Show(DialogKind(kind), 1, true);
        m.Neu(DialogKind(kind), 1, false);
        EXPECT_FALSE(m.IsFormLoaded(DialogKind(kind)));
        EXPECT_EQ(m.Form(DialogKind(kind)), nullptr);
    }
    EXPECT_TRUE(dialogs.log.isEmpty());
}

// Both calls pass true, yet only kind 2 receives 1; the manhole dialog gets 0. Neu needs no
// earlier Show, as it creates the dialog itself.
TEST(DialogManager, NeuCreatesTheDialogAndPassesThePipeFlagToTheSectionDialogOnly)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    m.Neu(DialogKind::UHaltung, 10, true);
    m.Neu(DialogKind::USchacht, 10, true);
    EXPECT_EQ(dialogs.log, QStringList({"2:Neu(10,1)", "5:Neu(10,0)"}));
    EXPECT_TRUE(m.IsFormLoaded(DialogKind::USchacht));
}

// The walking order is part of the expectation. Detaching starts at kind 3 and reaches all eight
// kinds, in an order that is not numeric. Rebinding depends on the changed kind: 0 reaches 1 to 5
// but not 6 and 7, 2 reaches only 3, and 5 reaches none.
TEST(DialogManager, DetachAttachAndRebindWalkTheirKindsInOrder)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    // The id -1 opens each dialog through ShowCurrent without naming a record; the log is then
    // cleared so that only the walks remain in it.
    for (int kind = 0; kind < 8; ++kind)
        m.Show(DialogKind(kind), -1, true);
    dialogs.log.clear();
    m.DetachAllRecordsets();
    EXPECT_EQ(dialogs.log, QStringList({"3:DetachRecordset", "0:DetachRecordset", "2:DetachRecordset",
                                        "5:DetachRecordset", "1:DetachRecordset", "4:DetachRecordset",
                                        "6:DetachRecordset", "7:DetachRecordset"}));
    dialogs.log.clear();
    m.RebindChildControls(DialogKind::Liegenschaft);
    EXPECT_EQ(dialogs.log, QStringList({"1:RebindControls", "2:RebindControls", "3:RebindControls",
                                        "4:RebindControls", "5:RebindControls"}));
    dialogs.log.clear();
    m.RebindChildControls(DialogKind::USchacht);
    EXPECT_TRUE(dialogs.log.isEmpty());
    m.RebindChildControls(DialogKind::UHaltung);
    EXPECT_EQ(dialogs.log, QStringList({"3:RebindControls"}));
}

// The survey dialog is opened first but closed last, so the order comes from the manager and not
// from the order of opening.
TEST(DialogManager, DeleteAllClosesInOrderAndWritesEveryPlacement)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    m.Show(DialogKind::Untersuchung, -1, true);
    m.Show(DialogKind::UHaltung, -1, true);
    dialogs.log.clear();
    m.DeleteAll();
    EXPECT_EQ(dialogs.log, QStringList({"2:Unload", "1:Unload"}));
    EXPECT_FALSE(m.IsFormLoaded(DialogKind::UHaltung));
    EXPECT_FALSE(m.IsFormLoaded(DialogKind::Untersuchung));
    // The key ends in the class name of the dialog, so both fakes write to the same place.
    EXPECT_EQ(stored(QStringLiteral("Dialoge\\extest::FakeDialog"), "On"), "1");
    flush();
}

// One dialog whose unload fails does not keep the others open; the failure still reaches the
// caller.
TEST(DialogManager, DeleteAllClosesEveryKindEvenWhenOneFails)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    for (DialogKind kind : {DialogKind::Inspektion, DialogKind::UHaltung, DialogKind::Film})
        m.Show(kind, -1, true);
    // The fake logs its Unload before it throws, which is why "2:Unload" still appears below
    // although this dialog never gets to close itself.
    dialogs.dialog(DialogKind::UHaltung)->failUnload = true;
    dialogs.log.clear();
    // The exception must arrive only after the walk is finished: "7:Unload" comes after the
    // failing kind 2 in the log. The manager must also have forgotten the failed dialog, as the
    // loop over all kinds shows.
    EXPECT_THROW(m.DeleteAll(), std::runtime_error);
    EXPECT_EQ(dialogs.log, QStringList({"3:Unload", "2:Unload", "7:Unload"}));
    for (int kind = 0; kind < 8; ++kind)
        EXPECT_FALSE(m.IsFormLoaded(DialogKind(kind))) << kind;
    flush();
}

// Deleting a kind that was never opened must not leave a placement behind, since there is no
// window whose position could be stored.
TEST(DialogManager, DeleteOfAKindNotOpenWritesNothing)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager::instance().Delete(DialogKind::UHaltung, true);
    EXPECT_EQ(stored(QStringLiteral("Dialoge\\extest::FakeDialog"), "On"), "");
}

// Closing the window directly bypasses DeleteAll. The fake's closeEvent calls Delete on the
// manager, which drops the dialog, and the placement is stored on this path as well.
TEST(DialogManager, AUserCloseForgetsTheDialog)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    DialogManager& m = DialogManager::instance();
    m.Show(DialogKind::USchacht, -1, true);
    QWidget* window = m.FormWindow(DialogKind::USchacht);
    ASSERT_NE(window, nullptr);
    window->close();
    EXPECT_FALSE(m.IsFormLoaded(DialogKind::USchacht));
    EXPECT_EQ(stored(QStringLiteral("Dialoge\\extest::FakeDialog"), "On"), "1");
}

// A window closed maximised stores "WindowState" "2" and keeps the position and size of its last
// normal state, and opens maximised the next time with that normal geometry behind it.
TEST(DialogManager, PlacementOfAMaximisedWindowKeepsTheLastNormalGeometry)
{
    ExplorerProject p;
    DialogManager& m = DialogManager::instance();
    const QString key = QStringLiteral("Dialoge\\QDialog");
    {
        QDialog dialog;
        dialog.show();
        forms::setLeftTwips(&dialog, 1500);
        forms::setTopTwips(&dialog, 1200);
        forms::setWidthTwips(&dialog, 6000);
        forms::setHeightTwips(&dialog, 4500);
        EXPECT_TRUE(m.SaveFormSettings(&dialog));
        EXPECT_EQ(stored(key, "WindowState"), "0");
        // These values of the normal state are the baseline; saving again while maximised must not
        // replace them with the size of the screen.
        const QString top = stored(key, "Top");
        const QString width = stored(key, "Width");
        EXPECT_FALSE(top.isEmpty());
        dialog.showMaximized();
        m.SaveFormSettings(&dialog);
        EXPECT_EQ(stored(key, "WindowState"), "2");
        EXPECT_EQ(stored(key, "Top"), top);
        EXPECT_EQ(stored(key, "Width"), width);
    }
    // A second dialog of the same class reads the same key, which imitates opening the window
    // again later.
    QDialog again;
    m.ReadFormSettings(&again);
    EXPECT_EQ(forms::windowStateOf(&again), forms::vbMaximized);
    // Leaving the maximised state brings out the normal geometry that was set behind it.
    again.setWindowState(Qt::WindowNoState);
    // the frame of a window never shown may differ by a few pixels
    EXPECT_NEAR(forms::widthTwips(&again), stored(key, "Width").toInt(), 150);
}

// Each value is judged on its own: the valid "Left" is applied although "Top" is missing and
// "Width" is not a number. The last two keep what the dialog had before the read.
TEST(DialogManager, AMissingOrBadValueIsSkipped)
{
    ExplorerProject p;
    DialogManager& m = DialogManager::instance();
    const QString key = QStringLiteral("Dialoge\\QDialog");
    ZephRegistry& reg = *GlobalVars::instance().mRegistry;
    reg.UserUpdateKey(key, QStringLiteral("WindowState"), QStringLiteral("0"));
    reg.UserUpdateKey(key, QStringLiteral("Left"), QStringLiteral("1500"));
    reg.UserUpdateKey(key, QStringLiteral("Width"), QStringLiteral("abc"));
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.move(50, 70);
    const int top = forms::topTwips(&dialog);
    const int width = forms::widthTwips(&dialog);
    m.ReadFormSettings(&dialog);
    EXPECT_EQ(forms::leftTwips(&dialog), 1500);
    EXPECT_EQ(forms::topTwips(&dialog), top);
    EXPECT_EQ(forms::widthTwips(&dialog), width);
}

// A settings file is outside input: a number beyond any window's position or size (which would not
// fit the window's whole numbers) is skipped as a bad value is.
TEST(DialogManager, AValueOutOfRangeIsSkipped)
{
    ExplorerProject p;
    DialogManager& m = DialogManager::instance();
    const QString key = QStringLiteral("Dialoge\\QDialog");
    ZephRegistry& reg = *GlobalVars::instance().mRegistry;
    reg.UserUpdateKey(key, QStringLiteral("WindowState"), QStringLiteral("0"));
    // Each number fails in its own way. 1e10 is above the 32-bit limit of 2147483647. -32212254720
    // is 15 times -2147483648, so at 15 twips per pixel it lands exactly on the smallest int.
    // 1e309 exceeds the range of a double, and "nan" makes every ordering comparison false, so a
    // plain check for too small or too large would let it through.
    reg.UserUpdateKey(key, QStringLiteral("Top"), QStringLiteral("1e10"));
    reg.UserUpdateKey(key, QStringLiteral("Left"), QStringLiteral("-32212254720"));
    reg.UserUpdateKey(key, QStringLiteral("Height"), QStringLiteral("1e309"));
    reg.UserUpdateKey(key, QStringLiteral("Width"), QStringLiteral("nan"));
    QDialog dialog;
    dialog.resize(200, 100);
    dialog.move(50, 70);
    const forms::WindowPlacement before = forms::placementOf(&dialog);
    m.ReadFormSettings(&dialog);
    EXPECT_EQ(forms::placementOf(&dialog), before);
}
