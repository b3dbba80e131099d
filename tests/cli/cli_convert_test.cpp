// convert run as a user runs it: MP3s decoded with libmpg123 and tags read with TagLib, the
// stored settings obeyed, failures reported file by file, Ctrl+C honoured.
#include "cli_process.h"
#include "mp3_check.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "temp_home.h"
#include "wav_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>

namespace korvala {
namespace {

using test::CliProcess;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class CliConvert : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(wavs);
        fs::create_directories(out);
    }
    void Store(const char* name, int32_t value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteInteger(name, value)) << key.LastError();
    }
    void Store(const char* name, const std::string& value) {
        registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
        ASSERT_TRUE(key.OpenKey() && key.WriteString(name, value)) << key.LastError();
    }
    // A 44.1 kHz tone of `frames` sample frames.
    std::string Wav(const std::string& file, std::size_t frames, unsigned channels = 2) {
        const fs::path path = wavs / file;
        test::WriteBytes(path.string(),
                         test::PcmWav(channels, 44100, test::tone(440.0, frames, channels)));
        return path.string();
    }
    std::size_t DecodedFrames(const std::string& file) const {
        const test::Decoded decoded = test::decodeMp3(ReadBytes(out / file));
        return decoded.ok ? decoded.frames() : 0;
    }

    test::TempHome home;
    fs::path root = home.path().toStdString();
    fs::path wavs = root / "wavs";
    fs::path out = root / "out";
};

// Without --output the stored MP3 folder takes the files; the tag switches are the stored ones.
TEST_F(CliConvert, EveryFileWholeWithTheStoredFolderAndTagSwitches) {
    Store("Mp3Path", out.string() + "/");
    Store("UseID3v1", 0);
    const std::vector<std::string> files = {Wav("stereo.wav", 44100 * 3), Wav("mono.wav", 22050, 1),
                                            Wav("Upper.WAV", 1153)};
    std::vector<std::string> args{"convert", "--jobs", "2"};
    args.insert(args.end(), files.begin(), files.end());
    const CliProcess::Result result = CliProcess::Run(args);
    ASSERT_EQ(result.status, 0) << result.err;

    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"Upper.mp3", "mono.mp3", "stereo.mp3"}));
    // Standard output names the MP3s in the order of the files given.
    EXPECT_EQ(result.out, (out / "stereo.mp3").string() + "\n" + (out / "mono.mp3").string() +
                              "\n" + (out / "Upper.mp3").string() + "\n");
    EXPECT_TRUE(Has(result.err, "[3/3] written: " + (out / "Upper.mp3").string() + "\n"))
        << result.err;
    EXPECT_FALSE(Has(result.err, "\r"));
    EXPECT_EQ(DecodedFrames("stereo.mp3"), 44100u * 3);
    EXPECT_EQ(DecodedFrames("mono.mp3"), 22050u);
    EXPECT_EQ(DecodedFrames("Upper.mp3"), 1153u);

    TagLib::MPEG::File mpeg((out / "mono.mp3").c_str());
    ASSERT_TRUE(mpeg.isValid());
    EXPECT_TRUE(mpeg.hasID3v2Tag());
    EXPECT_FALSE(mpeg.hasID3v1Tag());
    EXPECT_EQ(mpeg.tag()->title().to8Bit(true), "mono");
    EXPECT_EQ(mpeg.tag()->track(), 0u);
}

TEST_F(CliConvert, AFailingFileIsReportedAndTheOthersConverted) {
    const std::string good1 = Wav("one.wav", 30000);
    const std::string broken = (wavs / "broken.wav").string();
    test::WriteBytes(broken, "not a wave file at all");
    const std::string missing = (wavs / "missing.wav").string();
    const std::string good2 = Wav("two.wav", 20000);

    const CliProcess::Result result =
        CliProcess::Run({"convert", "--output", out.string(), good1, broken, missing, good2});
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"one.mp3", "two.mp3"}));
    EXPECT_EQ(result.out, (out / "one.mp3").string() + "\n" + (out / "two.mp3").string() + "\n");
    EXPECT_TRUE(Has(result.err, "[2/4] failed: " + broken + ": ")) << result.err;
    EXPECT_TRUE(Has(result.err, "[3/4] failed: " + missing + ": No such file")) << result.err;
    EXPECT_TRUE(Has(result.err, "korvala-cli: error: 2 of 4 files could not be converted"));
    EXPECT_EQ(DecodedFrames("two.mp3"), 20000u);
}

TEST_F(CliConvert, Refusals) {
    const std::string wav = Wav("a.wav", 1000);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"convert", "--output", out.string()}, 2, "convert: no WAV files given"},
        {{"convert", "--jobs", "0", wav}, 2, "--jobs takes a number from 1 to 64"},
        {{"convert", "--jobs", "two", wav}, 2, "--jobs takes a number"},
        {{"convert", "--output", (root / "nowhere").string(), wav},
         1,
         "the output folder " + (root / "nowhere").string() + " does not exist"},
        {{"convert", "--output", wav, wav}, 1, "the output path " + wav + " is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CliProcess::Result result = CliProcess::Run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE(Has(result.err, c.message)) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(FilesIn(out).empty());
}

// Ctrl+C while two long files convert at once: nothing new is left, an earlier MP3 of one's
// name is untouched, and the status is 130.
TEST_F(CliConvert, InterruptLeavesNothingPartial) {
    const std::string first = Wav("first.wav", 44100 * 120);
    const std::string second = Wav("second.wav", 44100 * 120);
    const std::string earlier = "an earlier conversion of the second file";
    std::ofstream(out / "second.mp3") << earlier;

    CliProcess convert({"convert", "--jobs", "2", "--output", out.string(), first, second});
    // Each file's line names the MP3 it writes.
    ASSERT_TRUE(convert.WaitForErr("[2/2] " + (out / "second.mp3").string()))
        << "no line for the second file";
    convert.Signal(SIGINT);
    const CliProcess::Result result = convert.Wait();
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"second.mp3"});
    const std::vector<uint8_t> kept = ReadBytes(out / "second.mp3");
    // Compared as a whole: a mismatch would print the MP3 that replaced it.
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == earlier) << kept.size() << " bytes";
    EXPECT_TRUE(Has(result.err, "[1/2] stopped, removed: " + (out / "first.mp3").string()))
        << result.err;
}

} // namespace
} // namespace korvala
