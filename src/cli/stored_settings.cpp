/*
 * Bridges the settings store and the command line: the pages are given defaults, loaded, and
 * handed back by value, and the CDDB page can then be turned into lookup settings. Failures come
 * back as an empty optional with a std::string message.
 */
#include "cli/stored_settings.h"

#include <iostream>

namespace korvala::cli {

std::optional<StoredSettings> LoadStoredSettings(TLameEnc& encoder, std::string& error) {
    StoredSettings settings;
    // What the window's boxes hold before the store is read.
    settings.cddb.server = kDefaultCddbServer;
    settings.cddb.cgi = kDefaultCddbCgi;
    settings.cddb.port = QString::number(kDefaultCddbPort);
    settings.cddb.email = DefaultUserEmail();
    const SettingsResult result = LoadSettings(settings.encode, settings.cddb, encoder);
    if (!result) {
        error = "settings " + SettingsFilePath() + ": " + result.error.toStdString();
        return std::nullopt;
    }
    // A notice accompanies a successful load, so it is printed and the settings are still
    // returned.
    if (!result.notice.isEmpty())
        std::cerr << "korvala-cli: " << result.notice.toStdString() << '\n';
    return settings;
}

std::optional<LookupSettings> LookupSettingsOf(const CddbPageState& page, std::string& error) {
    QString message;
    auto settings = LookupSettingsOfPage(page, message);
    if (!settings)
        error = message.toStdString();
    return settings;
}

} // namespace korvala::cli
