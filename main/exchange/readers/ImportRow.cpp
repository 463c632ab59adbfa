#include "readers/ImportRow.h"

#include "checks/Checker.h"
#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "core/project/Upgrades.h"
#include "errors/ErrorLogger.h"
#include "errors/RuntimeError.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"

#include <QScopeGuard>

#include <exception>
#include <vector>

namespace exchange {

void FillKodierung(const ado::RecordsetPtr& survey)
{
    if (basic::IsNull(survey->value(QStringLiteral("Kodierung"))))
        survey->setValue(QStringLiteral("Kodierung"),
                         KodierungOfVersionsNr(survey->value(QStringLiteral("VersionsNr"))));
}

void StoreCounters()
{
    TabellenID::instance().StoreForNextOpen();
}

int32_t AddImportRow(const QString& datei)
{
    const ado::RecordsetPtr rs = catalogue().recordset(QStringLiteral("rsImport"));
    const int32_t id = TabellenID::instance().NextId(6);
    try {
        rs->addNew();
        rs->setValue(QStringLiteral("ID"), id);
        rs->setValue(QStringLiteral("Datei"), datei);
        rs->setValue(QStringLiteral("Datum"), basic::Now());
        rs->update();
    } catch (...) {
        if (rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
        throw;
    }
    return id;
}

QVariant LastLogId()
{
    return catalogue().connFQ()->execute(QStringLiteral("SELECT MAX(ID) FROM FehlerLog"))->value(0);
}

void RollbackKeepingLog(const QVariant& lastLogId)
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // The problems of the run outlive its data: read them before the rollback, write them again
    // after it.
    QList<QVariantList> rows;
    QStringList columns;
    std::exception_ptr failure;
    {
        const ado::RecordsetPtr logged =
            lastLogId.isNull()
                ? conn->execute(QStringLiteral("SELECT * FROM FehlerLog ORDER BY ID"))
                : conn->execute(QStringLiteral("SELECT * FROM FehlerLog WHERE ID > ? ORDER BY ID"),
                                {lastLogId});
        for (int i = 0; i < logged->fields().count(); ++i)
            columns.append(logged->fields().item(i).name());
        while (!logged->eof()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i)
                row.append(logged->value(i));
            rows.append(row);
            logged->moveNext();
        }
    }
    for (const ado::RecordsetPtr& rs : catalogue().openRecordsets()) {
        try {
            if (rs->editMode() != ado::adEditNone)
                rs->cancelUpdate();
        } catch (const com::ComError&) {
            // the re-read below discards the edit as well
        }
    }
    if (TransactionOpen())
        conn->rollbackTrans();
    else if (conn->inTransaction())
        com::IgnoreComError([&] { conn->rollbackTrans(); }); // the engine has rolled it back: its note ends
    if (!rows.isEmpty()) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        const QString insert = QStringLiteral("INSERT INTO FehlerLog (") +
                               columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                               marks.join(QStringLiteral(", ")) + QStringLiteral(")");
        // A file still locked by another program refuses these rows too: they are given up then,
        // and the transaction never stays open (it would hold the file's lock against every reader).
        try {
            conn->beginTrans();
            for (const QVariantList& row : rows)
                conn->execute(insert, row);
            conn->commitTrans();
        } catch (const com::ComError&) {
            if (conn->inTransaction())
                com::IgnoreComError([&] { conn->rollbackTrans(); });
            failure = std::current_exception();
        }
    }
    for (const ado::RecordsetPtr& rs : catalogue().openRecordsets())
        rs->requery();
    if (failure)
        std::rethrow_exception(failure);
}

bool TransactionOpen()
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    return conn && conn->inTransaction(); // the connection asks the engine
}

QString TransactionEndedText()
{
    // the failure that ended it, when the connection knows it (a full disk, an I/O error)
    const ado::ConnectionPtr conn = catalogue().connFQ();
    if (conn && conn->isOpen())
        if (const std::optional<ado::Error> ended = conn->transactionEndedBy())
            return ended->description;
    return QStringLiteral(
        "Die Datenbank hat die Transaktion des Imports beendet; es wurde nichts gespeichert.");
}

QList<ado::RecordsetPtr> withDeferredLog(QList<ado::RecordsetPtr> upToDate)
{
    if (ErrorLogger::instance().LoggedRowsDeferred())
        upToDate.append(ErrorLogger::instance().rsFehlerLog());
    return upToDate;
}

// The page cache of the check after an import, in KiB.
constexpr int kCheckPageCacheKib = 16384;

int32_t CheckAfterImport(const checks::ImportStart& start, const std::function<int32_t(Checker&)>& check,
                         const QList<ado::RecordsetPtr>& upToDate, QString& failure, bool* checked)
{
    const QString stored = QStringLiteral("\r\nDie importierten Daten sind gespeichert.");
    if (checked)
        *checked = true; // (a failure on the way may have left changes behind)
    // The shared recordsets whose rows nobody had read before the check read them for it: they let
    // them go again when it ends, so that a project held open after an import costs the memory of
    // what is shown, not that of every row the check read.
    std::vector<ado::RecordsetPtr> readForTheCheck;
    const auto letGo = qScopeGuard([&readForTheCheck] {
        for (const ado::RecordsetPtr& rs : readForTheCheck)
            try {
                if (rs->isOpen() && !rs->rowsPending())
                    rs->releaseRows();
            } catch (...) {
                // kept as read: a statement that cannot be prepared now fails its next use as well
            }
    });
    try {
        modDBUtil::RequeryAllRecordsets(withDeferredLog(upToDate));
        for (const ado::RecordsetPtr& rs : catalogue().openRecordsets())
            if (rs->rowsUnread())
                readForTheCheck.push_back(rs);
        Checker checker;
        checker.setImportStart(start);
        // The check reads the imported rows once into the rows it holds (a run's observations all
        // together): a page cache of the import's size would only add its pages to them.
        const ado::SmallPageCache cache(catalogue().connFQ(), kCheckPageCacheKib);
        const int32_t found = check(checker);
        if (checked)
            *checked = checker.ImportChecked();
        // the rows the check logged: the counter of the error log, as the next open would store it
        try {
            StoreCounters();
        } catch (const com::ComError&) {
            // (the next open stores it, or opens the project for reading only where it cannot)
        }
        if (const std::optional<RuntimeError>& notSaved = checker.SaveFailure()) {
            failure = notSaved->Description + stored; // (the checker has shown its box)
            return 0;
        }
        return found;
    } catch (...) {
        RuntimeError error = RuntimeError::Current();
        error.Description = QStringLiteral("Die Prüfung der importierten Daten ist fehlgeschlagen: ") +
                            error.Description + stored;
        failure = error.Description;
        try {
            services::ErrorLogger().ShowError(error, false);
        } catch (...) {
            // an error box that cannot be shown must not end the import
        }
        return 0;
    }
}

WrittenRows::WrittenRows(const QString& recordset, const QString& table, const QString& key,
                         const QString& parent)
    : m_recordset(recordset), m_table(table), m_key(key), m_parent(parent)
{
    // A shared recordset whose rows are still to be read reads the new ones with them: what the
    // table holds is only wanted should its rows be read while the import runs. (Counting a table
    // of a million rows takes a good part of a re-import.)
    const ado::RecordsetPtr shared = catalogue().recordset(m_recordset);
    if (shared && shared->isOpen() && shared->rowsPending() && shared->loadCurrentRows())
        return;
    const ado::RecordsetPtr rs = catalogue().connFQ()->execute(
        QStringLiteral("SELECT COUNT(*), MAX(%1), MAX(%2) FROM %3").arg(key, parent, table));
    m_rows = rs->value(0).toLongLong();
    m_lastKey = rs->value(1);
    m_lastParent = rs->value(2);
    m_noted = true;
}

ado::RecordsetPtr WrittenRows::takeIn() const
{
    const ado::RecordsetPtr rs = catalogue().recordset(m_recordset);
    if (!rs || !rs->isOpen())
        return nullptr;
    // rows not read yet are read when first needed, the new ones with them
    if (rs->rowsPending() && rs->loadCurrentRows())
        return rs;
    if (!m_noted)
        return nullptr; // its rows were read while the import ran: read again
    const ado::ConnectionPtr conn = catalogue().connFQ();
    const QVariant after = basic::IsNull(m_lastKey) ? QVariant(0) : m_lastKey;
    bool follows = false;
    QString statement;
    try {
        // the rows there before are all there still, and the new ones come after them
        const QString head = QStringLiteral("SELECT %1.* FROM %1 ").arg(m_table);
        const QString source = rs->source();
        const QString order = QStringLiteral("ORDER BY ") + m_parent;
        if (source.startsWith(head, Qt::CaseInsensitive) &&
            source.mid(head.size()).startsWith(order, Qt::CaseInsensitive) && rs->sort().isEmpty()) {
            statement = head + QStringLiteral("WHERE %1 > ? ").arg(m_key) + source.mid(head.size());
            const ado::RecordsetPtr before = conn->execute(
                QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 <= ?").arg(m_table, m_key), {after});
            const ado::RecordsetPtr added =
                conn->execute(QStringLiteral("SELECT MIN(%1), COUNT(*), COUNT(%1) FROM %2 WHERE %3 > ?")
                                  .arg(m_parent, m_table, m_key),
                              {after});
            follows = before->value(0).toLongLong() == m_rows &&
                      added->value(1).toLongLong() == added->value(2).toLongLong() &&
                      (m_rows == 0 || basic::IsNull(added->value(0)) ||
                       (!basic::IsNull(m_lastParent) && added->value(0).toLongLong() > m_lastParent.toLongLong()));
        }
        if (follows) {
            // New rows all belong to parents after the last one of before: the bound on the parent
            // lets the engine read just their range of the parent's index in the recordset's order
            // instead of walking the whole index.
            if (m_rows > 0 && !basic::IsNull(m_lastParent)) {
                statement = head + QStringLiteral("WHERE %1 > ? AND %2 > ? ").arg(m_key, m_parent) +
                            source.mid(head.size());
                rs->appendWrittenWhenNeeded(statement, {after, m_lastParent});
            } else {
                rs->appendWrittenWhenNeeded(statement, {after});
            }
            return rs;
        }
    } catch (const com::ComError&) {
        // read again with the others
    }
    return nullptr;
}

} // namespace exchange
