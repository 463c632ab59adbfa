#include "checks/ImportRows.h"
#include "checks/ObservationNames.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "ado/RowGroups.h"
#include "basic/Basic.h"
#include "com/ComError.h"

#include <QRegularExpression>
#include <QStringList>

#include <sqlite3.h>

#include <memory>
#include <utility>

namespace checks {

namespace {

// One shared observation recordset of the scope and what the check reads for it.
struct Entry {
    ImportRows::Runs runs;
    ado::RecordsetPtr shared; // once decided
    enum class State { Undecided, Own, Shared } state = State::Undecided;
    ado::RecordsetPtr own;
    QString order; // the columns of the index that orders the shared recordset
    std::optional<bool> tableHoldsRows;
};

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
        // The observations of the runs lie in a range of rowids (an import writes them one after
        // another): the range is found along the index of the runs, the rows are read along the
        // table (the runs' column, as an expression, is not looked up in an index there).
        const ado::RecordsetPtr range =
            conn->execute(QStringLiteral("SELECT MIN(%1), MAX(%1), COUNT(*) FROM %2 WHERE %3 IN (%4)")
                              .arg(rid, t, run, e.runs.runsOfCheck));
        const QVariant first = range->value(0), last = range->value(1);
        const qlonglong importRows = range->value(2).toLongLong();
        range->close();
        // Where the import's rows are most of the table (a delivery into an empty project), the
        // shared recordset reads hardly more rows, along its index, and groups them without the
        // sort that rows of its own need (the keys of a million rows are some 90 MB): it is read.
        if (importRows * 4 > tableRows(conn, t) * 3)
            return;
        auto own = ado::Recordset::create();
        own->setDynamicProperty(QStringLiteral("Update Criteria"),
                                shared->dynamicProperty(QStringLiteral("Update Criteria")));
        QString statement = QStringLiteral("SELECT %1.* FROM %1 WHERE ").arg(t);
        if (basic::IsNull(first) || basic::IsNull(last))
            statement += QStringLiteral("0 = 1");
        else
            statement += QStringLiteral("%1 BETWEEN %2 AND %3 AND (%4 + 0) IN (%5)")
                             .arg(rid, QString::number(first.toLongLong()),
                                  QString::number(last.toLongLong()), run, e.runs.runsOfCheck);
        statement += QStringLiteral(" ORDER BY ") + rid;
        own->open(statement, conn, ado::adOpenStatic, ado::adLockOptimistic, ado::adCmdText);
        // the same fields, in the same order
        const ado::Fields a = shared->fields(), b = own->fields();
        bool same = a.count() == b.count();
        for (int c = 0; same && c < a.count(); ++c)
            same = a.item(c).name() == b.item(c).name();
        // the columns of the order hold numbers alone, which the groups order as the index does
        QStringList sort;
        if (same) {
            const ado::RowGroups probe(own, e.runs.runColumn);
            for (const QString& column : *order) {
                if (!probe.onlyNumbers(probe.column(column))) {
                    same = false;
                    break;
                }
                sort.append(column + QStringLiteral(" ASC"));
            }
        }
        if (!same) {
            own->close();
            return;
        }
        e.own = own;
        e.order = sort.join(QStringLiteral(", "));
        e.state = Entry::State::Own;
    } catch (const com::ComError&) {
        // the shared recordset is read as before
        e.own.reset();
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
        if (e->own->recordCount() > 0) {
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

} // namespace checks
