// The rows a recordset reads when they are first needed (Recordset::setLoadOnFirstUse) and the rows
// written by others that it takes in when first needed (Recordset::appendWrittenWhenNeeded): their
// readers armed again, read whole or in slices, and the list of the recordsets of the process whose
// rows are still pending, with the tables their rows come from: those a statement about to change
// the database may change are read before it runs, so that they are the rows as they were before it.

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RecordsetImpl.h"
#include "ado/Recordset.h"

#include <algorithm>

namespace ado::detail {

void RecordsetImpl::rearmPending(const QVariantList& vals)
{
    ConnectionImpl& ci = detail::implOf(*conn);
    // the old readers go first: their statements are returned and can serve the new one (which
    // reads the rows written by others with the rest)
    pendingRows.reset();
    pendingWritten.reset();
    std::unique_ptr<RowReader> reader;
    try {
        reader = std::make_unique<RowReader>(ci, statement, vals);
    } catch (...) {
        // never the rows read so far as if they were all: the recordset is left without rows, as
        // a Requery that fails
        ++generation;
        leaveWithoutRows();
        throw;
    }
    if (!reader->store() || reader->store()->columns.size() != store->columns.size()) {
        // the statement gives other columns now: read them as a Requery would, at once
        pendingRows.reset();
        requery();
        return;
    }
    ++generation;
    store = reader->store();
    forms = reader->forms();
    attachWriter();
    view.attach(store.get());
    view.markSynced();
    setPos(0);
    pendingRows = std::move(reader);
}

void RecordsetImpl::leaveWithoutRows()
{
    pendingWritten.reset();
    const std::shared_ptr<RowStore> empty = std::make_shared<RowStore>();
    empty->setColumns(store->columns);
    empty->tables = store->tables;
    store = empty;
    forms = std::make_shared<StoredForms>();
    attachWriter();
    view.replaceStore(store.get());
    setPos(0);
}

bool RecordsetImpl::loadPending(int maxRows)
{
    if (!pendingRows)
        return pendingWritten ? loadWritten(maxRows) : true;
    try {
        if (maxRows > 0) {
            if (!pendingRows->readSome(maxRows))
                return false;
        } else {
            pendingRows->readAll();
        }
    } catch (...) {
        // the rows read so far go: the recordset is left without rows, as a Requery that fails
        pendingRows.reset();
        leaveWithoutRows();
        throw;
    }
    pendingRows.reset();
    // nothing has seen the rows before: the view starts on them as an open that read them at once
    view.attach(store.get());
    view.markSynced();
    setPos(0);
    return true;
}

bool RecordsetImpl::loadWritten(int maxRows)
{
    // the rows join as a clone's rows do: the view takes them in at its sync, under its filter
    writtenBegun = true;
    try {
        for (int n = 0; maxRows <= 0 || n < maxRows; ++n) {
            if (!pendingWritten->step()) {
                pendingWritten.reset();
                view.sync(false);
                return true;
            }
            pendingWritten->appendTo(*store, *forms);
        }
    } catch (...) {
        pendingWritten.reset();
        view.sync(false);
        throw;
    }
    return false;
}

namespace {

// A recordset whose rows may still be pending, with the connection they are read on and the tables
// they come from.
struct PendingEntry {
    std::weak_ptr<Recordset> rs;
    const ConnectionImpl* conn = nullptr; // nullptr: not known
    StatementTables tables;
};

std::vector<PendingEntry>& pendingList()
{
    static std::vector<PendingEntry> list;
    return list;
}

// Whether a statement about to run on writer, writing the tables writes, may change the rows of the
// entry or be held up by their reading: a table they come from is among those written, or they are
// read on another connection.
bool mayChangeRows(const PendingEntry& e, const ConnectionImpl& writer, uint64_t writes)
{
    return e.conn != &writer || writes == kAnyTables || (writer.tablesRead(e.tables) & writes) != 0;
}

} // namespace

void notePending(RecordsetImpl& d)
{
    PendingEntry e;
    e.rs = d.q->weak_from_this();
    if (const RowReader* reader = d.pendingRows ? d.pendingRows.get() : d.pendingWritten.get()) {
        e.conn = &reader->connection();
        e.tables = reader->tables();
    }
    pendingList().push_back(std::move(e));
}

bool notedPending(const Recordset* rs)
{
    const std::vector<PendingEntry>& list = pendingList();
    return std::any_of(list.begin(), list.end(),
                       [rs](const PendingEntry& e) { return e.rs.lock().get() == rs; });
}

void forgetPending(const Recordset* rs)
{
    std::erase_if(pendingList(), [rs](const PendingEntry& e) {
        const RecordsetPtr held = e.rs.lock();
        return !held || held.get() == rs;
    });
}

void loadPendingRecordsets(const ConnectionImpl& writer, const StatementTables& statement)
{
    std::vector<PendingEntry>& list = pendingList();
    const uint64_t writes = writer.tablesWritten(statement);
    const auto changed = [&](const PendingEntry& e) { return mayChangeRows(e, writer, writes); };
    // (most statements that change the database run while nothing is pending, or change none of it)
    if (std::none_of(list.begin(), list.end(), changed))
        return;
    std::vector<PendingEntry> todo;
    std::vector<PendingEntry> kept;
    for (PendingEntry& e : list)
        if (!e.rs.expired())
            (changed(e) ? todo : kept).push_back(std::move(e));
    list.swap(kept);
    for (size_t i = 0; i < todo.size(); ++i) {
        const RecordsetPtr rs = todo[i].rs.lock();
        if (!rs)
            continue;
        try {
            RecordsetImpl& d = implOf(*rs);
            if (d.loadCurrentRows && d.pendingRows && d.conn) {
                d.rearmPending(d.values); // begins again when first needed, after the change
            } else if (d.loadCurrentRows && d.pendingWritten && !d.writtenBegun && d.conn) {
                // their statement has not been stepped: it reads them as the database holds them
                // when they are first needed, after the change
                list.push_back(std::move(todo[i]));
            } else {
                d.loadPending();
            }
        } catch (...) {
            list.insert(list.end(), std::make_move_iterator(todo.begin() + qsizetype(i) + 1),
                        std::make_move_iterator(todo.end()));
            throw;
        }
    }
}

} // namespace ado::detail
