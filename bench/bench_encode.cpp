// WAV to MP3 through TLameEnc, read and encoded the way the conversion job does it (reads of
// one chunk), against the lame command at the same settings, on the same five-minute WAV in
// the same run. Each encode runs in a fresh process of its own; times are the best of a few
// rounds, and the ratio is ours over lame's (below 1.00: we are faster).

#include "common/user_dialogs.h"
#include "encode/lame_enc.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;
constexpr int kRate = 44100;

class StderrDialogs final : public korvala::UserDialogs {
public:
    void information(const QString& text) override { print(text); }
    void error(const QString& text) override { print(text); }
    void warning(const QString& text) override { print(text); }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QStringList chooseWavFiles() override { return {}; }

private:
    static void print(const QString& text) {
        std::fprintf(stderr, "bench_encode: %s\n", text.toUtf8().constData());
    }
};

struct Setting {
    const char* name;
    const char* key;                   // passed to the child
    std::vector<std::string> lameArgs; // the same settings for the lame command
};

// Ours matches lame's command line, original bit included, so both write the same frames.
void configure(korvala::TLameEnc& enc, const std::string& key) {
    enc.SetSampleRate(1);
    enc.SetMode(0);
    enc.SetBitrate(8);
    enc.SetOriginal(true);
    if (key == "vbr") {
        enc.SetBitrate(0);
        enc.SetMaxBitrate(13);
        enc.SetVbrQuality(2);
        enc.SetVbrMethod(3);
        enc.SetVbrEnabled(true);
    }
}

void putLe(std::ofstream& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A deterministic stand-in for music: a chord that changes every half second, each note with
// a few partials and a decay, a slow stereo pan, and a little noise.
void writeWav(const fs::path& path, int seconds) {
    const uint32_t frames = static_cast<uint32_t>(seconds) * kRate;
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    putLe(out, 36 + frames * 4, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2);
    putLe(out, 2, 2);
    putLe(out, kRate, 4);
    putLe(out, kRate * 4, 4);
    putLe(out, 4, 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, frames * 4, 4);

    constexpr std::array<double, 8> roots{110.0, 146.8, 130.8, 98.0, 123.5, 164.8, 87.3, 116.5};
    uint32_t seed = 12345;
    std::vector<char> block;
    block.reserve(kRate * 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const auto note = static_cast<std::size_t>(t * 2.0);
        const double root = roots[note % roots.size()];
        const double sinceNote = t - static_cast<double>(note) / 2.0;
        const double env = std::exp(-3.0 * sinceNote);
        double v = 0;
        for (double ratio : {1.0, 1.25, 1.5, 2.0}) {
            const double f = root * ratio;
            v += (std::sin(2 * M_PI * f * t) + 0.4 * std::sin(4 * M_PI * f * t) +
                  0.15 * std::sin(6 * M_PI * f * t)) *
                 env;
        }
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
        const double pan = 0.5 + 0.4 * std::sin(2 * M_PI * 0.05 * t);
        const auto left = static_cast<int16_t>(std::lround((v * 0.12 + noise) * pan * 32767));
        const auto right =
            static_cast<int16_t>(std::lround((v * 0.12 + noise) * (1.0 - pan) * 32767));
        for (int16_t s : {left, right}) {
            block.push_back(static_cast<char>(s & 0xFF));
            block.push_back(static_cast<char>((s >> 8) & 0xFF));
        }
        if (block.size() >= kRate * 4) {
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
            block.clear();
        }
    }
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

// The child: the conversion job's loop, without the window.
int encodeChild(const std::string& key, const char* wavPath, const char* mp3Path) {
    korvala::TLameEnc enc;
    configure(enc, key);
    uint32_t samplesPerChunk = 0, bufferSize = 0;
    if (!enc.InitStream(samplesPerChunk, bufferSize))
        std::abort();
    std::vector<int16_t> input(samplesPerChunk);
    std::vector<uint8_t> output(bufferSize);
    std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(wavPath, "rb"), &std::fclose);
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(mp3Path, "wb"), &std::fclose);
    if (!in || !out || std::fseek(in.get(), 44, SEEK_SET) != 0)
        return 2;
    for (;;) {
        const std::size_t bytes = std::fread(input.data(), 1, samplesPerChunk * 2, in.get());
        if (bytes == 0)
            break;
        uint32_t produced = 0;
        if (!enc.EncodeChunk(static_cast<uint32_t>(bytes / 2), input.data(), output.data(),
                             produced))
            std::abort();
        std::fwrite(output.data(), 1, produced, out.get());
    }
    uint32_t produced = 0;
    if (!enc.DeinitStream(output.data(), produced))
        std::abort();
    std::fwrite(output.data(), 1, produced, out.get());
    enc.CloseStream();
    return 0;
}

struct Run {
    double wall = 0; // seconds
    double cpu = 0;  // user + system seconds
    long peakKiB = 0;
    bool ok = false;
};

long peakResidentKiB(const std::string& statusPath) {
    std::ifstream in(statusPath);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

Run spawnAndWait(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::fprintf(stderr, "bench_encode: cannot start %s: %s\n", argv[0], std::strerror(err));
        return run;
    }
    // The kernel's own peak (ru_maxrss) counts the parent's memory from before the exec, so
    // the child's peak is sampled from /proc while it runs; it only grows.
    const std::string statusPath = "/proc/" + std::to_string(pid) + "/status";
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        run.peakKiB = std::max(run.peakKiB, peakResidentKiB(statusPath));
        usleep(5000);
    }
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

Run runOurs(const std::string& self, const Setting& s, const fs::path& wav, const fs::path& mp3) {
    return spawnAndWait({self, "--encode", s.key, wav.string(), mp3.string()});
}

Run runLame(const Setting& s, const fs::path& wav, const fs::path& mp3) {
    // The program's LAME tag carries no ReplayGain, so lame is spared that analysis too.
    std::vector<std::string> args{"lame", "--silent", "--noreplaygain"};
    args.insert(args.end(), s.lameArgs.begin(), s.lameArgs.end());
    args.push_back(wav.string());
    args.push_back(mp3.string());
    return spawnAndWait(args);
}

std::vector<uint8_t> readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Both files start with an Info/Xing frame (ours is left reserved here, as nothing fills it in
// this loop); the audio frames after it must be the same byte for byte.
std::size_t firstFrameSize(const std::vector<uint8_t>& b) {
    static constexpr int kKbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    if (b.size() < 4 || b[0] != 0xFF)
        return 0;
    return 144 * kKbps[b[2] >> 4] * 1000 / kRate + ((b[2] >> 1) & 1);
}

bool sameAudioFrames(const fs::path& ours, const fs::path& lame) {
    const std::vector<uint8_t> a = readAll(ours), b = readAll(lame);
    const std::size_t skipA = firstFrameSize(a), skipB = firstFrameSize(b);
    if (skipA == 0 || skipB == 0)
        return false;
    return a.size() - skipA == b.size() - skipB &&
           std::equal(a.begin() + static_cast<long>(skipA), a.end(),
                      b.begin() + static_cast<long>(skipB));
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "--encode") == 0)
        return encodeChild(argv[2], argv[3], argv[4]);

    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::string tmpl = (fs::temp_directory_path() / "korvala-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("bench_encode: mkdtemp");
        return 1;
    }
    const fs::path dir = tmpl;
    const fs::path longWav = dir / "five-minutes.wav", shortWav = dir / "ten-seconds.wav";
    writeWav(longWav, 300);
    writeWav(shortWav, 10);

    const std::vector<Setting> settings{
        {"CBR 128 kbit/s stereo", "cbr", {"-m", "s", "-b", "128"}},
        {"VBR new, quality 2, 32-320", "vbr", {"-m", "s", "-V", "2", "-b", "32", "-B", "320"}},
    };

    std::printf("bench_encode: WAV to MP3, TLameEnc against the lame command, 300 s of 44.1 kHz "
                "stereo, best of %d\n",
                kRounds);
    std::printf("%-28s %10s %10s %7s %10s %10s %7s  %s\n", "setting", "ours s", "lame s", "ratio",
                "ours cpu", "lame cpu", "ratio", "same frames");
    bool failed = false;
    long oursLongPeak = 0, lameLongPeak = 0;
    for (const Setting& s : settings) {
        Run ours{1e9, 1e9, 0, true}, lame{1e9, 1e9, 0, true};
        const fs::path oursMp3 = dir / (std::string(s.key) + "-ours.mp3");
        const fs::path lameMp3 = dir / (std::string(s.key) + "-lame.mp3");
        for (int round = 0; round < kRounds; ++round) {
            // Alternate the order so drift in the machine's load falls on both sides.
            Run a, b;
            if (round % 2 == 0) {
                a = runOurs(self, s, longWav, oursMp3);
                b = runLame(s, longWav, lameMp3);
            } else {
                b = runLame(s, longWav, lameMp3);
                a = runOurs(self, s, longWav, oursMp3);
            }
            for (auto [best, run] : {std::pair{&ours, a}, std::pair{&lame, b}}) {
                best->ok = best->ok && run.ok;
                best->wall = std::min(best->wall, run.wall);
                best->cpu = std::min(best->cpu, run.cpu);
                best->peakKiB = std::max(best->peakKiB, run.peakKiB);
            }
        }
        if (!ours.ok || !lame.ok) {
            std::printf("%-28s failed (ours %s, lame %s)\n", s.name, ours.ok ? "ok" : "failed",
                        lame.ok ? "ok" : "failed");
            failed = true;
            continue;
        }
        if (std::string(s.key) == "cbr") {
            oursLongPeak = ours.peakKiB;
            lameLongPeak = lame.peakKiB;
        }
        std::printf("%-28s %10.2f %10.2f %7.2f %10.2f %10.2f %7.2f  %s\n", s.name, ours.wall,
                    lame.wall, ours.wall / lame.wall, ours.cpu, lame.cpu, ours.cpu / lame.cpu,
                    sameAudioFrames(oursMp3, lameMp3) ? "yes" : "no");
    }

    const Run oursShort = runOurs(self, settings[0], shortWav, dir / "short-ours.mp3");
    const Run lameShort = runLame(settings[0], shortWav, dir / "short-lame.mp3");
    std::printf("peak memory, CBR: 10 s track ours %.1f MiB, lame %.1f MiB; 300 s track ours %.1f "
                "MiB, lame %.1f MiB\n",
                oursShort.peakKiB / 1024.0, lameShort.peakKiB / 1024.0, oursLongPeak / 1024.0,
                lameLongPeak / 1024.0);

    std::error_code ec;
    fs::remove_all(dir, ec);
    return failed || !oursShort.ok || !lameShort.ok ? 1 : 0;
}
