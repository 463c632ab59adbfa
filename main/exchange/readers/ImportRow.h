#pragma once
// The row of table Import that every import run writes: Id from counter slot 6, the file's path and
// the time of the import. Returns the row's Id; a database error reaches the caller.
#include "checks/CheckerImport.h"

#include "ado/Recordset.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>

class Checker;

namespace exchange {

int32_t AddImportRow(const QString& datei);

// What the next open of the project would write for the rows of an import, written by the import
// itself, so that a project opens as its import left it without writing (on a disk too full for a
// write, say): the coding system of a survey that has none, as the upgrade gives it by the survey's
// version (FillKodierung, on the current row of the survey's recordset, before its Update), and the
// ID counters the run advanced and the counter of the error log its rows advanced (StoreCounters,
// within the run's transaction, before its commit; the check after the import stores them again
// for the rows it logged).
void FillKodierung(const ado::RecordsetPtr& survey);
void StoreCounters();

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
// The reason of a run whose transaction the engine has ended: the failure that ended it (the
// disk's reason, "Die Datei '...' kann nicht wachsen: Auf dem Datenträger ist kein Platz mehr
// frei. ..."), or where the connection does not know it, "Die Datenbank hat die Transaktion des
// Imports beendet; es wurde nichts gespeichert."
QString TransactionEndedText();

// The check after an import whose data are stored (its transaction committed): the shared
// recordsets are read again but those of upToDate (they have taken in the rows of the import), so
// that the full names the check logs know the new rows, and check runs on a checker that knows the
// counters at the start of the import. Returns the failures the check found and saved. A check that
// fails on its way (a disk that is full, a project closed under it) or whose findings could not be
// saved adds nothing: an error that ends it is shown on its own ("Die Prüfung der importierten
// Daten ist fehlgeschlagen: ...", and that the imported data are stored), one of the saving is
// shown by the checker; the import's own count and data stay. failure then receives what failed
// and that the imported data are stored, for the caller of the import (it is left as it is when
// the check did not fail). checked, when given, tells whether the check looked at the data (and
// so may have changed them).
// upToDate, with the shared error log when it shows what FehlerLog holds without being read again
// (the rows of the run logged as rows written by others, ErrorLogger::LoggedRowsDeferred).
QList<ado::RecordsetPtr> withDeferredLog(QList<ado::RecordsetPtr> upToDate);

int32_t CheckAfterImport(const checks::ImportStart& start, const std::function<int32_t(Checker&)>& check,
                         const QList<ado::RecordsetPtr>& upToDate, QString& failure, bool* checked = nullptr);

// The rows an import writes into a table with prepared statements of its own (the observations),
// for the shared recordset over that table to take them in after the commit without reading the
// project again. The recordset's statement is "SELECT <table>.* FROM <table> ORDER BY <parent>,
// ...": the new rows (whose key, a number of the program's counters that is never given twice,
// lies above the keys of the rows there before) follow every row held in that order when no row
// there before has gone and every new row's parent is above the parents of those rows; only then
// are they taken in. (The rowid is no such key: SQLite gives the numbers of rows deleted at the top
// again.)
class WrittenRows {
public:
    // Notes the table's rows; taken before the import writes its first row. (Nothing is noted
    // while the shared recordset's rows are still to be read: they are read with the new ones.)
    WrittenRows(const QString& recordset, const QString& table, const QString& key, const QString& parent);
    // After the commit: the shared recordset when it has taken in the import's rows; nullptr when
    // it has not (it is not open, or the rows do not follow it, or taking them in failed): then it
    // is to be read again. A recordset nobody watches reads the rows when they are first needed
    // or between the events after the import (Recordset::appendWrittenWhenNeeded).
    ado::RecordsetPtr takeIn() const;

private:
    QString m_recordset;
    QString m_table;
    QString m_key;
    QString m_parent;
    int64_t m_rows = 0;
    QVariant m_lastKey;
    QVariant m_lastParent;
    bool m_noted = false; // the table's rows were counted
};

} // namespace exchange
