/*
 * Reads and writes one text value, the naming scheme, in a subkey of the settings key. Both
 * functions build their own key object through NamingKey and report a failed access as translated
 * text.
 */
#include "settings/naming_settings.h"

#include "common/user_text_qt.h"
#include "registry/registry_key.h"

#include <QCoreApplication>
#include <string>

namespace korvala {

namespace {

constexpr char kSchemeValue[] = "Scheme";

registry::RegistryKey NamingKey() {
    return registry::RegistryKey(SettingsFilePath(),
                                 std::string(registry::kSettingsKey) + "\\Naming");
}

} // namespace

std::optional<QString> StoredNamingScheme(const QString& fallback, QString* error) {
    registry::RegistryKey key = NamingKey();
    std::optional<std::string> value;
    // A missing value is no failure: the read succeeds with `value` empty, and the fallback is
    // returned.
    if (!key.ReadString(kSchemeValue, value)) {
        if (error != nullptr)
            *error = Translated(key.LastProblem());
        return std::nullopt;
    }
    return value ? QString::fromStdString(*value) : fallback;
}

SettingsResult StoreNamingScheme(const QString& scheme) {
    SettingsResult result;
    if (scheme.contains(QLatin1Char('\n')) || scheme.contains(QLatin1Char('\r')) ||
        scheme.contains(QChar(0))) {
        result.error =
            QCoreApplication::translate("Settings", "A naming scheme is one line of text.");
        return result;
    }
    registry::RegistryKey key = NamingKey();
    // The || stops at the first failure, so nothing is written to a key that did not open.
    if (!key.OpenKey() || !key.WriteString(kSchemeValue, scheme.toStdString()))
        result.error = Translated(key.LastProblem());
    return result;
}

} // namespace korvala
