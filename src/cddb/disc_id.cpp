#include "cddb/disc_id.h"

#include "cddb/cddb_module.h"
#include "engine/disc_toc.h"

#include <algorithm>
#include <cstdio>

namespace korvala {

namespace {

// A track's start as the four address bytes of the minute/second/frame form, read as one
// big-endian number: the unit the local database's keys were made in.
uint32_t MsfAddressBytes(int lba) {
    const int frames = lba + kLeadInFrames;
    return static_cast<uint32_t>(frames / 4500) << 16 |
           static_cast<uint32_t>(frames / 75 % 60) << 8 | static_cast<uint32_t>(frames % 75);
}

} // namespace

int DigitSum(int value) {
    int sum = 0;
    for (; value > 0; value /= 10)
        sum += value % 10;
    return sum;
}

int TocTrackCount(const TCddbToc& toc) {
    return static_cast<int>(DiscToc::FromRecord(toc, TocAddressForm::Msf).tracks.size());
}

TCddbDiscInfo ComputeDiscId(const TCddbToc& toc) {
    const DiscToc disc = DiscToc::FromRecord(toc, TocAddressForm::Msf);
    TCddbDiscInfo info;
    const int n = static_cast<int>(disc.tracks.size());
    info.TrackCount = n;
    int digitTotal = 0;
    for (const DiscToc::Track& track : disc.tracks) {
        info.Offsets.push_back(track.startLba + kLeadInFrames);
        digitTotal += DigitSum(DiscToc::MsfSeconds(track.startLba));
    }
    info.LengthSeconds = DiscToc::MsfSeconds(disc.leadOutLba);
    const int firstStart = n > 0 ? disc.tracks.front().startLba : disc.leadOutLba;
    const auto t = static_cast<uint32_t>(info.LengthSeconds - DiscToc::MsfSeconds(firstStart));
    info.DiscId =
        (static_cast<uint32_t>(digitTotal % 255) << 24) | (t << 8) | static_cast<uint32_t>(n);

    const uint32_t key = ComputeLocalDiscKey(toc);
    auto lock = LockCddbModule();
    LockedRecentDiscs().Add(key, info.DiscId, info.Offsets, info.LengthSeconds);
    return info;
}

uint32_t ComputeLocalDiscKey(const TCddbToc& toc) {
    uint32_t key = 0;
    for (const DiscToc::Track& track : DiscToc::FromRecord(toc, TocAddressForm::Msf).tracks) {
        if (!track.data())
            key += MsfAddressBytes(track.startLba);
    }
    return key;
}

std::string LocalDiscSection(uint32_t localKey) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(localKey));
    return text;
}

} // namespace korvala
