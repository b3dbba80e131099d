// korvala-cli rip to FLAC (level 5 as stored, secure reading, checksums, ReplayGain and the rip
// log, as users run it) of an 18-track, 74-minute disc image, against the pipeline a user would
// script: the image's bytes of each track written out as a WAV file, then `flac -5` over them,
// two at once. Every side is a fresh process; the best of a few alternating rounds.

#include "bench_rip_support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bench = korvala::bench;

constexpr int kRounds = 2;
constexpr int kTracks = 18;
constexpr int kDiscFrames = 74 * 60 * 75;
constexpr double kLimit = 1.00;

// The scripted pipeline's wall seconds, or a negative value when flac fails.
double Pipeline(const korvala::tools::DiscImage& image, const fs::path& folder) {
    bench::Fresh(folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<std::string>> commands;
    for (const fs::path& wav : bench::WriteTrackWavs(image, folder)) {
        fs::path flac = wav;
        flac.replace_extension(".flac");
        commands.push_back({"flac", "-5", "--silent", "-f", "-o", flac.string(), wav.string()});
    }
    if (bench::RunInLanes(commands, 2) < 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("flac");
    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    const korvala::tools::DiscImage image = korvala::tools::AddVirtualDisc(
        root / "disc.cue", frames, {korvala::tools::DiscStyle::Tones, 0, {}});
    // No network: the AccurateRip lookup stays off.
    if (!bench::StoreSettings({{"AccurateRip", 0}, {"FlacLevel", 5}})) {
        std::fprintf(stderr, "bench_flac_rip: the settings could not be stored\n");
        return 1;
    }

    double ours = 1e9, reference = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        bench::Fresh(root / "ours");
        const bench::Run run = bench::spawnAndWait(
            {cli.string(), "rip", "--drive", std::to_string(bench::FirstVirtualDrive()), "--format",
             "flac", "--output", (root / "ours").string(), "--no-lookup"},
            {}, true);
        const double scripted = Pipeline(image, root / "ref");
        if (!run.ok || scripted < 0) {
            std::fprintf(stderr, "bench_flac_rip: %s failed\n",
                         run.ok ? "flac" : "korvala-cli rip");
            return 1;
        }
        ours = std::min(ours, run.wall);
        reference = std::min(reference, scripted);
    }
    std::printf("bench_flac_rip: korvala-cli rip to FLAC (level 5) of an 18-track, 74-minute "
                "image, best of %d, %u processors here\n",
                kRounds, std::thread::hardware_concurrency());
    bench::PrintRatioHeader();
    bench::Limits limits;
    bench::PrintRatio(limits, "against the image's bytes, then two flac -5 at once", ours,
                      reference, kLimit);
    fs::remove_all(root);
    return limits.ExitStatus();
}
