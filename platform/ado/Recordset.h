#pragma once
// A client-side static recordset: all rows are read when it opens; moves, filters, sorts and finds
// work on the rows held; AddNew, Update and Delete write through to the database at once (or stay
// in memory when the recordset has no connection). A shared recordset is one object that every
// holder references through RecordsetPtr: one current row, one filter, one sort, one pending edit.
//
// Naming: members carry the names of the data access platform in lower camel case (moveNext,
// addNew, cancelUpdate, absolutePosition, recordCount, editMode, ...); EOF and BOF, which clash with
// a C macro, are eof() and bof(); Delete is deleteRecord(); setters are set<Name>().
//
// Values: Null is an invalid QVariant. Text columns give QString, INTEGER, SMALLINT and TINYINT
// columns int, DOUBLE, REAL and CURRENCY double (REAL rounded to single precision), BOOLEAN bool,
// DATETIME QDateTime. A value written into a column is converted to the column's type as the
// database would (German regional settings for texts); one that cannot be converted, or a text longer
// than the column, is refused with err::ErrorsOccurred.
//
// Bookmarks are numbers (QVariant of double) that identify a row for the life of the recordset and
// its clones: they stay valid across Sort, Filter and Requery (a row keeps its bookmark across a
// Requery when its key is still there). Right after opening, the bookmarks of the rows are 1, 2, 3 ...
// in the order of the rows.
//
// Filter: a criteria text (comparisons of a field with a value, AND, OR, parentheses, LIKE with '*'
// and '%', 'texts' with doubled quotes, #dd/mm/yyyy hh:mm:ss# dates read day first, numbers with '.',
// Null, True, False), a list of bookmarks (QVariantList), or a FilterGroupEnum (0 or "" clears it).
// The criteria are evaluated by the layer, never passed to the database; texts compare as the
// database compares them (case folded; ordered as the collation UNOCASE, which Sort follows too).
// Equality on a column uses an index kept by the layer, so such filters and finds cost by the rows
// found.
//
// Positions and edits: a move, Filter, AddNew and Move 0 save a pending edit first (the implicit
// save); Sort keeps the current row and raises no event (but a row added here that the filter does
// not take leaves the view with the sort, which saves its pending edit first); Filter goes to the first row; Requery
// goes to the first row, keeps filter and sort, and is refused while an edit is pending. After
// Delete the deleted row stays current (editMode adEditDelete, status adRecDeleted, its values
// readable through originalValue/underlyingValue) until the next move, which goes to the row after
// it (MoveNext) or before it (MovePrevious). status() is adRecOK for a row as read or saved, also
// while an edit of it is pending (editMode tells a pending edit), adRecNew for the row being added,
// adRecDBDeleted for a row that Move 0 or Resync no longer found in the database. A rolled-back
// transaction does not take back the rows held in memory (Requery does). An edit begun within a
// transaction that the engine ended by itself (Connection::transactionEndedBy: a write the disk
// refused, say) is never saved on its own: a failed Update that ended the transaction drops its
// edit, Update of such an edit raises that failure and drops it, and the implicit save drops it and
// goes on.
//
// Start arguments of move() and find(): a BookmarkEnum as a whole number (int), or a bookmark as
// bookmark() gave it (a double).
//
// Events are raised synchronously to every subscriber, in the order of subscription, with the
// reasons of the data access platform: moves raise WillMove/MoveComplete (adRsnMoveFirst, ...,
// adRsnMove for Move, Bookmark, AbsolutePosition, Find, Filter and AddNew, adRsnRequery); AddNew
// raises WillMove, WillChangeRecord(adRsnAddNew), MoveComplete, RecordChangeComplete(adRsnAddNew);
// the first change of a row raises WillChangeRecord/RecordChangeComplete(adRsnFirstChange) around
// WillChangeField/FieldChangeComplete; Update, Delete and CancelUpdate raise WillChangeRecord and
// RecordChangeComplete with adRsnUpdate, adRsnDelete, adRsnUndoUpdate or adRsnUndoAddNew
// (RecordChangeComplete with adStatusErrorsOccurred and the error when the database refuses). A
// subscriber that sets the status to adStatusUnwantedEvent is not called again for that event and
// reason; one that sets adStatusCancel in a Will... event cancels the operation, which then fails
// with err::Cancelled. Subscribers may unsubscribe, be destroyed or move the recordset from a
// handler; the subscription of a context object ends when the object is destroyed. A move made while
// MoveComplete is raised (from a handler) raises its WillMove at once and its MoveComplete once the
// MoveComplete being raised has reached every handler, in the order of the moves: a handler that
// moves on row after row does not nest an event per row. A handler may
// also drop the last reference to the recordset (it lives until the operation is over), and close it
// or Requery it from a Complete event: the operation then ends there without error. While a
// Will... event is raised, Close, Open and Requery are refused with err::IllegalOperation (closing
// the connection still closes the recordset, and the operation ends there); a field set begins the
// edit before its Will... events, so fields a handler sets join the edit, and a handler that moves
// off the row makes the set (and a save or delete of that row) fail with err::IllegalOperation.
// Close with a pending edit is refused with err::IllegalOperation (CancelUpdate discards it);
// closing the connection discards the pending edits of its recordsets.

#include "ado/AdoEnums.h"
#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Error.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ado {

class Recordset;
namespace detail {
class RecordsetImpl;
struct Access;
struct Subscription;
} // namespace detail

// A field of the current row: a light handle on (recordset, column), valid while the recordset lives
// and is open. value() and setValue() act on the current row.
class Field {
public:
    Field() = default;
    Field(Recordset* rs, int index) : m_rs(rs), m_index(index) {}

    bool isValid() const { return m_rs != nullptr; }
    int index() const { return m_index; }
    QString name() const;
    DataTypeEnum type() const;
    int definedSize() const;
    int actualSize() const;
    int attributes() const;
    QVariant value() const;
    void setValue(const QVariant& value) const;
    bool isNull() const { return !value().isValid(); }
    // The value before the pending edit (the value last read from or saved to the database).
    QVariant originalValue() const;
    // The value held for the database row (as last read or saved), also for a deleted row.
    QVariant underlyingValue() const;
    // The base table and column the field comes from ("" for an expression).
    QString baseTableName() const;
    QString baseColumnName() const;
    // Dynamic properties: "Optimize" (Boolean: keep an index on the field), "BaseTableName",
    // "BaseColumnName", "KeyColumn".
    QVariant dynamicProperty(const QString& name) const;
    void setDynamicProperty(const QString& name, const QVariant& value) const;

    Recordset* recordset() const { return m_rs; }

private:
    Recordset* m_rs = nullptr;
    int m_index = -1;
};

using FieldList = QList<Field>;

// The fields of a recordset, in column order.
class Fields {
public:
    explicit Fields(Recordset* rs) : m_rs(rs) {}
    int count() const;
    Field item(int index) const;           // raises err::ItemNotFound when out of range
    Field item(const QString& name) const; // without regard to case; raises err::ItemNotFound
    Field operator[](int index) const { return item(index); }
    Field operator[](const QString& name) const { return item(name); }
    int indexOf(const QString& name) const; // -1 when there is no such field
    bool contains(const QString& name) const { return indexOf(name) >= 0; }
    // Appends a field to a closed recordset that is to be opened without connection.
    void append(const QString& name, DataTypeEnum type, int definedSize = 0,
                int attributes = adFldIsNullable);

private:
    Recordset* m_rs;
};

// A subscription to a recordset event; disconnect() ends it (also safe during a dispatch).
class EventConnection {
public:
    EventConnection() = default;
    explicit EventConnection(std::weak_ptr<detail::Subscription> s) : m_sub(std::move(s)) {}
    void disconnect();
    bool isConnected() const;

private:
    std::weak_ptr<detail::Subscription> m_sub;
};

using WillMoveHandler = std::function<void(EventReasonEnum, EventStatusEnum&, Recordset*)>;
using MoveCompleteHandler = std::function<void(EventReasonEnum, const Error*, EventStatusEnum&, Recordset*)>;
using WillChangeFieldHandler = std::function<void(const FieldList&, EventStatusEnum&, Recordset*)>;
using FieldChangeCompleteHandler =
    std::function<void(const FieldList&, const Error*, EventStatusEnum&, Recordset*)>;
using WillChangeRecordHandler = std::function<void(EventReasonEnum, int, EventStatusEnum&, Recordset*)>;
using RecordChangeCompleteHandler =
    std::function<void(EventReasonEnum, int, const Error*, EventStatusEnum&, Recordset*)>;

class Recordset : public QObject, public std::enable_shared_from_this<Recordset> {
    Q_OBJECT
public:
    static RecordsetPtr create();
    ~Recordset() override;

    // ---- Opening and closing --------------------------------------------------------------------
    // source: a table or view name (adCmdTable, or adCmdUnknown with a single name) or a statement.
    // The cursor is always static (client-side); adLockReadOnly refuses edits.
    void open(const QString& source, const ConnectionPtr& connection,
              CursorTypeEnum cursorType = adOpenStatic, LockTypeEnum lockType = adLockOptimistic,
              int options = adCmdUnknown);
    // Opens on a command with the command's parameter values (or defaults).
    void open(const CommandPtr& command, CursorTypeEnum cursorType = adOpenStatic,
              LockTypeEnum lockType = adLockOptimistic);
    // Opens without connection on the fields appended (an empty, editable recordset in memory).
    void open();
    void close();
    ObjectStateEnum state() const;
    bool isOpen() const { return state() == adStateOpen; }
    QString source() const;
    CommandPtr activeCommand() const;
    ConnectionPtr activeConnection() const;
    // Detaches from the connection (nullptr): later edits stay in memory. A recordset opened on a
    // connection may also be re-attached to it.
    void setActiveConnection(const ConnectionPtr& connection);
    CursorTypeEnum cursorType() const { return adOpenStatic; }
    LockTypeEnum lockType() const;
    void setLockType(LockTypeEnum lockType); // before open
    // Whether the following opens read the rows when they are first needed instead of at once (off
    // unless set). Such an open prepares the statement and reads its columns (a statement the
    // database refuses fails the open as before); the rows are read by the first operation that
    // needs them, by loadRows(), or before a statement that changes a table they come from (as the
    // engine says while it prepares the statement: through views, subqueries, triggers and foreign
    // keys) is prepared on their connection, or any statement that changes the database on another
    // connection of the process, so that they are the rows the database held at the open.
    void setLoadOnFirstUse(bool on);
    bool loadOnFirstUse() const;
    // With loadOnFirstUse: whether the rows still to be read are those the database holds when they
    // are first needed instead of those of the open (off unless set). A statement that changes a
    // table they come from then does not read them first: the rows read so far are dropped and all
    // are read when first needed, and a Requery of such a recordset only drops what it had read. For
    // the recordsets that stand for the tables themselves, which are read again after every change.
    void setLoadCurrentRows(bool on);
    bool loadCurrentRows() const;
    // Whether rows of the last open, or rows written by others (appendWrittenWhenNeeded), are still
    // to be read.
    bool rowsPending() const;
    // Reads the rows still to be read (at most maxRows of them when maxRows > 0, so that a caller can
    // read them in slices between other work); true when none are left to read.
    bool loadRows(int maxRows = 0);
    // Whether no row of the last open has been read yet, nor any written by others taken in: nobody
    // has seen a row of the recordset or stood on one.
    bool rowsUnread() const;
    // Lets go of the rows held: they are read again when first needed, as the database then holds
    // them, as the rows of an open of loadOnFirstUse with loadCurrentRows are. For the rows that a
    // long pass read for itself (the check after an import) and that nobody else has seen, so that
    // the memory they took goes with the pass. Only a recordset of loadOnFirstUse and
    // loadCurrentRows whose rows are all read, without filter and sort, and that nobody sees (no
    // pending edit, no clone or group sharing its rows, no handler of its events) lets them go;
    // true when it did.
    bool releaseRows();
    CursorLocationEnum cursorLocation() const { return adUseClient; }

    // ---- Fields -------------------------------------------------------------------------------------
    Fields fields() { return Fields(this); }
    Field field(int index);
    Field field(const QString& name);
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    void setValue(int index, const QVariant& value);
    void setValue(const QString& name, const QVariant& value);

    // ---- Position -----------------------------------------------------------------------------------
    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves by n rows from the current row or from start (a bookmark or BookmarkEnum); Move 0 saves a
    // pending edit, re-reads the current row from the database and raises the move events.
    void move(int n, const QVariant& start = QVariant());
    int absolutePosition() const; // 1-based, or adPosBOF / adPosEOF / adPosUnknown
    void setAbsolutePosition(int position);
    int recordCount() const; // the rows under the filter (a row being added counts)
    QVariant bookmark() const;
    void setBookmark(const QVariant& bookmark);
    CompareEnum compareBookmarks(const QVariant& a, const QVariant& b) const;

    // ---- Sort, filter, find -------------------------------------------------------------------------
    QString sort() const;
    void setSort(const QString& sort); // "[Name] DESC", "A ASC, B"; "" restores the natural order
    QVariant filter() const;           // the criteria text, the bookmark list, or the number 0
    void setFilter(const QVariant& filter);
    // Finds the next row (from the current row, or from start) that meets a one-column criterion;
    // skipRecords rows are passed first. Not found: EOF (forward) or BOF (backward).
    void find(const QString& criteria, int skipRecords = 0, SearchDirectionEnum direction = adSearchForward,
              const QVariant& start = QVariant());
    // find("field = value") from the current row forward, without a criteria text to read: for
    // lookups of one value after another (a text, a whole number or Null; any other value is read
    // as a quoted text would be).
    void findEqual(const QString& field, const QVariant& value);

    // ---- Editing ------------------------------------------------------------------------------------
    void addNew();
    void addNew(const QStringList& fieldNames, const QVariantList& values); // adds and saves
    // Adds many rows at once, as addNew, setting the values and update would for each row, but
    // without the record events of each row: row r holds rows[r][k] in the field at position
    // columns[k] (the same fields for every row). The rows go into their table with one prepared
    // multi-row INSERT for each chunk and into the recordset's rows in bulk, with the values the
    // database gives them (the counter); the last row added becomes the current row, and
    // WillMove/MoveComplete (adRsnMove) are raised once. A pending edit is saved first. A database
    // error raises as update does; the rows of the chunks written before stay.
    void addRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows);
    // The same rows written as addRows writes them (the same conversions and INSERTs), but, while
    // the rows of a recordset of loadOnFirstUse with loadCurrentRows are still to be read, into the
    // table only: they are read with the others, as the database then holds them, when the rows
    // are first needed (those read so far, if any, are dropped first), and no event is raised. So
    // too for a recordset of loadCurrentRows that holds the rows of its open and has rows written
    // by others still to be read (appendWrittenWhenNeeded, none of them read yet): the rows join
    // those, when first needed, as the statement given there then selects them. A recordset that
    // holds all its rows takes them in as addRows does. For rows that a long run writes
    // and nobody reads meanwhile (the error log of an import), which are then not held in memory.
    void writeRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows);
    // Takes in rows that are in the database already, written there by other means (the prepared
    // statements of an import), without reading the rows held again: the Jet statement selects
    // them (with values bound to its parameters) and must give the recordset's columns, the same
    // names of the same tables in the same order (else err::InvalidArgument). They are stored as a
    // Requery would read them and join the rows held at the end, as rows added through a clone do:
    // the filter decides whether the view shows them, the current row stays (at EOF too), and
    // WillMove/MoveComplete (adRsnMove) are raised once. A pending edit is saved first. A database
    // error raises as Requery does; the rows read before it stay.
    void appendWritten(const QString& statement, const QVariantList& values = {});
    // The same rows, read when they are first needed instead of at once: the statement is
    // prepared and its columns checked now (the same errors), its rows join those held as
    // appendWritten has them join, at the first operation that needs the rows, by loadRows(), or
    // before a statement that changes a table they come from is prepared, as the rows of an open
    // are read (setLoadOnFirstUse), so that they are the rows the database holds now. Meanwhile
    // rowsPending() is true. With loadCurrentRows, until the first of them is read, a statement
    // that changes a table they come from does not read them first: they are read when first
    // needed, as the database then holds them.
    // No event is raised for them; a recordset whose rows or moves someone sees (a pending edit, a
    // clone or another holder of its rows, a handler of its events) or whose rows of the open are
    // still to be read takes them in at once, as appendWritten does. For the rows of a long import
    // that the program reads between the events after it.
    void appendWrittenWhenNeeded(const QString& statement, const QVariantList& values = {});
    // The other way: lets go of rows that have left the database by other means (a statement of
    // the caller that deleted them), without reading the rows held again: the rows held that meet
    // the criteria (the grammar of Filter) leave the recordset, the rows of its clones and the
    // equality indexes, as a Requery would no longer read them; every other row stays as read. It
    // costs by the rows that leave when an index gives them (a comparison of a column with a
    // value) and the view has no sort, else by the rows held. As after a Requery: refused while an
    // edit is pending, the cursor goes to the first row (filter and sort kept), and WillMove and
    // MoveComplete are raised with adRsnRequery. With loadCurrentRows and rows still to be read,
    // the rows read so far are dropped and all are read when first needed, as the database then
    // holds them.
    void forgetDeleted(const QString& criteria);
    // The same for the criterion "field = value", without its text (as findEqual).
    void forgetDeleted(const QString& field, const QVariant& value);
    // A change of one row for updateRows: the row's bookmark and the new values by field position.
    struct RowChange {
        QVariant bookmark;
        std::vector<std::pair<int, QVariant>> values;
    };
    // Changes many rows at once, as setBookmark, setValue for each value and update would for each
    // row in turn (in the order given): each row's changed fields are written to its table through
    // a prepared statement per set of fields and stored in the rows held. While no handler is
    // subscribed to any event of this recordset, the current row stays where it is and no event is
    // raised; otherwise each row goes through setBookmark, setValue and update with their events. A
    // pending edit is saved first, on its own; then every bookmark and field is checked before a row
    // is written. The batch is written as a whole, in a transaction of its own or in a savepoint of
    // the transaction open: a bad bookmark, field or value, or a database error, raises once as those
    // calls do, and then no row of the batch is written, in the table nor in the rows held (by this
    // recordset and its clones), and no edit is left pending (with handlers, the recordset stays on
    // the failing row). What handlers write through other recordsets meanwhile is taken back in the
    // database only.
    void updateRows(const std::vector<RowChange>& rows);
    void update();
    void update(const QStringList& fieldNames, const QVariantList& values);
    void cancelUpdate();
    void updateBatch(); // saves a pending edit (the layer writes every saved row at once)
    // adAffectCurrent deletes the current row. adAffectGroup deletes every row under the filter
    // (refused without one) as a group: in one transaction of its own (or a savepoint of the
    // transaction open), the rows of a key of one column located many to a statement by their
    // keys, with WillChangeRecord and RecordChangeComplete (adRsnDelete) raised once;
    // a database error takes back the whole group. A pending edit is dropped, as the delete of the
    // current row drops it. The filter stays; the cursor stands where the filter leaves it (at EOF
    // when no row is left).
    void deleteRecord(AffectEnum affect = adAffectCurrent);
    EditModeEnum editMode() const;
    int status() const; // RecordStatusEnum flags of the current row
    void requery();
    void resync(AffectEnum affect = adAffectAll, ResyncEnum values = adResyncAllValues);
    // A second recordset on the same rows (edits are shared); it starts on its first row without
    // filter or sort. lockType adLockReadOnly makes the clone read-only.
    RecordsetPtr clone(LockTypeEnum lockType = adLockUnspecified);
    bool supports(CursorOptionEnum option) const;

    // Dynamic properties: "Update Criteria" (UpdateCriteriaEnum), "Unique Table" (the table that
    // updates of a joined recordset go to).
    QVariant dynamicProperty(const QString& name) const;
    void setDynamicProperty(const QString& name, const QVariant& value);

    // ---- Events -------------------------------------------------------------------------------------
    // context: the subscription ends when it is destroyed (may be nullptr).
    EventConnection onWillMove(QObject* context, WillMoveHandler handler);
    EventConnection onMoveComplete(QObject* context, MoveCompleteHandler handler);
    EventConnection onWillChangeField(QObject* context, WillChangeFieldHandler handler);
    EventConnection onFieldChangeComplete(QObject* context, FieldChangeCompleteHandler handler);
    EventConnection onWillChangeRecord(QObject* context, WillChangeRecordHandler handler);
    EventConnection onRecordChangeComplete(QObject* context, RecordChangeCompleteHandler handler);
    template <class T>
    EventConnection onWillMove(T* obj, void (T::*m)(EventReasonEnum, EventStatusEnum&, Recordset*))
    {
        return onWillMove(
            obj, [obj, m](EventReasonEnum r, EventStatusEnum& s, Recordset* rs) { (obj->*m)(r, s, rs); });
    }
    template <class T>
    EventConnection onMoveComplete(T* obj,
                                   void (T::*m)(EventReasonEnum, const Error*, EventStatusEnum&, Recordset*))
    {
        return onMoveComplete(obj, [obj, m](EventReasonEnum r, const Error* e, EventStatusEnum& s,
                                            Recordset* rs) { (obj->*m)(r, e, s, rs); });
    }
    template <class T>
    EventConnection onWillChangeField(T* obj, void (T::*m)(const FieldList&, EventStatusEnum&, Recordset*))
    {
        return onWillChangeField(
            obj, [obj, m](const FieldList& f, EventStatusEnum& s, Recordset* rs) { (obj->*m)(f, s, rs); });
    }
    template <class T>
    EventConnection onFieldChangeComplete(T* obj, void (T::*m)(const FieldList&, const Error*,
                                                               EventStatusEnum&, Recordset*))
    {
        return onFieldChangeComplete(obj, [obj, m](const FieldList& f, const Error* e, EventStatusEnum& s,
                                                   Recordset* rs) { (obj->*m)(f, e, s, rs); });
    }
    template <class T>
    EventConnection onWillChangeRecord(T* obj,
                                       void (T::*m)(EventReasonEnum, int, EventStatusEnum&, Recordset*))
    {
        return onWillChangeRecord(obj, [obj, m](EventReasonEnum r, int n, EventStatusEnum& s, Recordset* rs) {
            (obj->*m)(r, n, s, rs);
        });
    }
    template <class T>
    EventConnection onRecordChangeComplete(T* obj, void (T::*m)(EventReasonEnum, int, const Error*,
                                                                EventStatusEnum&, Recordset*))
    {
        return onRecordChangeComplete(obj,
                                      [obj, m](EventReasonEnum r, int n, const Error* e, EventStatusEnum& s,
                                               Recordset* rs) { (obj->*m)(r, n, e, s, rs); });
    }
    // Ends every subscription of context.
    void disconnectEvents(QObject* context);

private:
    Recordset();
    detail::RecordsetImpl& impl() const { return *m_impl; }
    std::unique_ptr<detail::RecordsetImpl> m_impl;
    friend class detail::RecordsetImpl;
    friend struct detail::Access;
};

} // namespace ado
