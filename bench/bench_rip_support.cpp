/*
 * Sets up a throwaway profile, feeds it discs and settings, times commands in it and turns the
 * times into a marked ratio. MakeProfile has to run first, because it changes the environment that
 * the settings and drive lookups of this process and the spawned children then share.
 * WriteTrackWavs and RunInLanes form the scripted side of a comparison, while RunSwitchBench is a
 * whole benchmark built from the other helpers. Failed runs travel as negative seconds, and ratios
 * over their limit collect in a Limits object that supplies the exit status.
 */
#include "bench_rip_support.h"

#include "cd/wav_file.h"
#include "drives/drives.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace korvala::bench {

namespace fs = std::filesystem;

fs::path MakeProfile(const char* name) {
    std::string pattern = std::string("/tmp/korvala-bench-") + name + "-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer rather than
    // a literal.
    const fs::path root = mkdtemp(pattern.data());
    for (const char* sub : {"config/korvala", "data"})
        fs::create_directories(root / sub);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    return root;
}

int FirstVirtualDrive() {
    int drive = 0;
    for (const auto& d : drives::ListDrives())
        drive += d.kind == drives::DriveKind::Physical ? 1 : 0;
    return drive;
}

bool StoreSettings(const std::vector<std::pair<std::string, int>>& values) {
    registry::RegistryKey key(SettingsFilePath(), std::string(registry::kSettingsKey));
    if (!key.OpenKey())
        return false;
    // Writing stops at the first refusal, and values already written stay stored.
    for (const auto& [name, value] : values)
        if (!key.WriteInteger(name, value))
            return false;
    return true;
}

void Fresh(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

std::vector<fs::path> WriteTrackWavs(const tools::DiscImage& image, const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& track : image.tracks) {
        const std::vector<uint8_t> audio =
            tools::ReadImageFrames(image, track.startLba, track.frames);
        const fs::path file = folder / ("track" + std::to_string(track.number) + ".wav");
        std::ofstream out(file, std::ios::binary);
        const auto header = WavHeaderBytes(static_cast<uint32_t>(audio.size()));
        out.write(reinterpret_cast<const char*>(header.data()),
                  static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(audio.data()),
                  static_cast<std::streamsize>(audio.size()));
        files.push_back(file);
    }
    return files;
}

double RunInLanes(const std::vector<std::vector<std::string>>& commands, int lanes) {
    const auto start = std::chrono::steady_clock::now();
    // One char per lane lets the threads write without a lock; the packed bits of a vector<bool>
    // would share bytes and race.
    std::vector<char> failed(static_cast<std::size_t>(lanes), 0);
    std::vector<std::thread> threads;
    for (int lane = 0; lane < lanes; ++lane) {
        // The lane number is copied because the loop variable moves on while the thread runs; the
        // rest can be references since the threads are joined before returning.
        threads.emplace_back([&, lane] {
            // With 18 commands on 2 lanes, lane 0 runs 0, 2, up to 16 and lane 1 runs 1, 3, up to
            // 17. A failure does not stop its lane.
            for (std::size_t i = static_cast<std::size_t>(lane); i < commands.size();
                 i += static_cast<std::size_t>(lanes))
                if (!spawnAndWait(commands[i], {}, true).ok)
                    failed[static_cast<std::size_t>(lane)] = 1;
        });
    }
    for (std::thread& t : threads)
        t.join();
    // Taken after the joins, so it covers the slowest lane.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (char f : failed)
        if (f != 0)
            return -1;
    return seconds;
}

void PrintRatioHeader() {
    std::printf("%-58s %7s %7s %7s\n", "comparison", "ours s", "ref s", "ratio");
}

void PrintRatio(Limits& limits, const char* what, double ours, double theirs, double limit) {
    // 12 s against 10 s gives 1.20, marked under a limit of 1.05; a ratio equal to the limit
    // passes.
    const double ratio = ours / theirs;
    std::printf("%-58s %7.2f %7.2f %7.2f  (limit %.2f)%s\n", what, ours, theirs, ratio, limit,
                limits.Mark(ratio > limit));
}

int RunSwitchBench(const char* name, const char* title, const char* what, double limit,
                   const std::function<double(bool on, const fs::path& folder)>& rip) {
    constexpr int kRounds = 5;
    constexpr int kTracks = 8;
    constexpr int kDiscFrames = 24 * 60 * 75;
    const fs::path root = MakeProfile(name);
    // 108,000 frames over 8 tracks is 13,500 each, with no remainder.
    std::vector<int> frames(kTracks, kDiscFrames / kTracks);
    tools::AddVirtualDisc(root / "disc.cue", frames, {tools::DiscStyle::Tones, 0, {}});
    if (!StoreSettings({{"AccurateRip", 0}})) {
        std::fprintf(stderr, "%s: the settings could not be stored\n", name);
        return 1;
    }
    // Larger than any real run, so the first round always replaces it.
    double on = 1e9, off = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        // Both sides run back to back in each round, so a slow spell of the machine tends to hit
        // both.
        const double withSwitch = rip(true, root / "on");
        const double without = rip(false, root / "off");
        if (withSwitch < 0 || without < 0) {
            std::fprintf(stderr, "%s: korvala-cli rip failed\n", name);
            return 1;
        }
        on = std::min(on, withSwitch);
        off = std::min(off, without);
    }
    std::printf("%s: %s of an %d-track, 24-minute image, best of %d, %u processors here\n", name,
                title, kTracks, kRounds, std::thread::hardware_concurrency());
    PrintRatioHeader();
    Limits limits;
    PrintRatio(limits, what, on, off, limit);
    fs::remove_all(root);
    return limits.ExitStatus();
}

} // namespace korvala::bench
