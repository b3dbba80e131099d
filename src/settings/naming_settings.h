#pragma once

// The naming scheme of ripped files, kept in a key of its own beside the pages' values.

#include "settings/settings_store.h"

#include <QString>
#include <optional>

namespace korvala {

// The stored scheme; `fallback` when none is stored. Nothing, with `error` set, when the
// settings file cannot be read.
std::optional<QString> StoredNamingScheme(const QString& fallback, QString* error = nullptr);

// Stores `scheme`; one with a line break or a NUL fails without writing anything.
SettingsResult StoreNamingScheme(const QString& scheme);

} // namespace korvala
