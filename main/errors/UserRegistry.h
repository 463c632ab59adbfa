#pragma once
// The per-user side of the registry object that the check switches use: keys are relative to the
// object's per-user base key, values are text.

#include <QString>

class UserRegistry {
public:
    virtual ~UserRegistry() = default;

    // Reads one value: its text and True, or an empty text and False when the key or the value is
    // missing or cannot be read.
    virtual bool UserGetKeyValue(const QString& strKey, const QString& strValueName,
                                 QString& strValueData) = 0;

    // Writes one value as text, creating the key when it is missing; True on success.
    virtual bool UserUpdateKey(const QString& strKey, const QString& strValueName,
                               const QString& strValueData) = 0;

    // The full per-user base path the keys are relative to.
    virtual QString UserBaseKey() const = 0;
};
