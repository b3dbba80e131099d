#include "encode/de_emphasis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace korvala {

namespace {

constexpr double kRate = 44100.0;
constexpr double kTau1 = 50e-6; // the curve's pole
constexpr double kTau2 = 15e-6; // and its zero

// A bilinear transform bends the shelf well below the analog curve above 5 kHz; these are
// fitted to the curve instead (within 0.1 dB from 0 to 20 kHz), with a gain of exactly 1 at DC
// (b0 + b1 == 1 + a1).
constexpr double kB0 = 0.46;
constexpr double kA1 = -0.629321917415;
constexpr double kB1 = 1.0 + kA1 - kB0;

} // namespace

void DeEmphasis::Process(uint8_t* pcm, std::size_t bytes) {
    for (std::size_t at = 0; at + 4 <= bytes; at += 4) {
        for (int c = 0; c < 2; ++c) {
            uint8_t* sample = pcm + at + 2 * c;
            const auto x = static_cast<double>(
                static_cast<int16_t>(static_cast<uint16_t>(sample[0] | sample[1] << 8)));
            const double y = kB0 * x + kB1 * x1_[c] - kA1 * y1_[c];
            x1_[c] = x;
            y1_[c] = y;
            const auto out = static_cast<int16_t>(std::lround(std::clamp(y, -32768.0, 32767.0)));
            sample[0] = static_cast<uint8_t>(out);
            sample[1] = static_cast<uint8_t>(static_cast<uint16_t>(out) >> 8);
        }
    }
}

double DeEmphasis::ResponseDb(double hz) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / kRate);
    return 20.0 * std::log10(std::abs((kB0 + kB1 * z1) / (1.0 + kA1 * z1)));
}

double DeEmphasis::AnalogResponseDb(double hz) {
    const double w = 2.0 * std::numbers::pi * hz;
    return 10.0 * std::log10((1.0 + w * w * kTau2 * kTau2) / (1.0 + w * w * kTau1 * kTau1));
}

} // namespace korvala
