/*
 * Supplies the fallback behaviour of the host and the single slot that decides which host answers.
 * Each errorLogHost() call reads that slot afresh, so a newly installed host serves the next call.
 */
#include "errors/ErrorLogHost.h"

#include "forms/MsgBox.h"
#include "help/Help.h"

#include <QDialog>

namespace {

// Not owned, so a host must be uninstalled before it is destroyed.
ErrorLogHost* g_host = nullptr;

} // namespace

QWidget* ErrorLogHost::MainWindow()
{
    return nullptr;
}

int ErrorLogHost::RunModal(QDialog* dialog)
{
    return dialog->exec();
}

void ErrorLogHost::ShowHelpContext(QWidget* caller, int32_t contextId)
{
    if (contextId == 0) {
        forms::MsgBox(QStringLiteral("HelpcontextId fehlt."), forms::vbExclamation, QStringLiteral("Fehler"),
                      caller);
        return;
    }
    // HelpFile() is virtual: a host overriding just that changes the file opened here.
    help::showContext(HelpFile(), contextId, caller);
}

QString ErrorLogHost::HelpFile()
{
    return help::programHelpFile();
}

void ErrorLogHost::ReadFormSettings(QWidget*) {}

void ErrorLogHost::SaveFormSettings(QWidget*) {}

bool ErrorLogHost::LoeschDialog()
{
    return false;
}

bool ErrorLogHost::LoescheDFehlerNie()
{
    return false;
}

ErrorLogHost& errorLogHost()
{
    static ErrorLogHost defaultHost;
    return g_host ? *g_host : defaultHost;
}

ErrorLogHost* setErrorLogHost(ErrorLogHost* host)
{
    ErrorLogHost* previous = g_host;
    g_host = host;
    return previous;
}
