#pragma once

// The CD drives of this machine as Korvala sees them: the physical drives libcdio finds, then
// the virtual drives listed in $XDG_CONFIG_HOME/korvala/virtual-drives (one disc image per
// line). Built as a shared library so the CD-reading library (loaded at run time) and the
// program share one tray and lock state per virtual drive.
//
// A line of the list is an image path, optionally followed by fault options that make the
// drive misbehave on purpose (to try the program's error handling without a damaged disc):
//   /discs/demo.cue fail=2000,2100-2104 flip=20 shift=3
//   "/discs/name with .cue inside.cue" flip=5
// fail=   frames (LBAs, single or first-last ranges, comma separated) that never read;
// flip=   percentage (0-100) of frame reads that come back with a few bits flipped;
// shift=  samples (-588..588) by which the first read of each frame comes back displaced
//         (jitter: a second read disagrees, so secure reading catches it);
// offset= samples (-2940..2940) by which every read comes back early, as a real drive's fixed
//         read offset: the drive needs that read offset correction, and reads nothing beyond
//         the disc (silence there);
// delay=  milliseconds (0-10000) every read of the drive takes, like a slow or struggling drive;
// drift=  frames (as fail=) that come back the same on every read of one pass over them but
//         different from the second delivery on, as a disc a drive reads inconsistently
//         between passes (secure reading agrees with itself; only a second pass shows it).

#include "text/user_text.h"

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace korvala::drives {

// The largest read offset, either way, a drive is given or corrected by: five frames.
inline constexpr int kMaxReadOffset = 5 * 588;

// The drive list of the reading library holds eight drives; later ones cannot be offered.
inline constexpr int kMaxDrives = 8;

enum class DriveKind { Physical, Virtual };

// Faults a virtual drive shows on purpose.
struct DriveFaults {
    std::vector<std::pair<int, int>> failingFrames; // inclusive LBA ranges
    int flipPercent = 0;
    int shiftSamples = 0;
    int offsetSamples = 0; // the read offset correction the drive needs
    int delayMs = 0;       // added to every read; not a fault of the data
    // Inclusive LBA ranges that read differently from their second delivery on.
    std::vector<std::pair<int, int>> driftingFrames;

    bool Any() const { return !failingFrames.empty() || flipPercent > 0 || shiftSamples != 0; }
    bool Fails(int lba) const;
    bool Drifts(int lba) const;
};

struct DriveInfo {
    DriveKind kind = DriveKind::Physical;
    std::string path;  // device node (/dev/sr0) or the disc image's path
    std::string label; // "sr0: ", or the image's base name followed by ": "
    DriveFaults faults;
    // What libcdio opens for a virtual drive: the image, or a private stand-in that makes it
    // read the data file the sheet names (see CheckImage). Empty means `path`.
    std::string source;

    const std::string& Source() const { return source.empty() ? path : source; }
};

// Sets libcdio up once for the process with a log handler that never ends the process (its
// own exits on the first I/O error) and keeps the last error logged, per thread.
void InitCdio();
// The last error libcdio logged on this thread since the previous call; empty when none.
std::string TakeCdioError();
// Held around every cdio_open: libcdio parses sheets with process-wide state (strtok), so two
// images opened at once on two threads can each fail to open.
std::mutex& CdioOpenMutex();

// Why the disc image `image` (.cue, .toc or .nrg) cannot be offered, in words for the user;
// empty when it can, with `source` set to what libcdio must open. The sheet and every data file
// it names must be regular files the user may read; a data file is the one the sheet names,
// taken relative to the sheet's folder, and nothing else; the tracks must lie in order, each
// with audio, inside the data.
std::string CheckImage(const std::string& image, std::string& source);
// The same, for translation (CheckImage gives its English()).
UserText CheckImageText(const std::string& image, std::string& source);

// Physical drives first, then virtual ones, in a stable order. Lines of the virtual-drives
// file that name no usable image give no drive (VirtualDriveProblems says why).
std::vector<DriveInfo> ListDrives();

// One line of the virtual-drives file that gives no drive that can be offered.
struct DriveListProblem {
    int line = 0;       // 1-based
    std::string text;   // the line, trimmed
    std::string reason; // for the user, in English
    UserText why{};     // the same reason, for translation
};

// The lines of the virtual-drives file that give no drive, in file order: a missing or
// unreadable image, a line that is not an image, bad options, a repeated image, and images
// beyond the eight drives that can be offered (after the physical drives). A list file that
// cannot be read at all is one problem of line 0 that names the file and the reason.
std::vector<DriveListProblem> VirtualDriveProblems();

// The message that lists `problems` of the virtual-drives file, at most `shown` of them (the
// rest counted), so it fits on a screen.
UserText DriveListProblemsMessage(const std::vector<DriveListProblem>& problems,
                                  std::size_t shown = 12);
// Its English().
std::string DriveListProblemsText(const std::vector<DriveListProblem>& problems,
                                  std::size_t shown = 12);

// The virtual tray and removal lock, one state per image path, shared by everyone in the
// process. A disc is present when the tray is closed and the image file exists.
bool VirtualDiscPresent(const std::string& image);
bool VirtualTrayOpen(const std::string& image);
bool VirtualEject(const std::string& image); // false while locked
bool VirtualLoad(const std::string& image);
bool VirtualSetLocked(const std::string& image, bool locked);
bool VirtualLocked(const std::string& image);
// Counts the tray changes of one image: a reader that opened the disc at generation g must
// reopen it once the generation differs (the disc may have been swapped meanwhile).
unsigned VirtualMediaGeneration(const std::string& image);

// $XDG_CONFIG_HOME/korvala/virtual-drives (or ~/.config/korvala/virtual-drives).
std::string VirtualDrivesFile();

// Called once per virtual tray change (after the change), on the thread that made it.
using MediaListener = std::function<void()>;
int AddMediaListener(MediaListener listener);
void RemoveMediaListener(int id);

} // namespace korvala::drives
