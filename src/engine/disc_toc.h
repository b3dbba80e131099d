#pragma once

// The disc as a plain value: what the reader's TOC record says, decoded once.

#include "cdread/cdread_abi.h"

#include <cstdint>
#include <vector>

namespace korvala {

// How the reader filled a TOC record's addresses (ModifyCDParms' address form).
enum class TocAddressForm { Lba, Msf };

// Frames before track 1 that the minute/second/frame form counts.
inline constexpr int kLeadInFrames = 150;

// The LBA of one TOC entry: its big-endian address, or its minute/second/frame address less the
// lead-in.
int TocEntryLba(const TOCTRACK& entry, TocAddressForm form);

struct DiscToc {
    struct Track {
        int number = 0;
        int startLba = 0;
        int frames = 0;      // up to the next entry's start
        uint8_t control = 0; // low nibble of the ADR/control byte
        bool data() const { return (control & kTocDataTrackBit) != 0; }
        bool preEmphasis() const { return (control & kTocPreEmphasisBit) != 0; }
    };

    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<Track> tracks; // the disc's tracks in order, numbered from firstTrack
    int leadOutLba = 0;

    // Decodes a record. It holds last - first + 1 tracks, kept within 0..99 so the entry after
    // the last (the lead-out) is inside the record whatever the drive reported.
    static DiscToc FromRecord(const TOC& toc, TocAddressForm form);

    // Seconds of an LBA in the minute/second/frame form, the unit of CDDB lengths.
    static int MsfSeconds(int lba) { return (lba + kLeadInFrames) / 75; }
};

} // namespace korvala
