#include "settings/settings_store.h"

#include "encode/lame_enc.h"
#include "files/xdg_paths.h"
#include "registry/registry_key.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace korvala {

namespace {

using registry::RegistryKey;

// Runs the store's steps one after another; the first failure is kept and every later step
// becomes a no-op, so an operation stops at the value that failed.
class Steps {
public:
    explicit Steps(RegistryKey& key) : key_(key) {}

    bool ok() const { return result_.error.isEmpty(); }
    SettingsResult result() const { return result_; }
    void Fail(const QString& text) {
        if (ok())
            result_.error = text;
    }

    // One reading of the file for the whole operation.
    bool Open() {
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
        if (broken_ || !key_.HasChanges()) {
            key_.Discard();
            return result_;
        }
        if (key_.ReadOnly()) {
            key_.Discard();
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
        std::optional<std::string> value;
        if (!ok())
            return {};
        if (!Check(key_.ReadString(name, value)))
            broken_ = true;
        else if (value)
            return QString::fromStdString(*value);
        return {};
    }
    bool WriteInt(const char* name, int32_t value) {
        return ok() && Check(key_.WriteInteger(name, value));
    }
    bool WriteFlag(const char* name, bool on) { return WriteInt(name, on ? 1 : 0); }
    bool WriteText(const char* name, const QString& text) {
        return ok() && Check(key_.WriteString(name, text.toStdString()));
    }

private:
    bool Check(bool done) {
        if (!done)
            Fail(QString::fromStdString(key_.LastError()));
        return done;
    }

    RegistryKey& key_;
    SettingsResult result_;
    bool broken_ = false; // the file could not be read or failed validation
};

RegistryKey SettingsKey() {
    return RegistryKey(SettingsFilePath(), std::string(registry::kSettingsKey));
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
        while (folder.size() > 1 && folder.endsWith('/'))
            folder.chop(1);
    }
    return folder;
}

QString DefaultUserEmail() {
    QString login;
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

SettingsResult LoadSettings(EncodePageState& encode, CddbPageState& cddb, TLameEnc& encoder) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();

    steps.LoadInt(
        "Samples", 1,
        [&](int32_t v) {
            encode.sample = v;
            encoder.SetSampleRate(v);
        },
        -1, 2);
    steps.LoadInt(
        "Channel", 0,
        [&](int32_t v) {
            encode.channel = v;
            encoder.SetMode(v);
        },
        0, 3);
    steps.LoadInt(
        "Bitrate", 8,
        [&](int32_t v) {
            encode.bitrate = v;
            encoder.SetBitrate(v);
        },
        -1, 13);
    steps.LoadInt(
        "EncodeMethod", 0,
        [&](int32_t method) {
            encode.encodeMethod = method;
            encoder.SetVbrMethod(method);
            if (method == 0) {
                encoder.SetVbrEnabled(false);
                encode.maxBitrateEnabled = encode.vbrQualityEnabled = false;
                encode.averageBitrateEnabled = false;
            } else if (method == 4) {
                encoder.SetVbrEnabled(true);
                encode.averageBitrateEnabled = true;
                encode.maxBitrateEnabled = encode.vbrQualityEnabled = false;
                // A missing average bitrate is written and shown as well as applied.
                std::optional<int32_t> abr;
                steps.LoadInt(
                    "ABRBitrate", 320000, [&](int32_t v) { abr = v; }, 32000, 320000);
                if (steps.ok()) {
                    encode.averageBitrate = QString::number(abr.value_or(320000));
                    encoder.SetAbrBitrate(static_cast<uint32_t>(abr.value_or(320000)));
                }
            } else {
                encoder.SetVbrEnabled(true);
                encode.averageBitrateEnabled = false;
                encode.maxBitrateEnabled = encode.vbrQualityEnabled = true;
                std::optional<int32_t> stored;
                steps.LoadInt(
                    "MaxBitrate", 13,
                    [&](int32_t v) {
                        stored = v;
                        encode.maxBitrate = v;
                    },
                    -1, 13);
                if (steps.ok())
                    encoder.SetMaxBitrate(stored.value_or(13));
                stored.reset();
                steps.LoadInt(
                    "VBRQuality", 0,
                    [&](int32_t v) {
                        stored = v;
                        encode.vbrQuality = v;
                    },
                    -1, 9);
                if (steps.ok())
                    encoder.SetVbrQuality(stored.value_or(0));
            }
        },
        0, 4);
    steps.LoadInt(
        "Preset", 0,
        [&](int32_t v) {
            encode.preset = v;
            encoder.SetPreset(v);
        },
        -1, 10);
    steps.LoadInt("Copyright", 0, [&](int32_t v) {
        encode.copyright = v != 0;
        encoder.SetCopyright(v != 0);
    });
    steps.LoadInt("Original", 0, [&](int32_t v) {
        encode.original = v != 0;
        encoder.SetOriginal(v != 0);
    });
    steps.LoadInt("Private", 0, [&](int32_t v) {
        encode.isPrivate = v != 0;
        encoder.SetPrivate(v != 0);
    });
    steps.LoadInt("StrictISO", 0, [&](int32_t v) {
        encode.strictIso = v != 0;
        encoder.SetStrictIso(v != 0);
    });
    steps.LoadInt(
        "OutputFormat", 0, [&](int32_t v) { encode.outputFormat = v; }, -1, 3);
    steps.LoadInt(
        "FlacLevel", 5, [&](int32_t v) { encode.flacLevel = v; }, 0, 8);
    steps.LoadInt(
        "OpusBitrate", 160, [&](int32_t v) { encode.opusBitrate = v; }, 64, 256);
    steps.LoadInt("ReplayGain", 1, [&](int32_t v) { encode.replayGain = v != 0; });
    for (auto [name, box] : {std::pair{"Mp3Path", &encode.mp3Path}, {"WavPath", &encode.wavPath}}) {
        QString folder = steps.ReadText(name);
        if (steps.ok() && folder.isEmpty()) {
            folder = DefaultOutputFolder(true);
            steps.WriteText(name, folder);
        }
        if (steps.ok())
            *box = folder;
    }
    steps.LoadInt("SecureReading", 1, [&](int32_t v) { encode.secureReading = v != 0; });
    steps.LoadInt("AccurateRip", 1, [&](int32_t v) { encode.accurateRip = v != 0; });
    steps.LoadInt("UseID3v1", 1, [&](int32_t v) { cddb.useId3v1 = v != 0; });
    steps.LoadInt("UseID3v2", 1, [&](int32_t v) { cddb.useId3v2 = v != 0; });
    steps.LoadText("Server", kDefaultCddbServer, [&](const QString& v) { cddb.server = v; });
    steps.LoadText("CGI", kDefaultCddbCgi, [&](const QString& v) { cddb.cgi = v; });
    steps.LoadInt("Port", kDefaultCddbPort, [&](int32_t v) { cddb.port = QString::number(v); });
    // The box keeps its own text when the default is written: a lookup before the next start
    // uses what the user typed.
    steps.LoadText("EMail", DefaultUserEmail(), [&](const QString& v) { cddb.email = v; });
    steps.LoadInt("UseCDPlayerIni", 1, [&](int32_t v) { cddb.useCdPlayerIni = v != 0; });
    key.CloseKey();
    return steps.Finish();
}

SettingsResult ApplyEncodeSettings(const EncodePageState& page, TLameEnc& encoder) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();

    if (steps.WriteInt("Samples", page.sample))
        encoder.SetSampleRate(page.sample);
    if (steps.WriteInt("Channel", page.channel))
        encoder.SetMode(page.channel);
    if (steps.WriteInt("Bitrate", page.bitrate))
        encoder.SetBitrate(page.bitrate);
    const int method = page.encodeMethod;
    if (steps.WriteInt("EncodeMethod", method)) {
        encoder.SetVbrMethod(method);
        if (method == 0) {
            encoder.SetVbrEnabled(false);
        } else {
            encoder.SetVbrEnabled(true);
            if (method == 4) {
                QString error;
                if (const auto abr = ParseInt32(page.averageBitrate, &error))
                    encoder.SetAbrBitrate(static_cast<uint32_t>(*abr));
                else
                    steps.Fail(error);
            } else {
                encoder.SetMaxBitrate(page.maxBitrate);
                encoder.SetVbrQuality(page.vbrQuality);
            }
        }
    }
    steps.WriteInt("MaxBitrate", page.maxBitrate);
    steps.WriteInt("VBRQuality", page.vbrQuality);
    if (steps.ok() && page.averageBitrateEnabled && !page.averageBitrate.isEmpty()) {
        QString error;
        if (const auto abr = ParseInt32(page.averageBitrate, &error))
            steps.WriteInt("ABRBitrate", *abr);
        else
            steps.Fail(error);
    }
    if (steps.WriteInt("Preset", page.preset))
        encoder.SetPreset(page.preset);
    if (steps.ok())
        encoder.SetCopyright(page.copyright);
    steps.WriteFlag("Copyright", page.copyright);
    if (steps.ok())
        encoder.SetPrivate(page.isPrivate);
    steps.WriteFlag("Private", page.isPrivate);
    if (steps.ok())
        encoder.SetOriginal(page.original);
    steps.WriteFlag("Original", page.original);
    if (steps.ok())
        encoder.SetStrictIso(page.strictIso);
    steps.WriteFlag("StrictISO", page.strictIso);
    steps.WriteInt("OutputFormat", page.outputFormat);
    steps.WriteInt("FlacLevel", page.flacLevel);
    steps.WriteInt("OpusBitrate", page.opusBitrate);
    steps.WriteFlag("ReplayGain", page.replayGain);
    steps.WriteText("Mp3Path", page.mp3Path);
    steps.WriteText("WavPath", page.wavPath);
    steps.WriteFlag("SecureReading", page.secureReading);
    steps.WriteFlag("AccurateRip", page.accurateRip);
    key.CloseKey();
    return steps.Finish();
}

SettingsResult WriteEncodeDefaults(RegistryKey& key, EncodePageState& page) {
    Steps steps(key);
    if (steps.WriteInt("Samples", 1))
        page.sample = 1;
    if (steps.WriteInt("Channel", 0))
        page.channel = 0;
    if (steps.WriteInt("Bitrate", 8))
        page.bitrate = 8;
    if (steps.WriteInt("EncodeMethod", 0))
        page.encodeMethod = 0;
    if (steps.WriteInt("Preset", 0))
        page.preset = 0;
    if (!steps.ok())
        return steps.result();
    page.maxBitrateEnabled = page.vbrQualityEnabled = page.averageBitrateEnabled = false;
    page.copyright = page.isPrivate = page.original = page.strictIso = false;
    steps.WriteFlag("Copyright", false);
    steps.WriteFlag("Private", false);
    steps.WriteFlag("Original", false);
    steps.WriteFlag("StrictISO", false);
    if (steps.ok())
        page.outputFormat = 0;
    steps.WriteInt("OutputFormat", 0);
    if (steps.WriteInt("FlacLevel", 5))
        page.flacLevel = 5;
    if (steps.WriteInt("OpusBitrate", 160))
        page.opusBitrate = 160;
    if (steps.WriteFlag("ReplayGain", true))
        page.replayGain = true;
    const QString folder = DefaultOutputFolder(false);
    if (steps.WriteText("Mp3Path", folder))
        page.mp3Path = folder;
    if (steps.WriteText("WavPath", folder))
        page.wavPath = folder;
    if (steps.WriteFlag("SecureReading", true))
        page.secureReading = true;
    if (steps.WriteFlag("AccurateRip", true))
        page.accurateRip = true;
    return steps.result();
}

SettingsResult RestoreEncodeDefaults(EncodePageState& page, TLameEnc& encoder) {
    encoder.SetDefaults();
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    const SettingsResult result = WriteEncodeDefaults(key, page);
    key.CloseKey();
    const SettingsResult finished = steps.Finish();
    return result ? finished : result;
}

SettingsResult WriteCddbDefaults(CddbPageState& page) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    page.server = kDefaultCddbServer;
    steps.WriteText("Server", page.server);
    if (steps.ok())
        page.cgi = kDefaultCddbCgi;
    steps.WriteText("CGI", kDefaultCddbCgi);
    if (steps.ok())
        page.port = QString::number(kDefaultCddbPort);
    steps.WriteInt("Port", kDefaultCddbPort);
    if (steps.ok())
        page.email = DefaultUserEmail();
    steps.WriteText("EMail", page.email);
    if (steps.ok())
        page.useCdPlayerIni = page.useId3v1 = page.useId3v2 = true;
    steps.WriteFlag("UseCDPlayerIni", true);
    steps.WriteFlag("UseID3v1", true);
    steps.WriteFlag("UseID3v2", true);
    key.CloseKey();
    return steps.Finish();
}

SettingsResult ApplyCddbSettings(const CddbPageState& page) {
    RegistryKey key = SettingsKey();
    Steps steps(key);
    if (!steps.Open())
        return steps.result();
    steps.WriteText("Server", page.server);
    steps.WriteText("CGI", page.cgi);
    if (steps.ok()) {
        QString error;
        if (const auto port = ParseInt32(page.port, &error))
            steps.WriteInt("Port", *port);
        else
            steps.Fail(error);
    }
    steps.WriteText("EMail", page.email);
    steps.WriteFlag("UseCDPlayerIni", page.useCdPlayerIni);
    steps.WriteFlag("UseID3v1", page.useId3v1);
    steps.WriteFlag("UseID3v2", page.useId3v2);
    key.CloseKey();
    return steps.Finish();
}

} // namespace korvala
