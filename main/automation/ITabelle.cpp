#include "automation/ITabelle.h"

#include "automation/RecordsetSnapshot.h"
#include "automation/ViewErrors.h"

#include "core/data/ProjectCatalogue.h"

#include "ado/Command.h"
#include "basic/Basic.h"
#include "com/Dispatch.h"

#include <QHash>

#include <algorithm>
#include <memory>

namespace {
const QString kSource = QStringLiteral("FQ03.ITabelle");

// The rows of the views open now, by what they were read with (see rowsKey): the recordset of the
// view that opened last with them. Entries of views gone are dropped as the table grows.
class SharedRows {
public:
    ado::RecordsetPtr find(const QString& key, const ado::ConnectionPtr& conn) const
    {
        const ado::RecordsetPtr rs = m_rows.value(key).lock();
        return rs && rs->isOpen() && rs->activeConnection() == conn ? rs : nullptr;
    }
    void remember(const QString& key, const ado::RecordsetPtr& rs)
    {
        if (m_rows.size() >= m_pruneAt) {
            m_rows.removeIf([](const auto& entry) { return entry.value().expired(); });
            m_pruneAt = std::max<qsizetype>(64, 2 * m_rows.size());
        }
        m_rows.insert(key, rs);
    }

private:
    QHash<QString, std::weak_ptr<ado::Recordset>> m_rows;
    qsizetype m_pruneAt = 64;
};

SharedRows& sharedRows()
{
    static SharedRows rows;
    return rows;
}

// What the rows of an open depend on: the query with the values of its parameters and the state of
// the project as the connection sees it (its content mark).
QString rowsKey(const ado::Connection& conn, const QString& query, const QVariantList& parameters)
{
    const ado::Connection::ContentMark mark = conn.contentMark();
    QString key =
        QStringLiteral("%1:%2:%3\x1f").arg(mark.changes).arg(mark.dataVersion).arg(mark.schemaVersion) +
        query;
    for (const QVariant& value : parameters)
        key += QStringLiteral("\x1f%1:").arg(value.typeId()) + value.toString();
    return key;
}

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

ado::Recordset& ITabelle::rows() const
{
    if (m_opened && !m_rs->isOpen())
        views::raiseProjectClosed(kSource);
    return *m_rs;
}

int32_t ITabelle::Id() const
{
    if (rows().eof())
        return 0;
    return com::convertArgument(value(QStringLiteral("Id")), QMetaType::fromType<int>(), kSource).toInt();
}

QVariant ITabelle::Name() const
{
    if (rows().eof())
        return QString();
    const QVariant name = value(QStringLiteral("Name"));
    if (basic::IsNull(name))
        return QVariant();
    return com::convertArgument(name, QMetaType::fromType<QString>(), kSource).toString();
}

QString ITabelle::NameText() const
{
    if (rows().eof())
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
    m_opened = false;
    try {
        if (m_rs->isOpen())
            m_rs->close();
        const ado::ConnectionPtr conn = catalogue().connFQ();
        QString key;
        if (conn && conn->isOpen()) {
            key = rowsKey(*conn, m_query, m_parameters);
            if (const ado::RecordsetPtr shared = sharedRows().find(key, conn)) {
                // the rows another view read at this state of the project, with a cursor of its own
                m_rs = shared->clone(ado::adLockReadOnly);
                sharedRows().remember(key, m_rs);
                m_opened = true;
                return true;
            }
        }
        // The rows of each open in a recordset of their own: one that others share keeps its rows.
        m_rs = ado::Recordset::create();
        // The values of the parameters are bound, never written into the statement.
        const ado::CommandPtr command = ado::Command::create(QString(), m_query, ado::adCmdText);
        command->setActiveConnection(conn);
        for (int i = 0; i < m_parameters.size(); ++i)
            command->setParameterValue(i, m_parameters.at(i));
        m_rs->open(command, ado::adOpenStatic, ado::adLockReadOnly);
        if (!key.isEmpty())
            sharedRows().remember(key, m_rs);
        m_opened = true;
        return true;
    } catch (const com::ComError&) {
        views::reportError();
        return false;
    }
}

bool ITabelle::MoveFirst()
{
    if (rows().recordCount() <= 0)
        return false;
    m_rs->moveFirst();
    return true;
}

bool ITabelle::MoveNext()
{
    rows().moveNext();
    return !m_rs->eof();
}

int ITabelle::Recordcount()
{
    return rows().recordCount();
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
    if (rows().recordCount() <= 0)
        return false;
    m_rs->moveFirst();
    m_rs->find(criteria, 0, ado::adSearchForward);
    return !m_rs->eof();
}

QVariant ITabelle::value(const QString& column) const
{
    return rows().value(column);
}
