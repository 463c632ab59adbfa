#pragma once
// The German text of an error number of the operating system (errno), for the reason of a failure
// that a file operation met: "Auf dem Datenträger ist kein Platz mehr frei", "Zugriff verweigert",
// ...; for a number without a text of its own the system's text and the number.
#include <QString>

namespace com {

QString systemErrorText(int errnum);

} // namespace com
