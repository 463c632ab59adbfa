/*
 * The shared test is TransactionOpen: the refusal at a run's start and the rollback at a project's
 * close both ask it first and return false when no transaction is open. The connection is taken
 * from catalogue() anew at each use, and nothing is remembered between calls. The message
 * functions only put the run's name into a German text.
 */
#include "core/data/RunTransaction.h"

#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Connection.h"
#include "forms/MsgBox.h"

namespace runtransaction {

namespace {

QWidget* ownerOfRunTransactionBoxes()
{
    MainWindowHost* main = frmMain();
    return main ? main->mainWidget() : nullptr;
}

} // namespace

bool TransactionOpen()
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    // The order matters: a missing connection is not dereferenced, and a closed one is not asked
    // for its transaction.
    return conn && conn->isOpen() && conn->inTransaction(); // the connection asks the engine
}

QString ForeignTransactionMessage(const QString& run)
{
    return QStringLiteral("Die ") + run +
           QStringLiteral(
               " wird nicht ausgeführt: Auf dem Projekt ist bereits eine Transaktion geöffnet, die "
               "nicht von der ") +
           run +
           QStringLiteral(" begonnen wurde. Ihre Ergebnisse würden mit deren Änderungen gespeichert oder "
                          "verworfen. Es wurde nichts geändert.\r\n"
                          "Bitte schließen Sie das Projekt und öffnen Sie es erneut.");
}

bool RefuseInForeignTransaction(const QString& run, bool& shown)
{
    if (!TransactionOpen())
        return false;
    // The caller keeps the flag: one passed to several calls gives a single box, while each
    // refused call still returns true.
    if (!shown) {
        shown = true;
        forms::MsgBox(ForeignTransactionMessage(run), forms::vbExclamation, QStringLiteral("Fehler"),
                      ownerOfRunTransactionBoxes());
    }
    return true;
}

QString TransactionEndedMessage(const QString& run)
{
    return QStringLiteral("Die Datenbank hat die Transaktion der ") + run +
           QStringLiteral(" beendet; es wurde nichts gespeichert.");
}

bool RollBackPendingTransaction()
{
    if (!TransactionOpen())
        return false;
    catalogue().connFQ()->rollbackTrans();
    return true;
}

} // namespace runtransaction
