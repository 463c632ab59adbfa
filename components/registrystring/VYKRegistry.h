#pragma once
// The registry string class VYKRegistry of the library VYKTOOLS (ProgID "VYKTools.VYKRegistry.1"):
// reads and writes text values of the settings store for automation clients. The objects keep no
// state; every call opens its key afresh.
//
// Roots (VYKHKEY): 1 HKEY_CURRENT_USER and 2 HKEY_LOCAL_MACHINE are the two roots of the settings
// store; 0 HKEY_CLASSES_ROOT, 3 HKEY_USERS and 4 HKEY_PERFORMANCE_DATA have no store here and act
// as keys that cannot be opened. Any other number is taken as a root handle as it stands
// (0x80000001 and 0x80000002 are the two roots, nothing else opens).
//
// Nothing raises: reading hands out an empty text for a missing root, key or value and for a value
// that is no text (a number, for example), so the three cannot be told apart; writing returns
// S_FALSE when the key cannot be opened or created or the value cannot be stored, which is a
// success status for automation clients.
//
// Dispatch identifiers: 1 GetRegString, 2 SetRegString.

#include <QObject>
#include <QString>

#include <cstdint>

class VYKRegistry : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{F00E3727-FAC9-11D1-AAA1-0020AFAAB506}")
    Q_CLASSINFO("InterfaceId", "{F00E3726-FAC9-11D1-AAA1-0020AFAAB506}")
    Q_CLASSINFO("TypeLibId", "{F00E3717-FAC9-11D1-AAA1-0020AFAAB506}")
    Q_CLASSINFO("ProgId", "VYKTools.VYKRegistry.1")
    Q_CLASSINFO("DispId:GetRegString", "1")
    Q_CLASSINFO("DispId:SetRegString", "2")

public:
    // The registry roots a client names (enumeration VYKHKEY, {3AE1BD30-FADE-11D1-AAA1-0020AFAAB506}).
    enum VYKHKEY {
        VYK_HKEY_CLASSES_ROOT = 0,
        VYK_HKEY_CURRENT_USER = 1,
        VYK_HKEY_LOCAL_MACHINE = 2,
        VYK_HKEY_USERS = 3,
        VYK_HKEY_PERFORMANCE_DATA = 4,
    };
    Q_ENUM(VYKHKEY)

    static constexpr int32_t StatusOk = 0;
    static constexpr int32_t StatusFalse = 1;

    explicit VYKRegistry(QObject* parent = nullptr);

    // The text value; an empty text when the key or the value is missing or the value is no text.
    Q_INVOKABLE QString GetRegString(int hkey, const QString& keypath, const QString& valuename);
    // Stores the text, creating every missing key on the path; an empty value name sets the key's
    // default value.
    Q_INVOKABLE void SetRegString(int hkey, const QString& keypath, const QString& valuename,
                                  const QString& value);

    // The same with the status of the interface's own functions: getRegString leaves `value`
    // untouched when there is nothing to read and always returns S_OK; setRegString returns S_OK,
    // or S_FALSE when the value could not be stored.
    int32_t getRegString(int hkey, const QString& keypath, const QString& valuename, QString& value);
    int32_t setRegString(int hkey, const QString& keypath, const QString& valuename, const QString& value);
};
