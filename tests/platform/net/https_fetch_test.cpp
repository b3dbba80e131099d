// The HTTPS fetch against a loopback TLS server whose certificate is made at test time.

#include "loopback_https_server.h"
#include "net/http_exchange.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace korvala::net {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using test::HttpsAnswer;
using test::LoopbackHttpsServer;

// A folder that lives as long as the object. mkdtemp fills in the X's in place, which is why the
// name is a writable array; if it fails, path is empty. Removal takes an error code so that the
// destructor does not throw on a failed delete.
struct TempFolder {
    TempFolder() {
        char name[] = "/tmp/korvala-https-XXXXXX";
        path = ::mkdtemp(name) != nullptr ? name : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Picks an answer by exact target, so an unlisted path gets the 404. The 10000-byte body of /big
// is there to exceed a caller's size limit, and /silent to run into the time limits.
HttpsAnswer Routes(const std::string& target) {
    if (target == "/hello")
        return HttpsAnswer::Of(200, "{\"hi\":1}");
    if (target == "/moved")
        return HttpsAnswer::Of(302, "", {"Location: /hello"});
    if (target == "/big")
        return HttpsAnswer::Of(200, std::string(10000, 'x'));
    if (target == "/silent")
        return HttpsAnswer::Silent();
    return HttpsAnswer::Of(404, "{\"error\":\"Not Found\"}");
}

class HttpsFetch : public ::testing::Test {
protected:
    // Declared before the server, which is built from its path. Members are destroyed in reverse
    // order, so the server goes before the folder is removed.
    TempFolder folder;
    LoopbackHttpsServer server{folder.path, Routes};
    // The first duration limits a wait without progress and the second the whole fetch;
    // BoundsOnTimeAndSize swaps which one is shorter to tell them apart.
    HttpBounds bounds{2000ms, 5000ms};

    HttpsRequest To(const std::string& path) {
        HttpsRequest request;
        request.url = server.BaseUrl() + path;
        // The test certificate is not known to the system's authorities, so a fetch without this
        // file ends as Untrusted.
        request.caFile = server.CaFile();
        request.userAgent = "Korvala-test/1.0 ( https://example.org )";
        return request;
    }
};

TEST_F(HttpsFetch, ReplyStatusAndUserAgent) {
    ASSERT_TRUE(server.Started());
    const struct {
        const char* path;
        long status;
        const char* body;
    } cases[] = {{"/hello", 200, "{\"hi\":1}"}, {"/nothing", 404, "{\"error\":\"Not Found\"}"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const HttpsReply reply = FetchHttps(To(c.path), bounds, 4096);
        // A 404 still ends as Done: end tells how the transfer went, while status carries the
        // server's verdict.
        EXPECT_EQ(reply.end, HttpsEnd::Done) << reply.error;
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }
    ASSERT_EQ(server.Seen().size(), 2u);
    EXPECT_EQ(server.Seen()[0].userAgent, "Korvala-test/1.0 ( https://example.org )");
}

TEST_F(HttpsFetch, RedirectsOnlyWhenAllowed) {
    HttpsRequest request = To("/moved");
    // With maxRedirects left at its default the 302 itself is the reply. Allowing one hop is
    // enough to reach /hello.
    EXPECT_EQ(FetchHttps(request, bounds, 4096).status, 302);
    request.maxRedirects = 1;
    const HttpsReply followed = FetchHttps(request, bounds, 4096);
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "{\"hi\":1}");
}

TEST_F(HttpsFetch, AnUnknownCertificateIsRefused) {
    TempFolder otherFolder;
    LoopbackHttpsServer other(otherFolder.path, Routes);
    HttpsRequest request = To("/hello");
    request.caFile = other.CaFile(); // trusts another server, not this one
    const HttpsReply wrongCa = FetchHttps(request, bounds, 4096);
    EXPECT_EQ(wrongCa.end, HttpsEnd::Untrusted) << wrongCa.error;
    // The refusal comes before any content is handed over.
    EXPECT_TRUE(wrongCa.body.empty());
    request.caFile.clear(); // the system's authorities do not know it either
    EXPECT_EQ(FetchHttps(request, bounds, 4096).end, HttpsEnd::Untrusted);
}

TEST_F(HttpsFetch, BoundsOnTimeAndSize) {
    EXPECT_EQ(FetchHttps(To("/big"), bounds, 1000).end, HttpsEnd::Full);

    auto start = Clock::now();
    EXPECT_EQ(FetchHttps(To("/silent"), {300ms, 5000ms}, 4096).end, HttpsEnd::Stalled);
    // Below the 5000 ms total, so the 300 ms bound must have ended the wait.
    EXPECT_LT(Clock::now() - start, 2500ms);

    start = Clock::now();
    // The bounds are reversed here: the 600 ms total runs out long before the 5000 ms wait for
    // progress.
    EXPECT_EQ(FetchHttps(To("/silent"), {5000ms, 600ms}, 4096).end, HttpsEnd::OutOfTime);
    EXPECT_LT(Clock::now() - start, 2000ms);
}

TEST(HttpsFetchOffline, NoServer) {
    HttpsRequest request;
    // Nothing is expected to listen on this loopback port, so the address is valid but the
    // connection fails. The .invalid domain below is reserved and does not resolve, which gives
    // the other end.
    request.url = "https://127.0.0.1:1/";
    EXPECT_EQ(FetchHttps(request, {1000ms, 2000ms}, 100).end, HttpsEnd::NoConnection);
    request.url = "https://no-such-host.invalid/";
    EXPECT_EQ(FetchHttps(request, {1000ms, 2000ms}, 100).end, HttpsEnd::NoAddress);
}

} // namespace
} // namespace korvala::net
