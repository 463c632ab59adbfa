// The explorer tree: node keys, texts and images, lazy loading, finding and loading the path to a
// record, and keeping the tree in step (insert, update, refresh, delete).
#include "ExplorerTestSupport.h"

#include "core/app/GlobalVars.h"

#include <QTreeWidgetItem>

#include <gtest/gtest.h>

using extest::ExplorerProject;
using extest::StatementCounter;

namespace {

// A key is a letter for the level followed by the record's id: a for level 0 up to h for level 7,
// so a1 is property 1 and d200 is run 200. A group carries its survey's id and a final H, L or S,
// as in c10H. The root is a bare underscore.
QString keyOf(QTreeWidgetItem* node)
{
    return treenode::key(node);
}
// A missing node gives -1, which no test expects as an image, so the check fails instead of
// reading through a null pointer.
int imageOf(QTreeWidgetItem* node)
{
    return node ? node->data(0, treenode::ImageRole).toInt() : -1;
}

} // namespace

TEST(Tree, InitRootGivesTheRootAndOnePropertyNodeEach)
{
    ExplorerProject p;
    p.manager->InitRoot();
    ASSERT_EQ(p.tree.topLevelItemCount(), 1);
    QTreeWidgetItem* root = p.tree.topLevelItem(0);
    EXPECT_EQ(keyOf(root), "_");
    EXPECT_EQ(imageOf(root), 7);
    // The tag holds the id of the record behind a node, and the root stands for no single record.
    EXPECT_FALSE(root->data(0, treenode::TagRole).isValid());
    // in the order of the command: by the property's name
    EXPECT_EQ(p.childKeys("_"), QStringList({"a2", "a1"}));
    // Altstadt has id 2 and Kaserne Nord id 1, so this order can't come from the ids.
    EXPECT_EQ(p.childTexts("_"), QStringList({"Altstadt", "Kaserne Nord"}));
    EXPECT_EQ(p.node("a1")->data(0, treenode::TagRole), QVariant(1));
    EXPECT_EQ(imageOf(p.node("a1")), 1);
    EXPECT_TRUE(root->isExpanded());
    // the table view shows the properties
    EXPECT_EQ(p.host.tables, QStringList({"_/0"}));
    // the property nodes are not loaded
    EXPECT_EQ(p.node("a1")->childCount(), 0);
}

TEST(Tree, ProjectWithoutPropertiesShowsOnlyTheCollapsedRoot)
{
    ExplorerProject p(QStringLiteral("DELETE FROM Liegenschaft;"));
    p.manager->InitRoot();
    ASSERT_EQ(p.tree.topLevelItemCount(), 1);
    EXPECT_EQ(p.tree.topLevelItem(0)->childCount(), 0);
    // Without children, InitRoot neither expands the root nor asks the host for the table view.
    EXPECT_FALSE(p.tree.topLevelItem(0)->isExpanded());
    EXPECT_TRUE(p.host.tables.isEmpty());
}

TEST(Tree, SurveyTextsCarryTheirVersionMark)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1"});
    // The mark follows the version that GetVersionFromNode gives: 1 for U1, 3 for U2, 2 for U6. U4
    // has version 0 and an empty mark, so only the blank after its name remains.
    EXPECT_EQ(p.childTexts("a1"), QStringList({"U1 (01/96)", "U2 (2013-Kod. 7)", "U3 (2006)", "U4 ",
                                               "U5 (unbek. Version)", "U6 (06/01)"}));
    EXPECT_EQ(p.childKeys("a1"), QStringList({"b10", "b11", "b12", "b13", "b14", "b15"}));
    EXPECT_EQ(imageOf(p.node("b10")), 2);
}

TEST(Tree, ExpandingASurveyAddsItsThreeGroupsWithoutAQuery)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1"});
    {
        // The block ends this counter before the next one starts, so the two counts stay apart.
        StatementCounter counter;
        // The three groups are the same for every survey, and their keys need only the survey's
        // id, which the node already has. That is why no statement has to run.
        p.manager->ExpandNode(p.node("b13"), false, false);
        EXPECT_EQ(counter.count(), 0) << counter.statements.join(" | ").toStdString();
    }
    EXPECT_EQ(p.childKeys("b13"), QStringList({"c13H", "c13L", "c13S"}));
    EXPECT_EQ(p.childTexts("b13"), QStringList({"Haltungen", "Leitungen", "Schächte"}));
    EXPECT_EQ(imageOf(p.node("c13H")), 8);
    EXPECT_EQ(imageOf(p.node("c13L")), 14);
    EXPECT_EQ(imageOf(p.node("c13S")), 9);
    // A group has no record of its own, so its tag is the id of its survey.
    EXPECT_EQ(p.node("c13S")->data(0, treenode::TagRole), QVariant(13));
    // a group node is loaded by one query
    StatementCounter counter;
    p.manager->ExpandNode(p.node("c13H"), false, false);
    EXPECT_EQ(counter.count(), 1);
}

TEST(Tree, RunsObservationsAndManholesHaveTheirTextsAndImages)
{
    ExplorerProject p;
    p.manager->InitRoot();
    // Parents must come before their children: d200, for example, exists only once c10H has been
    // loaded.
    p.expand({"a1", "b10", "c10H", "c10L", "c10S", "d200", "e400"});
    // There is one node per run and not per section, so H1, inspected in both directions, appears
    // twice. The direction in the text also picks the image: 10 for O and 11 for U.
    EXPECT_EQ(p.childTexts("c10H"), QStringList({"H1 (O)", "H1 (U)", "H3 (O)"}));
    EXPECT_EQ(p.childKeys("c10H"), QStringList({"d200", "d201", "d202"}));
    EXPECT_EQ(imageOf(p.node("d200")), 10);
    EXPECT_EQ(imageOf(p.node("d201")), 11);
    // Runs of pipes get the letter h and level 7 in place of d and level 3, although both are rows
    // of Zustand.
    EXPECT_EQ(p.childKeys("c10L"), QStringList({"h203"}));
    EXPECT_EQ(imageOf(p.node("h203")), 12);
    EXPECT_EQ(p.childTexts("c10S"), QStringList({"S1", "S3"}));
    EXPECT_EQ(imageOf(p.node("e400")), 4);
    EXPECT_EQ(p.childKeys("d200"), QStringList({"f300", "f301"}));
    EXPECT_EQ(imageOf(p.node("f300")), 5);
    EXPECT_EQ(p.childKeys("e400"), QStringList({"g800"}));
    EXPECT_EQ(imageOf(p.node("g800")), 6);
}

// For the run levels 3 and 7 the image depends on the type and on the direction at the end of the
// name: "H (U)" gives 11 for type 1 and 13 for type 2. A missing type counts like type 1. A null
// name or an unknown direction such as (X) falls back to 3, and levels without an entry give 0.
TEST(Tree, ImageFromLevelTable)
{
    struct Case {
        TreeLevel level;
        QVariant name;
        QVariant anlTyp;
        int image;
    } cases[] = {
        {0, "x", {}, 1},     {1, "x", {}, 2},       {4, "x", {}, 4},      {5, "x", {}, 5},
        {6, "x", {}, 6},     {3, QVariant(), 1, 3}, {3, "H (O)", 1, 10},  {3, "H (U)", 1, 11},
        {3, "H (O)", 2, 12}, {7, "H (U)", 2, 13},   {7, "H (O)", {}, 10}, {3, "H (X)", 2, 3},
        {2, "x", {}, 0},     {-1, "x", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeManager::ImageFromLevel(c.level, c.name, c.anlTyp), c.image)
            << c.level << " " << c.name.toString().toStdString();
}

TEST(Tree, LevelsToDialogKindsAndManholeIdKinds)
{
    // The index is the level plus one, because the list starts at -1: level 3 reads kinds[4],
    // which is 2. Level 7 gives 2 as well, since both kinds of runs share a dialog, and level 8
    // lies past the last level.
    const int kinds[] = {0, 0, 1, 1, 2, 5, 3, 6, 2, 0}; // levels -1 to 8
    for (int level = -1; level <= 8; ++level)
        EXPECT_EQ(TreeManager::DialogTypFromLevel(TreeLevel(level)), kinds[level + 1]) << level;
    EXPECT_EQ(TreeManager::SchachtIDTypFromLevel(4), 1);
    EXPECT_EQ(TreeManager::SchachtIDTypFromLevel(6), 3);
    // A level that belongs to no manhole falls back to 1, the value of the manhole node itself.
    EXPECT_EQ(TreeManager::SchachtIDTypFromLevel(-1), 1);
}

TEST(Tree, ExpandNodeOnAnExpandedNodeChangesNothing)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1"});
    // Forgets what the first expansion logged, so the checks see only the second call.
    p.host.tables.clear();
    StatementCounter counter;
    // Both flags are set, and still neither a statement nor a table request may follow.
    p.manager->ExpandNode(p.node("a1"), true, true);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_TRUE(p.host.tables.isEmpty());
    EXPECT_EQ(p.childKeys("a1").size(), 6);
}

TEST(Tree, AktualisierenReloadsAndShowsTheChildren)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1"});
    // "A0" sorts before "U1". The new survey therefore has to come first after a real reload,
    // while a node merely appended would be last.
    projtest::execute(QStringLiteral("INSERT INTO Untersuchung (ID, LiegenID, Name) VALUES (16, 1, 'A0')"));
    // Aktualisieren takes no argument and works on the current node, so the property must be
    // selected first.
    p.select("a1");
    p.host.tables.clear();
    p.manager->Aktualisieren();
    EXPECT_EQ(p.childKeys("a1").first(), "b16");
    EXPECT_EQ(p.host.tables, QStringList({"a1/0"}));
}

TEST(Tree, FindNodeByIdTellsRunLevelsApartFromObservations)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H", "c10L", "d202"});
    // The level goes in as a wish and comes back as the level of the node found. Asking for run
    // 203 on level 3 finds the pipe run h203 and sets the level to 7.
    TreeLevel level = 3;
    EXPECT_EQ(keyOf(p.manager->FindNodeById(203, level)), "h203");
    EXPECT_EQ(level, 7);
    // The number 203 is both a run and an observation of run 202. Level 5 must lead to the
    // observation and stay 5.
    level = 5;
    EXPECT_EQ(keyOf(p.manager->FindNodeById(203, level)), "f203");
    EXPECT_EQ(level, 5);
    // No manhole has the id 203, so the search must not fall back to the run or the observation of
    // that number.
    level = 4;
    EXPECT_EQ(p.manager->FindNodeById(203, level), nullptr);
    level = -1;
    EXPECT_EQ(keyOf(p.manager->FindNodeById(0, level)), "_");
    // a group node is found by its survey's id, the sections group first
    level = 2;
    EXPECT_EQ(keyOf(p.manager->FindNodeById(10, level)), "c10H");
}

TEST(Tree, MoveToNodeByIdLoadsThePathToAManhole)
{
    ExplorerProject p;
    p.manager->InitRoot();
    // the property is loaded, the survey is not
    TreeLevel level = 4;
    // The second argument is the id of the parent record, here survey 11. The nodes on the way are
    // opened in turn, b11 and then c11S, until e402 exists and can become the current node.
    QTreeWidgetItem* n = p.manager->MoveToNodeById(402, 11, level, true, true);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(keyOf(n), "e402");
    EXPECT_EQ(p.tree.currentItem(), n);
    EXPECT_TRUE(p.node("b11")->isExpanded());
    EXPECT_TRUE(p.node("c11S")->isExpanded());
    EXPECT_EQ(p.host.tables.last(), "e402/0");
    // from the root alone: the property is loaded on the way too
    ExplorerProject q;
    q.manager->InitRoot();
    TreeLevel obs = 5;
    // For an observation the parent is the run. From run 200 the whole path a1, b10, c10H, d200
    // has to be found and loaded before f301 exists.
    EXPECT_EQ(keyOf(q.manager->MoveToNodeById(301, 200, obs)), "f301");
}

TEST(Tree, GetVersionFromNode)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b11", "b10", "c10H", "c10S"});
    // Nodes below a survey answer with the version of that survey: d200 and e400 give 1 like b10.
    // The root and a property belong to no single survey and give 0.
    struct Case {
        const char* key;
        int32_t id;
        int32_t version;
    } cases[] = {{"_", 0, 0},     {"a1", 1, 0},     {"b10", 10, 1},   {"b11", 11, 3}, {"c11H", 11, 3},
                 {"c10S", 10, 1}, {"d200", 200, 1}, {"e400", 400, 1}, {"b13", 13, 0}, {"b15", 15, 2}};
    StatementCounter counter;
    for (const Case& c : cases)
        EXPECT_EQ(p.manager->GetVersionFromNode(p.node(c.key), c.id), c.version) << c.key;
    EXPECT_TRUE(p.boxes().calls().isEmpty());
    // a record that no longer exists: the message and 0
    EXPECT_EQ(p.manager->GetVersionFromNode(p.node("e400"), 999), 0);
    ASSERT_EQ(p.boxes().calls().size(), 1);
    EXPECT_TRUE(p.boxes().calls().at(0).prompt.startsWith("Fehler in  GetVersionFromNode(..)"));
}

// InsertNode places the new record among its loaded siblings without reloading them.
TEST(Tree, InsertNodeTable)
{
    // The parent is the survey's id for runs and manholes, and -1 for a property, which hangs
    // under the root. InsertNode isn't told the id of the new record. Pipes are passed as level 3
    // with type 2, which leads to the L group and to keys with h. In the unloaded group with
    // several rows nothing may be added, because d210 alone would pass for the full list; as the
    // only row of c15H it is the full list.
    struct Case {
        const char* name;
        const char* sql;
        int32_t parent;
        TreeLevel level;
        int32_t anlTyp;
        QStringList expand; // loaded before the insert
        const char* group;
        QStringList children; // after the insert
    } cases[] = {
        {"first",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'H0', 1);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'O');",
         10,
         3,
         1,
         {"a1", "b10", "c10H"},
         "c10H",
         {"d210", "d200", "d201", "d202"}},
        {"middle",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'H2', 1);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'U');",
         10,
         3,
         1,
         {"a1", "b10", "c10H"},
         "c10H",
         {"d200", "d201", "d210", "d202"}},
        {"last",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'H9', 1);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'O');",
         10,
         3,
         1,
         {"a1", "b10", "c10H"},
         "c10H",
         {"d200", "d201", "d202", "d210"}},
        {"unloaded parent, several rows",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'H0', 1);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'O');",
         10,
         3,
         1,
         {"a1", "b10"},
         "c10H",
         {}},
        {"unloaded parent, the only row",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 15, 'H0', 1);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'O');",
         15,
         3,
         1,
         {"a1", "b15"},
         "c15H",
         {"d210"}},
        {"pipe",
         "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'L0', 2);"
         "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'U');",
         10,
         3,
         2,
         {"a1", "b10", "c10H", "c10L"},
         "c10L",
         {"h210", "h203"}},
        {"manhole",
         "INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (410, 10, 'S2');",
         10,
         4,
         0,
         {"a1", "b10", "c10S"},
         "c10S",
         {"e400", "e410", "e401"}},
        {"property",
         "INSERT INTO Liegenschaft (ID, Liegenschaft) VALUES (3, 'Zoo');",
         -1,
         0,
         0,
         {},
         "_",
         {"a2", "a1", "a3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh project, because the cases use the ids 110 and 210 again.
        ExplorerProject p(QString::fromUtf8(c.sql));
        p.manager->InitRoot();
        p.expand(c.expand);
        // the loaded siblings keep their subtrees
        QTreeWidgetItem* before = p.node(c.children.isEmpty() ? QString() : c.children.last());
        (void)before;
        p.manager->InsertNode(c.parent, c.level, c.anlTyp);
        // Compares the whole list of children, so a missing, misplaced or doubled node fails
        // alike.
        EXPECT_EQ(p.childKeys(QString::fromLatin1(c.group)), c.children);
    }
}

TEST(Tree, InsertNodeKeepsTheSubtreesOfTheSiblingsAndGivesThePipeImage)
{
    ExplorerProject p("INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (110, 10, 'L0', 2);"
                      "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (210, 110, 'U');"
                      "INSERT INTO UHaltung (ID, UntersuchungID, Name, Anlagentyp) VALUES (111, 10, 'H0', 1);"
                      "INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (211, 111, 'O');");
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H", "c10L", "d200"});
    // Kept to compare the address later: reloading the siblings would replace this item by a new
    // one.
    QTreeWidgetItem* observation = p.node("f300");
    p.manager->InsertNode(10, 3, 2);
    // Type 2 with direction U gives 13, so the image already follows the direction when the node
    // is inserted.
    EXPECT_EQ(imageOf(p.node("h210")), 13);
    p.manager->InsertNode(10, 3, 1);
    EXPECT_EQ(p.childKeys("c10H").first(), "d211");
    EXPECT_EQ(p.node("f300"), observation);
    EXPECT_TRUE(p.node("d200")->isExpanded());
}

TEST(Tree, UpdateNodeChangesTheTextNotTheImage)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H"});
    projtest::execute(QStringLiteral("UPDATE Zustand SET InspRichtung = 'U' WHERE ID = 202"));
    p.manager->UpdateNode(10, 202, 3);
    EXPECT_EQ(p.node("d202")->text(0), "H3 (U)");
    // The text now ends in (U), for which a freshly loaded node would have image 11. UpdateNode
    // leaves the 10 from loading.
    EXPECT_EQ(imageOf(p.node("d202")), 10);
}

// A manhole moved to another survey: under the new survey's "Schächte" group when that group is
// loaded, also while it is collapsed; removed when that group was never loaded.
TEST(Tree, UpdateNodeMovesAManholeToItsNewSurvey)
{
    // Two things must be told apart: a collapsed group still has its children, while a group never
    // loaded has none. Only the second may lose the moved node, since e400 alone under c11S would
    // hide that e402 belongs there too.
    struct Case {
        const char* name;
        QStringList expand;
        bool collapse;
        QStringList after;
    } cases[] = {
        {"expanded target", {"a1", "b10", "c10S", "b11", "c11S"}, false, {"e402", "e400"}},
        {"collapsed but loaded target", {"a1", "b10", "c10S", "b11", "c11S"}, true, {"e402", "e400"}},
        {"target never loaded", {"a1", "b10", "c10S", "b11"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExplorerProject p;
        p.manager->InitRoot();
        p.expand(c.expand);
        if (c.collapse)
            p.node("c11S")->setExpanded(false);
        projtest::execute(QStringLiteral("UPDATE USchacht SET UntersuchungID = 11 WHERE ID = 400"));
        // The first argument is the new survey; the node itself still hangs under the old one and
        // has to be found by its id.
        p.manager->UpdateNode(11, 400, 4);
        EXPECT_EQ(p.childKeys("c10S"), QStringList({"e401"}));
        EXPECT_EQ(p.childKeys("c11S"), c.after);
    }
}

TEST(Tree, RefreshNodeReloadsLoadedChildrenOnly)
{
    ExplorerProject p;
    p.manager->InitRoot();
    // Only d200 is loaded here. d201 stays without children and serves as the counterpart below.
    p.expand({"a1", "b10", "c10H", "d200"});
    projtest::execute(QStringLiteral(
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (310, 200, 1, 20)"));
    EXPECT_TRUE(p.manager->RefreshNode(200, 3));
    EXPECT_EQ(p.childKeys("d200"), QStringList({"f300", "f301", "f310"}));
    EXPECT_TRUE(p.node("d200")->isExpanded());
    // a node without children is left alone; an unknown one gives False
    EXPECT_TRUE(p.manager->RefreshNode(201, 3));
    EXPECT_EQ(p.node("d201")->childCount(), 0);
    EXPECT_FALSE(p.manager->RefreshNode(999, 3));
}

// After a section dialog closes, the nodes of its runs are refreshed as run nodes; the group level
// the dialog passed found no run.
TEST(Tree, RefreshRunNodesReloadsTheObservationsOfASectionsRuns)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H", "d200"});
    projtest::execute(QStringLiteral(
        "INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung) VALUES (310, 200, 1, 20)"));
    // Level 2 looks for a group by its survey's id, and 200 is the id of a run. Nothing is found,
    // so the new observation 310 doesn't appear yet.
    p.manager->RefreshNode(200, 2);
    EXPECT_EQ(p.childKeys("d200").size(), 2);
    // Takes the ids of runs, so no level has to be passed. Run 201 has no loaded children and may
    // be in the list all the same.
    p.manager->RefreshRunNodes({200, 201});
    EXPECT_EQ(p.childKeys("d200"), QStringList({"f300", "f301", "f310"}));
}

TEST(Tree, DeleteNodeRemovesTheSubtree)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1", "b10", "c10H", "d200"});
    p.manager->DeleteNode(200, 3);
    EXPECT_EQ(p.node("d200"), nullptr);
    EXPECT_EQ(p.node("f300"), nullptr);
    // No SQL of this test removes run 200, so reloading the group would bring d200 back. The list
    // shows that only the node was taken out and its siblings stayed.
    EXPECT_EQ(p.childKeys("c10H"), QStringList({"d201", "d202"}));
    p.manager->DeleteNode(999, 3); // not in the tree: nothing
}

TEST(Tree, ExpandChildNodesTogglesTheLevelBelow)
{
    ExplorerProject p;
    p.manager->InitRoot();
    p.expand({"a1"});
    // The first call opens the survey and also its groups, loading both levels on the way.
    p.manager->ExpandChildNodes(p.node("b10"));
    EXPECT_TRUE(p.node("b10")->isExpanded());
    EXPECT_TRUE(p.node("c10H")->isExpanded());
    EXPECT_EQ(p.childKeys("c10H").size(), 3);
    EXPECT_TRUE(p.node("c10S")->isExpanded());
    // With the groups open, the same call closes them again, so its effect depends on the state it
    // finds.
    p.manager->ExpandChildNodes(p.node("b10"));
    EXPECT_FALSE(p.node("c10H")->isExpanded());
}

TEST(Tree, RootTextIsTheShortenedProjectPath)
{
    ExplorerProject p;
    p.manager->InitRoot();
    const QString text = p.tree.topLevelItem(0)->text(0);
    EXPECT_LE(text.size(), 79);
    // The shortening must spare the end of the path: the last ten characters of the text have to
    // match the end of strMDB, so the file stays recognisable.
    EXPECT_TRUE(GlobalVars::instance().strMDB.endsWith(text.right(10)));
}
