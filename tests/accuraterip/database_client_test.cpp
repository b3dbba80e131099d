// The database exchange against a loopback HTTP server serving result files made here.
#include "accuraterip/database_client.h"
#include "loopback_cddb_server.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvala::accuraterip {
namespace {

using test::LoopbackCddbServer;
using namespace std::chrono_literals;

// The path test below spells these ids out: 0xBB80 as eight digits is 0000bb80, whose last three
// digits taken from the end give the folders 0/8/b, and the track count 2 gives dBAR-002.
const DiscIds kDisc{0xBB80, 0x1F401, 0x0A01AA02, 2};

// The pairs are (confidence, checksum) in track order. A confidence is stored in one byte, so keep
// it within 0 to 255. The third value is the same filler for each track, so no expectation can
// rest on it.
Pressing MakePressing(const DiscIds& ids, std::vector<std::pair<int, uint32_t>> tracks) {
    Pressing p;
    p.ids = ids;
    for (const auto& [confidence, checksum] : tracks)
        p.tracks.push_back({static_cast<uint8_t>(confidence), checksum, 0xFEEDu});
    return p;
}

// The time bounds stay at their defaults; a test that needs short ones sets them on the returned
// copy.
DatabaseServer Local(uint16_t port) {
    DatabaseServer server;
    server.host = "127.0.0.1";
    server.port = port;
    return server;
}

// A port on loopback where nothing listens.
uint16_t ClosedPort() {
    // The port in the zeroed address is 0, so bind lets the kernel pick a free one and getsockname
    // reads it back. The socket never listens, and closing it leaves a port that refuses
    // connections.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST(DatabaseClient, FetchesAndComparesAFileOfSeveralPressings) {
    LoopbackCddbServer server;
    const DiscIds otherDisc{1, 2, 3, 2};
    // The middle pressing holds 0xCCCC for track 1 and 0xBBBB for track 2 with confidence 99. If
    // it were taken for this disc, the first comparison below would give 102 of 112 rather than 3
    // of 13.
    const std::string file = BuildResultFile({MakePressing(kDisc, {{10, 0xAAAA}, {10, 0xBBBB}}),
                                              MakePressing(otherDisc, {{99, 0xCCCC}, {99, 0xBBBB}}),
                                              MakePressing(kDisc, {{3, 0xCCCC}, {2, 0xDDDD}})});
    // In small pieces, as a slow link delivers it.
    server.Enqueue({LoopbackCddbServer::Http(file), 7, 0ms, false});

    const Lookup lookup = FetchResults(kDisc, Local(server.port()));
    ASSERT_EQ(lookup.status, LookupStatus::Found) << lookup.detail;
    EXPECT_EQ(lookup.pressings.size(), 2u) << "a pressing of another disc is not this disc's";

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].substr(0, requests[0].find("\r\n")),
              "GET /accuraterip/0/8/b/dBAR-002-0000bb80-0001f401-0a01aa02.bin HTTP/1.0");
    // The line ends on both sides make this match a whole header line, port included.
    EXPECT_NE(requests[0].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"),
              std::string::npos);

    // Track 1 has 0xAAAA with confidence 10 and 0xCCCC with 3 in this disc's pressings. Only the
    // second matches, so the confidence is 3, while the total counts both: 10 + 3 = 13.
    const TrackResult first = CompareTrack(lookup, 0, 0x1234, 0xCCCC);
    EXPECT_EQ(first.verdict, Verdict::Match);
    EXPECT_EQ(first.confidence, 3);
    EXPECT_EQ(first.totalConfidence, 13);
    // Here the v1 checksum matches the first pressing; in the next line neither value is 0xBBBB or
    // 0xDDDD.
    EXPECT_EQ(CompareTrack(lookup, 1, 0xBBBB, 0x5678).verdict, Verdict::Match);
    EXPECT_EQ(CompareTrack(lookup, 1, 0x1234, 0x5678).verdict, Verdict::Mismatch);
}

TEST(DatabaseClient, OutcomesOtherThanAFile) {
    struct Case {
        const char* name;
        LoopbackCddbServer::Reply reply;
        LookupStatus status;
    };
    // A valid file of 31 bytes, 13 for the header and 9 for each of two tracks. The case that
    // promises 100 bytes therefore ends early although what arrived would parse.
    const std::string file = BuildResultFile({MakePressing(kDisc, {{1, 1}, {1, 2}})});
    const Case cases[] = {
        {"no such file",
         {LoopbackCddbServer::Http("gone", "404 Not Found")},
         LookupStatus::NotInDatabase},
        {"only other discs",
         {LoopbackCddbServer::Http(
             BuildResultFile({MakePressing({7, 8, 9, 2}, {{1, 1}, {1, 2}})}))},
         LookupStatus::NotInDatabase},
        {"server error",
         {LoopbackCddbServer::Http("busy", "503 Service Unavailable")},
         LookupStatus::Unreachable},
        {"an HTML page", {LoopbackCddbServer::Http("<html>hello</html>")}, LookupStatus::BadReply},
        {"cut short by its length",
         {"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + file},
         LookupStatus::BadReply},
        {"no HTTP at all", {file}, LookupStatus::BadReply},
        {"closed without a byte", {""}, LookupStatus::BadReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackCddbServer server;
        server.Enqueue(c.reply);
        const Lookup lookup = FetchResults(kDisc, Local(server.port()));
        EXPECT_EQ(lookup.status, c.status) << lookup.detail;
        EXPECT_TRUE(lookup.pressings.empty());
        // A disc that is not in the database is an ordinary answer, so only the failures must
        // explain themselves.
        if (c.status != LookupStatus::NotInDatabase) {
            EXPECT_FALSE(lookup.detail.empty());
        }
    }
}

TEST(DatabaseClient, UnreachableServersAreAnOutcomeWithinTheBounds) {
    {
        const Lookup lookup = FetchResults(kDisc, Local(ClosedPort()));
        EXPECT_EQ(lookup.status, LookupStatus::Unreachable);
        // With no answer from the database a track is Unavailable, which must stay distinct from a
        // mismatch.
        EXPECT_EQ(CompareTrack(lookup, 0, 1, 2).verdict, Verdict::Unavailable);
    }
    {
        DatabaseServer unknown;
        // The .invalid domain is reserved and never resolves, so this fails at the name, before
        // any connection.
        unknown.host = "no-such-host.invalid";
        EXPECT_EQ(FetchResults(kDisc, unknown).status, LookupStatus::Unreachable);
    }
    {
        // Silent: each wait is bounded.
        LoopbackCddbServer server;
        server.Enqueue({"", 0, 0ms, true});
        DatabaseServer bounded = Local(server.port());
        bounded.stepTimeout = 300ms;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(FetchResults(kDisc, bounded).status, LookupStatus::Unreachable);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    }
    {
        // Trickling: every piece comes within the step bound, the whole takes too long.
        LoopbackCddbServer server;
        // The 200 body bytes come 10 at a time, 50 ms apart, so the whole needs about a second. No
        // single wait reaches 300 ms, and only the 500 ms exchange bound can end it. Read to its
        // end, the body would be a bad reply instead of Unreachable.
        server.Enqueue({LoopbackCddbServer::Http(std::string(200, 'x')), 10, 50ms, false});
        DatabaseServer bounded = Local(server.port());
        bounded.stepTimeout = 300ms;
        bounded.exchangeTimeout = 500ms;
        const auto start = std::chrono::steady_clock::now();
        const Lookup lookup = FetchResults(kDisc, bounded);
        EXPECT_EQ(lookup.status, LookupStatus::Unreachable);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    }
}

} // namespace
} // namespace korvala::accuraterip
