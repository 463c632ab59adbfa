#include "checks/VerdictWriter.h"

#include "records/VerdictKeeper.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "ado/Statement.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace checks {

namespace {

const QString kSource = QStringLiteral("ado.Recordset");

// A rowid as the row store holds it (a whole number of 32 or 64 bits), read without the general
// conversion of Qt, which the verdict of every row would pay.
int64_t rowidOf(const QVariant& id)
{
    switch (id.typeId()) {
    case QMetaType::Int:
        return id.value<int>();
    case QMetaType::LongLong:
        return id.value<qlonglong>();
    default:
        return id.toLongLong();
    }
}

// A batch writes this many verdicts of a recordset at the latest (6 MiB of them). Below that it
// writes them once, at its end, in the order of their rowids: the observations of a long section
// from a fixed-column file are checked in the order of their stations, which is not that of their
// rows in the file, and verdicts written a slice at a time would write most pages of the table once
// for every slice. A million of them held at once (24 MiB, and as much again to write them) raised
// the memory of the check of a section of a million observations by a fifth, for four slices.
constexpr size_t kFlushAt = size_t(1) << 18;

// A bookmark as the number it holds (Recordset::takeWritten takes it so).
double bookmarkNumber(const QVariant& bookmark)
{
    return bookmark.typeId() == QMetaType::Double ? bookmark.value<double>() : bookmark.toDouble();
}

// The verdict a row holds: Null, False or True (the index of the statement that expects it).
enum Before : uint8_t { BeforeNull, BeforeFalse, BeforeTrue };

Before beforeOf(const QVariant& current)
{
    if (basic::IsNull(current))
        return BeforeNull;
    return basic::CBool(current) ? BeforeTrue : BeforeFalse;
}

QString bracketed(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// The rowid column of a table (its INTEGER PRIMARY KEY), empty when it has none. Read from the
// engine's own schema tables, which the statements of the dialect do not name.
QString rowidColumnOf(const ado::ConnectionPtr& conn, const QString& table)
{
    sqlite3* db = conn->handle();
    const QByteArray name = table.toUtf8();
    const auto text = [](sqlite3_stmt* st, int column) {
        const unsigned char* t = sqlite3_column_text(st, column);
        return t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
    };
    sqlite3_stmt* st = nullptr;
    QString rowid;
    if (sqlite3_prepare_v2(
            db,
            "SELECT (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1), "
            "(SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0), "
            "(SELECT name FROM pragma_table_info(?1) WHERE pk = 1 AND upper(type) = 'INTEGER')",
            -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 1) == 1 &&
            !text(st, 0).contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive))
            rowid = text(st, 2);
    }
    sqlite3_finalize(st);
    return rowid;
}

// The verdicts a batch keeps for one recordset.
struct Target {
    struct Pending {
        int64_t rowid;
        double bookmark;
        Before before;
        bool ok;
        bool edit = false; // a pending edit of the shared recordset would hold it (see keepAt)
        uint32_t place = 0; // its place among the verdicts kept, set when they are written
    };

    ado::RecordsetPtr shared;
    int okColumn = -1;
    int rowidColumn = -1;      // -1: the verdicts of this recordset are not kept
    uint64_t transaction = 0;  // of the connection when the verdicts began to be kept (0: none)
    bool expectBefore = false; // the rows must still hold the verdict they were read with
    QString table, rowid, ok;
    std::array<ado::StatementPtr, 3> updates; // by the verdict the rows hold before
    std::vector<Pending> pending;
    // Once a row is kept from where a recordset stands (a record judged twice by one check, a run
    // by its record and by its run rules), the pending verdict of each row by its rowid.
    bool indexed = false;
    std::unordered_map<int64_t, size_t> byRowid;

    Target(ado::RecordsetPtr rs, int okCol) : shared(std::move(rs)), okColumn(okCol)
    {
        const ado::ConnectionPtr conn = shared->activeConnection();
        if (!conn || !conn->isOpen() || conn->isReadOnly() || !shared->supports(ado::adUpdate))
            return;
        transaction = conn->transactionNumber();
        // As a save of the row locates it: by its key alone, or with the value it changes as read;
        // a recordset that locates a row by all its values saves its verdicts row by row.
        const int criteria = shared->dynamicProperty(QStringLiteral("Update Criteria")).toInt();
        if (criteria == ado::adCriteriaAllCols)
            return;
        expectBefore = criteria == ado::adCriteriaUpdCols;
        const ado::Field okField = shared->field(okColumn);
        table = okField.baseTableName();
        ok = okField.baseColumnName();
        if (table.isEmpty() || ok.isEmpty())
            return;
        rowid = rowidColumnOf(conn, table);
        if (rowid.isEmpty())
            return;
        const ado::Fields fields = shared->fields();
        for (int c = 0; c < fields.count(); ++c) {
            const ado::Field f = fields.item(c);
            if (f.baseTableName().compare(table, Qt::CaseInsensitive) == 0 &&
                f.baseColumnName().compare(rowid, Qt::CaseInsensitive) == 0) {
                rowidColumn = c;
                break;
            }
        }
    }

    ado::Statement& update(Before before)
    {
        ado::StatementPtr& st = updates[expectBefore ? before : 0];
        if (!st) {
            static const char* const kExpected[] = {" AND %2 Is Null", " AND %2 = 0", " AND %2 <> 0"};
            const QString expected = expectBefore ? QLatin1String(kExpected[before]) : QString();
            st = ado::prepare(shared->activeConnection(),
                              (QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 BETWEEN ? AND ?") + expected)
                                  .arg(bracketed(table), bracketed(ok), bracketed(rowid)));
        }
        return *st;
    }

    // Keeps the verdict of a row; False when the row cannot be kept (no rowid).
    bool keep(const ado::RowView& row, Before before, bool verdict)
    {
        if (row.isNull(rowidColumn))
            return false;
        // (read as held, without a QVariant, where the column holds whole numbers)
        const std::optional<int64_t> held = row.heldWholeNumber(rowidColumn);
        const int64_t rowid = held ? *held : rowidOf(row.value(rowidColumn));
        if (indexed)
            byRowid[rowid] = pending.size();
        pending.push_back({rowid, row.bookmarkNumber(), before, verdict});
        if (pending.size() >= kFlushAt)
            flush();
        return true;
    }

    // Keeps the verdict of the row a recordset (the shared one or a clone) stands on, as the write
    // it stands for (records::VerdictWrite) would leave the row once the walk has moved on: a verdict
    // for a pending edit goes over one saved through a clone, whichever comes first. False when the
    // row cannot be kept (no rowid). Such rows wait for the end of the batch: a walk goes on over
    // the recordset, which reading it again after a failed write would disturb.
    bool keepAt(ado::Recordset& at, bool verdict, records::VerdictWrite how)
    {
        using records::VerdictWrite;
        const QVariant id = at.value(rowidColumn);
        if (basic::IsNull(id))
            return false;
        const int64_t rowid = rowidOf(id);
        if (!indexed) {
            indexed = true;
            for (size_t i = 0; i < pending.size(); ++i)
                byRowid[pending[i].rowid] = i;
        }
        const bool edit = how == VerdictWrite::Edit || how == VerdictWrite::EditAlways;
        if (const auto it = byRowid.find(rowid); it != byRowid.end()) {
            Pending& p = pending[it->second];
            if (how != VerdictWrite::Clone || !p.edit)
                p.ok = verdict;
            p.edit = p.edit || edit;
            return true;
        }
        const QVariant current = at.value(okColumn);
        if (how != VerdictWrite::EditAlways && !basic::IsNull(current) && basic::CBool(current) == verdict)
            return true;
        byRowid.emplace(rowid, pending.size());
        pending.push_back({rowid, bookmarkNumber(at.bookmark()), beforeOf(current), verdict, edit});
        return true;
    }

    void flush()
    {
        if (pending.empty())
            return;
        // The verdicts of a transaction that the engine has ended (a write the disk refused) are
        // not written: they would be stored on their own, without the rest of the walk.
        if (const ado::ConnectionPtr conn = shared->activeConnection(); conn && conn->isOpen() && transaction)
            if (const std::optional<ado::Error> ended = conn->transactionEndedBy(transaction)) {
                pending.clear();
                byRowid.clear();
                throw com::ComError(ended->number, ended->source, ended->description);
            }
        std::vector<Pending> rows;
        rows.swap(pending);
        byRowid.clear();
        // The order of the rowids; a row kept twice is written once, from its first verdict before
        // to its last verdict. The verdicts are sorted where they are, by their rowids and places
        // (which keep the order of a row's verdicts): a copy of a million of them, and of their
        // order, took some 40 MB beside them.
        {
            const auto byRowidAndPlace = [](const Pending& a, const Pending& b) {
                return a.rowid != b.rowid ? a.rowid < b.rowid : a.place < b.place;
            };
            for (size_t i = 0; i < rows.size(); ++i)
                rows[i].place = uint32_t(i);
            if (!std::is_sorted(rows.begin(), rows.end(), byRowidAndPlace) && !sortedByCounting(rows))
                std::sort(rows.begin(), rows.end(), byRowidAndPlace);
        }
        size_t kept = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (kept > 0 && rows[kept - 1].rowid == rows[i].rowid)
                rows[kept - 1].ok = rows[i].ok;
            else
                rows[kept++] = std::move(rows[i]);
        }
        rows.resize(kept);
        // a row that ends with the verdict it holds is not written (a run judged twice)
        rows.erase(
            std::remove_if(rows.begin(), rows.end(),
                           [](const Pending& r) { return r.before == (r.ok ? BeforeTrue : BeforeFalse); }),
            rows.end());
        size_t written = 0; // the rows before it are written
        bool stored = false;
        try {
            while (written < rows.size()) {
                const Pending& first = rows[written];
                size_t last = written;
                while (last + 1 < rows.size() && rows[last + 1].rowid == rows[last].rowid + 1 &&
                       (!expectBefore || rows[last + 1].before == first.before) &&
                       rows[last + 1].ok == first.ok)
                    ++last;
                const long changed =
                    update(first.before)
                        .execute({first.ok, qlonglong(first.rowid), qlonglong(rows[last].rowid)});
                if (changed != long(last - written + 1)) {
                    // Some row of the range is gone, or no longer holds what was read: the rows held
                    // are read again, so that they show what the file holds.
                    store(rows, written);
                    stored = true;
                    rereadAfterFailure();
                    ado::raise(ado::err::RowNotLocated, kSource);
                }
                written = last + 1;
            }
        } catch (...) {
            if (!stored) {
                try {
                    store(rows, written);
                } catch (...) {
                    // the failure of the write is the one reported
                }
            }
            throw;
        }
        store(rows, written);
    }

    // The rows in the order of their rowids and places, without comparing them, where the rowids
    // lie close together (the rows of a table, most of them judged): the place of each row in that
    // order is counted, and the rows are moved there where they are. False (nothing moved) where
    // they lie too far apart for the counts.
    static bool sortedByCounting(std::vector<Pending>& rows)
    {
        int64_t lo = rows.front().rowid;
        int64_t hi = lo;
        for (const Pending& p : rows) {
            lo = std::min(lo, p.rowid);
            hi = std::max(hi, p.rowid);
        }
        const uint64_t span = uint64_t(hi) - uint64_t(lo);
        if (span >= 2 * uint64_t(rows.size()) + 4096 || rows.size() >= UINT32_MAX)
            return false;
        // where the rows of each rowid begin; a row's place follows those of its rowid before it
        std::vector<uint32_t> begin(size_t(span) + 2, 0);
        for (const Pending& p : rows)
            ++begin[size_t(uint64_t(p.rowid) - uint64_t(lo)) + 1];
        for (size_t k = 1; k < begin.size(); ++k)
            begin[k] += begin[k - 1];
        std::vector<uint32_t> to(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            to[i] = begin[size_t(uint64_t(rows[i].rowid) - uint64_t(lo))]++;
        begin = {};
        for (size_t i = 0; i < rows.size(); ++i) {
            while (to[i] != i) {
                const uint32_t j = to[i];
                std::swap(rows[i], rows[j]);
                std::swap(to[i], to[j]);
            }
        }
        return true;
    }

    // The rows held take the verdicts of the first n rows written (the file holds them already).
    void store(const std::vector<Pending>& rows, size_t n)
    {
        if (n == 0)
            return;
        std::vector<double> passed, failed;
        for (size_t i = 0; i < n; ++i)
            (rows[i].ok ? passed : failed).push_back(rows[i].bookmark);
        if (!passed.empty())
            shared->takeWritten(okColumn, QVariant(true), passed);
        if (!failed.empty())
            shared->takeWritten(okColumn, QVariant(false), failed);
    }

    void rereadAfterFailure() noexcept
    {
        try {
            if (shared->isOpen() && shared->editMode() == ado::adEditNone)
                shared->requery();
        } catch (...) {
            // the failure of the write is the one reported
        }
    }
};

struct BatchState {
    int depth = 0;
    bool records = false; // the verdicts of the record classes are kept too
    records::VerdictKeeper outerKeeper = nullptr;
    std::vector<std::unique_ptr<Target>> targets;
};
BatchState g_batch;

Target* targetOf(const ado::RecordsetPtr& shared, int okColumn)
{
    if (g_batch.depth == 0)
        return nullptr;
    for (const std::unique_ptr<Target>& t : g_batch.targets)
        if (t->shared == shared && t->okColumn == okColumn)
            return t->rowidColumn >= 0 ? t.get() : nullptr;
    g_batch.targets.push_back(std::make_unique<Target>(shared, okColumn));
    Target* t = g_batch.targets.back().get();
    return t->rowidColumn >= 0 ? t : nullptr;
}

void flushAll()
{
    for (const std::unique_ptr<Target>& t : g_batch.targets)
        t->flush();
}

// The keeper of the record classes' verdicts while a batch that keeps them lives.
bool keepRecordVerdict(const ado::RecordsetPtr& shared, ado::Recordset& at, bool ok,
                       records::VerdictWrite how)
{
    if (g_batch.depth == 0 || !g_batch.records || at.bof() || at.eof() || at.editMode() != ado::adEditNone)
        return false;
    const int okColumn = shared->fields().indexOf(QStringLiteral("DatensatzOK"));
    if (okColumn < 0)
        return false;
    Target* target = targetOf(shared, okColumn);
    return target && target->keepAt(at, ok, how);
}

} // namespace

VerdictWriter::VerdictWriter(ado::RecordsetPtr shared, int okColumn)
    : m_shared(std::move(shared)), m_ok(okColumn)
{
}

VerdictWriter::~VerdictWriter()
{
    if (!m_clone)
        return;
    try {
        if (m_clone->editMode() != ado::adEditNone)
            m_clone->cancelUpdate();
        m_clone->close();
    } catch (...) {
        // a destructor lets nothing out; the clone goes with its last holder in any case
    }
}

void VerdictWriter::write(const ado::RowView& row, bool ok)
{
    // (the verdict held read from the row as a truth, without a QVariant of its own)
    const Before before = row.isNull(m_ok) ? BeforeNull : row.truth(m_ok) ? BeforeTrue : BeforeFalse;
    if (before == (ok ? BeforeTrue : BeforeFalse))
        return;
    // (the batch's target, looked up once for the writer's rows)
    if (!m_targetKnown) {
        m_target = targetOf(m_shared, m_ok);
        m_targetKnown = true;
    }
    if (Target* target = static_cast<Target*>(m_target); target && target->keep(row, before, ok))
        return;
    if (!m_clone)
        m_clone = m_shared->clone();
    m_clone->setBookmark(row.bookmark());
    m_clone->setValue(m_ok, ok);
    m_clone->update();
}

VerdictBatch::VerdictBatch(Kept kept)
{
    if (g_batch.depth++ == 0 && kept == Kept::RecordsToo) {
        g_batch.records = true;
        g_batch.outerKeeper = records::SetVerdictKeeper(&keepRecordVerdict);
    }
}

VerdictBatch::~VerdictBatch()
{
    if (--g_batch.depth > 0)
        return;
    try {
        flushAll();
    } catch (...) {
        // the walk ended by an error, or flush() was not reached: that error is the one reported
    }
    g_batch.targets.clear();
    if (g_batch.records) {
        records::SetVerdictKeeper(g_batch.outerKeeper);
        g_batch.records = false;
        g_batch.outerKeeper = nullptr;
    }
}

void VerdictBatch::flush()
{
    flushAll();
}

void VerdictBatch::flushActive()
{
    if (g_batch.depth > 0)
        flushAll();
}

void VerdictBatch::letGo(const ado::RecordsetPtr& rs)
{
    if (g_batch.depth == 0)
        return;
    for (const std::unique_ptr<Target>& t : g_batch.targets)
        if (t->shared == rs)
            t->flush();
    std::erase_if(g_batch.targets, [&rs](const std::unique_ptr<Target>& t) { return t->shared == rs; });
}

} // namespace checks
