// Event handlers that close, re-read or release the recordset they are called for, close its
// connection, or change another field, while the operation that raised the event is still running:
// the operation ends with an error or returns cleanly, and no value is lost or lands on another row.
#include "AdoTestSupport.h"

#include "ado/Recordset.h"

#include <QObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace ado;

namespace {

using adotest::errorOf;

// The order is tied to the name table in nameOf(), which is indexed by the enum value: a new event
// needs its name at the same place there, and a place in isWill() and raises(). The same holds for
// Act and Op below and their tables.
enum class Ev {
    WillMove,
    WillChangeField,
    WillChangeRecord,
    MoveComplete,
    FieldChangeComplete,
    RecordChangeComplete
};
// What the handler does to the recordset from inside the event. DropHolder lets go of the only
// RecordsetPtr; SetOther sets a second field, InspRichtung, that the operation itself does not
// touch.
enum class Act { Close, CloseConnection, DropHolder, Requery, SetOther };
// The operation run on the row with ID 1002; "Editing" ones start with a pending edit of that row.
enum class Op { MoveNext, MoveNextEditing, Find, FindEditing, SetFilter, SetFilterEditing, SetValue, Update };

struct Case {
    Ev ev;
    Act act;
    Op op;
};

const char* nameOf(Ev e)
{
    static const char* names[] = {"WillMove",     "WillChangeField",     "WillChangeRecord",
                                  "MoveComplete", "FieldChangeComplete", "RecordChangeComplete"};
    return names[int(e)];
}

const char* nameOf(Act a)
{
    static const char* names[] = {"Close", "CloseConnection", "DropHolder", "Requery", "SetOther"};
    return names[int(a)];
}

const char* nameOf(Op o)
{
    static const char* names[] = {"MoveNext",  "MoveNextEditing",  "Find",     "FindEditing",
                                  "SetFilter", "SetFilterEditing", "SetValue", "Update"};
    return names[int(o)];
}

// The text, such as "WillMove_Close_MoveNext", serves both as the test name and as part of the
// database name. It must therefore be unique for each case and, for GoogleTest, hold only letters,
// digits and underscores.
std::string nameOf(const Case& c)
{
    return std::string(nameOf(c.ev)) + "_" + nameOf(c.act) + "_" + nameOf(c.op);
}

// GoogleTest finds this function by argument-dependent lookup and uses it to show the parameter in
// its messages; without it the bytes of the struct would be printed.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << nameOf(c);
}

// Will events are raised before the operation takes effect, Complete events afterwards. The test
// expects different things of the two groups.
bool isWill(Ev e)
{
    return e == Ev::WillMove || e == Ev::WillChangeField || e == Ev::WillChangeRecord;
}

bool startsEditing(Op o)
{
    // Update belongs here although its name does not say "Editing": without a pending edit it
    // would have nothing to save and raise no record event.
    return o == Op::MoveNextEditing || o == Op::FindEditing || o == Op::SetFilterEditing || o == Op::Update;
}

bool moves(Op o)
{
    return o != Op::SetValue && o != Op::Update;
}

// Whether the operation raises the event at all (the table holds only cases where it does).
bool raises(Ev e, Op o)
{
    switch (e) {
    case Ev::WillMove:
    case Ev::MoveComplete:
        return moves(o);
    case Ev::WillChangeField:
    case Ev::FieldChangeComplete:
        return o == Op::SetValue;
    case Ev::WillChangeRecord:
    case Ev::RecordChangeComplete:
        // Moving away from a row with a pending edit saves it first, which is why MoveNextEditing
        // raises record events and plain MoveNext does not.
        return startsEditing(o) || o == Op::SetValue; // the save, or the first change
    }
    return false;
}

// The row an operation that went through leaves current.
int rowAfter(Op o)
{
    // The operation starts on row 1002. The next row and the row searched for are both 1003; the
    // filter ID >= 1001 goes to the first row it lets through, 1001; setting a value or saving
    // does not move.
    switch (o) {
    case Op::MoveNext:
    case Op::MoveNextEditing:
    case Op::Find:
    case Op::FindEditing:
        return 1003;
    case Op::SetFilter:
    case Op::SetFilterEditing:
        return 1001;
    default:
        return 1002;
    }
}

std::vector<Case> allCases()
{
    // Of the 240 combinations 108 remain. The Will events give (6 + 1 + 5) operations times 5
    // actions = 60, the Complete events the same 12 operations times 4 actions = 48.
    std::vector<Case> out;
    const Ev events[] = {Ev::WillMove,     Ev::WillChangeField,     Ev::WillChangeRecord,
                         Ev::MoveComplete, Ev::FieldChangeComplete, Ev::RecordChangeComplete};
    const Act acts[] = {Act::Close, Act::CloseConnection, Act::DropHolder, Act::Requery, Act::SetOther};
    const Op ops[] = {Op::MoveNext,  Op::MoveNextEditing,  Op::Find,     Op::FindEditing,
                      Op::SetFilter, Op::SetFilterEditing, Op::SetValue, Op::Update};
    for (Ev e : events)
        for (Act a : acts)
            for (Op o : ops) {
                // a field set from a Complete event goes to whatever row is current by then
                if (!raises(e, o) || (!isWill(e) && a == Act::SetOther))
                    continue;
                out.push_back(Case{e, a, o});
            }
    return out;
}

class HandlerAction : public ::testing::TestWithParam<Case> {};

// Each case brings the recordset to row 1002, attaches one handler, runs one operation and then
// checks three things: the errors of the action and the operation, the state of the recordset, and
// what the database holds when read through a second connection.
TEST_P(HandlerAction, EndsInAnErrorOrACleanReturnAndKeepsTheEdit)
{
    const Case c = GetParam();
    // Each case gets a database of its own, so the counts at the end see no changes made by other
    // cases.
    const QString path =
        adotest::makeDatabase(QStringLiteral("reenter_") + QString::fromStdString(nameOf(c)));
    auto conn = Connection::create();
    conn->open(path);
    RecordsetPtr holder = Recordset::create();
    holder->open(QStringLiteral("Zustand"), conn);
    // holder is the only owner the test keeps. The QPointer owns nothing and becomes null when the
    // recordset is destroyed, which is how the test can tell whether it still exists.
    const QPointer<Recordset> rs = holder.get();
    rs->moveNext();
    rs->moveNext();
    ASSERT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1002);
    // The edit is begun before the handler is attached, so the events of this first change do not
    // use up the handler's single action.
    if (startsEditing(c.op))
        rs->setValue(QStringLiteral("UnterLaenge"), 77.5);

    // the handler acts once, on the first event of its kind the operation raises
    bool armed = true;
    bool fired = false;
    int actionError = -1;
    auto act = [&](Recordset* self) {
        if (!armed || fired)
            return;
        // Set before the action runs, because the action may itself raise events of the same kind,
        // as setValue() inside WillChangeField does, and would otherwise call itself again.
        fired = true;
        // Errors of the action are caught inside the handler, so they do not travel through the
        // running operation, and the two outcomes can be checked apart.
        actionError = errorOf([&] {
            switch (c.act) {
            case Act::Close:
                self->close();
                break;
            case Act::CloseConnection:
                conn->close();
                break;
            case Act::DropHolder:
                holder.reset();
                break;
            case Act::Requery:
                self->requery();
                break;
            case Act::SetOther:
                self->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
                break;
            }
        });
    };
    QObject ctx;
    // The events pass different arguments, but the action needs only the recordset, so each
    // handler hands on self alone. It uses self and not holder, which may have been reset.
    switch (c.ev) {
    case Ev::WillMove:
        rs->onWillMove(&ctx, [&](EventReasonEnum, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    case Ev::WillChangeField:
        rs->onWillChangeField(&ctx, [&](const FieldList&, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    case Ev::WillChangeRecord:
        rs->onWillChangeRecord(&ctx,
                               [&](EventReasonEnum, int, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    case Ev::MoveComplete:
        rs->onMoveComplete(
            &ctx, [&](EventReasonEnum, const Error*, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    case Ev::FieldChangeComplete:
        rs->onFieldChangeComplete(
            &ctx, [&](const FieldList&, const Error*, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    case Ev::RecordChangeComplete:
        rs->onRecordChangeComplete(
            &ctx, [&](EventReasonEnum, int, const Error*, EventStatusEnum&, Recordset* self) { act(self); });
        break;
    }

    // the operation runs through a plain pointer: the handler may drop the only holder
    Recordset* const raw = rs.data();
    const int opError = errorOf([&] {
        switch (c.op) {
        case Op::MoveNext:
        case Op::MoveNextEditing:
            raw->moveNext();
            break;
        case Op::Find:
        case Op::FindEditing:
            raw->find(QStringLiteral("ID = 1003"));
            break;
        case Op::SetFilter:
        case Op::SetFilterEditing:
            raw->setFilter(QStringLiteral("ID >= 1001"));
            break;
        case Op::SetValue:
            raw->setValue(QStringLiteral("UnterLaenge"), 77.5);
            break;
        case Op::Update:
            raw->update();
            break;
        }
    });
    armed = false;
    ASSERT_TRUE(fired) << "the operation raises the event";

    // what the handler did is refused where the operation cannot go on without the recordset
    if (isWill(c.ev) && (c.act == Act::Close || c.act == Act::Requery)) {
        // Before the operation has taken effect it still needs the open recordset and its rows, so
        // both closing and requerying are refused from a Will event.
        EXPECT_EQ(actionError, err::IllegalOperation);
    } else if (c.act == Act::Close || c.act == Act::Requery) {
        // From a Complete event either outcome is accepted: the action may go through, or be
        // refused as illegal, for instance because an edit is still pending. No other error will
        // do.
        EXPECT_TRUE(actionError == 0 || actionError == err::IllegalOperation) << actionError;
    } else {
        EXPECT_EQ(actionError, 0);
    }
    if (c.act != Act::CloseConnection) {
        // Only the loss of the connection may make the operation itself fail. After every other
        // action, refused or not, it has to finish without an error.
        EXPECT_EQ(opError, 0);
    }
    if (c.act == Act::DropHolder) {
        // The handler gave up the last holder in the middle of the operation. The operation must
        // keep the recordset alive until it returns and then let it go, or it would run on a
        // destroyed object.
        EXPECT_TRUE(rs.isNull()) << "the recordset goes when the operation is over";
    }
    if (c.act == Act::CloseConnection && rs) {
        EXPECT_FALSE(rs->isOpen());
    }

    int saveError = 0;
    if (rs && rs->isOpen()) {
        // A requery that went through has chosen its own current row, so the row expected after
        // the operation holds only where none took place.
        if (opError == 0 && !(c.act == Act::Requery && actionError == 0)) {
            EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), rowAfter(c.op));
        }
        // Saves what is still pending, such as the value of a SetValue case or a field the handler
        // has set. Afterwards the checks can look for it in the table.
        if (rs->editMode() != adEditNone)
            saveError = errorOf([&] { rs->update(); });
    }
    EXPECT_EQ(saveError, 0);

    // the values went to the row they were meant for and no change was wiped
    auto check = Connection::create();
    // A new connection to the same file sees only what was really written, and it works even where
    // the handler has closed the first one.
    check->open(path);
    const QString table = QStringLiteral("Zustand");
    EXPECT_EQ(adotest::countRows(check, table, QStringLiteral("UnterLaenge = 77.5 AND ID <> 1002")), 0);
    EXPECT_EQ(adotest::countRows(check, table, QStringLiteral("InspRichtung = 'X' AND ID <> 1002")), 0);
    // The value is lost in two situations only. Closing the connection discards pending edits, and
    // a value just set goes with a recordset that is dropped before anyone calls update(). Close
    // needs no exception, since it is refused while an edit is pending.
    const bool valueKept = (startsEditing(c.op) || c.op == Op::SetValue) && c.act != Act::CloseConnection &&
                           !(c.act == Act::DropHolder && c.op == Op::SetValue);
    if (valueKept) {
        EXPECT_EQ(adotest::countRows(check, table, QStringLiteral("ID = 1002 AND UnterLaenge = 77.5")), 1);
    }
    if (c.act == Act::SetOther) {
        // This holds for plain moves too: the field set in WillMove begins an edit of row 1002,
        // and the move has to save it there before it leaves for another row.
        EXPECT_EQ(adotest::countRows(check, table, QStringLiteral("ID = 1002 AND InspRichtung = 'X'")), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Reentrancy, HandlerAction, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return nameOf(info.param); });

RecordsetPtr openZustand(const ConnectionPtr& conn)
{
    auto rs = Recordset::create();
    rs->open(QStringLiteral("Zustand"), conn);
    return rs;
}

} // namespace

TEST(Reentrancy, CloseWithAPendingEditIsRefusedAndKeepsTheEdit)
{
    struct Start {
        const char* name;
        bool adding;
    };
    // Both kinds of pending edit are tried, a changed row and a new one. The mode is noted before
    // close() because it differs between the two and has to be the same after the refusal.
    for (const Start& s : {Start{"edit", false}, Start{"add", true}}) {
        SCOPED_TRACE(s.name);
        auto conn = adotest::openFixture(QStringLiteral("close_pending_") + QLatin1String(s.name));
        auto rs = openZustand(conn);
        if (s.adding) {
            rs->addNew();
            rs->setValue(QStringLiteral("ID"), 1010);
        }
        rs->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
        const EditModeEnum mode = rs->editMode();
        EXPECT_EQ(errorOf([&] { rs->close(); }), err::IllegalOperation);
        ASSERT_TRUE(rs->isOpen());
        EXPECT_EQ(rs->editMode(), mode);
        EXPECT_EQ(rs->value(QStringLiteral("InspRichtung")).toString(), QStringLiteral("X"));
        // a caller that means to discard says so
        rs->cancelUpdate();
        rs->close();
        EXPECT_FALSE(rs->isOpen());
        EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("InspRichtung = 'X'")),
                  0);
    }
}

// Unlike close() on a recordset, closing the connection is not refused because of pending edits.
// It closes the recordsets with it, and their unsaved values are dropped without an error.
TEST(Reentrancy, ClosingTheConnectionDiscardsThePendingEditsOfItsRecordsets)
{
    const QString path = adotest::makeDatabase(QStringLiteral("close_conn_pending"));
    auto conn = Connection::create();
    conn->open(path);
    auto editing = openZustand(conn);
    editing->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
    auto adding = openZustand(conn);
    adding->addNew();
    adding->setValue(QStringLiteral("ID"), 1010);
    EXPECT_EQ(errorOf([&] { conn->close(); }), 0);
    EXPECT_FALSE(editing->isOpen());
    EXPECT_FALSE(adding->isOpen());
    auto check = Connection::create();
    check->open(path);
    // The table has its four rows as before, so the row 1010 begun with addNew() was not written.
    EXPECT_EQ(adotest::countRows(check, QStringLiteral("Zustand")), 4);
    EXPECT_EQ(adotest::countRows(check, QStringLiteral("Zustand"), QStringLiteral("InspRichtung = 'X'")), 0);
}

// The recordset may be closed through its connection while its event runs, but it may not be
// opened again until the operation has returned; otherwise the operation would go on with rows it
// did not start with.
TEST(Reentrancy, OpenIsRefusedWhileAWillEventRuns)
{
    auto conn = adotest::openFixture(QStringLiteral("open_in_will"));
    auto rs = openZustand(conn);
    QObject ctx;
    int openError = -1;
    rs->onWillMove(&ctx, [&](EventReasonEnum, EventStatusEnum&, Recordset* self) {
        // openError starts at -1 and holds the result once the handler has run, so the connection
        // is closed and reopened only once.
        if (openError >= 0)
            return;
        conn->close(); // closes the recordset with it
        // The connection is opened again on another database so that it is usable, which leaves
        // the running event as the reason for the refusal.
        conn->open(adotest::makeDatabase(QStringLiteral("open_in_will_other")));
        openError = errorOf([&] { self->open(QStringLiteral("Zustand"), conn); });
    });
    EXPECT_EQ(errorOf([&] { rs->moveNext(); }), 0) << "the move ends where its recordset was closed";
    EXPECT_EQ(openError, err::IllegalOperation);
    EXPECT_FALSE(rs->isOpen());
    rs->disconnectEvents(&ctx);
    // After the move has returned, the same object opens normally and stands on the first row.
    rs->open(QStringLiteral("Zustand"), conn);
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1000);
}

TEST(Reentrancy, AFieldSetByAWillHandlerOfTheFirstChangeIsKept)
{
    // the row's first change raises WillChangeRecord, then WillChangeField: a handler of either that
    // sets another field starts no second edit, and its value stays with the caller's
    struct Through {
        const char* name;
        bool record;
    };
    for (const Through& t : {Through{"record", true}, Through{"field", false}}) {
        SCOPED_TRACE(t.name);
        auto conn = adotest::openFixture(QStringLiteral("first_change_") + QLatin1String(t.name));
        auto rs = openZustand(conn);
        QObject ctx;
        // Starts with a mode that neither case should see, so the check below also fails if the
        // handler was not called.
        EditModeEnum modeSeen = adEditAdd;
        auto setOther = [&](Recordset* self) {
            modeSeen = self->editMode();
            // Setting this field raises WillChangeField in its turn. The check, together with the
            // test for UnterLaenge in the field handler, keeps the handler from setting it again
            // and again.
            if (self->value(QStringLiteral("InspRichtung")).toString() != QLatin1String("X"))
                self->setValue(QStringLiteral("InspRichtung"), QStringLiteral("X"));
        };
        if (t.record)
            rs->onWillChangeRecord(&ctx, [&](EventReasonEnum r, int, EventStatusEnum&, Recordset* self) {
                // The later update() raises WillChangeRecord too, with another reason, and must
                // not lead to a new change at that point.
                if (r == adRsnFirstChange)
                    setOther(self);
            });
        else
            rs->onWillChangeField(&ctx, [&](const FieldList& f, EventStatusEnum&, Recordset* self) {
                if (f.first().name() == QLatin1String("UnterLaenge"))
                    setOther(self);
            });
        rs->setValue(QStringLiteral("UnterLaenge"), 12.5);
        EXPECT_EQ(modeSeen, adEditInProgress) << "the edit has begun when the handler runs";
        EXPECT_EQ(rs->value(QStringLiteral("InspRichtung")).toString(), QStringLiteral("X"));
        EXPECT_EQ(rs->value(QStringLiteral("UnterLaenge")).toDouble(), 12.5);
        // A single update() writes both values, which shows that they were part of one edit.
        rs->update();
        EXPECT_EQ(
            adotest::countRows(conn, QStringLiteral("Zustand"),
                               QStringLiteral("ID = 1000 AND InspRichtung = 'X' AND UnterLaenge = 12.5")),
            1);
    }
}

TEST(Reentrancy, AChangeCancelledByItsWillHandlerLeavesNoEdit)
{
    auto conn = adotest::openFixture(QStringLiteral("first_change_cancel"));
    auto rs = openZustand(conn);
    QObject ctx;
    rs->onWillChangeRecord(&ctx, [](EventReasonEnum r, int, EventStatusEnum& st, Recordset*) {
        // The handler refuses through the status argument. The caller sees this as the error
        // Cancelled, and the edit that had begun is taken back.
        if (r == adRsnFirstChange)
            st = adStatusCancel;
    });
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("UnterLaenge"), 12.5); }), err::Cancelled);
    EXPECT_EQ(rs->editMode(), adEditNone);
    // A pending edit would make close() fail, so its success also confirms that nothing was left
    // behind.
    rs->close();
    EXPECT_FALSE(rs->isOpen());
}

TEST(Reentrancy, AWillHandlerThatMovesTheRecordsetTakesTheChangeOffNoOtherRow)
{
    // the value was meant for the row current when it was set: a handler that moves before it is
    // stored makes the set fail instead of landing on the row moved to
    auto conn = adotest::openFixture(QStringLiteral("will_moves"));
    auto rs = openZustand(conn);
    QObject ctx;
    bool moved = false;
    rs->onWillChangeField(&ctx, [&](const FieldList&, EventStatusEnum&, Recordset* self) {
        // Acts on the first call only, so a further field event would not move the recordset a
        // second time.
        if (!moved) {
            moved = true;
            self->moveNext();
        }
    });
    EXPECT_EQ(errorOf([&] { rs->setValue(QStringLiteral("UnterLaenge"), 12.5); }), err::IllegalOperation);
    // The move itself stands: the recordset is on 1001 with no edit pending, and the count over
    // the whole table shows that the value was stored neither there nor in row 1000.
    EXPECT_EQ(rs->value(QStringLiteral("ID")).toInt(), 1001);
    EXPECT_EQ(rs->editMode(), adEditNone);
    EXPECT_EQ(adotest::countRows(conn, QStringLiteral("Zustand"), QStringLiteral("UnterLaenge = 12.5")), 0);
}
