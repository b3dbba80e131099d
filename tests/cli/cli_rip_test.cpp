// rip run as a user runs it: files checked with real readers, the stored settings obeyed,
// Ctrl+C honoured.
#include "cli/cli_main.h"
#include "cli_process.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "loopback_cddb_server.h"
#include "mp3_check.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <QDir>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <thread>

namespace korvala {
namespace {

using test::CliProcess;
using test::LoopbackCddbServer;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string CrLf(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// The files of `folder` with the extension `ext`, or (empty `ext`) all but rip logs.
std::vector<std::string> FilesIn(const fs::path& folder, const std::string& ext = {}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const bool log = entry.path().extension() == ".log";
        if (ext.empty() ? !log : entry.path().extension() == ext)
            names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class CliRip : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(out);
        // No test here asks the public AccurateRip database.
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger("AccurateRip", 0)) << key.LastError();
    }
    fs::path Path(const std::string& name) const { return root / name; }
    std::string Drive() const {
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        return std::to_string(physical);
    }
    void Store(const char* name, int32_t value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger(name, value)) << key.LastError();
    }
    void Store(const char* name, const std::string& value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteString(name, value)) << key.LastError();
    }

    test::TempHome home;
    fs::path root = home.path().toStdString();
    fs::path out = root / "out";
};

TEST_F(CliRip, WavTracksAreTheImagesBytes) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {300, 450, 375});
    const CliProcess::Result result =
        CliProcess::Run({"rip", "--drive", Drive(), "--tracks", "1,3", "--format", "wav",
                         "--output", out.string(), "--no-lookup"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Track1.wav", "Track3.wav"}));
    EXPECT_EQ(result.out,
              (out / "Track1.wav").string() + "\n" + (out / "Track3.wav").string() + "\n");
    for (const int index : {0, 2}) {
        const auto& track = image.tracks[static_cast<std::size_t>(index)];
        const auto bytes = ReadBytes(out / ("Track" + std::to_string(track.number) + ".wav"));
        ASSERT_EQ(bytes.size(), 44u + static_cast<std::size_t>(track.frames) * 2352);
        EXPECT_TRUE(
            std::equal(bytes.begin() + 44, bytes.end(),
                       tools::ReadImageFrames(image, track.startLba, track.frames).begin()));
    }
    // Standard error is a pipe here: plain lines, no bar.
    EXPECT_NE(result.err.find("[1/2] " + (out / "Track1.wav").string() + "\n"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("[2/2] written: " + (out / "Track3.wav").string() + "\n"),
              std::string::npos);
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    // The outcome and the rip log beside the files, naming both.
    const std::vector<std::string> logs = FilesIn(out, ".log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(result.err.find("Complete Success!\n"), std::string::npos);
    EXPECT_NE(result.err.find("Rip log: " + (out / logs[0]).string()), std::string::npos);
    const auto log = ReadBytes(out / logs[0]);
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Track1.wav"), std::string::npos);
    EXPECT_NE(text.find("Track3.wav"), std::string::npos);
}

// The flac tool's decoding of `file` as raw 16-bit little-endian PCM.
std::vector<uint8_t> FlacToolDecode(const fs::path& file) {
    const std::string command =
        "flac -d -s -c --force-raw-format --endian=little --sign=signed '" + file.string() + "'";
    std::vector<uint8_t> pcm;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return pcm;
    uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        pcm.insert(pcm.end(), buffer, buffer + n);
    return ::pclose(pipe) == 0 ? pcm : std::vector<uint8_t>{};
}

// FLAC chosen on the command line or as the stored output format; either way the files decode
// to the image's bytes and go to the folder given.
TEST_F(CliRip, FlacTracksDecodeToTheImagesBytes) {
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option ? "--format flac" : "stored");
        fs::remove_all(out);
        fs::create_directories(out);
        const auto image = tools::AddVirtualDisc(Path(option ? "a.cue" : "b.cue"), {300, 120});
        tools::WriteVirtualDriveList({image.cue});
        Store("OutputFormat", option ? 0 : 2);
        Store("FlacLevel", option ? 5 : 0);
        std::vector<std::string> args = {"rip",      "--drive",    Drive(),
                                         "--output", out.string(), "--no-lookup"};
        if (option)
            args.insert(args.end(), {"--format", "flac"});
        const CliProcess::Result result = CliProcess::Run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Track1.flac", "Track2.flac"}));
        for (const auto& track : image.tracks)
            EXPECT_TRUE(FlacToolDecode(out / ("Track" + std::to_string(track.number) + ".flac")) ==
                        tools::ReadImageFrames(image, track.startLba, track.frames))
                << track.number;
    }
}

// Without options, rip follows the stored settings: format, folder and tag switches; names and
// tags come from the lookup.
TEST_F(CliRip, Mp3NamedAndTaggedFromTheLookupWithTheStoredSettings) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {750, 600});
    LoopbackCddbServer server;
    Store("Server", "127.0.0.1");
    Store("Port", server.port());
    Store("UseCDPlayerIni", 0);
    Store("UseID3v1", 0);
    Store("OutputFormat", 0);
    Store("Mp3Path", out.string());
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 jazz 0b00b002 Band / Record\n")));
    server.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 jazz 0b00b002 entry\nDTITLE=Band / Record\nDYEAR=2001\nDGENRE=jazz\n"
             "TTITLE0=Opening/Close\nTTITLE1=..\n.\n")));

    const CliProcess::Result result = CliProcess::Run({"rip", "--drive", Drive()});
    ASSERT_NE(result.status, 0) << "a caption that cannot name a file must fail the rip";
    // The first title's '/' becomes '-'; the second (".." names no file) ends the job.
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"Opening-Close.mp3"});
    EXPECT_NE(result.err.find("Access File Raise Error!Maybe the directory doesn't exist"),
              std::string::npos)
        << result.err;

    const fs::path file = out / "Opening-Close.mp3";
    TagLib::MPEG::File mpeg(file.c_str());
    ASSERT_TRUE(mpeg.isValid());
    EXPECT_TRUE(mpeg.hasID3v2Tag());
    EXPECT_FALSE(mpeg.hasID3v1Tag());
    const TagLib::Tag* tag = mpeg.tag();
    // The tag carries the title as the lookup gave it; only the file name had to lose the '/'.
    EXPECT_EQ(tag->title().to8Bit(true), "Opening/Close");
    EXPECT_EQ(tag->artist().to8Bit(true), "Band");
    EXPECT_EQ(tag->album().to8Bit(true), "Record");
    EXPECT_EQ(tag->year(), 2001u);
    EXPECT_EQ(tag->genre().to8Bit(true), "Jazz");
    EXPECT_EQ(tag->track(), 1u);

    const auto decoded = test::decodeMp3(ReadBytes(file));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames(), 750u * 588);
}

TEST_F(CliRip, Refusals) {
    tools::DiscOptions options;
    options.dataTrackFrames = 300;
    tools::AddVirtualDisc(Path("disc.cue"), {300, 300}, options);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--format", "ogg"}, 2, "rip: format 'ogg' is not mp3, wav or flac"},
        {{"--tracks", "2-1"}, 2, "rip: '2-1' is not a list of tracks"},
        {{"--tracks", "1,7"}, 1, "error: the disc has no track 7"},
        {{"--tracks", "3"}, 1, "error: track 3 is a data track, not audio"},
        {{"--output", (root / "missing").string()}, 1, "does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"rip",         "--drive",  Drive(),
                                      "--no-lookup", "--output", out.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliProcess::Result result = CliProcess::Run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(FilesIn(out).empty());
    }
}

// The stored CDDB page is checked as the window checks it before a lookup.
TEST_F(CliRip, StoredSettingsThatCannotServeALookup) {
    tools::AddVirtualDisc(Path("disc.cue"), {300});
    const struct {
        std::function<void()> store;
        std::string message;
    } cases[] = {
        {[this] { Store("Port", 0); }, "The HTTP port is not valid."},
        {[this] { Store("EMail", "no address"); }, "Your e-mail address is not valid."},
        {[this] { Store("Port", "80"); }, "Port"}, // stored with the wrong type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove(SettingsFilePath());
        c.store();
        for (const auto& args : {std::vector<std::string>{"lookup", "--drive", Drive()},
                                 {"rip", "--drive", Drive(), "--output", out.string()}}) {
            const CliProcess::Result result = CliProcess::Run(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.err.find("korvala-cli: error: "), std::string::npos);
            EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
            EXPECT_TRUE(FilesIn(out).empty());
        }
    }
}

// Ctrl+C in the second of three tracks: the first stays, nothing partial is left, an earlier
// file of the second's name is untouched.
TEST_F(CliRip, InterruptKeepsFinishedFilesOnly) {
    tools::AddVirtualDisc(Path("disc.cue"), {3000, 6000, 3000});
    const std::string earlier = "an earlier rip of track 2";
    std::ofstream(out / "Track2.mp3") << earlier;

    CliProcess rip(
        {"rip", "--drive", Drive(), "--format", "mp3", "--output", out.string(), "--no-lookup"});
    ASSERT_TRUE(rip.WaitForErr("[2/3]")) << "no progress line for track 2";
    rip.Signal(SIGINT);
    const CliProcess::Result result = rip.Wait();
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Track1.mp3", "Track2.mp3"}));
    EXPECT_EQ(result.out, (out / "Track1.mp3").string() + "\n");
    std::ifstream kept(out / "Track2.mp3");
    std::stringstream text;
    text << kept.rdbuf();
    EXPECT_EQ(text.str(), earlier);
    const auto decoded = test::decodeMp3(ReadBytes(out / "Track1.mp3"));
    EXPECT_EQ(decoded.frames(), 3000u * 588);
    EXPECT_NE(result.err.find("stopped, removed: " + (out / "Track2.mp3").string()),
              std::string::npos)
        << result.err;
}

// The tray is the virtual drive's, which lives in the process that ripped: run the command in
// this process and look at the tray while and after it runs.
TEST_F(CliRip, InterruptUnlocksTheTray) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {6000, 6000});
    const std::string cue = image.cue.string();
    std::atomic<int> status{-1};
    std::ostringstream stdoutText, stderrText;
    std::thread rip([&] {
        status = cli::RunCommandLine(
            {"rip", "--drive", cue, "--format", "mp3", "--output", out.string(), "--no-lookup"},
            stdoutText, stderrText);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!drives::VirtualLocked(cue) && status == -1 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(drives::VirtualLocked(cue));
    EXPECT_FALSE(drives::VirtualEject(cue)); // locked while the job runs
    kill(getpid(), SIGINT);
    rip.join();
    EXPECT_EQ(status, 130) << stderrText.str();
    EXPECT_FALSE(drives::VirtualLocked(cue));
    EXPECT_TRUE(drives::VirtualEject(cue));
    EXPECT_TRUE(drives::VirtualLoad(cue));
    EXPECT_TRUE(FilesIn(out).empty());
    // The handler is the command's only while it runs.
    struct sigaction now {};
    sigaction(SIGINT, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

} // namespace
} // namespace korvala
