#pragma once
// The registry backend class: deletes keys, writes text values and enumerates the values of a key
// in the settings store, for clients that reach it through the class table by its class
// identifier. Each member takes the root as its predefined key value (HKEY_CURRENT_USER
// &H80000001, HKEY_LOCAL_MACHINE &H80000002, as a 32-bit number) and the full key path.
//
// Results: True on success, False when the root is none of the two, the key or value is missing,
// or the file cannot be written (the reason goes to the log, and is kept for TakeWriteFailure; the
// file stays as it was). A damaged store file is raised as ComError (E_FAIL, source
// "FqRegistry.RegistryBackend", the store's message with both paths).

#include "registry/RegistryStore.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace registry {

// The 32-bit handle value of a root, as clients pass it.
constexpr int32_t hiveHandle(Hive hive)
{
    return int32_t(uint32_t(hive));
}

class RegistryBackend : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{1BCD446C-7095-11D0-9C4E-00AA00BDD685}")
    Q_CLASSINFO("InterfaceId", "{1BCD446B-7095-11D0-9C4E-00AA00BDD685}")
    Q_CLASSINFO("ProgId", "FqRegistry.RegistryBackend")

public:
    static constexpr const char* ClassId = "{1BCD446C-7095-11D0-9C4E-00AA00BDD685}";
    static constexpr const char* ProgId = "FqRegistry.RegistryBackend";

    explicit RegistryBackend(QObject* parent = nullptr);

    // Deletes the key with its sub-keys and values. True when it was deleted.
    Q_INVOKABLE bool DeleteKey(int hKey, const QString& strKey);
    // Stores the value as text (REG_SZ), creating missing keys on the path.
    Q_INVOKABLE bool UpdateKey(int hKey, const QString& strKey, const QString& strValueName,
                               const QString& strValueData);
    // The next value of the key: successive calls with the same root and key return its values
    // in stored order with True, then False (both outputs empty); the call after False starts
    // again at the first value, and so does a call with another key. The values are those of the
    // key when the enumeration started. Text values come as they are, numbers (REG_DWORD) as "&h"
    // and eight upper-case hex digits, raw bytes (REG_BINARY) as upper-case hex digit pairs.
    Q_INVOKABLE bool GetNextKeyValue(int hKey, const QString& strKey, QString& strValueName,
                                     QString& strValueData);

    // The text GetNextKeyValue hands out for a value.
    static QString valueText(const Value& value);

    // Why the first write (DeleteKey, UpdateKey) that failed since the last call failed: the store's
    // message ("Die Registrierungsdatei \"<file>\" kann nicht geschrieben werden: <reason>"); empty
    // when none failed. The failure is forgotten then.
    QString TakeWriteFailure();

private:
    struct Enumeration {
        bool active = false;
        Hive hive = Hive::CurrentUser;
        QStringList key; // case-folded names
        QList<Value> values;
        qsizetype next = 0;
    };
    Enumeration m_enum;
    QString m_writeFailure;
};

// Registers RegistryBackend in the class table (its class identifier and ProgID).
void registerRegistryBackend();

} // namespace registry
