#pragma once
// Binding of the six code catalogues to the recordsets of the open project. The application core
// calls InitKuerzelTabs after every project open, once all recordsets of its command catalogue are
// open, and ReleaseKuerzelTabs when it closes the project.

#include "ado/Recordset.h"

#include <QString>

#include <functional>

namespace codes {

// The shared recordset of the command catalogue with that name ("rsKuerzel", ...); nullptr when
// the catalogue has none.
using RecordsetByName = std::function<ado::RecordsetPtr(const QString& name)>;

} // namespace codes

// Binds rsKuerzel, rsKuerzel01, rsKuerzel06, rsKuerzelSchacht, rsKuerzelSchacht01 and
// rsKuerzelSchacht06 to KuerzelTab, KuerzelTab01, KuerzelTab06, KuerzelSchachtTab,
// KuerzelSchacht01Tab and KuerzelSchacht06Tab, and has the data layer index their columns Kuerzel
// and ID.
void InitKuerzelTabs(const codes::RecordsetByName& recordset);
// Releases the six bindings; a lookup then fails with the data layer's "object closed" error.
void ReleaseKuerzelTabs();
