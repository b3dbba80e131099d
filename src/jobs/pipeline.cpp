/*
 * Moves 16-bit PCM from a source (a CD track or a WAV file) into a writer and turns the outcome
 * into results and messages. OpenWriter creates the output file and wraps it in the writer for the
 * format; RunPipeline then pulls blocks with Next(), hands them to Write() and ends with Finish()
 * or Abandon(). MP3 writers share one ConversionStream, which stays open from track to track while
 * the input format holds and has to be reset after an encoder error. A file gets its final name
 * only in Finish(), so a writer destroyed earlier leaves no output behind. The text helpers at the
 * end describe the frames a disc read missed or only guessed.
 */
#include "jobs/pipeline.h"

#include "cd/cd_rip.h"
#include "common/frame_time.h"
#include "encode/de_emphasis.h"
#include "encode/lame_enc.h"
#include "jobs/emphasis_tags.h"
#include "jobs/flac_writer.h"
#include "jobs/job_steps.h"
#include "jobs/opus_writer.h"
#include "jobs/output_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace korvala {

namespace {
// One CD audio frame: 588 stereo samples of 4 bytes, a 75th of a second.
constexpr int kFrameBytes = 2352;

// Appends `range`, joined to the last one when they touch.
void AddFrameRange(std::vector<FrameRange>& ranges, FrameRange range) {
    // Only the last range is compared, so ranges have to arrive in ascending order. With {100,
    // 126} stored, {127, 153} gives 126 + 1 >= 127 and the two become {100, 153}; {130, 153} would
    // start a range of its own.
    if (!ranges.empty() && ranges.back().last + 1 >= range.first) {
        ranges.back().last = std::max(ranges.back().last, range.last);
        return;
    }
    ranges.push_back(range);
}

// Singular and plural are separate whole strings, so each can be translated on its own.
QString Frames(int n, bool unreadable) {
    if (unreadable)
        return (n == 1 ? QCoreApplication::translate("Pipeline", "%1 unreadable frame")
                       : QCoreApplication::translate("Pipeline", "%1 unreadable frames"))
            .arg(n);
    return (n == 1 ? QCoreApplication::translate("Pipeline", "%1 unconfirmed frame")
                   : QCoreApplication::translate("Pipeline", "%1 unconfirmed frames"))
        .arg(n);
}

} // namespace

// ---- WAV input -----------------------------------------------------------------------------

std::optional<WavFormat> ReadConvertibleWav(std::istream& in, std::string& reason) {
    std::optional<WavFormat> format = ReadWavHeader(in, reason);
    if (!format)
        return std::nullopt;
    // QT_TRANSLATE_NOOP only marks the literals for the translation tools, which cannot follow
    // them through this lambda; the lookup happens here at run time.
    const auto say = [](const char* text) { return QCoreApplication::translate("Pipeline", text); };
    if (format->channels > 2) {
        reason = say(QT_TRANSLATE_NOOP("Pipeline",
                                       "the audio has %1 channels; only mono and stereo can be "
                                       "converted"))
                     .arg(format->channels)
                     .toStdString();
        return std::nullopt;
    }
    // The message spells the limits out, so it and its translations have to change together with
    // the two constants.
    if (format->sampleRate < kMinInputRate || format->sampleRate > kMaxInputRate) {
        reason = say(QT_TRANSLATE_NOOP("Pipeline",
                                       "the sample rate of %1 Hz is outside 8000 to 192000 Hz"))
                     .arg(format->sampleRate)
                     .toStdString();
        return std::nullopt;
    }
    // A sample frame cut short at the end is not audio.
    format->dataLength -= format->dataLength % static_cast<uint64_t>(format->blockAlign);
    // Checked after the cut above: 3 bytes of data with a blockAlign of 4 become 3 - 3 % 4 = 0 and
    // count as no audio.
    if (format->dataLength == 0) {
        reason = say(QT_TRANSLATE_NOOP("Pipeline", "the file holds no audio")).toStdString();
        return std::nullopt;
    }
    return format;
}

// ---- Encoder stream ------------------------------------------------------------------------

ConversionStream::ConversionStream(TLameEnc& encoder)
    : encoder_(encoder), savedChannels_(encoder.config().nInputChannels),
      savedRate_(encoder.config().dwInputSampleRate) {}

// The stream is ended before the encoder's input format changes under it. The format put back is
// the one found at construction, so the encoder's configuration outlives the job unchanged.
ConversionStream::~ConversionStream() {
    stream_.reset();
    encoder_.SetInputFormat(savedChannels_, savedRate_);
}

// Has to succeed before a track is encoded. The same channels and rate keep the open stream; a
// change closes it and opens another with buffers sized anew.
bool ConversionStream::Prepare(const WavFormat& format) {
    if (stream_ && format.channels == channels_ && format.sampleRate == rate_)
        return true;
    Reset();
    encoder_.SetInputFormat(static_cast<uint32_t>(format.channels), format.sampleRate);
    stream_ = std::make_unique<EncoderStream>(encoder_);
    ++opens_;
    // Reset() has already zeroed the format, so after a failure the next Prepare() cannot take the
    // old stream for a match and tries to open again.
    if (!stream_->Open()) {
        stream_.reset();
        return false;
    }
    channels_ = format.channels;
    rate_ = format.sampleRate;
    // Samples per chunk follows the channel count; 2 x that many bytes is whole sample frames.
    input_.assign(stream_->SamplesPerChunk(), 0);
    output_.assign(stream_->OutputBufferSize(), 0);
    return true;
}

// Also called by the MP3 writer after a failure, so that the next Prepare() starts from a new
// stream instead of one holding half a track.
void ConversionStream::Reset() {
    stream_.reset();
    channels_ = 0;
    rate_ = 0;
}

// ---- Sources -------------------------------------------------------------------------------

CdTrackSource::CdTrackSource(TCDRip& reader, int drive, int startLba, int frames,
                             TrackObserver* observer)
    : reader_(reader), drive_(drive), nextLba_(startLba), frames_(std::max(frames, 0)),
      left_(frames_), observer_(observer) {}

// Each call covers up to kFramesPerRead frames and moves on by the number asked, not the number
// delivered: a bad stretch is noted and passed over, not retried here. Asking for 27 frames at LBA
// 1000 and getting 20 adds 7 unreadable frames, the range {1020, 1026}, and the next read starts
// at 1027.
PcmSource::Step CdTrackSource::Next(const uint8_t*& data, std::size_t& size) {
    if (left_ <= 0)
        return Step::End;
    const int asked = std::min(kFramesPerRead, left_);
    data = nullptr;
    int bytes = reader_.ReadAudio(drive_, nextLba_, asked, data);
    // A null buffer or a negative return counts as nothing read, and the upper bound keeps the
    // frame counts below within what was asked.
    bytes = data == nullptr ? 0 : std::clamp(bytes, 0, asked * kFrameBytes);
    // Frames that never came (the end of the read), and apart from them frames that secure
    // reading delivered only as a best guess.
    const int delivered = bytes / kFrameBytes;
    if (delivered < asked) {
        unreadable_ += asked - delivered;
        AddFrameRange(unreadableRanges_, {nextLba_ + delivered, nextLba_ + asked - 1});
    }
    if (bytes > 0) {
        // The reader gives a count, not positions, so the whole delivered stretch is recorded as
        // the place to look. The range can therefore be longer than the count, which is why the
        // summary says "within" for these and "at" for unreadable ones.
        const int unconfirmed = std::clamp(reader_.LastReadUnconfirmedFrames(), 0, delivered);
        unconfirmed_ += unconfirmed;
        if (unconfirmed > 0)
            AddFrameRange(unconfirmedRanges_, {nextLba_, nextLba_ + delivered - 1});
    }
    lastShort_ = bytes < asked * kFrameBytes;
    // A short read may mean the disc has gone: the TOC no longer reads then.
    TOC toc{};
    // The TOC is read only after a short read, sparing good reads the extra drive command. Failing
    // here leaves the position where it was and tells the observer nothing, though the counts
    // above already include this read.
    if (lastShort_ && reader_.ReadToc(drive_, toc) != static_cast<int>(kCdReadOk))
        return Step::Failed;
    // Told before the position moves, so nextLba_ is still the first frame of this read; the
    // frames asked and the bytes delivered together show any gap.
    if (observer_ != nullptr)
        observer_->AudioRead(nextLba_, asked, data, static_cast<std::size_t>(bytes));
    nextLba_ += asked;
    left_ -= asked;
    // May be 0 when no frame came. That is still Data, not End: RunPipeline skips the write but
    // reports progress and reads on.
    size = static_cast<std::size_t>(bytes);
    return Step::Data;
}

struct WavFileSource::Stream {
    std::ifstream in;
};

// Defined here, where Stream is complete, because destroying the pointer to it needs the full
// type.
WavFileSource::~WavFileSource() = default;

std::unique_ptr<WavFileSource> WavFileSource::Open(const QString& path, QString& reason) {
    std::unique_ptr<WavFileSource> source(new WavFileSource);
    source->in_ = std::make_unique<Stream>();
    std::string why;
    // Only a regular file: a FIFO or a device would block or never end.
    if (!OpenWavStream(QFile::encodeName(path).toStdString(), source->in_->in, why)) {
        reason = QString::fromStdString(why);
        return nullptr;
    }
    const std::optional<WavFormat> format = ReadConvertibleWav(source->in_->in, why);
    if (!format) {
        reason = QString::fromStdString(why);
        return nullptr;
    }
    source->format_ = *format;
    // Reading the header may have left the stream in a failed state, in which seekg would do
    // nothing.
    source->in_->in.clear();
    source->in_->in.seekg(static_cast<std::streamoff>(format->dataOffset));
    source->buffer_.resize(4608);
    return source;
}

PcmSource::Step WavFileSource::Next(const uint8_t*& data, std::size_t& size) {
    // Bounded by the header's data length, not the end of the file, so chunks stored after the
    // audio are never read as samples.
    if (done_ >= format_.dataLength)
        return Step::End;
    // Full buffers until the last: 10000 bytes of audio come as 4608, 4608 and 784.
    const auto want = static_cast<std::streamsize>(
        std::min<uint64_t>(buffer_.size(), format_.dataLength - done_));
    in_->in.read(reinterpret_cast<char*>(buffer_.data()), want);
    if (in_->in.gcount() != want) {
        // The file shrank or failed under us since its header was read.
        error_ = QCoreApplication::translate("Pipeline",
                                             "the file could not be read to the end of its audio");
        return Step::Failed;
    }
    done_ += static_cast<uint64_t>(want);
    data = buffer_.data();
    size = static_cast<std::size_t>(want);
    return Step::Data;
}

// ---- Writers -------------------------------------------------------------------------------

PcmWriter::PcmWriter(std::unique_ptr<OutputFile> file) : file_(std::move(file)) {}

PcmWriter::~PcmWriter() = default;

const QString& PcmWriter::FinalPath() const {
    return file_->FinalPath();
}

// Returns false so that callers can write "step || FailWrite()". It copies the file's Error(), so
// it has to run right after the failing call. Both texts go into one arg() call, which leaves a
// "%1" inside a file name alone.
bool PcmWriter::FailWrite() {
    failure_ = Failure::Output;
    reason_ = QCoreApplication::translate("Pipeline", "Can't write the file %1\n%2")
                  .arg(file_->FinalPath(), file_->Error());
    return false;
}

bool PcmWriter::FailEncoder(const TLameEnc& encoder) {
    failure_ = Failure::Encoder;
    reason_ = encoder.LastFailure().message;
    return false;
}

namespace {

class WavWriter final : public PcmWriter {
public:
    explicit WavWriter(std::unique_ptr<OutputFile> file) : PcmWriter(std::move(file)) {}
    bool Begin(uint64_t pcmBytes) {
        const auto header = WavHeaderBytes(static_cast<uint32_t>(pcmBytes));
        return file_->Append(header.data(), header.size()) || FailWrite();
    }
    bool Write(const uint8_t* data, std::size_t size) override {
        return file_->Append(data, size) || FailWrite();
    }
    bool Finish() override { return file_->Commit() || FailWrite(); }
    // Nothing to undo: the uncommitted OutputFile deletes its temporary file when the writer is
    // destroyed.
    void Abandon() override {}
};

class Mp3Writer final : public PcmWriter {
public:
    Mp3Writer(std::unique_ptr<OutputFile> file, ConversionStream* stream, const WriterSetup& setup)
        : PcmWriter(std::move(file)), stream_(stream), setup_(setup) {
        if (setup.deEmphasis)
            deEmphasis_.emplace();
    }

    // A writer may be built with a null stream, since Begin() touches only the file. Write() and
    // Finish() use the stream unchecked, so it has to be attached before either.
    void Attach(ConversionStream& stream) override { stream_ = &stream; }

    // Builds the whole tag in memory before appending it. The loudness padding comes last because
    // its size is added to the finished tag's size; without an ID3v2 tag gainAt_ stays 0 and
    // Finish() writes no gain.
    bool Begin() {
        if (!setup_.useID3v2)
            return true;
        const FileTags& tags = setup_.tags;
        QByteArray tag = ID3v2TagBytes(
            tags.title, tags.fields, tags.trackIndex,
            {tags.albumArtist, tags.discNumber, tags.discTotal, tags.releaseId, tags.recordingId});
        AppendEmphasisFrame(tag, setup_);
        if (setup_.cover)
            tag = WithId3Frame(tag, Id3ApicFrame(*setup_.cover));
        if (setup_.replayGain && tag.size() >= 10) {
            // Padding inside the tag keeps room for the loudness values; the size counts it.
            uint32_t size = 0;
            // ID3v2 sizes hold 7 bits a byte, highest first, and leave out the 10-byte header.
            // Bytes 00 00 02 01 mean 2 * 128 + 1 = 257; if the room were 1000, the sum 1257 would
            // go back as 00 00 09 69, since 9 * 128 + 105 = 1257.
            for (int i = 6; i < 10; ++i)
                size = (size << 7) | (static_cast<uint8_t>(tag[i]) & 0x7f);
            size += kId3GainRoom;
            for (int i = 9; i >= 6; --i, size >>= 7)
                tag[i] = static_cast<char>(size & 0x7f);
            // Taken before the padding is added. The tag is the first thing in the file, so its
            // length is also the file offset of the padding.
            gainAt_ = static_cast<uint64_t>(tag.size());
            tag.append(static_cast<qsizetype>(kId3GainRoom), '\0');
        }
        return file_->Append(tag.constData(), static_cast<std::size_t>(tag.size())) || FailWrite();
    }

    // Has an effect only before Finish(), which writes the values into the tag.
    void SetTrackGain(const std::optional<GainValues>& values) override { trackGain_ = values; }
    std::optional<AlbumGainSlot> AlbumSlot() const override { return slot_; }

    bool Write(const uint8_t* data, std::size_t size) override {
        ConversionStream& stream = *stream_;
        TLameEnc& encoder = stream.encoder();
        fed_ += size;
        const std::size_t chunk = stream.ChunkBytes();
        // A block may be larger than the encoder's chunk, so it is cut up; only the last piece can
        // be shorter.
        for (std::size_t at = 0; at < size; at += chunk) {
            const std::size_t piece = std::min(chunk, size - at);
            // Copied first because de-emphasis works in place and the source's bytes are
            // read-only.
            std::memcpy(stream.input(), data + at, piece);
            if (deEmphasis_)
                deEmphasis_->Process(reinterpret_cast<uint8_t*>(stream.input()), piece);
            uint32_t produced = 0;
            // The encoder counts 16-bit samples over all channels, hence bytes / 2.
            if (!encoder.EncodeChunk(static_cast<uint32_t>(piece / 2), stream.input(),
                                     stream.output(), produced)) {
                stream.Reset();
                return FailEncoder(encoder);
            }
            mp3Bytes_ += produced;
            if (!file_->Append(stream.output(), produced)) {
                stream.Reset();
                return FailWrite();
            }
        }
        return true;
    }

    // The order matters. DeinitStream() yields the last frames and completes the file the Info
    // frame describes; the ID3v1 tag has to be the last thing in the file; the gain goes into
    // space already reserved at the front; the rename comes after all of it.
    bool Finish() override {
        ConversionStream& stream = *stream_;
        TLameEnc& encoder = stream.encoder();
        uint32_t produced = 0;
        if (!encoder.DeinitStream(stream.output(), produced)) {
            stream.Reset();
            return FailEncoder(encoder);
        }
        mp3Bytes_ += produced;
        if (!file_->Append(stream.output(), produced))
            return FailWrite();
        // Without any MP3 bytes there is no reserved Info frame to fill.
        if (mp3Bytes_ > 0 && encoder.config().bWriteVBRHeader != 0 &&
            !file_->WriteInfoFrame(encoder))
            return FailWrite();
        if (setup_.useID3v1) {
            const QByteArray tag =
                ID3v1TagBytes(setup_.tags.title, setup_.tags.fields, setup_.tags.trackIndex);
            if (!file_->Append(tag.constData(), static_cast<std::size_t>(tag.size())))
                return FailWrite();
        }
        std::optional<AlbumGainSlot> slot;
        if (gainAt_ > 0 && !WriteTrackGain(slot))
            return FailWrite();
        if (!file_->Commit())
            return FailWrite();
        // Published only after the commit, because the slot names the final path, where this file
        // does not exist until then.
        slot_ = slot;
        return true;
    }

    // A stream that ends properly stays open for the next track; one that fails to is reset. With
    // no stream or nothing fed there is nothing to end.
    void Abandon() override {
        // The stream's half-made file is ended and dropped, so none of it reaches the next file.
        uint32_t discarded = 0;
        if (stream_ != nullptr && fed_ > 0 &&
            !stream_->encoder().DeinitStream(stream_->output(), discarded))
            stream_->Reset();
    }

private:
    // The track's frames go at the start of the tag's padding.
    bool WriteTrackGain(std::optional<AlbumGainSlot>& slot) {
        const QByteArray frames = trackGain_ ? Id3GainFrames("TRACK", *trackGain_) : QByteArray();
        if (!frames.isEmpty()) {
            if (!file_->WriteAt(gainAt_, frames.constData(),
                                static_cast<std::size_t>(frames.size())))
                return false;
        }
        const auto used = static_cast<uint32_t>(frames.size());
        // The album values go right behind the track's. With gainAt_ at 2000 and 120 bytes of
        // track frames, the slot starts at 2120 and has kId3GainRoom - 120 bytes left; without
        // track values it is the whole padding.
        slot = AlbumGainSlot{AlbumGainSlot::Kind::Id3v2,
                             file_->FinalPath(),
                             gainAt_ + used,
                             kId3GainRoom - used,
                             {}};
        return true;
    }

    ConversionStream* stream_;
    WriterSetup setup_;
    uint64_t fed_ = 0;
    uint64_t mp3Bytes_ = 0;
    uint64_t gainAt_ = 0; // where the tag's padding starts; 0 without one
    std::optional<DeEmphasis> deEmphasis_;
    std::optional<GainValues> trackGain_;
    std::optional<AlbumGainSlot> slot_;
};

} // namespace

QString OutputExtension(OutputFormat format) {
    switch (format) {
    case OutputFormat::Mp3:
        return QStringLiteral(".mp3");
    case OutputFormat::Flac:
        return QStringLiteral(".flac");
    case OutputFormat::Opus:
        return QStringLiteral(".opus");
    case OutputFormat::Wav:
        break;
    }
    return QStringLiteral(".wav");
}

// The stream matters only for MP3. The file is created first, so a writer refused afterwards gives
// null with a reason, and the temporary file goes with it.
std::unique_ptr<PcmWriter> OpenWriter(const WriterSetup& setup, ConversionStream* stream,
                                      QString& reason) {
    const bool mp3 = setup.format == OutputFormat::Mp3;
    const bool flac = setup.format == OutputFormat::Flac;
    QString error;
    std::unique_ptr<OutputFile> file =
        OutputFile::Create(setup.folder, setup.name, OutputExtension(setup.format), error);
    if (!file) {
        reason = QCoreApplication::translate("Pipeline", kCannotCreateMessage) + QLatin1Char('\n') +
                 error;
        return nullptr;
    }
    if (flac)
        return OpenFlacWriter(std::move(file), setup, setup.channels, setup.sampleRate, reason);
    if (setup.format == OutputFormat::Opus)
        return OpenOpusWriter(std::move(file), setup, setup.channels, setup.sampleRate, reason);
    if (mp3) {
        auto writer = std::make_unique<Mp3Writer>(std::move(file), stream, setup);
        // The result is not needed here: a failure stays in the writer, and RunPipeline looks at
        // failure() before it reads anything.
        writer->Begin();
        return writer;
    }
    auto writer = std::make_unique<WavWriter>(std::move(file));
    writer->Begin(setup.pcmBytes);
    return writer;
}

PipelineEnd RunPipeline(PcmSource& source, PcmSink& writer, JobControl& control,
                        const std::function<void(int64_t)>& progress) {
    if (writer.failure() != PcmSink::Failure::None)
        return PipelineEnd::WriterFailed;
    for (;;) {
        if (control.StopRequested()) {
            writer.Abandon();
            return PipelineEnd::Stopped;
        }
        // TakeSkip() acts on the request here, whereas the check after the read only looks at it
        // and comes back to this point. Stop is tested first and wins when both are set.
        if (control.TakeSkip()) {
            writer.Abandon();
            return PipelineEnd::Skipped;
        }
        const uint8_t* data = nullptr;
        std::size_t size = 0;
        const PcmSource::Step step = source.Next(data, size);
        // The end is acted on before Stop and Skip are looked at again, so a request arriving
        // during this last call still leaves a finished file.
        if (step == PcmSource::Step::End)
            break;
        if (step == PcmSource::Step::Failed) {
            writer.Abandon();
            return PipelineEnd::SourceFailed;
        }
        // A read cut short by Stop or Skip is never written.
        if (control.StopRequested() || control.SkipPending())
            continue;
        // Abandon() is not called after a writer's own failure; the MP3 writer has already reset
        // its stream by then.
        if (size > 0 && !writer.Write(data, size))
            return PipelineEnd::WriterFailed;
        if (progress)
            progress(source.UnitsDone());
    }
    return writer.Finish() ? PipelineEnd::Written : PipelineEnd::WriterFailed;
}

// Times count from the track's start, LBAs are absolute: LBA 1150 in a track starting at 1000 is
// shown as the time of frame 150, two seconds in.
QString FramePositions(const std::vector<FrameRange>& ranges, int trackStart, std::size_t limit) {
    QStringList parts;
    const auto time = [trackStart](int lba) {
        return QString::fromStdString(FrameTime(lba - trackStart));
    };
    for (std::size_t i = 0; i < ranges.size() && i < limit; ++i) {
        const FrameRange& r = ranges[i];
        parts << (r.first == r.last ? QStringLiteral("%1 (LBA %2)").arg(time(r.first)).arg(r.first)
                                    : QStringLiteral("%1-%2 (LBA %3-%4)")
                                          .arg(time(r.first), time(r.last))
                                          .arg(r.first)
                                          .arg(r.last));
    }
    // Ten ranges with a limit of 8 end in "and 2 more".
    if (ranges.size() > limit)
        parts << QCoreApplication::translate("Pipeline", "and %1 more").arg(ranges.size() - limit);
    return parts.join(QStringLiteral(", "));
}

// Empty when no written track has a damaged frame. Tracks that were not written are passed over,
// as they left no file to warn about.
QString UnreadableSummary(const std::vector<TrackResult>& tracks) {
    // A message box shows this: a badly damaged track names its first places only.
    constexpr std::size_t kShownRanges = 8;
    QString missing;
    QString guessed;
    for (const TrackResult& track : tracks) {
        if (track.outcome != TrackOutcome::Written)
            continue;
        if (track.unreadableFrames > 0) {
            // Name and count go into one arg() call, so a "%2" in a track's file name is not
            // replaced.
            missing +=
                QStringLiteral("\n%1: %2").arg(track.file, Frames(track.unreadableFrames, true));
            if (!track.unreadable.empty())
                missing += QCoreApplication::translate("Pipeline", " at %1")
                               .arg(FramePositions(track.unreadable, track.startLba, kShownRanges));
        }
        // Not an else: one track can have both kinds of frames and then appears in both lists.
        if (track.unconfirmedFrames > 0) {
            guessed +=
                QStringLiteral("\n%1: %2").arg(track.file, Frames(track.unconfirmedFrames, false));
            if (!track.unconfirmed.empty())
                guessed +=
                    QCoreApplication::translate("Pipeline", " within %1")
                        .arg(FramePositions(track.unconfirmed, track.startLba, kShownRanges));
        }
    }
    QString text;
    if (!missing.isEmpty())
        text = QCoreApplication::translate(
                   "Pipeline", "Some audio could not be read from the disc; these files miss it:") +
               missing;
    if (!guessed.isEmpty()) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QCoreApplication::translate(
                    "Pipeline", "Some audio was never confirmed (no two reads of it agreed, or "
                                "it never read); these files hold the drive's best guess:") +
                guessed;
    }
    return text;
}

} // namespace korvala
