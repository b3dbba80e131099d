// Exact extraction over generated discs in virtual drives: secure reading against a drive that
// misbehaves on purpose, the AccurateRip verdicts against a loopback server serving result
// files made here, and the rip log read back field by field.
#include "accuraterip/result_file.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "cd/wav_file.h"
#include "common/app_info.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "local_disc_entry.h"
#include "loopback_cddb_server.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <arpa/inet.h>
#include <chrono>
#include <discid/discid.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using accuraterip::Pressing;
using test::LoopbackCddbServer;

// Puts generated discs into a virtual drive, rips them with ExtractTracksExactly, and checks the
// written audio, the job's message and the log against values computed from the image. InsertDisc
// sets up the image, reader, rows and folder; the test then adjusts settings and queues a server
// reply; Run turns the fixture's state into a request; LogOf follows the message to the log and
// splits it for field checks. Settings on the reader, the rows and the server address must come
// after InsertDisc, which replaces them. ReferenceSums works out the AccurateRip checksums
// separately, as a second calculation to compare with.
constexpr uint32_t kSamplesPerFrame = 588;

// Doubles as the index of the first virtual drive, since InsertDisc uses the count as the drive
// number.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// A missing file reads as empty, so comparisons against real audio fail without a separate check.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A port on loopback where nothing listens.
uint16_t ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zero-initialised, so the port stays 0 and bind asks the kernel for a free one; getsockname
    // then reports which. The socket never listens and is closed before returning, so a connection
    // to that port is refused.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// The AccurateRip checksums, computed the plain way: every stereo sample as a little-endian
// 32-bit word times its 1-based position, the edges of the disc's first and last track left out.
struct Reference {
    uint32_t v1 = 0, v2 = 0, crc = 0;
};
Reference ReferenceSums(const std::vector<uint8_t>& audio, bool first, bool last) {
    Reference r;
    const uint64_t samples = audio.size() / 4;
    for (uint64_t i = 0; i < samples; ++i) {
        const uint64_t position = i + 1;
        // Leaves out positions 1 to 2939, as 5 * 588 = 2940 is the first that counts.
        if (first && position < 5 * kSamplesPerFrame)
            continue;
        // Leaves out the last 2940 positions: a track of 25 frames has 14700 samples, and those
        // after 11760 are skipped. The subtraction is unsigned, so the track must hold at least 5
        // frames.
        if (last && position > samples - 5 * kSamplesPerFrame)
            continue;
        uint32_t word = 0;
        std::memcpy(&word, audio.data() + i * 4, 4); // the build machine is little-endian
        // The product needs 64 bits. v1 sums its low half and v2 both halves: word 0x80000000 at
        // position 2 gives 0x100000000, which adds 0 to v1 and 1 to v2. The sums themselves wrap
        // at 32 bits, as the checksum is defined.
        const uint64_t product = uint64_t{word} * position;
        r.v1 += static_cast<uint32_t>(product);
        r.v2 += static_cast<uint32_t>(product) + static_cast<uint32_t>(product >> 32);
    }
    // Unlike the two sums, the CRC covers the whole track, edges included, whatever first and last
    // say.
    r.crc = static_cast<uint32_t>(::crc32(0L, audio.data(), static_cast<uInt>(audio.size())));
    return r;
}

std::string Hex(uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

// The log as its sections: the lines before the first blank line, then each block after one.
struct ParsedLog {
    std::vector<QStringList> blocks;
    // "Name: value" of a block; empty when the block has no such field.
    static QString Field(const QStringList& block, const QString& name) {
        for (const QString& line : block) {
            // The colon and space are part of the match, so asking for AccurateRip does not find
            // the line of AccurateRip v1. The first matching line wins.
            if (line.startsWith(name + ": "))
                return line.mid(name.size() + 2);
        }
        return {};
    }
    // Finds a block by its first line, null when there is none. The pointer leads into blocks and
    // holds only while this log lives.
    const QStringList* Block(const QString& heading) const {
        for (const QStringList& block : blocks) {
            if (!block.isEmpty() && block.front() == heading)
                return &block;
        }
        return nullptr;
    }
};
ParsedLog ParseLog(const QString& text) {
    ParsedLog log;
    // Opens with one empty block so that back() has something to append to from the first line on.
    log.blocks.emplace_back();
    for (const QString& line : text.split('\n')) {
        if (line.isEmpty())
            log.blocks.emplace_back();
        else
            log.blocks.back() << line;
    }
    // Blank lines in a row and the line feed at the end leave empty blocks; without them the title
    // block is blocks[0] and the setup block is blocks[1], as the tests index them.
    std::erase_if(log.blocks, [](const QStringList& b) { return b.isEmpty(); });
    return log;
}

// The state one rip needs. Members persist through a test, so looping tests call InsertDisc again
// for each case, while options set by an earlier case, such as testAndCopy, stay until changed.
class ExactExtractTest : public ::testing::Test {
protected:
    // A disc of these track lengths in the first virtual drive, misbehaving as `faults` says;
    // every row ticked, WAV output.
    void InsertDisc(const std::vector<int>& frames, const std::string& faults = {},
                    const tools::DiscOptions& discOptions = {}) {
        image = tools::WriteDiscImage(home.path().toStdString() + "/disc.cue", frames, discOptions);
        // Rewrites the list, so the new disc is its only entry. Whatever faults holds follows the
        // image's path on the same line.
        std::ofstream(drives::VirtualDrivesFile()) << image.cue.string() << " " << faults << "\n";
        // A new reader for each disc also starts without the read offset an earlier case chose;
        // the uncorrected half of the read offset test relies on that.
        reader = std::make_unique<TCDRip>(dialogs);
        control = std::make_unique<TCDControl>();
        input.drive = PhysicalDriveCount();
        control->SelectDrive(input.drive);
        options.disc = ReadDisc(*reader, input.drive);
        const std::vector<TTrackInfo> tableRows = TrackInfoTable(options.disc);
        const int count = static_cast<int>(tableRows.size());
        const TTrackInfo* table = tableRows.data();
        ASSERT_GT(count, 0);
        input.table.assign(table, table + count);
        // InsertDisc may run several times in a test, and rows left from the previous disc would
        // be ticked again beside the new ones.
        input.rows.clear();
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({true, QString::fromLatin1(t.Name)});
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
        input.format = OutputFormat::Wav;
        options.server.host = "127.0.0.1";
        options.server.port = server.port();
    }

    JobResult Run() {
        ExtractRequest request = input.Request(fields, true);
        request.accurateRipLookup = options.accurateRipLookup;
        request.server = options.server;
        request.disc = options.disc;
        request.artist = artist;
        request.album = album;
        request.testAndCopy = options.testAndCopy;
        JobControl jobControl;
        // jobControl lives only for this call while progress belongs to the fixture, so the
        // pointer is set here and cleared again after the job.
        progress.control = &jobControl;
        const JobResult result =
            ExtractTracksExactly(request, {*reader, *control, encoder}, jobControl, progress);
        progress.control = nullptr;
        return result;
    }

    // Audio tracks of the image, in order.
    std::vector<tools::DiscTrack> AudioTracks() const {
        std::vector<tools::DiscTrack> audio;
        for (const auto& t : image.tracks)
            if (!t.data)
                audio.push_back(t);
        return audio;
    }
    std::vector<uint8_t> ImageAudio(const tools::DiscTrack& t) const {
        return tools::ReadImageFrames(image, t.startLba, t.frames);
    }
    std::vector<uint8_t> FileAudio(int number) const {
        const std::vector<uint8_t> bytes =
            ReadFile(out / ("Track" + std::to_string(number) + ".wav"));
        // The bound keeps the iterator inside the vector when the file is missing or shorter than
        // the header; the result is then empty.
        return {bytes.begin() + std::min<std::size_t>(kWavHeaderBytes, bytes.size()), bytes.end()};
    }
    Reference Sums(std::size_t index) const {
        const auto audio = AudioTracks();
        // The last track is judged among the audio tracks, so with a data track behind the music
        // the final audio track still loses its edge.
        return ReferenceSums(ImageAudio(audio[index]), index == 0, index + 1 == audio.size());
    }
    // From the image's layout, not from what the reader gave the job.
    accuraterip::DiscIds Ids() const {
        return Disc::FromToc(tools::MsfToc(image), TocAddressForm::Msf).AccurateRipIds();
    }

    // The message's lines, and the log it names.
    QStringList Lines(const JobResult& result) const { return result.message.split('\n'); }
    // Runs through the message for the line that names the log and opens that file; path, when
    // given, receives the name. It returns a value, so failures are recorded with EXPECT and do
    // not end the test.
    ParsedLog LogOf(const JobResult& result, QString* path = nullptr) const {
        const QString prefix = QStringLiteral("Rip log: ");
        QString file;
        for (const QString& line : Lines(result))
            if (line.startsWith(prefix))
                file = line.mid(prefix.size());
        EXPECT_FALSE(file.isEmpty()) << result.message.toStdString();
        if (path != nullptr)
            *path = file;
        QFile log(file);
        EXPECT_TRUE(log.open(QIODevice::ReadOnly)) << file.toStdString();
        return ParseLog(QString::fromUtf8(log.readAll()));
    }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    LoopbackCddbServer server;
    tools::DiscImage image;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    TLameEnc encoder;
    test::FakeExtractInput input;
    TTagFields fields;
    test::RecordingProgress progress;
    struct {
        bool accurateRipLookup = true;
        bool testAndCopy = false;
        accuraterip::DatabaseServer server;
        Disc disc;
    } options;
    // Empty by default, and then the log takes its name from the disc id.
    QString artist, album;
    fs::path out;
};

// ---- Secure reading over a drive that misbehaves ------------------------------------------

TEST_F(ExactExtractTest, FlippedBitsAndShiftedFirstReadsNeverReachTheFiles) {
    for (const char* faults : {"flip=30", "shift=3", "flip=20 shift=-5"}) {
        SCOPED_TRACE(faults);
        InsertDisc({40, 31}, faults);
        // A 404 counts as a disc the database lacks, so the lookup says nothing about the audio
        // and the job still succeeds.
        server.Enqueue(LoopbackCddbServer::Http("", "404 Not Found"));
        const JobResult result = Run();
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        EXPECT_EQ(Lines(result).front(), kCompleteSuccessMessage);
        // The comparison with the image is the real proof: the message alone would also be clean
        // if a wrong frame had read the same twice.
        for (const auto& t : AudioTracks())
            EXPECT_TRUE(FileAudio(t.number) == ImageAudio(t)) << "track " << t.number;
        const ParsedLog log = LogOf(result);
        const QStringList* summary = log.Block("Summary");
        ASSERT_NE(summary, nullptr);
        EXPECT_EQ(ParsedLog::Field(*summary, "Tracks with read errors"), "0");
    }
}

TEST_F(ExactExtractTest, AFrameThatNeverReadsIsReportedCountedAndLogged) {
    InsertDisc({40, 31, 25}, "fail=52 flip=10"); // the 13th frame of the second track
    server.Enqueue(LoopbackCddbServer::Http("", "404 Not Found"));
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    const QString file2 = QString::fromStdString((out / "Track2.wav").string());
    const QStringList lines = Lines(result);
    // The heading, the file with its frame, the AccurateRip line and the path of the log.
    ASSERT_EQ(lines.size(), 4) << result.message.toStdString();
    // Secure reading gave its best guess: counted apart from frames missing from the file, and
    // placed by the read that held it (LBA 50-54, 10 to 14 frames into the track).
    EXPECT_EQ(lines[0], "Some audio was never confirmed (no two reads of it agreed, or it never "
                        "read); these files hold the drive's best guess:");
    EXPECT_EQ(lines[1], file2 + ": 1 unconfirmed frame within 00:00:10-00:00:14 (LBA 50-54)");
    EXPECT_EQ(lines[2], "AccurateRip: the disc is not in the database");
    ASSERT_EQ(result.tracks.size(), 3u);
    // The frame is in the file as a best guess, so it counts as unconfirmed and must not count as
    // unreadable too.
    EXPECT_EQ(result.tracks[1].unreadableFrames, 0);
    EXPECT_EQ(result.tracks[1].unconfirmedFrames, 1);

    // The rest of the track is exact; the frame itself is the reader's best guess.
    const auto audio = AudioTracks();
    const std::vector<uint8_t> expected = ImageAudio(audio[1]);
    const std::vector<uint8_t> got = FileAudio(2);
    ASSERT_EQ(got.size(), expected.size());
    // Frame 52 lies 12 frames after the track's start at 40, so the bytes before and after this
    // one frame are compared and the frame itself is passed over.
    const std::size_t bad = std::size_t{12} * tools::kFrameBytes;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + bad, expected.begin()));
    EXPECT_TRUE(std::equal(got.begin() + bad + tools::kFrameBytes, got.end(),
                           expected.begin() + bad + tools::kFrameBytes));
    for (int n : {1, 3})
        EXPECT_TRUE(FileAudio(n) == ImageAudio(audio[n - 1])) << "track " << n;

    const ParsedLog log = LogOf(result);
    const QStringList* track2 = log.Block("Track 2");
    ASSERT_NE(track2, nullptr);
    EXPECT_EQ(ParsedLog::Field(*track2, "Unconfirmed frames"), "1");
    EXPECT_EQ(ParsedLog::Field(*track2, "Unreadable frames"), "0");
    EXPECT_EQ(ParsedLog::Field(*track2, "Unconfirmed within"), "00:00:10-00:00:14 (LBA 50-54)");
    EXPECT_EQ(ParsedLog::Field(*track2, "Unreadable at"), "");
    EXPECT_EQ(ParsedLog::Field(*log.Block("Track 1"), "Unconfirmed frames"), "0");
    const QStringList* summary = log.Block("Summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(ParsedLog::Field(*summary, "Tracks with read errors"), "1");
    EXPECT_EQ(ParsedLog::Field(*summary, "Outcome"), "read errors in 1 track");
}

// ---- Test and copy -------------------------------------------------------------------------

TEST_F(ExactExtractTest, TestAndCopyFailsATrackWhosePassesReadDifferentAudio) {
    // drift=52: the 13th frame of track 2 reads the same within a pass (secure reading agrees
    // with itself) but differently the second time it is delivered.
    const struct {
        const char* faults;
        bool testAndCopy;
        bool secure;
        bool fails;
    } cases[] = {
        {"", true, true, false},
        {"offset=-30", true, true, false}, // corrected reads straddle frames: still equal
        {"drift=52", true, true, true},
        {"drift=52", true, false, true},
        {"drift=52", false, true, false}, // one pass cannot see it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + (c.testAndCopy ? " test" : "") +
                     (c.secure ? " secure" : ""));
        InsertDisc({40, 31, 25}, c.faults);
        if (std::string(c.faults) == "offset=-30") {
            ASSERT_TRUE(reader->SetReadOffset(input.drive, -30));
        }
        reader->SetSecureReading(c.secure);
        options.testAndCopy = c.testAndCopy;
        options.accurateRipLookup = false;
        const JobResult result = Run();
        const QStringList lines = Lines(result);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(result.status, c.fails ? JobStatus::Failed : JobStatus::Succeeded)
            << result.message.toStdString();
        EXPECT_EQ(lines.front(), c.fails ? QStringLiteral("Test and copy read different audio in 1 "
                                                          "track: 2.")
                                         : QString::fromLatin1(kCompleteSuccessMessage));
        const ParsedLog log = LogOf(result);
        const QStringList* summary = log.Block("Summary");
        ASSERT_NE(summary, nullptr);
        // Three outcomes: no such line without a test pass, else 1 or 0 according to whether track
        // 2 drifted.
        EXPECT_EQ(ParsedLog::Field(*summary, "Tracks whose test and copy differ"),
                  c.testAndCopy ? (c.fails ? "1" : "0") : "");
        EXPECT_EQ(ParsedLog::Field(*summary, "Outcome")
                      .startsWith("test and copy differ in 1 "
                                  "track"),
                  c.fails);
        for (const auto& t : AudioTracks()) {
            SCOPED_TRACE(t.number);
            const QStringList* block = log.Block(QStringLiteral("Track %1").arg(t.number));
            ASSERT_NE(block, nullptr);
            // Only track 2 holds LBA 52, as it spans 40 to 70, so the other tracks have to agree
            // even in a failing case.
            const bool drifted = c.fails && t.number == 2;
            // The copy pass's audio, as written.
            const QString copy = QString::fromStdString(Hex(static_cast<uint32_t>(::crc32(
                0L, FileAudio(t.number).data(), static_cast<uInt>(FileAudio(t.number).size())))));
            EXPECT_EQ(ParsedLog::Field(*block, "Copy CRC32"), c.testAndCopy ? copy : QString());
            if (!c.testAndCopy) {
                EXPECT_EQ(ParsedLog::Field(*block, "Test CRC32"), "");
                continue;
            }
            // The test pass read the image's audio (a drifting frame drifts only later).
            if (c.faults[0] != 'o') {
                // The offset case is left out because correcting by -30 fills the first 30 samples
                // of track 1 with silence, and its CRC is then not the image's.
                const QString image = QString::fromStdString(Hex(Sums(t.number - 1).crc));
                EXPECT_EQ(ParsedLog::Field(*block, "Test CRC32"), image);
                // With a drifting frame the copy must differ from the image, without one it must
                // equal it; both directions are checked.
                EXPECT_EQ(copy == image, !drifted);
            }
            EXPECT_EQ(ParsedLog::Field(*block, "Test and copy"),
                      drifted ? "FAILED: the two passes read different audio"
                              : "the same audio in both passes");
            // The message repeats both checksums for each track, so the Test CRC32 is taken from
            // the log and the two reports must agree.
            const QString line = QStringLiteral("Track %1: test CRC32 %2, copy CRC32 %3, %4")
                                     .arg(t.number)
                                     .arg(ParsedLog::Field(*block, "Test CRC32"), copy,
                                          drifted ? QStringLiteral("DIFFERENT: not a good copy")
                                                  : QStringLiteral("the same"));
            EXPECT_TRUE(lines.contains(line)) << result.message.toStdString();
        }
        // Clears the files of this case, so the next one cannot pass on audio left behind;
        // InsertDisc makes the folder again.
        fs::remove_all(out);
    }
}

TEST_F(ExactExtractTest, WithoutSecureReadingAFailingFrameCutsTheReadShort) {
    // One track from LBA 0, so disc and track positions are the same number here.
    InsertDisc({30}, "fail=7");
    reader->SetSecureReading(false);
    options.accurateRipLookup = false;
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    const ParsedLog log = LogOf(result);
    EXPECT_EQ(ParsedLog::Field(log.blocks[1], "Read mode"), "single (each frame read once)");
    const QStringList* track = log.Block("Track 1");
    ASSERT_NE(track, nullptr);
    // The read of frames 5..9 stops at frame 7: frames 7, 8 and 9 never arrive.
    EXPECT_EQ(ParsedLog::Field(*track, "Unreadable frames"), "3");
    EXPECT_EQ(ParsedLog::Field(*track, "Unreadable at"), "00:00:07-00:00:09 (LBA 7-9)");
    EXPECT_EQ(ParsedLog::Field(*track, "Unconfirmed frames"), "0");
    EXPECT_TRUE(result.message.contains(": 3 unreadable frames at 00:00:07-00:00:09 (LBA 7-9)"))
        << result.message.toStdString();
    EXPECT_EQ(server.ConnectionCount(), 0) << "lookups off asks nobody";
}

// ---- AccurateRip through the job ------------------------------------------------------------

Pressing MakePressing(const accuraterip::DiscIds& ids, const std::vector<uint32_t>& sums,
                      int confidence) {
    Pressing p;
    p.ids = ids;
    for (uint32_t sum : sums)
        p.tracks.push_back({static_cast<uint8_t>(confidence), sum, 0});
    return p;
}

TEST_F(ExactExtractTest, TheDatabaseVerdictsReachTheMessageAndTheLog) {
    struct Case {
        const char* name;
        // What the server says, from the disc's ids and the true checksums of its tracks.
        std::function<void(LoopbackCddbServer&, const accuraterip::DiscIds&,
                           const std::vector<Reference>&)>
            serve;
        bool closedPort;
        const char* summary;
        std::vector<const char*> verdicts; // per track, as the log says
    };
    const std::vector<Case> cases = {
        {"every track matches, v2 and v1 pressings",
         [](LoopbackCddbServer& s, const accuraterip::DiscIds& ids,
            const std::vector<Reference>& sums) {
             // The confidences of both pressings add up to 9, and the match comes from the one
             // with 7, hence 7 of 9. The wrong checksum for track 2 in the second pressing must
             // not spoil its match in the first.
             s.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile(
                 {MakePressing(ids, {sums[0].v2, sums[1].v2, sums[2].v2}, 7),
                  MakePressing(ids, {sums[0].v1, 0xDEAD, sums[2].v1}, 2)})));
         },
         false,
         "AccurateRip: 3 of 3 tracks accurately ripped",
         {"Accurately ripped (confidence 7 of 9, v2)", "Accurately ripped (confidence 7 of 9, v2)",
          "Accurately ripped (confidence 7 of 9, v2)"}},
        {"the middle track does not match",
         [](LoopbackCddbServer& s, const accuraterip::DiscIds& ids,
            const std::vector<Reference>& sums) {
             // Track 1 is listed by its v1 sum and track 2 by a sum with the lowest bit flipped to
             // spoil the match. The single pressing has confidence 4, which gives both the 4 of 4
             // and the 4 submissions.
             s.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile(
                 {MakePressing(ids, {sums[0].v1, sums[1].v2 ^ 1, sums[2].v2}, 4)})));
         },
         false,
         "AccurateRip: 2 of 3 tracks accurately ripped, 1 not matching the database",
         {"Accurately ripped (confidence 4 of 4, v1)",
          "Not accurately ripped: the database holds other checksums (4 submissions)",
          "Accurately ripped (confidence 4 of 4, v2)"}},
        {"not in the database",
         [](LoopbackCddbServer& s, const accuraterip::DiscIds&, const std::vector<Reference>&) {
             s.Enqueue(LoopbackCddbServer::Http("", "404 Not Found"));
         },
         false,
         "AccurateRip: the disc is not in the database",
         {"Not in the AccurateRip database", "Not in the AccurateRip database",
          "Not in the AccurateRip database"}},
        {"only another disc's pressings",
         [](LoopbackCddbServer& s, const accuraterip::DiscIds& ids,
            const std::vector<Reference>& sums) {
             // Right checksums under a foreign id: a pressing may count only when its ids are the
             // disc's own, so the verdict is the same as for a disc the database lacks.
             accuraterip::DiscIds other = ids;
             other.id1 ^= 0x100;
             s.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile(
                 {MakePressing(other, {sums[0].v2, sums[1].v2, sums[2].v2}, 9)})));
         },
         false,
         "AccurateRip: the disc is not in the database",
         {"Not in the AccurateRip database", "Not in the AccurateRip database",
          "Not in the AccurateRip database"}},
        {"server unreachable",
         [](LoopbackCddbServer&, const accuraterip::DiscIds&, const std::vector<Reference>&) {},
         true,
         "AccurateRip: the database could not be reached (cannot connect to 127.0.0.1)",
         {"AccurateRip database not reachable (cannot connect to 127.0.0.1)",
          "AccurateRip database not reachable (cannot connect to 127.0.0.1)",
          "AccurateRip database not reachable (cannot connect to 127.0.0.1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the server port back to the loopback server's, so the closed port chosen below
        // affects its own case only.
        InsertDisc({40, 31, 25});
        const std::vector<Reference> sums = {Sums(0), Sums(1), Sums(2)};
        // The reply must be queued before Run, which is when the job connects.
        c.serve(server, Ids(), sums);
        if (c.closedPort)
            options.server.port = ClosedPort();
        const JobResult result = Run();
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        const QStringList lines = Lines(result);
        ASSERT_EQ(lines.size(), 3) << result.message.toStdString();
        EXPECT_EQ(lines[0], kCompleteSuccessMessage);
        EXPECT_EQ(lines[1], c.summary);
        const ParsedLog log = LogOf(result);
        for (int n = 1; n <= 3; ++n) {
            const QStringList* track = log.Block(QStringLiteral("Track %1").arg(n));
            ASSERT_NE(track, nullptr);
            EXPECT_EQ(ParsedLog::Field(*track, "AccurateRip"), c.verdicts[n - 1]) << n;
        }
        if (!c.closedPort) {
            const auto requests = server.Requests();
            ASSERT_FALSE(requests.empty());
            // Starting the search at 4 skips the space after GET and finds the one before the
            // protocol version, which leaves method and path.
            EXPECT_EQ(requests.back().substr(0, requests.back().find(' ', 4)),
                      "GET " + accuraterip::ResultFilePath(Ids()));
        }
    }
}

// ---- A drive's read offset --------------------------------------------------------------

TEST_F(ExactExtractTest, ReadOffsetCorrectedRipsAreTheImageAndMatchTheDatabase) {
    // Offsets in samples, both ways: 6 and -30 stay well inside a frame of 588, 667 exceeds one
    // frame, and -1164 falls 12 short of two.
    for (const int offset : {6, -30, 667, -1164}) {
        SCOPED_TRACE(offset);
        for (const bool corrected : {true, false}) {
            SCOPED_TRACE(corrected ? "corrected" : "uncorrected");
            InsertDisc({40, 31, 25}, "offset=" + std::to_string(offset));
            // The drive shifts in both halves; only the corrected one tells the reader so.
            if (corrected) {
                ASSERT_TRUE(reader->SetReadOffset(input.drive, offset));
            }
            const std::vector<Reference> sums = {Sums(0), Sums(1), Sums(2)};
            server.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile(
                {MakePressing(Ids(), {sums[0].v2, sums[1].v2, sums[2].v2}, 5)})));
            const JobResult result = Run();
            ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

            const std::vector<uint8_t> disc = tools::ReadImageFrames(image, 0, image.leadOut);
            const long discSamples = long{image.leadOut} * kSamplesPerFrame;
            const ParsedLog log = LogOf(result);
            for (const auto& t : AudioTracks()) {
                SCOPED_TRACE(t.number);
                const long first = long{t.startLba} * kSamplesPerFrame;
                const long samples = long{t.frames} * kSamplesPerFrame;
                // Uncorrected, every sample comes `offset` late; corrected, the image's own,
                // with silence where that would need the drive to read outside the disc.
                std::vector<uint8_t> expected(static_cast<std::size_t>(samples) * 4, 0);
                // filledFrom is the first silent sample of the track, -1 while there is none, and
                // filled counts them.
                long filledFrom = -1, filled = 0;
                for (long i = 0; i < samples; ++i) {
                    // With an uncorrected offset of 6, sample 10 of the file is sample 4 of the
                    // disc counted from the track's start.
                    const long from = corrected ? first + i : first + i - offset;
                    // To deliver the sample at from, a drive that is offset samples late must be
                    // asked for from + offset, and that position has to lie on the disc. For 667,
                    // sample 14032 of the 14700 in track 3 is the last one available, so 14033 to
                    // 14699 are filled.
                    const bool outside = corrected
                                             ? from + offset < 0 || from + offset >= discSamples
                                             : from < 0 || from >= discSamples;
                    if (outside) {
                        filledFrom = filledFrom < 0 ? i : filledFrom;
                        ++filled;
                        continue;
                    }
                    std::memcpy(expected.data() + i * 4, disc.data() + from * 4, 4);
                }
                ASSERT_TRUE(FileAudio(t.number) == expected);
                const QStringList* block = log.Block(QStringLiteral("Track %1").arg(t.number));
                ASSERT_NE(block, nullptr);
                const QString said = ParsedLog::Field(*block, "Filled with silence");
                if (corrected && filled > 0)
                    EXPECT_EQ(said, QStringLiteral("samples %1-%2 of the track (%3 samples %4)")
                                        .arg(filledFrom)
                                        .arg(filledFrom + filled - 1)
                                        .arg(filled)
                                        .arg(offset < 0 ? "before the disc's start"
                                                        : "past the lead-out"));
                else
                    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
            }
            const QStringList* head = log.Block(log.blocks.front().front());
            ASSERT_NE(head, nullptr);
            bool named = false;
            // Looks in every block, as just the field matters here. A positive offset is written
            // with a plus sign, a negative one has its own, and an uncorrected drive says 0
            // samples.
            for (const QStringList& block : log.blocks)
                named = named || ParsedLog::Field(block, "Read offset correction") ==
                                     QStringLiteral("%1%2 samples")
                                         .arg(corrected && offset > 0 ? "+" : "")
                                         .arg(corrected ? offset : 0);
            EXPECT_TRUE(named);
            // Filled samples do not spoil the match: the checksums leave out 2939 samples at the
            // start of the disc's first track and 2940 at the end of its last, more than the 1164
            // that are filled at most. Uncorrected, the shift changes every track's sums.
            EXPECT_EQ(Lines(result)[1], corrected
                                            ? "AccurateRip: 3 of 3 tracks accurately ripped"
                                            : "AccurateRip: 0 of 3 tracks accurately ripped, 3 "
                                              "not matching the database");
        }
    }
}

TEST_F(ExactExtractTest, AServerThatNeverAnswersHoldsTheJobOnlyWithinItsBounds) {
    InsertDisc({20});
    LoopbackCddbServer::Reply silent;
    silent.silent = true;
    server.Enqueue(silent);
    // Short bounds for one step and for the whole exchange, set after InsertDisc; the 3 seconds
    // allowed below leave room for the rip itself.
    options.server.stepTimeout = 300ms;
    options.server.exchangeTimeout = 600ms;
    const auto start = std::chrono::steady_clock::now();
    const JobResult result = Run();
    const auto took = std::chrono::steady_clock::now() - start;
    // A lookup that fails leaves the rip a success; the message tells that the database gave no
    // answer.
    EXPECT_EQ(result.status, JobStatus::Succeeded);
    EXPECT_LT(took, 3s);
    const QStringList lines = Lines(result);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].startsWith("AccurateRip: the database could not be reached ("))
        << lines[1].toStdString();
}

TEST_F(ExactExtractTest, AStopDoesNotWaitForTheDatabase) {
    InsertDisc({40, 40});
    LoopbackCddbServer::Reply silent;
    silent.silent = true;
    server.Enqueue(silent);
    // Stops once the second of two tracks has got to position 10, so one track is finished and one
    // is cut off.
    progress.onEvent = [](test::RecordingProgress& p) {
        if (p.totalText == "2/2" && p.currentPosition >= 10)
            p.Stop();
    };
    const auto start = std::chrono::steady_clock::now();
    const JobResult result = Run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << "the 5 s step bound is not waited";
    EXPECT_EQ(result.status, JobStatus::Stopped);
    // With no message there is no path to the log, so it is looked for in the folder instead.
    EXPECT_TRUE(result.message.isEmpty());
    // The finished track has its log all the same.
    const std::vector<std::string> logs = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().extension() == ".log")
                names.push_back(e.path().filename().string());
        return names;
    }();
    ASSERT_EQ(logs.size(), 1u);
    QFile file(QString::fromStdString((out / logs[0]).string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const ParsedLog log = ParseLog(QString::fromUtf8(file.readAll()));
    EXPECT_EQ(ParsedLog::Field(*log.Block("Track 2"), "Result"), "stopped, no file");
    // The heading, the result and one more line, far fewer than a finished track has.
    EXPECT_EQ(log.Block("Track 2")->size(), 3);
}

TEST_F(ExactExtractTest, AJobEndedBeforeItsFirstTrackAsksNobodyAndWritesNoLog) {
    InsertDisc({20, 20});
    // Points into a folder that does not exist, and after InsertDisc, which sets the folder too.
    // The parent folder itself exists and must stay empty.
    input.wavFolder = QString::fromStdString((out / "missing").string());
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    EXPECT_EQ(result.message.split('\n').size(), 2) << "the job's own message, nothing added";
    EXPECT_EQ(server.ConnectionCount(), 0);
    EXPECT_TRUE(fs::is_empty(out));
}

// ---- The log of a clean rip -----------------------------------------------------------------

TEST_F(ExactExtractTest, TheLogOfACleanRipHoldsEveryField) {
    // A pre-emphasised middle track and a data track after the audio: the last audio track is
    // still the disc's last for the checksums.
    InsertDisc({40, 31, 25}, {}, tools::DiscOptions{tools::DiscStyle::Tones, 300, {"", "PRE", ""}});
    // A slash cannot be part of a file name, so the log's name gets a hyphen for it, while the
    // Artist field keeps the text as given.
    artist = QStringLiteral("Ärtist / Band");
    album = QStringLiteral("Live");
    const std::vector<Reference> sums = {Sums(0), Sums(1), Sums(2)};
    server.Enqueue(LoopbackCddbServer::Http(accuraterip::BuildResultFile(
        {MakePressing(Ids(), {sums[0].v2, sums[1].v2, sums[2].v2}, 5)})));
    // The log's time has whole seconds and may round down to just before this moment, so a second
    // is allowed on either side.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    QString path;
    const ParsedLog log = LogOf(result, &path);
    EXPECT_EQ(path, QString::fromStdString((out / "Ärtist - Band - Live.log").string()));
    EXPECT_EQ(Lines(result)[1], "AccurateRip: 3 of 3 tracks accurately ripped");

    ASSERT_GE(log.blocks.size(), 4u);
    const QStringList& head = log.blocks[0];
    EXPECT_EQ(head[0], QStringLiteral("Korvala %1 rip log").arg(kAppVersion));
    const QDateTime when = QDateTime::fromString(ParsedLog::Field(head, "Extracted"), Qt::ISODate);
    EXPECT_TRUE(when.isValid());
    EXPECT_GE(when, before);
    EXPECT_LE(when, QDateTime::currentDateTime().addSecs(1));

    const QStringList& setup = log.blocks[1];
    EXPECT_EQ(ParsedLog::Field(setup, "Drive"), "disc: Virtual CD");
    EXPECT_EQ(ParsedLog::Field(setup, "Read mode"),
              "secure (each frame read until two reads agree)");
    EXPECT_EQ(ParsedLog::Field(setup, "AccurateRip lookup"), "on");

    const QStringList* disc = log.Block("Disc");
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(ParsedLog::Field(*disc, "Artist"), artist);
    EXPECT_EQ(ParsedLog::Field(*disc, "Album"), album);
    // The CDDB id as libdiscid computes it.
    std::vector<int> offsets = {image.leadOut + 150};
    // libdiscid expects the lead-out first and then the track starts, in absolute sectors that
    // include the 150 frames before LBA 0.
    for (const auto& t : image.tracks)
        offsets.push_back(t.startLba + 150);
    DiscId* id = discid_new();
    ASSERT_TRUE(discid_put(id, 1, static_cast<int>(image.tracks.size()), offsets.data()));
    // The id string belongs to the DiscId object, so it is compared before discid_free.
    EXPECT_EQ(ParsedLog::Field(*disc, "CDDB disc id"), discid_get_freedb_id(id));
    discid_free(id);
    const accuraterip::DiscIds ids = Ids();
    char idText[64];
    // Data tracks are not counted here: the disc has four tracks, three of them audio.
    std::snprintf(idText, sizeof idText, "%08x-%08x-%08x (3 audio tracks)", ids.id1, ids.id2,
                  ids.cddb);
    EXPECT_EQ(ParsedLog::Field(*disc, "AccurateRip ids"), idText);

    const QStringList* toc = log.Block("TOC");
    ASSERT_NE(toc, nullptr);
    ASSERT_EQ(toc->size(), 1 + 1 + 4 + 1); // heading, column names, four tracks, lead-out
    for (std::size_t i = 0; i < image.tracks.size(); ++i) {
        const auto& t = image.tracks[i];
        // Row 0 is the heading and row 1 the column names, so the track at index i stands in row i
        // + 2.
        QStringList cells = (*toc)[static_cast<int>(i) + 2].split('|');
        for (QString& cell : cells)
            cell = cell.trimmed();
        ASSERT_EQ(cells.size(), 7);
        EXPECT_EQ(cells[0].toInt(), t.number);
        EXPECT_EQ(cells[1].toInt(), t.startLba);
        EXPECT_EQ(cells[4].toInt(), t.frames);
        EXPECT_EQ(cells[5], t.data ? "data" : "audio");
        EXPECT_EQ(cells[6], t.number == 2 ? "yes" : "no") << "track " << t.number;
    }
    // The fourth column is the length as minutes, seconds and frames; track 1's 40 frames stay
    // below one second.
    EXPECT_EQ((*toc)[2].split('|')[3].trimmed(), "00:00:40");
    // Just the part before the first space is read, so text after the number does not disturb the
    // conversion.
    EXPECT_EQ(ParsedLog::Field(*toc, "Lead-out").section(' ', 0, 0).toInt(), image.leadOut);

    const auto audio = AudioTracks();
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const int n = audio[i].number;
        SCOPED_TRACE(n);
        const QStringList* track = log.Block(QStringLiteral("Track %1").arg(n));
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(ParsedLog::Field(*track, "File"),
                  QString::fromStdString((out / ("Track" + std::to_string(n) + ".wav")).string()));
        EXPECT_EQ(ParsedLog::Field(*track, "Result"), "written");
        // All audio tracks here are shorter than 75 frames, so minutes and seconds are zero and
        // the frame count fills the last field.
        EXPECT_EQ(ParsedLog::Field(*track, "Length"),
                  QStringLiteral("00:00:%1 (%2 frames)")
                      .arg(audio[i].frames, 2, 10, QLatin1Char('0'))
                      .arg(audio[i].frames));
        // The CRC covers the audio as the file holds it.
        const std::vector<uint8_t> file = FileAudio(n);
        EXPECT_EQ(
            ParsedLog::Field(*track, "CRC32").toStdString(),
            Hex(static_cast<uint32_t>(::crc32(0L, file.data(), static_cast<uInt>(file.size())))));
        // Holding the logged CRC against both the file and the image shows that reading and
        // writing each left the audio unchanged.
        EXPECT_EQ(ParsedLog::Field(*track, "CRC32").toStdString(), Hex(sums[i].crc));
        EXPECT_EQ(ParsedLog::Field(*track, "AccurateRip v1").toStdString(), Hex(sums[i].v1));
        EXPECT_EQ(ParsedLog::Field(*track, "AccurateRip v2").toStdString(), Hex(sums[i].v2));
        EXPECT_EQ(ParsedLog::Field(*track, "AccurateRip"),
                  "Accurately ripped (confidence 5 of 5, v2)");
        EXPECT_EQ(ParsedLog::Field(*track, "Unconfirmed frames"), "0");
        EXPECT_EQ(ParsedLog::Field(*track, "Unreadable frames"), "0");
    }
    // The data track was ticked too: it is copied, but not held against the disc.
    const QStringList* data = log.Block("Track 4");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(ParsedLog::Field(*data, "Result"), "written");
    EXPECT_EQ(ParsedLog::Field(*data, "AccurateRip"), "not checked (data track)");
    EXPECT_EQ(ParsedLog::Field(*data, "AccurateRip v1"), "");

    const QStringList* summary = log.Block("Summary");
    ASSERT_NE(summary, nullptr);
    // The data track counts as written but not among the tracks checked, hence 4 here and 3 of 3
    // below.
    EXPECT_EQ(ParsedLog::Field(*summary, "Tracks written"), "4");
    EXPECT_EQ(ParsedLog::Field(*summary, "Tracks with read errors"), "0");
    EXPECT_EQ(ParsedLog::Field(*summary, "Accurately ripped"), "3 of 3");
    EXPECT_TRUE(summary->contains("AccurateRip: 3 of 3 tracks accurately ripped"));
    EXPECT_EQ(ParsedLog::Field(*summary, "Outcome"),
              "every track read without error and confirmed by AccurateRip");
}

TEST_F(ExactExtractTest, TheLogIsNamedAfterTheDiscIdWhenTheTagsCannotNameIt) {
    InsertDisc({30});
    options.accurateRipLookup = false;
    char name[16];
    std::snprintf(name, sizeof name, "%08x.log", Ids().cddb);
    // No tags at all, and then a blank and two dots, neither of which makes a usable file name;
    // both have to fall back to the same name.
    for (const auto& [a, b] :
         {std::pair{QString(), QString()}, std::pair{QString(" "), QString("..")}}) {
        artist = a;
        album = b;
        QString path;
        LogOf(Run(), &path);
        EXPECT_EQ(path, QString::fromStdString((out / name).string())) << b.toStdString();
    }
}

TEST_F(ExactExtractTest, ALogThatCannotBeWrittenIsNoSuccess) {
    InsertDisc({30});
    options.accurateRipLookup = false;
    artist = "Artist";
    album = "Album";
    fs::create_directory(out / "Artist - Album.log"); // a folder where the log goes
    const JobResult result = Run();
    EXPECT_EQ(result.status, JobStatus::Failed);
    const QStringList lines = Lines(result);
    // The missing log replaces the usual success text, and its path and the reason take two lines
    // of their own.
    ASSERT_EQ(lines.size(), 4) << result.message.toStdString();
    EXPECT_EQ(lines[0], "Every track was read without error, but the rip log is missing.");
    EXPECT_EQ(lines[2], "The rip log could not be written: " +
                            QString::fromStdString((out / "Artist - Album.log").string()));
    EXPECT_FALSE(lines[3].isEmpty());
    // The folder in the way must still be there, and the ripped track is kept even though the job
    // counts as failed.
    EXPECT_TRUE(fs::is_directory(out / "Artist - Album.log"));
    EXPECT_TRUE(fs::exists(out / "Track1.wav"));
}

TEST_F(ExactExtractTest, LongNamesAreCutSoTheLogAndItsTemporaryNameFit) {
    InsertDisc({30});
    options.accurateRipLookup = false;
    artist = QString(200, 'a');
    album = QString(200, 'b');
    QString path;
    const JobResult result = Run();
    EXPECT_EQ(Lines(result).front(), kCompleteSuccessMessage) << result.message.toStdString();
    LogOf(result, &path);
    const QString name = QFileInfo(path).fileName();
    // The artist survives whole and the cut falls on the album, so 200 letters, the separator and
    // at least one b remain.
    EXPECT_TRUE(name.startsWith(QString(200, 'a') + " - b")) << name.toStdString();
    EXPECT_TRUE(name.endsWith(".log"));
    // File names are limited to 255 bytes on common file systems, counted in UTF-8 here, and 32
    // are kept free for the temporary name, so the log's own name may take 223.
    EXPECT_LE(name.toUtf8().size() + 32, 255);
}

TEST_F(ExactExtractTest, ATrackRenamedForAnEarlierOneIsNamedInTheMessageAndTheLog) {
    InsertDisc({20, 21});
    options.accurateRipLookup = false;
    // Set after InsertDisc, which gives the rows their table names. Two equal captions would make
    // both tracks Interlude.wav, so the later one gets a number.
    input.rows[0].caption = input.rows[1].caption = "Interlude";
    const JobResult result = Run();
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    const QString second = QString::fromStdString((out / "Interlude (2).wav").string());
    EXPECT_EQ(Lines(result)[1],
              "Track 2 was written as " + second + ": track 1 has the same name.");
    const ParsedLog log = LogOf(result);
    const QStringList* track2 = log.Block("Track 2");
    ASSERT_NE(track2, nullptr);
    EXPECT_EQ(ParsedLog::Field(*track2, "File"), second);
    EXPECT_EQ(ParsedLog::Field(*track2, "Renamed"),
              "from \"Interlude\": the file of track 1 of this rip has that name");
    // The first track keeps its name and must not carry the field.
    EXPECT_EQ(ParsedLog::Field(*log.Block("Track 1"), "Renamed"), "");
}

} // namespace
} // namespace korvala
