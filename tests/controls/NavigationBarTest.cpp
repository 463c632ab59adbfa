// The record navigation bar: position text, the order of its events and what a veto stops, the
// enabling of its buttons, its actions on the recordset and the close request of its form.
#include "ControlsTestSupport.h"

#include "controls/ControlUtil.h"
#include "controls/ErrorManager.h"
#include "controls/FqDBNavigation.h"
#include "controls/frmTabelle.h"
#include "controls/NavPropertyPage.h"
#include "controls/PropertyBag.h"

#include "forms/MsgBoxRecorder.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QtTest/qtestspontaneevent.h>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using controls::FqDBNavigation;

namespace {

// A record dialog: some content and the bar along its bottom edge.
struct Host {
    QWidget form;
    // Owned by the form through its parent, so it is not deleted here and is valid as long as the
    // form.
    FqDBNavigation* nav = nullptr;

    Host()
    {
        form.setWindowTitle(QStringLiteral("Haltung"));
        auto* layout = new QVBoxLayout(&form);
        // The stretch of 1 gives the spare height to the content, which keeps the bar at its own
        // height along the bottom.
        layout->addWidget(new QWidget(&form), 1);
        nav = new FqDBNavigation(&form);
        layout->addWidget(nav);
        form.resize(640, 300);
    }
};

// Records every event of the bar; the events named in veto are vetoed.
struct EventLog : QObject {
    QStringList log;
    // Holds plain event names without arguments: "MoveWillStart" vetoes moves in all directions.
    QSet<QString> veto;
    std::function<void(const QString&)> during; // runs inside each event, after it is logged

    // The log is the context object of each connection, so the connections end with it. The tests
    // declare it after the host, which means it goes first and the bar can't call into a log that
    // is gone. The callback in during runs from the handlers made by cancellable; the others only
    // log, and MoveWillStart can also veto.
    void attach(FqDBNavigation* nav)
    {
        // Builds one handler per event name. The order inside matters: the entry is logged first,
        // then during may act on the recordset, and the veto comes last. bCancel is set but never
        // reset, so another listener's veto survives.
        auto cancellable = [this](const QString& name) {
            return [this, name](bool& bCancel) {
                log << name;
                if (during)
                    during(name);
                if (veto.contains(name))
                    bCancel = true;
            };
        };
        // The number logged is the direction: 0 first, 1 prev, 2 next, 3 last.
        connect(nav, &FqDBNavigation::MoveWillStart, this, [this](int& d, bool& bCancel) {
            log << QStringLiteral("MoveWillStart(%1)").arg(d);
            if (veto.contains(QStringLiteral("MoveWillStart")))
                bCancel = true;
        });
        connect(nav, &FqDBNavigation::MoveCompleted, this,
                [this](int& d) { log << QStringLiteral("MoveCompleted(%1)").arg(d); });
        connect(nav, &FqDBNavigation::ClickNew, this, cancellable(QStringLiteral("ClickNew")));
        connect(nav, &FqDBNavigation::WillAddNew, this, cancellable(QStringLiteral("WillAddNew")));
        connect(nav, &FqDBNavigation::ClickDelete, this, cancellable(QStringLiteral("ClickDelete")));
        connect(nav, &FqDBNavigation::ClickSearch, this, cancellable(QStringLiteral("ClickSearch")));
        connect(nav, &FqDBNavigation::ClickFilter, this, cancellable(QStringLiteral("ClickFilter")));
        connect(nav, &FqDBNavigation::ClickSort, this, cancellable(QStringLiteral("ClickSort")));
        connect(nav, &FqDBNavigation::ClickCancel, this, cancellable(QStringLiteral("ClickCancel")));
        connect(nav, &FqDBNavigation::ClickClose, this, cancellable(QStringLiteral("ClickClose")));
        connect(nav, &FqDBNavigation::ClickHelp, this, cancellable(QStringLiteral("ClickHelp")));
        connect(nav, &FqDBNavigation::ClickCheck, this, cancellable(QStringLiteral("ClickCheck")));
        connect(nav, &FqDBNavigation::DeleteCompleted, this,
                [this](bool ok) { log << QStringLiteral("DeleteCompleted(%1)").arg(ok ? "True" : "False"); });
        connect(nav, &FqDBNavigation::SearchWillStart, this,
                [this] { log << QStringLiteral("SearchWillStart"); });
        // A search without a result value passes an invalid variant, which is written as "Empty"
        // to tell it apart from an empty text.
        connect(nav, &FqDBNavigation::SearchCompleted, this, [this](QVariant v) {
            log << QStringLiteral("SearchCompleted(%1)")
                       .arg(v.isValid() ? v.toString() : QStringLiteral("Empty"));
        });
        connect(nav, &FqDBNavigation::FilterWillStart, this,
                [this] { log << QStringLiteral("FilterWillStart"); });
        connect(nav, &FqDBNavigation::FilterCompleted, this,
                [this] { log << QStringLiteral("FilterCompleted"); });
        connect(nav, &FqDBNavigation::SortWillStart, this,
                [this] { log << QStringLiteral("SortWillStart"); });
        connect(nav, &FqDBNavigation::SortCompleted, this,
                [this] { log << QStringLiteral("SortCompleted"); });
    }
};

// Counts the beeps instead of sounding them.
struct BeepCounter {
    int count = 0;
    // The handler that was active before. It has to be put back on destruction, because the
    // counting handler points at this object.
    controls::BeepHandler previous;
    BeepCounter()
    {
        previous = controls::setBeepHandler([this] { ++count; });
    }
    ~BeepCounter() { controls::setBeepHandler(previous); }
};

// The buttons that need a record to work on; they are expected to go off together when the
// recordset has none.
const QStringList recordButtons{"first",  "prev", "next",   "last", "delete",
                                "search", "sort", "cancel", "check"};
// These stay on without any record. "new" and "filter" are also the ways back to one.
const QStringList alwaysButtons{"new", "filter", "tabelle", "close", "help"};

// Sends the close request a user makes with the window's close box.
bool userCloses(QWidget& form)
{
    QCloseEvent event;
    // Qt marks events from the window system as spontaneous, while QWidget::close() sends one
    // without the mark. That mark is what separates the user's close box from a close by the
    // program.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify is called directly because sendEvent would reset the spontaneous mark.
    QApplication::instance()->notify(&form, &event);
    // A close event starts out accepted, so false means somebody refused it. Delivering the event
    // this way does not hide the form, which is why callers look at this result and not at the
    // visibility.
    return event.isAccepted();
}

} // namespace

TEST(NavigationBar, PositionTextCases)
{
    struct Case {
        const char* name;
        const char* source;
        // Runs after the recordset has been given to the bar, so each case also checks that the
        // bar follows changes made directly on the recordset.
        std::function<void(ado::Recordset&)> setUp;
        const char* text;
    };
    const char* all = "Haltung";
    const QList<Case> cases{
        {"empty recordset", "SELECT * FROM Haltung WHERE ID < 0", [](ado::Recordset&) {}, "Ende"},
        {"first", all, [](ado::Recordset& rs) { rs.moveFirst(); }, "1/15"},
        {"middle", all, [](ado::Recordset& rs) { rs.setAbsolutePosition(7); }, "7/15"},
        {"last", all, [](ado::Recordset& rs) { rs.moveLast(); }, "15/15"},
        {"before the first", all,
         [](ado::Recordset& rs) {
             // One step back from the first record leaves the current position before the data,
             // which is a different state from standing on record 1.
             rs.moveFirst();
             rs.movePrevious();
         },
         "Anfang"},
        {"after the last", all,
         [](ado::Recordset& rs) {
             rs.moveLast();
             rs.moveNext();
         },
         "Ende"},
        {"filtered", all,
         [](ado::Recordset& rs) {
             // The condition leaves 12 of the 15 rows, and both numbers refer to those: the third
             // remaining row reads "3/12", with the suffix marking the filter.
             rs.setFilter(QStringLiteral("UntersuchungID <> 30"));
             rs.setAbsolutePosition(3);
         },
         "3/12 (gefiltert)"},
        {"filtered at the end", all,
         [](ado::Recordset& rs) {
             rs.setFilter(QStringLiteral("UntersuchungID = 30"));
             rs.moveLast();
             rs.moveNext();
         },
         "Ende (gefiltert)"},
        {"filtered to nothing", all, [](ado::Recordset& rs) { rs.setFilter(QStringLiteral("ID < 0")); },
         "Ende (gefiltert)"},
        {"filter reset", all,
         [](ado::Recordset& rs) {
             // The same filter is set and then taken off with 0, so the count has to return from
             // 12 to 15 and the suffix has to go.
             rs.setFilter(QStringLiteral("UntersuchungID <> 30"));
             rs.setFilter(0);
             rs.setAbsolutePosition(3);
         },
         "3/15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto rs = ctltest::openRecordset(QString::fromLatin1(c.source));
        host.nav->setRecordset(rs);
        c.setUp(*rs);
        EXPECT_EQ(host.nav->positionText(), QString::fromUtf8(c.text));
    }
}

TEST(NavigationBar, ShowsErrorInPositionWhenTheRecordsetFails)
{
    controls::ErrorWindowRecorder errors;
    Host host;
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    // Closing the recordset behind the bar makes the next read of the position fail.
    rs->close();
    host.nav->ShowPosition();
    // The error number is shown as a signed 32-bit value, so 0x800A0E78 appears as -2146824584.
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("Fehler (%1)").arg(int32_t(0x800A0E78)));
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().startsWith(QStringLiteral("VB-Fehlermeldung: \r\n")));
    // The error window belongs to the form around the bar, not to the bar itself.
    EXPECT_EQ(errors.owners().first().data(), &host.form);
}

TEST(NavigationBar, PrevOnTheFirstRecordBeepsWithoutMoveCompleted)
{
    // Replaces the beep for the whole test; the count runs on over both halves and is expected to
    // be 1 and then 2.
    BeepCounter beeps;
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    host.nav->ButtonClick(QStringLiteral("prev"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("MoveWillStart(1)")});
    EXPECT_EQ(beeps.count, 1);
    // The bar stays on the first record and does not stop in front of it, so the position text
    // keeps a number.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("1/15"));

    // "next" on the last record behaves the same way.
    rs->moveLast();
    // Only the log is emptied. Direction 2 in the next check is "next", where the first half had 1
    // for "prev".
    events.log.clear();
    host.nav->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("MoveWillStart(2)")});
    EXPECT_EQ(beeps.count, 2);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 15);
}

TEST(NavigationBar, MovesRaiseWillStartAndCompletedInOrder)
{
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    host.nav->ButtonClick(QStringLiteral("next"));
    host.nav->ButtonClick(QStringLiteral("last"));
    host.nav->ButtonClick(QStringLiteral("prev"));
    host.nav->ButtonClick(QStringLiteral("first"));
    // The path is record 1, 2, 15, 14 and back to 1. Each move finishes its pair of events before
    // the next one starts, and both events of a pair carry the same direction.
    EXPECT_EQ(events.log,
              (QStringList{"MoveWillStart(2)", "MoveCompleted(2)", "MoveWillStart(3)", "MoveCompleted(3)",
                           "MoveWillStart(1)", "MoveCompleted(1)", "MoveWillStart(0)", "MoveCompleted(0)"}));
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("1/15"));

    // A veto in MoveWillStart stops the move.
    events.log.clear();
    events.veto << QStringLiteral("MoveWillStart");
    host.nav->ButtonClick(QStringLiteral("last"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("MoveWillStart(3)")});
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1);
}

TEST(NavigationBar, NextWithUnknownPositionMovesOn)
{
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    // The deleted record is ID 4. The step forward lands on ID 5, which has moved up to fourth of
    // 14, so the move can't be worked out from the old position number.
    rs->setAbsolutePosition(4);
    rs->deleteRecord(); // the host's own delete: the deleted record stays current, position -1
    ASSERT_EQ(rs->absolutePosition(), ado::adPosUnknown);
    host.nav->ButtonClick(QStringLiteral("next"));
    EXPECT_EQ(events.log, (QStringList{"MoveWillStart(2)", "MoveCompleted(2)"}));
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 5);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("4/14"));
}

TEST(NavigationBar, VetoInNewLeavesTheRecordCount)
{
    auto conn = ctltest::openFixture();
    // The two vetoes strike at different moments. WillAddNew comes before a record is added, so
    // nothing has to be undone; ClickNew comes when it already exists, so the bar has to drop it
    // and return to record 5.
    for (const char* vetoed : {"WillAddNew", "ClickNew"}) {
        SCOPED_TRACE(vetoed);
        Host host;
        EventLog events;
        events.attach(host.nav);
        events.veto << QString::fromLatin1(vetoed);
        auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
        host.nav->setRecordset(rs);
        rs->setAbsolutePosition(5);
        host.nav->ButtonClick(QStringLiteral("new"));
        EXPECT_EQ(rs->recordCount(), 15);
        EXPECT_EQ(rs->editMode(), ado::adEditNone);
        // The table is counted as well as the recordset, since a record could be missing from one
        // and still be in the other.
        EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 15);
        EXPECT_EQ(host.nav->positionText(), QStringLiteral("5/15"));
        if (QByteArray(vetoed) == "WillAddNew")
            EXPECT_EQ(events.log, QStringList{QStringLiteral("WillAddNew")});
        else
            EXPECT_EQ(events.log, (QStringList{"WillAddNew", "ClickNew"}));
    }
}

TEST(NavigationBar, NewRecordIsFilledByTheHostAndSavedOnClose)
{
    auto conn = ctltest::openFixture();
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    host.nav->setRecordset(rs);
    // ClickNew is the host's chance to fill the record: the recordset is already in add mode, and
    // nothing has been saved yet. The ID 99 lies outside the existing 1 to 15, so the save has no
    // duplicate key.
    events.during = [&](const QString& name) {
        if (name == QLatin1String("ClickNew")) {
            EXPECT_EQ(rs->editMode(), ado::adEditAdd);
            rs->setValue(QStringLiteral("ID"), 99);
            rs->setValue(QStringLiteral("Name"), QStringLiteral("Neu"));
        }
    };
    host.form.show();
    host.nav->ButtonClick(QStringLiteral("new"));
    // The recordset counts the new record while it is still being added, before "close" saves it.
    EXPECT_EQ(rs->recordCount(), 16);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("16/16"));
    host.nav->ButtonClick(QStringLiteral("close"));
    // There is no ClickCancel in the log: a close through the bar saves the pending record,
    // whereas the close box would discard it.
    EXPECT_EQ(events.log, (QStringList{"WillAddNew", "ClickNew", "ClickClose"}));
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 16);
    EXPECT_FALSE(host.form.isVisible());
}

TEST(NavigationBar, EnablingFollowsTheRecordCount)
{
    struct Case {
        const char* name;
        // Takes the pointer by reference because several cases put another recordset in its place,
        // and the checks afterwards should see that one.
        std::function<void(Host&, ado::RecordsetPtr&)> run;
        bool recordButtonsOn;
    };
    const QList<Case> cases{
        {"rows", [](Host&, ado::RecordsetPtr&) {}, true},
        {"empty recordset",
         [](Host& h, ado::RecordsetPtr& rs) {
             rs = ctltest::memoryRecordset({});
             h.nav->setRecordset(rs);
         },
         false},
        {"filtered to nothing", [](Host&, ado::RecordsetPtr& rs) { rs->setFilter(QStringLiteral("ID < 0")); },
         false},
        {"filter removed again",
         [](Host&, ado::RecordsetPtr& rs) {
             rs->setFilter(QStringLiteral("ID < 0"));
             rs->setFilter(0);
         },
         true},
        {"new record on an empty recordset",
         [](Host& h, ado::RecordsetPtr& rs) {
             rs = ctltest::memoryRecordset({});
             h.nav->setRecordset(rs);
             // The added record counts although it is unsaved, so the record buttons come on; the
             // case after this one cancels it and they go off again.
             h.nav->ButtonClick(QStringLiteral("new"));
         },
         true},
        {"new record dropped by cancel",
         [](Host& h, ado::RecordsetPtr& rs) {
             rs = ctltest::memoryRecordset({});
             h.nav->setRecordset(rs);
             h.nav->ButtonClick(QStringLiteral("new"));
             h.nav->ButtonClick(QStringLiteral("cancel"));
         },
         false},
        {"only record deleted",
         [](Host& h, ado::RecordsetPtr& rs) {
             rs = ctltest::memoryRecordset({QStringLiteral("A")});
             h.nav->setRecordset(rs);
             h.nav->ButtonClick(QStringLiteral("delete"));
         },
         false},
        {"only record deleted by the host after an update",
         [](Host& h, ado::RecordsetPtr& rs) {
             rs = ctltest::memoryRecordset({QStringLiteral("A")});
             h.nav->setRecordset(rs);
             // The update before the delete matters: the bar must go on listening after a change
             // of another kind, or it would miss the host's delete.
             rs->setValue(QStringLiteral("Name"), QStringLiteral("B"));
             rs->update();
             rs->deleteRecord();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        host.nav->setShowTabelle(true); // a hidden entry reports itself disabled
        auto rs = ctltest::openRecordset();
        host.nav->setRecordset(rs);
        // Runs with the bar already attached to 15 rows, so a case that ends without records shows
        // the buttons being switched off and not merely starting that way.
        c.run(host, rs);
        for (const QString& key : recordButtons)
            EXPECT_EQ(host.nav->button(key)->isEnabled(), c.recordButtonsOn) << key.toStdString();
        for (const QString& key : alwaysButtons)
            EXPECT_TRUE(host.nav->button(key)->isEnabled()) << key.toStdString();
    }
}

// A host that deletes the record itself and vetoes the bar's delete: the bar steps onto the next
// record (the one before after the last) and shows its position; a veto alone moves nothing.
TEST(NavigationBar, AHostsOwnDeleteLeavesTheBarOnTheNextRecord)
{
    auto conn = ctltest::openFixture();
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    host.nav->setRecordset(rs);
    events.veto << QStringLiteral("ClickDelete");
    // The host deletes inside the event, and the veto then keeps the bar from deleting a second
    // record. The bar has to notice by itself that the current record is gone.
    events.during = [&](const QString& name) {
        if (name == QStringLiteral("ClickDelete"))
            rs->deleteRecord();
    };
    rs->setAbsolutePosition(5);
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("ClickDelete")});
    // ID 5 was deleted at position 5, so ID 6 takes its place: "5/14". Deleting the last of those
    // 14 leaves no next record, and the bar goes to the new last one, "13/13".
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 6);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("5/14"));
    rs->moveLast();
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("13/13"));

    // With the callback gone the event is only vetoed. Nothing is deleted, so the bar must not
    // step on and the count stays at 13.
    events.during = nullptr;
    rs->setAbsolutePosition(3);
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("3/13"));
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 13);
}

TEST(NavigationBar, KeepsFollowingDeletesAfterOtherRecordChanges)
{
    Host host;
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    // Changes of other kinds first: a field change, an update, an undone change.
    rs->setAbsolutePosition(2);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("X"));
    // Each of these steps makes the recordset report a change. They come first to show that none
    // of them ends or confuses the bar's watch for deletes.
    rs->update();
    rs->setValue(QStringLiteral("Name"), QStringLiteral("Y"));
    rs->cancelUpdate();
    // A later delete made by the host is still seen.
    rs->deleteRecord();
    // Just the count is compared, because this test is about the delete being noticed and not
    // about where the bar stands afterwards.
    EXPECT_TRUE(host.nav->positionText().endsWith(QStringLiteral("/14")));
    rs->setAbsolutePosition(3);
    rs->deleteRecord();
    EXPECT_TRUE(host.nav->positionText().endsWith(QStringLiteral("/13")));
}

TEST(NavigationBar, DeleteMovesToTheNextOrTheNewLastRecord)
{
    auto conn = ctltest::openFixture();
    Host host;
    EventLog events;
    events.attach(host.nav);
    // Catches the signal beside the log, so that the flag itself is checked and not only its text
    // in the log.
    QSignalSpy deleted(host.nav, &FqDBNavigation::DeleteCompleted);
    ASSERT_TRUE(deleted.isValid());
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    host.nav->setRecordset(rs);
    rs->setAbsolutePosition(5);
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(events.log, (QStringList{"ClickDelete", "DeleteCompleted(True)"}));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_TRUE(deleted.at(0).at(0).toBool());
    // The row after the deleted one moves up, so the position number stays 5 while the record
    // changes from ID 5 to ID 6.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 6);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("5/14"));
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 14);

    rs->moveLast();
    host.nav->ButtonClick(QStringLiteral("delete"));
    // IDs 5 and 15 are gone by now. ID 14 is the last of the 13 remaining rows.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 14);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("13/13"));

    // A veto keeps the record.
    events.log.clear();
    events.veto << QStringLiteral("ClickDelete");
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("ClickDelete")});
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 13);
}

TEST(NavigationBar, DeleteWhileAddingDropsTheNewRecordOnly)
{
    auto conn = ctltest::openFixture();
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    host.nav->setRecordset(rs);
    host.nav->ButtonClick(QStringLiteral("new"));
    // Drops WillAddNew and ClickNew so that the comparison covers the delete alone.
    events.log.clear();
    host.nav->ButtonClick(QStringLiteral("delete"));
    // Dropping an unsaved record counts as a successful delete: listeners get the same two events
    // as for a stored one.
    EXPECT_EQ(events.log, (QStringList{"ClickDelete", "DeleteCompleted(True)"}));
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    // The record that was current before "new" must survive. A real delete after dropping the new
    // record would leave 14 here.
    EXPECT_EQ(rs->recordCount(), 15);
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 15);
}

TEST(NavigationBar, DeletingTheOnlyRecordIsNoFailure)
{
    controls::ErrorWindowRecorder errors;
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::memoryRecordset({QStringLiteral("A")});
    host.nav->setRecordset(rs);
    host.nav->ButtonClick(QStringLiteral("delete"));
    EXPECT_EQ(events.log, (QStringList{"ClickDelete", "DeleteCompleted(True)"}));
    // After the delete there is no record to step to. The bar has to take the empty recordset as a
    // normal end and not report a failed move.
    EXPECT_TRUE(errors.texts().isEmpty());
    EXPECT_EQ(rs->recordCount(), 0);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("Ende"));
}

TEST(NavigationBar, FailedDeleteIsReportedAndCompletedWithFalse)
{
    controls::ErrorWindowRecorder errors;
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto conn = ctltest::openFixture();
    auto rs = ado::Recordset::create();
    // The read-only lock is what makes the recordset refuse the delete.
    rs->open(QStringLiteral("Haltung"), conn, ado::adOpenStatic, ado::adLockReadOnly);
    host.nav->setRecordset(rs);
    host.nav->ButtonClick(QStringLiteral("delete"));
    // DeleteCompleted comes after a failure too, with False, so whoever reacted to ClickDelete can
    // rely on a matching end.
    EXPECT_EQ(events.log, (QStringList{"ClickDelete", "DeleteCompleted(False)"}));
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_EQ(ctltest::countRows(conn, QStringLiteral("Haltung")), 15);
}

TEST(NavigationBar, CancelDiscardsOnlyPendingEdits)
{
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    rs->setAbsolutePosition(3);

    // Not editing: the event and nothing else.
    host.nav->ButtonClick(QStringLiteral("cancel"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("ClickCancel")});

    // A change is undone and the record read again.
    rs->setValue(QStringLiteral("Name"), QStringLiteral("geändert"));
    // Called directly to get at the return value, which the button click does not give.
    EXPECT_TRUE(host.nav->Cancel());
    EXPECT_EQ(rs->editMode(), ado::adEditNone);
    EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H3"));

    // A new record is dropped; the bar is back on the record it came from.
    host.nav->ButtonClick(QStringLiteral("new"));
    EXPECT_TRUE(host.nav->Cancel());
    EXPECT_EQ(rs->recordCount(), 15);
    // Adding had moved the bar away from record 3, so cancelling has to restore the position as
    // well as drop the record.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 3);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("3/15"));

    // A veto keeps the change.
    events.veto << QStringLiteral("ClickCancel");
    rs->setValue(QStringLiteral("Name"), QStringLiteral("bleibt"));
    // True even though the edit is still pending: the result says that closing may go on, not that
    // something was discarded.
    EXPECT_TRUE(host.nav->Cancel());
    EXPECT_EQ(rs->editMode(), ado::adEditInProgress);
}

TEST(NavigationBar, CancelAfterTheHostDeletedTheRecordLetsTheFormClose)
{
    controls::ErrorWindowRecorder errors;
    Host host;
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    host.form.show();
    rs->setAbsolutePosition(3);
    rs->deleteRecord(); // the deleted record stays current: nothing to discard
    // A deleted current record has an edit mode of its own, neither none nor in progress. Taking
    // every mode other than none for a pending edit would lead to a cancel with nothing to undo.
    ASSERT_EQ(rs->editMode(), ado::adEditDelete);
    EXPECT_TRUE(host.nav->Cancel());
    EXPECT_TRUE(userCloses(host.form));
    EXPECT_TRUE(errors.texts().isEmpty());
}

TEST(NavigationBar, CloseSavesAndUnloadsOrStaysOpenOnARefusedUpdate)
{
    controls::ErrorWindowRecorder errors;
    auto conn = ctltest::openFixture();
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
    host.nav->setRecordset(rs);
    host.form.show();

    // A veto keeps the dialog open.
    events.veto << QStringLiteral("ClickClose");
    // Close returns whether the form was closed, so a veto and a failed save both give false.
    EXPECT_FALSE(host.nav->Close());
    EXPECT_TRUE(host.form.isVisible());
    events.veto.clear();

    // A key that exists already: the update is refused, reported, and the dialog stays open.
    rs->setAbsolutePosition(2);
    // Record 2 gets the key of record 1. The update runs as part of Close, so the clash comes to
    // light there.
    rs->setValue(QStringLiteral("ID"), 1);
    EXPECT_FALSE(host.nav->Close());
    EXPECT_TRUE(host.form.isVisible());
    ASSERT_EQ(errors.texts().size(), 1);
    EXPECT_TRUE(errors.texts().first().startsWith(
        QStringLiteral("Der Elementname ist schon vorhanden. Wählen Sie eine andere Bezeichnung.\r\n\r\n")));

    // A good value is saved and the dialog closed.
    rs->setValue(QStringLiteral("ID"), 2);
    rs->setValue(QStringLiteral("Name"), QStringLiteral("gespeichert"));
    EXPECT_TRUE(host.nav->Close());
    EXPECT_FALSE(host.form.isVisible());
    // A second recordset reads the value from the table, since the first would show its own edited
    // value even if nothing had been written.
    auto check = ctltest::openRecordset(QStringLiteral("SELECT Name FROM Haltung WHERE ID = 2"), conn);
    EXPECT_EQ(check->value(0).toString(), QStringLiteral("gespeichert"));
}

TEST(NavigationBar, CloseBoxDiscardsEditsButProgramCloseLeavesThem)
{
    // Shared by the parts below. None of them saves its edit, so each starts with the name "H1" on
    // the first record.
    auto conn = ctltest::openFixture();
    {
        Host host;
        EventLog events;
        events.attach(host.nav);
        auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
        host.nav->setRecordset(rs);
        host.form.show();
        rs->setValue(QStringLiteral("Name"), QStringLiteral("verworfen"));
        EXPECT_TRUE(userCloses(host.form));
        // The close box runs the bar's cancel and not its close, so ClickCancel is raised and
        // ClickClose is not.
        EXPECT_EQ(events.log, QStringList{QStringLiteral("ClickCancel")});
        EXPECT_EQ(rs->editMode(), ado::adEditNone);
        EXPECT_EQ(rs->value(QStringLiteral("Name")).toString(), QStringLiteral("H1"));
    }
    {
        // The host vetoes ClickCancel: the edit is neither discarded nor saved, and the form closes.
        Host host;
        EventLog events;
        events.attach(host.nav);
        events.veto << QStringLiteral("ClickCancel");
        auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
        host.nav->setRecordset(rs);
        host.form.show();
        rs->setValue(QStringLiteral("Name"), QStringLiteral("offen"));
        // The close goes through because a vetoed cancel still returns true; only a cancel that
        // fails holds the form back.
        EXPECT_TRUE(userCloses(host.form));
        EXPECT_EQ(rs->editMode(), ado::adEditInProgress);
    }
    {
        // The program's own close is left alone.
        Host host;
        EventLog events;
        events.attach(host.nav);
        auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
        host.nav->setRecordset(rs);
        host.form.show();
        rs->setValue(QStringLiteral("Name"), QStringLiteral("offen"));
        // QWidget::close() sends a close event without the spontaneous mark, which the bar lets
        // pass without raising an event or touching the edit.
        host.form.close();
        EXPECT_TRUE(events.log.isEmpty());
        EXPECT_EQ(rs->editMode(), ado::adEditInProgress);
    }
    {
        // A cancel that fails keeps the form open.
        controls::ErrorWindowRecorder errors;
        Host host;
        auto rs = ctltest::openRecordset(QStringLiteral("Haltung"), conn);
        host.nav->setRecordset(rs);
        host.form.show();
        // With the recordset closed the cancel runs into an error. The error is reported and the
        // close event refused.
        rs->close();
        EXPECT_FALSE(userCloses(host.form));
        EXPECT_EQ(errors.texts().size(), 1);
    }
}

TEST(NavigationBar, HelpNeedsAHelpFileAndTakesTheFormsContext)
{
    // Collects the message boxes so that the test can read them without anybody answering them.
    forms::MsgBoxRecorder boxes;
    Host host;
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    host.nav->setHelpFile(QString());
    host.nav->ButtonClick(QStringLiteral("help"));
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("Keine Hilfedatei definiert."));
    EXPECT_EQ(boxes.calls().at(0).title, QStringLiteral("Fehler"));
    EXPECT_EQ(boxes.calls().at(0).buttons, forms::vbExclamation | forms::vbOKOnly);

    // With a help file and no context of its own, the bar takes the form's and keeps it.
    boxes.clear();
    // The form offers its help context as a dynamic property under this name, which the bar looks
    // up when it has no context of its own.
    host.form.setProperty("HelpContextID", 1614);
    host.nav->setHelpFile(QStringLiteral("/nicht/vorhanden/fq.chm"));
    // The file set on the bar applies to the help service as a whole, not just to this bar. The
    // last line of the test therefore resets it, or later tests would start with this path.
    EXPECT_EQ(controls::helpFilePath(), QStringLiteral("/nicht/vorhanden/fq.chm"));
    host.nav->ButtonClick(QStringLiteral("help"));
    EXPECT_EQ(host.nav->HelpContextID(), 1614);
    // The help service was asked for the file (and reports that it is missing).
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_TRUE(boxes.calls().at(0).prompt.contains(QStringLiteral("/nicht/vorhanden/fq.chm")));

    // Without any context the help routine complains.
    boxes.clear();
    // Both have to be cleared: the bar took over 1614 from the form in the step before and would
    // go on using it.
    host.nav->setHelpContextID(0);
    host.form.setProperty("HelpContextID", 0);
    host.nav->ButtonClick(QStringLiteral("help"));
    ASSERT_EQ(boxes.calls().size(), 1);
    EXPECT_EQ(boxes.calls().at(0).prompt, QStringLiteral("HelpContextID fehlt."));
    controls::setHelpFilePath(QString());
}

TEST(NavigationBar, CheckRaisesItsEventOnly)
{
    Host host;
    EventLog events;
    events.attach(host.nav);
    // The veto is set to show that it makes no difference: the bar has no action of its own behind
    // this button.
    events.veto << QStringLiteral("ClickCheck");
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    rs->setAbsolutePosition(4);
    host.nav->ButtonClick(QStringLiteral("check"));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("ClickCheck")});
    EXPECT_EQ(rs->absolutePosition(), 4);
}

TEST(NavigationBar, SortUpdatesThePosition)
{
    Host host;
    EventLog events;
    events.attach(host.nav);
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    rs->setAbsolutePosition(2);
    // Registered before the click, which blocks until the dialog closes. The dialog is found by
    // its class name and its controls by their object names, so those names are part of what this
    // test relies on.
    ctltest::onModalWidget("controls::frmNavSort", [](QWidget* w) {
        auto* lineEdit = w->findChild<QLineEdit*>(QStringLiteral("txtSort"));
        lineEdit->setText(QStringLiteral("[ID] DESC"));
        w->findChild<QAbstractButton*>(QStringLiteral("cmdSetzen"))->click();
    });
    host.nav->ButtonClick(QStringLiteral("sort"));
    EXPECT_EQ(events.log, (QStringList{"ClickSort", "SortWillStart", "SortCompleted"}));
    // Sorting keeps the current record, not the position number. In descending order of 15 records
    // ID 2 stands at 15 - 2 + 1 = 14.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_EQ(host.nav->positionText(), QStringLiteral("14/15"));
    EXPECT_EQ(host.nav->sorter(), nullptr);
}

TEST(NavigationBar, VisibilityProperties)
{
    // The form is not shown in this test, so the values below are each entry's own visibility
    // setting and not whether it can be seen on the screen.
    Host host;
    // Defaults: the table button and its separator hidden, every other button shown.
    EXPECT_FALSE(host.nav->button(QStringLiteral("tabelle"))->isVisible());
    EXPECT_FALSE(host.nav->button(QStringLiteral("tabelleSeperator"))->isVisible());
    host.nav->setShowTabelle(true);
    EXPECT_TRUE(host.nav->button(QStringLiteral("tabelle"))->isVisible());
    EXPECT_TRUE(host.nav->button(QStringLiteral("tabelleSeperator"))->isVisible());
    host.nav->setShowTabelle(false);
    EXPECT_FALSE(host.nav->button(QStringLiteral("tabelle"))->isVisible());
    EXPECT_FALSE(host.nav->button(QStringLiteral("tabelleSeperator"))->isVisible());
    // Hiding one button must leave the others alone; the loop below checks the twelve that should
    // still be there.
    host.nav->setShowNew(false);
    EXPECT_FALSE(host.nav->button(QStringLiteral("new"))->isVisible());
    EXPECT_FALSE(host.nav->ShowNew());
    for (const char* key : {"first", "prev", "next", "last", "delete", "search", "filter", "sort", "cancel",
                            "check", "close", "help"})
        EXPECT_TRUE(host.nav->button(QString::fromLatin1(key))->isVisible()) << key;
    EXPECT_EQ(host.nav->entry(3)->objectName(), QString());
    EXPECT_EQ(host.nav->button(QStringLiteral("help"))->toolTip(), QStringLiteral("Hilfe anzeigen"));
}

TEST(NavigationBar, ExcludedFieldsKeepTheLastArray)
{
    FqDBNavigation nav;
    nav.setExcludedSearchFields(QVariantList{0, 1});
    // A value that isn't an array is ignored and the last array stays. The same goes for the text
    // "3" further down, while a property that was never given an array stays invalid.
    nav.setExcludedSearchFields(5);
    EXPECT_EQ(nav.ExcludedSearchFields(), (QVariant(QVariantList{0, 1})));
    nav.setExcludedSortFields(QVariant());
    EXPECT_FALSE(nav.ExcludedSortFields().isValid());
    nav.setExcludedSortFields(QVariantList{2});
    nav.setExcludedSortFields(QStringLiteral("3"));
    EXPECT_EQ(nav.ExcludedSortFields(), (QVariant(QVariantList{2})));
}

TEST(NavigationBar, PersistenceStoresOnlyValuesOffTheirDefaults)
{
    FqDBNavigation fresh;
    controls::PropertyBag bag;
    fresh.WriteProperties(bag);
    // A new bar has nothing but defaults, so it writes nothing. The bag is still empty and can be
    // used again for the next bar.
    EXPECT_EQ(bag.count(), 0);

    FqDBNavigation designed;
    designed.setButtonCaption(true);
    designed.setShowCheck(false);
    designed.setHelpContextSearch(1614);
    designed.WriteProperties(bag);
    // Exactly the three changed values are written; a default value in the bag would show up here
    // as an extra name.
    EXPECT_EQ(bag.names(), (QStringList{"ButtonCaption", "HelpContextSearch", "ShowCheck"}));

    FqDBNavigation loaded;
    loaded.ReadProperties(bag);
    EXPECT_TRUE(loaded.ButtonCaption());
    // Reading must also carry out what the values mean: the texts appear on the buttons and the
    // toolbar style changes, not just the stored flag.
    EXPECT_EQ(loaded.button(QStringLiteral("first"))->text(), QStringLiteral("Erster"));
    EXPECT_EQ(loaded.button(QStringLiteral("next"))->text(), QStringLiteral("Nächster"));
    EXPECT_EQ(loaded.toolbar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_FALSE(loaded.ShowCheck());
    EXPECT_FALSE(loaded.button(QStringLiteral("check"))->isVisible());
    EXPECT_EQ(loaded.HelpContextSearch(), 1614);

    FqDBNavigation plain;
    // Names missing from the bag fall back to their defaults, which is what makes it possible to
    // leave them out when writing.
    plain.ReadProperties(controls::PropertyBag());
    EXPECT_FALSE(plain.ButtonCaption());
    EXPECT_EQ(plain.button(QStringLiteral("first"))->text(), QString());
    EXPECT_FALSE(plain.button(QStringLiteral("tabelle"))->isVisible());
}

TEST(NavigationBar, CaptionsOnAndOffLeaveTheFormAsHigh)
{
    Host host;
    host.form.show();
    // The layout has to come to rest before the heights are taken, or the comparisons would start
    // from sizes that still change.
    ctltest::settle();
    const int formHeight = host.form.height();
    const int barHeight = host.nav->height();
    host.nav->setButtonCaption(true);
    EXPECT_GT(host.nav->height(), barHeight);
    // The form grows by just as much as the bar. If the bar became 15 pixels higher, the form
    // would too, and the content above would keep its height.
    EXPECT_EQ(host.form.height(), formHeight + host.nav->height() - barHeight);
    // The double click on the toolbar switches back.
    QTest::mouseDClick(host.nav->toolbar(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(host.nav->toolbar()->width() - 2, host.nav->toolbar()->height() / 2));
    EXPECT_FALSE(host.nav->ButtonCaption());
    EXPECT_EQ(host.nav->height(), barHeight);
    // Both heights have to return to the exact starting values; otherwise the form would creep
    // with each switch.
    EXPECT_EQ(host.form.height(), formHeight);
    EXPECT_EQ(host.nav->button(QStringLiteral("sort"))->text(), QString());
}

TEST(NavigationBar, PropertyPageLoadsAndAppliesTheFirstBar)
{
    FqDBNavigation first;
    FqDBNavigation second;
    // Moves one value off its default, so that the page can be seen to read the bar and not just
    // show its initial boxes.
    first.setShowDelete(false);
    controls::NavPropertyPage page;
    page.SelectionChanged({&first, &second});
    EXPECT_FALSE(page.chkButtonCaption->isChecked());
    EXPECT_FALSE(page.chkShowDelete->isChecked());
    EXPECT_TRUE(page.chkShowNew->isChecked());
    EXPECT_FALSE(page.chkShowTabelle->isChecked());
    // Filling the boxes from the bar must not count as a change by the user.
    EXPECT_FALSE(page.Changed());

    // Every box cleared: all ten buttons hidden and the captions off, on the first bar only.
    for (QCheckBox* box : page.findChildren<QCheckBox*>())
        if (box->isChecked())
            box->click();
    // The boxes were clicked like a user would do it, which is what marks the page as changed.
    // Applying resets the mark.
    EXPECT_TRUE(page.Changed());
    page.ApplyChanges();
    EXPECT_FALSE(page.Changed());
    for (const char* p : {"ShowNew", "ShowDelete", "ShowSearch", "ShowFilter", "ShowSort", "ShowCancel",
                          "ShowCheck", "ShowClose", "ShowHelp", "ShowTabelle", "ButtonCaption"}) {
        // Read by property name, so the eleven names must also exist as Qt properties: a missing
        // one gives an invalid value, which would pass as false.
        EXPECT_FALSE(first.property(p).toBool()) << p;
    }
    EXPECT_TRUE(second.ShowNew());
    EXPECT_TRUE(second.ShowHelp());
    // Applying again with nothing changed must leave the first bar as it is.
    page.ApplyChanges();
    EXPECT_FALSE(first.ShowNew());
}

TEST(NavigationBar, TableButtonShowsTheSameWindowAgain)
{
    Host host;
    auto rs = ctltest::openRecordset();
    host.nav->setRecordset(rs);
    host.form.show();
    host.nav->ButtonClick(QStringLiteral("tabelle"));
    controls::frmTabelle* first = host.nav->tabelle();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("Tabelle: Haltung"));
    // Closing only hides the table window. It must stay alive, since the bar keeps the pointer and
    // shows the same window on the next click.
    first->close();
    host.nav->ButtonClick(QStringLiteral("tabelle"));
    EXPECT_EQ(host.nav->tabelle(), first);
    EXPECT_TRUE(first->isVisible());
}

TEST(NavigationBar, CreatedByProgId)
{
    // Registration is tested with the classes; here the bar is simply usable without a host.
    FqDBNavigation nav;
    // Without a parent there is no form around the bar, and code that uses the container has to
    // allow for null.
    EXPECT_EQ(nav.containerForm(), nullptr);
    // A null recordset is valid input: the position text is empty, the record buttons go off and
    // "new" stays on.
    nav.setRecordset(nullptr);
    EXPECT_EQ(nav.positionText(), QString());
    EXPECT_FALSE(nav.button(QStringLiteral("first"))->isEnabled());
    EXPECT_TRUE(nav.button(QStringLiteral("new"))->isEnabled());
}
