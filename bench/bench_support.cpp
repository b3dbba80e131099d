/*
 * Supplies the heavy parts of a benchmark run: an input WAV generated from arithmetic alone, a
 * child process that is timed and sampled until it ends, and a processor limit held by an object's
 * lifetime. The three share no state. A limit constructed before spawnAndWait is inherited by the
 * child, since affinity passes on at process start. Failures come back in the results, as Run::ok
 * or a Count() of 0, not as exceptions of their own.
 */
#include "bench_support.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Handed to the child unchanged, so variables set with setenv before the spawn reach it.
extern char** environ;

namespace korvala::bench {

namespace {

// Lowest byte first, as RIFF fields need: 44100 (0xAC44) in 4 bytes goes out as 44 AC 00 00.
void putLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Gives 0 when the file cannot be read or has no such line, as for a child that has exited but is
// not yet reaped; the caller's max then keeps the earlier sample.
long peakResidentKiB(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

} // namespace

void writeWav(const std::filesystem::path& path, int seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds) * kRate;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: one second has 176400 data bytes, so 176436
    // here.
    putLe(out, 36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, 2, 2);
    putLe(out, kRate, 4);
    putLe(out, kRate * 4, 4);
    putLe(out, 4, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, frames * 4, 4);

    constexpr std::array<double, 8> roots{110.0, 146.8, 130.8, 98.0, 123.5, 164.8, 87.3, 116.5};
    uint32_t seed = 12345;
    std::vector<char> block;
    block.reserve(kRate * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // At i = 66150, t is 1.5, so note is 3, root 98.0 and sinceNote 0, which restarts the
        // decay at full level.
        const auto note = static_cast<std::size_t>(t * 2.0);
        const double root = roots[note % roots.size()];
        const double sinceNote = t - static_cast<double>(note) / 2.0;
        const double env = std::exp(-3.0 * sinceNote);
        double v = 0;
        for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
            const double f = root * ratio;
            v += (std::sin(2 * M_PI * f * t) + 0.4 * std::sin(4 * M_PI * f * t) +
                  0.15 * std::sin(6 * M_PI * f * t)) *
                 env;
        }
        // Unsigned wrap-around is defined, so the fixed seed repeats the same noise; its top 24
        // bits scale to within 0.025 of zero.
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
        const double pan = 0.5 + 0.4 * std::sin(2 * M_PI * 0.05 * t);
        // Cannot overflow int16_t: v peaks below 4 * 1.55 = 6.2, so (0.744 + 0.025) * 0.9 stays
        // under 0.7 of full scale.
        const auto left = static_cast<int16_t>(std::lround((v * 0.12 + noise) * pan * 32767));
        const auto right =
            static_cast<int16_t>(std::lround((v * 0.12 + noise) * (1.0 - pan) * 32767));
        for (int16_t s : {left, right}) {
            block.push_back(static_cast<char>(s & 0xFF));
            block.push_back(static_cast<char>((s >> 8) & 0xFF));
        }
        if (block.size() >= kRate * 4) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

Run spawnAndWait(const std::vector<std::string>& args, const std::filesystem::path& cwd, bool quiet,
                 const std::filesystem::path& output) {
    // The pointers borrow the strings in `args`, which must hold at least the program name.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Actions run in the order added, so a relative `output` resolves against the caller's
    // directory, before the change to `cwd`.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                     output.empty() ? "/dev/null" : output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (quiet)
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::fprintf(stderr, "%s: cannot start %s: %s\n", program_invocation_short_name, argv[0],
                     std::strerror(err));
        // ok is still false and the times are 0, so check ok before comparing times.
        return run;
    }
    // The kernel's own peak (ru_maxrss) counts the parent's memory from before the exec, so
    // the child's peak is sampled from /proc while it runs; it only grows.
    const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    rusage usage{};
    // WNOHANG returns 0 while the child runs; the call that reaps it also fills `usage`. Polling
    // can add about 5 ms to wall, and a very short child may leave peakKiB at 0.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        run.peakKiB = std::max(run.peakKiB, peakResidentKiB(statusPath));
        usleep(5000);
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

HeldToProcessors::HeldToProcessors(int count) {
    CPU_ZERO(&allowed_);
    if (sched_getaffinity(0, sizeof allowed_, &allowed_) != 0)
        return;
    cpu_set_t held;
    CPU_ZERO(&held);
    // With processors 2, 3 and 6 allowed and a count of 2, this holds 2 and 3.
    for (int cpu = 0; cpu < CPU_SETSIZE && count_ < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed_)) {
            CPU_SET(cpu, &held);
            ++count_;
        }
    // Pid 0 means the calling thread; what it starts later inherits the set. An empty set is
    // refused, leaving held_ false.
    held_ = sched_setaffinity(0, sizeof held, &held) == 0;
    if (!held_)
        count_ = 0;
}

HeldToProcessors::~HeldToProcessors() {
    // Acts on the calling thread too, so destroy the object on the thread that made it.
    if (held_)
        sched_setaffinity(0, sizeof allowed_, &allowed_);
}

} // namespace korvala::bench
