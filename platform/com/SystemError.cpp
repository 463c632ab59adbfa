/*
 * Turns an errno value into a German sentence for the user, with fixed texts for common file and
 * disk errors and the system's own text for the rest.
 */
#include "com/SystemError.h"

#include <cerrno>
#include <cstring>

namespace com {

QString systemErrorText(int errnum)
{
    switch (errnum) {
    case ENOSPC:
        return QStringLiteral("Auf dem Datenträger ist kein Platz mehr frei");
    case EDQUOT:
        return QStringLiteral("Der zugeteilte Platz auf dem Datenträger ist ausgeschöpft");
    case EFBIG:
        return QStringLiteral("Die Datei wird zu groß");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case ENOENT:
        return QStringLiteral("Die Datei oder der Ordner existiert nicht");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Der Pfad ist ein Ordner");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler des Datenträgers");
    default:
        // The number comes along because the system's text may be in another language.
        // fromLocal8Bit copies that text at once, as a later strerror call may overwrite its
        // buffer.
        return QStringLiteral("Systemfehler %1 (%2)")
            .arg(errnum)
            .arg(QString::fromLocal8Bit(std::strerror(errnum)));
    }
}

} // namespace com
