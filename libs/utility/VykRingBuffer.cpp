/*
 * Passes a byte stream from one process to another through a ring of fixed capacity in POSIX
 * shared memory. The server creates the object, marks it ready and waits for the client; the
 * client polls for the name, checks what it finds and reports itself. After that the writer copies
 * bytes in and advances the write position, and the reader copies them out and advances the read
 * position, with semaphores waking the side that waits. The mutex guards the two positions, not
 * the copying, so the scheme needs a single writer and a single reader at a time.
 */
#include "VykRingBuffer.h"

#include "VykException.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

// The synchronisation objects in the shared memory, behind the data area.
struct VykRingSync {
    uint32_t ready; // kReady once the server has written the header and made the objects
    pthread_mutex_t mutex;
    sem_t readEvent;   // space freed
    sem_t writeEvent;  // data written
    sem_t clientEvent; // the client has come
};

namespace {

constexpr uint32_t kReady = 0x52696E67u;
constexpr std::size_t kHeaderSize = 12;
constexpr std::size_t kSlack = 3;

const char* const kNoFile = "Konnte die Datei nicht öffnen.";
const char* const kNoMapping = "Fehler bei CreateFileMapping.";
const char* const kNoView = "Fehler bei MapViewOfFile.";
const char* const kNoMutex = "Fehler bei CreateMutex.";
const char* const kNoReadEvent = "Fehler bei CreateReadEvent.";
const char* const kNoWriteEvent = "Fehler bei CreateWriteEvent.";
const char* const kNoServer = "Kein Server innerhalb der Wartezeit gefunden.";
const char* const kNoClient = "Kein Client innerhalb der Wartezeit gefunden.";
const char* const kWriteTooLarge = "Zu schreibendes Objekt ist größer als der Ringbuffer.";
const char* const kReadTooLarge = "Zu lesendes Objekt ist größer als der Ringbuffer.";
const char* const kBadName = "Ungültiger Name des Ringbuffers.";
const char* const kDamaged = "Der Ringbuffer ist beschädigt.";

// Rounds up to a multiple of 64 so that the mutex and semaphores are aligned: a capacity of 64000
// ends at 64015, giving offset 64064. Both processes compute this for themselves, so they must use
// the same formula.
std::size_t syncOffset(uint32_t capacity)
{
    const std::size_t end = kHeaderSize + capacity + kSlack;
    return (end + 63) / 64 * 64;
}

std::size_t mappedSize(uint32_t capacity)
{
    return syncOffset(capacity) + sizeof(VykRingSync);
}

[[noreturn]] void fail(const char* text)
{
    VykThrow(CVykRingBuffer::kErrorNumber, text);
}

// Sets an event: wakes one waiter, or the next one to wait; repeated sets do not pile up.
void setEvent(sem_t* event)
{
    int value = 0;
    // One pending wake-up is enough. Piled-up ones would be stale by the time they are used, and
    // readBytes gives up after four waits.
    if (sem_getvalue(event, &value) == 0 && value > 0)
        return;
    sem_post(event);
}

void waitEvent(sem_t* event)
{
    while (sem_wait(event) != 0 && errno == EINTR) {
    }
}

// False when the time ran out.
bool waitEvent(sem_t* event, unsigned long timeoutMs)
{
    struct timespec deadline {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += static_cast<time_t>(timeoutMs / 1000);
    deadline.tv_nsec += static_cast<long>(timeoutMs % 1000) * 1000000L;
    // The nanoseconds must stay below one second or sem_timedwait fails: 0.7 s plus 2500 ms gives
    // 2 s and 1200000000 ns, carried to 3 s and 200000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    for (;;) {
        if (sem_timedwait(event, &deadline) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

class Lock {
public:
    explicit Lock(pthread_mutex_t* mutex) : m_mutex(mutex)
    {
        // EOWNERDEAD still hands over the lock. Unless the mutex is marked consistent before the
        // unlock, it becomes unusable for both sides.
        if (pthread_mutex_lock(m_mutex) == EOWNERDEAD)
            pthread_mutex_consistent(m_mutex); // the other side died holding it; the positions are whole
    }
    ~Lock() { pthread_mutex_unlock(m_mutex); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    pthread_mutex_t* m_mutex;
};

int g_defaultBuffers = 0;

} // namespace

bool CVykRingBuffer::IsValidName(const char* name)
{
    if (!name || !name[0] || name[0] == '.')
        return false;
    const std::size_t length = std::strlen(name);
    if (length > kMaxName)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

CVykRingBuffer::CVykRingBuffer(const char* name, int server, unsigned long size, unsigned long timeout)
{
    open(name, server, size, timeout);
}

CVykRingBuffer::CVykRingBuffer()
{
    // The counter keeps several default buffers of one process apart, as in Ring-1234-2-Buffer.
    // This constructor makes a server and blocks up to 60 seconds for its client.
    ++g_defaultBuffers;
    char name[64];
    std::snprintf(name, sizeof name, "Ring-%d-%d-Buffer", static_cast<int>(getpid()), g_defaultBuffers);
    open(name, 1, 64000, 60000);
}

CVykRingBuffer::~CVykRingBuffer()
{
    Close();
}

void CVykRingBuffer::reset()
{
    m_name[0] = '\0';
    m_path[0] = '\0';
    m_server = 0;
    m_fd = -1;
    m_header = nullptr;
    m_sync = nullptr;
    m_mappedSize = 0;
    m_capacity = 0;
}

void CVykRingBuffer::Close()
{
    // Each resource is tested by itself, so this also clears up a half-finished open, and after
    // reset a second call does nothing. m_path is set just in a server whose name is still in
    // place, so a client does not remove the name.
    if (m_header)
        munmap(m_header, m_mappedSize);
    if (m_fd >= 0)
        close(m_fd);
    if (m_path[0])
        shm_unlink(m_path);
    reset();
}

unsigned char* CVykRingBuffer::data() const
{
    return reinterpret_cast<unsigned char*>(m_header) + kHeaderSize;
}

void CVykRingBuffer::open(const char* name, int server, unsigned long size, unsigned long timeout)
{
    // Forgets the handles without releasing them, so open must not run on a buffer that is already
    // open.
    reset();
    if (!IsValidName(name))
        fail(kBadName);
    std::snprintf(m_name, sizeof m_name, "%s", name);
    char path[kMaxName + 2];
    std::snprintf(path, sizeof path, "/%s", name);
    m_server = server ? 1 : 0;
    try {
        if (m_server) {
            if (size == 0 || size > kMaxCapacity)
                fail(kNoMapping);
            shm_unlink(path); // an old buffer of this name (of this user) is replaced
            // O_EXCL makes sure that this call created the object; m_path is noted after that, so
            // Close does not unlink one made by somebody else. Fresh shared memory reads as zero,
            // so ready and capacity look unset to a client that comes early.
            m_fd = shm_open(path, O_CREAT | O_EXCL | O_RDWR, 0600);
            if (m_fd < 0)
                fail(kNoFile);
            std::snprintf(m_path, sizeof m_path, "%s", path);
            fchmod(m_fd, 0600);
            m_capacity = static_cast<uint32_t>(size);
            m_mappedSize = mappedSize(m_capacity);
            if (ftruncate(m_fd, static_cast<off_t>(m_mappedSize)) != 0)
                fail(kNoMapping);
            void* view = mmap(nullptr, m_mappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
            if (view == MAP_FAILED)
                fail(kNoView);
            m_header = static_cast<CVykMyRingBuffer*>(view);
            m_sync = reinterpret_cast<VykRingSync*>(static_cast<char*>(view) + syncOffset(m_capacity));
            pthread_mutexattr_t attributes;
            pthread_mutexattr_init(&attributes);
            pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
            pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
            const int rc = pthread_mutex_init(&m_sync->mutex, &attributes);
            pthread_mutexattr_destroy(&attributes);
            if (rc != 0)
                fail(kNoMutex);
            {
                Lock lock(&m_sync->mutex);
                m_header->capacity = m_capacity;
                m_header->readPosition = 0;
                m_header->writePosition = 0;
            }
            if (sem_init(&m_sync->readEvent, 1, 0) != 0)
                fail(kNoReadEvent);
            if (sem_init(&m_sync->writeEvent, 1, 0) != 0 || sem_init(&m_sync->clientEvent, 1, 0) != 0)
                fail(kNoWriteEvent);
            // the start-up signal: the header and the objects are ready
            __atomic_store_n(&m_sync->ready, kReady, __ATOMIC_RELEASE);
            if (!waitEvent(&m_sync->clientEvent, timeout))
                fail(kNoClient);
            shm_unlink(m_path); // both sides have it mapped; the name is no longer needed
            // Cleared so that Close does not remove a newer buffer that has taken the same name.
            m_path[0] = '\0';
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
        for (;;) {
            m_fd = shm_open(path, O_RDWR, 0);
            if (m_fd >= 0) {
                struct stat status {};
                if (fstat(m_fd, &status) != 0 || status.st_uid != geteuid() || (status.st_mode & 077) != 0)
                    fail(kNoFile);
                const auto fileSize = static_cast<std::size_t>(status.st_size);
                // Between the server's shm_open and ftruncate the object is still empty, and
                // touching a mapping beyond its end would raise SIGBUS; such an object is tried
                // again.
                if (fileSize >= mappedSize(0)) {
                    void* view = mmap(nullptr, fileSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
                    if (view == MAP_FAILED)
                        fail(kNoView);
                    m_header = static_cast<CVykMyRingBuffer*>(view);
                    m_mappedSize = fileSize;
                    // the capacity in the header must describe the object as it is
                    const uint32_t capacity = __atomic_load_n(&m_header->capacity, __ATOMIC_ACQUIRE);
                    if (capacity > 0 && capacity <= kMaxCapacity && mappedSize(capacity) == fileSize) {
                        auto* sync =
                            reinterpret_cast<VykRingSync*>(static_cast<char*>(view) + syncOffset(capacity));
                        // Pairs with the server's release store: whoever sees kReady also sees the
                        // finished header, mutex and semaphores.
                        if (__atomic_load_n(&sync->ready, __ATOMIC_ACQUIRE) == kReady) {
                            m_capacity = capacity;
                            m_sync = sync;
                            break;
                        }
                    }
                    munmap(view, fileSize);
                    m_header = nullptr;
                    m_mappedSize = 0;
                }
                close(m_fd);
                m_fd = -1;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                fail(kNoServer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sem_post(&m_sync->clientEvent);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the partly acquired resources are
        // released here.
        Close();
        throw;
    }
}

void CVykRingBuffer::positions(uint32_t& read, uint32_t& write) const
{
    Lock lock(&m_sync->mutex);
    read = m_header->readPosition;
    write = m_header->writePosition;
    // The positions lie in memory the other process can write, so they are checked before they are
    // used as offsets. A position equal to the capacity is valid; advance leaves it there.
    if (read > m_capacity || write > m_capacity)
        fail(kDamaged);
}

void CVykRingBuffer::advance(uint32_t CVykMyRingBuffer::*position, std::size_t n)
{
    Lock lock(&m_sync->mutex);
    uint64_t next = static_cast<uint64_t>(m_header->*position) + n;
    // Wraps past the capacity, not at it: with capacity 100 and position 90, 10 bytes lead to 100
    // and 15 bytes to 5. A ring filled completely from 0 thus ends at 100 and differs from an
    // empty one.
    if (next > m_capacity)
        next -= m_capacity;
    m_header->*position = static_cast<uint32_t>(next);
}

int CVykRingBuffer::writeBytes(const void* source, std::size_t n)
{
    if (!m_header)
        fail(kNoFile);
    if (n > m_capacity)
        fail(kWriteTooLarge);
    uint32_t read = 0, write = 0;
    for (;;) {
        positions(read, write);
        if (read == write) {
            // empty: start at the beginning, so that even a record of the whole capacity fits
            // without its end meeting the read position
            Lock lock(&m_sync->mutex);
            if (m_header->readPosition == m_header->writePosition) {
                m_header->readPosition = m_header->writePosition = 0;
                read = write = 0;
                break;
            }
            continue;
        }
        const uint32_t free = write > read ? m_capacity - write + read : read - write;
        // Strictly more than n, or the write position would meet the read position and the ring
        // would look empty. Capacity 100, write 80, read 30: free is 50, so 49 bytes fit and 50
        // have to wait.
        if (free > n)
            break;
        waitEvent(&m_sync->readEvent);
    }
    const auto* bytes = static_cast<const unsigned char*>(source);
    // The 49 bytes of that example split into 20 at the end and 29 at the start, leaving the write
    // position at 29.
    if (write >= read && m_capacity - write < n) {
        const std::size_t first = m_capacity - write;
        std::memcpy(data() + write, bytes, first);
        std::memcpy(data(), bytes + first, n - first);
    } else {
        std::memcpy(data() + write, bytes, n);
    }
    // Published after the copy, so the reader cannot see bytes that are not there yet.
    advance(&CVykMyRingBuffer::writePosition, n);
    setEvent(&m_sync->writeEvent);
    return 0;
}

int CVykRingBuffer::readBytes(void* target, std::size_t n)
{
    if (!m_header)
        fail(kNoFile);
    if (n > m_capacity)
        fail(kReadTooLarge);
    uint32_t read = 0, write = 0;
    for (int waits = 0;; ++waits) {
        positions(read, write);
        const uint32_t readable =
            read < write ? write - read : (read > write ? m_capacity - read + write : 0);
        if (readable >= n)
            break;
        // Gives up after four wake-ups that did not bring n bytes; nothing has been consumed then.
        // The limit counts wake-ups, not time: a single wait has no end of its own.
        if (waits == 4)
            return 1;
        waitEvent(&m_sync->writeEvent);
    }
    auto* bytes = static_cast<unsigned char*>(target);
    if (read > write && m_capacity - read < n) {
        const std::size_t first = m_capacity - read;
        std::memcpy(bytes, data() + read, first);
        std::memcpy(bytes + first, data(), n - first);
    } else {
        std::memcpy(bytes, data() + read, n);
    }
    // Moved after the copy, since the writer may reuse the space as soon as it is freed.
    advance(&CVykMyRingBuffer::readPosition, n);
    setEvent(&m_sync->readEvent);
    return 0;
}

int CVykRingBuffer::Write(const char* text)
{
    const std::size_t length = text ? std::strlen(text) : 0;
    // refused before its length goes out, so that the stream stays in step
    if (length > m_capacity)
        fail(kWriteTooLarge);
    // Length and characters are separate writes, so a text may be as long as the whole capacity:
    // its characters wait until the reader has taken the length.
    Write(static_cast<int32_t>(length));
    if (length)
        writeBytes(text, length);
    return 0;
}

int CVykRingBuffer::Write(const CString& text)
{
    return Write(text.c_str());
}

int CVykRingBuffer::Read(long& value)
{
    int32_t v = 0;
    if (readBytes(&v, sizeof v))
        return 1;
    value = v;
    return 0;
}

int CVykRingBuffer::Read(char* buffer, std::size_t size)
{
    if (buffer && size)
        buffer[0] = '\0';
    int32_t length = 0;
    if (readBytes(&length, sizeof length))
        return 1;
    const auto n = static_cast<uint32_t>(length);
    if (n > m_capacity)
        fail(kReadTooLarge);
    if (!buffer || static_cast<std::size_t>(n) + 1 > size) {
        // too long for the caller: taken off the stream, not stored
        std::string skipped(n, '\0');
        readBytes(skipped.data(), n);
        return 1;
    }
    if (n && readBytes(buffer, n))
        return 1;
    buffer[n] = '\0';
    return 0;
}

int CVykRingBuffer::Read(CString& text)
{
    text.clear();
    int32_t length = 0;
    if (readBytes(&length, sizeof length))
        return 1;
    const auto n = static_cast<uint32_t>(length);
    if (n > m_capacity)
        fail(kReadTooLarge);
    std::string value(n, '\0');
    if (n && readBytes(value.data(), n))
        return 1;
    text = std::move(value);
    return 0;
}

void CVykRingBuffer::Flush()
{
    if (!m_header)
        return;
    Lock lock(&m_sync->mutex);
    // Drops all unread bytes in one step without touching the data area.
    m_header->readPosition = m_header->writePosition;
}

int CVykRingBuffer::IsEmpty()
{
    if (!m_header)
        return 1;
    // A snapshot: the other process may write or read right after the lock is released.
    Lock lock(&m_sync->mutex);
    return m_header->readPosition == m_header->writePosition ? 1 : 0;
}
