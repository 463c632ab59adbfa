/*
 * Gives NamedView one query for all surveys and one limited to a property, and leaves the mapping
 * of VersionsNr to checks::VersionFromVersionsNr.
 */
#include "automation/IUntersuchung.h"

#include "checks/CheckerVersion.h"

namespace {
const QString kUntersuchungQuery = QStringLiteral("SELECT ID, LiegenID AS ParentID, Name, VersionsNr FROM Untersuchung");
} // namespace

IUntersuchung::IUntersuchung() : NamedView(kUntersuchungQuery, kUntersuchungQuery + QStringLiteral(" WHERE LiegenID = @ParentId")) {}

int IUntersuchung::Version() const
{
    return checks::VersionFromVersionsNr(variantColumn(QStringLiteral("VersionsNr")));
}
