/*
 * Queues the log rows of an export in memory and writes them to the project's error log in one go.
 * Check, File and Error only append a Row whose kind selects the logger call it stands for; Write
 * replays the rows in order, runs place and commits. On a failure rollBackRows undoes the writing
 * and the rows return to m_rows, so that Write can be called again.
 */
#include "ExportLog.h"

#include "errors/ErrorLogger.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <exception>
#include <utility>

namespace {

// The rows of the export's transaction are not stored: the transaction ends, and the shared
// recordset of the log, which took them in, reads what the table holds.
void rollBackRows(const ado::ConnectionPtr& conn, bool own) noexcept
{
    // Two separate try blocks, so that a rollback that throws still lets the log be read again; as
    // nothing leaves this function, the exception its caller is handling goes on.
    try {
        if (own && conn && conn->isOpen() && conn->inTransaction())
            conn->rollbackTrans();
    } catch (...) {
        // the engine has ended it already, or the connection is gone
    }
    try {
        const ado::RecordsetPtr& log = ErrorLogger::instance().rsFehlerLog();
        if (own && log && log->isOpen()) {
            if (log->editMode() != ado::adEditNone)
                log->cancelUpdate();
            log->requery();
        }
    } catch (...) {
        // a log that cannot be read again shows its rows the next time it is read
    }
}

} // namespace

void ExportLog::Check(int32_t number, int32_t recordId, const std::optional<QVariant>& parameter)
{
    Row row;
    row.kind = Row::Kind::Check;
    row.number = number;
    row.recordId = recordId;
    row.parameter = parameter;
    m_rows.push_back(std::move(row));
}

void ExportLog::Check(int32_t number, TabNr tab, int32_t recordId, const std::optional<QVariant>& parameter)
{
    Row row;
    row.kind = Row::Kind::CheckOfTable;
    row.number = number;
    row.tab = tab;
    row.recordId = recordId;
    row.parameter = parameter;
    m_rows.push_back(std::move(row));
}

void ExportLog::File(int32_t number, const QString& datei, int32_t zeile, int32_t spalte,
                     const std::optional<QVariant>& parameter)
{
    Row row;
    row.kind = Row::Kind::File;
    row.number = number;
    row.datei = datei;
    row.zeile = zeile;
    row.spalte = spalte;
    row.parameter = parameter;
    m_rows.push_back(std::move(row));
}

void ExportLog::Error(const RuntimeError& error)
{
    Row row;
    row.kind = Row::Kind::Error;
    row.error = error;
    m_rows.push_back(std::move(row));
}

void ExportLog::Write(const QString& datei, const std::function<void()>& place)
{
    std::vector<Row> rows;
    // m_rows is empty while the logger and place run, so a success leaves the rows forgotten; both
    // failure paths move them back.
    rows.swap(m_rows);
    ErrorLogger& logger = ErrorLogger::instance();
    const ado::ConnectionPtr conn = logger.connFQ();
    // False when a caller's transaction is open, and also without an open connection: Write then
    // neither commits nor rolls back.
    const bool own = conn && conn->isOpen() && !conn->inTransaction();
    if (own && !rows.empty())
        conn->beginTrans();
    const bool transaction = own && !rows.empty();
    try {
        {
            ErrorLogger::Batch batch;
            for (const Row& row : rows) {
                switch (row.kind) {
                case Row::Kind::Check:
                    logger.LogCheckError(row.number, row.recordId, row.parameter);
                    break;
                case Row::Kind::CheckOfTable:
                    logger.LogCheckError(row.number, row.tab, row.recordId, row.parameter);
                    break;
                case Row::Kind::File:
                    logger.LogFileError(row.number, row.datei, row.zeile, row.spalte, row.parameter);
                    break;
                case Row::Kind::Error:
                    logger.LogError(row.error);
                    break;
                }
            }
            // Comes before place, so that a failure to store the rows throws while the target file
            // is still untouched.
            batch.flush();
        }
        if (place)
            place();
    } catch (...) {
        // Does nothing when transaction is false: undoing rows written into a caller's transaction
        // is left to that caller.
        rollBackRows(conn, transaction);
        m_rows = std::move(rows);
        throw;
    }
    if (!transaction)
        return;
    try {
        conn->commitTrans();
    } catch (const com::ComError& e) {
        rollBackRows(conn, true);
        m_rows = std::move(rows);
        // Without place there is no file to report, so the commit's error goes on unchanged;
        // otherwise NotStored carries the same number and source, with a text that names the file.
        if (!place)
            throw;
        throw NotStored(e.number(), e.source(),
                        QStringLiteral("Die Datei '") + datei +
                            QStringLiteral("' ist geschrieben, ihre Einträge im Fehlerprotokoll konnten aber "
                                           "nicht gespeichert werden: ") +
                            e.description());
    }
}
