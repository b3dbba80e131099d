#pragma once

// Finding a drive's read offset from a disc the AccurateRip database knows: the first audio
// tracks are read once, uncorrected, and compared with the database's checksums at every
// offset in the stored range. Both front ends run it; they word its outcome themselves.

#include "accuraterip/result_file.h"
#include "core/disc.h"

#include <atomic>
#include <string>
#include <vector>

namespace korvala {

class TCDRip;

struct OffsetCandidate {
    int offset = 0;     // samples of correction
    int tracks = 0;     // tracks a pressing holds this offset's checksum for
    int confidence = 0; // submissions behind those matches
};

struct OffsetFindResult {
    enum class Status { Found, ReadFailed, NoMatch, Stopped };
    Status status = Status::NoMatch;
    std::vector<OffsetCandidate> matches; // most tracks first, then most confidence
    int compared = 0;                     // audio tracks read
    std::string message;                  // why, when not Found
};

// Reads from `drive` (its correction is set aside meanwhile and put back) and compares with
// `lookup`, which must have found the disc. `stop`, when given and set, ends the reading
// between two blocks of frames.
OffsetFindResult FindReadOffset(TCDRip& reader, int drive, const Disc& disc,
                                const accuraterip::Lookup& lookup,
                                const std::atomic<bool>* stop = nullptr);

} // namespace korvala
