#include "drives/drives.h"

#include "files/xdg_paths.h"

#include <algorithm>
#include <cdio/cdio.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

namespace korvala::drives {

namespace fs = std::filesystem;

namespace {

struct CdioDeviceListDeleter {
    void operator()(char** list) const { cdio_free_device_list(list); }
};

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::vector<DriveInfo> PhysicalDrives() {
    std::vector<DriveInfo> drives;
    std::unique_ptr<char*, CdioDeviceListDeleter> list(cdio_get_devices(DRIVER_DEVICE));
    if (!list)
        return drives;
    for (char** entry = list.get(); *entry != nullptr; ++entry) {
        // /dev/cdrom and /dev/sr0 are often one drive: list it once, under its real node.
        std::error_code error;
        fs::path node = fs::canonical(*entry, error);
        if (error)
            node = *entry;
        const bool seen = std::any_of(drives.begin(), drives.end(),
                                      [&](const DriveInfo& d) { return d.path == node.string(); });
        if (!seen)
            drives.push_back({DriveKind::Physical, node.string(), node.filename().string() + ": "});
    }
    return drives;
}

std::vector<DriveInfo> VirtualDrives() {
    std::vector<DriveInfo> drives;
    const fs::path listFile = VirtualDrivesFile();
    std::ifstream in(listFile);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        fs::path image = line;
        if (image.is_relative())
            image = listFile.parent_path() / image;
        image = image.lexically_normal();
        const bool seen = std::any_of(drives.begin(), drives.end(),
                                      [&](const DriveInfo& d) { return d.path == image.string(); });
        if (!seen)
            drives.push_back({DriveKind::Virtual, image.string(), image.stem().string() + ": "});
    }
    return drives;
}

struct VirtualState {
    bool trayOpen = false;
    bool locked = false;
    unsigned generation = 0;
};

struct Registry {
    std::mutex mutex;
    std::map<std::string, VirtualState> states;
    std::map<int, MediaListener> listeners;
    int nextListener = 1;
};

Registry& State() {
    static Registry registry;
    return registry;
}

void NotifyListeners() {
    std::vector<MediaListener> listeners;
    {
        std::lock_guard lock(State().mutex);
        for (const auto& [id, listener] : State().listeners)
            listeners.push_back(listener);
    }
    // Outside the lock, so a listener may read or change the drives itself.
    for (const auto& listener : listeners)
        listener();
}

// A copy of the state of `image`; a drive never touched has a closed, unlocked tray.
VirtualState StateOf(const std::string& image) {
    std::lock_guard lock(State().mutex);
    const auto it = State().states.find(image);
    return it == State().states.end() ? VirtualState{} : it->second;
}

// Moves the tray of `image`; notifies only when the tray really moved.
bool MoveTray(const std::string& image, bool open) {
    {
        std::lock_guard lock(State().mutex);
        VirtualState& state = State().states[image];
        if (open && state.locked)
            return false;
        if (state.trayOpen == open)
            return true;
        state.trayOpen = open;
        ++state.generation;
    }
    NotifyListeners();
    return true;
}

} // namespace

std::string VirtualDrivesFile() {
    return files::ConfigDir() + "/virtual-drives";
}

std::vector<DriveInfo> ListDrives() {
    std::vector<DriveInfo> drives = PhysicalDrives();
    std::vector<DriveInfo> virtualDrives = VirtualDrives();
    drives.insert(drives.end(), std::make_move_iterator(virtualDrives.begin()),
                  std::make_move_iterator(virtualDrives.end()));
    return drives;
}

bool VirtualTrayOpen(const std::string& image) {
    return StateOf(image).trayOpen;
}

bool VirtualDiscPresent(const std::string& image) {
    if (VirtualTrayOpen(image))
        return false;
    std::error_code error;
    return fs::is_regular_file(image, error);
}

bool VirtualEject(const std::string& image) {
    return MoveTray(image, true);
}

bool VirtualLoad(const std::string& image) {
    return MoveTray(image, false);
}

bool VirtualSetLocked(const std::string& image, bool locked) {
    std::lock_guard lock(State().mutex);
    State().states[image].locked = locked;
    return true;
}

bool VirtualLocked(const std::string& image) {
    return StateOf(image).locked;
}

unsigned VirtualMediaGeneration(const std::string& image) {
    return StateOf(image).generation;
}

int AddMediaListener(MediaListener listener) {
    std::lock_guard lock(State().mutex);
    const int id = State().nextListener++;
    State().listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveMediaListener(int id) {
    std::lock_guard lock(State().mutex);
    State().listeners.erase(id);
}

} // namespace korvala::drives
