/*
 * Keeps one string, "Path", in the "Cover" key below the settings key, through a new RegistryKey
 * for each call.
 */
#include "settings/cover_setting.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <string>

namespace korvala {

namespace {

registry::RegistryKey CoverKey() {
    return registry::RegistryKey(SettingsFilePath(),
                                 std::string(registry::kSettingsKey) + "\\Cover");
}

} // namespace

QString StoredCoverPath(QString* error) {
    registry::RegistryKey key = CoverKey();
    std::optional<std::string> value;
    // A value that is missing is no failure: the read succeeds, `value` stays empty and the caller
    // gets an empty path with `error` untouched.
    if (!key.ReadString("Path", value)) {
        if (error != nullptr)
            *error = Translated(key.LastProblem());
        return {};
    }
    return QString::fromStdString(value.value_or(std::string()));
}

SettingsResult StoreCoverPath(const QString& path) {
    SettingsResult result;
    registry::RegistryKey key = CoverKey();
    if (!key.OpenKey() || !key.WriteString("Path", path.toStdString()))
        result.error = Translated(key.LastProblem());
    return result;
}

} // namespace korvala
