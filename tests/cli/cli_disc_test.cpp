// drives, toc and lookup run as a user runs them, on generated discs in virtual drives.
#include "cli/cli_main.h"
#include "cli_process.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "temp_home.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <discid/discid.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace korvala {
namespace {

using test::CliProcess;
using test::CrLf;
using test::LoopbackCddbServer;
namespace fs = std::filesystem;

// Text that is not JSON records a failure and gives an empty object; the lookups that follow then
// return defaults such as 0 or an empty string instead of stopping the test.
QJsonObject ParseJson(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}

// Gives each test a home of its own, and with it its own list of virtual drives, since the list is
// kept in the home's configuration folder. The tests add discs first and then address them by
// index or image path.
class CliDisc : public ::testing::Test {
protected:
    fs::path Path(const std::string& name) const {
        return fs::path(home.path().toStdString()) / name;
    }
    // Index of the first virtual drive: physical drives of this machine come first.
    static int FirstVirtual() {
        // Counted on each call, as the number differs from machine to machine: with one physical
        // drive, virtual drive 0 has index 1 and Drive(0) gives "1".
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        return physical;
    }
    std::string Drive(int virtualIndex) const {
        return std::to_string(FirstVirtual() + virtualIndex);
    }

    test::TempHome home;
};

TEST_F(CliDisc, DrivesListsVirtualDrivesInTheWindowsOrder) {
    // The order of the two calls fixes the order of the drives. The name comes from the image's
    // file name, space included, without its extension.
    const auto first = tools::AddVirtualDisc(Path("first album.cue"), {300, 450});
    const auto second = tools::AddVirtualDisc(Path("second.cue"), {600});

    const CliProcess::Result text = CliProcess::Run({"drives"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(Drive(0) + "  (first album: "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(first.cue.string() + "  [virtual]\n"), std::string::npos);
    EXPECT_NE(text.out.find(Drive(1) + "  (second: "), std::string::npos);

    const CliProcess::Result json = CliProcess::Run({"drives", "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonArray listed = ParseJson(json.out)["drives"].toArray();
    ASSERT_EQ(listed.size(), FirstVirtual() + 2);
    const QJsonObject a = listed[FirstVirtual()].toObject();
    const QJsonObject b = listed[FirstVirtual() + 1].toObject();
    EXPECT_EQ(a["index"].toInt(), FirstVirtual());
    EXPECT_EQ(a["name"].toString(), "first album");
    EXPECT_EQ(a["label"].toString(), "first album: ");
    EXPECT_EQ(a["kind"].toString(), "virtual");
    EXPECT_EQ(a["path"].toString().toStdString(), first.cue.string());
    EXPECT_FALSE(a["id"].toString().isEmpty());
    EXPECT_EQ(b["path"].toString().toStdString(), second.cue.string());
}

TEST_F(CliDisc, NoDriveAtAll) {
    // The home holds no virtual drives, but a physical one would still be listed and make the
    // commands find something.
    if (FirstVirtual() > 0)
        GTEST_SKIP() << "this machine has a CD drive";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"drives"}, {"toc"}, {"lookup", "--local-only"}}) {
        SCOPED_TRACE(args[0]);
        const CliProcess::Result result = CliProcess::Run(args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("Can't Find Any CDROM Device"), std::string::npos) << result.err;
    }
    const CliProcess::Result json = CliProcess::Run({"drives", "--json"});
    EXPECT_EQ(json.status, 1);
    EXPECT_TRUE(ParseJson(json.out)["drives"].toArray().isEmpty());
}

// Works out the disc id with libdiscid, so the expected value does not come from the code under
// test. The array takes the lead-out first and then the track starts, each 150 higher than in the
// image because libdiscid counts the 150 frames before the first track: starts 0, 2250 and 4875
// become 150, 2400 and 5025. Data tracks are included.
std::string LibDiscIdFreedbId(const tools::DiscImage& image) {
    std::unique_ptr<DiscId, void (*)(DiscId*)> disc(discid_new(), discid_free);
    std::vector<int> offsets{image.leadOut + 150};
    for (const auto& track : image.tracks)
        offsets.push_back(track.startLba + 150);
    if (!discid_put(disc.get(), 1, static_cast<int>(image.tracks.size()), offsets.data()))
        return "put failed";
    // The library keeps the text inside the handle; it is copied into the returned string before
    // the handle is freed.
    return discid_get_freedb_id(disc.get());
}

TEST_F(CliDisc, TocOfADiscWithADataTrack) {
    // Takes the first virtual index, so the disc under test is the second and a --drive that was
    // ignored would show.
    tools::AddVirtualDisc(Path("other.cue"), {150});
    tools::DiscOptions options;
    options.dataTrackFrames = 1200;
    const auto image = tools::AddVirtualDisc(Path("mixed.cue"), {2250, 2625, 1875}, options);

    // By index and by image path alike.
    for (const std::string& drive : {Drive(1), image.cue.string()}) {
        SCOPED_TRACE(drive);
        const CliProcess::Result json = CliProcess::Run({"toc", "--drive", drive, "--json"});
        ASSERT_EQ(json.status, 0) << json.err;
        const QJsonObject toc = ParseJson(json.out);
        EXPECT_EQ(toc["drive"].toInt(), FirstVirtual() + 1);
        // The id covers all four tracks, the data track included. The starts and the lead-out are
        // reported without the 150 frames that the id calculation adds.
        EXPECT_EQ(toc["discId"].toString().toStdString(), LibDiscIdFreedbId(image));
        EXPECT_EQ(toc["leadOut"].toInt(), image.leadOut);
        const QJsonArray tracks = toc["tracks"].toArray();
        ASSERT_EQ(tracks.size(), 4);
        for (int i = 0; i < 4; ++i) {
            const QJsonObject track = tracks[i].toObject();
            const tools::DiscTrack& expected = image.tracks[static_cast<std::size_t>(i)];
            EXPECT_EQ(track["number"].toInt(), expected.number);
            EXPECT_EQ(track["start"].toInt(), expected.startLba);
            EXPECT_EQ(track["audio"].toBool(), !expected.data);
            EXPECT_EQ(track["name"].toString(), QString("Track%1").arg(i + 1));
        }
        // The data track is a disc track like the others: its length runs to the lead-out.
        EXPECT_EQ(tracks[0].toObject()["frames"].toInt(), 2250);
        // 2250 frames at 75 a second are 30 seconds, written as minutes, seconds and frames.
        EXPECT_EQ(tracks[0].toObject()["time"].toString(), "00:30:00");
        // 2625 frames of 2352 bytes are 6,174,000 bytes; divided by 1,048,576 that is 5.888, and
        // the JSON carries it already rounded to 5.89.
        EXPECT_DOUBLE_EQ(tracks[1].toObject()["sizeMB"].toDouble(), 5.89);
    }

    const CliProcess::Result text = CliProcess::Run({"toc", "--drive", Drive(1)});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("    2     2250     2625  00:35:00      5.89\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  data\n"), std::string::npos);
    EXPECT_NE(text.out.find("CDDB disc id " + LibDiscIdFreedbId(image)), std::string::npos);
}

// An enhanced CD: the data track in a second session, 11,400 frames after the audio ends. The
// last audio track ends there; the ids are those of the disc's TOC.
TEST_F(CliDisc, TocOfAnEnhancedCdEndsTheAudioBeforeTheSessionGap) {
    tools::DiscOptions options;
    options.dataTrackFrames = 1200;
    options.dataSession = true;
    const auto image = tools::AddVirtualDisc(Path("extra.cue"), {2250, 2625}, options);
    const tools::DiscTrack& data = image.tracks[2];
    // Checks the generated layout first: the data track starts at 2250 + 2625 + 11400 = 16275, and
    // the expectations below rest on it.
    ASSERT_EQ(data.startLba, 2250 + 2625 + 11400);

    const CliProcess::Result json = CliProcess::Run({"toc", "--drive", Drive(0), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject toc = ParseJson(json.out);
    const QJsonArray tracks = toc["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tracks[i].toObject()["start"].toInt(), image.tracks[std::size_t(i)].startLba);
    // 16275 - 11400 - 2250 = 2625. Running to the start of the next track, as the length does
    // without a gap, would give 14025.
    EXPECT_EQ(tracks[1].toObject()["frames"].toInt(), data.startLba - 11400 - 2250);
    EXPECT_EQ(tracks[2].toObject()["frames"].toInt(), 1200);
    EXPECT_EQ(toc["leadOut"].toInt(), image.leadOut);
    EXPECT_EQ(toc["discId"].toString().toStdString(), LibDiscIdFreedbId(image));
    // AccurateRip's ids leave the data track out and keep the disc's own lead-out.
    const uint32_t id1 = 0 + 2250 + static_cast<uint32_t>(image.leadOut);
    // The audio starts are weighted 1 and 2, with 0 counted as 1, and the lead-out gets 3, the
    // next place after the audio tracks. Counting the data track would make it 4.
    const uint32_t id2 = 1 + 2250 * 2 + static_cast<uint32_t>(image.leadOut) * 3;
    char hex[20];
    std::snprintf(hex, sizeof hex, "%08x-%08x", id1, id2);
    EXPECT_EQ(toc["accurateRipId1"].toString().toStdString() + "-" +
                  toc["accurateRipId2"].toString().toStdString(),
              hex);
    EXPECT_EQ(toc["accurateRipAudioTracks"].toInt(), 2);

    const CliProcess::Result text = CliProcess::Run({"toc", "--drive", Drive(0)});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("    2     2250     2625  00:35:00      5.89\n"), std::string::npos)
        << text.out;
}

// The AccurateRip ids worked out here from the layout: the starts summed, then weighted by
// their place (a start of 0 counting as 1), the lead-out last in both.
TEST_F(CliDisc, TocShowsTheAccurateRipIdsAndResultPath) {
    const auto image = tools::AddVirtualDisc(Path("ids.cue"), {2250, 2625, 1875});
    uint32_t id1 = 0, id2 = 0;
    uint32_t place = 1;
    // For starts 0, 2250 and 4875 the sums are 7125 and 1 + 4500 + 14625 = 19126. place is 4 after
    // the loop, which is the weight of the lead-out.
    for (const tools::DiscTrack& t : image.tracks) {
        id1 += static_cast<uint32_t>(t.startLba);
        id2 += static_cast<uint32_t>(std::max(t.startLba, 1)) * place++;
    }
    id1 += static_cast<uint32_t>(image.leadOut);
    id2 += static_cast<uint32_t>(image.leadOut) * place;
    char hex1[9], hex2[9];
    std::snprintf(hex1, sizeof hex1, "%08x", id1);
    std::snprintf(hex2, sizeof hex2, "%08x", id2);
    const std::string cddb = LibDiscIdFreedbId(image);
    // The three folders are the last digits of the first id, from the end backwards: 00003633
    // gives /3/3/6/. The file name holds the number of audio tracks in three digits, both
    // AccurateRip ids and the CDDB id.
    const std::string path = std::string("/accuraterip/") + hex1[7] + '/' + hex1[6] + '/' +
                             hex1[5] + "/dBAR-003-" + hex1 + '-' + hex2 + '-' + cddb + ".bin";

    const CliProcess::Result json = CliProcess::Run({"toc", "--drive", Drive(0), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject toc = ParseJson(json.out);
    EXPECT_EQ(toc["accurateRipId1"].toString().toStdString(), hex1);
    EXPECT_EQ(toc["accurateRipId2"].toString().toStdString(), hex2);
    EXPECT_EQ(toc["accurateRipAudioTracks"].toInt(), 3);
    EXPECT_EQ(toc["accurateRipPath"].toString().toStdString(), path);

    const CliProcess::Result text = CliProcess::Run({"toc", "--drive", Drive(0)});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("CDDB disc id " + cddb), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(std::string("AccurateRip ids ") + hex1 + '-' + hex2 + '-' + cddb +
                            " (3 audio), result " + path + "\n"),
              std::string::npos)
        << text.out;
}

TEST_F(CliDisc, TocRefusals) {
    tools::AddVirtualDisc(Path("here.cue"), {300});
    const auto gone = tools::AddVirtualDisc(Path("gone.cue"), {300});
    fs::remove(gone.cue); // a listed image that is gone gives no drive
    // With the second image gone, Drive(1) is one past the last drive. Index and path are both
    // refused; the messages are given up to the point where the wording goes on.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"toc", "--drive", Drive(1)}, "no drive " + Drive(1) + ": there"},
        {{"toc", "--drive", gone.cue.string()}, "no drive '"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliProcess::Result result = CliProcess::Run(c.args);
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("korvala-cli: error: " + c.message), std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
    // drives names the line that gave no drive.
    const CliProcess::Result listed = CliProcess::Run({"drives"});
    // A bad line in the list costs only its own drive: the command still succeeds and warns with
    // the line number, here 2 because gone.cue was added second.
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.err.find(
                  "korvala-cli: warning: " + (home.configDir() + "/virtual-drives").toStdString() +
                  " line 2: the image file does not exist"),
              std::string::npos)
        << listed.err;
}

// An open tray is the virtual drive's own, in the process that opened it.
TEST_F(CliDisc, TocOfAnOpenTray) {
    const auto image = tools::AddVirtualDisc(Path("here.cue"), {300});
    ASSERT_TRUE(drives::VirtualEject(image.cue.string()));
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCommandLine({"toc", "--drive", image.cue.string()}, out, err), 1);
    EXPECT_EQ(err.str(), "korvala-cli: error: Insert a Audio CD,Then Try Again! (no disc in "
                         "drive " +
                             Drive(0) + ")\n");
    EXPECT_EQ(out.str(), "");
    ASSERT_TRUE(drives::VirtualLoad(image.cue.string()));
    // The same command succeeds once the tray is closed, so the open tray alone caused the
    // refusal.
    EXPECT_EQ(cli::RunCommandLine({"toc", "--drive", image.cue.string()}, out, err), 0);
}

// Adds a disc and a loopback CDDB server to the drive fixture. A test queues the replies first,
// then runs lookup with Args, which sends it to that server; the replies are used in the order
// queued, the query's before the read's.
class CliLookup : public CliDisc {
protected:
    void SetUp() override {
        image = tools::AddVirtualDisc(Path("album.cue"), {2250, 2625, 1875});
        discId = LibDiscIdFreedbId(image);
    }
    // The port has to stay at index 6, since one test replaces it there; extra arguments go to the
    // end.
    std::vector<std::string> Args(std::vector<std::string> extra) const {
        std::vector<std::string> args{"lookup",
                                      "--drive",
                                      Drive(0),
                                      "--server",
                                      "127.0.0.1",
                                      "--port",
                                      std::to_string(server.port()),
                                      "--email",
                                      "ripper@example.org",
                                      "--source",
                                      "cddb"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    // A read reply ends with a line holding only a dot, so entry has to be empty or end in a
    // newline; otherwise the dot would be joined to its last line.
    std::string ReadReply(const std::string& entry) const {
        return LoopbackCddbServer::Http(
            CrLf("210 rock " + discId + " CD database entry follows\n" + entry + ".\n"));
    }

    LoopbackCddbServer server;
    tools::DiscImage image;
    std::string discId;
};

TEST_F(CliLookup, ServerEntryPrintedAndKeptLocally) {
    server.Enqueue(
        LoopbackCddbServer::Http(CrLf("200 rock " + discId + " Kuusi P\xe4iv\xe4\xe4 / Ilta\n")));
    // Titles for two of three tracks; ISO-8859-1 text reaches the terminal as UTF-8.
    server.Enqueue(ReadReply("DISCID=" + discId + "\nDTITLE=Kuusi P\xe4iv\xe4\xe4 / Ilta\n" +
                             "DYEAR=1998\nDGENRE=Folk\nTTITLE0=Aamu\nTTITLE1=P\xe4iv\xe4\n"));

    const CliProcess::Result text = CliProcess::Run(Args({}));
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, "Artist: Kuusi Päivää\nAlbum:  Ilta\nYear:   1998\nGenre:  Folk\n"
                        "Source: rock " +
                            discId +
                            " on 127.0.0.1\n"
                            "    1  Aamu\n    2  Päivä\n    3  Track3\n");
    ASSERT_EQ(server.ConnectionCount(), 2);
    const std::string query = server.Requests()[0];
    // After the id come the number of tracks and the starts raised by 150; the disc length that
    // follows is left unchecked.
    EXPECT_NE(query.find("cmd=cddb+query+" + discId + "+3+150+2400+5025+"), std::string::npos)
        << query;
    EXPECT_NE(query.find("&hello=ripper+example.org+Korvala+1.0&proto=5"), std::string::npos);

    // The entry is now in cdplayer.ini: the local database answers without the network, with
    // the entry's artist and title and a stored name for the untitled track.
    const CliProcess::Result local = CliProcess::Run(Args({"--local-only", "--json"}));
    ASSERT_EQ(local.status, 0) << local.err;
    EXPECT_EQ(server.ConnectionCount(), 2);
    const QJsonObject entry = ParseJson(local.out);
    EXPECT_EQ(entry["source"].toString(), "local");
    EXPECT_EQ(entry["category"].toString(), "cdplayerini");
    EXPECT_EQ(entry["artist"].toString(), "Kuusi Päivää");
    EXPECT_EQ(entry["album"].toString(), "Ilta");
    EXPECT_EQ(entry["year"].toString(), "1998");
    const QJsonArray tracks = entry["tracks"].toArray();
    ASSERT_EQ(tracks.size(), 3);
    EXPECT_EQ(tracks[1].toObject()["title"].toString(), "Päivä");
    EXPECT_EQ(tracks[2].toObject()["number"].toInt(), 3);
    // The stored name has a space, unlike the Track3 printed for the same track straight from the
    // server's entry.
    EXPECT_EQ(tracks[2].toObject()["title"].toString(), "Track 3");
}

TEST_F(CliLookup, FailuresAsTheWindowReportsThem) {
    const std::string notFound = "Can't get current CD's infomation from CDDB";
    // connections tells how far a lookup gets: a query without a match ends after one, a refused
    // read after two, and --local-only opens none. The last case also shows that the failures
    // before it stored nothing.
    const struct {
        const char* name;
        std::vector<std::string> replies;
        std::vector<std::string> extra;
        int connections;
    } cases[] = {
        {"no match", {CrLf("202 No match for disc ID\n")}, {}, 1},
        {"read refused", {CrLf("200 rock " + discId + " A / B\n"), CrLf("401 not found\n")}, {}, 2},
        {"http error page", {}, {}, 1},
        {"local only, nothing stored", {}, {"--local-only"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server is shared by the cases, so each one counts from where the last one stopped.
        const int before = server.ConnectionCount();
        for (const std::string& body : c.replies)
            server.Enqueue(LoopbackCddbServer::Http(body));
        // A case without replies that still expects a connection gets an HTTP error. Each case
        // must use up what it queues, or the rest would answer the next.
        if (c.replies.empty() && c.connections > 0)
            server.Enqueue(LoopbackCddbServer::Http("<html>gone</html>", "404 Not Found"));
        const CliProcess::Result result = CliProcess::Run(Args(c.extra));
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "korvala-cli: error: " + notFound + "\n");
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(server.ConnectionCount() - before, c.connections);
    }
}

// A refused connection is not an unknown disc; a found entry that cdplayer.ini cannot keep is
// printed, and the failure is said.
TEST_F(CliLookup, RefusedServerAndUnstorableDatabaseAreSaid) {
    int closedPort = 0;
    {
        // Opening a server and closing it again yields a port where nothing listens, so the
        // connection is refused at once instead of timing out.
        LoopbackCddbServer gone;
        closedPort = gone.port();
    }
    std::vector<std::string> args = Args({});
    args[6] = std::to_string(closedPort);
    const CliProcess::Result refused = CliProcess::Run(args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "korvala-cli: error: The CDDB server 127.0.0.1:" + std::to_string(closedPort) +
                  " refused the connection or could not be reached.\n");

    const std::string ini = (home.dataDir() + "/cdplayer.ini").toStdString();
    fs::create_directories(fs::path(ini).parent_path());
    std::ofstream(ini) << "[other]\r\n";
    // The file stays readable, so the lookup can search it and only storing the new entry fails.
    fs::permissions(ini, fs::perms::owner_read);
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 rock " + discId + " A / B\n")));
    server.Enqueue(ReadReply("DTITLE=A / B\nTTITLE0=Aamu\n"));
    const CliProcess::Result stored = CliProcess::Run(Args({}));
    // The entry was found and printed, so failing to store it is a warning and the status stays 0.
    EXPECT_EQ(stored.status, 0) << stored.err;
    EXPECT_NE(stored.out.find("    1  Aamu\n"), std::string::npos) << stored.out;
    EXPECT_EQ(stored.err.rfind("korvala-cli: warning: The disc could not be stored in " + ini, 0),
              0u)
        << stored.err;
}

// Runs without the loopback arguments, in a process cut off from the network, with an address
// reserved for documentation. Having no connection has its own status, 3, set apart from the 1 of
// a failed lookup.
TEST_F(CliLookup, NoRouteToTheServer) {
    const CliProcess::Result result =
        CliProcess::Run({"lookup", "--drive", Drive(0), "--server", "198.51.100.7", "--port",
                         "8880", "--source", "cddb"},
                        {.noNetwork = true});
    // The helper reports with its own status that it could not cut off the network; the test is
    // then skipped, not failed.
    if (result.status == CliProcess::kNoNamespaceStatus)
        GTEST_SKIP() << "network namespaces are not available here";
    EXPECT_EQ(result.status, 3) << result.err;
    EXPECT_EQ(result.err, "korvala-cli: warning: Don't have a internet connection currently!\n");
}

} // namespace
} // namespace korvala
