// Record events: reasons and order, multicast, cancel, the unwanted status, and handlers that
// unsubscribe, are destroyed or move the recordset themselves.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace ado;

namespace {

// Checks which events a recordset raises, in what order and with which reason, and what handlers
// may do while they run. A test opens the Zustand table of its own fixture, or builds rows in
// memory, subscribes lambdas or a Recorder under a QObject that stands for the subscriber, moves
// or edits, and compares what the handlers noted with a written-out list. Will events come before
// the step and can refuse it through their status argument; Complete events report it afterwards.
// The fixture holds four rows, 1000 to 1003, which the expected positions and counts rely on.
RecordsetPtr openZustand(const QString& name)
{
    auto conn = adotest::openFixture(name);
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Zustand"), conn);
    return rs;
}

// Writes every event it receives into a log.
class Recorder : public QObject {
public:
    // Keeps a reference to the log, not a copy, so the log must outlive the recorder. Two
    // recorders may share one log; the tag then tells their entries apart, and the order between
    // subscribers stays visible.
    Recorder(const QString& tag, QStringList& log) : m_tag(tag), m_log(log) {}

    // Passes this as the subscriber for six events. The order of subscription among several
    // recorders matters: the one attached first is called first.
    void attach(Recordset& rs)
    {
        rs.onWillMove(this, &Recorder::willMove);
        rs.onMoveComplete(this, &Recorder::moveComplete);
        rs.onWillChangeRecord(this, &Recorder::willChangeRecord);
        rs.onRecordChangeComplete(this, &Recorder::recordChangeComplete);
        rs.onWillChangeField(this, &Recorder::willChangeField);
        rs.onFieldChangeComplete(this, &Recorder::fieldChangeComplete);
    }
    void willMove(EventReasonEnum r, EventStatusEnum&, Recordset*) { add(QStringLiteral("WillMove"), r); }
    void moveComplete(EventReasonEnum r, const Error*, EventStatusEnum&, Recordset*)
    {
        add(QStringLiteral("MoveComplete"), r);
    }
    void willChangeRecord(EventReasonEnum r, int, EventStatusEnum&, Recordset*)
    {
        add(QStringLiteral("WillChangeRecord"), r);
    }
    // An entry gets the suffix " error" when an Error is passed, so a change that failed does not
    // match an expected list that was written for success. The status is left untouched, which
    // lets the events go on.
    void recordChangeComplete(EventReasonEnum r, int, const Error* e, EventStatusEnum& st, Recordset*)
    {
        add(QStringLiteral("RecordChangeComplete"), r, e ? QStringLiteral(" error") : QString());
        Q_UNUSED(st);
    }
    void willChangeField(const FieldList& f, EventStatusEnum&, Recordset*)
    {
        // Field events carry no reason, so the entry names the first field of the list instead, as
        // in "A:WillChangeField ID".
        m_log << m_tag + QStringLiteral(":WillChangeField ") + f.first().name();
    }
    void fieldChangeComplete(const FieldList& f, const Error*, EventStatusEnum&, Recordset*)
    {
        m_log << m_tag + QStringLiteral(":FieldChangeComplete ") + f.first().name();
    }

private:
    void add(const QString& what, EventReasonEnum r, const QString& extra = QString())
    {
        // The first arg call fills tag and event name together, the later ones reason and suffix:
        // A, WillMove, 10 and an empty suffix give "A:WillMove 10". The reason is logged as its
        // number, which is what the expected lists contain.
        m_log << QStringLiteral("%1:%2 %3%4").arg(m_tag, what).arg(int(r)).arg(extra);
    }
    QString m_tag;
    QStringList& m_log;
};

// Picks one subscriber's entries out of a shared log and cuts the prefix off, in the order
// received: with "A:", the entry "A:WillMove 10" becomes "WillMove 10" and entries of B are
// dropped. Two subscribers can then be compared with the same list.
QStringList only(const QStringList& log, const QString& prefix)
{
    QStringList out;
    for (const QString& s : log)
        if (s.startsWith(prefix))
            out << s.mid(prefix.size());
    return out;
}

} // namespace

TEST(Events, TwoSubscribersReceiveAddUpdateAndDeleteWithTheirReasons)
{
    auto rs = openZustand(QStringLiteral("ev_two"));
    QStringList log;
    Recorder a(QStringLiteral("A"), log), b(QStringLiteral("B"), log);
    a.attach(*rs);
    b.attach(*rs);

    // addNew nests the record change inside the move: WillMove, WillChangeRecord, MoveComplete,
    // RecordChangeComplete. Setting ID on the new row then raises the two field events alone,
    // because a row being added reports no first change.
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 1010);
    rs->update();
    rs->deleteRecord();
    const QStringList expected{
        QStringLiteral("WillMove 10"),        // AddNew moves to the new row
        QStringLiteral("WillChangeRecord 1"), // adRsnAddNew
        QStringLiteral("MoveComplete 10"),
        QStringLiteral("RecordChangeComplete 1"),
        QStringLiteral("WillChangeField ID"),
        QStringLiteral("FieldChangeComplete ID"),
        QStringLiteral("WillChangeRecord 3"), // adRsnUpdate
        QStringLiteral("RecordChangeComplete 3"),
        QStringLiteral("WillChangeRecord 2"), // adRsnDelete
        QStringLiteral("RecordChangeComplete 2"),
    };
    EXPECT_EQ(only(log, QStringLiteral("A:")), expected);
    EXPECT_EQ(only(log, QStringLiteral("B:")), expected);
    // each event reaches A, then B
    EXPECT_EQ(log.at(0), QStringLiteral("A:WillMove 10"));
    EXPECT_EQ(log.at(1), QStringLiteral("B:WillMove 10"));

    log.clear();
    // On an existing row the first setValue wraps the field events in a record change with reason
    // 11. cancelUpdate then reports reason 4, and move(0) still raises both move events with
    // reason 10 although it asks for no other row.
    rs->moveFirst();
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U")); // first change of the row
    rs->cancelUpdate();
    rs->moveNext();
    rs->move(0);
    EXPECT_EQ(
        only(log, QStringLiteral("A:")),
        (QStringList{QStringLiteral("WillMove 12"), QStringLiteral("MoveComplete 12"),
                     QStringLiteral("WillChangeRecord 11"), QStringLiteral("WillChangeField InspRichtung"),
                     QStringLiteral("FieldChangeComplete InspRichtung"),
                     QStringLiteral("RecordChangeComplete 11"), QStringLiteral("WillChangeRecord 4"),
                     QStringLiteral("RecordChangeComplete 4"), QStringLiteral("WillMove 13"),
                     QStringLiteral("MoveComplete 13"), QStringLiteral("WillMove 10"),
                     QStringLiteral("MoveComplete 10")}));
}

TEST(Events, ImplicitSaveOnAMoveRaisesTheUpdateBetweenTheMoveEvents)
{
    auto rs = openZustand(QStringLiteral("ev_implicit"));
    QStringList log;
    Recorder a(QStringLiteral("A"), log);
    // The edit is made before the recorder is attached, so its first-change and field events stay
    // out of the log. What remains is the move, with the save of the pending edit between WillMove
    // and MoveComplete.
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    a.attach(*rs);
    rs->moveNext();
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("A:WillMove 13"), QStringLiteral("A:WillChangeRecord 3"),
                           QStringLiteral("A:RecordChangeComplete 3"), QStringLiteral("A:MoveComplete 13")}));
    EXPECT_EQ(rs->editMode(), adEditNone);
}

TEST(Events, CancelInWillMoveKeepsTheRow)
{
    auto rs = openZustand(QStringLiteral("ev_cancel"));
    QObject guard;
    int vetoes = 0;
    // The veto looks at the reason, so the same handler refuses MoveNext and lets MoveLast pass
    // further down. Setting the status is enough; the recordset turns it into an error for the
    // caller.
    rs->onWillMove(&guard, [&](EventReasonEnum r, EventStatusEnum& st, Recordset*) {
        if (r == adRsnMoveNext) {
            st = adStatusCancel;
            ++vetoes;
        }
    });
    int completes = 0;
    rs->onMoveComplete(&guard,
                       [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++completes; });
    // A pending edit makes the order visible: if the implicit save ran before WillMove was asked,
    // editMode would no longer be adEditInProgress after the refused move.
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
    // The refusal must arrive as a ComError numbered err::Cancelled. A moveNext that returns
    // normally reaches FAIL, which ends the test there.
    try {
        rs->moveNext();
        FAIL() << "the cancelled move did not fail";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.number(), err::Cancelled);
    }
    EXPECT_EQ(vetoes, 1);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1000);
    EXPECT_EQ(rs->editMode(), adEditInProgress) << "the pending edit was not saved by the cancelled move";
    rs->moveLast(); // other reasons go ahead
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1003);
    EXPECT_EQ(completes, 1);
}

TEST(Events, CancelInWillChangeFieldAndWillChangeRecordRefusesTheChange)
{
    auto rs = openZustand(QStringLiteral("ev_cancelfield"));
    QObject guard;
    // Both handlers are selective: one refuses a single field, the other a single reason. The
    // record change with reason adRsnFirstChange that an edit raises therefore gets past the
    // second handler, and the setValue below is stopped by the field handler.
    rs->onWillChangeField(&guard, [](const FieldList& f, EventStatusEnum& st, Recordset*) {
        if (f.first().name() == QLatin1String("InspRichtung"))
            st = adStatusCancel;
    });
    rs->onWillChangeRecord(&guard, [](EventReasonEnum r, int, EventStatusEnum& st, Recordset*) {
        if (r == adRsnDelete)
            st = adStatusCancel;
    });
    EXPECT_THROW(rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X")), com::ComError);
    EXPECT_EQ(rs->value(QStringLiteral("InspRichtung")).toString(), QStringLiteral("O"));
    EXPECT_THROW(rs->deleteRecord(), com::ComError);
    // A refused delete must leave the row in both places, so the recordset and the table are
    // counted separately; four rows is the fixture's full number.
    EXPECT_EQ(rs->recordCount(), 4);
    EXPECT_EQ(adotest::countRows(rs->activeConnection(), QStringLiteral("Zustand")), 4);
}

TEST(Events, CompleteEventsAloneAreRaisedForEveryFieldSetAndTheRowAdded)
{
    // Subscribers to the Complete events only (no Will... handler runs before a value is stored).
    auto rs = openZustand(QStringLiteral("ev_completeonly"));
    QStringList log;
    QObject guard;
    rs->onFieldChangeComplete(&guard, [&](const FieldList& f, const Error* e, EventStatusEnum&, Recordset*) {
        log << QStringLiteral("FieldChangeComplete ") + f.first().name() +
                   (e ? QStringLiteral(" error") : QString());
    });
    rs->onRecordChangeComplete(&guard,
                               [&](EventReasonEnum r, int, const Error*, EventStatusEnum&, Recordset*) {
                                   log << QStringLiteral("RecordChangeComplete %1").arg(int(r));
                               });
    // Two fields are set in one edit, and only the first of them brings a RecordChangeComplete
    // with adRsnFirstChange. The log therefore tells whether the second assignment wrongly counts
    // as a new start of the edit.
    rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("U"));
    rs->setValue(QStringLiteral("UnterLaenge"), 12);
    rs->update();
    rs->addNew();
    rs->setValue(QStringLiteral("ID"), 1010);
    rs->update();
    EXPECT_EQ(log, (QStringList{QStringLiteral("FieldChangeComplete InspRichtung"),
                                QStringLiteral("RecordChangeComplete %1").arg(int(adRsnFirstChange)),
                                QStringLiteral("FieldChangeComplete UnterLaenge"),
                                QStringLiteral("RecordChangeComplete %1").arg(int(adRsnUpdate)),
                                QStringLiteral("RecordChangeComplete %1").arg(int(adRsnAddNew)),
                                QStringLiteral("FieldChangeComplete ID"),
                                QStringLiteral("RecordChangeComplete %1").arg(int(adRsnUpdate))}));
    rs->moveFirst();
    // The events alone would not show that the values were kept, so the row is read back here from
    // the recordset and below from the table, both with U and 12.
    EXPECT_EQ(adotest::rowText(*rs), QStringLiteral("1000|100|U|12|True"));
    EXPECT_EQ(adotest::countRows(rs->activeConnection(), QStringLiteral("Zustand"),
                                 QStringLiteral("ID = 1000 AND InspRichtung = 'U' AND UnterLaenge = 12")),
              1);
}

TEST(Events, UnwantedStatusStopsThatReasonForThatSubscriberOnly)
{
    auto rs = openZustand(QStringLiteral("ev_unwanted"));
    QObject bar, dialog;
    QList<int> barReasons, dialogReasons;
    // like the navigation bar: only deletes are of interest, every other reason is unwanted
    rs->onRecordChangeComplete(&bar,
                               [&](EventReasonEnum r, int, const Error*, EventStatusEnum& st, Recordset*) {
                                   barReasons << r;
                                   if (r != adRsnDelete)
                                       st = adStatusUnwantedEvent;
                               });
    rs->onRecordChangeComplete(&dialog, [&](EventReasonEnum r, int, const Error*, EventStatusEnum&,
                                            Recordset*) { dialogReasons << r; });
    // Two rounds are needed: in the first, bar sees adRsnFirstChange and adRsnUpdate once each and
    // declines them, in the second it must see neither. Round 0 writes O, the value the row
    // already has, and still raises both events for dialog.
    for (int round = 0; round < 2; ++round) {
        rs->moveFirst();
        rs->setValue(QStringLiteral("InspRichtung"), round ? QStringLiteral("U") : QStringLiteral("O"));
        rs->update();
    }
    rs->moveLast();
    rs->deleteRecord();
    rs->moveFirst();
    rs->deleteRecord();
    // bar ends with four entries and dialog with six. Both deletes reach bar because its handler
    // leaves the status alone for adRsnDelete, so the unwanted status is remembered per reason and
    // per subscriber.
    EXPECT_EQ(barReasons, (QList<int>{adRsnFirstChange, adRsnUpdate, adRsnDelete, adRsnDelete}));
    EXPECT_EQ(dialogReasons, (QList<int>{adRsnFirstChange, adRsnUpdate, adRsnFirstChange, adRsnUpdate,
                                         adRsnDelete, adRsnDelete}));
}

TEST(Events, SubscriberDestroyedDuringTheWalkCausesNoCrash)
{
    auto rs = openZustand(QStringLiteral("ev_destroy"));
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int firstCalls = 0, secondCalls = 0, thirdCalls = 0;
    // Subscribed last, so it shows that the dispatch goes on past the two destroyed subscribers
    // instead of ending with them.
    QObject third;
    // the first handler destroys the second subscriber, then itself, in the middle of a dispatch
    rs->onMoveComplete(first.get(), [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) {
        ++firstCalls;
        second.reset();
        // Stays the last statement: it destroys the object this handler is bound to while the
        // handler still runs, so nothing the lambda captured may be used after it.
        first.reset();
    });
    rs->onMoveComplete(second.get(),
                       [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++secondCalls; });
    rs->onMoveComplete(&third,
                       [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) { ++thirdCalls; });
    // Four rows take four moves, the last one to EOF, which gives third its four calls. first is
    // called during the first move and never again, and second is gone before its turn comes.
    while (!rs->eof())
        rs->moveNext();
    EXPECT_EQ(firstCalls, 1);
    EXPECT_EQ(secondCalls, 0);
    EXPECT_EQ(thirdCalls, 4);
}

namespace {

// A recordset without connection holding the IDs 1 to n.
RecordsetPtr numberedRows(int n)
{
    auto rs = Recordset::create();
    rs->fields().append(QStringLiteral("ID"), adInteger);
    rs->open();
    std::vector<QVariantList> rows;
    for (int id = 1; id <= n; ++id)
        rows.push_back({id});
    rs->addRows({0}, rows);
    return rs;
}

} // namespace

// A MoveComplete handler that moves on to the next row until EOF, as a walk driven by the events
// does: the events of its moves follow one another instead of nesting in each other, so that the
// stack does not grow with the rows; every row is passed, and the other handlers see each move's
// events in the order of the moves.
TEST(Events, AMoveCompleteHandlerThatMovesOnDoesNotNestAnEventPerRow)
{
    auto rs = numberedRows(3000);
    QObject ctx;
    int depth = 0, deepest = 0;
    QList<int> walked;
    rs->onMoveComplete(&ctx, [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset* self) {
        // depth counts the calls of this handler that are open at the same time. A moveNext that
        // dispatched at once would enter the handler again before --depth and raise deepest with
        // each row; with queued events it stays at 1.
        deepest = std::max(deepest, ++depth);
        if (!self->eof()) {
            walked << self->value(0).toInt();
            self->moveNext();
        }
        --depth;
    });
    QList<int> reasons;
    rs->onMoveComplete(&ctx,
                       [&](EventReasonEnum r, const Error*, EventStatusEnum&, Recordset*) { reasons << r; });
    // This one call drives the whole walk and returns only when the queued events have been
    // delivered, so the results can be checked directly after it.
    rs->moveFirst();
    EXPECT_EQ(deepest, 1) << "the handler was called inside itself";
    ASSERT_EQ(walked.size(), 3000);
    for (int k = 0; k < walked.size(); ++k)
        ASSERT_EQ(walked[k], k + 1);
    EXPECT_TRUE(rs->eof());
    // 3001 events are one MoveFirst and 3000 MoveNext, the last of which goes from row 3000 to
    // EOF.
    ASSERT_EQ(reasons.size(), 3001);
    EXPECT_EQ(reasons.front(), adRsnMoveFirst);
    EXPECT_EQ(reasons.count(adRsnMoveNext), 3000);

    // the order of the events a handler that does not move sees
    rs = numberedRows(3);
    QStringList log;
    // Subscribed ahead of the recorder on purpose: it moves on before the recorder has got the
    // same MoveComplete. WillMove is raised inside moveNext at once, while the MoveComplete waits,
    // hence two WillMove entries at the start of the list.
    rs->onMoveComplete(&ctx, [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset* self) {
        if (!self->eof())
            self->moveNext();
    });
    Recorder recorder(QStringLiteral("R"), log);
    recorder.attach(*rs);
    rs->moveFirst();
    const QStringList expected{
        QStringLiteral("R:WillMove 12"),     // MoveFirst
        QStringLiteral("R:WillMove 13"),     // MoveNext to the second row, from the handler
        QStringLiteral("R:MoveComplete 12"), // the first move's event first reaches every handler
        QStringLiteral("R:WillMove 13"),     // MoveNext to the third row
        QStringLiteral("R:MoveComplete 13"), // the second move's
        QStringLiteral("R:WillMove 13"),     // MoveNext to EOF
        QStringLiteral("R:MoveComplete 13"), // the third's
        QStringLiteral("R:MoveComplete 13"), // the move to EOF
    };
    EXPECT_EQ(log.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

TEST(Events, HandlersMayUnsubscribeAndMoveTheRecordsetThemselves)
{
    auto rs = openZustand(QStringLiteral("ev_reenter"));
    QObject ctx;
    // Declared ahead of the subscription because the handler captures it by reference. It is
    // assigned before the first move, so the handler finds a valid connection to disconnect.
    EventConnection once;
    int onceCalls = 0;
    once = rs->onMoveComplete(&ctx, [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset*) {
        ++onceCalls;
        once.disconnect();
    });
    // skipping rows from a MoveComplete handler, as the dialogs skip deleted rows
    QList<int> seen;
    rs->onMoveComplete(&ctx, [&](EventReasonEnum r, const Error*, EventStatusEnum&, Recordset* self) {
        // A move can end at EOF or BOF, where there is no current row to read a value from.
        if (self->eof() || self->bof())
            return;
        seen << self->value(QStringLiteral("ID")).toInt();
        // The first moveNext lands on 1001 and this handler moves on to 1002; the second lands on
        // 1003. Two calls thus give three entries in seen. Testing for 1001 keeps the handler's
        // own move from starting another one.
        if (r == adRsnMoveNext && self->value(QStringLiteral("ID")).toInt() == 1001)
            self->moveNext();
    });
    rs->moveNext();
    rs->moveNext();
    EXPECT_EQ(onceCalls, 1);
    EXPECT_FALSE(once.isConnected());
    EXPECT_EQ(seen, (QList<int>{1001, 1002, 1003}));
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1003);
    // Removes the handlers that were subscribed under ctx. Otherwise the moveFirst below would add
    // 1000 to seen and make its size 4.
    rs->disconnectEvents(&ctx);
    rs->moveFirst();
    EXPECT_EQ(seen.size(), 3);
}
