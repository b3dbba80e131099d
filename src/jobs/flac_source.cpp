/*
 * Opens the input of a conversion, FLAC or WAV, and decodes FLAC into 16-bit little-endian PCM.
 * libFLAC hands its results to callbacks, which leave them in the source's Decoder; the code that
 * made the call looks there afterwards. Open reads the metadata alone and refuses what can't be
 * converted, so the format is known before any audio is decoded. Next then delivers one frame per
 * call and checks the MD5 at the end.
 */
#include "jobs/flac_source.h"

#include "common/user_text_qt.h"
#include "files/atomic_file.h"

#include <FLAC/stream_decoder.h>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace korvala {

// The state shared by the callbacks and the source. libFLAC keeps its address from Open on, so it
// must stay where it is for as long as the decoder lives.
struct FlacFileSource::Decoder {
    ~Decoder() {
        // Null when the decoder could not be created.
        if (decoder != nullptr)
            FLAC__stream_decoder_delete(decoder); // closes the FILE too
    }
    FLAC__StreamDecoder* decoder = nullptr;
    FLAC__StreamMetadata_StreamInfo info{};
    bool haveInfo = false;
    // Set by the callbacks and never cleared, so one error ends the source for good.
    bool failed = false;
    std::vector<uint8_t> pcm; // the last frame, interleaved little-endian
};

namespace {

FLAC__StreamDecoderWriteStatus WriteFrame(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                          const FLAC__int32* const buffer[], void* data) {
    auto* d = static_cast<FlacFileSource::Decoder*>(data);
    const unsigned channels = frame->header.channels;
    const unsigned samples = frame->header.blocksize;
    // A frame unlike the stream's header is not audio we can pass on.
    if (frame->header.bits_per_sample != 16 || channels != d->info.channels) {
        d->failed = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    // Two bytes a sample: 4096 stereo samples take 16384 bytes.
    d->pcm.resize(static_cast<std::size_t>(samples) * channels * 2);
    uint8_t* out = d->pcm.data();
    for (unsigned i = 0; i < samples; ++i)
        for (unsigned c = 0; c < channels; ++c) {
            // libFLAC gives one array per channel, while PCM wants the channels in turn. The cast
            // keeps the two's complement bits: -2 becomes 0xFFFE, written as FE FF.
            const auto s = static_cast<uint16_t>(buffer[c][i]);
            *out++ = static_cast<uint8_t>(s & 0xff);
            *out++ = static_cast<uint8_t>(s >> 8);
        }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
    auto* d = static_cast<FlacFileSource::Decoder*>(data);
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
        // The block belongs to libFLAC and lasts only for this call, hence the copy.
        d->info = block->data.stream_info;
        d->haveInfo = true;
    }
}

void DecodeError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    // libFLAC would look for the next good frame and carry on after an error, which could leave a
    // gap in the audio. Here every such error is final.
    static_cast<FlacFileSource::Decoder*>(data)->failed = true;
}

} // namespace

// Defined here because the unique_ptr member needs the complete Decoder to delete it.
FlacFileSource::~FlacFileSource() = default;

std::unique_ptr<FlacFileSource> FlacFileSource::Open(const QString& path, QString& reason) {
    UserText why;
    // Only a regular file: a FIFO or a device would block or never end.
    const int fd = files::OpenRegularFile(QFile::encodeName(path).toStdString(), why);
    if (fd < 0) {
        reason = Translated(why);
        return nullptr;
    }
    std::unique_ptr<FlacFileSource> source(new FlacFileSource);
    source->decoder_ = std::make_unique<Decoder>();
    Decoder& d = *source->decoder_;
    d.decoder = FLAC__stream_decoder_new();
    // From here the FILE owns the descriptor. If fdopen fails, or was not tried for want of a
    // decoder, the descriptor is still ours to close.
    FILE* file = d.decoder == nullptr ? nullptr : ::fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        reason = QCoreApplication::translate("FlacSource", "the FLAC decoder could not be created");
        return nullptr;
    }
    // Has to come before the init call; libFLAC refuses settings on a decoder already initialised.
    FLAC__stream_decoder_set_md5_checking(d.decoder, true);
    if (FLAC__stream_decoder_init_FILE(d.decoder, file, WriteFrame, Metadata, DecodeError, &d) !=
        FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        std::fclose(file);
        reason = QCoreApplication::translate("FlacSource", "the FLAC decoder could not be created");
        return nullptr;
    }
    // Stops before the first audio frame. Without a STREAMINFO block there would be no format to
    // check below.
    if (!FLAC__stream_decoder_process_until_end_of_metadata(d.decoder) || !d.haveInfo || d.failed) {
        reason = QCoreApplication::translate("FlacSource",
                                             "the file is not a FLAC file that can be read");
        return nullptr;
    }
    const FLAC__StreamMetadata_StreamInfo& info = d.info;
    // WriteFrame stores two bytes a sample, so no other depth can pass.
    if (info.bits_per_sample != 16) {
        reason = QCoreApplication::translate(
                     "FlacSource", "the audio has %1 bits a sample; only 16 can be converted")
                     .arg(info.bits_per_sample);
        return nullptr;
    }
    if (info.channels > 2) {
        reason =
            QCoreApplication::translate(
                "FlacSource", "the audio has %1 channels; only mono and stereo can be converted")
                .arg(info.channels);
        return nullptr;
    }
    // The message spells out the bounds itself, so a change to either constant needs the text
    // changed too.
    if (info.sample_rate < kMinInputRate || info.sample_rate > kMaxInputRate) {
        reason = QCoreApplication::translate(
                     "FlacSource", "the sample rate of %1 Hz is outside 8000 to 192000 Hz")
                     .arg(info.sample_rate);
        return nullptr;
    }
    WavFormat& format = source->format_;
    format.channels = static_cast<int>(info.channels);
    format.sampleRate = info.sample_rate;
    format.bitsPerSample = 16;
    // Bytes for one sample of all channels: 4 for stereo, so a second at 44100 Hz counts 176400
    // bytes in dataLength.
    format.blockAlign = format.channels * 2;
    // Unknown (0) in a stream that never said: progress then shows nothing, the audio all.
    format.dataLength = info.total_samples * static_cast<uint64_t>(format.blockAlign);
    return source;
}

PcmSource::Step FlacFileSource::Next(const uint8_t*& data, std::size_t& size) {
    Decoder& d = *decoder_;
    for (;;) {
        // Invalidates the data returned by the previous call. An empty buffer after decoding means
        // that no frame came out.
        d.pcm.clear();
        // The end shows in the state, not as a failed call, so it is tested before each step. A
        // wrong MD5 comes to light only now, when the caller already has all the audio: what was
        // made from it counts only after End. Finishing also closes the file, so there is nothing
        // more to ask for after either answer.
        if (FLAC__stream_decoder_get_state(d.decoder) == FLAC__STREAM_DECODER_END_OF_STREAM) {
            // The MD5 of all the audio against the one the encoder stored.
            if (!FLAC__stream_decoder_finish(d.decoder)) {
                error_ = QCoreApplication::translate(
                    "FlacSource", "the audio does not match the file's MD5 checksum");
                return Step::Failed;
            }
            return Step::End;
        }
        // The error callback can fire although the call itself succeeds, so both are checked.
        if (!FLAC__stream_decoder_process_single(d.decoder) || d.failed) {
            error_ = QCoreApplication::translate(
                "FlacSource", "the file could not be decoded to the end of its audio");
            return Step::Failed;
        }
        // A step may yield no audio, for instance when it only reaches the end of the stream; the
        // loop then goes round again.
        if (!d.pcm.empty()) {
            done_ += d.pcm.size();
            // Points into the Decoder's own buffer, valid until the next call.
            data = d.pcm.data();
            size = d.pcm.size();
            return Step::Data;
        }
    }
}

std::unique_ptr<PcmSource> OpenConvertInput(const QString& path, WavFormat& format,
                                            QString& reason) {
    QFile probe(path);
    // The first four bytes decide, not the file's extension: a FLAC file named ".wav" is still
    // decoded as FLAC.
    char magic[4] = {};
    // A FIFO is never opened here: OpenRegularFile in either source refuses it first.
    const bool flac = QFileInfo(path).isFile() && probe.open(QIODevice::ReadOnly) &&
                      probe.read(magic, 4) == 4 && std::memcmp(magic, "fLaC", 4) == 0;
    probe.close();
    if (flac) {
        std::unique_ptr<FlacFileSource> source = FlacFileSource::Open(path, reason);
        if (source)
            format = source->Format();
        return source;
    }
    // Takes everything else, including a missing file or one shorter than four bytes, so the
    // reason for those comes from the WAV side. `format` is left alone when opening fails.
    std::unique_ptr<WavFileSource> source = WavFileSource::Open(path, reason);
    if (source)
        format = source->Format();
    return source;
}

} // namespace korvala
