#pragma once

// What the rip benchmarks share: a private profile with a virtual drive, stored settings, the
// image's tracks as WAV files, reference tools run in lanes, and the ratio line.

#include "bench_support.h"
#include "disc_image.h"

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace korvala::bench {

// A fresh temporary folder made HOME, XDG_CONFIG_HOME and XDG_DATA_HOME of this process and
// of every child it starts, so the user's settings and drives stay untouched.
std::filesystem::path MakeProfile(const char* name);

// The index of the first virtual drive in `korvala-cli drives`: physical drives come first.
int FirstVirtualDrive();

// Stores integer settings of the profile; false when the store refuses.
bool StoreSettings(const std::vector<std::pair<std::string, int>>& values);

// Removes `folder` with its files and makes it again, empty.
void Fresh(const std::filesystem::path& folder);

// The image's bytes of every audio track as WAV files in `folder`: the reading half of a
// scripted rip.
std::vector<std::filesystem::path> WriteTrackWavs(const tools::DiscImage& image,
                                                  const std::filesystem::path& folder);

// Runs `commands` in order on `lanes` lanes at once (command i on lane i % lanes); wall seconds,
// or a negative value when one fails.
double RunInLanes(const std::vector<std::vector<std::string>>& commands, int lanes);

// One line: ours, theirs, the ratio and its limit, marked in `limits` when over it.
void PrintRatio(Limits& limits, const char* what, double ours, double theirs, double limit);

// The header line of PrintRatio's table.
void PrintRatioHeader();

// The cost of one switch: `rip(true, folder)` against `rip(false, folder)`, each a whole rip of
// an 8-track, 24-minute image in a fresh profile (AccurateRip off, so no network), the best of
// five alternating rounds (the machines are shared: the best shows the cost, not the noise). `rip`
// gives wall seconds, negative on failure. Prints `title` and the ratio; the exit status for main.
int RunSwitchBench(const char* name, const char* title, const char* what, double limit,
                   const std::function<double(bool on, const std::filesystem::path& folder)>& rip);

} // namespace korvala::bench
