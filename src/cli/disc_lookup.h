#pragma once

// The session's lookup in the shape the rip command takes it.

#include "core/session.h"

#include <string>

namespace korvala::cli {

using LookupSettings = CddbLookupSettings;

struct LookupOutcome {
    int code = kCddbFailure; // kCddbSuccess, kCddbFailure, kCddbNoConnection or kCddbUnreachable
    TCddbMatch match;
    TCddbDiscRecord record; // one title slot per track of the table
    // The message the window shows for a failed lookup; empty on success.
    std::string message;
};

// The session's lookup of `disc` on its worker, waited for. A found entry that could not be
// kept in the local database is said on stderr.
LookupOutcome LookUpDisc(const Disc& disc, int trackCount, const LookupSettings& settings,
                         bool localOnly);

} // namespace korvala::cli
