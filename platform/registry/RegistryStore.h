#pragma once
// The settings store with the registry's model.
//
// Two roots (hives), HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, each a tree of keys. A key path is a
// backslash-separated list of key names below the root ("SOFTWARE\zeph GmbH\FQ\7.3"); empty parts
// (a leading, trailing or doubled backslash) are ignored, so "" and "\" name the root itself. Key
// names and value names are compared without regard to case for all of Unicode (simple case
// folding) and keep the spelling they were created with. A key holds values (text REG_SZ, 32-bit
// number REG_DWORD, raw bytes REG_BINARY), in the order they were first written, and sub-keys, in
// the order they were created. The empty value name is the key's default value.
//
// Each root lives in one file:
//   HKEY_CURRENT_USER   $XDG_CONFIG_HOME/fq/HKEY_CURRENT_USER.json   (default ~/.config/fq/)
//   HKEY_LOCAL_MACHINE  $FQ_REGISTRY_DIR/HKEY_LOCAL_MACHINE.json     (default /etc/fq/)
// The folders are looked up at every call, so a change of the environment takes effect at once;
// setUserDirectory()/setMachineDirectory() override the environment (tests, installers).
//
// File format (JSON, UTF-8; every name and text is a JSON string with JSON's escaping, so blanks at
// either end, '/', '=', '\', umlauts and line breaks are kept exactly):
//   { "format": "fq-registry", "version": 1, "hive": "HKEY_CURRENT_USER",
//     "root": { "name": "", "values": [ <value>... ], "keys": [ <key>... ] } }
//   <key>   = { "name": "<key name>", "values": [ <value>... ], "keys": [ <key>... ] }
//   <value> = { "name": "<value name>", "type": "REG_SZ",     "data": "<text>" }
//           | { "name": "<value name>", "type": "REG_DWORD",  "data": <0..4294967295> }
//           | { "name": "<value name>", "type": "REG_BINARY", "data": "<hex digits, two a byte>" }
//
// Writing: every change takes an exclusive lock (flock on "<file>.lock"), reads the file afresh,
// applies the change, writes a temporary file in the same folder, fsyncs it, renames it over the
// file and fsyncs the folder. Two processes writing at once therefore lose nothing, and a crash
// leaves either the old or the new file, never a half-written one. Temporary files that a killed
// writer left behind are removed by the next writer (only the lock holder writes them).
//
// Reading: the store keeps the parsed file and re-reads it when its identity, size or modification
// time changed. A file that cannot be parsed is never emptied: it is renamed to
// "<file>.damaged-<yyyyMMdd-HHmmss>" and the call that found it throws DamagedFileError; the root then
// starts empty.
//
// All members are safe to call from several threads.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

namespace registry {

// The predefined key values of the two roots.
enum class Hive : uint32_t {
    CurrentUser = 0x80000001u,  // HKEY_CURRENT_USER
    LocalMachine = 0x80000002u, // HKEY_LOCAL_MACHINE
};

// The root for a predefined key value (as a 32-bit number, signed or not); nothing for others.
std::optional<Hive> hiveFromHandle(int64_t handle);
// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
QString hiveName(Hive hive);

// Value types, numbered as the registry numbers them.
enum class ValueType : uint32_t {
    String = 1, // REG_SZ
    Binary = 3, // REG_BINARY
    DWord = 4,  // REG_DWORD
};

struct Value {
    QString name; // spelling as stored
    ValueType type = ValueType::String;
    QString text;       // REG_SZ
    uint32_t dword = 0; // REG_DWORD
    QByteArray binary;  // REG_BINARY

    static Value string(const QString& name, const QString& text);
    static Value number(const QString& name, uint32_t dword);
    static Value bytes(const QString& name, const QByteArray& binary);
    bool operator==(const Value& other) const = default;
};

// A file that cannot be read or written (the folder is not writable, the disk is full, the file
// was written by a newer version). path() is the file concerned.
class StoreError : public std::runtime_error {
public:
    StoreError(const QString& path, const QString& message);
    const QString& path() const noexcept { return m_path; }
    const QString& message() const noexcept { return m_message; }

private:
    QString m_path;
    QString m_message;
};

// A file that is not a store file (broken JSON, wrong structure). It has been moved to movedTo()
// before this is thrown; path() is where it was.
class DamagedFileError : public StoreError {
public:
    DamagedFileError(const QString& path, const QString& movedTo, const QString& reason);
    const QString& movedTo() const noexcept { return m_movedTo; }
    const QString& reason() const noexcept { return m_reason; }

private:
    QString m_movedTo;
    QString m_reason;
};

// Folders of the two files. An empty text returns to the environment (XDG_CONFIG_HOME/fq, else
// ~/.config/fq; FQ_REGISTRY_DIR, else /etc/fq).
void setUserDirectory(const QString& dir);
void setMachineDirectory(const QString& dir);
QString userDirectory();
QString machineDirectory();
// The file of a root, as the folders are now.
QString storeFilePath(Hive hive);

// Restores both folder overrides when it ends.
class DirectoryOverride {
public:
    DirectoryOverride(const QString& userDir, const QString& machineDir);
    ~DirectoryOverride();
    DirectoryOverride(const DirectoryOverride&) = delete;
    DirectoryOverride& operator=(const DirectoryOverride&) = delete;

private:
    QString m_oldUser;
    QString m_oldMachine;
};

class FileStore;

// One root. Reading members return copies; a missing key reads as nothing (no error).
class Store {
public:
    // The store of a root, in the file the folders name now.
    static Store forHive(Hive hive);

    Hive hive() const noexcept { return m_hive; }
    QString filePath() const;

    bool keyExists(const QString& keyPath) const;
    // The key's path with every name in its stored spelling; nothing when the key is missing.
    std::optional<QString> storedKeyPath(const QString& keyPath) const;
    std::optional<Value> value(const QString& keyPath, const QString& valueName) const;
    // Nothing when the key is missing.
    std::optional<QStringList> subKeyNames(const QString& keyPath) const;
    std::optional<QList<Value>> values(const QString& keyPath) const;

    // Writes create every missing key on the path. A value that exists (in any spelling) is
    // replaced, type and data, and keeps its stored name.
    void createKey(const QString& keyPath);
    void setValue(const QString& keyPath, const Value& value);
    void setString(const QString& keyPath, const QString& valueName, const QString& text);
    void setDWord(const QString& keyPath, const QString& valueName, uint32_t dword);
    void setBinary(const QString& keyPath, const QString& valueName, const QByteArray& data);
    // Deletes the key with all its sub-keys and values. False when it does not exist; the root
    // itself cannot be deleted (false).
    bool deleteKey(const QString& keyPath);
    // False when the key or the value does not exist.
    bool deleteValue(const QString& keyPath, const QString& valueName);

private:
    Store(Hive hive, std::shared_ptr<FileStore> file) : m_hive(hive), m_file(std::move(file)) {}
    Hive m_hive;
    std::shared_ptr<FileStore> m_file;
};

// The non-empty names of a key path.
QStringList splitKeyPath(const QString& keyPath);

} // namespace registry
