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

} // namespace korvala::accuraterip
