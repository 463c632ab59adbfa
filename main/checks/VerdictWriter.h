#pragma once
// Saves the verdicts (DatensatzOK) of observations read through a grouped row view of a shared
// recordset: through one clone of the recordset, made at the first verdict that changes; a row
// that holds its verdict already is not written. The shared recordset does not move and raises no
// events. The clone is closed, with any edit it still holds dropped, on every path.

#include "ado/Recordset.h"
#include "ado/RowGroups.h"

namespace checks {

class VerdictWriter {
public:
    // okColumn: the position of DatensatzOK among the recordset's fields.
    VerdictWriter(ado::RecordsetPtr shared, int okColumn);
    ~VerdictWriter();
    VerdictWriter(const VerdictWriter&) = delete;
    VerdictWriter& operator=(const VerdictWriter&) = delete;

    void write(const ado::RowView& row, bool ok);

private:
    ado::RecordsetPtr m_shared;
    int m_ok;
    ado::RecordsetPtr m_clone;
};

} // namespace checks
