#pragma once
// A disk that runs out of room where a test says, under the project files that SQLite writes: a VFS
// of SQLite over its default one (the unix VFS), made the default while a LimitedDisk lives, so
// that every connection opened meanwhile, the program's own through its open routine included,
// writes through it. It counts the bytes by which the files of the databases (main files and their
// journals) grow, and refuses a write that would let them grow beyond the room the test gives with
// SQLITE_FULL, as the unix VFS does when the disk has no room left (ENOSPC); what a file gives back
// (a journal deleted or truncated) is room again. It can also refuse the n-th write from a mark,
// with an error code the test names (SQLITE_IOERR_WRITE, say). Temporary files of the engine pass
// uncounted.
//
//   testenv::LimitedDisk disk;          // before the project opens
//   disk.mark();  ...run...;  const qint64 needed = disk.peakGrowth();
//   disk.setRoom(needed / 2);           // the next run finds the disk full halfway
#include <QtGlobal>

namespace testenv {

class LimitedDisk {
public:
    LimitedDisk();
    // The unix VFS the default again; connections still open on this one go on without a limit.
    ~LimitedDisk();
    LimitedDisk(const LimitedDisk&) = delete;
    LimitedDisk& operator=(const LimitedDisk&) = delete;

    // From now on the files may grow by at most bytes in all (negative: as much as they like).
    void setRoom(qint64 bytes);
    // Refuses the n-th write from now (1: the next) with code, once; n 0: none.
    void failWrite(int n, int code);
    // Starts the count of peakGrowth and writes.
    void mark();
    // The most the files were larger than at the mark, in bytes, since the mark.
    qint64 peakGrowth() const;
    // The writes since the mark, those refused included.
    int writes() const;
    // The writes refused since the mark.
    int refused() const;
};

} // namespace testenv
