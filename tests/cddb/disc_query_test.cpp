/*
 * Runs disc queries and entry reads against a loopback HTTP server and checks both sides: the
 * commands the server receives, and the result code, match list and buffer the caller gets back. A
 * test queues its replies first, since the server hands them out in order, one for each
 * connection. The query also remembers its disc, and a later read uses that to store the entry in
 * cdplayer.ini under the temporary home, where the next query can find it. Settings and remembered
 * discs belong to the whole module, so the fixture resets them before each test.
 */
#include "cddb/cddb_module.h"
#include "cddb/cddb_reply.h"
#include "cddb/disc_query.h"
#include "cddb_test_util.h"
#include "loopback_cddb_server.h"
#include "temp_home.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvala {
namespace {

using test::CrLf;
using test::LoopbackCddbServer;

// The disc id follows from the example's times. The tracks start at 2 s and 215 s, whose digits
// add up to 2 + 8 = 10 = 0a; from the first track to the lead-out are 430 - 2 = 428 seconds =
// 01ac; 02 is the track count. After the id come the count, the two start frames and the lead-out
// in whole seconds, 32290 / 75 = 430.
const char kQueryText[] =
    "cmd=cddb+query+0a01ac02+2+150+16150+430&hello=user+host+Korvala+1.0&proto=5";
const char kReadText[] = "cmd=cddb+read+rock+0a01ac02&hello=user+host+Korvala+1.0&proto=5";

// The artist and album here differ from the "Match Artist / Match Title" of the query replies, so
// a test can tell which of the two was stored.
const std::string kEntry = CrLf("# xmcd CD database file\n#\n# Track frame offsets:\n#\t150\n"
                                "#\t16150\n#\n# Disc length: 432 seconds\n#\nDISCID=0a01ac02\n"
                                "DTITLE=Entry Artist / Entry Album\nDYEAR=1999\nDGENRE=Rock\n"
                                "TTITLE0=First\nTTITLE1=Second\nEXTD=\nEXTT0=\nEXTT1=\n"
                                "PLAYORDER=\n");

class CddbQuery : public ::testing::Test {
protected:
    // The reset comes first because it would put the server settings back to their defaults. The
    // server member already exists at this point, so its port is known.
    void SetUp() override {
        ResetCddbModule();
        test::UseServer("127.0.0.1", server.port());
    }

    // The body a request carries after its blank line, without the closing "\r\n".
    std::string Command(std::size_t index) const {
        const std::string request = server.Requests().at(index);
        const std::size_t body = request.find("\r\n\r\n");
        // Skips the 4 bytes of the blank line and drops the 2 of the closing line end. With the
        // blank line found at 100 in a request of 180 bytes, 74 characters from 104 on are left.
        return request.substr(body + 4, request.size() - body - 6);
    }

    int Query(TCddbMatchList& list) {
        return QueryDisc(test::DiscInfo(test::WorkedExampleToc()), &list);
    }

    test::TempHome home;
    LoopbackCddbServer server;
    std::vector<char> buffer = std::vector<char>(kCddbReplySize);
};

TEST_F(CddbQuery, WorkedExampleQueryAndRead) {
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("200 rock 0a01ac02 Match Artist / Match Title\n")));
    server.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 rock 0a01ac02 CD database entry follows (until terminating `.')\n") + kEntry +
        ".\r\n"));
    // Count goes in as the number of slots in Matches and comes back as the number of matches
    // found.
    TCddbMatchList list{1, {TCddbMatch{}}};
    ASSERT_EQ(Query(list), kCddbSuccess);
    ASSERT_EQ(list.Count, 1);
    EXPECT_EQ(list.Matches[0].Category, "rock");
    EXPECT_EQ(list.Matches[0].DiscId, "0a01ac02");
    EXPECT_EQ(list.Matches[0].Artist, "Match Artist");

    ASSERT_EQ(ReadDiscEntry(&list.Matches[0], buffer.data(), buffer.size()), kCddbSuccess);
    // The buffer holds the entry alone: the 210 status line before it and the line with the single
    // dot after it are gone.
    EXPECT_EQ(std::string(buffer.data()), kEntry);
    ASSERT_EQ(server.ConnectionCount(), 2);
    EXPECT_EQ(Command(0), kQueryText);
    EXPECT_EQ(Command(1), kReadText);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(server.Requests()[0].rfind("POST /~cddb/cddb.cgi HTTP/1.0\r\n", 0), 0u);
}

// For a query, 210 and 211 both announce a list that ends with a dot line, while for a read 210
// announces the entry itself. With room for one match the first line wins, even though the second
// carries the disc's own id.
TEST_F(CddbQuery, InexactListGivesTheFirstEntry) {
    for (const char* status : {"210 Found exact matches", "211 Found inexact matches"}) {
        SCOPED_TRACE(status);
        server.Enqueue(LoopbackCddbServer::Http(
            CrLf(std::string(status) + "\nnewage 0a01ac03 First / One\nrock 0a01ac02 Second / "
                                       "Two\n.\n")));
        TCddbMatchList list{1, {TCddbMatch{}}};
        ASSERT_EQ(Query(list), kCddbSuccess);
        EXPECT_EQ(list.Count, 1);
        EXPECT_EQ(list.Matches[0].Category, "newage");
        EXPECT_EQ(list.Matches[0].DiscId, "0a01ac03");
    }
}

TEST_F(CddbQuery, RepliesWithoutAMatchFail) {
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"202", LoopbackCddbServer::Http(CrLf("202 No match for disc ID 0a01ac02.\n"))},
        {"403", LoopbackCddbServer::Http(CrLf("403 Database entry is corrupt.\n"))},
        {"HTTP 404 page",
         LoopbackCddbServer::Http("<html><body>Not here</body></html>\r\n", "404 Not Found")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.reply.empty())
            server.Enqueue(c.reply);
        // Count starts at 1 so that the 0 checked below must have been written by the query.
        TCddbMatchList list{1, {TCddbMatch{}}};
        EXPECT_EQ(Query(list), kCddbFailure);
        EXPECT_EQ(list.Count, 0);
    }
    EXPECT_EQ(QueryDisc(test::DiscInfo(test::WorkedExampleToc()), nullptr), kCddbFailure);
}

TEST_F(CddbQuery, FailedReadLeavesTheBufferAlone) {
    const std::string replies[] = {
        LoopbackCddbServer::Http(CrLf("401 rock 0a01ac02 No such CD entry in database.\n")),
        LoopbackCddbServer::Http("<html>Server Error</html>", "500 Internal Server Error"),
    };
    const TCddbMatch match{"rock", "0a01ac02", "A", "T"};
    for (const std::string& reply : replies) {
        server.Enqueue(reply);
        // The marker shows that neither an error status nor an HTML page was copied into the
        // caller's buffer.
        std::strcpy(buffer.data(), "untouched");
        EXPECT_EQ(ReadDiscEntry(&match, buffer.data(), buffer.size()), kCddbFailure);
        EXPECT_STREQ(buffer.data(), "untouched");
    }
    EXPECT_EQ(ReadDiscEntry(nullptr, buffer.data(), buffer.size()), kCddbFailure);
    EXPECT_EQ(ReadDiscEntry(&match, nullptr, 10), kCddbFailure);
}

TEST_F(CddbQuery, ServerWordsStayOneWordOfTheReadCommand) {
    server.Enqueue(LoopbackCddbServer::Http(CrLf("401 No such CD entry in database.\n")));
    // Both words hold characters with a meaning in the command. A bare & would end the cmd
    // parameter and make proto=1 one of its own, and a bare + would split the id into two words,
    // hence %26, %3D and %2B in the expected text.
    const TCddbMatch match{"rock&proto=1", "0a01+ac02", "A", "T"};
    EXPECT_EQ(ReadDiscEntry(&match, buffer.data(), buffer.size()), kCddbFailure);
    ASSERT_EQ(server.ConnectionCount(), 1);
    EXPECT_EQ(Command(0),
              "cmd=cddb+read+rock%26proto%3D1+0a01%2Bac02&hello=user+host+Korvala+1.0&proto=5");
}

TEST_F(CddbQuery, LocalEntryAnswersWithoutNetwork) {
    // The section name is the hexadecimal sum of the track addresses, each read as minute, second
    // and frame bytes: 0x000200 + 0x032319 = 0x032519.
    test::WriteFile(home.dataDir().toStdString() + "/cdplayer.ini",
                    "[32519]\nARTIST=Local Artist\nTITLE=Local Title\nNUMTRACKS=2\n0=Here\n");
    TCddbMatchList list{1, {TCddbMatch{}}};
    ASSERT_EQ(Query(list), kCddbSuccess);
    EXPECT_EQ(list.Matches[0].Category, "cdplayerini");
    // For a local match the DiscId field carries the section name, not the CDDB id, and the read
    // below finds the entry by it.
    EXPECT_EQ(list.Matches[0].DiscId, "32519");
    ASSERT_EQ(ReadDiscEntry(&list.Matches[0], buffer.data(), buffer.size()), kCddbSuccess);
    EXPECT_EQ(ParseDiscEntry(buffer.data(), 2).TrackTitles[0], "Here");
    EXPECT_EQ(server.ConnectionCount(), 0);

    // With the local database off the server is asked although the file has the disc.
    SetCddbOption(TCddbOption::UseLocalDatabase, "", 0);
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock 0a01ac02 S / T\n")));
    ASSERT_EQ(Query(list), kCddbSuccess);
    EXPECT_EQ(list.Matches[0].Category, "rock");
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(CddbQuery, StoredServerEntryServesTheNextQuery) {
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("200 rock 0a01ac02 Match Artist / Match Title\n")));
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("210 rock 0a01ac02 follows\n") + kEntry + ".\r\n"));
    TCddbMatchList list{1, {TCddbMatch{}}};
    ASSERT_EQ(Query(list), kCddbSuccess);
    ASSERT_EQ(ReadDiscEntry(&list.Matches[0], buffer.data(), buffer.size()), kCddbSuccess);
    ASSERT_EQ(server.ConnectionCount(), 2);

    // No third reply is queued: this query must be answered from what the read above stored, and
    // the connection count stays at 2.
    TCddbMatchList again{1, {TCddbMatch{}}};
    ASSERT_EQ(Query(again), kCddbSuccess);
    EXPECT_EQ(again.Matches[0].Category, "cdplayerini");
    std::vector<char> local(kCddbReplySize);
    ASSERT_EQ(ReadDiscEntry(&again.Matches[0], local.data(), local.size()), kCddbSuccess);
    EXPECT_EQ(server.ConnectionCount(), 2);
    const TCddbDiscRecord record = ParseDiscEntry(local.data(), 2);
    EXPECT_EQ(record.Artist, "Entry Artist"); // the entry's names, as stored
    EXPECT_EQ(record.Album, "Entry Album");
    EXPECT_EQ(record.Year, "1999");
    EXPECT_EQ(record.Genre, "Rock");
    EXPECT_EQ(record.TrackTitles[0], "First");
    EXPECT_EQ(record.TrackTitles[1], "Second");
    EXPECT_NE(std::string(local.data()).find("# Disc length: 432"), std::string::npos);
}

TEST_F(CddbQuery, EntryWithAnotherDiscIdIsStoredUnderTheQueriedDisc) {
    server.Enqueue(LoopbackCddbServer::Http(CrLf("211 close\nrock 0b0b0b0b A / T\n.\n")));
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("210 rock 0b0b0b0b\nDTITLE=A / T\nTTITLE0=x\n.\n")));
    TCddbMatchList list{1, {TCddbMatch{}}};
    ASSERT_EQ(Query(list), kCddbSuccess);
    ASSERT_EQ(ReadDiscEntry(&list.Matches[0], buffer.data(), buffer.size()), kCddbSuccess);
    // The server's entry carries the id 0b0b0b0b, but the disc in the drive will give the key
    // 32519 again next time, so only that section lets a later query find the entry.
    const std::string file = test::ReadFile(home.dataDir().toStdString() + "/cdplayer.ini");
    EXPECT_NE(file.find("[32519]"), std::string::npos) << file;
}

// No byte from the server is no answer about the disc: it is not told as an unknown disc.
TEST_F(CddbQuery, ServerThatGivesNoByteIsUnreachable) {
    // Nothing is queued, so the server closes the connection without replying.
    TCddbMatchList list{1, {TCddbMatch{}}};
    EXPECT_EQ(Query(list), kCddbUnreachable) << "closed without a byte";
    EXPECT_EQ(list.Count, 0);
    const TCddbMatch match{"rock", "0a01ac02", "A", "T"};
    std::strcpy(buffer.data(), "untouched");
    EXPECT_EQ(ReadDiscEntry(&match, buffer.data(), buffer.size()), kCddbUnreachable);
    EXPECT_STREQ(buffer.data(), "untouched");

    // The .invalid top-level domain is reserved and does not resolve, so this fails at the name
    // lookup, before a connection is tried.
    test::UseServer("no-such-host.invalid", 80);
    EXPECT_EQ(Query(list), kCddbUnreachable) << "unresolvable";
}

// Runs `body` in a child process inside a new network namespace, which has no route at all
// (not even loopback is up). Gives the child's exit status, or -1 when namespaces are refused.
int InNetworkNamespace(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        // Unsharing in the child leaves the test process in its own network. Status 99 is reserved
        // for a refusal, so the body must not return it, and its result has to fit the 8 bits of
        // an exit status.
        if (unshare(CLONE_NEWNET) != 0)
            _exit(99);
        // _exit skips the exit handlers and stream flushing that the child inherited, which would
        // otherwise run a second time beside the parent's.
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status and gives -1 too.
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 99)
        return -1;
    return WEXITSTATUS(status);
}

TEST_F(CddbQuery, NoRouteGivesNoConnection) {
    const struct {
        const char* host;
        int expected;
    } cases[] = {
        {"198.51.100.7", kCddbNoConnection},
        {"cddb.example.org", kCddbNoConnection},
        {"127.0.0.1", kCddbUnreachable}, // loopback is always reachable; nothing listens there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        const int result = InNetworkNamespace([&] {
            // Runs in the child, so the parent's settings still name the loopback server
            // afterwards.
            test::UseServer(c.host, 8880);
            TCddbMatchList list{1, {TCddbMatch{"keep", "", "", ""}}};
            const int r = QueryDisc(test::DiscInfo(test::WorkedExampleToc()), &list);
            // A failed expectation in the child would not reach the parent's test result; only the
            // exit status does. 98 therefore stands for a no-connection result that changed the
            // caller's Count, and it cannot equal an expected code.
            return (r == kCddbNoConnection && list.Count != 1) ? 98 : r;
        });
        if (result < 0)
            GTEST_SKIP() << "network namespaces are not available here";
        EXPECT_EQ(result, c.expected);
    }
}

} // namespace
} // namespace korvala
