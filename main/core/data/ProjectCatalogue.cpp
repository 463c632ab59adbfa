/*
 * Puts the program's data environment behind a replaceable interface. DECatalogue holds no state
 * of its own: it forwards to DE and turns command entries into plain names for its callers.
 * catalogue() creates a DECatalogue when nothing is installed, and setCatalogue swaps in another.
 */
#include "core/data/ProjectCatalogue.h"

#include "core/app/AppInfo.h"
#include "core/data/DE.h"
#include "core/project/Upgrades.h"

#include "ado/Error.h"

#include <utility>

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

ado::RecordsetPtr ProjectCatalogue::rs(const QString& name) const
{
    ado::RecordsetPtr r = recordset(name);
    if (!r)
        ado::raise(ado::err::ItemNotFound, QStringLiteral("DE"),
                   QStringLiteral("Das Element '%1' ist in der Datenumgebung nicht vorhanden.").arg(name));
    return r;
}

// ---- DECatalogue -------------------------------------------------------------------------------

ado::ConnectionPtr DECatalogue::connFQ() const
{
    return DE::instance().connFQ();
}

void DECatalogue::openConnection(const QString& path, bool readOnly)
{
    DE::instance().openConnection(path, readOnly);
}

UpgradeOutcome DECatalogue::runUpgrades()
{
    return UpgradeProjectDb(
        DE::instance().connFQ(),
        QStringLiteral("%1.%2.%3").arg(app::Major()).arg(app::Minor()).arg(app::Revision()));
}

void DECatalogue::bindCommands()
{
    DE::instance().bindCommands();
}

QStringList DECatalogue::recordsetNames() const
{
    QStringList names;
    for (const DECommand& c : DE::commands())
        if (c.hasRecordset())
            names.append(c.recordset);
    return names;
}

QString DECatalogue::commandName(const QString& recordsetName) const
{
    const DECommand* c = DE::commandByRecordsetName(recordsetName);
    return c ? c->name : QString();
}

ado::RecordsetPtr DECatalogue::recordset(const QString& name) const
{
    return DE::instance().recordset(name);
}

void DECatalogue::openRecordsets(const OpenProgress& progress)
{
    DE::OpenProgress report;
    // A report is wrapped only when the caller gave one, because DE tests for an empty function
    // before calling it and a wrapper would hide the emptiness. Capturing progress by reference is
    // enough, as DE makes its reports before openRecordsets returns.
    if (progress.opening)
        report.opening = [&progress](int index, const DECommand& c) { progress.opening(index, c.name); };
    if (progress.opened)
        report.opened = [&progress](int index, const DECommand& c) { progress.opened(index, c.name); };
    DE::instance().openRecordsets(report);
}

ado::CommandPtr DECatalogue::command(const QString& name) const
{
    return DE::instance().command(name);
}

void DECatalogue::close()
{
    DE::instance().close();
}

void DECatalogue::discardPendingRows()
{
    // The closed recordsets stay in DE's collection, where the next openRecordsets opens them
    // again.
    for (const ado::RecordsetPtr& rs : DE::instance().recordsets())
        if (rs->rowsPending())
            rs->close();
}

// ---- The program's catalogue --------------------------------------------------------------------

namespace {
std::shared_ptr<ProjectCatalogue>& installed()
{
    static std::shared_ptr<ProjectCatalogue> c;
    return c;
}
} // namespace

ProjectCatalogue& catalogue()
{
    // The reference returned lasts only until setCatalogue replaces the object, unless someone
    // keeps the shared pointer that setCatalogue hands back.
    std::shared_ptr<ProjectCatalogue>& c = installed();
    if (!c)
        c = std::make_shared<DECatalogue>();
    return *c;
}

std::shared_ptr<ProjectCatalogue> setCatalogue(std::shared_ptr<ProjectCatalogue> catalogue)
{
    // After nullptr is installed, the next catalogue() makes a new DECatalogue; nothing is lost by
    // that, since the state lives in DE. The result is null when no catalogue had been made or
    // installed yet.
    return std::exchange(installed(), std::move(catalogue));
}
