#pragma once

#include "settings/rip_settings.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace korvala {

namespace registry {
class RegistryKey;
}

// Empty `error` is success. A failed operation stops at the value that failed: the values
// before it stay written (or read), the ones after it are not touched.
struct SettingsResult {
    QString error;
    // Said once per run on success: the settings file is read-only, so values are used but
    // not stored.
    QString notice;
    explicit operator bool() const { return error.isEmpty(); }
};

// $XDG_CONFIG_HOME/korvala/user.reg
std::string SettingsFilePath();

inline constexpr const char* kDefaultCddbServer = "gnudb.gnudb.org";
inline constexpr const char* kDefaultCddbCgi = "/~cddb/cddb.cgi";
inline constexpr int kDefaultCddbPort = 80;

// The default output folder: the user's music folder, with or without a closing "/" (the root
// folder keeps its "/" either way).
QString DefaultOutputFolder(bool withClosingSlash);
// login@host: a made-up address shared by every user would be refused by the public server.
QString DefaultUserEmail();

// The decimal number of a page's text; nullopt with `error` set for an empty text, one that is
// not a number, or one too large for 32 bits.
std::optional<int32_t> ParseInt32(const QString& text, QString* error = nullptr);

// Reads every stored value into `rip` and `cddb`, writing the default of each missing one (all
// in one write). Run once at start-up. The values only a method uses are read for that method
// (the maximum bitrate and VBR quality for VBR, the average bitrate for ABR); the others keep
// what the caller had, and so does every value after one that fails. A stored number outside
// its list fails and names the value; a file that fails is left as it is.
SettingsResult LoadSettings(RipSettings& rip, CddbTagSettings& cddb);

// Apply on the "Encode Setting" page. The average bitrate is stored for ABR only; a bitrate
// that is not one of kMp3Bitrates is stored as no choice.
SettingsResult StoreRipSettings(const RipSettings& rip);
// Default on the "Encode Setting" page, on a key its caller has opened. The maximum bitrate,
// VBR quality and average bitrate stay as they are, stored and in `rip`.
SettingsResult WriteEncodeDefaults(registry::RegistryKey& key, RipSettings& rip);
// WriteEncodeDefaults on the settings key.
SettingsResult RestoreEncodeDefaults(RipSettings& rip);

// Default and Apply on the "CDDB && ID3 Tag" page.
SettingsResult WriteCddbDefaults(CddbTagSettings& cddb);
SettingsResult StoreCddbSettings(const CddbTagSettings& cddb);

} // namespace korvala
