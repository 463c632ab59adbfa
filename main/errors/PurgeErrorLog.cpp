#include "errors/PurgeErrorLog.h"

#include "errors/ErrorLogger.h"
#include "errors/ErrorLogHost.h"
#include "errors/frmFehlerloeschen.h"

void PurgeErrorLog()
{
    const ErrorLogger& logger = ErrorLogger::instance();
    const ado::RecordsetPtr& rs = logger.rsFehlerLog();
    if (!rs || !rs->isOpen() || !logger.connFQ())
        return;
    rs->setFilter(0);
    if (rs->recordCount() <= 0)
        return;

    ErrorLogHost& host = errorLogHost();
    const bool loescheDFehlerNie = host.LoescheDFehlerNie();
    bool all = false;
    if (host.LoeschDialog()) {
        frmFehlerloeschen dialog(rs->recordCount(), loescheDFehlerNie, host.MainWindow());
        host.RunModal(&dialog);
        if (dialog.Canceled())
            return;
        all = dialog.Auswahl() == 0 && !loescheDFehlerNie;
    } else {
        all = !loescheDFehlerNie;
    }
    logger.connFQ()->execute(QString::fromLatin1(all ? kDeleteAllErrors : kDeleteNonFileErrors));
    rs->requery();
}
