#include "cddb/disc_id.h"

#include "cddb/cddb_module.h"

#include <algorithm>
#include <cstdio>

namespace korvala {

namespace {

int SecondsOf(const TOCTRACK& e) {
    return e.addr[1] * 60 + e.addr[2];
}

} // namespace

int DigitSum(int value) {
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

int TocTrackCount(const TCddbToc& toc) {
    return std::clamp(int(toc.lastTrack) - int(toc.firstTrack) + 1, 0, kCddbMaxTracks);
}

TCddbDiscInfo ComputeDiscId(const TCddbToc& toc) {
    TCddbDiscInfo info;
    const int n = TocTrackCount(toc);
    info.TrackCount = n;
    int digitTotal = 0;
    for (int i = 0; i < n; ++i) {
        const TOCTRACK& e = toc.tracks[i];
        info.Offsets.push_back(SecondsOf(e) * 75 + e.addr[3]);
        digitTotal += DigitSum(SecondsOf(e));
    }
    info.LengthSeconds = SecondsOf(toc.tracks[n]);
    const auto t = static_cast<uint32_t>(info.LengthSeconds - SecondsOf(toc.tracks[0]));
    info.DiscId =
        (static_cast<uint32_t>(digitTotal % 255) << 24) | (t << 8) | static_cast<uint32_t>(n);

    const uint32_t key = ComputeLocalDiscKey(toc);
    auto lock = LockCddbModule();
    LockedRecentDiscs().Add(key, info.DiscId, info.Offsets, info.LengthSeconds);
    return info;
}

uint32_t ComputeLocalDiscKey(const TCddbToc& toc) {
    uint32_t key = 0;
    const int n = TocTrackCount(toc);
    for (int i = 0; i < n; ++i) {
        const TOCTRACK& e = toc.tracks[i];
        if (e.adrControl & 4)
            continue;
        key += (uint32_t(e.addr[0]) << 24) | (uint32_t(e.addr[1]) << 16) |
               (uint32_t(e.addr[2]) << 8) | uint32_t(e.addr[3]);
    }
    return key;
}

std::string LocalDiscSection(uint32_t localKey) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(localKey));
    return text;
}

} // namespace korvala
