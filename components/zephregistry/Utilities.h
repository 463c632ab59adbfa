#pragma once
// The component's own reader of registry values.

#include <QString>

#include <cstdint>

namespace ZephRegistryTools {

// The buffer a value is read into, in characters; a text value takes its characters and a
// terminator, so 1023 characters are the most that can be read.
constexpr int ValueBufferSize = 1024;

// Reads the value strValueName of the key strKeyPath below the root hKey (HKEY_CURRENT_USER
// &H80000001 or HKEY_LOCAL_MACHINE &H80000002) into strValueData:
//   - root unknown, key or value missing, data larger than the buffer: strValueData = "", False;
//   - text (REG_SZ): the text, True;
//   - number (REG_DWORD): "&h" and eight upper-case hex digits, most significant first, True;
//   - any other type: strValueData left as passed in, True.
// A store file that cannot be read at all is logged and read as missing; a damaged one is raised
// as ComError (E_FAIL) with the store's message.
bool ReadRegistryValue(int32_t hKey, const QString& strKeyPath, const QString& strValueName,
                       QString& strValueData);

} // namespace ZephRegistryTools
