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

} // namespace com
