#include "errors/PurgeErrorLog.h"

#include "errors/ErrorLogger.h"
#include "errors/ErrorLogHost.h"
#include "errors/frmFehlerloeschen.h"

#include "ado/Connection.h"

#include <sqlite3.h>

namespace {

// Whether the log holds a row of an imported file (found through the index of ImDateiID).
bool holdsRowsOfFiles(const ado::ConnectionPtr& conn)
{
    const ado::RecordsetPtr rs =
        conn->execute(QStringLiteral("SELECT TOP 1 ID FROM FehlerLog WHERE ImDateiID IS NOT NULL"));
    const bool found = !(rs->bof() && rs->eof());
    rs->close();
    return found;
}

// For its lifetime, the pages that a delete frees go to the file's free list as they are, instead
// of being overwritten with zeros first (SQLite's secure_delete FAST in place of ON): the
// unconditional delete of a large log then writes no page of the log twice (once into the journal
// and once zeroed). The old texts stay in free pages only until new rows (the next check's) take
// those pages, or the project is compacted. The setting is restored afterwards.
class FreedPagesKept {
public:
    explicit FreedPagesKept(sqlite3* db) : m_db(db)
    {
        if (!m_db)
            return;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA secure_delete", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            m_previous = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (m_previous == 1)
            sqlite3_exec(m_db, "PRAGMA secure_delete = FAST", nullptr, nullptr, nullptr);
    }
    ~FreedPagesKept()
    {
        if (m_previous == 1)
            sqlite3_exec(m_db, "PRAGMA secure_delete = ON", nullptr, nullptr, nullptr);
    }
    FreedPagesKept(const FreedPagesKept&) = delete;
    FreedPagesKept& operator=(const FreedPagesKept&) = delete;

private:
    sqlite3* m_db = nullptr;
    int m_previous = -1;
};

} // namespace

void PurgeErrorLog()
{
    const ErrorLogger& logger = ErrorLogger::instance();
    const ado::RecordsetPtr& rs = logger.rsFehlerLog();
    if (!rs || !rs->isOpen() || !logger.connFQ())
        return;
    // (rows the recordset has not read yet are counted in the file, not read for the count)
    int count = 0;
    if (rs->rowsPending()) {
        count = logger.connFQ()
                    ->firstValue(QStringLiteral("SELECT COUNT(*) FROM FehlerLog"), {})
                    .value_or(QVariant(0))
                    .toInt();
    } else {
        rs->setFilter(0);
        count = rs->recordCount();
    }
    if (count <= 0)
        return;

    ErrorLogHost& host = errorLogHost();
    const bool loescheDFehlerNie = host.LoescheDFehlerNie();
    bool all = false;
    if (host.LoeschDialog()) {
        frmFehlerloeschen dialog(count, loescheDFehlerNie, host.MainWindow());
        host.RunModal(&dialog);
        if (dialog.Canceled())
            return;
        all = dialog.Auswahl() == 0 && !loescheDFehlerNie;
    } else {
        all = !loescheDFehlerNie;
    }
    const ado::ConnectionPtr& conn = logger.connFQ();
    // Without a row of a file to keep, the delete without condition leaves the same (empty) table:
    // SQLite then frees the pages of the table and its indexes whole instead of deleting row by row.
    if (!all && !holdsRowsOfFiles(conn))
        all = true;
    {
        const FreedPagesKept freedPages(all ? conn->handle() : nullptr);
        conn->execute(QString::fromLatin1(all ? kDeleteAllErrors : kDeleteNonFileErrors));
    }
    rs->requery();
}
