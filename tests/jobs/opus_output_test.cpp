// Opus rips of generated discs, checked with opusdec (length at 48 kHz, pre-skip honoured) and
// TagLib (the comments), and the in-place comment patch on its own.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "jobs/ogg_opus_tags.h"
#include "jobs/opus_writer.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <taglib/opusfile.h>
#include <taglib/xiphcomment.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::FakeExtractInput;
using test::RecordingProgress;

// Counts the drives that ListDrives reports as physical; InsertDisc takes the number as the index
// of the virtual drive. With no real drive that index is 0, with two it is 2, which relies on
// physical drives being listed first.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// Reads unformatted, so whitespace and zero bytes survive. A file that cannot be opened gives an
// empty vector, which OpusDec turns into a failed decode and PreSkip into -1.
std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

uint32_t Le32(const char* p) {
    // The bytes are taken as unsigned because a plain char of 0x80 or more may be negative and
    // would fill the higher bytes with ones. For example 00 EE 02 00 gives 0x0002EE00 = 192000,
    // the byte length of one second of 16-bit stereo at 48 kHz.
    const auto* u = reinterpret_cast<const uint8_t*>(p);
    return uint32_t{u[0]} | (uint32_t{u[1]} << 8) | (uint32_t{u[2]} << 16) | (uint32_t{u[3]} << 24);
}

// What opusdec makes of a file at 48 kHz: 16-bit stereo samples, pre-skip and end trim applied.
struct Decoded {
    // True only if opusdec exited with 0 and left at least a whole header; otherwise `samples`
    // stays empty.
    bool ok = false;
    // Left and right alternate, so there are two entries for each instant at 48 kHz.
    std::vector<int16_t> samples;
};

Decoded OpusDec(const fs::path& file) {
    const fs::path wav = file.string() + ".decoded.wav";
    const std::string command =
        "opusdec --quiet --rate 48000 '" + file.string() + "' '" + wav.string() + "'";
    Decoded d;
    d.ok = std::system(command.c_str()) == 0;
    const std::vector<char> bytes = Bytes(wav);
    // Removed before the checks below, so a failed decode leaves no stray WAV among the rips.
    // Removing a file that was never made is not an error.
    fs::remove(wav);
    // opusdec writes a plain 44-byte header: the data chunk's length is at 40.
    if (!d.ok || bytes.size() < 44) {
        d.ok = false;
        return d;
    }
    // The announced length is capped by the bytes that really follow the header, so the copy below
    // cannot read past the buffer.
    const std::size_t length = std::min<std::size_t>(Le32(bytes.data() + 40), bytes.size() - 44);
    d.samples.resize(length / 2);
    std::memcpy(d.samples.data(), bytes.data() + 44, d.samples.size() * 2);
    return d;
}

// The pre-skip the identification header announces, in 48 kHz samples.
int PreSkip(const fs::path& file) {
    const std::vector<char> bytes = Bytes(file);
    // The identification header sits in the first Ogg page, so the start of the file is enough to
    // search. A shorter file is searched whole.
    const std::string head(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64));
    const std::size_t at = head.find("OpusHead");
    if (at == std::string::npos)
        return -1;
    // Eight letters of magic, a version byte and a channel count come first, then the pre-skip as
    // 16 bits, low byte first: 38 01 is 0x0138 = 312. The -1 above fails the callers' lower bound.
    return static_cast<uint8_t>(bytes[at + 10]) | (static_cast<uint8_t>(bytes[at + 11]) << 8);
}

class OpusOutputTest : public ::testing::Test {
protected:
    // Makes a virtual disc with one track for each entry of `frames`, a length in CD frames, and
    // fills `input` as a window would: every row ticked and captioned with its track's name. A
    // test calls this before Run, and changes captions in between if it needs to.
    void InsertDisc(const std::vector<int>& frames) {
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", frames,
                                      tools::DiscOptions{tools::DiscStyle::Tones, 0, {}});
        reader = std::make_unique<TCDRip>(dialogs);
        control = std::make_unique<TCDControl>();
        input.drive = PhysicalDriveCount();
        control->SelectDrive(input.drive);
        disc = ReadDisc(*reader, input.drive);
        input.table = TrackInfoTable(disc);
        ASSERT_FALSE(input.table.empty());
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({true, QString::fromLatin1(t.Name)});
        // Both folders point to the same place, so the files are found in `out` whichever folder
        // the format uses.
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    }

    // Builds the request from `input` and `fields` as they stand now, then rips on the calling
    // thread, so everything is written when it returns. ReplayGain is off to keep its comments out
    // of the files.
    JobResult Run(int bitrate, const std::function<void(ExtractRequest&)>& adjust = {}) {
        ExtractRequest request = input.Request(fields, false);
        request.format = OutputFormat::Opus;
        request.opusBitrate = bitrate;
        request.replayGain = false;
        request.disc = disc;
        // Comes last so that a test can override any of the settings above, and reach tags that
        // `fields` has no place for.
        if (adjust)
            adjust(request);
        JobControl jobControl;
        // The recorder holds a pointer to a local object, so it is cleared again before this
        // function returns.
        progress.control = &jobControl;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress);
        progress.control = nullptr;
        return result;
    }

    // Declared first and so destroyed last: the temporary folder outlives the disc image and the
    // reader.
    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    Disc disc;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    TLameEnc encoder;
    FakeExtractInput input;
    // Copied into each track's tags when Run builds the request; later changes do not reach that
    // rip.
    TTagFields fields;
    RecordingProgress progress;
    fs::path out;
};

// A CD frame is 588 samples at 44.1 kHz, exactly 640 at 48 kHz: every length is exact, the
// shortest track (one frame, less than one Opus packet) included. The bitrate is the one asked.
TEST_F(OpusOutputTest, EachTrackDecodesToItsExactLengthAt48kHzAtTheBitrateAsked) {
    InsertDisc({75 * 20 + 7, 1, 402});
    for (const int bitrate : {kOpusMinBitrate, kOpusMaxBitrate}) {
        SCOPED_TRACE(bitrate);
        const JobResult result = Run(bitrate);
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            const fs::path file = out / ("Track" + std::to_string(row + 1) + ".opus");
            const Decoded d = OpusDec(file);
            ASSERT_TRUE(d.ok);
            const int frames = input.table[static_cast<std::size_t>(row)].Frames;
            EXPECT_EQ(d.samples.size(), static_cast<std::size_t>(frames) * 640 * 2);
            // The encoder's look-ahead and the resampler's delay, in 48 kHz samples.
            EXPECT_GE(PreSkip(file), 312);
            EXPECT_LT(PreSkip(file), 1000);
            if (row == 0) {
                const double seconds = frames / 75.0;
                const double kbits = static_cast<double>(fs::file_size(file)) * 8 / 1000 / seconds;
                // Free VBR spends more than the average asked on steady tones, never much
                // less: the encoder's default rate, or the kbit/s taken as bit/s, falls outside.
                EXPECT_GE(kbits, bitrate * 0.75);
                EXPECT_LE(kbits, bitrate * 1.5);
            }
        }
    }
}

// The tone's audio comes back in place: a wrong pre-skip would shift it, a wrong end cut it.
TEST_F(OpusOutputTest, TheDecodedAudioLinesUpWithTheTrack) {
    InsertDisc({75 * 3});
    const JobResult result = Run(kOpusDefaultBitrate);
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    const Decoded d = OpusDec(out / "Track1.opus");
    ASSERT_TRUE(d.ok);
    // The source at 48 kHz by linear interpolation, left channel, compared by correlation at
    // shifts around zero: the best lies at zero.
    const std::vector<uint8_t> pcm = tools::ReadImageFrames(image, input.table[0].StartLBA, 75 * 3);
    // Gives the left channel at a fractional 44.1 kHz position: 10.25 is a quarter of the way from
    // sample 10 to sample 11. Four bytes make one stereo sample, the left one first. Positions
    // without a following sample count as silence.
    const auto source = [&](double at) {
        const auto i = static_cast<std::size_t>(at);
        const auto s = [&](std::size_t k) {
            return static_cast<double>(static_cast<int16_t>(pcm[4 * k] | (pcm[4 * k + 1] << 8)));
        };
        return i + 1 < pcm.size() / 4 ? s(i) + (s(i + 1) - s(i)) * (at - static_cast<double>(i))
                                      : 0.0;
    };
    int best = 0;
    // Lower than any sum the loop can produce, since a correlation may well be negative.
    double bestScore = -1e300;
    for (int shift = -40; shift <= 40; ++shift) {
        double score = 0;
        // The window runs from 0.1 to 0.3 seconds, so a shift of 40 either way stays inside the
        // three decoded seconds. Sample n at 48 kHz is matched with n * 0.91875 in the source:
        // 4800 with 4410. The cast to long lets a negative shift subtract without wrapping.
        for (std::size_t n = 4800; n < 4800 + 9600; ++n)
            score += d.samples[2 * static_cast<std::size_t>(static_cast<long>(n) + shift)] *
                     source(static_cast<double>(n) * 44100.0 / 48000.0);
        // Strictly greater, so of equal scores the lowest shift is kept.
        if (score > bestScore) {
            bestScore = score;
            best = shift;
        }
    }
    EXPECT_EQ(best, 0);
}

// The first track has only what the fields and the disc supply, the second also the release tags,
// so one rip covers both presence and absence.
TEST_F(OpusOutputTest, VorbisCommentsCarryTheTrackDiscAndReleaseAsTagLibReadsThem) {
    InsertDisc({150, 75});
    fields.Artist = QStringLiteral("Ärtist «Ünicode»");
    fields.Album = QStringLiteral("Album");
    fields.Year = QStringLiteral("1999");
    fields.Genre = 17; // Rock
    // The slash must survive in the title, while the file name below has a dash in its place.
    input.rows[1].caption = QStringLiteral("Finale / Coda");
    // Every row is ticked, so index 1 of the request is row 1 of the list.
    const JobResult result = Run(kOpusDefaultBitrate, [](ExtractRequest& request) {
        FileTags& tags = request.tracks[1].tags;
        tags.albumArtist = QStringLiteral("Various");
        tags.discNumber = 2;
        tags.discTotal = 3;
        tags.releaseId = QStringLiteral("0f3d-release");
        tags.recordingId = QStringLiteral("9a1e-recording");
    });
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    // Eight hexadecimal digits, with leading zeros kept.
    const QString id = QStringLiteral("%1").arg(disc.CddbId(), 8, 16, QLatin1Char('0'));
    const std::map<std::string, std::string> common{{"ARTIST", "Ärtist «Ünicode»"},
                                                    {"ALBUM", "Album"},
                                                    {"TRACKTOTAL", "2"},
                                                    {"DATE", "1999"},
                                                    {"GENRE", "Rock"},
                                                    {"DISCID", id.toStdString()},
                                                    {"COMMENT", "<none>"},
                                                    {"ALBUMARTIST", "<none>"}};
    std::map<std::string, std::string> first = common;
    first["TITLE"] = "Track1";
    first["TRACKNUMBER"] = "1";
    std::map<std::string, std::string> second = common;
    second["TITLE"] = "Finale / Coda";
    second["TRACKNUMBER"] = "2";
    second["ALBUMARTIST"] = "Various";
    second["DISCNUMBER"] = "2";
    second["DISCTOTAL"] = "3";
    second["MUSICBRAINZ_ALBUMID"] = "0f3d-release";
    second["MUSICBRAINZ_TRACKID"] = "9a1e-recording";
    for (const auto& [name, expected] :
         {std::pair{"Track1", first}, std::pair{"Finale - Coda", second}}) {
        SCOPED_TRACE(name);
        TagLib::Ogg::Opus::File file((out / (std::string(name) + ".opus")).c_str());
        ASSERT_TRUE(file.isValid());
        const TagLib::Ogg::FieldListMap& map = file.tag()->fieldListMap();
        for (const auto& [key, value] : expected) {
            const auto it = map.find(key);
            const std::string got = it == map.end() || it->second.isEmpty()
                                        ? std::string("<none>")
                                        : std::string(it->second.front().to8Bit(true));
            EXPECT_EQ(got, value) << key;
        }
        // Nothing else: empty fields are left out.
        EXPECT_EQ(map.size(), static_cast<unsigned>(std::count_if(
                                  expected.begin(), expected.end(),
                                  [](const auto& e) { return e.second != "<none>"; })));
    }
}

// The patch writes only into the writer's padding and keeps every page's CRC right; anything
// else is refused and the file left as it was.
TEST_F(OpusOutputTest, CommentsAreAddedInPlaceOrRefusedLeavingTheFileAsItWas) {
    InsertDisc({75});
    ASSERT_EQ(Run(kOpusDefaultBitrate).status, JobStatus::Succeeded);
    const fs::path file = out / "Track1.opus";
    const QString path = QString::fromStdString(file.string());
    const std::vector<char> before = Bytes(file);

    QString error;
    // On success the result is the number of bytes still free after the new comment, which the
    // refusal below is built from.
    const std::optional<uint32_t> room =
        AppendOpusComments(path, {QByteArray("REPLAYGAIN_ALBUM_GAIN=-1.00 dB")}, error);
    ASSERT_TRUE(room) << error.toStdString();
    const std::vector<char> after = Bytes(file);
    // The same size shows that the comment went into existing padding and no audio page moved.
    EXPECT_EQ(after.size(), before.size());
    TagLib::Ogg::Opus::File read(file.c_str());
    ASSERT_TRUE(read.isValid());
    EXPECT_EQ(read.tag()->fieldListMap()["REPLAYGAIN_ALBUM_GAIN"].front().to8Bit(), "-1.00 dB");
    EXPECT_EQ(std::system(("opusdec --quiet '" + file.string() + "' /dev/null").c_str()), 0);

    // More than the room left.
    EXPECT_FALSE(AppendOpusComments(path, {QByteArray("X=") + QByteArray(*room, 'x')}, error));
    // Compared with `after`, not `before`: the first comment was accepted and has to stay.
    EXPECT_EQ(Bytes(file), after);
    // Not an Ogg stream at all.
    const fs::path other = out / "other.opus";
    // The unnamed stream closes at the end of this statement, so all 16 bytes are on disk before
    // the call.
    std::ofstream(other, std::ios::binary) << "RIFF....WAVEfmt ";
    EXPECT_FALSE(AppendOpusComments(QString::fromStdString(other.string()), {"A=b"}, error));
    EXPECT_EQ(fs::file_size(other), 16u);
}

TEST(OggCrc, MatchesTheKnownValueOfTheStandardCheckString) {
    // CRC-32/MPEG-2 shares the polynomial but starts from all ones; Ogg's starts from zero
    // and is also known as CRC-32/BZIP2 without the final inversion ("CKSUM" less length).
    const std::string check = "123456789";
    // A reflected bit order or another starting value would give a different number, so this pins
    // the variant without needing an Ogg file.
    EXPECT_EQ(OggCrc(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0x89a1897fu);
}

TEST(OpusGain, R128ValuesAreQ78TowardsMinus23Lufs) {
    const auto r128 = [](double gainDb) {
        // The R128 comment is read as the last of those returned, so the order OpusGainComments
        // gives matters here. The peak of 0.5 is a filler.
        const std::vector<QByteArray> c = OpusGainComments("TRACK", GainValues{gainDb, 0.5});
        return c.back().toStdString();
    };
    // The value is (gain - 5) * 256 in a signed 16-bit number. For -1 dB that is -6 * 256 = -1536;
    // for -200 dB it would be -52480, below the lowest value that fits.
    EXPECT_EQ(r128(5.0), "R128_TRACK_GAIN=0");         // -23 LUFS already
    EXPECT_EQ(r128(-1.0), "R128_TRACK_GAIN=-1536");    // -17 LUFS: 6 dB down
    EXPECT_EQ(r128(0.5), "R128_TRACK_GAIN=-1152");     // -18.5 LUFS
    EXPECT_EQ(r128(-200.0), "R128_TRACK_GAIN=-32768"); // clamped to Q7.8
}

} // namespace
} // namespace korvala
