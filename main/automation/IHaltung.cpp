/*
 * Supplies the section query and the matching observation view; moving and fetching come from the
 * base class. The column aliases must equal the names the getters ask for.
 */
#include "automation/IHaltung.h"

#include "automation/IInspektion.h"

namespace {
const QString kQuery = QStringLiteral(
    "SELECT ID, UntersuchungID AS ParentID, Name, SchachtOben, SchachtUnten, HKlasseA AS HaltungsklasseA, "
    "HKlasseM AS HaltungsklasseM, endgultigeHZahl AS Haltungszahl, maxSchadenID AS MaxSchaden FROM UHaltung");
} // namespace

IHaltung::IHaltung()
    : ObservationParentView(kQuery, kQuery + QStringLiteral(" WHERE UntersuchungID = @ParentId"))
{
}

std::shared_ptr<AutomationView> IHaltung::makeObservations() const
{
    return std::make_shared<IInspektion>();
}
