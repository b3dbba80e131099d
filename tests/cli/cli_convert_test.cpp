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

// directory_iterator promises no order, so the names are sorted for comparing with a fixed list.
// The sort goes by character code, which puts Upper.mp3 before mono.mp3. A missing folder throws.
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

// Gives each test a home of its own with a folder for input and one for output. The output folder
// has to exist before a run, since convert refuses one that is missing.
class CliConvert : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(wavs);
        fs::create_directories(out);
    }
    // The key is local, so it is gone before the command under test starts and reads the settings.
    // A failed ASSERT_TRUE leaves only this function: the failure is recorded and the test goes
    // on.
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

    // Must stay ahead of the paths: members are initialised in declaration order, and root, wavs
    // and out are derived from this one.
    test::TempHome home;
    fs::path root = home.path().toStdString();
    fs::path wavs = root / "wavs";
    fs::path out = root / "out";
};

// Without --output the stored MP3 folder takes the files; the tag switches are the stored ones.
TEST_F(CliConvert, EveryFileWholeWithTheStoredFolderAndTagSwitches) {
    Store("Mp3Path", out.string() + "/");
    Store("UseID3v1", 0);
    Store("Bitrate", 5); // 80 kbit/s
    Store("Channel", 3); // mono
    // The lengths are 3 s, 0.5 s and 1153 frames, one more than the 1152 samples an MPEG-1 Layer
    // III frame holds, so the last file spills into a second frame. The capital .WAV must be
    // replaced like the small one.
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
    // The number is the file's place among the arguments, not the order in which the two workers
    // finish.
    EXPECT_TRUE(Has(result.err, "[3/3] written: " + (out / "Upper.mp3").string() + "\n"))
        << result.err;
    EXPECT_FALSE(Has(result.err, "\r"));
    // MP3 stores whole frames plus encoder padding, so exact counts hold only when the padding is
    // trimmed on decoding: 1153 samples need at least two MP3 frames, 2304 samples.
    EXPECT_EQ(DecodedFrames("stereo.mp3"), 44100u * 3);
    EXPECT_EQ(DecodedFrames("mono.mp3"), 22050u);
    EXPECT_EQ(DecodedFrames("Upper.mp3"), 1153u);

    TagLib::MPEG::File mpeg((out / "mono.mp3").c_str());
    ASSERT_TRUE(mpeg.isValid());
    EXPECT_TRUE(mpeg.hasID3v2Tag());
    EXPECT_FALSE(mpeg.hasID3v1Tag());
    // The title comes from the file name without its extension, and TagLib gives 0 for a tag
    // without a track number.
    EXPECT_EQ(mpeg.tag()->title().to8Bit(true), "mono");
    EXPECT_EQ(mpeg.tag()->track(), 0u);
    // Every worker encodes as stored, a stereo input too; the three seconds of stereo.mp3 are
    // long enough for its byte count to give the bitrate.
    for (const char* name : {"stereo.mp3", "Upper.mp3"}) {
        TagLib::MPEG::File encoded((out / name).c_str());
        // audioProperties() is null for a file TagLib cannot read, so the test has to stop before
        // the pointer is used.
        ASSERT_NE(encoded.audioProperties(), nullptr) << name;
        EXPECT_EQ(encoded.audioProperties()->channels(), 1) << name;
    }
    TagLib::MPEG::File stereo((out / "stereo.mp3").c_str());
    EXPECT_NEAR(stereo.audioProperties()->bitrate(), 80, 1);
}

// The two unusable files stand between the good ones, so two.mp3 proves that the run goes on after
// a failure. Standard output names only what was written, and the status is 1 although half the
// files succeeded.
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

// Faults in the arguments themselves end with status 2, faults found by looking at the file system
// with 1. Each message is searched for as a part of the error output, so a case may give just its
// beginning.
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

// Decoded by the reference tools: flac's raw little-endian PCM, opusdec's 48 kHz sample frames.
std::string ToolOutput(const std::string& command) {
    std::string bytes;
    // popen hands the command to a shell, which is why the callers put the path in single quotes;
    // a path must not contain one.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return bytes;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        bytes.append(buffer, n);
    // A tool that ends with an error must not pass with the part it wrote: the marker replaces the
    // bytes and matches no expected PCM.
    return ::pclose(pipe) == 0 ? bytes : std::string("<failed>");
}

// Asks for headerless signed little-endian samples, the form test::PcmBytes is compared in, so a
// lossless result is equal byte for byte.
std::string FlacPcm(const fs::path& file) {
    return ToolOutput("flac -d -s -c --force-raw-format --endian=little --sign=signed '" +
                      file.string() + "'");
}

std::size_t OpusFrames48k(const fs::path& file, unsigned channels) {
    // Samples are 16-bit, so a frame takes 2 * channels bytes: 48044 bytes of mono are (48044 -
    // 44) / 2 = 24000 frames. A failed tool gives 0.
    const std::string raw =
        ToolOutput("opusdec --quiet --rate 48000 --force-wav '" + file.string() + "' -");
    // opusdec keeps the input's channel count; a plain 44-byte header leads.
    return raw.size() < 44 || raw == "<failed>" ? 0 : (raw.size() - 44) / (2 * channels);
}

// WAV to FLAC gives the WAV's samples back; that FLAC, taken as input, to Opus gives the
// length at 48 kHz; a mono file stays mono.
TEST_F(CliConvert, FlacAndOpusFromWavAndFromFlac) {
    const std::vector<int16_t> stereo = test::tone(440.0, 44100 * 2 + 17, 2);
    const std::vector<int16_t> mono = test::tone(440.0, 22050, 1);
    test::WriteBytes((wavs / "stereo.wav").string(), test::PcmWav(2, 44100, stereo));
    test::WriteBytes((wavs / "mono.wav").string(), test::PcmWav(1, 44100, mono));
    CliProcess::Result result =
        CliProcess::Run({"convert", "--format", "flac", "--output", out.string(),
                         (wavs / "stereo.wav").string(), (wavs / "mono.wav").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(out), (std::vector<std::string>{"mono.flac", "stereo.flac"}));
    EXPECT_EQ(FlacPcm(out / "stereo.flac"), test::PcmBytes(stereo));
    EXPECT_EQ(FlacPcm(out / "mono.flac"), test::PcmBytes(mono));

    const fs::path opus = root / "opus";
    // convert does not make the folder, and a separate one keeps the FLACs out of the listing
    // below.
    fs::create_directories(opus);
    result = CliProcess::Run({"convert", "--format", "opus", "--opus-bitrate", "96", "--output",
                              opus.string(), (out / "stereo.flac").string(),
                              (out / "mono.flac").string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(FilesIn(opus), (std::vector<std::string>{"mono.opus", "stereo.opus"}));
    EXPECT_EQ(result.out,
              (opus / "stereo.opus").string() + "\n" + (opus / "mono.opus").string() + "\n");
    // 88217 frames at 44.1 kHz are 96018.5 at 48 kHz.
    EXPECT_NEAR(static_cast<double>(OpusFrames48k(opus / "stereo.opus", 2)), 96018.5, 1.0);
    EXPECT_EQ(OpusFrames48k(opus / "mono.opus", 1), 24000u);
}

// A FLAC whose audio was damaged fails on its own (the MD5 or the frame CRC tells), as does a
// FLAC made again into its own folder, which would replace the file being read.
TEST_F(CliConvert, FlacInputThatCannotBeUsedFailsAloneAndFormatOptionsAreChecked) {
    const std::vector<int16_t> pcm = test::tone(440.0, 44100, 2);
    test::WriteBytes((wavs / "a.wav").string(), test::PcmWav(2, 44100, pcm));
    // Writes a.flac beside its WAV; it serves as the file to damage and later as the input that
    // shares its output path.
    ASSERT_EQ(CliProcess::Run({"convert", "--format", "flac", "--output", wavs.string(),
                               (wavs / "a.wav").string()})
                  .status,
              0);
    std::vector<uint8_t> flac = ReadBytes(wavs / "a.flac");
    const fs::path damaged = root / "damaged.flac";
    // Changes one byte near the end, among the audio frames and far from the headers at the front.
    // The file has to be longer than 3000 bytes.
    flac[flac.size() - 3000] ^= 0x55;
    test::WriteBytes(damaged.string(), std::string(flac.begin(), flac.end()));

    CliProcess::Result result =
        CliProcess::Run({"convert", "--format", "flac", "--output", out.string(), damaged.string(),
                         (wavs / "a.wav").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Has(result.err, "[1/2] failed: " + damaged.string() + ": ")) << result.err;
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"a.flac"});
    EXPECT_EQ(FlacPcm(out / "a.flac"), test::PcmBytes(pcm));

    const std::vector<uint8_t> before = ReadBytes(wavs / "a.flac");
    // Output folder and name match the input here. The check has to come before the output is
    // opened, since opening it for writing could empty the source; the bytes are compared
    // afterwards to prove it.
    result = CliProcess::Run(
        {"convert", "--format", "flac", "--output", wavs.string(), (wavs / "a.flac").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(Has(result.err, "the output would replace the file itself")) << result.err;
    EXPECT_EQ(ReadBytes(wavs / "a.flac"), before);

    // x.wav is never created: the option has to be refused, with status 2, before the input is
    // looked at. 257 is the first value above the limit.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"convert", "--format", "wav", "x.wav"}, "format 'wav' is not mp3, flac or opus"},
        {{"convert", "--format", "opus", "--opus-bitrate", "257", "x.wav"},
         "--opus-bitrate takes kbit/s from 64 to 256, not '257'"},
    };
    for (const auto& c : cases) {
        const CliProcess::Result refused = CliProcess::Run(c.args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_TRUE(Has(refused.err, c.message)) << refused.err;
    }
}

// Ctrl+C while two long files convert at once: nothing new is left, an earlier MP3 of one's
// name is untouched, and the status is 130.
TEST_F(CliConvert, InterruptLeavesNothingPartial) {
    // Two minutes each, 5,292,000 frames, so that both are still being converted when the signal
    // arrives.
    const std::string first = Wav("first.wav", 44100 * 120);
    const std::string second = Wav("second.wav", 44100 * 120);
    const std::string earlier = "an earlier conversion of the second file";
    std::ofstream(out / "second.mp3") << earlier;

    // Started without waiting, unlike Run, so the test can signal it midway. A signal sent before
    // the second file's line might find that file not begun.
    CliProcess convert({"convert", "--jobs", "2", "--output", out.string(), first, second});
    // Each file's line names the MP3 it writes.
    ASSERT_TRUE(convert.WaitForErr("[2/2] " + (out / "second.mp3").string()))
        << "no line for the second file";
    convert.Signal(SIGINT);
    const CliProcess::Result result = convert.Wait();
    // 128 plus SIGINT's number 2 is the shell's status for an interrupted program.
    EXPECT_EQ(result.status, 130) << result.err;
    EXPECT_EQ(result.out, "");
    // Only the earlier file is left: no first.mp3 and no file under a working name.
    EXPECT_EQ(FilesIn(out), std::vector<std::string>{"second.mp3"});
    const std::vector<uint8_t> kept = ReadBytes(out / "second.mp3");
    // Compared as a whole: a mismatch would print the MP3 that replaced it.
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == earlier) << kept.size() << " bytes";
    EXPECT_TRUE(Has(result.err, "[1/2] stopped, removed: " + (out / "first.mp3").string()))
        << result.err;
}

} // namespace
} // namespace korvala
