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

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunMaker(const std::string& arguments) {
    const int status = std::system(
        (std::string(KORVALA_MAKE_DISC) + " " + arguments + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DiscImage, CueSheetPlacesEveryTrackAndTheDataTrackLast) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/x.cue";
    DiscOptions options;
    options.dataTrackFrames = 30;
    const DiscImage image = WriteDiscImage(cue, {75, 4500}, options);
    EXPECT_EQ(ReadText(cue), "FILE \"x.bin\" BINARY\n"
                             "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                             "  TRACK 02 AUDIO\n    INDEX 01 00:01:00\n"
                             "  TRACK 03 MODE1/2352\n    INDEX 01 01:01:00\n");
    EXPECT_EQ(std::filesystem::file_size(image.bin), (75u + 4500 + 30) * kFrameBytes);
    EXPECT_EQ(image.leadOut, 4605);
    ASSERT_EQ(image.tracks.size(), 3u);
    EXPECT_TRUE(image.tracks[2].data);
    // A data sector carries the sync pattern and its own address (00:02:00 + 4575 frames).
    const auto sector = ReadImageFrames(image, 4575, 1);
    EXPECT_EQ(sector[0], 0x00);
    EXPECT_EQ(sector[1], 0xFF);
    EXPECT_EQ(sector[11], 0x00);
    EXPECT_EQ(sector[12], 0x01);
    EXPECT_EQ(sector[13], 0x03);
    EXPECT_EQ(sector[14], 0x00);
    EXPECT_EQ(sector[15], 0x01);
}

TEST(DiscImage, PatternIsDeterministicAndNoTwoFramesAlike) {
    test::TempHome home;
    const DiscImage a = WriteDiscImage(home.path().toStdString() + "/a.cue", {6, 6});
    const DiscImage b = WriteDiscImage(home.path().toStdString() + "/b.cue", {6, 6});
    EXPECT_EQ(ReadImageFrames(a, 0, 12), ReadImageFrames(b, 0, 12));
    std::vector<std::vector<uint8_t>> frames;
    for (int lba = 0; lba < 12; ++lba)
        frames.push_back(ReadImageFrames(a, lba, 1));
    for (std::size_t i = 0; i < frames.size(); ++i)
        for (std::size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_NE(frames[i], frames[j]) << i << " " << j;
}

// The pitch of a track's first note, from the zero crossings of its left channel.
double FirstNotePitch(const std::vector<uint8_t>& audio) {
    int crossings = 0;
    const int samples = 44100 / 4;
    int16_t previous = 0;
    for (int i = 0; i < samples; ++i) {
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
        EXPECT_NEAR(FirstNotePitch(audio), expected[track - 1], 8.0);
        int peak = 0;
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
    EXPECT_THROW(WriteDiscImage(cue, std::vector<int>(100, 1)), std::invalid_argument);
    EXPECT_THROW(WriteDiscImage(cue, {450000}), std::invalid_argument);
    EXPECT_THROW(WriteDiscImage(home.path().toStdString() + "/a\"b.cue", {5}),
                 std::invalid_argument);
}

TEST(MakeDiscCommand, WritesTheImageOrExplainsItsUsage) {
    test::TempHome home;
    const std::string cue = home.path().toStdString() + "/demo.cue";
    ASSERT_EQ(RunMaker("--style tones --data-track 10 '" + cue + "' 20 30"), 0);
    EXPECT_EQ(std::filesystem::file_size(home.path().toStdString() + "/demo.bin"),
              60u * kFrameBytes);
    EXPECT_NE(ReadText(cue).find("TRACK 03 MODE1/2352"), std::string::npos);

    EXPECT_EQ(RunMaker("'" + cue + "'"), 2);
    EXPECT_EQ(RunMaker("--style loud '" + cue + "' 5"), 2);
    EXPECT_EQ(RunMaker("'" + cue + "' 5x"), 2);
    EXPECT_EQ(RunMaker("'" + cue + "' 0"), 1);
}

} // namespace
} // namespace korvala::tools
