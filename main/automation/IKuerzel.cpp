#include "automation/IKuerzel.h"

namespace {
// Without the version the query cannot be opened: only OpenRecordset gives it.
const QString kKuerzelQuery =
    QStringLiteral("SELECT ID, Kuerzel, Langtext, Steuer FROM Kuerzel WHERE Version = @Version");
} // namespace

IKuerzel::IKuerzel() : CodeView(kKuerzelQuery) {}
