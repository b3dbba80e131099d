#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

namespace korvala {

class TLameEnc;
namespace registry {
class RegistryKey;
}

// The "Encode Setting" page as the store and the encoder see it. Indices are list indices (-1
// when a list selects nothing); the window copies its controls in and shows the state after.
struct EncodePageState {
    int sample = 1;
    int channel = 0;
    int bitrate = 8;
    int encodeMethod = 0;
    int maxBitrate = 13;
    int vbrQuality = 0;
    QString averageBitrate = "176000";
    bool maxBitrateEnabled = false;
    bool vbrQualityEnabled = false;
    bool averageBitrateEnabled = false;
    int preset = 0;
    bool copyright = false;
    bool isPrivate = false;
    bool original = false;
    bool strictIso = false;
    int outputFormat = 0;   // 0 mp3, 1 wave, 2 flac, 3 opus; -1 neither chosen
    int flacLevel = 5;      // 0 to 8
    int opusBitrate = 160;  // kbit/s, 64 to 256
    bool replayGain = true; // track and album values in FLAC, Opus and MP3 files
    QString mp3Path;
    QString wavPath;
    // The "Reading" group: the reader's secure reading and the AccurateRip lookup after a rip.
    bool secureReading = true;
    bool accurateRip = true;
};

// The stored part of the "CDDB && ID3 Tag" page.
struct CddbPageState {
    QString server;
    QString cgi;
    QString port;
    QString email;
    bool useCdPlayerIni = true;
    bool useId3v1 = true;
    bool useId3v2 = true;
};

// Empty `error` is success. A failed operation stops at the value that failed: the values
// before it stay written and applied, the ones after it are not touched.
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

// Reads every stored value into the pages and the encoder, writing the default of each missing
// one (all in one write). Run once at start-up. A value of the encode page outside its list
// fails and names the value; a file that fails is left as it is.
SettingsResult LoadSettings(EncodePageState& encode, CddbPageState& cddb, TLameEnc& encoder);

// Apply on the "Encode Setting" page: stores the page and hands it to the encoder.
SettingsResult ApplyEncodeSettings(const EncodePageState& page, TLameEnc& encoder);
// Default on the "Encode Setting" page, on a key its caller has opened.
SettingsResult WriteEncodeDefaults(registry::RegistryKey& key, EncodePageState& page);
// The encoder's defaults, then WriteEncodeDefaults on the settings key.
SettingsResult RestoreEncodeDefaults(EncodePageState& page, TLameEnc& encoder);

// Default and Apply on the "CDDB && ID3 Tag" page.
SettingsResult WriteCddbDefaults(CddbPageState& page);
SettingsResult ApplyCddbSettings(const CddbPageState& page);

} // namespace korvala
