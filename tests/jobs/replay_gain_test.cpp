// ReplayGain: the measurement against ffmpeg's ebur128 filter on generated tones, and the track
// and album values of real rips read back with TagLib.
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "encode/replay_gain.h"
#include "job_test_support.h"
#include "jobs/extract_job.h"
#include "jobs/gain_tags.h"
#include "jobs/loudness_lane.h"
#include "mp3_check.h"
#include "recording_dialogs.h"
#include "temp_home.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/xiphcomment.h>

namespace korvala {
namespace {

namespace fs = std::filesystem;
using test::FakeExtractInput;
using test::RecordingProgress;

// Stereo 16-bit PCM of a sine at `dbfs` (its peak), the right channel a quarter turn behind.
std::vector<uint8_t> Tone(double dbfs, double hz, std::size_t frames) {
    // Samples are interleaved, left then right, at four bytes a frame, so one second comes to
    // 176400 bytes.
    std::vector<uint8_t> pcm;
    pcm.reserve(frames * 4);
    // The level is a peak, not an RMS value: -12 dBFS gives 32767 * 10^(-0.6), an amplitude of
    // about 8231.
    const double amplitude = 32767.0 * std::pow(10.0, dbfs / 20.0);
    for (std::size_t i = 0; i < frames; ++i) {
        // The phase is worked out afresh from the index, so no rounding error builds up over a
        // long tone.
        const double phase = 2.0 * std::numbers::pi * hz * static_cast<double>(i) / 44100.0;
        for (const double offset : {0.0, std::numbers::pi / 2}) {
            const auto s = static_cast<int16_t>(std::lround(amplitude * std::sin(phase + offset)));
            // Low byte first, as the s16le input of ffmpeg expects. The cast to unsigned before
            // the shift keeps the sign out of it: -2 is 0xfffe and goes out as fe, ff.
            pcm.push_back(static_cast<uint8_t>(s & 0xff));
            pcm.push_back(static_cast<uint8_t>((static_cast<uint16_t>(s) >> 8) & 0xff));
        }
    }
    return pcm;
}

// ffmpeg's own EBU R128 measurement of the PCM: integrated loudness (LUFS) and sample peak
// (dBFS), each to a tenth.
struct Reference {
    // Ffmpeg() sets both to NAN when there is no summary to read, so a failed run can't pass for a
    // measurement of 0.
    double loudness = 0;
    double peakDb = 0;
};

// Runs ffmpeg over a temporary raw file and picks the figures out of its log text. Nothing is
// thrown when ffmpeg is absent or fails: the values stay NAN, and a NAN fails every EXPECT_NEAR it
// reaches.
Reference Ffmpeg(const std::vector<uint8_t>& pcm) {
    // The process id keeps test processes running side by side apart, and the vector's address
    // keeps apart two vectors alive at once in one process.
    const fs::path raw =
        fs::temp_directory_path() / ("korvala-rg-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(reinterpret_cast<uintptr_t>(&pcm)) + ".raw");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // ffmpeg opens the file.
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size()));
    // Raw PCM has no header, so format, rate and channels are spelled out and must match what
    // Tone() makes. ffmpeg logs to stderr, while popen reads only stdout, hence the redirection.
    // The null output throws the audio away, since only the log is wanted.
    const std::string command =
        "ffmpeg -nostdin -nostats -hide_banner -f s16le -ar 44100 -ac 2 -i '" + raw.string() +
        "' -af ebur128=peak=sample -f null - 2>&1";
    std::string output;
    // The pipe is read to its end before pclose, so ffmpeg never blocks on a full pipe or loses
    // its reader early.
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        ::pclose(pipe);
    }
    fs::remove(raw);
    Reference ref{NAN, NAN};
    // The filter also logs running values, with an "I:" of their own, while it works. Starting
    // from the last "Summary:" skips those and finds the final figures.
    const std::size_t summary = output.rfind("Summary:");
    if (summary == std::string::npos)
        return ref;
    // strtod passes over the blanks after the label and stops at the unit, so "I:   -23.0 LUFS"
    // yields -23.0.
    const auto value = [&](const char* label) {
        const std::size_t at = output.find(label, summary);
        return at == std::string::npos
                   ? NAN
                   : std::strtod(output.c_str() + at + std::strlen(label), nullptr);
    };
    ref.loudness = value("I:");
    ref.peakDb = value("Peak:");
    return ref;
}

// Linear amplitude to decibels: 1.0 gives 0 dB, 0.5 about -6.02 dB. NAN passes through, so a
// missing tag still fails the comparison it ends up in.
double Db(double linear) {
    return 20.0 * std::log10(linear);
}

// Levels from near full scale to quiet, low to high notes, fed in pieces that split sample
// frames.
TEST(ReplayGainValues, TonesAtSeveralLevelsAgreeWithFfmpegWithinATenth) {
    const struct {
        double dbfs;
        double hz;
    } cases[] = {{-1.0, 440.0}, {-12.0, 1000.0}, {-23.0, 5000.0}, {-40.0, 100.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dbfs);
        // Six seconds are 1058400 bytes, far longer than the 400 ms blocks that EBU R128 loudness
        // is gated in.
        const std::vector<uint8_t> pcm = Tone(c.dbfs, c.hz, 44100 * 6);
        auto track = TrackLoudness::Create(2, 44100);
        ASSERT_TRUE(track);
        // 1001 is 250 frames and one byte, so the second piece starts at the second byte of a
        // frame. The track has to carry the odd bytes from one Add to the next, or channels and
        // sample halves would swap. The last piece is the shorter rest, 343 bytes.
        for (std::size_t at = 0; at < pcm.size(); at += 1001)
            track->Add(pcm.data() + at, std::min<std::size_t>(1001, pcm.size() - at));
        const std::optional<GainValues> values = track->Values();
        ASSERT_TRUE(values);
        const Reference ref = Ffmpeg(pcm);
        ASSERT_FALSE(std::isnan(ref.loudness)) << "ffmpeg gave no summary";
        // ReplayGain aims at -18 LUFS: a tone measured at -23 LUFS needs +5 dB. The tolerance
        // matches the single decimal ffmpeg prints.
        EXPECT_NEAR(values->gainDb, -18.0 - ref.loudness, 0.1);
        EXPECT_NEAR(Db(values->peak), ref.peakDb, 0.1);
        // This check doesn't go through ffmpeg's rounded text, so it can be tighter. Rounding to
        // 16 bits still fits: at -40 dBFS the amplitude 327.67 becomes 328, an error of about
        // 0.009 dB.
        EXPECT_NEAR(Db(values->peak), c.dbfs, 0.01);
    }
}

TEST(ReplayGainValues, SilenceHasNoGainAndTheTextsAreTheUsualOnes) {
    auto track = TrackLoudness::Create(2, 44100);
    const std::vector<uint8_t> silence(44100 * 4 * 3, 0);
    track->Add(silence.data(), silence.size());
    // Digital silence never passes the absolute gate of -70 LUFS, so no loudness exists to derive
    // a gain from. Callers must expect an empty result here, not a huge or infinite gain.
    EXPECT_FALSE(track->Values());
    EXPECT_EQ(GainValues({-6.544, 0.5}).GainText(), "-6.54 dB");
    EXPECT_EQ(GainValues({3.0, 0.5}).GainText(), "+3.00 dB");
    // The sign has to be settled after rounding: printing -0.001 directly with two decimals would
    // give "-0.00".
    EXPECT_EQ(GainValues({-0.001, 0.5}).GainText(), "+0.00 dB");
    EXPECT_EQ(GainValues({0, 0.98765432}).PeakText(), "0.987654");
}

// Two tracks measured on one lane, their pieces interleaved and cut inside sample frames, come
// out exactly as measured directly, and the lane's end measures what it still holds.
TEST(LoudnessLane, MeasuresInterleavedTracksAsDirectly) {
    // The lengths differ on purpose, 705600 and 882000 bytes, so one track runs dry while the
    // other is still being fed.
    const std::vector<uint8_t> loud = Tone(-3.0, 440.0, 44100 * 4);
    const std::vector<uint8_t> quiet = Tone(-30.0, 2000.0, 44100 * 5);
    // Sizes from a single byte to 64 KiB, mostly no multiple of the four-byte frame.
    const std::size_t cuts[] = {1, 4095, 3, 65536, 17, 2};
    // The yardstick: the whole PCM in one Add, with no lane. The result is dereferenced unchecked,
    // so it must only be given audio loud enough to have a gain.
    auto direct = [](const std::vector<uint8_t>& pcm) {
        auto track = TrackLoudness::Create(2, 44100);
        track->Add(pcm.data(), pcm.size());
        return *track->Values();
    };
    // Declared outside the lane's block because the lane works on them by reference until it ends,
    // and their values are read after that.
    auto a = TrackLoudness::Create(2, 44100), b = TrackLoudness::Create(2, 44100);
    ASSERT_TRUE(a && b);
    {
        LoudnessLane lane;
        std::size_t atA = 0, atB = 0;
        // Runs until both are used up. The track that finishes first gets pieces of length zero
        // from then on.
        for (std::size_t i = 0; atA < loud.size() || atB < quiet.size(); ++i) {
            const std::size_t cut = cuts[i % std::size(cuts)];
            const std::size_t takeA = std::min(cut, loud.size() - atA);
            // Twice the cut plus one is always odd, so the second track is split differently from
            // the first: a cut of 1 takes one byte of the first and three of the second.
            const std::size_t takeB = std::min(cut * 2 + 1, quiet.size() - atB);
            lane.Add(*a, loud.data() + atA, takeA);
            lane.Add(*b, quiet.data() + atB, takeB);
            atA += takeA;
            atB += takeB;
            if (i == 100)
                lane.Drain(); // and goes on after it
        }
    } // the lane's end measures what it still holds
    // Taken before Complete() as the value to compare with later. Album() gets plain pointers, and
    // the unique_ptrs keep ownership.
    const std::optional<GainValues> album = TrackLoudness::Album({a.get(), b.get()});
    ASSERT_TRUE(album);
    // Completing a track gives its buffers back and keeps its values and the album's.
    for (bool completed : {false, true}) {
        SCOPED_TRACE(completed ? "completed" : "open");
        if (completed) {
            a->Complete();
            b->Complete();
        }
        for (const auto& [track, pcm] : {std::pair{a.get(), &loud}, std::pair{b.get(), &quiet}}) {
            const std::optional<GainValues> values = track->Values();
            ASSERT_TRUE(values);
            const GainValues expected = direct(*pcm);
            // Exact equality of doubles is meant: how the PCM is cut up must not change the
            // arithmetic at all.
            EXPECT_EQ(values->gainDb, expected.gainDb);
            EXPECT_EQ(values->peak, expected.peak);
        }
        const std::optional<GainValues> again = TrackLoudness::Album({a.get(), b.get()});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->gainDb, album->gainDb);
        EXPECT_EQ(again->peak, album->peak);
    }
}

// InsertDisc() uses this count as the index of the generated disc's drive, which relies on
// physical drives being numbered first: with two of them at 0 and 1, the image is drive 2. Without
// any it is drive 0.
int PhysicalDriveCount() {
    int count = 0;
    for (const auto& drive : drives::ListDrives())
        count += drive.kind == drives::DriveKind::Physical ? 1 : 0;
    return count;
}

// What a file says of its loudness: name -> value, read back with TagLib.
using GainTags = std::map<std::string, std::string>;

// An unreadable file, or one without the expected tag, yields an "invalid" entry rather than an
// empty map, so a test that expects no values can't pass on a broken file.
GainTags ReadGainTags(const fs::path& path) {
    GainTags tags;
    if (path.extension() == ".flac") {
        TagLib::FLAC::File file(path.c_str());
        if (!file.isValid() || file.xiphComment() == nullptr)
            return {{"invalid", ""}};
        for (const auto& [key, values] : file.xiphComment()->fieldListMap())
            if (key.startsWith("REPLAYGAIN_") && !values.isEmpty())
                tags[key.to8Bit()] = values.front().to8Bit();
    } else if (path.extension() == ".opus") {
        // Opus files may also hold R128_ values, so both prefixes are let through here. Other
        // comments, such as the artist, are left out to keep the map's size meaningful.
        TagLib::Ogg::Opus::File file(path.c_str());
        if (!file.isValid() || file.tag() == nullptr)
            return {{"invalid", ""}};
        for (const auto& [key, values] : file.tag()->fieldListMap())
            if ((key.startsWith("REPLAYGAIN_") || key.startsWith("R128_")) && !values.isEmpty())
                tags[key.to8Bit()] = values.front().to8Bit();
    } else {
        TagLib::MPEG::File file(path.c_str());
        if (!file.isValid() || file.ID3v2Tag() == nullptr)
            return {{"invalid", ""}};
        // Here every TXXX frame is taken, whatever its description, so an unrelated one would
        // upset the tests that count the entries.
        for (TagLib::ID3v2::Frame* frame : file.ID3v2Tag()->frameList("TXXX")) {
            auto* text = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
            // TagLib lists the description as the first field and the value as the second. A frame
            // with fewer than two fields has no value to report.
            if (text != nullptr && text->fieldList().size() >= 2)
                tags[text->description().to8Bit()] = text->fieldList()[1].to8Bit();
        }
    }
    return tags;
}

// Parsing stops at the unit, so "-6.54 dB" gives -6.54; a peak has none and is read whole. A
// missing name gives NAN, which fails near, greater and less comparisons alike.
double GainOf(const GainTags& tags, const std::string& name) {
    const auto it = tags.find(name);
    return it == tags.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
}

// Each test runs once per output format, the parameter. InsertDisc() must come before Run(), which
// uses the reader, control, disc and rows it sets up.
class ReplayGainRip : public ::testing::TestWithParam<OutputFormat> {
protected:
    // Two tracks of tones 6 dB apart (both above the album's gate), written over the generated
    // disc's audio.
    void InsertDisc() {
        // Lengths are in CD frames, 75 to the second: 8 and 12 seconds.
        image = tools::AddVirtualDisc(home.path().toStdString() + "/disc.cue", {75 * 8, 75 * 12});
        // A CD frame holds 588 stereo samples, so the first tone has 600 * 588 = 352800 of them,
        // or 1411200 bytes, exactly its 600 sectors of 2352 bytes. The relative gate lies 10 LU
        // below the ungated mean, so the quieter track still counts towards the album.
        audio = {Tone(-10.0, 440.0, 75 * 8 * 588), Tone(-16.0, 1500.0, 75 * 12 * 588)};
        // Opened for reading as well as writing because that keeps the existing contents; out
        // alone would truncate the image.
        std::fstream bin(image.bin, std::ios::binary | std::ios::in | std::ios::out);
        for (std::size_t t = 0; t < audio.size(); ++t) {
            bin.seekp(static_cast<std::streamoff>(image.tracks[t].startLba) * 2352);
            bin.write(reinterpret_cast<const char*>(audio[t].data()),
                      static_cast<std::streamsize>(audio[t].size()));
        }
        // Closing flushes the tones to disk before the reader opens the image.
        bin.close();
        reader = std::make_unique<TCDRip>(dialogs);
        control = std::make_unique<TCDControl>();
        input.drive = PhysicalDriveCount();
        control->SelectDrive(input.drive);
        disc = ReadDisc(*reader, input.drive);
        input.table = TrackInfoTable(disc);
        for (const TTrackInfo& t : input.table)
            input.rows.push_back({true, QString::fromLatin1(t.Name)});
        out = fs::path(home.path().toStdString()) / "out";
        fs::create_directories(out);
        input.mp3Folder = input.wavFolder = QString::fromStdString(out.string());
    }

    JobResult Run(bool replayGain, const std::function<void(RecordingProgress&)>& onEvent = {}) {
        ExtractRequest request = input.Request(fields, false);
        request.format = GetParam();
        request.replayGain = replayGain;
        request.disc = disc;
        JobControl jobControl;
        // The progress object points at a local here, so the pointer is cleared again before this
        // method returns.
        progress.control = &jobControl;
        // Set on every run, so a call without a callback also drops the one from an earlier run.
        progress.onEvent = onEvent;
        const JobResult result =
            ExtractTracks(request, {*reader, *control, encoder}, jobControl, progress);
        progress.control = nullptr;
        return result;
    }

    fs::path File(int track) const {
        return out / ("Track" + std::to_string(track) + OutputExtension(GetParam()).toStdString());
    }

    test::TempHome home;
    test::RecordingDialogs dialogs;
    tools::DiscImage image;
    std::vector<std::vector<uint8_t>> audio;
    Disc disc;
    std::unique_ptr<TCDRip> reader;
    std::unique_ptr<TCDControl> control;
    TLameEnc encoder;
    FakeExtractInput input;
    TTagFields fields;
    RecordingProgress progress;
    fs::path out;
};

TEST_P(ReplayGainRip, TrackAndAlbumValuesMatchFfmpegOverTheTracksAndTheirWhole) {
    InsertDisc();
    fields.Artist = QStringLiteral("Artist");
    const JobResult result = Run(true);
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();

    // The album value is that of the tracks joined end to end, not the mean of their gains: the
    // longer track weighs more, and gating works over the whole.
    std::vector<uint8_t> whole;
    for (const auto& track : audio)
        whole.insert(whole.end(), track.begin(), track.end());
    const Reference album = Ffmpeg(whole);
    for (int t = 1; t <= 2; ++t) {
        SCOPED_TRACE(t);
        const GainTags tags = ReadGainTags(File(t));
        const Reference track = Ffmpeg(audio[static_cast<std::size_t>(t - 1)]);
        EXPECT_NEAR(GainOf(tags, "REPLAYGAIN_TRACK_GAIN"), -18.0 - track.loudness, 0.1);
        // The peak tag is linear, so it is converted first: 0.316 is about -10 dBFS.
        EXPECT_NEAR(Db(GainOf(tags, "REPLAYGAIN_TRACK_PEAK")), track.peakDb, 0.1);
        EXPECT_NEAR(GainOf(tags, "REPLAYGAIN_ALBUM_GAIN"), -18.0 - album.loudness, 0.1);
        EXPECT_NEAR(Db(GainOf(tags, "REPLAYGAIN_ALBUM_PEAK")), album.peakDb, 0.1);
        if (GetParam() == OutputFormat::Opus) {
            // Q7.8 towards -23 LUFS: ReplayGain's -18 less 5 dB, to the nearest 1/256 dB.
            for (const char* scope : {"TRACK", "ALBUM"}) {
                const std::string rg = std::string("REPLAYGAIN_") + scope + "_GAIN";
                const std::string r128 = std::string("R128_") + scope + "_GAIN";
                // An ASSERT, because at() below would throw if the tag were absent.
                ASSERT_EQ(tags.count(r128), 1u) << r128;
                // -6.54 dB becomes -11.54 dB, stored as -2954, which reads back as about -11.539.
                // The small tolerance is for the two roundings, to 0.01 dB in the text and to
                // 1/256 dB in the integer.
                EXPECT_NEAR(std::stoi(tags.at(r128)) / 256.0, GainOf(tags, rg) - 5.0, 0.006);
            }
            // Gain and peak for track and album make four, and the two R128 gains make six.
            EXPECT_EQ(tags.size(), 6u);
        } else {
            EXPECT_EQ(tags.size(), 4u);
        }
    }
    // The louder track sets the album's peak; the album's gain lies between the tracks'.
    const GainTags first = ReadGainTags(File(1));
    const GainTags second = ReadGainTags(File(2));
    // Compared as text: equal peaks must also be written alike.
    EXPECT_EQ(first.at("REPLAYGAIN_ALBUM_PEAK"), first.at("REPLAYGAIN_TRACK_PEAK"));
    // Louder audio gets the lower gain, so the order is first track, album, second track.
    EXPECT_GT(GainOf(first, "REPLAYGAIN_ALBUM_GAIN"), GainOf(first, "REPLAYGAIN_TRACK_GAIN"));
    EXPECT_LT(GainOf(first, "REPLAYGAIN_ALBUM_GAIN"), GainOf(second, "REPLAYGAIN_TRACK_GAIN"));
    EXPECT_TRUE(
        result.replayGain.contains(QString::fromStdString(first.at("REPLAYGAIN_ALBUM_GAIN"))))
        << result.replayGain.toStdString();

    // The tags around the values are intact, and so is the audio.
    for (int t = 1; t <= 2; ++t) {
        if (GetParam() == OutputFormat::Flac) {
            TagLib::FLAC::File file(File(t).c_str());
            EXPECT_EQ(file.tag()->artist().to8Bit(), "Artist");
            EXPECT_EQ(file.tag()->title().to8Bit(), "Track" + std::to_string(t));
            // flac's test mode decodes the whole file and exits non-zero on an error, so audio
            // damaged while the tags were written shows up here.
            const std::string check = "flac -t -s '" + File(t).string() + "'";
            EXPECT_EQ(std::system(check.c_str()), 0);
        } else if (GetParam() == OutputFormat::Opus) {
            // libogg drops a page whose CRC is wrong: the tags would be gone, the decode fail.
            TagLib::Ogg::Opus::File file(File(t).c_str());
            EXPECT_EQ(file.tag()->artist().to8Bit(), "Artist");
            const std::string check = "opusdec --quiet '" + File(t).string() + "' /dev/null";
            EXPECT_EQ(std::system(check.c_str()), 0);
        } else {
            TagLib::MPEG::File file(File(t).c_str());
            EXPECT_EQ(file.ID3v2Tag()->artist().to8Bit(), "Artist");
            std::ifstream in(File(t), std::ios::binary);
            const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            // Four bytes make a stereo frame, so the first track must decode to exactly 352800:
            // writing the tags may neither swallow audio nor add any.
            EXPECT_EQ(test::decodeMp3(bytes).frames(),
                      audio[static_cast<std::size_t>(t - 1)].size() / 4);
        }
    }
}

TEST_P(ReplayGainRip, AStoppedRipLeavesTrackValuesButNoAlbumValues) {
    InsertDisc();
    // Stops once the second track is under way, when the first is finished and has its own values,
    // but the album can't be complete.
    const JobResult result = Run(true, [](RecordingProgress& p) {
        if (p.totalText == "2/2" && p.currentPosition >= 100)
            p.Stop();
    });
    EXPECT_EQ(result.status, JobStatus::Stopped);
    EXPECT_TRUE(result.replayGain.isEmpty());
    EXPECT_FALSE(fs::exists(File(2)));
    const GainTags tags = ReadGainTags(File(1));
    EXPECT_EQ(tags.count("REPLAYGAIN_TRACK_GAIN"), 1u);
    EXPECT_EQ(tags.count("REPLAYGAIN_ALBUM_GAIN"), 0u);
    EXPECT_EQ(tags.count("REPLAYGAIN_ALBUM_PEAK"), 0u);
    EXPECT_EQ(tags.count("R128_ALBUM_GAIN"), 0u);
}

TEST_P(ReplayGainRip, SwitchedOffWritesNoValues) {
    InsertDisc();
    const JobResult result = Run(false);
    ASSERT_EQ(result.status, JobStatus::Succeeded) << result.message.toStdString();
    // The map must be truly empty, which also proves the file readable, as a bad one would carry
    // the "invalid" entry.
    for (int t = 1; t <= 2; ++t)
        EXPECT_TRUE(ReadGainTags(File(t)).empty()) << t;
}

INSTANTIATE_TEST_SUITE_P(Formats, ReplayGainRip,
                         ::testing::Values(OutputFormat::Flac, OutputFormat::Mp3,
                                           OutputFormat::Opus),
                         [](const auto& info) {
                             // These become the suffixes of the test names, which googletest
                             // requires to be unique and free of blanks and punctuation.
                             return info.param == OutputFormat::Flac   ? "Flac"
                                    : info.param == OutputFormat::Opus ? "Opus"
                                                                       : "Mp3";
                         });

} // namespace
} // namespace korvala
