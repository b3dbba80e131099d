// korvala-cli rip to MP3 (CBR 128, secure reading, checksums and the rip log, as users run it)
// of an 18-track, 74-minute disc image, against the pipeline a user would script: the image's
// bytes of each track written out as a WAV file, then `lame` on each, one after the other and
// two at once. Every side is a fresh process; the best of a few alternating rounds.

#include "bench_support.h"
#include "cd/wav_file.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using korvala::bench::Run;

constexpr int kRounds = 2;
constexpr int kTracks = 18;
constexpr int kDiscFrames = 74 * 60 * 75;

int FirstVirtualDrive() {
    int drive = 0;
    for (const auto& d : korvala::drives::ListDrives())
        drive += d.kind == korvala::drives::DriveKind::Physical ? 1 : 0;
    return drive;
}

// Our encoder at lame's `-m s -b 128` (the defaults, plus the original bit); no network.
bool StoreSettings(const fs::path& folder) {
    korvala::registry::RegistryKey key(korvala::SettingsFilePath(),
                                       std::string(korvala::registry::kSettingsKey));
    return key.OpenKey() && key.WriteInteger("Original", 1) && key.WriteInteger("AccurateRip", 0) &&
           key.WriteString("Mp3Path", folder.string() + "/");
}

void Fresh(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// The image's bytes of every track as WAV files: the reading half of the scripted pipeline.
std::vector<fs::path> WriteTrackWavs(const korvala::tools::DiscImage& image,
                                     const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& track : image.tracks) {
        const std::vector<uint8_t> audio =
            korvala::tools::ReadImageFrames(image, track.startLba, track.frames);
        const fs::path file = folder / ("track" + std::to_string(track.number) + ".wav");
        std::ofstream out(file, std::ios::binary);
        const auto header = korvala::WavHeaderBytes(static_cast<uint32_t>(audio.size()));
        out.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(audio.data()),
                  static_cast<std::streamsize>(audio.size()));
        files.push_back(file);
    }
    return files;
}

std::vector<std::string> LameArgs(const fs::path& wav) {
    fs::path mp3 = wav;
    mp3.replace_extension(".mp3");
    return {"lame", "--silent", "--noreplaygain", "-m",        "s",
            "-b",   "128",      wav.string(),     mp3.string()};
}

// The scripted pipeline: wall seconds with `parallel` lame processes at once.
double Pipeline(const korvala::tools::DiscImage& image, const fs::path& folder, int parallel) {
    Fresh(folder);
    const auto start = Clock::now();
    const std::vector<fs::path> wavs = WriteTrackWavs(image, folder);
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < parallel; ++lane) {
        lanes.emplace_back([&, lane] {
            for (std::size_t i = static_cast<std::size_t>(lane); i < wavs.size();
                 i += static_cast<std::size_t>(parallel)) {
                if (!korvala::bench::spawnAndWait(LameArgs(wavs[i])).ok) {
                    std::fprintf(stderr, "bench_mp3_rip: lame failed\n");
                    std::exit(1);
                }
            }
        });
    }
    for (std::thread& t : lanes)
        t.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void PrintRatio(const char* what, double ours, double theirs, double limit) {
    const double ratio = ours / theirs;
    std::printf("%-58s %7.2f %7.2f %7.2f  (limit %.2f)%s\n", what, ours, theirs, ratio, limit,
                ratio > limit ? "  OVER LIMIT" : "");
}

} // namespace

int main() {
    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path cli = self.parent_path() / "korvala-cli";
    char pattern[] = "/tmp/korvala-bench-mp3-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    for (const char* name : {"config/korvala", "data"})
        fs::create_directories(root / name);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);

    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    const korvala::tools::DiscImage image = korvala::tools::AddVirtualDisc(
        root / "disc.cue", frames, {korvala::tools::DiscStyle::Tones, 0, {}});
    if (!StoreSettings(root / "ours")) {
        std::fprintf(stderr, "bench_mp3_rip: the settings could not be stored\n");
        return 1;
    }

    double ours = 1e9, sequential = 1e9, twoAtOnce = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        Fresh(root / "ours");
        const Run run = korvala::bench::spawnAndWait(
            {cli.string(), "rip", "--drive", std::to_string(FirstVirtualDrive()), "--format", "mp3",
             "--output", (root / "ours").string(), "--no-lookup"},
            {}, true);
        if (!run.ok) {
            std::fprintf(stderr, "bench_mp3_rip: korvala-cli rip failed\n");
            return 1;
        }
        ours = std::min(ours, run.wall);
        sequential = std::min(sequential, Pipeline(image, root / "seq", 1));
        twoAtOnce = std::min(twoAtOnce, Pipeline(image, root / "two", 2));
    }
    std::printf("bench_mp3_rip: korvala-cli rip to MP3 (CBR 128) of an 18-track, 74-minute image, "
                "best of %d, %u processors here\n",
                kRounds, std::thread::hardware_concurrency());
    std::printf("%-58s %7s %7s %7s\n", "comparison", "ours s", "ref s", "ratio");
    PrintRatio("against the image's bytes, then lame per track", ours, sequential, 0.60);
    PrintRatio("against the same with two lame at once", ours, twoAtOnce, 1.00);
    fs::remove_all(root);
    return 0;
}
