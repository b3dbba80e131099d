#include "drives/drives.h"

#include "files/xdg_paths.h"

#include <algorithm>
#include <cctype>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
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
            drives.push_back(
                {DriveKind::Physical, node.string(), node.filename().string() + ": ", {}});
    }
    return drives;
}

std::string LowerExtension(const fs::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool IsImageName(const fs::path& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".cue" || ext == ".toc" || ext == ".nrg";
}

// The image path at the start of `text`: a quoted path, or the text up to the first known
// image extension that ends a word. The rest is the options. False when no image is named.
bool SplitImageLine(const std::string& text, std::string& path, std::string& options) {
    if (!text.empty() && text.front() == '"') {
        const auto close = text.find('"', 1);
        if (close == std::string::npos)
            return false;
        path = text.substr(1, close - 1);
        options = text.substr(close + 1);
        return IsImageName(path);
    }
    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (std::size_t end = 4; end <= lower.size(); ++end) {
        if (end < lower.size() && !std::isspace(static_cast<unsigned char>(lower[end])))
            continue;
        const std::string_view tail = std::string_view(lower).substr(end - 4, 4);
        if (tail == ".cue" || tail == ".toc" || tail == ".nrg") {
            path = text.substr(0, end);
            options = text.substr(end);
            return true;
        }
    }
    path = text;
    options.clear();
    return false;
}

bool ParseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Fault options ("fail=1,5-9 flip=10 shift=3"); an empty text on success, else why not.
std::string ParseFaults(const std::string& options, DriveFaults& faults) {
    constexpr int kMaxLba = 100 * 60 * 75; // frames of a 100-minute disc
    std::istringstream words(options);
    std::string word;
    std::vector<std::string> seen;
    while (words >> word) {
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return "option \"" + name + "\" is given twice";
        seen.push_back(name);
        if (name == "fail") {
            std::istringstream items(value);
            std::string item;
            while (std::getline(items, item, ',')) {
                const auto dash = item.find('-', 1);
                int first = 0;
                int last = 0;
                const bool ok = dash == std::string::npos
                                    ? ParseInt(item, 0, kMaxLba, first) && (last = first, true)
                                    : ParseInt(item.substr(0, dash), 0, kMaxLba, first) &&
                                          ParseInt(item.substr(dash + 1), first, kMaxLba, last);
                if (!ok)
                    return "\"" + word + "\": fail= takes frame numbers or first-last ranges";
                faults.failingFrames.emplace_back(first, last);
            }
            if (faults.failingFrames.empty())
                return "\"" + word + "\": fail= takes frame numbers or first-last ranges";
        } else if (name == "flip") {
            if (!ParseInt(value, 0, 100, faults.flipPercent))
                return "\"" + word + "\": flip= takes a percentage from 0 to 100";
        } else if (name == "shift") {
            if (!ParseInt(value, -588, 588, faults.shiftSamples))
                return "\"" + word + "\": shift= takes a number of samples from -588 to 588";
        } else if (name == "delay") {
            if (!ParseInt(value, 0, 10000, faults.delayMs))
                return "\"" + word + "\": delay= takes milliseconds from 0 to 10000";
        } else {
            return "unknown option \"" + word + "\" (known: fail=, flip=, shift=, delay=)";
        }
    }
    return {};
}

// Whether libcdio can open `image` as a disc: parsing it is cheap next to what reading does.
bool ImageOpens(const fs::path& image) {
    const std::string ext = LowerExtension(image);
    const driver_id_t driver = ext == ".cue"   ? DRIVER_BINCUE
                               : ext == ".toc" ? DRIVER_CDRDAO
                                               : DRIVER_NRG;
    // A broken image is reported to the user as a problem line; libcdio's own complaint on
    // stderr would only repeat it.
    const cdio_log_level_t level = cdio_loglevel_default;
    cdio_loglevel_default = CDIO_LOG_ASSERT;
    const std::unique_ptr<CdIo_t, decltype(&cdio_destroy)> cdio(cdio_open(image.c_str(), driver),
                                                                &cdio_destroy);
    cdio_loglevel_default = level;
    return cdio != nullptr;
}

struct ListLine {
    int number = 0;
    std::string text;
    std::optional<DriveInfo> drive; // empty when the line gives no drive
    std::string problem;
};

// Every non-blank, non-comment line of the virtual-drives file, with its drive or its problem.
// `offered` is the number of drives that come before the first virtual one.
std::vector<ListLine> ReadVirtualDriveList(int offered) {
    std::vector<ListLine> lines;
    const fs::path listFile = VirtualDrivesFile();
    std::ifstream in(listFile);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        ListLine line{number, Trim(raw), std::nullopt, {}};
        if (line.text.empty() || line.text.front() == '#')
            continue;
        std::string pathText;
        std::string options;
        DriveFaults faults;
        if (!SplitImageLine(line.text, pathText, options)) {
            line.problem =
                LowerExtension(pathText) == ".bin"
                    ? "not a disc image: list the .cue sheet that goes with the .bin file"
                    : "not a disc image (a .cue, .toc or .nrg file)";
            lines.push_back(std::move(line));
            continue;
        }
        if (std::string why = ParseFaults(options, faults); !why.empty()) {
            line.problem = why;
            lines.push_back(std::move(line));
            continue;
        }
        fs::path image = pathText;
        if (image.is_relative())
            image = listFile.parent_path() / image;
        image = image.lexically_normal();
        std::error_code error;
        const auto duplicate = std::find_if(lines.begin(), lines.end(), [&](const ListLine& l) {
            return l.drive && l.drive->path == image.string();
        });
        if (duplicate != lines.end()) {
            line.problem = "the same image as line " + std::to_string(duplicate->number);
        } else if (!fs::exists(image, error)) {
            line.problem = "the image file does not exist";
        } else if (!fs::is_regular_file(image, error) || !std::ifstream(image).good()) {
            line.problem = "the image file cannot be read";
        } else if (!ImageOpens(image)) {
            line.problem = "the image cannot be read as a disc (is its data file beside it?)";
        } else if (offered >= kMaxDrives) {
            line.problem = "only " + std::to_string(kMaxDrives) +
                           " drives can be offered, and this would be drive " +
                           std::to_string(offered + 1);
        } else {
            ++offered;
            line.drive = DriveInfo{DriveKind::Virtual, image.string(), image.stem().string() + ": ",
                                   std::move(faults)};
        }
        lines.push_back(std::move(line));
    }
    return lines;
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

bool DriveFaults::Fails(int lba) const {
    return std::any_of(failingFrames.begin(), failingFrames.end(), [lba](const auto& range) {
        return lba >= range.first && lba <= range.second;
    });
}

std::vector<DriveInfo> ListDrives() {
    std::vector<DriveInfo> drives = PhysicalDrives();
    for (ListLine& line : ReadVirtualDriveList(static_cast<int>(drives.size())))
        if (line.drive)
            drives.push_back(std::move(*line.drive));
    return drives;
}

std::vector<DriveListProblem> VirtualDriveProblems() {
    std::vector<DriveListProblem> problems;
    for (ListLine& line : ReadVirtualDriveList(static_cast<int>(PhysicalDrives().size())))
        if (!line.drive)
            problems.push_back({line.number, std::move(line.text), std::move(line.problem)});
    return problems;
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
