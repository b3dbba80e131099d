#pragma once

#include "cli/disc_lookup.h"
#include "settings/settings_store.h"

#include <optional>
#include <string>

namespace korvala::cli {

// The two settings pages as the window would start with them.
struct StoredSettings {
    RipSettings rip;
    CddbTagSettings cddb;
};

// Loads the stored settings as the window's start does (a missing value is written with its
// default). Nothing, with `error` naming the value, when the store cannot be read.
std::optional<StoredSettings> LoadStoredSettings(std::string& error);

// The lookup settings of the CDDB page, its texts in the module's ISO-8859-1. Nothing, with
// `error` set, when the stored port is not a TCP port.
std::optional<LookupSettings> LookupSettingsOf(const CddbTagSettings& cddb, std::string& error);

} // namespace korvala::cli
