#pragma once

// The disc as one value, decoded once from the reader's TOC record. Every id the program knows a
// disc by is a pure function of it, and the MSF and LBA forms of an address are views of it.

#include "accuraterip/disc_ids.h"
#include "cd/cd_rip.h"
#include "cddb/cddb_types.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace korvala {

// Frames before LBA 0 that the minute/second/frame form counts.
inline constexpr int kLeadInFrames = 150;
// Lead-out, lead-in and pre-gap between the sessions of a multi-session disc.
inline constexpr int kSessionGapFrames = kCdSessionGapFrames;

struct MsfAddress {
    int minute = 0;
    int second = 0;
    int frame = 0;
    friend bool operator==(const MsfAddress&, const MsfAddress&) = default;
};

// The minute/second/frame address of an LBA (the lead-in counted), and back.
MsfAddress MsfOfLba(int lba);
int LbaOfMsf(const MsfAddress& msf);
// Whole seconds of an LBA in the minute/second/frame form: the unit of CDDB lengths.
inline int MsfSeconds(int lba) {
    return (lba + kLeadInFrames) / 75;
}

// Sum of the decimal digits of `value` (0 for 0).
int DigitSum(uint32_t value);

class Disc {
public:
    struct Track {
        int number = 0;
        int startLba = 0;
        int frames = 0;      // up to the next track, or to the end of its session
        uint8_t control = 0; // low nibble of the ADR/control byte
        int session = 1;
        // From the disc's codes, where the drive tells them: INDEX 00 to INDEX 01 in frames
        // (for track 1, the audio between LBA 0 and its start), and the ISRC.
        int pregapFrames = 0;
        std::string isrc{};
        bool data() const { return (control & kTocDataTrackBit) != 0; }
        bool preEmphasis() const { return (control & kTocPreEmphasisBit) != 0; }
        friend bool operator==(const Track&, const Track&) = default;
    };

    Disc() = default;

    // Decodes a record. It holds last - first + 1 tracks, kept within 0..99 so the entry after
    // the last (the lead-out) is inside the record whatever the drive reported.
    // `sessionFirstTracks` are the first track numbers of the sessions after the first, where the
    // drive reports them: the track before each such session ends kSessionGapFrames before it.
    static Disc FromToc(const TOC& toc, TocAddressForm form,
                        std::span<const int> sessionFirstTracks = {});

    // Adds what ReadCDCodes told of the disc (its tracks matched by number) to the TOC's.
    void AddCodes(const DISCCODES& codes);
    // The media catalog number; empty when the disc has none or the drive did not tell.
    const std::string& Mcn() const { return mcn_; }

    // Audio before track 1 (LBA 0 up to its start, where it starts late): a hidden track, which
    // the track list offers as "Track 0 (hidden)". Set by the reader once it has heard the gap
    // hold audio; 0 for a silent gap or none.
    void SetHiddenTrackFrames(int frames) { hiddenFrames_ = std::max(frames, 0); }
    int HiddenTrackFrames() const { return hiddenFrames_; }
    // Frames before track 1 that may hide a track: its start when it is track 1, audio, and
    // starts after LBA 0; else 0.
    int GapBeforeTrackOne() const;

    bool Empty() const { return tracks_.empty(); }
    int FirstTrack() const { return firstTrack_; }
    int LastTrack() const { return lastTrack_; }
    const std::vector<Track>& Tracks() const { return tracks_; }
    // The track of `number`, or nullptr.
    const Track* FindTrack(int number) const;
    int LeadOutLba() const { return leadOutLba_; }
    int SessionCount() const { return tracks_.empty() ? 0 : tracks_.back().session; }

    // The CDDB disc id: digit sums of the tracks' start seconds, the playing length and the
    // track count, data tracks included.
    uint32_t CddbId() const;
    // What a CDDB query sends and the local database keys by.
    TCddbDiscInfo CddbInfo() const;
    // The key of the disc's cdplayer.ini section: the sum of the audio tracks' start addresses,
    // each read as the big-endian number of its four minute/second/frame bytes.
    uint32_t LocalDiscKey() const;
    std::string LocalDiscSection() const;
    // AccurateRip's ids: data tracks left out, the lead-out the disc's own.
    accuraterip::DiscIds AccurateRipIds() const;
    std::string AccurateRipPath() const { return accuraterip::ResultFilePath(AccurateRipIds()); }

    friend bool operator==(const Disc&, const Disc&) = default;

private:
    int firstTrack_ = 0;
    int lastTrack_ = 0;
    std::vector<Track> tracks_; // in disc order, numbered from firstTrack_
    int leadOutLba_ = 0;
    std::string mcn_;
    int hiddenFrames_ = 0;
};

// The track number and name of the hidden track's row.
inline constexpr int kHiddenTrackNumber = 0;
inline constexpr const char* kHiddenTrackName = "Track 0 (hidden)";

// One row of the track list, the record the jobs and the front ends share.
struct TTrackInfo {
    char Name[32];    // "Track" + number, zero-terminated
    int32_t Number;   // track number
    int32_t StartLBA; // LBA of the first frame, as the TOC gives it
    int32_t Frames;   // the track's length in frames
    float SizeMB;     // Frames * 2352 / 1024 / 1024
    char Time[12];    // "mm:ss:ff", each part at least two digits, zero-terminated
};

// The rows the track list shows: a view of the disc, one record per track, after the hidden
// track's row when the disc has one.
std::vector<TTrackInfo> TrackInfoTable(const Disc& disc);

// Fills `info` for a track of `frames` frames (Name, Number, StartLBA, Frames, SizeMB, Time).
void FillTrackInfo(TTrackInfo& info, int number, int startLba, int frames);

} // namespace korvala
