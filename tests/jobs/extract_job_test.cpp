// The extraction over generated discs in virtual drives, told to a recording front end.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "cd/wav_file.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "encoding_cases.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "jobs/output_file.h"
#include "mp3_check.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QDir>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::FakeExtractInput;
using test::RecordingProgress;

// Encoder delay and the last frame's padding, which a length counted in frames includes.
constexpr int kLengthSlackMs = (576 + 2 * 1152) * 1000 / 44100;

// Virtual drives are numbered after the physical ones, so this count doubles as the index of the
// first virtual drive: on a machine with two real drives the test disc is drive 2, and with none
// it is drive 0.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// A file that cannot be opened gives an empty vector instead of an error, so a missing output
// shows up in the size or decode check that follows at the caller.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that ends with the statement, so the text is flushed and the file
// closed before a caller changes its time, its owner or starts a job over it. An existing file is
// truncated first.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The names in a folder, sorted: a temporary file left behind shows here.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    // Iteration includes names with a leading dot, so a leftover hidden .part file breaks an exact
    // comparison. Its order is unspecified, which is why the names are sorted before they are
    // returned.
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Copies the bytes into 16-bit samples in host byte order; memcpy avoids reading the buffer
// through a misaligned pointer. An odd last byte would be dropped. One CD frame of 2352 bytes
// gives 1176 samples, that is 588 for each of the two channels.
std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

// Holds one disc, the devices on it and the request being built. A test calls InsertDisc first,
// since that fills the rows, then Tick, then Run. Run may be called repeatedly: each call takes
// the input, tag fields and queue as they stand, on the same reader, control and encoder, so a
// later run also shows what an earlier one left behind.
class ExtractJobTest : public ::testing::Test {
protected:
    // A disc of these track lengths in the first virtual drive; every row unticked.
    void InsertDisc(const std::vector<int>& frames,
                    tools::DiscStyle style = tools::DiscStyle::Pattern) {
        // The virtual disc has to exist before OpenDevices runs, because that reads its table of
        // contents straight away.
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", frames,
                                      tools::DiscOptions{style, 0, {}});
        OpenDevices();
    }

    // Opens the reader and the drive control on the same drive and fills the front end's state
    // from the disc. Row i and table entry i describe the same track, which TrackBytes and the
    // expected track numbers rely on.
    void OpenDevices() {
        reader = std::make_unique<TCDRip>(dialogs);
        control = std::make_unique<TCDControl>();
        input.drive = PhysicalDriveCount();
        control->SelectDrive(input.drive);
        const std::vector<TTrackInfo> tableRows = TrackInfoTable(ReadDisc(*reader, input.drive));
        const int count = static_cast<int>(tableRows.size());
        const TTrackInfo* table = tableRows.data();
        ASSERT_GT(count, 0);
        // The table is copied because tableRows ends with this function, while the tests look up
        // start addresses and lengths in it later.
        input.table.assign(table, table + count);
        input.rows.clear();
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({false, QString::fromLatin1(t.Name)});
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        // Both formats write into the same folder, so a test can switch the format between runs
        // and still find its files under `out`.
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    }

    // Rows count from zero, so row 0 is Track1. Ticks add up: a later call leaves earlier ones
    // set, and a test that wants fewer tracks clears the row itself.
    void Tick(std::initializer_list<int> rows) {
        for (int r : rows)
            input.rows[static_cast<std::size_t>(r)].ticked = true;
    }

    // On this thread, so the recorder's presses land before the next read.
    JobResult Run(TrackObserver* observer = nullptr) {
        // Each run gets its own control, so a Skip or Stop pressed in one run cannot reach the
        // next. The recorder points to it only for the length of the call and is reset below,
        // because the object ends with this function.
        JobControl jobControl;
        progress.control = &jobControl;
        ExtractRequest request = input.Request(fields, false);
        request.queue = queue;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress, observer);
        progress.control = nullptr;
        return result;
    }

    // The image's bytes of row `row`.
    std::vector<uint8_t> TrackBytes(int row) const {
        // Reads the image file directly and not through the drive under test, which makes it an
        // independent reference for what a rip should contain.
        const TTrackInfo& t = input.table[static_cast<std::size_t>(row)];
        return tools::ReadImageFrames(image, t.StartLBA, t.Frames);
    }

    // The tray opens only when nothing holds the lock; it is closed again afterwards.
    bool TrayOpens() {
        if (!control->EjectMedia())
            return false;
        control->LoadMedia();
        return true;
    }

    // The stream is closed: a chunk is refused.
    bool StreamClosed() {
        // Offers two zero samples to the shared encoder. The call has to fail for this to return
        // true, so a job that left its stream open is caught here.
        const int16_t pcm[2] = {0, 0};
        std::vector<uint8_t> buffer(16384);
        uint32_t produced = 0;
        return !encoder.EncodeChunk(2, pcm, buffer.data(), produced);
    }

    // Declared first and so destroyed last: the disc image and the output folder lie below this
    // directory, and the devices declared further down are gone before it is. The dialogs likewise
    // outlive the reader that was built on them.
    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    TLameEnc encoder;
    FakeExtractInput input;
    TTagFields fields;
    RecordingProgress progress;
    fs::path out;
    // A test that leaves this alone runs with the default queue. Run copies it into the request,
    // so changes must be made before the call.
    RipQueue queue;
};

// ---- Output files: format x tag switches -------------------------------------------------

struct FormatCase {
    const char* name;
    OutputFormat format;
    bool v2, v1;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct. It must stay in the namespace of the type to be found.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractFormats : public ExtractJobTest, public ::testing::WithParamInterface<FormatCase> {};

// Rips the first and third of three tracks, so a mix-up between the row and the position among
// ticked tracks shows: the third track is the second one ripped, yet its tag must say 3.
TEST_P(ExtractFormats, FilesHoldTheTrackAndTheirTagsAndNothingElse) {
    const FormatCase& c = GetParam();
    // Neither ticked length fills a whole number of MP3 frames. Track 1 has 331 * 588 = 194628
    // samples per channel, which is 168 frames of 1152 and 1092 samples over, so the last frame
    // needs padding that the decoder must take off again.
    InsertDisc({331, 75, 402}, tools::DiscStyle::Tones);
    input.format = c.format;
    input.v2 = c.v2;
    input.v1 = c.v1;
    fields.Artist = QStringLiteral("Ärtist");
    fields.Album = QStringLiteral("Album");
    // The slash cannot stand in a file name and becomes a dash there, while the title tag keeps
    // the caption as typed. The loop below therefore carries the file name and the title
    // separately.
    input.rows[2].caption = QStringLiteral("Finale / Coda");
    Tick({0, 2});

    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    EXPECT_TRUE(result.message.isEmpty());
    const std::string ext = c.format == OutputFormat::Mp3 ? ".mp3" : ".wav";
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"Finale - Coda" + ext, "Track1" + ext}));
    EXPECT_EQ(progress.totalText, "2/2");

    for (const auto& [row, name, title] :
         {std::tuple{0, "Track1", "Track1"}, std::tuple{2, "Finale - Coda", "Finale / Coda"}}) {
        const fs::path file = out / (std::string(name) + ext);
        const std::vector<uint8_t> bytes = ReadFile(file);
        const std::vector<uint8_t> audio = TrackBytes(row);
        if (c.format == OutputFormat::Wav) {
            // The WAV case runs with both tag switches on. An exact size of header plus audio
            // proves that no tag was added: for track 1 that is 331 * 2352 + 44 = 778556 bytes.
            ASSERT_EQ(bytes.size(), audio.size() + kWavHeaderBytes);
            const auto header = WavHeaderBytes(static_cast<uint32_t>(audio.size()));
            EXPECT_TRUE(std::equal(header.begin(), header.end(), bytes.begin()));
            EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.begin() + kWavHeaderBytes));
            continue;
        }

        // ID3v2 tag, Info frame, audio frames, ID3v1 tag: the frames tile what lies between.
        std::size_t begin = 0, end = bytes.size();
        if (c.v2) {
            ASSERT_GE(bytes.size(), 10u);
            ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
            // The ID3v2 size is stored in four bytes of seven bits each and leaves out the 10-byte
            // header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first MP3 frame would
            // begin at offset 267.
            begin = 10 + (std::size_t{bytes[6]} << 21 | std::size_t{bytes[7]} << 14 |
                          std::size_t{bytes[8]} << 7 | bytes[9]);
        }
        if (c.v1) {
            ASSERT_GE(bytes.size(), 128u);
            // An ID3v1 tag is a fixed 128-byte block at the very end of the file, so `end` becomes
            // both the start of the tag and the end of the frames.
            end -= 128;
            EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(end),
                                  bytes.begin() + static_cast<long>(end) + 3),
                      "TAG");
        }
        const std::vector<uint8_t> mp3(bytes.begin() + static_cast<long>(begin),
                                       bytes.begin() + static_cast<long>(end));
        const auto frames = test::walkFrames(mp3);
        ASSERT_TRUE(frames) << name;
        EXPECT_TRUE(frames->front().xingOrInfo);

        // Encoder delay and padding are named in the Info frame, so the decoder gives back
        // exactly the track's samples, close to what the disc holds.
        const test::Decoded decoded = test::decodeMp3(bytes);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.channels, 2);
        const std::vector<int16_t> original = Samples(audio);
        ASSERT_EQ(decoded.pcm.size(), original.size()) << name;
        double signal = 0, error = 0;
        // Equal length alone would accept the wrong track or shifted audio, so the energy of the
        // difference is held against the energy of the original. A sample of 1000 decoded as 900
        // adds 1000000 to signal and 10000 to error, one percent. The sums are doubles because
        // hundreds of thousands of 16-bit squares overflow an int.
        for (std::size_t i = 0; i < original.size(); ++i) {
            signal += double(original[i]) * original[i];
            error +=
                (double(original[i]) - decoded.pcm[i]) * (double(original[i]) - decoded.pcm[i]);
        }
        // At most five percent of the energy may be lost to encoding. The comparison is strict, so
        // a silent track would fail with 0 < 0; the disc therefore has to carry tones.
        EXPECT_LT(error, signal * 0.05) << name;

        TagLib::MPEG::File tagged(file.c_str());
        ASSERT_TRUE(tagged.isValid());
        EXPECT_EQ(tagged.hasID3v2Tag(), c.v2);
        EXPECT_EQ(tagged.hasID3v1Tag(), c.v1);
        EXPECT_FALSE(tagged.hasAPETag());
        // Only the tags that were asked for are collected, and each must hold the same title,
        // artist and track number, so the two formats cannot drift apart.
        std::vector<TagLib::Tag*> present;
        if (c.v2)
            present.push_back(tagged.ID3v2Tag());
        if (c.v1)
            present.push_back(tagged.ID3v1Tag());
        for (TagLib::Tag* tag : present) {
            // to8Bit(true) gives UTF-8, which matches the literals here. TagLib reads ID3v1 text
            // as Latin-1 by default, so the artist's first letter must be stored there as one
            // byte; two UTF-8 bytes would come back as two characters.
            EXPECT_EQ(tag->title().to8Bit(true), title);
            EXPECT_EQ(tag->artist().to8Bit(true), "Ärtist");
            EXPECT_EQ(tag->track(), static_cast<unsigned>(row + 1));
        }
        // The length players estimate from the Info frame's frame count is the track's, give
        // or take the encoder's delay and padding.
        ASSERT_NE(tagged.audioProperties(), nullptr);
        // A CD plays 75 frames a second, so 331 frames are 4413 ms. The slack works out at 2880 *
        // 1000 / 44100 = 65 ms, and integer division rounds both down.
        EXPECT_NEAR(tagged.audioProperties()->lengthInMilliseconds(),
                    input.table[static_cast<std::size_t>(row)].Frames * 1000 / 75, kLengthSlackMs);
    }
}

// The four MP3 cases cover each combination of the two tag switches. The last argument turns the
// case name into the test's name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(FormatsAndTags, ExtractFormats,
                         ::testing::Values(FormatCase{"Wav", OutputFormat::Wav, true, true},
                                           FormatCase{"Mp3BothTags", OutputFormat::Mp3, true, true},
                                           FormatCase{"Mp3OnlyV2", OutputFormat::Mp3, true, false},
                                           FormatCase{"Mp3OnlyV1", OutputFormat::Mp3, false, true},
                                           FormatCase{"Mp3NoTags", OutputFormat::Mp3, false,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A variable frame size must not cost or add samples: 401 * 588 = 235788 per channel is 204 full
// MP3 frames and part of another. Both passes write the same file name, so the second also
// replaces the first one's file.
TEST_F(ExtractJobTest, VbrAndAbrFilesGiveBackTheExactSampleCount) {
    InsertDisc({401}, tools::DiscStyle::Tones);
    input.format = OutputFormat::Mp3;
    Tick({0});
    for (const EncodeMethod method : {EncodeMethod::VbrNew, EncodeMethod::Abr}) {
        input.mp3.method = method;
        input.mp3.vbrQuality = 4;
        input.mp3.abrBitrate = 160000;
        ASSERT_EQ(Run().status, JobStatus::Succeeded);
        const test::Decoded decoded = test::decodeMp3(ReadFile(out / "Track1.mp3"));
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.frames(), 401u * 588) << "method " << static_cast<int>(method);
        TagLib::MPEG::File tagged((out / "Track1.mp3").c_str());
        ASSERT_NE(tagged.audioProperties(), nullptr);
        EXPECT_NEAR(tagged.audioProperties()->lengthInMilliseconds(), 401 * 1000 / 75,
                    kLengthSlackMs);
    }
}

// ---- The request alone decides how MP3s encode -------------------------------------------

// Neither the device's settings nor those the job before left on it reach a file, on any of the
// workers.
TEST_F(ExtractJobTest, EveryWorkerEncodesWithTheRequestsSettingsNotTheDevices) {
    // Four tracks for three workers means at least one worker must encode a second track, on an
    // encoder that has just finished another.
    InsertDisc({120, 130, 140, 150}, tools::DiscStyle::Tones);
    input.format = OutputFormat::Mp3;
    input.v1 = input.v2 = false; // nothing but the encoder's frames
    Tick({0, 1, 2, 3});
    queue.workers = 3;
    for (const test::EncodingCase& c : test::kEncodingCases) {
        SCOPED_TRACE(c.name);
        // The shared encoder is set to something different from the request before each run. In
        // the first case it stands at 48000 Hz mono and 320 kbit/s, and a file that kept any of
        // that would fail the check for 32000 Hz joint stereo at 128.
        ConfigureEncoder(c.before, encoder);
        input.mp3 = c.request;
        const JobResult result = Run();
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        test::ExpectEncodedAs(out, {"Track1.mp3", "Track2.mp3", "Track3.mp3", "Track4.mp3"}, c);
    }
}

// ---- Reads and bars ---------------------------------------------------------------

class ReadLog final : public TrackObserver {
public:
    // Entries are appended in the order the job reports them, so an index into these lists is the
    // position among the ticked tracks, not the row.
    void TrackStarted(int row, const TTrackInfo&, const QString& file) override {
        started.push_back({row, file});
    }
    // Keeps the byte count next to the frames asked for, so a read that returned less than 2352
    // bytes per frame would be visible. The audio itself is not kept.
    void AudioRead(int lba, int framesAsked, const uint8_t*, std::size_t bytes) override {
        reads.push_back({lba, framesAsked, static_cast<int>(bytes)});
    }
    void TrackFinished(const TrackResult& result) override { finished.push_back(result); }

    struct Read {
        int lba, frames, bytes;
    };
    std::vector<std::pair<int, QString>> started;
    std::vector<Read> reads;
    std::vector<TrackResult> finished;
};

TEST_F(ExtractJobTest, ReadsAtMostFiveFramesAndNeverPastTheTrack) {
    // A first track shorter than one read: its read stops at its end, so its file holds none
    // of the next track, and the later reads still take five frames.
    InsertDisc({3, 12, 5});
    input.format = OutputFormat::Mp3;
    Tick({0, 1, 2});
    ReadLog log;
    const JobResult result = Run(&log);
    ASSERT_EQ(result.status, JobStatus::Succeeded);

    // The expected addresses come from the table, so the check does not depend on where the image
    // places its tracks. Twelve frames are read as 5 + 5 + 2, and no read joins the end of one
    // track to the start of the next.
    const int first = input.table[0].StartLBA, start = input.table[1].StartLBA,
              third = input.table[2].StartLBA;
    std::vector<std::tuple<int, int, int>> reads;
    for (const auto& r : log.reads)
        reads.emplace_back(r.lba, r.frames, r.bytes);
    EXPECT_EQ(reads, (std::vector<std::tuple<int, int, int>>{{first, 3, 3 * 2352},
                                                             {start, 5, 5 * 2352},
                                                             {start + 5, 5, 5 * 2352},
                                                             {start + 10, 2, 2 * 2352},
                                                             {third, 5, 5 * 2352}}));
    ASSERT_EQ(log.finished.size(), 3u);
    EXPECT_EQ(log.finished[1].frames, 12);
    EXPECT_EQ(log.finished[1].unreadableFrames, 0);
    EXPECT_EQ(log.finished[1].outcome, TrackOutcome::Written);
    EXPECT_EQ(log.started[2].second, QString::fromStdString((out / "Track3.mp3").string()));
    // The bars keep their last state after the job, so these values belong to the third track and
    // its five frames. The label is the final path followed by six spaces, not the name of a
    // temporary file.
    EXPECT_EQ(progress.currentText,
              QString::fromStdString((out / "Track3.mp3").string()) + "      ");
    EXPECT_EQ(progress.currentMax, 5);
    EXPECT_EQ(progress.currentPosition, 5);
    const test::Decoded decoded = test::decodeMp3(ReadFile(out / "Track1.mp3"));
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.frames(), 3u * 588);

    input.format = OutputFormat::Wav;
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    EXPECT_EQ(ReadFile(out / "Track1.wav").size(), 3u * 2352 + 44);
}

// The bar adds the current track's percentage over the track count to the finished tracks'
// hundreds over the same count, and each division rounds down on its own.
TEST_F(ExtractJobTest, TotalBarFollowsBothFormulas) {
    InsertDisc({10, 10, 10, 10});
    Tick({0, 1, 2, 3});
    std::vector<int> third; // the total bar while the third track is read
    progress.onEvent = [&](RecordingProgress& p) {
        if (p.totalText == "3/4")
            third.push_back(p.totalPosition);
    };
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    EXPECT_EQ(progress.totalMin, 0);
    EXPECT_EQ(progress.totalMax, 100);
    // Half of the third of four: 50 / 4 + 200 / 4.
    EXPECT_NE(std::find(third.begin(), third.end(), 62), third.end());
    EXPECT_EQ(progress.totalPositions.back(), 100);

    // The callback refers to this test's local list and is done with. The recorder keeps positions
    // across runs, so they are cleared to make sure the last one comes from the second run.
    progress.onEvent = nullptr;
    progress.totalPositions.clear();
    input.rows[3].ticked = false;
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    // With three tracks the rounding shows: 100 / 3 = 33 and 200 / 3 = 66 give 99, so a finished
    // job does not reach 100 here, while four tracks end at 25 + 75 = 100.
    EXPECT_EQ(progress.totalPositions.back(), 33 + 66); // the end of the last of three
}

// ---- Skip and Stop -----------------------------------------------------------------------

struct PressCase {
    const char* name;
    bool stop;
    int track; // 1-based ordinal of the ticked track pressed in
    JobStatus status;
    // The folder's full listing after the job. The pressed track's name is in it because the
    // earlier file of that name stays.
    std::vector<std::string> files;
    const char* lastTotal;
};

void PrintTo(const PressCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractPresses : public ExtractJobTest, public ::testing::WithParamInterface<PressCase> {
protected:
    // Shared with the suite that derives from this one, which sets a different queue first and
    // then expects the same outcome.
    void CheckPress(const PressCase& c);
};

TEST_P(ExtractPresses, LeaveTheFinishedFilesAndAnEarlierFileOfThatName) {
    CheckPress(GetParam());
}

// Puts an older file under the pressed track's name, presses Skip or Stop partway through that
// track, then checks that the old file is untouched, the others are complete and the devices are
// released.
void ExtractPresses::CheckPress(const PressCase& c) {
    InsertDisc({40, 40, 40});
    input.format = OutputFormat::Mp3;
    Tick({0, 1, 2});
    const std::string pressedName = "Track" + std::to_string(c.track) + ".mp3";
    WriteFile(out / pressedName, "an earlier rip");
    const std::string total = std::to_string(c.track) + "/3";
    progress.onEvent = [&](RecordingProgress& p) {
        // Reads take five frames at a time, so the position moves in steps of five and 15 is met
        // exactly, after the third read of a 40-frame track. A number that is not a multiple of
        // five would never trigger the press.
        if (p.totalText == QString::fromStdString(total) && p.currentPosition == 15)
            c.stop ? p.Stop() : p.Skip();
    };

    const JobResult result = Run();
    EXPECT_EQ(result.status, c.status);
    // A press is the user's choice and not an error, so there is nothing to report even when the
    // status is Stopped.
    EXPECT_TRUE(result.message.isEmpty());
    EXPECT_EQ(Listing(out), c.files);
    // The 14 bytes of the earlier file are still there, so the part that was ripped before the
    // press never went into the file under its final name.
    EXPECT_EQ(ReadFile(out / pressedName),
              (std::vector<uint8_t>{'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'r', 'i',
                                    'p'}));
    EXPECT_EQ(progress.totalText, c.lastTotal);
    EXPECT_TRUE(TrayOpens());
    EXPECT_TRUE(StreamClosed());
    // Every other file is whole, the one after a skipped one too: each decodes to its own
    // length.
    for (const std::string& name : c.files) {
        if (name == pressedName)
            continue;
        const test::Decoded decoded = test::decodeMp3(ReadFile(out / name));
        EXPECT_TRUE(decoded.ok) << name;
        EXPECT_EQ(decoded.frames(), 40u * 588) << name;
    }
}

// A skip goes on to the next track, so the label ends at 3/3 and Track3 exists. A stop at the
// second track leaves the label at 2/3 and Track3 missing, since it was never begun.
INSTANTIATE_TEST_SUITE_P(
    SecondAndLast, ExtractPresses,
    ::testing::Values(
        PressCase{"SkipSecond",
                  false,
                  2,
                  JobStatus::Succeeded,
                  {"Track1.mp3", "Track2.mp3", "Track3.mp3"},
                  "3/3"},
        PressCase{"StopSecond", true, 2, JobStatus::Stopped, {"Track1.mp3", "Track2.mp3"}, "2/3"},
        PressCase{"SkipLast",
                  false,
                  3,
                  JobStatus::Succeeded,
                  {"Track1.mp3", "Track2.mp3", "Track3.mp3"},
                  "3/3"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- A reader that outruns the encoders ----------------------------------------------------

// Room for one read in memory and workers slower than the image: the reader runs ahead of
// them, and the audio past the memory bound waits in the spill file.
RipQueue ReaderAhead() {
    RipQueue queue;
    // One byte is less than any read, as a full one is 5 * 2352 = 11760 bytes, so audio that has
    // to wait behind another read is always over the bound.
    queue.memoryBytes = 1;
    queue.workers = 3;
    queue.workerPause = std::chrono::milliseconds(3);
    return queue;
}

struct SpillCase {
    const char* name;
    OutputFormat format;
    bool spill;
    rlim_t fileLimit; // bytes any file may hold, as a full disk would; 0 for no limit
    // What the spill counter must show afterwards: nothing at all, something below the file limit,
    // or more than one track's audio.
    enum class Spilled { None, Some, Any } spilled;
    uint64_t reserve = 0; // free space the spill must leave
};

void PrintTo(const SpillCase& c, std::ostream* os) {
    *os << c.name;
}

class ExtractSpill : public ExtractJobTest, public ::testing::WithParamInterface<SpillCase> {};

TEST_P(ExtractSpill, FilesAreWholeWhetherTheAudioWaitedOnDiskOrTheReaderWaited) {
    const SpillCase& c = GetParam();
    InsertDisc({20, 20, 20}, tools::DiscStyle::Tones);
    input.format = c.format;
    fields.Artist = QStringLiteral("Ärtist");
    Tick({0, 1, 2});
    // Atomic because the queue works with other threads. The queue holds only its address, so the
    // counter has to outlive the run.
    std::atomic<std::size_t> spilled{0};
    queue = ReaderAhead();
    queue.spill = c.spill;
    queue.spillReserve = c.reserve;
    queue.spilledBytes = &spilled;

    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with EFBIG instead, and the job can deal with it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.fileLimit > 0) {
        rlimit small = old;
        // Only the soft limit is lowered, so it can be raised again without privileges. It binds
        // every file the process writes, the finished tracks included: a WAV of 20 * 2352 + 44 =
        // 47084 bytes would not fit below 40 KiB, so the limited cases make MP3s.
        small.rlim_cur = c.fileLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    const JobResult result = Run();
    // The limit belongs to the whole process, so it is put back before the first check that could
    // leave the test and carry it into later ones.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    const std::size_t trackBytes = 20 * kCdFrameBytes;
    switch (c.spilled) {
    case SpillCase::Spilled::None:
        EXPECT_EQ(spilled, 0u);
        break;
    case SpillCase::Spilled::Some: // until the file could take no more
        EXPECT_GT(spilled, 0u);
        // The counter stays below the limit because audio that the file refused is not counted as
        // spilled.
        EXPECT_LT(spilled, c.fileLimit);
        break;
    case SpillCase::Spilled::Any:
        EXPECT_GT(spilled, trackBytes); // more than the first track: the reader ran ahead
        break;
    }
    const std::string ext = c.format == OutputFormat::Mp3 ? ".mp3" : ".wav";
    EXPECT_EQ(Listing(out),
              (std::vector<std::string>{"Track1" + ext, "Track2" + ext, "Track3" + ext}));
    for (int row = 0; row < 3; ++row) {
        const std::string name = "Track" + std::to_string(row + 1);
        const fs::path file = out / (name + ext);
        const std::vector<uint8_t> bytes = ReadFile(file);
        const std::vector<uint8_t> audio = TrackBytes(row);
        if (c.format == OutputFormat::Wav) {
            ASSERT_EQ(bytes.size(), audio.size() + kWavHeaderBytes) << name;
            EXPECT_TRUE(std::equal(audio.begin(), audio.end(), bytes.begin() + kWavHeaderBytes))
                << name;
            continue;
        }
        const test::Decoded decoded = test::decodeMp3(bytes);
        ASSERT_TRUE(decoded.ok) << name;
        EXPECT_EQ(decoded.frames(), 20u * 588) << name;
        TagLib::MPEG::File tagged(file.c_str());
        ASSERT_TRUE(tagged.isValid()) << name;
        // Three workers handle the tracks side by side, so the title and number are checked per
        // file: tags taken from another worker's track would show here.
        ASSERT_TRUE(tagged.hasID3v2Tag()) << name;
        EXPECT_EQ(tagged.ID3v2Tag()->title().to8Bit(true), name);
        EXPECT_EQ(tagged.ID3v2Tag()->artist().to8Bit(true), "Ärtist");
        EXPECT_EQ(tagged.ID3v2Tag()->track(), static_cast<unsigned>(row + 1));
    }
    EXPECT_TRUE(TrayOpens());
}

// The limits follow from the read size of 11760 bytes. A file of 8192 bytes cannot take even one
// read; one of 40960 takes three, 35280 bytes, but not a fourth, which would make 47040. The
// reserve of 2 to the power of 60 bytes is about a billion gigabytes.
INSTANTIATE_TEST_SUITE_P(
    SlowEncoders, ExtractSpill,
    ::testing::Values(
        SpillCase{"WavSpills", OutputFormat::Wav, true, 0, SpillCase::Spilled::Any},
        SpillCase{"Mp3Spills", OutputFormat::Mp3, true, 0, SpillCase::Spilled::Any},
        SpillCase{"Mp3SpillOff", OutputFormat::Mp3, false, 0, SpillCase::Spilled::None},
        // Not one read fits the file: the reader waits throughout.
        SpillCase{"Mp3FileRefusesAtOnce", OutputFormat::Mp3, true, 8 * 1024,
                  SpillCase::Spilled::None},
        // A few reads fit, then the disk is full: the rest waits in memory.
        SpillCase{"Mp3FileFillsUp", OutputFormat::Mp3, true, 40 * 1024, SpillCase::Spilled::Some},
        // No disk has that much free: the spill never takes the files' room.
        SpillCase{"Mp3DiskKeepsItsReserve", OutputFormat::Mp3, true, 0, SpillCase::Spilled::None,
                  uint64_t{1} << 60}),
    [](const auto& info) { return std::string(info.param.name); });

// Skip and Stop while the reader is tracks ahead of the workers: the same files as when the
// reader waits, and after a Stop the tracks read to their end are still written.
class ExtractPressesSpilling : public ExtractPresses {};

TEST_P(ExtractPressesSpilling, LeaveTheFinishedFilesAndAnEarlierFileOfThatName) {
    std::atomic<std::size_t> spilled{0};
    // The queue must be replaced before CheckPress, which starts the job itself.
    queue = ReaderAhead();
    queue.spilledBytes = &spilled;
    CheckPress(GetParam());
    // Without this the test could pass with a reader that never got ahead, and would then repeat
    // the plain press tests.
    EXPECT_GT(spilled, 0u);
}

// In StopLast the first two tracks have been read to their end when the press comes, so they must
// appear complete even if workers still had them waiting. Track3 in the list is the earlier file.
INSTANTIATE_TEST_SUITE_P(
    ReaderAhead, ExtractPressesSpilling,
    ::testing::Values(
        PressCase{"SkipSecond",
                  false,
                  2,
                  JobStatus::Succeeded,
                  {"Track1.mp3", "Track2.mp3", "Track3.mp3"},
                  "3/3"},
        PressCase{"StopSecond", true, 2, JobStatus::Stopped, {"Track1.mp3", "Track2.mp3"}, "2/3"},
        PressCase{"StopLast",
                  true,
                  3,
                  JobStatus::Stopped,
                  {"Track1.mp3", "Track2.mp3", "Track3.mp3"},
                  "3/3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ExtractJobTest, TheTrayIsLockedWhileTheJobRuns) {
    InsertDisc({20});
    Tick({0});
    std::vector<bool> opened;
    // Tries to eject at each progress event. The list must not be empty afterwards, or a count of
    // zero successful ejects would hold simply because nothing was tried.
    progress.onEvent = [&](RecordingProgress&) { opened.push_back(control->EjectMedia()); };
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(std::count(opened.begin(), opened.end(), true), 0);
    EXPECT_TRUE(TrayOpens());
}

// ---- Failures ----------------------------------------------------------------------------

TEST_F(ExtractJobTest, AFolderThatCannotTakeTheFileEndsTheJob) {
    InsertDisc({20, 20});
    Tick({0, 1});
    WriteFile(out / "not-a-folder", "");
    struct FolderCase {
        QString folder;
        const char* reason;
    };
    const QString base = QString::fromStdString(out.string());
    // The first two reasons are the system's texts for a missing path and for a file used as a
    // folder. The third is the job's own, as an empty folder name never gets as far as the system.
    for (const FolderCase& f : {FolderCase{base + "/missing", "No such file or directory"},
                                FolderCase{base + "/not-a-folder", "Not a directory"},
                                FolderCase{QString(), "no output folder"}}) {
        input.wavFolder = f.folder;
        const JobResult result = Run();
        EXPECT_EQ(result.status, JobStatus::Failed);
        // The message is a fixed first line and a second one with the file and the reason. It
        // names Track1 because the job ends at the first file it cannot create and does not go on
        // to the second.
        const QStringList lines = result.message.split('\n');
        ASSERT_EQ(lines.size(), 2) << result.message.toStdString();
        EXPECT_EQ(lines[0], QString::fromLatin1(kCannotCreateMessage));
        EXPECT_TRUE(lines[1].contains("Track1.wav")) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(f.reason)) << lines[1].toStdString();
        EXPECT_TRUE(TrayOpens());
        EXPECT_TRUE(StreamClosed());
    }
    // Only the file made by the test is left, so no attempt created a folder, a track or a
    // temporary file.
    EXPECT_EQ(Listing(out), std::vector<std::string>{"not-a-folder"});
}

TEST_F(ExtractJobTest, NamesThatCleanAlikeOrNameNoFileNeverCostAFile) {
    // Every track has a different length, so a file that received another row's audio already
    // fails the size check.
    InsertDisc({12, 13, 14, 15, 16, 17});
    Tick({0, 1, 2, 3, 4, 5});
    // Names are given out in row order. The second "Interlude" becomes "Interlude (2)", which the
    // fourth caption then collides with, giving "Interlude (2) (2)". The dots and the empty
    // caption name no file and fall back to the track's own name. "Inter/lude" is cleaned to
    // "Inter-lude", which no other row has.
    const std::vector<QString> captions{"Interlude",     "Interlude", "..",
                                        "Interlude (2)", "",          "Inter/lude"};
    for (std::size_t i = 0; i < captions.size(); ++i)
        input.rows[i].caption = captions[i];
    // Only names claimed within the same job count as a clash. A file already on disk does not
    // lead to a numbered name but is overwritten.
    WriteFile(out / "Inter-lude.wav", "an earlier rip's file"); // replaced as before
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    const std::vector<std::string> files{"Interlude.wav", "Interlude (2).wav",
                                         "Track3.wav",    "Interlude (2) (2).wav",
                                         "Track5.wav",    "Inter-lude.wav"};
    std::vector<std::string> sorted = files;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Listing(out), sorted);
    ASSERT_EQ(result.tracks.size(), files.size());
    // Holds the number, counted from 1, of the track that already had the name, and 0 where there
    // was no clash. Row 3 gives 2 because the second track, not the first, owns "Interlude (2)".
    const std::vector<int> sameNameAs{0, 1, 0, 2, 0, 0};
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_EQ(result.tracks[i].file.toStdString(), (out / files[i]).string());
        EXPECT_EQ(result.tracks[i].sameNameAs, sameNameAs[i]);
        const std::vector<uint8_t> bytes = ReadFile(out / files[i]);
        const std::vector<uint8_t> expected = TrackBytes(static_cast<int>(i));
        ASSERT_EQ(bytes.size(), expected.size() + 44);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin() + 44));
    }
}

// A pid no process has: a child that has ended and been reaped.
pid_t GonePid() {
    // The child leaves through _exit, so it does not run the exit handlers or flush the buffers it
    // inherited from the test. The parent must wait for it: an ended child that is not reaped
    // still occupies its pid.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(StaleTemporaryFiles, OnlyOursWhoseProcessIsGoneAreRemoved) {
    test::TempHome home;
    const fs::path dir = fs::path(home.path().toStdString()) / "out";
    fs::create_directories(dir);
    const std::string gone = std::to_string(GonePid());
    // The parent process is certain to exist while the test runs and is not the test itself, so it
    // stands for another running instance.
    const std::string live = std::to_string(::getppid());
    // An hour of age is given to the files made below, so those that stay are kept for their name,
    // type, owner, process or lock and not for being new.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto make = [&](const std::string& name) {
        WriteFile(dir / name, "partial audio");
        // The time is set after writing, since the write would move it forward again.
        fs::last_write_time(dir / name, old);
    };
    make(".korvala-" + gone + "-1a2b.part");      // stale: removed
    make(".korvala-" + live + "-1a2c.part");      // its process lives
    make(".korvala-" + gone + "-xyz.part");       // not our name
    make("korvala-" + gone + "-1a2d.part");       // not hidden: not ours
    make(".korvala-" + gone + "-1a2e.part.keep"); // not ours
    make("target");
    // The link's name fits the pattern in full, so only its type keeps it. Both the link and the
    // file it points to must survive.
    fs::create_symlink("target", dir / (".korvala-" + gone + "-1a2f.part"));
    fs::create_directory(dir / (".korvala-" + gone + "-1a30.part"));
    WriteFile(dir / (".korvala-" + gone + "-1a31.part"), "just created"); // maybe not yet locked
    make(".korvala-" + gone + "-1a32.part");
    ASSERT_EQ(::chown((dir / (".korvala-" + gone + "-1a32.part")).c_str(), 65534, 65534), 0);
    // Locked by a writer whose pid means nothing here (another pid namespace).
    make(".korvala-" + gone + "-1a33.part");
    // A flock belongs to the open file description, so it also conflicts with a second open of the
    // file in this same process. The descriptor must stay open until the clean-up has run, because
    // closing it drops the lock.
    const int held = ::open((dir / (".korvala-" + gone + "-1a33.part")).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    if (::geteuid() == 0)
        EXPECT_EQ(RemoveStaleTemporaryFiles(QString::fromStdString(dir.string())), 1);
    else // the foreign-owned file could not be made: it is still there, ours
        EXPECT_GE(RemoveStaleTemporaryFiles(QString::fromStdString(dir.string())), 1);
    ::close(held);
    EXPECT_FALSE(fs::exists(dir / (".korvala-" + gone + "-1a2b.part")));
    for (const std::string& kept :
         {".korvala-" + live + "-1a2c.part", ".korvala-" + gone + "-xyz.part",
          "korvala-" + gone + "-1a2d.part", ".korvala-" + gone + "-1a2e.part.keep",
          std::string("target"), ".korvala-" + gone + "-1a30.part",
          ".korvala-" + gone + "-1a31.part", ".korvala-" + gone + "-1a33.part"})
        EXPECT_TRUE(fs::exists(dir / kept)) << kept;
    // exists() follows links and would report on the target, so the link itself is examined here.
    EXPECT_TRUE(fs::is_symlink(dir / (".korvala-" + gone + "-1a2f.part")));
}

TEST_F(ExtractJobTest, ARipClearsTheTemporaryFilesOfAKilledRun) {
    InsertDisc({10});
    Tick({0});
    const std::string stale = ".korvala-" + std::to_string(GonePid()) + "-beef.part";
    WriteFile(out / stale, std::string(4096, 'x'));
    // The time is moved back because a file that has just been made is left alone, as the test
    // above shows. Five minutes is enough for it to count as abandoned.
    fs::last_write_time(out / stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    ASSERT_EQ(Run().status, JobStatus::Succeeded);
    EXPECT_EQ(Listing(out), std::vector<std::string>{"Track1.wav"});
}

TEST(JobFileNames, ANumberedNameStillFitsTheFolder) {
    // Claim gives out a name and remembers it for the rest of the job. The limit of 30 is in bytes
    // and includes the extension, so two long captions clash when they are equal after cutting.
    JobFileNames names;
    // Starts at a value that Claim does not give here, so the 0 expected below must have been
    // written by the call.
    int clash = -1;
    const QString longName = QString(40, QChar(u'é')); // 80 bytes
    EXPECT_EQ(names.Claim(longName, "Track1", ".mp3", 30, 1, clash),
              longName); // cut when the file is created
    EXPECT_EQ(clash, 0);
    // The number and the extension take 4 bytes each out of 30, which leaves 22 for the caption,
    // or 11 letters of two bytes. The caption is cut to make room, so the number survives.
    const QString second = names.Claim(longName, "Track2", ".mp3", 30, 2, clash);
    EXPECT_EQ(clash, 1);
    EXPECT_EQ(second, QString(11, QChar(u'é')) + " (2)"); // 22 + 4 + 4 bytes
    // The numbered name is exactly 30 bytes long with its extension, so creating the file does not
    // cut it again and bring the clash back.
    EXPECT_EQ(OutputFileName(second, ".mp3", 30), second + ".mp3");
    EXPECT_EQ(names.Claim(".", "Track3", ".mp3", 30, 3, clash), "Track3");
    // The fallback name given to track 3 is claimed like any other, so a later track whose caption
    // happens to be "Track3" is numbered and points back to track 3.
    EXPECT_EQ(names.Claim("Track3", "Track4", ".mp3", 30, 4, clash), "Track3 (2)");
    EXPECT_EQ(clash, 3);
}

TEST_F(ExtractJobTest, AReadOnlyFolderEndsTheJob) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    InsertDisc({20});
    Tick({0});
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    const JobResult result = Run();
    // Write permission is restored before the checks, so the temporary home can be removed even
    // when one of them fails.
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_EQ(result.status, JobStatus::Failed);
    EXPECT_TRUE(result.message.contains("Permission denied"));
}

TEST_F(ExtractJobTest, AFullDiskIsAWriteErrorAndKeepsTheFinishedFiles) {
    // The lengths lie on either side of the limit of 204800 bytes: track 1 makes a file of 40 *
    // 2352 + 44 = 94124 bytes, track 2 would need 470444.
    InsertDisc({40, 200});
    Tick({0, 1});
    WriteFile(out / "Track2.wav", "an earlier rip");
    // Any file past 200 KiB fails its write with EFBIG, as a full disk fails with ENOSPC.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 200 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const JobResult result = Run();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.status, JobStatus::Failed);
    EXPECT_TRUE(result.message.contains(QString::fromStdString((out / "Track2.wav").string())))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("File too large")) << result.message.toStdString();
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"Track1.wav", "Track2.wav"}));
    EXPECT_EQ(ReadFile(out / "Track1.wav").size(), 40u * 2352 + 44);
    // Still the 14 bytes of the earlier rip: the failed write neither truncated nor replaced it.
    EXPECT_EQ(ReadFile(out / "Track2.wav").size(), 14u);
    EXPECT_TRUE(TrayOpens());
    EXPECT_TRUE(StreamClosed());
}

TEST_F(ExtractJobTest, ShortReadsAreWrittenButNotASuccess) {
    InsertDisc({30, 40});
    // The image loses the last 10 frames of its last track after its TOC was read.
    fs::resize_file(image.bin, fs::file_size(image.bin) - 10 * 2352);
    Tick({0, 1});
    input.format = OutputFormat::Mp3;
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    // Secure reading gives its best guess for the lost frames: unconfirmed, and where they are.
    EXPECT_TRUE(result.message.contains(QString::fromStdString((out / "Track2.mp3").string()) +
                                        ": 10 unconfirmed frames within 00:00:30-00:00:39 "
                                        "(LBA 60-69)"))
        << result.message.toStdString();
    // Only tracks with something to report are named, so the intact first track must not appear
    // although the job as a whole counts as failed.
    EXPECT_FALSE(result.message.contains("Track1.mp3"));
    ASSERT_EQ(result.tracks.size(), 2u);
    EXPECT_EQ(result.tracks[1].unconfirmedFrames, 10);
    EXPECT_EQ(Listing(out), (std::vector<std::string>{"Track1.mp3", "Track2.mp3"}));
    EXPECT_TRUE(TrayOpens());
    EXPECT_TRUE(StreamClosed());
}

// ---- File names --------------------------------------------------------------------------

TEST(OutputFileName, FollowsTheCaptionWithinTheFolder) {
    const QString longStem = QString(300, QChar(u'é')); // two bytes each in UTF-8
    struct NameCase {
        QString caption;
        QString expected;
    };
    for (const NameCase& c :
         {NameCase{"Track1", "Track1.mp3"}, NameCase{"AC/DC: Live", "AC-DC: Live.mp3"},
          NameCase{QString("a") + QChar(u'\0') + "b", "ab.mp3"},
          NameCase{"../../etc/passwd", "..-..-etc-passwd.mp3"}, NameCase{"", ""}, NameCase{".", ""},
          NameCase{"..", ""}, NameCase{QString(QChar(u'\0')), ""},
          NameCase{longStem, QString(125, QChar(u'é')) + ".mp3"}}) {
        // Slashes become dashes, so a caption can never lead out of the folder, and null
        // characters are dropped. A caption that names no file gives an empty result, for which
        // Claim uses the track's name. The long one has 255 - 4 = 251 bytes left, enough for 125
        // two-byte letters; the odd byte stays unused so that no letter is split.
        EXPECT_EQ(OutputFileName(c.caption, ".mp3", 255), c.expected) << c.caption.toStdString();
    }
}

} // namespace
} // namespace korvala
