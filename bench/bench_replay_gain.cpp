// What ReplayGain costs an MP3 rip: korvala-cli rip to MP3 (secure reading, checksums and the rip
// log, as users run it) of an 8-track, 24-minute disc image with the stored ReplayGain setting on,
// against the same rip with it off. Every rip is a fresh process; the best of a few alternating
// rounds.

#include "bench_rip_support.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bench = korvala::bench;

constexpr int kRounds = 3;
constexpr int kTracks = 8;
constexpr int kDiscFrames = 24 * 60 * 75;
constexpr double kLimit = 1.05;

// One rip's wall seconds with ReplayGain stored as `replayGain`, or a negative value on failure.
double Rip(const fs::path& cli, const fs::path& folder, bool replayGain) {
    if (!bench::StoreSettings({{"ReplayGain", replayGain ? 1 : 0}}))
        return -1;
    bench::Fresh(folder);
    const bench::Run run = bench::spawnAndWait(
        {cli.string(), "rip", "--drive", std::to_string(bench::FirstVirtualDrive()), "--format",
         "mp3", "--output", folder.string(), "--no-lookup"},
        {}, true);
    return run.ok ? run.wall : -1;
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("gain");
    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    korvala::tools::AddVirtualDisc(root / "disc.cue", frames,
                                   {korvala::tools::DiscStyle::Tones, 0, {}});
    // No network: the AccurateRip lookup stays off.
    if (!bench::StoreSettings({{"AccurateRip", 0}})) {
        std::fprintf(stderr, "bench_replay_gain: the settings could not be stored\n");
        return 1;
    }

    double on = 1e9, off = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double withGain = Rip(cli, root / "on", true);
        const double without = Rip(cli, root / "off", false);
        if (withGain < 0 || without < 0) {
            std::fprintf(stderr, "bench_replay_gain: korvala-cli rip failed\n");
            return 1;
        }
        on = std::min(on, withGain);
        off = std::min(off, without);
    }
    std::printf("bench_replay_gain: korvala-cli rip to MP3 of an %d-track, 24-minute image with "
                "ReplayGain on and off, best of %d, %u processors here\n",
                kTracks, kRounds, std::thread::hardware_concurrency());
    bench::PrintRatioHeader();
    const bool within = bench::PrintRatio("ReplayGain on against off", on, off, kLimit);
    fs::remove_all(root);
    return within ? 0 : 1;
}
