// The extraction job on a generated disc in a virtual drive, against the reference tools on
// the same audio in the same run: to MP3 against the lame command on the track as a WAV file,
// to WAV against cd-paranoia -Z ripping the same image, and against a plain copy of the same
// bytes. Also the job's peak memory for a 1-minute and a 74-minute track, and the longest gap
// between two message pumps. Every run is a fresh process; times are the best of a few rounds.

#include "bench_support.h"
#include "cd/cd_control.h"
#include "cd/cd_rip.h"
#include "common/user_dialogs.h"
#include "core/engine.h"
#include "disc_image.h"
#include "drives/drives.h"
#include "encode/lame_enc.h"
#include "jobs/extract_job.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;
constexpr int kFiveMinutes = 5 * 60 * 75;
constexpr int kOneMinute = 60 * 75;
constexpr int kLongest = 74 * 60 * 75;

class QuietDialogs final : public korvala::UserDialogs {
public:
    void information(const QString&) override {}
    void error(const QString& text) override {
        std::fprintf(stderr, "bench_extract: %s\n", text.toUtf8().constData());
    }
    void warning(const QString&) override {}
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList chooseWavFiles() override { return {}; }
};

// Measures the longest time between two of the job's events, from its start to its end.
class TimingEvents final : public korvala::JobObserver {
public:
    void FileStarted(int, int, const QString&) override { Mark(); }
    void Progress(const korvala::JobProgress&) override { Mark(); }
    void FileFinished(const korvala::TrackResult&) override { Mark(); }
    void Finished(const korvala::JobResult& r) override {
        Mark();
        report = r;
    }

    void Mark() {
        const auto now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - last).count());
        last = now;
    }
    Clock::time_point last = Clock::now();
    double longest = 0;
    korvala::JobResult report;
};

// The child: the job on track 1 of the profile's first virtual drive; writes the longest event
// gap and the job's own time, in seconds, to `gapFile`.
int extractChild(const std::string& format, const char* folder, const char* gapFile) {
    QuietDialogs dialogs;
    korvala::TCDRip reader(dialogs);
    // Single reads, as cd-paranoia -Z reads; secure reading has its own benchmark.
    reader.SetSecureReading(false);
    korvala::TCDControl control;
    korvala::TLameEnc encoder;
    if (!encoder.IsLoaded())
        return 3;
    encoder.SetOriginal(true); // as the lame command writes it
    int drive = 0;
    for (const auto& d : korvala::drives::ListDrives())
        drive += d.kind == korvala::drives::DriveKind::Physical ? 1 : 0;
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
    request.format = format == "wav" ? korvala::OutputFormat::Wav : korvala::OutputFormat::Mp3;
    request.mp3Folder = request.wavFolder = QString::fromUtf8(folder);
    request.useID3v1 = request.useID3v2 = false;
    request.exact = false;
    const QString name = QString::fromLatin1(table[0].Name);
    request.tracks.push_back(
        {0, table[0].Number, table[0].StartLBA, table[0].Frames, name, {{}, name, 0}});
    TimingEvents host;
    const auto start = Clock::now();
    korvala::ExtractJob job(std::move(request), {reader, control, encoder});
    job.Start(host);
    job.Wait();
    const korvala::JobResult& result = host.report;
    host.Mark();
    std::ofstream(gapFile) << host.longest << " "
                           << std::chrono::duration<double>(Clock::now() - start).count() << "\n";
    return result.status == korvala::JobStatus::Succeeded ? 0 : 5;
}

// The child: a plain copy of `length` bytes from `offset` of `from`, in 1 MiB blocks.
int copyChild(const char* from, long offset, long length, const char* to) {
    const int in = ::open(from, O_RDONLY | O_CLOEXEC);
    const int out = ::open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0)
        return 2;
    std::vector<char> block(1 << 20);
    ::lseek(in, offset, SEEK_SET);
    while (length > 0) {
        const ssize_t n =
            ::read(in, block.data(), static_cast<std::size_t>(std::min<long>(length, 1 << 20)));
        if (n <= 0 || ::write(out, block.data(), static_cast<std::size_t>(n)) != n)
            return 3;
        length -= n;
    }
    return ::close(out) == 0 && ::close(in) == 0 ? 0 : 4;
}

using korvala::bench::Run;
using korvala::bench::spawnAndWait;

// Best of `rounds` runs of each command, alternating which goes first.
std::vector<Run> best(const std::vector<std::vector<std::string>>& commands, int rounds) {
    std::vector<Run> out(commands.size(), korvala::bench::NoRunYet());
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const std::size_t i = round % 2 == 0 ? k : commands.size() - 1 - k;
            korvala::bench::KeepBest(out[i], spawnAndWait(commands[i]));
        }
    }
    return out;
}

struct Timing {
    double gap = -1; // longest time between two events
    double job = -1; // the job alone, without starting the process and loading its libraries
};

Timing readTiming(const fs::path& file) {
    Timing t;
    std::ifstream(file) >> t.gap >> t.job;
    return t;
}

void writeWav(const fs::path& path, const std::vector<uint8_t>& audio) {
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

// Points the profile (and so the virtual-drive list) at `dir`.
void useProfile(const fs::path& dir) {
    fs::create_directories(dir / "config");
    setenv("HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--extract") == 0)
        return extractChild(argv[2], argv[3], argv[4]);
    if (argc == 6 && std::strcmp(argv[1], "--copy") == 0)
        return copyChild(argv[2], std::atol(argv[3]), std::atol(argv[4]), argv[5]);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string tmpl = (fs::temp_directory_path() / "korvala-bench-extract-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("bench_extract: mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    const fs::path out = dir / "out";
    fs::create_directories(out);
    useProfile(dir / "profile");
    bool failed = false;

    // ---- 5-minute track: MP3 against lame, WAV against cd-paranoia and a plain copy.
    korvala::tools::DiscOptions tones;
    tones.style = korvala::tools::DiscStyle::Tones;
    const auto disc = korvala::tools::AddVirtualDisc(dir / "five.cue", {kFiveMinutes}, tones);
    const fs::path wav = dir / "five.wav";
    writeWav(wav, korvala::tools::ReadImageFrames(disc, disc.tracks[0].startLba, kFiveMinutes));
    const std::string gap = (dir / "gap").string();
    const long offset = static_cast<long>(disc.tracks[0].startLba) * korvala::tools::kFrameBytes;
    const long length = static_cast<long>(kFiveMinutes) * korvala::tools::kFrameBytes;

    const std::vector<Run> mp3 = best({{self, "--extract", "mp3", out.string(), gap},
                                       {"lame", "--silent", "--noreplaygain", "-m", "s", "-b",
                                        "128", wav.string(), (dir / "lame.mp3").string()}},
                                      kRounds);
    const Timing mp3Timing = readTiming(gap);
    const std::vector<Run> raw =
        best({{self, "--extract", "wav", out.string(), gap},
              {"cd-paranoia", "-Z", "-q", "-d", disc.cue.string(), "1", (dir / "cdp.wav").string()},
              {self, "--copy", disc.bin.string(), std::to_string(offset), std::to_string(length),
               (dir / "copy.bin").string()}},
             kRounds);
    const Timing wavTiming = readTiming(gap);

    std::printf("bench_extract: 5-minute track from a disc image in a virtual drive, best of %d\n",
                kRounds);
    std::printf("%-44s %9s %9s %7s\n", "comparison", "ours s", "ref s", "ratio");
    const auto row = [&](const char* name, const Run& ours, const Run& ref, double limit) {
        if (!ours.ok || !ref.ok) {
            std::printf("%-44s failed (ours %s, reference %s)\n", name, ours.ok ? "ok" : "failed",
                        ref.ok ? "ok" : "failed");
            failed = true;
            return;
        }
        const double ratio = ours.wall / ref.wall;
        std::printf("%-44s %9.3f %9.3f %7.2f", name, ours.wall, ref.wall, ratio);
        if (limit > 0)
            std::printf("  (limit %.2f%s)", limit, ratio <= limit ? "" : ", over");
        std::printf("\n");
    };
    row("to MP3, CBR 128, against lame on the WAV", mp3[0], mp3[1], 1.05);
    row("to WAV, against cd-paranoia -Z", raw[0], raw[1], 1.00);
    row("to WAV, against a plain copy of the bytes", raw[0], raw[2], 0);
    Run wavJob = raw[0];
    wavJob.wall = wavTiming.job; // the last round's
    row("to WAV, the job alone, against cd-paranoia -Z", wavJob, raw[1], 1.00);
    std::printf("(a whole run of ours includes loading Qt Core, libcdio and LAME, about 0.1 s)\n");
    std::printf("longest gap between two pumps: MP3 %.1f ms, WAV %.1f ms (target under 50 ms)\n",
                mp3Timing.gap * 1000, wavTiming.gap * 1000);

    // ---- Peak memory: a 1-minute and a 74-minute track, both to WAV. The long image is
    // sparse, so it costs no disk; its silence reads like any audio.
    korvala::tools::WriteVirtualDriveList({});
    korvala::tools::AddVirtualDisc(dir / "short.cue", {kOneMinute});
    const Run shortRun = spawnAndWait({self, "--extract", "wav", out.string(), gap});
    korvala::tools::WriteVirtualDriveList({});
    {
        std::ofstream cue(dir / "long.cue");
        cue << "FILE \"long.bin\" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n";
    }
    std::ofstream(dir / "long.bin").close();
    fs::resize_file(dir / "long.bin",
                    static_cast<uintmax_t>(kLongest) * korvala::tools::kFrameBytes);
    korvala::tools::WriteVirtualDriveList({dir / "long.cue"});
    const Run longRun = spawnAndWait({self, "--extract", "wav", out.string(), gap});
    const double growth = (longRun.peakKiB - shortRun.peakKiB) / 1024.0;
    std::printf("peak memory, to WAV: 1-minute track %.1f MiB, 74-minute track %.1f MiB, growth "
                "%.2f MiB (limit 2)%s\n",
                shortRun.peakKiB / 1024.0, longRun.peakKiB / 1024.0, growth,
                shortRun.ok && longRun.ok ? "" : "  FAILED");
    failed = failed || !shortRun.ok || !longRun.ok;

    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed ? 1 : 0;
}
