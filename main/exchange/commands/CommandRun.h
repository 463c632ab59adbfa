#pragma once
// What the import and export commands share: the refusal without an open project, the owner of
// their dialogs, the start time of a run, the failure of a run and the report of its outcome.
#include "com/ComError.h"

#include <QDateTime>
#include <QString>

class QWidget;

namespace commands {

// Raises the data layer's error of a closed object (source: the class) when no project is open.
void RequireProject(const QString& source);
// The main window, owner of the dialogs shown "with the main window as owner" (nullptr: none).
QWidget* MainWindow();
// The start time of a run: the entries of the error log from here on are the run's.
QDateTime RunStart();
// The outcome of a dialog member's run: 0 the success message ("Import fehlerfrei durchgeführt" or
// "Export fehlerfrei durchgeführt", title "Info"); otherwise, when showList is True,
// the error list on the entries logged since start. A run that failed (its failure shown already)
// never gets the success message, also with a result of 0.
void Report(int result, const QDateTime& start, const QString& success, bool showList, bool failed = false);

// A worker's run that failed, raised to the worker's caller (an automation client receives it as
// the failure of its call, with the reason as the description) together with the result the run
// gave: -1 for an XML import that failed as a whole, the problem count of a fixed-column import or
// export that failed, or of an import whose data are stored but whose check failed. The dialog
// members take the result and report it.
class RunFailed : public com::ComError {
public:
    RunFailed(int result, const QString& source, const QString& reason)
        : com::ComError(com::hresult::Fail, source, reason), m_result(result)
    {
    }
    int result() const { return m_result; }

private:
    int m_result;
};

} // namespace commands
