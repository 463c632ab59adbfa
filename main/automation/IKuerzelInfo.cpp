#include "automation/IKuerzelInfo.h"

namespace {
const QString kQuery = QStringLiteral("SELECT Zeichen, Beschreibung FROM KuerzelInfo WHERE Stelle = 1");
} // namespace

IKuerzelInfo::IKuerzelInfo() : AutomationView(kQuery, QString()) {}

bool IKuerzelInfo::OpenRecordset(int lParentID)
{
    if (lParentID != 0)
        Tabelle().setQuery(kQuery);
    return Tabelle().OpenRecordset();
}
