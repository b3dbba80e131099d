#pragma once

// What the benchmarks share: a music-like test WAV file, timing a child process and holding
// figures to their limits.

#include <filesystem>
#include <sched.h>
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

// The figures a bench holds to limits. Each one over its limit is marked where it is printed,
// and any one makes the bench's exit status 1, so that `make bench` fails.
class Limits {
public:
    // What to print after a figure: "  OVER LIMIT" when `over`, else nothing.
    const char* Mark(bool over) {
        anyOver_ = anyOver_ || over;
        return over ? "  OVER LIMIT" : "";
    }
    // main's return value: 1 once a figure was over its limit, else 0.
    int ExitStatus() const { return anyOver_ ? 1 : 0; }

private:
    bool anyOver_ = false;
};

// While it lives, this process and every process it starts run on at most `count` of the
// processors allowed now (the first ones); the old set comes back at its end.
class HeldToProcessors {
public:
    explicit HeldToProcessors(int count);
    ~HeldToProcessors();
    HeldToProcessors(const HeldToProcessors&) = delete;
    HeldToProcessors& operator=(const HeldToProcessors&) = delete;
    // How many it runs on: fewer than asked where fewer were allowed; 0 if it could not tell.
    int Count() const { return count_; }

private:
    cpu_set_t allowed_{}; // the old set
    bool held_ = false;
    int count_ = 0;
};

// Runs `args` (found on PATH) with its output thrown away (or written to `output` when given),
// and waits for it; in `cwd` when given, and with its error output thrown away too when `quiet`.
Run spawnAndWait(const std::vector<std::string>& args, const std::filesystem::path& cwd = {},
                 bool quiet = false, const std::filesystem::path& output = {});

} // namespace korvala::bench
