// The WAV list's conversion job (tags on, Info frame filled) against the lame command at the
// same settings, on the same five-minute WAV in the same run: one file at CBR 128 and at new
// VBR quality 2, and four files in one job against four lame runs one after the other. Also
// the job's peak memory for a short and a long file. Every run is a fresh process; times are
// the best of a few rounds, and ratios are ours over lame's (below 1.00: we are faster).

#include "bench_support.h"
#include "encode/lame_enc.h"
#include "jobs/convert_job.h"
#include "tags/track_tags.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using korvala::bench::Run;
using korvala::bench::spawnAndWait;

constexpr int kRounds = 3;

// No window: events go nowhere, and nobody presses Skip or Stop.
class SilentEvents final : public korvala::JobObserver {
public:
    void FileStarted(int, int, const QString&) override {}
    void Progress(const korvala::JobProgress&) override {}
    void FileFinished(const korvala::TrackResult&) override {}
    void Finished(const korvala::JobResult&) override {}
};

// Ours matches lame's command line, original bit included, so both write the same frames.
korvala::EncoderSettings Settings(const std::string& key) {
    korvala::EncoderSettings settings;
    settings.sampleRate = korvala::SampleRate::Hz44100;
    settings.channelMode = korvala::ChannelMode::Stereo;
    settings.bitrate = 128;
    settings.original = true;
    if (key == "vbr") {
        settings.bitrate = 32;
        settings.maxBitrate = 320;
        settings.vbrQuality = 2;
        settings.method = korvala::EncodeMethod::VbrNew;
    }
    return settings;
}

// The child: one run of the job over the given files.
int convertChild(const std::string& key, const char* folder, int count, char** wavs) {
    korvala::TLameEnc enc;
    if (!enc.IsLoaded())
        return 2;
    korvala::ConvertRequest request;
    request.mp3 = Settings(key);
    request.folder = QString::fromLocal8Bit(folder);
    for (int i = 0; i < count; ++i)
        request.files.push_back(
            {QString::fromLocal8Bit(wavs[i]), QStringLiteral("file%1").arg(i + 1)});
    request.fields.Artist = QStringLiteral("Bench Artist");
    request.fields.Album = QStringLiteral("Bench Album");
    request.fields.Year = QStringLiteral("2024");
    request.fields.Comment = QStringLiteral("converted by bench_convert");
    // The window's job: one worker.
    korvala::ConvertJob job(std::move(request), {&enc});
    SilentEvents events;
    const korvala::JobResult result = korvala::RunJob(job, events);
    if (result.status != korvala::JobStatus::Succeeded) {
        std::fprintf(stderr, "bench_convert: %s\n", result.message.toUtf8().constData());
        return 3;
    }
    return 0;
}

struct Setting {
    const char* name;
    const char* key;
    std::vector<std::string> lameArgs;
};

Run runOurs(const std::string& self, const Setting& s, const fs::path& folder,
            const std::vector<fs::path>& wavs) {
    std::vector<std::string> args{self, "--convert", s.key, folder.string()};
    for (const fs::path& w : wavs)
        args.push_back(w.string());
    return spawnAndWait(args);
}

// lame once per file, one after the other, timed as a whole.
Run runLame(const Setting& s, const fs::path& folder, const std::vector<fs::path>& wavs) {
    Run total{0, 0, 0, true};
    for (std::size_t i = 0; i < wavs.size(); ++i) {
        std::vector<std::string> args{"lame", "--silent", "--noreplaygain"};
        args.insert(args.end(), s.lameArgs.begin(), s.lameArgs.end());
        args.push_back(wavs[i].string());
        args.push_back((folder / ("lame" + std::to_string(i + 1) + ".mp3")).string());
        const Run one = spawnAndWait(args);
        total.ok = total.ok && one.ok;
        total.wall += one.wall;
        total.cpu += one.cpu;
        total.peakKiB = std::max(total.peakKiB, one.peakKiB);
    }
    return total;
}

// Best of kRounds, alternating which side goes first so drift in the load falls on both.
std::pair<Run, Run> bestOf(const std::string& self, const Setting& s, const fs::path& folder,
                           const std::vector<fs::path>& wavs) {
    Run ours = korvala::bench::NoRunYet(), lame = korvala::bench::NoRunYet();
    for (int round = 0; round < kRounds; ++round) {
        Run a, b;
        if (round % 2 == 0) {
            a = runOurs(self, s, folder, wavs);
            b = runLame(s, folder, wavs);
        } else {
            b = runLame(s, folder, wavs);
            a = runOurs(self, s, folder, wavs);
        }
        korvala::bench::KeepBest(ours, a);
        korvala::bench::KeepBest(lame, b);
    }
    return {ours, lame};
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], "--convert") == 0)
        return convertChild(argv[2], argv[3], argc - 4, argv + 4);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string tmpl = (fs::temp_directory_path() / "korvala-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("bench_convert: mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    const fs::path longWav = dir / "five-minutes.wav", shortWav = dir / "ten-seconds.wav";
    korvala::bench::writeWav(longWav, 300);
    korvala::bench::writeWav(shortWav, 10);
    std::vector<fs::path> four;
    for (int i = 1; i <= 4; ++i) {
        four.push_back(dir / ("copy" + std::to_string(i) + ".wav"));
        fs::copy_file(longWav, four.back());
    }

    const Setting cbr{"CBR 128 kbit/s stereo", "cbr", {"-m", "s", "-b", "128"}};
    const Setting vbr{"VBR new, quality 2", "vbr", {"-m", "s", "-V", "2", "-b", "32", "-B", "320"}};

    std::printf("bench_convert: the WAV list's job (tags on) against the lame command, 300 s of "
                "44.1 kHz stereo, best of %d\n",
                kRounds);
    std::printf("%-34s %10s %10s %7s %10s %10s %7s\n", "case", "ours s", "lame s", "ratio",
                "ours cpu", "lame cpu", "ratio");
    bool failed = false;
    long longPeak = 0;
    const struct {
        std::string name;
        const Setting& setting;
        std::vector<fs::path> wavs;
    } cases[] = {{std::string("1 file, ") + cbr.name, cbr, {longWav}},
                 {std::string("1 file, ") + vbr.name, vbr, {longWav}},
                 {std::string("4 files, ") + cbr.name, cbr, four}};
    for (const auto& c : cases) {
        const auto [ours, lame] = bestOf(self, c.setting, dir, c.wavs);
        if (!ours.ok || !lame.ok) {
            std::printf("%-34s failed (ours %s, lame %s)\n", c.name.c_str(),
                        ours.ok ? "ok" : "failed", lame.ok ? "ok" : "failed");
            failed = true;
            continue;
        }
        if (c.wavs.size() == 1 && c.setting.key == cbr.key)
            longPeak = ours.peakKiB;
        std::printf("%-34s %10.2f %10.2f %7.2f %10.2f %10.2f %7.2f\n", c.name.c_str(), ours.wall,
                    lame.wall, ours.wall / lame.wall, ours.cpu, lame.cpu, ours.cpu / lame.cpu);
    }

    const Run shortRun = runOurs(self, cbr, dir, {shortWav});
    std::printf("peak memory of the job, CBR: 10 s file %.1f MiB, 300 s file %.1f MiB\n",
                shortRun.peakKiB / 1024.0, longPeak / 1024.0);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed || !shortRun.ok ? 1 : 0;
}
