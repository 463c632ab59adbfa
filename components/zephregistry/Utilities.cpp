/*
 * Fetches one value from the registry store and renders it as text. A missing value, an unknown
 * root and a logged store error end alike, with the output cleared and false returned; only a
 * damaged store file leaves as an exception.
 */
#include "Utilities.h"

#include "com/ComError.h"
#include "registry/RegistryStore.h"

#include <QDebug>

#include <optional>

namespace ZephRegistryTools {

bool ReadRegistryValue(int32_t hKey, const QString& strKeyPath, const QString& strValueName,
                       QString& strValueData)
{
    using registry::ValueType;
    const std::optional<registry::Hive> hive = registry::hiveFromHandle(hKey);
    if (!hive) {
        strValueData.clear();
        return false;
    }
    // Declared outside the try block so that a store error can fall through to the same branch as
    // a missing value.
    std::optional<registry::Value> value;
    try {
        value = registry::Store::forHive(*hive).value(strKeyPath, strValueName);
    } catch (const registry::DamagedFileError& e) {
        throw com::ComError(com::hresult::Fail, QStringLiteral("ZephRegistryTools.ZephRegistry"),
                            e.message());
    } catch (const registry::StoreError& e) {
        qWarning().noquote() << e.message();
        value.reset();
    }
    if (!value) {
        strValueData.clear();
        return false;
    }
    switch (value->type) {
    case ValueType::String:
        // The text and its terminator must fit the buffer.
        if (value->text.size() + 1 > ValueBufferSize) {
            strValueData.clear();
            return false;
        }
        strValueData = value->text;
        return true;
    case ValueType::DWord:
        // The number 255 becomes "&h000000FF": toUpper applies to the digits only, so the prefix
        // keeps its small h.
        strValueData =
            QStringLiteral("&h") + QStringLiteral("%1").arg(value->dword, 8, 16, QLatin1Char('0')).toUpper();
        return true;
    case ValueType::Binary:
        // Binary data has no terminator, so a full 1024 bytes still fit.
        if (value->binary.size() > ValueBufferSize) {
            strValueData.clear();
            return false;
        }
        return true;
    }
    return true;
}

} // namespace ZephRegistryTools
