// The v1 checksum at every offset from one buffer equals the checksum of the track's audio
// taken at that offset the plain way, at the ends of the range and with either edge left out.
#include "accuraterip/offset_search.h"
#include "accuraterip/track_checksum.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace korvala::accuraterip {
namespace {

TEST(OffsetSearch, EveryOffsetGivesThePlainChecksumOfThatShift) {
    constexpr int kRange = 700;
    constexpr uint64_t kSamples = 12 * kSamplesPerFrame;
    std::mt19937 random(7);
    std::vector<uint8_t> audio((kSamples + 2 * kRange) * 4);
    for (uint8_t& b : audio)
        b = static_cast<uint8_t>(random());
    struct Case {
        bool first, last;
    };
    for (const Case c :
         {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::to_string(c.first) + std::to_string(c.last));
        const std::vector<uint32_t> sums =
            V1AtEveryOffset(audio.data(), kSamples, kRange, c.first, c.last);
        ASSERT_EQ(sums.size(), std::size_t{2 * kRange + 1});
        for (const int offset :
             {-kRange, -kRange + 1, -588, -1, 0, 1, 6, 667, kRange - 1, kRange}) {
            SCOPED_TRACE(offset);
            TrackChecksum plain(kSamples, c.first, c.last);
            plain.Update(audio.data() + (offset + kRange) * 4, kSamples * 4);
            EXPECT_EQ(sums[static_cast<std::size_t>(offset + kRange)], plain.V1());
        }
        // Fed as a drive delivers it, in pieces of any size, it holds only the track's ends
        // and gives the same sums.
        V1OffsetScan scan(kSamples, kRange, c.first, c.last);
        for (uint64_t at = 0, piece = 1; at < kSamples + 2 * kRange; at += piece, piece += 97) {
            piece = std::min<uint64_t>(piece, kSamples + 2 * kRange - at);
            scan.Add(audio.data() + at * 4, piece);
        }
        EXPECT_EQ(scan.Sums(), sums);
    }
}

} // namespace
} // namespace korvala::accuraterip
