/*
 * Brackets a command's run: a check that raises without an open project, the owner for dialogs,
 * the error logger's start time, and a report that takes such a time.
 */
#include "commands/CommandRun.h"

#include "core/app/MainWindowHost.h"
#include "core/data/ProjectCatalogue.h"
#include "errors/ErrorFormManager.h"
#include "errors/ErrorLogger.h"

#include "ado/Error.h"
#include "forms/MsgBox.h"

namespace commands {

void RequireProject(const QString& source)
{
    if (!catalogue().isOpen())
        ado::raise(ado::err::ObjectClosed, source, QStringLiteral("Es ist kein Projekt geöffnet."));
}

QWidget* MainWindow()
{
    MainWindowHost* host = frmMain();
    return host ? host->mainWidget() : nullptr;
}

QDateTime RunStart()
{
    return ErrorLogger::instance().RunStart();
}

void Report(int result, const QDateTime& start, const QString& success, bool showList, bool failed)
{
    // Tested before the success branch, which looks at the result alone. A nonzero result without
    // showList shows nothing.
    if (result == 0 && failed)
        return;
    if (result == 0)
        forms::MsgBox(success, forms::vbOKOnly, QStringLiteral("Info"));
    else if (showList)
        ErrorFormManager::instance().ShowAfter(start, false);
}

} // namespace commands
