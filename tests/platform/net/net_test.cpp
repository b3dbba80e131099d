/*
 * Tests name resolution, a TCP stream with timeouts, a whole HTTP exchange and the check whether a
 * host can be reached. A bare listening socket or a scripted loopback server plays the peer, and
 * clock readings around the calls show that waits end near their limits. The test without routes
 * needs a machine cut off from the network, so it runs in a forked child with a network namespace
 * of its own and is skipped where none can be made.
 */
#include "loopback_cddb_server.h"
#include "net/http_exchange.h"
#include "net/route_check.h"
#include "net/tcp_stream.h"

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace korvala::net {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A listening socket on 127.0.0.1 with an ephemeral port.
struct Listener {
    // The zeroed address has port 0, which makes the kernel pick a free port; getsockname then
    // reads it back into address. Once listen has run, the kernel completes handshakes by itself,
    // so a test can connect without anyone calling accept.
    explicit Listener(int backlog = 4) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd, backlog);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        address = a;
    }
    ~Listener() { ::close(fd); }
    int fd = -1;
    sockaddr_in address{};
};

TEST(NetResolve, NamesAndAddresses) {
    sockaddr_in a{};
    ASSERT_TRUE(ResolveIPv4("127.0.0.1", 8880, a));
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_EQ(ntohs(a.sin_port), 8880);
    EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK);
    ASSERT_TRUE(ResolveIPv4("localhost", 80, a));
    EXPECT_EQ(ntohl(a.sin_addr.s_addr) >> 24, 127u);
    EXPECT_FALSE(ResolveIPv4("", 80, a));
    EXPECT_FALSE(ResolveIPv4("no-such-host.invalid", 80, a));
}

TEST(NetTcpStream, ExchangesBytesUntilTheEndOfTheStream) {
    Listener listener;
    std::thread peer([&] {
        const int c = ::accept(listener.fd, nullptr, nullptr);
        char buf[16] = {};
        // MSG_WAITALL collects all 16 bytes even if they arrive in pieces. Closing the socket
        // after the echo is what ends the client's read loop.
        const ssize_t n = ::recv(c, buf, sizeof buf, MSG_WAITALL);
        ::send(c, buf, static_cast<std::size_t>(n), 0);
        ::close(c);
    });
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(stream.Connect(listener.address, 2000ms));
    ASSERT_TRUE(stream.SendAll("0123456789abcdef"));
    std::string echoed;
    // Smaller than the message, so the 16 bytes take at least four reads.
    char buf[5];
    for (ssize_t n; (n = stream.Receive(buf, sizeof buf)) > 0;)
        echoed.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(echoed, "0123456789abcdef");
    // The end of the stream stays 0 on a repeated call, distinct from the -1 of an error or
    // timeout.
    EXPECT_EQ(stream.Receive(buf, sizeof buf), 0);
    peer.join();
}

TEST(NetTcpStream, ConnectFailures) {
    sockaddr_in closed{};
    {
        // The inner scope closes the listener at once, leaving an address whose port has just been
        // free and has no listener.
        Listener gone;
        closed = gone.address;
    }
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    const auto start = Clock::now();
    EXPECT_FALSE(stream.Connect(closed, 5000ms));
    // A refusal has to be reported when it arrives, not after the 5000 ms allowed.
    EXPECT_LT(Clock::now() - start, 1s);

    // A stream that was not opened reports failure from each call.
    TcpStream unopened;
    EXPECT_FALSE(unopened.Connect(closed, 100ms));
    EXPECT_FALSE(unopened.SendAll("x"));
    char c;
    EXPECT_EQ(unopened.Receive(&c, 1), -1);
}

TEST(NetTcpStream, ConnectToAHostThatNeverAnswersGivesUp) {
    // A listener whose queue is full drops further handshakes, like a silent host.
    Listener listener(0);
    // Even a backlog of 0 lets the kernel queue a connection, so several are tried. Their results
    // are ignored because the later ones are expected to time out, and the vector keeps the
    // successful ones open so that the queue stays full.
    std::vector<TcpStream> filling(4);
    for (TcpStream& s : filling) {
        s.Open();
        s.Connect(listener.address, 300ms);
    }
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    const auto start = Clock::now();
    EXPECT_FALSE(stream.Connect(listener.address, 1000ms));
    const auto waited = Clock::now() - start;
    // The 100 ms below the timeout leaves room for timer rounding; the upper limit shows that the
    // kernel's own much longer connect timeout was not used.
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
}

TEST(NetTcpStream, ReceiveWaitsAtMostTheTimeout) {
    Listener listener;
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    // The 700 ms given here also limits the later Receive. Nobody accepts or sends, so that call
    // can end by timeout alone.
    ASSERT_TRUE(stream.Connect(listener.address, 700ms));
    const auto start = Clock::now();
    char c;
    EXPECT_EQ(stream.Receive(&c, 1), -1);
    EXPECT_GE(Clock::now() - start, 600ms);
    EXPECT_LT(Clock::now() - start, 3s);
}

TEST(NetTcpStream, SendToAClosedPeerFailsWithoutASignal) {
    Listener listener;
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(stream.Connect(listener.address, 1000ms));
    ::close(::accept(listener.fd, nullptr, nullptr));
    const std::string chunk(64 * 1024, 'x');
    bool failed = false;
    // The first sends can succeed into the socket buffer before the peer's reset is noticed, so up
    // to 100 chunks of 64 KiB are tried. A SIGPIPE would kill the whole test program here.
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !stream.SendAll(chunk);
    EXPECT_TRUE(failed); // and the process is still here
}

// How each exchange ends, with the bytes it keeps; no case waits more than a few hundred ms.
TEST(NetHttpExchange, EveryEndIsAnOutcome) {
    using test::LoopbackCddbServer;
    const std::string answer = LoopbackCddbServer::Http(std::string(1000, 'a'));
    const HttpBounds quick{300ms, 5s};
    const HttpRoom ample{64 * 1024, 100};
    Listener closed;
    const uint16_t closedPort = ntohs(closed.address.sin_port);
    ::close(closed.fd);
    // Gives the Listener's destructor a valid descriptor to close in place of the one closed
    // above. It is not bound, so the port stays unused.
    closed.fd = ::socket(AF_INET, SOCK_STREAM, 0); // the port now has no listener
    struct Case {
        const char* name;
        std::vector<LoopbackCddbServer::Reply> replies;
        std::string host;
        int port; // 0: the server's
        HttpBounds bounds;
        HttpRoom room;
        HttpEnd end;
        bool sent;
        std::size_t kept; // bytes kept; SIZE_MAX: some, fewer than the answer
    };
    // With room for 599 bytes and reads of 100, five reads leave 99, too little for another, so
    // 500 bytes are kept. The trickling peer sends 3 bytes every 40 ms and so does not reach the
    // 300 ms limit on silence; the 400 ms total stops it, which counts as Stalled once the request
    // is out. With a total of 0 ms nothing is sent and the end is OutOfTime.
    const Case cases[] = {
        {"whole answer in pieces",
         {{answer, 7, 0ms}},
         "127.0.0.1",
         0,
         quick,
         ample,
         HttpEnd::Closed,
         true,
         answer.size()},
        {"room for 5 reads of 100",
         {{answer}},
         "127.0.0.1",
         0,
         quick,
         {599, 100},
         HttpEnd::Full,
         true,
         500},
        {"silent peer",
         {{"", 0, 0ms, true}},
         "127.0.0.1",
         0,
         quick,
         ample,
         HttpEnd::Stalled,
         true,
         0},
        {"trickling peer",
         {{answer, 3, 40ms}},
         "127.0.0.1",
         0,
         {300ms, 400ms},
         ample,
         HttpEnd::Stalled,
         true,
         SIZE_MAX},
        {"no time at all",
         {{answer}},
         "127.0.0.1",
         0,
         {300ms, 0ms},
         ample,
         HttpEnd::OutOfTime,
         false,
         0},
        {"unresolvable",
         {},
         "no-such-host.invalid",
         80,
         quick,
         ample,
         HttpEnd::NoAddress,
         false,
         0},
        {"refused", {}, "127.0.0.1", closedPort, quick, ample, HttpEnd::NoConnection, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackCddbServer server;
        for (const auto& reply : c.replies)
            server.Enqueue(reply);
        const auto start = Clock::now();
        const HttpReply reply = ExchangeHttp(c.host, c.port != 0 ? c.port : server.port(),
                                             "GET / HTTP/1.0\r\n\r\n", c.bounds, c.room);
        EXPECT_LT(Clock::now() - start, 2s);
        EXPECT_EQ(reply.end, c.end);
        EXPECT_EQ(reply.sent, c.sent);
        if (c.kept == SIZE_MAX) {
            EXPECT_GT(reply.bytes.size(), 0u);
            EXPECT_LT(reply.bytes.size(), answer.size());
            // How much a trickling peer delivers depends on timing, so the kept bytes are checked
            // as a prefix of the answer.
            EXPECT_EQ(reply.bytes, answer.substr(0, reply.bytes.size()));
        } else {
            EXPECT_EQ(reply.bytes, answer.substr(0, c.kept));
        }
        if (c.replies.size() == 1 && !c.replies[0].silent && c.sent) {
            ASSERT_EQ(server.Requests().size(), 1u);
            EXPECT_EQ(server.Requests()[0], "GET / HTTP/1.0\r\n\r\n");
        }
    }
}

TEST(NetRoute, LoopbackIsAlwaysReachable) {
    // Case, a trailing dot and a name under localhost make no difference, and an empty host counts
    // as local too.
    for (const char* host :
         {"127.0.0.1", "127.8.9.10", "localhost", "LocalHost.", "cddb.localhost", "::1", ""})
        EXPECT_TRUE(MayReachHost(host)) << host;
}

// Runs body in a child that has left the parent's network, so the test process keeps its own.
// Returns 1 or 0 for the body's result, or -1 if the child was killed or got no namespace, marked
// by exit status 99. The child leaves through _exit so that it does not run the parent's exit
// handlers or remaining tests.
int InNetworkNamespace(const std::function<bool()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWNET) != 0)
            _exit(99);
        _exit(body() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) != 99 ? WEXITSTATUS(status) : -1;
}

TEST(NetRoute, WithoutAnyRouteOnlyLoopbackIsReachable) {
    const struct {
        const char* host;
        int reachable;
    } cases[] = {{"198.51.100.7", 0},
                 {"2001:db8::5", 0},
                 {"cddb.example.org", 0},
                 {"127.0.0.1", 1},
                 {"localhost", 1}};
    for (const auto& c : cases) {
        const int result = InNetworkNamespace([&] { return MayReachHost(c.host); });
        if (result < 0)
            GTEST_SKIP() << "network namespaces are not available here";
        EXPECT_EQ(result, c.reachable) << c.host;
    }
}

} // namespace
} // namespace korvala::net
