/*
 * Turns command definitions into ADO commands and recordsets that share one connection, and hands
 * them out by name without regard to case. Constructing a catalogue opens nothing; openConnection
 * has to come before the upgrades and before openRecordsets, which read through that connection.
 * The program-wide catalogue sits in a replaceable slot and is built from the data environment on
 * first use.
 */
#include "ProjectCatalogue.h"

#include "DE.h"

#include "ado/Error.h"

#include <utility>

// Asks recordset for each known name and keeps those open at the moment of the call; the list
// shares ownership and does not follow later opens or closes.
QList<ado::RecordsetPtr> ProjectCatalogue::openRecordsets() const
{
    QList<ado::RecordsetPtr> result;
    for (const QString& name : recordsetNames()) {
        ado::RecordsetPtr r = recordset(name);
        if (r && r->isOpen())
            result.append(r);
    }
    return result;
}

// The strict counterpart of recordset: an unknown name raises ItemNotFound with the name in the
// message, where recordset returns null.
ado::RecordsetPtr ProjectCatalogue::rs(const QString& name) const
{
    ado::RecordsetPtr r = recordset(name);
    if (!r)
        ado::raise(ado::err::ItemNotFound, QStringLiteral("DE"),
                   QStringLiteral("Das Element '%1' ist in der Datenumgebung nicht vorhanden.").arg(name));
    return r;
}

// ---- StatementCatalogue ---------------------------------------------------------------------------

StatementCatalogue::StatementCatalogue(QList<CommandDef> commands,
                                       std::function<void(ado::Connection&)> upgrades)
    : m_connection(ado::Connection::create()), m_upgrades(std::move(upgrades))
{
    for (CommandDef& def : commands) {
        Entry e;
        const QString text =
            def.isTable ? QStringLiteral("SELECT * FROM [%1]").arg(def.statement) : def.statement;
        e.command = ado::Command::create(def.name, text, ado::adCmdText);
        for (const ParameterDef& p : def.parameters) {
            ado::Parameter param;
            param.name = p.name;
            param.type = p.type;
            param.defaultValue = p.defaultValue;
            e.command->appendParameter(param);
        }
        // A definition without a recordset name keeps a null pointer here, and the other methods
        // test for it before they use an entry's recordset.
        if (!def.recordset.isEmpty())
            e.recordset = ado::Recordset::create();
        // Moved last, because the lines above still read the name, statement and parameters from
        // def.
        e.def = std::move(def);
        m_entries.append(std::move(e));
    }
}

StatementCatalogue::~StatementCatalogue()
{
    // An exception that leaves a destructor ends the program, so failures while closing are
    // swallowed.
    try {
        close();
    } catch (...) {
    }
}

std::unique_ptr<StatementCatalogue> StatementCatalogue::fromDE()
{
    QList<CommandDef> defs;
    for (const DECommand& c : DE::commands()) {
        CommandDef d;
        d.name = c.name;
        d.recordset = c.recordset;
        // statement() has already wrapped a table name in its SELECT, so isTable is not set here.
        d.statement = c.statement();
        for (const DEParameter& p : c.parameters) {
            ParameterDef pd;
            pd.name = p.name;
            pd.type = p.type == DEParameter::Type::Long ? ado::adInteger : ado::adVarWChar;
            // Assigned only when there is a default, so that a missing default is not turned into
            // an empty text.
            if (p.defaultValue)
                pd.defaultValue = *p.defaultValue;
            d.parameters.append(pd);
        }
        defs.append(std::move(d));
    }
    return std::make_unique<StatementCatalogue>(std::move(defs));
}

void StatementCatalogue::openConnection(const QString& path)
{
    m_connection->open(path, ado::Connection::ReadWrite);
}

void StatementCatalogue::runUpgrades()
{
    // Calling an empty std::function throws, so a catalogue without upgrades skips the step.
    if (m_upgrades)
        m_upgrades(*m_connection);
}

void StatementCatalogue::bindCommands()
{
    for (Entry& e : m_entries)
        e.command->setActiveConnection(m_connection);
}

QStringList StatementCatalogue::recordsetNames() const
{
    QStringList names;
    for (const Entry& e : m_entries)
        if (e.recordset)
            names.append(e.def.recordset);
    return names;
}

// The result points into m_entries, which only the constructor fills; it must not be kept beyond
// the life of the catalogue.
const StatementCatalogue::Entry* StatementCatalogue::findByRecordset(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.recordset && e.def.recordset.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

QString StatementCatalogue::commandName(const QString& recordsetName) const
{
    const Entry* e = findByRecordset(recordsetName);
    return e ? e->def.name : QString();
}

ado::RecordsetPtr StatementCatalogue::recordset(const QString& name) const
{
    const Entry* e = findByRecordset(name);
    return e ? e->recordset : nullptr;
}

// Opens the recordsets in catalogue order. The index passed to the callbacks counts only entries
// with a recordset: of three commands whose second has none, the first and third report 0 and 1.
// Recordsets already open are reported too, so the count comes out the same on a repeated call. If
// one open throws, the earlier recordsets stay open and a later call passes over them.
void StatementCatalogue::openRecordsets(const OpenProgress& progress)
{
    int index = 0;
    for (Entry& e : m_entries) {
        if (!e.recordset)
            continue;
        if (progress.opening)
            progress.opening(index, e.def.name);
        if (!e.recordset->isOpen()) {
            // Makes the method work without a preceding bindCommands; a command that already has a
            // connection keeps it.
            if (!e.command->activeConnection())
                e.command->setActiveConnection(m_connection);
            e.recordset->open(e.command, ado::adOpenStatic, ado::adLockOptimistic);
            // Filter, sort and update criteria are set only on a recordset opened just now; one
            // that was already open keeps its own.
            e.recordset->setFilter(0);
            e.recordset->setSort(QString());
            e.recordset->setDynamicProperty(QStringLiteral("Update Criteria"), 0);
        }
        if (progress.opened)
            progress.opened(index, e.def.name);
        ++index;
    }
}

ado::CommandPtr StatementCatalogue::command(const QString& name) const
{
    for (const Entry& e : m_entries)
        if (e.def.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.command;
    return nullptr;
}

// Recordsets are closed before the connection they read through. The isOpen tests let the method
// run again on a closed catalogue, as the destructor does after an explicit close.
void StatementCatalogue::close()
{
    for (Entry& e : m_entries)
        if (e.recordset && e.recordset->isOpen())
            e.recordset->close();
    if (m_connection->isOpen())
        m_connection->close();
}

// ---- The program's catalogue --------------------------------------------------------------------

namespace {
std::shared_ptr<ProjectCatalogue>& installed()
{
    static std::shared_ptr<ProjectCatalogue> c;
    return c;
}
} // namespace

// The reference holds only while this catalogue stays installed or someone else owns it. After
// setCatalogue(nullptr) the next call builds a new catalogue with a new, unopened connection.
ProjectCatalogue& catalogue()
{
    std::shared_ptr<ProjectCatalogue>& c = installed();
    if (!c)
        c = StatementCatalogue::fromDE();
    return *c;
}

// Returns the previous catalogue so that the caller can keep it alive or install it again.
std::shared_ptr<ProjectCatalogue> setCatalogue(std::shared_ptr<ProjectCatalogue> catalogue)
{
    return std::exchange(installed(), std::move(catalogue));
}
