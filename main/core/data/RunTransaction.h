#pragma once
// The transactions of the long runs on the project connection (the classifications, the checks).
// Each such run holds what it writes in a transaction of its own, which it begins when it starts. A
// transaction that is open when the run starts was begun by another routine and left open: a run
// that joined it would show its results while they are committed or discarded with that
// transaction's work, not by the run, and a close would discard them. Such a run is refused
// instead, with a message, and writes nothing.
//
// The close of a project rolls back a transaction left open on the connection
// (RollBackPendingTransaction) and says so: what such a transaction holds was never finished by
// whoever began it, and the file keeps what was last committed.
//
// All on the user-interface thread.

#include <QString>

namespace runtransaction {

// Whether the project connection is open and holds a transaction.
bool TransactionOpen();

// The message of a run refused because of a transaction it did not begin; run is the name of the
// run as the sentence takes it ("Bewertung", "Prüfung").
QString ForeignTransactionMessage(const QString& run);

// When the project connection holds a transaction: shows ForeignTransactionMessage(run) (title
// "Fehler", exclamation icon), unless shown is set, sets shown and returns true. The caller then
// starts nothing. False (and nothing shown) when no transaction is open.
bool RefuseInForeignTransaction(const QString& run, bool& shown);

// The text of RunEnded: the engine ended the run's transaction by itself (a full disk, an I/O
// error), so that nothing of the run is stored.
QString TransactionEndedMessage(const QString& run);

// At the close of a project: rolls back a transaction left open on the project connection, so that
// what follows (the ID counters, the error log's purge) is stored and the file keeps what was last
// committed, and returns true; false when none was open. The close says so, as it knows then
// whether the project is closed.
bool RollBackPendingTransaction();

} // namespace runtransaction
