// ConfigureEncoder: every value of the settings reaches the encoder's record, only the chosen
// method's own values are set, and a configured encoder writes the stream the settings ask for.

#include "encode/encoder_setup.h"
#include "encode/lame_enc.h"
#include "mp3_check.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace korvala {
namespace {

// Each case changes one value in a default EncoderSettings, has ConfigureEncoder write it into the
// record of a new encoder, and reads one field back. A case that fails therefore points at a
// single mapping.
TEST(ConfigureEncoder, EveryValueReachesItsField) {
    // The getters widen to int64_t so that signed, unsigned and flag fields fit one table and
    // compare without sign trouble.
    struct Case {
        std::string what;
        std::function<void(EncoderSettings&)> set;
        std::function<int64_t(const BE_CONFIG&)> field;
        int64_t expected;
    };
    // The method cases read two fields as one number, nVbrMethod * 10 + bEnableVBR, so both must
    // be right. CBR has method -1 and the flag off, giving -10, and a flag left on would give -9.
    // VBR new has method 2 and the flag on, giving 21.
    std::vector<Case> cases = {
        {"32000 Hz", [](EncoderSettings& s) { s.sampleRate = SampleRate::Hz32000; },
         [](const BE_CONFIG& c) { return c.dwSampleRate; }, 32000},
        {"44100 Hz", [](EncoderSettings& s) { s.sampleRate = SampleRate::Hz44100; },
         [](const BE_CONFIG& c) { return c.dwSampleRate; }, 44100},
        {"48000 Hz", [](EncoderSettings& s) { s.sampleRate = SampleRate::Hz48000; },
         [](const BE_CONFIG& c) { return c.dwSampleRate; }, 48000},
        {"stereo", [](EncoderSettings& s) { s.channelMode = ChannelMode::Stereo; },
         [](const BE_CONFIG& c) { return c.nMode; }, BE_MODE_STEREO},
        {"joint stereo", [](EncoderSettings& s) { s.channelMode = ChannelMode::JointStereo; },
         [](const BE_CONFIG& c) { return c.nMode; }, BE_MODE_JSTEREO},
        {"dual channel", [](EncoderSettings& s) { s.channelMode = ChannelMode::DualChannel; },
         [](const BE_CONFIG& c) { return c.nMode; }, BE_MODE_DUALCHANNEL},
        {"mono", [](EncoderSettings& s) { s.channelMode = ChannelMode::Mono; },
         [](const BE_CONFIG& c) { return c.nMode; }, BE_MODE_MONO},
        {"CBR", [](EncoderSettings& s) { s.method = EncodeMethod::Cbr; },
         [](const BE_CONFIG& c) { return c.nVbrMethod * 10 + c.bEnableVBR; },
         BE_VBR_METHOD_NONE * 10},
        {"VBR default", [](EncoderSettings& s) { s.method = EncodeMethod::VbrDefault; },
         [](const BE_CONFIG& c) { return c.nVbrMethod * 10 + c.bEnableVBR; },
         BE_VBR_METHOD_DEFAULT * 10 + 1},
        {"VBR old", [](EncoderSettings& s) { s.method = EncodeMethod::VbrOld; },
         [](const BE_CONFIG& c) { return c.nVbrMethod * 10 + c.bEnableVBR; },
         BE_VBR_METHOD_OLD * 10 + 1},
        {"VBR new", [](EncoderSettings& s) { s.method = EncodeMethod::VbrNew; },
         [](const BE_CONFIG& c) { return c.nVbrMethod * 10 + c.bEnableVBR; },
         BE_VBR_METHOD_NEW * 10 + 1},
        {"ABR", [](EncoderSettings& s) { s.method = EncodeMethod::Abr; },
         [](const BE_CONFIG& c) { return c.nVbrMethod * 10 + c.bEnableVBR; },
         BE_VBR_METHOD_ABR * 10 + 1},
        {"ABR bitrate",
         [](EncoderSettings& s) {
             // The method has to be set too, because the average bitrate is copied only for ABR.
             // It is in bits per second, whereas dwBitrate is in kbit/s.
             s.method = EncodeMethod::Abr;
             s.abrBitrate = 96000;
         },
         [](const BE_CONFIG& c) { return c.dwVbrAbr_bps; }, 96000},
        {"VBR quality",
         [](EncoderSettings& s) {
             // The quality reaches the record only with a VBR method, so the case picks one.
             s.method = EncodeMethod::VbrNew;
             s.vbrQuality = 9;
         },
         [](const BE_CONFIG& c) { return c.nVBRQuality; }, 9},
        {"no preset", [](EncoderSettings& s) { s.preset = Mp3Preset::None; },
         [](const BE_CONFIG& c) { return c.nPreset; }, BE_PRESET_NONE},
        {"copyright", [](EncoderSettings& s) { s.copyright = true; },
         [](const BE_CONFIG& c) { return c.bCopyright; }, 1},
        {"private", [](EncoderSettings& s) { s.isPrivate = true; },
         [](const BE_CONFIG& c) { return c.bPrivate; }, 1},
        {"original", [](EncoderSettings& s) { s.original = true; },
         [](const BE_CONFIG& c) { return c.bOriginal; }, 1},
        {"strict ISO", [](EncoderSettings& s) { s.strictIso = true; },
         [](const BE_CONFIG& c) { return c.bStrictIso; }, 1},
    };
    // The order is part of the test: the entry at position i must give (i + 1) * 1000. Phone gives
    // 1000, Tape at position 6 gives 7000 and Studio gives 10000.
    const Mp3Preset presets[] = {
        Mp3Preset::Phone, Mp3Preset::Sw,   Mp3Preset::Am,   Mp3Preset::Fm, Mp3Preset::Voice,
        Mp3Preset::Radio, Mp3Preset::Tape, Mp3Preset::HiFi, Mp3Preset::Cd, Mp3Preset::Studio};
    // The preset is captured by value because the lambda runs after this loop has ended.
    for (int i = 0; i < 10; ++i)
        cases.push_back({"preset " + std::to_string(i + 1),
                         [p = presets[i]](EncoderSettings& s) { s.preset = p; },
                         [](const BE_CONFIG& c) { return c.nPreset; }, (i + 1) * 1000});
    // Each bitrate is tried both as the plain bitrate and as the VBR maximum, which land in
    // different fields.
    for (const int kbps : kMp3Bitrates) {
        cases.push_back({std::to_string(kbps) + " kbit/s",
                         [kbps](EncoderSettings& s) { s.bitrate = kbps; },
                         [](const BE_CONFIG& c) { return c.dwBitrate; }, kbps});
        cases.push_back({"VBR at most " + std::to_string(kbps) + " kbit/s",
                         [kbps](EncoderSettings& s) {
                             // Without a VBR method the maximum would not be copied, and the field
                             // would keep its starting 0.
                             s.method = EncodeMethod::VbrDefault;
                             s.maxBitrate = kbps;
                         },
                         [](const BE_CONFIG& c) { return c.dwMaxBitrate; }, kbps});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new encoder per case keeps one case's values from satisfying the next.
        TLameEnc encoder;
        // Stops the test here if the library did not load, since the record checks are meant for a
        // working encoder.
        ASSERT_TRUE(encoder.IsLoaded());
        EncoderSettings settings;
        c.set(settings);
        ConfigureEncoder(settings, encoder);
        EXPECT_EQ(c.field(encoder.config()), c.expected);
    }
}

// A choice left open, and the values of the methods not chosen, leave the record as it was.
TEST(ConfigureEncoder, OpenChoicesAndOtherMethodsValuesKeepTheRecord) {
    // The method under test, followed by the three values the record must hold afterwards.
    struct Case {
        EncodeMethod method;
        uint32_t maxBitrate;
        int32_t quality;
        uint32_t abr;
    };
    // The record is first filled with 256, 8 and 128000, then offered 192, 3 and 96000. CBR takes
    // none of them, VBR old takes 192 and 3 but keeps 128000, and ABR takes only 96000.
    for (const Case& c :
         {Case{EncodeMethod::Cbr, 256, 8, 128000}, Case{EncodeMethod::VbrOld, 192, 3, 128000},
          Case{EncodeMethod::Abr, 256, 8, 96000}}) {
        SCOPED_TRACE(static_cast<int>(c.method));
        TLameEnc encoder;
        EncoderSettings before;
        before.sampleRate = SampleRate::Hz32000;
        before.bitrate = 64;
        before.preset = Mp3Preset::Tape;
        // Filling the record needs two passes, as no single method copies all three values. This
        // one stores the maximum and the quality.
        before.method = EncodeMethod::VbrNew;
        before.maxBitrate = 256;
        before.vbrQuality = 8;
        ConfigureEncoder(before, encoder);
        // The second pass stores the average bitrate and leaves 256 and 8 from the first in place.
        before.method = EncodeMethod::Abr;
        before.abrBitrate = 128000;
        ConfigureEncoder(before, encoder);

        EncoderSettings settings;
        // An empty optional means no choice was made, so the 32000, 64 and Tape of the earlier
        // passes have to survive.
        settings.sampleRate.reset();
        settings.bitrate.reset();
        settings.preset.reset();
        settings.method = c.method;
        // All three values differ from those already in the record, so a wrong copy shows up
        // whichever method is chosen.
        settings.maxBitrate = 192;
        settings.vbrQuality = 3;
        settings.abrBitrate = 96000;
        ConfigureEncoder(settings, encoder);
        const BE_CONFIG& config = encoder.config();
        EXPECT_EQ(config.dwSampleRate, 32000u);
        EXPECT_EQ(config.dwBitrate, 64u);
        // Tape is the seventh preset, hence 7000.
        EXPECT_EQ(config.nPreset, 7000);
        EXPECT_EQ(config.dwMaxBitrate, c.maxBitrate);
        EXPECT_EQ(config.nVBRQuality, c.quality);
        EXPECT_EQ(config.dwVbrAbr_bps, c.abr);
    }
}

// The stream itself: a configured encoder writes at the rate, in the channels and near the
// bitrate the settings name.
TEST(ConfigureEncoder, TheStreamIsTheOneTheSettingsAskFor) {
    TLameEnc encoder;
    EncoderSettings settings;
    settings.sampleRate = SampleRate::Hz32000;
    settings.channelMode = ChannelMode::Mono;
    settings.bitrate = 64;
    ConfigureEncoder(settings, encoder);
    uint32_t chunk = 0, bufferSize = 0;
    // InitStream fills in both numbers: chunk, counted in 16-bit values, and the size the output
    // buffer must have. It comes after ConfigureEncoder so that the stream opens with the chosen
    // settings.
    ASSERT_TRUE(encoder.InitStream(chunk, bufferSize));
    std::vector<uint8_t> buffer(bufferSize), file;
    const std::vector<int16_t> pcm = test::tone(440.0, 3 * 44100);
    for (std::size_t at = 0; at < pcm.size(); at += chunk) {
        // The last piece may be shorter than a chunk, and n keeps the read inside pcm.
        const auto n = static_cast<uint32_t>(std::min<std::size_t>(chunk, pcm.size() - at));
        uint32_t produced = 0;
        ASSERT_TRUE(encoder.EncodeChunk(n, pcm.data() + at, buffer.data(), produced));
        file.insert(file.end(), buffer.begin(), buffer.begin() + produced);
    }
    // DeinitStream hands out the bytes still held in the encoder. They belong at the end of the
    // file, and it must run before CloseStream, because on a closed stream it fails.
    uint32_t produced = 0;
    ASSERT_TRUE(encoder.DeinitStream(buffer.data(), produced));
    file.insert(file.end(), buffer.begin(), buffer.begin() + produced);
    encoder.CloseStream();

    const test::Decoded decoded = test::decodeMp3(file);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rate, 32000);
    EXPECT_EQ(decoded.channels, 1);
    // The input lasts three seconds, so 64 kbit/s comes to 24000 bytes. One 1152-sample frame at
    // 32000 Hz is 288 bytes, or 0.768 kbit/s over the three seconds, so the margin of 6 leaves
    // room for several extra frames of delay and padding.
    const double kbps = static_cast<double>(file.size()) * 8 / 1000 / 3.0;
    EXPECT_NEAR(kbps, 64.0, 6.0);
}

} // namespace
} // namespace korvala
