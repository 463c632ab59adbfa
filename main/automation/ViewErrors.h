#pragma once
// How the automation views report the failures they handle themselves (a failed open, and the
// moves that trap their errors): through the program's error report, never silently. The error
// goes into the project's error log FehlerLog when a project is open that can be written; in
// server mode no window is shown: the message-box handler of server mode records the report in
// the message-box log (FQ_MSGBOX_LOG, else the standard error output). The member then returns
// its failure value (False) to the client.

#include <QString>

namespace views {

// Inside a catch block: reports the exception being handled as the error box does.
void reportError();
// Inside a catch block: reports the errors of the project connection (or, when it holds none,
// the exception being handled) as the database-error box does.
void reportDbError();

// Raises ado::err::ObjectClosed of source with the text that the project was closed: the rows of a
// view (or of its recordset) that the close of the project closed.
[[noreturn]] void raiseProjectClosed(const QString& source);

// Raises the type-mismatch error (13) of source unless text is a whole number in the range of a
// 32-bit integer (VB's conversion of a text to Long: German number forms, rounded half to even;
// out of range raises the overflow error 6).
int wholeNumberOf(const QString& text, const QString& source);

} // namespace views
