#pragma once
// Where the record classes save the verdicts (DatensatzOK) of their rows during a check that
// writes its verdicts together (checks::VerdictBatch): a keeper the check installs takes the
// verdict of the current row of a shared recordset, to be written with the others, instead of the
// row being saved, or left with a pending edit, at once. Without a keeper, or when it does not take
// the verdict, the row is written as before.

#include "ado/Recordset.h"

namespace records {

// How the verdict would be written without a keeper, which decides the verdict a row that is given
// several ends with.
enum class VerdictWrite {
    // into a pending edit of the shared recordset, which the walk's next move saves (over a verdict
    // saved through a clone meanwhile); not when the row holds that verdict already
    Edit,
    // the same, also when the row holds that verdict already
    EditAlways,
    // saved through the shared recordset, or put into its pending edit when it has one; not when the
    // row holds that verdict already
    Shared,
    // saved at once through a clone of the shared recordset; not when the row holds that verdict
    // already
    Clone,
};

// Takes the verdict ok of the row at stands on (shared or a clone of it) for the shared recordset
// shared; false when it does not take it.
using VerdictKeeper = bool (*)(const ado::RecordsetPtr& shared, ado::Recordset& at, bool ok,
                               VerdictWrite how);

// Installs keeper (nullptr: none) and gives the one installed before.
VerdictKeeper SetVerdictKeeper(VerdictKeeper keeper);

// The installed keeper's answer for the row at stands on; false without a keeper.
bool KeepVerdict(const ado::RecordsetPtr& shared, ado::Recordset& at, bool ok, VerdictWrite how);

} // namespace records
