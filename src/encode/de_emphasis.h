#pragma once

// De-emphasis of CD audio recorded with pre-emphasis: the 50/15 us shelving filter, whose
// response is (1 + j w 15us) / (1 + j w 50us), as a first-order IIR at 44.1 kHz.

#include <cstddef>
#include <cstdint>

namespace korvala {

class DeEmphasis {
public:
    // Filters interleaved 16-bit little-endian stereo in place; whole sample frames only (a
    // trailing partial one is left alone). The filter's state runs on across calls.
    void Process(uint8_t* pcm, std::size_t bytes);

    // The filter's gain at `hz` (for a 44.1 kHz signal), and the analog curve it follows, in dB.
    static double ResponseDb(double hz);
    static double AnalogResponseDb(double hz);

private:
    double x1_[2] = {0, 0}; // the last input and output per channel
    double y1_[2] = {0, 0};
};

} // namespace korvala
