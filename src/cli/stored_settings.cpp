#include "cli/stored_settings.h"

#include "cddb/get_cddb.h"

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
    if (!result.notice.isEmpty())
        std::cerr << "korvala-cli: " << result.notice.toStdString() << '\n';
    return settings;
}

std::optional<LookupSettings> LookupSettingsOf(const CddbPageState& page, std::string& error) {
    const auto port = ParseServerPort(page.port.toStdString());
    if (!port) {
        error = "The HTTP port is not valid. Enter a number from 1 to 65535.";
        return std::nullopt;
    }
    // A server refuses a hello without a usable address, and would only say it failed.
    if (!IsUsableHelloEmail(page.email.toStdString())) {
        error = "Your e-mail address is not valid. CDDB servers need one of the form "
                "name@example.org, without spaces.";
        return std::nullopt;
    }
    LookupSettings settings;
    settings.server = page.server.toLatin1().toStdString();
    settings.cgi = page.cgi.toLatin1().toStdString();
    settings.email = page.email.toLatin1().toStdString();
    settings.port = *port;
    settings.useLocalDatabase = page.useCdPlayerIni;
    return settings;
}

} // namespace korvala::cli
