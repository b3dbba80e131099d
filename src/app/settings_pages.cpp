/*
 * Translates between the pages as the controls hold them (positions and texts) and the typed
 * settings, in both directions and without touching a widget or the store. Position -1 and an
 * empty optional stand for each other. Values that cannot be empty fall back to a default on the
 * way in, so a page does not always come back unchanged: a channel of -1 returns as the position
 * of Stereo.
 */
#include "app/settings_pages.h"

#include "settings/settings_store.h"

#include <QCoreApplication>
#include <algorithm>
#include <iterator>

namespace korvala {

namespace {

// The lists of the page hold the enums' values in their order.
template <typename Enum, int Count> std::optional<Enum> AtPosition(int position) {
    // `Count` has to equal the number of the enum's values, counted from 0 without gaps. After
    // adding a value to the enum, raise it at the call as well, or the new list entry is read as
    // no choice.
    if (position < 0 || position >= Count)
        return std::nullopt;
    return static_cast<Enum>(position);
}
template <typename Enum> int PositionOf(const std::optional<Enum>& value) {
    return value ? static_cast<int>(*value) : -1;
}

std::optional<int> BitrateAt(int position) {
    if (position < 0 || position >= static_cast<int>(std::size(kMp3Bitrates)))
        return std::nullopt;
    return kMp3Bitrates[position];
}

// Qualities run from 0 to 9; 10 already counts as none.
constexpr int kVbrQualities = 10;

} // namespace

// Settings are returned even when the average bitrate cannot be used, so a caller that stores them
// must look at `error` first. A caller that passes no `error` simply gets the default bitrate.
RipSettings RipSettingsOfPage(const EncodePageState& page, QString* error) {
    RipSettings settings;
    if (error)
        error->clear();
    EncoderSettings& mp3 = settings.mp3;
    mp3.sampleRate = AtPosition<SampleRate, 3>(page.sample);
    mp3.channelMode = AtPosition<ChannelMode, 4>(page.channel).value_or(ChannelMode::Stereo);
    mp3.bitrate = BitrateAt(page.bitrate);
    mp3.method = AtPosition<EncodeMethod, 5>(page.encodeMethod).value_or(EncodeMethod::Cbr);
    mp3.maxBitrate = BitrateAt(page.maxBitrate);
    mp3.vbrQuality = page.vbrQuality >= 0 && page.vbrQuality < kVbrQualities
                         ? std::optional<int>(page.vbrQuality)
                         : std::nullopt;
    if (mp3.method != EncodeMethod::Abr) {
        // Outside ABR the number is only carried along: a text that cannot be parsed leaves the
        // default and raises no message.
        mp3.abrBitrate = ParseInt32(page.averageBitrate).value_or(mp3.abrBitrate);
    } else {
        QString parseError;
        const std::optional<int32_t> abr = ParseInt32(page.averageBitrate, &parseError);
        if (!abr) {
            if (error)
                *error = parseError;
        } else if (*abr < kMinAbrBitrate || *abr > kMaxAbrBitrate) {
            // Stored outside its range, it would stop the next start.
            if (error)
                *error = QCoreApplication::translate(
                    "korvala::TfrmMain",
                    "Average Bit Rate must be between 32000kbps and 320000kbps");
        } else {
            mp3.abrBitrate = *abr;
        }
    }
    mp3.preset = AtPosition<Mp3Preset, 11>(page.preset);
    mp3.copyright = page.copyright;
    mp3.isPrivate = page.isPrivate;
    mp3.original = page.original;
    mp3.strictIso = page.strictIso;
    settings.format = AtPosition<OutputFormat, 4>(page.outputFormat);
    settings.flacLevel = page.flacLevel;
    settings.opusBitrate = page.opusBitrate;
    settings.replayGain = page.replayGain;
    settings.mp3Folder = page.mp3Path;
    settings.wavFolder = page.wavPath;
    settings.secureReading = page.secureReading;
    settings.accurateRip = page.accurateRip;
    return settings;
}

// The average bitrate is always written as a number, whatever the method; ShowEncodePage decides
// whether the box takes it.
EncodePageState PageOfRipSettings(const RipSettings& settings) {
    const EncoderSettings& mp3 = settings.mp3;
    EncodePageState page;
    page.sample = PositionOf(mp3.sampleRate);
    page.channel = static_cast<int>(mp3.channelMode);
    page.bitrate = BitratePosition(mp3.bitrate);
    page.encodeMethod = static_cast<int>(mp3.method);
    page.maxBitrate = BitratePosition(mp3.maxBitrate);
    page.vbrQuality = mp3.vbrQuality.value_or(-1);
    page.averageBitrate = QString::number(mp3.abrBitrate);
    page.preset = PositionOf(mp3.preset);
    page.copyright = mp3.copyright;
    page.isPrivate = mp3.isPrivate;
    page.original = mp3.original;
    page.strictIso = mp3.strictIso;
    page.outputFormat = PositionOf(settings.format);
    page.flacLevel = settings.flacLevel;
    page.opusBitrate = settings.opusBitrate;
    page.replayGain = settings.replayGain;
    page.mp3Path = settings.mp3Folder;
    page.wavPath = settings.wavFolder;
    page.secureReading = settings.secureReading;
    page.accurateRip = settings.accurateRip;
    return page;
}

// The port is tested before the rest is built, and ParseInt32 itself fills `error`. The other
// fields come from the lookup form, so a new field needs adding only there.
std::optional<CddbTagSettings> CddbSettingsOfPage(const CddbPageState& page, QString* error) {
    const std::optional<int32_t> port = ParseInt32(page.port, error);
    if (!port)
        return std::nullopt;
    CddbTagSettings settings = LookupCddbSettingsOfPage(page);
    settings.port = *port;
    return settings;
}

CddbTagSettings LookupCddbSettingsOfPage(const CddbPageState& page) {
    CddbTagSettings settings;
    settings.server = page.server;
    settings.cgi = page.cgi;
    settings.port = ParseInt32(page.port).value_or(0);
    settings.email = page.email;
    settings.useCdPlayerIni = page.useCdPlayerIni;
    settings.useId3v1 = page.useId3v1;
    settings.useId3v2 = page.useId3v2;
    return settings;
}

CddbPageState PageOfCddbSettings(const CddbTagSettings& settings, const CddbPageState& shown) {
    // Both sides are compared as numbers, with unreadable text counting as 0. A shown "x" with
    // port 0 therefore stays "x", while "x" with port 8880 becomes "8880".
    const bool samePort = ParseInt32(shown.port).value_or(0) == settings.port;
    return {settings.server,
            settings.cgi,
            samePort && !shown.port.isNull() ? shown.port : QString::number(settings.port),
            settings.email,
            settings.useCdPlayerIni,
            settings.useId3v1,
            settings.useId3v2};
}

} // namespace korvala
