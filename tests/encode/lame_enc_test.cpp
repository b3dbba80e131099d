// TLameEnc: the record it keeps, its setters, streams used the way the jobs use them, and its
// fatal failures (each run in a child process).

#include "encode/lame_enc.h"
#include "mp3_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/wait.h>

using korvala::TLameEnc;
using korvala::test::Decoded;
using korvala::test::decodeMp3;
using korvala::test::Mp3Frame;
using korvala::test::tone;
using korvala::test::tonePower;
using korvala::test::walkFrames;

namespace {

// Bytes a CD read of five sectors holds, in 16-bit values.
constexpr std::size_t kReadValues = 5 * 2352 / 2;
// Samples LAME puts before the audio, and at most this much after it to fill the last frames.
constexpr std::size_t kEncoderDelay = 576;
// A Layer III frame at these rates holds 1152 samples, so the allowance is two whole frames, or
// 2304 samples.
constexpr std::size_t kMaxPadding = 2 * 1152;

// Feeds one file the way the extraction job does: reads of five sectors, each cut into pieces
// of at most samples-per-chunk values; then ends the file.
std::vector<uint8_t> encodeFile(TLameEnc& enc, const std::vector<int16_t>& pcm, uint32_t chunk,
                                std::vector<uint8_t>& buffer) {
    std::vector<uint8_t> file;
    for (std::size_t read = 0; read < pcm.size(); read += kReadValues) {
        // A chunk does not run across the end of a read. With a chunk of 2304, a full read of 5880
        // values goes in as 2304, 2304 and 1272, so short chunks also occur in the middle of the
        // file.
        const std::size_t readEnd = std::min(pcm.size(), read + kReadValues);
        for (std::size_t at = read; at < readEnd; at += chunk) {
            const auto n = static_cast<uint32_t>(std::min<std::size_t>(chunk, readEnd - at));
            uint32_t produced = 0;
            EXPECT_TRUE(enc.EncodeChunk(n, pcm.data() + at, buffer.data(), produced));
            file.insert(file.end(), buffer.begin(), buffer.begin() + produced);
        }
    }
    // Ends the file but leaves the stream open, so the caller can encode another file with the
    // same encoder. Closing is left to the caller.
    uint32_t produced = 0;
    EXPECT_TRUE(enc.DeinitStream(buffer.data(), produced));
    file.insert(file.end(), buffer.begin(), buffer.begin() + produced);
    return file;
}

// The strongest frequency between 200 Hz and 4 kHz in channel 0, to 10 Hz.
double dominantFrequency(const Decoded& d, std::size_t first, std::size_t count) {
    // Starting below zero lets even a power of zero at 200 Hz count as a first result.
    double best = 0, bestPower = -1;
    // The steps are whole numbers, which a double holds exactly, so callers may compare the result
    // with 1000.0 using EXPECT_EQ.
    for (double f = 200; f <= 4000; f += 10) {
        const double p = tonePower(d.pcm, d.channels, d.rate, f, first, count);
        // On a tie the lower frequency stays.
        if (p > bestPower) {
            bestPower = p;
            best = f;
        }
    }
    return best;
}

// Pins the starting values on which other tests here rely, such as 0 for the maximum bitrate and
// -1 for the preset and the VBR method.
TEST(TLameEnc, ConstructionFillsTheRecord) {
    TLameEnc enc; // the program's own library, found beside the test
    const BE_CONFIG& c = enc.config();
    EXPECT_EQ(c.dwConfig, 256u);
    EXPECT_EQ(c.dwStructVersion, 1u);
    EXPECT_EQ(c.dwStructSize, sizeof(BE_CONFIG));
    EXPECT_EQ(c.dwMpegVersion, 1u);
    EXPECT_EQ(c.bWriteVBRHeader, 1);
    EXPECT_EQ(c.dwSampleRate, 44100u);
    EXPECT_EQ(c.nMode, 0);
    EXPECT_EQ(c.dwBitrate, 128u);
    EXPECT_EQ(c.dwMaxBitrate, 0u);
    EXPECT_EQ(c.nPreset, -1);
    EXPECT_EQ(c.bEnableVBR, 0);
    EXPECT_EQ(c.nVBRQuality, 0);
    EXPECT_EQ(c.dwVbrAbr_bps, 0u);
    EXPECT_EQ(c.nVbrMethod, -1);
    EXPECT_EQ(c.bCopyright + c.bPrivate + c.bOriginal + c.bStrictIso, 0);
    EXPECT_EQ(c.dwReSampleRate + c.dwPsyModel + c.dwEmphasis, 0u);
    EXPECT_EQ(c.bCRC + c.bNoRes + c.nQuality, 0);
    EXPECT_EQ(c.dwInputSampleRate + c.nInputChannels, 0u); // CD audio
    // There is no stream handle until InitStream has opened one.
    EXPECT_EQ(enc.stream(), 0u);
}

// One row of the setter table: calls runs on a new encoder, then field is compared with expected.
// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits only.
struct SetterCase {
    const char* name;
    std::function<void(TLameEnc&)> calls;
    std::function<int64_t(const BE_CONFIG&)> field;
    int64_t expected;
};

// googletest finds this overload by the argument's type and prints the name instead of the raw
// bytes of the struct.
void PrintTo(const SetterCase& c, std::ostream* os) {
    *os << c.name;
}

class Setters : public testing::TestWithParam<SetterCase> {};

TEST_P(Setters, ChangeTheirFieldByTheirTable) {
    TLameEnc enc;
    GetParam().calls(enc);
    EXPECT_EQ(GetParam().field(enc.config()), GetParam().expected);
}

// An out-of-range index follows a valid one, so "unchanged" cannot pass as "reset".
#define FIELD(f) [](const BE_CONFIG& c) { return static_cast<int64_t>(c.f); }
// Bitrates are looked up by index 0 to 13, so 7 gives 112 and 9 gives 160. Presets 1 to 10 give
// the index times 1000, and 0 gives -1. VBR methods 0 to 4 give -1, 0, 1, 2 and 4. Mode, VBR
// quality and average bitrate are stored as given, with no range check.
INSTANTIATE_TEST_SUITE_P(
    Table, Setters,
    testing::Values(
        SetterCase{"SampleRate0", [](TLameEnc& e) { e.SetSampleRate(0); }, FIELD(dwSampleRate),
                   32000},
        SetterCase{"SampleRate2", [](TLameEnc& e) { e.SetSampleRate(2); }, FIELD(dwSampleRate),
                   48000},
        SetterCase{"SampleRate3Ignored",
                   [](TLameEnc& e) {
                       // 32000 is not the starting rate, so the check tells a kept value from a
                       // return to 44100.
                       e.SetSampleRate(0);
                       e.SetSampleRate(3);
                   },
                   FIELD(dwSampleRate), 32000},
        SetterCase{"SampleRateNegativeIgnored",
                   [](TLameEnc& e) {
                       e.SetSampleRate(2);
                       e.SetSampleRate(-1);
                   },
                   FIELD(dwSampleRate), 48000},
        SetterCase{"Bitrate0", [](TLameEnc& e) { e.SetBitrate(0); }, FIELD(dwBitrate), 32},
        SetterCase{"Bitrate7", [](TLameEnc& e) { e.SetBitrate(7); }, FIELD(dwBitrate), 112},
        SetterCase{"Bitrate13", [](TLameEnc& e) { e.SetBitrate(13); }, FIELD(dwBitrate), 320},
        SetterCase{"Bitrate14Ignored",
                   [](TLameEnc& e) {
                       e.SetBitrate(9);
                       e.SetBitrate(14);
                   },
                   FIELD(dwBitrate), 160},
        SetterCase{"BitrateNegativeIgnored",
                   [](TLameEnc& e) {
                       e.SetBitrate(9);
                       e.SetBitrate(-1);
                   },
                   FIELD(dwBitrate), 160},
        SetterCase{"MaxBitrate5", [](TLameEnc& e) { e.SetMaxBitrate(5); }, FIELD(dwMaxBitrate), 80},
        SetterCase{"MaxBitrate14Ignored",
                   [](TLameEnc& e) {
                       // Index 13 is the last valid one and gives 320; 14 is the first past the
                       // end.
                       e.SetMaxBitrate(13);
                       e.SetMaxBitrate(14);
                   },
                   FIELD(dwMaxBitrate), 320},
        SetterCase{"MaxBitrateNegativeIgnored", [](TLameEnc& e) { e.SetMaxBitrate(-1); },
                   FIELD(dwMaxBitrate), 0},
        SetterCase{"Preset0IsNone",
                   [](TLameEnc& e) {
                       // The record already starts at -1, so a preset of 3000 goes in first to
                       // show that index 0 really writes -1.
                       e.SetPreset(3);
                       e.SetPreset(0);
                   },
                   FIELD(nPreset), -1},
        SetterCase{"Preset1", [](TLameEnc& e) { e.SetPreset(1); }, FIELD(nPreset), 1000},
        SetterCase{"Preset10", [](TLameEnc& e) { e.SetPreset(10); }, FIELD(nPreset), 10000},
        SetterCase{"Preset11Ignored",
                   [](TLameEnc& e) {
                       e.SetPreset(5);
                       e.SetPreset(11);
                   },
                   FIELD(nPreset), 5000},
        SetterCase{"PresetNegativeIgnored",
                   [](TLameEnc& e) {
                       e.SetPreset(5);
                       e.SetPreset(-1);
                   },
                   FIELD(nPreset), 5000},
        SetterCase{"VbrMethod0IsNone",
                   [](TLameEnc& e) {
                       // Here too the starting value equals the expected -1, and the earlier call
                       // makes the change visible.
                       e.SetVbrMethod(2);
                       e.SetVbrMethod(0);
                   },
                   FIELD(nVbrMethod), -1},
        SetterCase{"VbrMethod1", [](TLameEnc& e) { e.SetVbrMethod(1); }, FIELD(nVbrMethod), 0},
        SetterCase{"VbrMethod2", [](TLameEnc& e) { e.SetVbrMethod(2); }, FIELD(nVbrMethod), 1},
        SetterCase{"VbrMethod3", [](TLameEnc& e) { e.SetVbrMethod(3); }, FIELD(nVbrMethod), 2},
        SetterCase{"VbrMethod4IsAbr", [](TLameEnc& e) { e.SetVbrMethod(4); }, FIELD(nVbrMethod), 4},
        SetterCase{"VbrMethod5Ignored",
                   [](TLameEnc& e) {
                       e.SetVbrMethod(4);
                       e.SetVbrMethod(5);
                   },
                   FIELD(nVbrMethod), 4},
        SetterCase{"ModeAnyNumber", [](TLameEnc& e) { e.SetMode(7); }, FIELD(nMode), 7},
        SetterCase{"ModeNegative", [](TLameEnc& e) { e.SetMode(-3); }, FIELD(nMode), -3},
        SetterCase{"VbrQualityAnyNumber", [](TLameEnc& e) { e.SetVbrQuality(12); },
                   FIELD(nVBRQuality), 12},
        SetterCase{"VbrQualityNegative", [](TLameEnc& e) { e.SetVbrQuality(-1); },
                   FIELD(nVBRQuality), -1},
        SetterCase{"AbrBitrate", [](TLameEnc& e) { e.SetAbrBitrate(176000); }, FIELD(dwVbrAbr_bps),
                   176000},
        SetterCase{"VbrEnabled", [](TLameEnc& e) { e.SetVbrEnabled(true); }, FIELD(bEnableVBR), 1},
        SetterCase{"Copyright", [](TLameEnc& e) { e.SetCopyright(true); }, FIELD(bCopyright), 1},
        SetterCase{"Private", [](TLameEnc& e) { e.SetPrivate(true); }, FIELD(bPrivate), 1},
        SetterCase{"Original", [](TLameEnc& e) { e.SetOriginal(true); }, FIELD(bOriginal), 1},
        SetterCase{"StrictIso", [](TLameEnc& e) { e.SetStrictIso(true); }, FIELD(bStrictIso), 1},
        SetterCase{"FlagCleared",
                   [](TLameEnc& e) {
                       // The flag starts at 0, so it has to be set before clearing it can prove
                       // anything.
                       e.SetOriginal(true);
                       e.SetOriginal(false);
                   },
                   FIELD(bOriginal), 0}),
    [](const testing::TestParamInfo<SetterCase>& info) { return std::string(info.param.name); });
#undef FIELD

// The method values skip from 2 at index 3 to 4 at index 4. The range runs well past both ends of
// the table, where the call is ignored and the value before it stays, so 3 must not turn up there
// either.
TEST(TLameEnc, NoMethodIndexGivesThree) {
    TLameEnc enc;
    for (int index = -10; index <= 20; ++index) {
        enc.SetVbrMethod(index);
        EXPECT_NE(enc.config().nVbrMethod, 3) << "index " << index;
    }
}

// Every setting is first moved off its starting value. SetDefaults then restores all but three:
// the maximum bitrate, the VBR quality and the average bitrate.
TEST(TLameEnc, DefaultsKeepMaxBitrateQualityAndAverage) {
    TLameEnc enc;
    enc.SetSampleRate(0);
    enc.SetMode(3);
    enc.SetBitrate(0);
    enc.SetPreset(4);
    enc.SetVbrMethod(3);
    enc.SetVbrEnabled(true);
    // Index 10 stands for 192 kbit/s, the value expected to survive below.
    enc.SetMaxBitrate(10);
    enc.SetVbrQuality(5);
    enc.SetAbrBitrate(192000);
    enc.SetCopyright(true);
    enc.SetPrivate(true);
    enc.SetOriginal(true);
    enc.SetStrictIso(true);

    enc.SetDefaults();
    const BE_CONFIG& c = enc.config();
    EXPECT_EQ(c.dwSampleRate, 44100u);
    EXPECT_EQ(c.nMode, 0);
    EXPECT_EQ(c.dwBitrate, 128u);
    EXPECT_EQ(c.nPreset, -1);
    EXPECT_EQ(c.bEnableVBR, 0);
    EXPECT_EQ(c.nVbrMethod, -1);
    EXPECT_EQ(c.bCopyright + c.bPrivate + c.bOriginal + c.bStrictIso, 0);
    EXPECT_EQ(c.dwMaxBitrate, 192u);
    EXPECT_EQ(c.nVBRQuality, 5);
    EXPECT_EQ(c.dwVbrAbr_bps, 192000u);
}

// Unlike the defaults, a reset leaves nothing of an earlier configuration but the input format.
TEST(TLameEnc, ResetSettingsGivesAFreshRecordButKeepsTheInputFormat) {
    TLameEnc enc;
    enc.SetSampleRate(2);
    enc.SetMode(3);
    enc.SetBitrate(13);
    enc.SetPreset(4);
    enc.SetVbrMethod(3);
    enc.SetVbrEnabled(true);
    enc.SetMaxBitrate(10);
    enc.SetVbrQuality(5);
    enc.SetAbrBitrate(192000);
    enc.SetCopyright(true);
    enc.SetPrivate(true);
    enc.SetOriginal(true);
    enc.SetStrictIso(true);
    // Mono at 22050 Hz replaces the zeros that mean CD audio, so keeping the format differs from
    // clearing it.
    enc.SetInputFormat(1, 22050);

    enc.ResetSettings();
    TLameEnc fresh;
    // The comparison covers the whole record, so the new encoder needs the same input format or
    // the two would differ there.
    fresh.SetInputFormat(1, 22050);
    // Comparing bytes also catches fields that have no check of their own here.
    EXPECT_EQ(std::memcmp(&enc.config(), &fresh.config(), sizeof(BE_CONFIG)), 0);
    // Checked by name as well: these two are among the values SetDefaults would have kept at 192
    // and 192000.
    EXPECT_EQ(enc.config().dwMaxBitrate, 0u);
    EXPECT_EQ(enc.config().dwVbrAbr_bps, 0u);
    EXPECT_EQ(enc.config().nInputChannels, 1u);
}

// Two files through one stream, as a job writes them.
class TwoFiles : public testing::TestWithParam<bool> {};

// Both files go through a single InitStream. encodeFile ends each with DeinitStream, and the
// second must then start as if nothing had come before it.
TEST_P(TwoFiles, EachIsACompleteMp3OfItsOwnAudio) {
    const bool vbr = GetParam();
    TLameEnc enc;
    if (vbr) {
        // Method index 3 gives the value 2, and the enable flag is separate, so both calls are
        // needed for VBR. Maximum index 13 is 320 kbit/s.
        enc.SetVbrMethod(3);
        enc.SetVbrEnabled(true);
        enc.SetMaxBitrate(13);
        enc.SetVbrQuality(2);
    }
    uint32_t chunk = 0, bufferSize = 0;
    ASSERT_TRUE(enc.InitStream(chunk, bufferSize));
    ASSERT_NE(enc.stream(), 0u);
    std::vector<uint8_t> buffer(bufferSize);

    // Lengths that end in a short read and a short chunk.
    const std::size_t frames1 = 2 * 44100 + 1234, frames2 = 44100 + 3 * 588 + 77;
    // With two values per frame, the first file's 89434 frames are 178868 values: 30 full reads
    // and one of 2468. The second file's 45941 frames are 91882 values: 15 full reads and one of
    // 3682.
    const std::vector<uint8_t> file1 = encodeFile(enc, tone(1000.0, frames1), chunk, buffer);
    const std::vector<uint8_t> file2 = encodeFile(enc, tone(2500.0, frames2), chunk, buffer);
    enc.CloseStream();

    // The pairs hold pointers so that the loop does not copy the encoded files.
    for (const auto& [bytes, frames] : {std::pair{&file1, frames1}, std::pair{&file2, frames2}}) {
        // Starts with an audio frame that borrows nothing from earlier bytes, ends on a
        // frame boundary.
        const auto walked = walkFrames(*bytes);
        // Must hold before the first frame is looked at through the result.
        ASSERT_TRUE(walked);
        // The file begins with plain audio in both modes, although bWriteVBRHeader is 1 in the
        // record.
        EXPECT_FALSE(walked->front().xingOrInfo);
        // Layer III frames may keep part of their data in earlier frames. A value other than 0 in
        // the second file would point back into bytes that went to the first.
        EXPECT_EQ(walked->front().mainDataBegin, 0);

        const Decoded d = decodeMp3(*bytes);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.rate, 44100);
        EXPECT_EQ(d.channels, 2);
        // No input sample may be lost, and the delay comes on top. For the first file the decoded
        // length must lie between 90010 and 92314 frames.
        EXPECT_GE(d.frames(), frames + kEncoderDelay);
        EXPECT_LE(d.frames(), frames + kEncoderDelay + kMaxPadding);
    }

    const Decoded d1 = decodeMp3(file1), d2 = decodeMp3(file2);
    // The window starts 2048 frames in, past the delay and the onset of the tone.
    EXPECT_EQ(dominantFrequency(d1, 2048, 8192), 1000.0);
    // Nothing of the first tone in the second file, from its very start.
    const double second = tonePower(d2.pcm, 2, 44100, 2500.0, 0, 8192);
    // This window starts at frame 0, because anything left over from the first file would come out
    // at the beginning of the second.
    const double leak = tonePower(d2.pcm, 2, 44100, 1000.0, 0, 8192);
    // Makes sure there is a strong tone to compare with; against near silence the ratio below
    // would mean little.
    EXPECT_GT(second, 1e6);
    // A power ratio of 1e-5 is 50 dB down.
    EXPECT_LT(leak, second * 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Modes, TwoFiles, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Vbr" : "Cbr");
                         });

// A CD-rate stream written at another rate or in mono keeps its pitch and its length.
struct RateCase {
    const char* name;
    // An index for SetSampleRate, not a rate: 0, 1 and 2 stand for 32000, 44100 and 48000 Hz.
    int sampleRateIndex;
    // Stored in nMode as it is: 0 is stereo, 1 joint stereo and 3 mono.
    int mode;
    long rate;
    int channels;
};

void PrintTo(const RateCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputRate : public testing::TestWithParam<RateCase> {};

// The input stays 44100 Hz stereo in every case and only the output differs. If samples were
// passed on without resampling, 1000 Hz would play at about 726 Hz in a 32000 Hz file, and the
// length would be wrong as well.
TEST_P(OutputRate, KeepsPitchAndDuration) {
    const RateCase& tc = GetParam();
    TLameEnc enc;
    enc.SetSampleRate(tc.sampleRateIndex);
    enc.SetMode(tc.mode);
    uint32_t chunk = 0, bufferSize = 0;
    ASSERT_TRUE(enc.InitStream(chunk, bufferSize));
    std::vector<uint8_t> buffer(bufferSize);
    const std::size_t frames = 2 * 44100;
    const Decoded d = decodeMp3(encodeFile(enc, tone(1000.0, frames), chunk, buffer));
    enc.CloseStream();

    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.rate, tc.rate);
    EXPECT_EQ(d.channels, tc.channels);
    // Length is compared in seconds because the frame count changes with the output rate.
    const double seconds = static_cast<double>(d.frames()) / static_cast<double>(d.rate);
    EXPECT_GE(seconds, 2.0);
    // The allowance is 576 + 2304 + 1152 = 4032 samples at the output rate: 0.126 s at 32000 Hz
    // and 0.084 s at 48000 Hz.
    EXPECT_LE(seconds, 2.0 + static_cast<double>(kEncoderDelay + kMaxPadding + 1152) / tc.rate);
    EXPECT_EQ(dominantFrequency(d, 4096, 16384), 1000.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputRate,
                         testing::Values(RateCase{"Stereo32000", 0, 0, 32000, 2},
                                         RateCase{"Mono44100", 1, 3, 44100, 1},
                                         RateCase{"Mono32000", 0, 3, 32000, 1},
                                         RateCase{"JointStereo48000", 2, 1, 48000, 2}),
                         [](const testing::TestParamInfo<RateCase>& info) {
                             return std::string(info.param.name);
                         });

// Failures come back to the caller with the text the window shows; nothing ends the process.
struct FailureCase {
    const char* name;
    std::function<std::optional<korvala::EncoderFailure>()> run;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ReportedFailure : public testing::TestWithParam<FailureCase> {};

// The message must match to the letter. Of the exit status only its being nonzero is required.
TEST_P(ReportedFailure, ReturnsTheMessageAndAFailureStatus) {
    const std::optional<korvala::EncoderFailure> failure = GetParam().run();
    ASSERT_TRUE(failure.has_value());
    EXPECT_EQ(failure->message.toStdString(), GetParam().message);
    EXPECT_NE(failure->exitStatus, 0);
}

// The constructor does not report a failed load itself, so IsLoaded has to be asked before
// LastFailure means anything.
std::optional<korvala::EncoderFailure> LoadFailure(const char* library) {
    TLameEnc enc(library);
    if (enc.IsLoaded())
        return std::nullopt;
    return enc.LastFailure();
}

// A library that cannot be loaded is named in the message. One that loads but lacks a needed
// function gives the same text whichever function is absent.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportedFailure,
    testing::Values(
        FailureCase{"MissingLibrary", [] { return LoadFailure("libkorvala_lame_enc_absent.so"); },
                    "Can't Load libkorvala_lame_enc_absent.so"},
        FailureCase{"NoWriteInfoTag",
                    [] { return LoadFailure("libkorvala_test_lame_enc_no_write_info_tag.so"); },
                    "Can't get proc address"},
        FailureCase{"NoWriteInfoTagFd",
                    [] { return LoadFailure("libkorvala_test_lame_enc_no_write_info_tag_fd.so"); },
                    "Can't get proc address"},
        FailureCase{"NoWriteVbrHeader",
                    [] { return LoadFailure("libkorvala_test_lame_enc_no_write_vbr_header.so"); },
                    "Can't get proc address"},
        FailureCase{"InitStreamRefused",
                    []() -> std::optional<korvala::EncoderFailure> {
                        TLameEnc enc;
                        // SetMode accepts any number, so the bad mode is noticed only when the
                        // stream is opened.
                        enc.SetMode(7);
                        uint32_t chunk = 0, size = 0;
                        if (enc.InitStream(chunk, size))
                            return std::nullopt;
                        return enc.LastFailure();
                    },
                    "Can't open stream"},
        FailureCase{"EncodeChunkRefused",
                    []() -> std::optional<korvala::EncoderFailure> {
                        TLameEnc enc;
                        uint32_t chunk = 0, size = 0;
                        // EXPECT is used because ASSERT returns without a value, which does not
                        // compile in a lambda that returns one.
                        EXPECT_TRUE(enc.InitStream(chunk, size));
                        // One stereo frame more than a chunk. The vector really holds that many
                        // values, so the refusal concerns the count and not a read past the end.
                        std::vector<int16_t> pcm(chunk + 2);
                        std::vector<uint8_t> out(size);
                        uint32_t produced = 0;
                        if (enc.EncodeChunk(chunk + 2, pcm.data(), out.data(), produced))
                            return std::nullopt;
                        return enc.LastFailure();
                    },
                    "Can't open stream"},
        FailureCase{"DeinitOfAClosedStream",
                    []() -> std::optional<korvala::EncoderFailure> {
                        TLameEnc enc;
                        uint32_t chunk = 0, size = 0;
                        EXPECT_TRUE(enc.InitStream(chunk, size));
                        // The close comes first on purpose, leaving DeinitStream no open stream to
                        // end. The buffer size obtained earlier is still good for the vector
                        // below.
                        enc.CloseStream();
                        std::vector<uint8_t> out(size);
                        uint32_t produced = 0;
                        if (enc.DeinitStream(out.data(), produced))
                            return std::nullopt;
                        return enc.LastFailure();
                    },
                    "Can't open stream"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
