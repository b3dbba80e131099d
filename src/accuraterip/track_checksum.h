#pragma once

// The checksums of one extracted track: AccurateRip v1 and v2 and a CRC32 of its audio.
//
// The audio is read as 32-bit words, one per stereo sample (left in the low half, right in the
// high half, both little-endian), numbered from 1. v1 sums word x number; v2 sums the low and
// the high halves of the 64-bit product. The disc's first track leaves out its first
// 5 x 588 - 1 samples and its last track its last 5 x 588, because drives with different read
// offsets cannot agree on them. The CRC32 (the zip polynomial) covers every byte.

#include <cstddef>
#include <cstdint>

namespace korvala::accuraterip {

inline constexpr uint32_t kSamplesPerFrame = 588;

class TrackChecksum {
public:
    // `samples`: the track's length in stereo samples (frames x 588). `firstTrack` and
    // `lastTrack`: the track is the first or the last audio track of the disc (or both).
    TrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack);

    // The track's audio in order, split anywhere (even inside a sample).
    void Update(const uint8_t* bytes, std::size_t size);

    uint32_t V1() const { return v1_; }
    uint32_t V2() const { return v1_ + high_; }
    uint32_t Crc32() const { return crc_; }
    uint64_t SamplesSeen() const { return position_; }

private:
    // Sums `words` whole samples from `bytes`, numbering them on from position_.
    void AddWords(const uint8_t* bytes, uint64_t words);

    uint64_t countFrom_;
    uint64_t countTo_;
    uint64_t position_ = 0; // samples seen so far
    uint32_t v1_ = 0;       // sum of the products' low halves
    uint32_t high_ = 0;     // sum of their high halves
    uint32_t crc_ = 0;      // zlib's running CRC32, final after every update
    uint8_t partial_[4] = {};
    std::size_t partialSize_ = 0;
};

// CRC32 (reflected polynomial 0xEDB88320) of `size` bytes, continuing from `crc` (0 to start).
uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc = 0);

} // namespace korvala::accuraterip
