/*
 * Loads and stores four strings that sit directly in the settings key, not in a key below it.
 * LoadMetadataSources fills the caller's state value by value, and ApplyMetadataSources writes all
 * four between Begin and Commit so that they change together. Both return an empty result on
 * success and go through Failure otherwise.
 */
#include "settings/metadata_source_settings.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <optional>
#include <string>

namespace korvala {

namespace {

constexpr char kOrderKey[] = "LookupOrder";
constexpr char kServerKey[] = "MusicBrainzServer";
constexpr char kCaFileKey[] = "MusicBrainzCAFile";
constexpr char kCoverArtKey[] = "CoverArtServer";

registry::RegistryKey Key() {
    return registry::RegistryKey(SettingsFilePath(), std::string(registry::kSettingsKey));
}

SettingsResult Failure(const registry::RegistryKey& key) {
    SettingsResult result;
    result.error = Translated(key.LastProblem());
    return result;
}

} // namespace

SettingsResult LoadMetadataSources(MetadataSourceState& state) {
    registry::RegistryKey key = Key();
    if (!key.OpenKey())
        return Failure(key);
    // Points into `state`, so each value read lands in the caller's object at once. If the third
    // read fails, the first two fields may already have changed.
    const std::pair<const char*, QString*> values[] = {{kOrderKey, &state.order},
                                                       {kServerKey, &state.musicBrainzServer},
                                                       {kCaFileKey, &state.caFile},
                                                       {kCoverArtKey, &state.coverArtServer}};
    for (const auto& [name, target] : values) {
        std::optional<std::string> text;
        if (!key.ReadString(name, text))
            return Failure(key);
        // A missing value keeps what `state` held on entry, so a freshly constructed state yields
        // the defaults.
        if (text)
            *target = QString::fromStdString(*text);
    }
    return {};
}

SettingsResult ApplyMetadataSources(const MetadataSourceState& state) {
    registry::RegistryKey key = Key();
    if (!key.OpenKey() || !key.Begin())
        return Failure(key);
    // The && chain ends at the first write that fails; the ones before it are then dropped by
    // Discard.
    const bool written = key.WriteString(kOrderKey, state.order.toStdString()) &&
                         key.WriteString(kServerKey, state.musicBrainzServer.toStdString()) &&
                         key.WriteString(kCaFileKey, state.caFile.toStdString()) &&
                         key.WriteString(kCoverArtKey, state.coverArtServer.toStdString());
    if (!written) {
        key.Discard();
        return Failure(key);
    }
    if (!key.Commit())
        return Failure(key);
    return {};
}

} // namespace korvala
