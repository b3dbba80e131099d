/*
 * Encodes 16-bit PCM into an Ogg Opus file with libopusenc, which hands its finished bytes through
 * a callback to the output file. OpenOpusWriter gives out a writer only once the headers have been
 * produced. Audio then goes through Write, and a track gain must be set before Finish, which
 * drains the encoder, puts the gain into padding reserved in the tags and commits the file. What
 * is left of that padding is offered as a slot for the album's values.
 */
#include "jobs/opus_writer.h"

#include "encode/replay_gain.h"
#include "jobs/flac_writer.h"
#include "jobs/ogg_opus_tags.h"
#include "jobs/output_file.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <opusenc.h>

namespace korvala {

namespace {

// Room after the comments for the track's and the album's loudness values.
constexpr int kOpusTagRoom = 512;
constexpr int kOpusComplexity = 10;
// 16-bit samples to the library's -1..1 floats.
constexpr float kSampleScale = 1.0F / 32768.0F;
// R128 gains are towards -23 LUFS; ReplayGain 2.0's towards -18.
constexpr double kR128Offset = -23.0 - kReplayGainReference;

struct CommentsDeleter {
    void operator()(OggOpusComments* comments) const { ope_comments_destroy(comments); }
};
struct EncoderDeleter {
    void operator()(OggOpusEnc* encoder) const { ope_encoder_destroy(encoder); }
};

class OpusWriter final : public PcmWriter {
public:
    OpusWriter(std::unique_ptr<OutputFile> file, int channels)
        : PcmWriter(std::move(file)), channels_(channels) {}

    // Called once, before any audio. The encoder keeps `this` for its callbacks, so the writer
    // must stay at its address from here on; OpenOpusWriter holds it on the heap. On false,
    // `reason` says why.
    bool Begin(const WriterSetup& setup, uint32_t rate, QString& reason) {
        replayGain_ = setup.replayGain;
        comments_.reset(ope_comments_create());
        if (!comments_) {
            reason =
                QCoreApplication::translate("OpusWriter", "The Opus encoder could not be created");
            return false;
        }
        for (const auto& [name, value] : OpusComments(setup)) {
            if (ope_comments_add(comments_.get(), name.toUtf8().constData(),
                                 value.toUtf8().constData()) != OPE_OK) {
                reason =
                    QCoreApplication::translate("OpusWriter", "The Opus encoder refused the tags");
                return false;
            }
        }
        // After the text comments, so they stay at the start of the packet.
        if (setup.cover &&
            ope_comments_add_picture_from_memory(
                comments_.get(), setup.cover->bytes.constData(),
                static_cast<std::size_t>(setup.cover->bytes.size()), 3, nullptr) != OPE_OK) {
            reason = QCoreApplication::translate("OpusWriter",
                                                 "The Opus encoder refused the cover picture");
            return false;
        }
        const OpusEncCallbacks callbacks{&OpusWriter::WriteBytes, &OpusWriter::Close};
        int error = OPE_OK;
        encoder_.reset(ope_encoder_create_callbacks(&callbacks, this, comments_.get(),
                                                    static_cast<opus_int32>(rate), channels_, 0,
                                                    &error));
        if (!encoder_) {
            reason =
                QCoreApplication::translate("OpusWriter", "The Opus encoder could not start: %1")
                    .arg(QString::fromLatin1(ope_strerror(error)));
            return false;
        }
        // The setting is in thousands of bits per second and the library takes bits: 128 becomes
        // 128000. In the chain below the first error is kept and the remaining steps are skipped.
        const int bitrate = std::clamp(setup.opusBitrate, kOpusMinBitrate, kOpusMaxBitrate);
        error = ope_encoder_ctl(encoder_.get(), OPUS_SET_BITRATE(bitrate * 1000));
        // Left to itself the library runs constrained VBR below its top complexity, which
        // spends the whole bitrate on easy passages too. Free VBR at the top complexity, told
        // the input has 16 bits, as opusenc encodes: the same audio for the same bitrate.
        if (error == OPE_OK)
            error = ope_encoder_ctl(encoder_.get(), OPUS_SET_VBR(1));
        if (error == OPE_OK)
            error = ope_encoder_ctl(encoder_.get(), OPUS_SET_VBR_CONSTRAINT(0));
        if (error == OPE_OK)
            error = ope_encoder_ctl(encoder_.get(), OPUS_SET_COMPLEXITY(kOpusComplexity));
        if (error == OPE_OK)
            error = ope_encoder_ctl(encoder_.get(), OPUS_SET_LSB_DEPTH(16));
        // Must come before the header flush, as the padding is part of the tag packet written
        // there.
        if (error == OPE_OK)
            error = ope_encoder_ctl(encoder_.get(), OPE_SET_COMMENT_PADDING(kOpusTagRoom));
        // The headers now, so a file that cannot be written fails before the audio.
        if (error == OPE_OK)
            error = ope_encoder_flush_header(encoder_.get());
        // Looked at before `error`: when the callback could not write, the file's reason says more
        // than the library's code.
        if (writeFailed_) {
            FailWrite();
            reason = Reason();
            return false;
        }
        if (error != OPE_OK) {
            reason = QCoreApplication::translate("OpusWriter",
                                                 "The Opus encoder refused its settings: %1")
                         .arg(QString::fromLatin1(ope_strerror(error)));
            return false;
        }
        return true;
    }

    bool Write(const uint8_t* data, std::size_t size) override {
        const std::size_t frames = size / (static_cast<std::size_t>(channels_) * 2);
        // Straight to float: the library's 16-bit entry would only convert them again.
        samples_.resize(frames * static_cast<std::size_t>(channels_));
        // Samples arrive low byte first, and the cast to 16 bits brings the sign back: bytes 00 80
        // become -32768 and then -1.0.
        for (std::size_t i = 0; i < samples_.size(); ++i)
            samples_[i] =
                static_cast<float>(static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8))) *
                kSampleScale;
        const int error =
            ope_encoder_write_float(encoder_.get(), samples_.data(), static_cast<int>(frames));
        return error == OPE_OK || Fail(error);
    }

    bool Finish() override {
        // The last packets and the end granule, which trims the output to the input's length.
        const int error = ope_encoder_drain(encoder_.get());
        if (error != OPE_OK)
            return Fail(error);
        std::optional<AlbumGainSlot> slot;
        if (replayGain_) {
            // The tag step works on the descriptor, so what the output file still holds must reach
            // it first. The commit comes last, so a file whose values could not be written does
            // not get its final name.
            if (!file_->Flush())
                return FailWrite();
            QString why;
            // Without a track gain nothing is appended and the whole padding stays free for the
            // album.
            std::optional<uint32_t> room = kOpusTagRoom;
            if (trackGain_)
                room = AppendOpusComments(file_->Descriptor(),
                                          OpusGainComments("TRACK", *trackGain_), why);
            if (!room) {
                file_->SetError(QCoreApplication::translate(
                                    "OpusWriter", "the ReplayGain values could not be written: %1")
                                    .arg(why));
                return FailWrite();
            }
            slot = AlbumGainSlot{AlbumGainSlot::Kind::Opus, file_->FinalPath(), 0, *room, {}};
        }
        if (!file_->Commit())
            return FailWrite();
        // Set only after the commit, so a file that failed offers no slot.
        slot_ = slot;
        return true;
    }

    void Abandon() override {}

    void SetTrackGain(const std::optional<GainValues>& values) override { trackGain_ = values; }
    std::optional<AlbumGainSlot> AlbumSlot() const override { return slot_; }

private:
    // Returns false in either case, so callers can return it directly. A failed write comes first,
    // since the encoder's error is then only its consequence.
    bool Fail(int error) {
        if (writeFailed_ || error == OPE_WRITE_FAIL)
            return FailWrite();
        failure_ = Failure::Encoder;
        reason_ = QCoreApplication::translate("OpusWriter", "The Opus encoder failed: %1")
                      .arg(QString::fromLatin1(ope_strerror(error)));
        return false;
    }

    // A static function because the library takes plain C callbacks; `data` is the pointer given
    // at creation. A non-zero return makes the library give up, and the flag tells Begin and Fail
    // that the cause was the file.
    static int WriteBytes(void* data, const unsigned char* bytes, opus_int32 length) {
        auto* self = static_cast<OpusWriter*>(data);
        if (self->file_->Append(bytes, static_cast<std::size_t>(length)))
            return 0;
        self->writeFailed_ = true;
        return 1;
    }

    // The output file is closed by its owner.
    static int Close(void*) { return 0; }

    int channels_;
    // Members are destroyed in reverse order, so the encoder goes before the comments it was
    // created with.
    std::unique_ptr<OggOpusComments, CommentsDeleter> comments_;
    std::unique_ptr<OggOpusEnc, EncoderDeleter> encoder_;
    std::vector<float> samples_;
    bool writeFailed_ = false;
    bool replayGain_ = false;
    std::optional<GainValues> trackGain_;
    std::optional<AlbumGainSlot> slot_;
};

} // namespace

std::vector<std::pair<QString, QString>> OpusComments(const WriterSetup& setup) {
    // Both formats carry Vorbis comments: one list, so the two never drift apart.
    return FlacComments(setup);
}

std::vector<QByteArray> OpusGainComments(const char* scope, const GainValues& values) {
    std::vector<QByteArray> comments = GainComments(scope, values);
    // R128 gains are whole numbers in 1/256 dB. A ReplayGain of -6.5 dB is -11.5 dB towards -23
    // LUFS, which gives -2944; the clamp keeps the value within 16 signed bits.
    const long q78 =
        std::lround(std::clamp((values.gainDb + kR128Offset) * 256.0, -32768.0, 32767.0));
    comments.push_back(QByteArray("R128_") + scope + "_GAIN=" + QByteArray::number(q78));
    return comments;
}

std::unique_ptr<PcmWriter> OpenOpusWriter(std::unique_ptr<OutputFile> file,
                                          const WriterSetup& setup, int channels, uint32_t rate,
                                          QString& reason) {
    // The writer owns the file from here, so when Begin fails both are destroyed on return and the
    // caller keeps only `reason`.
    auto writer = std::make_unique<OpusWriter>(std::move(file), channels);
    if (!writer->Begin(setup, rate, reason))
        return nullptr;
    return writer;
}

} // namespace korvala
