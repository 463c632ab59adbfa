#include "readers/ImportRow.h"

#include "checks/Checker.h"
#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "core/project/modDBUtil.h"
#include "errors/RuntimeError.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "basic/Basic.h"
#include "com/ComError.h"
#include "com/ErrorTraps.h"

#include <sqlite3.h>

namespace exchange {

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
        conn->beginTrans();
        for (const QVariantList& row : rows)
            conn->execute(insert, row);
        conn->commitTrans();
    }
    for (const ado::RecordsetPtr& rs : catalogue().openRecordsets())
        rs->requery();
}

bool TransactionOpen()
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    return conn && conn->inTransaction() && conn->handle() && !sqlite3_get_autocommit(conn->handle());
}

int32_t CheckAfterImport(const checks::ImportStart& start, const std::function<int32_t(Checker&)>& check)
{
    try {
        modDBUtil::RequeryAllRecordsets();
        Checker checker;
        checker.setImportStart(start);
        const int32_t found = check(checker);
        return checker.SaveFailure() ? 0 : found;
    } catch (...) {
        RuntimeError failure = RuntimeError::Current();
        failure.Description = QStringLiteral("Die Prüfung der importierten Daten ist fehlgeschlagen: ") +
                              failure.Description +
                              QStringLiteral("\r\nDie importierten Daten sind gespeichert.");
        try {
            services::ErrorLogger().ShowError(failure, false);
        } catch (...) {
            // an error box that cannot be shown must not end the import
        }
        return 0;
    }
}

} // namespace exchange
