/*
 * Opens the fixed Stelle 1 rows of KuerzelInfo; a nonzero argument only stores the same query
 * again before the open.
 */
#include "automation/IKuerzelInfo.h"

namespace {
const QString kKuerzelInfoQuery = QStringLiteral("SELECT Zeichen, Beschreibung FROM KuerzelInfo WHERE Stelle = 1");
} // namespace

IKuerzelInfo::IKuerzelInfo() : AutomationView(kKuerzelInfoQuery, QString()) {}

bool IKuerzelInfo::OpenRecordset(int lParentID)
{
    if (lParentID != 0)
        Tabelle().setQuery(kKuerzelInfoQuery);
    return Tabelle().OpenRecordset();
}
