// What test and copy costs: korvala-cli rip --test-and-copy to WAV (secure reading as stored,
// checksums and the rip log) of an 8-track, 24-minute disc image, against the same rip without
// the test pass. Every rip is a fresh process; the best of a few alternating rounds.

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
constexpr double kLimit = 2.1;

// One rip's wall seconds, or a negative value on failure.
double Rip(const fs::path& cli, const fs::path& folder, bool testAndCopy) {
    bench::Fresh(folder);
    std::vector<std::string> args = {
        cli.string(), "rip", "--drive",  std::to_string(bench::FirstVirtualDrive()),
        "--format",   "wav", "--output", folder.string(),
        "--no-lookup"};
    if (testAndCopy)
        args.push_back("--test-and-copy");
    const bench::Run run = bench::spawnAndWait(args, {}, true);
    return run.ok ? run.wall : -1;
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("testcopy");
    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    korvala::tools::AddVirtualDisc(root / "disc.cue", frames,
                                   {korvala::tools::DiscStyle::Tones, 0, {}});
    // No network: the AccurateRip lookup stays off. Secure reading keeps its stored default.
    if (!bench::StoreSettings({{"AccurateRip", 0}})) {
        std::fprintf(stderr, "bench_test_and_copy: the settings could not be stored\n");
        return 1;
    }

    double both = 1e9, copy = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const double tested = Rip(cli, root / "test", true);
        const double copied = Rip(cli, root / "copy", false);
        if (tested < 0 || copied < 0) {
            std::fprintf(stderr, "bench_test_and_copy: korvala-cli rip failed\n");
            return 1;
        }
        both = std::min(both, tested);
        copy = std::min(copy, copied);
    }
    std::printf("bench_test_and_copy: korvala-cli rip to WAV of an %d-track, 24-minute image with "
                "and without --test-and-copy, best of %d, %u processors here\n",
                kTracks, kRounds, std::thread::hardware_concurrency());
    bench::PrintRatioHeader();
    const bool within = bench::PrintRatio("test and copy against a copy alone", both, copy, kLimit);
    fs::remove_all(root);
    return within ? 0 : 1;
}
