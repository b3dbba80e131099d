// rip run as a user runs it: files checked with real readers, the stored settings obeyed,
// Ctrl+C honoured.
#include "cli/cli_main.h"
#include "cli_process.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "image_result_file.h"
#include "loopback_cddb_server.h"
#include "mp3_check.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "temp_home.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <thread>

namespace korvala {
namespace {

using test::CliProcess;
using test::CrLf;
using test::LoopbackCddbServer;
namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so the size checks of the callers fail
// instead of comparing nothing.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The files of `folder` with the extension `ext`, or (empty `ext`) the tracks' files: all but
// the rip log, the CUE sheet and the playlist.
std::vector<std::string> FilesIn(const fs::path& folder, const std::string& ext = {}) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto kind = entry.path().extension();
        const bool log = kind == ".log" || kind == ".cue" || kind == ".m3u";
        // Folders are listed like files. The naming scheme test relies on this to see the artist's
        // folder at the top of the output.
        if (ext.empty() ? !log : entry.path().extension() == ext)
            names.push_back(entry.path().filename().string());
    }
    // directory_iterator promises no order, and the tests compare whole lists. The order is by
    // byte value: "One.wav", "Track 0 (hidden).wav", "Two.wav".
    std::sort(names.begin(), names.end());
    return names;
}

// Gives each test a home of its own with an empty output folder. Tests write settings and the list
// of virtual drives there before they start the program, which finds them through the environment
// it inherits. Most runs name the disc by Drive() and are judged by exit status, the two output
// streams and the files left in the folder.
class CliRip : public ::testing::Test {
protected:
    void SetUp() override {
        // rip refuses an output folder that does not exist, as Refusals checks, so tests that
        // clear this folder create it again too.
        fs::create_directories(out);
        // No test here asks the public AccurateRip database.
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger("AccurateRip", 0)) << key.LastError();
    }
    fs::path Path(const std::string& name) const { return root / name; }
    // Counts the physical drives and passes the count as the number of the virtual one: "0" on a
    // machine without a drive, "2" on one with two. This needs numbering from 0 with the physical
    // drives first, and the wanted disc to be the first virtual one.
    std::string Drive() const {
        int physical = 0;
        for (const auto& drive : drives::ListDrives())
            physical += drive.kind == drives::DriveKind::Physical ? 1 : 0;
        return std::to_string(physical);
    }
    // The overload chosen decides the type stored: Store("Port", 80) writes an integer,
    // Store("Port", "80") a string, and the program tells them apart.
    void Store(const char* name, int32_t value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger(name, value)) << key.LastError();
    }
    void Store(const char* name, const std::string& value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteString(name, value)) << key.LastError();
    }

    // The order of these three matters: members are initialised as declared, root needs home and
    // out needs root.
    test::TempHome home;
    fs::path root = home.path().toStdString();
    fs::path out = root / "out";
};

// Rips tracks 1 and 3 of three and compares the audio with the image byte for byte, then checks
// what goes to which stream: the finished paths to standard output, progress and outcome to
// standard error.
TEST_F(CliRip, WavTracksAreTheImagesBytes) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {300, 450, 375});
    const CliProcess::Result result =
        CliProcess::Run({"rip", "--drive", Drive(), "--tracks", "1,3", "--format", "wav",
                         "--output", out.string(), "--no-lookup"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Track1.wav", "Track3.wav"}));
    EXPECT_EQ(result.out,
              (out / "Track1.wav").string() + "\n" + (out / "Track3.wav").string() + "\n");
    // Indexes into the image's tracks, so 0 and 2 are tracks 1 and 3.
    for (const int index : {0, 2}) {
        const auto& track = image.tracks[static_cast<std::size_t>(index)];
        const auto bytes = ReadBytes(out / ("Track" + std::to_string(track.number) + ".wav"));
        // A 44 byte WAV header and 2352 bytes a CD frame: 300 frames make 705,644 bytes. The size
        // is asserted first because std::equal below runs for as long as the file does and would
        // read past a shorter image.
        ASSERT_EQ(bytes.size(), 44u + static_cast<std::size_t>(track.frames) * 2352);
        EXPECT_TRUE(
            std::equal(bytes.begin() + 44, bytes.end(),
                       tools::ReadImageFrames(image, track.startLba, track.frames).begin()));
    }
    // Standard error is a pipe here: plain lines, no bar.
    EXPECT_NE(result.err.find("[1/2] " + (out / "Track1.wav").string() + "\n"), std::string::npos)
        << result.err;
    // The counter runs over the selected tracks, so track 3 is the second of two here.
    EXPECT_NE(result.err.find("[2/2] written: " + (out / "Track3.wav").string() + "\n"),
              std::string::npos);
    EXPECT_EQ(result.err.find('\r'), std::string::npos);
    // The outcome and the rip log beside the files, naming both.
    const std::vector<std::string> logs = FilesIn(out, ".log");
    // The assertion guards logs[0]. The log's name is taken from the folder, so the test does not
    // depend on how it is made.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(result.err.find("Complete Success!\n"), std::string::npos);
    EXPECT_NE(result.err.find("Rip log: " + (out / logs[0]).string()), std::string::npos);
    const auto log = ReadBytes(out / logs[0]);
    const std::string text(log.begin(), log.end());
    EXPECT_NE(text.find("Track1.wav"), std::string::npos);
    EXPECT_NE(text.find("Track3.wav"), std::string::npos);
}

// On an enhanced CD the last audio track ends where the session gap begins: its rip is the
// image's bytes of it, no more, and the data track is not ripped.
TEST_F(CliRip, TheLastAudioTrackOfAnEnhancedCdIsTheImagesBytes) {
    tools::DiscOptions options;
    options.dataTrackFrames = 300;
    options.dataSession = true;
    const auto image = tools::AddVirtualDisc(Path("extra.cue"), {300, 450}, options);
    const CliProcess::Result result = CliProcess::Run(
        {"rip", "--drive", Drive(), "--format", "wav", "--output", out.string(), "--no-lookup"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Track1.wav", "Track2.wav"}));
    const auto bytes = ReadBytes(out / "Track2.wav");
    const auto expected = tools::ReadImageFrames(image, 300, 450);
    ASSERT_EQ(expected.size(), std::size_t{450} * 2352);
    ASSERT_EQ(bytes.size(), 44 + expected.size());
    EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), expected.begin()));
}

// --test-and-copy reads every track twice; a drive that reads differently the second time
// fails the rip, naming the track and both CRCs. Without the option one pass cannot see it.
TEST_F(CliRip, TestAndCopyFailsATrackTheDriveReadsDifferentlyTwice) {
    const auto image = tools::WriteDiscImage(Path("disc.cue"), {40, 31});
    // Replaces the drive list with a single line that carries an extra setting. The temporary
    // stream closes at the end of the statement, so the text is on disk before the child starts.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " drift=50\n";
    const std::vector<std::string> args = {"rip", "--drive",  Drive(),      "--format",
                                           "wav", "--output", out.string(), "--no-lookup"};
    const CliProcess::Result once = CliProcess::Run(args);
    EXPECT_EQ(once.status, 0) << once.err;
    EXPECT_EQ(once.err.find("test CRC32"), std::string::npos);

    // The second run must begin with an empty folder, or the files of the first pass would already
    // hold the names it wants.
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> twice = args;
    twice.push_back("--test-and-copy");
    const CliProcess::Result result = CliProcess::Run(twice);
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("Test and copy read different audio in 1 track: 2."),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("DIFFERENT: not a good copy"), std::string::npos) << result.err;
    // CRCs are reported for track 1 too, although it read the same both times and is not among the
    // failed ones.
    EXPECT_NE(result.err.find("Track 1: test CRC32 "), std::string::npos) << result.err;
}

// A drive model's stored read offset is what rip corrects by; the log says so and its last
// line lets verify-log tell an edited log from the one written.
TEST_F(CliRip, StoredReadOffsetCorrectsTheRipAndTheLogShowsEdits) {
    const auto image = tools::AddVirtualDisc(Path("late.cue"), {300, 450, 375});
    // The list is written again so that the disc's line carries the offset: this virtual drive
    // reads 30 samples off, which the stored correction has to undo.
    std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " offset=-30\n";
    const CliProcess::Result unset = CliProcess::Run({"offset", "--drive", Drive()});
    ASSERT_EQ(unset.status, 0) << unset.err;
    // Nothing is stored yet, and the answer is then 0 with status 0, not an error.
    EXPECT_EQ(unset.out, "Read offset of Virtual CD late.cue: 0 samples\n");
    const CliProcess::Result set = CliProcess::Run({"offset", "set", "-30", "--drive", Drive()});
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(CliProcess::Run({"offset", "show", "--drive", Drive()}).out,
              "Read offset of Virtual CD late.cue: -30 samples\n");
    // An offset out of range is refused with status 2 and leaves the stored one alone: the rip
    // below still corrects by -30.
    EXPECT_EQ(CliProcess::Run({"offset", "set", "2941", "--drive", Drive()}).status, 2);

    const CliProcess::Result result =
        CliProcess::Run({"rip", "--drive", Drive(), "--tracks", "1-3", "--format", "wav",
                         "--output", out.string(), "--no-lookup"});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const auto& track : image.tracks) {
        SCOPED_TRACE(track.number);
        const auto bytes = ReadBytes(out / ("Track" + std::to_string(track.number) + ".wav"));
        std::vector<uint8_t> expected = tools::ReadImageFrames(image, track.startLba, track.frames);
        // A stereo sample of 16 bits takes 4 bytes, so the first 120 bytes of track 1 are silence.
        // Everything after them, and the whole of tracks 2 and 3, must line up with the image
        // exactly, which a correction by the wrong sign or amount would break.
        if (track.number == 1)
            std::fill(expected.begin(), expected.begin() + 30 * 4, 0); // before the disc
        ASSERT_EQ(bytes.size(), 44u + expected.size());
        EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(), expected.begin()));
    }
    const std::vector<std::string> logs = FilesIn(out, ".log");
    ASSERT_EQ(logs.size(), 1u);
    const fs::path log = out / logs[0];
    const auto text = ReadBytes(log);
    const std::string logText(text.begin(), text.end());
    EXPECT_NE(logText.find("\nRead offset correction: -30 samples\n"), std::string::npos);
    // The range counts from 0 within the track, so 30 samples are numbers 0 to 29.
    EXPECT_NE(logText.find("\nFilled with silence: samples 0-29 of the track (30 samples before "
                           "the disc's start)\n"),
              std::string::npos);

    const CliProcess::Result intact = CliProcess::Run({"verify-log", log.string()});
    EXPECT_EQ(intact.status, 0) << intact.err;
    EXPECT_EQ(intact.out, log.string() + ": intact, the log is as it was written\n");
    // One byte changed anywhere above the checksum line.
    std::string edited = logText;
    const auto at = edited.find("-30 samples");
    ASSERT_NE(at, std::string::npos);
    // The match starts at the minus sign, so the next character is the 3 and the text becomes "-40
    // samples". The length stays the same, which leaves the checksum as the only thing that can
    // give the edit away.
    edited[at + 1] = '4';
    // Binary mode and truncation put back the same bytes but for that one.
    std::ofstream(log, std::ios::binary | std::ios::trunc) << edited;
    const CliProcess::Result changed = CliProcess::Run({"verify-log", log.string()});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.out, log.string() + ": EDITED, the log was changed after it was written\n");
    // Without its checksum line there is nothing to check against.
    std::ofstream(log, std::ios::binary | std::ios::trunc)
        << logText.substr(0, logText.rfind("Log checksum"));
    // An edited log, one without a checksum and a missing one all end with status 1; the text
    // tells the first two apart.
    const CliProcess::Result bare = CliProcess::Run({"verify-log", log.string()});
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.out.find("no checksum line"), std::string::npos);
    EXPECT_EQ(CliProcess::Run({"verify-log", (out / "missing.log").string()}).status, 1);
}

// offset find reads the first tracks once and finds the drive's offset among thousands from
// the database's checksums, served here by a loopback server.
TEST_F(CliRip, OffsetFindFindsTheDrivesOffsetAndStoresIt) {
    for (const int offset : {667, -1164}) {
        SCOPED_TRACE(offset);
        const auto image = tools::WriteDiscImage(Path("find.cue"), {300, 450, 375});
        std::ofstream(drives::VirtualDrivesFile())
            << image.cue.string() << " offset=" << offset << "\n";
        LoopbackCddbServer server;
        server.Enqueue(LoopbackCddbServer::Http(tools::ImageResultFile(image)));
        const CliProcess::Result found =
            CliProcess::Run({"offset", "find", "--store", "--drive", Drive(), "--server",
                             "127.0.0.1", "--port", std::to_string(server.port())});
        ASSERT_EQ(found.status, 0) << found.err;
        const std::string sign = offset > 0 ? "+" : "";
        EXPECT_EQ(found.out.substr(0, found.out.find('\n') + 1),
                  "Read offset " + sign + std::to_string(offset) +
                      ": 2 of 2 tracks match (confidence 6)\n")
            << found.out;
        EXPECT_NE(found.out.find("set to " + sign + std::to_string(offset) + " samples\n"),
                  std::string::npos);
        EXPECT_EQ(CliProcess::Run({"offset", "--drive", Drive()}).out,
                  "Read offset of Virtual CD find.cue: " + sign + std::to_string(offset) +
                      " samples\n");
        ASSERT_EQ(server.Requests().size(), 1u);
    }
    // A disc the database does not know cannot tell.
    LoopbackCddbServer server;
    server.Enqueue(LoopbackCddbServer::Http("", "404 Not Found"));
    const CliProcess::Result unknown =
        CliProcess::Run({"offset", "find", "--drive", Drive(), "--server", "127.0.0.1", "--port",
                         std::to_string(server.port())});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("needs a disc the AccurateRip database knows"), std::string::npos)
        << unknown.err;
}

// The flac tool's decoding of `file` as raw 16-bit little-endian PCM.
std::vector<uint8_t> FlacToolDecode(const fs::path& file) {
    // Raw output has no header, so the result can be compared with the image's frames directly,
    // without the 44 bytes the WAV tests skip. The quotes keep a path with spaces in one piece.
    const std::string command =
        "flac -d -s -c --force-raw-format --endian=little --sign=signed '" + file.string() + "'";
    std::vector<uint8_t> pcm;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return pcm;
    uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        pcm.insert(pcm.end(), buffer, buffer + n);
    // A decoder that fails part of the way yields an empty vector, so a truncated decode is not
    // taken for the track's audio.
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
        // Writes the list with this round's disc alone. Otherwise the number from Drive() could
        // still mean a.cue in the second round.
        tools::WriteVirtualDriveList({image.cue});
        // In the first round the stored format is 0, MP3, so FLAC can only come from the option.
        // In the second, 2 stands for FLAC and no option is given.
        Store("OutputFormat", option ? 0 : 2);
        Store("FlacLevel", option ? 5 : 0);
        std::vector<std::string> args = {"rip",      "--drive",    Drive(),
                                         "--output", out.string(), "--no-lookup"};
        if (option)
            args.insert(args.end(), {"--format", "flac"});
        const CliProcess::Result result = CliProcess::Run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(FilesIn(out, ".flac"), (std::vector<std::string>{"Track1.flac", "Track2.flac"}));
        // FLAC is lossless, so equality with the image is asked for, whatever the compression
        // level: 5 in one round, 0 in the other.
        for (const auto& track : image.tracks)
            EXPECT_TRUE(FlacToolDecode(out / ("Track" + std::to_string(track.number) + ".flac")) ==
                        tools::ReadImageFrames(image, track.startLba, track.frames))
                << track.number;
    }
}

// Opus chosen on the command line (with its bitrate) or stored (with the stored bitrate): each
// track decodes to its length at 48 kHz, a CD frame being 640 samples there.
TEST_F(CliRip, OpusTracksHaveTheirLengthAt48kHzAndTheBitrateAsked) {
    for (const bool option : {true, false}) {
        SCOPED_TRACE(option ? "--format opus" : "stored");
        fs::remove_all(out);
        fs::create_directories(out);
        const auto image = tools::AddVirtualDisc(Path(option ? "a.cue" : "b.cue"), {750, 120});
        tools::WriteVirtualDriveList({image.cue});
        // As for FLAC, the first round stores 0 so that the option has to win; 3 is Opus.
        Store("OutputFormat", option ? 0 : 3);
        // 64 is stored in both rounds, so the size check at the end shows whether --opus-bitrate
        // 256 took precedence.
        Store("OpusBitrate", 64);
        std::vector<std::string> args = {"rip",      "--drive",    Drive(),
                                         "--output", out.string(), "--no-lookup"};
        if (option)
            args.insert(args.end(), {"--format", "opus", "--opus-bitrate", "256"});
        const CliProcess::Result result = CliProcess::Run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(FilesIn(out, ".opus"), (std::vector<std::string>{"Track1.opus", "Track2.opus"}));
        for (const auto& track : image.tracks) {
            const fs::path file = out / ("Track" + std::to_string(track.number) + ".opus");
            // Opus is lossy, so the decoded length is measured instead of the bytes: the decoder
            // writes a WAV to its standard output and wc counts it.
            const std::string command =
                "opusdec --quiet --rate 48000 --force-wav '" + file.string() + "' - | wc -c";
            FILE* pipe = ::popen(command.c_str(), "r");
            ASSERT_NE(pipe, nullptr);
            char count[64] = {};
            // One byte of the buffer stays unused, and the string is built from the count read, so
            // no terminator is needed from the pipe.
            const std::size_t n = std::fread(count, 1, sizeof count - 1, pipe);
            ::pclose(pipe);
            // Less the 44 byte header, 750 frames are 750 * 640 * 4 = 1,920,000 bytes. If nothing
            // was decoded, wc prints 0, the unsigned subtraction wraps to a huge number and the
            // check fails.
            EXPECT_EQ(std::strtoull(std::string(count, n).c_str(), nullptr, 10) - 44,
                      static_cast<unsigned long long>(track.frames) * 640 * 4)
                << track.number;
        }
        // Ten seconds of tones: 64 kbit/s is some 80 KB, 256 four times that.
        const auto size = fs::file_size(out / "Track1.opus");
        // The bounds lie well between the two expected sizes, about 80,000 and 320,000 bytes,
        // because the encoder need not hit its bitrate exactly.
        if (option)
            EXPECT_GT(size, 200'000u);
        else
            EXPECT_LT(size, 120'000u);
    }
}

// A cover.png beside the image is embedded and saved beside the files; --cover naming a damaged
// or oversized picture is named in a warning, and the rip goes on without any picture.
TEST_F(CliRip, TheCoverBesideTheImageIsEmbeddedAndABadOneLeftOutWithAWarning) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {150});
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(qRgb(200, 40, 10));
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded in memory so that the same bytes can be written as the cover, cut short
    // for the damaged one and compared with what was embedded.
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    std::ofstream(Path("cover.png"), std::ios::binary).write(png.constData(), png.size());
    const std::vector<std::string> args = {"rip",  "--drive",  Drive(),      "--format",
                                           "flac", "--output", out.string(), "--no-lookup"};
    CliProcess::Result result = CliProcess::Run(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out, ".png"), std::vector<std::string>{"cover.png"});
    {
        TagLib::FLAC::File file((out / "Track1.flac").c_str());
        ASSERT_EQ(file.pictureList().size(), 1u);
        const TagLib::ByteVector data = file.pictureList().front()->data();
        // Comparing the whole PNG shows that the picture is embedded as it is, not encoded again.
        EXPECT_TRUE(QByteArray(data.data(), static_cast<qsizetype>(data.size())) == png);
        EXPECT_EQ(file.pictureList().front()->type(), TagLib::FLAC::Picture::FrontCover);
    }

    const fs::path damaged = Path("damaged.png");
    // The last 20 bytes are missing but the start is a proper PNG, so a look at the signature
    // alone would accept this file.
    std::ofstream(damaged, std::ios::binary).write(png.constData(), png.size() - 20);
    const fs::path huge = Path("huge.jpg");
    // One byte over the limit: 16,777,217. The content is no JPEG either, yet the warning expected
    // speaks of the size, so the size has to be judged first.
    std::ofstream(huge, std::ios::binary) << std::string(16 * 1024 * 1024 + 1, '\xff');
    for (const auto& [file, reason] :
         {std::pair{damaged, "not a whole JPEG or PNG"}, std::pair{huge, "larger than 16 MiB"}}) {
        SCOPED_TRACE(file.string());
        // The cover.png saved by the first run has to go, or the last check of this loop would
        // find it.
        fs::remove_all(out);
        fs::create_directories(out);
        std::vector<std::string> withCover = args;
        withCover.insert(withCover.end(), {"--cover", file.string()});
        result = CliProcess::Run(withCover);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("warning: the cover picture " + file.string() +
                                  " is left out: the picture is " + reason),
                  std::string::npos)
            << result.err;
        TagLib::FLAC::File flac((out / "Track1.flac").c_str());
        EXPECT_TRUE(flac.isValid());
        // The good cover.png still lies beside the image, so this also shows that a bad --cover
        // does not fall back to it.
        EXPECT_TRUE(flac.pictureList().isEmpty());
        EXPECT_TRUE(FilesIn(out, ".png").empty());
    }
}

// Without options, rip follows the stored settings: format, folder and tag switches; names and
// tags come from the lookup.
TEST_F(CliRip, Mp3NamedAndTaggedFromTheLookupWithTheStoredSettings) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {750, 600});
    LoopbackCddbServer server;
    Store("Server", "127.0.0.1");
    Store("Port", server.port());
    Store("LookupOrder", "cddb");
    Store("UseCDPlayerIni", 0);
    Store("UseID3v1", 0);
    Store("OutputFormat", 0);
    Store("Mp3Path", out.string());
    Store("Bitrate", 5); // 80 kbit/s
    Store("Channel", 3); // mono
    server.Enqueue(LoopbackCddbServer::Http(CrLf("200 jazz 0b00b002 Band / Record\n")));
    server.Enqueue(LoopbackCddbServer::Http(
        CrLf("210 jazz 0b00b002 entry\nDTITLE=Band / Record\nDYEAR=2001\nDGENRE=jazz\n"
             "TTITLE0=Opening/Close\nTTITLE1=..\n.\n")));

    const CliProcess::Result result = CliProcess::Run({"rip", "--drive", Drive()});
    ASSERT_EQ(result.status, 0) << result.err;
    // The first title's '/' becomes '-'; the second (".." names no file) keeps its default name
    // and the message says so.
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Opening-Close.mp3", "Track2.mp3"}));
    EXPECT_NE(result.err.find("Track 2 was written as " + (out / "Track2.mp3").string() +
                              ": its title cannot name a file."),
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
    // Encoded as stored.
    ASSERT_NE(mpeg.audioProperties(), nullptr);
    EXPECT_EQ(mpeg.audioProperties()->channels(), 1);
    EXPECT_NEAR(mpeg.audioProperties()->bitrate(), 80, 1);

    const auto decoded = test::decodeMp3(ReadBytes(file));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames(), 750u * 588);
}

// A hidden track's row comes first, yet the disc's names belong to the tracks by number: the
// hidden track keeps its own name, and track 1 is named "One", not the row after it.
TEST_F(CliRip, NamesGoToTheirTracksWhenAHiddenTrackComesFirst) {
    // The two titles are for tracks 1 and 2, while the disc has three rows to rip. Handing out
    // titles by row would name the hidden one "One" and shift the rest.
    tools::DiscOptions options;
    options.title = "Hidden Album";
    options.performer = "Band";
    options.trackTitles = {"One", "Two"};
    options.hiddenFrames = 150;
    tools::AddVirtualDisc(Path("disc.cue"), {300, 450}, options);
    const CliProcess::Result result = CliProcess::Run(
        {"rip", "--drive", Drive(), "--format", "wav", "--output", out.string(), "--no-lookup"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out, ".wav"),
              (std::vector<std::string>{"One.wav", "Track 0 (hidden).wav", "Two.wav"}));
    // The count is asserted before the first element is used below.
    ASSERT_EQ(FilesIn(out, ".cue").size(), 1u);
    const auto sheet = ReadBytes(out / FilesIn(out, ".cue")[0]);
    const std::string text(sheet.begin(), sheet.end());
    EXPECT_NE(text.find("FILE \"One.wav\" WAVE"), std::string::npos) << text;
    EXPECT_NE(text.find("TITLE \"One\""), std::string::npos) << text;
}

// A naming scheme makes folders from the disc's CD-Text (no lookup): a value's '/' stays in
// its name, and the log, CUE sheet and playlist go in the album's folder beside the files.
TEST_F(CliRip, NameSchemeMakesTheAlbumsFoldersFromCdText) {
    tools::DiscOptions options;
    options.title = "Text Album";
    options.performer = "Various";
    options.trackTitles = {"First", "Second"};
    // The empty performer makes the second track fall back to the disc's, which is why its file is
    // named "02 Various - Second.wav". The slash in the first tests that a value cannot open a
    // folder of its own: it becomes "AC-DC".
    options.trackPerformers = {"AC/DC", ""};
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {300, 450}, options);
    const CliProcess::Result result = CliProcess::Run(
        {"rip", "--drive", Drive(), "--format", "wav", "--output", out.string(), "--no-lookup",
         "--name", "{albumartist}/{album}/{track:02} {artist} - {title}"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The artist's folder is the one entry at the top: folders come from the slashes in the
    // scheme. FilesIn leaves logs, sheets and playlists out here, so those are looked for in the
    // album's folder further down.
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Various"}));
    const fs::path album = out / "Various" / "Text Album";
    EXPECT_EQ(FilesIn(album),
              (std::vector<std::string>{"01 AC-DC - First.wav", "02 Various - Second.wav"}));
    EXPECT_EQ(result.out, (album / "01 AC-DC - First.wav").string() + "\n" +
                              (album / "02 Various - Second.wav").string() + "\n");
    const auto& first = image.tracks[0];
    const auto bytes = ReadBytes(album / "01 AC-DC - First.wav");
    ASSERT_EQ(bytes.size(), 44u + static_cast<std::size_t>(first.frames) * 2352);
    EXPECT_TRUE(std::equal(bytes.begin() + 44, bytes.end(),
                           tools::ReadImageFrames(image, first.startLba, first.frames).begin()));
    EXPECT_EQ(FilesIn(album, ".log").size(), 1u);
    ASSERT_EQ(FilesIn(album, ".cue").size(), 1u);
    ASSERT_EQ(FilesIn(album, ".m3u").size(), 1u);
    const auto sheet = ReadBytes(album / FilesIn(album, ".cue")[0]);
    EXPECT_NE(std::string(sheet.begin(), sheet.end()).find("FILE \"02 Various - Second.wav\""),
              std::string::npos);
}

// Each case adds its arguments to a command that would otherwise work. Status 2 is for arguments
// that are wrong in themselves, 1 for those that only the disc or the file system can refuse.
TEST_F(CliRip, Refusals) {
    tools::DiscOptions options;
    // The data track follows the two audio tracks and so is track 3.
    options.dataTrackFrames = 300;
    tools::AddVirtualDisc(Path("disc.cue"), {300, 300}, options);
    // Made in root, not in the output folder, which has to stay empty for the check in the loop.
    std::ofstream(root / "a-file") << "not a folder";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--format", "ogg"}, 2, "rip: format 'ogg' is not mp3, wav, flac or opus"},
        {{"--tracks", "2-1"}, 2, "rip: '2-1' is not a list of tracks"},
        {{"--tracks", "1,7"}, 1, "error: the disc has no track 7"},
        {{"--tracks", "3"}, 1, "error: track 3 is a data track, not audio"},
        {{"--output", (root / "missing").string()}, 1, "does not exist"},
        {{"--output", (root / "a-file").string()}, 1, "a-file is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args{"rip",         "--drive",  Drive(),
                                      "--no-lookup", "--output", out.string()};
        // The case's arguments come last, so its --output is the one that counts when the option
        // is there twice.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliProcess::Result result = CliProcess::Run(args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(FilesIn(out).empty());
    }
}

// The image is written by hand: 300 sectors of 2352 bytes and a cue sheet with one data track. Its
// drive line is the bare path, without settings.
TEST_F(CliRip, ADiscOfDataAloneSaysItHoldsNoAudio) {
    std::ofstream(Path("data.bin"), std::ios::binary) << std::string(300 * 2352, '\0');
    std::ofstream(Path("data.cue")) << "FILE \"data.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                                       "    INDEX 01 00:00:00\n";
    std::ofstream(drives::VirtualDrivesFile()) << Path("data.cue").string() << "\n";
    const CliProcess::Result result =
        CliProcess::Run({"rip", "--drive", Drive(), "--no-lookup", "--output", out.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("the disc holds no audio tracks"), std::string::npos) << result.err;
    // A disc without audio must not be reported as if the user had merely picked nothing.
    EXPECT_EQ(result.err.find("No tracks selected"), std::string::npos) << result.err;
}

// The stored CDDB page is checked as the window checks it before a lookup.
TEST_F(CliRip, StoredSettingsThatCannotServeALookup) {
    tools::AddVirtualDisc(Path("disc.cue"), {300});
    // Each case stores its one bad value through a function, because the write has to happen in
    // the loop, after the settings file has been deleted.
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
        // Each case starts without any stored value, so the error can only stem from its own. This
        // also drops the AccurateRip switch that SetUp stored, so a case added here that got as
        // far as ripping would run without it.
        fs::remove(SettingsFilePath());
        c.store();
        // Both commands that do a lookup are tried; rip is therefore run without --no-lookup.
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
// file of the second's name is untouched. The reader runs ahead of the encoders through an image,
// so the second track is long enough that it is still being read when the signal lands.
TEST_F(CliRip, InterruptKeepsFinishedFilesOnly) {
    tools::AddVirtualDisc(Path("disc.cue"), {3000, 45000, 3000});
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
// this process and look at the tray while and after it runs. The first track is long enough that
// the reader, which runs ahead of the encoders through an image, is still in it at the signal.
TEST_F(CliRip, InterruptUnlocksTheTray) {
    const auto image = tools::AddVirtualDisc(Path("disc.cue"), {45000, 6000});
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
