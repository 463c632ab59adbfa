/*
 * Keeps one component-wide copy of the catalogue and fetches the connection and recordsets through
 * its callbacks. g_catalogue is either null or points at g_copy.
 */
#include "ReportCatalogue.h"

#include "com/ComError.h"

namespace reports {

namespace {
// A copy of the catalogue last passed, so that it outlives the caller's argument.
const ReportCatalogue* g_catalogue = nullptr;
ReportCatalogue g_copy;

com::ComError notSet(const QString& member)
{
    return com::ComError(
        91, QStringLiteral("fqReport2"),
        QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt (%1)").arg(member));
}
} // namespace

const ReportCatalogue* currentCatalogue()
{
    return g_catalogue;
}

void setCurrentCatalogue(const ReportCatalogue* catalogue)
{
    if (catalogue) {
        g_copy = *catalogue;
        g_catalogue = &g_copy;
    } else {
        // Emptying the copy also releases whatever its callbacks had captured.
        g_copy = {};
        g_catalogue = nullptr;
    }
}

ado::ConnectionPtr catalogueConnection()
{
    // A missing catalogue, an empty callback and a null result all end in the same error 91;
    // calling an empty std::function would throw bad_function_call instead.
    ado::ConnectionPtr conn =
        g_catalogue && g_catalogue->connection ? g_catalogue->connection(QStringLiteral("Connfq")) : nullptr;
    if (!conn)
        throw notSet(QStringLiteral("Connfq"));
    return conn;
}

ado::RecordsetPtr catalogueRecordset(const QString& name)
{
    ado::RecordsetPtr rs = g_catalogue && g_catalogue->recordset ? g_catalogue->recordset(name) : nullptr;
    if (!rs)
        throw notSet(name);
    return rs;
}

} // namespace reports
