// What test and copy costs: korvala-cli rip --test-and-copy to WAV (secure reading as stored,
// checksums and the rip log) of an 8-track, 24-minute disc image, against the same rip without
// the test pass. Every rip is a fresh process; the best of a few alternating rounds.

#include "bench_rip_support.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bench = korvala::bench;

constexpr double kLimit = 2.1;

// One rip's wall seconds, or a negative value on failure.
double Rip(const fs::path& cli, const fs::path& folder, bool testAndCopy) {
    bench::Fresh(folder);
    std::vector<std::string> args = {
        cli.string(), "rip", "--drive",  std::to_string(bench::FirstVirtualDrive()),
        "--format",   "wav", "--output", folder.string(),
        "--no-lookup"};
    if (testAndCopy)
        args.push_back("--test-and-copy");
    const bench::Run run = bench::spawnAndWait(args, {}, true);
    return run.ok ? run.wall : -1;
}

} // namespace

int main() {
    const fs::path cli = fs::canonical("/proc/self/exe").parent_path() / "korvala-cli";
    return bench::RunSwitchBench(
        "bench_test_and_copy", "korvala-cli rip to WAV with and without --test-and-copy",
        "test and copy against a copy alone", kLimit,
        [&](bool on, const fs::path& folder) { return Rip(cli, folder, on); });
}
