#pragma once
// A named statement with parameters over a connection: executed, or opened as a recordset
// (Recordset::open(CommandPtr, ...)). Parameters are reached by position (0 = the first parameter
// of the statement, in order of first use) or by name without regard to case ("ParentId" and
// "@ParentId" are the same parameter).

#include "ado/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace ado {

struct Parameter {
    QString name;
    DataTypeEnum type = adVarWChar;
    ParameterDirectionEnum direction = adParamInput;
    QVariant value;        // an invalid QVariant means "not given": the default is used
    QVariant defaultValue; // used when no value is given; invalid means "required"
};

class Command {
public:
    static CommandPtr create(const QString& name = QString(), const QString& commandText = QString(),
                             CommandTypeEnum type = adCmdText);

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    QString commandText() const { return m_text; }
    void setCommandText(const QString& text);
    CommandTypeEnum commandType() const { return m_type; }
    void setCommandType(CommandTypeEnum type) { m_type = type; }
    ConnectionPtr activeConnection() const { return m_connection; }
    void setActiveConnection(ConnectionPtr connection) { m_connection = std::move(connection); }

    // The parameters: declared by the caller with appendParameter, or derived from the statement
    // by refreshParameters (or on first use when none were declared).
    int parameterCount() const { return int(m_parameters.size()); }
    Parameter& parameter(int index);
    Parameter& parameter(const QString& name);
    const QList<Parameter>& parameters() const { return m_parameters; }
    void appendParameter(const Parameter& p) { m_parameters.append(p); }
    void refreshParameters();
    // Sets the value of the parameter at position index (declaring positions as needed).
    void setParameterValue(int index, const QVariant& value);
    void setParameterValue(const QString& name, const QVariant& value);

    // The values bound at execution: for each parameter its value, else its default; a required
    // parameter without value raises the missing-parameter error.
    QVariantList boundValues() const;

    // Executes with the parameters held (or the given values by position, which are also stored).
    RecordsetPtr execute(long* recordsAffected = nullptr);
    RecordsetPtr execute(const QVariantList& values, long* recordsAffected = nullptr);

private:
    Command() = default;
    QString m_name;
    QString m_text;
    CommandTypeEnum m_type = adCmdText;
    ConnectionPtr m_connection;
    QList<Parameter> m_parameters;
};

} // namespace ado
