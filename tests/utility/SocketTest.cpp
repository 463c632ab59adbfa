// TCP sockets over IPv4.
#include "utility/VykSocket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <future>
#include <netdb.h>

TEST(VykSocket, ServerAndClientExchangeBytes)
{
    CVykSocket listener;
    // Port 0 lets the system choose a free port, and no host makes this the listening side; the
    // client learns the port from GetLocalPort.
    ASSERT_TRUE(listener.Create(0, nullptr)) << listener.GetLastError();
    const int port = listener.GetLocalPort();
    ASSERT_GT(port, 0);
    // Accept waits for a connection, so it runs beside the client's Create.
    auto accepted = std::async(std::launch::async, [&] {
        auto connection = std::make_unique<CVykSocket>();
        const bool ok = listener.Accept(*connection);
        return std::make_pair(ok, std::move(connection));
    });
    CVykSocket client;
    ASSERT_TRUE(client.Create(port, "localhost")) << client.GetLastError();
    auto [ok, connection] = accepted.get();
    ASSERT_TRUE(ok);
    EXPECT_EQ(client.Send("hallo", 5), 5);
    char buffer[16] = {};
    int got = 0;
    // TCP may deliver the five bytes in pieces. The room offered, 15 - got, keeps the last byte of
    // the buffer zero as the end mark.
    while (got < 5) {
        const int n = connection->Receive(buffer + got, sizeof buffer - 1 - got);
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_STREQ(buffer, "hallo");
    EXPECT_EQ(connection->Send("x", 1), 1);
    EXPECT_EQ(client.Receive(buffer, 1), 1);
    EXPECT_TRUE(client.Close());
    EXPECT_EQ(connection->Receive(buffer, sizeof buffer), 0) << "the peer has closed";
    EXPECT_TRUE(connection->Close());
    EXPECT_TRUE(listener.Close());
}

TEST(VykSocket, ServerListensOnLoopbackUnlessToldOtherwise)
{
    CVykSocket loopback;
    ASSERT_TRUE(loopback.Create(0, nullptr));
    CVykSocket client;
    // The connection succeeds without an Accept, since the system completes it in the listener's
    // queue.
    ASSERT_TRUE(client.Create(loopback.GetLocalPort(), "127.0.0.1"));
    CVykSocket everywhere;
    // The address has to be set before Create, which binds the socket.
    everywhere.SetListenAddress("0.0.0.0");
    EXPECT_TRUE(everywhere.Create(0, nullptr));
}

TEST(VykSocket, WithoutSocket)
{
    CVykSocket socket;
    char buffer[4];
    // -2 marks a missing socket, apart from the -1 of a failed system call.
    EXPECT_EQ(socket.Receive(buffer, 4), -2);
    EXPECT_EQ(socket.Send(buffer, 4), -2);
    EXPECT_FALSE(socket.Close());
    CVykSocket other;
    EXPECT_FALSE(socket.Accept(other));
}

TEST(VykSocket, UnknownHostGivesTheResolversCode)
{
    CVykSocket socket;
    // Names under .invalid are reserved and never resolve.
    EXPECT_FALSE(socket.Create(5000, "no-such-host.invalid"));
    EXPECT_LT(socket.GetLastError(), 0) << "an EAI_ code";
}
