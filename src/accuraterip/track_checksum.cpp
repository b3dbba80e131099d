#include "accuraterip/track_checksum.h"

#include <array>

namespace korvala::accuraterip {

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

uint32_t CrcUpdate(uint32_t state, const uint8_t* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        state = kCrcTable[(state ^ bytes[i]) & 0xFFu] ^ (state >> 8);
    return state;
}

constexpr uint64_t kEdgeSamples = 5 * kSamplesPerFrame;

} // namespace

uint32_t Crc32(const uint8_t* bytes, std::size_t size, uint32_t crc) {
    return ~CrcUpdate(~crc, bytes, size);
}

TrackChecksum::TrackChecksum(uint64_t samples, bool firstTrack, bool lastTrack)
    : countFrom_(firstTrack ? kEdgeSamples : 1),
      countTo_(lastTrack ? (samples > kEdgeSamples ? samples - kEdgeSamples : 0) : samples) {}

void TrackChecksum::AddWord(uint32_t word) {
    ++position_;
    if (position_ < countFrom_ || position_ > countTo_)
        return;
    const uint64_t product = uint64_t{word} * (position_ & 0xFFFFFFFFu);
    v1_ += static_cast<uint32_t>(product);
    high_ += static_cast<uint32_t>(product >> 32);
}

void TrackChecksum::Update(const uint8_t* bytes, std::size_t size) {
    crc_ = CrcUpdate(crc_, bytes, size);
    std::size_t at = 0;
    while (partialSize_ > 0 && partialSize_ < 4 && at < size)
        partial_[partialSize_++] = bytes[at++];
    if (partialSize_ == 4) {
        AddWord(uint32_t{partial_[0]} | uint32_t{partial_[1]} << 8 | uint32_t{partial_[2]} << 16 |
                uint32_t{partial_[3]} << 24);
        partialSize_ = 0;
    }
    for (; at + 4 <= size; at += 4)
        AddWord(uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
                uint32_t{bytes[at + 3]} << 24);
    while (at < size)
        partial_[partialSize_++] = bytes[at++];
}

} // namespace korvala::accuraterip
