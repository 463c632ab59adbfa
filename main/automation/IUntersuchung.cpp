#include "automation/IUntersuchung.h"

namespace {
const QString kQuery = QStringLiteral("SELECT ID, LiegenID AS ParentID, Name, VersionsNr FROM Untersuchung");
} // namespace

IUntersuchung::IUntersuchung() : NamedView(kQuery, kQuery + QStringLiteral(" WHERE LiegenID = @ParentId")) {}

int IUntersuchung::Version() const
{
    const QVariant versionsNr = variantColumn(QStringLiteral("VersionsNr"));
    if (!versionsNr.isValid())
        return 0;
    const QString text = versionsNr.toString();
    if (text == QLatin1String("0601"))
        return 2;
    if (text == QLatin1String("0196"))
        return 1;
    if (text == QLatin1String("2006"))
        return 3;
    return 0;
}
