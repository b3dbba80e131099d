/*
 * Checks disc images at two levels: by calling the image writer, reader and audio generator
 * directly, and by running the command-line tool through the shell. The direct tests compare the
 * cue sheet text, the size of the bin file, the track addresses and single sector bytes, using
 * frame counts that convert to whole seconds at 75 frames per second. The command tests judge the
 * tool by its exit status and the files it leaves. Tests that write files put them in a temporary
 * home declared first, so it outlives everything placed in it.
 */
#include "disc_image.h"
#include "temp_home.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace korvala::tools {
namespace {

// A file that cannot be opened gives an empty string, so a missing cue sheet shows up as a failed
// comparison. Carriage returns survive on POSIX systems, which the database test relies on.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the tool; its standard output goes to `output` when given.
int RunMaker(const std::string& arguments, std::string* output = nullptr) {
    // Each call overwrites this one file, so the output has to be read before the next run.
    const std::string out = ::testing::TempDir() + "/make-disc-output";
    // The arguments are pasted into a shell command as they stand, so callers put single quotes
    // around paths and around values with spaces.
    const int status = std::system(
        (std::string(KORVALA_MAKE_DISC) + " " + arguments + " >'" + out + "' 2>/dev/null").c_str());
    if (output != nullptr)
        *output = ReadText(out);
    // system() returns a wait status, not an exit code; -1 stands for a run that did not exit
    // normally and matches none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DiscImage, CueSheetPlacesEveryTrackAndTheDataTrackLast) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/x.cue";
    DiscOptions options;
    options.dataTrackFrames = 30;
    const DiscImage image = WriteDiscImage(cue, {75, 4500}, options);
    // Index times count from the start of the bin file: track 2 starts at frame 75, which is
    // 00:01:00, and track 3 at 75 + 4500 = 4575 frames, 61 seconds, which is 01:01:00.
    EXPECT_EQ(ReadText(cue), "FILE \"x.bin\" BINARY\n"
                             "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                             "  TRACK 03 MODE1/2352\n    INDEX 01 01:01:00\n");
    EXPECT_EQ(std::filesystem::file_size(image.bin), (75u + 4500 + 30) * kFrameBytes);
    EXPECT_EQ(image.leadOut, 4605);
    // Stops the test here on a wrong count, since the next line indexes the third track.
    ASSERT_EQ(image.tracks.size(), 3u);
    EXPECT_TRUE(image.tracks[2].data);
    // A data sector carries the sync pattern and its own address (00:02:00 + 4575 frames).
    const auto sector = ReadImageFrames(image, 4575, 1);
    EXPECT_EQ(sector[0], 0x00);
    EXPECT_EQ(sector[1], 0xFF);
    EXPECT_EQ(sector[11], 0x00);
    // 4575 + 150 frames is 4725, or 63 seconds, so the header reads 01:03:00, followed by the mode
    // byte 1.
    EXPECT_EQ(sector[12], 0x01);
    EXPECT_EQ(sector[13], 0x03);
    EXPECT_EQ(sector[14], 0x00);
    EXPECT_EQ(sector[15], 0x01);
}

// The data track in a second session: the sheet says so, the image holds no gap, and the disc
// addresses (tracks, lead-out, the sector's own header) are those past the gap.
TEST(DiscImage, ASecondSessionIsMarkedAndPlacedAfterTheGap) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/x.cue";
    DiscOptions options;
    options.dataTrackFrames = 30;
    options.dataSession = true;
    const DiscImage image = WriteDiscImage(cue, {75, 4500}, options);
    EXPECT_EQ(ReadText(cue), "FILE \"x.bin\" BINARY\n"
                             "  REM SESSION 01\n"
                             "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                             "  REM SESSION 02\n"
                             "  TRACK 03 MODE1/2352\n    INDEX 01 01:01:00\n");
    EXPECT_EQ(std::filesystem::file_size(image.bin), (75u + 4500 + 30) * kFrameBytes);
    ASSERT_EQ(image.tracks.size(), 3u);
    // 11400 is the gap between the sessions in frames. It appears in disc addresses but not in the
    // sheet's times, which still follow the bin file.
    EXPECT_EQ(image.tracks[2].startLba, 4575 + 11400);
    EXPECT_EQ(image.secondSessionLba, 4575 + 11400);
    EXPECT_EQ(image.leadOut, 4605 + 11400);
    // Read back by its disc address; its header holds that address: 00:02:00 + 15975 frames.
    const auto sector = ReadImageFrames(image, 15975, 1);
    ASSERT_EQ(sector.size(), std::size_t{kFrameBytes});
    EXPECT_EQ(sector[1], 0xFF);
    // 15975 + 150 frames is 16125, or 215 seconds, so the address is 03:35:00. The bytes are
    // binary-coded decimal: 35 seconds is stored as 0x35, not 0x23.
    EXPECT_EQ(sector[12], 0x03);
    EXPECT_EQ(sector[13], 0x35);
    EXPECT_EQ(sector[14], 0x00);
    // The last 75 frames before the data track belong to track 2, which starts at 75, so disc
    // address 4500 is frame 4425 within that track.
    EXPECT_EQ(ReadImageFrames(image, 4500, 75), GenerateAudio(DiscStyle::Pattern, 2, 4425, 75));

    // dataSession is still set, so this asks for a second session with nothing to put in it.
    options.dataTrackFrames = 0;
    EXPECT_THROW(WriteDiscImage(cue, {75}, options), std::invalid_argument);
    options.dataTrackFrames = 30;
    // The gap counts towards the disc's length.
    EXPECT_THROW(WriteDiscImage(cue, {450000 - 11400 - 30}, options), std::invalid_argument);
}

TEST(DiscImage, PatternIsDeterministicAndNoTwoFramesAlike) {
    test::TempHome home;
    const DiscImage a = WriteDiscImage(home.path().toStdString() + "/a.cue", {6, 6});
    const DiscImage b = WriteDiscImage(home.path().toStdString() + "/b.cue", {6, 6});
    EXPECT_EQ(ReadImageFrames(a, 0, 12), ReadImageFrames(b, 0, 12));
    std::vector<std::vector<uint8_t>> frames;
    for (int lba = 0; lba < 12; ++lba)
        frames.push_back(ReadImageFrames(a, lba, 1));
    // Compares every pair across both tracks, so equal positions in different tracks must differ
    // too.
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_NE(frames[i], frames[j]) << i << " " << j;
}

// The pitch of a track's first note, from the zero crossings of its left channel.
double FirstNotePitch(const std::vector<uint8_t>& audio) {
    // A sine-like wave crosses zero twice per cycle, so the pitch is half the crossings divided by
    // the quarter second measured. One crossing more or less shifts the result by 2 Hz. The audio
    // must hold at least 11025 stereo samples, 44100 bytes.
    int crossings = 0;
    const int samples = 44100 / 4;
    int16_t previous = 0;
    for (int i = 0; i < samples; ++i) {
        // Samples are interleaved 16-bit little-endian, left first, four bytes per pair. The cast
        // restores the sign: bytes FF FF become 65535, then -1.
        const auto left = static_cast<int16_t>(audio[i * 4] | audio[i * 4 + 1] << 8);
        if (i > 0 && (previous < 0) != (left < 0))
            ++crossings;
        previous = left;
    }
    return crossings / 2.0 / 0.25;
}

TEST(DiscImage, TonesAreAudibleAndDifferPerTrack) {
    const double expected[] = {261.63, 293.66, 329.63, 392.00};
    for (int track = 1; track <= 4; ++track) {
        SCOPED_TRACE(track);
        const auto audio = GenerateAudio(DiscStyle::Tones, track, 0, 75);
        // The 8 Hz tolerance allows four miscounted crossings, yet stays well below the 32 Hz
        // between the closest two notes.
        EXPECT_NEAR(FirstNotePitch(audio), expected[track - 1], 8.0);
        int peak = 0;
        // Steps through single samples, so the peak covers both channels.
        for (std::size_t i = 0; i + 1 < audio.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(audio[i] | audio[i + 1] << 8)));
        EXPECT_GT(peak, 3000);
        EXPECT_LT(peak, 32000);
    }
}

TEST(DiscImage, ImpossibleDiscsAreRefused) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/x.cue";
    EXPECT_THROW(WriteDiscImage(cue, {}), std::invalid_argument);
    EXPECT_THROW(WriteDiscImage(cue, {5, 0}), std::invalid_argument);
    // One hundred tracks is one more than the 99 a CD can number.
    EXPECT_THROW(WriteDiscImage(cue, std::vector<int>(100, 1)), std::invalid_argument);
    EXPECT_THROW(WriteDiscImage(cue, {450000}), std::invalid_argument);
    // A quotation mark in the name would end the quoted file name in the sheet's FILE line early.
    EXPECT_THROW(WriteDiscImage(home.path().toStdString() + "/a\"b.cue", {5}),
                 std::invalid_argument);
}

TEST(MakeDiscCommand, WritesTheImageOrExplainsItsUsage) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/demo.cue";
    // 20 + 30 audio frames and 10 data frames make the 60 checked below; the data track comes
    // after the two audio tracks, as number 3.
    ASSERT_EQ(RunMaker("--style tones --data-track 10 '" + cue + "' 20 30"), 0);
    EXPECT_EQ(std::filesystem::file_size(home.path().toStdString() + "/demo.bin"),
              60u * kFrameBytes);
    EXPECT_NE(ReadText(cue).find("TRACK 03 MODE1/2352"), std::string::npos);

    // Usage errors must exit with 2 exactly, which also tells them from the shell's own 127 for a
    // command it cannot find. This first one gives no track lengths.
    EXPECT_EQ(RunMaker("'" + cue + "'"), 2);
    EXPECT_EQ(RunMaker("--style loud '" + cue + "' 5"), 2);
    EXPECT_EQ(RunMaker("'" + cue + "' 5x"), 2);
    EXPECT_EQ(RunMaker("'" + cue + "' 0"), 2);
    EXPECT_EQ(RunMaker("--title One '" + cue + "' 5"), 2) << "an entry field without a file";
    EXPECT_EQ(RunMaker("'" + cue + "' 5 --style"), 2);
    EXPECT_EQ(RunMaker("--data-session '" + cue + "' 5"), 2) << "a second session without data";
    ASSERT_EQ(RunMaker("--data-session --data-track 10 '" + cue + "' 20 30"), 0);
    EXPECT_NE(ReadText(cue).find("  REM SESSION 02\n  TRACK 03 MODE1/2352\n"), std::string::npos);

    std::string help;
    EXPECT_EQ(RunMaker("--help", &help), 0);
    for (const char* topic : {"75 frames make one second", "2352 bytes", "virtual-drives",
                              "--cdplayer-ini", "--data-track", "--data-session", "Exit status"})
        EXPECT_NE(help.find(topic), std::string::npos) << topic;
}

TEST(MakeDiscCommand, WritesTheDiscsEntryIntoTheDatabase) {
    test::TempHome home;
    const std::string ini = home.path().toStdString() + "/db/cdplayer.ini";
    // The test does not create the db folder itself. Only one title is given for two tracks, so
    // the second falls back to "Track 2", and the year and genre keys are written with empty
    // values.
    ASSERT_EQ(RunMaker("--cdplayer-ini '" + ini + "' --artist A --album 'B C' --title One '" +
                       home.path().toStdString() + "/d.cue' 75 75"),
              0);
    // Tracks at 00:02:00 and 00:03:00: the key sums their addresses, 0x200 + 0x300.
    EXPECT_EQ(ReadText(ini), "[500]\r\nEntryType=1\r\nartist=A\r\ntitle=B C\r\nyear=\r\n"
                             "genre=\r\nnumtracks=2\r\n0=One\r\n1=Track 2\r\n");
}

} // namespace
} // namespace korvala::tools
