#pragma once

// The module's side of a disc's identity: the section name its key gives, and the recent-disc
// table a query writes. The ids themselves are the core Disc's.

#include "cddb/cddb_types.h"

#include <string>

namespace korvala {

// The section name of a key: upper-case hexadecimal without leading zeros.
std::string LocalDiscSection(uint32_t localKey);

// Writes a recent-disc table entry for the disc a query is about to ask the server for.
void RememberQueriedDisc(const TCddbDiscInfo& disc);

} // namespace korvala
