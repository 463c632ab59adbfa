/*
 * Reads and writes text values by first mapping the client's root number to a hive and then asking
 * that hive's store. The two invokable methods are thin wrappers that drop the status returned by
 * the lower-case ones, which turn standard exceptions from the store into ordinary results.
 */
#include "VYKRegistry.h"

#include "registry/RegistryStore.h"

#include <optional>

namespace {

// The named roots are matched first; other numbers go to hiveFromHandle. So 2 gives LocalMachine,
// while 3 gives no hive and never reaches a store.
std::optional<registry::Hive> hiveOf(int hkey)
{
    switch (hkey) {
    case VYKRegistry::VYK_HKEY_CURRENT_USER:
        return registry::Hive::CurrentUser;
    case VYKRegistry::VYK_HKEY_LOCAL_MACHINE:
        return registry::Hive::LocalMachine;
    case VYKRegistry::VYK_HKEY_CLASSES_ROOT:
    case VYKRegistry::VYK_HKEY_USERS:
    case VYKRegistry::VYK_HKEY_PERFORMANCE_DATA:
        return std::nullopt;
    default:
        return registry::hiveFromHandle(hkey);
    }
}

} // namespace

VYKRegistry::VYKRegistry(QObject* parent) : QObject(parent) {}

QString VYKRegistry::GetRegString(int hkey, const QString& keypath, const QString& valuename)
{
    // Starts empty because getRegString assigns it only on success; its status says nothing about
    // whether a text was found.
    QString value;
    getRegString(hkey, keypath, valuename, value);
    return value;
}

void VYKRegistry::SetRegString(int hkey, const QString& keypath, const QString& valuename,
                               const QString& value)
{
    setRegString(hkey, keypath, valuename, value);
}

int32_t VYKRegistry::getRegString(int hkey, const QString& keypath, const QString& valuename, QString& value)
{
    const std::optional<registry::Hive> hive = hiveOf(hkey);
    if (!hive)
        return StatusOk;
    try {
        const std::optional<registry::Value> found =
            registry::Store::forHive(*hive).value(keypath, valuename);
        // The type check keeps a value of another type from overwriting the caller's text.
        if (found && found->type == registry::ValueType::String)
            value = found->text;
    } catch (const std::exception&) {
        // a store that cannot be read reads as a missing key
    }
    return StatusOk;
}

int32_t VYKRegistry::setRegString(int hkey, const QString& keypath, const QString& valuename,
                                  const QString& value)
{
    const std::optional<registry::Hive> hive = hiveOf(hkey);
    if (!hive)
        return StatusFalse;
    try {
        registry::Store::forHive(*hive).setString(keypath, valuename, value);
    } catch (const std::exception&) {
        return StatusFalse;
    }
    return StatusOk;
}
