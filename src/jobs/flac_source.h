#pragma once

// FLAC files as conversion input, decoded with libFLAC, and the one way the converter opens an
// input: a FLAC file by its "fLaC" start, anything else as WAV.

#include "cd/wav_file.h"
#include "jobs/pipeline.h"

#include <QString>
#include <memory>

namespace korvala {

// The decoded audio of a 16-bit FLAC file of one or two channels, a frame (some thousands of
// samples) at a time; progress in KiB of PCM. The STREAMINFO MD5 is checked at the end: audio
// that does not match it fails the source.
class FlacFileSource final : public PcmSource {
public:
    // Nothing, with `reason`, when the file cannot be opened or is not one we convert.
    static std::unique_ptr<FlacFileSource> Open(const QString& path, QString& reason);
    ~FlacFileSource() override;
    // The audio as a WAV header would describe it (dataLength: the PCM's bytes).
    const WavFormat& Format() const { return format_; }
    Step Next(const uint8_t*& data, std::size_t& size) override;
    int64_t UnitsTotal() const override { return static_cast<int64_t>(format_.dataLength / 1024); }
    int64_t UnitsDone() const override { return static_cast<int64_t>(done_ / 1024); }
    QString Error() const override { return error_; }
    // libFLAC's state and what its callbacks hand over.
    struct Decoder;

private:
    FlacFileSource() = default;
    std::unique_ptr<Decoder> decoder_;
    WavFormat format_;
    uint64_t done_ = 0;
    QString error_;
};

// A conversion's input: FLAC or WAV, with its format. Nothing, with `reason`, when it cannot be
// opened or converted.
std::unique_ptr<PcmSource> OpenConvertInput(const QString& path, WavFormat& format,
                                            QString& reason);

} // namespace korvala
