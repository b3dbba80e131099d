// What ReplayGain costs an MP3 rip: korvala-cli rip to MP3 (secure reading, checksums and the rip
// log, as users run it) of an 8-track, 24-minute disc image with the stored ReplayGain setting on,
// against the same rip with it off. Every rip is a fresh process; the best of a few alternating
// rounds.

#include "bench_rip_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bench = korvala::bench;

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
    return bench::RunSwitchBench(
        "bench_replay_gain", "korvala-cli rip to MP3 with ReplayGain on and off",
        "ReplayGain on against off", kLimit,
        [&](bool on, const fs::path& folder) { return Rip(cli, folder, on); });
}
