// korvala-cli against references, each side in a fresh process on the same input, best of a
// few rounds, in one run: rip of a disc image to MP3 against the window's extraction job on the
// same track, and convert --jobs 2 of four five-minute WAV files against four lame runs one
// after the other at the same setting.

#include "bench_support.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "common/process_memory.h"
#include "common/user_dialogs.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "jobs/extract_job.h"
#include "registry/registry_key.h"
#include "settings/settings_store.h"
#include "tags/track_tags.h"

#include <QString>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kFiveMinutes = 5 * 60 * 75;

class QuietDialogs final : public korvala::UserDialogs {
public:
    void information(const QString&) override {}
    void error(const QString&) override {}
    void warning(const QString&) override {}
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList chooseWavFiles() override { return {}; }
};

// The window's view of a job's events, without the window: a bar's worth of work per event.
class CountingEvents final : public korvala::JobObserver {
public:
    void FileStarted(int, int, const QString&) override {}
    void Progress(const korvala::JobProgress&) override {}
    void FileFinished(const korvala::TrackResult&) override {}
    void Finished(const korvala::JobResult&) override {}
};

int FirstVirtualDrive() {
    int drive = 0;
    for (const auto& d : korvala::drives::ListDrives())
        drive += d.kind == korvala::drives::DriveKind::Physical ? 1 : 0;
    return drive;
}

// The child: the window's job, as the window runs it (secure reading, checksums and the rip
// log, on a worker thread, events taken on this thread), on the profile's first virtual drive.
int jobChild(const char* folder) {
    korvala::ReturnLargeBuffersWhenFreed(); // as the window starts
    QuietDialogs dialogs;
    korvala::TCDRip reader(dialogs);
    korvala::TCDControl control;
    korvala::TLameEnc encoder;
    if (!encoder.IsLoaded())
        return 3;
    // The stored settings, as the window starts with them and korvala-cli reads them.
    korvala::RipSettings encode;
    korvala::CddbTagSettings cddb;
    if (!korvala::LoadSettings(encode, cddb))
        return 6;
    reader.SetSecureReading(encode.secureReading);
    const int drive = FirstVirtualDrive();
    control.SelectDrive(drive);
    const korvala::Disc disc = korvala::ReadDisc(reader, drive);
    const std::vector<korvala::TTrackInfo> tableRows = korvala::TrackInfoTable(disc);
    const int count = static_cast<int>(tableRows.size());
    const korvala::TTrackInfo* table = tableRows.data();
    if (count <= 0)
        return 4;
    korvala::ExtractRequest request;
    request.drive = drive;
    request.disc = disc;
    request.format = korvala::OutputFormat::Mp3;
    request.mp3 = encode.mp3;
    request.mp3Folder = request.wavFolder = QString::fromUtf8(folder);
    for (int row = 0; row < count; ++row) {
        const QString name = QString::fromLatin1(table[row].Name);
        request.tracks.push_back({row,
                                  table[row].Number,
                                  table[row].StartLBA,
                                  table[row].Frames,
                                  name,
                                  {{}, name, row}});
    }
    request.accurateRipLookup = encode.accurateRip;
    request.useID3v1 = cddb.useId3v1;
    request.useID3v2 = cddb.useId3v2;
    korvala::ExtractJob job(std::move(request), {reader, control, encoder});
    CountingEvents events;
    const korvala::JobResult result = korvala::RunJob(job, events);
    return result.status == korvala::JobStatus::Succeeded ? 0 : 5;
}

// The child's wall time; its processor time (user + system) goes to `cpu` when given. A
// child that fails ends the benchmark.
double spawnAndWait(const std::vector<std::string>& args, double* cpu = nullptr) {
    const korvala::bench::Run run = korvala::bench::spawnAndWait(args);
    if (!run.ok) {
        std::fprintf(stderr, "bench_cli: %s failed\n", args.front().c_str());
        std::exit(1);
    }
    if (cpu != nullptr)
        *cpu = run.cpu;
    return run.wall;
}

// The stored settings that make our encoder write what `lame -m s -b 128` writes: 44.1 kHz,
// stereo and 128 kbit/s are the defaults; lame sets the original bit.
bool StoreLameSettings(const fs::path& folder) {
    korvala::registry::RegistryKey key(korvala::SettingsFilePath(),
                                       std::string(korvala::registry::kSettingsKey));
    return key.OpenKey() && key.WriteInteger("Original", 1) && key.WriteInteger("AccurateRip", 0) &&
           key.WriteString("Mp3Path", folder.string() + "/");
}

// korvala-cli convert --jobs 2 against lame on each file in turn; gives the ratio, marked in
// `limits` when over its limit.
double benchConvert(const fs::path& cli, const fs::path& root, korvala::bench::Limits& limits) {
    constexpr int kFiles = 4;
    const fs::path wavs = root / "wavs";
    const fs::path ours = root / "converted";
    const fs::path theirs = root / "lame";
    for (const fs::path& folder : {wavs, ours, theirs})
        fs::create_directories(folder);
    std::vector<std::string> files;
    korvala::bench::writeWav(wavs / "file1.wav", 300);
    files.push_back((wavs / "file1.wav").string());
    for (int i = 2; i <= kFiles; ++i) {
        const fs::path copy = wavs / ("file" + std::to_string(i) + ".wav");
        fs::copy_file(wavs / "file1.wav", copy);
        files.push_back(copy.string());
    }
    if (!StoreLameSettings(ours)) {
        std::fprintf(stderr, "bench_cli: the settings could not be stored\n");
        std::exit(1);
    }

    double cliBest = 1e9, lameBest = 1e9;
    double cliCpu = 1e9, lameCpu = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<std::string> args{cli.string(), "convert", "--jobs", "2"};
        args.insert(args.end(), files.begin(), files.end());
        double aCpu = 0;
        const double a = spawnAndWait(args, &aCpu);
        double b = 0, bCpu = 0;
        for (int i = 0; i < kFiles; ++i) {
            double one = 0;
            b += spawnAndWait({"lame", "--silent", "--noreplaygain", "-m", "s", "-b", "128",
                               files[static_cast<std::size_t>(i)],
                               (theirs / ("file" + std::to_string(i + 1) + ".mp3")).string()},
                              &one);
            bCpu += one;
        }
        cliBest = std::min(cliBest, a);
        lameBest = std::min(lameBest, b);
        cliCpu = std::min(cliCpu, aCpu);
        lameCpu = std::min(lameCpu, bCpu);
    }
    std::printf("convert --jobs 2 of four 5-minute WAV files: korvala-cli %.2f s, four lame runs "
                "%.2f s, ratio %.3f (limit 0.55 on two cores; %u cores here)%s\n",
                cliBest, lameBest, cliBest / lameBest, std::thread::hardware_concurrency(),
                limits.Mark(cliBest / lameBest > 0.55));
    // The work itself, whatever else the machine runs: the wall ratio cannot beat this over the
    // number of cores actually free.
    std::printf("  processor time: korvala-cli %.2f s, lame %.2f s, ratio %.3f\n", cliCpu, lameCpu,
                cliCpu / lameCpu);
    return cliBest / lameBest;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc == 3 && std::string(argv[1]) == "--job")
        return jobChild(argv[2]);

    const fs::path self = fs::canonical("/proc/self/exe");
    const fs::path cli = self.parent_path() / "korvala-cli";
    char pattern[] = "/tmp/korvala-bench-cli-XXXXXX";
    const fs::path root = mkdtemp(pattern);
    for (const char* name : {"config/korvala", "data", "out"})
        fs::create_directories(root / name);
    setenv("HOME", root.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    korvala::tools::AddVirtualDisc(root / "disc.cue", {kFiveMinutes},
                                   {korvala::tools::DiscStyle::Tones, 0, {}});

    // Both without the network: the CLI reads AccurateRip's switch from the stored settings.
    if (!StoreLameSettings(root / "out")) {
        std::fprintf(stderr, "bench_cli: the settings could not be stored\n");
        return 1;
    }
    korvala::bench::Limits limits;
    double cliBest = 1e9;
    double jobBest = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const std::string out = (root / "out").string();
        const double a =
            spawnAndWait({cli.string(), "rip", "--drive", std::to_string(FirstVirtualDrive()),
                          "--format", "mp3", "--output", out, "--no-lookup"});
        const double b = spawnAndWait({self.string(), "--job", out});
        cliBest = std::min(cliBest, a);
        jobBest = std::min(jobBest, b);
    }
    // The window's job against what users run on the command line.
    const double ratio = jobBest / cliBest;
    std::printf("rip of a 5-minute track to MP3: window's job %.2f s, korvala-cli %.2f s, "
                "ratio %.3f (limit 1.05)%s\n",
                jobBest, cliBest, ratio, limits.Mark(ratio > 1.05));

    // Peak memory of the window's MP3 job on a disc of one track and on one of eighteen: the
    // queue between the reader and the encoders is bounded, so more tracks cost no more. Each
    // processor gets an encoder worker of its own, and so its encoder and buffers: the limit
    // holds on two processors, the machine it was set for; with more, the figure is shown.
    const auto growth = [&](const char* where, bool limited) {
        long peak[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const int tracks = i == 0 ? 1 : 18;
            fs::remove(korvala::drives::VirtualDrivesFile());
            korvala::tools::AddVirtualDisc(
                root / ("tracks" + std::to_string(tracks) + ".cue"),
                std::vector<int>(static_cast<std::size_t>(tracks), 20 * 75),
                {korvala::tools::DiscStyle::Tones, 0, {}});
            fs::remove_all(root / "out");
            fs::create_directories(root / "out");
            const korvala::bench::Run run =
                korvala::bench::spawnAndWait({self.string(), "--job", (root / "out").string()});
            if (!run.ok) {
                std::fprintf(stderr, "bench_cli: the job on %d tracks failed\n", tracks);
                return false;
            }
            peak[i] = run.peakKiB;
        }
        const long grown = peak[1] - peak[0];
        std::printf("peak memory of the MP3 job, %s: 1 track %ld KiB, 18 tracks %ld KiB, growth "
                    "%ld KiB%s%s\n",
                    where, peak[0], peak[1], grown, limited ? " (limit 4096 KiB)" : "",
                    limited ? limits.Mark(grown >= 4096) : "");
        return true;
    };
    const unsigned processors = std::thread::hardware_concurrency();
    if (processors > 2) {
        if (!growth((std::to_string(processors) + " processors").c_str(), false))
            return 1;
        const korvala::bench::HeldToProcessors two(2);
        if (two.Count() != 2 || !growth("held to 2 processors", true))
            return 1;
    } else if (!growth((std::to_string(processors) + " processors").c_str(), true)) {
        return 1;
    }

    benchConvert(cli, root, limits);
    fs::remove_all(root);
    return limits.ExitStatus();
}
