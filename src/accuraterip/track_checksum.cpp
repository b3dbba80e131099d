#include "accuraterip/track_checksum.h"

#include <algorithm>
#include <zlib.h>

namespace korvala::accuraterip {

namespace {

constexpr uint64_t kEdgeSamples = 5 * kSamplesPerFrame;

// zlib's table-driven CRC covers a rip's bytes many times faster than a byte-at-a-time loop.
uint32_t ZlibCrc(uint32_t crc, const uint8_t* bytes, std::size_t size) {
    return static_cast<uint32_t>(::crc32_z(crc, bytes, size));
}

inline uint32_t WordAt(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

} // namespace

uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc) {
    return ZlibCrc(crc, bytes, size);
}

TrackChecksum::TrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack)
    : countFrom_(firstTrack ? kEdgeSamples : 1),
      countTo_(lastTrack ? (samples > kEdgeSamples ? samples - kEdgeSamples : 0) : samples) {}

void TrackChecksum::AddWords(const uint8_t* bytes, uint64_t words) {
    // Positions position_+1 .. position_+words; only those inside [countFrom_, countTo_] count,
    // so the loop below runs without a test per sample.
    const uint64_t first = position_ + 1;
    const uint64_t last = position_ + words;
    position_ = last;
    const uint64_t from = std::max(first, countFrom_);
    const uint64_t to = std::min(last, countTo_);
    if (from > to)
        return;
    const uint8_t* p = bytes + 4 * (from - first);
    // The multiplier is the position modulo 2^32, so a 32-bit counter that wraps is exact.
    uint32_t position = static_cast<uint32_t>(from);
    uint32_t lows = 0, highs = 0;
    for (uint64_t n = to - from + 1; n > 0; --n, p += 4, ++position) {
        const uint64_t product = uint64_t{WordAt(p)} * position;
        lows += static_cast<uint32_t>(product);
        highs += static_cast<uint32_t>(product >> 32);
    }
    v1_ += lows;
    high_ += highs;
}

void TrackChecksum::Update(const uint8_t* bytes, std::size_t size) {
    crc_ = ZlibCrc(crc_, bytes, size);
    std::size_t at = 0;
    if (partialSize_ > 0) {
        while (partialSize_ < 4 && at < size)
            partial_[partialSize_++] = bytes[at++];
        if (partialSize_ < 4)
            return;
        AddWords(partial_, 1);
        partialSize_ = 0;
    }
    const std::size_t whole = (size - at) / 4;
    AddWords(bytes + at, whole);
    at += 4 * whole;
    while (at < size)
        partial_[partialSize_++] = bytes[at++];
}

} // namespace korvala::accuraterip
