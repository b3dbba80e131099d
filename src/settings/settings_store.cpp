/*
 * Moves the rip and CDDB settings between their structs and the settings file. An operation builds
 * a RegistryKey, wraps it in Steps, opens it, loads or writes value by value, closes the key and
 * lets Finish commit or discard the changes. WriteEncodeDefaults differs: it works on a key its
 * caller has opened and leaves the commit to that caller. Steps carries the first error through
 * the whole sequence, so the calls in between need no checks of their own unless a struct member
 * depends on the outcome. Choices from a list are stored as positions, translated by ToStored and
 * FromStored.
 */
#include "settings/settings_store.h"

#include "common/user_text_qt.h"
#include "files/xdg_paths.h"
#include "registry/registry_key.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <type_traits>
#include <unistd.h>

namespace korvala {

namespace {

using registry::RegistryKey;

// Runs the store's steps one after another; the first failure is kept and every later step
// becomes a no-op, so an operation stops at the value that failed.
class Steps {
public:
    // Keeps a reference only, so the key must outlive this object; the operations declare the key
    // first.
    explicit Steps(RegistryKey& key) : key_(key) {}

    bool ok() const { return result_.error.isEmpty(); }
    SettingsResult result() const { return result_; }
    // Success is judged by an empty error text, so `text` must not be empty: an empty one would
    // leave ok() true and let the later steps run.
    void Fail(const QString& text) {
        if (ok())
            result_.error = text;
    }

    // One reading of the file for the whole operation.
    bool Open() {
        // A failed Begin marks the file as broken, which makes a later Finish discard; a failed
        // OpenKey only records its error. The operations return at once in both cases, without
        // calling Finish.
        if (!key_.Begin()) {
            Check(false);
            broken_ = true;
            return false;
        }
        return Check(key_.OpenKey());
    }

    // Writes the operation's changes in one go. A file that could not be read or failed
    // validation is left as it is; a read-only one too, and the values are used unstored (the
    // notice says so, once per run).
    SettingsResult Finish() {
        // The test is on broken_, not on ok(): a failed write records an error but does not set
        // broken_, so the values written before it are still committed. A failed read or an
        // out-of-range number drops every pending change, including defaults written earlier in
        // the same load.
        if (broken_ || !key_.HasChanges()) {
            key_.Discard();
            return result_;
        }
        if (key_.ReadOnly()) {
            key_.Discard();
            // Shared by all Steps objects in the process; the atomic exchange lets exactly one
            // caller see false, even with several threads. The others return without a notice, and
            // a read-only file adds no error.
            static std::atomic<bool> told{false};
            if (!told.exchange(true))
                result_.notice = QCoreApplication::translate(
                                     "Settings", "The settings file %1 is read-only: settings "
                                                 "are used but not stored.")
                                     .arg(QString::fromStdString(key_.path()));
            return result_;
        }
        Check(key_.Commit());
        return result_;
    }

    // A stored list index (or number) outside what the page can hold fails, naming the value;
    // -1, a list that selects nothing, is one the page can hold where the encoder ignores it.
    bool InRange(const char* name, int32_t value, int32_t low, int32_t high) {
        // Both ends are included: with 0 to 8, a stored 8 passes and 9 fails. A failure also sets
        // broken_, so Finish leaves the file, with the bad number in it, as it was.
        if (value >= low && value <= high)
            return true;
        broken_ = true;
        Fail(QCoreApplication::translate(
                 "Settings", "Invalid settings file %1: \"%2\" is %3, but must be from %4 to %5")
                 .arg(QString::fromStdString(key_.path()), name)
                 .arg(value)
                 .arg(low)
                 .arg(high));
        return false;
    }

    // Calls `apply` with the stored number, or writes `fallback` when the value is missing.
    template <typename Apply>
    void LoadInt(const char* name, int32_t fallback, Apply apply, int32_t low = INT32_MIN,
                 int32_t high = INT32_MAX) {
        // `fallback` goes to the file only and `apply` is not called for it, so the caller's
        // member keeps its value when the entry is missing. An out-of-range number is neither
        // applied nor replaced by the fallback.
        if (!ok())
            return;
        std::optional<int32_t> value;
        if (!Check(key_.ReadInteger(name, value))) {
            broken_ = true;
            return;
        }
        if (value && InRange(name, *value, low, high))
            apply(*value);
        else if (!value)
            WriteInt(name, fallback);
    }
    template <typename Apply>
    void LoadText(const char* name, const QString& fallback, Apply apply) {
        // Follows the same rules as LoadInt, without a range: a missing text is written as
        // `fallback` but not passed to `apply`.
        if (!ok())
            return;
        std::optional<std::string> value;
        if (!Check(key_.ReadString(name, value))) {
            broken_ = true;
            return;
        }
        if (value)
            apply(QString::fromStdString(*value));
        else
            WriteText(name, fallback);
    }
    // A missing text reads as an empty one.
    QString ReadText(const char* name) {
        // Empty stands for a missing, an empty and an unreadable text alike; a caller that must
        // tell a failure apart asks ok() afterwards.
        std::optional<std::string> value;
        if (!ok())
            return {};
        if (!Check(key_.ReadString(name, value)))
            broken_ = true;
        else if (value)
            return QString::fromStdString(*value);
        return {};
    }
    // True only when this value was written and no earlier step had failed, so a caller can update
    // its struct on the strength of the result.
    bool WriteInt(const char* name, int32_t value) {
        return ok() && Check(key_.WriteInteger(name, value));
    }
    bool WriteFlag(const char* name, bool on) { return WriteInt(name, on ? 1 : 0); }
    bool WriteText(const char* name, const QString& text) {
        return ok() && Check(key_.WriteString(name, text.toStdString()));
    }

private:
    // Must wrap the key call directly, since the error text is taken from the key's last problem
    // at this moment. Passes `done` through so that it can sit inside a condition.
    bool Check(bool done) {
        if (!done)
            Fail(Translated(key_.LastProblem()));
        return done;
    }

    RegistryKey& key_;
    SettingsResult result_;
    bool broken_ = false; // the file could not be read or failed validation
};

RegistryKey SettingsKey() {
    return RegistryKey(SettingsFilePath(), std::string(registry::kSettingsKey));
}

// What the stored numbers mean: a position in the page's list, as every earlier version wrote
// it; -1 is a list that selects nothing.
constexpr SampleRate kStoredSampleRates[] = {SampleRate::Hz32000, SampleRate::Hz44100,
                                             SampleRate::Hz48000};
// The order of these lists is part of the file format: a mode inserted before JointStereo would
// change what a stored 1 means. New entries belong at the end. The same holds for kMp3Bitrates,
// where 128 kbit/s is stored as 8.
constexpr ChannelMode kStoredChannelModes[] = {ChannelMode::Stereo, ChannelMode::JointStereo,
                                               ChannelMode::DualChannel, ChannelMode::Mono};
constexpr EncodeMethod kStoredMethods[] = {EncodeMethod::Cbr, EncodeMethod::VbrDefault,
                                           EncodeMethod::VbrOld, EncodeMethod::VbrNew,
                                           EncodeMethod::Abr};
constexpr Mp3Preset kStoredPresets[] = {Mp3Preset::None,  Mp3Preset::Phone, Mp3Preset::Sw,
                                        Mp3Preset::Am,    Mp3Preset::Fm,    Mp3Preset::Voice,
                                        Mp3Preset::Radio, Mp3Preset::Tape,  Mp3Preset::HiFi,
                                        Mp3Preset::Cd,    Mp3Preset::Studio};
constexpr OutputFormat kStoredFormats[] = {OutputFormat::Mp3, OutputFormat::Wav, OutputFormat::Flac,
                                           OutputFormat::Opus};
// The bitrates are stored as positions in kMp3Bitrates; the VBR quality as its number.
constexpr int32_t kWorstVbrQuality = 9;

// The upper bound for InRange, which includes it: the 14 entries of kMp3Bitrates give 13.
template <typename T, std::size_t N> constexpr int32_t LastStored(const T (&)[N]) {
    return static_cast<int32_t>(N) - 1;
}

// The value at stored number `stored` (checked to be in range); nothing for -1.
template <typename T, std::size_t N>
std::optional<T> FromStored(const T (&list)[N], int32_t stored) {
    // With kStoredSampleRates, 2 gives Hz48000, while -1 and 3 give nothing. Callers that
    // dereference the result must have excluded both ends beforehand.
    if (stored < 0 || stored >= static_cast<int32_t>(N))
        return std::nullopt;
    return list[stored];
}

// The stored number of `value`; -1 for nothing, or for a value the list does not hold.
template <typename T, std::size_t N>
int32_t ToStored(const T (&list)[N], const std::type_identity_t<std::optional<T>>& value) {
    // type_identity_t keeps `value` out of template deduction: T comes from the list alone, so a
    // plain enum value converts to the optional by itself. A bitrate of 100, which is not in
    // kMp3Bitrates, gives -1 just like an open choice.
    if (!value)
        return -1;
    const auto found = std::find(std::begin(list), std::end(list), *value);
    return found == std::end(list) ? -1 : static_cast<int32_t>(found - std::begin(list));
}

} // namespace

std::string SettingsFilePath() {
    return files::ConfigDir() + "/user.reg";
}

QString DefaultOutputFolder(bool withClosingSlash) {
    QString folder = QString::fromStdString(files::MusicDir());
    if (withClosingSlash) {
        if (!folder.endsWith('/'))
            folder += '/';
    } else {
        // Strips repeated slashes, so "/music//" becomes "/music"; the size test keeps "/" from
        // becoming empty.
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
    }
    return folder;
}

QString DefaultUserEmail() {
    QString login;
    // getpwuid returns null when the user has no entry, and its result may be overwritten by a
    // later call, so the name is copied at once. The USER variable and then "user" stand in for a
    // missing login.
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        login = QString::fromLocal8Bit(entry->pw_name);
    if (login.isEmpty())
        login = qEnvironmentVariable("USER", "user");
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = "localhost";
    return login + "@" + host;
}

std::optional<int32_t> ParseInt32(const QString& text, QString* error) {
    bool ok = false;
    // Parsed in 64 bits so that the 32-bit limits can be tested before the cast: 3000000000
    // parses, exceeds 2147483647 and is reported as out of range instead of wrapping.
    const qlonglong value = text.toLongLong(&ok, 10);
    if (ok && value >= INT32_MIN && value <= INT32_MAX)
        return static_cast<int32_t>(value);
    if (error) {
        // Digits that do not fit are out of range; anything else is not a number at all.
        bool digits = !text.isEmpty();
        for (const QChar c : text)
            digits = digits && c >= '0' && c <= '9';
        *error = digits
                     ? QCoreApplication::translate("Settings",
                                                   "'%1' is out of range for a 32-bit integer")
                           .arg(text)
                     : QCoreApplication::translate("Settings", "'%1' is not a valid integer value")
                           .arg(text);
    }
    return std::nullopt;
}

SettingsResult LoadSettings(RipSettings& rip, CddbTagSettings& cddb) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();

    // Supplies what is written for missing entries. `rip` is not reset to it: apart from the
    // folders and the values of the chosen method, a member whose entry is missing keeps what the
    // caller passed in.
    const RipSettings defaults;
    EncoderSettings& mp3 = rip.mp3;
    steps.LoadInt(
        "Samples", ToStored(kStoredSampleRates, defaults.mp3.sampleRate),
        [&](int32_t v) { mp3.sampleRate = FromStored(kStoredSampleRates, v); }, -1,
        LastStored(kStoredSampleRates));
    // The range starts at 0, not -1, because channelMode is no optional: FromStored then has a
    // value to dereference. EncodeMethod below does the same.
    steps.LoadInt(
        "Channel", ToStored(kStoredChannelModes, defaults.mp3.channelMode),
        [&](int32_t v) { mp3.channelMode = *FromStored(kStoredChannelModes, v); }, 0,
        LastStored(kStoredChannelModes));
    steps.LoadInt(
        "Bitrate", ToStored(kMp3Bitrates, defaults.mp3.bitrate),
        [&](int32_t v) { mp3.bitrate = FromStored(kMp3Bitrates, v); }, -1,
        LastStored(kMp3Bitrates));
    steps.LoadInt(
        "EncodeMethod", ToStored(kStoredMethods, defaults.mp3.method),
        [&](int32_t v) {
            mp3.method = *FromStored(kStoredMethods, v);
            // The values of the other methods are left alone. A missing one of this method is
            // written, and used, with its default.
            if (mp3.method == EncodeMethod::Abr) {
                // Filled only by a stored number. The ok() test separates a failed read, which
                // leaves abrBitrate alone, from a missing entry, which sets it to 320000 rather
                // than the struct's 176000.
                std::optional<int32_t> abr;
                steps.LoadInt(
                    "ABRBitrate", kMaxAbrBitrate, [&](int32_t v) { abr = v; }, kMinAbrBitrate,
                    kMaxAbrBitrate);
                if (steps.ok())
                    mp3.abrBitrate = abr.value_or(kMaxAbrBitrate);
            } else if (IsVbr(mp3.method)) {
                // Holds the raw position so that two cases stay apart: a missing entry gives the
                // default of 320 kbit/s, a stored -1 gives an open choice. A stored 13 gives 320
                // as well.
                std::optional<int32_t> max;
                steps.LoadInt(
                    "MaxBitrate", ToStored(kMp3Bitrates, defaults.mp3.maxBitrate),
                    [&](int32_t v) { max = v; }, -1, LastStored(kMp3Bitrates));
                if (steps.ok())
                    mp3.maxBitrate = max ? FromStored(kMp3Bitrates, *max) : defaults.mp3.maxBitrate;
                // The number itself, not a position: 4 means quality 4, -1 an open choice, and a
                // missing entry the default 0.
                std::optional<int32_t> quality;
                steps.LoadInt(
                    "VBRQuality", *defaults.mp3.vbrQuality, [&](int32_t v) { quality = v; }, -1,
                    kWorstVbrQuality);
                if (steps.ok())
                    mp3.vbrQuality = !quality       ? defaults.mp3.vbrQuality
                                     : *quality < 0 ? std::nullopt
                                                    : std::optional<int>(*quality);
            }
        },
        0, LastStored(kStoredMethods));
    steps.LoadInt(
        "Preset", ToStored(kStoredPresets, defaults.mp3.preset),
        [&](int32_t v) { mp3.preset = FromStored(kStoredPresets, v); }, -1,
        LastStored(kStoredPresets));
    // Flags are read without a range: any number but 0 counts as set.
    steps.LoadInt("Copyright", 0, [&](int32_t v) { mp3.copyright = v != 0; });
    steps.LoadInt("Original", 0, [&](int32_t v) { mp3.original = v != 0; });
    steps.LoadInt("Private", 0, [&](int32_t v) { mp3.isPrivate = v != 0; });
    steps.LoadInt("StrictISO", 0, [&](int32_t v) { mp3.strictIso = v != 0; });
    steps.LoadInt(
        "OutputFormat", ToStored(kStoredFormats, defaults.format),
        [&](int32_t v) { rip.format = FromStored(kStoredFormats, v); }, -1,
        LastStored(kStoredFormats));
    steps.LoadInt(
        "FlacLevel", defaults.flacLevel, [&](int32_t v) { rip.flacLevel = v; }, 0, 8);
    steps.LoadInt(
        "OpusBitrate", defaults.opusBitrate, [&](int32_t v) { rip.opusBitrate = v; }, 64, 256);
    steps.LoadInt("ReplayGain", 1, [&](int32_t v) { rip.replayGain = v != 0; });
    for (auto [name, folder] :
         {std::pair{"Mp3Path", &rip.mp3Folder}, std::pair{"WavPath", &rip.wavFolder}}) {
        // Unlike the texts read by LoadText, an empty folder counts as missing, and the default is
        // put into `rip` as well as the file. The ok() tests keep a failed read, which also
        // returns an empty text, from replacing the caller's folder.
        QString stored = steps.ReadText(name);
        if (steps.ok() && stored.isEmpty()) {
            stored = DefaultOutputFolder(true);
            steps.WriteText(name, stored);
        }
        if (steps.ok())
            *folder = stored;
    }
    steps.LoadInt("SecureReading", 1, [&](int32_t v) { rip.secureReading = v != 0; });
    steps.LoadInt("AccurateRip", 1, [&](int32_t v) { rip.accurateRip = v != 0; });
    steps.LoadInt("UseID3v1", 1, [&](int32_t v) { cddb.useId3v1 = v != 0; });
    steps.LoadInt("UseID3v2", 1, [&](int32_t v) { cddb.useId3v2 = v != 0; });
    steps.LoadText("Server", kDefaultCddbServer, [&](const QString& v) { cddb.server = v; });
    steps.LoadText("CGI", kDefaultCddbCgi, [&](const QString& v) { cddb.cgi = v; });
    steps.LoadInt("Port", kDefaultCddbPort, [&](int32_t v) { cddb.port = v; });
    // The box keeps its own text when the default is written: a lookup before the next start
    // uses what the user typed.
    steps.LoadText("EMail", DefaultUserEmail(), [&](const QString& v) { cddb.email = v; });
    steps.LoadInt("UseCDPlayerIni", 1, [&](int32_t v) { cddb.useCdPlayerIni = v != 0; });
    key.CloseKey();
    return steps.Finish();
}

SettingsResult StoreRipSettings(const RipSettings& rip) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();

    // Numbers that are not list positions are written unchecked. Callers must keep flacLevel
    // within 0 to 8, opusBitrate within 64 to 256 and, for ABR, abrBitrate within 32000 to 320000,
    // because LoadSettings refuses anything else.
    const EncoderSettings& mp3 = rip.mp3;
    steps.WriteInt("Samples", ToStored(kStoredSampleRates, mp3.sampleRate));
    steps.WriteInt("Channel", ToStored(kStoredChannelModes, mp3.channelMode));
    steps.WriteInt("Bitrate", ToStored(kMp3Bitrates, mp3.bitrate));
    steps.WriteInt("EncodeMethod", ToStored(kStoredMethods, mp3.method));
    // Both VBR values are written whatever the method, whereas LoadSettings reads them only for a
    // VBR method.
    steps.WriteInt("MaxBitrate", ToStored(kMp3Bitrates, mp3.maxBitrate));
    steps.WriteInt("VBRQuality", mp3.vbrQuality.value_or(-1));
    if (mp3.method == EncodeMethod::Abr)
        steps.WriteInt("ABRBitrate", mp3.abrBitrate);
    steps.WriteInt("Preset", ToStored(kStoredPresets, mp3.preset));
    steps.WriteFlag("Copyright", mp3.copyright);
    steps.WriteFlag("Private", mp3.isPrivate);
    steps.WriteFlag("Original", mp3.original);
    steps.WriteFlag("StrictISO", mp3.strictIso);
    steps.WriteInt("OutputFormat", ToStored(kStoredFormats, rip.format));
    steps.WriteInt("FlacLevel", rip.flacLevel);
    steps.WriteInt("OpusBitrate", rip.opusBitrate);
    steps.WriteFlag("ReplayGain", rip.replayGain);
    steps.WriteText("Mp3Path", rip.mp3Folder);
    steps.WriteText("WavPath", rip.wavFolder);
    steps.WriteFlag("SecureReading", rip.secureReading);
    steps.WriteFlag("AccurateRip", rip.accurateRip);
    key.CloseKey();
    return steps.Finish();
}

SettingsResult WriteEncodeDefaults(RegistryKey& key, RipSettings& rip) {
    // A separate Steps that is neither opened nor finished here: the caller does both on the same
    // key. Members set under an if on their own write change only when it succeeds, so they do not
    // run ahead of the key.
    Steps steps(key);
    const RipSettings defaults;
    EncoderSettings& mp3 = rip.mp3;
    if (steps.WriteInt("Samples", ToStored(kStoredSampleRates, defaults.mp3.sampleRate)))
        mp3.sampleRate = defaults.mp3.sampleRate;
    if (steps.WriteInt("Channel", ToStored(kStoredChannelModes, defaults.mp3.channelMode)))
        mp3.channelMode = defaults.mp3.channelMode;
    if (steps.WriteInt("Bitrate", ToStored(kMp3Bitrates, defaults.mp3.bitrate)))
        mp3.bitrate = defaults.mp3.bitrate;
    if (steps.WriteInt("EncodeMethod", ToStored(kStoredMethods, defaults.mp3.method)))
        mp3.method = defaults.mp3.method;
    if (steps.WriteInt("Preset", ToStored(kStoredPresets, defaults.mp3.preset)))
        mp3.preset = defaults.mp3.preset;
    if (!steps.ok())
        return steps.result();
    // The four flags change together once the values above are written, before their own writes;
    // the format likewise changes once the flags are written.
    mp3.copyright = mp3.isPrivate = mp3.original = mp3.strictIso = false;
    steps.WriteFlag("Copyright", false);
    steps.WriteFlag("Private", false);
    steps.WriteFlag("Original", false);
    steps.WriteFlag("StrictISO", false);
    if (steps.ok())
        rip.format = defaults.format;
    steps.WriteInt("OutputFormat", ToStored(kStoredFormats, defaults.format));
    if (steps.WriteInt("FlacLevel", defaults.flacLevel))
        rip.flacLevel = defaults.flacLevel;
    if (steps.WriteInt("OpusBitrate", defaults.opusBitrate))
        rip.opusBitrate = defaults.opusBitrate;
    if (steps.WriteFlag("ReplayGain", defaults.replayGain))
        rip.replayGain = defaults.replayGain;
    // Without the closing slash, unlike the default LoadSettings fills in.
    const QString folder = DefaultOutputFolder(false);
    if (steps.WriteText("Mp3Path", folder))
        rip.mp3Folder = folder;
    if (steps.WriteText("WavPath", folder))
        rip.wavFolder = folder;
    if (steps.WriteFlag("SecureReading", defaults.secureReading))
        rip.secureReading = defaults.secureReading;
    if (steps.WriteFlag("AccurateRip", defaults.accurateRip))
        rip.accurateRip = defaults.accurateRip;
    return steps.result();
}

SettingsResult RestoreEncodeDefaults(RipSettings& rip) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    // The error stays in the inner Steps, so the outer Finish still commits what was written
    // before a failure. That first error is then returned in preference to the outcome of Finish;
    // on success the outcome of Finish, with any notice, is returned.
    const SettingsResult result = WriteEncodeDefaults(key, rip);
    key.CloseKey();
    const SettingsResult finished = steps.Finish();
    return result ? finished : result;
}

SettingsResult WriteCddbDefaults(CddbTagSettings& cddb) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    // Each member is set just before its own write, provided all earlier writes succeeded. If
    // writing "CGI" fails, server and cgi already hold the defaults, while port and everything
    // after it keep the caller's values.
    cddb.server = kDefaultCddbServer;
    steps.WriteText("Server", cddb.server);
    if (steps.ok())
        cddb.cgi = kDefaultCddbCgi;
    steps.WriteText("CGI", kDefaultCddbCgi);
    if (steps.ok())
        cddb.port = kDefaultCddbPort;
    steps.WriteInt("Port", kDefaultCddbPort);
    if (steps.ok())
        cddb.email = DefaultUserEmail();
    steps.WriteText("EMail", cddb.email);
    if (steps.ok())
        cddb.useCdPlayerIni = cddb.useId3v1 = cddb.useId3v2 = true;
    steps.WriteFlag("UseCDPlayerIni", true);
    steps.WriteFlag("UseID3v1", true);
    steps.WriteFlag("UseID3v2", true);
    key.CloseKey();
    return steps.Finish();
}

SettingsResult StoreCddbSettings(const CddbTagSettings& cddb) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    // Texts and port are stored as given, with no range check; LoadSettings accepts any 32-bit
    // port too. After a failed write the remaining calls do nothing, and Finish returns the first
    // error.
    steps.WriteText("Server", cddb.server);
    steps.WriteText("CGI", cddb.cgi);
    steps.WriteInt("Port", cddb.port);
    steps.WriteText("EMail", cddb.email);
    steps.WriteFlag("UseCDPlayerIni", cddb.useCdPlayerIni);
    steps.WriteFlag("UseID3v1", cddb.useId3v1);
    steps.WriteFlag("UseID3v2", cddb.useId3v2);
    key.CloseKey();
    return steps.Finish();
}

} // namespace korvala
