// `korvala-cli offset find` over ±2,940 samples, as users run it (the lookup, one uncorrected
// read of the track, the checksums at every offset), against one secure read of the same track:
// `korvala-cli rip` of it to WAV with secure reading. The disc holds that one track, on a
// virtual drive that reads shifted, and a loopback AccurateRip server answers with the sums of
// the image's own audio. Both sides read securely, each a fresh process; the best of a few
// alternating rounds.

#include "bench_rip_support.h"
#include "drives/drives.h"
#include "image_result_file.h"
#include "loopback_cddb_server.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bench = korvala::bench;
using korvala::test::LoopbackCddbServer;

constexpr int kRounds = 5;
constexpr int kTrackFrames = 20 * 60 * 75;
constexpr int kDriveOffset = 667; // samples the virtual drive reads late by
constexpr double kLimit = 1.5;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    const fs::path root = bench::MakeProfile("offset");
    const korvala::tools::DiscImage image = korvala::tools::WriteDiscImage(
        root / "disc.cue", {kTrackFrames}, {korvala::tools::DiscStyle::Tones, 0, {}});
    std::ofstream(korvala::drives::VirtualDrivesFile())
        << image.cue.string() << " offset=" << kDriveOffset << "\n";
    // Secure reading for both; the rip asks no database, the search asks the loopback one.
    if (!bench::StoreSettings({{"SecureReading", 1}, {"AccurateRip", 0}})) {
        std::fprintf(stderr, "bench_offset_find: the settings could not be stored\n");
        return 1;
    }
    const std::string resultFile = LoopbackCddbServer::Http(korvala::tools::ImageResultFile(image));
    LoopbackCddbServer server;
    const std::string drive = std::to_string(bench::FirstVirtualDrive());
    const std::string found = "Read offset +" + std::to_string(kDriveOffset) + ": 1 of 1 track";

    double search = 1e9, secureRead = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        server.Enqueue(resultFile);
        const bench::Run find =
            bench::spawnAndWait({cli.string(), "offset", "find", "--drive", drive, "--server",
                                 "127.0.0.1", "--port", std::to_string(server.port())},
                                {}, false, root / "find.txt");
        const std::string said = ReadText(root / "find.txt");
        if (!find.ok || said.rfind(found, 0) != 0) {
            std::fprintf(stderr, "bench_offset_find: offset find did not find %+d:\n%s",
                         kDriveOffset, said.c_str());
            return 1;
        }
        bench::Fresh(root / "rip");
        const bench::Run rip =
            bench::spawnAndWait({cli.string(), "rip", "--drive", drive, "--tracks", "1", "--format",
                                 "wav", "--output", (root / "rip").string(), "--no-lookup"},
                                {}, true);
        if (!rip.ok) {
            std::fprintf(stderr, "bench_offset_find: korvala-cli rip failed\n");
            return 1;
        }
        search = std::min(search, find.wall);
        secureRead = std::min(secureRead, rip.wall);
    }
    std::printf("bench_offset_find: korvala-cli offset find over +-2940 samples on one 20-minute "
                "track, best of %d, %u processors here\n",
                kRounds, std::thread::hardware_concurrency());
    bench::PrintRatioHeader();
    bench::Limits limits;
    bench::PrintRatio(limits, "against a secure rip of that track to WAV", search, secureRead,
                      kLimit);
    fs::remove_all(root);
    return limits.ExitStatus();
}
