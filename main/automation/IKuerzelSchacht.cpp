#include "automation/IKuerzelSchacht.h"

namespace {
// Without the version the query cannot be opened: only OpenRecordset gives it.
const QString kKuerzelSchachtQuery =
    QStringLiteral("SELECT ID, Kuerzel, Langtext FROM Kuerzel_Schacht WHERE Version = @Version");
} // namespace

IKuerzelSchacht::IKuerzelSchacht() : CodeView(kKuerzelSchachtQuery) {}
