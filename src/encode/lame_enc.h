#pragma once

#include "lame_enc/lame_enc_abi.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace korvala {

// What went wrong in the encoder binding: the text the user is shown ("Can't open stream") and
// the status a front end that treats it as fatal ends with.
struct EncoderFailure {
    QString message;
    int exitStatus = 1;
};

// The program's binding of the encoder library. Holds the configuration record that the
// settings page fills and offers the jobs one stream at a time. A failed call returns false and
// leaves its reason in `LastFailure()`; the caller decides what the user sees.
class TLameEnc {
public:
    // Loads the library (see `LoadRuntimeLibrary`) and resolves its six entry points; check
    // `IsLoaded()` before any other call.
    explicit TLameEnc(const char* libraryName = LAME_ENC_LIBRARY_NAME);
    ~TLameEnc(); // closes an open stream, then frees the library
    TLameEnc(const TLameEnc&) = delete;
    TLameEnc& operator=(const TLameEnc&) = delete;

    // Opens a stream with the current record. samplesPerChunk: most 16-bit values (all
    // channels) per EncodeChunk; outputBufferSize: most bytes one EncodeChunk or DeinitStream
    // produces.
    [[nodiscard]] bool InitStream(uint32_t& samplesPerChunk, uint32_t& outputBufferSize);
    // A refused chunk closes the stream.
    [[nodiscard]] bool EncodeChunk(uint32_t sampleCount, const int16_t* pcm, uint8_t* output,
                                   uint32_t& bytesProduced);
    // Ends the current output file; the stream then takes the next file's chunks. A refusal
    // closes the stream.
    [[nodiscard]] bool DeinitStream(uint8_t* output, uint32_t& bytesProduced);
    // Fills the reserved Info/Xing frame of the finished MP3 file its writer holds open on `fd`
    // (after DeinitStream); `name` is what a failure calls the file.
    [[nodiscard]] bool WriteInfoTag(int fd, const QString& name);
    void CloseStream();

    bool IsLoaded() const { return loaded_; }
    const EncoderFailure& LastFailure() const { return failure_; }

    // Setters taking a list index leave the field unchanged for an index outside the list.
    void SetSampleRate(int index);
    void SetMode(int mode);
    void SetBitrate(int index);
    void SetMaxBitrate(int index);
    void SetPreset(int index);
    void SetVbrMethod(int index);
    void SetVbrEnabled(bool enabled);
    void SetVbrQuality(int quality);
    void SetAbrBitrate(uint32_t bitsPerSecond);
    void SetCopyright(bool on);
    void SetPrivate(bool on);
    void SetOriginal(bool on);
    void SetStrictIso(bool on);
    // What the PCM given to the next streams is: 1 or 2 channels at `sampleRate` Hz (0, 0:
    // CD audio). Not a page setting: a job sets it for its input and gives it back.
    void SetInputFormat(uint32_t channels, uint32_t sampleRate);
    // Back to the defaults; the maximum bitrate, VBR quality and average bitrate stay.
    void SetDefaults();
    // Every setting back to what a freshly loaded encoder's record holds, so nothing configured
    // earlier reaches the next stream; the input format stays.
    void ResetSettings();

    const BE_CONFIG& config() const { return Config; }
    HBE_STREAM stream() const { return Stream; }

private:
    struct LibraryCloser {
        void operator()(void* handle) const;
    };

    bool Fail(const QString& text);

    EncoderFailure failure_;
    bool loaded_ = false;
    bool streamOpen_ = false;

    BEINITSTREAM beInitStream = nullptr;
    BEENCODECHUNK beEncodeChunk = nullptr;
    BEDEINITSTREAM beDeinitStream = nullptr;
    BECLOSESTREAM beCloseStream = nullptr;
    BEWRITEVBRHEADER beWriteVBRHeader = nullptr;
    BEWRITEINFOTAG beWriteInfoTag = nullptr;
    BEWRITEINFOTAGFD beWriteInfoTagFd = nullptr;
    std::unique_ptr<void, LibraryCloser> Library;
    BE_CONFIG Config{};
    HBE_STREAM Stream = 0;
};

} // namespace korvala
