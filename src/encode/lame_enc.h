#pragma once

#include "lame_enc/lame_enc_abi.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace korvala {

class UserDialogs;

// The program's binding of the encoder library. Holds the configuration record that the
// settings page fills and offers the jobs one stream at a time. Every failure is fatal: it
// shows an "ERROR" box and ends the process with a non-zero status, so no call returns one.
class TLameEnc {
public:
    // Loads the library by bare name (found beside the program through its run path) and
    // resolves its six entry points.
    explicit TLameEnc(UserDialogs& dialogs, const char* libraryName = LAME_ENC_LIBRARY_NAME);
    ~TLameEnc(); // frees the library; does not close a stream
    TLameEnc(const TLameEnc&) = delete;
    TLameEnc& operator=(const TLameEnc&) = delete;

    // Opens a stream with the current record. samplesPerChunk: most 16-bit values (all
    // channels) per EncodeChunk; outputBufferSize: most bytes one EncodeChunk or DeinitStream
    // produces.
    void InitStream(uint32_t& samplesPerChunk, uint32_t& outputBufferSize);
    void EncodeChunk(uint32_t sampleCount, const int16_t* pcm, uint8_t* output,
                     uint32_t& bytesProduced);
    // Ends the current output file; the stream then takes the next file's chunks.
    void DeinitStream(uint8_t* output, uint32_t& bytesProduced);
    void CloseStream();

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
    // Back to the defaults; the maximum bitrate, VBR quality and average bitrate stay.
    void SetDefaults();

    const BE_CONFIG& config() const { return Config; }
    HBE_STREAM stream() const { return Stream; }

private:
    struct LibraryCloser {
        void operator()(void* handle) const;
    };

    [[noreturn]] void Fail(const QString& text);

    UserDialogs& dialogs_;

    BEINITSTREAM beInitStream = nullptr;
    BEENCODECHUNK beEncodeChunk = nullptr;
    BEDEINITSTREAM beDeinitStream = nullptr;
    BECLOSESTREAM beCloseStream = nullptr;
    BEWRITEVBRHEADER beWriteVBRHeader = nullptr;
    BEWRITEINFOTAG beWriteInfoTag = nullptr;
    std::unique_ptr<void, LibraryCloser> Library;
    BE_CONFIG Config{};
    HBE_STREAM Stream = 0;
};

} // namespace korvala
