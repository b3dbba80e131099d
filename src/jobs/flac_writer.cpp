/*
 * Encodes 16-bit PCM into one FLAC file through libFLAC and leaves room in its head for loudness
 * values. OpenFlacWriter builds a FlacWriter and runs Begin, which configures the encoder, hands
 * it the metadata blocks and writes the head. Write then turns bytes into samples for the encoder,
 * whose output comes back through the static callbacks into file_. Finish closes the stream, has
 * WriteFlacTrackGain rewrite the comments when ReplayGain is on, and commits the file. A callback
 * can only return a status, so a failed append, flush or seek is noted in writeFailed_, which
 * later decides which error is reported.
 */
#include "jobs/flac_writer.h"

#include "jobs/output_file.h"
#include "tags/id3_genres.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <QCoreApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvala {

namespace {

// Room for the loudness values of the whole album, written after the last track.
constexpr unsigned kReservedPadding = 4096;
constexpr unsigned kSeekPointSeconds = 10;

struct MetadataDeleter {
    void operator()(FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete(block); }
};
using MetadataBlock = std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter>;

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};

class FlacWriter final : public PcmWriter {
public:
    FlacWriter(std::unique_ptr<OutputFile> file, int channels)
        : PcmWriter(std::move(file)), channels_(channels) {}

    // The reset must happen in this body: the encoder holds plain pointers to the metadata blocks,
    // and those are declared after encoder_, so the members' own destruction would free them
    // before it.
    ~FlacWriter() override {
        // Finishing would write out what was buffered; an abandoned file is removed anyway.
        encoder_.reset();
    }

    bool Begin(const WriterSetup& setup, uint32_t rate, QString& reason) {
        encoder_.reset(FLAC__stream_encoder_new());
        if (!encoder_) {
            reason =
                QCoreApplication::translate("FlacWriter", "The FLAC encoder could not be created");
            return false;
        }
        FLAC__StreamEncoder* e = encoder_.get();
        // Two bytes a sample for each channel: 10,584,000 bytes of stereo are 2,646,000 samples
        // per channel, a minute at 44,100 Hz.
        const uint64_t frameBytes = static_cast<uint64_t>(channels_) * 2;
        const uint64_t samples = setup.pcmBytes / frameBytes;
        const int level = std::clamp(setup.flacLevel, kFlacMinLevel, kFlacMaxLevel);
        bool ok = FLAC__stream_encoder_set_channels(e, static_cast<unsigned>(channels_)) &&
                  FLAC__stream_encoder_set_bits_per_sample(e, 16) &&
                  FLAC__stream_encoder_set_sample_rate(e, rate) &&
                  FLAC__stream_encoder_set_compression_level(e, static_cast<unsigned>(level)) &&
                  FLAC__stream_encoder_set_total_samples_estimate(e, samples);
        // Without a length the seek table would be empty: libFLAC fills it only for known points.
        if (samples > 0) {
            // For the minute above, points 441,000 samples apart give six, from 0 to 2,205,000.
            // They are only templates: the encoder fills in the byte offsets in this very block
            // while it encodes, and writes the table again at the end.
            seekTable_.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_SEEKTABLE));
            ok = ok && seekTable_ &&
                 FLAC__metadata_object_seektable_template_append_spaced_points_by_samples(
                     seekTable_.get(), kSeekPointSeconds * rate, samples) &&
                 FLAC__metadata_object_seektable_template_sort(seekTable_.get(), true);
        }
        comments_.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT));
        ok = ok && comments_;
        for (const auto& [name, value] : FlacComments(setup)) {
            if (!ok)
                break;
            // libFLAC allocates the entry's text; appending it without a copy hands it to
            // comments_, which frees it with the block.
            FLAC__StreamMetadata_VorbisComment_Entry entry;
            const QByteArray n = name.toUtf8();
            const QByteArray v = value.toUtf8();
            ok = FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(
                     &entry, n.constData(), v.constData()) &&
                 FLAC__metadata_object_vorbiscomment_append_comment(comments_.get(), entry,
                                                                    /*copy=*/false);
        }
        if (ok && setup.cover) {
            const CoverPicture& cover = *setup.cover;
            picture_.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_PICTURE));
            QByteArray mime = cover.mimeType.toLatin1();
            FLAC__byte noDescription[] = {0};
            // The `true` arguments make libFLAC copy the type, the description and the image, so
            // `mime` and the cover need not outlive Begin, and the const_cast leads to no write.
            ok = picture_ &&
                 FLAC__metadata_object_picture_set_mime_type(picture_.get(), mime.data(), true) &&
                 FLAC__metadata_object_picture_set_description(picture_.get(), noDescription,
                                                               true) &&
                 FLAC__metadata_object_picture_set_data(
                     picture_.get(),
                     reinterpret_cast<FLAC__byte*>(const_cast<char*>(cover.bytes.constData())),
                     static_cast<FLAC__uint32>(cover.bytes.size()), true);
            if (ok) {
                FLAC__StreamMetadata_Picture& p = picture_->data.picture;
                p.type = FLAC__STREAM_METADATA_PICTURE_TYPE_FRONT_COVER;
                p.width = cover.width;
                p.height = cover.height;
                p.depth = cover.depth;
            }
        }
        padding_.reset(FLAC__metadata_object_new(FLAC__METADATA_TYPE_PADDING));
        ok = ok && padding_;
        replayGain_ = setup.replayGain;
        // For 300 bytes of comments this keeps 4096 + 600 = 4696 bytes; the cap of 0xff00 takes
        // effect once the comments exceed 30,592 bytes.
        if (ok && replayGain_) {
            // Room for the comments written again with the track's and the album's values; a
            // 16-bit length keeps the album's final write to two bytes.
            padding_->length = std::min(kReservedPadding + 2 * comments_->length, 0xff00u);
        } else if (ok) {
            padding_->length = kReservedPadding;
        }
        // libFLAC writes the blocks in this order after its own STREAMINFO and flags the final one
        // as last; WriteFlacTrackGain relies on finding padding and then comments as the final
        // two. The array of pointers is copied but the blocks are not, so the vector can be local
        // while the blocks are members.
        std::vector<FLAC__StreamMetadata*> blocks;
        if (seekTable_)
            blocks.push_back(seekTable_.get());
        if (picture_)
            blocks.push_back(picture_.get());
        // With ReplayGain the comments come last, after the padding they grow into.
        if (!replayGain_)
            blocks.push_back(comments_.get());
        blocks.push_back(padding_.get());
        if (replayGain_)
            blocks.push_back(comments_.get());
        ok = ok && FLAC__stream_encoder_set_metadata(e, blocks.data(),
                                                     static_cast<unsigned>(blocks.size()));
        if (!ok) {
            reason =
                QCoreApplication::translate("FlacWriter", "The FLAC encoder refused its settings");
            return false;
        }
        // This call already sends the head through WriteBytes. The null argument is the metadata
        // callback, which is not needed: with Seek and Tell given, libFLAC rewrites STREAMINFO and
        // the seek table itself.
        const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
            e, &FlacWriter::WriteBytes, &FlacWriter::Seek, &FlacWriter::Tell, nullptr, this);
        if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
            reason =
                QCoreApplication::translate("FlacWriter", "The FLAC encoder could not start: %1")
                    .arg(QString::fromLatin1(FLAC__StreamEncoderInitStatusString[status]));
            return false;
        }
        if (writeFailed_) {
            FailWrite();
            reason = Reason();
            return false;
        }
        return true;
    }

    bool Write(const uint8_t* data, std::size_t size) override {
        // Bytes beyond the last full frame are not encoded, so callers must cut their chunks at
        // frame boundaries.
        const std::size_t frames = size / (static_cast<std::size_t>(channels_) * 2);
        samples_.resize(frames * static_cast<std::size_t>(channels_));
        // Little-endian pairs become signed values: 0x00 0x80 gives 0x8000, which the cast makes
        // -32768. Without the cast the encoder would get 32768, outside the 16-bit range.
        for (std::size_t i = 0; i < samples_.size(); ++i)
            samples_[i] = static_cast<int16_t>(data[2 * i] | (data[2 * i + 1] << 8));
        if (FLAC__stream_encoder_process_interleaved(encoder_.get(), samples_.data(),
                                                     static_cast<unsigned>(frames)))
            return true;
        return Fail();
    }

    bool Finish() override {
        // Writes the last frames, then seeks back for STREAMINFO's MD5 and the seek table.
        if (!FLAC__stream_encoder_finish(encoder_.get()))
            return Fail();
        std::optional<AlbumGainSlot> slot;
        if (replayGain_) {
            // The tag rewrite works on the descriptor, so bytes still gathered in file_ must reach
            // the file first. It follows the encoder's finish because that step still writes to
            // the head.
            if (!file_->Flush())
                return FailWrite();
            // Without track values the comments keep their contents, but the album's slot is
            // returned all the same.
            slot = WriteFlacTrackGain(file_->Descriptor(), file_->FinalPath(), trackGain_);
            if (!slot) {
                file_->SetError(QCoreApplication::translate(
                    "FlacWriter", "the ReplayGain values could not be written"));
                return FailWrite();
            }
        }
        if (!file_->Commit())
            return FailWrite();
        // Set only after the commit, so AlbumSlot stays empty for a file that failed to finish.
        slot_ = slot;
        return true;
    }

    void Abandon() override {}

    // Has to be called before Finish, where the values are written; a later call changes nothing
    // in the file.
    void SetTrackGain(const std::optional<GainValues>& values) override { trackGain_ = values; }
    std::optional<AlbumGainSlot> AlbumSlot() const override { return slot_; }

private:
    // After a failed callback libFLAC's state says little more than that the client failed, so the
    // file's own error takes precedence.
    bool Fail() {
        if (writeFailed_)
            return FailWrite();
        failure_ = Failure::Encoder;
        reason_ = QCoreApplication::translate("FlacWriter", "The FLAC encoder failed: %1")
                      .arg(QString::fromLatin1(
                          FLAC__stream_encoder_get_resolved_state_string(encoder_.get())));
        return false;
    }

    static FLAC__StreamEncoderWriteStatus WriteBytes(const FLAC__StreamEncoder*,
                                                     const FLAC__byte buffer[], size_t bytes,
                                                     uint32_t, uint32_t, void* data) {
        auto* self = static_cast<FlacWriter*>(data);
        if (self->file_->Append(buffer, bytes))
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        self->writeFailed_ = true;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }

    static FLAC__StreamEncoderSeekStatus Seek(const FLAC__StreamEncoder*, FLAC__uint64 offset,
                                              void* data) {
        auto* self = static_cast<FlacWriter*>(data);
        // Appends are gathered: they must be in the file before the position moves.
        if (!self->file_->Flush()) {
            self->writeFailed_ = true;
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        }
        if (::lseek(self->file_->Descriptor(), static_cast<off_t>(offset), SEEK_SET) >= 0)
            return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
        self->writeFailed_ = true;
        self->file_->SetError(QString::fromLocal8Bit(std::strerror(errno)));
        return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    }

    static FLAC__StreamEncoderTellStatus Tell(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                              void* data) {
        auto* self = static_cast<FlacWriter*>(data);
        // The descriptor's position does not count gathered bytes: with 1,000 of them pending, the
        // offset would be 1,000 too low, and libFLAC would later rewrite the wrong part of the
        // file.
        if (!self->file_->Flush()) {
            self->writeFailed_ = true;
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
        }
        const off_t at = ::lseek(self->file_->Descriptor(), 0, SEEK_CUR);
        if (at < 0)
            return FLAC__STREAM_ENCODER_TELL_STATUS_ERROR;
        *offset = static_cast<FLAC__uint64>(at);
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }

    int channels_;
    std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter> encoder_;
    MetadataBlock seekTable_;
    MetadataBlock comments_;
    MetadataBlock padding_;
    MetadataBlock picture_;
    std::vector<FLAC__int32> samples_;
    bool writeFailed_ = false;
    bool replayGain_ = false;
    std::optional<GainValues> trackGain_;
    std::optional<AlbumGainSlot> slot_;
};

} // namespace

std::vector<std::pair<QString, QString>> FlacComments(const WriterSetup& setup) {
    const FileTags& tags = setup.tags;
    std::vector<std::pair<QString, QString>> comments;
    // Trimming serves only the test: a value of blanks is dropped, while any other keeps its outer
    // spaces.
    const auto add = [&](const char* name, const QString& value) {
        if (!value.trimmed().isEmpty())
            comments.emplace_back(QString::fromLatin1(name), value);
    };
    add("ARTIST", tags.fields.Artist);
    add("ALBUMARTIST", tags.albumArtist);
    add("ALBUM", tags.fields.Album);
    add("TITLE", tags.title);
    // The index counts from zero, so index 0 is written as track 1; a negative index leaves the
    // comment out.
    if (tags.trackIndex >= 0)
        add("TRACKNUMBER", QString::number(tags.trackIndex + 1));
    if (setup.trackTotal > 0)
        add("TRACKTOTAL", QString::number(setup.trackTotal));
    add("DATE", tags.fields.Year);
    if (tags.fields.Genre && *tags.fields.Genre >= 0 && *tags.fields.Genre < kGenreCount)
        add("GENRE",
            QString::fromLatin1(ID3GenreNames[static_cast<std::size_t>(*tags.fields.Genre)]));
    add("COMMENT", tags.fields.Comment);
    add("COMPOSER", tags.fields.Composer);
    add("COPYRIGHT", tags.fields.Copyright);
    add("DISCID", setup.discId);
    if (tags.discNumber > 0)
        add("DISCNUMBER", QString::number(tags.discNumber));
    if (tags.discNumber > 0 && tags.discTotal > 0)
        add("DISCTOTAL", QString::number(tags.discTotal));
    add("MUSICBRAINZ_ALBUMID", tags.releaseId);
    add("MUSICBRAINZ_TRACKID", tags.recordingId);
    if (tags.preEmphasis)
        add("PRE_EMPHASIS", QStringLiteral("1"));
    return comments;
}

std::unique_ptr<PcmWriter> OpenFlacWriter(std::unique_ptr<OutputFile> file,
                                          const WriterSetup& setup, int channels, uint32_t rate,
                                          QString& reason) {
    // The file passes to the writer before Begin runs, so a failure destroys both, and `reason` is
    // all the caller gets back.
    auto writer = std::make_unique<FlacWriter>(std::move(file), channels);
    if (!writer->Begin(setup, rate, reason))
        return nullptr;
    return writer;
}

} // namespace korvala
