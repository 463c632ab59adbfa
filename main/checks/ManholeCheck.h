#pragma once
// The pieces of the manhole observation and run checks (ManholeRules.h) that tests and the data
// checker can use on their own: the rule list of a version, the record check of one row, the
// verdict of a run and the 16-bit form of a 32-bit total.

#include "checks/ManholeObservationRules.h"
#include "records/RecordFrame.h"

#include <QList>

#include <cstdint>
#include <functional>

namespace checks::manhole {

// The upper bound of the findings array of a manhole observation check (entries 0 to 10).
inline constexpr int kFehlerUpperBound = 10;

// One step of a version's rule list: the entry of the findings array it writes and the rule.
struct RuleStep {
    int entry;
    int32_t (*rule)(const Row&, const Context&);
    bool isCodeRule; // CheckKuerzel: its finding is logged with the unknown code's text
};

// The rules of a version, in the order they run: ISYBAU 2001 (2), ISYBAU 2006 (3), any other value
// the ISYBAU 96 list. In ISYBAU 2006 entry 5 comes twice (time code, then part of the manhole).
QList<RuleStep> recordRules(int32_t version);

// Runs the version's rules on row. The findings array is cleared first (entries 0 to 10, all 0),
// then entry k holds the last finding of the rule(s) of entry k. onFinding is called for every
// finding (the number, and whether it is the code finding). Returns the number of findings.
int32_t runRecordRules(const Row& row, const Context& ctx, FehlerArray& iArrFehler,
                       const std::function<void(int32_t number, bool isCodeRule)>& onFinding = {});

// The record check of the current row of rs: the rules, each finding logged against the
// observation (table Inspektion_Schacht) when bLogRequ is True, and the verdict DatensatzOK written
// into the row without saving it (only when it changes, so that an unchanged verdict starts no
// edit), and into fqBool when given. Returns the number of findings (0 without rows).
int32_t checkRow(ado::Recordset& rs, FehlerArray& iArrFehler, bool bLogRequ, VerdictSink* fqBool,
                 int32_t fqIBVersion);

// Saves the verdict of run lZustandId in Zustand_Schacht.DatensatzOK through a clone of the shared
// run recordset (the recordset and a pending edit of a dialog on it are left as they are); when the
// shared recordset does not hold the run, through a statement.
void writeRunVerdict(int32_t lZustandId, bool ok);

} // namespace checks::manhole
