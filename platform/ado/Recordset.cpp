// The recordset: its open and close, field names, the cursor and its moves, the fields' values,
// sort, filter and find, the edits and the writing of rows to the database, requery and clone, and
// the record events. The rows it reads when they are first needed are read in PendingRows.cpp.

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

const QString kRecordsetSource = QStringLiteral("ado.Recordset");
const QString kFieldSource = QStringLiteral("ado.Field");

// Hash of a name without regard to case, over its length and at most its first and last four
// characters (enough to tell the columns of a recordset apart; equal hashes are compared in full).
uint32_t foldHash(const QString& s)
{
    const char16_t* const begin = reinterpret_cast<const char16_t*>(s.constData());
    const qsizetype n = s.size();
    uint32_t h = 2166136261u ^ uint32_t(n);
    auto mix = [&h](char16_t u) {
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

bool isBookmarkEnum(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::Short || id == QMetaType::ULongLong;
}

// A view position moved by n rows, held to BOF (-1) and EOF (count).
int movedBy(int position, int64_t n, int count)
{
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
    if (!ok || !(id >= 1 && id <= double(std::numeric_limits<uint32_t>::max())) || id != std::floor(id))
        return 0;
    return uint32_t(id);
}

// ---- Names -----------------------------------------------------------------------------------------

void RecordsetImpl::buildNames()
{
    const auto& cols = store->columns;
    size_t size = 16;
    while (size < cols.size() * 2)
        size *= 2;
    nameSlots.assign(size, {0u, -1});
    nameHits.fill(NameHit{});
    for (size_t i = 0; i < cols.size(); ++i) {
        const uint32_t h = foldHash(cols[i].name);
        size_t s = h & (size - 1);
        bool dup = false;
        while (nameSlots[s].second >= 0) {
            if (nameSlots[s].first == h &&
                cols[size_t(nameSlots[s].second)].name.compare(cols[i].name, Qt::CaseInsensitive) == 0) {
                dup = true;
                break;
            }
            s = (s + 1) & (size - 1);
        }
        if (!dup)
            nameSlots[s] = {h, int(i)};
    }
}

int RecordsetImpl::columnLookup(const QString& name) const
{
    if (nameSlots.empty())
        return -1;
    const void* const data = name.constData();
    NameHit* const set = nameSet(data);
    const uint32_t h = foldHash(name);
    const size_t mask = nameSlots.size() - 1;
    for (size_t s = h & mask;; s = (s + 1) & mask) {
        const auto& slot = nameSlots[s];
        if (slot.second < 0)
            return -1;
        if (slot.first != h)
            continue;
        // callers mostly spell the name as the column does: the exact comparison first
        const QString& column = store->columns[size_t(slot.second)].name;
        if (column == name || column.compare(name, Qt::CaseInsensitive) == 0) {
            if (set[0].data != data)
                set[1] = set[0]; // the name found before stays in the other way
            set[0] = NameHit{data, slot.second};
            return slot.second;
        }
    }
}

// ---- Opening ---------------------------------------------------------------------------------------

void RecordsetImpl::openOn(const ConnectionPtr& c, const QString& src, const QVariantList& vals,
                           LockTypeEnum lk, int options, const CommandPtr& cmd)
{
    refuseInWillEvent(QStringLiteral("geöffnet"));
    if (isOpen)
        raise(err::ObjectOpen, kRecordsetSource);
    if (!c || !c->isOpen())
        raise(err::InvalidConnection, kRecordsetSource);
    ConnectionImpl& ci = detail::implOf(*c);
    ci.clearErrors();
    const int kind = options == adCmdTableDirect ? adCmdTable : (options & 0xff);
    QString name = src.trimmed();
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    bool table = kind == adCmdTable;
    if (!table && kind != adCmdText) {
        const bool single =
            !name.isEmpty() && !name.contains(QLatin1Char(' ')) && !name.contains(QLatin1Char('('));
        table = single && ci.isTableOrView(name);
    }
    const QString jet = table ? QStringLiteral("SELECT * FROM [%1]").arg(name) : src;
    std::unique_ptr<RowReader> reader;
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
    source = src;
    statement = jet;
    values = vals;
    command = cmd;
    conn = c;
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
    if (reader) {
        pendingRows = std::move(reader);
        // rows of the time they are needed: nothing to do before a change until some are read
        if (!loadCurrentRows)
            notePending(*this);
    }
}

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

void RecordsetImpl::close()
{
    if (!isOpen)
        return;
    ++generation;
    pendingRows.reset();
    pendingWritten.reset();
    writer.attach(nullptr, nullptr);
    edit = adEditNone;
    pending.release();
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

void RecordsetImpl::refuseInWillEvent(const QString& what) const
{
    if (willDepth > 0)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Das Recordset kann nicht %1 werden, während eines seiner Ereignisse WillMove, "
                             "WillChangeField oder WillChangeRecord behandelt wird.")
                  .arg(what));
}

void RecordsetImpl::requireSameRow(int phys, EditModeEnum mode) const
{
    if (edit != mode || view.curPhys != phys || view.onDeleted)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Ein Ereignis hat den aktuellen Datensatz gewechselt oder seine Bearbeitung "
                             "beendet; der Vorgang galt dem Datensatz davor."));
}

void RecordsetImpl::requireCurrentRow() const
{
    if (view.onDeleted)
        raise(err::DeletedRow, kRecordsetSource);
    if (view.pos < 0 || view.pos >= count())
        raise(err::NoCurrentRecord, kRecordsetSource);
}

bool RecordsetImpl::atBof() const
{
    return edit != adEditAdd && !view.onDeleted && (view.pos < 0 || count() == 0);
}

bool RecordsetImpl::atEof() const
{
    return edit != adEditAdd && !view.onDeleted && (view.pos >= count() || count() == 0);
}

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

QVariant RecordsetImpl::cellValue(int col) const
{
    if (edit != adEditNone && pending.changed[size_t(col)])
        return pending.buffer[size_t(col)].toVariant();
    if (edit == adEditAdd)
        return QVariant();
    requireRow();
    return store->value(view.curPhys, col);
}

// ---- Editing ---------------------------------------------------------------------------------------

void RecordsetImpl::checkWritableColumn(int col) const
{
    const ColumnMeta& m = store->columns[size_t(col)];
    if (!connected())
        return;
    if (m.tableIndex < 0)
        raise(err::ErrorsOccurred, kFieldSource,
              QStringLiteral("Das Feld '%1' ist berechnet und kann nicht geändert werden.").arg(m.name));
    const QString& uniqueTable = writer.uniqueTable;
    if (!uniqueTable.isEmpty() &&
        store->tables[size_t(m.tableIndex)].name.compare(uniqueTable, Qt::CaseInsensitive) != 0)
        raise(err::ErrorsOccurred, kFieldSource,
              QStringLiteral("Das Feld '%1' gehört nicht zur Tabelle '%2', in die geschrieben wird.")
                  .arg(m.name, uniqueTable));
}

void RecordsetImpl::noteForm(AppendForms& forms, size_t row, int col, const Cell& cell) const
{
    // a text goes into the table and into the store in the same UTF-8 form, a date packed once
    const ColumnMeta& m = store->columns[size_t(col)];
    if (cell.kind != Cell::Other || m.type == adBoolean)
        return;
    const int id = typeIdOf(cell.other);
    if (id == QMetaType::QString && m.storage == Storage::Text) {
        forms.set(row, col, *static_cast<const QString*>(cell.other.constData()));
    } else if (id == QMetaType::QDateTime && m.storage == Storage::Date) {
        const QDateTime& d = *static_cast<const QDateTime*>(cell.other.constData());
        if (d.isValid())
            forms.setDate(row, col, packDate(d));
    }
}

void RecordsetImpl::addRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows, bool hold)
{
    requireUpdatable();
    if (rows.empty())
        return;
    const int ncols = int(store->columns.size());
    for (size_t k = 0; k < columns.size(); ++k) {
        const int c = columns[k];
        if (c < 0 || c >= ncols ||
            std::find(columns.begin(), columns.begin() + std::ptrdiff_t(k), c) !=
                columns.begin() + std::ptrdiff_t(k))
            raise(err::InvalidArgument, kRecordsetSource);
        requireWritableColumn(c);
    }
    for (const QVariantList& row : rows)
        if (size_t(row.size()) != columns.size())
            raise(err::InvalidArgument, kRecordsetSource);
    if (hold) {
        beginMove(adRsnMove); // a pending edit is saved first
        if (edit != adEditNone)
            raise(err::IllegalOperation, kRecordsetSource);
    }
    // Rows go to the table and into the store one statement's rows at a time, so that a failing
    // statement leaves the store holding exactly the rows the table got.
    const size_t kSlice = rowsPerInsert(columns.size());
    std::vector<EditBuffer> edits;
    std::vector<std::vector<std::pair<int, QVariant>>> formsOf;
    AppendForms forms; // the texts and dates of a slice as the INSERT and the store take them
    int lastPhys = -1;
    const auto append = [&](size_t n) {
        if (!hold)
            return; // the rows are read with the others when first needed
        for (size_t k = 0; k < n; ++k) {
            const int phys = store->appendRow(edits[k].buffer, edits[k].changedCols.span(), &forms, k);
            if (connected())
                writer.inserted(phys, formsOf[k]);
            view.appendRow(phys);
            lastPhys = phys;
        }
    };
    const auto finish = [&] {
        if (lastPhys < 0)
            return;
        view.markSynced();
        setPos(posOf(lastPhys));
        moveComplete(adRsnMove);
    };
    for (size_t first = 0; first < rows.size(); first += kSlice) {
        const size_t n = std::min(kSlice, rows.size() - first);
        edits.resize(n);
        forms.reset(n, size_t(ncols));
        for (size_t k = 0; k < n; ++k) {
            EditBuffer& e = edits[k];
            e.reset(size_t(ncols));
            const QVariantList& values = rows[first + k];
            for (size_t j = 0; j < columns.size(); ++j) {
                const int c = columns[j];
                const ColumnMeta& m = store->columns[size_t(c)];
                const QVariant& v = values[qsizetype(j)];
                const bool keep = m.storage == Storage::None || keepsItsForm(v, m.type, m.definedSize);
                Cell& cell = e.buffer[size_t(c)];
                cell.set(keep ? v : convertForColumn(v, m.type, m.definedSize, m.name));
                e.markChanged(c);
                noteForm(forms, k, c, cell);
            }
        }
        if (connected()) {
            size_t done = 0;
            try {
                writer.insertMany(edits, formsOf, done, &forms);
            } catch (...) {
                append(done);
                finish();
                throw;
            }
        } else {
            formsOf.assign(n, {});
        }
        append(n);
    }
    finish();
}

namespace {
// The writes of a batch as one unit: a transaction of its own that takes the write lock at once
// (waiting for another writer up to the busy time-out), or a savepoint inside the transaction that
// is open. Taken back unless committed; a commit that fails leaves it to be taken back.
class BatchTransaction {
public:
    explicit BatchTransaction(ConnectionImpl& c) : m_c(c), m_own(sqlite3_get_autocommit(c.db()) != 0)
    {
        exec(m_own ? (c.isReadOnly() ? "BEGIN" : "BEGIN IMMEDIATE") : "SAVEPOINT ado_rows");
        m_active = true;
    }
    BatchTransaction(const BatchTransaction&) = delete;
    BatchTransaction& operator=(const BatchTransaction&) = delete;
    ~BatchTransaction()
    {
        if (m_active && m_c.db())
            sqlite3_exec(m_c.db(), m_own ? "ROLLBACK" : "ROLLBACK TO ado_rows; RELEASE ado_rows", nullptr,
                         nullptr, nullptr);
    }
    void commit()
    {
        // (a handler may have closed the connection, or ended the transaction the savepoint was
        // in: then nothing is left to commit or release)
        if (m_c.db() && (m_own || !sqlite3_get_autocommit(m_c.db())))
            exec(m_own ? "COMMIT" : "RELEASE ado_rows");
        m_active = false;
    }

private:
    void exec(const char* sql)
    {
        auto lease = m_c.prepare(QString::fromLatin1(sql));
        m_c.stepDone(lease.get());
    }
    ConnectionImpl& m_c;
    bool m_own;
    bool m_active = false;
};
} // namespace

void RecordsetImpl::journalCells(int row, const EditBuffer& e)
{
    if (!journal)
        return;
    for (int c : e.changedCols) {
        RowStore::HeldCell held = store->heldCell(row, c);
        RowsJournal::Cell& cell =
            journal->cells.emplace_back(RowsJournal::Cell{row, c, held.bits, held.null});
        const QVariant* form = forms ? forms->find(row, c) : nullptr;
        if (held.odd || form) {
            cell.rare = int32_t(journal->rare.size());
            journal->rare.push_back(
                {std::move(held.odd), form ? std::optional<QVariant>(*form) : std::nullopt});
        }
    }
    journal->dbDeleted.emplace_back(row, store->isDbDeleted(row));
}

void RecordsetImpl::RowsJournal::append(const RowsJournal& later)
{
    const int32_t shift = int32_t(rare.size());
    for (RowsJournal::Cell c : later.cells) {
        if (c.rare >= 0)
            c.rare += shift;
        cells.push_back(c);
    }
    rare.insert(rare.end(), later.rare.begin(), later.rare.end());
    dbDeleted.insert(dbDeleted.end(), later.dbDeleted.begin(), later.dbDeleted.end());
    added.insert(added.end(), later.added.begin(), later.added.end());
}

void RecordsetImpl::takeBack(const RowsJournal& j)
{
    for (auto it = j.cells.rbegin(); it != j.cells.rend(); ++it) {
        const RowsJournal::Rare* rare = it->rare >= 0 ? &j.rare[size_t(it->rare)] : nullptr;
        store->restoreCell(it->row, it->col,
                           RowStore::HeldCell{it->bits, it->null, rare ? rare->odd : std::nullopt});
        if (forms) {
            if (rare && rare->form)
                forms->set(it->row, it->col, *rare->form);
            else
                forms->erase(it->row, it->col);
        }
    }
    for (auto it = j.dbDeleted.rbegin(); it != j.dbDeleted.rend(); ++it)
        store->setDbDeleted(it->first, it->second);
    for (int row : j.added)
        store->markDeleted(row); // (the views take it out at their next sync)
}

void RecordsetImpl::updateRows(const std::vector<Recordset::RowChange>& rows)
{
    requireUpdatable();
    if (rows.empty())
        return;
    if (edit != adEditNone)
        save(); // as the move to the first row would; it is not part of the batch
    // every bookmark and field is checked before anything is written
    const int ncols = int(store->columns.size());
    for (const Recordset::RowChange& r : rows) {
        const uint32_t id = bookmarkId(r.bookmark);
        const int phys = id ? store->rowOfId(id) : -1;
        if (phys < 0 || !store->isLive(phys) || posOf(phys) < 0)
            raise(err::BadBookmark, kRecordsetSource);
        for (const auto& [col, v] : r.values) {
            if (col < 0 || col >= ncols)
                raise(err::ItemNotFound, kRecordsetSource);
            requireWritableColumn(col);
        }
    }
    // The batch is written as one: when a row fails, the database takes back the rows written
    // before it and the journal the rows held, and no edit is left pending.
    const ConnectionPtr connection = conn; // a handler may close the recordset or the connection
    std::optional<BatchTransaction> batch;
    if (connected())
        batch.emplace(detail::implOf(*connection));
    RowsJournal rowsBefore;
    {
        // The journal notes a cell per value given: its room is taken at once, not grown by
        // copying what it holds again and again (a batch of many rows notes millions of cells).
        size_t cells = 0;
        for (const Recordset::RowChange& r : rows)
            cells += r.values.size();
        rowsBefore.cells.reserve(cells);
        rowsBefore.dbDeleted.reserve(rows.size());
    }
    struct Journalling {
        RowsJournal*& slot;
        RowsJournal* outer;
        ~Journalling() { slot = outer; }
    } journalling{journal, std::exchange(journal, &rowsBefore)};
    const uint64_t rowsRead = generation;
    const auto superseded = [&] { return !isOpen || generation != rowsRead; };
    try {
        if (anySubscription()) {
            // handlers see every row as the calls one by one show it
            for (const Recordset::RowChange& r : rows) {
                q->setBookmark(r.bookmark);
                for (size_t k = 0; k < r.values.size() && !superseded(); ++k)
                    q->setValue(r.values[k].first, r.values[k].second);
                if (!superseded())
                    q->update();
                if (superseded())
                    throw Superseded{};
            }
        } else {
            EditBuffer e;
            e.reset(size_t(ncols));
            for (const Recordset::RowChange& r : rows) {
                const int phys = store->rowOfId(bookmarkId(r.bookmark));
                e.reset(size_t(ncols));
                for (const auto& [col, v] : r.values) {
                    const ColumnMeta& m = store->columns[size_t(col)];
                    const bool keep = m.storage == Storage::None || keepsItsForm(v, m.type, m.definedSize);
                    e.buffer[size_t(col)].set(keep ? v : convertForColumn(v, m.type, m.definedSize, m.name));
                    e.markChanged(col);
                }
                if (e.changedCols.n == 0)
                    continue;
                journalCells(phys, e);
                if (connected())
                    writer.update(phys, e);
                for (int c : e.changedCols)
                    store->setValue(phys, c, e.buffer[size_t(c)].toVariant());
                store->setDbDeleted(phys, false);
            }
        }
        if (batch)
            batch->commit();
        if (RowsJournal* outer = journalling.outer)
            outer->append(rowsBefore); // a batch inside another's (from a handler), which may still fail
    } catch (const Superseded&) {
        // a handler closed the recordset or read its rows anew (which show what was written)
        if (batch)
            batch->commit();
        throw;
    } catch (...) {
        batch.reset(); // the database takes the batch back
        if (!superseded()) {
            takeBack(rowsBefore);
            if (edit == adEditInProgress) {
                edit = adEditNone; // the failing row's edit goes with the batch
                resetEdit();
            }
        }
        throw;
    }
}

void RecordsetImpl::deleteGroup()
{
    requireUpdatable();
    if (edit == adEditAdd)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral(
                  "Ein neuer, noch nicht gespeicherter Datensatz kann nicht gelöscht werden; verwerfen "
                  "Sie ihn mit CancelUpdate."));
    if (!view.filtered())
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral("Eine Gruppe von Datensätzen wird durch einen Filter bestimmt."));
    std::vector<int> rows(static_cast<size_t>(count()));
    for (int p = 0; p < count(); ++p)
        rows[size_t(p)] = physAt(p);
    if (!willChangeRecord(adRsnDelete))
        raise(err::Cancelled, kRecordsetSource);
    if (connected()) {
        const ConnectionPtr connection = conn; // a handler may close the recordset or the connection
        BatchTransaction batch(detail::implOf(*connection));
        try {
            writer.removeMany(rows);
            batch.commit();
        } catch (const com::ComError& e) {
            recordChangeFailed(adRsnDelete, Error{e.number(), e.source(), e.description()});
            throw;
        }
    }
    edit = adEditNone;
    resetEdit();
    for (int row : rows)
        store->markDeleted(row);
    view.rebuild();
    setPos(0);
    recordChangeComplete(adRsnDelete);
}

inline __attribute__((always_inline)) void RecordsetImpl::setField(int col, const QVariant& v)
{
    requireUpdatable();
    requireRow();
    const ColumnMeta& m = store->columns[size_t(col)];
    requireWritableColumn(col);
    const int id = typeIdOf(v);
    const bool keep = m.storage == Storage::None || keepsItsForm(v, id, m.type, m.definedSize);
    const bool first = edit == adEditNone;
    if (keep && !any(EvWillChangeField) && !(first && any(EvWillChangeRecord))) {
        // no handler runs before the value is stored: it goes straight from the caller's value
        if (first) {
            edit = adEditInProgress;
            resetEdit();
        }
        pending.buffer[size_t(col)].set(v, id);
        pending.markChanged(col);
        fieldChangeComplete(col);
        if (first)
            recordChangeComplete(adRsnFirstChange);
        return;
    }
    setFieldThroughHandlers(col, v, keep);
}

// The value converted for its column, or set where handlers run before it is stored (out of line,
// so that the common path above keeps a small frame).
void RecordsetImpl::setFieldThroughHandlers(int col, const QVariant& v, bool keep)
{
    const ColumnMeta& m = store->columns[size_t(col)];
    const bool first = edit == adEditNone;
    QVariant value = keep ? v : convertForColumn(v, m.type, m.definedSize, m.name);
    // The edit begins before the handlers run, so that a handler that sets another field adds to it
    // (and a Requery, refused while an edit is pending, cannot take the row away). A first change
    // that does not get through leaves no edit behind, unless a handler changed other fields.
    if (first) {
        edit = adEditInProgress;
        resetEdit();
    }
    struct EndUnchanged {
        RecordsetImpl& d;
        bool active;
        ~EndUnchanged()
        {
            if (active && d.edit == adEditInProgress && d.pending.changedCols.n == 0)
                d.edit = adEditNone;
        }
    } endUnchanged{*this, first};
    const int row = view.curPhys; // the row the value is meant for (-1: the row being added)
    const EditModeEnum mode = edit;
    if (first && !willChangeRecord(adRsnFirstChange))
        raise(err::Cancelled, kFieldSource);
    requireSameRow(row, mode);
    if (!willChangeField(col))
        raise(err::Cancelled, kFieldSource);
    requireSameRow(row, mode);
    endUnchanged.active = false;
    pending.buffer[size_t(col)].set(std::move(value));
    pending.markChanged(col);
    fieldChangeComplete(col);
    if (first)
        recordChangeComplete(adRsnFirstChange);
}

void RecordsetImpl::save(SaveKind kind)
{
    // (an edit without changes is one whose first change its handlers are still deciding on)
    if (edit == adEditNone || (edit == adEditInProgress && pending.changedCols.n == 0))
        return;
    const EditModeEnum mode = edit;
    const int row = view.curPhys;
    if (!willChangeRecord(adRsnUpdate))
        raise(err::Cancelled, kRecordsetSource);
    if (edit == adEditNone)
        return; // a handler saved or discarded the edit itself
    requireSameRow(row, mode);
    // An edit begun within a transaction that the engine has ended (a write the disk refused)
    // is not saved on its own, without the rest of its transaction: it goes, and an Update says
    // why (a move, a sort or a filter goes on without it). The write that ends the transaction
    // drops its edit so too: saved later, at a move say, it would be stored on its own.
    if (connected())
        if (const Error* ended = detail::implOf(*conn).endedFailure(editTransaction)) {
            const Error e = *ended;
            dropEdit();
            if (kind == SaveKind::Implicit)
                return;
            detail::implOf(*conn).clearErrors();
            detail::implOf(*conn).errors().append(e);
            recordChangeFailed(adRsnUpdate, e);
            throw com::ComError(e.number, e.source, e.description);
        }
    try {
        if (edit == adEditAdd) {
            const AppendForms* forms = nullptr;
            if (connected()) {
                rowForms.reset(1, pending.buffer.size());
                for (int c : pending.changedCols)
                    if (pending.buffer[size_t(c)].kind == Cell::Other) // texts and dates among them
                        noteForm(rowForms, 0, c, pending.buffer[size_t(c)]);
                forms = &rowForms;
                writer.insert(pending, forms);
            }
            const int phys = store->appendRow(pending.buffer, pending.changedCols.span(), forms);
            if (journal)
                journal->added.push_back(phys);
            if (connected())
                writer.inserted(phys);
            view.appendRow(phys);
            view.markSynced();
            edit = adEditNone;
            setPos(posOf(phys));
        } else {
            const int phys = view.curPhys;
            journalCells(phys, pending);
            if (connected())
                writer.update(phys, pending);
            for (int c : pending.changedCols)
                store->setValue(phys, c, pending.buffer[size_t(c)].toVariant());
            store->setDbDeleted(phys, false);
            edit = adEditNone;
        }
    } catch (const com::ComError& e) {
        if (conn && edit == mode && detail::implOf(*conn).endedFailure(editTransaction))
            dropEdit();
        recordChangeFailed(adRsnUpdate, Error{e.number(), e.source(), e.description()});
        throw;
    }
    resetEdit();
    recordChangeComplete(adRsnUpdate);
}

void RecordsetImpl::dropEdit()
{
    const EditModeEnum mode = edit;
    edit = adEditNone;
    resetEdit();
    if (mode == adEditAdd) {
        const int back = prevPhys >= 0 && store->isLive(prevPhys) ? posOf(prevPhys) : -1;
        setPos(back >= 0 ? back : (prevPos == INT_MAX ? count() : prevPos));
    }
}

void RecordsetImpl::recordChangeFailed(EventReasonEnum reason, const Error& e)
{
    try {
        recordChangeComplete(reason, &e);
    } catch (const Superseded&) {
    }
}

std::unique_ptr<RowReader> RecordsetImpl::readerOfWritten(const QString& jet, const QVariantList& vals)
{
    refuseInWillEvent(QStringLiteral("ergänzt"));
    requireOpen();
    if (!conn)
        raise(err::InvalidConnection, kRecordsetSource);
    detail::implOf(*conn).clearErrors();
    auto reader = std::make_unique<RowReader>(detail::implOf(*conn), jet, vals);
    const std::shared_ptr<RowStore> given = reader->store();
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
    if (edit != adEditNone)
        raise(err::IllegalOperation, kRecordsetSource);
    // the rows join as a clone's rows do: the view takes them in at its sync, under its filter
    const auto finish = [this] {
        view.sync(false);
        moveComplete(adRsnMove);
    };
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
    view.rebuild();
    setPos(0);
    moveComplete(adRsnRequery);
}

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
    if (RowWriter::mainKey(*fresh, writer.uniqueTable) != key)
        key.clear();
    KeyedIds ids(*store, key);
    const int expected = store->rowCount();
    ++generation; // the rows go
    writer.attach(nullptr, nullptr);
    view.releaseRows();
    store.reset();
    forms.reset();
    try {
        if (expected > 0)
            fresh->reserve(expected + expected / 16);
        for (; more; more = reader.step())
            reader.append();
    } catch (...) {
        // the old rows are gone: the recordset is left without rows
        store = std::make_shared<RowStore>();
        store->setColumns(fresh->columns);
        store->tables = fresh->tables;
        forms = std::make_shared<StoredForms>();
        attachWriter();
        buildNames();
        view.replaceStore(store.get());
        setPos(0);
        throw;
    }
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
    auto sub = std::make_shared<Subscription>(std::move(s));
    sub->kind = kind;
    sub->context = context;
    sub->hasContext = context != nullptr;
    subs[kind].push_back(sub);
    noteSubscriptions();
    return EventConnection(sub);
}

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
        EventStatusEnum st = cancelled ? adStatusCancel : initial;
        call(*s, st);
        if (st == adStatusUnwantedEvent)
            s->unwanted |= bit;
        else if (st == adStatusCancel && cancellable)
            cancelled = true;
    }
    std::erase_if(subs[kind], [](const std::shared_ptr<Subscription>& s) { return !s->alive; });
    noteSubscriptions();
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
    if (moveQueue && moveQueue->generation == generation) {
        moveQueue->moves.push_back({reason, e ? std::optional<Error>(*e) : std::nullopt});
        return;
    }
    // The outermost MoveComplete (or the first on rows that a handler's Requery read anew): it
    // raises the events of the moves made meanwhile in the order of the moves, each after the one
    // before has reached every handler. An event that ends in an exception drops those queued.
    const std::shared_ptr<Recordset> keep = q->weak_from_this().lock();
    MoveQueue queue{generation, {}};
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

namespace {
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
RecordsetImpl& opened(const std::unique_ptr<RecordsetImpl>& d)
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
} // namespace

Recordset::Recordset() : m_impl(std::make_unique<RecordsetImpl>(this)) {}

Recordset::~Recordset() = default;

RecordsetPtr Recordset::create()
{
    return RecordsetPtr(new Recordset());
}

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
    if (command->parameters().isEmpty())
        command->refreshParameters();
    m_impl->openOn(c, command->commandText(), command->boundValues(), lockType, command->commandType(),
                   command);
}

void Recordset::open()
{
    m_impl->openDisconnected();
}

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

void Recordset::setValue(int index, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kRecordsetSource);
    d.setField(index, value);
} catch (const Superseded&) {
}

void Recordset::setValue(const QString& name, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kRecordsetSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    d.setField(c, value);
} catch (const Superseded&) {
}

bool Recordset::bof() const
{
    return live(m_impl).atBof();
}

bool Recordset::eof() const
{
    return live(m_impl).atEof();
}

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
        int base = startPosition(d, start);
        d.beginMove(adRsnMove);
        if (!isBookmarkEnum(start))
            base = startPosition(d, start); // positions may have moved with the save
        d.moveTo(movedBy(base, n, d.count()), adRsnMove);
        return;
    }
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
    const int cur = d.view.onDeleted && n > 0 ? d.view.pos - 1 : d.view.pos;
    d.moveTo(movedBy(cur, n, d.count()), adRsnMove);
} catch (const Superseded&) {
}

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
    d.beginMove(adRsnMove);
    const int p = d.posOf(phys);
    if (p < 0)
        raise(err::BadBookmark, kRecordsetSource);
    d.moveTo(p, adRsnMove);
} catch (const Superseded&) {
}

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

std::vector<SortKey> RecordsetImpl::sortKeys(const QString& sort) const
{
    std::vector<SortKey> keys;
    for (QString part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        bool desc = false;
        const QString upper = part.toUpper();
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
    std::shared_ptr<const Criteria> crit;
    std::vector<uint32_t> marks;
    bool byMarks = false;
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
    if (!start.isValid() && d.edit != adEditAdd && !d.view.onDeleted && (d.atBof() || d.atEof()))
        raise(err::NoCurrentRecord, kRecordsetSource);
    if (start.isValid())
        startPosition(d, start); // a bad start bookmark is refused before anything moves
    d.beginMove(adRsnMove);
    const bool forward = direction != adSearchBackward;
    int sp;
    if (start.isValid())
        sp = startPosition(d, start);
    else if (d.view.onDeleted)
        sp = forward ? d.view.pos : d.view.pos - 1;
    else
        sp = d.view.pos;
    sp = movedBy(sp, forward ? int64_t(skipRecords) : -int64_t(skipRecords), d.count());
    const int found = d.view.find(crit, sp, forward);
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
    findRow(d, *Criteria::equal(field, value, *d.store), 0, adSearchForward, QVariant());
} catch (const Superseded&) {
}

void Recordset::addNew()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    d.requireUpdatable();
    d.beginMove(adRsnMove);
    if (!d.willChangeRecord(adRsnAddNew))
        raise(err::Cancelled, kRecordsetSource);
    if (d.edit == adEditInProgress)
        d.save(); // a handler changed the row left: saved as the move saved an edit before
    else if (d.edit == adEditAdd)
        raise(err::IllegalOperation, kRecordsetSource);
    d.prevPhys = d.hasRow() ? d.view.curPhys : -1;
    d.prevPos = d.atEof() ? INT_MAX : d.view.pos;
    d.edit = adEditAdd;
    d.resetEdit();
    d.view.pos = d.count();
    d.view.curPhys = -1;
    d.view.onDeleted = false;
    d.moveComplete(adRsnMove);
    d.recordChangeComplete(adRsnAddNew);
} catch (const Superseded&) {
}

void Recordset::addNew(const QStringList& fieldNames, const QVariantList& values)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    if (fieldNames.size() != values.size())
        raise(err::InvalidArgument, kRecordsetSource);
    addNew();
    try {
        for (int i = 0; i < fieldNames.size(); ++i)
            setValue(fieldNames[i], values[i]);
        update();
    } catch (...) {
        if (m_impl->edit == adEditAdd)
            cancelUpdate();
        throw;
    }
} catch (const Superseded&) {
}

void Recordset::addRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    live(m_impl).addRows(columns, rows);
} catch (const Superseded&) {
}

void Recordset::writeRows(const std::vector<int>& columns, const std::vector<QVariantList>& rows)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = opened(m_impl);
    if (d.loadCurrentRows && d.conn && !d.pendingRows && d.pendingWritten && !d.writtenBegun) {
        // rows written by others still to be read: these join them, read when first needed
        d.addRows(columns, rows, false);
        return;
    }
    if (!(d.pendingRows && d.loadCurrentRows && d.conn)) {
        live(m_impl).addRows(columns, rows);
        return;
    }
    // Rows read so far are dropped now, not by the INSERT's statement while the rows are written
    // (which would put another store in the place of the one being written).
    if (notedPending(this)) { // begun
        d.rearmPending(d.command ? d.command->boundValues() : d.values);
        forgetPending(this);
    }
    d.addRows(columns, rows, false);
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

void Recordset::updateRows(const std::vector<RowChange>& rows)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    live(m_impl).updateRows(rows);
} catch (const Superseded&) {
}

void Recordset::update()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    d.save(RecordsetImpl::SaveKind::Update);
} catch (const Superseded&) {
}

void Recordset::update(const QStringList& fieldNames, const QVariantList& values)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    if (fieldNames.size() != values.size())
        raise(err::InvalidArgument, kRecordsetSource);
    for (int i = 0; i < fieldNames.size(); ++i)
        setValue(fieldNames[i], values[i]);
    update();
} catch (const Superseded&) {
}

void Recordset::cancelUpdate()
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditInProgress) {
        if (!d.willChangeRecord(adRsnUndoUpdate))
            raise(err::Cancelled, kRecordsetSource);
        if (d.edit != adEditInProgress)
            return; // a handler saved or discarded the edit itself
        d.edit = adEditNone;
        d.resetEdit();
        d.recordChangeComplete(adRsnUndoUpdate);
    } else if (d.edit == adEditAdd) {
        if (!d.willChangeRecord(adRsnUndoAddNew))
            raise(err::Cancelled, kRecordsetSource);
        if (d.edit != adEditAdd)
            return; // a handler saved or discarded the new row itself
        d.edit = adEditNone;
        d.resetEdit();
        const int back = d.prevPhys >= 0 && d.store->isLive(d.prevPhys) ? d.posOf(d.prevPhys) : -1;
        if (back >= 0)
            d.setPos(back);
        else
            d.setPos(d.prevPos == INT_MAX ? d.count() : d.prevPos);
        d.recordChangeComplete(adRsnUndoAddNew);
        d.moveComplete(adRsnMove);
    }
} catch (const Superseded&) {
}

void Recordset::updateBatch()
{
    update();
}

void Recordset::deleteRecord(AffectEnum affect)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    RecordsetImpl& d = live(m_impl);
    if (affect == adAffectGroup) {
        d.deleteGroup();
        return;
    }
    if (affect != adAffectCurrent)
        raise(err::FeatureNotAvailable, kRecordsetSource,
              QStringLiteral("Es kann nur der aktuelle Datensatz gelöscht werden."));
    d.requireUpdatable();
    if (d.edit == adEditAdd)
        raise(err::IllegalOperation, kRecordsetSource,
              QStringLiteral(
                  "Ein neuer, noch nicht gespeicherter Datensatz kann nicht gelöscht werden; verwerfen "
                  "Sie ihn mit CancelUpdate."));
    d.requireRow();
    const int row = d.view.curPhys;
    if (!d.willChangeRecord(adRsnDelete))
        raise(err::Cancelled, kRecordsetSource);
    d.requireSameRow(row, d.edit); // (an edit of the row that a handler began goes with the row)
    try {
        if (d.connected())
            d.writer.remove(d.view.curPhys);
    } catch (const com::ComError& e) {
        d.recordChangeFailed(adRsnDelete, Error{e.number(), e.source(), e.description()});
        throw;
    }
    d.edit = adEditNone;
    d.resetEdit();
    d.store->markDeleted(d.view.curPhys);
    d.view.removeAt(d.view.pos);
    d.view.markSynced();
    d.view.onDeleted = true;
    d.recordChangeComplete(adRsnDelete);
} catch (const Superseded&) {
}

EditModeEnum Recordset::editMode() const
{
    const RecordsetImpl& d = live(m_impl);
    return d.view.onDeleted ? adEditDelete : d.edit;
}

int Recordset::status() const
{
    const RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditAdd)
        return adRecNew;
    if (d.view.onDeleted)
        return adRecDeleted;
    if (d.view.pos < 0 || d.view.pos >= d.count())
        return adRecOK;
    return d.store->isDbDeleted(d.view.curPhys) ? adRecDBDeleted : adRecOK;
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
    if (affect == adAffectCurrent) {
        d.requireRow();
        if (!d.connected())
            raise(err::InvalidConnection, kRecordsetSource);
        d.writer.refresh(d.view.curPhys, true);
    } else {
        d.writer.refreshAll(d.statement, d.command ? d.command->boundValues() : d.values);
    }
}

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
    for (size_t i = 0; i < d.appended.size(); ++i)
        if (d.appended[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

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
    m.definedSize = definedSize > 0 ? definedSize : defaultSize(type);
    m.storage = storageOf(type);
    m.typeFromValue = m.storage == Storage::None;
    m.attributes = attributes | adFldUpdatable;
    if (type == adLongVarWChar || type == adLongVarBinary)
        m.attributes |= adFldLong;
    d.appended.push_back(m);
}

} // namespace ado
