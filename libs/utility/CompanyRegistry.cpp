/*
 * Reads and writes texts and numbers in the settings store, under key paths built from a company
 * and a product or sub-key. A read first turns the stored value into raw bytes and then takes the
 * number or text from them, so a value stored as one type can be read as another. Writes pass
 * through one helper that turns store errors into CVykException. The GetRegistry functions near
 * the end wrap the class for callers that want return codes and plain buffers instead of
 * exceptions and CString.
 */
#include "CompanyRegistry.h"

#include "registry/RegistryStore.h"
#include "VykException.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using registry::Hive;
using registry::Store;
using registry::Value;
using registry::ValueType;

QString text(const char* s)
{
    return QString::fromUtf8(s ? s : "");
}

// The value's data as the registry holds it: a text with its terminator, a number's 4 bytes.
std::optional<QByteArray> valueBytes(Hive hive, const CString& key, const char* valueName)
{
    try {
        const std::optional<Value> value = Store::forHive(hive).value(text(key.c_str()), text(valueName));
        if (!value)
            return std::nullopt;
        switch (value->type) {
        case ValueType::String:
            return value->text.toUtf8() + QByteArray(1, '\0');
        // Lowest byte first: 0x01020304 becomes 04 03 02 01, the order in which number() puts the
        // bytes together again.
        case ValueType::DWord: {
            QByteArray bytes(4, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = static_cast<char>((value->dword >> (8 * i)) & 0xFF);
            return bytes;
        }
        case ValueType::Binary:
            return value->binary;
        }
    } catch (const registry::StoreError&) {
    }
    // A store error ends here too, so callers cannot tell it from a missing value.
    return std::nullopt;
}

// Takes up to 4 bytes of any type, lowest first. The text "12" is 31 32 00 with its terminator and
// so reads as 0x3231, not as 12; an empty text reads as 0, and a text of four bytes or more
// throws.
unsigned long number(Hive hive, const CString& key, const char* valueName)
{
    const std::optional<QByteArray> bytes = valueBytes(hive, key, valueName);
    if (!bytes || bytes->size() > 4)
        VykThrow(CCompanyRegistry::kErrorNumber);
    uint32_t value = 0;
    for (int i = 0; i < bytes->size(); ++i)
        value |= static_cast<uint32_t>(static_cast<unsigned char>(bytes->at(i))) << (8 * i);
    return value;
}

CString string(Hive hive, const CString& key, const char* valueName)
{
    const std::optional<QByteArray> bytes = valueBytes(hive, key, valueName);
    // The limit counts the terminator, so the longest stored text that still reads is 4095 bytes.
    if (!bytes || static_cast<std::size_t>(bytes->size()) > CCompanyRegistry::kMaxText)
        return {};
    // Cuts at the first zero byte, which drops the terminator; binary data without one is taken
    // whole. The number 65 (41 00 00 00) reads as "A".
    const int zero = bytes->indexOf('\0');
    return CString(bytes->constData(), static_cast<std::size_t>(zero < 0 ? bytes->size() : zero));
}

// Writes a value; a write that fails is reported.
void store(Hive hive, const CString& key, const char* valueName, const Value& value)
{
    try {
        Value named = value;
        named.name = text(valueName);
        Store::forHive(hive).setValue(text(key.c_str()), named);
    } catch (const registry::StoreError&) {
        VykThrow(CCompanyRegistry::kErrorNumber);
    }
}

int copyText(const CString& value, unsigned long size, char* buffer)
{
    // The terminator needs room as well: "abc" fits from size 4 on.
    if (value.size() + 1 <= size) {
        std::memcpy(buffer, value.c_str(), value.size() + 1);
        return 0;
    }
    if (buffer && size > 0)
        buffer[0] = '\0';
    return 1;
}

int readNumber(const CCompanyRegistry& registry, const char* valueName, unsigned long* result)
{
    // The result is assigned only once GetNumber has returned, so a throw leaves it as it was. The
    // exception arrives as a pointer and has to be released with Delete.
    try {
        *result = registry.GetNumber(valueName);
        return 0;
    } catch (CVykException* e) {
        e->Delete();
        return 1;
    }
}

} // namespace

// m_baseKey is built from m_company, so m_company must stay declared before it in the class.
CCompanyRegistry::CCompanyRegistry(const char* company, const char* product)
    : m_company(company ? company : ""), m_baseKey("SOFTWARE\\" + m_company)
{
    if (product)
        m_product = CString("\\") + product;
}

CString CCompanyRegistry::KeyPath(const char* subKey) const
{
    if (subKey)
        return m_baseKey + "\\" + subKey;
    return m_baseKey + m_product;
}

unsigned long CCompanyRegistry::GetNumber(const char* valueName, const char* subKey) const
{
    return number(Hive::LocalMachine, KeyPath(subKey), valueName);
}

CString CCompanyRegistry::GetString(const char* valueName, const char* subKey) const
{
    return string(Hive::LocalMachine, KeyPath(subKey), valueName);
}

void CCompanyRegistry::Set(const char* data, const char* valueName, const char* subKey) const
{
    store(Hive::LocalMachine, KeyPath(subKey), valueName, Value::string(QString(), text(data)));
}

void CCompanyRegistry::Set(unsigned long data, const char* valueName, const char* subKey) const
{
    // The store holds 32-bit numbers: where unsigned long is wider, the upper bits are dropped.
    store(Hive::LocalMachine, KeyPath(subKey), valueName,
          Value::number(QString(), static_cast<uint32_t>(data)));
}

unsigned long CCompanyRegistry::GetPrivateNumber(const char* valueName, const char* subKey) const
{
    return number(Hive::CurrentUser, KeyPath(subKey), valueName);
}

CString CCompanyRegistry::GetPrivateString(const char* valueName, const char* subKey) const
{
    return string(Hive::CurrentUser, KeyPath(subKey), valueName);
}

void CCompanyRegistry::SetPrivate(const char* data, const char* valueName, const char* subKey) const
{
    store(Hive::CurrentUser, KeyPath(subKey), valueName, Value::string(QString(), text(data)));
}

void CCompanyRegistry::SetPrivate(unsigned long data, const char* valueName, const char* subKey) const
{
    store(Hive::CurrentUser, KeyPath(subKey), valueName,
          Value::number(QString(), static_cast<uint32_t>(data)));
}

int ZephGetRegistry(const char* valueName, unsigned long size, char* buffer)
{
    return copyText(CZephRegistry().GetString(valueName), size, buffer);
}

int ZephGetRegistry(const char* valueName, unsigned long* number)
{
    return readNumber(CZephRegistry(), valueName, number);
}

int VykGetRegistry(const char* valueName, unsigned long size, char* buffer)
{
    return copyText(CVykRegistry().GetString(valueName), size, buffer);
}

int VykGetRegistry(const char* valueName, unsigned long* number)
{
    return readNumber(CVykRegistry(), valueName, number);
}

int IsWindowsNT()
{
    return 0;
}

char* EnvVariable(const char* name)
{
    // 4 characters of prefix, 995 of name and the terminator fill the 1000 bytes exactly. The
    // returned text belongs to the environment and must not be freed.
    if (!name || std::strlen(name) > 995)
        return nullptr;
    char full[1000];
    std::snprintf(full, sizeof full, "ZEPH%s", name);
    return std::getenv(full);
}
