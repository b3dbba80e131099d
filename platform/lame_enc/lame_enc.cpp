// libkorvala_lame_enc: the stream interface of lame_enc_abi.h over libmp3lame.

#include "files/positioned_io.h"
#include "files/unique_fd.h"
#include "lame_enc_abi.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <lame/lame.h>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// Samples per channel that one chunk holds: four MPEG-1 granule pairs, so a chunk is a whole
// number of frames and a CD read of a few sectors goes to the encoder in one or two calls.
constexpr uint32_t kFramesPerChunk = 4 * 1152;

// LAME's bound for one call is 1.25 bytes per output sample plus 7200 bytes of backlog.
constexpr uint32_t kLameBacklogBytes = 7200;

// What each preset means. A preset replaces the output rate, channel mode and bitrate and
// encodes at a constant bitrate; the four header flags and the input fields still apply.
// Every entry stays within MPEG-1, so the record's version holds for presets too.
struct Preset {
    int32_t id;
    const char* name;
    uint32_t sampleRate; // Hz
    MPEG_mode mode;
    int bitrate;  // kbit/s
    int lowpass;  // Hz; -1 lets LAME choose for the bitrate
    int highpass; // Hz; -1 none
};
constexpr std::array<Preset, 10> kPresets{{
    {1000, "Phone", 32000, MONO, 32, 3400, 300},          // telephone band speech
    {2000, "SW", 32000, MONO, 32, 4500, 150},             // shortwave broadcast
    {3000, "AM", 32000, MONO, 40, 6000, 50},              // AM broadcast
    {4000, "FM", 32000, JOINT_STEREO, 96, 15000, -1},     // FM broadcast, 15 kHz stereo
    {5000, "Voice", 32000, MONO, 56, 8000, 60},           // wideband speech, audio books
    {6000, "Radio", 44100, JOINT_STEREO, 112, 15000, -1}, // music radio
    {7000, "Tape", 44100, JOINT_STEREO, 128, 17000, -1},  // cassette band
    {8000, "HiFi", 44100, JOINT_STEREO, 160, 18500, -1},
    {9000, "CD", 44100, JOINT_STEREO, 192, 19500, -1},
    {10000, "Studio", 44100, STEREO, 320, -1, -1},
}};

const Preset* findPreset(int32_t id) {
    for (const Preset& p : kPresets)
        if (p.id == id)
            return &p;
    return nullptr;
}

struct LameCloser {
    void operator()(lame_global_flags* flags) const { lame_close(flags); }
};
using LamePtr = std::unique_ptr<lame_global_flags, LameCloser>;

bool isMpeg1Rate(uint32_t rate) {
    return rate == 32000 || rate == 44100 || rate == 48000;
}
bool isMpeg2Rate(uint32_t rate) {
    return rate == 16000 || rate == 22050 || rate == 24000 || rate == 8000 || rate == 11025 ||
           rate == 12000;
}

// The record's settings, checked and with defaults filled in.
struct Settings {
    uint32_t inputRate = BE_DEFAULT_INPUT_RATE;
    uint32_t inputChannels = BE_DEFAULT_INPUT_CHANNELS;
    uint32_t outputRate = 44100;
    MPEG_mode mode = STEREO;
    bool vbr = false;
    vbr_mode vbrMode = vbr_off;
    int bitrate = 128;  // CBR rate, or lowest VBR rate
    int maxBitrate = 0; // 0: none
    int abrKbps = 0;    // ABR mean
    int vbrQuality = 0; // 0..9
    int lowpass = -1;   // -1: LAME's choice
    int highpass = -1;  // -1: none
    int quality = -1;   // -1: LAME's default
    int emphasis = 0;
    bool crc = false, copyright = false, original = false, privateBit = false;
    bool strictIso = false, noReservoir = false;
    bool infoFrame = false; // each file starts with a frame reserved for the Info/Xing header
};

std::optional<Settings> readSettings(const BE_CONFIG& c) {
    Settings s;
    if (c.dwInputSampleRate != 0)
        s.inputRate = c.dwInputSampleRate;
    if (c.nInputChannels != 0)
        s.inputChannels = c.nInputChannels;
    if (s.inputChannels > 2 || s.inputRate < 8000 || s.inputRate > 192000)
        return std::nullopt;

    s.outputRate = c.dwReSampleRate != 0 ? c.dwReSampleRate : c.dwSampleRate;
    if (s.outputRate == 0)
        s.outputRate = 44100;
    switch (c.nMode) {
    case BE_MODE_STEREO:
        s.mode = STEREO;
        break;
    case BE_MODE_JSTEREO:
        s.mode = JOINT_STEREO;
        break;
    case BE_MODE_DUALCHANNEL:
        s.mode = DUAL_CHANNEL;
        break;
    case BE_MODE_MONO:
        s.mode = MONO;
        break;
    default:
        return std::nullopt;
    }
    if (c.dwBitrate != 0)
        s.bitrate = static_cast<int>(std::min<uint32_t>(c.dwBitrate, 320));
    s.maxBitrate = static_cast<int>(std::min<uint32_t>(c.dwMaxBitrate, 320));
    if (c.bEnableVBR) {
        s.vbr = true;
        switch (c.nVbrMethod) {
        case BE_VBR_METHOD_NONE:
        case BE_VBR_METHOD_DEFAULT:
            s.vbrMode = vbr_default;
            break;
        case BE_VBR_METHOD_OLD:
            s.vbrMode = vbr_rh;
            break;
        case BE_VBR_METHOD_NEW:
        case BE_VBR_METHOD_MTRH:
            s.vbrMode = vbr_mtrh;
            break;
        case BE_VBR_METHOD_ABR:
            s.vbrMode = vbr_abr;
            break;
        default:
            return std::nullopt;
        }
        s.vbrQuality = std::clamp(c.nVBRQuality, 0, 9);
        uint32_t abrKbps =
            c.dwVbrAbr_bps != 0 ? c.dwVbrAbr_bps / 1000 : static_cast<uint32_t>(s.bitrate);
        s.abrKbps = static_cast<int>(std::clamp<uint32_t>(abrKbps, 8, 320));
    }
    if (c.nQuality != 0) {
        if (c.nQuality < 1 || c.nQuality > 10)
            return std::nullopt;
        s.quality = c.nQuality - 1;
    }
    if (c.dwEmphasis == 2 || c.dwEmphasis > 3)
        return std::nullopt;
    s.emphasis = static_cast<int>(c.dwEmphasis);
    s.crc = c.bCRC != 0;
    s.copyright = c.bCopyright != 0;
    s.original = c.bOriginal != 0;
    s.privateBit = c.bPrivate != 0;
    s.strictIso = c.bStrictIso != 0;
    s.noReservoir = c.bNoRes != 0;
    s.infoFrame = c.bWriteVBRHeader != 0;

    if (c.nPreset != BE_PRESET_NONE) {
        const Preset* p = findPreset(c.nPreset);
        if (p == nullptr)
            return std::nullopt;
        s.outputRate = p->sampleRate;
        s.mode = p->mode;
        s.vbr = false;
        s.vbrMode = vbr_off;
        s.bitrate = p->bitrate;
        s.lowpass = p->lowpass;
        s.highpass = p->highpass;
    }

    const bool rateFitsVersion = c.dwMpegVersion == BE_MPEG1   ? isMpeg1Rate(s.outputRate)
                                 : c.dwMpegVersion == BE_MPEG2 ? isMpeg2Rate(s.outputRate)
                                                               : false;
    if (!rateFitsVersion)
        return std::nullopt;
    return s;
}

// A configured LAME encoder, ready for its first sample; null when LAME refuses the settings.
LamePtr makeEncoder(const Settings& s) {
    LamePtr flags(lame_init());
    if (!flags)
        return nullptr;
    lame_global_flags* g = flags.get();
    lame_set_in_samplerate(g, static_cast<int>(s.inputRate));
    lame_set_num_channels(g, static_cast<int>(s.inputChannels));
    lame_set_out_samplerate(g, static_cast<int>(s.outputRate));
    lame_set_mode(g, s.mode);
    // Tags belong to the program. The reserved header frame is filled by beWriteInfoTag.
    lame_set_write_id3tag_automatic(g, 0);
    lame_set_bWriteVbrTag(g, s.infoFrame ? 1 : 0);
    if (s.vbr) {
        lame_set_VBR(g, s.vbrMode);
        if (s.vbrMode == vbr_abr) {
            lame_set_VBR_mean_bitrate_kbps(g, s.abrKbps);
        } else {
            lame_set_VBR_q(g, s.vbrQuality);
            lame_set_VBR_min_bitrate_kbps(g, s.bitrate);
            if (s.maxBitrate != 0)
                lame_set_VBR_max_bitrate_kbps(g, std::max(s.maxBitrate, s.bitrate));
        }
    } else {
        lame_set_VBR(g, vbr_off);
        lame_set_brate(g, s.bitrate);
    }
    if (s.quality >= 0)
        lame_set_quality(g, s.quality);
    if (s.lowpass > 0)
        lame_set_lowpassfreq(g, s.lowpass);
    if (s.highpass > 0)
        lame_set_highpassfreq(g, s.highpass);
    lame_set_emphasis(g, s.emphasis);
    lame_set_error_protection(g, s.crc ? 1 : 0);
    lame_set_copyright(g, s.copyright ? 1 : 0);
    lame_set_original(g, s.original ? 1 : 0);
    lame_set_extension(g, s.privateBit ? 1 : 0);
    if (s.strictIso) // otherwise LAME's default, which lets a frame use the whole reservoir
        lame_set_strict_ISO(g, 1);
    lame_set_disable_reservoir(g, s.noReservoir ? 1 : 0);
    if (lame_init_params(g) < 0)
        return nullptr;
    return flags;
}

// Puts `frame` over the reserved frame of the MP3 file open on `fd`: the first frame after an
// ID3v2 tag, which must have the same header as the Info frame meant for it.
BE_ERR overwriteReservedFrame(int fd, const unsigned char* frame, std::size_t size) {
    if (fd < 0)
        return BE_ERR_BAD_ARGUMENT;
    uint64_t offset = 0;
    unsigned char head[10];
    if (!korvala::files::ReadAt(fd, head, sizeof head, 0))
        return BE_ERR_NO_RESERVED_FRAME;
    if (head[0] == 'I' && head[1] == 'D' && head[2] == '3') {
        // Synchsafe size of the tag after its header, plus a footer when flagged.
        const uint64_t tagSize = (head[6] & 0x7FU) << 21 | (head[7] & 0x7FU) << 14 |
                                 (head[8] & 0x7FU) << 7 | (head[9] & 0x7FU);
        offset = 10 + tagSize + ((head[5] & 0x10) != 0 ? 10 : 0);
    }
    std::vector<unsigned char> reserved(size);
    if (!korvala::files::ReadAt(fd, reserved.data(), size, offset))
        return BE_ERR_NO_RESERVED_FRAME;
    // LAME reserves a frame of the Info frame's header and zeros; a frame already filled is
    // filled again. Anything else is audio, and is left alone.
    const bool sameHeader = std::equal(frame, frame + 3, reserved.begin());
    const bool empty =
        std::all_of(reserved.begin() + 4, reserved.end(), [](unsigned char b) { return b == 0; });
    if (!sameHeader || !(empty || std::equal(frame, frame + size, reserved.begin())))
        return BE_ERR_NO_RESERVED_FRAME;
    return korvala::files::WriteAt(fd, frame, size, offset) ? BE_OK : BE_ERR_FILE;
}

class Stream {
public:
    Stream(const Settings& settings, LamePtr encoder)
        : settings_(settings), encoder_(std::move(encoder)) {
        const double ratio = std::max(1.0, static_cast<double>(settings.outputRate) /
                                               static_cast<double>(settings.inputRate));
        // One extra input frame for a sample carried over from an odd chunk.
        const double perCall = 1.25 * (kFramesPerChunk + 1) * ratio + kLameBacklogBytes;
        bufferSize_ = (static_cast<uint32_t>(perCall) + 1024) / 1024 * 1024;
        pairs_.reserve(samplesPerChunk() + 1);
    }

    uint32_t samplesPerChunk() const { return kFramesPerChunk * settings_.inputChannels; }
    uint32_t bufferSize() const { return bufferSize_; }

    BE_ERR encode(uint32_t count, const int16_t* pcm, uint8_t* out, uint32_t* outBytes) {
        *outBytes = 0;
        if (!encoder_) {
            encoder_ = makeEncoder(settings_);
            if (!encoder_)
                return BE_ERR_ENCODER;
        }
        if (settings_.inputChannels == 1)
            return feed(pcm, count, out, outBytes);

        if (!carry_ && count % 2 == 0)
            return feed(pcm, count / 2, out, outBytes);

        // A chunk may end inside a sample pair: the odd value waits for the next chunk. The
        // pairs go to LAME in one call, so one chunk's output stays within the buffer size.
        pairs_.clear();
        if (carry_)
            pairs_.push_back(*carry_);
        pairs_.insert(pairs_.end(), pcm, pcm + count);
        carry_.reset();
        if (pairs_.size() % 2 != 0) {
            carry_ = pairs_.back();
            pairs_.pop_back();
        }
        return feed(pairs_.data(), static_cast<uint32_t>(pairs_.size() / 2), out, outBytes);
    }

    // Flushes the current file and starts the next one on a fresh encoder, so the next file
    // shares no buffered samples and no bit reservoir with this one.
    BE_ERR finishFile(uint8_t* out, uint32_t* outBytes) {
        *outBytes = 0;
        carry_.reset(); // half a sample pair cannot be encoded; it ends with its file
        if (!encoder_ || !started_) {
            finished_.reset();
            return BE_OK; // nothing was fed: the file gets no frames and no Info frame
        }
        const int n = lame_encode_flush(encoder_.get(), out, static_cast<int>(bufferSize_));
        // The finished encoder knows the file's frames, delay and padding: kept for its Info
        // frame until the next file begins.
        finished_ = std::move(encoder_);
        started_ = false;
        if (n < 0) {
            finished_.reset();
            return BE_ERR_ENCODER;
        }
        *outBytes = static_cast<uint32_t>(n);
        encoder_ = makeEncoder(settings_);
        return encoder_ ? BE_OK : BE_ERR_ENCODER;
    }

    // Writes the Info/Xing frame of the file this stream finished last over the frame that
    // was reserved for it, the first frame after any ID3v2 tag of `path`.
    BE_ERR writeInfoFrame(int fd) const {
        if (!settings_.infoFrame || !finished_)
            return BE_ERR_NO_RESERVED_FRAME;
        std::array<unsigned char, 2880> frame{}; // the largest Layer III frame
        const std::size_t size =
            lame_get_lametag_frame(finished_.get(), frame.data(), frame.size());
        // At a low constant bitrate one frame is too small for the header, and LAME reserves
        // none: the file is complete as it is, without one.
        if (size == 0)
            return BE_OK;
        if (size > frame.size())
            return BE_ERR_NO_RESERVED_FRAME;
        return overwriteReservedFrame(fd, frame.data(), size);
    }

private:
    // frames: samples per channel.
    BE_ERR feed(const int16_t* pcm, uint32_t frames, uint8_t* out, uint32_t* outBytes) {
        *outBytes = 0;
        if (frames == 0)
            return BE_OK;
        if (!started_)
            finished_.reset(); // a new file begins: the last one's Info frame is no longer due
        started_ = true;
        // LAME takes non-const buffers but does not write them.
        auto* samples = const_cast<int16_t*>(pcm);
        const int room = static_cast<int>(bufferSize_);
        const int n = settings_.inputChannels == 1
                          ? lame_encode_buffer(encoder_.get(), samples, samples,
                                               static_cast<int>(frames), out, room)
                          : lame_encode_buffer_interleaved(encoder_.get(), samples,
                                                           static_cast<int>(frames), out, room);
        if (n < 0)
            return BE_ERR_ENCODER;
        *outBytes = static_cast<uint32_t>(n);
        return BE_OK;
    }

    Settings settings_;
    LamePtr encoder_;
    LamePtr finished_; // the encoder of the file finished last, for its Info frame
    uint32_t bufferSize_ = 0;
    bool started_ = false; // samples were fed since the file began
    std::optional<int16_t> carry_;
    std::vector<int16_t> pairs_; // a chunk realigned to whole sample pairs
};

// Streams by handle. Handles are small numbers, never 0, not reused while open. The table's
// lock covers the lookup only; each stream has its own, so streams encode side by side.
class StreamTable {
public:
    std::optional<HBE_STREAM> add(std::unique_ptr<Stream> stream) {
        std::lock_guard lock(mutex_);
        if (streams_.size() >= kMaxStreams)
            return std::nullopt;
        do {
            ++next_;
        } while (next_ == 0 || streams_.count(next_) != 0);
        auto entry = std::make_shared<Entry>();
        entry->stream = std::move(stream);
        streams_.emplace(next_, std::move(entry));
        return next_;
    }

    // Runs f on the stream under the stream's own lock; BE_ERR_BAD_STREAM when there is none.
    template <typename F> BE_ERR with(HBE_STREAM handle, F&& f) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            auto it = streams_.find(handle);
            if (it == streams_.end())
                return BE_ERR_BAD_STREAM;
            entry = it->second;
        }
        std::lock_guard lock(entry->mutex);
        return f(*entry->stream);
    }

    // Waits for a call in progress on the stream, then drops it.
    bool remove(HBE_STREAM handle) {
        std::shared_ptr<Entry> entry;
        {
            std::lock_guard lock(mutex_);
            auto it = streams_.find(handle);
            if (it == streams_.end())
                return false;
            entry = std::move(it->second);
            streams_.erase(it);
        }
        std::lock_guard lock(entry->mutex);
        entry->stream.reset();
        return true;
    }

private:
    struct Entry {
        std::mutex mutex;
        std::unique_ptr<Stream> stream;
    };
    static constexpr std::size_t kMaxStreams = 256;
    std::mutex mutex_;
    std::unordered_map<HBE_STREAM, std::shared_ptr<Entry>> streams_;
    HBE_STREAM next_ = 0;
};

StreamTable& streams() {
    static StreamTable table;
    return table;
}

} // namespace

BE_ERR beInitStream(const BE_CONFIG* config, uint32_t* samplesPerChunk, uint32_t* bufferSize,
                    HBE_STREAM* stream) {
    if (config == nullptr || config->dwConfig != BE_CONFIG_LAME ||
        config->dwStructVersion != BE_CONFIG_VERSION || config->dwStructSize < sizeof(BE_CONFIG))
        return BE_ERR_BAD_RECORD;
    if (samplesPerChunk == nullptr || bufferSize == nullptr || stream == nullptr)
        return BE_ERR_BAD_ARGUMENT;
    const std::optional<Settings> settings = readSettings(*config);
    if (!settings)
        return BE_ERR_BAD_PARAMETERS;
    try {
        LamePtr encoder = makeEncoder(*settings);
        if (!encoder)
            return BE_ERR_BAD_PARAMETERS;
        auto s = std::make_unique<Stream>(*settings, std::move(encoder));
        const uint32_t chunk = s->samplesPerChunk();
        const uint32_t size = s->bufferSize();
        const std::optional<HBE_STREAM> handle = streams().add(std::move(s));
        if (!handle)
            return BE_ERR_NO_MORE_STREAMS;
        *samplesPerChunk = chunk;
        *bufferSize = size;
        *stream = *handle;
        return BE_OK;
    } catch (const std::bad_alloc&) {
        return BE_ERR_OUT_OF_MEMORY;
    }
}

BE_ERR beEncodeChunk(HBE_STREAM stream, uint32_t samples, const int16_t* pcm, uint8_t* output,
                     uint32_t* outputBytes) {
    return streams().with(stream, [&](Stream& s) -> BE_ERR {
        if (outputBytes == nullptr || output == nullptr || (pcm == nullptr && samples != 0) ||
            samples > s.samplesPerChunk())
            return BE_ERR_BAD_ARGUMENT;
        return s.encode(samples, pcm, output, outputBytes);
    });
}

BE_ERR beDeinitStream(HBE_STREAM stream, uint8_t* output, uint32_t* outputBytes) {
    return streams().with(stream, [&](Stream& s) -> BE_ERR {
        if (output == nullptr || outputBytes == nullptr)
            return BE_ERR_BAD_ARGUMENT;
        return s.finishFile(output, outputBytes);
    });
}

BE_ERR beCloseStream(HBE_STREAM stream) {
    return streams().remove(stream) ? BE_OK : BE_ERR_BAD_STREAM;
}

BE_ERR beWriteVBRHeader(const char* /*mp3FileName*/) {
    // Without a stream there is no telling whose frames the file holds.
    return BE_ERR_NO_RESERVED_FRAME;
}

BE_ERR beWriteInfoTagFd(HBE_STREAM stream, int fd) {
    return streams().with(stream, [&](Stream& s) -> BE_ERR {
        try {
            return s.writeInfoFrame(fd);
        } catch (const std::bad_alloc&) {
            return BE_ERR_OUT_OF_MEMORY;
        }
    });
}

BE_ERR beWriteInfoTag(HBE_STREAM stream, const char* mp3FileName) {
    if (mp3FileName == nullptr)
        return BE_ERR_BAD_ARGUMENT;
    korvala::files::UniqueFd file(::open(mp3FileName, O_RDWR | O_CLOEXEC));
    // An unknown stream is told apart from a file that cannot be opened.
    const BE_ERR result = beWriteInfoTagFd(stream, file ? file.get() : -1);
    if (result == BE_ERR_BAD_ARGUMENT || (result == BE_OK && !file.Close()))
        return BE_ERR_FILE;
    return result;
}
