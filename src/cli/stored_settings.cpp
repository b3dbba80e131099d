/*
 * Prepares the CDDB page's defaults, passes both pages to LoadSettings and converts the CDDB page
 * for lookups. Both functions report failure as an empty optional with the reason in `error`.
 */
#include "cli/stored_settings.h"

#include "cli/cli_text.h"

#include <iostream>

namespace korvala::cli {

std::optional<StoredSettings> LoadStoredSettings(std::string& error) {
    StoredSettings settings;
    // What the window's boxes hold before the store is read.
    settings.cddb.server = kDefaultCddbServer;
    settings.cddb.cgi = kDefaultCddbCgi;
    settings.cddb.port = kDefaultCddbPort;
    settings.cddb.email = DefaultUserEmail();
    const SettingsResult result = LoadSettings(settings.rip, settings.cddb);
    if (!result) {
        error = Say(Cli::tr("settings %1: %2").arg(Arg(SettingsFilePath()), result.error));
        return std::nullopt;
    }
    // A notice does not fail the load: it is shown on standard error and the settings are still
    // returned.
    if (!result.notice.isEmpty())
        std::cerr << "korvala-cli: " << result.notice.toStdString() << '\n';
    return settings;
}

std::optional<LookupSettings> LookupSettingsOf(const CddbTagSettings& cddb, std::string& error) {
    QString message;
    // `error` is written only on failure; after a success it keeps what the caller had in it.
    auto settings = CddbLookupSettingsOf(cddb, message);
    if (!settings)
        error = message.toStdString();
    return settings;
}

} // namespace korvala::cli
