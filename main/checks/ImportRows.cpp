#include "checks/ImportRows.h"
#include "checks/GroupCache.h"
#include "checks/ObservationNames.h"
#include "checks/VerdictWriter.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/RowGroups.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <utility>

namespace checks {

namespace {

// The observations of the rows of its own held at once: the runs of a window, in the order the
// walk takes them (or the import wrote them), up to this many observations (a run of more is held
// alone, whole).
int g_windowRows = 1 << 17;
// Windows the walk asked for out of the order of the windows before the rows of all runs are held at
// once: a walk in another order than the one foreseen reads each window for few runs.
constexpr int kOutOfOrderWindows = 4;
// The runs of a window at most: the statement of its rows names each.
constexpr size_t kWindowRuns = 8192;

// The observations of one run: the range of their rowids and their number.
struct RunSpan {
    int64_t run = 0;
    int64_t first = 0;
    int64_t last = 0;
    int64_t rows = 0;
};

// One shared observation recordset of the scope and what the check reads for it.
struct Entry {
    ImportRows::Runs runs;
    ado::RecordsetPtr shared; // once decided
    enum class State { Undecided, Own, Shared } state = State::Undecided;
    ado::RecordsetPtr own; // the rows of the runs of the window [windowFrom, windowTo) of spans
    QString order;         // the columns of the index that orders the shared recordset
    std::optional<bool> tableHoldsRows;
    // the runs that have observations, in the order of the windows (the walk's, else the file's)
    std::vector<RunSpan> spans;
    std::unordered_map<int64_t, size_t> spanOf; // by run
    size_t windowFrom = 0, windowTo = 0;
    int outOfOrder = 0;
    QString table, rowid; // [table], [table].[rowid]
    QVariant updateCriteria;
    QStringList orderColumns;
};

int64_t g_largestWindow = 0; // the most observations a window held (for tests)
bool g_ignoreWalkOrder = false; // (for tests)

struct Scope {
    bool active = false;
    std::vector<Entry> entries;
};
Scope g_importRows;

Entry* entryOf(const ado::RecordsetPtr& rs)
{
    if (!g_importRows.active || !rs)
        return nullptr;
    for (Entry& e : g_importRows.entries) {
        if (e.state == Entry::State::Undecided) {
            const ado::RecordsetPtr shared = catalogue().recordset(e.runs.recordset);
            if (shared == rs)
                return &e;
        } else if (e.shared == rs) {
            return &e;
        }
    }
    return nullptr;
}

// The rows of a query of the engine's own (the schema's pragmas), read from the connection's handle.
QList<QStringList> pragmaRows(const ado::ConnectionPtr& conn, const QByteArray& sql, const QString& name)
{
    QList<QStringList> rows;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(conn->handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return rows;
    }
    const QByteArray bound = name.toUtf8();
    sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            const unsigned char* t = sqlite3_column_text(st, c);
            row.append(t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString());
        }
        rows.append(row);
    }
    sqlite3_finalize(st);
    return rows;
}

// The columns of the index the engine reads the shared recordset's rows along, in order; nothing
// when its statement is not of the form the rows of its own stand in for, or the engine sorts them
// itself, or the index has a column that is no ascending column of the table.
std::optional<QStringList> orderOf(const ado::Recordset& shared, const ado::ConnectionPtr& conn,
                                   QString& table)
{
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*SELECT\s+\[?(\w+)\]?\.\*\s+FROM\s+\[?(\w+)\]?\s+ORDER\s+BY\s+[^;()]+;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const QString source = shared.source();
    const QRegularExpressionMatch m = form.match(source);
    if (!m.hasMatch() || m.captured(1).compare(m.captured(2), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    table = m.captured(2);
    QString index;
    static const QRegularExpression scan(
        QStringLiteral(R"(^SCAN \[?(\w+)\]? USING (?:COVERING )?INDEX (\w+)$)"));
    for (const QString& line : conn->queryPlan(source)) {
        if (line.contains(QLatin1String("TEMP B-TREE")))
            return std::nullopt; // the engine sorts the rows itself
        const QRegularExpressionMatch s = scan.match(line.trimmed());
        if (s.hasMatch() && s.captured(1).compare(table, Qt::CaseInsensitive) == 0)
            index = s.captured(2);
    }
    if (index.isEmpty())
        return std::nullopt;
    QStringList columns;
    // seqno, cid, name, desc, coll, key
    for (const QStringList& c : pragmaRows(
             conn, "SELECT seqno, cid, name, \"desc\", coll, key FROM pragma_index_xinfo(?1)", index)) {
        if (c.size() < 6 || c[5] != QLatin1String("1"))
            continue; // the rowid that ends every entry, which the rows of its own are read in the order of
        if (c[2].isEmpty() || c[1].toInt() < 0 || c[3] != QLatin1String("0"))
            return std::nullopt; // an expression, or a descending column
        columns.append(c[2]);
    }
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

// The table's rowid column (its INTEGER PRIMARY KEY); empty when it has none.
QString rowidOf(const ado::ConnectionPtr& conn, const QString& table)
{
    QString rowid;
    int keys = 0;
    for (const QStringList& c : pragmaRows(conn, "SELECT name, type, pk FROM pragma_table_info(?1)", table)) {
        if (c.size() < 3 || c[2].toInt() == 0)
            continue;
        ++keys;
        if (c[1].compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            rowid = c[0];
    }
    return keys == 1 ? rowid : QString();
}

// The rows of a table.
qlonglong tableRows(const ado::ConnectionPtr& conn, const QString& table)
{
    const ado::RecordsetPtr count = conn->execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table));
    const qlonglong rows = count->value(0).toLongLong();
    count->close();
    return rows;
}

// The end of the window of runs that begins at span from: the runs after it in the walk's order
// while their observations fit into a window (at least the run at from).
size_t windowEnd(const Entry& e, size_t from)
{
    int64_t rows = e.spans[from].rows;
    size_t to = from + 1;
    while (to < e.spans.size() && to - from < kWindowRuns && rows + e.spans[to].rows <= g_windowRows)
        rows += e.spans[to++].rows;
    return to;
}

// The rows of its own of the runs of spans [from, to): those of the import's runs within the range
// of their rowids, in the order of the rowids.
ado::RecordsetPtr openWindow(Entry& e, size_t from, size_t to)
{
    auto own = ado::Recordset::create();
    own->setDynamicProperty(QStringLiteral("Update Criteria"), e.updateCriteria);
    QString statement = QStringLiteral("SELECT %1.* FROM %1 WHERE ").arg(e.table);
    if (from >= to) {
        statement += QStringLiteral("0 = 1");
    } else {
        int64_t first = e.spans[from].first, last = e.spans[from].last, rows = 0;
        for (size_t i = from; i < to; ++i) {
            first = std::min(first, e.spans[i].first);
            last = std::max(last, e.spans[i].last);
            rows += e.spans[i].rows;
        }
        g_largestWindow = std::max(g_largestWindow, rows);
        QString runs;
        if (to - from == e.spans.size()) {
            runs = e.runs.runsOfCheck;
        } else {
            QStringList ids;
            ids.reserve(qsizetype(to - from));
            for (size_t i = from; i < to; ++i)
                ids.append(QString::number(e.spans[i].run));
            runs = ids.join(QLatin1Char(','));
        }
        // The rows are read along the table where the runs' rows lie together, else along the
        // index of the runs (runs whose rows lie apart: the range spans rows of other runs).
        const QString run = e.table + QStringLiteral(".[") + e.runs.runColumn + QLatin1Char(']');
        const bool together = last - first < 4 * rows;
        statement += QStringLiteral("%1 BETWEEN %2 AND %3 AND %4 IN (%5)")
                         .arg(e.rowid, QString::number(first), QString::number(last),
                              together ? QStringLiteral("(%1 + 0)").arg(run) : run, runs);
    }
    statement += QStringLiteral(" ORDER BY ") + e.rowid;
    own->open(statement, e.shared->activeConnection(), ado::adOpenStatic, ado::adLockOptimistic,
              ado::adCmdText);
    e.windowFrom = from;
    e.windowTo = to;
    return own;
}

// Whether the columns of the order hold numbers alone in the window's rows, which the groups order
// as the index does.
bool onlyNumbersInOrder(const Entry& e)
{
    const ado::RowGroups probe(e.own, e.runs.runColumn);
    for (const QString& column : e.orderColumns)
        if (!probe.onlyNumbers(probe.column(column)))
            return false;
    return true;
}

// Decides whether the check reads rows of its own for the entry's shared recordset, and reads them.
void decide(Entry& e, const ado::RecordsetPtr& shared)
{
    e.shared = shared;
    e.state = Entry::State::Shared;
    try {
        const ado::ConnectionPtr conn = shared->activeConnection();
        if (!conn || !conn->isOpen() || !shared->isOpen() || !shared->rowsUnread() ||
            !shared->loadCurrentRows() || !showsAllRows(*shared) || !shared->sort().isEmpty())
            return;
        QString table;
        const std::optional<QStringList> order = orderOf(*shared, conn, table);
        if (!order || order->first().compare(e.runs.runColumn, Qt::CaseInsensitive) != 0)
            return;
        const QString rowid = rowidOf(conn, table);
        if (rowid.isEmpty() || !shared->fields().contains(rowid))
            return;
        const QString t = QLatin1Char('[') + table + QLatin1Char(']');
        const QString rid = t + QStringLiteral(".[") + rowid + QLatin1Char(']');
        const QString run = t + QStringLiteral(".[") + e.runs.runColumn + QLatin1Char(']');
        // The observations of each run lie in a range of rowids (an import writes them one after
        // another): the ranges are found along the index of the runs.
        const ado::RecordsetPtr ranges = conn->execute(
            QStringLiteral("SELECT %3, MIN(%1), MAX(%1), COUNT(*) FROM %2 WHERE %3 IN (%4) GROUP BY %3")
                .arg(rid, t, run, e.runs.runsOfCheck));
        int64_t importRows = 0, largestRun = 0;
        for (; !ranges->eof(); ranges->moveNext()) {
            const RunSpan span{ranges->value(0).toLongLong(), ranges->value(1).toLongLong(),
                               ranges->value(2).toLongLong(), ranges->value(3).toLongLong()};
            importRows += span.rows;
            largestRun = std::max(largestRun, span.rows);
            e.spans.push_back(span);
        }
        ranges->close();
        // Where the import's rows are most of the table (a delivery into an empty project) and one
        // run holds more than a window, the shared recordset reads hardly more rows, along its index,
        // and groups them without the sort that rows of its own need (the keys of a run of a million
        // observations are some 90 MB): it is read.
        if (largestRun > g_windowRows && importRows * 4 > tableRows(conn, t) * 3) {
            e.spans.clear();
            return;
        }
        // the order of the windows: the walk's, where it is known, the runs it does not name after
        // it; else, and among those, the order the import wrote the runs in
        std::unordered_map<int64_t, int64_t> walked;
        if (!e.runs.walkOrder.isEmpty() && !g_ignoreWalkOrder) {
            const ado::RecordsetPtr walk = conn->execute(e.runs.walkOrder);
            for (int64_t at = 0; !walk->eof(); walk->moveNext(), ++at)
                walked.emplace(walk->value(0).toLongLong(), at);
            walk->close();
        }
        const auto placeOf = [&walked](const RunSpan& span) {
            const auto at = walked.find(span.run);
            return std::pair(at == walked.end() ? INT64_MAX : at->second, span.first);
        };
        std::sort(e.spans.begin(), e.spans.end(),
                  [&placeOf](const RunSpan& a, const RunSpan& b) { return placeOf(a) < placeOf(b); });
        for (size_t i = 0; i < e.spans.size(); ++i)
            e.spanOf.emplace(e.spans[i].run, i);
        e.table = t;
        e.rowid = rid;
        e.updateCriteria = shared->dynamicProperty(QStringLiteral("Update Criteria"));
        e.own = openWindow(e, 0, e.spans.size() > 0 ? windowEnd(e, 0) : 0);
        const ado::RecordsetPtr& own = e.own;
        // the same fields, in the same order
        const ado::Fields a = shared->fields(), b = own->fields();
        bool same = a.count() == b.count();
        for (int c = 0; same && c < a.count(); ++c)
            same = a.item(c).name() == b.item(c).name();
        QStringList sort;
        for (const QString& column : *order)
            sort.append(column + QStringLiteral(" ASC"));
        e.orderColumns = *order;
        if (!same || !onlyNumbersInOrder(e)) {
            own->close();
            e.own.reset();
            e.spans.clear();
            e.spanOf.clear();
            return;
        }
        e.order = sort.join(QStringLiteral(", "));
        e.state = Entry::State::Own;
    } catch (const com::ComError&) {
        // the shared recordset is read as before
        e.own.reset();
        e.spans.clear();
        e.spanOf.clear();
        e.state = Entry::State::Shared;
    }
}

Entry* ownEntry(const ado::RecordsetPtr& rs)
{
    Entry* e = entryOf(rs);
    if (!e)
        return nullptr;
    if (e->state == Entry::State::Undecided)
        decide(*e, rs);
    return e->state == Entry::State::Own ? e : nullptr;
}

} // namespace

ImportRows::ImportRows(std::vector<Runs> runs)
{
    if (g_importRows.active)
        return; // (an outer scope decides)
    g_importRows.active = true;
    g_importRows.entries.clear();
    for (Runs& r : runs) {
        Entry& e = g_importRows.entries.emplace_back();
        e.runs = std::move(r);
    }
    m_owner = true;
}

ImportRows::~ImportRows()
{
    if (!m_owner)
        return;
    // A shared recordset read while its rows of its own stood in for it would not show the verdicts
    // written through those: it is read again (as the file holds its rows when they are first needed).
    for (Entry& e : g_importRows.entries) {
        try {
            if (e.state == Entry::State::Own && e.shared && e.shared->isOpen() && !e.shared->rowsUnread() &&
                e.shared->editMode() == ado::adEditNone)
                e.shared->requery();
        } catch (...) {
            // a destructor lets nothing out; the recordset shows what it read
        }
        if (e.own && e.own->isOpen())
            com::IgnoreComError([&] { e.own->close(); });
    }
    g_importRows = Scope{};
}

std::optional<OwnRows> ownRowsFor(const ado::RecordsetPtr& rs, const QString& sort)
{
    const Entry* e = ownEntry(rs);
    if (!e)
        return std::nullopt;
    // The shared recordset holds its rows in the order of the index; a sort of it orders them
    // further, as a stable sort of that order.
    return OwnRows{e->own, sort.trimmed().isEmpty() ? e->order : sort + QStringLiteral(", ") + e->order};
}

bool holdRunRows(const ado::RecordsetPtr& rs, int64_t run)
{
    Entry* e = ownEntry(rs);
    if (!e)
        return false;
    const auto at = e->spanOf.find(run);
    if (at == e->spanOf.end() || (at->second >= e->windowFrom && at->second < e->windowTo))
        return true; // no observations, or held
    // The verdicts kept for the rows of the window are written, the views over them forgotten: the
    // rows go with the window.
    const auto letGo = [e] {
        VerdictBatch::letGo(e->own);
        forgetViewsOf(e->own);
        if (e->own->isOpen())
            e->own->close();
        e->own.reset();
    };
    letGo();
    size_t from = at->second, to = 0;
    if (from != e->windowTo)
        ++e->outOfOrder;
    if (e->outOfOrder > kOutOfOrderWindows) {
        from = 0; // the walk does not follow the file: every run at once
        to = e->spans.size();
    } else {
        to = windowEnd(*e, from);
    }
    try {
        e->own = openWindow(*e, from, to);
        if (onlyNumbersInOrder(*e))
            return true;
        letGo();
    } catch (const com::ComError&) {
        if (e->own)
            com::IgnoreComError([&] { letGo(); });
    }
    // The rows of the window are not ordered as the shared recordset's (a text among the numbers of
    // the order), or cannot be read: the shared recordset is read from here on, with the verdicts
    // written so far.
    e->spans.clear();
    e->spanOf.clear();
    e->state = Entry::State::Shared;
    return false;
}

bool readsOwnRows(const ado::RecordsetPtr& rs)
{
    return ownEntry(rs) != nullptr;
}

bool tableHoldsRows(const ado::RecordsetPtr& rs)
{
    Entry* e = ownEntry(rs);
    if (!e)
        return !(rs->bof() && rs->eof());
    if (!e->tableHoldsRows) {
        if (!e->spans.empty()) {
            e->tableHoldsRows = true;
        } else {
            QString table;
            static const QRegularExpression from(QStringLiteral(R"(\bFROM\s+\[?(\w+)\]?)"),
                                                 QRegularExpression::CaseInsensitiveOption);
            table = from.match(rs->source()).captured(1);
            const std::optional<QVariant> any = rs->activeConnection()->firstValue(
                QStringLiteral("SELECT COUNT(*) FROM (SELECT TOP 1 * FROM [%1]) AS t").arg(table), {});
            e->tableHoldsRows = any && any->toLongLong() > 0;
        }
    }
    return *e->tableHoldsRows;
}

namespace testhooks {

int setImportWindowRows(int rows)
{
    const int before = g_windowRows;
    g_windowRows = rows;
    return before;
}

int64_t takeLargestImportWindow()
{
    return std::exchange(g_largestWindow, 0);
}

void ignoreImportWalkOrder(bool on)
{
    g_ignoreWalkOrder = on;
}

} // namespace testhooks

} // namespace checks
