/*
 * Gives ObservationParentView the manhole queries, for all surveys or for one, and the view that
 * holds the observations of the current manhole.
 */
#include "automation/ISchacht.h"

#include "automation/IInspektionSchacht.h"
#include "automation/ViewErrors.h"

namespace {
// The getters read these aliases by name, so an alias and its getter must change together.
const QString kSchachtQuery = QStringLiteral(
    "SELECT ID, UntersuchungID AS ParentID, Name, SKlasseA AS SchachtklasseA, SKlasseM AS SchachtklasseM, "
    "endgultigeSzahl AS Schachtzahl, maxSchadenID AS MaxSchaden FROM USchacht");
} // namespace

ISchacht::ISchacht()
    : ObservationParentView(kSchachtQuery, kSchachtQuery + QStringLiteral(" WHERE UntersuchungID = @ParentId"))
{
}

bool ISchacht::OpenRecordset(int lParentID, bool bGetInspektion)
{
    try {
        return openWithObservations(lParentID, bGetInspektion);
    } catch (const com::ComError&) {
        // Must stay inside the catch block: the report reads the exception being handled.
        views::reportDbError();
        return false;
    }
}

std::shared_ptr<AutomationView> ISchacht::makeObservations() const
{
    return std::make_shared<IInspektionSchacht>();
}
