// Secure reading of a disc image against a single read of it, through the CD-reading
// library's entry points in the extraction's steps of five frames, in the same run. Times are
// the best of a few alternating rounds; the ratio is secure over single (target: at most 2.2).

#include "bench_support.h"
#include "cdread/cdread_abi.h"
#include "disc_image.h"
#include "drives/drives.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
uint32_t GetCDList(CDLIST* list);
uint32_t ReadCDAudioLBA(HCDROM cd, TRACKBUF* buf);
HCDROM GetCDHandle(GETCDHAND* request);
uint32_t CloseCDHandle(HCDROM cd);
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kStep = 5;
constexpr double kLimit = 2.2;

HCDROM OpenLastDrive(bool secure) {
    CDLIST list{};
    list.max = kCdListCapacity;
    GetCDList(&list);
    if (list.num == 0)
        return 0;
    GETCDHAND request{};
    request.size = sizeof request;
    request.ver = 1;
    request.ha = list.cd[list.num - 1].ha;
    request.tgt = list.cd[list.num - 1].tgt;
    request.jitterCorr = secure ? 1 : 0;
    return GetCDHandle(&request);
}

// Reads the whole disc; false when a read comes back short or unconfirmed.
bool ReadDisc(HCDROM cd, int leadOut, std::vector<uint8_t>& buffer, double& seconds) {
    auto* header = std::launder(reinterpret_cast<TRACKBUF*>(buffer.data()));
    const auto start = Clock::now();
    for (int lba = 0; lba < leadOut; lba += kStep) {
        header->startFrame = static_cast<uint32_t>(lba);
        header->numFrames = static_cast<uint32_t>(std::min(kStep, leadOut - lba));
        if (ReadCDAudioLBA(cd, header) != kCdReadOk)
            return false;
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

} // namespace

int main() {
    const fs::path dir =
        fs::temp_directory_path() / ("korvala-bench-secure-" + std::to_string(::getpid()));
    fs::create_directories(dir / "config");
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);

    // Ten minutes of audio in four tracks.
    const std::vector<int> tracks = {11250, 9000, 13500, 11250};
    const auto image = korvala::tools::WriteDiscImage(dir / "bench.cue", tracks);
    korvala::tools::WriteVirtualDriveList({image.cue});

    const HCDROM single = OpenLastDrive(false);
    const HCDROM secure = OpenLastDrive(true);
    std::vector<uint8_t> buffer(kTrackBufHeaderBytes + std::size_t{kStep} * kCdFrameBytes);
    new (buffer.data()) TRACKBUF{};
    std::launder(reinterpret_cast<TRACKBUF*>(buffer.data()))->maxLen = kStep * kCdFrameBytes;

    double bestSingle = 1e9;
    double bestSecure = 1e9;
    bool ok = single != 0 && secure != 0;
    for (int round = 0; ok && round < kRounds; ++round) {
        double t = 0;
        ok = ReadDisc(single, image.leadOut, buffer, t);
        bestSingle = std::min(bestSingle, t);
        ok = ok && ReadDisc(secure, image.leadOut, buffer, t);
        bestSecure = std::min(bestSecure, t);
    }
    CloseCDHandle(single);
    CloseCDHandle(secure);
    fs::remove_all(dir);
    if (!ok) {
        std::fprintf(stderr, "bench_secure_read: the disc image could not be read\n");
        return 1;
    }
    const double ratio = bestSecure / bestSingle;
    korvala::bench::Limits limits;
    std::printf("secure read of a %d-frame image: single %.3f s, secure %.3f s, "
                "ratio %.2f (limit %.1f)%s\n",
                image.leadOut, bestSingle, bestSecure, ratio, kLimit, limits.Mark(ratio > kLimit));
    return limits.ExitStatus();
}
