/*
 * Keeps each registry root as a tree of KeyNode objects in memory and as a JSON file on disk.
 * Store is a thin handle: forHive() hands out one shared FileStore per file path, reads walk the
 * tree from FileStore::snapshot(), and writes pass a lambda to FileStore::modify(). A published
 * tree is not changed again; modify() loads a new one, changes it and swaps the pointer, so a
 * reader holding the old tree stays valid. Locks are taken in a fixed order: the FileStore mutex
 * first, then the lock file.
 */
#include "RegistryStore.h"

#include "com/SystemError.h"

#include "RegistryTestHooks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QMutexLocker>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace registry {

namespace {

// serialize() writes this number and parse() accepts whole numbers from 1 up to it. A file with a
// higher number is refused but left where it is.
constexpr int kFormatVersion = 1;
// A file with any other identifier counts as damaged and is moved aside, so changing this text
// would set aside every file already written.
const char* const kFormatName = "fq-registry";

QString errnoText(int err)
{
    return com::systemErrorText(err);
}

// ---- Folders -----------------------------------------------------------------------------------

QMutex& settingsMutex()
{
    static QMutex m;
    return m;
}
// Returns a reference to shared state, so callers hold settingsMutex() for as long as they use it.
// An empty string means that no override is set.
QString& userOverride()
{
    static QString s;
    return s;
}
QString& machineOverride()
{
    static QString s;
    return s;
}

// ---- Test hook ---------------------------------------------------------------------------------

QMutex& hookMutex()
{
    static QMutex m;
    return m;
}
testhooks::WriteHook& hookSlot()
{
    static testhooks::WriteHook hook;
    return hook;
}
// Copies the hook under the mutex and calls it after the mutex is released, so a hook may itself
// call setWriteHook() without blocking. modify() holds the store's mutex and file lock at this
// point, so a hook must not use the same store from this thread.
void runHook(testhooks::WriteStage stage, const QString& path)
{
    testhooks::WriteHook hook;
    {
        QMutexLocker lock(&hookMutex());
        hook = hookSlot();
    }
    if (hook)
        hook(stage, path);
}

} // namespace

// ---- The tree ----------------------------------------------------------------------------------

// A key with its values and sub-keys in their stored order, indexed by their case-folded names (a
// key may hold tens of thousands of values: a lookup must not compare with every one). Names are
// compared as the registry compares them: without regard to case, for all of Unicode (simple case
// folding, which is what equal folded names mean). The members below keep the indexes in step;
// nothing else changes values or keys.
struct KeyNode {
    QString name;
    QList<Value> values;
    std::vector<std::unique_ptr<KeyNode>> keys;

    // Gives nullptr for an unknown name. The pointer is not const although the method is, which is
    // why findKey() returns a const one.
    KeyNode* child(const QString& childName) const { return m_keyIndex.value(childName.toCaseFolded()); }
    qsizetype valueIndex(const QString& valueName) const
    {
        return m_valueIndex.value(valueName.toCaseFolded(), -1);
    }
    void appendValue(const Value& value)
    {
        // The size before the append is the position the new value will get, so the index entry
        // has to be made first. Callers check valueIndex() beforehand: a second value with an
        // equal folded name would take over the entry of the first.
        m_valueIndex.insert(value.name.toCaseFolded(), values.size());
        values.append(value);
    }
    void removeValue(qsizetype index)
    {
        values.removeAt(index);
        // Removal shifts every later value, so the positions are rebuilt. With A, B, C at 0, 1, 2,
        // removing index 1 moves C to 1, and its old entry would point past the end.
        m_valueIndex.clear();
        for (qsizetype i = 0; i < values.size(); ++i)
            m_valueIndex.insert(values[i].name.toCaseFolded(), i);
    }
    // The index holds plain pointers while the vector owns the nodes. They stay valid when the
    // vector grows, because only the unique_ptrs move and not the nodes. As with values, callers
    // first make sure that the name is not taken.
    KeyNode& appendKey(std::unique_ptr<KeyNode> key)
    {
        KeyNode& added = *key;
        m_keyIndex.insert(key->name.toCaseFolded(), key.get());
        keys.push_back(std::move(key));
        return added;
    }
    bool removeKey(const QString& keyName)
    {
        // take() removes the index entry before the node is destroyed, so no dangling pointer
        // stays behind. Erasing the owning pointer then frees the whole subtree.
        const KeyNode* doomed = m_keyIndex.take(keyName.toCaseFolded());
        if (!doomed)
            return false;
        std::erase_if(keys, [doomed](const std::unique_ptr<KeyNode>& k) { return k.get() == doomed; });
        return true;
    }

private:
    QHash<QString, qsizetype> m_valueIndex;
    QHash<QString, KeyNode*> m_keyIndex;
};

namespace {

// Walks down one name at a time and stops at the first missing one. An empty list yields the root
// itself, which deleteKey() relies on for top-level keys. The result points into the tree, so the
// caller must keep the tree alive.
const KeyNode* findKey(const KeyNode& root, const QStringList& parts)
{
    const KeyNode* n = &root;
    for (const QString& p : parts) {
        n = n->child(p);
        if (!n)
            return nullptr;
    }
    return n;
}

// Each missing part is created with the spelling given in the path, while existing parts keep
// theirs. If only "A" exists, "A\B\C" adds B and C. created is only ever set to true, so the
// caller must start it at false.
KeyNode& findOrCreateKey(KeyNode& root, const QStringList& parts, bool* created = nullptr)
{
    KeyNode* n = &root;
    for (const QString& p : parts) {
        KeyNode* c = n->child(p);
        if (!c) {
            auto fresh = std::make_unique<KeyNode>();
            fresh->name = p;
            c = &n->appendKey(std::move(fresh));
            if (created)
                *created = true;
        }
        n = c;
    }
    return *n;
}

// ---- File format -------------------------------------------------------------------------------

QString typeName(ValueType t)
{
    switch (t) {
    case ValueType::String:
        return QStringLiteral("REG_SZ");
    case ValueType::DWord:
        return QStringLiteral("REG_DWORD");
    case ValueType::Binary:
        return QStringLiteral("REG_BINARY");
    }
    return QString();
}

QJsonObject valueToJson(const Value& v)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), v.name);
    o.insert(QStringLiteral("type"), typeName(v.type));
    switch (v.type) {
    case ValueType::String:
        o.insert(QStringLiteral("data"), v.text);
        break;
    case ValueType::DWord:
        // JSON numbers are doubles here, and a double holds every 32-bit unsigned number exactly,
        // including 4294967295, which would not fit a signed int.
        o.insert(QStringLiteral("data"), double(v.dword));
        break;
    case ValueType::Binary:
        o.insert(QStringLiteral("data"), QString::fromLatin1(v.binary.toHex()));
        break;
    }
    return o;
}

// Recurses through the sub-keys. Arrays are used for values and keys because their order is part
// of the stored data.
QJsonObject nodeToJson(const KeyNode& n)
{
    QJsonArray values;
    for (const Value& v : n.values)
        values.append(valueToJson(v));
    QJsonArray keys;
    for (const auto& k : n.keys)
        keys.append(nodeToJson(*k));
    QJsonObject o;
    o.insert(QStringLiteral("name"), n.name);
    o.insert(QStringLiteral("values"), values);
    o.insert(QStringLiteral("keys"), keys);
    return o;
}

QByteArray serialize(const KeyNode& root, Hive hive)
{
    QJsonObject top;
    top.insert(QStringLiteral("format"), QString::fromLatin1(kFormatName));
    top.insert(QStringLiteral("version"), kFormatVersion);
    top.insert(QStringLiteral("hive"), hiveName(hive));
    top.insert(QStringLiteral("root"), nodeToJson(root));
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// damaged decides what load() does with the file: true has it moved aside, false leaves it
// untouched. As true is the default, every new failure path in parse() leads to a move unless it
// clears the flag.
struct ParseFailure {
    bool damaged = true; // false: a valid file of a newer format
    QString reason;
};

// Needed because QByteArray::fromHex() skips characters that are not hex digits instead of
// reporting them, so broken data would be read as shorter data. An empty string passes and stands
// for an empty binary value.
bool isHex(const QString& s)
{
    if (s.size() % 2 != 0)
        return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// Builds a node and, by recursion, everything below it. The first problem fills error and returns
// nullptr through all levels, so a file is taken whole or not at all. where is the path of the
// parent and serves only the error messages.
std::unique_ptr<KeyNode> nodeFromJson(const QJsonObject& o, const QString& where, bool isRoot, QString& error)
{
    auto n = std::make_unique<KeyNode>();
    const QJsonValue name = o.value(QStringLiteral("name"));
    const QJsonValue values = o.value(QStringLiteral("values"));
    const QJsonValue keys = o.value(QStringLiteral("keys"));
    if (!name.isString() || !values.isArray() || !keys.isArray()) {
        error = QStringLiteral("Schlüssel \"%1\": \"name\", \"values\" oder \"keys\" fehlt").arg(where);
        return nullptr;
    }
    n->name = name.toString();
    // splitKeyPath() never yields an empty name or one with a backslash, so no key path could
    // reach such a key. Value names are not restricted this way, since the empty one is the
    // default value.
    if (!isRoot && (n->name.isEmpty() || n->name.contains(QLatin1Char('\\')))) {
        error = QStringLiteral("Schlüssel unter \"%1\": ungültiger Name \"%2\"").arg(where, n->name);
        return nullptr;
    }
    // Top-level keys get no leading backslash: "SOFTWARE" below the root gives "SOFTWARE", and
    // "FQ" below that gives "SOFTWARE\FQ".
    const QString path =
        isRoot ? QString() : (where.isEmpty() ? n->name : where + QLatin1Char('\\') + n->name);
    for (const QJsonValue& jv : values.toArray()) {
        if (!jv.isObject()) {
            error = QStringLiteral("Schlüssel \"%1\": ein Wert ist kein Objekt").arg(path);
            return nullptr;
        }
        const QJsonObject vo = jv.toObject();
        const QJsonValue vname = vo.value(QStringLiteral("name"));
        const QJsonValue vtype = vo.value(QStringLiteral("type"));
        const QJsonValue vdata = vo.value(QStringLiteral("data"));
        if (!vname.isString() || !vtype.isString()) {
            error = QStringLiteral("Schlüssel \"%1\": Wert ohne Name oder Typ").arg(path);
            return nullptr;
        }
        Value v;
        v.name = vname.toString();
        const QString t = vtype.toString();
        if (t == QLatin1String("REG_SZ") && vdata.isString()) {
            v.type = ValueType::String;
            v.text = vdata.toString();
        } else if (t == QLatin1String("REG_DWORD") && vdata.isDouble()) {
            const double d = vdata.toDouble();
            // The range is tested first because converting a double outside it to uint32_t is
            // undefined. The round trip then rejects fractions: 1.5 becomes 1, and 1.0 differs
            // from 1.5.
            if (!(d >= 0 && d <= 4294967295.0) || d != double(uint32_t(d))) {
                error = QStringLiteral("Wert \"%1\" in \"%2\": keine 32-Bit-Zahl").arg(v.name, path);
                return nullptr;
            }
            v.type = ValueType::DWord;
            v.dword = uint32_t(d);
        } else if (t == QLatin1String("REG_BINARY") && vdata.isString() && isHex(vdata.toString())) {
            v.type = ValueType::Binary;
            v.binary = QByteArray::fromHex(vdata.toString().toLatin1());
        } else {
            error =
                QStringLiteral("Wert \"%1\" in \"%2\": unbekannter Typ oder falsche Daten").arg(v.name, path);
            return nullptr;
        }
        // The lookup folds case, so "Path" and "PATH" in one key count as duplicates. Letting both
        // in would leave the first one unreachable by name.
        if (n->valueIndex(v.name) >= 0) {
            error = QStringLiteral("Wert \"%1\" in \"%2\" doppelt").arg(v.name, path);
            return nullptr;
        }
        n->appendValue(v);
    }
    for (const QJsonValue& jk : keys.toArray()) {
        if (!jk.isObject()) {
            error = QStringLiteral("Schlüssel \"%1\": ein Unterschlüssel ist kein Objekt").arg(path);
            return nullptr;
        }
        auto child = nodeFromJson(jk.toObject(), path, false, error);
        if (!child)
            return nullptr;
        if (n->child(child->name)) {
            error = QStringLiteral("Schlüssel \"%1\" doppelt").arg(path + QLatin1Char('\\') + child->name);
            return nullptr;
        }
        n->appendKey(std::move(child));
    }
    return n;
}

// Checks from the outside in: JSON syntax, identifier, version, then the tree. The version comes
// before the tree so that a newer layout is reported as newer and not as damaged. On failure it
// returns nullptr with the reason filled in.
std::unique_ptr<KeyNode> parse(const QByteArray& bytes, ParseFailure& failure)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError) {
        failure.reason =
            QStringLiteral("kein gültiges JSON: %1 an Stelle %2").arg(err.errorString()).arg(err.offset);
        return nullptr;
    }
    if (!doc.isObject()) {
        failure.reason = QStringLiteral("kein JSON-Objekt");
        return nullptr;
    }
    const QJsonObject top = doc.object();
    if (top.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName)) {
        failure.reason = QStringLiteral("Kennung \"%1\" fehlt").arg(QLatin1String(kFormatName));
        return nullptr;
    }
    const QJsonValue version = top.value(QStringLiteral("version"));
    // toInt() gives 0 for a number that is not whole, so 1.5 is compared with 0 and rejected.
    if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != double(version.toInt())) {
        failure.reason = QStringLiteral("ungültige Versionsangabe");
        return nullptr;
    }
    if (version.toInt() > kFormatVersion) {
        failure.damaged = false;
        failure.reason =
            QStringLiteral("Format-Version %1 einer neueren Programmversion").arg(version.toInt());
        return nullptr;
    }
    const QJsonValue root = top.value(QStringLiteral("root"));
    if (!root.isObject()) {
        failure.reason = QStringLiteral("\"root\" fehlt");
        return nullptr;
    }
    QString error;
    auto node = nodeFromJson(root.toObject(), QString(), true, error);
    if (!node) {
        failure.reason = error;
        return nullptr;
    }
    // The root has no name of its own, so whatever the file holds there is dropped and written
    // back as an empty name.
    node->name.clear();
    return node;
}

// ---- Files -------------------------------------------------------------------------------------

struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    struct timespec mtime {};
    struct timespec ctime {};
    // Left out of the comparison and kept so that modify() can give the replacement file the same
    // permissions. A chmod is noticed all the same, because it changes ctime.
    mode_t mode = 0;

    static FileId of(const struct stat& st)
    {
        FileId id;
        id.exists = true;
        id.dev = st.st_dev;
        id.ino = st.st_ino;
        id.size = st.st_size;
        id.mtime = st.st_mtim;
        id.ctime = st.st_ctim;
        // Keeps the permission, set-id and sticky bits and drops the file type, which fchmod()
        // does not take.
        id.mode = st.st_mode & 07777;
        return id;
    }
    bool operator==(const FileId& o) const
    {
        if (exists != o.exists)
            return false;
        // Two missing files are equal whatever the other fields hold.
        if (!exists)
            return true;
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
               ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

// Sole owner of a file descriptor, closed on destruction, also when an exception passes through.
// -1 means that it owns nothing.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void adopt(int fd)
    {
        reset();
        m_fd = fd;
    }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    // Gives up ownership without closing, for a caller that needs the result of close() itself.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

// Reads the whole file; false with errno set when it cannot be opened or read.
bool readWhole(int fd, QByteArray& out)
{
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A read of zero bytes is the end of the file and the only successful way out. After an
        // error, out may hold part of the content.
        if (n == 0)
            return true;
        out.append(buf, n);
    }
}

// write() may accept fewer bytes than asked, so the loop goes on with the rest: if 4096 of 10000
// bytes are taken, the next call starts at offset 4096 with 5904 left. A size of zero succeeds
// without a call.
bool writeWhole(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The exclusive lock of a store file, across processes (flock on "<file>.lock") and across the
// threads of this process (each lock opens its own file description).
class FileLock {
public:
    explicit FileLock(const QString& storePath)
    {
        // The lock sits on a separate file because the store file is replaced by rename. A lock on
        // the store file would stay with the old inode, and the next writer would lock the new one
        // without waiting.
        const QString lockPath = storePath + QStringLiteral(".lock");
        m_fd.adopt(::open(nativePath(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        if (m_fd.get() < 0)
            throw StoreError(storePath, QStringLiteral("Die Sperrdatei \"%1\" kann nicht angelegt werden: %2")
                                            .arg(lockPath, errnoText(errno)));
        // Blocks until the holder lets go; a signal only restarts the wait. If this throws, the
        // destructor does not run, but the m_fd member still closes the file.
        while (::flock(m_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                throw StoreError(storePath,
                                 QStringLiteral("Die Sperrdatei \"%1\" kann nicht gesperrt werden: %2")
                                     .arg(lockPath, errnoText(errno)));
        }
    }
    ~FileLock()
    {
        // Unlocks explicitly because a flock belongs to the open file description. If a forked
        // child still shared it, closing the descriptor here would not release the lock.
        if (m_fd.get() >= 0)
            ::flock(m_fd.get(), LOCK_UN);
    }

private:
    Fd m_fd;
};

} // namespace

// ---- One store file ----------------------------------------------------------------------------

class FileStore {
public:
    FileStore(QString path, Hive hive) : m_path(std::move(path)), m_hive(hive) {}

    const QString& path() const { return m_path; }

    // The current content, re-read when the file changed.
    std::shared_ptr<const KeyNode> snapshot();
    // Applies a change under the lock to the file as it is now; writes only when change() says
    // it changed something. Returns what change() returned.
    bool modify(const std::function<bool(KeyNode&)>& change);

private:
    struct Loaded {
        std::unique_ptr<KeyNode> root;
        FileId id;
    };
    // Reads the file; throws StoreError, or DamagedFileError after moving a damaged file aside
    // (which needs the lock: lockHeld tells whether the caller holds it).
    Loaded load(bool lockHeld);
    QString moveAside(const QString& reason);
    void removeStaleTemps();
    // Must be called with the file lock held. Returns the identity of the new file for the cache.
    FileId writeAtomically(const QByteArray& data, mode_t mode);
    QString folder() const { return QFileInfo(m_path).absolutePath(); }

    QString m_path;
    Hive m_hive;
    QMutex m_mutex;
    // Null until the first successful load. It is shared with readers, which may go on using an
    // old tree after this pointer has moved to a new one.
    std::shared_ptr<const KeyNode> m_root;
    // The state of the file that m_root was read from or written to; the two are always set
    // together.
    FileId m_id;
};

FileStore::Loaded FileStore::load(bool lockHeld)
{
    Loaded result;
    Fd fd(::open(nativePath(m_path).constData(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        // A missing file is a normal start: the result is an empty root, and its id says that the
        // file does not exist.
        if (errno == ENOENT) {
            result.root = std::make_unique<KeyNode>();
            return result;
        }
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gelesen werden: %2")
                             .arg(m_path, errnoText(errno)));
    }
    struct stat st {};
    QByteArray bytes;
    // fstat() works on the open file, so the identity belongs to the bytes read even if the path
    // is replaced meanwhile. Taking it before the read means that a later change in place shows up
    // as a different id.
    if (::fstat(fd.get(), &st) != 0 || !readWhole(fd.get(), bytes))
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gelesen werden: %2")
                             .arg(m_path, errnoText(errno)));
    fd.reset();
    result.id = FileId::of(st);
    ParseFailure failure;
    result.root = parse(bytes, failure);
    if (result.root)
        return result;
    // A file of a newer version stays in place, so both reading and modifying fail here without
    // touching it.
    if (!failure.damaged)
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gelesen werden: %2")
                             .arg(m_path, failure.reason));
    if (!lockHeld) {
        // Another process may be replacing the file right now: look again under the lock before
        // moving anything.
        std::optional<FileLock> lock;
        // Without permission to create or open the lock file, for instance in a folder the user
        // cannot write to, the damaged file stays put and the caller gets a plain StoreError.
        try {
            lock.emplace(m_path);
        } catch (const StoreError& e) {
            throw StoreError(
                m_path, QStringLiteral("Die Registrierungsdatei \"%1\" ist beschädigt (%2) und kann nicht "
                                       "beiseitegelegt werden: %3")
                            .arg(m_path, failure.reason, e.message()));
        }
        // Opens and parses the file again, as waiting for the lock may have taken a while. The
        // lock lives until this call returns or throws, so it also covers the move.
        return load(true);
    }
    const QString movedTo = moveAside(failure.reason);
    throw DamagedFileError(m_path, movedTo, failure.reason);
}

// Runs under the file lock, so two processes using this code cannot choose the same target name
// between the test and the rename.
QString FileStore::moveAside(const QString& reason)
{
    const QString base = m_path + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = base;
    // rename() would silently replace an existing target, and the time stamp only resolves
    // seconds. A second damaged file within the same second therefore gets "-2", the next one
    // "-3".
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    if (::rename(nativePath(m_path).constData(), nativePath(target).constData()) != 0)
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" ist beschädigt (%2) und kann nicht "
                                        "beiseitegelegt werden: %3")
                             .arg(m_path, reason, errnoText(errno)));
    // Flushes the folder so that the new name survives a power loss. The move has already
    // happened, so a failure here is ignored.
    const Fd dir(::open(nativePath(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return target;
}

// Only correct under the file lock: a matching file can then not belong to a writer that is still
// at work.
void FileStore::removeStaleTemps()
{
    const QFileInfo info(m_path);
    QDir dir(info.absolutePath());
    const QStringList stale = dir.entryList({info.fileName() + QStringLiteral(".tmp-*")},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        dir.remove(name);
}

// Whether writes are flushed to the disk before the rename. The rename alone keeps a crashed writer
// from leaving half a file; the flush also survives a power loss. Test runs, which write thousands of
// short-lived files, switch it off with FQ_REGISTRY_NO_FSYNC=1.
static bool flushToDisk()
{
    // The variable is read once, at the first call, and later changes have no effect. Unset or
    // non-numeric text counts as 0 and keeps flushing on; any other whole number switches it off.
    static const bool flush = qEnvironmentVariableIntValue("FQ_REGISTRY_NO_FSYNC") == 0;
    return flush;
}

FileId FileStore::writeAtomically(const QByteArray& data, mode_t mode)
{
    // The temporary file is in the same folder because rename() replaces atomically only within
    // one file system. mkostemp() overwrites the X characters in this buffer, which afterwards
    // holds the real name.
    QByteArray tmpl = nativePath(m_path + QStringLiteral(".tmp-XXXXXX"));
    Fd fd(::mkostemp(tmpl.data(), O_CLOEXEC));
    if (fd.get() < 0)
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht geschrieben werden: %2")
                             .arg(m_path, errnoText(errno)));
    // Takes the error number as an argument because close() and unlink() may change errno before
    // the message is built.
    auto fail = [&](int err) {
        fd.reset();
        ::unlink(tmpl.constData());
        return StoreError(m_path,
                          QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht geschrieben werden: %2")
                              .arg(m_path, errnoText(err)));
    };
    // mkostemp() creates the file with mode 0600, so the intended mode is set here, before the
    // file becomes visible under its final name.
    if (::fchmod(fd.get(), mode) != 0)
        throw fail(errno);
    // Written in two parts so that the test hook can run while the file is incomplete. With 101
    // bytes, 50 are written before the hook and 51 after it.
    const qsizetype half = data.size() / 2;
    if (!writeWhole(fd.get(), data.constData(), half))
        throw fail(errno);
    runHook(testhooks::WriteStage::TempPartlyWritten, m_path);
    if (!writeWhole(fd.get(), data.constData() + half, data.size() - half))
        throw fail(errno);
    // Must come before the rename; otherwise a power loss could leave the final name on a file
    // whose content never reached the disk.
    if (flushToDisk() && ::fsync(fd.get()) != 0)
        throw fail(errno);
    // close() can report a late write error, so it is checked before the old file is replaced.
    // release() comes first so that neither fail() nor the destructor closes the number a second
    // time.
    if (::close(fd.release()) != 0)
        throw fail(errno);
    if (::rename(tmpl.constData(), nativePath(m_path).constData()) != 0)
        throw fail(errno);
    if (flushToDisk()) {
        const Fd dir(::open(nativePath(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() >= 0)
            ::fsync(dir.get());
    }
    // The identity is read after the rename because renaming may itself change ctime; an earlier
    // one could force a needless reload. If stat() fails, the data is still written, so this is no
    // error: the empty id only makes the next snapshot() compare again.
    struct stat st {};
    if (::stat(nativePath(m_path).constData(), &st) != 0)
        return FileId{};
    return FileId::of(st);
}

// Costs one stat() while the file is unchanged. Reading needs no file lock, since writers swap in
// complete files by rename. If loading throws, the cache keeps its previous state.
std::shared_ptr<const KeyNode> FileStore::snapshot()
{
    QMutexLocker guard(&m_mutex);
    struct stat st {};
    FileId now;
    if (::stat(nativePath(m_path).constData(), &st) == 0)
        now = FileId::of(st);
    else if (errno != ENOENT)
        throw StoreError(m_path,
                         QStringLiteral("Die Registrierungsdatei \"%1\" kann nicht gelesen werden: %2")
                             .arg(m_path, errnoText(errno)));
    // The test of m_root matters at the start: a default m_id equals the id of a missing file, and
    // a null tree would be returned.
    if (m_root && now == m_id)
        return m_root;
    Loaded loaded = load(false);
    m_root = std::shared_ptr<const KeyNode>(std::move(loaded.root));
    m_id = loaded.id;
    return m_root;
}

bool FileStore::modify(const std::function<bool(KeyNode&)>& change)
{
    QMutexLocker guard(&m_mutex);
    // The folder has to exist before the lock, because the lock file is created in it.
    if (!QDir().mkpath(folder()))
        throw StoreError(m_path,
                         QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden").arg(folder()));
    FileLock lock(m_path);
    runHook(testhooks::WriteStage::Locked, m_path);
    removeStaleTemps();
    // Always reads the file instead of using the cache, which may be behind another process and
    // whose tree readers may be holding. A damaged file throws here, so the change is not applied.
    Loaded loaded = load(true);
    const bool changed = change(*loaded.root);
    if (changed) {
        // Used only for a new file: the user's root is private, the machine's root is readable by
        // everyone. An existing file keeps its mode, so one set to 0640 stays 0640 after the
        // rewrite.
        const mode_t defaultMode = m_hive == Hive::CurrentUser ? 0600 : 0644;
        const mode_t mode = loaded.id.exists ? loaded.id.mode : defaultMode;
        loaded.id = writeAtomically(serialize(*loaded.root, m_hive), mode);
    }
    // Reached only when nothing threw, so a failed write leaves the old tree and id in place. An
    // unchanged tree is kept as well, as it was just read.
    m_root = std::shared_ptr<const KeyNode>(std::move(loaded.root));
    m_id = loaded.id;
    return changed;
}

// ---- Public parts ------------------------------------------------------------------------------

std::optional<Hive> hiveFromHandle(int64_t handle)
{
    const uint32_t h = uint32_t(handle);
    // Rejects numbers that do not fit 32 bits, as 0x180000001 would otherwise match by its low
    // half. Negative input is meant to work: -2147483647 converts to 0x80000001, the current
    // user's root.
    if (handle < INT32_MIN || handle > int64_t(UINT32_MAX))
        return std::nullopt;
    if (h == uint32_t(Hive::CurrentUser))
        return Hive::CurrentUser;
    if (h == uint32_t(Hive::LocalMachine))
        return Hive::LocalMachine;
    return std::nullopt;
}

QString hiveName(Hive hive)
{
    return hive == Hive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                     : QStringLiteral("HKEY_LOCAL_MACHINE");
}

Value Value::string(const QString& name, const QString& text)
{
    Value v;
    v.name = name;
    v.type = ValueType::String;
    v.text = text;
    return v;
}

Value Value::number(const QString& name, uint32_t dword)
{
    Value v;
    v.name = name;
    v.type = ValueType::DWord;
    v.dword = dword;
    return v;
}

Value Value::bytes(const QString& name, const QByteArray& binary)
{
    Value v;
    v.name = name;
    v.type = ValueType::Binary;
    v.binary = binary;
    return v;
}

StoreError::StoreError(const QString& path, const QString& message)
    : std::runtime_error(message.toStdString()), m_path(path), m_message(message)
{
}

// All three texts go into one arg() call, which replaces them together, so a "%1" inside a path or
// reason is not taken for a placeholder.
DamagedFileError::DamagedFileError(const QString& path, const QString& movedTo, const QString& reason)
    : StoreError(path,
                 QStringLiteral("Die Registrierungsdatei \"%1\" ist beschädigt (%2). Sie wurde nach \"%3\" "
                                "verschoben; die Einstellungen beginnen leer.")
                     .arg(path, reason, movedTo)),
      m_movedTo(movedTo), m_reason(reason)
{
}

void setUserDirectory(const QString& dir)
{
    QMutexLocker lock(&settingsMutex());
    userOverride() = dir;
}

void setMachineDirectory(const QString& dir)
{
    QMutexLocker lock(&settingsMutex());
    machineOverride() = dir;
}

QString userDirectory()
{
    {
        QMutexLocker lock(&settingsMutex());
        if (!userOverride().isEmpty())
            return QDir::cleanPath(userOverride());
    }
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored and the default below the home folder is used.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg + QStringLiteral("/fq"));
    return QDir::cleanPath(QDir::homePath() + QStringLiteral("/.config/fq"));
}

QString machineDirectory()
{
    {
        QMutexLocker lock(&settingsMutex());
        if (!machineOverride().isEmpty())
            return QDir::cleanPath(machineOverride());
    }
    const QString dir = qEnvironmentVariable("FQ_REGISTRY_DIR");
    // Unlike XDG_CONFIG_HOME, a relative folder is accepted here and resolved against the current
    // directory at the time of the call.
    if (!dir.isEmpty())
        return QDir::cleanPath(QDir(dir).absolutePath());
    return QStringLiteral("/etc/fq");
}

QString storeFilePath(Hive hive)
{
    return hive == Hive::CurrentUser ? userDirectory() + QStringLiteral("/HKEY_CURRENT_USER.json")
                                     : machineDirectory() + QStringLiteral("/HKEY_LOCAL_MACHINE.json");
}

// Saves and sets both overrides under one lock, so no other thread sees only one of them changed.
// Nested objects must end in reverse order, since each one restores what it found.
DirectoryOverride::DirectoryOverride(const QString& userDir, const QString& machineDir)
{
    QMutexLocker lock(&settingsMutex());
    m_oldUser = userOverride();
    m_oldMachine = machineOverride();
    userOverride() = userDir;
    machineOverride() = machineDir;
}

DirectoryOverride::~DirectoryOverride()
{
    QMutexLocker lock(&settingsMutex());
    userOverride() = m_oldUser;
    machineOverride() = m_oldMachine;
}

QStringList splitKeyPath(const QString& keyPath)
{
    return keyPath.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Every Store for the same path shares one FileStore, and with it the cache and the mutex. The map
// keeps its entries until the process ends. A Store stays with the file it was made for, even if
// the folders change later.
Store Store::forHive(Hive hive)
{
    static QMutex mutex;
    static std::map<QString, std::shared_ptr<FileStore>> files;
    const QString path = storeFilePath(hive);
    QMutexLocker lock(&mutex);
    auto& slot = files[path];
    if (!slot)
        slot = std::make_shared<FileStore>(path, hive);
    return Store(hive, slot);
}

QString Store::filePath() const
{
    return m_file->path();
}

bool Store::keyExists(const QString& keyPath) const
{
    // The temporary snapshot lives until the end of the whole expression, so the pointer is
    // compared while its tree still exists.
    return findKey(*m_file->snapshot(), splitKeyPath(keyPath)) != nullptr;
}

std::optional<QString> Store::storedKeyPath(const QString& keyPath) const
{
    // Holding the shared pointer in a local keeps the tree alive while n points into it, even if
    // another thread publishes a new one. The other reading members do the same.
    const auto root = m_file->snapshot();
    const KeyNode* n = root.get();
    QStringList stored;
    for (const QString& p : splitKeyPath(keyPath)) {
        n = n->child(p);
        if (!n)
            return std::nullopt;
        stored.append(n->name);
    }
    return stored.join(QLatin1Char('\\'));
}

std::optional<Value> Store::value(const QString& keyPath, const QString& valueName) const
{
    const auto root = m_file->snapshot();
    const KeyNode* n = findKey(*root, splitKeyPath(keyPath));
    if (!n)
        return std::nullopt;
    const qsizetype i = n->valueIndex(valueName);
    if (i < 0)
        return std::nullopt;
    return n->values[i];
}

std::optional<QStringList> Store::subKeyNames(const QString& keyPath) const
{
    const auto root = m_file->snapshot();
    const KeyNode* n = findKey(*root, splitKeyPath(keyPath));
    if (!n)
        return std::nullopt;
    QStringList names;
    for (const auto& k : n->keys)
        names.append(k->name);
    return names;
}

std::optional<QList<Value>> Store::values(const QString& keyPath) const
{
    const auto root = m_file->snapshot();
    const KeyNode* n = findKey(*root, splitKeyPath(keyPath));
    if (!n)
        return std::nullopt;
    return n->values;
}

void Store::createKey(const QString& keyPath)
{
    const QStringList parts = splitKeyPath(keyPath);
    m_file->modify([&](KeyNode& root) {
        bool created = false;
        findOrCreateKey(root, parts, &created);
        // False when every part already existed, which also holds for an empty path; modify() then
        // writes nothing.
        return created;
    });
}

void Store::setValue(const QString& keyPath, const Value& value)
{
    const QStringList parts = splitKeyPath(keyPath);
    m_file->modify([&](KeyNode& root) {
        bool created = false;
        KeyNode& key = findOrCreateKey(root, parts, &created);
        const qsizetype i = key.valueIndex(value.name);
        if (i < 0) {
            key.appendValue(value);
            return true;
        }
        Value replaced = value;
        // Keeps the stored spelling: writing "PATH" over "Path" changes the data but not the name.
        // The folded name stays the same, so the position in the index remains right. It also
        // makes the comparison below ignore a difference in spelling.
        replaced.name = key.values[i].name;
        // Writing a value that is already there, with the same type and data, does not touch the
        // file.
        if (key.values[i] == replaced)
            return created;
        key.values[i] = replaced;
        return true;
    });
}

void Store::setString(const QString& keyPath, const QString& valueName, const QString& text)
{
    setValue(keyPath, Value::string(valueName, text));
}

void Store::setDWord(const QString& keyPath, const QString& valueName, uint32_t dword)
{
    setValue(keyPath, Value::number(valueName, dword));
}

void Store::setBinary(const QString& keyPath, const QString& valueName, const QByteArray& data)
{
    setValue(keyPath, Value::bytes(valueName, data));
}

bool Store::deleteKey(const QString& keyPath)
{
    const QStringList parts = splitKeyPath(keyPath);
    // Answers for the root before modify(), so neither the folder nor the lock file is created for
    // it.
    if (parts.isEmpty())
        return false;
    return m_file->modify([&](KeyNode& root) {
        // The parent is looked up because it owns the node to be removed: for "A\B\C" that is
        // "A\B", and for "A" the empty list gives the root. The cast is sound, as the root passed
        // in is not const.
        KeyNode* parent = const_cast<KeyNode*>(findKey(root, parts.mid(0, parts.size() - 1)));
        if (!parent)
            return false;
        return parent->removeKey(parts.last());
    });
}

bool Store::deleteValue(const QString& keyPath, const QString& valueName)
{
    const QStringList parts = splitKeyPath(keyPath);
    return m_file->modify([&](KeyNode& root) {
        // An empty path is allowed here and addresses the values of the root itself.
        KeyNode* key = const_cast<KeyNode*>(findKey(root, parts));
        if (!key)
            return false;
        const qsizetype i = key->valueIndex(valueName);
        if (i < 0)
            return false;
        key->removeValue(i);
        return true;
    });
}

namespace testhooks {
// An empty hook switches the calls off. A hook that runHook() has already copied may still run
// after this returns.
void setWriteHook(WriteHook hook)
{
    QMutexLocker lock(&hookMutex());
    hookSlot() = std::move(hook);
}
} // namespace testhooks

} // namespace registry
