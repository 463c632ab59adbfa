#include "automation/ITabelle.h"

#include "automation/RecordsetSnapshot.h"
#include "automation/ViewErrors.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Command.h"
#include "com/Dispatch.h"

namespace {
const QString kSource = QStringLiteral("FQ03.ITabelle");

// A criteria text comparing a column with a text: the text quoted, its quotes doubled, so that
// every character of it is part of the value compared.
QString equalsText(const QString& column, const QString& text)
{
    QString value = text;
    value.replace(QLatin1Char('\''), QStringLiteral("''"));
    return column + QStringLiteral(" = '") + value + QLatin1Char('\'');
}
} // namespace

ITabelle::ITabelle(QObject* parent) : QObject(parent), m_rs(ado::Recordset::create()) {}

ITabelle::~ITabelle()
{
    try {
        if (m_rs->isOpen())
            m_rs->close();
    } catch (const com::ComError&) {
        // a destructor cannot report: the recordset goes with the engine
    }
}

com::ObjectPtr ITabelle::Recordset() const
{
    return std::make_shared<RecordsetSnapshot>(m_rs);
}

int32_t ITabelle::Id() const
{
    if (m_rs->eof())
        return 0;
    return com::convertArgument(value(QStringLiteral("Id")), QMetaType::fromType<int>(), kSource).toInt();
}

QString ITabelle::Name() const
{
    if (m_rs->eof())
        return QString();
    return com::convertArgument(value(QStringLiteral("Name")), QMetaType::fromType<QString>(), kSource)
        .toString();
}

void ITabelle::setQuery(const QString& text, const QVariantList& parameters)
{
    m_query = text;
    m_parameters = parameters;
}

bool ITabelle::OpenRecordset()
{
    try {
        if (m_rs->isOpen())
            m_rs->close();
        // The values of the parameters are bound, never written into the statement.
        const ado::CommandPtr command = ado::Command::create(QString(), m_query, ado::adCmdText);
        command->setActiveConnection(catalogue().connFQ());
        for (int i = 0; i < m_parameters.size(); ++i)
            command->setParameterValue(i, m_parameters.at(i));
        m_rs->open(command, ado::adOpenStatic, ado::adLockReadOnly);
        return true;
    } catch (const com::ComError&) {
        views::reportError();
        return false;
    }
}

bool ITabelle::MoveFirst()
{
    if (m_rs->recordCount() <= 0)
        return false;
    m_rs->moveFirst();
    return true;
}

bool ITabelle::MoveNext()
{
    m_rs->moveNext();
    return !m_rs->eof();
}

int ITabelle::Recordcount()
{
    return m_rs->recordCount();
}

bool ITabelle::FindById(int lID)
{
    return find(QStringLiteral("ID = ") + QString::number(lID));
}

bool ITabelle::FindByName(const QString& strName)
{
    return find(equalsText(QStringLiteral("Name"), strName));
}

bool ITabelle::find(const QString& criteria)
{
    if (m_rs->recordCount() <= 0)
        return false;
    m_rs->moveFirst();
    m_rs->find(criteria, 0, ado::adSearchForward);
    return !m_rs->eof();
}

QVariant ITabelle::value(const QString& column) const
{
    return m_rs->value(column);
}
