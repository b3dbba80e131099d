// korvala-cli convert to Opus at 160 kbit/s with two jobs, over eight five-minute WAV files,
// against two `opusenc` at once at the same bitrate over the same files. Every side is a fresh
// process; the best of a few alternating rounds.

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

constexpr int kRounds = 2;
constexpr int kFiles = 8;
constexpr int kSeconds = 300;
constexpr double kLimit = 1.00;

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("opus");
    // One generated file copied: writing the music-like signal is slower than the encoders.
    std::vector<fs::path> wavs;
    bench::writeWav(root / "input1.wav", kSeconds);
    wavs.push_back(root / "input1.wav");
    for (int i = 2; i <= kFiles; ++i) {
        wavs.push_back(root / ("input" + std::to_string(i) + ".wav"));
        fs::copy_file(wavs.front(), wavs.back());
    }
    if (!bench::StoreSettings({{"OpusBitrate", 160}})) {
        std::fprintf(stderr, "bench_opus_convert: the settings could not be stored\n");
        return 1;
    }

    double ours = 1e9, reference = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        bench::Fresh(root / "ours");
        std::vector<std::string> args = {
            cli.string(), "convert",        "--format", "opus",     "--jobs",
            "2",          "--opus-bitrate", "160",      "--output", (root / "ours").string()};
        for (const fs::path& wav : wavs)
            args.push_back(wav.string());
        const bench::Run run = bench::spawnAndWait(args, {}, true);

        bench::Fresh(root / "ref");
        std::vector<std::vector<std::string>> commands;
        for (const fs::path& wav : wavs)
            commands.push_back({"opusenc", "--quiet", "--bitrate", "160", wav.string(),
                                (root / "ref" / wav.stem()).string() + ".opus"});
        const double scripted = bench::RunInLanes(commands, 2);
        if (!run.ok || scripted < 0) {
            std::fprintf(stderr, "bench_opus_convert: %s failed\n",
                         run.ok ? "opusenc" : "korvala-cli convert");
            return 1;
        }
        ours = std::min(ours, run.wall);
        reference = std::min(reference, scripted);
    }
    std::printf("bench_opus_convert: korvala-cli convert --format opus --jobs 2 (160 kbit/s) of %d "
                "five-minute WAV files, best of %d, %u processors here\n",
                kFiles, kRounds, std::thread::hardware_concurrency());
    bench::PrintRatioHeader();
    bench::Limits limits;
    bench::PrintRatio(limits, "against two opusenc at once, same bitrate", ours, reference, kLimit);
    fs::remove_all(root);
    return limits.ExitStatus();
}
