#pragma once
// The row of table Import that every import run writes: Id from counter slot 6, the file's path and
// the time of the import. Returns the row's Id; a database error reaches the caller.
#include "checks/CheckerImport.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class Checker;

namespace exchange {

int32_t AddImportRow(const QString& datei);

// An import run is one transaction: all or nothing. LastLogId, taken before the transaction opens,
// marks where the run's error-log rows begin; RollbackKeepingLog drops the run's pending edits,
// rolls the transaction back, writes the run's error-log rows again (the problems outlive the
// data) and requeries the shared recordsets.
QVariant LastLogId();
void RollbackKeepingLog(const QVariant& lastLogId);

// Whether the run's transaction is still open in the database engine. The engine ends one by
// itself on some failures of a statement (a full disk, an I/O error, a trigger that rolls back);
// every statement after that would be saved on its own, so a run that meets such a failure ends as
// a whole. RollbackKeepingLog then only reads the shared recordsets again.
bool TransactionOpen();

// The check after an import whose data are stored (its transaction committed): the shared
// recordsets are read again (the full names the check logs know the new rows then), and check runs
// on a checker that knows the counters at the start of the import. Returns the failures the check
// found and saved. A check that fails on its way (a disk that is full, a project closed under it)
// or whose findings could not be saved adds nothing: an error that ends it is shown on its own
// ("Die Prüfung der importierten Daten ist fehlgeschlagen: ...", and that the imported data are
// stored), one of the saving is shown by the checker; the import's own count and data stay.
int32_t CheckAfterImport(const checks::ImportStart& start, const std::function<int32_t(Checker&)>& check);

} // namespace exchange
