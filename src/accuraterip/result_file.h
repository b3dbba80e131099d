#pragma once

// The AccurateRip database's result file for one disc, and how a track's checksums compare
// with it. The file is a run of pressings, each: a byte with the track count, id1, id2 and the
// CDDB id (32-bit little-endian each), then per track a confidence byte, the track's checksum
// (v1 or v2) and the checksum of one frame used to find read offsets (both 32-bit LE).

#include "accuraterip/disc_ids.h"
#include "text/user_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::accuraterip {

struct ResultEntry {
    uint8_t confidence = 0; // how many submissions agree on this checksum
    uint32_t checksum = 0;
    uint32_t offsetChecksum = 0;
};

struct Pressing {
    DiscIds ids; // audioTracks = the pressing's track count
    std::vector<ResultEntry> tracks;
};

// The pressings of a result file; nothing when the bytes are not one (cut short, a pressing
// of no tracks).
std::optional<std::vector<Pressing>> ParseResultFile(std::string_view bytes);

// The bytes of a result file holding `pressings`.
std::string BuildResultFile(const std::vector<Pressing>& pressings);

enum class LookupStatus {
    Found,         // the database knows the disc
    NotInDatabase, // it does not
    Unreachable,   // no answer: offline, no route, refused, timed out, or an error status
    BadReply,      // an answer that is not a result file
};

struct Lookup {
    LookupStatus status = LookupStatus::Unreachable;
    std::vector<Pressing> pressings; // those of the disc that was asked for
    std::string detail;              // why, for the user, when not Found (English)
    UserText why;                    // the same, for translation; empty when only detail is set

    // Sets both `detail` and `why`.
    void SetDetail(UserText text) {
        detail = text.English();
        why = std::move(text);
    }
};

enum class Verdict {
    Match,         // a pressing holds the track's v1 or v2
    Mismatch,      // the database knows the track, under other checksums
    NotInDatabase, // the database holds nothing for the track
    Unavailable,   // the database could not be asked (Lookup::detail says why)
};

struct TrackResult {
    Verdict verdict = Verdict::Unavailable;
    int confidence = 0;      // Match: submissions that agree with this rip
    int totalConfidence = 0; // submissions for the track over all pressings
    bool v2 = false;         // Match: the v2 checksum matched
    // Every pressing that holds the track, in the file's order.
    struct PressingVerdict {
        int pressing = 0; // 1-based place in the result file
        bool matched = false;
        bool v2 = false; // matched by the v2 checksum (else v1)
        int confidence = 0;
        friend bool operator==(const PressingVerdict&, const PressingVerdict&) = default;
    };
    std::vector<PressingVerdict> pressings{};
};

// Compares track `index` (0-based among the disc's audio tracks) with the lookup.
TrackResult CompareTrack(const Lookup& lookup, int index, uint32_t v1, uint32_t v2);

// One line for the user: "Accurately ripped (confidence 12 of 15, v2)" and so on.
std::string Describe(const TrackResult& result, const Lookup& lookup);

// The pressings that hold the track, one per "; ": "#1 matched (v2, confidence 12); #2 other
// checksum (confidence 3)"; empty when none does.
std::string DescribePressings(const TrackResult& result);

} // namespace korvala::accuraterip
