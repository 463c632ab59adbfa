/*
 * Holds a statement's text and its parameters and runs them over a connection. The parameter list
 * is the shared state: callers fill it by position or name, or refreshParameters derives it from
 * the prepared statement. Executing flattens that list into values in position order, and the
 * connection binds them by that order alone, so names serve only lookup and messages. Deriving
 * parameters needs an open connection.
 */
#include "ado/Command.h"

#include "ado/detail/ConnectionImpl.h"
#include "ado/Recordset.h"

#include <sqlite3.h>

namespace ado {

namespace {
const QString kCommandSource = QStringLiteral("ado.Command");

// Strips one leading '@' or ':', so "@ParentId" and ":ParentId" both give "ParentId"; other
// prefixes stay.
QString bareName(const QString& name)
{
    return name.startsWith(QLatin1Char('@')) || name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
}
} // namespace

CommandPtr Command::create(const QString& name, const QString& commandText, CommandTypeEnum type)
{
    CommandPtr c(new Command());
    c->m_name = name;
    c->m_text = commandText;
    c->m_type = type;
    return c;
}

void Command::setCommandText(const QString& text)
{
    // Parameters belong to one text: a different text drops them with their values, the same text
    // keeps them.
    if (text != m_text)
        m_parameters.clear();
    m_text = text;
}

void Command::refreshParameters()
{
    if (!m_connection || !m_connection->isOpen())
        raise(err::InvalidConnection, kCommandSource);
    if (m_type == adCmdTable || m_type == adCmdTableDirect) {
        m_parameters.clear(); // a table name takes no parameters
        return;
    }
    detail::ConnectionImpl& c = detail::implOf(*m_connection);
    const detail::PreparedText& t = c.translate(m_text);
    detail::StatementLease lease = c.prepare(t.sql);
    const int n = sqlite3_bind_parameter_count(lease.get());
    QList<Parameter> params;
    // SQLite numbers parameters from 1, the lists here from 0, hence i - 1.
    for (int i = 1; i <= n; ++i) {
        Parameter p;
        if (i - 1 < t.parameterNames.size() && !t.parameterNames[i - 1].isEmpty())
            p.name = t.parameterNames[i - 1];
        else if (const char* nm = sqlite3_bind_parameter_name(lease.get(), i))
            p.name = bareName(QString::fromUtf8(nm));
        // keep what the caller declared at this position
        if (i - 1 < m_parameters.size()) {
            // Matching is by position, and a declared name wins over the statement's. Declared
            // positions beyond n are dropped: with three declared and n = 2, the third is lost.
            const Parameter& old = m_parameters[i - 1];
            p.type = old.type;
            p.value = old.value;
            p.defaultValue = old.defaultValue;
            if (!old.name.isEmpty())
                p.name = old.name;
        }
        params.append(p);
    }
    m_parameters = params;
}

Parameter& Command::parameter(int index)
{
    if (index < 0)
        raise(err::ItemNotFound, kCommandSource);
    // A refresh replaces the list, so references returned earlier must not be used after it.
    if (index >= m_parameters.size() && m_connection && m_connection->isOpen())
        refreshParameters();
    if (index >= m_parameters.size())
        raise(err::ItemNotFound, kCommandSource);
    return m_parameters[index];
}

Parameter& Command::parameter(const QString& name)
{
    const QString wanted = bareName(name);
    // The second pass searches again after the refresh; without an open connection it repeats the
    // same search and the name is reported missing.
    for (int pass = 0; pass < 2; ++pass) {
        for (Parameter& p : m_parameters)
            if (bareName(p.name).compare(wanted, Qt::CaseInsensitive) == 0)
                return p;
        if (pass == 0 && m_connection && m_connection->isOpen())
            refreshParameters();
    }
    raise(err::ItemNotFound, kCommandSource, QStringLiteral("Der Parameter '%1' ist nicht vorhanden.").arg(name));
}

void Command::setParameterValue(int index, const QVariant& value)
{
    if (index < 0)
        raise(err::ItemNotFound, kCommandSource);
    // Index 2 on an empty list appends three parameters; positions 0 and 1 stay without a value,
    // and boundValues raises if they are still so at execution.
    while (m_parameters.size() <= index)
        m_parameters.append(Parameter());
    m_parameters[index].value = value;
}

void Command::setParameterValue(const QString& name, const QVariant& value)
{
    parameter(name).value = value;
}

QVariantList Command::boundValues() const
{
    QVariantList values;
    for (const Parameter& p : m_parameters) {
        if (p.value.isValid())
            values.append(p.value);
        else if (p.defaultValue.isValid())
            values.append(p.defaultValue);
        else
            raise(err::ParameterMissing, kCommandSource,
                  QStringLiteral("Für den Parameter '%1' wurde kein Wert angegeben.").arg(p.name));
    }
    return values;
}

RecordsetPtr Command::execute(long* recordsAffected)
{
    if (!m_connection)
        raise(err::InvalidConnection, kCommandSource);
    // Deriving the list first lets boundValues name the parameter that lacks a value.
    if (m_parameters.isEmpty() && m_connection->isOpen())
        refreshParameters();
    return m_connection->execute(m_text, boundValues(), recordsAffected, m_type);
}

RecordsetPtr Command::execute(const QVariantList& values, long* recordsAffected)
{
    // Fewer values than parameters leave the later ones with what they held before.
    for (int i = 0; i < values.size(); ++i)
        setParameterValue(i, values[i]);
    return execute(recordsAffected);
}

} // namespace ado
