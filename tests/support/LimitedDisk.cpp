/*
 * Wraps the unix VFS of SQLite in one that keeps a ledger of file sizes and can refuse writes.
 * Opening a file places a small header before the unix file object; each call on the file then
 * goes through that header to the real one, and only writes, truncations and size hints are
 * treated specially. The ledger, limit and counters live in one state shared by the whole process,
 * so LimitedDisk objects are mere handles to it and must not overlap. Nothing here takes a lock
 * around that state.
 */
#include "LimitedDisk.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace testenv {

namespace {

const char* const kDiskVfsName = "fq-limited-disk";

// One file opened through the VFS: the file of the unix VFS follows it in the same allocation.
struct DiskFile {
    // Must stay the first member: SQLite hands back a pointer to it, which the callbacks cast to
    // the whole DiskFile.
    sqlite3_file base;
    sqlite3_file* real;
    const char* path; // the name SQLite gave the open (it lives while the file is open); null: a
                      // temporary file, not counted
};

struct DiskState {
    sqlite3_vfs* unix = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
    bool methodsSet = false;
    std::map<std::string, sqlite3_int64> sizes; // of the counted files there are now
    sqlite3_int64 total = 0;                    // their sum
    // An absolute value for total, not the room left.
    sqlite3_int64 limit = -1;                   // the sum they may reach; -1: none
    sqlite3_int64 marked = 0;
    sqlite3_int64 peak = 0;
    int writes = 0;       // since the process began
    int markedWrites = 0; // writes at the mark
    int failAt = 0;       // the number of the write refused (0: none)
    int failCode = SQLITE_FULL;
    int refused = 0;
};

// The state outlives every LimitedDisk, because connections still open afterwards keep using its
// VFS and method table.
DiskState& disk()
{
    static DiskState state;
    return state;
}

sqlite3_file* realOf(sqlite3_file* file)
{
    return reinterpret_cast<DiskFile*>(file)->real;
}

// Whether the sum may grow by bytes; counts a refusal when not.
bool roomFor(sqlite3_int64 bytes)
{
    DiskState& d = disk();
    // Steps that shrink a file or leave its size alone pass even when the total already stands
    // above the limit.
    if (bytes <= 0 || d.limit < 0 || d.total + bytes <= d.limit)
        return true;
    ++d.refused;
    return false;
}

// Books the new size of one file. A path not yet listed starts at 0, so a first size of 4096 adds
// 4096 to the total, and a later 12288 adds the 8192 between them. The peak is kept relative to
// the mark.
void resize(const char* path, sqlite3_int64 size)
{
    DiskState& d = disk();
    sqlite3_int64& now = d.sizes[path];
    d.total += size - now;
    now = size;
    d.peak = std::max(d.peak, d.total - d.marked);
}

// The size stays in the ledger, since closing a file does not remove it from the disk; diskDelete
// takes it out.
int diskClose(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
}

int diskRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

int diskWrite(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    DiskState& d = disk();
    const DiskFile* f = reinterpret_cast<const DiskFile*>(file);
    // Each write is counted before anything else, those to temporary files and those refused
    // included. The counter passes failAt just once, so one setting refuses one write and a retry
    // goes through.
    if (++d.writes == d.failAt) {
        ++d.refused;
        return d.failCode;
    }
    sqlite3_int64 end = 0;
    if (f->path) {
        // Only bytes past the present end need room. In a file of 8192 bytes, writing 4096 at
        // offset 4096 ends at 8192 and needs none; at offset 8192 it ends at 12288 and needs 4096.
        end = std::max(d.sizes[f->path], offset + amount);
        if (!roomFor(end - d.sizes[f->path]))
            return SQLITE_FULL;
    }
    const int rc = f->real->pMethods->xWrite(f->real, buffer, amount, offset);
    // Booked only after success, so a write the unix VFS refuses leaves the ledger as it was.
    if (rc == SQLITE_OK && f->path)
        resize(f->path, end);
    return rc;
}

int diskTruncate(sqlite3_file* file, sqlite3_int64 size)
{
    const DiskFile* f = reinterpret_cast<const DiskFile*>(file);
    // A truncation can also lengthen a file, and then it needs room like a write; a shorter size
    // always passes.
    if (f->path && !roomFor(size - disk().sizes[f->path]))
        return SQLITE_FULL;
    const int rc = f->real->pMethods->xTruncate(f->real, size);
    if (rc == SQLITE_OK && f->path)
        resize(f->path, size);
    return rc;
}

int diskSync(sqlite3_file* file, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int diskFileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

int diskLock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xLock(real, level);
}

int diskUnlock(sqlite3_file* file, int level)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnlock(real, level);
}

int diskCheckReservedLock(sqlite3_file* file, int* out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, out);
}

int diskFileControl(sqlite3_file* file, int op, void* arg)
{
    // A hint of the size to come would let the unix VFS take room (in chunks) past the count.
    if (op == SQLITE_FCNTL_SIZE_HINT)
        return SQLITE_OK;
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFileControl(real, op, arg);
}

int diskSectorSize(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int diskDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

int diskShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmMap(real, region, size, extend, out);
}

int diskShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmLock(real, offset, n, flags);
}

void diskShmBarrier(sqlite3_file* file)
{
    sqlite3_file* real = realOf(file);
    real->pMethods->xShmBarrier(real);
}

int diskShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int diskFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xFetch(real, offset, amount, out);
}

int diskUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    sqlite3_file* real = realOf(file);
    return real->pMethods->xUnfetch(real, offset, page);
}

int diskOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    DiskState& d = disk();
    DiskFile* f = reinterpret_cast<DiskFile*>(file);
    // SQLite calls xClose after a failed open only if pMethods is set, so it stays null until the
    // real file has methods of its own.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    const bool counted =
        name && (flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    f->path = counted ? name : nullptr;
    const int rc = d.unix->xOpen(d.unix, name, f->real, flags, outFlags);
    // With methods set the open goes on to the wrapper even when rc is an error, so that SQLite's
    // xClose reaches the real file.
    if (!f->real->pMethods)
        return rc;
    // Filled once and shared by all files. The version is capped at 3 because the table holds the
    // methods up to that version and no later ones.
    if (!d.methodsSet) {
        d.methods = sqlite3_io_methods{std::min(f->real->pMethods->iVersion, 3),
                                       diskClose,
                                       diskRead,
                                       diskWrite,
                                       diskTruncate,
                                       diskSync,
                                       diskFileSize,
                                       diskLock,
                                       diskUnlock,
                                       diskCheckReservedLock,
                                       diskFileControl,
                                       diskSectorSize,
                                       diskDeviceCharacteristics,
                                       diskShmMap,
                                       diskShmLock,
                                       diskShmBarrier,
                                       diskShmUnmap,
                                       diskFetch,
                                       diskUnfetch};
        d.methodsSet = true;
    }
    f->base.pMethods = &d.methods;
    // A file may already have content when first seen, so its size is taken from the disk; later
    // opens find it listed. Opening an existing database after mark() therefore counts its whole
    // size as growth.
    if (rc == SQLITE_OK && f->path && !d.sizes.count(f->path)) {
        sqlite3_int64 size = 0;
        if (f->real->pMethods->xFileSize(f->real, &size) == SQLITE_OK)
            resize(f->path, size);
    }
    return rc;
}

int diskDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    DiskState& d = disk();
    const int rc = d.unix->xDelete(d.unix, name, syncDir);
    // Setting the size to 0 first takes the bytes out of the total; erasing the entry alone would
    // leave them counted.
    if (rc == SQLITE_OK && name && d.sizes.count(name)) {
        resize(name, 0);
        d.sizes.erase(name);
    }
    return rc;
}

} // namespace

LimitedDisk::LimitedDisk()
{
    DiskState& d = disk();
    // Built once per process. Copying the unix VFS keeps its own functions for everything but open
    // and delete, and the larger szOsFile makes SQLite allocate room for both the header and the
    // unix file behind it.
    if (!d.unix) {
        sqlite3_initialize();
        d.unix = sqlite3_vfs_find("unix");
        d.vfs = *d.unix;
        d.vfs.szOsFile = int(sizeof(DiskFile)) + d.unix->szOsFile;
        d.vfs.zName = kDiskVfsName;
        d.vfs.pNext = nullptr;
        d.vfs.xOpen = diskOpen;
        d.vfs.xDelete = diskDelete;
    }
    // The settings of an earlier LimitedDisk would otherwise still be in force.
    d.limit = -1;
    d.failAt = 0;
    mark();
    sqlite3_vfs_register(&d.vfs, 1);
}

LimitedDisk::~LimitedDisk()
{
    DiskState& d = disk();
    d.limit = -1;
    d.failAt = 0;
    sqlite3_vfs_register(d.unix, 1);
}

void LimitedDisk::setRoom(qint64 bytes)
{
    DiskState& d = disk();
    // With a total of 100000, a room of 4096 gives a limit of 104096. Deleting a journal of 2000
    // bytes later lowers the total, so those bytes can be used again.
    d.limit = bytes < 0 ? -1 : d.total + bytes;
}

void LimitedDisk::failWrite(int n, int code)
{
    DiskState& d = disk();
    // After 40 writes, n 1 gives 41, which diskWrite reaches on its next count. The 0 for none
    // never matches, because the count is raised before it is compared.
    d.failAt = n > 0 ? d.writes + n : 0;
    d.failCode = code;
}

void LimitedDisk::mark()
{
    DiskState& d = disk();
    // The running totals are not reset, since limit and failAt are expressed on their scales; only
    // the starting points move.
    d.marked = d.total;
    d.peak = 0;
    d.markedWrites = d.writes;
    d.refused = 0;
}

qint64 LimitedDisk::peakGrowth() const
{
    return disk().peak;
}

int LimitedDisk::writes() const
{
    return disk().writes - disk().markedWrites;
}

int LimitedDisk::refused() const
{
    return disk().refused;
}

} // namespace testenv
