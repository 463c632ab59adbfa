// The shared-memory ring buffer, within one process and between two.
#include "UtilityTestFiles.h"
#include "utility/VykException.h"
#include "utility/VykRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The process id keeps test programs running side by side apart, the counter keeps the names
// within one program apart. The counter has no lock, so call this from the test's own thread.
std::string uniqueName(const char* what)
{
    static int counter = 0;
    return std::string("utiltest-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// The German text of the CVykException (number 5) that the action throws; empty when none.
std::string thrownText(const std::function<void()>& action)
{
    // The inner catch only notes the number and rethrows the same pointer. It must not delete the
    // exception, because utiltest::thrownText still reads its text and then deletes it.
    int number = 0;
    const std::string text = utiltest::thrownText([&] {
        try {
            action();
        } catch (CVykException* e) {
            number = e->GetErrorNumber();
            throw;
        }
    });
    // Without an exception the text is empty and comes back as it is. An expected text under
    // another number becomes "wrong number", so the comparison in the test fails.
    return number == 5 || text.empty() ? text : "wrong number";
}

struct Pair {
    std::unique_ptr<CVykRingBuffer> server;
    std::unique_ptr<CVykRingBuffer> client;
};

// A server and its client in this process.
Pair makePair(const std::string& name, unsigned long size)
{
    // The server's constructor waits for its client, so it runs on a thread of its own while the
    // client is made here; one after the other on one thread, the first would run out of time. The
    // lambda refers to name and size, which stay valid because get() ends the thread's work before
    // the return.
    auto server = std::async(std::launch::async,
                             [&] { return std::make_unique<CVykRingBuffer>(name.c_str(), 1, size, 5000); });
    Pair pair;
    pair.client = std::make_unique<CVykRingBuffer>(name.c_str(), 0, size, 5000);
    pair.server = server.get();
    return pair;
}

bool objectExists(const std::string& name)
{
    // On Linux a POSIX shared memory object shows up as a file under /dev/shm, so stat tells
    // whether its name still exists.
    struct stat status {};
    return stat(("/dev/shm/" + name).c_str(), &status) == 0;
}

} // namespace

TEST(VykRingBuffer, ValuesAndTextsBetweenTwoProcesses)
{
    const std::string name = uniqueName("fork");
    // The name is made before the fork so that both processes hold the same one; the child becomes
    // the client and the parent the server.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int rc = 0;
        try {
            CVykRingBuffer client(name.c_str(), 0, 64, 10000);
            client.Write(3.25);
            client.Write("abc");
            for (short i = 0; i < 1000; ++i) // many times the capacity: the writer waits for the reader
                client.Write(i);
            client.Write(std::string(60, 'z'));
            client.Write(-7L);
        } catch (CVykException* e) {
            rc = 3;
            e->Delete();
        }
        // _exit leaves the child without running the exit handlers or flushing the output buffers
        // it inherited from the test program.
        _exit(rc);
    }
    CVykRingBuffer server(name.c_str(), 1, 64, 10000);
    EXPECT_FALSE(objectExists(name)) << "the name goes once both sides hold the buffer";
    // The reads must follow the order and types of the child's writes, since the buffer keeps
    // bytes without a mark of their type.
    double d = 0;
    ASSERT_EQ(server.Read(d), 0);
    const double sent = 3.25;
    EXPECT_EQ(std::memcmp(&d, &sent, sizeof d), 0) << "bit for bit";
    CString text;
    ASSERT_EQ(server.Read(text), 0);
    EXPECT_EQ(text, "abc");
    for (short i = 0; i < 1000; ++i) {
        short s = -1;
        ASSERT_EQ(server.Read(s), 0) << i;
        ASSERT_EQ(s, i);
    }
    ASSERT_EQ(server.Read(text), 0);
    EXPECT_EQ(text, std::string(60, 'z'));
    long l = 0;
    ASSERT_EQ(server.Read(l), 0);
    EXPECT_EQ(l, -7);
    int status = 0;
    // The child is collected here; exit code 3 would mean that its side threw.
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A record as long as the whole buffer, written when the positions did not stand at 0, used to end
// where it began: the buffer then looked empty and the record was lost.
TEST(VykRingBuffer, RecordOfTheWholeCapacityFitsWhereverThePositionsStand)
{
    Pair pair = makePair(uniqueName("full"), 8);
    // The short moves both positions to 2. The double then takes all 8 bytes: 2 + 8 = 10, which is
    // 2 again modulo 8, so equal positions alone cannot tell a full buffer from an empty one.
    pair.client->Write(static_cast<short>(5));
    short s = 0;
    ASSERT_EQ(pair.server->Read(s), 0);
    EXPECT_EQ(s, 5);
    pair.client->Write(2.5);
    ASSERT_EQ(pair.server->IsEmpty(), 0) << "the double must not vanish";
    double d = 0;
    ASSERT_EQ(pair.server->Read(d), 0);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(pair.server->IsEmpty(), 1);
}

TEST(VykRingBuffer, ThreeShortsAreNoDoubleAndAFourthCompletesIt)
{
    // Three shorts are 6 bytes and a double needs 8, so Read has to wait for the fourth short
    // instead of returning part of a value.
    Pair pair = makePair(uniqueName("shorts"), 16);
    const short parts[4] = {1, 2, 3, 4};
    for (int i = 0; i < 3; ++i)
        pair.client->Write(parts[i]);
    // The read blocks, so it needs its own thread. The result is the same whether it starts before
    // or after the last write.
    auto reader = std::async(std::launch::async, [&] {
        double d = 0;
        const int rc = pair.server->Read(d);
        return std::make_pair(rc, d);
    });
    pair.client->Write(parts[3]);
    const auto [rc, d] = reader.get();
    EXPECT_EQ(rc, 0);
    double expected = 0;
    // The four shorts are 8 bytes, exactly one double. Comparing bytes avoids asking whether this
    // bit pattern is an ordinary number.
    std::memcpy(&expected, parts, sizeof expected);
    EXPECT_EQ(std::memcmp(&d, &expected, sizeof d), 0);
}

TEST(VykRingBuffer, TooLargeRecordsThrowAtOnce)
{
    // A double of 8 bytes can never fit into 6, so waiting for room or for data would be pointless
    // on either side.
    Pair pair = makePair(uniqueName("large"), 6);
    EXPECT_EQ(thrownText([&] { pair.client->Write(1.0); }),
              "Zu schreibendes Objekt ist größer als der Ringbuffer.");
    double d = 0;
    EXPECT_EQ(thrownText([&] { pair.server->Read(d); }), "Zu lesendes Objekt ist größer als der Ringbuffer.");
    // Seven characters are one more than the capacity. Had the length gone out first, the server
    // would find a record without its text.
    EXPECT_EQ(thrownText([&] { pair.client->Write("seven!!"); }),
              "Zu schreibendes Objekt ist größer als der Ringbuffer.");
    EXPECT_EQ(pair.server->IsEmpty(), 1) << "a text too long is refused before its length goes out";
}

TEST(VykRingBuffer, FlushDropsWhatIsUnread)
{
    Pair pair = makePair(uniqueName("flush"), 32);
    pair.client->Write(1.0);
    pair.client->Write("text");
    EXPECT_EQ(pair.server->IsEmpty(), 0);
    // The reading side flushes, and both records, the number and the text, must be gone after one
    // call.
    pair.server->Flush();
    EXPECT_EQ(pair.server->IsEmpty(), 1);
}

TEST(VykRingBuffer, TextLongerThanTheCallersBufferIsNotStored)
{
    Pair pair = makePair(uniqueName("text"), 64);
    // The text has 17 characters and the caller's buffer 8 bytes. Read reports 1 and still
    // consumes the whole text, so the next call begins at "ok".
    pair.client->Write("longer than eight");
    pair.client->Write("ok");
    char small[8];
    // Filled with x, the array holds an end mark only if Read writes one.
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(pair.server->Read(small, sizeof small), 1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(pair.server->Read(small, sizeof small), 0) << "the stream stays in step";
    EXPECT_STREQ(small, "ok");
}

TEST(VykRingBuffer, WaitsThatRunOut)
{
    const std::string lonelyClient = uniqueName("noserver");
    // The second argument picks the side, 0 for the client and 1 for the server; the last is how
    // long it waits for the other.
    EXPECT_EQ(thrownText([&] { CVykRingBuffer client(lonelyClient.c_str(), 0, 64, 100); }),
              "Kein Server innerhalb der Wartezeit gefunden.");
    const std::string lonelyServer = uniqueName("noclient");
    EXPECT_EQ(thrownText([&] { CVykRingBuffer server(lonelyServer.c_str(), 1, 64, 100); }),
              "Kein Client innerhalb der Wartezeit gefunden.");
    EXPECT_FALSE(objectExists(lonelyServer)) << "no object is left behind";
}

// Names went into the object's path unchecked, so "../" or "/" reached other places.
TEST(VykRingBuffer, NamesAreChecked)
{
    // In turn: a way up the folders, a slash, no name, a leading dot, 201 characters and a blank.
    for (const std::string& bad :
         {std::string("../escape"), std::string("a/b"), std::string(""), std::string(".hidden"),
          std::string(201, 'n'), std::string("blank name")}) {
        EXPECT_EQ(thrownText([&] { CVykRingBuffer server(bad.c_str(), 1, 64, 100); }),
                  "Ungültiger Name des Ringbuffers.")
            << bad;
    }
    // Null is tried by itself because a std::string cannot be made from it.
    EXPECT_EQ(thrownText([] { CVykRingBuffer client(nullptr, 0, 64, 100); }),
              "Ungültiger Name des Ringbuffers.");
    EXPECT_TRUE(CVykRingBuffer::IsValidName("Ring-12-1-Buffer"));
}

TEST(VykRingBuffer, ObjectIsPrivateToItsUser)
{
    const std::string name = uniqueName("mode");
    // While the server waits for a client its object keeps its name, so the mode has to be read
    // before the client below is made: once both sides hold the buffer the name is gone.
    auto server = std::async(std::launch::async,
                             [&] { return std::make_unique<CVykRingBuffer>(name.c_str(), 1, 64, 5000); });
    struct stat status {};
    // The server's thread may not have created the object yet, so this looks again every
    // millisecond.
    while (stat(("/dev/shm/" + name).c_str(), &status) != 0)
        usleep(1000);
    // The mask 0777 drops the file type bits, leaving read and write for the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(status.st_uid, geteuid());
    CVykRingBuffer client(name.c_str(), 0, 64, 5000);
    server.get();
}

// A client used to open whatever object had the name, also one that others may write.
TEST(VykRingBuffer, ClientRefusesAnObjectOthersMayWrite)
{
    const std::string name = uniqueName("foreign");
    const std::string path = "/" + name;
    const int fd = shm_open(path.c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
    ASSERT_GE(fd, 0);
    // The umask cuts the mode given to shm_open, for example 0666 to 0644 under 022. fchmod is not
    // subject to it and really lets others write.
    fchmod(fd, 0666);
    ASSERT_EQ(ftruncate(fd, 4096), 0);
    EXPECT_EQ(thrownText([&] { CVykRingBuffer client(name.c_str(), 0, 64, 1000); }),
              "Konnte die Datei nicht öffnen.");
    close(fd);
    // The object would outlive the process if its name were not removed.
    shm_unlink(path.c_str());
}

TEST(VykRingBuffer, DefaultServerName)
{
    // The client needs the name while the server is still inside its constructor, before GetName
    // can be asked, so the test builds the name itself.
    const std::string expected = "Ring-" + std::to_string(getpid()) + "-1-Buffer";
    auto server = std::async(std::launch::async, [] { return std::make_unique<CVykRingBuffer>(); });
    // The client passes a size of 0 and must still report 64000.
    CVykRingBuffer client(expected.c_str(), 0, 0, 5000);
    auto made = server.get();
    EXPECT_STREQ(made->GetName(), expected.c_str());
    EXPECT_EQ(made->GetCapacity(), 64000u);
    EXPECT_EQ(client.GetCapacity(), 64000u) << "the client takes the server's capacity";
    // A second Close must do no harm.
    made->Close();
    made->Close();
    EXPECT_STREQ(made->GetName(), "");
}
