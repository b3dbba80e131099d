#include "jobs/convert_job.h"

#include "encode/lame_enc.h"
#include "jobs/extract_job.h"
#include "jobs/output_file.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace korvala {

namespace {

QString Text(const std::string& reason) {
    return QString::fromStdString(reason);
}

} // namespace

std::optional<WavFormat> ReadConvertibleWav(std::istream& in, std::string& reason) {
    std::optional<WavFormat> format = ReadWavHeader(in, reason);
    if (!format)
        return std::nullopt;
    if (format->channels > 2) {
        reason = "the audio has " + std::to_string(format->channels) +
                 " channels; only mono and stereo can be converted";
        return std::nullopt;
    }
    if (format->sampleRate < kMinInputRate || format->sampleRate > kMaxInputRate) {
        reason = "the sample rate of " + std::to_string(format->sampleRate) +
                 " Hz is outside 8000 to 192000 Hz";
        return std::nullopt;
    }
    // A sample frame cut short at the end is not audio.
    format->dataLength -= format->dataLength % static_cast<uint64_t>(format->blockAlign);
    if (format->dataLength == 0) {
        reason = "the file holds no audio";
        return std::nullopt;
    }
    return format;
}

ConversionStream::ConversionStream(TLameEnc& encoder)
    : encoder_(encoder), savedChannels_(encoder.config().nInputChannels),
      savedRate_(encoder.config().dwInputSampleRate) {}

ConversionStream::~ConversionStream() {
    stream_.reset();
    encoder_.SetInputFormat(savedChannels_, savedRate_);
}

bool ConversionStream::Prepare(const WavFormat& format) {
    if (stream_ && format.channels == channels_ && format.sampleRate == rate_)
        return true;
    Reset();
    encoder_.SetInputFormat(static_cast<uint32_t>(format.channels), format.sampleRate);
    stream_.emplace(encoder_);
    ++opens_;
    if (!stream_->Open()) {
        stream_.reset();
        return false;
    }
    channels_ = format.channels;
    rate_ = format.sampleRate;
    // Samples per chunk follows the channel count; a read of 2 x that many bytes is whole
    // sample frames and goes to the encoder in one call.
    input_.assign(stream_->SamplesPerChunk(), 0);
    output_.assign(stream_->OutputBufferSize(), 0);
    return true;
}

void ConversionStream::Reset() {
    stream_.reset();
    channels_ = 0;
    rate_ = 0;
}

WavFileResult ConvertWavFile(ConversionStream& stream, const WavConversion& task,
                             TrackTagWriter& tags, ConversionProgress& progress) {
    WavFileResult result;
    const auto inputFailed = [&](const QString& reason) {
        result.failure = ConversionFailure::Input;
        result.reason = reason;
        return result;
    };

    std::ifstream in;
    std::string reason;
    if (!OpenWavStream(QFile::encodeName(task.input).toStdString(), in, reason))
        return inputFailed(Text(reason));
    const std::optional<WavFormat> format = ReadConvertibleWav(in, reason);
    if (!format)
        return inputFailed(Text(reason));

    TLameEnc& encoder = stream.encoder();
    const auto encoderFailed = [&] {
        stream.Reset();
        result.failure = ConversionFailure::Encoder;
        result.reason = encoder.LastFailure().message;
        return result;
    };
    if (!stream.Prepare(*format))
        return encoderFailed();

    QString error;
    std::unique_ptr<OutputFile> file =
        OutputFile::Create(task.folder, task.name, QStringLiteral(".mp3"), error);
    if (!file) {
        result.failure = ConversionFailure::Output;
        result.reason = QString::fromLatin1(kCannotCreateMessage) + QLatin1Char('\n') + error;
        return result;
    }
    result.file = file->FinalPath();
    const auto writeFailed = [&] {
        stream.Reset();
        result.failure = ConversionFailure::Output;
        result.reason = EndedByWrite(*file, JobResult{}).message;
        return result;
    };

    if (task.useID3v2 && !tags.WriteID3v2Tag(file->TempPath(), file->Title(), task.trackIndex)) {
        file->SetError(QStringLiteral("the ID3v2 tag could not be written"));
        return writeFailed();
    }
    progress.Started(file->FinalPath(), format->dataLength);

    in.clear();
    in.seekg(static_cast<std::streamoff>(format->dataOffset));
    auto* buffer = reinterpret_cast<char*>(stream.input());
    uint64_t done = 0;
    uint64_t mp3Bytes = 0;
    while (done < format->dataLength) {
        const auto want = static_cast<std::streamsize>(
            std::min<uint64_t>(stream.ReadBytes(), format->dataLength - done));
        in.read(buffer, want);
        const std::streamsize got = in.gcount();
        if (got != want) {
            // The file shrank or failed under us since its header was read.
            stream.Reset();
            return inputFailed(
                QStringLiteral("the file could not be read to the end of its audio"));
        }

        switch (progress.AfterRead()) {
        case ConversionStep::Continue:
            break;
        case ConversionStep::Skip: {
            // The stream's half-made file is ended and dropped, so none of it reaches the next.
            uint32_t discarded = 0;
            if (!encoder.DeinitStream(stream.output(), discarded))
                return encoderFailed();
            result.outcome = TrackOutcome::Skipped;
            return result; // the temporary file goes with `file`
        }
        case ConversionStep::Stop:
            stream.Reset();
            result.outcome = TrackOutcome::Stopped;
            return result;
        }

        uint32_t produced = 0;
        if (!encoder.EncodeChunk(static_cast<uint32_t>(got / 2), stream.input(), stream.output(),
                                 produced))
            return encoderFailed();
        mp3Bytes += produced;
        if (!file->Append(stream.output(), produced))
            return writeFailed();
        done += static_cast<uint64_t>(got);
        progress.BytesDone(done);
    }
    in.close();

    uint32_t produced = 0;
    if (!encoder.DeinitStream(stream.output(), produced))
        return encoderFailed();
    mp3Bytes += produced;
    if (!file->Append(stream.output(), produced))
        return writeFailed();
    if (!FinishMp3File(*file, encoder, mp3Bytes > 0, task.useID3v1 ? &tags : nullptr,
                       task.trackIndex))
        return writeFailed();
    if (!file->Commit())
        return writeFailed();
    result.outcome = TrackOutcome::Written;
    return result;
}

namespace {

// Bridges one file's progress to the dialog: the current bar in KiB, Skip before Stop.
class ListFileProgress final : public ConversionProgress {
public:
    explicit ListFileProgress(ProgressHost& host) : host_(host) {}

    void Started(const QString& output, uint64_t audioBytes) override {
        host_.SetCurrentText(output + QStringLiteral("      "));
        host_.SetCurrentRange(0, static_cast<int>(audioBytes / 1024));
        host_.SetCurrentPosition(0);
    }
    ConversionStep AfterRead() override {
        host_.Pump();
        if (host_.SkipRequested()) {
            host_.SetCurrentPosition(0);
            host_.ClearSkip();
            return ConversionStep::Skip;
        }
        if (host_.StopRequested())
            return ConversionStep::Stop;
        return ConversionStep::Continue;
    }
    void BytesDone(uint64_t bytes) override {
        host_.SetCurrentPosition(static_cast<int>(bytes / 1024));
    }

private:
    ProgressHost& host_;
};

// The inputs that could not be converted, one line each; empty when none.
QString UnconvertedSummary(const std::vector<std::pair<QString, QString>>& inputs) {
    if (inputs.empty())
        return {};
    QString text = QStringLiteral("These WAV files could not be converted:");
    for (const auto& [path, reason] : inputs)
        text += QStringLiteral("\n%1: %2").arg(path, reason);
    return text;
}

} // namespace

JobResult ConvertWavList(const ConvertInput& input, TrackTagWriter& tags, ProgressHost& progress,
                         TLameEnc& encoder) {
    JobResult result;
    const int total = input.RowCount();
    ConversionStream stream(encoder);
    ListFileProgress fileProgress(progress);
    std::vector<std::pair<QString, QString>> unconverted;

    progress.SetTotalRange(0, total);
    progress.SetTotalPosition(0);
    for (int row = 0; row < total && row < input.RowCount(); ++row) {
        progress.SetTotalText(QStringLiteral("%1/%2").arg(row + 1).arg(total));
        const WavConversion task{input.RowPath(row), input.Mp3Folder(), input.RowName(row),
                                 input.UseID3v2(),   input.UseID3v1(),  -1};
        const WavFileResult file = ConvertWavFile(stream, task, tags, fileProgress);
        TrackResult track{row, file.file, 0, 0, file.outcome};
        result.tracks.push_back(track);

        switch (file.failure) {
        case ConversionFailure::None:
            break;
        case ConversionFailure::Input:
            unconverted.emplace_back(task.input, file.reason);
            break;
        case ConversionFailure::Output:
            result.status = JobStatus::Failed;
            result.message = file.reason;
            if (const QString others = UnconvertedSummary(unconverted); !others.isEmpty())
                result.message += QStringLiteral("\n\n") + others;
            return result;
        case ConversionFailure::Encoder:
            result.status = JobStatus::EncoderFailed;
            result.message = file.reason;
            return result;
        }
        if (file.outcome == TrackOutcome::Stopped) {
            result.status = JobStatus::Stopped;
            result.message = UnconvertedSummary(unconverted);
            return result;
        }
        progress.SetTotalPosition(row + 1);
    }

    result.message = UnconvertedSummary(unconverted);
    result.status = result.message.isEmpty() ? JobStatus::Succeeded : JobStatus::Failed;
    return result;
}

} // namespace korvala
