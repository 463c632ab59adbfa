// The filter and sort dialogs: building the condition and the sort text, applying and removing
// them with their events, refused input shown in the error window, and typed conditions that go to
// the recordset layer's own parser, never into SQL.
#include "ControlsTestSupport.h"

#include "controls/ErrorManager.h"
#include "controls/FqDBNavigation.h"
#include "controls/frmNavFilter.h"
#include "controls/frmNavSort.h"
#include "controls/RecordsetFilter.h"
#include "controls/RecordsetSorter.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using controls::frmNavFilter;
using controls::frmNavSort;

namespace {

// A dialog with its events counted.
template <class Dialog> struct Driven {
    Dialog dlg;
    QStringList log;
    // The signals are connected before Load, so an event raised while loading would show up in the
    // log too. The excluded fields and the recordset are set first because the lists Load fills
    // depend on both.
    explicit Driven(const ado::RecordsetPtr& rs, const QVariant& excluded = QVariant())
    {
        QObject::connect(&dlg, &Dialog::WillStart, [this] { log << QStringLiteral("WillStart"); });
        QObject::connect(&dlg, &Dialog::Completed, [this] { log << QStringLiteral("Completed"); });
        dlg.setExcludedFields(excluded);
        dlg.setRecordset(rs);
        dlg.Load();
    }
};

// Reads the texts in row order, so a comparison with the result checks the order of the entries as
// well as their presence. An empty list gives an empty result.
QStringList entries(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(Filter, LoadShowsFieldsOperatorAndTheCurrentCondition)
{
    auto rs = ctltest::openRecordset();
    {
        // Excluded fields are given by position, counted from 0. Here 0 takes out ID and 5 the
        // sixth field, which leaves the four names at positions 1 to 4.
        Driven<frmNavFilter> d(rs, QVariantList{0, 5});
        EXPECT_EQ(entries(d.dlg.lstFeld), (QStringList{"UntersuchungID", "Name", "Strasse", "Laenge"}));
        EXPECT_EQ(d.dlg.lstFeld->currentRow(), 0);
        EXPECT_EQ(d.dlg.lstOperator->currentItem()->text(), QStringLiteral("="));
        EXPECT_EQ(entries(d.dlg.lstOperator), (QStringList{"=", "<>", ">", ">=", "<", "<=", "LIKE"}));
        // A recordset without a filter reports the number 0 as its filter, and the dialog has to
        // turn that into an empty text instead of showing "0".
        EXPECT_EQ(d.dlg.txtFilter->text(), QString());
    }
    // The filter is set before the second dialog loads, since Load is what copies the current
    // condition into the text box.
    rs->setFilter(QStringLiteral("[UntersuchungID] = 10"));
    Driven<frmNavFilter> d(rs);
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[UntersuchungID] = 10"));
}

TEST(Filter, PiecesAreInsertedAsTyped)
{
    auto rs = ctltest::openRecordset();
    Driven<frmNavFilter> d(rs);
    // Nothing is excluded here, so list rows equal field positions: ID is row 0, UntersuchungID
    // row 1 and Name row 2.
    d.dlg.lstFeld->setCurrentRow(2); // Name
    d.dlg.cmdAdd_Click();
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[Name] = "));
    // The quotes belong to the typed value. The dialog adds none, so a text value has to be
    // entered with them.
    d.dlg.txtWert->setText(QStringLiteral("'H1'"));
    // Clears what the first click left behind; otherwise the next piece would join "[Name] = " and
    // not start a new condition.
    d.dlg.txtFilter->setText(QString());
    d.dlg.cmdAdd_Click();
    d.dlg.cmdOder->click();
    d.dlg.lstOperator->setCurrentRow(6); // LIKE
    d.dlg.txtWert->setText(QStringLiteral("'H1*'"));
    d.dlg.cmdAdd_Click();
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[Name] = 'H1' OR [Name] LIKE 'H1*'"));
    // Brackets go in without blanks, while the AND and OR buttons bring a blank on both sides.
    // That is why the expected text runs "'H1*'() AND " with a blank at its end.
    d.dlg.cmdKlammerAuf->click();
    d.dlg.cmdKlammerZu->click();
    d.dlg.cmdUnd->click();
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[Name] = 'H1' OR [Name] LIKE 'H1*'() AND "));
    // A selection is replaced.
    d.dlg.txtFilter->setText(QStringLiteral("[Name] = 'H1' XX"));
    // Characters 14 and 15 are the "XX". The blank at 13 stays and " AND " brings its own, hence
    // the two blanks before AND in the result.
    d.dlg.txtFilter->setSelection(14, 2);
    d.dlg.cmdUnd->click();
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[Name] = 'H1'  AND "));
}

TEST(Filter, SetzenAppliesTheCondition)
{
    auto rs = ctltest::openRecordset();
    Driven<frmNavFilter> d(rs);
    d.dlg.txtFilter->setText(QStringLiteral("[UntersuchungID] = 20 AND [Laenge] > 16"));
    d.dlg.cmdSetzen_Click();
    EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
    EXPECT_EQ(ctltest::ids(*rs), (QList<int>{9, 10, 11, 12}));
    // The recordset hands the condition back exactly as typed, which is what lets a later dialog
    // show it again for editing.
    EXPECT_EQ(rs->filter().toString(), QStringLiteral("[UntersuchungID] = 20 AND [Laenge] > 16"));
}

TEST(Filter, EmptyConditionRemovesTheFilter)
{
    auto rs = ctltest::openRecordset();
    rs->setFilter(QStringLiteral("ID < 3"));
    Driven<frmNavFilter> d(rs);
    d.dlg.txtFilter->clear();
    d.dlg.cmdSetzen_Click();
    EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
    // No filter is the number 0, not an empty string, so the comparison is with QVariant(0).
    EXPECT_EQ(rs->filter(), QVariant(0));
    EXPECT_EQ(rs->recordCount(), 15);
}

TEST(Filter, RefusedConditionStaysForCorrection)
{
    // The recorder is created before the dialog so that it is already in place when the error is
    // reported, and it outlives the dialog.
    controls::ErrorWindowRecorder errors;
    auto rs = ctltest::openRecordset();
    Driven<frmNavFilter> d(rs);
    // The dialog has to be shown first; without this the visibility check below would fail
    // whatever the refusal does.
    d.dlg.show();
    d.dlg.txtFilter->setText(QStringLiteral("[Gibtsnicht] = 1"));
    d.dlg.cmdSetzen_Click();
    // Completed follows a refused condition as well, so a listener can't take it as proof that the
    // filter was applied.
    EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
    // An assertion rather than an expectation, because the next lines take the first element of
    // the lists.
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().startsWith(QStringLiteral("VB-Fehlermeldung: \r\n")));
    EXPECT_EQ(errors.owners().first().data(), &d.dlg);
    EXPECT_TRUE(d.dlg.isVisible());
    EXPECT_EQ(d.dlg.txtFilter->text(), QStringLiteral("[Gibtsnicht] = 1"));
    EXPECT_EQ(rs->filter(), QVariant(0));
}

TEST(Filter, TypedConditionNeverReachesSql)
{
    controls::ErrorWindowRecorder errors;
    // The connection is kept at hand so that the table can be counted through it after each
    // attempt.
    auto conn = ctltest::openFixture();
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    // Three ways to continue a valid comparison with SQL: a second statement, a closing bracket
    // with a comment, and a UNION. Each has to end as one reported error, with no filter set and
    // the 15 rows still there.
    for (const char* typed : {"[Name] = 'x'; DROP TABLE Haltung", "[Name] = 'x') OR 1=1 --",
                              "[Name] = 'x' UNION SELECT * FROM Suche"}) {
        SCOPED_TRACE(typed);
        // The recorder lives across the loop, so without clearing it the second round would count
        // two errors.
        errors.clear();
        Driven<frmNavFilter> d(rs);
        d.dlg.txtFilter->setText(QString::fromUtf8(typed));
        d.dlg.cmdSetzen_Click();
        EXPECT_EQ(errors.texts().size(), 1);
        EXPECT_EQ(rs->filter(), QVariant(0));
        EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 15);
    }
    // Quotes are the parser's business: a doubled quote is a quote inside the text.
    errors.clear();
    Driven<frmNavFilter> d(rs);
    d.dlg.txtFilter->setText(QStringLiteral("[Strasse] = 'O''Brien' OR [Strasse] = 'Am Mühlbach'"));
    d.dlg.cmdSetzen_Click();
    EXPECT_TRUE(errors.texts().isEmpty());
    // One row matches each side of the OR. Row 5 or 6 would be missing if the doubled quote or the
    // umlaut were changed on the way to the parser.
    EXPECT_EQ(ctltest::ids(*rs), (QList<int>{5, 6}));
}

TEST(Filter, LoeschenAndAbbrechen)
{
    auto rs = ctltest::openRecordset();
    // Set once for all three parts: the first two leave it alone, so the last still has a filter
    // to remove.
    rs->setFilter(QStringLiteral("ID < 3"));
    {
        Driven<frmNavFilter> d(rs);
        d.dlg.cmdAbbrechen_Click();
        EXPECT_TRUE(d.log.isEmpty());
        EXPECT_EQ(rs->filter().toString(), QStringLiteral("ID < 3"));
    }
    {
        Driven<frmNavFilter> d(rs);
        d.dlg.reject(); // Escape or the close box
        EXPECT_TRUE(d.log.isEmpty());
        EXPECT_EQ(rs->filter().toString(), QStringLiteral("ID < 3"));
    }
    Driven<frmNavFilter> d(rs);
    // Removing the filter raises both events, unlike the same button of the sort dialog, which
    // raises none.
    d.dlg.cmdLoeschen_Click();
    EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
    EXPECT_EQ(rs->filter(), QVariant(0));
}

TEST(Filter, ThroughTheNavigationBarWithItsEvents)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* nav = new controls::FqDBNavigation(&form);
    layout->addWidget(nav);
    nav->setHelpContextFilter(1616);
    auto rs = ctltest::openRecordset();
    nav->setRecordset(rs);
    form.show();
    QStringList log;
    QObject::connect(nav, &controls::FqDBNavigation::ClickFilter,
                     [&](bool&) { log << QStringLiteral("ClickFilter"); });
    QObject::connect(nav, &controls::FqDBNavigation::FilterWillStart,
                     [&] { log << QStringLiteral("FilterWillStart"); });
    QObject::connect(nav, &controls::FqDBNavigation::FilterCompleted,
                     [&] { log << QStringLiteral("FilterCompleted"); });
    // The handler must be registered before the button is clicked, because the click runs the
    // dialog modally and returns only after the handler has closed it.
    ctltest::onModal<frmNavFilter>([&](frmNavFilter* dlg) {
        EXPECT_EQ(dlg->helpContextID(), 1616);
        // The bar holds its filter object just while the dialog runs; after the click returns it
        // is null again.
        EXPECT_NE(nav->filterer(), nullptr);
        dlg->txtFilter->setText(QStringLiteral("ID < 0"));
        dlg->cmdSetzen->click();
    });
    nav->ButtonClick(QStringLiteral("filter"));
    // The bar first raises its own ClickFilter, which could still be vetoed, and then passes on
    // the two events of the filter run.
    EXPECT_EQ(log, (QStringList{"ClickFilter", "FilterWillStart", "FilterCompleted"}));
    EXPECT_EQ(nav->positionText(), QStringLiteral("Ende (gefiltert)"));
    EXPECT_FALSE(nav->button(QStringLiteral("first"))->isEnabled());
    // The filter button stays usable with no record left, or a condition that matches nothing
    // could not be taken back through the bar.
    EXPECT_TRUE(nav->button(QStringLiteral("filter"))->isEnabled());
    EXPECT_EQ(nav->filterer(), nullptr);
}

TEST(Sort, EntriesAreAppendedWithCommaWithoutBlank)
{
    auto rs = ctltest::openRecordset();
    Driven<frmNavSort> d(rs, QVariantList{0});
    EXPECT_EQ(entries(d.dlg.lstFeld).first(), QStringLiteral("UntersuchungID"));
    EXPECT_EQ(entries(d.dlg.lstReihenfolge), (QStringList{"Aufsteigend", "Absteigend"}));
    EXPECT_EQ(d.dlg.txtSort->text(), QString());
    d.dlg.cmdAdd_Click();
    EXPECT_EQ(d.dlg.txtSort->text(), QStringLiteral("[UntersuchungID] ASC"));
    // With ID excluded the rows move up by one: UntersuchungID 0, Name 1, Strasse 2, Laenge 3.
    d.dlg.lstFeld->setCurrentRow(3); // Laenge
    d.dlg.lstReihenfolge->setCurrentRow(1);
    // The cursor is put at the front to show that a sort entry goes to the end regardless, whereas
    // the filter dialog replaces a selection where it stands.
    d.dlg.txtSort->setCursorPosition(0);
    d.dlg.cmdAdd_Click();
    EXPECT_EQ(d.dlg.txtSort->text(), QStringLiteral("[UntersuchungID] ASC,[Laenge] DESC"));
    d.dlg.cmdSetzen_Click();
    EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
    // The first key groups the rows by UntersuchungID, and the second puts the longest of the
    // first group in front, so the IDs don't simply run upwards.
    EXPECT_EQ(ctltest::ids(*rs).mid(0, 4), (QList<int>{5, 3, 2, 1}));
}

TEST(Sort, ExistingSortTextIsExtended)
{
    auto rs = ctltest::openRecordset();
    rs->setSort(QStringLiteral("[Strasse] DESC"));
    Driven<frmNavSort> d(rs);
    EXPECT_EQ(d.dlg.txtSort->text(), QStringLiteral("[Strasse] DESC"));
    // Nothing was selected by hand, so the entry comes from the preselected first field, ID, and
    // the ascending order. The comma is added because the text isn't empty.
    d.dlg.cmdAdd_Click();
    EXPECT_EQ(d.dlg.txtSort->text(), QStringLiteral("[Strasse] DESC,[ID] ASC"));
}

TEST(Sort, LoeschenRaisesNoEventAndRefusedTextRaisesBoth)
{
    controls::ErrorWindowRecorder errors;
    auto rs = ctltest::openRecordset();
    rs->setSort(QStringLiteral("[ID] DESC"));
    {
        Driven<frmNavSort> d(rs);
        d.dlg.cmdLoeschen_Click();
        EXPECT_TRUE(d.log.isEmpty());
        // A removed sort reads back as an empty string, whereas a removed filter reads back as 0.
        EXPECT_EQ(rs->sort(), QString());
        EXPECT_EQ(ctltest::ids(*rs).first(), 1);
    }
    {
        Driven<frmNavSort> d(rs);
        d.dlg.show();
        d.dlg.txtSort->setText(QStringLiteral("[Gibtsnicht] ASC"));
        d.dlg.cmdSetzen_Click();
        EXPECT_EQ(d.log, (QStringList{"WillStart", "Completed"}));
        // The recorder covers the whole test, so a count of one also shows that removing the sort
        // reported nothing.
        EXPECT_EQ(errors.texts().size(), 1);
        EXPECT_TRUE(d.dlg.isVisible());
        EXPECT_EQ(d.dlg.txtSort->text(), QStringLiteral("[Gibtsnicht] ASC"));
    }
    rs->setSort(QStringLiteral("[Name] ASC"));
    Driven<frmNavSort> d(rs);
    d.dlg.cmdAbbrechen_Click();
    EXPECT_TRUE(d.log.isEmpty());
    EXPECT_EQ(rs->sort(), QStringLiteral("[Name] ASC"));
}

TEST(Sort, SorterRunsTheDialogModalAndLoadsItAfresh)
{
    auto rs = ctltest::openRecordset();
    QWidget owner;
    owner.show();
    controls::RecordsetSorter sorter;
    sorter.setHelpContextID(1618);
    QStringList log;
    QObject::connect(&sorter, &controls::RecordsetSorter::WillStart,
                     [&] { log << QStringLiteral("WillStart"); });
    QObject::connect(&sorter, &controls::RecordsetSorter::Completed,
                     [&] { log << QStringLiteral("Completed"); });
    ctltest::onModal<frmNavSort>([&](frmNavSort* dlg) {
        EXPECT_EQ(dlg->parentWidget(), &owner);
        EXPECT_EQ(dlg->helpContextID(), 1618);
        dlg->txtSort->setText(QStringLiteral("[Laenge] ASC"));
        dlg->cmdSetzen->click();
    });
    // The call blocks until the handler has closed the dialog. The sort is set on the recordset
    // itself, and the returned value is invalid even after success.
    EXPECT_FALSE(sorter.Sort(rs, &owner).isValid());
    EXPECT_EQ(log, (QStringList{"WillStart", "Completed"}));
    EXPECT_EQ(rs->sort(), QStringLiteral("[Laenge] ASC"));
    // The second run shows the text the first one applied, because the dialog reads it from the
    // recordset again.
    ctltest::onModal<frmNavSort>([&](frmNavSort* dlg) {
        EXPECT_EQ(dlg->txtSort->text(), QStringLiteral("[Laenge] ASC"));
        dlg->cmdAbbrechen->click();
    });
    sorter.Sort(rs, &owner);
    // Still the two entries of the first run: a cancelled dialog adds neither event.
    EXPECT_EQ(log.size(), 2);
}
