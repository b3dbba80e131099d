// The conversion job over WAV files written by the test, driven by a recording host; the MP3s
// are decoded with libmpg123 and their tags read with TagLib.
#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "encoding_cases.h"
#include "job_test_support.h"
#include "jobs/convert_job.h"
#include "jobs/extract_job.h"
#include "mp3_check.h"
#include "temp_home.h"
#include "wav_fixture.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::RecordingProgress;

// A file that cannot be opened gives an empty vector rather than an error, so a missing MP3 shows
// up as a failed decode or a failed comparison in the calling test.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every entry of the folder is listed, not only the MP3s, so comparing the result with a full list
// of names also proves that no partial or temporary file was left behind.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted bytewise. Expected lists
    // have to be written the same way: "Three.mp3" comes before "Two.mp3".
    std::sort(names.begin(), names.end());
    return names;
}

// Holds what a test may change between runs. Request() reads it afresh for each run, so a new
// folder or tag switch takes effect at the next Run().
struct FakeConvertInput {
    struct Row {
        QString name;
        QString path;
    };
    std::vector<Row> rows;
    QString folder;
    bool v2 = true, v1 = true;
};

class ConvertJobTest : public ::testing::Test {
protected:
    // Inputs and outputs get separate folders, so a listing of `out` shows only what the job, or
    // the test itself, put there.
    void SetUp() override {
        wavs = fs::path(home.path().toStdString()) / "wavs";
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(wavs);
        fs::create_directories(out);
        input.folder = QString::fromStdString(out.string());
    }

    // Lists a WAV file of these bytes under `name`.
    fs::path AddWav(const std::string& name, const std::string& bytes) {
        const fs::path path = wavs / (name + ".wav");
        test::WriteBytes(path.string(), bytes);
        // The order of the calls is the order of the job's files, which the "2/3" texts and the
        // order of the failure lines rely on. The row's name, not the path, is what the MP3 is
        // called.
        input.rows.push_back({QString::fromStdString(name), QString::fromStdString(path.string())});
        return path;
    }

    // A stereo 44.1 kHz tone of `frames` sample frames.
    fs::path AddTone(const std::string& name, std::size_t frames, double hz = 1000.0) {
        return AddWav(name, test::PcmWav(2, 44100, test::tone(hz, frames)));
    }

    ConvertRequest Request() const {
        ConvertRequest request;
        for (const auto& row : input.rows)
            request.files.push_back({row.path, row.name});
        request.folder = input.folder;
        request.useID3v2 = input.v2;
        request.useID3v1 = input.v1;
        request.fields = fields;
        request.mp3 = mp3;
        return request;
    }
    // The window's job: one worker, told to the recorder on its thread.
    JobResult Run() {
        ConvertJob job(Request(), {&encoder});
        return progress.RunOnWorker(job);
    }

    test::TempHome home;
    TLameEnc encoder;
    FakeConvertInput input;
    TTagFields fields;
    EncoderSettings mp3;
    RecordingProgress progress;
    fs::path wavs, out;
};

// ---- What the MP3 holds: input formats x output settings ---------------------------------

struct InputFormat {
    const char* name;
    unsigned channels;
    uint32_t rate;
};

struct OutputSetting {
    const char* name;
    SampleRate sampleRate;
    ChannelMode mode;
    bool vbr;
    long rate;
};

// The four inputs are converted in one job, so each setting is tried with mono and stereo files
// and with rates both equal to and different from its output rate, and the encoder has to change
// input format between files.
constexpr InputFormat kInputs[] = {{"Stereo44100", 2, 44100},
                                   {"Mono44100", 1, 44100},
                                   {"Stereo48000", 2, 48000},
                                   {"Mono32000", 1, 32000}};

// ConvertJobTest derives from plain ::testing::Test, so the parameter support has to be mixed in
// through WithParamInterface instead of TestWithParam.
class ConvertedFormats : public ConvertJobTest,
                         public ::testing::WithParamInterface<OutputSetting> {};

TEST_P(ConvertedFormats, KeepPitchAndLengthAndCarryTheirTags) {
    const OutputSetting& setting = GetParam();
    mp3.sampleRate = setting.sampleRate;
    mp3.channelMode = setting.mode;
    if (setting.vbr) {
        mp3.method = EncodeMethod::VbrNew;
        mp3.vbrQuality = 2;
    }
    fields.Artist = QStringLiteral("Ärtist");
    // A second and a bit, so the last read is short of a whole chunk.
    std::vector<std::size_t> frames;
    for (const InputFormat& f : kInputs) {
        frames.push_back(f.rate + 777);
        AddWav(f.name, test::PcmWav(f.channels, f.rate,
                                    test::tone(1000.0, frames.back(), static_cast<int>(f.channels),
                                               static_cast<long>(f.rate))));
    }

    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    EXPECT_EQ(encoder.config().nInputChannels, 0u); // given back for the next extraction
    EXPECT_EQ(encoder.config().dwInputSampleRate, 0u);

    for (std::size_t i = 0; i < std::size(kInputs); ++i) {
        const InputFormat& f = kInputs[i];
        SCOPED_TRACE(f.name);
        const fs::path file = out / (std::string(f.name) + ".mp3");
        const test::Decoded decoded = test::decodeMp3(ReadFile(file));
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.rate, setting.rate);
        const int channels = setting.mode == ChannelMode::Mono || f.channels == 1 ? 1 : 2;
        EXPECT_EQ(decoded.channels, channels);
        // The Info frame names the encoder's delay and padding: the decoder gives back the
        // input's length at the output rate, to the sample.
        const auto expected = static_cast<std::size_t>(
            std::llround(static_cast<double>(frames[i]) * setting.rate / f.rate));
        EXPECT_EQ(decoded.frames(), expected);
        const double at =
            test::tonePower(decoded.pcm, decoded.channels, decoded.rate, 1000.0, 4096, 16384);
        EXPECT_GT(at, 1e6);
        for (double wrong : {500.0, 918.75, 1088.4, 1378.1, 1500.0, 2000.0})
            EXPECT_LT(
                test::tonePower(decoded.pcm, decoded.channels, decoded.rate, wrong, 4096, 16384),
                at * 1e-3)
                << wrong << " Hz";

        TagLib::MPEG::File tagged(file.c_str());
        ASSERT_TRUE(tagged.isValid());
        ASSERT_TRUE(tagged.hasID3v2Tag());
        ASSERT_TRUE(tagged.hasID3v1Tag());
        for (TagLib::Tag* tag : {static_cast<TagLib::Tag*>(tagged.ID3v2Tag()),
                                 static_cast<TagLib::Tag*>(tagged.ID3v1Tag())}) {
            EXPECT_EQ(tag->title().to8Bit(true), f.name);
            EXPECT_EQ(tag->artist().to8Bit(true), "Ärtist");
            EXPECT_EQ(tag->track(), 0u);
        }
        const auto trck = tagged.ID3v2Tag()->frameListMap()["TRCK"];
        ASSERT_FALSE(trck.isEmpty());
        EXPECT_EQ(trck.front()->toString().to8Bit(), "00");
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ConvertedFormats,
                         ::testing::Values(OutputSetting{"Cbr128Stereo44100", SampleRate::Hz44100,
                                                         ChannelMode::Stereo, false, 44100},
                                           OutputSetting{"VbrNewJoint48000", SampleRate::Hz48000,
                                                         ChannelMode::JointStereo, true, 48000},
                                           OutputSetting{"Cbr128Mono32000", SampleRate::Hz32000,
                                                         ChannelMode::Mono, false, 32000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConvertJobTest, OnlyTheDataChunkIsEncoded) {
    // Chunks before and after the audio; the one after, encoded as samples, would be a burst
    // of full-scale noise at the end.
    const std::string loud(4000, '\x7F');
    const std::string list = test::WavChunk("LIST", "INFOISFT" + test::Le32(8) + "Korvala!");
    const std::size_t frames = 44100;
    AddWav("Tagged",
           test::PcmWav(2, 44100, test::tone(1000.0, frames), list, test::WavChunk("LIST", loud)));
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    const test::Decoded decoded = test::decodeMp3(ReadFile(out / "Tagged.mp3"));
    ASSERT_TRUE(decoded.ok);
    // The 4000 bytes of the trailing chunk would add 1000 stereo sample frames, so the exact
    // length already shows whether they were encoded.
    EXPECT_EQ(decoded.frames(), frames);
    int16_t peak = 0;
    // Scans the last 2048 sample frames of both channels, 4096 values. The 1000 frames of noise
    // would fall inside this window. The start index relies on the decoded audio being at least
    // that long.
    for (std::size_t i = decoded.pcm.size() - 2 * 2048; i < decoded.pcm.size(); ++i)
        peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(decoded.pcm[i])));
    EXPECT_LT(peak, 14000); // the tone's own amplitude is 12000
}

TEST_F(ConvertJobTest, TheStreamReopensOnlyWhenTheInputFormatChanges) {
    // The fourth value is the size of a sample frame and has to agree with the channels and bits:
    // 2 channels of 16 bits make 4 bytes, 1 channel makes 2.
    const WavFormat cd{2, 44100, 16, 4, 44, 0};
    const WavFormat mono{1, 44100, 16, 2, 44, 0};
    // 22050 is the rate of neither format used below, so finding it again afterwards cannot be a
    // leftover of the last Prepare().
    encoder.SetInputFormat(2, 22050); // whatever the record held comes back
    {
        // The stream lives in its own block because the encoder's input format is checked after
        // the stream has been destroyed.
        ConversionStream stream(encoder);
        ASSERT_TRUE(stream.Prepare(cd));
        // A second Prepare() with the same format must succeed without counting as another
        // opening.
        ASSERT_TRUE(stream.Prepare(cd));
        EXPECT_EQ(stream.Opens(), 1);
        ASSERT_TRUE(stream.Prepare(mono));
        EXPECT_EQ(stream.Opens(), 2);
        EXPECT_EQ(stream.ChunkBytes() % 2, 0u);
        // Going back to an earlier format counts as a third opening: the stream is compared with
        // the current format only, not with all those it has seen.
        ASSERT_TRUE(stream.Prepare(cd));
        EXPECT_EQ(stream.Opens(), 3);
        EXPECT_EQ(stream.ChunkBytes() % 4, 0u); // whole sample frames per read
    }
    EXPECT_EQ(encoder.config().nInputChannels, 2u);
    EXPECT_EQ(encoder.config().dwInputSampleRate, 22050u);
}

TEST_F(ConvertJobTest, TagSwitchesOffLeaveOnlyTheEncodersBytes) {
    AddTone("Plain", 20000);
    // Set after AddTone() but before Run(), which is when the switches are copied into the
    // request.
    input.v1 = input.v2 = false;
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    const std::vector<uint8_t> bytes = ReadFile(out / "Plain.mp3");
    const auto frames = test::walkFrames(bytes);
    ASSERT_TRUE(frames);
    // With no ID3v2 tag in front, the first frame in the file has to be the encoder's own Xing or
    // Info frame.
    EXPECT_TRUE(frames->front().xingOrInfo);
}

// What the encoders were configured with before does not reach the files: each of several
// workers encodes with the request's settings, and a choice the request leaves open is a
// freshly loaded encoder's. The runs share the encoders, so what one job set is not the next's.
TEST_F(ConvertJobTest, EveryWorkerEncodesWithTheRequestsSettingsNotItsEncoders) {
    for (const char* name : {"One", "Two", "Three", "Four"})
        AddTone(name, 30000);
    input.v1 = input.v2 = false; // nothing but the encoder's frames
    TLameEnc second, third;
    ASSERT_TRUE(second.IsLoaded() && third.IsLoaded());
    for (const test::EncodingCase& c : test::kEncodingCases) {
        SCOPED_TRACE(c.name);
        ConfigureEncoder(c.before, encoder);
        ConfigureEncoder(
            test::Mp3Settings(SampleRate::Hz44100, ChannelMode::DualChannel, 64, EncodeMethod::Abr),
            second);
        ConfigureEncoder(c.before, third);
        mp3 = c.request;
        ConvertJob job(Request(), {&encoder, &second, &third});
        const JobResult result = progress.RunOnWorker(job);
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        test::ExpectEncodedAs(out, {"One.mp3", "Two.mp3", "Three.mp3", "Four.mp3"}, c);
    }
}

// ---- Bars, Skip and Stop -----------------------------------------------------------------

TEST_F(ConvertJobTest, ThreeFilesShowTheirCountsAndFillTheTotalBar) {
    for (const char* name : {"One", "Two", "Three"})
        AddTone(name, 30000);
    const fs::path first = wavs / "One.wav";
    // The input's bytes are taken before the run, so that the comparison at the end covers its
    // header as well as its samples.
    const std::vector<uint8_t> wavBefore = ReadFile(first);
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded);
    EXPECT_EQ(progress.totalTexts, (std::vector<QString>{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(progress.totalMin, 0);
    EXPECT_EQ(progress.totalMax, 3);
    // The bar starts at 0 and moves once per finished file, so three files give four positions
    // while the text changes only three times.
    EXPECT_EQ(progress.totalPositions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(progress.currentText,
              QString::fromStdString((out / "Three.mp3").string()) + "      ");
    // The bar of the current file counts KiB of audio: 30000 sample frames of 4 bytes are 120000
    // bytes, and 120000 / 1024 gives 117 in whole numbers. The position must end on that same
    // value.
    EXPECT_EQ(progress.currentMax, 30000 * 4 / 1024);
    EXPECT_EQ(progress.currentPosition, 30000 * 4 / 1024);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"One.mp3", "Three.mp3", "Two.mp3"}));
    EXPECT_EQ(ReadFile(first), wavBefore); // the WAV files are only read
}

// One button press and what it must leave behind. `files` is the sorted listing of the output
// folder and `totals` the texts shown up to the end of the job.
struct PressCase {
    const char* name;
    bool stop;
    JobStatus status;
    std::vector<std::string> files;
    std::vector<QString> totals;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the struct's namespace.
// Without it, a failing case would be printed as raw bytes.
void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class ConvertPresses : public ConvertJobTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(ConvertPresses, InTheSecondOfThreeFiles) {
    const PressCase& c = GetParam();
    for (const char* name : {"One", "Two", "Three"})
        AddTone(name, 60000);
    // An MP3 of that name already exists, so the test can see that abandoning the second file
    // neither replaces nor removes what was there before.
    test::WriteBytes((out / "Two.mp3").string(), "an earlier file");
    bool pressed = false;
    progress.onEvent = [&](RecordingProgress& p) {
        // 60000 sample frames make a bar of 234 steps, so a position above 40 is well inside the
        // second file. The flag keeps later events from pressing again.
        if (!pressed && p.totalText == "2/3" && p.currentPosition > 40) {
            pressed = true;
            c.stop ? p.Stop() : p.Skip();
        }
    };
    const JobResult result = Run();
    EXPECT_EQ(result.status, c.status);
    // Skip and Stop are the user's choice, not failures, so no message comes with either.
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(Listing(out), c.files);
    const std::vector<uint8_t> earlier = ReadFile(out / "Two.mp3");
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier file");
    EXPECT_EQ(progress.totalTexts, c.totals);
    if (!c.stop) {
        // A skipped file still counts as dealt with, so the total bar reaches its end.
        EXPECT_EQ(progress.totalPosition, 3);
        // Nothing of the skipped file reaches the next one.
        const test::Decoded next = test::decodeMp3(ReadFile(out / "Three.mp3"));
        ASSERT_TRUE(next.ok);
        EXPECT_EQ(next.frames(), 60000u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SkipAndStop, ConvertPresses,
    ::testing::Values(
        PressCase{"Skip",
                  false,
                  JobStatus::Succeeded,
                  {"One.mp3", "Three.mp3", "Two.mp3"},
                  {"1/3", "2/3", "3/3"}},
        PressCase{"Stop", true, JobStatus::Stopped, {"One.mp3", "Two.mp3"}, {"1/3", "2/3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Failures ----------------------------------------------------------------------------

TEST_F(ConvertJobTest, AnInputGoneSinceItWasListedIsReportedAndTheOthersConverted) {
    AddTone("One", 20000);
    const fs::path gone = AddTone("Gone", 20000);
    const fs::path cut = AddTone("Cut", 20000);
    const fs::path shrinks = AddTone("Shrinks", 60000);
    AddTone("Five", 20000);
    fs::remove(gone);
    // Thirty bytes hold the 12-byte RIFF header, an 8-byte chunk header and only 10 bytes of the
    // format chunk, which needs at least 16. That is why the message names this chunk.
    fs::resize_file(cut, 30); // no longer a WAV file at all
    // Cut short while it is being converted: no MP3 of half of it.
    progress.onEvent = [&](RecordingProgress& p) {
        // Waits until more than 20 of the 234 KiB are through, so the cut to 1000 bytes lands
        // behind the reading position and the next read comes up short. The size test makes the
        // cut happen only once.
        if (p.totalText == "4/5" && p.currentPosition > 20 && fs::file_size(shrinks) > 1000)
            fs::resize_file(shrinks, 1000);
    };
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    const QStringList lines = result.message.split('\n');
    // One heading and one line for each of the three failed files, in the order they were listed.
    // This is asserted because the lines are indexed below.
    ASSERT_EQ(lines.size(), 4) << result.message.toStdString();
    EXPECT_EQ(lines[0], "These WAV files could not be converted:");
    EXPECT_EQ(lines[1], QString::fromStdString(gone.string()) + ": No such file or directory");
    EXPECT_EQ(lines[2], QString::fromStdString(cut.string()) + ": the format chunk is cut short");
    EXPECT_EQ(lines[3], QString::fromStdString(shrinks.string()) +
                            ": the file could not be read to the end of its audio");
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"Five.mp3", "One.mp3"}));
    // Failed files move the total bar too, so it ends at 5 although only two MP3s were made.
    EXPECT_EQ(progress.totalPosition, 5);
    // Every listed file has its entry, converted or not, so index 3 is the fourth file, Shrinks.
    ASSERT_EQ(result.tracks.size(), 5u);
    EXPECT_EQ(result.tracks[3].outcome, TrackOutcome::Failed);
    // The file after the one cut short starts clean.
    const test::Decoded five = test::decodeMp3(ReadFile(out / "Five.mp3"));
    ASSERT_TRUE(five.ok);
    EXPECT_EQ(five.frames(), 20000u);
}

TEST_F(ConvertJobTest, AFolderThatCannotTakeTheFileEndsTheJob) {
    AddTone("One", 20000);
    AddTone("Two", 20000);
    // A plain file stands where a folder is expected, which gives a different system error from a
    // path that does not exist.
    test::WriteBytes((out / "not-a-folder").string(), "");
    const QString base = QString::fromStdString(out.string());
    struct FolderCase {
        QString folder;
        const char* reason;
    };
    // All three cases run on one recorder, so the check for empty total texts covers the earlier
    // cases as well.
    for (const FolderCase& f : {FolderCase{base + "/missing", "No such file or directory"},
                                FolderCase{base + "/not-a-folder", "Not a directory"},
                                FolderCase{QString(), "no output folder"}}) {
        input.folder = f.folder;
        const JobResult result = Run();
        EXPECT_EQ(result.status, JobStatus::Failed);
        const QStringList lines = result.message.split('\n');
        // Exactly two lines: the job gives up at One.mp3, so Two.mp3 is neither tried nor
        // reported. A bad input only costs its own file, but a bad output folder would fail for
        // every file.
        ASSERT_EQ(lines.size(), 2) << result.message.toStdString();
        EXPECT_EQ(lines[0], QString::fromLatin1(kCannotCreateMessage));
        EXPECT_TRUE(lines[1].contains("One.mp3")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(f.reason)) << lines[1].toStdString();
        EXPECT_TRUE(progress.totalTexts.empty()) << "no file was started";
    }
    EXPECT_EQ(Listing(out), std::vector<std::string>{"not-a-folder"});
}

TEST_F(ConvertJobTest, AReadOnlyFolderEndsTheJob) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    AddTone("One", 20000);
    // Read and execute permission still allow the folder to be listed and entered; only creating a
    // file in it is refused.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    const JobResult result = Run();
    // Put back before the checks, so the folder is writable again whatever they find.
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_EQ(result.status, JobStatus::Failed);
    EXPECT_TRUE(result.message.contains("Permission denied")) << result.message.toStdString();
    EXPECT_TRUE(Listing(out).empty());
}

TEST_F(ConvertJobTest, AFailedWriteEndsTheJobAndKeepsAnEarlierFile) {
    AddTone("One", 20000);
    // Both WAV files are written before the limit is set: this one takes 44100 * 30 * 4 = 5292000
    // bytes and could not be created under it. At 128 kbit/s its MP3 would need 480000 bytes,
    // against a limit of 102400.
    AddTone("Two", 44100 * 30); // 30 s: far more MP3 than the limit below
    test::WriteBytes((out / "Two.mp3").string(), "an earlier file");
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the file size limit raises SIGXFSZ, which by default kills the process. With the
    // signal ignored, the write fails with EFBIG instead, the "File too large" expected below.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process could
    // not raise it again afterwards.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const JobResult result = Run();
    // The limit holds for the whole process, so it is lifted before the signal handler is restored
    // and before any check writes output.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.status, JobStatus::Failed);
    EXPECT_TRUE(result.message.contains(QString::fromStdString((out / "Two.mp3").string())))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("File too large")) << result.message.toStdString();
    // One.mp3 was finished before the failure and stays; ending the job does not undo completed
    // files.
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"One.mp3", "Two.mp3"}));
    const std::vector<uint8_t> earlier = ReadFile(out / "Two.mp3");
    EXPECT_EQ(std::string(earlier.begin(), earlier.end()), "an earlier file");
}

// ---- One encoder stream for a run of files ------------------------------------------------

TEST_F(ConvertJobTest, AStoppedRunLeavesTheEncoderReadyForTheNext) {
    AddTone("Solo", 50000, 440.0);
    input.v1 = input.v2 = false;
    progress.onEvent = [](RecordingProgress& p) {
        // Stops at the third progress event, when the encoder has already taken in some audio but
        // the file is far from finished.
        if (p.progressEvents == 3)
            p.Stop();
    };
    {
        ConvertJob job(Request(), {&encoder});
        EXPECT_EQ(progress.RunOnWorker(job).status, JobStatus::Stopped);
    }
    EXPECT_TRUE(Listing(out).empty());

    // The callback has to be removed, as the same recorder serves the second run and could press
    // Stop there too.
    progress.onEvent = nullptr;
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    ASSERT_EQ(result.tracks.size(), 1u);
    EXPECT_EQ(result.tracks[0].file, QString::fromStdString((out / "Solo.mp3").string()));
    // 50000 * 4 / 1024 gives 195. Both values must belong to the second run, not to where the
    // stopped one left the bar.
    EXPECT_EQ(progress.currentMax, 50000 * 4 / 1024);
    EXPECT_EQ(progress.currentPosition, 50000 * 4 / 1024);
    const test::Decoded decoded = test::decodeMp3(ReadFile(out / "Solo.mp3"));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames(), 50000u); // nothing of the stopped attempt
}

} // namespace
} // namespace korvala
