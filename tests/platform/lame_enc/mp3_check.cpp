/*
 * Splits an MP3 buffer into Layer III frames by header arithmetic, decodes one to 16-bit PCM
 * through libmpg123, and makes and measures sine tones. walkFrames asks parseHeader for a frame at
 * each computed end, and uniformAudioFrame builds on that walk, so one bad header rejects the
 * whole buffer. The decoder does not use the walker, so the two judge the same bytes
 * independently. The functions share no mutable state.
 */
#include "mp3_check.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mpg123.h>

namespace korvala::test {

namespace {

// The four bitrate bits index these tables directly: index 9 is 128 kbps in MPEG-1 and 80 in the
// lower versions. parseHeader turns away 0 and 15 first, so the end zeros never reach the size
// formula.
constexpr int kBitratesV1L3[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                   112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesV2L3[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesV1[3] = {44100, 48000, 32000};

std::optional<Mp3Frame> parseHeader(const std::vector<uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size() || b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0)
        return std::nullopt;
    Mp3Frame f;
    f.offset = at;
    const int versionBits = (b[at + 1] >> 3) & 3;
    const int layerBits = (b[at + 1] >> 1) & 3;
    if (versionBits == 1 || layerBits != 1) // reserved version, or not Layer III
        return std::nullopt;
    f.mpegVersion = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
    f.layer = 3;
    f.crc = (b[at + 1] & 1) == 0;
    const int bitrateIndex = b[at + 2] >> 4;
    const int rateIndex = (b[at + 2] >> 2) & 3;
    if (bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    f.bitrateKbps = f.mpegVersion == 1 ? kBitratesV1L3[bitrateIndex] : kBitratesV2L3[bitrateIndex];
    f.sampleRate = kRatesV1[rateIndex] / (f.mpegVersion == 1 ? 1 : f.mpegVersion == 2 ? 2 : 4);
    const int padding = (b[at + 2] >> 1) & 1;
    f.privateBit = (b[at + 2] & 1) != 0;
    f.channelMode = b[at + 3] >> 6;
    f.copyright = (b[at + 3] & 0x08) != 0;
    f.original = (b[at + 3] & 0x04) != 0;
    f.emphasis = b[at + 3] & 3;
    const int samples = f.mpegVersion == 1 ? 1152 : 576;
    // samples / 8 is exact (144 or 72), so dividing first loses nothing. At 128 kbps and 44100 Hz,
    // 144 * 128 * 1000 / 44100 truncates to 417, and padding makes it 418.
    f.size = static_cast<std::size_t>(samples / 8 * f.bitrateKbps * 1000 / f.sampleRate + padding);

    const std::size_t side = at + 4 + (f.crc ? 2 : 0);
    if (side + 2 <= b.size()) {
        // main_data_begin: 9 bits (MPEG-1) or 8 bits (MPEG-2) at the start of the side info.
        f.mainDataBegin = f.mpegVersion == 1 ? (b[side] << 1) | (b[side + 1] >> 7) : b[side];
    }
    const std::size_t sideSize =
        f.mpegVersion == 1 ? (f.channelMode == 3 ? 17 : 32) : (f.channelMode == 3 ? 9 : 17);
    const std::size_t tagAt = side + sideSize;
    // The tag follows the side info, at byte 36 of a stereo MPEG-1 frame without CRC. One bound
    // keeps the read inside the buffer, the other inside this frame.
    if (tagAt + 4 <= b.size() && tagAt + 4 <= at + f.size)
        f.xingOrInfo =
            std::memcmp(&b[tagAt], "Xing", 4) == 0 || std::memcmp(&b[tagAt], "Info", 4) == 0;
    return f;
}

struct HandleDeleter {
    void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

} // namespace

std::optional<std::vector<Mp3Frame>> walkFrames(const std::vector<uint8_t>& bytes) {
    std::vector<Mp3Frame> frames;
    std::size_t at = 0;
    // A parsed frame is at least 24 bytes (8 kbps at 24000 Hz), so the loop advances. An empty
    // buffer gives an empty list, not nullopt.
    while (at < bytes.size()) {
        std::optional<Mp3Frame> f = parseHeader(bytes, at);
        if (!f || at + f->size > bytes.size())
            return std::nullopt;
        frames.push_back(*f);
        at += f->size;
    }
    return frames;
}

std::optional<Mp3Frame> uniformAudioFrame(const std::vector<uint8_t>& bytes) {
    const auto frames = walkFrames(bytes);
    // Two frames are needed because the reference below is the one after the Info frame.
    if (!frames || frames->size() < 2 || !frames->front().xingOrInfo)
        return std::nullopt;
    const Mp3Frame& first = (*frames)[1];
    for (const Mp3Frame& frame : *frames) {
        if (!frame.xingOrInfo &&
            (frame.bitrateKbps != first.bitrateKbps || frame.sampleRate != first.sampleRate ||
             frame.channelMode != first.channelMode))
            return std::nullopt;
    }
    return first;
}

Decoded decodeMp3(const std::vector<uint8_t>& bytes) {
    Decoded out;
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> h(mpg123_new(nullptr, &err));
    if (!h)
        return out;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clearing the formats and allowing signed 16-bit alone is what lets the read loop treat the
    // buffer as int16_t.
    mpg123_format_none(h.get());
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        mpg123_format(h.get(), rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(h.get()) != MPG123_OK)
        return out;
    if (!bytes.empty() && mpg123_feed(h.get(), bytes.data(), bytes.size()) != MPG123_OK)
        return out;
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        std::size_t done = 0;
        const int r = mpg123_read(h.get(), buf.data(), buf.size(), &done);
        const auto* samples = reinterpret_cast<const int16_t*>(buf.data());
        // Samples are taken before the result is examined, since a call that ends in
        // MPG123_NEED_MORE can still have delivered some. done counts bytes, hence the halving.
        out.pcm.insert(out.pcm.end(), samples, samples + done / 2);
        if (r == MPG123_NEW_FORMAT) {
            int channels = 0, encoding = 0;
            mpg123_getformat(h.get(), &out.rate, &channels, &encoding);
            out.channels = channels;
        } else if (r == MPG123_NEED_MORE || r == MPG123_DONE) {
            // In feed mode the decoder asks for more once the buffer is used up, so this is the
            // normal end.
            out.ok = true;
            return out;
        } else if (r != MPG123_OK) {
            return out;
        }
    }
}

std::vector<int16_t> tone(double hz, std::size_t frames, int channels, long rate,
                          double amplitude) {
    std::vector<int16_t> pcm(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate)));
        for (int c = 0; c < channels; ++c)
            pcm[i * channels + c] = v;
    }
    return pcm;
}

double tonePower(const std::vector<int16_t>& pcm, int channels, long rate, double hz,
                 std::size_t first, std::size_t count, int channel) {
    // Goertzel over a Hann window, normalised so a sine of amplitude A gives about A*A/2.
    const double w = 2.0 * M_PI * hz / static_cast<double>(rate);
    const double coeff = 2.0 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = (first + i) * channels + channel;
        if (k >= pcm.size())
            break;
        const double hann =
            0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(count));
        windowSum += hann;
        const double s0 = pcm[k] * hann + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    // The window sum is zero when no sample was in range, and also for count 1, whose single Hann
    // weight is 0.
    if (windowSum == 0)
        return 0;
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // A sine of amplitude A reaches a magnitude near A * windowSum / 2, so this gives A * A / 2:
    // about 72000000 for 12000.
    return 2.0 * power / (windowSum * windowSum);
}

} // namespace korvala::test
