#pragma once

// The three ids by which the AccurateRip database knows a disc, and the path of its result
// file. The ids are computed from the core's Disc.

#include <cstdint>
#include <string>

namespace korvala::accuraterip {

struct DiscIds {
    uint32_t id1 = 0;    // sum of the audio tracks' start LBAs and the lead-out
    uint32_t id2 = 0;    // the same, each weighted by its place (a start of 0 counts as 1)
    uint32_t cddb = 0;   // the CDDB disc id of the whole disc, data tracks included
    int audioTracks = 0; // tracks the database holds checksums for
};

// "/accuraterip/a/b/c/dBAR-NNN-id1-id2-cddb.bin": a, b, c are the last three hex digits of id1,
// from the last one; NNN the audio track count; ids as eight lower-case hex digits.
std::string ResultFilePath(const DiscIds& ids);

} // namespace korvala::accuraterip
