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
        const ssize_t n = ::recv(c, buf, sizeof buf, MSG_WAITALL);
        ::send(c, buf, static_cast<std::size_t>(n), 0);
        ::close(c);
    });
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    ASSERT_TRUE(stream.Connect(listener.address, 2000ms));
    ASSERT_TRUE(stream.SendAll("0123456789abcdef"));
    std::string echoed;
    char buf[5];
    for (ssize_t n; (n = stream.Receive(buf, sizeof buf)) > 0;)
        echoed.append(buf, static_cast<std::size_t>(n));
    EXPECT_EQ(echoed, "0123456789abcdef");
    EXPECT_EQ(stream.Receive(buf, sizeof buf), 0);
    peer.join();
}

TEST(NetTcpStream, ConnectFailures) {
    sockaddr_in closed{};
    {
        Listener gone;
        closed = gone.address;
    }
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
    const auto start = Clock::now();
    EXPECT_FALSE(stream.Connect(closed, 5000ms));
    EXPECT_LT(Clock::now() - start, 1s);

    TcpStream unopened;
    EXPECT_FALSE(unopened.Connect(closed, 100ms));
    EXPECT_FALSE(unopened.SendAll("x"));
    char c;
    EXPECT_EQ(unopened.Receive(&c, 1), -1);
}

TEST(NetTcpStream, ConnectToAHostThatNeverAnswersGivesUp) {
    // A listener whose queue is full drops further handshakes, like a silent host.
    Listener listener(0);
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
    EXPECT_GE(waited, 900ms);
    EXPECT_LT(waited, 3s);
}

TEST(NetTcpStream, ReceiveWaitsAtMostTheTimeout) {
    Listener listener;
    TcpStream stream;
    ASSERT_TRUE(stream.Open());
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
    for (int i = 0; i < 100 && !failed; ++i)
        failed = !stream.SendAll(chunk);
    EXPECT_TRUE(failed); // and the process is still here
}

TEST(NetRoute, LoopbackIsAlwaysReachable) {
    for (const char* host :
         {"127.0.0.1", "127.8.9.10", "localhost", "LocalHost.", "cddb.localhost", "::1", ""})
        EXPECT_TRUE(MayReachHost(host)) << host;
}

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
