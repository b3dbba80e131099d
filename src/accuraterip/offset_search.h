#pragma once

// A drive's read offset from one read of a track: the track's AccurateRip v1 checksum at every
// candidate offset, each from the one before it in constant time, so a search over thousands
// of offsets costs about one pass over the audio.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvala::accuraterip {

// `audio` holds the track's samples read without correction, from `range` samples before its
// first to `range` samples after its last (silence where the disc has none): 4 bytes per
// stereo sample, (trackSamples + 2 * range) of them. Element o + range of the result is the v1
// checksum the track would have with a read offset correction of o, for o in [-range, range].
// `firstTrack` and `lastTrack` leave out the samples the checksum leaves out there.
std::vector<uint32_t> V1AtEveryOffset(const uint8_t* audio, uint64_t trackSamples, int range,
                                      bool firstTrack, bool lastTrack);

// The same, fed the audio in order and in pieces of any size, holding only the 2 * range
// samples at each end of the track rather than the whole track.
class V1OffsetScan {
public:
    V1OffsetScan(uint64_t trackSamples, int range, bool firstTrack, bool lastTrack);
    // The next `samples` samples (4 bytes each) of the audio V1AtEveryOffset takes.
    void Add(const uint8_t* audio, uint64_t samples);
    // Once all trackSamples + 2 * range samples were added.
    std::vector<uint32_t> Sums() const;

private:
    uint64_t range_;
    uint64_t a_ = 1, b_ = 0;     // positions a..b (1-based within the track) are counted
    uint64_t at_ = 0;            // samples added so far
    uint32_t v_ = 0, s_ = 0;     // the sums under correction -range
    std::vector<uint32_t> head_; // samples a-1 .. a-1+2*range-1
    std::vector<uint32_t> tail_; // samples b .. b+2*range-1
};

} // namespace korvala::accuraterip
