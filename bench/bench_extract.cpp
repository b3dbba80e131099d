// korvala-cli rip, as users run it (checksums, rip log, every track), of a generated 18-track,
// 74-minute disc in a virtual drive, against cd-paranoia ripping the same image in the same
// run: to WAV with single reads against cd-paranoia -Z, and with secure reading against
// cd-paranoia's paranoia mode. Also one track to MP3 against the lame command on that track as
// a WAV file, and the rip's peak memory for a 1-minute and a 74-minute track. Every run is a
// fresh process; times are the best of a few alternating rounds.

#include "bench_support.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvala::bench::Run;

constexpr int kRounds = 3;
constexpr int kTracks = 18;
constexpr int kDiscFrames = 74 * 60 * 75;
constexpr int kOneMinute = 60 * 75;

// The first virtual drive's number: virtual drives follow the physical ones.
int FirstVirtualDrive() {
    int drive = 0;
    for (const auto& d : korvala::drives::ListDrives())
        drive += d.kind == korvala::drives::DriveKind::Physical ? 1 : 0;
    return drive;
}

// The stored settings a rip reads. The AccurateRip sums are computed either way; the lookup is
// off so that the benchmark asks no server.
bool StoreSettings(bool secure) {
    korvala::registry::RegistryKey key(korvala::SettingsFilePath(),
                                       std::string(korvala::registry::kSettingsKey));
    return key.OpenKey() && key.WriteInteger("SecureReading", secure ? 1 : 0) &&
           key.WriteInteger("AccurateRip", 0) &&
           key.WriteInteger("Original", 1); // as the lame command writes it
}

// A fresh, empty folder.
fs::path Fresh(const fs::path& path) {
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

// Best of `rounds` runs of each command (in its folder), alternating which goes first. Each
// run writes into empty folders with nothing of an earlier run still being written back, and
// the settings are stored before each run of ours.
struct Command {
    std::vector<std::string> args;
    fs::path cwd;
    int secure = -1; // 0 or 1: store that reading mode first; -1: a reference tool
};

std::vector<Run> Best(const std::vector<Command>& commands, const std::vector<fs::path>& outputs,
                      int rounds) {
    std::vector<Run> out(commands.size(), korvala::bench::NoRunYet());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::size_t i = round % 2 == 0 ? k : commands.size() - 1 - k;
            const Command& c = commands[i];
            if (c.secure >= 0 && !StoreSettings(c.secure == 1)) {
                out[i].ok = false;
                continue;
            }
            for (const fs::path& folder : outputs)
                Fresh(folder);
            ::sync();
            korvala::bench::KeepBest(out[i], korvala::bench::spawnAndWait(c.args, c.cwd, true));
        }
    }
    return out;
}

void WriteWav(const fs::path& path, const std::vector<uint8_t>& audio) {
    std::ofstream out(path, std::ios::binary);
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out.write("RIFF", 4);
    le(static_cast<uint32_t>(audio.size()) + 36, 4);
    out.write("WAVEfmt ", 8);
    le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(176400, 4), le(4, 2), le(16, 2);
    out.write("data", 4);
    le(static_cast<uint32_t>(audio.size()), 4);
    out.write(reinterpret_cast<const char*>(audio.data()),
              static_cast<std::streamsize>(audio.size()));
}

// Points the profile (and so the virtual-drive list and the settings) at `dir`.
void UseProfile(const fs::path& dir) {
    fs::create_directories(dir / "config" / "korvala");
    fs::create_directories(dir / "data");
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    std::string tmpl = (fs::temp_directory_path() / "korvala-bench-extract-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("bench_extract: mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    UseProfile(dir / "profile");
    bool failed = false;
    korvala::bench::Limits limits;

    // 18 tracks of 74 minutes in all; the last one takes what the division leaves.
    std::vector<int> lengths(kTracks, kDiscFrames / kTracks);
    lengths.back() += kDiscFrames % kTracks;
    korvala::tools::DiscOptions tones;
    tones.style = korvala::tools::DiscStyle::Tones;
    const auto disc = korvala::tools::AddVirtualDisc(dir / "disc.cue", lengths, tones);
    const std::string drive = std::to_string(FirstVirtualDrive());

    const fs::path ours = Fresh(dir / "ours");
    const fs::path theirs = Fresh(dir / "theirs");
    const auto rip = [&](const char* format, std::vector<std::string> extra = {}) {
        std::vector<std::string> args{cli.string(), "rip",         "--drive",
                                      drive,        "--format",    format,
                                      "--output",   ours.string(), "--no-lookup"};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // cd-paranoia's batch mode writes trackNN.cdda.wav for each track into its folder.
    const std::vector<Run> wav =
        Best({{rip("wav"), {}, 0},
              {{"cd-paranoia", "-Z", "-q", "-B", "-d", disc.cue.string(), "1-"}, theirs, -1},
              {rip("wav"), {}, 1},
              {{"cd-paranoia", "-q", "-B", "-d", disc.cue.string(), "1-"}, theirs, -1}},
             {ours, theirs}, kRounds);

    // One track to MP3, against lame on the same audio as a WAV file.
    const fs::path trackWav = dir / "track1.wav";
    WriteWav(trackWav, korvala::tools::ReadImageFrames(disc, disc.tracks[0].startLba, lengths[0]));
    const std::vector<Run> mp3 = Best({{rip("mp3", {"--tracks", "1"}), {}, 0},
                                       {{"lame", "--silent", "--noreplaygain", "-m", "s", "-b",
                                         "128", trackWav.string(), (theirs / "lame.mp3").string()},
                                        {},
                                        -1}},
                                      {ours, theirs}, kRounds);

    std::printf("bench_extract: korvala-cli rip of an %d-track, 74-minute disc image in a virtual "
                "drive, with checksums and the rip log, best of %d\n",
                kTracks, kRounds);
    std::printf("%-46s %9s %9s %7s %9s %9s\n", "comparison", "ours s", "ref s", "ratio", "ours cpu",
                "ref cpu");
    const auto row = [&](const char* name, const Run& mine, const Run& ref, double limit) {
        if (!mine.ok || !ref.ok) {
            std::printf("%-46s failed (ours %s, reference %s)\n", name, mine.ok ? "ok" : "failed",
                        ref.ok ? "ok" : "failed");
            failed = true;
            return;
        }
        const double ratio = mine.wall / ref.wall;
        std::printf("%-46s %9.3f %9.3f %7.2f %9.3f %9.3f  (limit %.2f)%s\n", name, mine.wall,
                    ref.wall, ratio, mine.cpu, ref.cpu, limit, limits.Mark(ratio > limit));
    };
    row("to WAV, single reads, against cd-paranoia -Z", wav[0], wav[1], 1.00);
    row("to WAV, secure, against cd-paranoia (paranoia)", wav[2], wav[3], 1.00);
    row("track 1 to MP3 CBR 128, against lame on a WAV", mp3[0], mp3[1], 1.05);

    // ---- Peak memory: a 1-minute and a 74-minute track, both to WAV. The long image is
    // sparse, so it costs no disk; its silence reads like any audio.
    StoreSettings(false);
    korvala::tools::WriteVirtualDriveList({});
    korvala::tools::AddVirtualDisc(dir / "short.cue", {kOneMinute});
    Fresh(ours);
    const Run shortRun = korvala::bench::spawnAndWait(rip("wav"), {}, true);
    {
        std::ofstream cue(dir / "long.cue");
        cue << "FILE \"long.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    }
    std::ofstream(dir / "long.bin").close();
    fs::resize_file(dir / "long.bin",
                    static_cast<uintmax_t>(kDiscFrames) * korvala::tools::kFrameBytes);
    korvala::tools::WriteVirtualDriveList({dir / "long.cue"});
    Fresh(ours);
    const Run longRun = korvala::bench::spawnAndWait(rip("wav"), {}, true);
    const double growth = static_cast<double>(longRun.peakKiB - shortRun.peakKiB) / 1024.0;
    std::printf("peak memory, to WAV: 1-minute track %.1f MiB, 74-minute track %.1f MiB, growth "
                "%.2f MiB (limit 2)%s%s\n",
                static_cast<double>(shortRun.peakKiB) / 1024.0,
                static_cast<double>(longRun.peakKiB) / 1024.0, growth, limits.Mark(growth > 2),
                shortRun.ok && longRun.ok ? "" : "  FAILED");
    failed = failed || !shortRun.ok || !longRun.ok;

    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed ? 1 : limits.ExitStatus();
}
