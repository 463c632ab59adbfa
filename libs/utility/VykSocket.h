#pragma once
// A small wrapper of a TCP socket over IPv4: a listening server socket, a client socket connected
// to a host, or a socket handed out by Accept. Transfers are single blocking calls that report the
// number of bytes moved. The object keeps the last error code (an errno value; a name that cannot
// be resolved gives the resolver's code, a negative EAI_ number).
//
// A server socket listens on the loopback address unless it is told to listen on every address
// (SetListenAddress).

#include <string>

class CVykSocket {
public:
    CVykSocket();
    // Closes a socket that is still open.
    virtual ~CVykSocket();
    CVykSocket(const CVykSocket&) = delete;
    CVykSocket& operator=(const CVykSocket&) = delete;

    // With host: connect to its first IPv4 address at port. Without: listen on port (backlog 5).
    bool Create(int port, const char* host);
    bool Accept(CVykSocket& client);
    // The number of bytes moved (0: the peer has closed); -1 on failure, -2 without socket.
    int Receive(void* buffer, int size);
    int Send(const void* buffer, int size);
    bool Close();
    int GetLastError() const { return m_lastError; }

    // The address a server socket listens on: "127.0.0.1" unless set, "0.0.0.0" for every address.
    void SetListenAddress(const char* address) { m_listenAddress = address ? address : "127.0.0.1"; }
    // The local port of the socket (the one chosen by the system for port 0); -1 without socket.
    int GetLocalPort() const;

private:
    int m_socket = -1;
    int m_lastError = 0;
    std::string m_listenAddress = "127.0.0.1";
};
