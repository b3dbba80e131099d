#pragma once

// WAV files for tests, chunk by chunk, so a test can put other chunks around the audio or
// break the header where it wants.

#include <cstdint>
#include <string>
#include <vector>

namespace korvala::test {

std::string Le16(unsigned value);
std::string Le32(uint32_t value);

// A `fmt ` chunk of the classic 16-byte form.
std::string WavFormatChunk(unsigned formatTag, unsigned channels, uint32_t rate, unsigned bits);
// A chunk of any id, padded to an even size.
std::string WavChunk(const std::string& id, const std::string& body);
// "RIFF" + size + "WAVE" + the chunks.
std::string WavRiff(const std::string& chunks);
// 16-bit PCM samples as a `data` chunk body.
std::string PcmBytes(const std::vector<int16_t>& pcm);

// A plain 16-bit PCM WAV file of `pcm`, with `before` and `after` put around its data chunk.
std::string PcmWav(unsigned channels, uint32_t rate, const std::vector<int16_t>& pcm,
                   const std::string& before = {}, const std::string& after = {});

void WriteBytes(const std::string& path, const std::string& bytes);

} // namespace korvala::test
