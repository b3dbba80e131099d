#pragma once

// Read offsets are a property of a drive model, not of one drive: they are kept by the drive's
// vendor and model in a key of their own in the settings file, beside the pages' values.

#include "settings/settings_store.h"

#include <QString>
#include <optional>

namespace korvala {

// The stored read offset correction of drives of `model` (vendor and model, as the reader
// names them); 0 when none is stored. Nothing, with `error` set, when the settings file cannot
// be read or holds something else there.
std::optional<int> StoredReadOffset(const QString& model, QString* error = nullptr);

// Stores `samples` for drives of `model`. A model the file cannot name (empty, or with a line
// break) and an offset beyond kMaxStoredReadOffset fail without writing anything.
SettingsResult StoreReadOffset(const QString& model, int samples);

inline constexpr int kMaxStoredReadOffset = 5 * 588;

} // namespace korvala
