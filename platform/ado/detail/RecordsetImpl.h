#pragma once
// The inside of a recordset: its rows (a RowStore shared with its clones), its view of them and the
// cursor (RecordView), the pending edit, the writing of rows to the database (RowWriter) and the
// event subscriptions.

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/Criteria.h"
#include "ado/detail/RecordView.h"
#include "ado/detail/RowStore.h"
#include "ado/detail/RowWriter.h"
#include "ado/Recordset.h"

#include <QHash>
#include <QPointer>

#include <array>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ado::detail {

enum EventKind {
    EvWillMove,
    EvMoveComplete,
    EvWillChangeField,
    EvFieldChangeComplete,
    EvWillChangeRecord,
    EvRecordChangeComplete,
    EvCount
};

struct Subscription {
    int kind = 0;
    QPointer<QObject> context;
    bool hasContext = false;
    bool alive = true;
    uint32_t unwanted = 0; // bit per reason (bit 0: events without reason)
    WillMoveHandler willMove;
    MoveCompleteHandler moveComplete;
    WillChangeFieldHandler willChangeField;
    FieldChangeCompleteHandler fieldChangeComplete;
    WillChangeRecordHandler willChangeRecord;
    RecordChangeCompleteHandler recordChangeComplete;
};

// The row id of a bookmark as bookmark() gives it (0 when it is none).
uint32_t bookmarkId(const QVariant& v);

// The recordsets of the process whose rows may still be pending (PendingRows.cpp).
// Puts a recordset whose rows are pending on the list, with the connection they are read on and
// the tables they come from (those of its reader).
void notePending(RecordsetImpl& d);
// Whether a recordset is on the list.
bool notedPending(const Recordset* rs);
// Takes a recordset (and any gone) off the list.
void forgetPending(const Recordset* rs);
// Reads the rows still pending that a statement about to run on the connection writer may change
// (before it runs): those of the recordsets that read a table the statement writes on that
// connection, and those of every recordset that reads on another connection (whose reading, once
// begun, would hold the file against the statement). One that loads current rows and has begun to
// read drops its rows and begins again when first needed. The others stay pending.
void loadPendingRecordsets(const ConnectionImpl& writer, const StatementTables& statement);

// Thrown after an event when a handler closed the recordset or replaced its rows (Requery): the
// operation that raised the event ends there, and its public entry point returns without error.
struct Superseded {};

class RecordsetImpl {
public:
    explicit RecordsetImpl(Recordset* q) : q(q) {}

    // Opening.
    void openOn(const ConnectionPtr& conn, const QString& source, const QVariantList& values,
                LockTypeEnum lock, int options, const CommandPtr& command);
    void openDisconnected();
    void close();

    Recordset* q;
    // What the recordset was opened on.
    QString source;
    QString statement; // the Jet statement run (SELECT * FROM [t] for a table)
    QVariantList values;
    CommandPtr command;
    ConnectionPtr conn;       // nullptr when disconnected
    ConnectionPtr originConn; // the connection it was opened on
    LockTypeEnum lock = adLockOptimistic;
    bool isOpen = false;
    std::vector<ColumnMeta> appended; // fields appended before a disconnected open
    std::shared_ptr<RowStore> store;
    std::shared_ptr<StoredForms> forms; // of the dates of store's rows stored in other forms
    // Opening with loadOnFirstUse: the reader of the rows not yet read (store holds the columns and
    // the rows read so far, which nothing sees before the last is read).
    bool loadOnFirstUse = false;
    bool loadCurrentRows = false;
    std::unique_ptr<RowReader> pendingRows;
    // Drops the rows read so far and prepares the statement anew with vals, to be read when first
    // needed.
    void rearmPending(const QVariantList& vals);
    // Puts an empty store of the same columns in place of the rows (after a failure to read them).
    void leaveWithoutRows();
    // Reads the pending rows (at most maxRows when > 0); true when none are left. A failure leaves
    // the recordset open without rows and raises.
    bool loadPending(int maxRows = 0);
    // Rows that other statements wrote into the table, to join the rows held when first needed
    // (Recordset::appendWrittenWhenNeeded): their reader, prepared and not stepped through yet. Only
    // while all rows of the open are held (no pendingRows).
    std::unique_ptr<RowReader> pendingWritten;
    // Whether pendingWritten has been stepped (rows read in slices): until then, with
    // loadCurrentRows, a change of a table its rows come from leaves them to be read when first
    // needed, as the database then holds them.
    bool writtenBegun = false;
    // Steps through pendingWritten (at most maxRows rows when > 0), the rows joining those held;
    // true when none are left. The rows read before a failure stay.
    bool loadWritten(int maxRows);
    QHash<QString, QVariant> otherProperties;

    // Field names (case-folded hash, first column of a name wins).
    std::vector<std::pair<uint32_t, int>> nameSlots;
    // The columns of names looked up lately, by the address of the name's characters (a name given
    // as a literal has the same address at every call), in sets of two by the address; a hit counts
    // only when the column's name equals the name exactly. A hit holds a copy of the column's name
    // (when it is not longer than kNameHitChars), so that a call compares the name with memory that
    // the hit's line brings along, not with the column's, which the rows written between two calls
    // push out of the caches. A name whose characters are a literal's (no header of its own:
    // static, never changed; no field name is made with QString::fromRawData) is found by its
    // address and length alone.
    static constexpr int kNameHitChars = 24;
    struct alignas(64) NameHit {
        const void* data = nullptr;
        int32_t column = -1;
        int16_t size = -1;        // of the copy of the column's name in chars, -1 for none
        int16_t literalSize = -1; // of the name looked up when it was a literal's, -1 else
        QChar chars[kNameHitChars] = {};
    };
    static constexpr size_t kNameSets = 32;
    void buildNames();
    NameHit* nameSet(const void* data) const
    {
        return &nameHits[((reinterpret_cast<uintptr_t>(data) >> 4) & (kNameSets - 1)) * 2];
    }
    // Whether n characters at a and b are the same: inline, eight bytes at a time (field names are
    // short, and a call into the library costs more than comparing them).
    static inline __attribute__((always_inline)) bool sameChars(const QChar* a, const void* b, size_t n)
    {
        const char* p = reinterpret_cast<const char*>(a);
        const char* q = static_cast<const char*>(b);
        const size_t bytes = n * sizeof(QChar);
        if (bytes < 8) {
            for (size_t i = 0; i < n; ++i)
                if (a[i] != static_cast<const QChar*>(b)[i])
                    return false;
            return true;
        }
        uint64_t x, y;
        for (size_t i = 0; i + 8 < bytes; i += 8) {
            std::memcpy(&x, p + i, 8);
            std::memcpy(&y, q + i, 8);
            if (x != y)
                return false;
        }
        // the last eight bytes (overlapping the ones before when the length is not a multiple of 8)
        std::memcpy(&x, p + bytes - 8, 8);
        std::memcpy(&y, q + bytes - 8, 8);
        return x == y;
    }
    // The column of a name given as a literal and looked up before, by its address and length
    // alone; -1 for another name.
    inline __attribute__((always_inline)) int literalColumnOf(const QString& name) const
    {
        if (name.data_ptr().isMutable())
            return -1;
        const void* const data = name.constData();
        const NameHit* const set = nameSet(data);
        const qsizetype n = name.size();
        if (set[0].data == data && set[0].literalSize == n && set[0].column >= 0)
            return set[0].column;
        if (set[1].data == data && set[1].literalSize == n && set[1].column >= 0)
            return set[1].column;
        return -1;
    }
    // The column of a name, -1 when none.
    inline __attribute__((always_inline)) int columnOf(const QString& name) const
    {
        if (const int c = literalColumnOf(name); c >= 0)
            return c;
        const void* const data = name.constData();
        const NameHit* const set = nameSet(data);
        for (int way = 0; way < 2; ++way) {
            const NameHit& hit = set[way];
            if (hit.data == data && hit.column >= 0) {
                if (hit.size >= 0) {
                    if (hit.size == name.size() && sameChars(hit.chars, data, size_t(hit.size)))
                        return hit.column;
                    continue;
                }
                const QString& column = store->columns[size_t(hit.column)].name;
                if (column.size() == name.size() && sameChars(column.constData(), data, size_t(name.size())))
                    return hit.column;
            }
        }
        return columnLookup(name);
    }
    int columnLookup(const QString& name) const; // by the names' hash (remembered in nameHits)
    // The keys of a sort text ("[Name] DESC, B"); raises err::ItemNotFound for an unknown field.
    std::vector<SortKey> sortKeys(const QString& sort) const;

    // The view and the cursor: view.pos is the view position (-1 BOF, count() EOF); while adding,
    // it is count().
    RecordView view;
    inline __attribute__((always_inline)) int count() const { return view.count(); }
    int physAt(int pos) const { return view.physAt(pos); }
    int posOf(int phys) const { return view.posOf(phys); }
    void sync() { view.sync(edit == adEditAdd); }
    void setPos(int p) { view.setPos(p); }

    // The pending edit.
    EditModeEnum edit = adEditNone;
    EditBuffer pending;
    int prevPhys = -1;
    int prevPos = -1;
    // The transaction of the connection in which the pending edit began (0: none): an edit of a
    // transaction that the engine ended is never saved on its own (save).
    uint64_t editTransaction = 0;

    // Writing rows to the database (keyed by the store's base tables).
    RowWriter writer;
    // Points the writer at the connection and the store (after either changed).
    void attachWriter() { writer.attach(conn ? &detail::implOf(*conn) : nullptr, store.get(), forms.get()); }

    // Operations.
    void requireOpen() const
    {
        if (!isOpen) [[unlikely]]
            raiseClosed();
    }
    [[noreturn]] void raiseClosed() const;
    void requireUpdatable() const
    {
        if (lock == adLockReadOnly)
            raiseNotUpdatable();
    }
    [[noreturn]] void raiseNotUpdatable() const;
    void requireRow() const // a current row that is not deleted
    {
        if (edit != adEditAdd)
            requireCurrentRow();
    }
    void requireCurrentRow() const;
    bool hasRow() const
    {
        return !view.onDeleted && edit != adEditAdd && view.pos >= 0 && view.pos < count();
    }
    bool atBof() const;
    bool atEof() const;
    void beginMove(EventReasonEnum reason); // WillMove (cancel raises), then saves a pending edit
    void moveTo(int p, EventReasonEnum reason);
    QVariant cellValue(int col) const;
    void setField(int col, const QVariant& v); // (inline in RecordsetEditing.cpp, its only callers' file)
    // Whether a field's value may go straight into the pending row (setQuickly): the recordset is
    // open with all its rows read and its view up to date, an edit of a current row or of a new
    // row is pending, it may be written, and no handler of its events is subscribed. Then a value
    // that has its column's form is stored as setField stores it, with nothing else to do.
    bool editsQuickly() const
    {
        return isOpen && !pendingRows && !pendingWritten && subscribedKinds == 0 && lock != adLockReadOnly &&
               view.synced() &&
               (edit == adEditAdd ||
                (edit == adEditInProgress && !view.onDeleted && view.pos >= 0 && view.pos < count()));
    }
    // Stores a value for column col of the pending row when editsQuickly() holds, the column is
    // written without a check and the value keeps its form; false, with nothing done, otherwise.
    inline __attribute__((always_inline)) bool setQuickly(int col, const QVariant& v)
    {
        const ColumnMeta& m = store->columns[size_t(col)];
        if (connected() && (m.tableIndex < 0 || !writer.uniqueTable.isEmpty()))
            return false;
        const int id = typeIdOf(v);
        Cell& cell = pending.buffer[size_t(col)];
        // a whole number, a real number or a Boolean for a column of its type (most values of the
        // rows an import writes) goes in unboxed at once
        if (!v.data_ptr().is_null) {
            if (id == QMetaType::Int && m.type == adInteger) {
                cell.setInt(*static_cast<const int*>(v.constData()));
                pending.markChanged(col);
                return true;
            }
            if (id == QMetaType::Double && m.type == adDouble) {
                cell.setDouble(*static_cast<const double*>(v.constData()));
                pending.markChanged(col);
                return true;
            }
            if (id == QMetaType::Bool && m.type == adBoolean) {
                cell.setBool(*static_cast<const bool*>(v.constData()));
                pending.markChanged(col);
                return true;
            }
        }
        if (id == QMetaType::QDateTime && m.type == adDate && !v.data_ptr().is_null &&
            isLastDate(*static_cast<const QDateTime*>(v.constData()))) {
            // the date noted last keeps its form; a cell that still holds it (from the row before)
            // takes it without a copy
            const QVariant& held = cell.other;
            if (cell.kind != Cell::Other && typeIdOf(held) == QMetaType::QDateTime &&
                !held.data_ptr().is_null &&
                sameBytes(*static_cast<const QDateTime*>(held.constData()),
                          *static_cast<const QDateTime*>(v.constData())))
                cell.kind = Cell::Other;
            else
                cell.set(v, id);
            pending.markChanged(col);
            return true;
        }
        if (!(m.storage == Storage::None || keepsItsForm(v, id, m.type, m.definedSize)))
            return false;
        cell.set(v, id);
        pending.markChanged(col);
        return true;
    }
    // The part of setQuickly that calls nothing: Null, or a whole number, real number or Boolean
    // of its column's type (most fields of the rows an import writes), stored as setQuickly stores
    // it, into a cell that holds no boxed value; false, with nothing done, for any other (which
    // setQuickly then takes), so that the common way needs no frame of its own.
    inline __attribute__((always_inline)) bool setUnboxedQuickly(int col, const QVariant& v)
    {
        const ColumnMeta& m = store->columns[size_t(col)];
        if (connected() && (m.tableIndex < 0 || !writer.uniqueTable.isEmpty()))
            return false;
        Cell& cell = pending.buffer[size_t(col)];
        if (cell.kind == Cell::Other)
            return false; // (its value is let go on the other way)
        const QVariant::Private& p = v.data_ptr();
        const QtPrivate::QMetaTypeInterface* const type = p.typeInterface();
        if (!type) {
            cell.kind = Cell::Null; // Null stays Null (keepsItsForm)
        } else {
            if (p.is_null) // a typed variant without a value: kept as it is
                return false;
            switch (type->typeId.loadRelaxed()) {
            case QMetaType::Int: {
                const int i = p.get<int>();
                if (!(m.type == adInteger || (m.type == adSmallInt && i >= -32768 && i <= 32767) ||
                      (m.type == adUnsignedTinyInt && i >= 0 && i <= 255)))
                    return false;
                cell.kind = Cell::Int;
                cell.i = i;
                break;
            }
            case QMetaType::Double:
                if (m.type != adDouble)
                    return false;
                cell.kind = Cell::Double;
                cell.d = p.get<double>();
                break;
            case QMetaType::Bool:
                if (m.type != adBoolean)
                    return false;
                cell.kind = Cell::Bool;
                cell.b = p.get<bool>();
                break;
            default:
                return false;
            }
        }
        if (!pending.changed[size_t(col)]) {
            pending.changed[size_t(col)] = 1;
            pending.changedCols.push(col);
        }
        return true;
    }
    __attribute__((noinline)) void setFieldThroughHandlers(int col, const QVariant& v, bool keep);
    // Raises for a computed column or another table's.
    void requireWritableColumn(int col) const
    {
        if (connected() && (store->columns[size_t(col)].tableIndex < 0 || !writer.uniqueTable.isEmpty()))
            checkWritableColumn(col);
    }
    void checkWritableColumn(int col) const;
    // hold: the rows join the rows held (else they go to the table only, for a recordset whose rows
    // are still to be read).
    void addRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows, bool hold = true);
    // Keeps the form of a pending text or date of column col as row row of forms, for the INSERT
    // and the store.
    void noteForm(AppendForms& forms, size_t row, int col, const Cell& cell) const;
    AppendForms rowForms; // of the row being added
    // The wall-clock date (valid, in UTC) noted last, with its packed form: the rows of one change
    // mostly carry the same time. A date is known to be it by the bytes of its QDateTime alone
    // (equal bytes hold the same short value, or share the same data, which the copy here keeps).
    mutable QDateTime lastDate;
    mutable int64_t lastDatePacked = 0;
    mutable bool lastDateKnown = false;
    bool isLastDate(const QDateTime& d) const { return lastDateKnown && sameBytes(d, lastDate); }
    static bool sameBytes(const QDateTime& a, const QDateTime& b)
    {
        static_assert(sizeof(QDateTime) == sizeof(uint64_t));
        uint64_t x = 0, y = 0;
        std::memcpy(&x, static_cast<const void*>(&a), sizeof x);
        std::memcpy(&y, static_cast<const void*>(&b), sizeof y);
        return x == y;
    }
    void appendWritten(const QString& jet, const QVariantList& vals);
    // The reader of rows written by other means: the statement prepared, its columns checked
    // against the recordset's (err::InvalidArgument when they differ).
    std::unique_ptr<RowReader> readerOfWritten(const QString& jet, const QVariantList& vals);
    // (read gives the criteria, once the recordset is known to be able to let rows go)
    void forgetDeleted(const std::function<std::shared_ptr<const Criteria>()>& read);
    void updateRows(const std::vector<Recordset::RowChange>& rows);
    void deleteGroup(); // Delete with adAffectGroup
    // What the rows of the store held before a batch of updateRows changed them, so that a batch
    // that fails is taken back in memory as the database takes it back: the cells written (with
    // the stored forms of their dates) and the rows added, by this recordset while the batch runs.
    struct RowsJournal {
        struct Cell {
            int32_t row;
            int32_t col;
            uint64_t bits;     // RowStore::HeldCell::bits
            bool null;         // RowStore::HeldCell::null
            int32_t rare = -1; // index into rare: an odd value or a stored form to put back
        };
        struct Rare {
            std::optional<QVariant> odd;
            std::optional<QVariant> form;
        };
        std::vector<Cell> cells;
        std::vector<Rare> rare;
        std::vector<std::pair<int, bool>> dbDeleted; // row, its flag before
        std::vector<int> added;
        void append(const RowsJournal& later); // a batch run inside this one
    };
    RowsJournal* journal = nullptr; // while a batch runs
    // Notes the cells of row that edit is about to change (when a batch runs).
    void journalCells(int row, const EditBuffer& edit);
    // Puts back what the journal noted, last change first.
    void takeBack(const RowsJournal& j);
    bool anySubscription() const { return subscribedKinds != 0; }
    // Whether a subscription is left once those ended (disconnected, or their context gone) are
    // dropped: a disconnection only marks its subscription, which the next event of its kind drops.
    bool anyLiveSubscription()
    {
        if (subscribedKinds == 0)
            return false;
        for (auto& list : subs)
            std::erase_if(list, [](const std::shared_ptr<Subscription>& s) {
                return !s->alive || (s->hasContext && !s->context);
            });
        noteSubscriptions();
        return subscribedKinds != 0;
    }
    // Saves the pending edit: by an Update, or on the way of a move, a sort, a filter.
    enum class SaveKind { Implicit, Update };
    void save(SaveKind kind = SaveKind::Implicit);
    // Discards the pending edit without the events of a cancel (the edit of a save that failed).
    void dropEdit();
    void requery();
    // Raises, as Requery does, while an edit is pending.
    void refuseRequeryWhileEditing() const;
    void resetEdit() // drops the pending values (an edit that begins calls it first)
    {
        pending.reset(store ? store->columns.size() : 0);
        editTransaction = conn ? detail::implOf(*conn).transactionNumber : 0;
    }
    bool connected() const { return conn != nullptr; }

    // Handlers run inside the operations that raise their events. While a Will... event is raised the
    // operation still needs the rows and the row it started on: close, open and requery are refused.
    // After every event the operation checks that the rows are still the ones it started with.
    int willDepth = 0;                                 // Will... events being raised
    uint64_t generation = 0;                           // counts the closes and requeries (the rows replaced)
    void refuseInWillEvent(const QString& what) const; // what: the participle ("geschlossen", ...)
    // Raises when a handler took the row off the cursor or ended the edit the operation works on.
    void requireSameRow(int phys, EditModeEnum mode) const;
    // RecordChangeComplete for a write that failed: its error goes on to the caller also when a
    // handler closes the recordset.
    void recordChangeFailed(EventReasonEnum reason, const Error& e);

    // Events.
    std::vector<std::shared_ptr<Subscription>> subs[EvCount];
    // A bit per kind of event whose list of subscriptions is not empty, asked before every event:
    // noteSubscriptions() updates it after each change of the lists.
    uint32_t subscribedKinds = 0;
    void noteSubscriptions()
    {
        subscribedKinds = 0;
        for (int k = 0; k < EvCount; ++k)
            if (!subs[k].empty())
                subscribedKinds |= 1u << k;
    }
    EventConnection subscribe(int kind, QObject* context, Subscription&& s);
    bool any(int kind) const { return (subscribedKinds >> kind) & 1u; }
    bool willMove(EventReasonEnum reason) { return !any(EvWillMove) || raiseWillMove(reason); }
    bool raiseWillMove(EventReasonEnum reason);
    // Raises MoveComplete. A move made while MoveComplete is being raised (by a handler, or by an
    // operation a handler started) has its MoveComplete queued and raised after the one being
    // raised, by the outermost call: a handler that moves the recordset on, row after row, does not
    // nest one call in another per row.
    void moveComplete(EventReasonEnum reason, const Error* e = nullptr)
    {
        if (any(EvMoveComplete))
            raiseMoveComplete(reason, e);
    }
    void raiseMoveComplete(EventReasonEnum reason, const Error* e);
    struct QueuedMove {
        EventReasonEnum reason;
        std::optional<Error> error;
    };
    struct MoveQueue {
        uint64_t generation; // the rows the moves were made on
        std::deque<QueuedMove> moves;
    };
    MoveQueue* moveQueue = nullptr; // while MoveComplete is raised: where later moves queue theirs
    // (each raises its event only when it has subscribers; the Will... events give false when a
    // handler cancelled)
    bool willChangeRecord(EventReasonEnum reason)
    {
        return !any(EvWillChangeRecord) || raiseWillChangeRecord(reason);
    }
    void recordChangeComplete(EventReasonEnum reason, const Error* e = nullptr)
    {
        if (any(EvRecordChangeComplete))
            raiseRecordChangeComplete(reason, e);
    }
    bool willChangeField(int col) { return !any(EvWillChangeField) || raiseWillChangeField(col); }
    void fieldChangeComplete(int col, const Error* e = nullptr)
    {
        if (any(EvFieldChangeComplete))
            raiseFieldChangeComplete(col, e);
    }
    bool raiseWillChangeRecord(EventReasonEnum reason);
    void raiseRecordChangeComplete(EventReasonEnum reason, const Error* e);
    bool raiseWillChangeField(int col);
    void raiseFieldChangeComplete(int col, const Error* e);
    template <class Call>
    EventStatusEnum dispatch(int kind, uint32_t reasonBit, EventStatusEnum initial, bool cancellable,
                             Call&& call);

    // The names looked up lately (see NameHit; last, so that their room does not lie between the
    // members asked by every operation).
    mutable std::array<NameHit, kNameSets * 2> nameHits{};
};

// The sources the errors of a recordset and of its fields name.
inline const QString kRecordsetSource = QStringLiteral("ado.Recordset");
inline const QString kFieldSource = QStringLiteral("ado.Field");

// (inline: every public operation begins with it)
inline __attribute__((always_inline)) RecordsetImpl& live(const std::unique_ptr<RecordsetImpl>& d)
{
    d->requireOpen();
    if (d->pendingRows || d->pendingWritten)
        d->loadPending();
    d->sync();
    return *d;
}

// The inside of an open recordset for what needs its columns but not its rows (which may be still
// to be read).
inline RecordsetImpl& opened(const std::unique_ptr<RecordsetImpl>& d)
{
    d->requireOpen();
    return *d;
}

// The public operations that raise events hold the recordset for the whole call when it has
// subscribers (a handler may drop the last reference to it), and are function-try-blocks that catch
// Superseded: an operation whose recordset a handler closed or re-read ends there without error.
inline __attribute__((always_inline)) RecordsetPtr holdWhileHandlersRun(Recordset& rs)
{
    return detail::implOf(rs).anySubscription() ? rs.weak_from_this().lock() : nullptr;
}

} // namespace ado::detail
