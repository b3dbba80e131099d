#pragma once

// Where a disc's later sessions begin. A physical drive tells it in its full TOC; a disc image
// tells it in its CUE sheet's "REM SESSION nn" lines, which libcdio skips. An image holds its
// sessions back to back, so the reader places each later session kCdSessionGapFrames after the
// end of the one before, where a pressed disc has it, and reads the gap as silence.

#include "cdread/cdread_abi.h"

#include <cdio/cdio.h>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace korvala::cdread {

// Reads frames [start, start + count) of an image by its own addresses; false on failure.
using ImageReadFn = bool (*)(CdIo_t* cdio, uint8_t* data, lsn_t start, uint32_t count);

class SessionLayout {
public:
    // No later session: a drive's layout (its addresses are the disc's already), or an image's
    // of one session.
    SessionLayout() = default;
    // An image's sessions, beginning at `firstTracks`; single-session (and nothing moved) unless
    // each names one of the image's tracks after the first, in order.
    static SessionLayout OfImage(CdIo_t* cdio, const std::vector<int>& firstTracks);

    // The first track of each session after the first.
    const std::vector<int>& FirstTracks() const { return firstTracks_; }
    // The disc address of an image address.
    lsn_t DiscLsn(lsn_t imageLsn) const;
    // Reads frames [start, start + count) by disc address: the image's frames, silence in a gap.
    bool Read(ImageReadFn read, CdIo_t* cdio, uint8_t* data, lsn_t start, uint32_t count) const;

private:
    struct Move {
        lsn_t discLsn = 0; // where the session starts on the disc
        lsn_t shift = 0;   // disc address less image address from there on
    };
    std::vector<int> firstTracks_;
    std::vector<Move> moves_;
};

// The first tracks of the sessions after the first, from a CUE sheet's text: empty when it has
// no REM SESSION line; nullopt when one is malformed or out of order (sessions numbered 1, 2, ...
// each holding a track and beginning above the tracks before it; tracks before the first such
// line are session 1).
std::optional<std::vector<int>> SheetSessions(std::string_view sheet);

// The first tracks of the sessions after the first, from a READ TOC reply in the full-TOC form
// (a 4-byte header, then 11-byte descriptors); nullopt when the reply makes no sense.
std::optional<std::vector<int>> FullTocSessions(const uint8_t* reply, std::size_t size);

// The drive's sessions as far as it tells them: its full TOC, else the start of its last session;
// nullopt when it tells neither.
std::optional<std::vector<int>> DriveSessions(CdIo_t* cdio);

// The sheet's sessions laid over the open image; single-session when the sheet cannot be read or
// its session lines are malformed.
SessionLayout ImageSessions(CdIo_t* cdio, const std::string& sheetPath);

} // namespace korvala::cdread
