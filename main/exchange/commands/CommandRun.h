#pragma once
// What the import and export commands share: the refusal without an open project, the owner of
// their dialogs, the start time of a run and the report of its outcome.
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
// the error list on the entries logged since start.
void Report(int result, const QDateTime& start, const QString& success, bool showList);

} // namespace commands
