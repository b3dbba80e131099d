// korvala-cli rip to MP3 (CBR 128, secure reading, checksums and the rip log, as users run it)
// of an 18-track, 74-minute disc image, against the pipeline a user would script: the image's
// bytes of each track written out as a WAV file, then `lame` on each, one after the other and
// two at once. Every side is a fresh process; the best of a few alternating rounds. On a machine
// with more than two processors it runs a second time held to two of them, the machine the
// targets were set for.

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

std::vector<std::string> LameArgs(const fs::path& wav) {
    fs::path mp3 = wav;
    mp3.replace_extension(".mp3");
    // lame measures each track's loudness by default, as our rip does with ReplayGain on, its
    // default: both sides do the same work.
    return {"lame", "--silent", "-m", "s", "-b", "128", wav.string(), mp3.string()};
}

// The scripted pipeline: wall seconds with `lanes` lame processes at once, negative when one
// fails.
double Pipeline(const korvala::tools::DiscImage& image, const fs::path& folder, int lanes) {
    bench::Fresh(folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::vector<std::string>> commands;
    for (const fs::path& wav : bench::WriteTrackWavs(image, folder))
        commands.push_back(LameArgs(wav));
    if (bench::RunInLanes(commands, lanes) < 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("mp3");
    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    const korvala::tools::DiscImage image = korvala::tools::AddVirtualDisc(
        root / "disc.cue", frames, {korvala::tools::DiscStyle::Tones, 0, {}});
    // Our encoder at lame's `-m s -b 128` (the defaults, plus the original bit); no network.
    if (!bench::StoreSettings({{"Original", 1}, {"AccurateRip", 0}})) {
        std::fprintf(stderr, "bench_mp3_rip: the settings could not be stored\n");
        return 1;
    }

    bench::Limits limits;
    const auto measure = [&](const char* where) {
        double ours = 1e9, sequential = 1e9, twoAtOnce = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            bench::Fresh(root / "ours");
            const bench::Run run = bench::spawnAndWait(
                {cli.string(), "rip", "--drive", std::to_string(bench::FirstVirtualDrive()),
                 "--format", "mp3", "--output", (root / "ours").string(), "--no-lookup"},
                {}, true);
            const double oneLane = Pipeline(image, root / "seq", 1);
            const double twoLanes = Pipeline(image, root / "two", 2);
            if (!run.ok || oneLane < 0 || twoLanes < 0) {
                std::fprintf(stderr, "bench_mp3_rip: %s failed\n",
                             run.ok ? "lame" : "korvala-cli rip");
                return false;
            }
            ours = std::min(ours, run.wall);
            sequential = std::min(sequential, oneLane);
            twoAtOnce = std::min(twoAtOnce, twoLanes);
        }
        std::printf("bench_mp3_rip: korvala-cli rip to MP3 (CBR 128) of an 18-track, 74-minute "
                    "image, best of %d, %s\n",
                    kRounds, where);
        bench::PrintRatioHeader();
        bench::PrintRatio(limits, "against the image's bytes, then lame per track", ours,
                          sequential, 0.60);
        bench::PrintRatio(limits, "against the same with two lame at once", ours, twoAtOnce, 1.00);
        return true;
    };

    const unsigned processors = std::thread::hardware_concurrency();
    if (!measure((std::to_string(processors) + " processors here").c_str()))
        return 1;
    if (processors > 2) {
        const bench::HeldToProcessors two(2);
        if (two.Count() != 2) {
            std::fprintf(stderr, "bench_mp3_rip: could not hold the rips to two processors\n");
            return 1;
        }
        if (!measure("held to 2 processors"))
            return 1;
    }
    fs::remove_all(root);
    return limits.ExitStatus();
}
