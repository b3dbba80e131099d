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

// A Run that any real run improves on: the start of a best-of.
inline Run NoRunYet() {
    return Run{1e9, 1e9, 0, true};
}

// Folds `run` into `best`: the shortest times, the highest peak, ok only if every run was.
inline void KeepBest(Run& best, const Run& run) {
    best.ok = best.ok && run.ok;
    best.wall = run.wall < best.wall ? run.wall : best.wall;
    best.cpu = run.cpu < best.cpu ? run.cpu : best.cpu;
    best.peakKiB = run.peakKiB > best.peakKiB ? run.peakKiB : best.peakKiB;
}

// Runs `args` (found on PATH) with its output thrown away, and waits for it; in `cwd` when
// given, and with its error output thrown away too when `quiet`.
Run spawnAndWait(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
                 bool quiet = false);

} // namespace korvala::bench
