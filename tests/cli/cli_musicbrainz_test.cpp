// The command line's MusicBrainz lookups against a loopback HTTPS server: every match listed
// (text and JSON), rip --match and --choose.

#include "cli/disc_lookup.h"
#include "cli_process.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_https_server.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>

namespace korvala {
namespace {

using test::CliProcess;
using test::HttpsAnswer;
namespace fs = std::filesystem;

// A release of one two-track CD.
std::string Release(const std::string& id, const std::string& title, const std::string& country) {
    // The second track is preceded by a comma, the first is not. For the title "First" the tracks
    // become "First 1" and "First 2", with the recordings rec-1 and rec-2.
    std::string tracks;
    for (int t = 1; t <= 2; ++t)
        tracks += (t > 1 ? "," : "") + std::string(R"({"position":)") + std::to_string(t) +
                  R"(,"title":")" + title + " " + std::to_string(t) +
                  R"(","recording":{"id":"rec-)" + std::to_string(t) + "\"}}";
    // The arguments are pasted into the JSON unescaped, so they must not contain quotes or
    // backslashes. Of the date, the listings show the year 2003.
    return R"({"id":")" + id + R"(","title":")" + title + R"(","date":"2003-04-05","country":")" +
           country + R"(","artist-credit":[{"name":"Band","joinphrase":""}],)" +
           R"("label-info":[{"label":{"name":"Label"}}],"media":[{"position":1,"format":"CD",)" +
           R"("track-count":2,"discs":[{"id":"x"}],"tracks":[)" + tracks + "]}]}";
}

// Each test gets its own home, HTTPS server and two-track virtual disc. The CLI runs as a separate
// process, so the fixture steers it through the settings file and through what the server answers.
class CliMusicBrainz : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(out);
        image = tools::AddVirtualDisc((root / "disc.cue").string(), {300, 450});
        Store("AccurateRip", 0);
        Store("UseCDPlayerIni", 0);
        // The port and the certificate file belong to this server, a member that is already built
        // when SetUp runs. The CLI needs the file to accept the server's HTTPS certificate.
        Store("MusicBrainzServer", server.BaseUrl());
        Store("MusicBrainzCAFile", server.CaFile());
        Store("CoverArtServer", server.BaseUrl());
        Store("LookupOrder", "musicbrainz");
        // The order of the releases matters: "First" becomes match 1, the default, and "Second"
        // match 2.
        SetRoutes(HttpsAnswer::Of(
            200, R"({"releases":[)" +
                     Release("11111111-0000-0000-0000-000000000000", "First", "NL") + "," +
                     Release("22222222-0000-0000-0000-000000000000", "Second", "JP") + "]}"));
    }
    // The value's type selects the overload: 0 is written as an integer, a literal such as
    // "musicbrainz" converts to std::string. A failed ASSERT leaves this helper but not its
    // caller.
    void Store(const char* name, int32_t value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger(name, value)) << key.LastError();
    }
    void Store(const char* name, const std::string& value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteString(name, value)) << key.LastError();
    }
    // The virtual disc comes after the machine's physical drives in a numbering from 0, so their
    // count is its number.
    std::string Drive() const {
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        return std::to_string(physical);
    }
    // Other files in the output folder are passed over, so the tests compare track names alone.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(out))
            if (entry.path().extension() == ".wav")
                names.push_back(entry.path().filename().string());
        // A directory iterator gives no particular order, and the tests compare with a sorted
        // list.
        std::ranges::sort(names);
        return names;
    }

    test::TempHome home;
    fs::path root = home.path().toStdString();
    fs::path out = root / "out";
    // Changed by a test while the server's thread answers: the process between them hides the
    // hand-over from a thread checker, so the answer has a lock of its own.
    void SetRoutes(HttpsAnswer answer) {
        const std::lock_guard lock(routesMutex);
        routes = std::move(answer);
    }
    std::mutex routesMutex;
    HttpsAnswer routes;
    // The handler runs on the server's thread and uses routesMutex and routes, so both are
    // declared before the server: they exist when it starts and outlive it, as members are
    // destroyed in reverse order. root has to precede it as well.
    test::LoopbackHttpsServer server{root.string(), [this](const std::string& target) {
                                         const std::lock_guard lock(routesMutex);
                                         // Whatever disc id follows the prefix gets the current
                                         // answer, so the tests need not work out the id of the
                                         // image. Other paths, cover art among them, get a 404.
                                         if (target.starts_with("/ws/2/discid/"))
                                             return routes;
                                         return HttpsAnswer::Of(404, "{}");
                                     }};
    tools::DiscImage image;
};

TEST_F(CliMusicBrainz, LookupListsEveryMatch) {
    const CliProcess::Result text = CliProcess::Run({"lookup", "--drive", Drive()});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("Album:  First\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Source: MusicBrainz release 11111111-0000-0000-0000-000000000000 on " +
                            server.BaseUrl() + "\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("    2  First 2\n"), std::string::npos) << text.out;
    // The star marks the match whose details are printed above the list.
    EXPECT_NE(text.out.find("  1* Band - First (2003, NL, Label, CD)\n"
                            "  2  Band - Second (2003, JP, Label, CD)\n"),
              std::string::npos)
        << text.out;

    const CliProcess::Result json = CliProcess::Run({"lookup", "--drive", Drive(), "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(object["source"].toString(), "musicbrainz");
    EXPECT_EQ(object["releaseId"].toString(), "11111111-0000-0000-0000-000000000000");
    // The array counts from 0, so index 1 is the second track and its recording is rec-2.
    EXPECT_EQ(object["tracks"].toArray()[1].toObject()["recordingId"].toString(), "rec-2");
    const QJsonArray matches = object["matches"].toArray();
    // An ASSERT, because the checks below read the second element.
    ASSERT_EQ(matches.size(), 2);
    EXPECT_EQ(matches[1].toObject()["title"].toString(), "Second");
    EXPECT_EQ(matches[1].toObject()["country"].toString(), "JP");
    EXPECT_EQ(matches[1].toObject()["label"].toString(), "Label");
    EXPECT_EQ(matches[1].toObject()["format"].toString(), "CD");
    // Matches are numbered from 1 in the JSON as in the text, and rip --match takes the same
    // number.
    EXPECT_EQ(matches[1].toObject()["number"].toInt(), 2);

    // --source overrides the stored order; a list naming no source is refused.
    const CliProcess::Result bad =
        CliProcess::Run({"lookup", "--drive", Drive(), "--source", "discogs"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("'discogs' is not a list of sources"), std::string::npos) << bad.err;
}

// The listing in the user's language, its values lined up after the longest label; the disc's
// place in a set of two is a line of its own.
TEST_F(CliMusicBrainz, LookupListingFollowsTheLocale) {
    std::string release = Release("33333333-0000-0000-0000-000000000000", "Boxed", "DE");
    const std::string media = R"("media":[)";
    // The extra medium goes in right after the opening bracket, ahead of the disc in the drive.
    // The array order then contradicts the positions, and "1 of 2" can come only from the position
    // field, not from the index.
    release.insert(release.find(media) + media.size(),
                   R"({"position":2,"format":"CD","track-count":5,"tracks":[]},)");
    SetRoutes(HttpsAnswer::Of(200, R"({"releases":[)" + release + "]}"));
    // "Interpret: " sets the German value column at 11 characters, "Artist: " the English one at
    // 8. Genre is printed although the release has none, so its line ends after the padding.
    const struct {
        const char* language;
        std::string text;
    } cases[] = {
        {"C", "Artist: Band\nAlbum:  Boxed\nYear:   2003\nGenre:  \nSource: MusicBrainz release "
              "33333333-0000-0000-0000-000000000000 on " +
                  server.BaseUrl() + "\nDisc:   1 of 2\n"},
        {"de", "Interpret: Band\nAlbum:     Boxed\nJahr:      2003\nGenre:     \nQuelle:    "
               "MusicBrainz-Veröffentlichung 33333333-0000-0000-0000-000000000000 auf " +
                   server.BaseUrl() + "\nCD:        1 von 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const CliProcess::Result result =
            CliProcess::Run({"lookup", "--drive", Drive()},
                            {.environment = {std::string("KORVALA_LOCALE=") + c.language}});
        ASSERT_EQ(result.status, 0) << result.err;
        // The output is compared whole, which also shows that no list of matches follows when
        // there is a single one.
        EXPECT_EQ(result.out, c.text + "    1  Boxed 1\n    2  Boxed 2\n");
    }
}

TEST_F(CliMusicBrainz, RipMatchNamesTheTracksAfterAnotherMatch) {
    const std::vector<std::string> rip = {"rip", "--drive",  Drive(),     "--format",
                                          "wav", "--output", out.string()};
    // Each call extends a fresh copy of the base arguments, so the options of one run do not leak
    // into the next.
    auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = rip;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    CliProcess::Result result = CliProcess::Run(with({"--match", "2"}));
    ASSERT_EQ(result.status, 0) << result.err;
    // The names come from the second release, though the first would be used by default.
    EXPECT_EQ(Files(), (std::vector<std::string>{"Second 1.wav", "Second 2.wav"}));
    // The chosen release's front cover was asked for once (this server has none: no error).
    const auto seen = server.Seen();
    EXPECT_EQ(std::ranges::count_if(
                  seen,
                  [](const test::HttpsSeen& s) {
                      return s.target == "/release/22222222-0000-0000-0000-000000000000/front";
                  }),
              1);
    // The server answers the cover request with a 404, and that must neither fail the rip nor be
    // mentioned.
    EXPECT_EQ(result.err.find("cover"), std::string::npos) << result.err;

    // With two matches, 3 is a valid number that turns out not to exist after the lookup, hence
    // status 1. "two" is no number at all and is refused with the command line, hence status 2.
    result = CliProcess::Run(with({"--match", "3"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("There is no match 3."), std::string::npos) << result.err;
    result = CliProcess::Run(with({"--match", "two"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("'two' is not a match number"), std::string::npos) << result.err;
    // Not on a terminal, --choose cannot ask.
    result = CliProcess::Run(with({"--choose"}));
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("--choose asks on a terminal"), std::string::npos) << result.err;
}

// The prompt is tested in this process with string streams, as a child process started by the
// tests has no terminal to answer from.
TEST(CliChoose, AsksForAMatchNumber) {
    std::vector<MetadataMatch> matches(3);
    for (std::size_t i = 0; i < matches.size(); ++i) {
        matches[i].artist = "Band";
        matches[i].title = QString("Album %1").arg(i + 1);
    }
    // Answers count from 1 and results from 0, so "2" gives index 1. An empty line and the end of
    // input both take the first match. 4 lies beyond the three matches and "1x" has something
    // after its digit, so neither chooses any.
    const struct {
        const char* answer;
        std::optional<std::size_t> chosen;
    } cases[] = {{"2\n", 1}, {"\n", 0}, {"", 0}, {"4\n", std::nullopt}, {"1x\n", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        std::istringstream in(c.answer);
        std::ostringstream prompt;
        std::string error;
        EXPECT_EQ(cli::AskForMatch(matches, in, prompt, true, error), c.chosen);
        // The list is written before the answer is judged, so it is there for refused answers too.
        EXPECT_NE(prompt.str().find("  3  Band - Album 3\n"), std::string::npos) << prompt.str();
        EXPECT_NE(prompt.str().find("Match to use [1-3, Enter for 1]: "), std::string::npos);
        // An error text is set exactly when nothing was chosen.
        EXPECT_EQ(error.empty(), c.chosen.has_value()) << error;
    }
}

// CD-Text is a source of the order too: asked after a MusicBrainz that does not know the disc,
// it names the tracks; a disc without it is not found.
TEST_F(CliMusicBrainz, CdTextAnswersInItsPlaceInTheOrder) {
    // MusicBrainz does not know the disc, so the lookup has to move on to the next source in the
    // list.
    SetRoutes(HttpsAnswer::Of(404, R"({"error":"Not Found"})"));
    const std::vector<std::string> lookup = {"lookup", "--drive", Drive(), "--source",
                                             "musicbrainz,cdtext"};
    CliProcess::Result result = CliProcess::Run(lookup);
    EXPECT_NE(result.status, 0);
    // The image from SetUp carries no text, so the last source fails as well and its reason
    // reaches the user.
    EXPECT_NE(result.err.find("The disc has no CD-Text."), std::string::npos) << result.err;

    tools::DiscOptions options;
    options.title = "Text Album";
    options.performer = "Text Band";
    options.trackTitles = {"Opening", "Closing"};
    // The image is written again under the same path and with the same track lengths, so the drive
    // number already placed in the lookup arguments still holds.
    image = tools::WriteDiscImage(root / "disc.cue", {300, 450}, options);
    result = CliProcess::Run(lookup);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("Album:  Text Album"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Source: the disc's CD-Text"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Closing"), std::string::npos) << result.out;
    std::vector<std::string> json = lookup;
    json.push_back("--json");
    result = CliProcess::Run(json);
    ASSERT_EQ(result.status, 0) << result.err;
    // The search is on the raw text, including the space after the colon, so it depends on how the
    // JSON is laid out.
    EXPECT_NE(result.out.find(R"("source": "cdtext")"), std::string::npos) << result.out;
}

} // namespace
} // namespace korvala
