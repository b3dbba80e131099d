#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Readers for checking encoder output: an MPEG audio frame walker, a libmpg123 decoder, and
// tone generation and measurement on 16-bit PCM.
namespace korvala::test {

struct Mp3Frame {
    std::size_t offset = 0;
    std::size_t size = 0;
    int mpegVersion = 0; // 1, 2, or 25 for MPEG-2.5
    int layer = 0;
    int bitrateKbps = 0;
    int sampleRate = 0;
    int channelMode = 0; // 0 stereo, 1 joint, 2 dual, 3 mono
    bool crc = false;
    bool privateBit = false;
    bool copyright = false;
    bool original = false;
    int emphasis = 0;
    int mainDataBegin = 0;   // bytes of the bit reservoir the frame borrows from earlier frames
    bool xingOrInfo = false; // a VBR/Info header frame rather than audio
};

// The frames of a Layer III stream that starts with a frame at byte 0 and ends exactly at the
// last frame's end; nullopt when the bytes do not tile that way.
std::optional<std::vector<Mp3Frame>> walkFrames(const std::vector<uint8_t>& bytes);

// The first audio frame of such a stream that opens with an Info frame, when every audio frame
// has its bitrate, sample rate and channel mode; nullopt when they differ or the bytes do not
// tile.
std::optional<Mp3Frame> uniformAudioFrame(const std::vector<uint8_t>& bytes);

struct Decoded {
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> pcm; // interleaved
    bool ok = false;          // decoded without an error
    std::size_t frames() const { return channels == 0 ? 0 : pcm.size() / channels; }
};

// Decodes a whole MP3 held in memory with libmpg123.
Decoded decodeMp3(const std::vector<uint8_t>& bytes);

// Interleaved 16-bit PCM: `frames` sample frames of a sine of `hz` in every channel.
std::vector<int16_t> tone(double hz, std::size_t frames, int channels = 2, long rate = 44100,
                          double amplitude = 12000.0);

// Power of `hz` in channel `channel` of interleaved PCM over [first, first + count) frames,
// as the mean square amplitude of that component (a full-scale-16-bit sine of amplitude A
// gives about A*A/2).
double tonePower(const std::vector<int16_t>& pcm, int channels, long rate, double hz,
                 std::size_t first, std::size_t count, int channel = 0);

} // namespace korvala::test
