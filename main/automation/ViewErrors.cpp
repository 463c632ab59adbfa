/*
 * Passes failures of the views to the program's error logger, as general or as database errors,
 * and raises the error for rows lost with a closed project. Whether the project's log can be
 * written is asked anew for each report, because the project can be closed or changed while views
 * live.
 */
#include "automation/ViewErrors.h"

#include "core/app/CoreServices.h"
#include "core/data/ProjectCatalogue.h"

#include "ado/Error.h"
#include "com/Dispatch.h"
#include "errors/RuntimeError.h"

namespace views {

namespace {
// Whether a report can be written into the open project's error log.
bool canLog()
{
    const ado::ConnectionPtr conn = catalogue().connFQ();
    return conn && conn->isOpen() && !conn->isReadOnly();
}
} // namespace

void reportError()
{
    services::ErrorLogger().ShowError(RuntimeError::Current(), canLog());
}

void reportDbError()
{
    services::ErrorLogger().ShowDBError(RuntimeError::Current(), canLog());
}

void raiseProjectClosed(const QString& source)
{
    ado::raise(ado::err::ObjectClosed, source,
               QStringLiteral("Das Projekt wurde geschlossen: Die Ansicht muss mit OpenRecordset neu "
                              "geöffnet werden."));
}

int wholeNumberOf(const QString& text, const QString& source)
{
    return com::convertArgument(text, QMetaType::fromType<int>(), source).toInt();
}

} // namespace views
