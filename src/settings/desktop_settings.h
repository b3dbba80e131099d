#pragma once

// The window's desktop habits, kept in a key of their own in the settings file beside the
// pages' values: both switches are off unless the user turns them on.

#include "settings/settings_store.h"

#include <QByteArray>

namespace korvala {

struct DesktopSettings {
    bool ejectWhenDone = false; // after a rip that wrote files
    bool autoLookup = false;    // the CDDB lookup of each new disc
    QByteArray windowGeometry;  // QWidget::saveGeometry; empty: the desktop places the window
};

// What is stored; the defaults for whatever is missing or cannot be read (`error` then says
// why, when given).
DesktopSettings LoadDesktopSettings(QString* error = nullptr);

SettingsResult StoreEjectWhenDone(bool on);
SettingsResult StoreAutoLookup(bool on);
SettingsResult StoreWindowGeometry(const QByteArray& geometry);

} // namespace korvala
