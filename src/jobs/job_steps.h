#pragma once

#include <cstdint>

namespace korvala {

class TLameEnc;

// One open encoder stream, closed on every way out.
class EncoderStream {
public:
    explicit EncoderStream(TLameEnc& encoder) : encoder_(encoder) {}
    ~EncoderStream();
    EncoderStream(const EncoderStream&) = delete;
    EncoderStream& operator=(const EncoderStream&) = delete;

    // InitStream; false with the encoder's LastFailure() set.
    bool Open();
    uint32_t SamplesPerChunk() const { return samplesPerChunk_; }
    uint32_t OutputBufferSize() const { return outputBufferSize_; }

private:
    TLameEnc& encoder_;
    bool open_ = false;
    uint32_t samplesPerChunk_ = 0;
    uint32_t outputBufferSize_ = 0;
};

} // namespace korvala
