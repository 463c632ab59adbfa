#pragma once
// ZephRegistry: the settings access of the program and its components. Every key lies below the
// company key "SOFTWARE\zeph GmbH": machine-wide (the App members, HKEY_LOCAL_MACHINE) or per user
// (the User members, HKEY_CURRENT_USER). A client sets a base key on each side once (the program
// sets "FQ\7.3"); every operation then addresses the key made of the side's base path, "\" and
// strKey (which may itself hold "\").
//
// Values are read by the object itself (ReadRegistryValue); deleting keys, writing and enumerating
// values go to the registry backend class, which the object creates when it is created (through
// the class table, by class identifier). Every method returns a Boolean; out-arguments are
// by-reference parameters. While the base key of a side has not been set, the operations of that
// side do nothing and return False (they would otherwise address keys directly below the root).

#include <QObject>
#include <QString>

#include <memory>

namespace registry {
class RegistryBackend;
}

class ZephRegistry : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{36C9D4E9-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("InterfaceId", "{36C9D4E8-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("TypeLibId", "{36C9D4E7-1A0E-11D5-896E-0080AD746E1A}")
    Q_CLASSINFO("ProgId", "ZephRegistryTools.ZephRegistry")
    Q_CLASSINFO("DispId:ZephUserBase", "0x68030000")
    Q_CLASSINFO("DispId:ZephAppBase", "0x68030001")
    Q_CLASSINFO("DispId:UserBaseKey", "0x68030002")
    Q_CLASSINFO("DispId:AppBaseKey", "0x68030003")
    Q_CLASSINFO("DispId:UserDeleteKey", "0x60030006")
    Q_CLASSINFO("DispId:UserGetKeyValue", "0x60030007")
    Q_CLASSINFO("DispId:UserGetNextKeyValue", "0x60030008")
    Q_CLASSINFO("DispId:UserUpdateKey", "0x60030009")
    Q_CLASSINFO("DispId:AppDeleteKey", "0x6003000A")
    Q_CLASSINFO("DispId:AppGetKeyValue", "0x6003000B")
    Q_CLASSINFO("DispId:AppGetNextKeyValue", "0x6003000C")
    Q_CLASSINFO("DispId:AppUpdateKey", "0x6003000D")
    // get: the full base path; let: the company key, "\" and the value.
    Q_PROPERTY(QString AppBaseKey READ AppBaseKey WRITE setAppBaseKey)
    Q_PROPERTY(QString UserBaseKey READ UserBaseKey WRITE setUserBaseKey)
    Q_PROPERTY(QString ZephAppBase READ ZephAppBase)
    Q_PROPERTY(QString ZephUserBase READ ZephUserBase)

public:
    static constexpr const char* ClassId = "{36C9D4E9-1A0E-11D5-896E-0080AD746E1A}";
    static constexpr const char* InterfaceId = "{36C9D4E8-1A0E-11D5-896E-0080AD746E1A}";
    static constexpr const char* ProgId = "ZephRegistryTools.ZephRegistry";

    // Creates the registry backend; when it cannot be created, throws its ComError (429 when the
    // class is not registered), so that the creation of this object fails.
    explicit ZephRegistry(QObject* parent = nullptr);
    ~ZephRegistry() override;

    QString AppBaseKey() const { return m_appBasePath; }
    void setAppBaseKey(const QString& value);
    QString UserBaseKey() const { return m_userBasePath; }
    void setUserBaseKey(const QString& value);
    QString ZephAppBase() const { return m_companyKeyApp; }
    QString ZephUserBase() const { return m_companyKeyUser; }

    Q_INVOKABLE bool UserDeleteKey(const QString& strKey);
    Q_INVOKABLE bool UserGetKeyValue(const QString& strKey, const QString& strValueName,
                                     QString& strValueData);
    Q_INVOKABLE bool UserGetNextKeyValue(const QString& strKey, QString& strValueName, QString& strValueData);
    Q_INVOKABLE bool UserUpdateKey(const QString& strKey, const QString& strValueName,
                                   const QString& strValueData);
    Q_INVOKABLE bool AppDeleteKey(const QString& strKey);
    Q_INVOKABLE bool AppGetKeyValue(const QString& strKey, const QString& strValueName,
                                    QString& strValueData);
    Q_INVOKABLE bool AppGetNextKeyValue(const QString& strKey, QString& strValueName, QString& strValueData);
    Q_INVOKABLE bool AppUpdateKey(const QString& strKey, const QString& strValueName,
                                  const QString& strValueData);

    // Why a write of this object failed since the last call (the store's message, which names the
    // file and the reason), when that failure has not been handed out before: a disk that is full,
    // or a folder that may not be written, fails every write alike, and its failure is told once.
    // Empty when no write failed or its failure was handed out already.
    QString TakeUntoldWriteFailure();

private:
    static QString fullPath(const QString& basePath, const QString& strKey);

    QString m_companyKeyApp;
    QString m_companyKeyUser;
    QString m_appBasePath;
    QString m_userBasePath;
    std::shared_ptr<registry::RegistryBackend> m_backend;
    QString m_toldFailure; // the failure handed out last
};
