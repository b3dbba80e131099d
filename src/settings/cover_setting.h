#pragma once

// The front cover picture chosen on the "CDDB && ID3 Tag" page, kept in a key of its own so the
// pages' stored values stay as they were.

#include "settings/settings_store.h"

#include <QString>

namespace korvala {

// The stored path; empty when none was chosen or it cannot be read (`error` then says why).
QString StoredCoverPath(QString* error = nullptr);
SettingsResult StoreCoverPath(const QString& path);

} // namespace korvala
