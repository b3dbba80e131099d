#pragma once

// The one way audio reaches a file: a PCM source (a CD track read securely, a WAV file) feeds a
// writer (WAV, MP3) that owns its output file. The writer builds the file under a temporary name
// (tags assembled in memory and appended through the same descriptor) and renames it over the
// final name when complete, so Stop, Skip and every failure leave an earlier file as it was.

#include "cd/wav_file.h"
#include "jobs/gain_tags.h"
#include "jobs/job.h"
#include "jobs/job_interfaces.h"
#include "tags/cover_art.h"

#include <QCoreApplication>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvala {

class EncoderStream;
class OutputFile;
class TCDRip;
class TLameEnc;

// Frames per read: a fifteenth of a second of audio.
inline constexpr int kFramesPerRead = 5;

// The message shown when an output file cannot be created; its second line says which and why.
inline constexpr const char* kCannotCreateMessage =
    QT_TRANSLATE_NOOP("Pipeline", "Access File Raise Error!Maybe the directory doesn't exist");

// The input rates the encoder resamples from.
inline constexpr uint32_t kMinInputRate = 8000;
inline constexpr uint32_t kMaxInputRate = 192000;

// The header of a WAV file the converter takes: 16-bit PCM, one or two channels, a rate the
// encoder accepts. Nothing, with `reason` saying why, for any other stream.
std::optional<WavFormat> ReadConvertibleWav(std::istream& in, std::string& reason);

// One encoder stream for a run of files, opened for the input format of the file at hand and
// reopened only when a file's format differs from the one before. The encoder record's input
// fields are given back as they were when the stream ends.
class ConversionStream {
public:
    explicit ConversionStream(TLameEnc& encoder);
    ~ConversionStream();
    ConversionStream(const ConversionStream&) = delete;
    ConversionStream& operator=(const ConversionStream&) = delete;

    // Open for PCM of `format`; false with the encoder's LastFailure() set.
    bool Prepare(const WavFormat& format);
    // Closes the stream; the next Prepare opens it again. For a file left half fed.
    void Reset();

    TLameEnc& encoder() { return encoder_; }
    // Bytes of PCM per EncodeChunk call: 2 x samples per chunk.
    std::size_t ChunkBytes() const { return input_.size() * sizeof(int16_t); }
    int16_t* input() { return input_.data(); }
    uint8_t* output() { return output_.data(); }
    // InitStream calls so far.
    int Opens() const { return opens_; }

private:
    TLameEnc& encoder_;
    std::unique_ptr<EncoderStream> stream_;
    int channels_ = 0;
    uint32_t rate_ = 0;
    std::vector<int16_t> input_;
    std::vector<uint8_t> output_;
    int opens_ = 0;
    uint32_t savedChannels_ = 0;
    uint32_t savedRate_ = 0;
};

// Where the audio comes from. Progress is counted in the source's own units (frames, KiB).
class PcmSource {
public:
    virtual ~PcmSource() = default;
    enum class Step { Data, End, Failed };
    // The next piece of audio (whole sample frames); Failed with Error() set.
    virtual Step Next(const uint8_t*& data, std::size_t& size) = 0;
    virtual int64_t UnitsTotal() const = 0;
    virtual int64_t UnitsDone() const = 0;
    virtual QString Error() const { return {}; }
};

// A CD track, read min(5, frames left) frames at a time so no read crosses the track's end.
// Frames the drive never delivered are left out and counted, and frames that secure reading
// gave only as a best guess apart from them, each with where they are. `observer` sees every
// read as it came off the disc. A short read from a drive whose disc is gone fails the source.
class CdTrackSource final : public PcmSource {
public:
    CdTrackSource(TCDRip& reader, int drive, int startLba, int frames, TrackObserver* observer);
    Step Next(const uint8_t*& data, std::size_t& size) override;
    int64_t UnitsTotal() const override { return frames_; }
    int64_t UnitsDone() const override { return frames_ - left_; }
    int UnreadableFrames() const { return unreadable_; }
    const std::vector<FrameRange>& UnreadableRanges() const { return unreadableRanges_; }
    int UnconfirmedFrames() const { return unconfirmed_; }
    const std::vector<FrameRange>& UnconfirmedRanges() const { return unconfirmedRanges_; }
    // The last read came back short.
    bool LastReadShort() const { return lastShort_; }

private:
    TCDRip& reader_;
    int drive_;
    int nextLba_;
    int frames_;
    int left_;
    TrackObserver* observer_;
    int unreadable_ = 0;
    int unconfirmed_ = 0;
    std::vector<FrameRange> unreadableRanges_;
    std::vector<FrameRange> unconfirmedRanges_;
    bool lastShort_ = false;
};

// The `data` chunk of a WAV file, read in pieces of `pieceBytes`; progress in KiB.
class WavFileSource final : public PcmSource {
public:
    // Nothing, with `reason`, when the file cannot be opened or is not one we convert.
    static std::unique_ptr<WavFileSource> Open(const QString& path, QString& reason);
    ~WavFileSource() override;
    const WavFormat& Format() const { return format_; }
    void SetPieceBytes(std::size_t bytes) { buffer_.resize(bytes); }
    Step Next(const uint8_t*& data, std::size_t& size) override;
    int64_t UnitsTotal() const override { return static_cast<int64_t>(format_.dataLength / 1024); }
    int64_t UnitsDone() const override { return static_cast<int64_t>(done_ / 1024); }
    QString Error() const override { return error_; }

private:
    WavFileSource() = default;
    struct Stream;
    std::unique_ptr<Stream> in_;
    WavFormat format_;
    uint64_t done_ = 0;
    std::vector<uint8_t> buffer_;
    QString error_;
};

// Where a pipeline's audio goes: a writer, or the queue to a writer on another thread.
class PcmSink {
public:
    enum class Failure { None, Output, Encoder };
    virtual ~PcmSink() = default;
    virtual bool Write(const uint8_t* data, std::size_t size) = 0;
    // Ends the audio: a writer finishes its file and renames it over its final name.
    virtual bool Finish() = 0;
    // Drops what was written; an encoder stream is left ready for the next file.
    virtual void Abandon() = 0;
    virtual Failure failure() const { return failure_; }
    // What the user is told of the failure.
    const QString& Reason() const { return reason_; }

protected:
    Failure failure_ = Failure::None;
    QString reason_;
};

// The writer of one output file.
class PcmWriter : public PcmSink {
public:
    ~PcmWriter() override;
    const QString& FinalPath() const;
    // The encoder stream an MP3 writer encodes with, when it was opened without one: the
    // stream of the worker that finishes the file.
    virtual void Attach(ConversionStream& /*stream*/) {}
    // ReplayGain, for a writer opened with room for it: the track's values, which Finish writes
    // (none for silence), and once Finish has succeeded, where the album's can go.
    virtual void SetTrackGain(const std::optional<GainValues>& /*values*/) {}
    virtual std::optional<AlbumGainSlot> AlbumSlot() const { return std::nullopt; }

protected:
    explicit PcmWriter(std::unique_ptr<OutputFile> file);
    bool FailWrite();
    bool FailEncoder(const TLameEnc& encoder);
    std::unique_ptr<OutputFile> file_;
};

// What a writer writes: the file, its format and its tags.
struct WriterSetup {
    QString folder;
    QString name; // the file name less its extension
    OutputFormat format = OutputFormat::Mp3;
    bool useID3v2 = true;
    bool useID3v1 = true;
    FileTags tags;
    int trackTotal = 0;      // audio tracks on the disc; 0 when unknown
    QString discId;          // the CDDB disc id in eight hex digits; empty for a conversion
    uint64_t pcmBytes = 0;   // a WAV file's header announces these
    int flacLevel = 5;       // 0 (fastest) to 8 (smallest)
    int opusBitrate = 160;   // kbit/s, 64 to 256
    bool replayGain = false; // keep room for ReplayGain values (FLAC, Opus; MP3 with ID3v2)
    // The front cover, checked; embedded as APIC (MP3 with ID3v2), PICTURE (FLAC) or
    // METADATA_BLOCK_PICTURE (Opus). Shared by the tracks of a rip.
    std::shared_ptr<const CoverPicture> cover;
    int channels = 2; // of the PCM a FLAC or Opus writer takes
    uint32_t sampleRate = 44100;
    // MP3 only: the audio was recorded with pre-emphasis, and is de-emphasised as it is encoded.
    bool deEmphasis = false;
};

// The output file's extension for `format`: ".mp3".
QString OutputExtension(OutputFormat format);

// Creates the output file and writes what comes before the audio. For MP3 `stream` must be
// prepared for the input, or attached before the first Write. Nothing, with `reason`
// (kCannotCreateMessage and why), when the file cannot be created or its head not written.
std::unique_ptr<PcmWriter> OpenWriter(const WriterSetup& setup, ConversionStream* stream,
                                      QString& reason);

enum class PipelineEnd { Written, Skipped, Stopped, SourceFailed, WriterFailed };

// The read -> write loop, written once. Looks at Stop and Skip before and after every read;
// `progress` is called after each piece with the source's units done.
PipelineEnd RunPipeline(PcmSource& source, PcmSink& writer, JobControl& control,
                        const std::function<void(int64_t)>& progress);

// One line per written track that misses audio the drive could not deliver, then one per written
// track holding frames never confirmed, each with where they are; empty when none.
QString UnreadableSummary(const std::vector<TrackResult>& tracks);

// Where `ranges` lie: "00:00:12 (LBA 52), 00:01:00-00:01:04 (LBA 4552-4556)", times from the
// start of the track that begins at `trackStart`; at most `limit` ranges, then how many more.
QString FramePositions(const std::vector<FrameRange>& ranges, int trackStart,
                       std::size_t limit = SIZE_MAX);

} // namespace korvala
