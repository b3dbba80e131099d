#pragma once

// The CD drives of this machine as Korvala sees them: the physical drives libcdio finds, then
// the virtual drives listed in $XDG_CONFIG_HOME/korvala/virtual-drives (one disc image per
// line). Built as a shared library so the CD-reading library (loaded at run time) and the
// program share one tray and lock state per virtual drive.

#include <functional>
#include <string>
#include <vector>

namespace korvala::drives {

enum class DriveKind { Physical, Virtual };

struct DriveInfo {
    DriveKind kind;
    std::string path;  // device node (/dev/sr0) or the disc image's path
    std::string label; // "sr0: ", or the image's base name followed by ": "
};

// Physical drives first, then virtual ones, in a stable order.
std::vector<DriveInfo> ListDrives();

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
