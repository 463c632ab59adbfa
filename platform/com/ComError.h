#pragma once
// The error that crosses components: an HRESULT-style number, the source that raised it and its
// description, as automation reports them (Err.Number, Err.Source, Err.Description).

#include <QString>

#include <cstdint>
#include <exception>
#include <string>

namespace com {

class ComError : public std::exception {
public:
    ComError(int32_t number, QString source, QString description)
        : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
          m_what(m_description.toStdString())
    {
    }

    int32_t number() const noexcept { return m_number; }
    const QString& source() const noexcept { return m_source; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int32_t m_number;
    QString m_source;
    QString m_description;
    std::string m_what;
};

// VB run-time error numbers the system raises and tests for.
namespace vberr {
constexpr int32_t InvalidCall = 5;        // "Unzulässiger Prozeduraufruf oder unzulässiges Argument"
constexpr int32_t Overflow = 6;           // "Überlauf"
constexpr int32_t TypeMismatch = 13;      // "Typen unverträglich"
constexpr int32_t InvalidUseOfNull = 94;  // "Unzulässige Verwendung von Null"
constexpr int32_t ObjectRequired = 424;   // "Objekt erforderlich"
constexpr int32_t MemberNotFound = 438;   // "Objekt unterstützt diese Eigenschaft oder Methode nicht"
} // namespace vberr

// Further VB run-time errors of the component object layer.
namespace vberr {
// "ActiveX-Komponente kann kein Objekt erstellen"
constexpr int32_t CannotCreateObject = 429;
// "Automatisierungsfehler"
constexpr int32_t AutomationError = 440;
// "Falsche Anzahl an Argumenten oder ungültige Zuweisung zu einer Eigenschaft"
constexpr int32_t WrongArgumentCount = 450;
} // namespace vberr

// HRESULT values of errors that do not come from VB's own list.
namespace hresult {
constexpr int32_t Fail = int32_t(0x80004005u); // E_FAIL, unspecified failure
} // namespace hresult

// The German text of a VB run-time error number of the list above; empty for other numbers.
inline QString vbErrorText(int32_t number)
{
    switch (number) {
    case vberr::InvalidCall:
        return QStringLiteral("Unzulässiger Prozeduraufruf oder unzulässiges Argument");
    case vberr::Overflow:
        return QStringLiteral("Überlauf");
    case vberr::TypeMismatch:
        return QStringLiteral("Typen unverträglich");
    case vberr::InvalidUseOfNull:
        return QStringLiteral("Unzulässige Verwendung von Null");
    case vberr::ObjectRequired:
        return QStringLiteral("Objekt erforderlich");
    case vberr::MemberNotFound:
        return QStringLiteral("Objekt unterstützt diese Eigenschaft oder Methode nicht");
    case vberr::CannotCreateObject:
        return QStringLiteral("ActiveX-Komponente kann kein Objekt erstellen");
    case vberr::AutomationError:
        return QStringLiteral("Automatisierungsfehler");
    case vberr::WrongArgumentCount:
        return QStringLiteral("Falsche Anzahl an Argumenten oder ungültige Zuweisung zu einer Eigenschaft");
    default:
        return QString();
    }
}

// A ComError with one of VB's run-time error numbers and its German text.
inline ComError vbError(int32_t number, const QString& source)
{
    return ComError(number, source, vbErrorText(number));
}

// The error an exception stands for, as an error trap reports it: a ComError as it is; any other
// std::exception as the automation error 440 of source with the exception's text, or with the
// error's German text "Automatisierungsfehler" when the exception has none; anything else as 440
// of source with that German text. Every trap that turns a caught exception into an error record
// goes through these, so the same failure reads the same everywhere.
ComError errorOf(const std::exception& error, const QString& source);
ComError errorOf(const std::exception_ptr& error, const QString& source); // error must not be null
// The exception being handled: only inside a catch block.
ComError currentError(const QString& source);

} // namespace com
