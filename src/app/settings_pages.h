#pragma once

// The two settings pages as their controls hold them, and how they map to the settings they
// mean. The rules of which box is enabled are the window's.

#include "settings/rip_settings.h"

#include <QString>
#include <optional>

namespace korvala {

// The "Encode Setting" page: list positions (-1 when a list selects nothing) and box texts.
struct EncodePageState {
    int sample = 1;
    int channel = 0;
    int bitrate = 8;
    int encodeMethod = 0;
    int maxBitrate = 13;
    int vbrQuality = 0;
    QString averageBitrate = "176000";
    int preset = 0;
    bool copyright = false;
    bool isPrivate = false;
    bool original = false;
    bool strictIso = false;
    int outputFormat = 0; // the chosen radio button: mp3, wave, flac, opus; -1 none
    int flacLevel = 5;
    int opusBitrate = 160;
    bool replayGain = true;
    QString mp3Path;
    QString wavPath;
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

// What the page means. For ABR, an average bitrate text that is not a number, or one outside
// 32000 to 320000, cannot be used: `error` gets the message (else it is cleared) and the
// average bitrate is the default's. The other methods do not use it.
RipSettings RipSettingsOfPage(const EncodePageState& page, QString* error = nullptr);
EncodePageState PageOfRipSettings(const RipSettings& settings);

// Nothing, with the message in `error`, when the port's text is not a number.
std::optional<CddbTagSettings> CddbSettingsOfPage(const CddbPageState& page, QString* error);
// For a lookup: a port text that is not a number is no port (0).
CddbTagSettings LookupCddbSettingsOfPage(const CddbPageState& page);
// `shown`'s port text stays when it means the settings' port (or no port, as it did).
CddbPageState PageOfCddbSettings(const CddbTagSettings& settings, const CddbPageState& shown = {});

} // namespace korvala
