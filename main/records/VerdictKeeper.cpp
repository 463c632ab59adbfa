/*
 * Holds one keeper function for the whole program; SetVerdictKeeper returns the previous one, so
 * that a caller can put it back.
 */
#include "records/VerdictKeeper.h"

namespace records {

namespace {

VerdictKeeper g_keeper = nullptr;

} // namespace

VerdictKeeper SetVerdictKeeper(VerdictKeeper keeper)
{
    const VerdictKeeper before = g_keeper;
    g_keeper = keeper;
    return before;
}

bool KeepVerdict(const ado::RecordsetPtr& shared, ado::Recordset& at, bool ok, VerdictWrite how)
{
    return g_keeper && shared && g_keeper(shared, at, ok, how);
}

} // namespace records
