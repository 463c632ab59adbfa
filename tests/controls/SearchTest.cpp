// The search dialog and searcher: the walk in three directions with three comparison modes, with
// and without case, the wrap-around of "Alle", the parent restriction, the field list and the
// relay of the events through the navigation bar.
#include "ControlsTestSupport.h"

#include "controls/ErrorManager.h"
#include "controls/FqDBNavigation.h"
#include "controls/frmNavSuchen.h"
#include "controls/RecordsetSearcher.h"

#include "forms/MsgBoxRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using controls::frmNavSuchen;
using controls::RecordsetSearcher;

namespace {

// A searcher over the table Suche, its dialog loaded with the main recordset on the record startId.
struct Search {
    // The order of the members matters: main is opened on conn, and finder, declared after both,
    // is destroyed before them.
    ado::ConnectionPtr conn = ctltest::openFixture();
    ado::RecordsetPtr main = ctltest::openRecordset(QStringLiteral("Suche"), conn);
    RecordsetSearcher finder;
    // One entry for each Completed signal. An invalid value means that nothing was found.
    QList<QVariant> completed;
    int willStart = 0;

    // The defaults exclude the positions 0 and 1, ID and ParentID, which leaves Name and Ort. An
    // empty parentCol means a search without parent restriction.
    explicit Search(int startId, const QString& parentCol = QString(),
                    const QVariant& excluded = QVariantList{0, 1})
    {
        // Comes before setRecordset(), because the walk starts from the record the main recordset
        // is on at that time.
        main->find(QStringLiteral("ID=%1").arg(startId));
        finder.setParentColumn(parentCol);
        finder.setExcludedSearchFields(excluded);
        // The handlers hold this, so the struct has to stay where it was built. The value arrives
        // by reference and is copied into the list.
        QObject::connect(&finder, &RecordsetSearcher::Completed, [this](QVariant& v) { completed << v; });
        QObject::connect(&finder, &RecordsetSearcher::WillStart, [this] { ++willStart; });
        finder.setRecordset(main);
    }
    frmNavSuchen* dlg() { return finder.dialog(); }
    // Ticks the entries with these names, and only them.
    void tick(const QStringList& names)
    {
        // Names are compared with the item text as a whole. A name that is not in the list is
        // passed over silently, and an empty list unticks everything.
        for (int i = 0; i < dlg()->lstIn->count(); ++i) {
            QListWidgetItem* item = dlg()->lstIn->item(i);
            item->setCheckState(names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
        }
    }
    // One click on "Suchen"; the ID found, 0 when nothing was found.
    int click(const QString& text, int direction, int comparison, bool withCase)
    {
        // The inputs are set anew for each click, also when they have not changed; repeated clicks
        // with the same values continue the walk.
        dlg()->txtNach->setText(text);
        dlg()->cbRichtung->setCurrentIndex(direction);
        dlg()->cbVergleichen->setCurrentIndex(comparison);
        dlg()->chkGrossKlein->setChecked(withCase);
        const qsizetype before = completed.size();
        // Calls the handler directly, so the dialog need not be visible.
        dlg()->cmdSuchen_Click();
        // A click has to report exactly once, whether it finds something or not.
        EXPECT_EQ(completed.size(), before + 1);
        // The failed EXPECT above does not leave the function, so the empty list is caught here
        // before last() is called on it.
        const QVariant v = completed.isEmpty() ? QVariant() : completed.last();
        // 0 can stand for "nothing found" because the IDs of the table start at 1.
        return v.isValid() ? v.toInt() : 0;
    }
    // The ID in the dialog's own recordset. It walks apart from the main one, so tests compare
    // both positions.
    int searchId() { return dlg()->searchRecordset()->value(QStringLiteral("ID")).toInt(); }
};

} // namespace

TEST(Search, ComparisonCaseAndDirection)
{
    // Rows in ID order: 1 "Kanal", 2 "kanalweg", 3 "Nordkanal" (the start), 4 "KANAL", 5 "Süd",
    // 6 "Kanalstraße"; text "Kanal" in the field Name. 0: nothing found.
    struct Case {
        int direction;  // 0 "Alle", 1 "Abwärts", 2 "Aufwärts"
        int comparison; // 0 part, 1 whole field, 2 beginning
        bool withCase;
        int expected;
    };
    // Some traces from row 3: downwards, part, with case passes "KANAL" and "Süd" and stops at 6.
    // Downwards, whole field, with case runs out of rows and gives 0, while "Alle" goes on from
    // the top and finds 1. Upwards, part, without case stops at 2, but whole field passes
    // "kanalweg" and reaches 1. The start row "Nordkanal" contains the text too when case is
    // ignored, yet is not returned, since the walk begins behind it.
    const QList<Case> cases{
        {1, 0, false, 4}, {1, 0, true, 6},  {1, 1, false, 4}, {1, 1, true, 0},  {1, 2, false, 4},
        {1, 2, true, 6},  {2, 0, false, 2}, {2, 0, true, 1},  {2, 1, false, 1}, {2, 1, true, 1},
        {2, 2, false, 2}, {2, 2, true, 1},  {0, 0, false, 4}, {0, 0, true, 6},  {0, 1, false, 4},
        {0, 1, true, 1},  {0, 2, false, 4}, {0, 2, true, 6},
    };
    for (const Case& c : cases) {
        // Names the failing combination, as all cases share the same expectations.
        SCOPED_TRACE(QStringLiteral("direction %1, comparison %2, case %3")
                         .arg(c.direction)
                         .arg(c.comparison)
                         .arg(c.withCase)
                         .toStdString());
        // New for each case, so that neither the boxes nor the position of the walk carry over.
        forms::MsgBoxRecorder boxes;
        Search s(3);
        s.tick({QStringLiteral("Name")});
        const int found = s.click(QStringLiteral("Kanal"), c.direction, c.comparison, c.withCase);
        EXPECT_EQ(found, c.expected);
        // The start is announced once per click, also when the search ends without a match.
        EXPECT_EQ(s.willStart, 1);
        if (c.expected != 0) {
            // On a match the main recordset moves along with the dialog's own.
            EXPECT_EQ(s.main->value(QStringLiteral("ID")).toInt(), c.expected);
            EXPECT_EQ(s.searchId(), c.expected);
            EXPECT_TRUE(boxes.calls().isEmpty());
        } else {
            // Not found: the message, the main recordset where it was, the walk back at its start.
            ASSERT_EQ(boxes.calls().size(), 1);
            EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("'Kanal' nicht gefunden."));
            EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Suchergebnis"));
            EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbExclamation | forms::vbOKOnly);
            EXPECT_EQ(s.main->value(QStringLiteral("ID")).toInt(), 3);
            EXPECT_EQ(s.searchId(), 3);
        }
    }
}

TEST(Search, AlleStopsAtTheStartWithoutTestingIt)
{
    forms::MsgBoxRecorder boxes;
    Search s(3);
    s.tick({QStringLiteral("Name")});
    // The walk tests 4, 5, 6, 1 and 2 and is back at 3, the one row that matches. It stops before
    // testing it, so the answer is 0.
    EXPECT_EQ(s.click(QStringLiteral("Nordkanal"), 0, 1, false), 0);
    EXPECT_EQ(boxes.prompts(), QStringList{QStringLiteral("'Nordkanal' nicht gefunden.")});
}

TEST(Search, AlleTestsTheFirstRecordWhenTheWalkStartedThere)
{
    forms::MsgBoxRecorder boxes;
    // Here the start is also the first record, the place where the walk lands after the end;
    // unlike row 3 in the test above it is tested and found.
    Search s(1);
    s.tick({QStringLiteral("Name")});
    // Only the start record itself holds exactly "Kanal" with this case: the wrap-around reaches it
    // without the stop test.
    EXPECT_EQ(s.click(QStringLiteral("Kanal"), 0, 1, true), 1);
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST(Search, FurtherClicksFindTheNextMatchUntilTheStartComesBack)
{
    forms::MsgBoxRecorder boxes;
    Search s(3);
    s.tick({QStringLiteral("Name")});
    QList<int> found;
    // The start stays row 3 over all clicks: the walk gives 4, skips "Süd", gives 6, 1 and 2, and
    // the fifth click arrives at 3 and reports nothing found.
    for (int i = 0; i < 5; ++i)
        found << s.click(QStringLiteral("kanal"), 0, 0, false);
    EXPECT_EQ(found, (QList<int>{4, 6, 1, 2, 0}));
    EXPECT_EQ(boxes.calls().size(), 1);
    // After the failed click the two recordsets part: the dialog's own returns to the start 3, the
    // main one stays on the last match, 2.
    EXPECT_EQ(s.searchId(), 3);
    EXPECT_EQ(s.main->value(QStringLiteral("ID")).toInt(), 2);
}

TEST(Search, ALaterFieldMayMeetTheComparison)
{
    // Row 6: Name "Kanalstraße" holds the text without being it; Ort "Kanal" is it.
    forms::MsgBoxRecorder boxes;
    // Starting at 5 leaves row 6 as the only one below, so the result rests on that row alone.
    Search s(5);
    // Both fields are needed: the mismatch in Name must not end the test of the row before Ort is
    // compared.
    s.tick({QStringLiteral("Name"), QStringLiteral("Ort")});
    EXPECT_EQ(s.click(QStringLiteral("Kanal"), 1, 1, true), 6);
}

TEST(Search, NoFieldTickedAsksAndReportsNothingElse)
{
    forms::MsgBoxRecorder boxes;
    Search s(3);
    // Takes every tick away, which leads to the question instead of the message that nothing was
    // found.
    s.tick({});
    EXPECT_EQ(s.click(QStringLiteral("Kanal"), 0, 0, false), 0);
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("In welchen Feldern soll gesucht werden?"));
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Suchen"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbQuestion | forms::vbOKOnly);
    // Completed comes in this case too, with an invalid value, so a listener is not left waiting
    // for an answer.
    EXPECT_FALSE(s.completed.last().isValid());
}

TEST(Search, ParentRestriction)
{
    forms::MsgBoxRecorder boxes;
    // The main record 4 belongs to the parent 2 (rows 3, 4, 5).
    Search s(4, QStringLiteral("ParentID"));
    // The parent is read from the main recordset's current record, here row 4.
    EXPECT_EQ(s.dlg()->parentId(), 2);
    EXPECT_TRUE(s.dlg()->chkParent->isEnabled());
    s.tick({QStringLiteral("Name"), QStringLiteral("Ort")});
    s.dlg()->chkParent->setChecked(true);
    // setChecked() does not send the clicked signal, so the handler has to be called by hand for
    // the restriction to take effect.
    s.dlg()->chkParent_Click();
    EXPECT_EQ(s.dlg()->searchRecordset()->recordCount(), 3);
    // Six clicks over three rows meet some of them twice; the set drops the repeats. A click
    // without a match would add 0 and fail the comparison, so all six have to find a row.
    QSet<int> found;
    for (int i = 0; i < 6; ++i)
        found << s.click(QStringLiteral("kanal"), 0, 0, false);
    EXPECT_EQ(found, (QSet<int>{3, 4, 5}));

    // Unticked: every row again, from the start the walk had before.
    s.dlg()->chkParent->setChecked(false);
    s.dlg()->chkParent_Click();
    EXPECT_EQ(s.dlg()->searchRecordset()->recordCount(), 6);
    EXPECT_EQ(s.dlg()->startPosition(), QVariant(4.0));

    // Without a parent column the box cannot be ticked.
    Search plain(4);
    EXPECT_FALSE(plain.dlg()->chkParent->isEnabled());
}

TEST(Search, FieldListLeavesOutTheExcludedPositions)
{
    Search s(1);
    QStringList names;
    for (int i = 0; i < s.dlg()->lstIn->count(); ++i)
        names << s.dlg()->lstIn->item(i)->text();
    EXPECT_EQ(names, (QStringList{"Name", "Ort"}));
    // The item keeps the position of its field in the recordset: Ort is the second entry in the
    // list but column 3, as the excluded columns count as well.
    EXPECT_EQ(s.dlg()->lstIn->item(1)->data(Qt::UserRole).toInt(), 3);
    s.dlg()->SelectAllFields(true);
    EXPECT_EQ(s.dlg()->lstIn->item(0)->checkState(), Qt::Checked);
    s.dlg()->SelectAllFields(false);
    EXPECT_EQ(s.dlg()->lstIn->item(1)->checkState(), Qt::Unchecked);

    // One field left: ticked and fixed, without "alle" and "keine".
    Search single(1, QString(), QVariantList{0, 1, 2});
    ASSERT_EQ(single.dlg()->lstIn->count(), 1);
    EXPECT_EQ(single.dlg()->lstIn->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(single.dlg()->lstIn->isEnabled());
    // isHidden() tells that the button itself was hidden; isVisible() would be false anyway while
    // the dialog is not shown.
    EXPECT_TRUE(single.dlg()->cmdAlle->isHidden());
    EXPECT_TRUE(single.dlg()->cmdKeine->isHidden());

    // The count takes the array's length, also for a position that names no field.
    Search odd(1, QString(), QVariantList{0, 1, 99});
    // Four columns less three array entries make one field, so the dialog treats the list as a
    // single field, although 99 excludes nothing and two entries are there.
    EXPECT_EQ(odd.dlg()->lstIn->count(), 2);
    EXPECT_EQ(odd.dlg()->lstIn->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(odd.dlg()->lstIn->isEnabled());
}

TEST(Search, OneRecordIsTestedDirectly)
{
    forms::MsgBoxRecorder boxes;
    auto conn = ctltest::openFixture();
    // The start record is the only one. The usual walk begins behind the start and would have
    // nothing to test, yet the record has to be found.
    auto main = ctltest::openRecordset(QStringLiteral("SELECT * FROM Suche WHERE ID = 3"), conn);
    RecordsetSearcher finder;
    QVariant result;
    QObject::connect(&finder, &RecordsetSearcher::Completed, [&](QVariant& v) { result = v; });
    finder.setRecordset(main);
    // No columns are excluded here, so ID and ParentID are ticked as well. Direction, comparison
    // and case stay as the dialog sets them at the start, and "nord" has to match "Nordkanal" with
    // them.
    finder.dialog()->SelectAllFields(true);
    finder.dialog()->txtNach->setText(QStringLiteral("nord"));
    finder.dialog()->cmdSuchen_Click();
    EXPECT_EQ(result.toInt(), 3);
}

TEST(Search, MatchHiddenInTheMainRecordsetKeepsItsPosition)
{
    forms::MsgBoxRecorder boxes;
    auto conn = ctltest::openFixture();
    auto main = ctltest::openRecordset(QStringLiteral("Suche"), conn);
    // The main recordset shows only the rows 3, 4 and 5. The filter comes first, then find() picks
    // row 4 among them.
    main->setFilter(QStringLiteral("ParentID = 2"));
    main->find(QStringLiteral("ID=4"));
    RecordsetSearcher finder;
    QVariant result;
    QObject::connect(&finder, &RecordsetSearcher::Completed, [&](QVariant& v) { result = v; });
    // The search reads the whole table through its own query and so reaches row 6, which the
    // filter hides from the main recordset.
    finder.setSearchQuery(QStringLiteral("SELECT * FROM Suche"));
    finder.setRecordset(main);
    finder.dialog()->SelectAllFields(true);
    finder.dialog()->txtNach->setText(QStringLiteral("kanalstraße"));
    finder.dialog()->cmdSuchen_Click();
    // The match is reported although the main recordset cannot go to it; that one stays on row 4.
    EXPECT_EQ(result.toInt(), 6);
    EXPECT_EQ(main->value(QStringLiteral("ID")).toInt(), 4);
}

TEST(Search, ThroughTheNavigationBar)
{
    forms::MsgBoxRecorder boxes;
    // Catches error windows, so that an unexpected one shows up in the check at the end.
    controls::ErrorWindowRecorder errors;
    QWidget form;
    form.setWindowTitle(QStringLiteral("Haltung"));
    auto* layout = new QVBoxLayout(&form);
    auto* nav = new controls::FqDBNavigation(&form);
    layout->addWidget(nav);
    auto rs = ctltest::openRecordset();
    nav->setRecordset(rs);
    nav->setParentCol(QStringLiteral("UntersuchungID"));
    nav->setExcludedSearchFields(QVariantList{0, 1});
    nav->setSearchQuery(QStringLiteral("SELECT ID, UntersuchungID AS ParentID, Name, Strasse FROM Haltung"));
    nav->setHelpContextSearch(1614);
    form.show();
    QStringList log;
    QObject::connect(nav, &controls::FqDBNavigation::ClickSearch,
                     [&](bool&) { log << QStringLiteral("ClickSearch"); });
    QObject::connect(nav, &controls::FqDBNavigation::SearchWillStart,
                     [&] { log << QStringLiteral("SearchWillStart"); });
    QObject::connect(nav, &controls::FqDBNavigation::SearchCompleted,
                     [&](QVariant v) { log << QStringLiteral("SearchCompleted(%1)").arg(v.toString()); });
    bool ran = false;
    // Has to be set up before ButtonClick(), which does not return until the modal dialog is
    // closed.
    ctltest::onModal<frmNavSuchen>([&](frmNavSuchen* dlg) {
        // Without this flag a dialog that did not open would skip all the checks in here
        // unnoticed.
        ran = true;
        EXPECT_EQ(dlg->parentWidget(), &form);
        EXPECT_EQ(dlg->helpContextID(), 1614);
        // The searcher exists while its dialog is open; after ButtonClick() has returned, the bar
        // gives null again.
        EXPECT_NE(nav->finder(), nullptr);
        EXPECT_EQ(dlg->lstIn->count(), 2);
        // The UntersuchungID of the record the bar is on, found through the parent column set
        // above.
        EXPECT_EQ(dlg->parentId(), 10);
        dlg->SelectAllFields(true);
        dlg->txtNach->setText(QStringLiteral("H12"));
        // Whole field, so only a field that is exactly "H12" counts.
        dlg->cbVergleichen->setCurrentIndex(1);
        dlg->cmdSuchen->click();
        // Ends the modal loop. The two checks after it run while the dialog object still exists,
        // but already unloaded and with its recordset closed.
        dlg->cmdCancel->click();
        EXPECT_FALSE(dlg->isLoaded());
        EXPECT_FALSE(dlg->searchRecordset()->isOpen());
    });
    nav->ButtonClick(QStringLiteral("search"));
    EXPECT_TRUE(ran);
    // The order of the relayed events, with the ID found as the value of the last one.
    EXPECT_EQ(log, (QStringList{"ClickSearch", "SearchWillStart", "SearchCompleted(12)"}));
    // The bar shows the match as its position; without a filter there are 15 rows.
    EXPECT_EQ(nav->positionText(), QStringLiteral("12/15"));
    EXPECT_EQ(nav->finder(), nullptr);
    EXPECT_TRUE(errors.texts().isEmpty());
    EXPECT_TRUE(boxes.calls().isEmpty());
}

TEST(Search, AQueryWithoutRowsIsReportedByTheBar)
{
    controls::ErrorWindowRecorder errors;
    QWidget form;
    auto* nav = new controls::FqDBNavigation(&form);
    auto rs = ctltest::openRecordset();
    nav->setRecordset(rs);
    // No row has a negative ID, so the search has no record to start on.
    nav->setSearchQuery(QStringLiteral("SELECT * FROM Haltung WHERE ID < 0"));
    // No handler for a modal dialog is set up here: the bar has to give up before one opens, since
    // nothing would close it.
    nav->ButtonClick(QStringLiteral("search"));
    EXPECT_EQ(errors.texts().size(), 1);
    // The searcher is released on the failing path as well, so a later search can begin afresh.
    EXPECT_EQ(nav->finder(), nullptr);
}
