/*
 * Moves typed values and counted texts between two processes of one user over Unix domain stream
 * sockets. The server end binds and listens in its constructor and must then accept a client
 * through Connect before a read or write can succeed; the client end connects both of its sockets
 * in its constructor, one per direction. Both ends send and receive through the same helper, which
 * loops until a record is complete, so a record arrives whole or the call reports failure. Nothing
 * on the stream marks types, so both processes have to read and write the same sequence of them.
 */
#include "VykNamedPipe.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <type_traits>
#include <unistd.h>

unsigned long CVykNamedPipe::m_Zaehler = 0;

namespace {

// Moves exactly n bytes; false when the peer closed or the call failed before.
bool moveAll(int fd, void* data, std::size_t n, bool receiving)
{
    auto* bytes = static_cast<char*>(data);
    while (n > 0) {
        // MSG_WAITALL may still return early, after a signal for instance, so the loop goes on
        // with the rest. MSG_NOSIGNAL turns a write to a closed peer into an error return; without
        // it SIGPIPE would end the process by default.
        const ssize_t moved = receiving ? recv(fd, bytes, n, MSG_WAITALL) : send(fd, bytes, n, MSG_NOSIGNAL);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        bytes += moved;
        n -= static_cast<std::size_t>(moved);
    }
    return true;
}

bool receiveAll(int fd, void* data, std::size_t n)
{
    return moveAll(fd, data, n, true);
}

bool sendAll(int fd, const void* data, std::size_t n)
{
    return moveAll(fd, const_cast<void*>(data), n, false);
}

// Takes n bytes off the stream without keeping them.
bool discard(int fd, std::size_t n)
{
    char chunk[4096];
    while (n > 0) {
        const std::size_t step = n < sizeof chunk ? n : sizeof chunk;
        if (!receiveAll(fd, chunk, step))
            return false;
        n -= step;
    }
    return true;
}

bool peerIsOwnUser(int fd)
{
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == geteuid();
}

bool socketAddress(const char* path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The length test leaves room for the terminator strcpy adds: with the 108 bytes sun_path has
    // on Linux, 107 characters are the limit.
    if (!path || std::strlen(path) >= sizeof address.sun_path)
        return false;
    std::strcpy(address.sun_path, path);
    return true;
}

// A socket connected to the server at path, whose user must be ours; -1 when not.
int connectTo(const char* path)
{
    sockaddr_un address;
    if (!socketAddress(path, address))
        return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !peerIsOwnUser(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

// ---- CVykNamedPipe ----------------------------------------------------------------------------

CString CVykNamedPipe::SocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder;
    if (runtime && runtime[0] == '/')
        folder = runtime;
    else
        folder = "/tmp/vyk-" + std::to_string(geteuid());
    // The result is ignored because the folder may exist already; the checks below decide. lstat
    // does not follow a symbolic link, so a link in place of the folder fails S_ISDIR.
    mkdir(folder.c_str(), 0700);
    struct stat status {};
    // the folder must be ours and closed to others, or another user could take the names
    if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid() ||
        (status.st_mode & 077) != 0)
        return {};
    return folder;
}

CVykNamedPipe::CVykNamedPipe()
{
    ++m_Zaehler;
    const CString folder = SocketFolder();
    if (folder.empty())
        return;
    m_name = folder + "/KN-" + std::to_string(getpid()) + "-" + std::to_string(m_Zaehler);
    sockaddr_un address;
    if (!socketAddress(m_name.c_str(), address))
        return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    unlink(m_name.c_str()); // a socket left by an ended process of the same id
    // bind creates the socket file with the rights the mask leaves, so group and others are shut
    // out from the start. The mask belongs to the whole process and is put back at once.
    const mode_t oldMask = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bound || listen(fd, 255) != 0) {
        close(fd);
        return;
    }
    // Set last, after bind and listen have both succeeded: the constructor reports no error
    // itself, and IsValid tells from this field whether clients can come.
    m_listener = fd;
}

CVykNamedPipe::~CVykNamedPipe()
{
    if (m_connection >= 0)
        close(m_connection);
    if (m_listener >= 0) {
        close(m_listener);
        unlink(m_name.c_str());
    }
}

// Blocks without a time limit until a client of the same user is accepted. May be called again:
// the new client then replaces the old connection.
int CVykNamedPipe::Connect()
{
    if (m_listener < 0)
        return 1;
    for (;;) {
        const int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Other accept errors end the listening for good: with m_listener at -1 later Connect
            // calls return 1 at once, while an existing connection stays open.
            close(m_listener);
            unlink(m_name.c_str());
            m_listener = -1;
            return 1;
        }
        if (!peerIsOwnUser(fd)) {
            close(fd); // another user's process: refused, and the wait goes on
            continue;
        }
        if (m_connection >= 0)
            close(m_connection);
        m_connection = fd;
        return 0;
    }
}

int CVykNamedPipe::readBytes(void* data, std::size_t n)
{
    return m_connection >= 0 && receiveAll(m_connection, data, n) ? 0 : 1;
}

int CVykNamedPipe::writeBytes(const void* data, std::size_t n)
{
    return m_connection >= 0 && sendAll(m_connection, data, n) ? 0 : 1;
}

int CVykNamedPipe::Read(long& value)
{
    int32_t v = 0;
    if (readBytes(&v, sizeof v))
        return 1;
    value = v;
    return 0;
}

int CVykNamedPipe::Read(char* buffer, std::size_t size)
{
    if (buffer && size)
        buffer[0] = '\0';
    int32_t length = 0;
    if (readBytes(&length, sizeof length))
        return 1;
    // A negative length turns into a huge unsigned one, -1 into 4294967295, and so falls to the
    // limit check.
    const auto n = static_cast<uint32_t>(length);
    if (n > kMaxText)
        return 1;
    // The terminator needs a byte too: 10 characters want a size of at least 11. Taking the
    // unwanted text off the stream keeps the next read at the start of a record.
    if (!buffer || static_cast<std::size_t>(n) + 1 > size) {
        discard(m_connection, n);
        return 1;
    }
    if (n && readBytes(buffer, n)) {
        buffer[0] = '\0';
        return 1;
    }
    buffer[n] = '\0';
    return 0;
}

int CVykNamedPipe::Read(CString& text)
{
    text.clear();
    int32_t length = 0;
    if (readBytes(&length, sizeof length))
        return 1;
    const auto n = static_cast<uint32_t>(length);
    if (n > kMaxText)
        return 1;
    std::string value(n, '\0');
    if (n && readBytes(value.data(), n))
        return 1;
    text = std::move(value);
    return 0;
}

int CVykNamedPipe::Write(const char* text)
{
    // A null text goes out like an empty one, as a length of 0 with nothing after it.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > kMaxText)
        return 1;
    if (Write(static_cast<int32_t>(length)))
        return 1;
    return length ? writeBytes(text, length) : 0;
}

// ---- CVykNamedPipeClient ----------------------------------------------------------------------

CVykNamedPipeClient::CVykNamedPipeClient(const char* writePath, const char* readPath)
{
    // Here m_error says which side failed to connect: 1 the writing side, 2 the reading side or
    // both. The next transfer overwrites it.
    m_write = connectTo(writePath);
    if (m_write < 0)
        m_error = 1;
    usleep(1000);
    m_read = connectTo(readPath);
    if (m_read < 0)
        m_error = 2;
}

CVykNamedPipeClient::~CVykNamedPipeClient()
{
    if (m_frontLog) {
        std::fputs("FrontExit\n", m_frontLog);
        std::fclose(m_frontLog);
    }
    if (m_read >= 0)
        close(m_read);
    if (m_write >= 0)
        close(m_write);
}

int CVykNamedPipeClient::FrontLog(const char* path)
{
    if (m_frontLog) {
        std::fclose(m_frontLog);
        m_frontLog = nullptr;
    }
    if (!path)
        return 1;
    m_frontLog = std::fopen(path, "w");
    if (!m_frontLog)
        return 1;
    log("FrontLog gestartet\n");
    return 0;
}

void CVykNamedPipeClient::log(const char* format, ...)
{
    if (!m_frontLog)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(m_frontLog, format, args);
    va_end(args);
    // Flushed line by line, so that the lines written so far are kept if the process dies.
    std::fflush(m_frontLog);
}

template <typename T> int CVykNamedPipeClient::moveValue(T& value, bool reading, const char* what)
{
    const int result = transfer(reading ? m_read : m_write, &value, sizeof value, reading);
    // Saved before the logging calls can change it. After a successful transfer errno holds an
    // older value, so it has a meaning just with a Fehler other than 0.
    const int error = errno;
    if (m_error == 2)
        return result;
    if constexpr (std::is_floating_point_v<T>)
        log("%s=%f Fehler=%ld errno=%d\n", what, static_cast<double>(value), static_cast<long>(m_error),
            error);
    else
        log("%s=%d Fehler=%ld errno=%d\n", what, static_cast<int>(value), static_cast<long>(m_error), error);
    return result;
}

int CVykNamedPipeClient::transfer(int fd, void* data, std::size_t n, bool reading)
{
    if (fd < 0) {
        m_error = 2;
        return 1;
    }
    const bool moved = reading ? receiveAll(fd, data, n) : sendAll(fd, data, n);
    // Rewritten by each transfer: GetFehler describes the latest one, not the first failure.
    m_error = moved ? 0 : 1;
    return m_error ? 1 : 0;
}

int CVykNamedPipeClient::Read(int32_t& value)
{
    return moveValue(value, true, "ReadLong");
}

int CVykNamedPipeClient::Read(long& value)
{
    int32_t v = static_cast<int32_t>(value);
    const int result = Read(v);
    if (result == 0)
        value = v;
    return result;
}

int CVykNamedPipeClient::Read(short& value)
{
    return moveValue(value, true, "ReadShort");
}

int CVykNamedPipeClient::Read(float& value)
{
    return moveValue(value, true, "ReadFloat");
}

int CVykNamedPipeClient::Read(double& value)
{
    return moveValue(value, true, "ReadDouble");
}

int CVykNamedPipeClient::Read(char* buffer, std::size_t size)
{
    if (buffer && size)
        buffer[0] = '\0';
    if (m_read < 0) {
        m_error = 2;
        return 1;
    }
    int32_t length = 0;
    // Goes past moveValue so that a missing length can be told from a broken text: 3 here, 1
    // below. Texts read this way leave no line in the front log.
    if (!receiveAll(m_read, &length, sizeof length)) {
        m_error = 3;
        return 1;
    }
    const auto n = static_cast<uint32_t>(length);
    if (n > CVykNamedPipe::kMaxText || !buffer || static_cast<std::size_t>(n) + 1 > size) {
        // longer than the caller's buffer: taken off the stream (when it may be), not stored
        if (n <= CVykNamedPipe::kMaxText)
            discard(m_read, n);
        m_error = 1;
        return 1;
    }
    if (n && !receiveAll(m_read, buffer, n)) {
        buffer[0] = '\0';
        m_error = 1;
        return 1;
    }
    buffer[n] = '\0';
    m_error = 0;
    return 0;
}

int CVykNamedPipeClient::Write(int32_t value)
{
    return moveValue(value, false, "WriteLong");
}

int CVykNamedPipeClient::Write(short value)
{
    return moveValue(value, false, "WriteShort");
}

int CVykNamedPipeClient::Write(float value)
{
    return moveValue(value, false, "WriteFloat");
}

int CVykNamedPipeClient::Write(double value)
{
    return moveValue(value, false, "WriteDouble");
}

int CVykNamedPipeClient::Write(const char* text)
{
    if (m_write < 0) {
        m_error = 2;
        return 1;
    }
    const std::size_t length = text ? std::strlen(text) : 0;
    int32_t n = static_cast<int32_t>(length);
    // Code 3 also stands for a text over the limit, refused before any byte goes out.
    if (length > CVykNamedPipe::kMaxText || !sendAll(m_write, &n, sizeof n)) {
        m_error = 3;
        return 1;
    }
    const bool sent = length == 0 || sendAll(m_write, text, length);
    m_error = sent ? 0 : 1;
    log("Write(\"%s\") Laenge=%ld Fehler=%ld errno=%d\n", text ? text : "", static_cast<long>(length),
        static_cast<long>(m_error), errno);
    return m_error ? 1 : 0;
}
