// The edits of a recordset: the values of the pending row set field by field, a new row begun
// (AddNew) or rows added in one go (addRows, writeRows), the pending row saved to the database and
// the store (Update) or dropped (CancelUpdate), the current row or a filtered group deleted, and
// batches of row changes (updateRows) that are taken back whole when one of them fails.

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

namespace detail {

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
        if (isLastDate(d)) {
            forms.setDate(row, col, lastDatePacked);
        } else if (d.isValid()) {
            const int64_t packed = packDate(d);
            forms.setDate(row, col, packed);
            if (d.timeSpec() == Qt::UTC) {
                lastDate = d;
                lastDatePacked = packed;
                lastDateKnown = true;
            }
        }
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
                // (a value kept is set as it is: the conditional of both would copy it first)
                if (keep)
                    cell.set(v);
                else
                    cell.set(convertForColumn(v, m.type, m.definedSize, m.name));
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
                    if (keep)
                        e.buffer[size_t(col)].set(v);
                    else
                        e.buffer[size_t(col)].set(convertForColumn(v, m.type, m.definedSize, m.name));
                    e.markChanged(col);
                }
                if (e.changedCols.n == 0)
                    continue;
                journalCells(phys, e);
                if (connected())
                    writer.update(phys, e);
                for (int c : e.changedCols)
                    store->setCell(phys, c, e.buffer[size_t(c)]);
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

} // namespace detail

// ---- Recordset -------------------------------------------------------------------------------------

namespace {

// The way of a field's value that does all a change may need: the handlers of its events, the
// conversion for its column, and the errors (out of line, so that the common way in setValue keeps
// a small frame).
__attribute__((noinline)) void setValueThroughAll(Recordset& rs, const std::unique_ptr<RecordsetImpl>& impl,
                                                  int index, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(rs);
    RecordsetImpl& d = live(impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kRecordsetSource);
    d.setField(index, value);
} catch (const Superseded&) {
}

__attribute__((noinline)) void setValueThroughAll(Recordset& rs, const std::unique_ptr<RecordsetImpl>& impl,
                                                  const QString& name, const QVariant& value)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(rs);
    RecordsetImpl& d = live(impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kRecordsetSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    d.setField(c, value);
} catch (const Superseded&) {
}

} // namespace

void Recordset::setValue(int index, const QVariant& value)
{
    RecordsetImpl& d = *m_impl;
    if (d.editsQuickly() && index >= 0 && index < int(d.store->columns.size()) && d.setQuickly(index, value))
        return;
    setValueThroughAll(*this, m_impl, index, value);
}

namespace {
// The way of a field's value by its name other than the one setValue takes first: a name that is
// no literal known before, or a value that is not stored unboxed at once. quick: the column found
// by setValue for the literal, where the value may go straight into the pending row (-1: none).
__attribute__((noinline)) void setValueByName(Recordset& rs, const std::unique_ptr<RecordsetImpl>& impl,
                                              const QString& name, const QVariant& value, int quick)
{
    RecordsetImpl& d = *impl;
    if (quick >= 0) {
        if (d.setQuickly(quick, value))
            return;
    } else if (d.editsQuickly()) {
        if (const int c = d.columnOf(name); c >= 0 && d.setQuickly(c, value))
            return;
    }
    setValueThroughAll(rs, impl, name, value);
}
} // namespace

void Recordset::setValue(const QString& name, const QVariant& value)
{
    RecordsetImpl& d = *m_impl;
    // (a name given as a literal and a value stored unboxed, without a call)
    int quick = -1;
    if (d.editsQuickly()) {
        quick = d.literalColumnOf(name);
        if (quick >= 0 && d.setUnboxedQuickly(quick, value))
            return;
    }
    setValueByName(*this, m_impl, name, value, quick);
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

void Recordset::updateRows(const std::vector<RowChange>& rows)
try {
    const RecordsetPtr hold = holdWhileHandlersRun(*this);
    live(m_impl).updateRows(rows);
} catch (const Superseded&) {
}

void Recordset::takeWritten(int column, const QVariant& value, const std::vector<double>& bookmarks)
{
    RecordsetImpl& d = opened(m_impl);
    RowStore& store = *d.store;
    if (column < 0 || column >= int(store.columns.size()))
        raise(err::ItemNotFound, kRecordsetSource);
    const ColumnMeta& m = store.columns[size_t(column)];
    const QVariant held = m.storage == Storage::None || keepsItsForm(value, m.type, m.definedSize)
                              ? value
                              : convertForColumn(value, m.type, m.definedSize, m.name);
    for (const double bookmark : bookmarks) {
        if (!(bookmark >= 1 && bookmark <= double(std::numeric_limits<uint32_t>::max())) ||
            bookmark != std::floor(bookmark))
            continue;
        const int phys = store.rowOfId(uint32_t(bookmark));
        if (phys < 0 || !store.isLive(phys))
            continue;
        store.setValue(phys, column, held);
        store.setDbDeleted(phys, false);
    }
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
    // rows of the open not read yet: no row has been current, so none is edited (asked, they stay
    // unread)
    if (m_impl->isOpen && m_impl->pendingRows)
        return adEditNone;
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

} // namespace ado
