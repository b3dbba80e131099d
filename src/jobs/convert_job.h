#pragma once

// WAV files to MP3: one file at a time through ConvertWavFile, which a parallel front end can
// call from several threads (each with its own TLameEnc and ConversionStream), and the WAV
// list's job ConvertWavList over it.

#include "cd/wav_file.h"
#include "jobs/job_interfaces.h"
#include "jobs/job_steps.h"

#include <QString>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace korvala {

class TLameEnc;

// The input rates the encoder resamples from.
inline constexpr uint32_t kMinInputRate = 8000;
inline constexpr uint32_t kMaxInputRate = 192000;

// The header of a WAV file the converter takes: 16-bit PCM, one or two channels, a rate the
// encoder accepts. Nothing, with `reason` saying why, for any other stream.
std::optional<WavFormat> ReadConvertibleWav(std::istream& in, std::string& reason);

// The encoder stream of a run of conversions. It opens for the input format of the file at
// hand and reopens only when a file's format differs from the one before. The encoder record's
// input fields are given back as they were when the stream ends.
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
    // Bytes of PCM per read, each read going to the encoder in one call: 2 x samples per chunk.
    std::size_t ReadBytes() const { return input_.size() * sizeof(int16_t); }
    int16_t* input() { return input_.data(); }
    uint8_t* output() { return output_.data(); }
    // InitStream calls so far.
    int Opens() const { return opens_; }

private:
    TLameEnc& encoder_;
    std::optional<EncoderStream> stream_;
    int channels_ = 0;
    uint32_t rate_ = 0;
    std::vector<int16_t> input_;
    std::vector<uint8_t> output_;
    int opens_ = 0;
    uint32_t savedChannels_ = 0;
    uint32_t savedRate_ = 0;
};

// One WAV file to one MP3 file.
struct WavConversion {
    QString input;  // the WAV file; only ever read
    QString folder; // where the MP3 goes
    QString name;   // the MP3's name less ".mp3"
    bool useID3v2 = true;
    bool useID3v1 = true;
    int trackIndex = -1; // what the tags number the file from (-1 gives track 0)
};

enum class ConversionStep { Continue, Skip, Stop };

// What one conversion reports while it runs; called on the converting thread.
class ConversionProgress {
public:
    virtual ~ConversionProgress() = default;
    // The input is open and the output created: `output` is the MP3's final path, `audioBytes`
    // the PCM bytes to encode.
    virtual void Started(const QString& output, uint64_t audioBytes) = 0;
    // After each read, before its bytes are encoded.
    virtual ConversionStep AfterRead() = 0;
    // After a read's MP3 bytes are written: PCM bytes done so far.
    virtual void BytesDone(uint64_t bytes) = 0;
};

enum class ConversionFailure {
    None,
    Input,   // the WAV file cannot be opened or read, or is not one we convert
    Output,  // the MP3 cannot be created or written
    Encoder, // the encoder refused; `reason` is its text
};

struct WavFileResult {
    TrackOutcome outcome = TrackOutcome::Failed;
    ConversionFailure failure = ConversionFailure::None;
    QString file;   // the MP3's final path; empty when the input failed first
    QString reason; // for a failure: what the user is told
};

// Converts `task.input`'s audio (its `data` chunk only) at its own rate and channel count to
// an MP3 under the encoder's settings: ID3v2 tag, audio, Info frame, ID3v1 tag, written to a
// temporary file and renamed over the final name when complete. A Skip, Stop or failure leaves
// no new file and an earlier file of that name as it was. On return the stream is between
// files (or reset), ready for the next conversion.
WavFileResult ConvertWavFile(ConversionStream& stream, const WavConversion& task,
                             TrackTagWriter& tags, ConversionProgress& progress);

// The WAV list as the conversion job reads it.
class ConvertInput {
public:
    virtual ~ConvertInput() = default;
    virtual int RowCount() const = 0;
    virtual QString RowName(int row) const = 0; // the Name cell
    virtual QString RowPath(int row) const = 0; // the listed file
    virtual QString Mp3Folder() const = 0;
    virtual bool UseID3v2() const = 0;
    virtual bool UseID3v1() const = 0;
};

// Converts every row listed when it starts, one after the other, showing "2/5" and the file's
// KiB on the bars and obeying Skip and Stop after every read. An input that cannot be converted
// is reported at the end and the others are converted; an output that cannot be created or
// written, or an encoder failure, ends the job.
JobResult ConvertWavList(const ConvertInput& input, TrackTagWriter& tags, ProgressHost& progress,
                         TLameEnc& encoder);

} // namespace korvala
