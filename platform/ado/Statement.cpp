#include "ado/Statement.h"

#include "ado/detail/Access.h"
#include "ado/detail/ConnectionImpl.h"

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
    detail::StatementLease lease = c.prepare(c.translate(statement).sql);
    return StatementPtr(new Statement(connection, c.db(), lease.release()));
}

Statement::Statement(ConnectionPtr connection, sqlite3* db, sqlite3_stmt* stmt)
    : m_connection(std::move(connection)), m_db(db), m_stmt(stmt)
{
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
    sqlite3_bind_int64(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindText(int index, const QString& value)
{
    detail::ConnectionImpl::bindText(m_stmt, index, value);
    noteBound(index, false);
}

void Statement::bindValue(int index, const QVariant& value)
{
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
