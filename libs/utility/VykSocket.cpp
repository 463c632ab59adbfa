/*
 * Wraps one IPv4 TCP descriptor. Create connects it to a host or makes it listen, Accept hands a
 * new connection to another object, and Receive and Send move bytes through it. A descriptor of -1
 * stands for no socket. m_lastError keeps the code of the last recorded failure, and a later
 * success does not clear it.
 */
#include "VykSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

CVykSocket::CVykSocket() = default;

CVykSocket::~CVykSocket()
{
    // a socket still open is closed with its object, so that none outlives it
    if (m_socket >= 0)
        close(m_socket);
}

bool CVykSocket::Create(int port, const char* host)
{
    // Port 0 is allowed: when listening the system picks a free port, which GetLocalPort then
    // tells.
    if (port < 0 || port > 65535) {
        m_lastError = EINVAL;
        return false;
    }
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (m_socket < 0) {
        m_lastError = errno;
        return false;
    }
    if (host) {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int rc = getaddrinfo(host, nullptr, &hints, &found);
        if (rc != 0 || !found) {
            // getaddrinfo returns its own codes instead of setting errno, so rc is kept.
            m_lastError = rc != 0 ? rc : EAI_NONAME;
            return false;
        }
        // Copied because freeaddrinfo releases the list. The AF_INET hint makes the cast fit.
        sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
        freeaddrinfo(found);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            m_lastError = errno;
            return false;
        }
        return true;
    }
    const int on = 1;
    // Lets a restarted server bind its port while old connections still linger in TIME_WAIT.
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    // Takes dotted numbers only; a host name here ends in EINVAL.
    if (inet_pton(AF_INET, m_listenAddress.c_str(), &address.sin_addr) != 1) {
        m_lastError = EINVAL;
        return false;
    }
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_socket, 5) != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

bool CVykSocket::Accept(CVykSocket& client)
{
    if (m_socket < 0)
        return false;
    int fd;
    do
        fd = accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        m_lastError = client.m_lastError = errno;
        return false;
    }
    // The client's former connection is closed only now, so a failed accept leaves it in place.
    if (client.m_socket >= 0)
        close(client.m_socket);
    client.m_socket = fd;
    return true;
}

// May return fewer bytes than asked for, so a caller that needs a full record has to loop.
int CVykSocket::Receive(void* buffer, int size)
{
    if (m_socket < 0)
        return -2;
    if (size < 0) {
        m_lastError = EINVAL;
        return -1;
    }
    ssize_t got;
    do
        got = recv(m_socket, buffer, static_cast<std::size_t>(size), 0);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        m_lastError = errno;
        return -1;
    }
    return static_cast<int>(got);
}

int CVykSocket::Send(const void* buffer, int size)
{
    if (m_socket < 0)
        return -2;
    if (size < 0) {
        m_lastError = EINVAL;
        return -1;
    }
    ssize_t sent;
    // With MSG_NOSIGNAL a vanished peer gives EPIPE here instead of a SIGPIPE that would end the
    // process.
    do
        sent = send(m_socket, buffer, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        m_lastError = errno;
        return -1;
    }
    return static_cast<int>(sent);
}

bool CVykSocket::Close()
{
    if (m_socket < 0)
        return false;
    const int rc = close(m_socket);
    // Cleared even if close fails, so that the number, which the system may give out again, is not
    // closed twice.
    m_socket = -1;
    if (rc != 0) {
        m_lastError = errno;
        return false;
    }
    return true;
}

int CVykSocket::GetLocalPort() const
{
    if (m_socket < 0)
        return -1;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return -1;
    return ntohs(address.sin_port);
}
