#pragma once
// A byte stream of typed records from one process to another through a named shared-memory
// object. One side is the server (it creates the object and writes the header), the other the
// client (it opens it); after the start-up handshake both sides hold one stream: in use one side
// writes and the other reads. A writer blocks while the buffer is too full, a reader waits for
// data. Records are raw values (2, 4 or 8 bytes, in memory order) and counted texts (a 4-byte
// length, then the characters without terminator).
//
// The shared object is the POSIX shared memory "/<name>": the name holds only letters, digits,
// "_", "-" and "." (not first) and at most 200 characters. The server creates it exclusively with
// mode 0600 (an object of that name that it cannot remove is refused); the client opens only an
// object of its own user with no rights for others. Its layout begins with the header
// CVykMyRingBuffer and the data area; the process-shared mutex and the two wake-up semaphores
// follow. The name is removed once the client has come, so no object outlives its two sides.
//
// Every failure throws a CVykException (number 5) with a German text.

#include "VykDefs.h"

#include <cstdint>

// The header at the start of the shared memory.
struct CVykMyRingBuffer {
    uint32_t capacity;      // bytes in the data area
    uint32_t readPosition;  // offset of the next unread byte, 0 to capacity
    uint32_t writePosition; // offset where the next byte goes, 0 to capacity
    // the data area (capacity bytes) follows
};

struct VykRingSync;

class CVykRingBuffer {
public:
    static constexpr int kErrorNumber = 5;
    static constexpr unsigned long kMaxCapacity = 1ul << 30;
    static constexpr std::size_t kMaxName = 200;

    // The server (server not 0) makes a buffer of size bytes (1 to kMaxCapacity) and waits up to
    // timeout milliseconds for its client; a client waits as long for its server and takes the
    // capacity the server made (its size is not used).
    CVykRingBuffer(const char* name, int server, unsigned long size, unsigned long timeout);
    // The server of "Ring-<process id>-<n>-Buffer", 64000 bytes, 60 s for the client.
    CVykRingBuffer();
    virtual ~CVykRingBuffer();
    CVykRingBuffer(const CVykRingBuffer&) = delete;
    CVykRingBuffer& operator=(const CVykRingBuffer&) = delete;

    void Close();

    int Write(double value) { return writeBytes(&value, sizeof value); }
    int Write(int32_t value) { return writeBytes(&value, sizeof value); }
    int Write(long value) { return Write(static_cast<int32_t>(value)); }
    int Write(float value) { return writeBytes(&value, sizeof value); }
    int Write(short value) { return writeBytes(&value, sizeof value); }
    int Write(const char* text);
    int Write(const CString& text);

    // 0, or 1 when the data did not arrive (nothing consumed).
    int Read(double& value) { return readBytes(&value, sizeof value); }
    int Read(int32_t& value) { return readBytes(&value, sizeof value); }
    int Read(long& value);
    int Read(float& value) { return readBytes(&value, sizeof value); }
    int Read(short& value) { return readBytes(&value, sizeof value); }
    // A text into a buffer of size bytes. A text of size characters or more is consumed but not
    // stored: result 1 and an empty buffer.
    int Read(char* buffer, std::size_t size);
    // A text into a buffer of at least GetCapacity() + 1 bytes (no text is longer).
    int Read(char* buffer) { return Read(buffer, static_cast<std::size_t>(m_capacity) + 1); }
    int Read(CString& text);

    void Flush();
    int IsEmpty();
    const char* GetName() const { return m_name; }
    unsigned long GetCapacity() const { return m_capacity; }
    int IsServer() const { return m_server; }

    // Checks a buffer name (see above).
    static bool IsValidName(const char* name);

private:
    void open(const char* name, int server, unsigned long size, unsigned long timeout);
    int writeBytes(const void* data, std::size_t n);
    int readBytes(void* data, std::size_t n);
    // Both positions, checked against the capacity (a damaged header throws).
    void positions(uint32_t& read, uint32_t& write) const;
    // Moves a position on by n bytes (under the mutex).
    void advance(uint32_t CVykMyRingBuffer::*position, std::size_t n);
    unsigned char* data() const;
    void reset();

    char m_name[kMaxName + 1] = {};
    int m_server = 0;
    int m_fd = -1;
    char m_path[kMaxName + 2] = {}; // "/<name>" while the name exists
    CVykMyRingBuffer* m_header = nullptr;
    VykRingSync* m_sync = nullptr;
    std::size_t m_mappedSize = 0;
    uint32_t m_capacity = 0;
};
