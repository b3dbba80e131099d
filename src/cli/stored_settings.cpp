#include "cli/stored_settings.h"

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
    return settings;
}

std::optional<LookupSettings> LookupSettingsOf(const CddbPageState& page, std::string& error) {
    QString portError;
    const auto port = ParseInt32(page.port, &portError);
    if (!port || *port < 1 || *port > 65535) {
        error = "the stored CDDB port '" + page.port.toStdString() + "' is not a TCP port";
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
