#pragma once
// Typed values between processes over local stream sockets (Unix domain), the stand-in of named
// pipes. CVykNamedPipe is the server end: it listens under a name made from its process id and a
// counter, waits for a client and moves raw values and counted texts. CVykNamedPipeClient is the
// client end: it connects to two server names, one to write to and one to read from, and can keep
// a front log of every value it moves.
//
// Records: short 2 bytes, long and float 4, double 8 (memory order, little-endian); a text is a
// 4-byte length n and n characters without terminator. A text longer than kMaxText is refused on
// both ends.
//
// The server's sockets live in a folder only its user may enter ($XDG_RUNTIME_DIR, else
// /tmp/vyk-<uid>, made with mode 0700); the socket itself has mode 0600. Either end talks only to
// a peer of its own user (the peer's credentials are checked on every connection).
//
// A transfer moves all its bytes or fails (a value split by the transport is completed, not
// reported as short).

#include "VykDefs.h"

#include <cstdint>
#include <cstdio>

class CVykNamedPipe {
public:
    static constexpr uint32_t kMaxText = 65536;
    // Server names made in this process so far.
    static unsigned long m_Zaehler;

    CVykNamedPipe();
    ~CVykNamedPipe();
    CVykNamedPipe(const CVykNamedPipe&) = delete;
    CVykNamedPipe& operator=(const CVykNamedPipe&) = delete;

    // Waits for a client of this user; 0 when one is connected, 1 on failure.
    int Connect();
    CString GetName() const { return m_name; }
    bool IsValid() const { return m_listener >= 0; }

    int Read(int32_t& value) { return readBytes(&value, sizeof value); }
    int Read(long& value);
    int Read(float& value) { return readBytes(&value, sizeof value); }
    int Read(double& value) { return readBytes(&value, sizeof value); }
    int Read(short& value) { return readBytes(&value, sizeof value); }
    // A text into a buffer of size bytes; 1 when it did not arrive or is longer than size - 1
    // (a text that would not fit is taken off the stream and not stored).
    int Read(char* buffer, std::size_t size);
    // A text into a buffer of at least kMaxText + 1 bytes.
    int Read(char* buffer) { return Read(buffer, kMaxText + 1); }
    int Read(CString& text);

    int Write(int32_t value) { return writeBytes(&value, sizeof value); }
    int Write(long value) { return Write(static_cast<int32_t>(value)); }
    int Write(float value) { return writeBytes(&value, sizeof value); }
    int Write(double value) { return writeBytes(&value, sizeof value); }
    int Write(short value) { return writeBytes(&value, sizeof value); }
    int Write(const char* text);
    int Write(const CString& text) { return Write(text.c_str()); }

    // The folder of the server sockets (made when missing); empty when it is not safe to use.
    static CString SocketFolder();

private:
    int readBytes(void* data, std::size_t n);
    int writeBytes(const void* data, std::size_t n);

    CString m_name;
    int m_listener = -1;
    int m_connection = -1;
};

class CVykNamedPipeClient {
public:
    CVykNamedPipeClient(const char* writePath, const char* readPath);
    ~CVykNamedPipeClient();
    CVykNamedPipeClient(const CVykNamedPipeClient&) = delete;
    CVykNamedPipeClient& operator=(const CVykNamedPipeClient&) = delete;

    int FrontLog(const char* path);
    // 0 all moved, 1 fewer bytes moved, 2 the side is not open, 3 a text's length not moved.
    int GetFehler() const { return m_error; }

    int Read(int32_t& value);
    int Read(long& value);
    int Read(short& value);
    int Read(float& value);
    int Read(double& value);
    int Read(char* buffer, std::size_t size);
    int Read(char* buffer) { return Read(buffer, CVykNamedPipe::kMaxText + 1); }

    int Write(int32_t value);
    int Write(long value) { return Write(static_cast<int32_t>(value)); }
    int Write(short value);
    int Write(float value);
    int Write(double value);
    int Write(const char* text);

private:
    int transfer(int fd, void* data, std::size_t n, bool reading);
    // One value, with its front-log line ("<what>=<value> Fehler=<code> errno=<errno>").
    template <typename T> int moveValue(T& value, bool reading, const char* what);
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    int m_read = -1;
    int m_write = -1;
    std::FILE* m_frontLog = nullptr;
    int m_error = 0;
};
