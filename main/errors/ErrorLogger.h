#pragma once
// The program's one way to report a failure and to record a data problem:
//  - ShowError / ShowDBError show an unexpected error (the run-time error being handled, or the
//    errors of the project connection) in the error box or the database-error box, modal over the
//    main window, and log it afterwards when asked to;
//  - the Log... members append rows to the project table FehlerLog through the shared recordset
//    rsFehlerLog: run-time and database errors, problems found while importing exchange files,
//    results of the data checks and problems of the condition classification.
// The error list window shows these rows, the clean-up deletes them.
//
// Every text written to FehlerLog is shortened to its column's length (ShortenText), and Datum is
// the time of logging with milliseconds, never earlier than the last RunStart().
//
// The project: the application core attaches the open project's connection connFQ and the shared
// recordsets rsFehlerLog and rsImport of its command catalogue after the project has opened, and
// detaches them before the connection closes:
//     ErrorLogger::instance().Attach(connFQ, rsFehlerLog, rsImport);   // end of OpenProjectDb
//     ErrorLogger::instance().Detach();                               // CloseProjectDb, before close
// Attach with null recordsets opens recordsets of the logger's own on the connection.
//
// Failures: LogError, LogDBError, LogImportError and the database-error case of LogImportDBError
// trap their own errors: the new row is cancelled and the error that occurred while logging is
// shown by ShowError(false). The other Log... members cancel the new row and throw to the caller
// (no project open, a failing record lookup for Quelle, ...).
//
// One program-wide instance; user-interface thread only.

#include "errors/ErrorType.h"
#include "errors/RuntimeError.h"

#include "ado/Recordset.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

class ErrorLogger {
public:
    static ErrorLogger& instance();

    // ---- The open project -----------------------------------------------------------------
    void Attach(ado::ConnectionPtr connFQ, ado::RecordsetPtr rsFehlerLog = nullptr,
                ado::RecordsetPtr rsImport = nullptr);
    void Detach();
    const ado::ConnectionPtr& connFQ() const { return m_conn; }
    const ado::RecordsetPtr& rsFehlerLog() const { return m_rsFehlerLog; }
    const ado::RecordsetPtr& rsImport() const { return m_rsImport; }

    // ---- Showing an error -------------------------------------------------------------------
    // Shows the run-time error being handled (RuntimeError::Current) in the error box; logs it
    // when bDoLogging is True. Works without a project when not asked to log.
    void ShowError(bool bDoLogging);
    void ShowError(bool bDoLogging, const RuntimeError& error);
    // Shows the errors of the project connection in the database-error box (the run-time error
    // when the connection reports none); logs them when bDoLogging is True.
    void ShowDBError(bool bDoLogging);
    void ShowDBError(bool bDoLogging, const RuntimeError& error);

    // ---- Logging ----------------------------------------------------------------------------
    // The run-time error: one row; then the connection's errors are cleared.
    void LogError();
    void LogError(const RuntimeError& error);
    // One row per error of the connection's collection, in its order; then the collection is
    // cleared. With an empty collection and a run-time error set: LogError.
    void LogDBError();
    void LogDBError(const RuntimeError& error);
    // A problem of a fixed-column import: Nummer 0, the reader's position; with a record set the
    // record's Id and the record set's source, else the reader's AktTabelle and the file position.
    void LogImportError(QObject* reader, const ado::RecordsetPtr& rs, const QString& strBeschreibung,
                        const QString& strFeld);
    // The database errors raised while an import wrote a record (one row each), completed with
    // the reader's record, field, table and position; or the run-time error when the connection
    // reports none (that case throws its failures).
    void LogImportDBError(QObject* reader);
    void LogImportDBError(QObject* reader, const RuntimeError& error);
    // A check result for record lDatensatzId: the catalogue row of iErrNumber (parameters filled
    // from vParameter when given) with the table of the row's TabNr.
    void LogCheckError(int32_t iErrNumber, int32_t lDatensatzId,
                       const std::optional<QVariant>& vParameter = std::nullopt);
    // The same with the table of the record given by the caller (the record the finding names),
    // in place of the catalogue row's table: Tabellenname and Quelle follow tabNr.
    void LogCheckError(int32_t iErrNumber, TabNr tabNr, int32_t lDatensatzId,
                       const std::optional<QVariant>& vParameter = std::nullopt);
    // A problem of an XML import: the catalogue text with " (" strTyp "=" strName ")", the XML
    // position "Datei/Tag: " file "  " element name as Quelle (the file alone without an element),
    // line and column -1. With strWert (the value the file held, as read) the parenthesis ends in
    // ", Wert=" strWert, as a fixed-column row shows its field's content.
    void LogXmlDateiError(int32_t iErrNumber, QObject* reader, const std::optional<QString>& nodName,
                          const QString& strName, const QString& strTyp,
                          const std::optional<QVariant>& vParameter = std::nullopt,
                          const std::optional<QString>& strWert = std::nullopt);
    // A catalogue problem at the reader's current position in a fixed-column file.
    void LogCheckDateiError(int32_t iErrNumber, QObject* reader,
                            const std::optional<QVariant>& vParameter = std::nullopt);
    // A catalogue problem at a place of a file that no reader reads (a file an export wrote): the
    // catalogue text, the table of the row's TabNr, the file position as Quelle (FilePosition) and
    // the line and column (0 when unknown).
    void LogFileError(int32_t iErrNumber, const QString& datei, int32_t zeile, int32_t spalte,
                      const std::optional<QVariant>& vParameter = std::nullopt);
    // A classification problem for record lDatensatzId: as LogCheckError, the text after "Bewertung:".
    void LogISY96BewertungError(int32_t iErrNumber, int32_t lDatensatzId,
                                const std::optional<QVariant>& vParameter = std::nullopt);

    // The catalogue row of the last LogCheckError, LogXmlDateiError, LogCheckDateiError or
    // LogISY96BewertungError.
    const ErrorType& LastErrorType() const { return m_last; }

    // ---- Whole-project walks -----------------------------------------------------------------
    // While a Batch lives, the rows of LogCheckError and LogISY96BewertungError are kept and
    // written together, a few thousand at a time and when the batch ends, through one multi-row
    // INSERT per chunk (Recordset::addRows): the same rows, in the same order and with the same
    // Datum, as one row per call would give, without the cost of one insert and one set of record
    // events per row. Any other row logged meanwhile writes the kept rows first, so the log keeps
    // its order. Batches nest; the outermost one writes at its end. Failures of the writing reach
    // the caller of flush (or of the Log... member that wrote); at the end of a batch left by an
    // exception they are dropped with the rows (the error that ended the walk is the one that
    // counts). When the engine has ended the transaction that was open as the batch began (a write
    // the disk refused), nothing more is written while the batch lasts: a flush raises that
    // failure, and any other row logged meanwhile is dropped (it would be stored on its own).
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes the rows kept so far.
        void flush();
        // Drops the rows kept so far, unwritten (a walk whose transaction is rolled back: written
        // after it, they would be stored without the walk).
        void discard();
    };

    // ---- Long runs ----------------------------------------------------------------------------
    // While an Unheld lives, a row logged while the rows of rsFehlerLog are still to be read (as
    // after the open or a requery, until something reads them) goes into FehlerLog only, through
    // the recordset's own conversions and statements (Recordset::writeRows): the recordset reads it
    // with the others when its rows are first needed. The rows are the same, with the same values,
    // in the same order (a batch's rows too), but a long run that logs a great many (an import with
    // the check after it) does not hold them in memory. A log that holds its rows when the outermost
    // scope begins (read between the events) keeps them as they are and takes the rows logged from
    // then on as rows written by others (Recordset::appendWrittenWhenNeeded): they too go into
    // FehlerLog only and join the rows held, after them, when first needed; a log whose rows or
    // moves someone sees (a window bound to it) takes the rows in as before. Scopes nest.
    class Unheld {
    public:
        Unheld();
        ~Unheld();
        Unheld(const Unheld&) = delete;
        Unheld& operator=(const Unheld&) = delete;
    };
    // Whether the log took the rows logged since the outermost Unheld began as rows written by
    // others that it reads when first needed, none of them read yet: it then shows what FehlerLog
    // holds without being read again (a Requery would read every row of it at once).
    bool LoggedRowsDeferred() const;
    // A note about a record: Nummer 0, the record's name as Quelle, its Id, its table, the text and
    // the import's id, dated now (the checker's note that it kept a faulty record that it may not
    // delete). Failures reach the caller.
    void LogNote(const QString& quelle, int32_t lDatensatzId, const QString& tabelle,
                 const QString& beschreibung, int32_t importId);

    // ---- Runs -------------------------------------------------------------------------------
    // The start time of a run that will show its rows through ErrorFormManager::ShowAfter: the
    // current time, but later than the Datum of every row logged so far; rows logged afterwards are
    // dated at or after it. So the rows of two runs in a row never mix, even within one
    // millisecond.
    QDateTime RunStart();
    // The Datum a row logged now gets.
    QDateTime LogTime();

    // The file position text: "Datei: " file "  Spalte: " column "  Zeile: " line.
    static QString FilePosition(const QString& datei, int32_t spalte, int32_t zeile);

private:
    ErrorLogger() = default;
    class Row;
    ado::Recordset& log(); // writes the rows a batch keeps first
    void writeKept();
    // A check row of a batch.
    void keep(const ErrorType& msg, const QString& quelle, int32_t lDatensatzId, const QString& beschreibung,
              const QString& tabelle, const QDateTime& datum);
    ErrorType lookup(int32_t iErrNumber, const std::optional<QVariant>& vParameter);
    void clearConnectionErrors();
    void writeRuntimeError(Row& row, const RuntimeError& error);
    void writeDbError(Row& row, const ado::Error& error);
    void logCheck(int32_t iErrNumber, int16_t tabNr, bool tableGiven, int32_t lDatensatzId,
                  const std::optional<QVariant>& vParameter, const QString& prefix);

    // Whether the rows logged now go into the table only (an Unheld scope, and the log's rows are
    // still to be read).
    bool unheld() const;
    // At the start of the outermost Unheld: a log that holds its rows takes the rows logged from
    // now on when they are first needed.
    void deferLoggedRows();
    int m_unheldDepth = 0;
    bool m_deferred = false; // deferLoggedRows took the rows logged as rows written by others
    qlonglong m_deferredAfter = 0; // the last id held then
    qlonglong m_deferredRows = 0;  // the rows of the table then, all held
    // The rows a batch keeps: the values of m_keptColumns (field positions of rsFehlerLog).
    int m_batchDepth = 0;
    uint64_t m_batchTransaction = 0; // of the connection when the outermost batch began (0: none)
    // Whether the engine has ended that transaction (a write the disk refused): the rows of the
    // batch, and any row logged while it lasts, would be stored on their own; they are dropped.
    bool batchTransactionEnded() const;
    std::vector<QVariantList> m_kept;
    std::vector<int> m_keptColumns;
    std::vector<int> m_keptSizes; // the defined sizes of those columns (0: no limit or no text)
    // The source name of the record a batch logged last (the names do not change during a walk).
    struct BatchName {
        int16_t table = 0;
        int32_t id = 0;
        QString quelle;
    };
    std::optional<BatchName> m_batchName;

    ado::ConnectionPtr m_conn;
    ado::RecordsetPtr m_rsFehlerLog;
    ado::RecordsetPtr m_rsImport;
    ErrorType m_last;
    QDateTime m_lastDatum; // the latest Datum written
    QDateTime m_floor;     // no row is dated before the last RunStart
};
