/*
 * Carries out registry calls on the settings store: each call turns the root handle into a hive,
 * then works on that hive's store inside guarded, which turns store exceptions into a False result
 * or a ComError. Enumeration keeps its state between calls in m_enum, and failed writes leave
 * their message in m_writeFailure until it is taken.
 */
#include "RegistryBackend.h"

#include "com/ClassTable.h"
#include "com/ComError.h"

#include <QDebug>

#include <utility>

namespace registry {

namespace {

// Runs a store operation: a damaged file is raised, any other store failure is a False result
// whose message goes to failure (when given and still empty).
template <class Fn> bool guarded(Fn&& fn, QString* failure = nullptr)
{
    try {
        return fn();
    } catch (const DamagedFileError& e) {
        throw com::ComError(com::hresult::Fail, QString::fromLatin1(RegistryBackend::ProgId), e.message());
    } catch (const StoreError& e) {
        qWarning().noquote() << e.message();
        if (failure && failure->isEmpty())
            *failure = e.message();
        return false;
    }
}

// Folding case lets GetNextKeyValue recognise the same key when a client spells it differently
// from one call to the next.
QStringList foldedPath(const QString& keyPath)
{
    QStringList parts = splitKeyPath(keyPath);
    for (QString& p : parts)
        p = p.toCaseFolded();
    return parts;
}

} // namespace

RegistryBackend::RegistryBackend(QObject* parent) : QObject(parent) {}

QString RegistryBackend::valueText(const Value& value)
{
    switch (value.type) {
    case ValueType::String:
        return value.text;
    case ValueType::DWord:
        // Only the digits are upper-cased, so the prefix keeps its small h: 255 becomes
        // "&h000000FF".
        return QStringLiteral("&h") +
               QStringLiteral("%1").arg(value.dword, 8, 16, QLatin1Char('0')).toUpper();
    case ValueType::Binary:
        return QString::fromLatin1(value.binary.toHex()).toUpper();
    }
    return QString();
}

bool RegistryBackend::DeleteKey(int hKey, const QString& strKey)
{
    const std::optional<Hive> hive = hiveFromHandle(hKey);
    if (!hive)
        return false;
    return guarded([&] { return Store::forHive(*hive).deleteKey(strKey); }, &m_writeFailure);
}

bool RegistryBackend::UpdateKey(int hKey, const QString& strKey, const QString& strValueName,
                                const QString& strValueData)
{
    const std::optional<Hive> hive = hiveFromHandle(hKey);
    if (!hive)
        return false;
    return guarded(
        [&] {
            // Failure arrives as an exception, so getting past this call counts as success.
            Store::forHive(*hive).setString(strKey, strValueName, strValueData);
            return true;
        },
        &m_writeFailure);
}

bool RegistryBackend::GetNextKeyValue(int hKey, const QString& strKey, QString& strValueName,
                                      QString& strValueData)
{
    const std::optional<Hive> hive = hiveFromHandle(hKey);
    // Every False result goes through here; dropping the enumeration is what makes the next call
    // start again.
    auto none = [&] {
        m_enum = Enumeration();
        strValueName.clear();
        strValueData.clear();
        return false;
    };
    if (!hive)
        return none();
    const QStringList key = foldedPath(strKey);
    // There is only one enumeration per object, so a client that alternates between two keys gets
    // the first value of each every time.
    if (!m_enum.active || m_enum.hive != *hive || m_enum.key != key) {
        Enumeration fresh;
        std::optional<QList<Value>> values;
        // No failure text is passed: a read error is logged and ends the enumeration, but must not
        // turn up in TakeWriteFailure as a failed write.
        const bool ok = guarded([&] {
            values = Store::forHive(*hive).values(strKey);
            return true;
        });
        if (!ok || !values)
            return none();
        fresh.active = true;
        fresh.hive = *hive;
        fresh.key = key;
        fresh.values = *values;
        // Replaced only after the values were read, so m_enum never holds a half-filled
        // enumeration. A key without values is stored too and ends at the check below.
        m_enum = fresh;
    }
    if (m_enum.next >= m_enum.values.size())
        return none();
    const Value& v = m_enum.values[m_enum.next++];
    strValueName = v.name;
    strValueData = valueText(v);
    return true;
}

QString RegistryBackend::TakeWriteFailure()
{
    return std::exchange(m_writeFailure, QString());
}

void registerRegistryBackend()
{
    com::ClassTable::instance().registerClass<RegistryBackend>();
}

} // namespace registry
