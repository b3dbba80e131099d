/*
 * Loads and stores two switches as integers in the "ExactAudio" key below the settings key.
 * Loading gives either a full set of options or nothing, so a caller can tell an unreadable file
 * from one that holds no choice yet.
 */
#include "settings/exact_options.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <string>

namespace korvala {

namespace {

constexpr const char* kTestAndCopy = "TestAndCopy";
constexpr const char* kDeEmphasis = "DeEmphasis";

registry::RegistryKey OptionsKey() {
    return registry::RegistryKey(SettingsFilePath(),
                                 std::string(registry::kSettingsKey) + "\\ExactAudio");
}

} // namespace

std::optional<ExactOptions> StoredExactOptions(QString* error) {
    registry::RegistryKey key = OptionsKey();
    ExactOptions options;
    // Pairs each name with the field it fills; a new switch needs an entry here and a write in
    // StoreExactOptions.
    for (const auto& [name, flag] : {std::pair{kTestAndCopy, &options.testAndCopy},
                                     std::pair{kDeEmphasis, &options.deEmphasis}}) {
        std::optional<int32_t> value;
        if (!key.ReadInteger(name, value)) {
            if (error != nullptr)
                *error = Translated(key.LastProblem());
            return std::nullopt;
        }
        // A missing value leaves the field's default alone; a stored 0 is off, anything else on.
        if (value)
            *flag = *value != 0;
    }
    return options;
}

SettingsResult StoreExactOptions(const ExactOptions& options) {
    SettingsResult result;
    registry::RegistryKey key = OptionsKey();
    if (!key.OpenKey() || !key.WriteInteger(kTestAndCopy, options.testAndCopy ? 1 : 0) ||
        !key.WriteInteger(kDeEmphasis, options.deEmphasis ? 1 : 0))
        result.error = Translated(key.LastProblem());
    return result;
}

} // namespace korvala
