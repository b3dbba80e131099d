/*
 * Decodes a TOC record into track numbers, start addresses, lengths and control bits. FromRecord
 * takes each length as the distance to the next entry's start, so the lead-out entry closes the
 * last track.
 */
#include "engine/disc_toc.h"

#include <algorithm>

namespace korvala {

int TocEntryLba(const TOCTRACK& entry, TocAddressForm form) {
    if (form == TocAddressForm::Msf)
        return (entry.addr[1] * 60 + entry.addr[2]) * 75 + entry.addr[3] - kLeadInFrames;
    return static_cast<int32_t>(static_cast<uint32_t>(entry.addr[0]) << 24 |
                                static_cast<uint32_t>(entry.addr[1]) << 16 |
                                static_cast<uint32_t>(entry.addr[2]) << 8 | entry.addr[3]);
}

DiscToc DiscToc::FromRecord(const TOC& toc, TocAddressForm form) {
    DiscToc disc;
    disc.firstTrack = toc.firstTrack;
    disc.lastTrack = toc.lastTrack;
    const int count =
        std::clamp(int{toc.lastTrack} - int{toc.firstTrack} + 1, 0, kTocMaxEntries - 1);
    disc.tracks.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Track track;
        track.number = toc.firstTrack + i;
        track.startLba = TocEntryLba(toc.tracks[i], form);
        track.frames = TocEntryLba(toc.tracks[i + 1], form) - track.startLba;
        track.control = static_cast<uint8_t>(toc.tracks[i].adrControl & 0x0F);
        disc.tracks.push_back(track);
    }
    disc.leadOutLba = TocEntryLba(toc.tracks[count], form);
    return disc;
}

} // namespace korvala
