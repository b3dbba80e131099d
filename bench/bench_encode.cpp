// WAV to MP3 through TLameEnc, read and encoded the way the conversion job does it (reads of
// one chunk), against the lame command at the same settings, on the same five-minute WAV in
// the same run. Each encode runs in a fresh process of its own; times are the best of a few
// rounds, and the ratio is ours over lame's (below 1.00: we are faster).

#include "bench_support.h"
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
using korvala::bench::kRate;
using korvala::bench::Run;
using korvala::bench::spawnAndWait;
using korvala::bench::writeWav;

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
        Run ours = korvala::bench::NoRunYet(), lame = korvala::bench::NoRunYet();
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
            korvala::bench::KeepBest(ours, a);
            korvala::bench::KeepBest(lame, b);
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
