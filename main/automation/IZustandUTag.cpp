#include "automation/IZustandUTag.h"

namespace {
// Without the survey the query cannot be opened: only OpenRecordset gives it.
const QString kZustandUTagQuery = QStringLiteral(
    "SELECT DISTINCT Zustand.ID AS ZustandId, Zustand.UntersuchungstagID, Zustand.UHaltungID, "
    "Zustand.InspRichtung, Zustand.BezugspunktLage, Untersuchungstag.UntersuchungID "
    "FROM Zustand INNER JOIN Untersuchungstag ON Zustand.UntersuchungstagID = Untersuchungstag.ID "
    "WHERE Untersuchungstag.UntersuchungID = @UntersuchungId");
} // namespace

IZustandUTag::IZustandUTag() : AutomationView(kZustandUTagQuery, kZustandUTagQuery) {}
