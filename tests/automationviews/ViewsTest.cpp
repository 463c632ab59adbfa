// The read-only automation views in the program's process, called late-bound as a client calls
// them (com::Dispatch): the data root hands out new views; the views open their rows with and
// without a parent, walk them, find by id and by name, read their typed getters, follow the
// current section with its observation view, and hand out snapshots of their recordsets. Failures
// the views handle themselves are reported through the error report (and logged in the open
// project's error log); the others reach the caller as errors.
#include "ProjectScope.h"
#include "ViewTestSupport.h"

#include "automation/AutomationViews.h"
#include "automation/IHaltung.h"
#include "automation/ITabelle.h"
#include "automation/RecordsetSnapshot.h"
#include "core/automation/IDaten.h"
#include "core/project/modDBUtil.h"

#include "ado/Error.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

using projtest::ProjectScope;
using viewtest::errorOf;

namespace {

// A variant that holds no object converts to a null pointer, so the tests can check for "nothing"
// with EXPECT_FALSE(objectOf(...)) without a separate validity check.
com::ObjectPtr objectOf(const QVariant& value)
{
    return value.value<com::ObjectPtr>();
}

// A new view of the data root, by the name of its member.
com::ObjectPtr newView(const QString& member)
{
    // Runs for each new view, so that a test can run alone or in any order. It is therefore called
    // many times in one process and has to tolerate the repetition.
    registerAutomationViews();
    // The data root is a local handle that is dropped on return; the tests go on with the view
    // alone and never need the root again.
    const com::ObjectPtr daten = std::make_shared<IDaten>();
    return objectOf(com::Dispatch(daten).call(member));
}

// Calls a member of a view late-bound.
QVariant call(const com::ObjectPtr& view, const QString& member, std::initializer_list<QVariant> args = {})
{
    // Methods and property reads both go through this one path, and an empty argument list leaves
    // a member's optional parameters at their defaults. Nothing is caught here: a ComError passes
    // through to the test, where errorOf turns it into its number.
    return com::Dispatch(view).call(member, args);
}

// The ids of the view's rows from its first row on, sorted (the views ask for no order).
QList<int> idsOf(const com::ObjectPtr& view, const QString& idMember = QStringLiteral("Id"))
{
    // The view has to be open, or MoveFirst may raise instead of giving False. An open view
    // without rows gives an empty list. The walk ends past the last row, so a caller that wants to
    // read getters afterwards must position the view again. For survey 5 the result is 12, 13, 14.
    QList<int> ids;
    for (bool row = call(view, QStringLiteral("MoveFirst")).toBool(); row;
         row = call(view, QStringLiteral("MoveNext")).toBool())
        ids.append(call(view, idMember).toInt());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The expected numbers below rest on these rows: survey 5 has the sections 12 (H1), 13 (O'Brien)
// and 14 (H3), survey 6 has section 15 (H9) and survey 7 has none. A change to the fixture shifts
// ids and counts in many tests at once, including those that go through the server.
const QStringList kFixture{QStringLiteral("automationviews/views.sql")};

} // namespace

TEST(AutomationViews, TheDataRootHandsOutANewUnopenedViewOfEachKind)
{
    // Pairs the member of the data root with the C++ class it must hand out. The class name comes
    // from Qt's meta-object, so a view class without its own Q_OBJECT would report the name of its
    // base class here. No project is open in this test: handing out a view needs none.
    const QList<std::pair<const char*, const char*>> cases{
        {"Liegenschaft", "ILiegenschaft"},
        {"Untersuchung", "IUntersuchung"},
        {"Haltung", "IHaltung"},
        {"Schacht", "ISchacht"},
        {"Inspektion", "IInspektion"},
        {"InspektionSchacht", "IInspektionSchacht"},
        {"Kuerzel", "IKuerzel"},
        {"KuerzelInfo", "IKuerzelInfo"},
        {"KuerzelSchacht", "IKuerzelSchacht"},
        {"ZustandUTag", "IZustandUTag"},
    };
    for (const auto& [member, className] : cases) {
        SCOPED_TRACE(member);
        // Both views are held at the same time. If the first were released before the second was
        // made, the second could get the same address and the comparison of the pointers would say
        // nothing.
        const com::ObjectPtr a = newView(QString::fromLatin1(member));
        const com::ObjectPtr b = newView(QString::fromLatin1(member));
        ASSERT_TRUE(a && b);
        // className() returns a C string, so the texts are compared; EXPECT_EQ would compare the
        // two addresses.
        EXPECT_STREQ(a->metaObject()->className(), className);
        EXPECT_NE(a.get(), b.get());
        // Not opened: its snapshot is closed.
        const com::ObjectPtr snapshot = objectOf(call(a, QStringLiteral("Recordset")));
        // A view that was never opened still hands out a snapshot object, not a null pointer;
        // State 0 means closed.
        EXPECT_EQ(call(snapshot, QStringLiteral("State")).toInt(), 0);
    }
}

TEST(AutomationViews, TwoSectionViewsMoveIndependently)
{
    // Declared before the views, so that it is destroyed after them: locals go in reverse order,
    // and the views are released while the scope still exists.
    ProjectScope project(kFixture);
    const com::ObjectPtr a = newView(QStringLiteral("Haltung"));
    const com::ObjectPtr b = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(a, QStringLiteral("OpenRecordset"), {5}).toBool());
    ASSERT_TRUE(call(b, QStringLiteral("OpenRecordset"), {5}).toBool());
    // A successful open leaves the view on its first row. The id is read from b instead of being
    // written down as a number, because the views ask for no order; what counts is that a leaves
    // this row and b stays on it.
    const int first = call(b, QStringLiteral("Id")).toInt();
    EXPECT_TRUE(call(a, QStringLiteral("MoveNext")).toBool());
    EXPECT_NE(call(a, QStringLiteral("Id")).toInt(), first);
    EXPECT_EQ(call(b, QStringLiteral("Id")).toInt(), first);
}

TEST(AutomationViews, AParentIdOfZeroKeepsTheRowsOfTheLastParent)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(), 4); // all sections
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    EXPECT_EQ(idsOf(view), (QList<int>{12, 13, 14}));
    // The same call gave 4 rows on the new view above and gives 3 here: without an argument the
    // parent id is 0, which does not mean "no parent" but "the parent of the last open", here
    // survey 5.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
    EXPECT_EQ(idsOf(view), (QList<int>{12, 13, 14}));
}

TEST(AutomationViews, AnEmptyViewHasNoRowsToMoveToOrFind)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    // True says that the rows could be opened, not that there are any. A caller learns of an empty
    // result from Recordcount or from the False of MoveFirst.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {7}).toBool()); // a survey without sections
    EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(), 0);
    EXPECT_FALSE(call(view, QStringLiteral("MoveFirst")).toBool());
    // Id and Name check for a current row and give 0 and an empty text, and the searches give
    // False. None of these raises an error on an empty recordset.
    EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), 0);
    EXPECT_EQ(call(view, QStringLiteral("Name")).toString(), QString());
    EXPECT_FALSE(call(view, QStringLiteral("FindById"), {QStringLiteral("12")}).toBool());
    EXPECT_FALSE(call(view, QStringLiteral("FindByName"), {QStringLiteral("H1")}).toBool());
}

// A row whose name is Null gives Null for Name, through the view and through its engine, so that a
// client walks past it to the rows behind it.
TEST(AutomationViews, ANameThatIsNullIsNull)
{
    // The extra statement changes a row of the fixture, so it depends on section 13 having been
    // inserted before it runs.
    ProjectScope project(kFixture, QStringLiteral("UPDATE UHaltung SET Name = NULL WHERE ID = 13;"));
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    QList<int> ids;
    for (bool row = call(view, QStringLiteral("MoveFirst")).toBool(); row;
         row = call(view, QStringLiteral("MoveNext")).toBool()) {
        const int id = call(view, QStringLiteral("Id")).toInt();
        ids.append(id);
        const QVariant name = call(view, QStringLiteral("Name"));
        // Null and an empty text both become "" through toString(), so the check has to look at
        // isValid(): Null arrives as an invalid variant, while a name of length zero would be a
        // valid one.
        if (id == 13) {
            EXPECT_FALSE(name.isValid()) << name.toString().toStdString(); // Null
        } else {
            EXPECT_FALSE(name.toString().isEmpty()) << id;
        }
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{12, 13, 14}));
    // The view is made directly here to reach the engine behind it. Tabelle() returns a reference,
    // so engineView must live as long as engine is used. The query picks the single row without a
    // name, which also makes the next MoveNext step past the end.
    IHaltung engineView;
    ITabelle& engine = engineView.Tabelle();
    engine.setQuery(QStringLiteral("SELECT ID, Name FROM UHaltung WHERE ID = 13"));
    ASSERT_TRUE(engine.OpenRecordset());
    EXPECT_FALSE(QVariant(engine.Name()).isValid());
    // Past the last row: "" as before.
    ASSERT_FALSE(engine.MoveNext());
    // Name has two different "no text" results: an invalid variant on a row whose name is Null,
    // and a valid empty text when there is no current row.
    EXPECT_EQ(QVariant(engine.Name()), QVariant(QString()));
}

TEST(AutomationViews, PastTheLastRowIdIsZeroAndAFurtherMoveFails)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    // Survey 6 has one section, so the first MoveNext already leaves the rows.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {6}).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Name")).toString(), QStringLiteral("H9"));
    EXPECT_FALSE(call(view, QStringLiteral("MoveNext")).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), 0);
    EXPECT_EQ(call(view, QStringLiteral("Name")).toString(), QString());
    // The move that steps past the last row gives False; one more move from there raises an error.
    // A loop therefore has to stop at the first False and must not call MoveNext again.
    EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("MoveNext")); }), ado::err::NoCurrentRecord);
    // The typed getters do not check for the end of the rows.
    EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("SchachtOben")); }), ado::err::NoCurrentRecord);
    // Opening again returns to the first row.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
    // The open without an argument keeps survey 6 as the parent, so the first row is section 15
    // and not the first of all sections.
    EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), 15);
}

TEST(AutomationViews, FindByIdTakesTheIdAsTextAndFindByNameTheWholeName)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    // The argument is a variant so that the table can mix texts and numbers. An expected id of 0
    // stands for "no current row": a failed search leaves the view past its rows.
    struct Case {
        const char* member;
        QVariant argument;
        bool found;
        int id; // the current row's Id afterwards
    };
    // The cases run one after the other on the same view, and their order matters. After the
    // search for 99 the view stands past its rows, yet 14 is found next; after 14 the search for
    // O'Brien goes back to 13. A search thus covers the whole recordset and does not start at the
    // current row. The name with OR in it is compared as one text: read as a condition, it would
    // have matched section 13 or 12.
    const QList<Case> cases{
        {"FindById", QStringLiteral("13"), true, 13},
        {"FindById", QStringLiteral("99"), false, 0},
        {"FindById", 14, true, 14}, // a number is taken as its text
        {"FindByName", QStringLiteral("O'Brien"), true, 13},
        {"FindByName", QStringLiteral("o'brien"), true, 13}, // as the data layer compares texts
        {"FindByName", QStringLiteral("O'Brien' OR Name = 'H1"), false, 0},
        {"FindByName", QStringLiteral("O"), false, 0},
        {"FindByName", QStringLiteral("H3"), true, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.argument.toString().toStdString());
        EXPECT_EQ(call(view, QString::fromLatin1(c.member), {c.argument}).toBool(), c.found);
        EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), c.id);
    }
    // A text that is not a number raises an error, unlike an unknown id such as 99, which gives
    // False. The whole text has to be a number: "12 OR 1=1" is refused although it begins with the
    // id of an existing section.
    for (const QString& text : {QStringLiteral("x"), QStringLiteral(""), QStringLiteral("12 OR 1=1")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("FindById"), {text}); }), com::vberr::TypeMismatch);
    }
}

TEST(AutomationViews, TheTypedGettersOfASectionReadTheirColumns)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    // The getters are read straight after the open, so the values below are those of section 12,
    // the first row.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    EXPECT_EQ(call(view, QStringLiteral("SchachtOben")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(call(view, QStringLiteral("SchachtUnten")).toString(), QStringLiteral("S2"));
    EXPECT_EQ(call(view, QStringLiteral("HaltungsklasseA")).toInt(), 3);
    // The class getter hands Null on as an invalid variant. Reading it with toInt() would give 0
    // and hide the difference.
    EXPECT_FALSE(call(view, QStringLiteral("HaltungsklasseM")).isValid()); // Null, unchanged
    EXPECT_DOUBLE_EQ(call(view, QStringLiteral("Haltungszahl")).toDouble(), 12.5);
    EXPECT_EQ(call(view, QStringLiteral("MaxSchaden")).toInt(), 700);
    // A text getter on Null: error 94.
    ASSERT_TRUE(call(view, QStringLiteral("FindById"), {QStringLiteral("14")}).toBool());
    // Section 14 has Null in this column. In contrast to HaltungsklasseM, this getter has to
    // return a text and cannot pass Null on, so it raises an error although the row exists.
    EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("SchachtOben")); }), com::vberr::InvalidUseOfNull);
}

TEST(AutomationViews, TheSectionViewFollowsItsCurrentSectionWithItsObservations)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    // Before the first open both members can be read without an error: the flag is False and the
    // observation view is nothing.
    EXPECT_FALSE(call(view, QStringLiteral("FetchInspektion")).toBool());
    EXPECT_FALSE(objectOf(call(view, QStringLiteral("Inspektion"))));
    // The second argument asks for the observations together with the rows; the view then opens
    // them for the section it stands on, here section 12.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5, true}).toBool());
    EXPECT_TRUE(call(view, QStringLiteral("FetchInspektion")).toBool());
    // Kept for the following steps the way a client keeps it: the moves of the section view must
    // show up in this object without fetching it again.
    const com::ObjectPtr observations = objectOf(call(view, QStringLiteral("Inspektion")));
    ASSERT_TRUE(observations);
    EXPECT_EQ(call(observations, QStringLiteral("Recordcount")).toInt(), 4); // section 12, both runs
    ASSERT_TRUE(call(view, QStringLiteral("FindById"), {QStringLiteral("13")}).toBool());
    EXPECT_EQ(objectOf(call(view, QStringLiteral("Inspektion"))).get(),
              observations.get()); // the same object
    // The walk moves the observation view only; the section view stays on section 13, and the next
    // step searches from there.
    EXPECT_EQ(idsOf(observations), QList<int>{1005});
    // H3 is section 14, which has no observations. The held view then has 0 rows but remains open,
    // since Recordcount can still be read.
    ASSERT_TRUE(call(view, QStringLiteral("FindByName"), {QStringLiteral("H3")}).toBool());
    EXPECT_EQ(call(observations, QStringLiteral("Recordcount")).toInt(), 0);
    // A search that fails leaves the observation view as it was.
    EXPECT_FALSE(call(view, QStringLiteral("FindById"), {QStringLiteral("99")}).toBool());
    EXPECT_EQ(call(observations, QStringLiteral("Recordcount")).toInt(), 0);

    // An open without the observations releases them.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5, false}).toBool());
    EXPECT_FALSE(call(view, QStringLiteral("FetchInspektion")).toBool());
    EXPECT_FALSE(objectOf(call(view, QStringLiteral("Inspektion"))));
    // FetchInspektion = True opens them for the current section, False releases them.
    com::Dispatch(view).put(QStringLiteral("FetchInspektion"), true);
    EXPECT_TRUE(call(view, QStringLiteral("FetchInspektion")).toBool());
    // Fetched anew, because the view gave up its former observation view at the open without
    // observations; the pointer held above no longer has to be the current one.
    const com::ObjectPtr again = objectOf(call(view, QStringLiteral("Inspektion")));
    ASSERT_TRUE(again);
    EXPECT_EQ(call(again, QStringLiteral("Recordcount")).toInt(), 4);
    com::Dispatch(view).put(QStringLiteral("FetchInspektion"), false);
    EXPECT_FALSE(objectOf(call(view, QStringLiteral("Inspektion"))));
}

TEST(AutomationViews, WithoutACurrentSectionTheObservationViewIsEmpty)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    // A survey without sections: no observations of other sections.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {7, true}).toBool());
    const com::ObjectPtr observations = objectOf(call(view, QStringLiteral("Inspektion")));
    ASSERT_TRUE(observations);
    EXPECT_EQ(call(observations, QStringLiteral("Recordcount")).toInt(), 0);
}

TEST(AutomationViews, TheManholeViewFollowsItsCurrentManholeWithItsObservations)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Schacht"));
    // The manhole view takes the same two arguments as the section view, survey and observations.
    // Its first row is S1, which has the observation 2001; the second manhole has none.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5, true}).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Name")).toString(), QStringLiteral("S1"));
    EXPECT_EQ(call(view, QStringLiteral("SchachtklasseA")).toInt(), 2);
    EXPECT_FALSE(call(view, QStringLiteral("SchachtklasseM")).isValid());
    EXPECT_DOUBLE_EQ(call(view, QStringLiteral("Schachtzahl")).toDouble(), 7.5);
    // The same number as the KuerzelID of the observation read below.
    EXPECT_EQ(call(view, QStringLiteral("MaxSchaden")).toInt(), 90101);
    const com::ObjectPtr observations = objectOf(call(view, QStringLiteral("Inspektion")));
    ASSERT_TRUE(observations);
    ASSERT_TRUE(call(observations, QStringLiteral("MoveFirst")).toBool());
    EXPECT_EQ(call(observations, QStringLiteral("Id")).toInt(), 2001);
    EXPECT_EQ(call(observations, QStringLiteral("KuerzelID")).toInt(), 90101);
    EXPECT_EQ(call(observations, QStringLiteral("Kuerzel")).toString(), QStringLiteral("XDA"));
    EXPECT_EQ(call(observations, QStringLiteral("Name")).toString(), QStringLiteral("XDA"));
    EXPECT_DOUBLE_EQ(call(observations, QStringLiteral("Textzusatz")).toDouble(), 2.5);
    EXPECT_EQ(call(observations, QStringLiteral("Schadensklasse")).toInt(), 2);
    EXPECT_DOUBLE_EQ(call(observations, QStringLiteral("NumZusatz")).toDouble(), 4.0);
    EXPECT_TRUE(call(observations, QStringLiteral("Bewertbar")).toBool());
    // The held observation view is refilled by a plain move as well, not only by the searches that
    // the section test uses.
    ASSERT_TRUE(call(view, QStringLiteral("MoveNext")).toBool());
    EXPECT_EQ(call(observations, QStringLiteral("Recordcount")).toInt(), 0);
}

TEST(AutomationViews, TheObservationsOfASectionComeInTheOrderOfDirectionStationAndTimeCode)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Inspektion"));
    // Opened directly with section 12 as its parent, without a section view in front of it.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {12}).toBool());
    struct Row {
        int id;
        int kuerzelId;
        const char* kuerzel;
        int von;
        // Differs from von only where an observation covers a stretch: 1002 runs from 2 to 4, the
        // others begin and end at the same position.
        int bis;
        const char* richtung;
        bool steuer;
        int gruppe;
    };
    // The rows are listed in the order the view must deliver them, and the walk below does not
    // sort. Direction O comes before U, and within O the positions rise: -1, 1, 2. The ids run the
    // other way, from 1004 down to 1001, so rows in the order of their ids would fail at once.
    const QList<Row> rows{
        {1004, 90002, "XST", -1, -1, "O", true, 1}, // no position: -1
        {1003, 90002, "XST", 1, 1, "O", true, 1},
        {1002, 90001, "XAB", 2, 4, "O", false, 2},
        {1001, 90001, "XAB", 12, 12, "U", false, 2},
    };
    ASSERT_TRUE(call(view, QStringLiteral("MoveFirst")).toBool());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), row.id);
        EXPECT_EQ(call(view, QStringLiteral("KuerzelID")).toInt(), row.kuerzelId);
        EXPECT_EQ(call(view, QStringLiteral("Kuerzel")).toString(), QString::fromLatin1(row.kuerzel));
        EXPECT_EQ(call(view, QStringLiteral("Name")).toString(), QString::fromLatin1(row.kuerzel));
        EXPECT_EQ(call(view, QStringLiteral("PositionVon")).toInt(), row.von);
        EXPECT_EQ(call(view, QStringLiteral("PositionBis")).toInt(), row.bis);
        EXPECT_EQ(call(view, QStringLiteral("InspRichtung")).toString(), QString::fromLatin1(row.richtung));
        EXPECT_EQ(call(view, QStringLiteral("Steuerkuerzel")).toBool(), row.steuer);
        EXPECT_EQ(call(view, QStringLiteral("GruppeID")).toInt(), row.gruppe);
        // The result is not needed because the expected rows drive the loop. The fourth move steps
        // past the end and gives False; the loop ends there, before a further move could raise an
        // error.
        call(view, QStringLiteral("MoveNext"));
    }
}

TEST(AutomationViews, TheVersionOfASurveyFollowsItsVersionNumber)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Untersuchung"));
    // Opened without a parent, so that surveys of different properties can be found on one view.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
    const QList<std::pair<int, int>> cases{{5, 1}, {6, 2}, {7, 3}, {8, 0}, {9, 0}};
    for (const auto& [id, version] : cases) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(call(view, QStringLiteral("FindById"), {QString::number(id)}).toBool());
        EXPECT_EQ(call(view, QStringLiteral("Version")).toInt(), version);
    }
    // The parent of a survey is its property: 2 leaves out the surveys 5 and 6 that were found
    // before.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {2}).toBool());
    EXPECT_EQ(idsOf(view), (QList<int>{7, 8, 9}));
}

TEST(AutomationViews, ThePropertiesAreNamedByTheirName)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Liegenschaft"));
    // Before an open the recordset is closed.
    EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("MoveFirst")); }), ado::err::ObjectClosed);
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
    // The search text contains an umlaut, so this source has to stay in the encoding the compiler
    // expects; otherwise the name is not found.
    EXPECT_TRUE(call(view, QStringLiteral("FindByName"), {QStringLiteral("Depot Süd")}).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), 2);
    // No box was shown, not even for the failed MoveFirst: an error that reaches the caller is not
    // reported a second time.
    EXPECT_TRUE(project.boxes().calls().isEmpty());
}

TEST(AutomationViews, TheCodeViewsOpenTheCodesOfOneVersion)
{
    ProjectScope project(kFixture);
    for (const char* member : {"Kuerzel", "KuerzelSchacht"}) {
        SCOPED_TRACE(member);
        // The manhole codes are in a table whose name has an underscore that the member's name
        // lacks.
        const QString table = QString::fromLatin1(member) == QLatin1String("Kuerzel")
                                  ? QStringLiteral("Kuerzel")
                                  : QStringLiteral("Kuerzel_Schacht");
        const com::ObjectPtr view = newView(QString::fromLatin1(member));
        // Without an argument the view opens version 1; the count that follows is taken for that
        // version.
        ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset")).toBool());
        // The expected number is counted in the database itself, because the tables may hold more
        // codes than those of the fixture and a fixed number would break with each change to them.
        EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(),
                  projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                   QStringLiteral(" WHERE Version = 1"))
                      .toInt());
        ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {QStringLiteral("3")}).toBool());
        EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(),
                  projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                                   QStringLiteral(" WHERE Version = 3"))
                      .toInt());
    }
    const com::ObjectPtr codes = newView(QStringLiteral("Kuerzel"));
    ASSERT_TRUE(call(codes, QStringLiteral("OpenRecordset"), {QStringLiteral("1")}).toBool());
    // Collects the codes with ids from 90001 on, the range of the fixture's codes, and passes over
    // the others of version 1. The list is not sorted, so XAB has to come before XST. The control
    // flag is read as text and appears as Falsch or Wahr.
    QStringList seen;
    for (bool row = call(codes, QStringLiteral("MoveFirst")).toBool(); row;
         row = call(codes, QStringLiteral("MoveNext")).toBool())
        if (call(codes, QStringLiteral("Id")).toInt() >= 90001)
            seen << call(codes, QStringLiteral("Kuerzel")).toString() + QLatin1Char(' ') +
                        call(codes, QStringLiteral("Langtext")).toString() + QLatin1Char(' ') +
                        call(codes, QStringLiteral("Steuer")).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("XAB Abzweig Falsch"), QStringLiteral("XST Start Wahr")}));
    // The manhole codes have no control flag.
    const com::ObjectPtr manholeCodes = newView(QStringLiteral("KuerzelSchacht"));
    // The open succeeds; the absent column shows itself only when the getter reads it.
    ASSERT_TRUE(call(manholeCodes, QStringLiteral("OpenRecordset")).toBool());
    EXPECT_EQ(errorOf([&] { call(manholeCodes, QStringLiteral("Steuer")); }), ado::err::ItemNotFound);
}

TEST(AutomationViews, TheCharacterMeaningsAreThoseOfTheFirstPositionWhateverTheArgument)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("KuerzelInfo"));
    // The expected count comes from the database, restricted to the first position, and serves for
    // both arguments below.
    const int first =
        projtest::scalar(QStringLiteral("SELECT COUNT(*) FROM KuerzelInfo WHERE Stelle = 1")).toInt();
    // Without this check an empty table would make the comparison of the counts pass as 0 = 0.
    ASSERT_GT(first, 0);
    // The argument is accepted but has no effect: 4 gives the rows of position 1, just as 0 does.
    for (const QVariant& argument : {QVariant(0), QVariant(4)}) {
        ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {argument}).toBool());
        EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(), first);
        ASSERT_TRUE(call(view, QStringLiteral("MoveFirst")).toBool());
        EXPECT_TRUE(call(view, QStringLiteral("Zeichen")).isValid());
    }
}

TEST(AutomationViews, TheRunsOfASurveyComeOnceEachWithTheirSurveyDay)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("ZustandUTag"));
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    // Each run becomes one line of text, so that sorting makes the comparison independent of the
    // order of the rows, and a run delivered twice would show as an additional line.
    QStringList rows;
    for (bool row = call(view, QStringLiteral("MoveFirst")).toBool(); row;
         row = call(view, QStringLiteral("MoveNext")).toBool())
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(call(view, QStringLiteral("ZustandID")).toInt())
                    .arg(call(view, QStringLiteral("Id")).toInt())
                    .arg(call(view, QStringLiteral("UntersuchungstagID")).toInt())
                    .arg(call(view, QStringLiteral("UHaltungID")).toInt())
                    .arg(call(view, QStringLiteral("InspRichtung")).toString())
                    .arg(call(view, QStringLiteral("BezugspunktLage")).toInt());
    rows.sort();
    // The first line reads: run 101, Id 101 (the same as the run), survey day 31, section 12,
    // direction U, reference point 1. Section 12 has two runs on the same day, which must remain
    // two rows.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("101 101 31 12 U 1"), QStringLiteral("102 102 31 12 O 2"),
                                 QStringLiteral("103 103 32 13 O 1")}));
    const com::ObjectPtr snapshot = objectOf(call(view, QStringLiteral("Recordset")));
    call(snapshot, QStringLiteral("MoveFirst"));
    // Reads a column of the recordset by its name through the snapshot, which has to be placed on
    // a row first.
    EXPECT_EQ(call(snapshot, QStringLiteral("Collect"), {QStringLiteral("UntersuchungID")}).toInt(), 5);
    // A survey without survey days.
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {7}).toBool());
    EXPECT_EQ(call(view, QStringLiteral("Recordcount")).toInt(), 0);
}

// The moves that trap their failures report them in the database-error box and give False.
TEST(AutomationViews, TheMovesThatTrapTheirFailuresReportThemAndGiveFalse)
{
    ProjectScope project(kFixture);
    for (const char* member :
         {"InspektionSchacht", "Kuerzel", "KuerzelSchacht", "KuerzelInfo", "ZustandUTag"}) {
        SCOPED_TRACE(member);
        // Emptied for each member, so that the check for exactly one box counts the failure of
        // this view alone.
        project.boxes().clear();
        const com::ObjectPtr view = newView(QString::fromLatin1(member));
        EXPECT_FALSE(call(view, QStringLiteral("MoveFirst")).toBool()); // never opened
        ASSERT_EQ(project.boxes().calls().size(), 1);
        EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Datenbankfehler"));
    }
}

// A failed open is reported (and logged in the project's error log) and gives False; the
// recordset stays closed.
TEST(AutomationViews, AFailedOpenIsReportedLoggedAndGivesFalse)
{
    ProjectScope project(kFixture);
    // The project may already have entries in its error log, so the test compares with the number
    // found before the failing open.
    const int before = projtest::fehlerNummern().size();
    const com::ObjectPtr view = newView(QStringLiteral("Kuerzel"));
    // This view takes a version as text, and "abc" cannot be converted to a number. The resulting
    // type mismatch, number 13, is the one expected in the box and in the log.
    EXPECT_FALSE(call(view, QStringLiteral("OpenRecordset"), {QStringLiteral("abc")}).toBool());
    ASSERT_EQ(project.boxes().calls().size(), 1);
    EXPECT_EQ(project.boxes().calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_TRUE(project.boxes().calls().at(0).prompt.contains(QStringLiteral("13")));
    const QList<int> numbers = projtest::fehlerNummern();
    ASSERT_EQ(numbers.size(), before + 1);
    EXPECT_EQ(numbers.last(), com::vberr::TypeMismatch);
    // After the failed open the error reaches the caller directly: Recordcount does not give 0 for
    // a closed recordset.
    EXPECT_EQ(errorOf([&] { call(view, QStringLiteral("Recordcount")); }), ado::err::ObjectClosed);
}

// With no project open every open fails: reported in the error box (nothing can be logged), False;
// a view opened before the close and its recordset went with the project.
TEST(AutomationViews, WithoutAProjectAnOpenIsReportedAndGivesFalse)
{
    ProjectScope project(kFixture);
    // Both the view and a snapshot of it are opened while the project is open and held across the
    // close, to be looked at again at the end.
    const com::ObjectPtr opened = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(opened, QStringLiteral("OpenRecordset"), {5}).toBool());
    const com::ObjectPtr snapshot = objectOf(call(opened, QStringLiteral("Recordset")));
    ASSERT_TRUE(modDBUtil::CloseProjectDb(false, false));
    project.boxes().clear();
    for (const char* member :
         {"Liegenschaft", "Untersuchung", "Haltung", "Schacht", "Inspektion", "InspektionSchacht", "Kuerzel",
          "KuerzelInfo", "KuerzelSchacht", "ZustandUTag"}) {
        SCOPED_TRACE(member);
        project.boxes().clear();
        const com::ObjectPtr view = newView(QString::fromLatin1(member));
        EXPECT_FALSE(call(view, QStringLiteral("OpenRecordset")).toBool());
        // A view may report more than one box for a failed open; the first one is checked, and its
        // title depends on the view.
        ASSERT_GE(project.boxes().calls().size(), 1);
        EXPECT_TRUE(project.boxes().calls().at(0).title == QStringLiteral("Fehler") ||
                    project.boxes().calls().at(0).title == QStringLiteral("Datenbankfehler"));
    }
    // The snapshot taken before the close was closed with the project.
    EXPECT_EQ(call(snapshot, QStringLiteral("State")).toInt(), 0);
    // State can still be asked after the close and gives 0, while a member that needs the rows
    // raises an error.
    EXPECT_EQ(errorOf([&] { call(snapshot, QStringLiteral("RecordCount")); }), ado::err::ObjectClosed);
    // The view itself was closed with the project's connection; its next open fails.
    EXPECT_FALSE(call(opened, QStringLiteral("OpenRecordset")).toBool());
    // The failed open leaves the view closed; it does not fall back to the rows of survey 5.
    EXPECT_EQ(errorOf([&] { call(opened, QStringLiteral("MoveFirst")); }), ado::err::ObjectClosed);
}

TEST(AutomationViews, TheEngineKeepsItsRowsUntilTheNextOpen)
{
    ProjectScope project(kFixture);
    IHaltung view;
    ITabelle& engine = view.Tabelle();
    // The engine starts with the view's own query and no parent, which gives all 4 sections.
    ASSERT_TRUE(engine.OpenRecordset());
    EXPECT_EQ(engine.Recordcount(), 4);
    ASSERT_TRUE(engine.MoveNext());
    // A new query without an open leaves rows and position as they were.
    engine.setQuery(QStringLiteral("SELECT ID, Name FROM UHaltung WHERE ID = 15"));
    // setQuery stores the text and runs nothing. The open rows are still the 4 sections, and the
    // position is still the second row, section 13, reached by the MoveNext before.
    EXPECT_EQ(engine.Recordcount(), 4);
    EXPECT_EQ(engine.Id(), 13);
    ASSERT_TRUE(engine.OpenRecordset());
    EXPECT_EQ(engine.Recordcount(), 1);
    EXPECT_EQ(engine.Id(), 15);
    // A query without the column Name: the members that read it fail.
    engine.setQuery(QStringLiteral("SELECT ID FROM UHaltung"));
    ASSERT_TRUE(engine.OpenRecordset());
    EXPECT_EQ(errorOf([&] { engine.Name(); }), ado::err::ItemNotFound);
    // A query the database refuses: reported, False, the recordset closed.
    engine.setQuery(QStringLiteral("SELECT FROM"));
    EXPECT_FALSE(engine.OpenRecordset());
    // The rows of the last good query are not kept when an open fails. The recordset object itself
    // is still there, but closed.
    EXPECT_FALSE(engine.recordset()->isOpen());
    EXPECT_EQ(errorOf([&] { engine.MoveFirst(); }), ado::err::ObjectClosed);
}

TEST(AutomationViews, TheRecordsetIsASnapshotAtTheCurrentRow)
{
    ProjectScope project(kFixture);
    const com::ObjectPtr view = newView(QStringLiteral("Haltung"));
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {5}).toBool());
    ASSERT_TRUE(call(view, QStringLiteral("FindById"), {QStringLiteral("13")}).toBool());
    // The position is read from the engine rather than written down, since the view asks for no
    // order.
    const int position = qobject_cast<IHaltung*>(view.get())->Tabelle().recordset()->absolutePosition();
    const com::ObjectPtr snapshot = objectOf(call(view, QStringLiteral("Recordset")));
    ASSERT_TRUE(snapshot);
    EXPECT_EQ(call(snapshot, QStringLiteral("State")).toInt(), 1);
    EXPECT_EQ(call(snapshot, QStringLiteral("RecordCount")).toInt(), 3);
    EXPECT_EQ(call(snapshot, QStringLiteral("AbsolutePosition")).toInt(), position);
    const com::ObjectPtr fields = objectOf(call(snapshot, QStringLiteral("Fields")));
    // The number of columns in the section view's query; a column added there changes it.
    EXPECT_EQ(call(fields, QStringLiteral("Count")).toInt(), 9);
    // The lookup ignores case: "name" finds the field, which reports its own spelling, Name.
    const com::ObjectPtr name = objectOf(call(fields, QStringLiteral("Item"), {QStringLiteral("name")}));
    EXPECT_EQ(call(name, QStringLiteral("Name")).toString(), QStringLiteral("Name"));
    EXPECT_EQ(call(name, QStringLiteral("Value")).toString(), QStringLiteral("O'Brien"));
    // A number selects the field by its place, counted from 0.
    const com::ObjectPtr first = objectOf(call(fields, QStringLiteral("Item"), {0}));
    EXPECT_EQ(call(first, QStringLiteral("Name")).toString(), QStringLiteral("ID"));
    // Moving the snapshot does not move the view, and the view's next open does not change it.
    call(snapshot, QStringLiteral("MoveFirst"));
    // The field was fetched while the snapshot stood on section 13. It is not a copy of that
    // value: it reads the row on which its snapshot stands now.
    const QString firstName = call(name, QStringLiteral("Value")).toString();
    call(snapshot, QStringLiteral("MoveLast"));
    EXPECT_NE(call(name, QStringLiteral("Value")).toString(), firstName);
    EXPECT_EQ(call(view, QStringLiteral("Id")).toInt(), 13);
    ASSERT_TRUE(call(view, QStringLiteral("OpenRecordset"), {6}).toBool());
    // The view now shows survey 6 with one row, while the snapshot keeps the 3 rows of survey 5.
    EXPECT_EQ(call(snapshot, QStringLiteral("RecordCount")).toInt(), 3);
    // The snapshot still stands on its last row after MoveLast, so one step reaches the end.
    // Unlike the view's MoveNext, the move is judged by EOF here.
    call(snapshot, QStringLiteral("MoveNext"));
    EXPECT_TRUE(call(snapshot, QStringLiteral("EOF")).toBool());
    EXPECT_EQ(errorOf([&] { call(snapshot, QStringLiteral("Collect"), {QStringLiteral("Name")}); }),
              ado::err::NoCurrentRecord);
    // Past the last row the snapshot stands past its last row too.
    EXPECT_FALSE(call(view, QStringLiteral("MoveNext")).toBool());
    const com::ObjectPtr atEnd = objectOf(call(view, QStringLiteral("Recordset")));
    EXPECT_TRUE(call(atEnd, QStringLiteral("EOF")).toBool());
    // A snapshot is read-only: it is no way to change the database (it is on the project's
    // connection only to be closed with the project).
    auto* typed = qobject_cast<RecordsetSnapshot*>(snapshot.get());
    // The late-bound members offer no way to ask for the lock type, so the test goes to the class
    // itself and looks at the recordset it wraps.
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->rows()->lockType(), ado::adLockReadOnly);
    EXPECT_FALSE(typed->rows()->supports(ado::adAddNew));
    EXPECT_FALSE(typed->rows()->supports(ado::adUpdate));
    // Any error will do here; the test asks that addNew is refused and does not fix the number.
    EXPECT_NE(errorOf([&] { typed->rows()->addNew(); }), std::nullopt);
}
