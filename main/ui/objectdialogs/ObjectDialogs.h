#pragma once
// The registration of the record dialogs of this library with the dialog manager: the survey-day
// dialog (kind Untersuchungstag), the section dialog (kind UHaltung) and the manhole dialog (kind
// USchacht). Called once where the program starts, before the first dialog is asked for.

void registerObjectDialogs();
