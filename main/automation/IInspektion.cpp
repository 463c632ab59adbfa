/*
 * Supplies the section observation query and reads positions that may be missing. The inner joins
 * drop observations that lack a matching code or inspection run.
 */
#include "automation/IInspektion.h"

namespace {
const QString kInspektionQuery = QStringLiteral(
    "SELECT Inspektion.ID, Zustand.UHaltungID AS ParentID, Inspektion.KuerzelID, Kuerzel.Kuerzel AS Name, "
    "Inspektion.Stationierung, Inspektion.Schadensklasse, Zustand.InspRichtung, "
    "Kuerzel.Steuer AS Steuerkuerzel, Kuerzel.GruppeID, Inspektion.TmcStd, Inspektion.TmcMin, "
    "Inspektion.TmcSec, Inspektion.TmcVollHalb, Inspektion.PositionVon, Inspektion.PositionBis "
    "FROM (Inspektion INNER JOIN Kuerzel ON Kuerzel.ID = Inspektion.KuerzelID) "
    "INNER JOIN Zustand ON Zustand.ID = Inspektion.ZustandID");
// Appended directly to the base query, which therefore must not have a WHERE or ORDER BY of its
// own.
const QString kParentCondition = QStringLiteral(
    " WHERE Zustand.UHaltungID = @ParentId ORDER BY Zustand.InspRichtung, Inspektion.Stationierung, "
    "Inspektion.TmcStd, Inspektion.TmcMin, Inspektion.TmcSec, Inspektion.TmcVollHalb, "
    "Inspektion.PositionBis, "
    "Inspektion.PositionVon, Inspektion.KuerzelID");
} // namespace

IInspektion::IInspektion() : NamedView(kInspektionQuery, kInspektionQuery + kParentCondition) {}

// Null is tested first because wholeColumn raises an error on it; a stored 0 still comes back as
// 0, distinct from -1.
int IInspektion::positionOf(const QString& column) const
{
    if (!variantColumn(column).isValid())
        return -1;
    return wholeColumn(column);
}
