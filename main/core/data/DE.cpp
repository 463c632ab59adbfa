// The data environment: lookups of the command catalogue and the program-wide object with connFQ,
// the command objects and the shared recordsets.
#include "core/data/DE.h"

#include "core/project/modDBUtil.h"

#include "errors/ErrorMessage.h"

#include <QElapsedTimer>
#include <QHash>

namespace {

// Lookup tables from names and identifiers to catalogue entries. The pointers refer to elements of
// the list that DE::commands() returns, so that list must stay in place and unchanged once the
// index is built. Names are stored case-folded, and a lookup has to fold its argument the same
// way.
struct Index {
    QHash<QString, const DECommand*> byName;
    QHash<int, const DECommand*> byId;
    QHash<QString, const DECommand*> byRecordsetName;
    QHash<int, const DECommand*> byRecordsetId;
};

const Index& index()
{
    static const Index idx = [] {
        Index i;
        for (const DECommand& c : DE::commands()) {
            i.byName.insert(c.name.toCaseFolded(), &c);
            i.byId.insert(c.id, &c);
            // Commands without a recordset stay out of both recordset tables, so looking up
            // identifier 0 does not return one of them.
            if (c.hasRecordset()) {
                i.byRecordsetName.insert(c.recordset.toCaseFolded(), &c);
                i.byRecordsetId.insert(c.recordsetId, &c);
            }
        }
        return i;
    }();
    return idx;
}

} // namespace

QString DECommand::statement() const
{
    if (source == Source::Statement)
        return text;
    return QStringLiteral("SELECT * FROM [%1]").arg(text);
}

const DECommand* DE::commandByName(const QString& name)
{
    return index().byName.value(name.toCaseFolded(), nullptr);
}

const DECommand* DE::commandById(int id)
{
    return index().byId.value(id, nullptr);
}

const DECommand* DE::commandByRecordsetName(const QString& name)
{
    return index().byRecordsetName.value(name.toCaseFolded(), nullptr);
}

const DECommand* DE::commandByRecordsetId(int id)
{
    return index().byRecordsetId.value(id, nullptr);
}

// ---- The program-wide data environment ------------------------------------------------------------

DE& DE::instance()
{
    static DE environment;
    return environment;
}

// Builds one Entry per catalogue command, in catalogue order. The lookups by name and identifier
// depend on that order, because they use a command's position in the catalogue as its index in
// m_commands.
DE::DE() : m_conn(ado::Connection::create())
{
    const QList<DECommand>& catalogue = commands();
    m_commands.reserve(size_t(catalogue.size()));
    for (const DECommand& c : catalogue) {
        Entry e;
        e.command = &c;
        e.object = ado::Command::create(
            c.name, c.text, c.source == DECommand::Source::Table ? ado::adCmdTable : ado::adCmdText);
        for (const DEParameter& p : c.parameters) {
            ado::Parameter param;
            param.name = p.name;
            param.type = p.type == DEParameter::Type::Long ? ado::adInteger : ado::adVarWChar;
            // The catalogue stores defaults as text, so the default of a Long parameter is
            // converted: "12" becomes the integer 12, and text that is no number becomes 0.
            if (p.defaultValue)
                param.defaultValue = p.type == DEParameter::Type::Long ? QVariant(p.defaultValue->toInt())
                                                                       : QVariant(*p.defaultValue);
            e.object->appendParameter(param);
        }
        if (c.hasRecordset()) {
            e.recordset = ado::Recordset::create();
            // The size before the push_back below is the index this entry is about to get: with
            // three entries stored, it is 3.
            m_recordsets.push_back(m_commands.size());
            m_recordsetList.append(e.recordset);
        }
        m_commandList.append(e.object);
        m_commands.push_back(std::move(e));
    }
}

ado::ConnectionPtr DE::connection(const QString& name) const
{
    return name.compare(ConnFQName, Qt::CaseInsensitive) == 0 ? m_conn : nullptr;
}

ado::ConnectionPtr DE::connection(int id) const
{
    return id == ConnFQId ? m_conn : nullptr;
}

void DE::openConnection(const QString& path, bool readOnly)
{
    // || binds tighter than ?:, so either condition selects ReadOnly; the file is not tested when
    // readOnly is already true.
    m_conn->open(path, readOnly || modDBUtil::IsWriteProtected(path) ? ado::Connection::ReadOnly
                                                                     : ado::Connection::ReadWrite);
}

void DE::bindCommands()
{
    for (Entry& e : m_commands)
        e.object->setActiveConnection(m_conn);
}

void DE::setSharedProperties(const ado::RecordsetPtr& rs)
{
    rs->setDynamicProperty(QStringLiteral("Update Criteria"), int(ado::adCriteriaKey));
}

void DE::openRecordsets(const OpenProgress& progress)
{
    for (size_t k = 0; k < m_recordsets.size(); ++k) {
        // k counts recordsets, not commands. If the second command had no recordset, k = 1 would
        // lead to m_commands[2].
        Entry& e = m_commands[m_recordsets[k]];
        if (progress.opening)
            progress.opening(int(k), *e.command);
        // An open recordset is left as it stands, filter and sort included, though both reports
        // are still made for it.
        if (!e.recordset->isOpen()) {
            // the shared recordset opens without arguments: every parameter takes its default
            for (int i = 0; i < e.object->parameterCount(); ++i)
                e.object->parameter(i).value = QVariant();
            if (!e.object->activeConnection())
                e.object->setActiveConnection(m_conn);
            // the rows are read when they are first needed, as the database holds them then, so
            // that a large project opens in the time its small tables take and a change written
            // before (an import) is not read twice
            e.recordset->setLoadOnFirstUse(true);
            e.recordset->setLoadCurrentRows(true);
            e.recordset->open(e.object, ado::adOpenStatic, ado::adLockOptimistic);
            e.recordset->setFilter(QVariant(int(ado::adFilterNone)));
            e.recordset->setSort(QString());
            setSharedProperties(e.recordset);
        }
        if (progress.opened)
            progress.opened(int(k), *e.command);
    }
}

// Loads in steps of 2000 and looks at the clock only after a step, so a call with rows pending
// makes at least one step, even with 0 milliseconds, and can run past the limit by the length of a
// step. A true result means the time ran out, possibly just as the last rows came in; the next
// call then returns false.
bool DE::readPendingRows(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    for (const ado::RecordsetPtr& rs : m_recordsetList) {
        while (rs->rowsPending()) {
            rs->loadRows(2000);
            if (clock.elapsed() >= milliseconds)
                return true;
        }
    }
    return false;
}

void DE::close()
{
    if (!m_conn->isOpen())
        return;
    // the connection refuses to close inside a transaction: what one left open here is discarded
    if (m_conn->inTransaction())
        m_conn->rollbackTrans();
    m_conn->close();
}

ado::RecordsetPtr DE::recordset(const QString& name) const
{
    const DECommand* c = commandByRecordsetName(name);
    // c points into the catalogue list, so subtracting the list's start gives its position: the
    // fourth command yields 3, the index of its entry in m_commands. This needs commands() to
    // return the same list every time.
    return c ? m_commands[size_t(c - commands().constData())].recordset : nullptr;
}

ado::RecordsetPtr DE::recordset(int id) const
{
    const DECommand* c = commandByRecordsetId(id);
    return c ? m_commands[size_t(c - commands().constData())].recordset : nullptr;
}

ado::CommandPtr DE::command(const QString& name) const
{
    const DECommand* c = commandByName(name);
    return c ? m_commands[size_t(c - commands().constData())].object : nullptr;
}

ado::CommandPtr DE::command(int id) const
{
    const DECommand* c = commandById(id);
    return c ? m_commands[size_t(c - commands().constData())].object : nullptr;
}
