// AccurateRip v1/v2 and CRC32 of a track's audio: a hand-worked example, the edge rules of the
// first and last track, and generated tracks checked against a second, plainer computation.
#include "accuraterip/track_checksum.h"
#include "disc_image.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

namespace korvala::accuraterip {
namespace {

std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(w >> (8 * i)));
    return bytes;
}

TEST(TrackChecksum, HandWorkedMiddleTrack) {
    // Samples (L, R): (1, 0), (2, 0), (-1, -1) give the words 1, 2 and 0xFFFFFFFF.
    // Products by position: 1, 4, 3 x 0xFFFFFFFF = 0x2'FFFFFFFD.
    // v1 = 1 + 4 + 0xFFFFFFFD = 2 (mod 2^32); v2 = v1 + the high halves (0 + 0 + 2) = 4.
    const std::vector<uint8_t> audio = {0x01, 0, 0, 0, 0x02, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    for (std::size_t split = 0; split <= audio.size(); ++split) {
        SCOPED_TRACE(split);
        TrackChecksum sum(3, false, false);
        sum.Update(audio.data(), split);
        sum.Update(audio.data() + split, audio.size() - split);
        EXPECT_EQ(sum.V1(), 2u);
        EXPECT_EQ(sum.V2(), 4u);
        EXPECT_EQ(sum.SamplesSeen(), 3u);
        EXPECT_EQ(sum.Crc32(), Crc32(audio.data(), audio.size()));
    }
}

TEST(TrackChecksum, CrcIsTheZipCrc) {
    const char* check = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(check);
    EXPECT_EQ(Crc32(bytes, 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(bytes + 4, 5, Crc32(bytes, 4)), 0xCBF43926u);
    TrackChecksum sum(3, false, false);
    sum.Update(bytes, 9);
    EXPECT_EQ(sum.Crc32(), 0xCBF43926u);
}

// zlib's CRC is the independent reference: every length and alignment around the block sizes
// of the fast path, continued across pieces.
TEST(TrackChecksum, CrcMatchesZlibAtEveryLengthAndAlignment) {
    const auto bytes = tools::GenerateAudio(tools::DiscStyle::Pattern, 1, 0, 3);
    const auto zlibCrc = [](const uint8_t* p, std::size_t n, uLong crc = 0) {
        return static_cast<uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
    };
    for (std::size_t offset = 0; offset < 16; ++offset) {
        for (std::size_t size = 0; size <= 300; ++size) {
            ASSERT_EQ(Crc32(bytes.data() + offset, size), zlibCrc(bytes.data() + offset, size))
                << "offset " << offset << ", size " << size;
        }
    }
    const std::size_t whole = bytes.size() - 5;
    EXPECT_EQ(Crc32(bytes.data() + 5, whole), zlibCrc(bytes.data() + 5, whole));
    const uint32_t first = Crc32(bytes.data(), 1000);
    EXPECT_EQ(Crc32(bytes.data() + 1000, 3001, first), zlibCrc(bytes.data(), 4001));
}

struct EdgeCase {
    const char* name;
    uint32_t samples;
    bool first;
    bool last;
    uint32_t v1; // every word is 1, so v1 is the sum of the counted positions
};

TEST(TrackChecksum, FirstAndLastTrackLeaveOutTheirEdges) {
    const EdgeCase cases[] = {
        {"middle", 10, false, false, 55},
        {"first: positions 1..2939 left out", 2941, true, false, 2940 + 2941},
        {"last: the last 2940 positions left out", 2942, false, true, 1 + 2},
        {"only track: from 2940 to length - 2940", 5881, true, true, 2940 + 2941},
        {"only track shorter than both edges", 3000, true, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrackChecksum sum(c.samples, c.first, c.last);
        const auto audio = Words(std::vector<uint32_t>(c.samples, 1));
        sum.Update(audio.data(), audio.size());
        EXPECT_EQ(sum.V1(), c.v1);
        EXPECT_EQ(sum.V2(), c.v1); // no product reaches 2^32
    }
}

__extension__ using Wide = unsigned __int128;

// The checksums from their definition, with exact sums instead of wrapping ones.
struct Reference {
    uint32_t v1;
    uint32_t v2;
};

Reference ComputeReference(const std::vector<uint8_t>& audio, bool first, bool last) {
    const std::size_t n = audio.size() / 4;
    const std::size_t skipFront = first ? 5 * 588 - 1 : 0;
    const std::size_t skipBack = last ? 5 * 588 : 0;
    Wide total = 0;
    Wide lows = 0;
    for (std::size_t i = skipFront; i + skipBack < n; ++i) {
        int16_t left = 0;
        int16_t right = 0;
        std::memcpy(&left, &audio[4 * i], 2);
        std::memcpy(&right, &audio[4 * i + 2], 2);
        const uint64_t word =
            uint64_t{static_cast<uint16_t>(left)} + 65536u * uint64_t{static_cast<uint16_t>(right)};
        const Wide product = static_cast<Wide>(word) * (i + 1);
        total += product;
        lows += product % (static_cast<Wide>(1) << 32);
    }
    const Wide highs = (total - lows) >> 32;
    return {static_cast<uint32_t>(lows), static_cast<uint32_t>(lows + highs)};
}

TEST(TrackChecksum, GeneratedTracksMatchTheDefinition) {
    struct Case {
        int track;
        int frames;
        bool first;
        bool last;
    };
    // First, middle and last track of a disc, and the only track of another; lengths long
    // enough for products past 2^32 and for both edges.
    const Case cases[] = {{1, 1200, true, false},
                          {2, 907, false, false},
                          {3, 1501, false, true},
                          {1, 11, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track);
        const auto audio = tools::GenerateAudio(tools::DiscStyle::Pattern, c.track, 0, c.frames);
        TrackChecksum sum(uint64_t(c.frames) * 588, c.first, c.last);
        // In the job's pieces of five frames, with one piece split inside a sample.
        std::size_t at = 0;
        const std::size_t piece = 5 * 2352;
        for (; at + piece <= audio.size(); at += piece) {
            sum.Update(audio.data() + at, 7);
            sum.Update(audio.data() + at + 7, piece - 7);
        }
        sum.Update(audio.data() + at, audio.size() - at);
        const Reference want = ComputeReference(audio, c.first, c.last);
        EXPECT_EQ(sum.V1(), want.v1);
        EXPECT_EQ(sum.V2(), want.v2);
        EXPECT_NE(sum.V1(), sum.V2()) << "the track must be long enough to tell v1 from v2";
        EXPECT_EQ(sum.Crc32(), Crc32(audio.data(), audio.size()));
    }
}

} // namespace
} // namespace korvala::accuraterip
