// Local pipes between a server and its client.
#include "UtilityTestFiles.h"
#include "utility/VykNamedPipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using utiltest::readFile;
using utiltest::tempPath;

namespace {

// A raw connection to a server, for writing what a client of the library would never send.
int rawClient(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and the last byte is never copied, so the path stays terminated; a
    // longer one is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    // The caller owns the descriptor and has to close it.
    return fd;
}

} // namespace

TEST(VykNamedPipe, NamesCountTheServersOfTheProcess)
{
    CVykNamedPipe first;
    CVykNamedPipe second;
    const std::string prefix = "/KN-" + std::to_string(getpid()) + "-";
    // The counter is shared by all servers of the process. After both constructors it holds the
    // number of the second, so the first has n - 1. The process id in the prefix keeps the names
    // of two processes apart.
    const unsigned long n = CVykNamedPipe::m_Zaehler;
    EXPECT_NE(first.GetName().find(prefix + std::to_string(n - 1)), std::string::npos) << first.GetName();
    EXPECT_NE(second.GetName().find(prefix + std::to_string(n)), std::string::npos) << second.GetName();
    ASSERT_TRUE(first.IsValid());
    struct stat folder {};
    const std::string dir = first.GetName().substr(0, first.GetName().rfind('/'));
    ASSERT_EQ(stat(dir.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 077, 0u) << "only the user may reach the sockets";
}

TEST(VykNamedPipe, ClientAndServerInTwoProcessesWithFrontLog)
{
    CVykNamedPipe toServer;   // the client writes here
    CVykNamedPipe fromServer; // the client reads here
    const std::string log = tempPath("frontlog.txt");
    // Both servers are created before the fork, so the child knows their names and can connect
    // even before the parent calls Connect.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A failed check in the child would not reach the parent's test result, so each step has
        // its own exit code from 10 to 14. The lambda also destroys the client before _exit, which
        // runs no destructors; without it the closing "FrontExit" line would be missing from the
        // log.
        const int rc = [&] {
            CVykNamedPipeClient client(toServer.GetName().c_str(), fromServer.GetName().c_str());
            if (client.GetFehler() != 0)
                return 10;
            if (client.FrontLog(log.c_str()) != 0)
                return 11;
            if (client.Write(42L) || client.Write("Hallo"))
                return 12;
            double d = 0;
            if (client.Read(d) || d != 1.5)
                return 13;
            if (client.Write("") || client.GetFehler() != 0)
                return 14;
            return 0;
        }();
        _exit(rc);
    }
    // From here both sides must keep the same order: the parent reads the number and the text,
    // then writes 1.5, for which the child is waiting before it sends the empty text. A changed
    // order on one side could leave both waiting.
    ASSERT_EQ(toServer.Connect(), 0);
    ASSERT_EQ(fromServer.Connect(), 0);
    long value = 0;
    ASSERT_EQ(toServer.Read(value), 0);
    EXPECT_EQ(value, 42);
    char text[16];
    ASSERT_EQ(toServer.Read(text, sizeof text), 0);
    EXPECT_STREQ(text, "Hallo");
    ASSERT_EQ(fromServer.Write(1.5), 0);
    // The old content "x" shows that an empty text is really stored.
    CString empty = "x";
    ASSERT_EQ(toServer.Read(empty), 0);
    EXPECT_EQ(empty, "");
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string lines = readFile(log);
    // rfind with position 0 tests only the start of the log. The value behind "errno=" is left out
    // because it can differ between runs.
    EXPECT_EQ(lines.rfind("FrontLog gestartet\nWriteLong=42 Fehler=0 errno=", 0), 0u) << lines;
    EXPECT_NE(lines.find("Write(\"Hallo\") Laenge=5 Fehler=0 errno="), std::string::npos) << lines;
    EXPECT_NE(lines.find("ReadDouble=1.500000 Fehler=0 errno="), std::string::npos) << lines;
    EXPECT_NE(lines.find("Write(\"\") Laenge=0 Fehler=0"), std::string::npos) << lines;
    EXPECT_NE(lines.find("FrontExit\n"), std::string::npos) << lines;
}

// The two directions are independent: the missing read pipe sets error 2 and makes Read fail, but
// Write still works. It succeeds although the server has not called Connect. A log file that
// cannot be opened, or a null name, makes FrontLog return 1.
TEST(VykNamedPipe, ClientWithoutReadSide)
{
    CVykNamedPipe server;
    CVykNamedPipeClient client(server.GetName().c_str(), tempPath("no-such-pipe").c_str());
    EXPECT_EQ(client.GetFehler(), 2);
    long value = 0;
    EXPECT_EQ(client.Read(value), 1);
    EXPECT_EQ(client.GetFehler(), 2);
    EXPECT_EQ(client.FrontLog(tempPath("missing/folder/log.txt").c_str()), 1);
    EXPECT_EQ(client.FrontLog(nullptr), 1);
    EXPECT_EQ(client.Write(5L), 0) << "the write side is open";
}

// A length from the peer went unchecked into the caller's buffer.
TEST(VykNamedPipe, LengthFromThePeerIsCheckedAgainstTheBuffer)
{
    CVykNamedPipe server;
    const int peer = rawClient(server.GetName());
    ASSERT_GE(peer, 0);
    ASSERT_EQ(server.Connect(), 0);
    const int32_t tooLong = 20;
    const char payload[20] = "0123456789abcdefghi";
    const int32_t okLength = 2;
    const int32_t huge = 0x7FFFFFFF;
    // A text travels as a length of four bytes followed by its characters without a terminator.
    ASSERT_EQ(write(peer, &tooLong, 4), 4);
    ASSERT_EQ(write(peer, payload, 20), 20);
    ASSERT_EQ(write(peer, &okLength, 4), 4);
    ASSERT_EQ(write(peer, "ok", 2), 2);
    ASSERT_EQ(write(peer, &huge, 4), 4);
    char small[8];
    std::memset(small, 'x', sizeof small);
    // 20 bytes do not fit into 8, so Read fails and leaves an empty text. It must still consume
    // all 20 bytes, or the next Read would take payload for a length and miss "ok".
    EXPECT_EQ(server.Read(small, sizeof small), 1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(server.Read(small, sizeof small), 0) << "the stream stays in step";
    EXPECT_STREQ(small, "ok");
    CString text;
    // No characters follow this length, so it has to be refused by its value alone; waiting for
    // the text would block, as the peer is still connected.
    EXPECT_EQ(server.Read(text), 1) << "a length beyond every text is refused";
    close(peer);
    long value = 0;
    // A closed connection ends the read with an error instead of waiting.
    EXPECT_EQ(server.Read(value), 1) << "the peer has gone";
}

// Without a Connect before them, Read and Write return 1 at once and do not wait for a client.
TEST(VykNamedPipe, ServerWithoutClientFails)
{
    CVykNamedPipe server;
    short s = 0;
    EXPECT_EQ(server.Read(s), 1);
    EXPECT_EQ(server.Write(s), 1);
}
