#include "accuraterip/offset_search.h"

#include "accuraterip/track_checksum.h"

#include <cstring>

namespace korvala::accuraterip {

std::vector<uint32_t> V1AtEveryOffset(const uint8_t* audio, uint64_t trackSamples, int range,
                                      bool firstTrack, bool lastTrack) {
    const uint64_t skipped = 5 * uint64_t{kSamplesPerFrame};
    // Positions a..b (1-based within the track) are counted.
    const uint64_t a = firstTrack ? skipped : 1;
    const uint64_t b =
        lastTrack ? (trackSamples > skipped ? trackSamples - skipped : 0) : trackSamples;
    std::vector<uint32_t> sums(static_cast<std::size_t>(2 * range + 1), 0);
    if (a > b)
        return sums;
    // The word of track sample k (0-based) under correction o.
    const auto word = [&](uint64_t k, int o) {
        uint32_t w = 0;
        std::memcpy(&w, audio + (k + static_cast<uint64_t>(o + range)) * 4, 4);
        return w; // little-endian host, as the checksum assumes
    };
    // V(o) = sum of p * w(p - 1 + o) and S(o) = sum of w(p - 1 + o) over p in [a, b], mod 2^32;
    // V(o + 1) = V(o) - S(o) - (a - 1) w(a - 1 + o) + b w(b + o),
    // S(o + 1) = S(o) - w(a - 1 + o) + w(b + o).
    uint32_t v = 0, s = 0;
    for (uint64_t p = a; p <= b; ++p) {
        const uint32_t w = word(p - 1, -range);
        v += static_cast<uint32_t>(p) * w;
        s += w;
    }
    sums[0] = v;
    for (int o = -range; o < range; ++o) {
        const uint32_t leaving = word(a - 1, o);
        const uint32_t entering = word(b, o);
        v = v - s - static_cast<uint32_t>(a - 1) * leaving + static_cast<uint32_t>(b) * entering;
        s = s - leaving + entering;
        sums[static_cast<std::size_t>(o + 1 + range)] = v;
    }
    return sums;
}

} // namespace korvala::accuraterip
