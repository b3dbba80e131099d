#pragma once

// A disc as MusicBrainz sees it: the audio session's track offsets, and the ids and query text
// made of them.

#include <string>
#include <vector>

namespace korvala::musicbrainz {

struct MbToc {
    int first = 0;
    int last = 0;
    // Sectors from the start of the lead-in (LBA + 150), as the service counts them.
    int leadOut = 0;
    std::vector<int> offsets; // of tracks first..last
    friend bool operator==(const MbToc&, const MbToc&) = default;
};

// The 28-character disc id: SHA-1 of the TOC as hexadecimal text (first and last track, the
// lead-out, then 99 offsets, unused ones 0), in base64 with '.', '_' and '-' for '+', '/' and
// '='. Empty for a TOC without tracks or with more than 99.
std::string DiscIdOf(const MbToc& toc);

// The value of the fuzzy lookup's toc parameter: first, last, lead-out and offsets, joined by
// '+' (an encoded space).
std::string TocQueryOf(const MbToc& toc);

} // namespace korvala::musicbrainz
