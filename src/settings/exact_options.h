#pragma once

// The exact-audio choices of the "Reading" group that are not the reader's own: kept in a key
// of their own in the settings file, beside the pages' values.

#include "settings/settings_store.h"

#include <optional>

namespace korvala {

struct ExactOptions {
    // Every track read twice: a test pass that only checksums, then the copy; the two CRCs
    // must agree.
    bool testAndCopy = false;
    // Tracks recorded with pre-emphasis are de-emphasised when encoded to a lossy format.
    bool deEmphasis = false;
    friend bool operator==(const ExactOptions&, const ExactOptions&) = default;
};

// The stored options, the defaults for what is not stored. Nothing, with `error` set, when the
// settings file cannot be read.
std::optional<ExactOptions> StoredExactOptions(QString* error = nullptr);

SettingsResult StoreExactOptions(const ExactOptions& options);

} // namespace korvala
