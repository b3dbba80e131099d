/*
 * Binds the encoder library at run time and drives it through one configuration record and one
 * stream handle. The constructor resolves the entry points; the setters then only edit the record,
 * which the library sees when InitStream passes it on. From there a job feeds chunks, ends each
 * output file with DeinitStream and may then have its info frame written, all on the same handle.
 * Failures go through Fail, which stores the text and returns false, so a method can report and
 * return in one statement.
 */
#include "encode/lame_enc.h"

#include "common/runtime_library.h"

#include <QCoreApplication>
#include <QString>
#include <array>
#include <cstdlib>
#include <dlfcn.h>

namespace korvala {

namespace {

constexpr std::array<uint32_t, 14> kBitrates{32,  40,  48,  56,  64,  80,  96,
                                             112, 128, 160, 192, 224, 256, 320};
constexpr std::array<uint32_t, 3> kSampleRates{32000, 44100, 48000};
// The -1 here is a value stored through index 0; passed as an index, -1 changes nothing.
constexpr std::array<int32_t, 11> kPresets{-1,   1000, 2000, 3000, 4000, 5000,
                                           6000, 7000, 8000, 9000, 10000};
// Index 4 is average bitrate, which the library numbers 4; no index gives 3.
constexpr std::array<int32_t, 5> kVbrMethods{BE_VBR_METHOD_NONE, BE_VBR_METHOD_DEFAULT,
                                             BE_VBR_METHOD_OLD, BE_VBR_METHOD_NEW,
                                             BE_VBR_METHOD_ABR};

// The sign is tested before the cast, since a negative index would turn into a huge unsigned one.
// With kBitrates, index 9 stores 160, while -1 and 14 leave the field as it was.
template <typename Field, typename T, std::size_t N>
void setFromTable(Field& field, const std::array<T, N>& table, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < N)
        field = table[static_cast<std::size_t>(index)];
}

// A name the library lacks comes back as null, which the constructor checks for once all of them
// are looked up.
template <typename Fn> Fn resolve(void* library, const char* name) {
    return reinterpret_cast<Fn>(dlsym(library, name));
}

} // namespace

void TLameEnc::LibraryCloser::operator()(void* handle) const {
    dlclose(handle);
}

// Both early returns leave loaded_ false and the reason in failure_. The record gets its defaults
// only on success, so settings belong after a successful load.
TLameEnc::TLameEnc(const char* libraryName) {
    Library.reset(LoadRuntimeLibrary(libraryName));
    if (!Library) {
        Fail(QCoreApplication::translate("LameEnc", "Can't Load %1")
                 .arg(QString::fromUtf8(libraryName)));
        return;
    }

    void* lib = Library.get();
    beInitStream = resolve<BEINITSTREAM>(lib, "beInitStream");
    beEncodeChunk = resolve<BEENCODECHUNK>(lib, "beEncodeChunk");
    beDeinitStream = resolve<BEDEINITSTREAM>(lib, "beDeinitStream");
    beCloseStream = resolve<BECLOSESTREAM>(lib, "beCloseStream");
    beWriteVBRHeader = resolve<BEWRITEVBRHEADER>(lib, "beWriteVBRHeader");
    beWriteInfoTag = resolve<BEWRITEINFOTAG>(lib, "beWriteInfoTag");
    beWriteInfoTagFd = resolve<BEWRITEINFOTAGFD>(lib, "beWriteInfoTagFd");
    if (!beInitStream || !beEncodeChunk || !beDeinitStream || !beCloseStream || !beWriteVBRHeader ||
        !beWriteInfoTag || !beWriteInfoTagFd) {
        Fail(QCoreApplication::translate("LameEnc", "Can't get proc address"));
        return;
    }
    loaded_ = true;
    ResetSettings();
    Stream = 0;
}

// The body runs before the members are destroyed, so the library is still loaded when
// beCloseStream is called; Library unloads it afterwards.
TLameEnc::~TLameEnc() {
    CloseStream();
}

bool TLameEnc::Fail(const QString& text) {
    failure_ = EncoderFailure{text, EXIT_FAILURE};
    return false;
}

// Any earlier stream is closed first, because the call overwrites Stream and the old handle would
// be lost. streamOpen_ turns true only on success, so a refused open leaves nothing for
// CloseStream to do.
bool TLameEnc::InitStream(uint32_t& samplesPerChunk, uint32_t& outputBufferSize) {
    CloseStream();
    if (beInitStream(&Config, &samplesPerChunk, &outputBufferSize, &Stream) != BE_OK)
        return Fail(QCoreApplication::translate("LameEnc", "Can't open stream"));
    streamOpen_ = true;
    return true;
}

// Needs a stream from InitStream; neither the handle nor the flag is checked here. After a refusal
// the stream is gone, and encoding can go on only after another InitStream.
bool TLameEnc::EncodeChunk(uint32_t sampleCount, const int16_t* pcm, uint8_t* output,
                           uint32_t& bytesProduced) {
    if (beEncodeChunk(Stream, sampleCount, pcm, output, &bytesProduced) != BE_OK) {
        CloseStream();
        return Fail(QCoreApplication::translate("LameEnc", "Can't open stream"));
    }
    return true;
}

bool TLameEnc::DeinitStream(uint8_t* output, uint32_t& bytesProduced) {
    if (beDeinitStream(Stream, output, &bytesProduced) != BE_OK) {
        CloseStream();
        return Fail(QCoreApplication::translate("LameEnc", "Can't open stream"));
    }
    return true;
}

// Unlike a refused chunk, a failure here leaves the stream open, so the caller still has to close
// it or let the next InitStream do so.
bool TLameEnc::WriteInfoTag(int fd, const QString& name) {
    if (beWriteInfoTagFd(Stream, fd) != BE_OK)
        return Fail(
            QCoreApplication::translate("LameEnc", "Can't write the Info frame of %1").arg(name));
    return true;
}

// Clearing the flag makes repeated calls harmless: after a refused chunk has closed the stream,
// the destructor's call does not close the same handle twice. Stream itself keeps its old value,
// so streamOpen_ is what tells whether it is usable.
void TLameEnc::CloseStream() {
    if (streamOpen_ && beCloseStream)
        beCloseStream(Stream);
    streamOpen_ = false;
}

void TLameEnc::SetSampleRate(int index) {
    setFromTable(Config.dwSampleRate, kSampleRates, index);
}
void TLameEnc::SetMode(int mode) {
    Config.nMode = mode;
}
void TLameEnc::SetBitrate(int index) {
    setFromTable(Config.dwBitrate, kBitrates, index);
}
void TLameEnc::SetMaxBitrate(int index) {
    setFromTable(Config.dwMaxBitrate, kBitrates, index);
}
void TLameEnc::SetPreset(int index) {
    setFromTable(Config.nPreset, kPresets, index);
}
void TLameEnc::SetVbrMethod(int index) {
    setFromTable(Config.nVbrMethod, kVbrMethods, index);
}
void TLameEnc::SetVbrEnabled(bool enabled) {
    Config.bEnableVBR = enabled ? 1 : 0;
}
void TLameEnc::SetVbrQuality(int quality) {
    Config.nVBRQuality = quality;
}
void TLameEnc::SetAbrBitrate(uint32_t bitsPerSecond) {
    Config.dwVbrAbr_bps = bitsPerSecond;
}
void TLameEnc::SetCopyright(bool on) {
    Config.bCopyright = on ? 1 : 0;
}
void TLameEnc::SetPrivate(bool on) {
    Config.bPrivate = on ? 1 : 0;
}
void TLameEnc::SetOriginal(bool on) {
    Config.bOriginal = on ? 1 : 0;
}
void TLameEnc::SetStrictIso(bool on) {
    Config.bStrictIso = on ? 1 : 0;
}

void TLameEnc::SetInputFormat(uint32_t channels, uint32_t sampleRate) {
    Config.nInputChannels = channels;
    Config.dwInputSampleRate = sampleRate;
}

void TLameEnc::SetDefaults() {
    Config.dwSampleRate = 44100;
    Config.nMode = BE_MODE_STEREO;
    Config.dwBitrate = 128;
    Config.nPreset = BE_PRESET_NONE;
    Config.bEnableVBR = 0;
    Config.nVbrMethod = BE_VBR_METHOD_NONE;
    Config.bCopyright = 0;
    Config.bPrivate = 0;
    Config.bOriginal = 0;
    Config.bStrictIso = 0;
}

// The input format is read out before the record is replaced and put back last. Replacing the
// whole record also clears the fields SetDefaults does not touch, such as the maximum bitrate.
void TLameEnc::ResetSettings() {
    const uint32_t channels = Config.nInputChannels;
    const uint32_t rate = Config.dwInputSampleRate;
    Config = BE_CONFIG{};
    Config.dwConfig = BE_CONFIG_LAME;
    Config.dwStructVersion = BE_CONFIG_VERSION;
    Config.dwStructSize = sizeof(BE_CONFIG);
    Config.dwMpegVersion = BE_MPEG1;
    Config.bWriteVBRHeader = 1;
    SetDefaults();
    SetInputFormat(channels, rate);
}

} // namespace korvala
