#pragma once
// Values under a company key of the settings store: machine-wide under HKEY_LOCAL_MACHINE,
// per-user ("Private") under HKEY_CURRENT_USER, both at the key path SOFTWARE\<company> followed
// by the product (or, where a sub-key is given, by the sub-key instead of the product). Every
// operation opens the store afresh; the object holds nothing between calls.
//
// Numbers that cannot be read and values that cannot be written throw CVykException number 4
// (no text); a text that cannot be read is empty. Texts are UTF-8.

#include "VykDefs.h"

class CCompanyRegistry {
public:
    static constexpr int kErrorNumber = 4;
    // Texts longer than this read as empty.
    static constexpr std::size_t kMaxText = 4096;

    CCompanyRegistry(const char* company, const char* product);

    unsigned long GetNumber(const char* valueName, const char* subKey = nullptr) const;
    CString GetString(const char* valueName, const char* subKey = nullptr) const;
    void Set(const char* data, const char* valueName, const char* subKey = nullptr) const;
    void Set(unsigned long data, const char* valueName, const char* subKey = nullptr) const;

    unsigned long GetPrivateNumber(const char* valueName, const char* subKey = nullptr) const;
    CString GetPrivateString(const char* valueName, const char* subKey = nullptr) const;
    void SetPrivate(const char* data, const char* valueName, const char* subKey = nullptr) const;
    void SetPrivate(unsigned long data, const char* valueName, const char* subKey = nullptr) const;

    // The key path of an operation with this sub-key (null: the product's key).
    CString KeyPath(const char* subKey) const;

private:
    CString m_product; // empty, or a backslash and the product name
    CString m_company;
    CString m_baseKey; // "SOFTWARE\" and the company
};

class CZephRegistry : public CCompanyRegistry {
public:
    explicit CZephRegistry(const char* product = nullptr) : CCompanyRegistry("ZEPH GmbH", product) {}
};

class CVykRegistry : public CCompanyRegistry {
public:
    explicit CVykRegistry(const char* product = nullptr) : CCompanyRegistry("VYK GmbH", product) {}
};

// The text value valueName under SOFTWARE\ZEPH GmbH into buffer (size bytes with terminator):
// 0, or 1 and an empty buffer when it does not fit. A missing value reads as empty (0).
int ZephGetRegistry(const char* valueName, unsigned long size, char* buffer);
// The number valueName under SOFTWARE\ZEPH GmbH: 0, or 1 with *number untouched.
int ZephGetRegistry(const char* valueName, unsigned long* number);
int VykGetRegistry(const char* valueName, unsigned long size, char* buffer);
int VykGetRegistry(const char* valueName, unsigned long* number);
// 1 on the Windows NT family; this system is none (0).
int IsWindowsNT();
// The value of the environment variable "ZEPH" + name, or null when it is not set (or the name
// is longer than 995 characters).
char* EnvVariable(const char* name);
