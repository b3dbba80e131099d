#pragma once

#include "cli/disc_lookup.h"

#include <optional>
#include <string>

namespace korvala::cli {

// The CDDB settings the window would use: the stored "CDDB && ID3 Tag" page. Nothing, with
// `error` set, when the store cannot be read.
std::optional<LookupSettings> StoredLookupSettings(std::string& error);

} // namespace korvala::cli
