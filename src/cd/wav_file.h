#pragma once

// The WAV container: the 44-byte header written before extracted CD audio, and the header
// reader of WAV files given to the converter.

#include <array>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace korvala {

inline constexpr int kWavHeaderBytes = 44;

// The header of `audioBytes` bytes of CD audio (PCM, 2 channels, 44100 Hz, 16 bits).
std::array<uint8_t, kWavHeaderBytes> WavHeaderBytes(uint32_t audioBytes);

// Writes the header of `audioBytes` bytes of CD audio (PCM, 2 channels, 44100 Hz, 16 bits) in
// one write at the stream's position. False, and nothing written, when the stream has no open
// file; false too when the write fails.
bool WriteWavHeader(std::ofstream& stream, uint32_t audioBytes);

// What a WAV file's header says about its audio.
struct WavFormat {
    int channels = 0;
    uint32_t sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;      // bytes per sample frame, all channels
    uint64_t dataOffset = 0; // file offset of the first audio byte
    uint64_t dataLength = 0; // audio bytes, never more than the file really holds
};

// Walks the RIFF chunks to the `fmt ` and `data` chunks. Gives the format of a 16-bit PCM WAV
// stream, or nothing with `error` saying why the stream is not one.
std::optional<WavFormat> ReadWavHeader(std::istream& in, std::string& error);
std::optional<WavFormat> ReadWavFile(const std::filesystem::path& file, std::string& error);

// Opens `file` for ReadWavHeader only when it is a regular file: a folder, a FIFO or a device
// is refused at once (never waited on), with `error` saying which ("it is a folder, not a
// file", "permission to read it is denied").
bool OpenWavStream(const std::filesystem::path& file, std::ifstream& in, std::string& error);

} // namespace korvala
