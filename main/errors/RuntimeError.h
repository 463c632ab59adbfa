#pragma once
// The run-time error that the error boxes show and the error log records: number, source,
// description, help context, help file and the last system error code, as a routine's error trap
// sees them. Routines trap their errors as exceptions; Current() reads the exception being
// handled (inside a catch block), so a trap can simply call ErrorLogger::ShowError(bDoLogging).

#include <QString>

#include <cstdint>
#include <exception>

struct RuntimeError {
    int32_t Number = 0; // 0: no error
    QString Source;
    QString Description;
    int32_t HelpContext = 0;
    QString HelpFile;
    int32_t LastDllError = 0;

    bool isSet() const { return Number != 0; }

    // The exception being handled: a com::ComError with its number, source and description; any
    // other std::exception as error 440 "Automatisierungsfehler" with its text as description;
    // anything else as 440 without text. No error (Number 0) outside a catch block.
    static RuntimeError Current();
    static RuntimeError From(const std::exception_ptr& error);
    static RuntimeError From(const std::exception& error);
};
