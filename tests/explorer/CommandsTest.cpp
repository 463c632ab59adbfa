// The commands of the explorer tree: the context menu by level, edit, new, delete, classify.
#include "ExplorerTestSupport.h"

#include "classification96/BewerterRegistry.h"
#include "core/settings/Einstellungen.h"
#include "core/app/GlobalVars.h"
#include "forms/MsgBox.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using extest::ExplorerProject;
using extest::FakeDialogs;

namespace {

// Opens the context menu on a node (without showing it) and reads the visible entries.
QStringList menuOn(ExplorerProject& p, const QString& key)
{
    // The node must already exist in the tree, so callers expand its ancestors first.
    QTreeWidgetItem* node = p.node(key);
    p.tree.resize(400, 600);
    p.tree.show();
    // A node scrolled out of view has a rectangle outside the viewport, and its centre would not
    // hit the node when passed to NodeMenu as the click position. That is why the tree is given a
    // size, shown and scrolled before the rectangle is read.
    p.tree.scrollToItem(node);
    const QRect r = p.tree.visualItemRect(node);
    p.manager->NodeMenu(0, float(r.center().x()), float(r.center().y()));
    QStringList entries;
    for (QAction* a : p.manager->mnuPopTree()->actions()) {
        if (!a->isVisible() || a->isSeparator())
            continue;
        // A disabled entry gets the suffix "[aus]", so comparing one list checks presence, order
        // and enabled state together.
        entries << a->text() + (a->isEnabled() ? QString() : QStringLiteral("[aus]"));
    }
    return entries;
}

} // namespace

// Builds the expected menu for each node from a fixed frame and two parts that depend on the
// level. For "b10" this gives the three leading entries, "Bewerten...", "in akt. &Auswahl[aus]",
// "&Suchen", "&Löschen..." and the expand entry last. The string comparison is exact, so the
// accelerator ampersands count too.
TEST(Commands, ContextMenuByLevel)
{
    const QStringList always1 = {"Aktualisieren", "&Bearbeiten...", "&Prüfen..."};
    struct Case {
        const char* key;
        QStringList middle; // after the three entries shown always
        QStringList end;    // after "&Suchen"
    } cases[] = {
        {"_", {}, {"Neue Liegenschaft..."}},
        {"a1", {}, {"Neue Untersuchung...", "&Löschen..."}},
        {"b10", {"Bewerten...", "in akt. &Auswahl[aus]"}, {"&Löschen..."}},
        {"c10H", {"Bewerten..."}, {"Neue Haltung..."}},
        {"c10L", {"Bewerten..."}, {"Neue Leitung..."}},
        {"c10S", {"Bewerten..."}, {"Neuer Schacht..."}},
        {"d200",
         {"Bewerten...", "in akt. &Auswahl[aus]", "Haltungsgrafik"},
         {"Neuer Inspektionstext...", "&Löschen..."}},
        {"h203",
         {"Bewerten...", "in akt. &Auswahl[aus]", "Leitungsgrafik"},
         {"Neuer Inspektionstext...", "&Löschen..."}},
        {"e400", {"Bewerten..."}, {"Neuer Inspektionstext...", "&Löschen..."}},
        {"f300", {}, {"&Löschen..."}},
        {"g800", {}, {"&Löschen..."}},
    };
    ExplorerProject p;
    p.manager->InitRoot();
    // Parents come before children because expanding a node is what creates the nodes below it;
    // "g800", for instance, is found only once "e400" is expanded.
    p.expand({"a1", "b10", "c10H", "c10L", "c10S", "d200", "e400"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QStringList expected = always1 + c.middle;
        expected << "&Suchen";
        expected += c.end;
        expected << "nächste Ebene (de-)e&xpandieren";
        EXPECT_EQ(menuOn(p, QString::fromLatin1(c.key)), expected);
        // The right click also makes the node current, and the commands chosen from the menu act
        // on the current node.
        EXPECT_EQ(treenode::key(p.tree.currentItem()), QString::fromLatin1(c.key));
    }
}

// Shows the two entries of "d200" in the opposite state to the test above: a nonzero aktAuswahl
// enables the selection entry, and an open section dialog disables delete.
TEST(Commands, ContextMenuEnablesSelectionAndDeleteByTheirState)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H"});
    p.host.aktAuswahl = 7;
    DialogManager::instance().Show(DialogKind::UHaltung, 200, true);
    const QStringList entries = menuOn(p, QStringLiteral("d200"));
    EXPECT_TRUE(entries.contains("in akt. &Auswahl"));
    EXPECT_TRUE(entries.contains("&Löschen...[aus]"));
    // a right click beside the nodes: no menu, the selection stays
    QTreeWidgetItem* before = p.tree.currentItem();
    // The tree is 400 by 600 since menuOn, so this point lies in the lower right corner, away from
    // the few expanded rows.
    p.manager->NodeMenu(0, 390, 590);
    EXPECT_EQ(p.tree.currentItem(), before);
}

// The parent passed on is 501 and not 401, the number in the selected key. An observation added
// from a manhole node hangs below another record, whereas "d200" in the next test passes its own
// number 200.
TEST(Commands, NewManholeObservationBelongsToTheManholesRun)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10S"});
    p.select("e401");
    p.manager->Neu();
    EXPECT_EQ(dialogs.log, QStringList({"6:Neu(501,0)"}));
}

// Each log entry reads kind, then parent number and flag. The root passes parent 0, and "c10H" and
// "c10L" open the same kind 2 and differ only in the flag, 0 against 1. "f300" creates nothing and
// stays silent, while "c13H" and "c14S" create nothing but show a message.
TEST(Commands, NewChildRecordByLevel)
{
    struct Case {
        const char* key;
        QStringList log;
        bool message;
    } cases[] = {
        {"_", {"0:Neu(0,0)"}, false},
        {"a1", {"1:Neu(1,0)"}, false},
        {"c10H", {"2:Neu(10,0)"}, false},
        {"c10L", {"2:Neu(10,1)"}, false},
        {"c10S", {"5:Neu(10,0)"}, false},
        {"d200", {"3:Neu(200,0)"}, false},
        {"f300", {}, false},
        {"c13H", {}, true},
        {"c14S", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new project and new dialogs for each case keep logs and message boxes from carrying
        // over. The project is declared first so that it is destroyed last: the destructor of
        // FakeDialogs still closes dialogs through the manager, which the project's destructor
        // releases.
        ExplorerProject p;
        FakeDialogs dialogs;
        p.manager->InitRoot();
        p.expand({"a1", "b10", "b13", "b14", "c10H", "d200"});
        p.select(QString::fromLatin1(c.key));
        p.manager->Neu();
        EXPECT_EQ(dialogs.log, c.log);
        EXPECT_EQ(p.boxes().calls().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(p.boxes().calls().at(0).prompt,
                      "Das Element kann nicht angelegt werden, da die Untersuchung keine gültige "
                      "Versions-Nr./Kodierung besitzt!");
        }
    }
}

// Edit(false) leaves the log empty because no dialog is open yet, while Edit(true) creates one.
// The dialog kind follows the level of the node: "e400" goes to kind 5 with option 1, "g800" to
// kind 6 with option 0.
TEST(Commands, EditMovesOnlyOpenDialogsOnAClickAndOpensOnEnter)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10S", "e400"});
    p.select("e400");
    p.manager->Edit(false);
    EXPECT_TRUE(dialogs.log.isEmpty());
    p.manager->Edit(true);
    EXPECT_EQ(dialogs.log, QStringList({"5:ShowById(400,,1)"}));
    p.select("g800");
    p.manager->Edit(true);
    EXPECT_EQ(dialogs.log.last(), "6:ShowById(800,,0)");
}

namespace {

// Classifier runs that log their calls.
struct RunLog {
    QStringList calls;
    // When set, ParameterDialog returns false, as if the user had cancelled it.
    bool cancel = false;
};

// Stands in for one classifier and writes its name before each call, so that the shared log shows
// the order across several classifiers. It computes nothing: Parameter returns default values and
// BewerteByNode returns 0.
class FakeRun : public bewertung::ClassifierRun {
public:
    FakeRun(QString name, RunLog* log) : m_name(std::move(name)), m_log(log) {}
    bool ParameterDialog(bool bSchacht, int32_t version) override
    {
        m_log->calls << QStringLiteral("%1.ParameterDialog(%2,%3)").arg(m_name).arg(bSchacht).arg(version);
        return !m_log->cancel;
    }
    Isy96BewertungsParamter Parameter() const override { return {}; }
    void setParameter(const Isy96BewertungsParamter&) override { m_log->calls << m_name + ".setParameter"; }
    int32_t BewerteByNode(int16_t iLevel, int32_t lID, int32_t atAnlTyp) override
    {
        m_log->calls
            << QStringLiteral("%1.BewerteByNode(%2,%3,%4)").arg(m_name).arg(iLevel).arg(lID).arg(atAnlTyp);
        return 0;
    }

private:
    QString m_name;
    // Not owned; it points into the FakeRuns object, which must outlive the run.
    RunLog* m_log;
};

// Registers a fake for each of the six classifier slots for as long as it lives. The factories
// capture its address, so it must stay in place and be alive whenever a command may create a run.
class FakeRuns {
public:
    FakeRuns()
    {
        using S = bewertung::ClassifierSlot;
        const std::pair<S, const char*> table[] = {{S::Haltung96, "H96"}, {S::Haltung01, "H01"},
                                                   {S::Haltung06, "H06"}, {S::Schacht96, "S96"},
                                                   {S::Schacht01, "S01"}, {S::Schacht06, "S06"}};
        for (const auto& [slot, name] : table) {
            // The name is copied into a string of its own because the factory keeps it beyond this
            // loop pass.
            const QString n = QString::fromLatin1(name);
            bewertung::registerClassifierRun(slot, [this, n] { return std::make_unique<FakeRun>(n, &log); });
        }
    }
    ~FakeRuns()
    {
        // The factories hold a pointer to this object and are replaced by null before its log goes
        // away. The cast relies on the slots being numbered 0 to 5.
        for (int slot = 0; slot < 6; ++slot)
            bewertung::registerClassifierRun(bewertung::ClassifierSlot(slot), nullptr);
    }
    RunLog log;
};

} // namespace

// Only the first classifier asks for parameters; the other two receive theirs through
// setParameter, and all of that happens before the first classification. The arguments 2 and 10 of
// BewerteByNode are the level and number of the selected "c10S".
TEST(Commands, BewertenOnManholesCallsTheThreeManholeClassifiersInOrderWithOneDialog)
{
    ExplorerProject p;
    FakeRuns runs;
    p.manager->InitRoot();
    p.expand({"a1", "b10"});
    p.select("c10S");
    p.manager->Bewerten();
    EXPECT_EQ(runs.log.calls, QStringList({"S96.ParameterDialog(0,1)", "S01.setParameter", "S06.setParameter",
                                           "S96.BewerteByNode(2,10,-1)", "S01.BewerteByNode(2,10,-1)",
                                           "S06.BewerteByNode(2,10,-1)"}));
}

// One dialog, asked by H96 with its first argument 1, serves all six classifiers. The
// classification order differs from the order in which parameters are set: S96 and S01 run before
// H06. The level is now 1, with survey number 10.
TEST(Commands, BewertenOnASurveyClassifiesSectionsAndManholesWithTheSectionDialog)
{
    ExplorerProject p;
    FakeRuns runs;
    p.manager->InitRoot();
    p.expand({"a1"});
    p.select("b10");
    p.manager->Bewerten();
    EXPECT_EQ(runs.log.calls, QStringList({"H96.ParameterDialog(1,1)", "H01.setParameter", "H06.setParameter",
                                           "S96.setParameter", "S01.setParameter", "S06.setParameter",
                                           "H96.BewerteByNode(1,10,-1)", "H01.BewerteByNode(1,10,-1)",
                                           "S96.BewerteByNode(1,10,-1)", "S01.BewerteByNode(1,10,-1)",
                                           "H06.BewerteByNode(1,10,-1)", "S06.BewerteByNode(1,10,-1)"}));
}

// Covers two ways to stop early. A cancelled dialog ends the command before any setParameter or
// BewerteByNode call. On "a1" not even the dialog appears, only the message about the version.
TEST(Commands, BewertenCancelledOrWithoutVersionClassifiesNothing)
{
    {
        ExplorerProject p;
        FakeRuns runs;
        runs.log.cancel = true;
        p.manager->InitRoot();
        p.expand({"a1", "b10"});
        p.select("c10L");
        p.manager->Bewerten();
        EXPECT_EQ(runs.log.calls, QStringList({"H96.ParameterDialog(0,1)"}));
    }
    {
        ExplorerProject p;
        FakeRuns runs;
        p.manager->InitRoot();
        p.select("a1");
        p.manager->Bewerten();
        EXPECT_TRUE(runs.log.calls.isEmpty());
        ASSERT_EQ(p.boxes().calls().size(), 1);
        EXPECT_EQ(p.boxes().calls().at(0).prompt,
                  "Die Isybau-Version konnte nicht ermittelt werden oder ist nicht "
                  "gesetzt,die Bewertung kann nicht durchgeführt werden!");
    }
}

// A refusal must leave both sides untouched, so the node in the tree and the row in Zustand are
// checked separately. The host's counter of 0 shows that it was not told to refresh its controls
// either.
TEST(Commands, DeleteAnsweredNoLeavesEverything)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H"});
    p.select("d202");
    // The answer is queued before the command runs, because the question is asked and answered
    // inside Loeschen.
    p.boxes().script({forms::vbNo});
    p.manager->Loeschen();
    EXPECT_NE(p.node("d202"), nullptr);
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM Zustand WHERE ID = 202").toInt(), 1);
    EXPECT_EQ(p.host.enableDisableAll, 0);
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_EQ(p.boxes().calls().at(0).title, "Löschen");
}

// The selected node is run 202, but the row that must vanish is section 101 in UHaltung, which
// would otherwise be left without a run. The tree must also still have a current node afterwards,
// since the commands work on it.
TEST(Commands, DeletingTheOnlyRunOfASectionDeletesTheSection)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H"});
    p.select("d202");
    p.boxes().script({forms::vbYes});
    p.manager->Loeschen();
    EXPECT_EQ(p.node("d202"), nullptr);
    EXPECT_EQ(projtest::scalar("SELECT COUNT(*) FROM UHaltung WHERE ID = 101").toInt(), 0);
    EXPECT_EQ(p.host.enableDisableAll, 1);
    EXPECT_NE(p.tree.currentItem(), nullptr);
}

// The open dialog shows record 400 while 401 is selected: the block applies to the whole kind, not
// just to the record on display. It takes effect before the question, so no message box appears.
TEST(Commands, DeleteDoesNothingWhileTheDialogOfItsKindIsOpen)
{
    ExplorerProject p;
    FakeDialogs dialogs;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10S"});
    DialogManager::instance().Show(DialogKind::USchacht, 400, true);
    p.select("e401");
    p.manager->Loeschen();
    EXPECT_TRUE(p.boxes().calls().isEmpty());
    EXPECT_NE(p.node("e401"), nullptr);
}

TEST(Commands, SearchOfALevelWithoutRecordsShowsTheMessage)
{
    // The extra SQL empties the table that level 4 searches, which leads to the message instead of
    // a search.
    ExplorerProject p("DELETE FROM Inspektion_Schacht;");
    p.manager->InitRoot();
    p.manager->Suchen(4);
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_EQ(p.boxes().calls().at(0).prompt, "Es sind keine Objekte dieses Typs vorhanden.");
    EXPECT_EQ(p.boxes().calls().at(0).title, "Suchen");
}

TEST(Commands, CheckWithoutFindingsSaysSo)
{
    // a property with its number and without surveys has no findings
    ExplorerProject q(
        "DELETE FROM Untersuchung WHERE LiegenID = 2; UPDATE Liegenschaft SET LiegenschaftNr = '1';");
    q.manager->InitRoot();
    q.select("a2");
    q.manager->Pruefen();
    ASSERT_EQ(q.boxes().calls().size(), 1);
    EXPECT_EQ(q.boxes().calls().at(0).prompt, "Keine Fehler gefunden!");
    EXPECT_EQ(q.boxes().calls().at(0).title, "Meldung");
}
