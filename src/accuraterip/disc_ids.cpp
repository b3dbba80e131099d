#include "accuraterip/disc_ids.h"

#include <algorithm>
#include <cstdio>

namespace korvala::accuraterip {

namespace {

constexpr int32_t kLeadIn = 150; // the MSF addresses of the CDDB id count the 2 s lead-in

uint32_t DigitSum(uint32_t n) {
    uint32_t sum = 0;
    for (; n > 0; n /= 10)
        sum += n % 10;
    return sum;
}

} // namespace

DiscIds ComputeDiscIds(const DiscLayout& disc) {
    DiscIds ids;
    if (disc.tracks.empty())
        return ids;
    uint32_t place = 0;
    uint32_t digits = 0;
    for (const DiscTrack& track : disc.tracks) {
        digits += DigitSum(static_cast<uint32_t>((track.startLba + kLeadIn) / 75));
        if (!track.audio)
            continue;
        ++place;
        const auto start = static_cast<uint32_t>(track.startLba);
        ids.id1 += start;
        ids.id2 += std::max(start, 1u) * place;
    }
    const auto leadOut = static_cast<uint32_t>(disc.leadOut);
    ids.id1 += leadOut;
    ids.id2 += std::max(leadOut, 1u) * (place + 1);
    ids.audioTracks = static_cast<int>(place);

    const auto seconds = static_cast<uint32_t>((disc.leadOut + kLeadIn) / 75 -
                                               (disc.tracks.front().startLba + kLeadIn) / 75);
    ids.cddb = (digits % 255) << 24 | seconds << 8 | static_cast<uint32_t>(disc.tracks.size());
    return ids;
}

std::string ResultFilePath(const DiscIds& ids) {
    char path[80];
    std::snprintf(path, sizeof path, "/accuraterip/%x/%x/%x/dBAR-%03d-%08x-%08x-%08x.bin",
                  ids.id1 & 0xFu, ids.id1 >> 4 & 0xFu, ids.id1 >> 8 & 0xFu, ids.audioTracks,
                  ids.id1, ids.id2, ids.cddb);
    return path;
}

DiscLayout LayoutFromToc(const DiscToc& toc) {
    DiscLayout disc;
    if (toc.lastTrack == 0 || toc.tracks.empty())
        return disc;
    for (const DiscToc::Track& track : toc.tracks)
        disc.tracks.push_back({track.number, track.startLba, !track.data()});
    disc.leadOut = toc.leadOutLba;
    return disc;
}

} // namespace korvala::accuraterip
