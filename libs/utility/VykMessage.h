#pragma once
// printf-style message boxes (OK only), shown through the message-box service, and the library's
// registration as a module of the calling program. In a program without a QApplication (no
// windows) the messages go to the error output.

#include <cstdarg>

// Formats the text into 4096 characters (a longer text is cut) and shows it; does nothing for a
// null format.
void VykMeldung(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same for a format that must be given.
void VykMessageBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into the 4096-character message buffer; the text is cut where it would not fit.
void VykFormatMessage(char* buffer, const char* format, va_list args);

// Puts the library into the calling program's chain of modules. The library has nothing to
// register on this platform (its classes and texts are linked in); kept so that callers that call
// it at their start go on working. Returns true.
extern "C" int InitVykUtilDll();
