#include "automation/IUntersuchung.h"

#include "checks/CheckerVersion.h"

namespace {
const QString kQuery = QStringLiteral("SELECT ID, LiegenID AS ParentID, Name, VersionsNr FROM Untersuchung");
} // namespace

IUntersuchung::IUntersuchung() : NamedView(kQuery, kQuery + QStringLiteral(" WHERE LiegenID = @ParentId")) {}

int IUntersuchung::Version() const
{
    return checks::VersionFromVersionsNr(variantColumn(QStringLiteral("VersionsNr")));
}
