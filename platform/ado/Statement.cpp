#include "ado/Statement.h"

#include "ado/detail/Access.h"
#include "ado/detail/ConnectionImpl.h"
#include "ado/detail/Values.h"

#include <sqlite3.h>

#include <algorithm>

namespace ado {

namespace {
const QString kStatementSource = QStringLiteral("ado.Connection");
const QString kStatementEngine = QStringLiteral("Datenbankmodul");

struct ResetOnExit {
    sqlite3_stmt* stmt;
    bool clear = false; // the bindings too
    ~ResetOnExit()
    {
        sqlite3_reset(stmt);
        if (clear)
            sqlite3_clear_bindings(stmt);
    }
};

// Whether a value plainly fits a parameter whose columns take at least fewest characters (see
// fitsUnmeasured): a text of no more characters, a whole number of no more digits.
bool textFits(const QString& text, int fewest)
{
    return text.size() <= fewest;
}
bool wholeFits(qlonglong n, int fewest)
{
    return QByteArray::number(n).size() <= fewest;
}
// A value that is not Null; any other type than a text or a whole number is measured.
bool valueFits(const QVariant& v, int fewest)
{
    const int id = detail::typeIdOf(v);
    if (id == QMetaType::QString)
        return textFits(*static_cast<const QString*>(v.constData()), fewest);
    if (id == QMetaType::Int || id == QMetaType::LongLong)
        return wholeFits(v.toLongLong(), fewest);
    return false;
}
} // namespace

StatementPtr prepare(const ConnectionPtr& connection, const QString& statement)
{
    detail::ConnectionImpl& c = detail::implOf(*connection);
    c.requireOpen(kStatementSource);
    c.clearErrors();
    const detail::PreparedText& t = c.translateForBinding(statement);
    if (t.boundSql.isEmpty()) {
        detail::StatementLease lease = c.prepare(t.sql);
        return StatementPtr(new Statement(connection, c.db(), lease.release(), nullptr, {}));
    }
    std::vector<int> fewest;
    for (const jetsql::MeasuredParameter& p : t.measured) {
        if (fewest.size() <= size_t(p.index))
            fewest.resize(size_t(p.index) + 1, 0);
        int& f = fewest[size_t(p.index)];
        f = f > 0 ? std::min(f, p.size) : p.size;
    }
    const QString measuredSql = t.sql; // (a reference into the cache, which the next prepare may change)
    detail::StatementLease unmeasured = c.prepare(t.boundSql);
    detail::StatementLease measured = c.prepare(measuredSql);
    return StatementPtr(
        new Statement(connection, c.db(), unmeasured.release(), measured.release(), std::move(fewest)));
}

Statement::Statement(ConnectionPtr connection, sqlite3* db, sqlite3_stmt* stmt, sqlite3_stmt* measured,
                     std::vector<int> fewest)
    : m_connection(std::move(connection)), m_db(db), m_stmt(stmt), m_measured(measured),
      m_fewest(std::move(fewest))
{
}

Statement::~Statement()
{
    // also after the connection closed: the engine frees a closed handle with its last statement
    sqlite3_finalize(m_stmt);
    sqlite3_finalize(m_measured);
}

bool Statement::fitsUnmeasured(const QVariant* values, int n) const
{
    // The measure counts the characters of a text's UTF-8 as QString counts them, and a number by
    // the text the engine makes of it.
    const int last = std::min(n, int(m_fewest.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const int fewest = m_fewest[size_t(i)];
        const QVariant& v = values[i - 1];
        if (fewest != 0 && !detail::isNullValue(v) && !valueFits(v, fewest))
            return false;
    }
    return true;
}

long Statement::execute(const QVariantList& values)
{
    return execute(values.constData(), values.size());
}

std::optional<QVariant> Statement::firstValue(const QVariantList& values)
{
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    sqlite3_stmt* st = bindAll(c, values.constData(), values.size());
    // reset on every way out, so that the query holds no read of the file between two lookups
    const ResetOnExit reset{st, st != m_stmt};
    return c.stepFirstValue(st);
}

long Statement::execute(const QVariant* values, qsizetype count)
{
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    sqlite3_stmt* st = bindAll(c, values, count);
    // reset on every way out; the values stay bound until the next run binds every parameter anew
    const ResetOnExit reset{st, st != m_stmt};
    return c.stepDone(st);
}

sqlite3_stmt* Statement::bindAll(detail::ConnectionImpl& c, const QVariant* values, qsizetype count)
{
    if (!c.isOpen() || c.db() != m_db)
        raise(err::InvalidConnection, kStatementSource);
    c.clearErrors();
    const int n = sqlite3_bind_parameter_count(m_stmt);
    if (count < n) {
        const Error e{err::ParameterMissing, kStatementEngine, errorText(err::ParameterMissing)};
        c.errors().append(e);
        throw com::ComError(e.number, e.source, e.description);
    }
    if (m_measured && !fitsUnmeasured(values, n)) {
        // the row runs the form that measures its values, every one bound
        for (int i = 1; i <= n; ++i)
            detail::ConnectionImpl::bindValue(m_measured, i, values[i - 1]);
        return m_measured;
    }
    if (m_boundNull.size() != size_t(n))
        m_boundNull.assign(size_t(n), 0); // (the bindings before are not known: all are bound)
    for (int i = 1; i <= n; ++i) {
        const QVariant& v = values[i - 1];
        uint8_t& null = m_boundNull[size_t(i) - 1];
        // (the common types bound here as bindValue binds them, without its second look at the type)
        switch (detail::typeIdOf(v)) {
        case QMetaType::UnknownType: // (isValid, inline)
            if (!null)
                sqlite3_bind_null(m_stmt, i);
            null = 1;
            continue;
        case QMetaType::Int:
            sqlite3_bind_int(m_stmt, i, *static_cast<const int*>(v.constData()));
            break;
        case QMetaType::Double:
            sqlite3_bind_double(m_stmt, i, *static_cast<const double*>(v.constData()));
            break;
        case QMetaType::QString:
            detail::ConnectionImpl::bindText(m_stmt, i, *static_cast<const QString*>(v.constData()));
            break;
        default:
            detail::ConnectionImpl::bindValue(m_stmt, i, v);
            break;
        }
        null = 0;
    }
    return m_stmt;
}

void Statement::sizeGiven()
{
    m_given.resize(size_t(sqlite3_bind_parameter_count(m_stmt)));
}

void Statement::bindValue(int index, const QVariant& value)
{
    if (Value* g = given(index)) {
        g->kind = detail::isNullValue(value) ? Value::Null : Value::Other;
        g->other = value;
    }
}

bool Statement::givenFitUnmeasured() const
{
    const size_t last = std::min(m_given.size(), m_fewest.empty() ? size_t(0) : m_fewest.size() - 1);
    for (size_t i = 1; i <= last; ++i) {
        const int fewest = m_fewest[i];
        const Value& g = m_given[i - 1];
        if (fewest == 0 || g.kind == Value::Null)
            continue;
        const bool fits = g.kind == Value::Text    ? textFits(g.text, fewest)
                          : g.kind == Value::Int   ? wholeFits(qlonglong(g.i), fewest)
                          : g.kind == Value::Other ? valueFits(g.other, fewest)
                                                   : false; // a real number is measured
        if (!fits)
            return false;
    }
    return true;
}

long Statement::run()
{
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    // the values given are dropped on every way out: the next run starts from Null parameters (a
    // text or a value stays held until it is given anew)
    struct Drop {
        std::vector<Value>& given;
        ~Drop()
        {
            for (Value& g : given)
                g.kind = Value::Null;
        }
    } drop{m_given};
    if (!c.isOpen() || c.db() != m_db)
        raise(err::InvalidConnection, kStatementSource);
    c.clearErrors();
    if (m_given.empty())
        sizeGiven();
    const int n = int(m_given.size());
    // Every parameter is bound anew (a Null over a Null of the form without measures excepted, as
    // execute binds it), so the bindings need no clearing after the run.
    const bool plain = !m_measured || givenFitUnmeasured();
    sqlite3_stmt* const st = plain ? m_stmt : m_measured;
    if (plain && m_boundNull.size() != size_t(n))
        m_boundNull.assign(size_t(n), 0); // (the bindings before are not known: all are bound)
    for (int i = 1; i <= n; ++i) {
        const Value& g = m_given[size_t(i) - 1];
        if (g.kind == Value::Null) {
            if (!plain || !m_boundNull[size_t(i) - 1])
                sqlite3_bind_null(st, i);
            if (plain)
                m_boundNull[size_t(i) - 1] = 1;
            continue;
        }
        switch (g.kind) {
        case Value::Int:
            sqlite3_bind_int64(st, i, g.i);
            break;
        case Value::Real:
            sqlite3_bind_double(st, i, g.d);
            break;
        case Value::Text:
            detail::ConnectionImpl::bindText(st, i, g.text);
            break;
        default:
            detail::ConnectionImpl::bindValue(st, i, g.other);
            break;
        }
        if (plain)
            m_boundNull[size_t(i) - 1] = 0;
    }
    const ResetOnExit reset{st};
    return c.stepDone(st);
}

} // namespace ado
