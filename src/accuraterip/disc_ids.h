#pragma once

// The three ids by which the AccurateRip database knows a disc, and the path of its result
// file. Addresses are LBAs (the first track of most discs starts at 0).

#include "engine/disc_toc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvala::accuraterip {

struct DiscTrack {
    int number = 0;
    int32_t startLba = 0;
    bool audio = true;
};

struct DiscLayout {
    std::vector<DiscTrack> tracks; // in disc order
    int32_t leadOut = 0;           // LBA just past the last track
};

struct DiscIds {
    uint32_t id1 = 0;    // sum of the audio tracks' start LBAs and the lead-out
    uint32_t id2 = 0;    // the same, each weighted by its place (a start of 0 counts as 1)
    uint32_t cddb = 0;   // the CDDB disc id of the whole disc, data tracks included
    int audioTracks = 0; // tracks the database holds checksums for
};

// A data track is left out of id1 and id2 but still ends the disc at the real lead-out.
DiscIds ComputeDiscIds(const DiscLayout& disc);

// "/accuraterip/a/b/c/dBAR-NNN-id1-id2-cddb.bin": a, b, c are the last three hex digits of id1,
// from the last one; NNN the audio track count; ids as eight lower-case hex digits.
std::string ResultFilePath(const DiscIds& ids);

// The layout of the disc the reader found. Empty for a disc of no track.
DiscLayout LayoutFromToc(const DiscToc& toc);

} // namespace korvala::accuraterip
