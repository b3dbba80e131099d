#pragma once

// The MP3 encoding a job's request asks for against what its encoders were configured with
// before, for the rip and the conversion job alike, and the check of the files they write.

#include "mp3_check.h"
#include "settings/rip_settings.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <taglib/mpegfile.h>
#include <vector>

namespace korvala::test {

// MP3 encoder settings of a CBR, VBR or ABR kind, the rest left as a fresh record has them.
inline EncoderSettings Mp3Settings(std::optional<SampleRate> rate, ChannelMode mode,
                                   std::optional<int> kbps,
                                   EncodeMethod method = EncodeMethod::Cbr) {
    EncoderSettings settings;
    settings.sampleRate = rate;
    settings.channelMode = mode;
    settings.bitrate = kbps;
    settings.method = method;
    return settings;
}

// An encoder configured one way before a job whose request says another, and what every audio
// frame of every file then holds.
struct EncodingCase {
    const char* name;
    EncoderSettings before; // what a front end configured the encoders with before
    EncoderSettings request;
    int kbps, rate, channelMode;
};

// Run one after the other on the same encoders: neither what they were configured with nor
// what the job before left on them reaches a file. A choice the request leaves open is a
// freshly loaded encoder's.
inline const EncodingCase kEncodingCases[] = {
    {"Cbr128At32000", Mp3Settings(SampleRate::Hz48000, ChannelMode::Mono, 320),
     Mp3Settings(SampleRate::Hz32000, ChannelMode::JointStereo, 128), 128, 32000, 1},
    {"OpenChoices", Mp3Settings(SampleRate::Hz48000, ChannelMode::Mono, 320),
     Mp3Settings(std::nullopt, ChannelMode::Stereo, std::nullopt), 128, 44100, 0},
    {"CbrAfterVbr", Mp3Settings(SampleRate::Hz32000, ChannelMode::Stereo, 32, EncodeMethod::VbrNew),
     Mp3Settings(SampleRate::Hz48000, ChannelMode::Mono, 192), 192, 48000, 3},
};

// Every audio frame of each named MP3 in `folder` is encoded as `c` says, read by the frame
// reader and by TagLib.
inline void ExpectEncodedAs(const std::filesystem::path& folder,
                            std::initializer_list<const char*> names, const EncodingCase& c) {
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::ifstream in(folder / name, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        const std::optional<Mp3Frame> frame = uniformAudioFrame(bytes);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->bitrateKbps, c.kbps);
        EXPECT_EQ(frame->sampleRate, c.rate);
        EXPECT_EQ(frame->channelMode, c.channelMode);
        TagLib::MPEG::File tagged((folder / name).c_str());
        ASSERT_NE(tagged.audioProperties(), nullptr);
        EXPECT_EQ(tagged.audioProperties()->sampleRate(), c.rate);
        EXPECT_EQ(tagged.audioProperties()->channels(), c.channelMode == 3 ? 1 : 2);
    }
}

} // namespace korvala::test
