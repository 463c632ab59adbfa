#include "ado/Recordset.h"

#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/RecordsetImpl.h"
#include "basic/Basic.h"
#include "jetsql/JetSql.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace ado {

using namespace detail;

namespace {

const QString kSource = QStringLiteral("ado.Recordset");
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

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

[[noreturn]] void insufficientKey()
{
    raise(err::Fail, kSource,
          QStringLiteral(
              "Unzureichende Schlüsselspalteninformationen für das Aktualisieren oder Auffrischen."));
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

// A value of the layer bound for a column: Booleans as -1/0, dates in the stored form.
void bindStored(sqlite3_stmt* stmt, int index, const ColumnMeta& m, const QVariant& v)
{
    // the values that the conversion for the column gives most often, bound directly
    switch (typeIdOf(v)) {
    case QMetaType::UnknownType:
        sqlite3_bind_null(stmt, index);
        return;
    case QMetaType::Int:
        if (m.type != adBoolean) {
            sqlite3_bind_int(stmt, index, *static_cast<const int*>(v.constData()));
            return;
        }
        break;
    case QMetaType::Double:
        if (m.type != adBoolean) {
            sqlite3_bind_double(stmt, index, *static_cast<const double*>(v.constData()));
            return;
        }
        break;
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, *static_cast<const bool*>(v.constData()) ? -1 : 0);
        return;
    case QMetaType::QDateTime:
        if (m.type != adBoolean) {
            char text[kStoredDateChars];
            const int n = storedDateChars(packDate(*static_cast<const QDateTime*>(v.constData())), text);
            sqlite3_bind_text(stmt, index, text, n, SQLITE_TRANSIENT);
            return;
        }
        break;
    case QMetaType::QString:
        if (m.type != adBoolean) {
            const QByteArray u = static_cast<const QString*>(v.constData())->toUtf8();
            sqlite3_bind_text(stmt, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            return;
        }
        break;
    default:
        break;
    }
    if (isNullValue(v)) {
        sqlite3_bind_null(stmt, index);
    } else if (m.type == adBoolean && (typeIdOf(v) == QMetaType::Bool || v.canConvert<double>())) {
        sqlite3_bind_int(stmt, index,
                         (typeIdOf(v) == QMetaType::Bool ? v.toBool() : v.toDouble() != 0) ? -1 : 0);
    } else {
        ConnectionImpl::bindValue(stmt, index, v);
    }
}

// A pending value bound for a column (as bindStored binds it).
void bindCell(sqlite3_stmt* stmt, int index, const ColumnMeta& m, const Cell& v)
{
    switch (v.kind) {
    case Cell::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case Cell::Int:
        if (m.type != adBoolean) {
            sqlite3_bind_int(stmt, index, v.i);
            return;
        }
        break;
    case Cell::Double:
        if (m.type != adBoolean) {
            sqlite3_bind_double(stmt, index, v.d);
            return;
        }
        break;
    case Cell::Bool:
        sqlite3_bind_int(stmt, index, v.b ? -1 : 0);
        return;
    case Cell::Other:
        bindStored(stmt, index, m, v.other);
        return;
    }
    bindStored(stmt, index, m, v.toVariant());
}

// The value a row holds for a column, as the database stores it (for locating the row).
void bindOriginal(sqlite3_stmt* stmt, int index, const RowStore& store, int row, int col)
{
    const ColumnMeta& m = store.columns[size_t(col)];
    if (store.isNull(row, col)) {
        sqlite3_bind_null(stmt, index);
    } else if (store.hasOdd(row, col)) {
        ConnectionImpl::bindValue(stmt, index, store.value(row, col));
    } else if (m.storage == Storage::Double) {
        sqlite3_bind_double(stmt, index, store.rawDouble(row, col));
    } else if (m.storage == Storage::Int32) {
        sqlite3_bind_int(stmt, index, store.int32At(row, col));
    } else if (m.storage == Storage::Int64) {
        sqlite3_bind_int64(stmt, index, store.int64At(row, col));
    } else if (m.storage == Storage::Date) {
        const QByteArray t = storedDateText(store.int64At(row, col));
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    } else {
        ConnectionImpl::bindValue(stmt, index, store.value(row, col));
    }
}

// "c IS ?n" for locating a row (Booleans compared by truth, as -1 and 1 both mean True).
QString locateTerm(const ColumnMeta& m, int n)
{
    if (m.type == adBoolean)
        return QStringLiteral("(%1 <> 0) IS (?%2 <> 0)").arg(quoted(m.baseColumn)).arg(n);
    return QStringLiteral("%1 IS ?%2").arg(quoted(m.baseColumn)).arg(n);
}

// Resets a statement on every path out of a scope, keeping its bindings (for statements whose every
// parameter is bound before each step).
struct ResetOnlyGuard {
    sqlite3_stmt* stmt;
    ~ResetOnlyGuard() { sqlite3_reset(stmt); }
};

// Resets a statement and clears its bindings on every path out of a scope.
struct ResetGuard {
    sqlite3_stmt* stmt;
    ~ResetGuard()
    {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// A savepoint that is rolled back unless released.
class Savepoint {
public:
    Savepoint(ConnectionImpl& c, bool active) : m_c(c), m_active(active)
    {
        if (m_active)
            exec("SAVEPOINT ado_row");
    }
    ~Savepoint()
    {
        if (m_active) {
            sqlite3_exec(m_c.db(), "ROLLBACK TO ado_row; RELEASE ado_row;", nullptr, nullptr, nullptr);
        }
    }
    void release()
    {
        if (m_active) {
            exec("RELEASE ado_row");
            m_active = false;
        }
    }

private:
    void exec(const char* sql)
    {
        auto lease = m_c.prepare(QString::fromLatin1(sql));
        m_c.stepDone(lease.get());
    }
    ConnectionImpl& m_c;
    bool m_active;
};

bool isBookmarkEnum(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::Int || id == QMetaType::UInt || id == QMetaType::LongLong ||
           id == QMetaType::Short || id == QMetaType::ULongLong;
}

} // namespace

namespace detail {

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

// ---- View ------------------------------------------------------------------------------------------

int RecordsetImpl::posOf(int phys) const
{
    if (phys < 0 || phys >= store->rowCount())
        return -1;
    if (identity)
        return store->isLive(phys) ? store->livePrefix(phys) : -1;
    if (!mapValid) {
        const size_t n = size_t(store->rowCount());
        if (stampOf.size() < n) {
            stampOf.resize(n, 0);
            posOfPhys.resize(n, -1);
        }
        if (++stamp == 0) {
            std::fill(stampOf.begin(), stampOf.end(), 0);
            stamp = 1;
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            stampOf[size_t(rows[i])] = stamp;
            posOfPhys[size_t(rows[i])] = int32_t(i);
        }
        mapValid = true;
    }
    return size_t(phys) < stampOf.size() && stampOf[size_t(phys)] == stamp ? posOfPhys[size_t(phys)] : -1;
}

void RecordsetImpl::markSynced()
{
    syncedVersion = store->version();
    knownRows = store->rowCount();
}

void RecordsetImpl::sync()
{
    if (!store || syncedVersion == store->version())
        return;
    // rows were added or deleted through a clone
    if (!identity) {
        std::erase_if(rows, [this](int32_t r) { return !store->isLive(r); });
        for (int r = knownRows; r < store->rowCount(); ++r)
            if (store->isLive(r))
                rows.push_back(r);
        mapValid = false;
    }
    markSynced();
    if (edit == adEditAdd) {
        pos = count();
    } else if (curPhys >= 0) {
        if (store->isLive(curPhys)) {
            const int p = posOf(curPhys);
            if (p >= 0)
                pos = p;
        } else if (!onDeleted) {
            onDeleted = true;
            pos = identity ? store->livePrefix(curPhys) : std::min(pos, count());
        }
    } else if (pos > count()) {
        pos = count();
    }
}

void RecordsetImpl::appendToView(int phys)
{
    if (identity)
        return;
    rows.push_back(phys);
    if (mapValid) {
        if (stampOf.size() <= size_t(phys)) {
            stampOf.resize(size_t(phys) + 1, 0);
            posOfPhys.resize(size_t(phys) + 1, -1);
        }
        stampOf[size_t(phys)] = stamp;
        posOfPhys[size_t(phys)] = int32_t(rows.size() - 1);
    }
}

void RecordsetImpl::removeFromView(int p)
{
    if (identity || p < 0 || p >= int(rows.size()))
        return;
    rows.erase(rows.begin() + p);
    mapValid = false;
}

void RecordsetImpl::sortRows(std::vector<int32_t>& v) const
{
    struct KeyData {
        bool desc;
        int kind; // 0 number, 1 text
        std::vector<double> num;
        std::vector<QString> text;
        std::vector<uint8_t> null;
    };
    std::vector<KeyData> keys;
    const size_t n = v.size();
    for (const SortKey& sk : sortKeys) {
        KeyData k;
        k.desc = sk.descending;
        const ColumnMeta& m = store->columns[size_t(sk.column)];
        k.kind = (m.storage == Storage::Text || m.storage == Storage::None) ? 1 : 0;
        k.null.resize(n);
        if (k.kind == 0)
            k.num.resize(n);
        else
            k.text.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const int r = v[i];
            if (store->isNull(r, sk.column)) {
                k.null[i] = 1;
                continue;
            }
            if (k.kind == 1) {
                k.text[i] = m.storage == Storage::Text && !store->hasOdd(r, sk.column)
                                ? store->textAt(r, sk.column)
                                : store->value(r, sk.column).toString();
            } else if (store->hasOdd(r, sk.column)) {
                k.num[i] = store->value(r, sk.column).toDouble();
            } else if (m.storage == Storage::Int32) {
                k.num[i] = m.type == adBoolean ? (store->int32At(r, sk.column) != 0 ? -1 : 0)
                                               : store->int32At(r, sk.column);
            } else if (m.storage == Storage::Int64 || m.storage == Storage::Date) {
                k.num[i] = double(store->int64At(r, sk.column));
            } else {
                k.num[i] = store->doubleAt(r, sk.column);
            }
        }
        keys.push_back(std::move(k));
    }
    std::vector<int32_t> idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::stable_sort(idx.begin(), idx.end(), [&keys](int32_t a, int32_t b) {
        for (const KeyData& k : keys) {
            int c = 0;
            const bool na = k.null[size_t(a)], nb = k.null[size_t(b)];
            if (na || nb) {
                c = na == nb ? 0 : (na ? -1 : 1); // Null sorts first
            } else if (k.kind == 0) {
                const double x = k.num[size_t(a)], y = k.num[size_t(b)];
                c = x < y ? -1 : (y < x ? 1 : 0);
            } else {
                // the order of the collation UNOCASE, so that Sort and ORDER BY agree
                c = jetsql::compareText(k.text[size_t(a)], k.text[size_t(b)]);
                c = c < 0 ? -1 : (c > 0 ? 1 : 0);
            }
            if (c != 0)
                return k.desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<int32_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = v[size_t(idx[i])];
    v.swap(out);
}

void RecordsetImpl::rebuildView()
{
    const bool filtered = criteria != nullptr || bookmarkFiltered;
    if (!filtered && sortKeys.empty()) {
        identity = true;
        rows.clear();
        mapValid = false;
        markSynced();
        return;
    }
    std::vector<int32_t> v;
    if (criteria) {
        if (auto cand = criteria->candidates(*store)) {
            v.reserve(cand->size());
            for (int32_t r : *cand)
                if (store->isLive(r) && criteria->matches(*store, r))
                    v.push_back(r);
        } else {
            const int n = store->rowCount();
            for (int r = 0; r < n; ++r)
                if (store->isLive(r) && criteria->matches(*store, r))
                    v.push_back(r);
        }
    } else if (bookmarkFiltered) {
        for (uint32_t id : bookmarkFilter) {
            const int r = store->rowOfId(id);
            if (r >= 0 && store->isLive(r))
                v.push_back(r);
        }
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    } else {
        v.reserve(size_t(store->liveCount()));
        const int n = store->rowCount();
        for (int r = 0; r < n; ++r)
            if (store->isLive(r))
                v.push_back(r);
    }
    if (!sortKeys.empty())
        sortRows(v);
    rows.swap(v);
    identity = false;
    mapValid = false;
    markSynced();
}

// ---- Opening ---------------------------------------------------------------------------------------

std::shared_ptr<RowStore> RecordsetImpl::load(const ConnectionPtr& c, const QString& jet,
                                              const QVariantList& vals, int expectedRows)
{
    ConnectionImpl& ci = c->impl();
    ci.requireOpen(kSource);
    StatementLease lease = ci.prepareJet(jet, vals);
    sqlite3_stmt* st = lease.get();
    const int n = sqlite3_column_count(st);
    if (n == 0) {
        ci.stepDone(st);
        return nullptr;
    }
    auto fresh = std::make_shared<RowStore>();
    std::vector<ColumnMeta> metas(static_cast<size_t>(n));
    std::vector<BaseTable> tables;
    std::vector<const TableInfo*> infos;
    for (int i = 0; i < n; ++i) {
        ColumnMeta& m = metas[size_t(i)];
        m.name = QString::fromUtf8(sqlite3_column_name(st, i));
        const ColumnType ct = columnTypeFromDecl(sqlite3_column_decltype(st, i));
        m.type = ct.type;
        m.definedSize = ct.definedSize;
        m.storage = ct.storage;
        m.typeFromValue = ct.storage == Storage::None;
        m.attributes = adFldIsNullable | adFldMayBeNull;
        const char* table = sqlite3_column_table_name(st, i);
        const char* origin = sqlite3_column_origin_name(st, i);
        if (table && origin) {
            m.baseTable = QString::fromUtf8(table);
            m.baseColumn = QString::fromUtf8(origin);
            const TableInfo* ti = ci.tableInfo(m.baseTable);
            int t = -1;
            for (size_t k = 0; k < tables.size(); ++k)
                if (tables[k].name.compare(m.baseTable, Qt::CaseInsensitive) == 0)
                    t = int(k);
            if (t < 0) {
                tables.push_back(BaseTable{ti ? ti->name : m.baseTable, {}, -1, false});
                infos.push_back(ti);
                t = int(tables.size()) - 1;
            }
            m.tableIndex = t;
            m.attributes |= adFldUpdatable;
            if (ti) {
                for (size_t k = 0; k < ti->columns.size(); ++k) {
                    const TableColumn& tc = ti->columns[k];
                    if (tc.name.compare(m.baseColumn, Qt::CaseInsensitive) != 0)
                        continue;
                    m.notNull = tc.notNull;
                    m.key = tc.primaryKey;
                    m.hasDefault = tc.hasDefault;
                    m.setByTrigger = tc.namedByInsertTrigger;
                    m.rowid = int(k) == ti->rowidColumn;
                    break;
                }
            }
            if (m.notNull)
                m.attributes &= ~(adFldIsNullable | adFldMayBeNull);
            if (m.key)
                m.attributes |= adFldKeyColumn;
        }
        if (m.type == adLongVarWChar || m.type == adLongVarBinary)
            m.attributes |= adFldLong;
        else if (m.storage != Storage::Text && m.storage != Storage::None)
            m.attributes |= adFldFixed;
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        BaseTable& bt = tables[t];
        QStringList seen;
        for (int i = 0; i < n; ++i) {
            const ColumnMeta& m = metas[size_t(i)];
            if (m.tableIndex != int(t) || !m.key || seen.contains(m.baseColumn, Qt::CaseInsensitive))
                continue;
            seen << m.baseColumn;
            bt.keyColumns.push_back(i);
            if (m.rowid)
                bt.rowidColumn = i;
        }
        bt.keyComplete = infos[t] && infos[t]->pkCount > 0 && int(bt.keyColumns.size()) == infos[t]->pkCount;
        if (bt.keyComplete || !infos[t])
            continue;
        // the primary key is not in the recordset: a unique key of NOT NULL columns that is
        for (const QStringList& unique : infos[t]->uniqueKeys) {
            std::vector<int> cols;
            for (const QString& name : unique)
                for (int i = 0; i < n; ++i)
                    if (metas[size_t(i)].tableIndex == int(t) &&
                        metas[size_t(i)].baseColumn.compare(name, Qt::CaseInsensitive) == 0) {
                        cols.push_back(i);
                        break;
                    }
            if (cols.size() == size_t(unique.size())) {
                bt.keyColumns = cols;
                bt.keyComplete = true;
                break;
            }
        }
    }
    fresh->setColumns(std::move(metas));
    fresh->tables = std::move(tables);
    if (expectedRows > 0)
        fresh->reserve(expectedRows + expectedRows / 16);
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        fresh->appendFromStatement(st);
    if (rc != SQLITE_DONE)
        ci.raiseEngine(rc, kSource);
    return fresh;
}

void RecordsetImpl::openOn(const ConnectionPtr& c, const QString& src, const QVariantList& vals,
                           LockTypeEnum lk, int options, const CommandPtr& cmd)
{
    if (isOpen)
        raise(err::ObjectOpen, kSource);
    if (!c || !c->isOpen())
        raise(err::InvalidConnection, kSource);
    ConnectionImpl& ci = c->impl();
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
    std::shared_ptr<RowStore> fresh = load(c, jet, vals);
    if (!fresh)
        return; // a statement without rows: executed, the recordset stays closed
    store = fresh;
    source = src;
    statement = jet;
    values = vals;
    command = cmd;
    conn = c;
    originConn = c;
    lock = lk == adLockUnspecified ? adLockReadOnly : lk;
    isOpen = true;
    buildNames();
    identity = true;
    rows.clear();
    criteria.reset();
    bookmarkFiltered = false;
    filterValue = QVariant(0);
    sortText.clear();
    sortKeys.clear();
    edit = adEditNone;
    onDeleted = false;
    markSynced();
    setPos(0);
    ci.registerRecordset(q->shared_from_this());
}

void RecordsetImpl::openDisconnected()
{
    if (isOpen)
        raise(err::ObjectOpen, kSource);
    if (appended.empty())
        raise(err::InvalidArgument, kSource,
              QStringLiteral("Das Recordset hat weder eine Quelle noch angefügte Felder."));
    store = std::make_shared<RowStore>();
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
    identity = true;
    rows.clear();
    criteria.reset();
    bookmarkFiltered = false;
    filterValue = QVariant(0);
    sortText.clear();
    sortKeys.clear();
    edit = adEditNone;
    onDeleted = false;
    markSynced();
    setPos(0);
}

void RecordsetImpl::close()
{
    if (!isOpen)
        return;
    dropStatements();
    edit = adEditNone;
    buffer.clear();
    changed.clear();
    changedCols.reset(0);
    store.reset();
    rows.clear();
    nameSlots.clear();
    nameHits.fill(NameHit{});
    criteria.reset();
    bookmarkFiltered = false;
    filterValue = QVariant(0);
    sortText.clear();
    sortKeys.clear();
    conn.reset();
    isOpen = false;
    pos = -1;
    curPhys = -1;
    onDeleted = false;
}

// ---- Cursor ----------------------------------------------------------------------------------------

void RecordsetImpl::requireOpen() const
{
    if (!isOpen)
        raise(err::ObjectClosed, kSource);
}

void RecordsetImpl::requireUpdatable() const
{
    if (lock == adLockReadOnly)
        raise(err::FeatureNotAvailable, kSource);
}

void RecordsetImpl::requireRow() const
{
    if (edit == adEditAdd)
        return;
    if (onDeleted)
        raise(err::DeletedRow, kSource);
    if (pos < 0 || pos >= count())
        raise(err::NoCurrentRecord, kSource);
}

bool RecordsetImpl::atBof() const
{
    return edit != adEditAdd && !onDeleted && (pos < 0 || count() == 0);
}

bool RecordsetImpl::atEof() const
{
    return edit != adEditAdd && !onDeleted && (pos >= count() || count() == 0);
}

void RecordsetImpl::setPos(int p)
{
    const int n = count();
    if (p < 0)
        p = -1;
    if (p > n)
        p = n;
    pos = p;
    curPhys = (p >= 0 && p < n) ? physAt(p) : -1;
    onDeleted = false;
}

void RecordsetImpl::beginMove(EventReasonEnum reason)
{
    if (!willMove(reason))
        raise(err::Cancelled, kSource);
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
    if (edit != adEditNone && changed[size_t(col)])
        return buffer[size_t(col)].toVariant();
    if (edit == adEditAdd)
        return QVariant();
    requireRow();
    return store->value(curPhys, col);
}

// ---- Editing ---------------------------------------------------------------------------------------

void RecordsetImpl::setField(int col, const QVariant& v)
{
    requireUpdatable();
    requireRow();
    const ColumnMeta& m = store->columns[size_t(col)];
    if (connected()) {
        if (m.tableIndex < 0)
            raise(err::ErrorsOccurred, kFieldSource,
                  QStringLiteral("Das Feld '%1' ist berechnet und kann nicht geändert werden.").arg(m.name));
        if (!uniqueTable.isEmpty() &&
            store->tables[size_t(m.tableIndex)].name.compare(uniqueTable, Qt::CaseInsensitive) != 0)
            raise(err::ErrorsOccurred, kFieldSource,
                  QStringLiteral("Das Feld '%1' gehört nicht zur Tabelle '%2', in die geschrieben wird.")
                      .arg(m.name, uniqueTable));
    }
    const bool keep = m.storage == Storage::None || keepsItsForm(v, m.type, m.definedSize);
    const bool first = edit == adEditNone;
    if (keep && !any(EvWillChangeField) && !(first && any(EvWillChangeRecord))) {
        // no handler runs before the value is stored: it goes straight from the caller's value
        if (first) {
            edit = adEditInProgress;
            resetEdit();
        }
        buffer[size_t(col)].set(v);
        markChanged(col);
        fieldChangeComplete(col);
        if (first)
            recordChangeComplete(adRsnFirstChange);
        return;
    }
    QVariant value = keep ? v : convertForColumn(v, m.type, m.definedSize, m.name);
    if (first && !willChangeRecord(adRsnFirstChange))
        raise(err::Cancelled, kFieldSource);
    if (!willChangeField(col))
        raise(err::Cancelled, kFieldSource);
    if (first) {
        edit = adEditInProgress;
        resetEdit();
    }
    buffer[size_t(col)].set(std::move(value));
    markChanged(col);
    fieldChangeComplete(col);
    if (first)
        recordChangeComplete(adRsnFirstChange);
}

void RecordsetImpl::resetEdit()
{
    const size_t n = store ? store->columns.size() : 0;
    if (buffer.size() != n || changed.size() != n) {
        buffer.assign(n, Cell());
        changed.assign(n, 0);
        changedCols.reset(n);
        return;
    }
    for (int c : changedCols) {
        buffer[size_t(c)].clear();
        changed[size_t(c)] = 0;
    }
    changedCols.clear();
}

int RecordsetImpl::targetTable(bool forInsert) const
{
    const auto& tables = store->tables;
    if (!uniqueTable.isEmpty()) {
        for (size_t t = 0; t < tables.size(); ++t)
            if (tables[t].name.compare(uniqueTable, Qt::CaseInsensitive) == 0)
                return int(t);
        raise(err::InvalidArgument, kSource,
              QStringLiteral("Die Tabelle '%1' gehört nicht zum Recordset.").arg(uniqueTable));
    }
    if (tables.size() == 1)
        return 0;
    if (forInsert) {
        int found = -1;
        for (size_t c = 0; c < changed.size(); ++c) {
            if (!changed[c])
                continue;
            const int t = store->columns[c].tableIndex;
            if (t < 0)
                continue;
            if (found >= 0 && found != t)
                raise(err::Fail, kSource,
                      QStringLiteral("Die Zeile betrifft mehrere Tabellen; geben Sie mit 'Unique Table' die "
                                     "Tabelle an, in die geschrieben wird."));
            found = t;
        }
        if (found >= 0)
            return found;
    }
    if (tables.empty())
        raise(err::FeatureNotAvailable, kSource);
    insufficientKey();
}

// The INSERT statement for the pending new row into table t (prepared on first use): the row's
// changed columns of the table in column order.
RecordsetImpl::InsertStatement& RecordsetImpl::insertStatementFor(int t)
{
    const auto& cols = store->columns;
    if (lastInsert && lastInsert->table == t) {
        // the same columns as the row before: as many changed in the table, and each of them changed
        size_t n = 0;
        for (int c : changedCols)
            n += cols[size_t(c)].tableIndex == t ? 1 : 0;
        if (n == lastInsert->columns.size() &&
            std::all_of(lastInsert->columns.begin(), lastInsert->columns.end(),
                        [this](int c) { return changed[size_t(c)] != 0; }))
            return *lastInsert;
    }
    std::vector<int>& written = insertColumns;
    written.clear();
    for (int c : changedCols)
        if (cols[size_t(c)].tableIndex == t)
            written.push_back(c);
    std::sort(written.begin(), written.end());
    std::string key(reinterpret_cast<const char*>(written.data()), written.size() * sizeof(int));
    key.push_back(char(t & 0xff));
    key.push_back(char((t >> 8) & 0xff));
    auto it = insertStatements.find(key);
    if (it == insertStatements.end()) {
        ConnectionImpl& ci = conn->impl();
        const BaseTable& bt = store->tables[size_t(t)];
        InsertStatement is;
        is.table = t;
        is.columns = written;
        QStringList names, marks;
        for (int c : written) {
            names << quoted(cols[size_t(c)].baseColumn);
            marks << QStringLiteral("?%1").arg(names.size());
        }
        const QString sql =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(bt.name))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(bt.name), names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        is.insert = ci.prepare(sql);
        // the values the database gives: the counter, and the defaults of columns not written
        for (size_t c = 0; c < cols.size(); ++c) {
            if (cols[c].tableIndex != t || std::binary_search(written.begin(), written.end(), int(c)))
                continue;
            if (int(c) == bt.rowidColumn)
                is.rowidColumn = int(c);
            else if (cols[c].hasDefault || cols[c].setByTrigger)
                is.readBack.push_back(int(c));
        }
        if (!is.readBack.empty()) {
            QStringList back;
            for (int c : is.readBack)
                back << quoted(cols[size_t(c)].baseColumn);
            is.selectSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                               .arg(back.join(QLatin1Char(',')), quoted(bt.name));
        }
        it = insertStatements.emplace(std::move(key), std::move(is)).first;
    }
    lastInsert = &it->second;
    return it->second;
}

// Inserts the pending new row into its table; the values the database gave it (the rowid, defaults)
// go into the pending row.
void RecordsetImpl::writeInsert(int phys)
{
    ConnectionImpl& ci = conn->impl();
    ci.clearErrors();
    const int t = targetTable(true);
    const auto& cols = store->columns;
    InsertStatement& is = insertStatementFor(t);
    {
        sqlite3_stmt* st = is.insert.get();
        const ResetOnlyGuard reset{st}; // every parameter is bound below
        int i = 1;
        for (int c : is.columns)
            bindCell(st, i++, cols[size_t(c)], buffer[size_t(c)]);
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            ci.raiseEngine(rc, kSource);
    }
    const sqlite3_int64 rowid = sqlite3_last_insert_rowid(ci.db());
    Q_UNUSED(phys);
    if (is.rowidColumn >= 0) {
        buffer[size_t(is.rowidColumn)].setInt(int(rowid));
        markChanged(is.rowidColumn);
    }
    if (!is.readBack.empty()) {
        if (!is.select)
            is.select = ci.prepare(is.selectSql);
        sqlite3_stmt* st = is.select.get();
        const ResetGuard reset{st};
        sqlite3_bind_int64(st, 1, rowid);
        if (sqlite3_step(st) == SQLITE_ROW) {
            for (size_t k = 0; k < is.readBack.size(); ++k) {
                const size_t c = size_t(is.readBack[k]);
                buffer[c].set(valueFromStatement(st, int(k), cols[c]));
                markChanged(int(c));
            }
        }
    }
}

void RecordsetImpl::writeUpdate()
{
    ConnectionImpl& ci = conn->impl();
    ci.clearErrors();
    const auto& cols = store->columns;
    std::vector<int> tablesChanged;
    for (size_t c = 0; c < cols.size(); ++c)
        if (changed[c] && cols[c].tableIndex >= 0 &&
            std::find(tablesChanged.begin(), tablesChanged.end(), cols[c].tableIndex) == tablesChanged.end())
            tablesChanged.push_back(cols[c].tableIndex);
    if (tablesChanged.empty())
        return;
    bool needSavepoint = tablesChanged.size() > 1;
    for (int t : tablesChanged)
        if (!store->tables[size_t(t)].keyComplete)
            needSavepoint = true;
    Savepoint sp(ci, needSavepoint);
    for (int t : tablesChanged) {
        const BaseTable& bt = store->tables[size_t(t)];
        QStringList sets, where;
        std::vector<int> setCols, whereCols;
        for (size_t c = 0; c < cols.size(); ++c)
            if (changed[c] && cols[c].tableIndex == t) {
                setCols.push_back(int(c));
                sets << QStringLiteral("%1 = ?%2").arg(quoted(cols[c].baseColumn)).arg(setCols.size());
            }
        int n = int(setCols.size());
        auto addWhere = [&](int c) {
            if (std::find(whereCols.begin(), whereCols.end(), c) != whereCols.end())
                return;
            whereCols.push_back(c);
            where << locateTerm(cols[size_t(c)], ++n);
        };
        if (bt.keyComplete) {
            for (int c : bt.keyColumns)
                addWhere(c);
            if (updateCriteria == adCriteriaUpdCols)
                for (int c : setCols)
                    addWhere(c);
            else if (updateCriteria == adCriteriaAllCols)
                for (size_t c = 0; c < cols.size(); ++c)
                    if (cols[c].tableIndex == t && cols[c].type != adLongVarBinary)
                        addWhere(int(c));
        } else {
            for (size_t c = 0; c < cols.size(); ++c)
                if (cols[c].tableIndex == t && cols[c].type != adLongVarBinary)
                    addWhere(int(c));
            if (whereCols.empty())
                insufficientKey();
        }
        const QString sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(quoted(bt.name), sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
        StatementLease lease = ci.prepare(sql);
        sqlite3_stmt* st = lease.get();
        int i = 1;
        for (int c : setCols)
            bindCell(st, i++, cols[size_t(c)], buffer[size_t(c)]);
        for (int c : whereCols)
            bindOriginal(st, i++, *store, curPhys, c);
        const int changes = ci.stepDone(st);
        if (changes == 0) {
            Error e{err::RowNotLocated, kSource, errorText(err::RowNotLocated)};
            ci.errors().append(e);
            raise(e.number, e.source, e.description);
        }
        if (changes > 1)
            insufficientKey(); // the savepoint takes the change back
    }
    sp.release();
}

void RecordsetImpl::writeDelete()
{
    ConnectionImpl& ci = conn->impl();
    ci.clearErrors();
    const int t = targetTable(false);
    const BaseTable& bt = store->tables[size_t(t)];
    const auto& cols = store->columns;
    std::vector<int> whereCols;
    if (bt.keyComplete) {
        whereCols = bt.keyColumns;
    } else {
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].tableIndex == t && cols[c].type != adLongVarBinary)
                whereCols.push_back(int(c));
        if (whereCols.empty())
            insufficientKey();
    }
    QStringList where;
    for (size_t k = 0; k < whereCols.size(); ++k)
        where << locateTerm(cols[size_t(whereCols[k])], int(k) + 1);
    Savepoint sp(ci, !bt.keyComplete);
    StatementLease lease = ci.prepare(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(bt.name), where.join(QLatin1String(" AND "))));
    for (size_t k = 0; k < whereCols.size(); ++k)
        bindOriginal(lease.get(), int(k) + 1, *store, curPhys, whereCols[k]);
    const int changes = ci.stepDone(lease.get());
    if (changes == 0) {
        Error e{err::RowNotLocated, kSource, errorText(err::RowNotLocated)};
        ci.errors().append(e);
        raise(e.number, e.source, e.description);
    }
    if (changes > 1)
        insufficientKey();
    sp.release();
}

void RecordsetImpl::save()
{
    if (edit == adEditNone)
        return;
    if (!willChangeRecord(adRsnUpdate))
        raise(err::Cancelled, kSource);
    try {
        if (edit == adEditAdd) {
            if (connected())
                writeInsert(-1);
            const int phys = store->appendRow(buffer, changedCols.span());
            appendToView(phys);
            markSynced();
            edit = adEditNone;
            setPos(posOf(phys));
        } else {
            if (connected())
                writeUpdate();
            for (int c : changedCols)
                store->setValue(curPhys, c, buffer[size_t(c)].toVariant());
            store->setDbDeleted(curPhys, false);
            edit = adEditNone;
        }
    } catch (const com::ComError& e) {
        const Error er{e.number(), e.source(), e.description()};
        recordChangeComplete(adRsnUpdate, &er);
        throw;
    }
    resetEdit();
    recordChangeComplete(adRsnUpdate);
}

void RecordsetImpl::refreshRow(int phys, bool markMissing)
{
    if (!connected() || phys < 0)
        return;
    ConnectionImpl& ci = conn->impl();
    ci.clearErrors();
    const auto& cols = store->columns;
    int primary = -1;
    try {
        primary = targetTable(false);
    } catch (const com::ComError&) {
        primary = -1;
    }
    for (size_t t = 0; t < store->tables.size(); ++t) {
        const BaseTable& bt = store->tables[t];
        if (!bt.keyComplete)
            continue;
        std::vector<int> read;
        QStringList names;
        for (size_t c = 0; c < cols.size(); ++c)
            if (cols[c].tableIndex == int(t)) {
                read.push_back(int(c));
                names << quoted(cols[c].baseColumn);
            }
        QStringList where;
        for (size_t k = 0; k < bt.keyColumns.size(); ++k)
            where << locateTerm(cols[size_t(bt.keyColumns[k])], int(k) + 1);
        StatementLease lease = ci.prepare(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(names.join(QLatin1Char(',')), quoted(bt.name), where.join(QLatin1String(" AND "))));
        for (size_t k = 0; k < bt.keyColumns.size(); ++k)
            bindOriginal(lease.get(), int(k) + 1, *store, phys, bt.keyColumns[k]);
        const int rc = sqlite3_step(lease.get());
        if (rc == SQLITE_ROW) {
            store->refreshFromStatement(phys, lease.get(), read);
            if (int(t) == primary)
                store->setDbDeleted(phys, false);
        } else if (rc == SQLITE_DONE) {
            if (markMissing && int(t) == primary)
                store->setDbDeleted(phys, true);
        } else {
            ci.raiseEngine(rc, kSource);
        }
    }
}

namespace {
// The key of a row for carrying bookmarks over a Requery: the key columns of the main table.
QString rowSignature(const RowStore& s, int row, const std::vector<int>& cols)
{
    QString sig;
    for (int c : cols) {
        const IndexKey k = s.keyOf(row, c);
        switch (k.kind) {
        case IndexKey::Int:
            sig += QString::number(k.i);
            break;
        case IndexKey::Real:
            sig += QString::number(k.d, 'g', 17);
            break;
        case IndexKey::Text:
            sig += k.s;
            break;
        case IndexKey::Null:
            sig += QChar(1);
            break;
        }
        sig += QChar(0x1f);
    }
    return sig;
}

std::vector<int> mainKey(const RowStore& s, const QString& uniqueTable)
{
    for (const BaseTable& bt : s.tables)
        if (bt.keyComplete && !uniqueTable.isEmpty() &&
            bt.name.compare(uniqueTable, Qt::CaseInsensitive) == 0)
            return bt.keyColumns;
    for (const BaseTable& bt : s.tables)
        if (bt.keyComplete)
            return bt.keyColumns;
    return {};
}
} // namespace

void RecordsetImpl::requery()
{
    if (!conn)
        raise(err::InvalidConnection, kSource);
    if (edit != adEditNone)
        raise(err::IllegalOperation, kSource,
              QStringLiteral(
                  "Das Recordset kann nicht neu abgefragt werden, solange ein Datensatz bearbeitet wird."));
    if (!willMove(adRsnRequery))
        raise(err::Cancelled, kSource);
    conn->impl().clearErrors();
    const QVariantList vals = command ? command->boundValues() : values;
    std::shared_ptr<RowStore> fresh = load(conn, statement, vals, store->rowCount());
    if (!fresh)
        raise(err::IllegalOperation, kSource);
    // carry the bookmarks over by key (or by position without key)
    const std::vector<int> key = mainKey(*store, uniqueTable);
    std::vector<uint32_t> ids(size_t(fresh->rowCount()));
    uint32_t next = store->nextRowId();
    if (!key.empty() && mainKey(*fresh, uniqueTable) == key) {
        std::unordered_set<uint32_t> used;
        if (key.size() == 1 && store->columns[size_t(key[0])].storage == Storage::Int32) {
            std::unordered_map<int64_t, uint32_t> old;
            for (int r = 0; r < store->rowCount(); ++r)
                if (store->isLive(r) && !store->isNull(r, key[0]))
                    old.emplace(store->keyOf(r, key[0]).i, store->rowId(r));
            for (int r = 0; r < fresh->rowCount(); ++r) {
                uint32_t id = 0;
                if (!fresh->isNull(r, key[0])) {
                    auto it = old.find(fresh->keyOf(r, key[0]).i);
                    if (it != old.end() && used.insert(it->second).second)
                        id = it->second;
                }
                ids[size_t(r)] = id ? id : next++;
            }
        } else {
            QHash<QString, uint32_t> old;
            for (int r = 0; r < store->rowCount(); ++r)
                if (store->isLive(r))
                    old.insert(rowSignature(*store, r, key), store->rowId(r));
            for (int r = 0; r < fresh->rowCount(); ++r) {
                uint32_t id = 0;
                auto it = old.constFind(rowSignature(*fresh, r, key));
                if (it != old.constEnd() && used.insert(it.value()).second)
                    id = it.value();
                ids[size_t(r)] = id ? id : next++;
            }
        }
    } else {
        for (size_t r = 0; r < ids.size(); ++r)
            ids[r] = uint32_t(r + 1);
        next = std::max<uint32_t>(next, uint32_t(ids.size() + 1));
    }
    fresh->setRowIds(ids, next);
    dropStatements(); // prepared for the columns of the rows read before
    store = fresh;
    buildNames();
    if (criteria) {
        try {
            criteria = Criteria::parse(criteria->text(), *store);
        } catch (const com::ComError&) {
            criteria.reset();
            filterValue = QVariant(0);
        }
    }
    rebuildView();
    setPos(0);
    moveComplete(adRsnRequery);
}

void RecordsetImpl::resyncAll()
{
    if (!conn)
        raise(err::InvalidConnection, kSource);
    const std::vector<int> key = mainKey(*store, uniqueTable);
    if (key.empty())
        insufficientKey();
    const QVariantList vals = command ? command->boundValues() : values;
    std::shared_ptr<RowStore> fresh = load(conn, statement, vals);
    if (!fresh)
        return;
    QHash<QString, int> rowsOf;
    for (int r = 0; r < fresh->rowCount(); ++r)
        rowsOf.insert(rowSignature(*fresh, r, key), r);
    const int ncol = int(store->columns.size());
    for (int r = 0; r < store->rowCount(); ++r) {
        if (!store->isLive(r))
            continue;
        auto it = rowsOf.constFind(rowSignature(*store, r, key));
        if (it == rowsOf.constEnd()) {
            store->setDbDeleted(r, true);
            continue;
        }
        for (int c = 0; c < ncol; ++c)
            store->setValue(r, c, fresh->value(it.value(), c));
        store->setDbDeleted(r, false);
    }
}

// ---- Events ----------------------------------------------------------------------------------------

EventConnection RecordsetImpl::subscribe(int kind, QObject* context, Subscription&& s)
{
    auto sub = std::make_shared<Subscription>(std::move(s));
    sub->kind = kind;
    sub->context = context;
    sub->hasContext = context != nullptr;
    subs[kind].push_back(sub);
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
    bool cancelled = false;
    for (const auto& s : snapshot) {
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
    return cancelled ? adStatusCancel : initial;
}

bool RecordsetImpl::willMove(EventReasonEnum reason)
{
    if (!any(EvWillMove))
        return true;
    return dispatch(EvWillMove, 1u << reason, adStatusOK, true, [&](Subscription& s, EventStatusEnum& st) {
               s.willMove(reason, st, q);
           }) != adStatusCancel;
}

void RecordsetImpl::moveComplete(EventReasonEnum reason, const Error* e)
{
    if (!any(EvMoveComplete))
        return;
    dispatch(EvMoveComplete, 1u << reason, e ? adStatusErrorsOccurred : adStatusOK, false,
             [&](Subscription& s, EventStatusEnum& st) { s.moveComplete(reason, e, st, q); });
}

bool RecordsetImpl::willChangeRecord(EventReasonEnum reason)
{
    if (!any(EvWillChangeRecord))
        return true;
    return dispatch(EvWillChangeRecord, 1u << reason, adStatusOK, true,
                    [&](Subscription& s, EventStatusEnum& st) { s.willChangeRecord(reason, 1, st, q); }) !=
           adStatusCancel;
}

void RecordsetImpl::recordChangeComplete(EventReasonEnum reason, const Error* e)
{
    if (!any(EvRecordChangeComplete))
        return;
    dispatch(EvRecordChangeComplete, 1u << reason, e ? adStatusErrorsOccurred : adStatusOK, false,
             [&](Subscription& s, EventStatusEnum& st) { s.recordChangeComplete(reason, 1, e, st, q); });
}

bool RecordsetImpl::willChangeField(int col)
{
    if (!any(EvWillChangeField))
        return true;
    const FieldList fields{Field(q, col)};
    return dispatch(EvWillChangeField, 1u, adStatusOK, true, [&](Subscription& s, EventStatusEnum& st) {
               s.willChangeField(fields, st, q);
           }) != adStatusCancel;
}

void RecordsetImpl::fieldChangeComplete(int col, const Error* e)
{
    if (!any(EvFieldChangeComplete))
        return;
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
RecordsetImpl& live(const std::unique_ptr<RecordsetImpl>& d)
{
    d->requireOpen();
    d->sync();
    return *d;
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
        raise(err::InvalidArgument, kSource);
    ConnectionPtr c = command->activeConnection();
    if (!c || !c->isOpen())
        raise(err::InvalidConnection, kSource);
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
    m_impl->close();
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
        raise(err::InvalidConnection, kSource);
    d.dropStatements();
    d.conn = connection;
    if (connection) {
        d.originConn = connection;
        if (d.isOpen)
            connection->impl().registerRecordset(shared_from_this());
    }
}

LockTypeEnum Recordset::lockType() const
{
    return m_impl->lock;
}

void Recordset::setLockType(LockTypeEnum lockType)
{
    if (m_impl->isOpen)
        raise(err::ObjectOpen, kSource);
    m_impl->lock = lockType;
}

Field Recordset::field(int index)
{
    const RecordsetImpl& d = live(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kSource);
    return Field(this, index);
}

Field Recordset::field(const QString& name)
{
    const RecordsetImpl& d = live(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return Field(this, c);
}

QVariant Recordset::value(int index) const
{
    const RecordsetImpl& d = live(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kSource);
    return d.cellValue(index);
}

QVariant Recordset::value(const QString& name) const
{
    const RecordsetImpl& d = live(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return d.cellValue(c);
}

void Recordset::setValue(int index, const QVariant& value)
{
    RecordsetImpl& d = live(m_impl);
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kSource);
    d.setField(index, value);
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    RecordsetImpl& d = live(m_impl);
    const int c = d.columnOf(name);
    if (c < 0)
        raise(err::ItemNotFound, kSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    d.setField(c, value);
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
{
    RecordsetImpl& d = live(m_impl);
    d.beginMove(adRsnMoveFirst);
    d.moveTo(0, adRsnMoveFirst);
}

void Recordset::moveLast()
{
    RecordsetImpl& d = live(m_impl);
    d.beginMove(adRsnMoveLast);
    d.moveTo(d.count() - 1, adRsnMoveLast);
}

void Recordset::moveNext()
{
    RecordsetImpl& d = live(m_impl);
    if (d.atEof())
        raise(err::NoCurrentRecord, kSource);
    d.beginMove(adRsnMoveNext);
    d.moveTo(d.onDeleted ? d.pos : d.pos + 1, adRsnMoveNext);
}

void Recordset::movePrevious()
{
    RecordsetImpl& d = live(m_impl);
    if (d.atBof())
        raise(err::NoCurrentRecord, kSource);
    d.beginMove(adRsnMovePrevious);
    d.moveTo(d.pos - 1, adRsnMovePrevious);
}

namespace {
// The view position a start argument names (BookmarkEnum as a whole number, or a bookmark).
int startPosition(RecordsetImpl& d, const QVariant& start)
{
    if (isBookmarkEnum(start)) {
        switch (start.toInt()) {
        case adBookmarkCurrent:
            return d.pos;
        case adBookmarkFirst:
            return 0;
        case adBookmarkLast:
            return d.count() - 1;
        default:
            raise(err::InvalidArgument, kSource);
        }
    }
    bool ok = false;
    const double id = start.toDouble(&ok);
    const int phys = ok && id >= 1 ? d.store->rowOfId(uint32_t(id)) : -1;
    const int p = phys >= 0 && d.store->isLive(phys) ? d.posOf(phys) : -1;
    if (p < 0)
        raise(err::BadBookmark, kSource);
    return p;
}
} // namespace

void Recordset::move(int n, const QVariant& start)
{
    RecordsetImpl& d = live(m_impl);
    if (start.isValid()) {
        int base = startPosition(d, start);
        d.beginMove(adRsnMove);
        if (!isBookmarkEnum(start))
            base = startPosition(d, start); // positions may have moved with the save
        d.moveTo(base + n, adRsnMove);
        return;
    }
    if (n == 0) {
        if (d.edit != adEditAdd && !d.hasRow())
            raise(d.onDeleted ? err::DeletedRow : err::NoCurrentRecord, kSource);
        d.beginMove(adRsnMove);
        d.refreshRow(d.curPhys, true);
        d.moveComplete(adRsnMove);
        return;
    }
    if ((n > 0 && d.atEof()) || (n < 0 && d.atBof()))
        raise(err::NoCurrentRecord, kSource);
    d.beginMove(adRsnMove);
    const int cur = d.onDeleted && n > 0 ? d.pos - 1 : d.pos;
    d.moveTo(cur + n, adRsnMove);
}

int Recordset::absolutePosition() const
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditAdd)
        return d.count() + 1;
    if (d.count() == 0 || d.onDeleted)
        return adPosUnknown;
    if (d.pos < 0)
        return adPosBOF;
    if (d.pos >= d.count())
        return adPosEOF;
    return d.pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    RecordsetImpl& d = live(m_impl);
    if (position < 1 || position > d.count())
        raise(err::InvalidArgument, kSource);
    d.beginMove(adRsnMove);
    d.moveTo(std::min(position, d.count()) - 1, adRsnMove);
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
        raise(err::IllegalOperation, kSource,
              QStringLiteral("Ein neuer Datensatz hat erst nach dem Speichern ein Lesezeichen."));
    if (!d.onDeleted && (d.pos < 0 || d.pos >= d.count()))
        raise(err::NoCurrentRecord, kSource);
    return QVariant(double(d.store->rowId(d.curPhys)));
}

void Recordset::setBookmark(const QVariant& bookmark)
{
    RecordsetImpl& d = live(m_impl);
    bool ok = false;
    const double id = bookmark.toDouble(&ok);
    const int phys = ok && id >= 1 ? d.store->rowOfId(uint32_t(id)) : -1;
    if (phys < 0 || !d.store->isLive(phys) || d.posOf(phys) < 0)
        raise(err::BadBookmark, kSource);
    d.beginMove(adRsnMove);
    const int p = d.posOf(phys);
    if (p < 0)
        raise(err::BadBookmark, kSource);
    d.moveTo(p, adRsnMove);
}

CompareEnum Recordset::compareBookmarks(const QVariant& a, const QVariant& b) const
{
    RecordsetImpl& d = live(m_impl);
    auto posOfMark = [&d](const QVariant& v) {
        bool ok = false;
        const double id = v.toDouble(&ok);
        const int phys = ok && id >= 1 ? d.store->rowOfId(uint32_t(id)) : -1;
        return phys >= 0 ? d.posOf(phys) : -1;
    };
    const int pa = posOfMark(a), pb = posOfMark(b);
    if (pa < 0 || pb < 0)
        return adCompareNotComparable;
    return pa < pb ? adCompareLessThan : (pa > pb ? adCompareGreaterThan : adCompareEqual);
}

QString Recordset::sort() const
{
    return live(m_impl).sortText;
}

void Recordset::setSort(const QString& sort)
{
    RecordsetImpl& d = live(m_impl);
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
        const int c = d.columnOf(part);
        if (c < 0)
            raise(err::ItemNotFound, kSource,
                  QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(part));
        keys.push_back(SortKey{c, desc});
    }
    d.sortKeys = std::move(keys);
    d.sortText = sort;
    const int keepPhys = d.edit != adEditAdd && d.hasRow() ? d.curPhys : -1;
    d.rebuildView();
    if (d.edit == adEditAdd)
        d.pos = d.count();
    else if (keepPhys >= 0)
        d.setPos(d.posOf(keepPhys));
    else
        d.setPos(d.pos < 0 ? -1 : (d.pos >= d.count() ? d.count() : 0));
}

QVariant Recordset::filter() const
{
    return live(m_impl).filterValue;
}

void Recordset::setFilter(const QVariant& filter)
{
    RecordsetImpl& d = live(m_impl);
    std::unique_ptr<Criteria> crit;
    std::vector<uint32_t> marks;
    bool byMarks = false;
    QVariant stored = QVariant(0);
    const int id = filter.typeId();
    if (!filter.isValid() || isNullValue(filter)) {
        // no filter
    } else if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        const QString text = filter.toString();
        if (!text.trimmed().isEmpty()) {
            crit = Criteria::parse(text, *d.store);
            stored = QVariant(text);
        }
    } else if (id == QMetaType::QVariantList || id == QMetaType::QStringList) {
        byMarks = true;
        const QVariantList list = filter.toList();
        for (const QVariant& v : list) {
            bool ok = false;
            const double bm = v.toDouble(&ok);
            if (!ok || bm < 1)
                raise(err::BadBookmark, kSource);
            marks.push_back(uint32_t(bm));
        }
        stored = QVariant(list);
    } else if (filter.canConvert<int>()) {
        const int group = filter.toInt();
        if (group != adFilterNone && group != adFilterFetchedRecords)
            raise(err::FeatureNotAvailable, kSource,
                  QStringLiteral("Diese Filterart wird nicht unterstützt."));
    } else {
        raise(err::InvalidArgument, kSource);
    }
    d.beginMove(adRsnMove);
    d.criteria = std::move(crit);
    d.bookmarkFilter = std::move(marks);
    d.bookmarkFiltered = byMarks;
    d.filterValue = stored;
    d.rebuildView();
    d.moveTo(0, adRsnMove);
}

void Recordset::find(const QString& criteria, int skipRecords, SearchDirectionEnum direction,
                     const QVariant& start)
{
    RecordsetImpl& d = live(m_impl);
    std::unique_ptr<Criteria> crit = Criteria::parse(criteria, *d.store);
    if (!crit->isSingleComparison())
        raise(err::InvalidArgument, kSource,
              QStringLiteral("Find erlaubt nur ein Kriterium für ein Feld: \"%1\".").arg(criteria));
    if (!start.isValid() && d.edit != adEditAdd && !d.onDeleted && (d.atBof() || d.atEof()))
        raise(err::NoCurrentRecord, kSource);
    if (start.isValid())
        startPosition(d, start); // a bad start bookmark is refused before anything moves
    d.beginMove(adRsnMove);
    const bool forward = direction != adSearchBackward;
    int sp;
    if (start.isValid())
        sp = startPosition(d, start);
    else if (d.onDeleted)
        sp = forward ? d.pos : d.pos - 1;
    else
        sp = d.pos;
    sp += forward ? skipRecords : -skipRecords;
    const int n = d.count();
    int found = -1;
    if (auto cand = crit->candidates(*d.store)) {
        if (d.identity) {
            if (forward && sp < n) {
                const int startPhys = sp <= 0 ? 0 : d.physAt(sp);
                auto it = std::lower_bound(cand->begin(), cand->end(), startPhys);
                for (; it != cand->end() && found < 0; ++it)
                    if (d.store->isLive(*it) && crit->matches(*d.store, *it))
                        found = d.posOf(*it);
            } else if (!forward && sp >= 0) {
                const int startPhys = d.physAt(std::min(sp, n - 1));
                auto it = std::upper_bound(cand->begin(), cand->end(), startPhys);
                while (it != cand->begin() && found < 0) {
                    --it;
                    if (d.store->isLive(*it) && crit->matches(*d.store, *it))
                        found = d.posOf(*it);
                }
            }
        } else {
            for (int32_t r : *cand) {
                const int p = d.posOf(r);
                if (p < 0 || (forward ? p < sp : p > sp) || !crit->matches(*d.store, r))
                    continue;
                if (found < 0 || (forward ? p < found : p > found))
                    found = p;
            }
        }
    } else if (forward) {
        for (int p = std::max(sp, 0); p < n; ++p)
            if (crit->matches(*d.store, d.physAt(p))) {
                found = p;
                break;
            }
    } else {
        for (int p = std::min(sp, n - 1); p >= 0; --p)
            if (crit->matches(*d.store, d.physAt(p))) {
                found = p;
                break;
            }
    }
    d.moveTo(found >= 0 ? found : (forward ? n : -1), adRsnMove);
}

void Recordset::addNew()
{
    RecordsetImpl& d = live(m_impl);
    d.requireUpdatable();
    d.beginMove(adRsnMove);
    if (!d.willChangeRecord(adRsnAddNew))
        raise(err::Cancelled, kSource);
    d.prevPhys = d.hasRow() ? d.curPhys : -1;
    d.prevPos = d.atEof() ? INT_MAX : d.pos;
    d.edit = adEditAdd;
    d.resetEdit();
    d.pos = d.count();
    d.curPhys = -1;
    d.onDeleted = false;
    d.moveComplete(adRsnMove);
    d.recordChangeComplete(adRsnAddNew);
}

void Recordset::addNew(const QStringList& fieldNames, const QVariantList& values)
{
    if (fieldNames.size() != values.size())
        raise(err::InvalidArgument, kSource);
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
}

void Recordset::update()
{
    RecordsetImpl& d = live(m_impl);
    d.save();
}

void Recordset::update(const QStringList& fieldNames, const QVariantList& values)
{
    if (fieldNames.size() != values.size())
        raise(err::InvalidArgument, kSource);
    for (int i = 0; i < fieldNames.size(); ++i)
        setValue(fieldNames[i], values[i]);
    update();
}

void Recordset::cancelUpdate()
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditInProgress) {
        if (!d.willChangeRecord(adRsnUndoUpdate))
            raise(err::Cancelled, kSource);
        d.edit = adEditNone;
        d.resetEdit();
        d.recordChangeComplete(adRsnUndoUpdate);
    } else if (d.edit == adEditAdd) {
        if (!d.willChangeRecord(adRsnUndoAddNew))
            raise(err::Cancelled, kSource);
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
}

void Recordset::updateBatch()
{
    update();
}

void Recordset::deleteRecord(AffectEnum affect)
{
    RecordsetImpl& d = live(m_impl);
    if (affect != adAffectCurrent)
        raise(err::FeatureNotAvailable, kSource,
              QStringLiteral("Es kann nur der aktuelle Datensatz gelöscht werden."));
    d.requireUpdatable();
    if (d.edit == adEditAdd)
        raise(err::IllegalOperation, kSource,
              QStringLiteral(
                  "Ein neuer, noch nicht gespeicherter Datensatz kann nicht gelöscht werden; verwerfen "
                  "Sie ihn mit CancelUpdate."));
    d.requireRow();
    if (!d.willChangeRecord(adRsnDelete))
        raise(err::Cancelled, kSource);
    try {
        if (d.connected())
            d.writeDelete();
    } catch (const com::ComError& e) {
        const Error er{e.number(), e.source(), e.description()};
        d.recordChangeComplete(adRsnDelete, &er);
        throw;
    }
    d.edit = adEditNone;
    d.resetEdit();
    d.store->markDeleted(d.curPhys);
    d.removeFromView(d.pos);
    d.markSynced();
    d.onDeleted = true;
    d.recordChangeComplete(adRsnDelete);
}

EditModeEnum Recordset::editMode() const
{
    const RecordsetImpl& d = live(m_impl);
    return d.onDeleted ? adEditDelete : d.edit;
}

int Recordset::status() const
{
    const RecordsetImpl& d = live(m_impl);
    if (d.edit == adEditAdd)
        return adRecNew;
    if (d.onDeleted)
        return adRecDeleted;
    if (d.pos < 0 || d.pos >= d.count())
        return adRecOK;
    return d.store->isDbDeleted(d.curPhys) ? adRecDBDeleted : adRecOK;
}

void Recordset::requery()
{
    live(m_impl).requery();
}

void Recordset::resync(AffectEnum affect, ResyncEnum)
{
    RecordsetImpl& d = live(m_impl);
    if (d.edit != adEditNone)
        raise(err::IllegalOperation, kSource);
    if (affect == adAffectCurrent) {
        d.requireRow();
        if (!d.connected())
            raise(err::InvalidConnection, kSource);
        d.refreshRow(d.curPhys, true);
    } else {
        d.resyncAll();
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
    e.updateCriteria = d.updateCriteria;
    e.uniqueTable = d.uniqueTable;
    e.isOpen = true;
    e.buildNames();
    e.identity = true;
    e.markSynced();
    e.setPos(0);
    if (e.conn)
        e.conn->impl().registerRecordset(c);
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
        return QVariant(d.updateCriteria);
    if (name.compare(QLatin1String("Unique Table"), Qt::CaseInsensitive) == 0)
        return QVariant(d.uniqueTable);
    auto it = d.otherProperties.constFind(name.toCaseFolded());
    if (it != d.otherProperties.constEnd())
        return it.value();
    static const char* known[] = {"Unique Schema", "Unique Catalog", "Resync Command", "Update Resync"};
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0)
            return QVariant();
    raise(err::ItemNotFound, kSource, QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

void Recordset::setDynamicProperty(const QString& name, const QVariant& value)
{
    RecordsetImpl& d = *m_impl;
    if (name.compare(QLatin1String("Update Criteria"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!ok || v < adCriteriaKey || v > adCriteriaTimeStamp)
            raise(err::InvalidArgument, kSource);
        d.updateCriteria = v == adCriteriaTimeStamp ? adCriteriaKey : v;
        return;
    }
    if (name.compare(QLatin1String("Unique Table"), Qt::CaseInsensitive) == 0) {
        d.uniqueTable = value.toString().trimmed();
        if (d.uniqueTable.startsWith(QLatin1Char('[')) && d.uniqueTable.endsWith(QLatin1Char(']')))
            d.uniqueTable = d.uniqueTable.mid(1, d.uniqueTable.size() - 2);
        return;
    }
    static const char* known[] = {"Unique Schema", "Unique Catalog", "Resync Command", "Update Resync"};
    for (const char* k : known)
        if (name.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) {
            d.otherProperties.insert(name.toCaseFolded(), value);
            return;
        }
    raise(err::ItemNotFound, kSource, QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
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
}

// ---- Field and Fields ------------------------------------------------------------------------------

namespace {
const ColumnMeta& metaOf(Recordset* rs, int index)
{
    const RecordsetImpl& d = rs->impl();
    d.requireOpen();
    if (index < 0 || index >= int(d.store->columns.size()))
        raise(err::ItemNotFound, kFieldSource);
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
    RecordsetImpl& d = m_rs->impl();
    d.sync();
    if (d.edit == adEditAdd)
        return QVariant();
    if (!d.onDeleted && (d.pos < 0 || d.pos >= d.count()))
        raise(err::NoCurrentRecord, kFieldSource);
    return d.store->value(d.curPhys, m_index);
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
        return QVariant(m_rs->impl().store->hasIndex(m_index));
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
        if (value.toBool())
            m_rs->impl().store->index(m_index);
        return;
    }
    raise(err::ItemNotFound, kFieldSource,
          QStringLiteral("Die Eigenschaft '%1' ist nicht vorhanden.").arg(name));
}

int Fields::count() const
{
    const RecordsetImpl& d = m_rs->impl();
    return d.isOpen ? int(d.store->columns.size()) : int(d.appended.size());
}

Field Fields::item(int index) const
{
    if (index < 0 || index >= count())
        raise(err::ItemNotFound, kSource);
    return Field(m_rs, index);
}

Field Fields::item(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        raise(err::ItemNotFound, kSource,
              QStringLiteral("Das Feld '%1' ist im Recordset nicht vorhanden.").arg(name));
    return Field(m_rs, i);
}

int Fields::indexOf(const QString& name) const
{
    const RecordsetImpl& d = m_rs->impl();
    if (d.isOpen)
        return d.columnOf(name);
    for (size_t i = 0; i < d.appended.size(); ++i)
        if (d.appended[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void Fields::append(const QString& name, DataTypeEnum type, int definedSize, int attributes)
{
    RecordsetImpl& d = m_rs->impl();
    if (d.isOpen)
        raise(err::ObjectOpen, kSource);
    if (name.isEmpty() || indexOf(name) >= 0)
        raise(err::InvalidArgument, kSource,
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
