#include "ado/detail/RowWriter.h"

#include "ado/Error.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace ado::detail {

namespace {

const QString kRowWriterSource = QStringLiteral("ado.Recordset");

QString quoted(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

[[noreturn]] void insufficientKey()
{
    raise(err::Fail, kRowWriterSource,
          QStringLiteral(
              "Unzureichende Schlüsselspalteninformationen für das Aktualisieren oder Auffrischen."));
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
void bindOriginal(sqlite3_stmt* stmt, int index, const RowStore& store, const StoredForms* forms, int row,
                  int col)
{
    const ColumnMeta& m = store.columns[size_t(col)];
    if (const QVariant* form = forms ? forms->find(row, col) : nullptr) {
        if (form->typeId() == QMetaType::QByteArray) {
            const QByteArray b = form->toByteArray();
            sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (form->metaType() == QMetaType::fromType<StoredText>()) {
            const QByteArray& b = static_cast<const StoredText*>(form->constData())->bytes;
            sqlite3_bind_text(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else {
            ConnectionImpl::bindValue(stmt, index, *form);
        }
    } else if (store.isNull(row, col)) {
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
    } else if (m.storage == Storage::Text) {
        // the bytes as they were read (a text that is no valid UTF-8 has no QString of its own)
        store.readBytes(row, col, [&](const char* s, size_t n) {
            sqlite3_bind_text(stmt, index, s, int(n), SQLITE_TRANSIENT);
        });
    } else {
        ConnectionImpl::bindValue(stmt, index, store.value(row, col));
    }
}

// Whether column i of a statement row holds exactly the text s.
bool holdsText(sqlite3_stmt* st, int i, const char* s, int n)
{
    return sqlite3_column_type(st, i) == SQLITE_TEXT && sqlite3_column_bytes(st, i) == n &&
           std::memcmp(sqlite3_column_text(st, i), s, size_t(n)) == 0;
}

// Whether column i of a statement row holds what binding a date column's value gives (the stored
// form of a date, or a text as it is).
bool boundAsStored(sqlite3_stmt* st, int i, const QVariant& held)
{
    if (held.typeId() == QMetaType::QDateTime) {
        char text[kStoredDateChars];
        return holdsText(st, i, text, storedDateChars(packDate(held.toDateTime()), text));
    }
    if (held.typeId() == QMetaType::QString) {
        const QByteArray u = held.toString().toUtf8();
        return holdsText(st, i, u.constData(), int(u.size()));
    }
    return !held.isValid() && sqlite3_column_type(st, i) == SQLITE_NULL;
}

// The value of column i of a statement row as the database holds it.
QVariant storedValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
        // its bytes: a text that is no valid UTF-8 would not survive a QString
        return QVariant::fromValue(StoredText{QByteArray(
            reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i))});
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
    default:
        return QVariant();
    }
}

// "c IS ?n" for locating a row (Booleans compared by truth, as -1 and 1 both mean True).
QString locateTerm(const ColumnMeta& m, int n)
{
    if (m.type == adBoolean)
        return QStringLiteral("(%1 <> 0) IS (?%2 <> 0)").arg(quoted(m.baseColumn)).arg(n);
    return QStringLiteral("%1 IS ?%2").arg(quoted(m.baseColumn)).arg(n);
}

// True when the columns of table t that edit changes are exactly columns (a statement made for
// them serves the row).
bool changesExactly(const std::vector<ColumnMeta>& cols, int t, const EditBuffer& edit,
                    const std::vector<int>& columns)
{
    // (the columns listed are of table t; when they are as many as the columns changed and each of
    // them is changed, the two sets are the same)
    if (edit.changedCols.n == columns.size())
        return std::all_of(columns.begin(), columns.end(),
                           [&edit](int c) { return edit.changed[size_t(c)] != 0; });
    size_t n = 0;
    for (int c : edit.changedCols)
        n += cols[size_t(c)].tableIndex == t ? 1 : 0;
    return n == columns.size() && std::all_of(columns.begin(), columns.end(),
                                              [&edit](int c) { return edit.changed[size_t(c)] != 0; });
}

// The columns of table t that edit changes, in column order, into columns; returns the key of a
// statement made for them.
std::string changedColumnsKey(const std::vector<ColumnMeta>& cols, int t, const EditBuffer& edit,
                              std::vector<int>& columns)
{
    columns.clear();
    for (int c : edit.changedCols)
        if (cols[size_t(c)].tableIndex == t)
            columns.push_back(c);
    std::sort(columns.begin(), columns.end());
    std::string key(reinterpret_cast<const char*>(columns.data()), columns.size() * sizeof(int));
    key.append(reinterpret_cast<const char*>(&t), sizeof t);
    return key;
}

// Resets a statement on every path out of a scope, keeping its bindings (for statements whose every
// parameter is bound before each step).
struct ResetOnlyGuard {
    sqlite3_stmt* stmt;
    ~ResetOnlyGuard() { sqlite3_reset(stmt); }
};

// Clears the bindings of a statement (when one is given) on every path out of a scope.
struct ClearBindingsGuard {
    sqlite3_stmt* stmt;
    ~ClearBindingsGuard()
    {
        if (stmt)
            sqlite3_clear_bindings(stmt);
    }
};

// A pending value bound from its form in forms (row, column) when it has one, without a copy: the
// bytes stay bound until the bindings are cleared.
// True when it was bound from its form.
inline bool bindFormOrCell(sqlite3_stmt* stmt, int index, const ColumnMeta& m, const Cell& v,
                           const AppendForms* forms, size_t row, int col)
{
    const char* text = nullptr;
    int size = 0;
    if (forms && v.kind == Cell::Other && forms->find(row, col, text, size)) {
        sqlite3_bind_text(stmt, index, text, size, SQLITE_STATIC);
        return true;
    }
    bindCell(stmt, index, m, v);
    return false;
}

// Binds Null to the parameters listed (those bound to a caller's bytes) on every path out of a scope,
// and empties the list. The statement must be reset by then: declare the guard before the one that
// resets it.
struct UnbindGuard {
    sqlite3_stmt* stmt;
    std::vector<int>& params;
    ~UnbindGuard()
    {
        for (int p : params)
            sqlite3_bind_null(stmt, p);
        params.clear();
    }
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
} // namespace

// ---- Loading -------------------------------------------------------------------------------------

void StoredForms::note(const RowStore& store, int row, int col, void* stmtPtr, int i, bool fresh)
{
    auto* st = static_cast<sqlite3_stmt*>(stmtPtr);
    const int type = sqlite3_column_type(st, i);
    bool same;
    if (type == SQLITE_NULL) {
        same = true;
    } else if (store.columns[size_t(col)].storage == Storage::Text) {
        // the store holds a text's bytes as they are, and they are bound as a text; a value of
        // another storage class (a BLOB, a number) is bound as it is stored
        same = type == SQLITE_TEXT;
    } else if (!store.isNull(row, col) && !store.hasOdd(row, col)) {
        // the date as the layer writes it, compared without a QDateTime (this runs for every date read)
        char text[kStoredDateChars];
        same = holdsText(st, i, text, storedDateChars(store.int64At(row, col), text));
    } else {
        same = boundAsStored(st, i, store.value(row, col));
    }
    if (!same)
        set(row, col, storedValue(st, i));
    else if (!fresh)
        erase(row, col);
}

void EditBuffer::reset(size_t n)
{
    if (buffer.size() != n || changed.size() != n) {
        buffer.assign(n, Cell());
        changed.assign(n, 0);
        changedCols.reset(n);
        return;
    }
    // (the bounds taken once: the release of a value held in a cell cannot change them)
    Cell* const cells = buffer.data();
    uint8_t* const flags = changed.data();
    for (const int *c = changedCols.begin(), *const end = changedCols.end(); c != end; ++c) {
        Cell& cell = cells[*c];
        // a date stays held (as no value of the cell): the next row's is mostly the same one, which
        // then needs no copy (see RecordsetImpl::setQuickly)
        if (cell.kind == Cell::Other && typeIdOf(cell.other) == QMetaType::QDateTime)
            cell.kind = Cell::Null;
        else
            cell.clear();
        flags[*c] = 0;
    }
    changedCols.clear();
}

RowReader::RowReader(ConnectionImpl& ci, const QString& jet, const QVariantList& vals) : m_conn(ci)
{
    ci.requireOpen(kRowWriterSource);
    m_lease = ci.prepareJet(jet, vals);
    sqlite3_stmt* st = m_lease.get();
    const int n = sqlite3_column_count(st);
    if (n == 0) {
        ci.stepDone(st);
        return;
    }
    m_store = std::make_shared<RowStore>();
    RowStore* const fresh = m_store.get();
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
    m_forms = std::make_shared<StoredForms>();
    // (an expression column, typed by its first value, is never written back: it needs no forms)
    m_formColumn.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        m_formColumn[size_t(i)] = StoredForms::mayNeedForm(fresh->columns[size_t(i)]);
    m_formCells.reserve(size_t(n));
}

bool RowReader::step()
{
    const int rc = sqlite3_step(m_lease.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_conn.raiseEngine(rc, kRowWriterSource);
    return false;
}

// The cells a fresh row holds as binding writes them need no form: only the others are noted.
void RowReader::append()
{
    const int row = m_store->rowCount();
    m_formCells.clear();
    m_store->appendFromStatement(m_lease.get(), 0, &m_formCells);
    for (int c : m_formCells)
        if (m_formColumn[size_t(c)])
            m_forms->note(*m_store, row, c, m_lease.get(), c, true);
}

int RowReader::appendTo(RowStore& target, StoredForms& forms)
{
    const int row = target.rowCount();
    m_formCells.clear();
    target.appendFromStatement(m_lease.get(), 0, &m_formCells);
    for (int c : m_formCells)
        if (m_formColumn[size_t(c)])
            forms.note(target, row, c, m_lease.get(), c, true);
    return row;
}

void RowReader::readAll(int expectedRows)
{
    if (expectedRows > 0)
        m_store->reserve(expectedRows + expectedRows / 16);
    while (step())
        append();
}

bool RowReader::readSome(int maxRows)
{
    for (int n = 0; n < maxRows; ++n) {
        if (!step())
            return true;
        append();
    }
    return false;
}

LoadedRows loadRows(ConnectionImpl& ci, const QString& jet, const QVariantList& vals, int expectedRows)
{
    RowReader reader(ci, jet, vals);
    if (reader.store())
        reader.readAll(expectedRows);
    return LoadedRows{reader.store(), reader.forms()};
}

// ---- Writing -------------------------------------------------------------------------------------

void RowWriter::attach(ConnectionImpl* conn, RowStore* store, StoredForms* forms)
{
    dropStatements();
    m_conn = conn;
    m_store = store;
    m_forms = forms;
}

int RowWriter::targetTable() const
{
    return target(nullptr);
}

int RowWriter::insertTable(const EditBuffer& edit) const
{
    return target(&edit.changed);
}

int RowWriter::target(const std::vector<uint8_t>* changed) const
{
    const auto& tables = m_store->tables;
    if (!uniqueTable.isEmpty()) {
        for (size_t t = 0; t < tables.size(); ++t)
            if (tables[t].name.compare(uniqueTable, Qt::CaseInsensitive) == 0)
                return int(t);
        raise(err::InvalidArgument, kRowWriterSource,
              QStringLiteral("Die Tabelle '%1' gehört nicht zum Recordset.").arg(uniqueTable));
    }
    if (tables.size() == 1)
        return 0;
    if (changed) {
        int found = -1;
        for (size_t c = 0; c < changed->size(); ++c) {
            if (!(*changed)[c])
                continue;
            const int t = m_store->columns[c].tableIndex;
            if (t < 0)
                continue;
            if (found >= 0 && found != t)
                raise(err::Fail, kRowWriterSource,
                      QStringLiteral("Die Zeile betrifft mehrere Tabellen; geben Sie mit 'Unique Table' die "
                                     "Tabelle an, in die geschrieben wird."));
            found = t;
        }
        if (found >= 0)
            return found;
    }
    if (tables.empty())
        raise(err::FeatureNotAvailable, kRowWriterSource);
    insufficientKey();
}

// The INSERT statement for the pending new row into table t (prepared on first use): the row's
// changed columns of the table in column order.
RowWriter::InsertStatement& RowWriter::insertStatementFor(int t, const EditBuffer& edit)
{
    const auto& cols = m_store->columns;
    // the same columns as the row before, changed in the same order (the rows of one loop) or not
    const std::span<const int> order = edit.changedCols.span();
    if (m_lastInsert && m_lastInsert->table == t && order.size() == m_lastInsertOrder.size() &&
        std::equal(order.begin(), order.end(), m_lastInsertOrder.begin()))
        return *m_lastInsert;
    // The order is noted with the statement it takes once that is found: until then no statement
    // is the one of the row before (a statement that cannot be prepared would otherwise leave this
    // row's order with the statement of the row before, for the next row to take).
    InsertStatement* const before = std::exchange(m_lastInsert, nullptr);
    InsertStatement& is = before && before->table == t && changesExactly(cols, t, edit, before->columns)
                              ? *before
                              : preparedInsertFor(t, edit);
    m_lastInsertOrder.assign(order.begin(), order.end());
    m_lastInsert = &is;
    return is;
}

// The INSERT statement for the changed columns of table t in edit, prepared when none is held.
RowWriter::InsertStatement& RowWriter::preparedInsertFor(int t, const EditBuffer& edit)
{
    const auto& cols = m_store->columns;
    std::vector<int>& written = m_insertColumns;
    std::string key = changedColumnsKey(cols, t, edit, written);
    auto it = m_insertStatements.find(key);
    if (it == m_insertStatements.end()) {
        ConnectionImpl& ci = *m_conn;
        const BaseTable& bt = m_store->tables[size_t(t)];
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
        it = m_insertStatements.emplace(std::move(key), std::move(is)).first;
    }
    return it->second;
}

// Inserts the pending new row into its table; the values the database gave it (the rowid, defaults)
// go into the pending row.
void RowWriter::insert(EditBuffer& edit, const AppendForms* forms)
{
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    const int t = insertTable(edit);
    const auto& cols = m_store->columns;
    m_insertedForms.clear();
    InsertStatement& is = insertStatementFor(t, edit);
    if (forms && forms->empty())
        forms = nullptr;
    {
        sqlite3_stmt* st = is.insert.get();
        // the longer forms bound from the caller's buffer are not copied: those parameters are
        // bound to Null before the buffer changes, once the statement is reset (the engine refuses
        // a binding to a statement that has run and not been reset)
        const UnbindGuard unbind{st, m_formParams};
        const ResetOnlyGuard reset{st}; // every parameter is bound below or holds its value
        using Bound = InsertStatement::Bound;
        if (is.bound.size() != is.columns.size())
            is.bound.assign(is.columns.size(), {});
        // (the arrays taken once: the calls into the engine could change them as far as the
        // compiler knows)
        Bound* const bound = is.bound.data();
        const Cell* const cells = edit.buffer.data();
        const ColumnMeta* const metas = cols.data();
        const int* const written = is.columns.data();
        const int n = int(is.columns.size());
        for (int i = 1; i <= n; ++i) {
            // the values of most cells, bound here as bindCell binds them, unless the parameter
            // holds them from the row before
            const int c = written[i - 1];
            const Cell& v = cells[c];
            const ColumnMeta& m = metas[c];
            Bound& held = bound[i - 1];
            Bound::Kind kind = Bound::Unknown;
            uint64_t bits = 0;
            const char* text = nullptr;
            int size = 0;
            if (v.kind == Cell::Int && m.type != adBoolean)
                kind = Bound::Int, bits = uint64_t(int64_t(v.i));
            else if (v.kind == Cell::Bool)
                kind = Bound::Int, bits = uint64_t(int64_t(v.b ? -1 : 0));
            else if (v.kind == Cell::Double && m.type != adBoolean)
                kind = Bound::Double, bits = std::bit_cast<uint64_t>(v.d);
            else if (v.kind == Cell::Null)
                kind = Bound::Null;
            else if (m.storage == Storage::Date && forms && v.kind == Cell::Other &&
                     forms->find(0, c, text, size) && size <= InsertStatement::kBoundTextBytes)
                kind = Bound::Text; // a date in its stored form (texts go as they come: they differ)
            if (kind == Bound::Unknown) {
                held.kind = Bound::Unknown; // (also when the bind below raises)
                if (bindFormOrCell(st, i, m, v, forms, 0, c))
                    m_formParams.push_back(i);
            } else if (kind == Bound::Text) {
                if (held.kind != Bound::Text || held.text.size() != size_t(size) ||
                    std::memcmp(held.text.data(), text, size_t(size)) != 0) {
                    // bound from the copy, not from the row's bytes, which change with the next
                    // row: the copy stays until the parameter is bound anew (a copy that goes,
                    // with the list of them, leaves them all to be bound anew)
                    held.kind = Bound::Unknown;
                    held.text.assign(text, size_t(size));
                    sqlite3_bind_text(st, i, held.text.data(), size, SQLITE_STATIC);
                    held.kind = Bound::Text;
                }
            } else if (held.kind != kind || held.bits != bits) {
                held.kind = Bound::Unknown;
                if (kind == Bound::Int)
                    sqlite3_bind_int64(st, i, int64_t(bits));
                else if (kind == Bound::Double)
                    sqlite3_bind_double(st, i, v.d);
                else
                    sqlite3_bind_null(st, i);
                held.kind = kind;
                held.bits = bits;
            }
        }
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_DONE)
            ci.raiseEngine(rc, kRowWriterSource);
    }
    takeGiven(is, sqlite3_last_insert_rowid(ci.db()), edit, m_insertedForms);
}

void RowWriter::takeGiven(InsertStatement& is, int64_t rowid, EditBuffer& edit,
                          std::vector<std::pair<int, QVariant>>& forms)
{
    const auto& cols = m_store->columns;
    auto& buffer = edit.buffer;
    if (is.rowidColumn >= 0) {
        buffer[size_t(is.rowidColumn)].setInt(int(rowid));
        edit.markChanged(is.rowidColumn);
    }
    if (is.readBack.empty())
        return;
    if (!is.select)
        is.select = m_conn->prepare(is.selectSql);
    sqlite3_stmt* st = is.select.get();
    const ResetGuard reset{st};
    sqlite3_bind_int64(st, 1, rowid);
    if (sqlite3_step(st) != SQLITE_ROW)
        return;
    for (size_t k = 0; k < is.readBack.size(); ++k) {
        const size_t c = size_t(is.readBack[k]);
        QVariant value = valueFromStatement(st, int(k), cols[c]);
        if (cols[c].storage == Storage::Date && !boundAsStored(st, int(k), value))
            forms.emplace_back(int(c), storedValue(st, int(k)));
        buffer[c].set(std::move(value));
        edit.markChanged(int(c));
    }
}

void RowWriter::insertMany(std::vector<EditBuffer>& edits,
                           std::vector<std::vector<std::pair<int, QVariant>>>& formsOf, size_t& done,
                           const AppendForms* forms)
{
    done = 0;
    formsOf.assign(edits.size(), {});
    if (edits.empty())
        return;
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    const int t = insertTable(edits.front());
    const auto& cols = m_store->columns;
    InsertStatement& is = insertStatementFor(t, edits.front());
    const size_t perRow = is.columns.size();
    // Rows of a chunk share one statement; its parameters stay well below SQLite's limit. Fewer rows
    // than a chunk go one by one through the single-row statement, so that only two statement
    // texts are ever prepared for a table and its columns.
    const size_t chunk = rowsPerInsert(perRow);
    if (chunk > 1 && edits.size() >= chunk && is.manyRows != chunk) {
        QStringList names;
        for (int c : is.columns)
            names << quoted(cols[size_t(c)].baseColumn);
        // The parameters are plain "?", numbered by their places: the engine finds a numbered one
        // ("?17") by a search through those named before it, which for a chunk's thousands of them
        // took more than the rest of preparing the statement.
        QString row(qsizetype(2 * perRow + 1), QLatin1Char('?'));
        row[0] = QLatin1Char('(');
        for (size_t k = 1; k < perRow; ++k)
            row[qsizetype(2 * k)] = QLatin1Char(',');
        row[row.size() - 1] = QLatin1Char(')');
        QString rows;
        rows.reserve(qsizetype(chunk) * (row.size() + 1));
        for (size_t r = 0; r < chunk; ++r) {
            if (r > 0)
                rows += QLatin1Char(',');
            rows += row;
        }
        is.many = ci.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                 .arg(quoted(m_store->tables[size_t(t)].name), names.join(QLatin1Char(',')), rows));
        is.manyRows = chunk;
    }
    const bool many = is.manyRows == chunk && chunk > 1;
    size_t r = 0;
    while (r < edits.size()) {
        const size_t n = (many && edits.size() - r >= chunk) ? chunk : 1;
        sqlite3_stmt* st = n > 1 ? is.many.get() : is.insert.get();
        if (n == 1)
            is.bound.clear(); // its parameters are bound here, and may be cleared after
        {
            const ResetOnlyGuard reset{st}; // every parameter is bound below
            // forms bound from the caller's buffer are not copied: the bindings are cleared before
            // those forms go
            const ClearBindingsGuard clear{forms ? st : nullptr};
            int i = 1;
            for (size_t k = r; k < r + n; ++k)
                for (int c : is.columns)
                    bindFormOrCell(st, i++, cols[size_t(c)], edits[k].buffer[size_t(c)], forms, k, c);
            const int rc = sqlite3_step(st);
            if (rc != SQLITE_DONE)
                ci.raiseEngine(rc, kRowWriterSource);
        }
        // The rows of one statement are numbered one after another: the counter of the table (or
        // the largest rowid) goes up by one for each row inserted.
        const sqlite3_int64 last = sqlite3_last_insert_rowid(ci.db());
        for (size_t k = 0; k < n; ++k)
            takeGiven(is, last - sqlite3_int64(n - 1 - k), edits[r + k], formsOf[r + k]);
        r += n;
        done = r;
    }
}

void RowWriter::inserted(int row)
{
    inserted(row, m_insertedForms);
    m_insertedForms.clear();
}

void RowWriter::inserted(int row, const std::vector<std::pair<int, QVariant>>& forms)
{
    if (m_forms)
        for (const auto& [col, form] : forms)
            m_forms->set(row, col, form);
}

RowWriter::UpdateStatement& RowWriter::updateStatementFor(int t, const EditBuffer& edit)
{
    const auto& cols = m_store->columns;
    // the same columns as the row before, under the same criteria
    if (m_lastUpdate && m_lastUpdate->table == t && m_lastUpdate->criteria == updateCriteria &&
        changesExactly(cols, t, edit, m_lastUpdate->setColumns))
        return *m_lastUpdate;
    std::vector<int>& setCols = m_updateColumns;
    std::string key = changedColumnsKey(cols, t, edit, setCols);
    key.append(reinterpret_cast<const char*>(&updateCriteria), sizeof updateCriteria);
    auto it = m_updateStatements.find(key);
    if (it == m_updateStatements.end()) {
        const BaseTable& bt = m_store->tables[size_t(t)];
        UpdateStatement us;
        us.table = t;
        us.criteria = updateCriteria;
        us.setColumns = setCols;
        QStringList sets, where;
        for (int c : setCols)
            sets << QStringLiteral("%1 = ?%2").arg(quoted(cols[size_t(c)].baseColumn)).arg(sets.size() + 1);
        int n = int(setCols.size());
        std::vector<int>& whereCols = us.whereColumns;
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
        us.update = m_conn->prepare(
            QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                .arg(quoted(bt.name), sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND "))));
        if (m_updateStatements.size() >= kUpdateStatementsHeld) {
            m_lastUpdate = nullptr;
            m_updateStatements.clear();
        }
        it = m_updateStatements.emplace(std::move(key), std::move(us)).first;
    }
    m_lastUpdate = &it->second;
    return it->second;
}

void RowWriter::update(int row, const EditBuffer& edit)
{
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    const auto& cols = m_store->columns;
    // The tables of the changed columns, in the order of their first column. Where they are all of
    // one table (a batch of many rows changes a few columns of each), the list of the changed
    // columns tells it without a pass over every column of the row.
    std::vector<int> tablesChanged;
    bool oneTable = true;
    for (const int c : edit.changedCols) {
        const int t = cols[size_t(c)].tableIndex;
        if (t < 0 || (!tablesChanged.empty() && t != tablesChanged.front())) {
            oneTable = false;
            break;
        }
        if (tablesChanged.empty())
            tablesChanged.push_back(t);
    }
    if (!oneTable) {
        tablesChanged.clear();
        const auto& changed = edit.changed;
        for (size_t c = 0; c < cols.size(); ++c)
            if (changed[c] && cols[c].tableIndex >= 0 &&
                std::find(tablesChanged.begin(), tablesChanged.end(), cols[c].tableIndex) ==
                    tablesChanged.end())
                tablesChanged.push_back(cols[c].tableIndex);
    }
    if (tablesChanged.empty())
        return;
    bool needSavepoint = tablesChanged.size() > 1;
    for (int t : tablesChanged)
        if (!m_store->tables[size_t(t)].keyComplete)
            needSavepoint = true;
    Savepoint sp(ci, needSavepoint);
    for (int t : tablesChanged) {
        const UpdateStatement& us = updateStatementFor(t, edit);
        sqlite3_stmt* st = us.update.get();
        const ResetOnlyGuard reset{st}; // every parameter is bound below
        int i = 1;
        for (int c : us.setColumns)
            bindCell(st, i++, cols[size_t(c)], edit.buffer[size_t(c)]);
        for (int c : us.whereColumns)
            bindOriginal(st, i++, *m_store, m_forms, row, c);
        const int changes = ci.stepDone(st);
        if (changes == 0) {
            Error e{err::RowNotLocated, kRowWriterSource, errorText(err::RowNotLocated)};
            ci.errors().append(e);
            raise(e.number, e.source, e.description);
        }
        if (changes > 1)
            insufficientKey(); // the savepoint takes the change back
    }
    sp.release();
    // the changed columns hold the values as the writer wrote them
    if (m_forms)
        for (int c : edit.changedCols)
            m_forms->erase(row, c);
}

void RowWriter::remove(int row)
{
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    const int t = targetTable();
    const BaseTable& bt = m_store->tables[size_t(t)];
    const auto& cols = m_store->columns;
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
        bindOriginal(lease.get(), int(k) + 1, *m_store, m_forms, row, whereCols[k]);
    const int changes = ci.stepDone(lease.get());
    if (changes == 0) {
        Error e{err::RowNotLocated, kRowWriterSource, errorText(err::RowNotLocated)};
        ci.errors().append(e);
        raise(e.number, e.source, e.description);
    }
    if (changes > 1)
        insufficientKey();
    sp.release();
}

void RowWriter::located(size_t changes, size_t keys)
{
    // each key locates one row: a key found no more means a row gone from the table
    if (changes < keys) {
        Error e{err::RowNotLocated, kRowWriterSource, errorText(err::RowNotLocated)};
        m_conn->errors().append(e);
        raise(e.number, e.source, e.description);
    }
    if (changes > keys)
        insufficientKey();
}

namespace {

// A run of whole-number keys without a gap, and the rows of the group it holds.
struct KeyRun {
    int64_t low, high;
    size_t rows;
};

// From how many rows of runs a delete may empty the table and write back the rows it keeps.
constexpr size_t kRowsToRefill = 20000;

// Whether the rows of the table may be deleted by emptying it and writing back the rows kept: its
// key is its rowid (the rows written back keep their keys), no trigger sees its rows deleted or
// written, no foreign key leads to it or from it (an action of a key would reach the rows written
// back too), and no column is generated or hidden (each stored value goes back to its column).
bool mayRefill(ConnectionImpl& ci, const QString& table, const QString& key)
{
    StatementLease lease = ci.prepare(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
        "AND sql NOT LIKE 'CREATE VIRTUAL%') "
        "AND (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) = 1 "
        "AND EXISTS (SELECT 1 FROM pragma_table_info(?1) WHERE pk = 1 AND name = ?2 COLLATE NOCASE "
        "AND upper(type) = 'INTEGER') "
        "AND NOT EXISTS (SELECT 1 FROM pragma_index_list(?1) WHERE origin = 'pk') "
        "AND NOT EXISTS (SELECT 1 FROM pragma_table_xinfo(?1) WHERE hidden <> 0) "
        "AND NOT EXISTS (SELECT 1 FROM pragma_foreign_key_list(?1)) "
        "AND NOT EXISTS (SELECT 1 FROM sqlite_schema s, pragma_foreign_key_list(s.name) f "
        "WHERE s.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE) "
        "AND NOT EXISTS (SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE "
        "NOCASE) "
        "AND NOT EXISTS (SELECT 1 FROM sqlite_temp_schema WHERE type = 'trigger' AND tbl_name = ?1 "
        "COLLATE NOCASE)"));
    sqlite3_stmt* st = lease.get();
    const ResetOnlyGuard reset{st};
    const QByteArray t = table.toUtf8(), k = key.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    const std::optional<QVariant> v = ci.stepFirstValue(st);
    return v && v->toLongLong() == 1;
}

// Whether a statement of the connection is still reading (a cursor walking its rows): a table cannot
// be dropped then, and taking back a savepoint that created one would end that read too.
bool statementReading(sqlite3* db)
{
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (sqlite3_stmt_busy(st))
            return true;
    return false;
}

int64_t countFound(ConnectionImpl& ci, const QString& sql)
{
    StatementLease lease = ci.prepare(sql);
    sqlite3_stmt* st = lease.get();
    const ResetOnlyGuard reset{st};
    const std::optional<QVariant> v = ci.stepFirstValue(st);
    return v ? v->toLongLong() : -1;
}

// Deletes the rows of the runs, where they are most of the table's, by emptying the table and
// writing back the rows outside them: SQLite empties a whole table without visiting its rows,
// where a delete by keys costs about what writing a row back costs, per row. True when the rows
// are deleted; false, with the table as it was, where the table does not allow it, where a read
// of the connection is open, where the table keeps more than half as many rows as go, where a
// run no longer finds every row of its own (the delete by the ranges then reports it), or where
// any statement fails.
bool removeByRefill(ConnectionImpl& ci, const QString& table, const QString& key,
                    const std::vector<KeyRun>& runs)
{
    size_t going = 0;
    for (const KeyRun& r : runs)
        going += r.rows;
    if (going < kRowsToRefill || statementReading(ci.db()))
        return false;
    const QString t = quoted(table), k = quoted(key);
    const QString kept = QStringLiteral("temp.\"ado refill kept\"");
    const auto exec = [&ci](const QString& sql) {
        StatementLease lease = ci.prepare(sql);
        ci.stepDone(lease.get());
    };
    bool open = false;
    try {
        if (!mayRefill(ci, table, key))
            return false;
        const int64_t all = countFound(ci, QStringLiteral("SELECT count(*) FROM %1").arg(t));
        if (all < int64_t(going) || all - int64_t(going) > int64_t(going / 2))
            return false;
        exec(QStringLiteral("SAVEPOINT ado_refill"));
        open = true;
        exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM %2 WHERE 0").arg(kept, t));
        // the rows before the first run, between the runs and after the last
        StatementLease copy = ci.prepare(
            QStringLiteral("INSERT INTO %1 SELECT * FROM %2 WHERE %3 BETWEEN ?1 AND ?2").arg(kept, t, k));
        const auto keep = [&ci, &copy](int64_t low, int64_t high) {
            if (low > high)
                return;
            const ResetOnlyGuard reset{copy.get()};
            sqlite3_bind_int64(copy.get(), 1, low);
            sqlite3_bind_int64(copy.get(), 2, high);
            ci.stepDone(copy.get());
        };
        if (runs.front().low > INT64_MIN)
            keep(INT64_MIN, runs.front().low - 1);
        for (size_t i = 1; i < runs.size(); ++i)
            if (runs[i - 1].high < runs[i].low)
                keep(runs[i - 1].high + 1, runs[i].low - 1);
        if (runs.back().high < INT64_MAX)
            keep(runs.back().high + 1, INT64_MAX);
        // Each key names at most one row, so the runs hold every row of theirs exactly when the rows
        // outside them are as many as the table's less the group's.
        const int64_t keeping = countFound(ci, QStringLiteral("SELECT count(*) FROM %1").arg(kept));
        if (keeping != all - int64_t(going)) {
            exec(QStringLiteral("ROLLBACK TO ado_refill"));
            exec(QStringLiteral("RELEASE ado_refill"));
            return false;
        }
        exec(QStringLiteral("DELETE FROM %1").arg(t));
        exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2").arg(t, kept));
        exec(QStringLiteral("DROP TABLE %1").arg(kept));
        exec(QStringLiteral("RELEASE ado_refill"));
        return true;
    } catch (const com::ComError&) {
        if (open)
            sqlite3_exec(ci.db(), "ROLLBACK TO ado_refill; RELEASE ado_refill", nullptr, nullptr, nullptr);
        ci.clearErrors();
        return false;
    }
}

} // namespace

void RowWriter::removeMany(const std::vector<int>& rows)
{
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    const int t = targetTable();
    const BaseTable& bt = m_store->tables[size_t(t)];
    const int key = bt.keyComplete && bt.keyColumns.size() == 1 ? bt.keyColumns.front() : -1;
    // A key of several columns (or none), a Boolean key or a row without a key value: the rows are
    // located one by one.
    if (key < 0 || m_store->columns[size_t(key)].type == adBoolean) {
        for (int row : rows)
            remove(row);
        return;
    }
    const ColumnMeta& keyMeta = m_store->columns[size_t(key)];
    const bool wholeNumbers = keyMeta.storage == Storage::Int32 || keyMeta.storage == Storage::Int64;
    std::vector<int> keyed;
    keyed.reserve(rows.size());
    // the whole-number keys held as the database holds them, with their rows
    std::vector<std::pair<int64_t, int>> numbered;
    for (int row : rows) {
        if (m_store->isNull(row, key))
            remove(row);
        else if (wholeNumbers && !(m_forms && m_forms->find(row, key)) && !m_store->hasOdd(row, key))
            numbered.emplace_back(keyMeta.storage == Storage::Int32 ? int64_t(m_store->int32At(row, key))
                                                                    : m_store->int64At(row, key),
                                  row);
        else
            keyed.push_back(row);
    }
    // A run of keys without a gap names every whole number between its ends: the range locates
    // exactly its rows (a value of another type in the column, a fraction say, is left out by its
    // type), one key one row, as the keys one by one would.
    std::sort(numbered.begin(), numbered.end());
    std::vector<KeyRun> runs;
    for (size_t first = 0; first < numbered.size();) {
        size_t last = first;
        while (last + 1 < numbered.size() && numbered[last].first < INT64_MAX &&
               numbered[last + 1].first == numbered[last].first + 1)
            ++last;
        const size_t n = last - first + 1;
        if (n < kKeysPerRange) {
            for (size_t k = first; k <= last; ++k)
                keyed.push_back(numbered[k].second);
        } else {
            runs.push_back({numbered[first].first, numbered[last].first, n});
        }
        first = last + 1;
    }
    // The keys of a chunk in one statement: a full chunk and the rest each prepare one text.
    const auto statementFor = [&](size_t n) {
        QStringList marks;
        for (size_t k = 0; k < n; ++k)
            marks << QStringLiteral("?");
        return ci.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                              .arg(quoted(bt.name), quoted(m_store->columns[size_t(key)].baseColumn),
                                   marks.join(QLatin1Char(','))));
    };
    StatementLease full;
    for (size_t r = 0; r < keyed.size();) {
        const size_t n = std::min(kKeysPerDelete, keyed.size() - r);
        StatementLease rest;
        if (n == kKeysPerDelete && !full)
            full = statementFor(n);
        else if (n < kKeysPerDelete)
            rest = statementFor(n);
        sqlite3_stmt* st = n == kKeysPerDelete ? full.get() : rest.get();
        const ResetOnlyGuard reset{st}; // every parameter is bound below
        for (size_t k = 0; k < n; ++k)
            bindOriginal(st, int(k) + 1, *m_store, m_forms, keyed[r + k], key);
        located(size_t(ci.stepDone(st)), n);
        r += n;
    }
    if (runs.empty() || removeByRefill(ci, bt.name, keyMeta.baseColumn, runs))
        return;
    StatementLease range =
        ci.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 BETWEEN ?1 AND ?2 AND typeof(%2) = 'integer'")
                       .arg(quoted(bt.name), quoted(keyMeta.baseColumn)));
    sqlite3_stmt* st = range.get();
    for (const KeyRun& run : runs) {
        const ResetOnlyGuard reset{st};
        sqlite3_bind_int64(st, 1, run.low);
        sqlite3_bind_int64(st, 2, run.high);
        located(size_t(ci.stepDone(st)), run.rows);
    }
}

void RowWriter::refresh(int phys, bool markMissing)
{
    if (!m_conn || phys < 0)
        return;
    ConnectionImpl& ci = *m_conn;
    ci.clearErrors();
    RowStore* const store = m_store;
    const auto& cols = store->columns;
    int primary = -1;
    try {
        primary = targetTable();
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
            bindOriginal(lease.get(), int(k) + 1, *store, m_forms, phys, bt.keyColumns[k]);
        const int rc = sqlite3_step(lease.get());
        if (rc == SQLITE_ROW) {
            store->refreshFromStatement(phys, lease.get(), read);
            if (m_forms)
                for (size_t k = 0; k < read.size(); ++k)
                    if (StoredForms::mayNeedForm(cols[size_t(read[k])]))
                        m_forms->note(*store, phys, read[k], lease.get(), int(k));
            if (int(t) == primary)
                store->setDbDeleted(phys, false);
        } else if (rc == SQLITE_DONE) {
            if (markMissing && int(t) == primary)
                store->setDbDeleted(phys, true);
        } else {
            ci.raiseEngine(rc, kRowWriterSource);
        }
    }
}

QString keySignature(const RowStore& s, int row, const std::vector<int>& cols)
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

KeyedIds::KeyedIds(const RowStore& old, const std::vector<int>& key) : m_key(key)
{
    m_next = old.nextRowId();
    if (key.empty())
        return;
    m_byNumber = key.size() == 1 && old.columns[size_t(key[0])].storage == Storage::Int32;
    if (m_byNumber) {
        m_numbers.reserve(size_t(old.liveCount()));
        for (int r = 0; r < old.rowCount(); ++r) {
            if (!old.isLive(r))
                continue;
            const IndexKey k = old.keyOf(r, key[0]);
            if (k.kind == IndexKey::Int)
                m_numbers.emplace_back(k.i, old.rowId(r));
        }
        // by key, the rows of one key in their order
        std::stable_sort(m_numbers.begin(), m_numbers.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    } else {
        m_texts.reserve(old.liveCount());
        for (int r = 0; r < old.rowCount(); ++r)
            if (old.isLive(r))
                m_texts.insert(keySignature(old, r, key), old.rowId(r));
    }
}

void KeyedIds::assign(RowStore& fresh)
{
    std::vector<uint32_t> ids(size_t(fresh.rowCount()));
    uint32_t next = m_next;
    if (m_key.empty()) {
        // without a key the rows are matched by position
        for (size_t r = 0; r < ids.size(); ++r)
            ids[r] = uint32_t(r + 1);
        next = std::max<uint32_t>(next, uint32_t(ids.size() + 1));
    } else if (m_byNumber) {
        for (int r = 0; r < fresh.rowCount(); ++r) {
            uint32_t id = 0;
            const IndexKey k = fresh.keyOf(r, m_key[0]);
            if (k.kind == IndexKey::Int) {
                auto it = std::lower_bound(m_numbers.begin(), m_numbers.end(), k.i,
                                           [](const auto& e, int64_t v) { return e.first < v; });
                for (; it != m_numbers.end() && it->first == k.i && !id; ++it)
                    std::swap(id, it->second); // each old row's id goes to one new row
            }
            ids[size_t(r)] = id ? id : next++;
        }
    } else {
        for (int r = 0; r < fresh.rowCount(); ++r) {
            const uint32_t id = m_texts.take(keySignature(fresh, r, m_key));
            ids[size_t(r)] = id ? id : next++;
        }
    }
    fresh.setRowIds(ids, next);
}

std::vector<int> RowWriter::mainKey() const
{
    return mainKey(*m_store, uniqueTable);
}

std::vector<int> RowWriter::mainKey(const RowStore& s, const QString& uniqueTable)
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

void RowWriter::refreshAll(const QString& jet, const QVariantList& vals)
{
    if (!m_conn)
        raise(err::InvalidConnection, kRowWriterSource);
    const std::vector<int> key = mainKey();
    if (key.empty())
        insufficientKey();
    RowStore* const store = m_store;
    const LoadedRows loaded = loadRows(*m_conn, jet, vals);
    const RowStore* const fresh = loaded.store.get();
    if (!fresh)
        return;
    QHash<QString, int> rowsOf;
    for (int r = 0; r < fresh->rowCount(); ++r)
        rowsOf.insert(keySignature(*fresh, r, key), r);
    const int ncol = int(store->columns.size());
    for (int r = 0; r < store->rowCount(); ++r) {
        if (!store->isLive(r))
            continue;
        auto it = rowsOf.constFind(keySignature(*store, r, key));
        if (it == rowsOf.constEnd()) {
            store->setDbDeleted(r, true);
            continue;
        }
        for (int c = 0; c < ncol; ++c) {
            store->setValue(r, c, fresh->rawValue(it.value(), c));
            if (m_forms) {
                if (const QVariant* form = loaded.forms->find(it.value(), c))
                    m_forms->set(r, c, *form);
                else
                    m_forms->erase(r, c);
            }
        }
        store->setDbDeleted(r, false);
    }
}

} // namespace ado::detail
