// Any file a user adds to the WAV list is outside input: the header reader never crashes, never
// places the audio outside the file, and never refuses a file without saying why.
#include "cd/wav_file.h"
#include "jobs/convert_job.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {
void Check(bool condition) {
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes);
        std::string reason;
        const std::optional<korvala::WavFormat> format = korvala::ReadWavHeader(in, reason);
        if (!format) {
            Check(!reason.empty());
        } else {
            Check(format->dataOffset >= 20 && format->dataOffset <= size);
            Check(format->dataLength <= size - format->dataOffset);
            Check(format->bitsPerSample == 16);
            Check(format->channels > 0 && format->sampleRate > 0);
            Check(format->blockAlign == format->channels * 2);
        }
    }
    std::istringstream in(bytes);
    std::string reason;
    const std::optional<korvala::WavFormat> format = korvala::ReadConvertibleWav(in, reason);
    if (!format) {
        Check(!reason.empty());
        return 0;
    }
    Check(format->channels == 1 || format->channels == 2);
    Check(format->sampleRate >= korvala::kMinInputRate &&
          format->sampleRate <= korvala::kMaxInputRate);
    Check(format->dataLength % static_cast<uint64_t>(format->blockAlign) == 0);
    Check(format->dataOffset + format->dataLength <= size);
    return 0;
}
