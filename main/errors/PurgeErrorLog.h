#pragma once
// The clean-up of the error log (table FehlerLog): deletes all rows, or only the rows that belong
// to no imported file (empty ImDateiID), as the settings LoeschDialog and LoescheDFehlerNie of the
// error log host and, when LoeschDialog is on, the user in frmFehlerloeschen decide. Runs when a
// project closes (with LoescheBeiEnde on, never for the template), at the start of the check of the
// whole project and from the main window's menu.
//
// Nothing happens while no project is attached to the error logger or its error-log recordset is
// closed, or when the log is empty. Afterwards rsFehlerLog holds the remaining rows without a
// filter. Failures of the statement or of the requery reach the caller.

// The two statements.
inline constexpr const char* kDeleteAllErrors = "DELETE * FROM FehlerLog";
inline constexpr const char* kDeleteNonFileErrors = "DELETE * FROM FehlerLog WHERE ImDateiID IS NULL";

void PurgeErrorLog();
