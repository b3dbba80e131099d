// The session's lookup through its sources in their order: MusicBrainz over HTTPS (a loopback
// server with a certificate made at test time) and CDDB (a loopback server), the matches kept
// and chosen, and what MusicBrainz found kept in the local database.

#include "cddb/cddb_module.h"
#include "core/musicbrainz_disc.h"
#include "core/session.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "loopback_https_server.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace korvala {
namespace {

using namespace std::chrono_literals;
using test::CrLf;
using test::HttpsAnswer;
using test::LoopbackCddbServer;

// Looks a generated three-track disc up through a Session whose MusicBrainz and CDDB addresses
// both lead to loopback servers. The fixture reads the disc first, because the answers must carry
// the ids computed from it. MusicBrainz answers are JSON built by the helpers here and stay in
// force for a target prefix until replaced, while CDDB replies are queued and used up one per
// connection. A test therefore sets its answers before the lookup, then compares the result, the
// session's metadata and matches, and the number of requests each server saw.
std::string Credit(const std::string& name) {
    return R"([{"name":")" + name + R"(","joinphrase":"","artist":{"name":")" + name + "\"}}]";
}

// A release whose medium `position` of `media` holds the disc `discId` with three tracks.
std::string Release(const std::string& id, const std::string& title, const std::string& artist,
                    const std::string& discId, int position, int media,
                    const std::vector<std::string>& trackArtists = {}) {
    std::string mediaText;
    for (int m = 1; m <= media; ++m) {
        std::string tracks;
        for (int t = 1; t <= 3; ++t) {
            // Tracks past the end of the artist list get no credit of their own, so the default
            // empty list leaves the whole release to the album artist.
            const std::string credit =
                static_cast<std::size_t>(t) <= trackArtists.size()
                    ? R"(,"artist-credit":)" + Credit(trackArtists[static_cast<std::size_t>(t - 1)])
                    : "";
            // Medium and track number go into both title and recording id, so a test can tell
            // which medium was read: track 3 of medium 2 is "Song 2.3" with "rec-2-3".
            tracks += (t > 1 ? "," : "") + std::string(R"({"position":)") + std::to_string(t) +
                      R"(,"title":"Song )" + std::to_string(m) + "." + std::to_string(t) + "\"" +
                      credit + R"(,"recording":{"id":"rec-)" + std::to_string(m) + "-" +
                      std::to_string(t) + "\"}}";
        }
        // Only the medium at the wanted position lists the real disc id. For position 2 of 2,
        // medium 1 lists "other1", so taking the first medium blindly would show.
        mediaText += (m > 1 ? "," : "") + std::string(R"({"position":)") + std::to_string(m) +
                     R"(,"format":"CD","track-count":3,"discs":[{"id":")" +
                     (m == position ? discId : "other" + std::to_string(m)) + R"("}],"tracks":[)" +
                     tracks + "]}";
    }
    return R"({"id":")" + id + R"(","title":")" + title + R"(","date":"2003-04-05",)" +
           R"("country":"NL","artist-credit":)" + Credit(artist) +
           R"(,"label-info":[{"label":{"name":"Label"}}],"media":[)" + mediaText + "]}";
}

class SessionSources : public ::testing::Test {
protected:
    void SetUp() override {
        ResetCddbModule();
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {300, 450, 600});
        // The session lists the drives when it starts, so the disc has to be in its virtual drive
        // by now.
        session = std::make_unique<Session>(dialogs);
        int physical = 0;
        for (const auto& d : drives::ListDrives())
            physical += d.kind == drives::DriveKind::Physical;
        session->SelectDrive(physical);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with ids
        // of a disc that was not read.
        ASSERT_TRUE(session->ReadDisc());
        discId = MusicBrainzDiscId(session->CurrentDisc());
        // CDDB writes the id as eight hex digits. This disc's starts fall at 2, 6 and 12 seconds,
        // with a digit sum of 11, and it plays 18 seconds over 3 tracks: 0x0b001203. Plain hex
        // gives "b001203", so the leading zero has to be put back.
        cddbId = QString::number(session->CurrentDisc().CddbId(), 16)
                     .rightJustified(8, '0')
                     .toStdString();
        settings.cddb.server = "127.0.0.1";
        settings.cddb.port = cddb.port();
        settings.cddb.cgi = "/~cddb/cddb.cgi";
        settings.cddb.email = "user@example.org";
        // With the local database off, each lookup has to go to the servers, which the request
        // counts rely on. The test of the database turns it on itself.
        settings.cddb.useLocalDatabase = false;
        // Names and covers come from the same server; the path tells them apart, "/ws/2/discid/"
        // for a lookup and "/release/" for a cover.
        settings.musicBrainz.baseUrl = mb.BaseUrl();
        settings.musicBrainz.coverArtUrl = mb.BaseUrl();
        // The server's certificate is made for the test, so the client has to be told which CA
        // file vouches for it.
        settings.musicBrainz.caFile = mb.CaFile();
        settings.musicBrainz.bounds = {1500ms, 4000ms};
        settings.musicBrainz.spacing = 0ms;
    }

    void AnswerMusicBrainz(HttpsAnswer answer) { Route("/ws/2/discid/", std::move(answer)); }
    // The server's thread reads the routes while a test changes them.
    void Route(const std::string& prefix, HttpsAnswer answer) {
        const std::lock_guard lock(routesMutex);
        // Assigning replaces an earlier answer for the same prefix, which lets a table of cases
        // change the MusicBrainz answer from one case to the next.
        routes[prefix] = std::move(answer);
    }

    // One lookup takes two replies in this order: 200 to the query, naming the single match, then
    // 210 with the entry, ended by a line holding a lone dot. Queue them only for a lookup that
    // will reach CDDB, or they would be served to a later one.
    void EnqueueCddbEntry(const std::string& album) {
        cddb.Enqueue(
            LoopbackCddbServer::Http(CrLf("200 rock " + cddbId + " Band / " + album + "\n")));
        cddb.Enqueue(
            LoopbackCddbServer::Http(CrLf("210 rock " + cddbId + " entry follows\nDTITLE=Band / " +
                                          album + "\nDYEAR=1994\nTTITLE0=One\n.\n")));
    }

    test::TempHome home;
    // The mutex and the map are declared before the server, whose handler uses them on its own
    // thread. They are thus built before it and destroyed after it.
    std::mutex routesMutex;
    std::map<std::string, HttpsAnswer> routes;
    test::LoopbackHttpsServer mb{home.path().toStdString(), [this](const std::string& target) {
                                     const std::lock_guard lock(routesMutex);
                                     // The first matching prefix in map order wins, so prefixes
                                     // should not overlap. The answer is returned by value, copied
                                     // while the lock is still held.
                                     for (const auto& [prefix, answer] : routes)
                                         if (target.starts_with(prefix))
                                             return answer;
                                     // A target without a route gets a 404, which is how a test
                                     // has a release without a cover: it sets no route for one.
                                     return HttpsAnswer::Of(404, "{}");
                                 }};
    LoopbackCddbServer cddb;
    // Declared before the session that is given it, so it is destroyed after the session.
    test::RecordingDialogs dialogs;
    std::unique_ptr<Session> session;
    tools::DiscImage image;
    std::string discId;
    std::string cddbId;
    SourceLookupSettings settings;
};

TEST_F(SessionSources, MusicBrainzFillsTheMetadataKeepsTheMatchesAndTheLocalDatabase) {
    // The disc is medium 2 of 2 here, which is where the disc number, the disc total and the "Song
    // 2.x" titles below come from.
    const std::string set =
        Release("22222222-0000-0000-0000-000000000000", "Box", "Band", discId, 2, 2);
    // The middle track is credited to the album artist, to check that such a credit is not kept as
    // an artist of the track's own.
    const std::string compilation =
        Release("33333333-0000-0000-0000-000000000000", "Hits", "Various Artists", discId, 1, 1,
                {"Alpha", "Various Artists", "Gamma"});
    AnswerMusicBrainz(HttpsAnswer::Of(200, R"({"id":")" + discId + R"(","releases":[)" + set + "," +
                                               compilation + "]}"));
    settings.cddb.useLocalDatabase = true;
    const LookupResult result = session->LookUpSources(settings);
    ASSERT_TRUE(result.found()) << result.message.toStdString();
    EXPECT_EQ(result.source, MetadataSource::MusicBrainz);
    EXPECT_TRUE(result.storeProblem.isEmpty()) << result.storeProblem.toStdString();
    const DiscMetadata& m = session->Metadata();
    EXPECT_EQ(m.artist, "Band");
    EXPECT_EQ(m.album, "Box");
    EXPECT_EQ(m.year, "2003");
    EXPECT_EQ(m.discNumber, 2);
    EXPECT_EQ(m.discTotal, 2);
    EXPECT_EQ(m.releaseId, "22222222-0000-0000-0000-000000000000");
    EXPECT_EQ(m.musicBrainzDiscId.toStdString(), discId);
    ASSERT_EQ(m.tracks.size(), 3u);
    EXPECT_EQ(m.TrackCaption(0, "x"), "Song 2.1");
    EXPECT_EQ(m.tracks[2].recordingId, "rec-2-3");
    // This release has no track credits, so the track's artist falls back to the album's.
    EXPECT_EQ(m.TrackArtist(1), "Band");
    // MusicBrainz comes first in the default order and found the disc, so CDDB must not even be
    // connected to.
    EXPECT_EQ(cddb.ConnectionCount(), 0);

    // The front cover, fetched once however often a rip asks.
    Route("/release/22222222-0000-0000-0000-000000000000/front",
          HttpsAnswer::Of(200, "\x89PNG cover"));
    QString problem;
    session->FetchFrontCover(settings.musicBrainz, problem);
    EXPECT_EQ(session->Metadata().frontCover, QByteArray("\x89PNG cover"));
    EXPECT_TRUE(problem.isEmpty());
    // The cover would be the same bytes if it were fetched again; only the server's request count
    // can show that the second call used the one already held.
    const std::size_t fetched = mb.Seen().size();
    session->FetchFrontCover(settings.musicBrainz, problem);
    EXPECT_EQ(mb.Seen().size(), fetched);

    ASSERT_EQ(session->Matches().size(), 2u);
    const MetadataMatch& second = session->Matches()[1];
    EXPECT_EQ(second.title, "Hits");
    EXPECT_EQ(second.country, "NL");
    EXPECT_EQ(second.label, "Label");
    EXPECT_EQ(second.format, "CD");
    QString message;
    ASSERT_TRUE(session->ChooseMatch(1, settings.cddb, message));
    EXPECT_EQ(session->Metadata().album, "Hits");
    EXPECT_EQ(session->Metadata().discNumber, 0); // a single disc has no number
    EXPECT_EQ(session->Metadata().TrackArtist(0), "Alpha");
    EXPECT_TRUE(session->Metadata().tracks[1].artist.isEmpty()); // the album artist's own
    EXPECT_EQ(session->Metadata().TrackArtist(2), "Gamma");
    // Matches are chosen by an index from 0. With two of them, 2 is the first index past the end
    // and is refused.
    EXPECT_FALSE(session->ChooseMatch(2, settings.cddb, message));

    // Named offline at the next start, from the local database, without asking anyone.
    const auto local = LocalDiscMetadata(session->CurrentDisc(), 3);
    ASSERT_TRUE(local);
    // The database still names the first match, "Box", although "Hits" has been chosen since: the
    // lookup stored it, and choosing another match did not replace it.
    EXPECT_EQ(local->album, "Box");
    EXPECT_EQ(local->artist, "Band");
    EXPECT_EQ(local->TrackCaption(2, "x"), "Song 2.3");
    // Counted just before the lookup, so that an unchanged number proves the local database
    // answered.
    const std::size_t asked = mb.Seen().size();
    const LookupResult again = session->LookUpSources(settings);
    ASSERT_TRUE(again.found());
    EXPECT_TRUE(again.local());
    EXPECT_EQ(mb.Seen().size(), asked);
}

TEST_F(SessionSources, TheOrderDecidesWhoIsAsked) {
    struct Case {
        const char* name;
        SourceOrder order;
        HttpsAnswer musicBrainz;
        bool cddbAnswers;
        bool found;
        // The source is filled in on failure too: the busy case finds nothing and still names
        // MusicBrainz.
        MetadataSource source;
        bool musicBrainzAsked;
        bool cddbAsked;
        // A part of the failure text, looked at only when nothing is found.
        const char* message;
    };
    const std::string release =
        R"({"releases":[)" +
        Release("11111111-0000-0000-0000-000000000000", "MB Album", "Band", discId, 1, 1) + "]}";
    const Case cases[] = {
        {"MusicBrainz knows it", kDefaultSourceOrder, HttpsAnswer::Of(200, release), false, true,
         MetadataSource::MusicBrainz, true, false, ""},
        {"MusicBrainz does not, CDDB does", kDefaultSourceOrder, HttpsAnswer::Of(404, "{}"), true,
         true, MetadataSource::Cddb, true, true, ""},
        {"CDDB first",
         {MetadataSource::Cddb, MetadataSource::MusicBrainz},
         HttpsAnswer::Of(200, release),
         true,
         true,
         MetadataSource::Cddb,
         false,
         true,
         ""},
        {"MusicBrainz alone, busy",
         {MetadataSource::MusicBrainz},
         HttpsAnswer::Of(503, "{}"),
         false,
         false,
         MetadataSource::MusicBrainz,
         true,
         false,
         "busy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the case with CDDB first the release remains on offer, so a MusicBrainz that was not
        // asked shows the order at work and not a missing answer.
        AnswerMusicBrainz(c.musicBrainz);
        if (c.cddbAnswers)
            EnqueueCddbEntry("CDDB Album");
        // Both servers keep counting over all the cases, so only the growth during this one lookup
        // tells who was asked.
        const std::size_t mbBefore = mb.Seen().size();
        const int cddbBefore = cddb.ConnectionCount();
        settings.order = c.order;
        const LookupResult result = session->LookUpSources(settings);
        EXPECT_EQ(result.found(), c.found);
        EXPECT_EQ(result.source, c.source);
        EXPECT_EQ(mb.Seen().size() > mbBefore, c.musicBrainzAsked);
        EXPECT_EQ(cddb.ConnectionCount() > cddbBefore, c.cddbAsked);
        if (c.found)
            EXPECT_EQ(session->Metadata().album,
                      c.source == MetadataSource::Cddb ? "CDDB Album" : "MB Album");
        else
            EXPECT_TRUE(result.message.contains(c.message)) << result.message.toStdString();
    }
}

TEST_F(SessionSources, CddbInexactMatchesAreKeptAndOneCanBeChosen) {
    // A 211 reply lists several candidates. The lookup goes on to read the first of them at once,
    // so a second reply with that entry has to be waiting.
    cddb.Enqueue(
        LoopbackCddbServer::Http(CrLf("211 Found inexact matches, list follows\nrock " + cddbId +
                                      " Band / First\nsoul 0a0b0c03 Other / Second\n.\n")));
    cddb.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 rock " + cddbId + " entry follows\nDTITLE=Band / First\nTTITLE0=One\n.\n")));
    settings.order = {MetadataSource::Cddb};
    const LookupResult result = session->LookUpSources(settings);
    ASSERT_TRUE(result.found()) << result.message.toStdString();
    ASSERT_EQ(session->Matches().size(), 2u);
    EXPECT_EQ(session->Matches()[1].artist, "Other");
    EXPECT_EQ(session->Matches()[1].title, "Second");
    // The artist and title come from the list line alone, split at " / ". The entry itself has not
    // been read, so there is no metadata yet.
    EXPECT_FALSE(session->Matches()[1].metadata);

    // Choosing this match makes the session read its entry, so the reply must be queued before the
    // choice.
    cddb.Enqueue(LoopbackCddbServer::Http(CrLf("210 soul 0a0b0c03 entry follows\nDTITLE=Other / "
                                               "Second\nDYEAR=2001\nTTITLE0=Uno\n.\n")));
    QString message;
    ASSERT_TRUE(session->ChooseMatch(1, settings.cddb, message)) << message.toStdString();
    EXPECT_EQ(session->Metadata().album, "Second");
    EXPECT_EQ(session->Metadata().TrackCaption(0, "x"), "Uno");
    // The list line carried no year; it was filled in from DYEAR once the entry was read.
    EXPECT_EQ(session->Matches()[1].year, "2001");
    const auto requests = cddb.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The requests are the query, the read of the first match and the read of the chosen one. The
    // last must use the category and id of its list line, not the id of the disc in the drive.
    EXPECT_NE(requests[2].find("cmd=cddb+read+soul+0a0b0c03"), std::string::npos);
}

// The window's lookup takes the cover on its own thread; a missing cover leaves the names.
TEST_F(SessionSources, ALookupAskedForTheCoverBringsItWithTheNames) {
    const std::string release =
        Release("44444444-0000-0000-0000-000000000000", "Cover", "Band", discId, 1, 1);
    AnswerMusicBrainz(
        HttpsAnswer::Of(200, R"({"id":")" + discId + R"(","releases":[)" + release + "]}"));
    settings.fetchCover = true;
    // No cover route exists yet, so the cover request gets the 404 while the names still arrive.
    LookupResult result = session->LookUpSources(settings);
    ASSERT_TRUE(result.found()) << result.message.toStdString();
    EXPECT_EQ(session->Metadata().album, "Cover");
    EXPECT_TRUE(session->Metadata().frontCover.isEmpty());

    Route("/release/44444444-0000-0000-0000-000000000000/front",
          HttpsAnswer::Of(200, "\xff\xd8 jpeg"));
    // The earlier miss is not remembered: the same lookup asks for the cover again and now gets
    // it.
    result = session->LookUpSources(settings);
    ASSERT_TRUE(result.found());
    EXPECT_EQ(session->Metadata().frontCover, QByteArray("\xff\xd8 jpeg"));
}

} // namespace
} // namespace korvala
