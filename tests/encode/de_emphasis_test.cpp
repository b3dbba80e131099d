// The de-emphasis filter: its response against the analog 50/15 us curve, and what it does to
// real samples (a sine measured after the filter has settled).

#include "encode/de_emphasis.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace korvala {
namespace {

// |H| of (1 + jw 15us) / (1 + jw 50us), worked out by hand at a few points.
TEST(DeEmphasis, ResponseFollowsTheAnalogCurve) {
    const struct {
        double hz;
        double db;
    } points[] = {{0, 0.0},        {100, -0.0039},   {1000, -0.3704},  {3183.1, -2.6360},
                  {5000, -4.5291}, {10000, -7.6015}, {16000, -9.0432}, {20000, -9.4892}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.hz);
        EXPECT_NEAR(DeEmphasis::AnalogResponseDb(p.hz), p.db, 0.001);
        EXPECT_NEAR(DeEmphasis::ResponseDb(p.hz), p.db, 0.1);
    }
}

// The RMS gain of a sine through the filter, in dB; left and right are the same signal apart
// from the right being inverted, which the filter keeps.
double MeasuredGainDb(double hz) {
    constexpr int kSamples = 44100;
    constexpr double kAmplitude = 12000;
    std::vector<uint8_t> pcm(kSamples * 4);
    for (int i = 0; i < kSamples; ++i) {
        const auto s = static_cast<int16_t>(
            std::lround(kAmplitude * std::sin(2 * std::numbers::pi * hz * i / 44100.0)));
        const auto r = static_cast<int16_t>(-s);
        std::memcpy(&pcm[static_cast<std::size_t>(i) * 4], &s, 2);
        std::memcpy(&pcm[static_cast<std::size_t>(i) * 4 + 2], &r, 2);
    }
    DeEmphasis filter;
    // In pieces that split sample frames, as reads may.
    for (std::size_t at = 0; at < pcm.size();) {
        const std::size_t piece = std::min<std::size_t>(2352 * 5, pcm.size() - at);
        filter.Process(pcm.data() + at, piece);
        at += piece;
    }
    double in = 0, out = 0, sum = 0;
    for (int i = kSamples / 2; i < kSamples; ++i) { // settled
        int16_t l = 0, r = 0;
        std::memcpy(&l, &pcm[static_cast<std::size_t>(i) * 4], 2);
        std::memcpy(&r, &pcm[static_cast<std::size_t>(i) * 4 + 2], 2);
        const double x = kAmplitude * std::sin(2 * std::numbers::pi * hz * i / 44100.0);
        in += x * x;
        out += static_cast<double>(l) * l;
        sum += (static_cast<double>(l) + r) * (static_cast<double>(l) + r);
    }
    EXPECT_LT(sum / out, 1e-4) << "the channels were filtered alike";
    return 10 * std::log10(out / in);
}

TEST(DeEmphasis, SinesComeOutAtTheCurvesGain) {
    for (const double hz : {440.0, 3000.0, 8000.0, 15000.0}) {
        SCOPED_TRACE(hz);
        EXPECT_NEAR(MeasuredGainDb(hz), DeEmphasis::AnalogResponseDb(hz), 0.12);
    }
}

} // namespace
} // namespace korvala
