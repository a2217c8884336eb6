// The drive's HTTP layer against hostile peers: slow heads, oversized heads, control bytes in
// header values, bursts of connections. Each case failed with the thread-per-connection server
// that came before it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ConnectionShare.h"
#include "HttpServer.h"
#include "RawConnection.h"

namespace yundrive {
namespace {

using test::RawConnection;
using namespace std::chrono_literals;

/// A server on a free loopback port with one route, GET /echo, that answers the value of its
/// "probe" header line; it runs on its own thread for the life of the fixture.
class HttpServerTest : public ::testing::Test {
protected:
    void Start(const HttpLimits& limits) {
        router_.Add("GET", "/echo", [](HttpRequest& request) {
            return HttpResponse::Text(200, "probe=" + request.Header("probe") + " peer=" + request.peer);
        });
        server_ = std::make_unique<HttpServer>(router_, log_, limits);
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
    }

    void TearDown() override {
        if (server_) server_->Stop();
        if (thread_.joinable()) thread_.join();
    }

    static std::string Get(const std::string& extraHeaderLines) {
        return "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaderLines + "\r\n";
    }

    std::ostringstream logText_;
    RequestLog log_{logText_};
    HttpRouter router_;
    std::unique_ptr<HttpServer> server_;
    std::thread thread_;
    int port_ = 0;
};

// The server before this one gave each connection one of eight threads, so eight peers sending
// a head byte by byte kept every other client waiting indefinitely.
TEST_F(HttpServerTest, SlowHeadsHoldNoThreadAndAreClosedWhenTheirTimeRunsOut) {
    HttpLimits limits;
    limits.ioThreads = 1;
    limits.workerThreads = 1;
    limits.headerTime = 1500ms;
    Start(limits);

    constexpr int kSlowPeers = 64;
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < kSlowPeers; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        ASSERT_TRUE(slow.back()->Connected());
        ASSERT_TRUE(slow.back()->Send("GET /echo HTTP/1.1\r\nX-Slow: a"));
    }
    std::atomic<bool> dripping{true};
    std::thread dripper([&] {
        while (dripping) {
            for (auto& connection : slow) connection->Send("a");
            std::this_thread::sleep_for(100ms);
        }
    });

    RawConnection plain(port_);
    ASSERT_TRUE(plain.Send(Get("probe: 1\r\n")));
    const std::string answer = plain.ReadAnswer(5s);
    EXPECT_EQ(RawConnection::StatusOf(answer), 200) << answer;

    // Bytes keep coming, yet the whole head had to be there within its time.
    EXPECT_TRUE(slow.front()->ClosedWithin(10s));
    dripping = false;
    dripper.join();
}

// Header lines were not limited in number: a flood of short lines grew the server by gigabytes.
TEST_F(HttpServerTest, HeaderBlocksBeyondTheLimitAre431) {
    HttpLimits limits;
    limits.headerBytes = 64 * 1024;
    Start(limits);

    std::string manyLines;
    while (manyLines.size() < 70 * 1024) manyLines += "X-Line: 0123456789\r\n";
    struct Case {
        const char* name;
        std::string lines;
        int status;
    } cases[] = {
        {"many short lines", manyLines, 431},
        {"one long line", "X-Long: " + std::string(70 * 1024, 'v') + "\r\n", 431},
        {"just under the limit", "X-Long: " + std::string(60 * 1024, 'v') + "\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port_);
        ASSERT_TRUE(connection.Connected());
        connection.Send(Get(c.lines));
        EXPECT_EQ(RawConnection::StatusOf(connection.ReadAnswer()), c.status);
    }
    // A flood that never ends its head is cut off instead of being buffered.
    RawConnection endless(port_);
    size_t sent = 0;
    while (sent < (64u << 20) && endless.Send(manyLines)) sent += manyLines.size();
    EXPECT_LT(sent, 64u << 20);
}

// A zero byte inside a header value cut the value short ("userName: alice\0x" logged in as alice).
TEST_F(HttpServerTest, ControlBytesInHeaderLinesAre400) {
    Start(HttpLimits());
    struct Case {
        const char* name;
        std::string line;
        int status;
    } cases[] = {
        {"zero byte in a value", std::string("probe: alice\0x\r\n", 16), 400},
        {"zero byte at the end of a value", std::string("probe: alice\0\r\n", 15), 400},
        {"other control byte", "probe: a\x01z\r\n", 400},
        {"zero byte in a name", std::string("pro\0be: alice\r\n", 15), 400},
        {"tab is allowed", "probe: a\tb\r\n", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection connection(port_);
        connection.Send(Get(c.line));
        const std::string answer = connection.ReadAnswer();
        EXPECT_EQ(RawConnection::StatusOf(answer), c.status) << answer;
        EXPECT_EQ(answer.find("probe=alice"), std::string::npos);
    }
}

TEST_F(HttpServerTest, KeepAliveServesSeveralRequestsAndUnknownRoutesAre404Or405) {
    Start(HttpLimits());
    RawConnection connection(port_);
    connection.Send(Get("probe: one\r\n"));
    const std::string first = connection.ReadAnswer();
    EXPECT_NE(first.find("probe=one"), std::string::npos) << first;
    connection.Send("GET /nowhere HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(RawConnection::StatusOf(connection.ReadAnswer()), 404);
    connection.Send("PUT /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    const std::string wrongMethod = connection.ReadAnswer();
    EXPECT_EQ(RawConnection::StatusOf(wrongMethod), 405);
    EXPECT_NE(wrongMethod.find("Allow: GET"), std::string::npos);
    // A body that no route reads ends the connection after the answer.
    connection.Send("GET /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_EQ(RawConnection::StatusOf(connection.ReadAnswer()), 200);
    EXPECT_TRUE(connection.ClosedWithin(5s));
}

/// Counts the bytes of a body; refuses one longer than `limit` while it arrives.
class CountingSink : public RequestBodySink {
public:
    explicit CountingSink(size_t limit) : limit_(limit) {}
    std::optional<HttpResponse> Write(const char*, size_t size) override {
        received_ += size;
        if (received_ > limit_) return HttpResponse::Text(413, "too long");
        return std::nullopt;
    }
    HttpResponse Finish() override {
        return HttpResponse::Text(200, "received=" + std::to_string(received_));
    }

private:
    size_t limit_;
    size_t received_ = 0;
};

TEST_F(HttpServerTest, BodiesStreamIntoSinksAfter100ContinueOrAreRefusedBeforeTheyCome) {
    router_.AddStreaming("PUT", "/upload", [](HttpRequest& request) {
        if (request.Header("x-refuse") == "yes") return RouteAnswer{HttpResponse::Text(403, "no"), nullptr};
        return RouteAnswer{HttpResponse(), std::make_unique<CountingSink>(1 << 20)};
    });
    Start(HttpLimits());
    const std::string body(300000, 'b');
    RawConnection connection(port_);
    connection.Send("PUT /upload HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(RawConnection::StatusOf(connection.ReadAnswer()), 100);
    connection.Send(body);
    const std::string answer = connection.ReadAnswer();
    EXPECT_EQ(RawConnection::StatusOf(answer), 200);
    EXPECT_NE(answer.find("received=300000"), std::string::npos) << answer;
    // The connection stays open for the next request; an empty body finishes at once.
    connection.Send("PUT /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_NE(connection.ReadAnswer().find("received=0"), std::string::npos);

    RawConnection refused(port_);
    refused.Send(
        "PUT /upload HTTP/1.1\r\nHost: x\r\nx-refuse: yes\r\nExpect: 100-continue\r\n"
        "Content-Length: 5000000\r\n\r\n");
    EXPECT_EQ(RawConnection::StatusOf(refused.ReadAnswer()), 403);
    EXPECT_TRUE(refused.ClosedWithin(5s));

    RawConnection tooLong(port_);
    tooLong.Send("PUT /upload HTTP/1.1\r\nHost: x\r\nContent-Length: 2000000\r\n\r\n" +
                 std::string(2000000, 'x'));
    EXPECT_EQ(RawConnection::StatusOf(tooLong.ReadAnswer()), 413);
}

TEST_F(HttpServerTest, BehindAProxyThePeerIsTheForwardedAddressWhenItIsOne) {
    HttpLimits limits;
    limits.trustForwardedFor = true;
    Start(limits);
    struct Case {
        const char* header;
        const char* peer;
    } cases[] = {
        {"X-Forwarded-For: 203.0.113.9\r\n", "peer=203.0.113.9"},
        {"X-Forwarded-For: 10.0.0.1, 2001:db8::7\r\n", "peer=2001:db8::7"},
        {"X-Forwarded-For: not an address\r\n", "peer=127.0.0.1"},
        {"X-Forwarded-For: 1.1.1.1\r\nX-Forwarded-For: 2.2.2.2\r\n", "peer=127.0.0.1"},
        {"", "peer=127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        RawConnection connection(port_);
        connection.Send(Get(c.header));
        EXPECT_NE(connection.ReadAnswer().find(c.peer), std::string::npos);
    }
}

TEST_F(HttpServerTest, WithoutTheProxySettingForwardedAddressesAreIgnored) {
    Start(HttpLimits());
    RawConnection connection(port_);
    connection.Send(Get("X-Forwarded-For: 203.0.113.9\r\n"));
    EXPECT_NE(connection.ReadAnswer().find("peer=127.0.0.1"), std::string::npos);
}

// One address holding every connection the server would take locked everyone else out: 10,000
// idle connections from one peer left 2 of 80 other requests served.
TEST_F(HttpServerTest, OnePeerHoldsAtMostItsShareAndOthersAreStillServed) {
    HttpLimits limits;
    limits.maxConnections = 40;
    limits.peerSharePercent = 25;  // 10 connections per peer
    limits.headerTime = 60s;       // the idle ones stay for the whole test
    Start(limits);

    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 10; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port_, "127.0.0.1"));
        ASSERT_TRUE(idle.back()->Connected());
    }
    RawConnection oneTooMany(port_, "127.0.0.1");
    ASSERT_TRUE(oneTooMany.Connected());
    EXPECT_TRUE(oneTooMany.ClosedWithin(30s));

    RawConnection other(port_, "127.0.0.2");
    ASSERT_TRUE(other.Connected());
    ASSERT_TRUE(other.Send(Get("probe: other\r\n")));
    const std::string answer = other.ReadAnswer(30s);
    EXPECT_EQ(RawConnection::StatusOf(answer), 200) << answer;
    EXPECT_NE(answer.find("peer=127.0.0.2"), std::string::npos);

    // Connections given back count for the peer again.
    idle.clear();
    int status = 0;
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt) {
        RawConnection again(port_, "127.0.0.1");
        again.Send(Get("probe: again\r\n"));
        status = RawConnection::StatusOf(again.ReadAnswer(30s));
        if (status != 200) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(status, 200);
}

TEST(ConnectionShareTest, PeersAreAddressesOrIpv6NetworksAndHoldTheirShare) {
    namespace ip = boost::asio::ip;
    const struct {
        const char* address;
        const char* peer;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConnectionShare::PeerOf(ip::make_address(c.address)), c.peer);

    ConnectionShare share(2);
    EXPECT_TRUE(share.Take("a"));
    EXPECT_TRUE(share.Take("a"));
    EXPECT_FALSE(share.Take("a"));
    EXPECT_TRUE(share.Take("b"));
    share.Give("a");
    EXPECT_EQ(share.Held("a"), 1u);
    EXPECT_TRUE(share.Take("a"));
    EXPECT_EQ(share.Held("c"), 0u);
}

/// Connects without blocking; the descriptor, or -1.
int StartConnect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    return fd;
}

// The listen queue held 5 connections: a burst of clients met refused or stalled connects.
TEST(HttpServerBacklogTest, ABurstOfConnectionsWaitsInTheQueueUntilAccepted) {
    std::ifstream somaxconn("/proc/sys/net/core/somaxconn");
    int systemMaximum = 0;
    if (somaxconn >> systemMaximum) {
        EXPECT_EQ(HttpServer::ListenBacklog(), systemMaximum);
    }

    std::ostringstream logText;
    RequestLog log(logText);
    HttpRouter router;
    HttpServer server(router, log);
    const int port = server.Bind("127.0.0.1", 0);
    // Not running: nothing is accepted, so every connection must find room in the queue.
    constexpr int kBurst = 100;
    ASSERT_LT(kBurst, HttpServer::ListenBacklog());
    std::vector<pollfd> pending;
    for (int i = 0; i < kBurst; ++i) pending.push_back({StartConnect(port), POLLOUT, 0});
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    int connected = 0;
    while (connected < kBurst && std::chrono::steady_clock::now() < deadline) {
        ::poll(pending.data(), pending.size(), 100);
        connected = 0;
        for (auto& entry : pending) {
            int error = -1;
            socklen_t size = sizeof(error);
            if ((entry.revents & POLLOUT) &&
                ::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                ++connected;
            }
        }
    }
    EXPECT_EQ(connected, kBurst);
    for (auto& entry : pending) ::close(entry.fd);
}

}  // namespace
}  // namespace yundrive
