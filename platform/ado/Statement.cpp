#include "ado/Statement.h"

#include "ado/detail/Access.h"
#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/Values.h"

#include <sqlite3.h>

#include <algorithm>

namespace ado {

namespace {
const QString kSource = QStringLiteral("ado.Connection");
const QString kEngine = QStringLiteral("Datenbankmodul");

struct ResetOnExit {
    sqlite3_stmt* stmt;
    ~ResetOnExit() { sqlite3_reset(stmt); }
};
} // namespace

StatementPtr prepare(const ConnectionPtr& connection, const QString& statement)
{
    detail::ConnectionImpl& c = detail::implOf(*connection);
    c.requireOpen(kSource);
    c.clearErrors();
    const detail::PreparedText& t = c.translateForBinding(statement);
    std::vector<Statement::Measured> measured;
    for (const jetsql::MeasuredParameter& p : t.measured)
        measured.push_back({p.index, p.column, p.size});
    detail::StatementLease lease = c.prepare(t.boundSql.isEmpty() ? t.sql : t.boundSql);
    return StatementPtr(new Statement(connection, c.db(), lease.release(), std::move(measured)));
}

Statement::Statement(ConnectionPtr connection, sqlite3* db, sqlite3_stmt* stmt,
                     std::vector<Measured> measured)
    : m_connection(std::move(connection)), m_db(db), m_stmt(stmt), m_measured(std::move(measured))
{
    for (const Measured& m : m_measured) {
        if (m_fewest.size() <= size_t(m.index))
            m_fewest.resize(size_t(m.index) + 1, 0);
        int& fewest = m_fewest[size_t(m.index)];
        fewest = fewest > 0 ? std::min(fewest, m.size) : m.size;
    }
}

void Statement::measureValue(detail::ConnectionImpl& c, int index, const QVariant& value) const
{
    if (detail::isNullValue(value))
        return;
    const int fewest = m_fewest[size_t(index)];
    // A text of no more characters than the smallest size fits every column (the statement counts
    // the characters of its UTF-8 as QString counts them), and so does a whole number of no more
    // digits (the statement measures the text the engine makes of it).
    if (value.typeId() == QMetaType::QString) {
        if (static_cast<const QString*>(value.constData())->size() <= fewest)
            return;
    } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong) {
        if (QByteArray::number(value.toLongLong()).size() <= fewest)
            return;
    }
    // Any other value is measured by the engine, as the statement would measure it: the same
    // function, with the same failure for a value too long.
    for (const Measured& m : m_measured) {
        if (m.index != index)
            continue;
        detail::StatementLease lease = c.prepare(jetsql::measureSql({m.index, m.column, m.size}));
        detail::ConnectionImpl::bindValue(lease.get(), 1, value);
        const int rc = sqlite3_step(lease.get());
        if (rc != SQLITE_ROW)
            c.raiseEngine(rc, kEngine);
    }
}

void Statement::measureBinding(int index, const QVariant& value)
{
    if (!isMeasured(index))
        return;
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    if (!c.isOpen() || c.db() != m_db)
        raise(err::InvalidConnection, kSource);
    try {
        measureValue(c, index, value);
    } catch (...) {
        // the run that does not follow would have cleared them: the next starts from Null
        sqlite3_clear_bindings(m_stmt);
        std::fill(m_boundNull.begin(), m_boundNull.end(), uint8_t(1));
        throw;
    }
}

Statement::~Statement()
{
    // also after the connection closed: the engine frees a closed handle with its last statement
    sqlite3_finalize(m_stmt);
}

long Statement::execute(const QVariantList& values)
{
    return execute(values.constData(), values.size());
}

std::optional<QVariant> Statement::firstValue(const QVariantList& values)
{
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    bindAll(c, values.constData(), values.size());
    // reset on every way out, so that the query holds no read of the file between two lookups
    const ResetOnExit reset{m_stmt};
    return c.stepFirstValue(m_stmt);
}

long Statement::execute(const QVariant* values, qsizetype count)
{
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    bindAll(c, values, count);
    // reset on every way out; the values stay bound until the next run binds every parameter anew
    const ResetOnExit reset{m_stmt};
    return c.stepDone(m_stmt);
}

void Statement::bindAll(detail::ConnectionImpl& c, const QVariant* values, qsizetype count)
{
    if (!c.isOpen() || c.db() != m_db)
        raise(err::InvalidConnection, kSource);
    c.clearErrors();
    const int n = sqlite3_bind_parameter_count(m_stmt);
    if (count < n) {
        const Error e{err::ParameterMissing, kEngine, errorText(err::ParameterMissing)};
        c.errors().append(e);
        throw com::ComError(e.number, e.source, e.description);
    }
    if (m_boundNull.size() != size_t(n))
        m_boundNull.assign(size_t(n), 0); // (the bindings before are not known: all are bound)
    for (int i = 1; i <= n; ++i) {
        const QVariant& v = values[i - 1];
        uint8_t& null = m_boundNull[size_t(i) - 1];
        if (!v.isValid()) {
            if (!null)
                sqlite3_bind_null(m_stmt, i);
            null = 1;
            continue;
        }
        measure(c, i, v);
        detail::ConnectionImpl::bindValue(m_stmt, i, v);
        null = 0;
    }
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
    noteBound(index, true);
}

void Statement::bindInt(int index, int64_t value)
{
    if (isMeasured(index))
        measureBinding(index, QVariant(qlonglong(value)));
    sqlite3_bind_int64(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindDouble(int index, double value)
{
    if (isMeasured(index))
        measureBinding(index, QVariant(value));
    sqlite3_bind_double(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindText(int index, const QString& value)
{
    if (isMeasured(index) && value.size() > m_fewest[size_t(index)])
        measureBinding(index, QVariant(value));
    detail::ConnectionImpl::bindText(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindValue(int index, const QVariant& value)
{
    measureBinding(index, value);
    detail::ConnectionImpl::bindValue(m_stmt, index, value);
    noteBound(index, false);
}

long Statement::run()
{
    // reset and cleared on every way out: the next run starts from Null parameters
    struct Reset {
        sqlite3_stmt* stmt;
        std::vector<uint8_t>& boundNull;
        ~Reset()
        {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
            std::fill(boundNull.begin(), boundNull.end(), uint8_t(1));
        }
    } reset{m_stmt, m_boundNull};
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    if (!c.isOpen() || c.db() != m_db)
        raise(err::InvalidConnection, kSource);
    c.clearErrors();
    return c.stepDone(m_stmt);
}

} // namespace ado
