/*
 * Turns a disc's local key into its section name and records queried discs in the shared
 * recent-disc table under the module lock.
 */
#include "cddb/disc_id.h"

#include "cddb/cddb_module.h"

#include <cstdio>

namespace korvala {

std::string LocalDiscSection(uint32_t localKey) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(localKey));
    return text;
}

void RememberQueriedDisc(const TCddbDiscInfo& disc) {
    auto lock = LockCddbModule();
    LockedRecentDiscs().Add(disc.LocalKey, disc.DiscId, disc.Offsets, disc.LengthSeconds);
}

} // namespace korvala
