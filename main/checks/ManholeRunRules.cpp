/*
 * Each rule scans a run's observations in any order and returns 0 at the first match, otherwise
 * its catalogue number, so an empty run fails both.
 */
#include "checks/ManholeRunRules.h"

#include "errors/FqFehlercode.h"

#include "basic/Basic.h"

#include <algorithm>

namespace checks::manhole {

namespace {

bool hasCode(const RunObservation& o, int32_t id)
{
    // An id of 0 or less matches nothing, not even a stored code of 0; Null is ruled out before
    // the conversion.
    return id > 0 && !basic::IsNull(o.codeId) && basic::CLng(o.codeId) == id;
}

bool marked(const RunObservation& o, const char* mark)
{
    return !basic::IsNull(o.streckenschaden) && o.streckenschaden.toString() == QLatin1String(mark);
}

} // namespace

int32_t CheckDDBStreckeA(const QList<RunObservation>& run, int32_t idDDB)
{
    const bool found = std::any_of(
        run.begin(), run.end(), [&](const RunObservation& o) { return hasCode(o, idDDB) && marked(o, "A"); });
    return found ? 0 : fqErrDDBMitFeststellungAfehlt;
}

int32_t CheckDDBStreckeBOderDDC(const QList<RunObservation>& run, int32_t idDDB, int32_t idDDC)
{
    const bool found = std::any_of(run.begin(), run.end(), [&](const RunObservation& o) {
        // DDC counts whatever its mark, so a run holding only DDB "A" gives 295, and adding an
        // unmarked DDC gives 0.
        return (hasCode(o, idDDB) && marked(o, "B")) || hasCode(o, idDDC);
    });
    return found ? 0 : fqErrDDBMitFeststellungBfehlt;
}

} // namespace checks::manhole
