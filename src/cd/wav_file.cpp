/*
 * Builds the 44-byte header for CD audio and parses the headers of existing WAV files, byte by
 * byte in little-endian order whatever the host's own order. Reading a file runs from
 * OpenWavStream to ReadWavHeader, which walks the chunks up to the audio data and then checks the
 * format it found. Only 16-bit PCM passes, but channel count and sample rate are handed to the
 * caller and need not be those of a CD. When opening or parsing fails, a translated reason is left
 * in `error`.
 */
#include "cd/wav_file.h"

#include "common/user_text_qt.h"
#include "files/atomic_file.h"
#include "files/unique_fd.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>

namespace korvala {

namespace {

void Put16(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Lowest byte first: 44100 is 0xAC44 and is stored as 44 AC 00 00.
void Put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t Get16(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

// Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would run into the sign bit.
uint32_t Get32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

constexpr uint16_t kFormatPcm = 1;
// With this tag the real format is given by a GUID further on in the format chunk.
constexpr uint16_t kFormatExtensible = 0xFFFE;
// Tail of the KSDATAFORMAT_SUBTYPE_PCM GUID, after its two leading bytes 01 00.
constexpr std::array<uint8_t, 14> kPcmSubformatTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool ReadExactly(std::istream& in, uint64_t offset, uint8_t* out, std::size_t size) {
    // An earlier read that hit the end leaves the stream in a failed state, in which seekg would
    // do nothing.
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(size));
    return in.gcount() == static_cast<std::streamsize>(size);
}

} // namespace

std::array<uint8_t, kWavHeaderBytes> WavHeaderBytes(uint32_t audioBytes) {
    std::array<uint8_t, kWavHeaderBytes> bytes{};
    uint8_t* header = bytes.data();
    std::memcpy(header, "RIFF", 4);
    // The RIFF size leaves out its own 8 leading bytes, hence 44 - 8 = 36 on top of the audio. One
    // second of audio, 176400 bytes, gives 176436. The sum must fit 32 bits, so audioBytes can be
    // at most 4294967259.
    Put32(header + 4, audioBytes + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // Length of the format fields that follow, bytes 20 to 35.
    Put32(header + 16, 16);
    Put16(header + 20, kFormatPcm);
    Put16(header + 22, 2);
    Put32(header + 24, 44100);
    // Bytes per second: 44100 samples times 4 bytes, which is two channels of 16 bits.
    Put32(header + 28, 176400);
    Put16(header + 32, 4);
    Put16(header + 34, 16);
    std::memcpy(header + 36, "data", 4);
    Put32(header + 40, audioBytes);
    return bytes;
}

bool WriteWavHeader(std::ofstream& stream, uint32_t audioBytes) {
    if (!stream.is_open())
        return false;
    const std::array<uint8_t, kWavHeaderBytes> header = WavHeaderBytes(audioBytes);
    stream.write(reinterpret_cast<const char*>(header.data()), header.size());
    // Also false when the write fails or the stream had already failed before the call.
    return static_cast<bool>(stream);
}

// The stream is left wherever the last read ended, so a caller must seek to dataOffset before
// reading audio.
std::optional<WavFormat> ReadWavHeader(std::istream& in, std::string& error) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    // tellg reports failure as -1, which has to be caught before the cast to unsigned turns it
    // into a huge size.
    if (end < 0) {
        error = QCoreApplication::translate("WavFile", "the file cannot be read").toStdString();
        return std::nullopt;
    }
    const auto fileSize = static_cast<uint64_t>(end);

    uint8_t riff[12];
    if (!ReadExactly(in, 0, riff, sizeof riff)) {
        error = QCoreApplication::translate("WavFile", "the file is too short to be a WAV file")
                    .toStdString();
        return std::nullopt;
    }
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        error = QCoreApplication::translate("WavFile", "the file is not a RIFF WAVE file")
                    .toStdString();
        return std::nullopt;
    }

    // The RIFF size is often wrong in files cut short or grown by streaming writers, so the
    // walk goes by the file's real length.
    WavFormat format;
    bool haveFormat = false;
    uint16_t formatTag = 0;
    uint64_t pos = 12;
    // Fewer than 8 bytes left over cannot hold a chunk header and are ignored. pos has 64 bits, so
    // a chunk size near 4 GiB does not wrap it.
    while (pos + 8 <= fileSize) {
        uint8_t chunk[8];
        if (!ReadExactly(in, pos, chunk, sizeof chunk))
            break;
        const uint32_t size = Get32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = QCoreApplication::translate("WavFile", "the format chunk is too short")
                            .toStdString();
                return std::nullopt;
            }
            // 40 bytes hold the whole extensible form. A plain 16-byte chunk leaves the rest zero,
            // and of a longer chunk only the first 40 bytes are read.
            uint8_t fmt[40] = {};
            const std::size_t want = std::min<std::size_t>(size, sizeof fmt);
            if (!ReadExactly(in, pos + 8, fmt, want)) {
                error = QCoreApplication::translate("WavFile", "the format chunk is cut short")
                            .toStdString();
                return std::nullopt;
            }
            formatTag = Get16(fmt);
            // An extensible header counts as PCM only if its GUID, bytes 24 to 39, is the PCM one.
            // Otherwise the tag stays 65534 and is refused after the walk.
            if (formatTag == kFormatExtensible && want >= 40 && Get16(fmt + 24) == kFormatPcm &&
                std::equal(kPcmSubformatTail.begin(), kPcmSubformatTail.end(), fmt + 26))
                formatTag = kFormatPcm;
            format.channels = Get16(fmt + 2);
            format.sampleRate = Get32(fmt + 4);
            format.blockAlign = Get16(fmt + 12);
            format.bitsPerSample = Get16(fmt + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // The walk stops at the audio, so a format chunk behind it would not be reached.
            if (!haveFormat) {
                error = QCoreApplication::translate("WavFile",
                                                    "the audio comes before its format chunk")
                            .toStdString();
                return std::nullopt;
            }
            format.dataOffset = pos + 8;
            // A size beyond the end of the file is cut to what is there: with audio at offset 44
            // of a 1000-byte file, at most 956 bytes. The loop condition keeps the subtraction
            // from going below zero.
            format.dataLength = std::min<uint64_t>(size, fileSize - format.dataOffset);
            break;
        }
        // From 12, a 16-byte format chunk leads to 12 + 8 + 16 = 36; a 5-byte chunk there leads to
        // 36 + 8 + 5 + 1 = 50.
        pos += 8 + uint64_t{size} + (size & 1); // chunks are padded to an even size
    }

    if (!haveFormat) {
        error =
            QCoreApplication::translate("WavFile", "the file has no format chunk").toStdString();
        return std::nullopt;
    }
    // Zero can stand for "not found" because audio that follows a format chunk starts at offset 44
    // or later.
    if (format.dataOffset == 0) {
        error = QCoreApplication::translate("WavFile", "the file has no audio data chunk")
                    .toStdString();
        return std::nullopt;
    }
    // Checked before the sample size, so that a file in another encoding is reported by its format
    // and not by its bits.
    if (formatTag != kFormatPcm) {
        error = QCoreApplication::translate("WavFile", "the audio is not PCM (format %1)")
                    .arg(formatTag)
                    .toStdString();
        return std::nullopt;
    }
    if (format.bitsPerSample != 16) {
        error = QCoreApplication::translate("WavFile", "the audio has %1 bits per sample, not 16")
                    .arg(format.bitsPerSample)
                    .toStdString();
        return std::nullopt;
    }
    // Zero channels must be refused here, since a block alignment of 0 would pass the next check.
    if (format.channels == 0 || format.sampleRate == 0) {
        error = QCoreApplication::translate("WavFile",
                                            "the header gives no channels or a sample rate of 0")
                    .toStdString();
        return std::nullopt;
    }
    // Each 16-bit sample takes 2 bytes per channel, so stereo needs 4.
    if (format.blockAlign != format.channels * 2) {
        error = QCoreApplication::translate(
                    "WavFile", "the header's block alignment does not match its channels")
                    .toStdString();
        return std::nullopt;
    }
    return format;
}

bool OpenWavStream(const std::filesystem::path& file, std::ifstream& in, std::string& error) {
    // Checked without blocking first: a stream would wait forever for a FIFO's writer.
    UserText why;
    const files::UniqueFd checked(files::OpenRegularFile(file.string(), why));
    if (!checked) {
        error = Translated(why).toStdString();
        return false;
    }
    // Opening a stream need not set errno. Clearing it keeps an older error from being reported;
    // if it is still 0 after a failure, the general text is used.
    errno = 0;
    in.open(file, std::ios::binary);
    if (!in) {
        error =
            errno != 0
                ? Translated(files::ReadErrorReason(errno)).toStdString()
                : QCoreApplication::translate("WavFile", "the file cannot be opened").toStdString();
        return false;
    }
    return true;
}

// The stream is closed on return, so the caller gets only the format and the position of the audio
// and has to open the file again to read it.
std::optional<WavFormat> ReadWavFile(const std::filesystem::path& file, std::string& error) {
    std::ifstream in;
    if (!OpenWavStream(file, in, error))
        return std::nullopt;
    return ReadWavHeader(in, error);
}

} // namespace korvala
