/*
 * Tests the CDDB exchange over HTTP against a server on the loopback interface, without any
 * outside service. A test queues a reply, posts a command, then looks at the request the server
 * saw or at the bytes and count the caller got. The timing tests measure the call with a steady
 * clock and set a lower and an upper limit, which tells which of the two time bounds ended it.
 * Failures have no error code here: they show as a count of 0 and an empty buffer.
 */
#include "cddb/cddb_http.h"
#include "cddb/cddb_types.h"
#include "loopback_cddb_server.h"
#include "net/tcp_stream.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace korvala {
namespace {

using test::LoopbackCddbServer;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Short bounds, so that no test waits out the real ones (5 s and 30 s).
constexpr net::HttpBounds kShort{milliseconds(300), milliseconds(30000)};

// `Text` reads up to the first zero byte, so it depends on the exchange leaving the buffer
// terminated.
struct Exchange {
    int received = 0;
    std::vector<char> reply;
    std::string Text() const { return std::string(reply.data()); }
};

// Runs one exchange into a buffer of `size` bytes. The fill of 'x' makes a buffer that was not
// cleared visible, since the tests look for zeros at its very end.
Exchange Post(const std::string& host, int port, std::string_view command,
              std::size_t size = kCddbReplySize, const net::HttpBounds& bounds = kCddbBounds) {
    Exchange e;
    e.reply.assign(size, 'x'); // cleared by the exchange
    e.received =
        PostCddbCommandTo(host, port, "/~cddb/cddb.cgi", command, e.reply.data(), size, bounds);
    return e;
}

TEST(CddbHttp, RequestBytesWithHostAndContentLength) {
    LoopbackCddbServer server;
    server.Enqueue("200 ok\r\n");
    // Already encoded for a form; it must reach the server unchanged.
    const std::string command = "cmd=cddb+query+0a01ac02+2+150+16150+430&hello=a+b+c+d&proto=5";
    Post("127.0.0.1", server.port(), command);
    ASSERT_EQ(server.Requests().size(), 1u);
    // The length is the command's plus 2, because a line end is sent after the command and counts
    // as part of the body.
    EXPECT_EQ(server.Requests()[0], "POST /~cddb/cddb.cgi HTTP/1.0\r\n"
                                    "Content-Type: application/x-www-form-urlencoded\r\n"
                                    "User-Agent: AKRip090\r\n"
                                    "Host: 127.0.0.1:" +
                                        std::to_string(server.port()) +
                                        "\r\n"
                                        "Content-Length: " +
                                        std::to_string(command.size() + 2) + "\r\n\r\n" + command +
                                        "\r\n");
}

TEST(CddbHttp, HostHeaderNamesThePortUnlessItIs80) {
    // 0x10050 is 65616, and its low 16 bits are 0x0050, or 80, so the port is left out of the
    // header as in the first case.
    const struct {
        int port;
        const char* host;
    } cases[] = {{80, "Host: cddb.example.org\r\n"},
                 {8880, "Host: cddb.example.org:8880\r\n"},
                 {0x10050, "Host: cddb.example.org\r\n"}}; // only the low 16 bits count
    for (const auto& c : cases) {
        const std::string request = BuildCddbRequest("/cgi", "cddb.example.org", c.port, "cmd=x");
        EXPECT_NE(request.find(std::string("User-Agent: AKRip090\r\n") + c.host), std::string::npos)
            << request;
        // "cmd=x" has 5 characters and its line end 2, which makes 7.
        EXPECT_NE(request.find("Content-Length: 7\r\n\r\ncmd=x\r\n"), std::string::npos);
    }
}

TEST(CddbHttp, RepliesArriveWholeInAnyPieces) {
    std::string big = "210 Found exact matches, list follows (until terminating `.')\r\n";
    // Over 10 KiB, so the reply takes many reads however it is sent.
    while (big.size() < 10 * 1024)
        big += "rock 0a01ac02 Some Artist / Some Title\r\n";
    big += ".\r\n";
    const std::string reply = LoopbackCddbServer::Http(big);
    const struct {
        const char* name;
        // Bytes sent at a time; 0 sends the reply in one go.
        std::size_t piece;
        std::chrono::milliseconds delay;
    } cases[] = {{"whole", 0, {}},
                 {"7-byte pieces", 7, std::chrono::milliseconds(0)},
                 {"slow pieces", 1000, std::chrono::milliseconds(20)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackCddbServer server;
        server.Enqueue({reply, c.piece, c.delay});
        const Exchange e = Post("127.0.0.1", server.port(), "cmd=x");
        // The HTTP header is counted and kept: the exchange returns the reply as it came.
        EXPECT_EQ(e.received, static_cast<int>(reply.size()));
        EXPECT_EQ(e.Text(), reply);
    }
}

TEST(CddbHttp, ReplyBeyondTheBufferIsCutAtTheLastFull128ByteRead) {
    LoopbackCddbServer server;
    // 307200 bytes, more than the 262144 of the default buffer.
    server.Enqueue(std::string(300 * 1024, 'a'));
    const Exchange e = Post("127.0.0.1", server.port(), "cmd=x");
    // Reads of at most 128 bytes while at least 128 of the 256 KiB - 1 bytes of room are left.
    EXPECT_GE(e.received, 262016);
    // One byte of the buffer is kept for the terminator, so 262143 is the most that fits. Reading
    // stops once fewer than 128 bytes are free, so at most 127 stay unused: 262143 - 127 = 262016,
    // the lower limit.
    EXPECT_LE(e.received, 262143);
    EXPECT_EQ(e.Text().size(), static_cast<std::size_t>(e.received));
    EXPECT_EQ(e.reply.back(), '\0');

    LoopbackCddbServer small;
    // Paced pieces of 128 bytes make the cut exact: of 2047 usable bytes, 15 reads take 1920, and
    // the 127 left are too few for another.
    small.Enqueue({std::string(3000, 'b'), 128, std::chrono::milliseconds(2)});
    EXPECT_EQ(Post("127.0.0.1", small.port(), "cmd=x", 2048).received, 1920);
}

TEST(CddbHttp, SilentServerReleasesTheCallerAfterOneStep) {
    LoopbackCddbServer server;
    LoopbackCddbServer::Reply silent;
    silent.silent = true;
    server.Enqueue(silent);
    const auto start = Clock::now();
    const Exchange e = Post("127.0.0.1", server.port(), "cmd=x", kCddbReplySize, kShort);
    const auto waited = Clock::now() - start;
    EXPECT_EQ(e.received, 0);
    EXPECT_EQ(e.Text(), "");
    // The wait for one step is 300 ms, with a little slack for the clock. The upper limit is far
    // below the 30 s for the whole exchange, so it must have been the step that ended it.
    EXPECT_GE(waited, milliseconds(280));
    EXPECT_LT(waited, milliseconds(2500));
}

// Each piece comes well within the wait for data, so only the bound on the whole exchange
// ends it; what arrived by then is kept. 3 bytes every 50 ms: the reply alone would take over
// 6 seconds.
TEST(CddbHttp, TricklingServerIsCutOffWhenTheExchangeRunsOut) {
    const std::string reply = LoopbackCddbServer::Http(std::string(400, 'c'));
    LoopbackCddbServer server;
    server.Enqueue({reply, 3, milliseconds(50)});
    const auto start = Clock::now();
    // The wait for data is longer than the whole exchange may take, so pieces 50 ms apart can't
    // run into it.
    const Exchange e = Post("127.0.0.1", server.port(), "cmd=x", kCddbReplySize,
                            {milliseconds(1000), milliseconds(600)});
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, milliseconds(580));
    EXPECT_LT(waited, milliseconds(2500));
    EXPECT_GT(e.received, 0);
    EXPECT_LT(e.received, static_cast<int>(reply.size()));
    // What was kept must be an unbroken beginning of the reply, not merely some of its bytes.
    EXPECT_EQ(e.Text(), reply.substr(0, static_cast<std::size_t>(e.received)));
}

TEST(CddbHttp, HostThatNeverCompletesTheConnectionReleasesTheCallerAfterOneStep) {
    // A listener whose queue is full drops further handshakes, as a silent host does.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one on bind; `getsockname` then puts it into
    // `address`, for the connections below.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // These take up the places in the queue. Their results are ignored, since some may time out
    // themselves, and the vector keeps them open until the test ends.
    std::vector<net::TcpStream> filling(3);
    for (net::TcpStream& s : filling) {
        s.Open();
        s.Connect(address, milliseconds(300));
    }
    const auto start = Clock::now();
    const Exchange e = Post("127.0.0.1", ntohs(address.sin_port), "cmd=x", kCddbReplySize, kShort);
    const auto waited = Clock::now() - start;
    ::close(listener);
    EXPECT_EQ(e.received, 0);
    // The limit applies to connecting just as it does to waiting for data.
    EXPECT_GE(waited, milliseconds(280));
    EXPECT_LT(waited, milliseconds(2500));
}

TEST(CddbHttp, UnreachableServersGiveAnEmptyReply) {
    int closedPort = 0;
    {
        // The server is destroyed at the end of the scope, which leaves a port that was in use a
        // moment ago and now has no listener.
        LoopbackCddbServer gone;
        closedPort = gone.port();
    }
    // Names under .invalid are reserved and never resolve.
    const struct {
        const char* name;
        std::string host;
        int port;
    } cases[] = {{"unresolvable host", "no-such-host.invalid", 80},
                 {"empty host", "", 80},
                 {"refused", "127.0.0.1", closedPort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto start = Clock::now();
        const Exchange e = Post(c.host, c.port, "cmd=x");
        EXPECT_EQ(e.received, 0);
        EXPECT_EQ(e.reply[0], '\0');
        // First and last byte are both zero, so the buffer is cleared even when no connection came
        // about.
        EXPECT_EQ(e.reply[kCddbReplySize - 1], '\0');
        // Less than the 5 s of one step, so these failures are noticed at once and not by running
        // out of time.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
    }
}

TEST(CddbHttp, SkipHttpHeader) {
    const struct {
        std::string text;
        std::size_t body;
    } cases[] = {
        {"HTTP/1.0 200 OK\r\nServer: x\r\n\r\n200 rock 1 a / b\r\n", 30},
        {"200 rock 0a01ac02 a / b\r\n", 0},
        {"HTTP/1.0 200 OK\r\nServer: x\r\n", 0}, // no blank line: the whole text
        {"http/1.0 200 OK\r\n\r\nbody", 0},      // case matters
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkipHttpHeader(c.text), c.body) << c.text;
}

} // namespace
} // namespace korvala
