// Regional settings, Null and the run-time errors of the value semantics library.
#include "Basic.h"
#include "Internals.h"

#include "com/ComError.h"

#include <QCoreApplication>

namespace basic {

namespace {
Regional& current()
{
    static Regional settings;
    return settings;
}
} // namespace

const Regional& regional()
{
    return current();
}

void setRegional(const Regional& settings)
{
    current() = settings;
}

QVariant Null()
{
    return QVariant();
}

QVariant Nz(const QVariant& v, const QVariant& replacement)
{
    return IsNull(v) ? replacement : v;
}

namespace detail {

void raise(int32_t number)
{
    QString description;
    switch (number) {
    case com::vberr::InvalidCall:
        description = QStringLiteral("Unzulässiger Prozeduraufruf oder unzulässiges Argument");
        break;
    case com::vberr::Overflow:
        description = QStringLiteral("Überlauf");
        break;
    case com::vberr::TypeMismatch:
        description = QStringLiteral("Typen unverträglich");
        break;
    case 93:
        description = QStringLiteral("Ungültige Musterzeichenfolge");
        break;
    case com::vberr::InvalidUseOfNull:
        description = QStringLiteral("Unzulässige Verwendung von Null");
        break;
    default:
        description = QStringLiteral("Anwendungs- oder objektdefinierter Fehler");
        break;
    }
    // As in VB, the source of a run-time error is the running program.
    const QString source = QCoreApplication::applicationName();
    throw com::ComError(number, source, description);
}

} // namespace detail
} // namespace basic
