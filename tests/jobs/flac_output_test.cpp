// FLAC rips of generated discs, checked with libFLAC's decoder, TagLib and the flac tool.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "jobs/file_naming.h"
#include "jobs/flac_writer.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <FLAC/stream_decoder.h>
#include <QCryptographicHash>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/uniquefileidentifierframe.h>
#include <taglib/xiphcomment.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::FakeExtractInput;
using test::RecordingProgress;

// Rips tracks from a generated disc image and reads the resulting files back with independent
// decoders and tag readers, comparing them with the image's own bytes and the tags put in. The
// fixture's InsertDisc comes first: it fills the drive number, disc, track table, rows and output
// folder that the later steps share. A test then ticks rows and sets tags, and Run turns that
// state into a request and returns when the extraction has ended. TrackBytes supplies the
// reference PCM and Decode what the file holds. The compilation test builds its own requests, so
// that it can cover MP3 as well.
int PhysicalDriveCount() {
    int count = 0;
    // With physical drives at indexes 0 and 1 the result is 2, which the fixture uses as the
    // number of the generated disc's drive.
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// What libFLAC's own decoder makes of a file: the PCM as little-endian bytes, the STREAMINFO,
// the seek points, and whether the MD5 check passed.
struct Decoded {
    // Channels are interleaved, so one stereo sample takes four bytes: left low, left high, right
    // low, right high.
    std::vector<uint8_t> pcm;
    FLAC__StreamMetadata_StreamInfo info{};
    std::vector<FLAC__StreamMetadata_SeekPoint> seekPoints;
    // Stays false when the file can't be opened, and turns false again if the decoder reports any
    // error on the way.
    bool ok = false;
    bool md5Ok = false;
};

// Returns a default Decoded, with both flags false and no PCM, when the decoder can't be
// initialised. The decoder handle is deleted on either path.
Decoded Decode(const fs::path& path) {
    Decoded d;
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    // Both settings have to precede the init call. MD5 checking is off by default, and the
    // metadata callback would otherwise get STREAMINFO but no seek table.
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    FLAC__stream_decoder_set_metadata_respond(decoder, FLAC__METADATA_TYPE_SEEKTABLE);
    // The callbacks capture nothing, because libFLAC takes plain C function pointers. The result
    // reaches them through the data pointer given at init.
    const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                          const FLAC__int32* const buffer[],
                          void* data) -> FLAC__StreamDecoderWriteStatus {
        auto* out = static_cast<Decoded*>(data);
        // libFLAC hands over one buffer per channel, while the disc image holds interleaved
        // samples, so the channel loop has to be the inner one.
        for (unsigned i = 0; i < frame->header.blocksize; ++i)
            for (unsigned c = 0; c < frame->header.channels; ++c) {
                // Samples arrive sign-extended to 32 bits. The cast keeps the low 16 bits, so -2
                // becomes 0xFFFE and is stored as FE FF.
                const auto s = static_cast<uint16_t>(buffer[c][i]);
                out->pcm.push_back(static_cast<uint8_t>(s & 0xff));
                out->pcm.push_back(static_cast<uint8_t>(s >> 8));
            }
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };
    const auto metadata = [](const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block,
                             void* data) {
        auto* out = static_cast<Decoded*>(data);
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            out->info = block->data.stream_info;
        // The points are copied, since the block belongs to the decoder and is valid only during
        // the callback.
        if (block->type == FLAC__METADATA_TYPE_SEEKTABLE)
            out->seekPoints.assign(block->data.seek_table.points,
                                   block->data.seek_table.points +
                                       block->data.seek_table.num_points);
    };
    // Decoding can go on after an error such as lost sync and still reach the end, so the error is
    // recorded here instead of relying on the return value alone.
    const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
        static_cast<Decoded*>(data)->ok = false;
    };
    if (FLAC__stream_decoder_init_file(decoder, path.c_str(), write, metadata, error, &d) ==
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        // Set before decoding starts, so that the error callback can clear it.
        d.ok = true;
        // The call stands on the left so that d.ok is read after decoding. The other way round, an
        // error reported by the callback would be lost.
        d.ok = FLAC__stream_decoder_process_until_end_of_stream(decoder) && d.ok;
        // The MD5 comparison happens in finish, which returns false on a mismatch, so the result
        // isn't known before this call.
        d.md5Ok = FLAC__stream_decoder_finish(decoder);
    }
    FLAC__stream_decoder_delete(decoder);
    return d;
}

// Members are destroyed in reverse order of declaration, so the reader and control go before the
// dialogs and the home folder that were set up ahead of them.
class FlacOutputTest : public ::testing::Test {
protected:
    // Takes one length per track, in CD frames of 2352 bytes, 75 to the second. The drive is
    // selected and the disc read only after the image exists.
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
        // Rows start unticked under the table's own names. A test has to tick the tracks it wants
        // ripped.
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({false, QString::fromLatin1(t.Name)});
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        // FLAC files go to the MP3 folder. The WAV folder is the parent, apart from it, so
        // directory listings of out cover just the compressed output.
        input.mp3Folder = QString::fromStdString(out.string());
        input.wavFolder = QString::fromStdString((fs::path(home.path().toStdString())).string());
    }

    // The request is built from input and fields as they stand at the call, so ticks, captions and
    // tags have to be set beforehand.
    JobResult Run(int level, const std::function<void(RecordingProgress&)>& onEvent = {}) {
        ExtractRequest request = input.Request(fields, false);
        request.format = OutputFormat::Flac;
        request.flacLevel = level;
        request.disc = disc;
        JobControl jobControl;
        // Lets an event callback act on this very run, as the stop test does with p.Stop().
        progress.control = &jobControl;
        progress.onEvent = onEvent;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress);
        // jobControl dies when this function returns, so the pointer must not outlive it.
        progress.control = nullptr;
        return result;
    }

    // Takes the zero-based row, not the track number. The bytes come straight from the image and
    // bypass the reader, so a reading mistake can't hide on both sides of a comparison.
    std::vector<uint8_t> TrackBytes(int row) const {
        const TTrackInfo& t = input.table[static_cast<std::size_t>(row)];
        return tools::ReadImageFrames(image, t.StartLBA, t.Frames);
    }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    Disc disc;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    // ExtractTracks takes the MP3 encoder along with the reader and control whatever the format,
    // so FLAC runs pass it too.
    TLameEnc encoder;
    FakeExtractInput input;
    TTagFields fields;
    RecordingProgress progress;
    fs::path out;
};

// The fastest, the default and the smallest level all give back the disc's bytes; the seek
// table points at real frames and `flac -t` agrees.
class FlacLevels : public FlacOutputTest, public ::testing::WithParamInterface<int> {};

// FLAC is lossless, so the expected bytes are the same whatever level the parameter gives.
TEST_P(FlacLevels, EachTrackDecodesToTheImageBytesWithItsMd5AndSeekTable) {
    // Long enough for several seek points; a one-frame track is the shortest a file can be.
    InsertDisc({75 * 34 + 11, 1, 402});
    for (auto& row : input.rows)
        row.ticked = true;
    const JobResult result = Run(GetParam());
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const fs::path file = out / ("Track" + std::to_string(row + 1) + ".flac");
        ASSERT_TRUE(fs::exists(file));
        const std::vector<uint8_t> expected = TrackBytes(row);
        const Decoded d = Decode(file);
        const std::string check = "flac -t -s '" + file.string() + "'";
        // The path is quoted for the shell. The exit code is nonzero if the tool finds a fault,
        // and also if the tool isn't installed.
        EXPECT_EQ(std::system(check.c_str()), 0) << check;
        ASSERT_TRUE(d.ok);
        EXPECT_TRUE(d.md5Ok);
        EXPECT_TRUE(d.pcm == expected) << d.pcm.size() << " vs " << expected.size();
        // Total samples are counted per channel, hence the division by four bytes. The one-frame
        // track has 2352 / 4 = 588.
        EXPECT_EQ(d.info.total_samples, expected.size() / 4);
        EXPECT_EQ(d.info.sample_rate, 44100u);
        EXPECT_EQ(d.info.channels, 2u);
        EXPECT_EQ(d.info.bits_per_sample, 16u);
        const QByteArray md5 = QCryptographicHash::hash(
            QByteArrayView(expected.data(), static_cast<qsizetype>(expected.size())),
            QCryptographicHash::Md5);
        // Compares the stored digest with one computed from the image, so the header itself is
        // checked and not just the decoder's verdict on it.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.info.md5sum), 16).toHex(),
                  md5.toHex());
        // One point every ten seconds, each filled in (not a placeholder) and in order.
        const std::size_t points = (expected.size() / 4 - 1) / (10 * 44100) + 1;
        // The first track has 2561 * 588 = 1505868 samples, and 1505867 / 441000 + 1 gives 4
        // points; the two short tracks get 1 each. Subtracting one first keeps a track of exactly
        // ten seconds at 1 point instead of 2.
        EXPECT_EQ(d.seekPoints.size(), points);
        for (std::size_t i = 0; i < d.seekPoints.size(); ++i) {
            EXPECT_NE(d.seekPoints[i].sample_number, FLAC__STREAM_METADATA_SEEKPOINT_PLACEHOLDER);
            if (i > 0) {
                // Strictly greater, so two points can't share one frame. The first point has no
                // predecessor to compare with.
                EXPECT_GT(d.seekPoints[i].stream_offset, d.seekPoints[i - 1].stream_offset);
            }
        }
    }
    // An exact count also catches temporary files left beside the three tracks.
    EXPECT_EQ(std::count_if(fs::directory_iterator(out), fs::directory_iterator(),
                            [](const auto&) { return true; }),
              3);
}

INSTANTIATE_TEST_SUITE_P(Levels, FlacLevels, ::testing::Values(0, 5, 8));

// The middle track is left unticked, which shows that numbers and the total come from the disc:
// the files carry 1 and 3 of 3, not 1 and 2 of 2.
TEST_F(FlacOutputTest, VorbisCommentsCarryTheTrackAndDiscAsTagLibReadsThem) {
    InsertDisc({150, 75, 90});
    fields.Artist = QStringLiteral("Ärtist «Ünicode»");
    fields.Album = QStringLiteral("Album");
    fields.Year = QStringLiteral("1999");
    fields.Genre = 17; // Rock
    // A slash can't stand in a file name, so the file is called "Finale - Coda" while the title
    // tag keeps the slash.
    input.rows[2].caption = QStringLiteral("Finale / Coda");
    input.rows[0].ticked = input.rows[2].ticked = true;
    const JobResult result = Run(kFlacDefaultLevel);
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    // Eight lowercase hex digits, padded with zeros: an id of 0x1a03 would read "00001a03".
    const QString id = QStringLiteral("%1").arg(disc.CddbId(), 8, 16, QLatin1Char('0'));
    for (const auto& [name, title, number] :
         {std::tuple{"Track1", "Track1", "1"}, std::tuple{"Finale - Coda", "Finale / Coda", "3"}}) {
        SCOPED_TRACE(name);
        TagLib::FLAC::File file((out / (std::string(name) + ".flac")).c_str());
        ASSERT_TRUE(file.isValid());
        TagLib::Ogg::XiphComment* xiph = file.xiphComment();
        ASSERT_NE(xiph, nullptr);
        // Gives a visible marker for a missing field, so a failure shows whether the tag is absent
        // or wrong, and front() isn't called on an empty list. The text comes back as UTF-8.
        const auto field = [&](const char* key) {
            const TagLib::Ogg::FieldListMap& map = xiph->fieldListMap();
            const auto it = map.find(key);
            return it == map.end() || it->second.isEmpty()
                       ? std::string("<none>")
                       : std::string(it->second.front().to8Bit(true));
        };
        EXPECT_EQ(field("ARTIST"), "Ärtist «Ünicode»");
        EXPECT_EQ(field("ALBUM"), "Album");
        EXPECT_EQ(field("TITLE"), title);
        EXPECT_EQ(field("TRACKNUMBER"), number);
        EXPECT_EQ(field("TRACKTOTAL"), "3");
        EXPECT_EQ(field("DATE"), "1999");
        EXPECT_EQ(field("GENRE"), "Rock");
        EXPECT_EQ(field("DISCID"), id.toStdString());
        EXPECT_EQ(field("COMMENT"), "<none>"); // empty fields are left out
        // At 75 frames a second, 150 frames make 2000 ms and the third track's 90 make 1200 ms.
        EXPECT_EQ(file.audioProperties()->lengthInMilliseconds(),
                  input.table[std::string(name) == "Track1" ? 0 : 2].Frames * 1000 / 75);
    }
}

// A compilation of a set named by the xmcd convention and MusicBrainz ids: each file names its
// own artist, with the album artist, the disc and the ids beside it, in FLAC and in MP3.
TEST_F(FlacOutputTest, ACompilationNamesEachTracksArtistBesideTheAlbumArtist) {
    InsertDisc({150, 75, 90});
    TCddbDiscRecord record;
    record.Artist = "Various";
    record.Album = "Hits";
    // The titles are Latin-1 bytes, so the test also covers their conversion to Unicode.
    // "Intermission" has no separator and is expected to fall back to the disc's artist.
    record.TrackTitles = {std::string("Blur / Song 2"), std::string("Intermission"),
                          std::string("Bj\xF6rk / J\xF3ga")};
    DiscMetadata metadata = DiscMetadata::FromDiscRecord(record);
    metadata.discNumber = 2;
    metadata.discTotal = 3;
    metadata.releaseId = QStringLiteral("0e4b2a1c-0000-4000-8000-00000000abcd");
    // Just the third track gets a recording id, so both the presence and the absence of that tag
    // are checked.
    metadata.tracks[2].recordingId = QStringLiteral("5d1a7e2b-0000-4000-8000-00000000beef");
    TTagFields page;
    // Done after the disc numbers and ids are set, so the page is filled from the finished
    // metadata. It is then the common base for each track's tags.
    metadata.ApplyTo(page);

    struct Expected {
        const char* title;
        QString artist;
        const char* recording;
    };
    const std::vector<Expected> expected = {
        {"Song 2", QStringLiteral("Blur"), ""},
        {"Intermission", QStringLiteral("Various"), ""},
        {"J\u00F3ga", QStringLiteral("Bj\u00F6rk"), "5d1a7e2b-0000-4000-8000-00000000beef"}};

    for (const OutputFormat format : {OutputFormat::Flac, OutputFormat::Mp3}) {
        const bool flac = format == OutputFormat::Flac;
        SCOPED_TRACE(flac ? "flac" : "mp3");
        ExtractRequest request;
        request.drive = input.drive;
        request.disc = disc;
        request.format = format;
        request.replayGain = false;
        request.exact = false;
        // Each format has its own folder, so neither run can satisfy or disturb the checks on the
        // other.
        const fs::path folder = out / (flac ? "flac" : "mp3");
        fs::create_directories(folder);
        request.mp3Folder = QString::fromStdString(folder.string());
        for (std::size_t i = 0; i < input.table.size(); ++i) {
            const TTrackInfo& t = input.table[i];
            const QString caption = metadata.TrackCaption(i, QString::fromLatin1(t.Name));
            const int row = static_cast<int>(i);
            // The row counts from zero, while t.Number is the number the disc's table gives the
            // track. The tags are worked out per track because the artist differs.
            request.tracks.push_back({row, t.Number, t.StartLBA, t.Frames, caption,
                                      TrackFileTags(page, caption, row, metadata)});
        }
        JobControl jobControl;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress);
        ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

        for (const Expected& e : expected) {
            SCOPED_TRACE(e.title);
            // The file is named by the title alone: "Blur / Song 2" gives "Song 2.flac", with no
            // artist in the name.
            const std::string path =
                (folder / (std::string(QString::fromUtf8(e.title).toUtf8().constData()) +
                           (flac ? ".flac" : ".mp3")))
                    .string();
            if (flac) {
                TagLib::FLAC::File file(path.c_str());
                ASSERT_TRUE(file.isValid());
                const TagLib::Ogg::FieldListMap map = file.xiphComment()->fieldListMap();
                const auto field = [&](const char* key) {
                    const auto it = map.find(key);
                    return it == map.end() || it->second.isEmpty()
                               ? QStringLiteral("<none>")
                               : QString::fromStdString(it->second.front().to8Bit(true));
                };
                EXPECT_EQ(field("TITLE"), QString::fromUtf8(e.title));
                EXPECT_EQ(field("ARTIST"), e.artist);
                EXPECT_EQ(field("ALBUMARTIST"), QStringLiteral("Various"));
                EXPECT_EQ(field("DISCNUMBER"), QStringLiteral("2"));
                EXPECT_EQ(field("DISCTOTAL"), QStringLiteral("3"));
                EXPECT_EQ(field("MUSICBRAINZ_ALBUMID"), metadata.releaseId);
                EXPECT_EQ(field("MUSICBRAINZ_TRACKID"), *e.recording
                                                            ? QString::fromLatin1(e.recording)
                                                            : QStringLiteral("<none>"));
                // The rest of the loop body reads ID3 tags and applies to MP3 alone.
                continue;
            }
            TagLib::MPEG::File file(path.c_str());
            ASSERT_TRUE(file.isValid());
            ASSERT_TRUE(file.hasID3v2Tag());
            TagLib::ID3v2::Tag* v2 = file.ID3v2Tag();
            const auto text = [&](const char* id) {
                const TagLib::ID3v2::FrameList& list = v2->frameListMap()[id];
                return list.isEmpty()
                           ? QStringLiteral("<none>")
                           : QString::fromStdString(list.front()->toString().to8Bit(true));
            };
            EXPECT_EQ(text("TIT2"), QString::fromUtf8(e.title));
            EXPECT_EQ(text("TPE1"), e.artist);
            EXPECT_EQ(text("TPE2"), QStringLiteral("Various"));
            // ID3v2 keeps disc number and total in one frame, where the Vorbis comments use two
            // fields.
            EXPECT_EQ(text("TPOS"), QStringLiteral("2/3"));
            const auto* albumId = TagLib::ID3v2::UserTextIdentificationFrame::find(
                v2, TagLib::String("MusicBrainz Album Id"));
            ASSERT_NE(albumId, nullptr);
            // TagLib's field list for a user text frame starts with the description, so the value
            // is the second entry.
            ASSERT_EQ(albumId->fieldList().size(), 2u);
            EXPECT_EQ(QString::fromStdString(albumId->fieldList()[1].to8Bit(true)),
                      metadata.releaseId);
            const TagLib::ID3v2::FrameList ufids = v2->frameListMap()["UFID"];
            if (*e.recording) {
                ASSERT_EQ(ufids.size(), 1u);
                const auto* ufid =
                    dynamic_cast<TagLib::ID3v2::UniqueFileIdentifierFrame*>(ufids.front());
                ASSERT_NE(ufid, nullptr);
                EXPECT_EQ(ufid->owner(), TagLib::String("http://musicbrainz.org"));
                // The identifier is raw bytes without a terminator, so its length is passed
                // explicitly.
                EXPECT_EQ(QByteArray(ufid->identifier().data(),
                                     static_cast<qsizetype>(ufid->identifier().size())),
                          QByteArray(e.recording));
            } else {
                EXPECT_TRUE(ufids.isEmpty());
            }
            // ID3v1 keeps its fields: the track's artist where an artist goes.
            ASSERT_TRUE(file.hasID3v1Tag());
            EXPECT_EQ(QString::fromStdString(file.ID3v1Tag()->artist().to8Bit(true)), e.artist);
        }
    }
}

TEST_F(FlacOutputTest, AStopLeavesNoPartOfTheTrackInProgress) {
    InsertDisc({300, 300});
    input.rows[0].ticked = input.rows[1].ticked = true;
    // "2/2" means the second ticked track is being read. The condition stays true afterwards, so
    // later events may press Stop again.
    const JobResult result = Run(kFlacDefaultLevel, [](RecordingProgress& p) {
        if (p.totalText == "2/2" && p.currentPosition >= 100)
            p.Stop();
    });
    EXPECT_EQ(result.status, JobStatus::Stopped);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    // The exact list rules out both a partial Track2 and a temporary file under another name.
    EXPECT_EQ(names, std::vector<std::string>{"Track1.flac"});
    // A matching MD5 shows that the first track is whole, even though the stop came while the job
    // was still running.
    EXPECT_TRUE(Decode(out / "Track1.flac").md5Ok);
}

TEST_F(FlacOutputTest, AFullDiskFailsTheTrackAndLeavesAnEarlierFileAsItWas) {
    // Pattern-free tones compress well: 2000 frames is several hundred KiB of FLAC.
    InsertDisc({40, 2000});
    input.rows[0].ticked = input.rows[1].ticked = true;
    // The temporary stream closes at the end of the statement, so the 14 bytes are on disk before
    // the rip starts.
    std::ofstream(out / "Track2.flac", std::ios::binary) << "an earlier rip";
    // Any file past 100 KiB fails its write with EFBIG, as a full disk fails with ENOSPC.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process. When it is ignored, the write returns an error that the
    // job can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. Track 1 fits
    // even uncompressed: 40 * 2352 = 94080 bytes against 102400.
    small.rlim_cur = 100 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const JobResult result = Run(kFlacDefaultLevel);
    // The limit applies to the whole process, so it is lifted before the checks, and before the
    // old signal handler returns.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(result.status, JobStatus::Failed);
    // The message has to name the final path, which is the one the user knows.
    EXPECT_TRUE(result.message.contains(QString::fromStdString((out / "Track2.flac").string())))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains("File too large")) << result.message.toStdString();
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Track1.flac", "Track2.flac"}));
    EXPECT_TRUE(Decode(out / "Track1.flac").pcm == TrackBytes(0));
    // Still the length of "an earlier rip": the failed track neither replaced nor truncated the
    // old file.
    EXPECT_EQ(fs::file_size(out / "Track2.flac"), 14u);
}

} // namespace
} // namespace korvala
