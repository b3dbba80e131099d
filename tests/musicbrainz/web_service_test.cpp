// The MusicBrainz lookup and the cover art fetch against a loopback HTTPS server answering with
// replies shaped as the service's documentation shows them.

#include "loopback_https_server.h"
#include "musicbrainz/web_service.h"

#include <QString>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace korvala::musicbrainz {
namespace {

using namespace std::chrono_literals;
using test::HttpsAnswer;
using test::LoopbackHttpsServer;

struct TempFolder {
    TempFolder() {
        // mkdtemp replaces the X's in place, so the name has to be a writable array. If it fails,
        // path is empty.
        char name[] = "/tmp/korvala-mb-XXXXXX";
        path = ::mkdtemp(name) != nullptr ? name : "";
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// In the order the TOC query sends them: first track 1, last track 3, lead-out at 45000, then the
// start of each track. The same numbers are written out again in DiscReply and in the expected
// query, so they change together.
const MbToc kToc{1, 3, 45000, {150, 15000, 30000}};
// Globals in one source file are initialised in the order of their definition: kToc before this,
// and this before kOneRelease, which puts the id into its reply. Moving kOneRelease above this
// line would build it from a string not yet constructed.
const std::string kDiscId = DiscIdOf(kToc);
constexpr char kReleaseId[] = "b84ee12a-09ef-421b-82de-0441a926375b";

// Gives one object of an artist-credit array; callers join several with commas. The join phrase is
// the text between this name and the next. The builders here put their arguments into the JSON
// unescaped, so a quote or backslash in a name would break the reply.
std::string Credit(const std::string& name, const std::string& join = "") {
    return R"({"name":")" + name + R"(","joinphrase":")" + join +
           R"(","artist":{"id":"0383dadf-2a4e-4d10-a46a-e9e041da8eb3","name":")" + name + "\"}}";
}

std::string Tracks(const std::vector<std::string>& titles, const std::string& prefix,
                   const std::vector<std::string>& credits = {}) {
    std::string out;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        out += (i ? "," : "") + std::string(R"({"id":"t)") + std::to_string(i) + R"(","number":")" +
               std::to_string(i + 1) + R"(","position":)" + std::to_string(i + 1) +
               R"(,"title":")" + titles[i] + "\"";
        if (i < credits.size())
            out += R"(,"artist-credit":[)" + credits[i] + "]";
        out += R"(,"recording":{"id":")" + prefix + std::to_string(i + 1) + R"(","title":")" +
               titles[i] + "\"}}";
    }
    return out;
}

std::string Medium(int position, const std::string& discId, const std::string& tracks,
                   int trackCount, const std::string& format = "CD") {
    return R"({"position":)" + std::to_string(position) + R"(,"format":")" + format +
           R"(","track-count":)" + std::to_string(trackCount) + R"(,"discs":[{"id":")" + discId +
           R"(","sectors":45000}],"tracks":[)" + tracks + "]}";
}

std::string Release(const std::string& id, const std::string& title, const std::string& credit,
                    const std::string& date, const std::string& country, const std::string& label,
                    const std::string& media) {
    return R"({"id":")" + id + R"(","title":")" + title + R"(","date":")" + date +
           R"(","country":")" + country + R"(","artist-credit":[)" + credit +
           R"(],"label-info":[{"catalog-number":"X-1","label":{"id":"l1","name":")" + label +
           R"("}}],"media":[)" + media + "]}";
}

std::string DiscReply(const std::string& releases) {
    return R"({"id":")" + kDiscId +
           R"(","offset-count":3,"sectors":45000,"offsets":[150,15000,30000],"releases":[)" +
           releases + "]}";
}

const std::string kOneRelease =
    Release(kReleaseId, "Demo Album", Credit("The Band"), "1999-05-11", "GB", "Demo Records",
            Medium(1, kDiscId, Tracks({"One", "Two", "Three"}, "rec-"), 3));

// A test fills routes, then calls the lookup with Options(), which points it at the server. The
// members' order matters: the server is given the folder's path and its handler reads routes
// through this, so it is declared last, built last and destroyed first.
class MusicBrainzService : public ::testing::Test {
protected:
    TempFolder folder;
    std::map<std::string, HttpsAnswer> routes;
    LoopbackHttpsServer server{folder.path, [this](const std::string& target) {
                                   // Routes match by prefix, so a key without its query answers
                                   // the full request. They are tried in key order and the first
                                   // match wins: a key that is a prefix of another would hide the
                                   // longer one.
                                   for (const auto& [prefix, answer] : routes)
                                       if (target.starts_with(prefix))
                                           return answer;
                                   // Without a route the answer is 404, which tests use for an
                                   // unknown disc id and a missing cover.
                                   return HttpsAnswer::Of(404, R"({"error":"Not Found"})");
                               }};

    ServiceOptions Options() const {
        ServiceOptions options;
        options.baseUrl = server.BaseUrl();
        options.coverArtUrl = server.BaseUrl();
        options.caFile = server.CaFile();
        // Short bounds keep the silent server from holding up the run, and zero spacing spares the
        // tests the wait between requests that only the pacing test is about.
        options.bounds = {1500ms, 4000ms};
        options.spacing = 0ms;
        return options;
    }
    void AnswerDiscId(HttpsAnswer answer) { routes["/ws/2/discid/" + kDiscId] = answer; }
};

TEST_F(MusicBrainzService, OneReleaseFillsEveryField) {
    AnswerDiscId(HttpsAnswer::Of(200, DiscReply(kOneRelease)));
    const MbLookup lookup = LookUpToc(kToc, Options());
    ASSERT_EQ(lookup.status, MbStatus::Found) << lookup.message.toStdString();
    ASSERT_EQ(lookup.releases.size(), 1u);
    const MbRelease& r = lookup.releases[0];
    EXPECT_EQ(r.id, kReleaseId);
    EXPECT_EQ(r.title, "Demo Album");
    EXPECT_EQ(r.artist, "The Band");
    EXPECT_EQ(r.date, "1999-05-11");
    EXPECT_EQ(r.country, "GB");
    EXPECT_EQ(r.label, "Demo Records");
    EXPECT_EQ(r.format, "CD");
    EXPECT_EQ(r.discNumber, 1);
    EXPECT_EQ(r.discTotal, 1);
    ASSERT_EQ(r.tracks.size(), 3u);
    EXPECT_EQ(r.tracks[2].title, "Three");
    EXPECT_EQ(r.tracks[2].artist, "The Band"); // no credit of its own: the release's
    EXPECT_EQ(r.tracks[2].recordingId, "rec-3");

    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target,
              "/ws/2/discid/" + kDiscId + "?inc=artist-credits+labels+recordings&fmt=json");
    EXPECT_EQ(seen[0].userAgent, "Korvala/1.0 ( https://korvala.org )");
}

TEST_F(MusicBrainzService, SeveralReleasesMultiDiscAndCompilations) {
    const std::string otherId = "11111111-2222-3333-4444-555555555555";
    const std::string setId = "22222222-2222-3333-4444-555555555555";
    const std::string compilationId = "33333333-2222-3333-4444-555555555555";
    // A two-disc set whose second disc is this one; the first has other tracks.
    const std::string set =
        Release(setId, "The Set", Credit("The Band"), "2001", "US", "Set Label",
                Medium(1, "someOtherDiscId", Tracks({"A", "B", "C", "D"}, "set1-"), 4) + "," +
                    Medium(2, kDiscId, Tracks({"E", "F", "G"}, "set2-"), 3));
    // The credits entry of the second track holds two objects, so that track has a joint artist;
    // the release itself stays with "Various Artists".
    const std::string compilationWithCredits =
        Release(compilationId, "Hits", Credit("Various Artists"), "2005-01", "DE", "Comp",
                Medium(1, kDiscId,
                       Tracks({"X", "Y", "Z"}, "c-",
                              {Credit("Alpha"), Credit("Beta", " feat. ") + "," + Credit("Gamma"),
                               Credit("Delta")}),
                       3, "Enhanced CD"));
    const std::string other =
        Release(otherId, "Demo Album (reissue)", Credit("The Band"), "2010", "JP", "Reissue Co",
                Medium(1, kDiscId, Tracks({"1", "2", "3"}, "r-"), 3));
    AnswerDiscId(HttpsAnswer::Of(
        200, DiscReply(kOneRelease + "," + other + "," + set + "," + compilationWithCredits)));
    const MbLookup lookup = LookUpToc(kToc, Options());
    ASSERT_EQ(lookup.status, MbStatus::Found);
    ASSERT_EQ(lookup.releases.size(), 4u);
    EXPECT_EQ(lookup.releases[0].id, kReleaseId); // the service's order is kept
    EXPECT_EQ(lookup.releases[1].country, "JP");
    EXPECT_EQ(lookup.releases[1].label, "Reissue Co");

    // The medium is chosen by disc id, not by position: the first has four tracks and another id,
    // so tracks E to G with recordings from "set2-" must come out.
    const MbRelease& s = lookup.releases[2];
    EXPECT_EQ(s.discNumber, 2);
    EXPECT_EQ(s.discTotal, 2);
    ASSERT_EQ(s.tracks.size(), 3u);
    EXPECT_EQ(s.tracks[0].title, "E");
    EXPECT_EQ(s.tracks[0].recordingId, "set2-1");

    const MbRelease& c = lookup.releases[3];
    EXPECT_EQ(c.artist, "Various Artists");
    EXPECT_EQ(c.format, "Enhanced CD");
    ASSERT_EQ(c.tracks.size(), 3u);
    EXPECT_EQ(c.tracks[0].artist, "Alpha");
    // The join phrase goes in as it stands, spaces included: "Beta" + " feat. " + "Gamma".
    EXPECT_EQ(c.tracks[1].artist, "Beta feat. Gamma");
    EXPECT_EQ(c.tracks[2].artist, "Delta");
}

// An unknown id: the fuzzy TOC lookup follows, and its medium is found by the TOC.
TEST_F(MusicBrainzService, UnknownIdFallsBackToTheToc) {
    // Neither medium carries the id looked up and the reply has no track lengths, so the count has
    // to tell them apart: kToc has three tracks, the first medium five, the second three.
    const std::string byToc =
        Release(kReleaseId, "Near", Credit("The Band"), "1999", "GB", "L",
                Medium(1, "aDifferentId", Tracks({"A", "B", "C", "D", "E"}, "x-"), 5) + "," +
                    Medium(2, "yetAnotherId", Tracks({"One", "Two", "Three"}, "y-"), 3));
    routes["/ws/2/discid/-?toc="] = HttpsAnswer::Of(
        200, R"({"release-count":1,"release-offset":0,"releases":[)" + byToc + "]}");
    const MbLookup lookup = LookUpToc(kToc, Options());
    ASSERT_EQ(lookup.status, MbStatus::Found) << lookup.message.toStdString();
    ASSERT_EQ(lookup.releases.size(), 1u);
    EXPECT_EQ(lookup.releases[0].discNumber, 2);
    EXPECT_EQ(lookup.releases[0].tracks[0].recordingId, "y-1");
    const auto seen = server.Seen();
    // The first request asks for the id and meets the default 404; the second carries the TOC, as
    // first track, last track, lead-out and offsets.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].target,
              "/ws/2/discid/-?toc=1+3+45000+150+15000+30000&inc=artist-credits+labels+"
              "recordings&fmt=json");
}

TEST_F(MusicBrainzService, FailuresSayWhy) {
    struct Case {
        const char* name;
        HttpsAnswer answer;
        MbStatus status;
        const char* words;
    };
    // Valid JSON without a releases list counts as unreadable, not as a disc with no releases.
    const Case cases[] = {
        {"not found", HttpsAnswer::Of(404, R"({"error":"Not Found"})"), MbStatus::NotFound,
         "does not know"},
        {"rate limited", HttpsAnswer::Of(503, R"({"error":"rate limit"})"), MbStatus::Busy, "busy"},
        {"garbage", HttpsAnswer::Of(200, "<html>nope</html>"), MbStatus::BadReply,
         "could not be read"},
        {"no releases key", HttpsAnswer::Of(200, R"({"id":"x"})"), MbStatus::BadReply,
         "could not be read"},
        {"a server that never answers", HttpsAnswer::Silent(), MbStatus::NoConnection,
         "could not be reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnswerDiscId(c.answer);
        // The TOC route gets the same answer, so the expected status holds whether or not the
        // lookup goes on to a second request. For "not found" both have to fail.
        routes["/ws/2/discid/-?toc="] = c.answer;
        const auto start = std::chrono::steady_clock::now();
        const MbLookup lookup = LookUpToc(kToc, Options());
        EXPECT_EQ(lookup.status, c.status);
        EXPECT_TRUE(lookup.releases.empty());
        EXPECT_TRUE(lookup.message.contains(c.words)) << lookup.message.toStdString();
        // Options() has 4 s as its larger bound, so even two requests using it in full would stay
        // under this limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 9s);
    }
}

TEST_F(MusicBrainzService, AnUntrustedCertificateIsRefused) {
    AnswerDiscId(HttpsAnswer::Of(200, DiscReply(kOneRelease)));
    TempFolder otherFolder;
    // This server is started only for its CA file. The server actually asked has a good answer
    // ready, so its certificate, which does not match that CA file, is the only reason left to
    // refuse.
    LoopbackHttpsServer other(otherFolder.path, [](const std::string&) { return HttpsAnswer(); });
    ServiceOptions options = Options();
    options.caFile = other.CaFile();
    const MbLookup lookup = LookUpToc(kToc, options);
    EXPECT_EQ(lookup.status, MbStatus::Untrusted);
    EXPECT_TRUE(lookup.releases.empty());
    EXPECT_TRUE(lookup.message.contains("certificate")) << lookup.message.toStdString();
    EXPECT_TRUE(lookup.message.contains(QString::fromStdString(server.BaseUrl())));
}

TEST_F(MusicBrainzService, RequestsAreSpacedAcrossThreads) {
    AnswerDiscId(HttpsAnswer::Of(200, DiscReply(kOneRelease)));
    ServiceOptions options = Options();
    options.spacing = 400ms;
    PaceRequest(options.spacing); // the clock starts now, whatever ran before
    const auto start = std::chrono::steady_clock::now();
    std::thread other([&] { LookUpToc(kToc, options); });
    LookUpToc(kToc, options);
    other.join();
    // PaceRequest has taken the slot at 0 ms, so the two lookups get those at 400 and 800 ms,
    // whichever thread comes first. The join comes before the measuring, or the other thread's
    // wait could be missed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 800ms);
    EXPECT_EQ(server.Seen().size(), 2u);
}

TEST_F(MusicBrainzService, FrontCoverFollowsOneRedirectAndAMissingOneIsNoError) {
    // The Location is a path without a host, so the fetch has to resolve it against the address it
    // asked.
    routes[std::string("/release/") + kReleaseId + "/front"] =
        HttpsAnswer::Of(307, "", {"Location: /images/front.jpg"});
    routes["/images/front.jpg"] = HttpsAnswer::Of(200, "\xFF\xD8\xFF\xE0 jpeg bytes");
    const CoverArt art = FetchFrontCover(kReleaseId, Options());
    EXPECT_EQ(art.bytes, QByteArray("\xFF\xD8\xFF\xE0 jpeg bytes"));
    EXPECT_TRUE(art.problem.isEmpty());

    // No route matches this id, so the server says 404: no bytes, and no problem to report either,
    // since a release may have no cover.
    const CoverArt missing = FetchFrontCover("44444444-2222-3333-4444-555555555555", Options());
    EXPECT_TRUE(missing.bytes.isEmpty());
    EXPECT_TRUE(missing.problem.isEmpty());

    // Not a release id: nothing is asked.
    const std::size_t asked = server.Seen().size();
    EXPECT_TRUE(FetchFrontCover("../../etc", Options()).bytes.isEmpty());
    EXPECT_EQ(server.Seen().size(), asked);
}

} // namespace
} // namespace korvala::musicbrainz
