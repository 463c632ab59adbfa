// The recordset: its open and close, field names, the cursor and its moves, the fields' values,
// sort, filter and find, the rows written by others taken in, requery and clone, and the record
// events. The edits and their writing to the database are in RecordsetEditing.cpp, the rows read
// when they are first needed in PendingRows.cpp.

#include "ado/Recordset.h"

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RecordsetImpl.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <optional>

namespace ado {

using namespace detail;

namespace {

// Hash of a name without regard to case, over its length and at most its first and last four
// characters (enough to tell the columns of a recordset apart; equal hashes are compared in full).
uint32_t foldHash(const QString& s)
{
    // The length seeds the hash, and a name longer than eight characters adds its first and last
    // four: "CustomerName" mixes "Cust" and "Name" with the length 12. Names that differ only in
    // case must give the same hash, because columnLookup passes over a slot whose hash differs
    // without comparing the names.
    const char16_t* const begin = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    uint32_t h = 2166136261u ^ uint32_t(n);
    auto mix = [&h](char16_t u) {
        // ASCII letters are folded by arithmetic, the rest through QChar. The subtraction is
        // unsigned, so a character below 'A' wraps to a large number and fails the test against
        // 26: 'C' becomes 'c', while '7' and 'c' stay as they are.
        h ^= u < 128 ? char16_t(unsigned(u - 'A') < 26u ? u + 32 : u) : QChar(u).toCaseFolded().unicode();
        h *= 16777619u;
    };
    if (n <= 8) {
        for (qsizetype i = 0; i < n; ++i)
            mix(begin[i]);
    } else {
        for (qsizetype i = 0; i < 4; ++i)
            mix(begin[i]);
        for (qsizetype i = n - 4; i < n; ++i)
            mix(begin[i]);
    }
    return h;
}

// How a column appended by hand keeps its values. Storage::None is the answer for the types that
// fix no storage; Fields::append then marks the column as taking its type from a value. Any type
// not listed here, binary data included, is kept as Text.
Storage storageOf(DataTypeEnum t)
{
    switch (t) {
    case adInteger:
    case adSmallInt:
    case adUnsignedTinyInt:
    case adBoolean:
        return Storage::Int32;
    case adBigInt:
        return Storage::Int64;
    case adDouble:
    case adSingle:
    case adCurrency:
        return Storage::Double;
    case adDate:
        return Storage::Date;
    case adVariant:
    case adEmpty:
        return Storage::None;
    default:
        return Storage::Text;
    }
}

// The size Fields::append gives a column whose caller passed zero or less. Types with a fixed
// width get a fixed small number, and those not listed, short text among them, get 255.
int defaultSize(DataTypeEnum t)
{
    switch (t) {
    case adSmallInt:
    case adBoolean:
        return 2;
    case adUnsignedTinyInt:
        return 1;
    case adInteger:
    case adSingle:
        return 4;
    case adBigInt:
    case adDouble:
    case adCurrency:
    case adDate:
        return 8;
    case adLongVarWChar:
    case adLongVarBinary:
        return 536870910;
    default:
        return 255;
    }
}

// Tells the two kinds of start argument apart by the type of the variant, not by its value:
// bookmark() hands out doubles, so a whole-number type means a BookmarkEnum constant. The same
// number is thus a constant as an int and a row id as a double.
bool isBookmarkEnum(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::Short || id == QMetaType::ULongLong;
}

// A view position moved by n rows, held to BOF (-1) and EOF (count).
int movedBy(int position, int64_t n, int count)
{
    // The sum is taken in 64 bits, so a huge n cannot overflow before it is held to the range.
    // With 10 rows, position 5 moved by 2000000000 gives 10 (EOF), and position 2 moved by -7
    // gives -1 (BOF).
    return int(std::clamp<int64_t>(int64_t(position) + n, -1, count));
}

} // namespace

namespace detail {

// The row id a bookmark names: a whole number from 1 to the largest row id; 0 for any other value
// (converted only once it is known to fit).
uint32_t bookmarkId(const QVariant& v)
{
    bool ok = false;
    const double id = v.toDouble(&ok);
    // The range test is written negated so that NaN, for which both comparisons are false, is
    // refused too. 2.5 passes the range and fails against its floor.
    if (!ok || !(id >= 1 && id <= double(std::numeric_limits<uint32_t>::max())) || id != std::floor(id))
        return 0;
    return uint32_t(id);
}

// ---- Names -----------------------------------------------------------------------------------------

void RecordsetImpl::buildNames()
{
    // Builds the open-addressed table that columnLookup probes. Its size is a power of two, so
    // that a mask can replace the modulo, and at least twice the number of columns: 20 columns
    // start at 16, pass 32 and end at 64. At least half the slots therefore stay empty, which is
    // what ends a probe for an unknown name.
    const auto& cols = store->columns;
    size_t size = 16;
    while (size < cols.size() * 2)
        size *= 2;
    nameSlots.assign(size, {0u, -1});
    // The remembered hits hold column indexes of the columns before, so they must go whenever the
    // table is built anew.
    nameHits.fill(NameHit{});
    for (size_t i = 0; i < cols.size(); ++i) {
        const uint32_t h = foldHash(cols[i].name);
        size_t s = h & (size - 1);
        bool dup = false;
        while (nameSlots[s].second >= 0) {
            if (nameSlots[s].first == h &&
                cols[size_t(nameSlots[s].second)].name.compare(cols[i].name, Qt::CaseInsensitive) == 0) {
                // Of two columns whose names differ at most in case, the first keeps the name; the
                // later one can be reached by index only.
                dup = true;
                break;
            }
            s = (s + 1) & (size - 1);
        }
        if (!dup)
            nameSlots[s] = {h, int(i)};
    }
}

// Finds a column by name, without regard to case, and remembers the hit in nameHits under the
// address of the caller's string data. Returns -1 for an unknown name, and also while the
// recordset is closed, as close empties the table.
int RecordsetImpl::columnLookup(const QString& name) const
{
    if (nameSlots.empty())
        return -1;
    const void* const data = name.constData();
    NameHit* const set = nameSet(data);
    const uint32_t h = foldHash(name);
    const size_t mask = nameSlots.size() - 1;
    // Linear probing, wrapping at the end of the table. It must stop at the first empty slot:
    // buildNames puts a name into the first free slot from its hash on, so the name cannot lie
    // behind a gap.
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        const auto& slot = nameSlots[s];
        if (slot.second < 0)
            return -1;
        if (slot.first != h)
            continue;
        // callers mostly spell the name as the column does: the exact comparison first
        const QString& column = store->columns[size_t(slot.second)].name;
        if (column == name || column.compare(name, Qt::CaseInsensitive) == 0) {
            // The newest hit goes into the first of the two ways. The older one is moved over only
            // if it belongs to another string, otherwise both ways would hold the same name.
            if (set[0].data != data)
                set[1] = set[0]; // the name found before stays in the other way
            NameHit& hit = set[0];
            hit = NameHit{data, slot.second};
            // The address alone does not prove that the text is still the same, so the column's
            // spelling is stored with the hit when it is short enough to fit.
            if (column.size() <= kNameHitChars) {
                hit.size = int16_t(column.size());
                std::copy_n(column.constData(), column.size(), hit.chars);
            }
            // isMutable is false for a string without allocated data of its own, as one made by
            // QStringLiteral is. Only such a name has its length recorded here, and only if it
            // fits into 16 bits.
            if (!name.data_ptr().isMutable() && name.size() <= std::numeric_limits<int16_t>::max())
                hit.literalSize = int16_t(name.size());
            return slot.second;
        }
    }
}

// ---- Opening ---------------------------------------------------------------------------------------

void RecordsetImpl::openOn(const ConnectionPtr& c, const QString& src, const QVariantList& vals,
                           LockTypeEnum lk, int options, const CommandPtr& cmd)
{
    // The checks come first and in this order: no opening from within a Will... event, none while
    // already open, and none without an open connection. Only then are the errors of the
    // connection's last operation cleared, so a call refused here leaves them readable.
    refuseInWillEvent(QStringLiteral("geöffnet"));
    if (isOpen)
        raise(err::ObjectOpen, kRecordsetSource);
    if (!c || !c->isOpen())
        raise(err::InvalidConnection, kRecordsetSource);
    ConnectionImpl& ci = detail::implOf(*c);
    ci.clearErrors();
    // adCmdTableDirect is compared with the whole number before the mask, which keeps just the low
    // eight bits of the options.
    const int kind = options == adCmdTableDirect ? adCmdTable : (options & 0xff);
    QString name = src.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    bool table = kind == adCmdTable;
    // Neither a table nor a text was asked for, so the source decides: one word without space or
    // parenthesis that the connection knows as a table or view is read as a table, everything else
    // is run as a statement. A table name with a space in it needs adCmdTable.
    if (!table && kind != adCmdText) {
        const bool single =
            !name.isEmpty() && !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('('));
        table = single && ci.isTableOrView(name);
    }
    const QString jet = table ? QStringLiteral("SELECT * FROM [%1]").arg(name) : src;
    std::unique_ptr<RowReader> reader;
    // Both ways end with the store and the stored forms set; they differ in when the rows are
    // read. An exception from either leaves isOpen false, so a failed open can simply be tried
    // again.
    if (loadOnFirstUse) {
        // the statement prepared and its columns read; the rows when they are first needed
        reader = std::make_unique<RowReader>(ci, jet, vals);
        if (!reader->store())
            return; // a statement without rows: executed, the recordset stays closed
        store = reader->store();
        forms = reader->forms();
    } else {
        const LoadedRows loaded = loadRows(ci, jet, vals);
        if (!loaded.store)
            return; // a statement without rows: executed, the recordset stays closed
        store = loaded.store;
        forms = loaded.forms;
    }
    // source keeps the caller's text for source(), statement what was really run: for the table
    // Kunden that is "SELECT * FROM [Kunden]". Requery, resync and the readers of pending rows
    // work from statement.
    source = src;
    statement = jet;
    values = vals;
    command = cmd;
    conn = c;
    // originConn outlives conn: close and setActiveConnection with null drop conn only.
    originConn = c;
    lock = lk == adLockUnspecified ? adLockReadOnly : lk;
    isOpen = true;
    buildNames();
    attachWriter();
    view.attach(store.get());
    edit = adEditNone;
    view.onDeleted = false;
    view.markSynced();
    setPos(0);
    ci.registerRecordset(q->shared_from_this());
    // Without loadCurrentRows the rows have to be those of the moment of the open, so the
    // recordset goes on the list that loadPendingRecordsets reads out before a change. With it,
    // loadRows adds the recordset to the list once a first slice has been read.
    if (reader) {
        pendingRows = std::move(reader);
        // rows of the time they are needed: nothing to do before a change until some are read
        if (!loadCurrentRows)
            notePending(*this);
    }
}

// Opens on the fields collected by Fields::append, without a connection or a statement. The
// appended fields are copied into the store's columns and not cleared, so the recordset can be
// closed and opened again with the same fields, empty each time.
void RecordsetImpl::openDisconnected()
{
    refuseInWillEvent(QStringLiteral("geöffnet"));
    if (isOpen)
        raise(err::ObjectOpen, kRecordsetSource);
    if (appended.empty())
        raise(err::InvalidArgument, kRecordsetSource,
              QStringLiteral("Das Recordset hat weder eine Quelle noch angefügte Felder."));
    store = std::make_shared<RowStore>();
    forms.reset();
    store->setColumns(appended);
    source.clear();
    statement.clear();
    conn.reset();
    originConn.reset();
    command.reset();
    // The store starts empty and a read-only recordset does not support AddNew, so unspecified and
    // read-only both become optimistic here, unlike in openOn, where unspecified means read-only.
    if (lock == adLockUnspecified || lock == adLockReadOnly)
        lock = adLockOptimistic;
    isOpen = true;
    buildNames();
    attachWriter();
    view.attach(store.get());
    edit = adEditNone;
    view.onDeleted = false;
    view.markSynced();
    setPos(0);
}

// Drops the rows and everything that points to them, without checks or events; Recordset::close
// does the checking. source, statement, values, command and originConn stay as they were.
void RecordsetImpl::close()
{
    if (!isOpen)
        return;
    // Tells a dispatch still running further up the stack that its rows are gone: it calls no more
    // handlers and ends its operation with Superseded.
    ++generation;
    // The readers go while the connection they read on is still held. An entry in the list of
    // pending recordsets may outlast this; loadPending then finds no reader and returns at once.
    pendingRows.reset();
    pendingWritten.reset();
    writer.attach(nullptr, nullptr);
    edit = adEditNone;
    pending.release();
    // The view was attached to a plain pointer into store, so it must let go before store is
    // reset.
    view.attach(nullptr);
    store.reset();
    forms.reset();
    nameSlots.clear();
    nameHits.fill(NameHit{});
    conn.reset();
    isOpen = false;
    view.pos = -1;
    view.curPhys = -1;
    view.onDeleted = false;
}

// ---- Cursor ----------------------------------------------------------------------------------------

void RecordsetImpl::raiseClosed() const
{
    raise(err::ObjectClosed, kRecordsetSource);
}

void RecordsetImpl::raiseNotUpdatable() const
{
    raise(err::FeatureNotAvailable, kRecordsetSource);
}

// Guards the operations that would pull the rows away under an operation still waiting for the
// answer of its Will... event. dispatch counts willDepth up for the cancellable events only, so a
// MoveComplete handler may still requery or close.
void RecordsetImpl::refuseInWillEvent(const QString& what) const
{
    if (willDepth > 0)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Das Recordset kann nicht %1 werden, während eines seiner Ereignisse WillMove, "
                             "WillChangeField oder WillChangeRecord behandelt wird.")
                  .arg(what));
}

// Checked after an event by an operation that remembered its row and edit mode before it. A
// handler may have moved, saved or deleted meanwhile, and going on would then change a row the
// caller never meant.
void RecordsetImpl::requireSameRow(int phys, EditModeEnum mode) const
{
    if (edit != mode || view.curPhys != phys || view.onDeleted)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Ein Ereignis hat den aktuellen Datensatz gewechselt oder seine Bearbeitung "
                             "beendet; der Vorgang galt dem Datensatz davor."));
}

// The deleted row is tested first because view.pos can still lie within the range, on the
// neighbour that moved up. Without this order the caller would work on that neighbour instead of
// getting DeletedRow.
void RecordsetImpl::requireCurrentRow() const
{
    if (view.onDeleted)
        raise(err::DeletedRow, kRecordsetSource);
    if (view.pos < 0 || view.pos >= count())
        raise(err::NoCurrentRecord, kRecordsetSource);
}

// A new record being added and a deleted current row are neither BOF nor EOF. With no rows both
// are true, whatever the position.
bool RecordsetImpl::atBof() const
{
    return edit != adEditAdd && !view.onDeleted && (view.pos < 0 || count() == 0);
}

bool RecordsetImpl::atEof() const
{
    return edit != adEditAdd && !view.onDeleted && (view.pos >= count() || count() == 0);
}

// The first half of a move: the event that may cancel it, then the save of a pending edit. A
// cancelled move leaves the edit unsaved and open. The save can change the number and order of
// rows in the view, so callers work out their target position after this call, and then finish
// with moveTo.
void RecordsetImpl::beginMove(EventReasonEnum reason)
{
    if (!willMove(reason))
        raise(err::Cancelled, kRecordsetSource);
    if (edit != adEditNone)
        save();
}

void RecordsetImpl::moveTo(int p, EventReasonEnum reason)
{
    setPos(p);
    moveComplete(reason);
}

// The value as the user of the recordset sees it: what the running edit has set, otherwise what
// the store holds. The buffer is asked before a row is required, because a new record has no row
// yet; its columns not set so far give an empty QVariant. The caller has checked col.
QVariant RecordsetImpl::cellValue(int col) const
{
    if (edit != adEditNone && pending.changed[size_t(col)])
        return pending.buffer[size_t(col)].toVariant();
    if (edit == adEditAdd)
        return QVariant();
    requireRow();
    return store->value(view.curPhys, col);
}

// ---- Rows written or deleted by others, requery --------------------------------------------------

std::unique_ptr<RowReader> RecordsetImpl::readerOfWritten(const QString& jet, const QVariantList& vals)
{
    // Prepares the reader for rows that are to join those already held. Nothing is added yet; all
    // reasons to refuse the statement are found here, before an event is raised or a row changes.
    refuseInWillEvent(QStringLiteral("ergänzt"));
    requireOpen();
    if (!conn)
        raise(err::InvalidConnection, kRecordsetSource);
    detail::implOf(*conn).clearErrors();
    auto reader = std::make_unique<RowReader>(detail::implOf(*conn), jet, vals);
    const std::shared_ptr<RowStore> given = reader->store();
    // The rows go into the same store, so the statement has to give the same columns in the same
    // order, with the same origin and type; names may differ in case. A statement that gives no
    // rows at all fails here too.
    bool same = given && given->columns.size() == store->columns.size();
    for (size_t c = 0; same && c < store->columns.size(); ++c) {
        const ColumnMeta& a = given->columns[c];
        const ColumnMeta& b = store->columns[c];
        same = a.name.compare(b.name, Qt::CaseInsensitive) == 0 &&
               a.baseTable.compare(b.baseTable, Qt::CaseInsensitive) == 0 &&
               a.baseColumn.compare(b.baseColumn, Qt::CaseInsensitive) == 0 && a.type == b.type;
    }
    if (!same)
        raise(err::InvalidArgument, kRecordsetSource);
    // A recordset opened without a connection and given one later has no stored forms, yet
    // RowReader::appendTo needs them. The writer is attached again so that it works with the new
    // ones.
    if (!forms) {
        forms = std::make_shared<StoredForms>();
        attachWriter();
    }
    return reader;
}

void RecordsetImpl::appendWritten(const QString& jet, const QVariantList& vals)
{
    const std::unique_ptr<RowReader> written = readerOfWritten(jet, vals);
    RowReader& reader = *written;
    beginMove(adRsnMove); // a pending edit is saved first
    // A handler called during the move or the save may have begun another edit; it is refused
    // before the first row is added.
    if (edit != adEditNone)
        raise(err::IllegalOperation, kRecordsetSource);
    // the rows join as a clone's rows do: the view takes them in at its sync, under its filter
    const auto finish = [this] {
        view.sync(false);
        moveComplete(adRsnMove);
    };
    // finish runs on both ways out: the rows appended before a failure are already in the store,
    // so the view has to take them in even though the caller gets the exception.
    try {
        while (reader.step())
            reader.appendTo(*store, *forms);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void RecordsetImpl::refuseRequeryWhileEditing() const
{
    if (edit != adEditNone)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral(
                  "Das Recordset kann nicht neu abgefragt werden, solange ein Datensatz bearbeitet wird."));
}

// Takes the rows that meet a criterion out of the store, for rows already deleted in the database
// by others; it writes nothing to the database. It walks the store, not the view, so rows hidden
// by the filter go as well. The criterion comes as a function so that it is read only after the
// checks.
void RecordsetImpl::forgetDeleted(const std::function<std::shared_ptr<const Criteria>()>& read)
{
    refuseInWillEvent(QStringLiteral("neu abgefragt"));
    requireOpen();
    refuseRequeryWhileEditing();
    // (a criterion the layer cannot read is refused before anything moves)
    const std::shared_ptr<const Criteria> crit = read();
    if (!willMove(adRsnRequery))
        raise(err::Cancelled, kRecordsetSource);
    refuseRequeryWhileEditing(); // a handler may have begun one
    sync();
    // The candidates, when the criterion can give them, are a preselection: each is still tested
    // like a row of the full walk. The rows are collected first and marked afterwards, so that the
    // store does not change while it is being searched.
    std::vector<int32_t> gone;
    if (std::optional<std::vector<int32_t>> candidates = crit->candidates(*store)) {
        for (int32_t row : *candidates)
            if (store->isLive(row) && crit->matches(*store, row))
                gone.push_back(row);
    } else {
        for (int row = 0; row < store->rowCount(); ++row)
            if (store->isLive(row) && crit->matches(*store, row))
                gone.push_back(row);
    }
    for (int32_t row : gone)
        store->markDeleted(row);
    // The rows left have new view positions, so the view is rebuilt and the cursor goes to the
    // first row, as after a requery.
    view.rebuild();
    setPos(0);
    moveComplete(adRsnRequery);
}

// Runs the statement again, with the values the command has now or else those of the open. Unread
// rows with loadCurrentRows are only armed again; otherwise the new rows replace the old ones and
// take over their bookmarks. Failure before the old rows are released leaves the recordset as it
// was; failure after that leaves it open without rows.
void RecordsetImpl::requery()
{
    refuseInWillEvent(QStringLiteral("neu abgefragt"));
    if (!conn)
        raise(err::InvalidConnection, kRecordsetSource);
    if (pendingWritten)
        loadWritten(0); // a requery starts from every row held, as a requery of a clone does
    refuseRequeryWhileEditing();
    if (!willMove(adRsnRequery))
        raise(err::Cancelled, kRecordsetSource);
    refuseRequeryWhileEditing(); // a handler may have begun one
    if (pendingRows && loadCurrentRows) {
        // no row read yet has been seen: they are read when first needed, as the database holds them
        rearmPending(command ? command->boundValues() : values);
        // The new reader has not read anything, so there is nothing to protect from a change;
        // loadRows notes the recordset again when it reads a slice.
        forgetPending(q);
        moveComplete(adRsnRequery);
        return;
    }
    sync(); // (a handler of the event may have read the rows still pending)
    detail::implOf(*conn).clearErrors();
    const QVariantList vals = command ? command->boundValues() : values;
    RowReader reader(detail::implOf(*conn), statement, vals);
    const std::shared_ptr<RowStore> fresh = reader.store();
    if (!fresh)
        raise(err::IllegalOperation, kRecordsetSource);
    // the first row read while the old rows are held: a statement the database refuses, or a
    // database locked by another connection, leaves the recordset as it was
    bool more = reader.step();
    // the bookmarks go over by key (or by position without key): only the keys and bookmarks of
    // the old rows are held while the new rows load, not the rows themselves (a clone sharing them
    // keeps them)
    std::vector<int> key = writer.mainKey();
    // The bookmarks may go over by key only if the new rows have the same key columns. Otherwise
    // the key is emptied and they go over by position.
    if (RowWriter::mainKey(*fresh, writer.uniqueTable) != key)
        key.clear();
    KeyedIds ids(*store, key);
    // Taken now because the store is released below. The old count plus a sixteenth is reserved
    // for the new rows: 1600 rows before make room for 1700.
    const int expected = store->rowCount();
    // Released in the order of dependence: the writer and the view let go of the rows before the
    // store does.
    ++generation; // the rows go
    writer.attach(nullptr, nullptr);
    view.releaseRows();
    store.reset();
    forms.reset();
    try {
        if (expected > 0)
            fresh->reserve(expected + expected / 16);
        // The first row has already been stepped to above, so it is appended before the next step;
        // a result without rows skips the loop.
        for (; more; more = reader.step())
            reader.append();
    } catch (...) {
        // the old rows are gone: the recordset is left without rows
        store = std::make_shared<RowStore>();
        // The empty store takes the columns of the new result, which may differ from the old ones.
        // The recordset thus stays open with fields that can be asked, and the names are built for
        // them.
        store->setColumns(fresh->columns);
        store->tables = fresh->tables;
        forms = std::make_shared<StoredForms>();
        attachWriter();
        buildNames();
        view.replaceStore(store.get());
        setPos(0);
        throw;
    }
    // Only now are all new rows there to be matched. A row whose key had bookmark 3 before keeps 3
    // wherever it now stands, so bookmarks taken before the requery still lead to it.
    ids.assign(*fresh);
    store = fresh;
    forms = reader.forms();
    attachWriter(); // the statements were prepared for the columns of the rows read before
    buildNames();
    view.replaceStore(store.get());
    setPos(0);
    moveComplete(adRsnRequery);
}

// ---- Events ----------------------------------------------------------------------------------------

EventConnection RecordsetImpl::subscribe(int kind, QObject* context, Subscription&& s)
{
    // The subscription is shared between the list, the snapshots of running dispatches and the
    // weak reference in the EventConnection. hasContext remembers that a context was given, so
    // that one gone meanwhile can be told from none at all.
    auto sub = std::make_shared<Subscription>(std::move(s));
    sub->kind = kind;
    sub->context = context;
    sub->hasContext = context != nullptr;
    subs[kind].push_back(sub);
    noteSubscriptions();
    return EventConnection(sub);
}

// Calls the handlers of one kind of event and returns adStatusCancel if one of them cancelled a
// cancellable event, otherwise initial. It works on a snapshot, since handlers may subscribe or
// disconnect meanwhile; those disconnected are passed over by their alive flag. bit stands for the
// reason of the event, so a handler that does not want one reason is still called for the others.
template <class Call>
EventStatusEnum RecordsetImpl::dispatch(int kind, uint32_t bit, EventStatusEnum initial, bool cancellable,
                                        Call&& call)
{
    auto& list = subs[kind];
    if (list.empty())
        return initial;
    const std::shared_ptr<Recordset> keep = q->weak_from_this().lock(); // a handler may drop the last holder
    const std::vector<std::shared_ptr<Subscription>> snapshot = list;
    // the Will... events are the cancellable ones
    struct Depth {
        // Counts willDepth down again also when a handler throws; otherwise refuseInWillEvent
        // would refuse every later open, close and requery.
        int& n;
        bool counts;
        ~Depth() { n -= counts ? 1 : 0; }
    } depth{willDepth, cancellable};
    willDepth += cancellable ? 1 : 0;
    const uint64_t rows = generation;
    bool cancelled = false;
    for (const auto& s : snapshot) {
        if (!isOpen || generation != rows)
            break; // the event is over for the handlers not yet called
        if (!s->alive)
            continue;
        if (s->hasContext && !s->context) {
            s->alive = false;
            continue;
        }
        if (s->unwanted & bit)
            continue;
        // Once a handler has cancelled, those after it are called with adStatusCancel so that they
        // know. Setting the status back does not revive the operation: cancelled is never reset.
        EventStatusEnum st = cancelled ? adStatusCancel : initial;
        call(*s, st);
        if (st == adStatusUnwantedEvent)
            s->unwanted |= bit;
        else if (st == adStatusCancel && cancellable)
            cancelled = true;
    }
    std::erase_if(subs[kind], [](const std::shared_ptr<Subscription>& s) { return !s->alive; });
    noteSubscriptions();
    // The operation that raised the event holds positions and row numbers of rows that no longer
    // exist. The exception takes it down to the public method, which catches it and returns
    // normally, leaving the state the handler made.
    if (!isOpen || generation != rows)
        throw Superseded{};
    sync(); // rows added or deleted by a handler through a clone
    return cancelled ? adStatusCancel : initial;
}

bool RecordsetImpl::raiseWillMove(EventReasonEnum reason)
{
    return dispatch(EvWillMove, 1u << reason, adStatusOK, true, [&](Subscription& s, EventStatusEnum& st) {
               s.willMove(reason, st, q);
           }) != adStatusCancel;
}

void RecordsetImpl::raiseMoveComplete(EventReasonEnum reason, const Error* e)
{
    // A move made inside a MoveComplete handler only queues its event. If handler A moves on,
    // handler B still gets the first event before either gets the second, though the cursor
    // already stands on the later row. The error is copied, as the pointer need not outlive the
    // call.
    if (moveQueue && moveQueue->generation == generation) {
        moveQueue->moves.push_back({reason, e ? std::optional<Error>(*e) : std::nullopt});
        return;
    }
    // The outermost MoveComplete (or the first on rows that a handler's Requery read anew): it
    // raises the events of the moves made meanwhile in the order of the moves, each after the one
    // before has reached every handler. An event that ends in an exception drops those queued.
    const std::shared_ptr<Recordset> keep = q->weak_from_this().lock();
    MoveQueue queue{generation, {}};
    // The queue lives on this stack frame, so moveQueue must be set back however the function is
    // left, also by Superseded or an exception of a handler.
    struct Restore {
        MoveQueue*& slot;
        MoveQueue* outer;
        ~Restore() { slot = outer; }
    } restore{moveQueue, std::exchange(moveQueue, &queue)};
    const auto deliver = [this](EventReasonEnum r, const Error* error) {
        dispatch(EvMoveComplete, 1u << r, error ? adStatusErrorsOccurred : adStatusOK, false,
                 [&](Subscription& s, EventStatusEnum& st) { s.moveComplete(r, error, st, q); });
    };
    deliver(reason, e);
    while (!queue.moves.empty()) {
        // Moved out before it is delivered, because handlers get a pointer to its error and may
        // append further moves to the queue while they run.
        const QueuedMove next = std::move(queue.moves.front());
        queue.moves.pop_front();
        deliver(next.reason, next.error ? &*next.error : nullptr);
    }
}

bool RecordsetImpl::raiseWillChangeRecord(EventReasonEnum reason)
{
    return dispatch(EvWillChangeRecord, 1u << reason, adStatusOK, true,
                    [&](Subscription& s, EventStatusEnum& st) { s.willChangeRecord(reason, 1, st, q); }) !=
           adStatusCancel;
}

void RecordsetImpl::raiseRecordChangeComplete(EventReasonEnum reason, const Error* e)
{
    dispatch(EvRecordChangeComplete, 1u << reason, e ? adStatusErrorsOccurred : adStatusOK, false,
             [&](Subscription& s, EventStatusEnum& st) { s.recordChangeComplete(reason, 1, e, st, q); });
}

bool RecordsetImpl::raiseWillChangeField(int col)
{
    const FieldList fields{Field(q, col)};
    return dispatch(EvWillChangeField, 1u, adStatusOK, true, [&](Subscription& s, EventStatusEnum& st) {
               s.willChangeField(fields, st, q);
           }) != adStatusCancel;
}

void RecordsetImpl::raiseFieldChangeComplete(int col, const Error* e)
{
    const FieldList fields{Field(q, col)};
    dispatch(EvFieldChangeComplete, 1u, e ? adStatusErrorsOccurred : adStatusOK, false,
             [&](Subscription& s, EventStatusEnum& st) { s.fieldChangeComplete(fields, e, st, q); });
}

} // namespace detail

// ---- EventConnection -------------------------------------------------------------------------------

void EventConnection::disconnect()
{
    // Only marks the subscription: this may be called from within a handler, while dispatch walks
    // its snapshot. The list drops it at the end of the next dispatch or in disconnectEvents.
    if (auto s = m_sub.lock())
        s->alive = false;
    m_sub.reset();
}

bool EventConnection::isConnected() const
{
    auto s = m_sub.lock();
    return s && s->alive && (!s->hasContext || s->context);
}

// ---- Recordset -------------------------------------------------------------------------------------

Recordset::Recordset() : m_impl(std::make_unique<RecordsetImpl>(this)) {}

Recordset::~Recordset() = default;

RecordsetPtr Recordset::create()
{
    // Recordsets have to be owned by a shared pointer: openOn calls shared_from_this, which throws
    // for an object that is not.
    return RecordsetPtr(new Recordset());
}

// The cursor type has no effect. No command is passed on, so a requery repeats the statement with
// the values of the open, here none.
void Recordset::open(const QString& source, const ConnectionPtr& connection, CursorTypeEnum,
                     LockTypeEnum lockType, int options)
{
    m_impl->openOn(connection, source, QVariantList(), lockType, options, nullptr);
}

void Recordset::open(const CommandPtr& command, CursorTypeEnum, LockTypeEnum lockType)
{
    if (!command)
        raise(err::InvalidArgument, kRecordsetSource);
    ConnectionPtr c = command->activeConnection();
    if (!c || !c->isOpen())
        raise(err::InvalidConnection, kRecordsetSource);
    // A command without parameters is asked to find out its own before the values are taken from
    // it. The command is kept by openOn, so a later requery uses the parameter values it has then.
    if (command->parameters().isEmpty())
        command->refreshParameters();
    m_impl->openOn(c, command->commandText(), command->boundValues(), lockType, command->commandType(),
                   command);
}

void Recordset::open()
{
    m_impl->openDisconnected();
}

// Closing a closed recordset does nothing, even inside a Will... event. A running edit is neither
// saved nor dropped silently: the caller has to decide first.
void Recordset::close()
{
    RecordsetImpl& d = *m_impl;
    if (!d.isOpen)
        return;
    d.refuseInWillEvent(QStringLiteral("geschlossen"));
    if (d.edit != adEditNone)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Das Recordset kann nicht geschlossen werden, solange ein Datensatz bearbeitet "
                             "wird; speichern Sie ihn mit Update oder verwerfen Sie ihn mit CancelUpdate."));
    d.close();
}

ObjectStateEnum Recordset::state() const
{
    return m_impl->isOpen ? adStateOpen : adStateClosed;
}

QString Recordset::source() const
{
    return m_impl->source;
}

CommandPtr Recordset::activeCommand() const
{
    return m_impl->command;
}

ConnectionPtr Recordset::activeConnection() const
{
    return m_impl->conn;
}

// Gives the recordset another connection, or with null cuts it off: the rows stay in the store and
// can be read on. The writer is attached again because its connection has changed.
void Recordset::setActiveConnection(const ConnectionPtr& connection)
{
    RecordsetImpl& d = *m_impl;
    if (connection && !connection->isOpen())
        raise(err::InvalidConnection, kRecordsetSource);
    if (d.isOpen && d.pendingWritten)
        d.loadPending(); // they are read from the connection they were written on
    d.conn = connection;
    d.attachWriter();
    if (connection) {
        d.originConn = connection;
        if (d.isOpen)
            detail::implOf(*connection).registerRecordset(shared_from_this());
    }
}

LockTypeEnum Recordset::lockType() const
{
    return m_impl->lock;
}

void Recordset::setLoadOnFirstUse(bool on)
{
    m_impl->loadOnFirstUse = on;
}

bool Recordset::loadOnFirstUse() const
{
    return m_impl->loadOnFirstUse;
}

bool Recordset::rowsPending() const
{
    return m_impl->isOpen && (m_impl->pendingRows != nullptr || m_impl->pendingWritten != nullptr);
}

bool Recordset::rowsUnread() const
{
    // Stays true after loadRows has read a part, until the rows of the statement are read whole.
    // Rows waiting in pendingWritten do not count here, as they do in rowsPending.
    return m_impl->isOpen && m_impl->pendingRows != nullptr && m_impl->pendingWritten == nullptr;
}

// Gives the memory of the rows back and arms their reader again. Returns false and changes nothing
// if that could be noticed: by an edit, a clone sharing the store, a handler, a sort or a filter.
// The new store does not take over the bookmarks, so those taken before must not be used after
// true is returned.
bool Recordset::releaseRows()
{
    RecordsetImpl& d = *m_impl;
    if (!d.isOpen || !d.conn || !d.loadOnFirstUse || !d.loadCurrentRows || d.pendingRows || d.pendingWritten ||
        d.edit != adEditNone || d.store.use_count() > 1 || d.anyLiveSubscription() ||
        !d.view.sortText().isEmpty() || d.view.filtered())
        return false;
    d.rearmPending(d.command ? d.command->boundValues() : d.values);
    notePending(d);
    return true;
}

// Reads rows still pending, all of them if maxRows is zero or less, and returns true when none are
// left. Callers repeat it until then. For 200 rows written by others and slices of 100, the first
// two calls return false and the third, which finds the end, returns true.
bool Recordset::loadRows(int maxRows)
{
    RecordsetImpl& d = *m_impl;
    if (!d.isOpen || (!d.pendingRows && !d.pendingWritten))
        return true;
    const bool done = d.loadPending(maxRows);
    if (done)
        forgetPending(this);
    else if (d.loadCurrentRows && !notedPending(this))
        notePending(d); // begun: a change of a table it reads makes it begin again
    return done;
}

void Recordset::setLoadCurrentRows(bool on)
{
    m_impl->loadCurrentRows = on;
}

bool Recordset::loadCurrentRows() const
{
    return m_impl->loadCurrentRows;
}

void Recordset::setLockType(LockTypeEnum lockType)
{
    if (m_impl->isOpen)
        raise(err::ObjectOpen, kRecordsetSource);
    m_impl->lock = lockType;
}

// Checks the column without reading pending rows. The Field keeps the recordset and an index, not
// a value, so it follows the cursor; it does not keep the recordset alive.
Field Recordset::field(int index)
{
    const RecordsetImpl& d = opened(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kRecordsetSource);
    return Field(this, index);
}

Field Recordset::field(const QString& name)
{
    const RecordsetImpl& d = opened(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kRecordsetSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return Field(this, c);
}

QVariant Recordset::value(int index) const
{
    const RecordsetImpl& d = live(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kRecordsetSource);
    return d.cellValue(index);
}

QVariant Recordset::value(const QString& name) const
{
    const RecordsetImpl& d = live(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kRecordsetSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return d.cellValue(c);
}

bool Recordset::bof() const
{
    return live(m_impl).atBof();
}

bool Recordset::eof() const
{
    return live(m_impl).atEof();
}

// The pattern of all moves: hold the recordset while handlers run, raise WillMove and save in
// beginMove, then set the position and raise MoveComplete in moveTo. Superseded means that a
// handler closed the recordset or read its rows anew; the move then ends without an error. With no
// rows this raises nothing and leaves both BOF and EOF true.
void Recordset::moveFirst()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    d.beginMove(adRsnMoveFirst);
    d.moveTo(0, adRsnMoveFirst);
} catch (const Superseded&) {
}

void Recordset::moveLast()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    d.beginMove(adRsnMoveLast);
    // The count is taken after beginMove, since the save may have added a row to the view or taken
    // one out.
    d.moveTo(d.count() - 1, adRsnMoveLast);
} catch (const Superseded&) {
}

void Recordset::moveNext()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (d.atEof())
        raise(err::NoCurrentRecord, kRecordsetSource);
    d.beginMove(adRsnMoveNext);
    // After a deletion the position already names the row that moved up. If row 1 of 0, 1, 2 is
    // deleted, the next row stands at 1 and the cursor stays there; adding one would skip it.
    // movePrevious needs no such case: 1 - 1 is the row before.
    d.moveTo(d.view.onDeleted ? d.view.pos : d.view.pos + 1, adRsnMoveNext);
} catch (const Superseded&) {
}

void Recordset::movePrevious()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (d.atBof())
        raise(err::NoCurrentRecord, kRecordsetSource);
    d.beginMove(adRsnMovePrevious);
    d.moveTo(d.view.pos - 1, adRsnMovePrevious);
} catch (const Superseded&) {
}

namespace {
// The view position a start argument names (BookmarkEnum as a whole number, or a bookmark).
int startPosition(RecordsetImpl& d, const QVariant& start)
{
    if (isBookmarkEnum(start)) {
        switch (start.toLongLong()) { // whole, so that no value out of range passes as one of them
        case adBookmarkCurrent:
            return d.view.pos;
        case adBookmarkFirst:
            return 0;
        case adBookmarkLast:
            return d.count() - 1;
        default:
            raise(err::InvalidArgument, kRecordsetSource);
        }
    }
    // A bookmark goes from row id to row of the store to position in the view. A row that is
    // deleted or hidden by the filter has no position and is refused like an unknown bookmark.
    const uint32_t id = bookmarkId(start);
    const int phys = id ? d.store->rowOfId(id) : -1;
    const int p = phys >= 0 && d.store->isLive(phys) ? d.posOf(phys) : -1;
    if (p < 0)
        raise(err::BadBookmark, kRecordsetSource);
    return p;
}
} // namespace

void Recordset::move(int n, const QVariant& start)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (start.isValid()) {
        // Resolved before beginMove, so that a bad start raises before a handler is called or an
        // edit saved.
        int base = startPosition(d, start);
        d.beginMove(adRsnMove);
        if (!isBookmarkEnum(start))
            base = startPosition(d, start); // positions may have moved with the save
        d.moveTo(movedBy(base, n, d.count()), adRsnMove);
        return;
    }
    // A move by zero stays where it is and has the writer refresh the current row, as resync does
    // for adAffectCurrent. It needs a row, except while a new record is being added, which
    // beginMove saves first.
    if (n == 0) {
        if (d.edit != adEditAdd && !d.hasRow())
            raise(d.view.onDeleted ? err::DeletedRow : err::NoCurrentRecord, kRecordsetSource);
        d.beginMove(adRsnMove);
        d.writer.refresh(d.view.curPhys, true);
        d.moveComplete(adRsnMove);
        return;
    }
    if ((n > 0 && d.atEof()) || (n < 0 && d.atBof()))
        raise(err::NoCurrentRecord, kRecordsetSource);
    d.beginMove(adRsnMove);
    // For a deleted row the position is that of its successor, so moving forward counts from one
    // before it: deleted at 1, a move by 1 gives 0 + 1 = 1, and a move by -1 gives 1 - 1 = 0.
    const int cur = d.view.onDeleted && n > 0 ? d.view.pos - 1 : d.view.pos;
    d.moveTo(movedBy(cur, n, d.count()), adRsnMove);
} catch (const Superseded&) {
}

// Counted from 1. A new record stands behind all others and is counted by recordCount too: with 10
// rows both give 11 during the edit.
int Recordset::absolutePosition() const
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditAdd)
        return d.count() + 1;
    if (d.count() == 0 || d.view.onDeleted)
        return adPosUnknown;
    if (d.view.pos < 0)
        return adPosBOF;
    if (d.view.pos >= d.count())
        return adPosEOF;
    return d.view.pos + 1;
}

void Recordset::setAbsolutePosition(int position)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (position < 1 || position > d.count())
        raise(err::InvalidArgument, kRecordsetSource);
    d.beginMove(adRsnMove);
    // The save in beginMove can take a row out of the view, so the position is held to the new
    // count: position 10 of 10 becomes index 8 if only 9 rows are left.
    d.moveTo(std::min(position, d.count()) - 1, adRsnMove);
} catch (const Superseded&) {
}

int Recordset::recordCount() const
{
    RecordsetImpl& d = live(m_impl);
    return d.count() + (d.edit == adEditAdd ? 1 : 0);
}

QVariant Recordset::bookmark() const
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditAdd)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Ein neuer Datensatz hat erst nach dem Speichern ein Lesezeichen."));
    if (!d.view.onDeleted && (d.view.pos < 0 || d.view.pos >= d.count()))
        raise(err::NoCurrentRecord, kRecordsetSource);
    // Handed out as a double, which holds every 32-bit row id exactly and keeps it apart from the
    // BookmarkEnum constants. A deleted current row still gives its bookmark, though going back to
    // it is refused.
    return QVariant(double(d.store->rowId(d.view.curPhys)));
}

void Recordset::setBookmark(const QVariant& bookmark)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    const uint32_t id = bookmarkId(bookmark);
    const int phys = id ? d.store->rowOfId(id) : -1;
    if (phys < 0 || !d.store->isLive(phys) || d.posOf(phys) < 0)
        raise(err::BadBookmark, kRecordsetSource);
    // The row number in the store is kept over the save and its position looked up again: the save
    // may reorder the view or push the row out of the filter.
    d.beginMove(adRsnMove);
    const int p = d.posOf(phys);
    if (p < 0)
        raise(err::BadBookmark, kRecordsetSource);
    d.moveTo(p, adRsnMove);
} catch (const Superseded&) {
}

// Compares the places of two rows in the view, so the answer depends on the current sort and
// filter. A value that cannot be a bookmark raises an error; a row without a place in the view
// gives adCompareNotComparable.
CompareEnum Recordset::compareBookmarks(const QVariant& a, const QVariant& b) const
{
    RecordsetImpl& d = live(m_impl);
    auto posOfMark = [&d](const QVariant& v) {
        const uint32_t id = bookmarkId(v);
        if (!id)
            raise(err::BadBookmark, kRecordsetSource);
        const int phys = d.store->rowOfId(id);
        return phys >= 0 ? d.posOf(phys) : -1;
    };
    const int pa = posOfMark(a), pb = posOfMark(b);
    if (pa < 0 || pb < 0)
        return adCompareNotComparable;
    return pa < pb ? adCompareLessThan : (pa > pb ? adCompareGreaterThan : adCompareEqual);
}

QString Recordset::sort() const
{
    return opened(m_impl).view.sortText(); // a setting: the rows need not be read
}

// Reads a sort text such as "[Ort] DESC, Name" into column numbers with directions. Empty parts
// are skipped, so an empty text gives no keys, which means no sort; an unknown field raises an
// error before the view changes. The text is split at every comma, also at one inside brackets.
std::vector<SortKey> RecordsetImpl::sortKeys(const QString& sort) const
{
    std::vector<SortKey> keys;
    for (QString part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        const QString upper = part.toUpper();
        // The direction is taken off before the brackets, and only with the blank before it: "Ort
        // desc" gives Ort descending, while a column named Desc or [Preis DESC] keeps its name.
        if (upper.endsWith(QLatin1String(" DESC"))) {
            desc = true;
            part.chop(5);
        } else if (upper.endsWith(QLatin1String(" ASC"))) {
            part.chop(4);
        }
        part = part.trimmed();
        if ((part.startsWith(QLatin1Char('[')) && part.endsWith(QLatin1Char(']'))) ||
            (part.startsWith(QLatin1Char('`')) && part.endsWith(QLatin1Char('`'))))
            part = part.mid(1, part.size() - 2);
        const int c = columnOf(part);
        if (c < 0)
            raise(err::ItemNotFound, kRecordsetSource,
                  QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(part));
        keys.push_back(SortKey{c, desc});
    }
    return keys;
}

void Recordset::setSort(const QString& sort)
try {
    // no sort on rows not read yet, which nobody has seen or sorted: nothing changes
    if (m_impl->isOpen && m_impl->pendingRows && sort.trimmed().isEmpty() && !m_impl->anyLiveSubscription())
        return;
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    std::vector<SortKey> keys = d.sortKeys(sort);
    // A row added here that the filter does not take leaves the view with the sort: the sort moves
    // off it, so its pending edit is saved first, as a move saves it.
    if (d.edit == adEditInProgress && d.hasRow() && !d.view.joins(d.view.curPhys))
        d.save();
    d.view.setSort(std::move(keys), sort);
    // Sorting is no move: no events are raised and the current row stays current at its new
    // position. While a record is being added there is no such row, and the position goes behind
    // the last one.
    const int keepPhys = d.edit != adEditAdd && d.hasRow() ? d.view.curPhys : -1;
    d.view.rebuild();
    if (d.edit == adEditAdd)
        d.view.pos = d.count();
    else if (keepPhys >= 0)
        d.setPos(d.posOf(keepPhys));
    else
        d.setPos(d.view.pos < 0 ? -1 : (d.view.pos >= d.count() ? d.count() : 0));
} catch (const Superseded&) {
}

QVariant Recordset::filter() const
{
    return opened(m_impl).view.filterValue(); // a setting: the rows need not be read
}

void Recordset::setFilter(const QVariant& filter)
try {
    // no filter on rows not read yet, which nobody has seen or filtered: nothing changes
    if (m_impl->isOpen && m_impl->pendingRows && !m_impl->anyLiveSubscription() &&
        (!filter.isValid() || isNullValue(filter) ||
         (filter.typeId() != QMetaType::QString && filter.typeId() != QMetaType::QByteArray &&
          filter.typeId() != QMetaType::QVariantList && filter.typeId() != QMetaType::QStringList &&
          filter.canConvert<int>() && filter.toInt() == adFilterNone)))
        return;
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    // The filter is first read completely into these variables and handed to the view only after
    // beginMove, so a filter that cannot be read raises an error with the old filter, the cursor
    // and a running edit unchanged.
    std::shared_ptr<const Criteria> crit;
    std::vector<uint32_t> marks;
    bool byMarks = false;
    // What filter() returns when none is set, also after a blank text was given.
    QVariant stored = QVariant(0);
    const int id = filter.typeId();
    if (!filter.isValid() || isNullValue(filter)) {
        // no filter
    } else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString text = filter.toString();
        if (!text.trimmed().isEmpty()) {
            crit = Criteria::parseCached(text, *d.store); // a walk sets the same filters again and again
            stored = QVariant(text);
        }
    } else if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        // byMarks tells an empty list of bookmarks from no filter at all. The entries are checked
        // only for being possible bookmarks, not for rows that exist.
        byMarks = true;
        const QVariantList list = filter.toList();
        for (const QVariant& v : list) {
            const uint32_t bm = bookmarkId(v);
            if (!bm)
                raise(err::BadBookmark, kRecordsetSource);
            marks.push_back(bm);
        }
        stored = QVariant(list);
    } else if (filter.canConvert<int>()) {
        // Of the groups, only these two are taken, and both leave all rows in the view.
        const int group = filter.toInt();
        if (group != adFilterNone && group != adFilterFetchedRecords)
            raise(err::FeatureNotAvailable, kRecordsetSource,
                  QStringLiteral("Diese Filterart wird nicht unterstützt."));
    } else {
        raise(err::InvalidArgument, kRecordsetSource);
    }
    d.beginMove(adRsnMove);
    d.view.setFilter(std::move(crit), std::move(marks), byMarks, stored);
    d.view.rebuild();
    d.moveTo(0, adRsnMove);
} catch (const Superseded&) {
}

namespace {

// Find with criteria already read: from the current row or from start, skipRecords passed first.
void findRow(RecordsetImpl& d, const Criteria& crit, int skipRecords, SearchDirectionEnum direction,
             const QVariant& start)
{
    if (!crit.isSingleComparison())
        raise(err::InvalidArgument, kRecordsetSource,
              QStringLiteral("Find erlaubt nur ein Kriterium für ein Feld: \"%1\".").arg(crit.text()));
    // Without a start the search needs a place to begin. A deleted row and a new record count as
    // one; BOF, EOF and an empty recordset do not.
    if (!start.isValid() && d.edit != adEditAdd && !d.view.onDeleted && (d.atBof() || d.atEof()))
        raise(err::NoCurrentRecord, kRecordsetSource);
    if (start.isValid())
        startPosition(d, start); // a bad start bookmark is refused before anything moves
    d.beginMove(adRsnMove);
    const bool forward = direction != adSearchBackward;
    int sp;
    // Looked up again after beginMove, whose save may have moved the row. For a deleted row the
    // position already names its successor, so a search backward begins one before it.
    if (start.isValid())
        sp = startPosition(d, start);
    else if (d.view.onDeleted)
        sp = forward ? d.view.pos : d.view.pos - 1;
    else
        sp = d.view.pos;
    // The skip runs in the direction of the search: from position 4, skipping 1 gives 5 forward
    // and 3 backward. It is widened before it is negated, as the smallest int has no positive
    // counterpart.
    sp = movedBy(sp, forward ? int64_t(skipRecords) : -int64_t(skipRecords), d.count());
    const int found = d.view.find(crit, sp, forward);
    // Without a match the cursor ends at EOF after a search forward and at BOF after one backward,
    // which is how callers see that nothing was found.
    d.moveTo(found >= 0 ? found : (forward ? d.count() : -1), adRsnMove);
}

} // namespace

void Recordset::find(const QString& criteria, int skipRecords, SearchDirectionEnum direction,
                     const QVariant& start)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    findRow(d, *Criteria::parseCached(criteria, *d.store), skipRecords, direction, start);
} catch (const Superseded&) {
}

void Recordset::findEqual(const QString& field, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    // The criterion is made from the field and the value directly, so the caller need not quote
    // the value into a text.
    findRow(d, *Criteria::equal(field, value, *d.store), 0, adSearchForward, QVariant());
} catch (const Superseded&) {
}

void Recordset::appendWritten(const QString& statement, const QVariantList& values)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    live(m_impl).appendWritten(statement, values);
} catch (const Superseded&) {
}

void Recordset::appendWrittenWhenNeeded(const QString& statement, const QVariantList& values)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = opened(m_impl);
    // Someone who sees the rows or their moves (an edit, a clone or a group sharing the rows, a
    // handler of the events) takes them in at once.
    if (d.pendingRows || d.pendingWritten || d.edit != adEditNone || !d.conn || d.store.use_count() > 1 ||
        d.anyLiveSubscription()) {
        live(m_impl).appendWritten(statement, values);
        return;
    }
    // The reader must be in place before notePending, which takes the connection and the tables
    // from it. writtenBegun is false until the first row is read; with loadCurrentRows,
    // loadPendingRecordsets may then leave the reader waiting over a change.
    d.pendingWritten = d.readerOfWritten(statement, values);
    d.writtenBegun = false;
    // read before the next statement that changes the table, as the rows of an open are
    notePending(d);
} catch (const Superseded&) {
}

namespace {

// forgetDeleted with the criteria that read gives for the recordset's rows.
template <typename Read> void forgetRows(const std::unique_ptr<RecordsetImpl>& impl, const Read& read)
{
    // Rows not read yet need no search: the requery arms their reader again, and rows deleted in
    // the database by then will not come back with it. Otherwise live gives the recordset with its
    // rows, on whose store the criterion is read.
    RecordsetImpl& d = *impl;
    if (d.isOpen && d.pendingRows && d.loadCurrentRows) {
        d.requery(); // no row read yet has been seen: all are read when first needed
        return;
    }
    RecordsetImpl& l = live(impl);
    l.forgetDeleted([&] { return read(*l.store); });
}

} // namespace

void Recordset::forgetDeleted(const QString& criteria)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    forgetRows(m_impl, [&](const RowStore& store) { return Criteria::parseCached(criteria, store); });
} catch (const Superseded&) {
}

void Recordset::forgetDeleted(const QString& field, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    forgetRows(m_impl, [&](const RowStore& store) {
        return std::shared_ptr<const Criteria>(Criteria::equal(field, value, store));
    });
} catch (const Superseded&) {
}

void Recordset::requery()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = *m_impl;
    if (d.isOpen && d.pendingRows && d.loadCurrentRows) {
        d.requery(); // nothing read before the handlers of its events look
        return;
    }
    live(m_impl).requery();
} catch (const Superseded&) {
}

void Recordset::resync(AffectEnum affect, ResyncEnum)
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit != adEditNone)
        raise(err::IllegalOperation, kRecordsetSource);
    // Only adAffectCurrent means the current row; every other value refreshes all rows with the
    // recordset's own statement and current values. A running edit is refused, as its row would
    // change beneath it.
    if (affect == adAffectCurrent) {
        d.requireRow();
        if (!d.connected())
            raise(err::InvalidConnection, kRecordsetSource);
        d.writer.refresh(d.view.curPhys, true);
    } else {
        d.writer.refreshAll(d.statement, d.command ? d.command->boundValues() : d.values);
    }
}

// The clone shares the rows and their stored forms but has its own view, cursor, edit and
// subscriptions; it starts at the first row without taking over sort or filter. Rows added or
// deleted through one reach the other when its view syncs. While both hold the store, releaseRows
// does nothing and written rows are taken in at once.
RecordsetPtr Recordset::clone(LockTypeEnum lockType)
{
    RecordsetImpl& d = live(m_impl);
    RecordsetPtr c = Recordset::create();
    RecordsetImpl& e = *c->m_impl;
    e.source = d.source;
    e.statement = d.statement;
    e.values = d.values;
    e.command = d.command;
    e.conn = d.conn;
    e.originConn = d.originConn;
    e.lock = lockType == adLockUnspecified ? d.lock : lockType;
    e.store = d.store;
    e.forms = d.forms;
    e.writer.updateCriteria = d.writer.updateCriteria;
    e.writer.uniqueTable = d.writer.uniqueTable;
    e.isOpen = true;
    e.buildNames();
    e.attachWriter();
    e.view.attach(e.store.get());
    e.view.markSynced();
    e.setPos(0);
    if (e.conn)
        detail::implOf(*e.conn).registerRecordset(c);
    return c;
}

bool Recordset::supports(CursorOptionEnum option) const
{
    const RecordsetImpl& d = *m_impl;
    switch (option) {
    case adAddNew:
    case adDelete:
    case adUpdate:
        return d.isOpen && d.lock != adLockReadOnly;
    case adResync:
        return d.conn != nullptr;
    case adIndex:
    case adSeek:
        return false;
    default:
        return true;
    }
}

// The two properties with an effect live in the writer. The others are only remembered, under
// their folded name, so that code setting them can read them back; those known but never set give
// an empty QVariant, and any other name raises an error. The list of known names must match that
// in setDynamicProperty.
QVariant Recordset::dynamicProperty(const QString& name) const
{
    const RecordsetImpl& d = *m_impl;
    if (name.compare(QLatin1String("Update Criteria"), Qt::CaseInsensitive) == 0)
        return QVariant(d.writer.updateCriteria);
    if (name.compare(QLatin1String("Unique Table"), Qt::CaseInsensitive) == 0)
        return QVariant(d.writer.uniqueTable);
    auto it = d.otherProperties.constFind(name.toCaseFolded());
    if (it != d.otherProperties.constEnd())
        return it.value();
    static const char* known[] = {"Unique Schema", "Unique Catalog", "Resync Command", "Update Resync"};
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return QVariant();
    raise(err::ItemNotFound, kRecordsetSource,
          QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

void Recordset::setDynamicProperty(const QString& name, const QVariant& value)
{
    RecordsetImpl& d = *m_impl;
    if (name.compare(QLatin1String("Update Criteria"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || v < adCriteriaKey || v > adCriteriaTimeStamp)
            raise(err::InvalidArgument, kRecordsetSource);
        // The time stamp criterion is accepted but kept as the key criterion, and reading the
        // property back gives the latter.
        d.writer.updateCriteria = v == adCriteriaTimeStamp ? adCriteriaKey : v;
        return;
    }
    if (name.compare(QLatin1String("Unique Table"), Qt::CaseInsensitive) == 0) {
        QString& uniqueTable = d.writer.uniqueTable;
        uniqueTable = value.toString().trimmed();
        if (uniqueTable.startsWith(QLatin1Char('[')) && uniqueTable.endsWith(QLatin1Char(']')))
            uniqueTable = uniqueTable.mid(1, uniqueTable.size() - 2);
        return;
    }
    static const char* known[] = {"Unique Schema", "Unique Catalog", "Resync Command", "Update Resync"};
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
            d.otherProperties.insert(name.toCaseFolded(), value);
            return;
        }
    raise(err::ItemNotFound, kRecordsetSource,
          QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

// Each of these methods fills the one handler that belongs to its kind and files the subscription
// under that kind. The two must match, since the raise method of a kind calls just that member.
EventConnection Recordset::onWillMove(QObject* context, WillMoveHandler handler)
{
    Subscription s;
    s.willMove = std::move(handler);
    return m_impl->subscribe(EvWillMove, context, std::move(s));
}

EventConnection Recordset::onMoveComplete(QObject* context, MoveCompleteHandler handler)
{
    Subscription s;
    s.moveComplete = std::move(handler);
    return m_impl->subscribe(EvMoveComplete, context, std::move(s));
}

EventConnection Recordset::onWillChangeField(QObject* context, WillChangeFieldHandler handler)
{
    Subscription s;
    s.willChangeField = std::move(handler);
    return m_impl->subscribe(EvWillChangeField, context, std::move(s));
}

EventConnection Recordset::onFieldChangeComplete(QObject* context, FieldChangeCompleteHandler handler)
{
    Subscription s;
    s.fieldChangeComplete = std::move(handler);
    return m_impl->subscribe(EvFieldChangeComplete, context, std::move(s));
}

EventConnection Recordset::onWillChangeRecord(QObject* context, WillChangeRecordHandler handler)
{
    Subscription s;
    s.willChangeRecord = std::move(handler);
    return m_impl->subscribe(EvWillChangeRecord, context, std::move(s));
}

EventConnection Recordset::onRecordChangeComplete(QObject* context, RecordChangeCompleteHandler handler)
{
    Subscription s;
    s.recordChangeComplete = std::move(handler);
    return m_impl->subscribe(EvRecordChangeComplete, context, std::move(s));
}

// Ends the subscriptions made with this context. They are marked before they are erased because a
// dispatch under way may still hold them in its snapshot. Those made without a context are not
// touched and end through their EventConnection.
void Recordset::disconnectEvents(QObject* context)
{
    for (auto& list : m_impl->subs) {
        for (auto& s : list)
            if (s->hasContext && s->context == context)
                s->alive = false;
        std::erase_if(list, [](const std::shared_ptr<Subscription>& s) { return !s->alive; });
    }
    m_impl->noteSubscriptions();
}

// ---- Field and Fields ------------------------------------------------------------------------------

namespace {
// Checks on each use that the recordset is open and still has the column, as a Field may be older
// than the last requery or close. The reference points into the store, so it must not be kept over
// anything that replaces the rows.
const ColumnMeta& metaOf(Recordset* rs, int index)
{
    RecordsetImpl& d = detail::implOf(*rs);
    d.requireOpen();
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kFieldSource);
    // an expression column takes its type from its first value
    if ((d.pendingRows || d.pendingWritten) && d.store->columns[size_t(index)].typeFromValue)
        d.loadPending();
    return d.store->columns[size_t(index)];
}
} // namespace

QString Field::name() const
{
    return metaOf(m_rs, m_index).name;
}

DataTypeEnum Field::type() const
{
    return metaOf(m_rs, m_index).type;
}

int Field::definedSize() const
{
    return metaOf(m_rs, m_index).definedSize;
}

int Field::attributes() const
{
    return metaOf(m_rs, m_index).attributes;
}

// Null gives 0, text its length in characters and long binary data its bytes: "Ort" gives 3. Types
// of fixed width give their defined size.
int Field::actualSize() const
{
    const ColumnMeta& m = metaOf(m_rs, m_index);
    const QVariant v = value();
    if (isNullValue(v))
        return 0;
    if (m.storage == Storage::Text)
        return m.type == adLongVarBinary ? int(v.toByteArray().size()) : int(v.toString().size());
    return m.definedSize;
}

QVariant Field::value() const
{
    return m_rs->value(m_index);
}

void Field::setValue(const QVariant& value) const
{
    m_rs->setValue(m_index, value);
}

QVariant Field::originalValue() const
{
    // Called for its checks only. The value then comes from the store and passes over the edit
    // buffer, so during an edit it is the one from before the change; a new record has none.
    metaOf(m_rs, m_index);
    RecordsetImpl& d = detail::implOf(*m_rs);
    d.loadPending();
    d.sync();
    if (d.edit == adEditAdd)
        return QVariant();
    if (!d.view.onDeleted && (d.view.pos < 0 || d.view.pos >= d.count()))
        raise(err::NoCurrentRecord, kFieldSource);
    return d.store->value(d.view.curPhys, m_index);
}

QVariant Field::underlyingValue() const
{
    return originalValue();
}

QString Field::baseTableName() const
{
    return metaOf(m_rs, m_index).baseTable;
}

QString Field::baseColumnName() const
{
    return metaOf(m_rs, m_index).baseColumn;
}

QVariant Field::dynamicProperty(const QString& name) const
{
    const ColumnMeta& m = metaOf(m_rs, m_index);
    if (name.compare(QLatin1String("Optimize"), Qt::CaseInsensitive) == 0)
        return QVariant(detail::implOf(*m_rs).store->indexWanted(m_index));
    if (name.compare(QLatin1String("BaseTableName"), Qt::CaseInsensitive) == 0)
        return QVariant(m.baseTable);
    if (name.compare(QLatin1String("BaseColumnName"), Qt::CaseInsensitive) == 0)
        return QVariant(m.baseColumn);
    if (name.compare(QLatin1String("KeyColumn"), Qt::CaseInsensitive) == 0)
        return QVariant(m.key);
    raise(err::ItemNotFound, kFieldSource,
          QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

void Field::setDynamicProperty(const QString& name, const QVariant& value) const
{
    metaOf(m_rs, m_index);
    if (name.compare(QLatin1String("Optimize"), Qt::CaseInsensitive) == 0) {
        // Only switching on has an effect; false is accepted and leaves an existing index alone.
        if (value.toBool()) {
            RecordsetImpl& d = detail::implOf(*m_rs);
            // rows still to be read: the index is built by the first find that needs it
            if (d.pendingRows)
                d.store->wantIndex(m_index);
            else
                d.store->index(m_index);
        }
        return;
    }
    raise(err::ItemNotFound, kFieldSource,
          QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

// While closed, the collection shows the fields appended so far; once open, the columns of the
// store.
int Fields::count() const
{
    const RecordsetImpl& d = detail::implOf(*m_rs);
    return d.isOpen ? int(d.store->columns.size()) : int(d.appended.size());
}

Field Fields::item(int index) const
{
    if (index < 0 || index >= count())
        raise(err::ItemNotFound, kRecordsetSource);
    return Field(m_rs, index);
}

Field Fields::item(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        raise(err::ItemNotFound, kRecordsetSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return Field(m_rs, i);
}

int Fields::indexOf(const QString& name) const
{
    const RecordsetImpl& d = detail::implOf(*m_rs);
    if (d.isOpen)
        return d.columnOf(name);
    // The name table exists only while the recordset is open, so the appended fields are searched
    // one by one.
    for (size_t i = 0; i < d.appended.size(); ++i)
        if (d.appended[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Collects a column for a later open without a source, hence only while closed. Names must differ
// by more than case, or lookup by name would never reach the second.
void Fields::append(const QString& name, DataTypeEnum type, int definedSize, int attributes)
{
    RecordsetImpl& d = detail::implOf(*m_rs);
    if (d.isOpen)
        raise(err::ObjectOpen, kRecordsetSource);
    if (name.isEmpty() || indexOf(name) >= 0)
        raise(err::InvalidArgument, kRecordsetSource,
              QStringLiteral("Der Feldname '%1' ist leer oder doppelt.").arg(name));
    ColumnMeta m;
    m.name = name;
    m.type = type;
    // A missing size comes from the type: adInteger with 0 gets 4. A type without storage of its
    // own is marked to take its type from a value, and every appended column counts as updatable,
    // whatever attributes were passed.
    m.definedSize = definedSize > 0 ? definedSize : defaultSize(type);
    m.storage = storageOf(type);
    m.typeFromValue = m.storage == Storage::None;
    m.attributes = attributes | adFldUpdatable;
    if (type == adLongVarWChar || type == adLongVarBinary)
        m.attributes |= adFldLong;
    d.appended.push_back(m);
}

} // namespace ado
