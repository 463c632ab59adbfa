/*
 * Joins a base path with the caller's key and passes the result, with the hive of that side, to
 * the value reader or the backend. The User and App methods mirror each other and differ only in
 * base path and hive, so a change to one usually belongs in its twin. A base key must be set
 * before its side works; an empty base path marks a side that is not ready.
 */
#include "ZephRegistry.h"

#include "Utilities.h"

#include "com/ClassTable.h"
#include "registry/RegistryBackend.h"

using registry::Hive;
using registry::hiveHandle;

namespace {
const QString kCompanyKey = QStringLiteral("SOFTWARE\\zeph GmbH");
}

// Both base paths start empty, which keeps every key operation switched off until the setters run.
ZephRegistry::ZephRegistry(QObject* parent)
    : QObject(parent), m_companyKeyApp(kCompanyKey), m_companyKeyUser(kCompanyKey),
      m_backend(com::CreateObjectAs<registry::RegistryBackend>(
          QString::fromLatin1(registry::RegistryBackend::ClassId)))
{
}

ZephRegistry::~ZephRegistry() = default;

void ZephRegistry::setAppBaseKey(const QString& value)
{
    // Always starts from the company key, so a second call replaces the earlier base instead of
    // nesting below it.
    m_appBasePath = m_companyKeyApp + QLatin1Char('\\') + value;
}

void ZephRegistry::setUserBaseKey(const QString& value)
{
    m_userBasePath = m_companyKeyUser + QLatin1Char('\\') + value;
}

QString ZephRegistry::fullPath(const QString& basePath, const QString& strKey)
{
    // Adds the separator unconditionally: an empty basePath would turn "Window" into "\Window",
    // which is why callers check the path first.
    return basePath + QLatin1Char('\\') + strKey;
}

bool ZephRegistry::UserDeleteKey(const QString& strKey)
{
    if (m_userBasePath.isEmpty())
        return false;
    return m_backend->DeleteKey(hiveHandle(Hive::CurrentUser), fullPath(m_userBasePath, strKey));
}

bool ZephRegistry::UserGetKeyValue(const QString& strKey, const QString& strValueName, QString& strValueData)
{
    if (m_userBasePath.isEmpty()) {
        // Cleared so that a caller reusing its variable does not take the previous value for this
        // one.
        strValueData.clear();
        return false;
    }
    return ZephRegistryTools::ReadRegistryValue(hiveHandle(Hive::CurrentUser),
                                                fullPath(m_userBasePath, strKey), strValueName, strValueData);
}

bool ZephRegistry::UserGetNextKeyValue(const QString& strKey, QString& strValueName, QString& strValueData)
{
    if (m_userBasePath.isEmpty()) {
        // Name and value are both emptied, so a refused enumeration leaves nothing from an earlier
        // step behind.
        strValueName.clear();
        strValueData.clear();
        return false;
    }
    return m_backend->GetNextKeyValue(hiveHandle(Hive::CurrentUser), fullPath(m_userBasePath, strKey),
                                      strValueName, strValueData);
}

bool ZephRegistry::UserUpdateKey(const QString& strKey, const QString& strValueName,
                                 const QString& strValueData)
{
    // False here means that no write was attempted, so the backend has no failure to report for
    // this call.
    if (m_userBasePath.isEmpty())
        return false;
    return m_backend->UpdateKey(hiveHandle(Hive::CurrentUser), fullPath(m_userBasePath, strKey), strValueName,
                                strValueData);
}

bool ZephRegistry::AppDeleteKey(const QString& strKey)
{
    // Looks at the App base alone; setting the user base does not enable this side.
    if (m_appBasePath.isEmpty())
        return false;
    return m_backend->DeleteKey(hiveHandle(Hive::LocalMachine), fullPath(m_appBasePath, strKey));
}

bool ZephRegistry::AppGetKeyValue(const QString& strKey, const QString& strValueName, QString& strValueData)
{
    if (m_appBasePath.isEmpty()) {
        strValueData.clear();
        return false;
    }
    return ZephRegistryTools::ReadRegistryValue(hiveHandle(Hive::LocalMachine),
                                                fullPath(m_appBasePath, strKey), strValueName, strValueData);
}

bool ZephRegistry::AppGetNextKeyValue(const QString& strKey, QString& strValueName, QString& strValueData)
{
    if (m_appBasePath.isEmpty()) {
        strValueName.clear();
        strValueData.clear();
        return false;
    }
    return m_backend->GetNextKeyValue(hiveHandle(Hive::LocalMachine), fullPath(m_appBasePath, strKey),
                                      strValueName, strValueData);
}

bool ZephRegistry::AppUpdateKey(const QString& strKey, const QString& strValueName,
                                const QString& strValueData)
{
    if (m_appBasePath.isEmpty())
        return false;
    return m_backend->UpdateKey(hiveHandle(Hive::LocalMachine), fullPath(m_appBasePath, strKey), strValueName,
                                strValueData);
}

// Passes on the backend's failure text unless it equals the one handed out last. Only that last
// text is remembered: failures A, A, B, A come out as A, empty, B, A.
QString ZephRegistry::TakeUntoldWriteFailure()
{
    const QString failure = m_backend->TakeWriteFailure();
    // An empty result leaves m_toldFailure as it is, so the same message stays suppressed even
    // after calls that found no failure.
    if (failure.isEmpty() || failure == m_toldFailure)
        return QString();
    m_toldFailure = failure;
    return failure;
}
