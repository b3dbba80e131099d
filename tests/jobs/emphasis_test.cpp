// Tracks recorded with pre-emphasis: marked in FLAC and MP3 files as TagLib reads them, taken
// out of MP3s when asked (measured on the decoded audio), and never touched in WAV or FLAC.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "mp3_check.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/xiphcomment.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;

// Rips a generated disc whose first track carries the pre-emphasis flag and compares what each
// output format makes of it. SetUp lists the disc as a virtual drive and reads it once; each call
// of Rip then runs a whole extraction into a fresh folder, changing only the format and the
// de-emphasis setting. The tests read the files back through Bytes and RmsDb for the audio and
// through TagLib for the mark, and track 2, without the flag, serves as the control.
class EmphasisTest : public ::testing::Test {
protected:
    void SetUp() override {
        tools::DiscOptions options;
        options.trackFlags = {"PRE", ""}; // track 1 with pre-emphasis, track 2 without
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {150, 150}, options);
        reader = std::make_unique<TCDRip>(dialogs);
        int physical = 0;
        for (const auto& d : drives::ListDrives())
            physical += d.kind == drives::DriveKind::Physical ? 1 : 0;
        input.drive = physical;
        control.SelectDrive(physical);
        disc = ReadDisc(*reader, physical);
        input.table = TrackInfoTable(disc);
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({true, QString::fromLatin1(t.Name)});
    }

    // Rips both tracks into a folder of their own.
    fs::path Rip(OutputFormat format, bool deEmphasis) {
        // The counter gives out1, out2 and so on, so a second rip in one test never meets the
        // first one's files.
        const fs::path out = fs::path(home.path().toStdString()) / ("out" + std::to_string(++runs));
        fs::create_directories(out);
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
        input.format = format;
        ExtractRequest request = input.Request(fields, false);
        request.format = format;
        request.disc = disc;
        request.replayGain = false;
        request.deEmphasis = deEmphasis;
        JobControl jobControl;
        test::RecordingProgress progress;
        progress.control = &jobControl;
        const JobResult result =
            ExtractTracks(request, {*reader, control, encoder}, jobControl, progress);
        // EXPECT and not ASSERT, because GoogleTest's fatal ASSERT macros only compile in
        // functions that return void.
        EXPECT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        return out;
    }

    static std::vector<uint8_t> Bytes(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The TXXX PRE_EMPHASIS value of an MP3, "<none>" without one.
    static std::string Mp3Mark(const fs::path& path) {
        TagLib::MPEG::File file(path.c_str());
        EXPECT_TRUE(file.isValid());
        TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
        // Kept distinct from the value for a missing frame, so a file without an ID3v2 tag fails a
        // check that expects a tag lacking the mark.
        if (tag == nullptr)
            return "<no tag>";
        auto* frame = TagLib::ID3v2::UserTextIdentificationFrame::find(tag, "PRE_EMPHASIS");
        // The first field of a TXXX frame is its description and the second its value, so fewer
        // than two fields means no mark.
        return frame == nullptr || frame->fieldList().size() < 2
                   ? "<none>"
                   : frame->fieldList()[1].to8Bit(true);
    }

    // Ten times the logarithm of the mean square, in dB against a sample value of 1; halving every
    // sample lowers it by about 6. The divisor is at least 1, so an empty input gives minus
    // infinity, not a division by zero.
    static double RmsDb(const std::vector<int16_t>& pcm) {
        double sum = 0;
        for (const int16_t s : pcm)
            sum += static_cast<double>(s) * s;
        return 10 * std::log10(sum / static_cast<double>(std::max<std::size_t>(pcm.size(), 1)));
    }

    // Declared first and so destroyed last: members below it work on files in this folder.
    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    Disc disc;
    std::unique_ptr<TCDRip> reader;
    TCDControl control;
    TLameEnc encoder;
    test::FakeExtractInput input;
    TTagFields fields;
    int runs = 0;
};

TEST_F(EmphasisTest, LosslessFilesKeepTheDiscsAudioAndFlacIsMarked) {
    // Both rips below ask for de-emphasis, which means something only if the reader reports the
    // flag for track 1.
    ASSERT_TRUE(disc.Tracks()[0].preEmphasis());
    const fs::path wav = Rip(OutputFormat::Wav, true);
    for (const auto& t : image.tracks) {
        const std::vector<uint8_t> file =
            Bytes(wav / ("Track" + std::to_string(t.number) + ".wav"));
        ASSERT_GT(file.size(), 44u);
        EXPECT_TRUE(std::vector<uint8_t>(file.begin() + 44, file.end()) ==
                    tools::ReadImageFrames(image, t.startLba, t.frames))
            << "track " << t.number;
    }
    const fs::path flac = Rip(OutputFormat::Flac, true);
    for (const auto& [number, mark] : {std::pair{1, "1"}, std::pair{2, "<none>"}}) {
        TagLib::FLAC::File file((flac / ("Track" + std::to_string(number) + ".flac")).c_str());
        ASSERT_TRUE(file.isValid());
        const TagLib::Ogg::FieldListMap& map = file.xiphComment()->fieldListMap();
        const auto it = map.find("PRE_EMPHASIS");
        EXPECT_EQ(it == map.end() ? std::string("<none>") : it->second.front().to8Bit(true), mark)
            << "track " << number;
    }
}

TEST_F(EmphasisTest, Mp3sAreMarkedOrDeEmphasised) {
    const fs::path marked = Rip(OutputFormat::Mp3, false);
    const fs::path filtered = Rip(OutputFormat::Mp3, true);
    EXPECT_EQ(Mp3Mark(marked / "Track1.mp3"), "1");
    EXPECT_EQ(Mp3Mark(marked / "Track2.mp3"), "<none>");
    // De-emphasised audio no longer carries the emphasis: no mark.
    EXPECT_EQ(Mp3Mark(filtered / "Track1.mp3"), "<none>");

    // The pattern is white noise: the shelf takes several dB off it, and only off track 1.
    const auto level = [](const fs::path& file) {
        const test::Decoded decoded = test::decodeMp3(Bytes(file));
        EXPECT_TRUE(decoded.ok);
        return RmsDb(decoded.pcm);
    };
    // Comparing two MP3s of the same track cancels the encoder's own effect on the level, so the
    // difference is the filter's alone.
    const double drop1 = level(marked / "Track1.mp3") - level(filtered / "Track1.mp3");
    const double drop2 = level(marked / "Track2.mp3") - level(filtered / "Track2.mp3");
    EXPECT_GT(drop1, 4.0);
    EXPECT_LT(drop1, 9.0);
    // Track 2 has no flag, so asking for de-emphasis must leave its level unchanged.
    EXPECT_NEAR(drop2, 0.0, 0.01);
}

} // namespace
} // namespace korvala
