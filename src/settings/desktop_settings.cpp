/*
 * Loads and stores the window's habits in the "Desktop" key below the settings key. Loading reads
 * all three values in one go, while each setter writes just its own value through Store, which
 * opens the key and turns a failure into the result's error text.
 */
#include "settings/desktop_settings.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <functional>
#include <string>

namespace korvala {

namespace {

constexpr const char* kEjectWhenDone = "EjectWhenDone";
constexpr const char* kAutoLookup = "AutoLookup";
constexpr const char* kWindowGeometry = "WindowGeometry";

registry::RegistryKey DesktopKey() {
    return registry::RegistryKey(SettingsFilePath(),
                                 std::string(registry::kSettingsKey) + "\\Desktop");
}

// `write` runs only once the key is open, and before Store returns, so a lambda may capture its
// caller's arguments by reference.
SettingsResult Store(const std::function<bool(registry::RegistryKey&)>& write) {
    SettingsResult result;
    registry::RegistryKey key = DesktopKey();
    if (!key.OpenKey() || !write(key))
        result.error = Translated(key.LastProblem());
    return result;
}

} // namespace

DesktopSettings LoadDesktopSettings(QString* error) {
    DesktopSettings settings;
    registry::RegistryKey key = DesktopKey();
    std::optional<int32_t> eject;
    std::optional<int32_t> lookup;
    std::optional<std::string> geometry;
    // All values are read before one is applied, so a failure at the third still returns plain
    // defaults rather than a mix.
    if (!key.ReadInteger(kEjectWhenDone, eject) || !key.ReadInteger(kAutoLookup, lookup) ||
        !key.ReadString(kWindowGeometry, geometry)) {
        if (error != nullptr)
            *error = Translated(key.LastProblem());
        return settings;
    }
    // A missing value counts as 0, which is off; any other number than 0 is on.
    settings.ejectWhenDone = eject.value_or(0) != 0;
    settings.autoLookup = lookup.value_or(0) != 0;
    // Stored as base64: the file holds text lines.
    if (geometry)
        settings.windowGeometry = QByteArray::fromBase64(QByteArray::fromStdString(*geometry));
    return settings;
}

SettingsResult StoreEjectWhenDone(bool on) {
    return Store(
        [on](registry::RegistryKey& key) { return key.WriteInteger(kEjectWhenDone, on ? 1 : 0); });
}

SettingsResult StoreAutoLookup(bool on) {
    return Store(
        [on](registry::RegistryKey& key) { return key.WriteInteger(kAutoLookup, on ? 1 : 0); });
}

SettingsResult StoreWindowGeometry(const QByteArray& geometry) {
    return Store([&geometry](registry::RegistryKey& key) {
        // Must stay the counterpart of the fromBase64 call in LoadDesktopSettings.
        return key.WriteString(kWindowGeometry, geometry.toBase64().toStdString());
    });
}

} // namespace korvala
