#include "accuraterip/offset_search.h"

#include "accuraterip/track_checksum.h"

#include <algorithm>
#include <cstring>

namespace korvala::accuraterip {

std::vector<uint32_t> V1AtEveryOffset(const uint8_t* audio, uint64_t trackSamples, int range,
                                      bool firstTrack, bool lastTrack) {
    V1OffsetScan scan(trackSamples, range, firstTrack, lastTrack);
    scan.Add(audio, trackSamples + 2 * static_cast<uint64_t>(range));
    return scan.Sums();
}

V1OffsetScan::V1OffsetScan(uint64_t trackSamples, int range, bool firstTrack, bool lastTrack)
    : range_(static_cast<uint64_t>(range)) {
    const uint64_t skipped = 5 * uint64_t{kSamplesPerFrame};
    a_ = firstTrack ? skipped : 1;
    b_ = lastTrack ? (trackSamples > skipped ? trackSamples - skipped : 0) : trackSamples;
    head_.assign(2 * range_, 0);
    tail_.assign(2 * range_, 0);
}

// Sample k of the audio is the word of track sample k - range under no correction; under
// correction o, track sample j reads audio sample j + o + range.
// V(o) = sum of p * w(p - 1 + o) and S(o) = sum of w(p - 1 + o) over p in [a, b], mod 2^32;
// V(o + 1) = V(o) - S(o) - (a - 1) w(a - 1 + o) + b w(b + o),
// S(o + 1) = S(o) - w(a - 1 + o) + w(b + o).
void V1OffsetScan::Add(const uint8_t* audio, uint64_t samples) {
    const uint64_t begin = at_;
    const uint64_t end = at_ + samples;
    at_ = end;
    // Under -range, audio sample k is track position k + 1: positions a..b are samples a-1..b-1.
    const uint64_t countFrom = std::max(begin, a_ - 1);
    const uint64_t countTo = std::min(end, b_);
    uint32_t v = v_, s = s_;
    for (uint64_t k = countFrom; k < countTo; ++k) {
        uint32_t w = 0;
        std::memcpy(&w, audio + (k - begin) * 4, 4); // little-endian host, as the checksum assumes
        v += static_cast<uint32_t>(k + 1) * w;
        s += w;
    }
    v_ = v;
    s_ = s;
    // The ends the later offsets take in and give up: samples a-1 .. and b .., 2 * range each.
    const auto keep = [&](std::vector<uint32_t>& window, uint64_t first) {
        const uint64_t from = std::max(begin, first);
        const uint64_t to = std::min(end, first + 2 * range_);
        if (from < to)
            std::memcpy(window.data() + (from - first), audio + (from - begin) * 4,
                        static_cast<std::size_t>(to - from) * 4);
    };
    keep(head_, a_ - 1);
    keep(tail_, b_);
}

std::vector<uint32_t> V1OffsetScan::Sums() const {
    std::vector<uint32_t> sums(2 * range_ + 1, 0);
    if (a_ > b_)
        return sums;
    uint32_t v = v_, s = s_;
    sums[0] = v;
    for (uint64_t step = 0; step < 2 * range_; ++step) {
        const uint32_t leaving = head_[step];
        const uint32_t entering = tail_[step];
        v = v - s - static_cast<uint32_t>(a_ - 1) * leaving + static_cast<uint32_t>(b_) * entering;
        s = s - leaving + entering;
        sums[step + 1] = v;
    }
    return sums;
}

} // namespace korvala::accuraterip
