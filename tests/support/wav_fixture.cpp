/*
 * Builds WAV files as byte strings from the inside out: little-endian numbers make up chunks,
 * chunks go into a RIFF wrapper, and WriteBytes puts the result on disk.
 */
#include "wav_fixture.h"

#include <fstream>

namespace korvala::test {

// Shifting fixes the byte order on any host: 0x1234 gives 34 12. Bits above the lowest 16 are
// dropped.
std::string Le16(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)};
}

std::string Le32(uint32_t value) {
    return Le16(value & 0xFFFF) + Le16(value >> 16);
}

std::string WavFormatChunk(unsigned formatTag, unsigned channels, uint32_t rate, unsigned bits) {
    // Bytes per sample frame: 2 channels of 16 bits give 4, so 44100 Hz makes 176400 bytes a
    // second.
    const unsigned align = channels * bits / 8;
    return "fmt " + Le32(16) + Le16(formatTag) + Le16(channels) + Le32(rate) + Le32(rate * align) +
           Le16(align) + Le16(bits);
}

std::string WavChunk(const std::string& id, const std::string& body) {
    std::string chunk = id + Le32(static_cast<uint32_t>(body.size())) + body;
    // The pad byte is not counted in the size field: a 3-byte body states 3 but fills 12 bytes
    // with its header.
    if (body.size() % 2 != 0)
        chunk += '\0';
    return chunk;
}

std::string WavRiff(const std::string& chunks) {
    // The 4 counts "WAVE"; "RIFF" and the size field itself are left out.
    return "RIFF" + Le32(static_cast<uint32_t>(4 + chunks.size())) + "WAVE" + chunks;
}

std::string PcmBytes(const std::vector<int16_t>& pcm) {
    std::string bytes;
    bytes.reserve(pcm.size() * 2);
    for (const int16_t s : pcm)
        bytes += Le16(static_cast<uint16_t>(s));
    return bytes;
}

std::string PcmWav(unsigned channels, uint32_t rate, const std::vector<int16_t>& pcm,
                   const std::string& before, const std::string& after) {
    return WavRiff(WavFormatChunk(1, channels, rate, 16) + before +
                   WavChunk("data", PcmBytes(pcm)) + after);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace korvala::test
