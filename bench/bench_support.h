#pragma once

// What the benchmarks share: a music-like test WAV file and timing a child process.

#include <filesystem>
#include <string>
#include <vector>

namespace korvala::bench {

inline constexpr int kRate = 44100;

// `seconds` of 44.1 kHz 16-bit stereo: a chord that changes every half second, each note with
// a few partials and a decay, a slow stereo pan, and a little noise. Deterministic.
void writeWav(const std::filesystem::path& path, int seconds);

struct Run {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
    long peakKiB = 0;
    bool ok = false;
};

// Runs `args` (found on PATH) with its output thrown away, and waits for it.
Run spawnAndWait(const std::vector<std::string>& args);

} // namespace korvala::bench
