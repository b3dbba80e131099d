#pragma once

// What the two settings pages mean, free of the controls that show them: the window and
// korvala-cli keep these, the store reads and writes them, the encoder is configured from them.

#include <QString>
#include <algorithm>
#include <iterator>
#include <optional>

namespace korvala {

enum class SampleRate { Hz32000, Hz44100, Hz48000 };
enum class ChannelMode { Stereo, JointStereo, DualChannel, Mono };
// The encoder's VBR methods are VbrDefault, VbrOld and VbrNew.
enum class EncodeMethod { Cbr, VbrDefault, VbrOld, VbrNew, Abr };
// The encoder's quality presets, from a telephone's to a studio's.
enum class Mp3Preset { None, Phone, Sw, Am, Fm, Voice, Radio, Tape, HiFi, Cd, Studio };
enum class OutputFormat { Mp3, Wav, Flac, Opus };

constexpr bool IsVbr(EncodeMethod method) {
    return method != EncodeMethod::Cbr && method != EncodeMethod::Abr;
}

// The MP3 bitrates the encoder offers, in kbit/s.
inline constexpr int kMp3Bitrates[] = {32,  40,  48,  56,  64,  80,  96,
                                       112, 128, 160, 192, 224, 256, 320};
// The place of a bitrate in kMp3Bitrates (the encoder's and the page's list); -1 for none.
inline int BitratePosition(const std::optional<int>& kbps) {
    if (!kbps)
        return -1;
    const auto found = std::find(std::begin(kMp3Bitrates), std::end(kMp3Bitrates), *kbps);
    return found == std::end(kMp3Bitrates) ? -1
                                           : static_cast<int>(found - std::begin(kMp3Bitrates));
}
inline constexpr int kMinAbrBitrate = 32000;  // bit/s
inline constexpr int kMaxAbrBitrate = 320000; // bit/s

// The MP3 encoder's part. An empty optional is a choice left open (an older file may hold
// one); the encoder then keeps what it had.
struct EncoderSettings {
    std::optional<SampleRate> sampleRate = SampleRate::Hz44100;
    ChannelMode channelMode = ChannelMode::Stereo;
    std::optional<int> bitrate = 128; // kbit/s, one of kMp3Bitrates
    EncodeMethod method = EncodeMethod::Cbr;
    // Used by the VBR methods only.
    std::optional<int> maxBitrate = 320; // kbit/s, one of kMp3Bitrates
    std::optional<int> vbrQuality = 0;   // 0 (best) to 9
    // Used by ABR only; bit/s, kMinAbrBitrate to kMaxAbrBitrate when stored.
    int abrBitrate = 176000;
    std::optional<Mp3Preset> preset = Mp3Preset::None;
    bool copyright = false;
    bool isPrivate = false;
    bool original = false;
    bool strictIso = false;

    bool operator==(const EncoderSettings&) const = default;
};

// The "Encode Setting" page.
struct RipSettings {
    EncoderSettings mp3;
    std::optional<OutputFormat> format = OutputFormat::Mp3;
    int flacLevel = 5;      // 0 (fastest) to 8 (smallest)
    int opusBitrate = 160;  // kbit/s, 64 to 256
    bool replayGain = true; // track and album values in FLAC, Opus and MP3 files
    QString mp3Folder;
    QString wavFolder;
    bool secureReading = true;
    bool accurateRip = true; // the AccurateRip lookup after a rip

    bool operator==(const RipSettings&) const = default;
};

// The stored part of the "CDDB && ID3 Tag" page.
struct CddbTagSettings {
    QString server;
    QString cgi;
    int port = 80; // any number: a lookup refuses what is not a TCP port
    QString email;
    bool useCdPlayerIni = true;
    bool useId3v1 = true;
    bool useId3v2 = true;

    bool operator==(const CddbTagSettings&) const = default;
};

} // namespace korvala
