#pragma once
// The row of table Import that every import run writes: Id from counter slot 6, the file's path and
// the time of the import. Returns the row's Id; a database error reaches the caller.
#include <QString>
#include <QVariant>

#include <cstdint>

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

} // namespace exchange
