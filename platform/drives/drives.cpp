/*
 * Builds the list of CD drives on offer: real device nodes first, then the disc images named in a
 * text file, each with optional read faults. ReadVirtualDriveList turns each line of that file
 * into a drive or a problem, and CheckImageText decides whether an image is usable by checking its
 * sheet and data files and then test-reading its tracks through libcdio. The image path stays the
 * key of a virtual drive, while the path libcdio should open is handed back separately as
 * `source`. Tray states, listeners and staged folders are shared by the whole process behind
 * mutexes. libcdio's errors pass through a text kept per thread, so a caller clears it before a
 * libcdio call and takes it afterwards on the same thread.
 */
#include "drives/drives.h"

#include "files/atomic_file.h"
#include "files/unique_fd.h"
#include "files/xdg_paths.h"

#include <algorithm>
#include <cctype>
#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace korvala::drives {

namespace fs = std::filesystem;

namespace {

// A text for the user in the "Drives" translation context; `source` is a QT_TRANSLATE_NOOP.
template <typename... Args> UserText Say(const char* source, Args&&... args) {
    return UserText::Format("Drives", source, std::forward<Args>(args)...);
}

// Lets unique_ptr own the whole array libcdio returns, strings included; plain delete would not
// match how it was allocated.
struct CdioDeviceListDeleter {
    void operator()(char** list) const { cdio_free_device_list(list); }
};

// Blanks inside the text stay. The carriage return counts as a blank, so a list saved with CRLF
// line ends parses the same; a text of blanks only gives an empty string, which the caller skips.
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
    // The list has no length of its own: a null pointer ends it.
    for (char** entry = list.get(); *entry != nullptr; ++entry) {
        // /dev/cdrom and /dev/sr0 are often one drive: list it once, under its real node.
        std::error_code error;
        // Resolving symbolic links is what makes two names of one drive compare equal below. When
        // that fails, the name is kept as libcdio gave it, so the drive is still listed.
        fs::path node = fs::canonical(*entry, error);
        if (error)
            node = *entry;
        const bool seen = std::any_of(drives.begin(), drives.end(),
                                      [&](const DriveInfo& d) { return d.path == node.string(); });
        if (!seen)
            drives.push_back(
                {DriveKind::Physical, node.string(), node.filename().string() + ": ", {}, {}});
    }
    return drives;
}

// The dot is part of the result: "Disc.CUE" gives ".cue", and a name without an extension gives an
// empty string. The detour through unsigned char is needed because tolower is undefined for
// negative char values.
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
    // Quotes are for paths the word scan below would cut too early, such as one with ".cue " in
    // the middle of a folder name. A missing closing quote returns false and leaves `path`
    // untouched.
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
    // `end` is one past a candidate path, and four characters is the shortest that can hold an
    // extension. For "my disc.cue fail=3" the scan stops at end = 11: the next character is a
    // blank and the last four are ".cue", so the blank inside the name does no harm. "a.cue.toc"
    // is not cut at 5, because a dot follows there.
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
    // The whole text goes back as the path even on failure, so that the caller can look at its
    // extension and give a better hint for a .bin file.
    path = text;
    options.clear();
    return false;
}

// Accepts a number only when the whole text is one and it lies in [low, high]; `value` is left
// alone otherwise.
bool ParseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno alone and never clears it, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Fault options ("fail=1,5-9 flip=10 shift=3"); an empty text on success, else why not.
UserText ParseFaults(const std::string& options, DriveFaults& faults) {
    constexpr int kMaxLba = 100 * 60 * 75; // frames of a 100-minute disc
    std::istringstream words(options);
    std::string word;
    std::vector<std::string> seen;
    // Options are split at blanks, so no value may hold one: "fail=1, 5" would be read as
    // "fail=1," and an unknown option "5". On an error `faults` may already hold the options
    // before it, so a caller must drop it.
    while (words >> word) {
        const auto equals = word.find('=');
        const std::string name = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (std::find(seen.begin(), seen.end(), name) != seen.end())
            return Say(QT_TRANSLATE_NOOP("Drives", "option \"%1\" is given twice"), name);
        seen.push_back(name);
        if (name == "fail" || name == "drift") {
            auto& ranges = name == "fail" ? faults.failingFrames : faults.driftingFrames;
            std::istringstream items(value);
            std::string item;
            while (std::getline(items, item, ',')) {
                // The search starts at the second character, so a leading minus is not taken for a
                // range: "-5" goes to ParseInt whole and is refused as below 0.
                const auto dash = item.find('-', 1);
                int first = 0;
                int last = 0;
                // A single frame becomes a range of one, so "1,5-9" gives (1,1) and (5,9), both
                // ends included. The second number is parsed with the first as its lower bound,
                // which refuses "9-5"; an empty half, as in "5-", fails in ParseInt.
                const bool ok = dash == std::string::npos
                                    ? ParseInt(item, 0, kMaxLba, first) && (last = first, true)
                                    : ParseInt(item.substr(0, dash), 0, kMaxLba, first) &&
                                          ParseInt(item.substr(dash + 1), first, kMaxLba, last);
                if (!ok)
                    return Say(
                        QT_TRANSLATE_NOOP("Drives",
                                          "\"%1\": %2= takes frame numbers or first-last ranges"),
                        word, name);
                ranges.emplace_back(first, last);
            }
            // Reached with no range when the option has no value ("fail=" or just "fail"), since
            // the loop above then never runs.
            if (ranges.empty())
                return Say(QT_TRANSLATE_NOOP(
                               "Drives", "\"%1\": %2= takes frame numbers or first-last ranges"),
                           word, name);
        } else if (name == "flip") {
            if (!ParseInt(value, 0, 100, faults.flipPercent))
                return Say(
                    QT_TRANSLATE_NOOP("Drives", "\"%1\": flip= takes a percentage from 0 to 100"),
                    word);
        } else if (name == "shift") {
            if (!ParseInt(value, -588, 588, faults.shiftSamples))
                return Say(
                    QT_TRANSLATE_NOOP("Drives",
                                      "\"%1\": shift= takes a number of samples from -588 to 588"),
                    word);
        } else if (name == "offset") {
            if (!ParseInt(value, -kMaxReadOffset, kMaxReadOffset, faults.offsetSamples))
                return Say(
                    QT_TRANSLATE_NOOP("Drives",
                                      "\"%1\": offset= takes a number of samples from -%2 to %3"),
                    word, kMaxReadOffset, kMaxReadOffset);
        } else if (name == "delay") {
            if (!ParseInt(value, 0, 10000, faults.delayMs))
                return Say(QT_TRANSLATE_NOOP("Drives",
                                             "\"%1\": delay= takes milliseconds from 0 to 10000"),
                           word);
        } else {
            return Say(
                QT_TRANSLATE_NOOP(
                    "Drives",
                    "unknown option \"%1\" (known: fail=, flip=, shift=, offset=, delay=, drift=)"),
                word);
        }
    }
    return {};
}

// libcdio's log handler: keeps the last error of the thread and says nothing. libcdio's own
// handler ends the process on any error (an I/O error while reading an image is one).
thread_local std::string t_cdioError;

// Lower levels, warnings among them, are dropped. A later error overwrites an earlier one, so one
// call that logs several leaves the last.
void KeepCdioLog(cdio_log_level_t level, const char message[]) {
    if (level >= CDIO_LOG_ERROR)
        t_cdioError = message != nullptr ? message : "unknown error";
}

constexpr std::size_t kSheetLimit = std::size_t{1} << 20; // a sheet is a page of text
constexpr int kMaxDiscFrames = 100 * 60 * 75;             // nothing on a CD lies beyond 100 min

// The data files a sheet names, in order: the word after FILE (CUE) or FILE / AUDIOFILE /
// DATAFILE (cdrdao TOC), quoted or not. With `rewritten`, the sheet again with every one of them
// replaced by `absolute(name)`.
std::vector<std::string>
SheetDataFiles(const std::string& text, bool toc,
               const std::function<std::string(const std::string&)>& absolute,
               std::string* rewritten) {
    std::vector<std::string> names;
    std::size_t start = 0;
    // Walks the text by hand and not with getline, so that the rewritten sheet keeps its line ends
    // exactly, including whether the last line has one.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        std::string out = line;
        std::size_t at = line.find_first_not_of(" \t");
        // A line with no blank after its first word names no file, so wordEnd stays npos for it
        // and the line is passed over.
        std::size_t wordEnd = at == std::string::npos ? at : line.find_first_of(" \t", at);
        if (at != std::string::npos && wordEnd != std::string::npos) {
            std::string word = line.substr(at, wordEnd - at);
            std::transform(word.begin(), word.end(), word.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            // Keywords match in any case. AUDIOFILE and DATAFILE count only in a TOC file; in a
            // cue sheet such a line is left as it is.
            if (word == "FILE" || (toc && (word == "AUDIOFILE" || word == "DATAFILE"))) {
                const std::size_t nameStart = line.find_first_not_of(" \t", wordEnd);
                if (nameStart != std::string::npos) {
                    std::size_t nameEnd;
                    std::string name;
                    if (line[nameStart] == '"') {
                        // A quote that is never closed leaves nameEnd at npos and the name empty,
                        // so the line names no file and is copied unchanged.
                        nameEnd = line.find('"', nameStart + 1);
                        if (nameEnd != std::string::npos) {
                            name = line.substr(nameStart + 1, nameEnd - nameStart - 1);
                            // Steps over the closing quote, so the rest of the line follows the
                            // new name without a second one: AUDIOFILE "x.wav" 0 in folder /d
                            // becomes AUDIOFILE "/d/x.wav" 0.
                            ++nameEnd;
                        }
                    } else {
                        // The carriage return ends the name too; with CRLF line ends it would
                        // otherwise become part of an unquoted name at the end of the line, and
                        // the file would not be found.
                        nameEnd = line.find_first_of(" \t\r", nameStart);
                        if (nameEnd == std::string::npos)
                            nameEnd = line.size();
                        name = line.substr(nameStart, nameEnd - nameStart);
                    }
                    if (!name.empty() && nameEnd != std::string::npos) {
                        names.push_back(name);
                        if (rewritten != nullptr)
                            out = line.substr(0, nameStart) + "\"" + absolute(name) + "\"" +
                                  line.substr(nameEnd);
                    }
                }
            }
        }
        if (rewritten != nullptr)
            *rewritten += out + (end < text.size() ? "\n" : "");
        start = end + 1;
    }
    return names;
}

// Private folders that lead libcdio to the right data file, one per sheet text, removed when
// the process ends.
struct StagedImages {
    // Guards `folders`, and is held while a folder is being filled.
    std::mutex mutex;
    std::map<std::string, fs::path> folders;
    // Uses the remove_all that reports through an error code, because an exception leaving a
    // destructor would end the process. Links inside a folder are removed as links; what they
    // point to is not touched.
    ~StagedImages() {
        for (const auto& [key, folder] : folders) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }
};

// Made on first use, so the clean-up at process end exists once something has been staged.
StagedImages& Staged() {
    static StagedImages staged;
    return staged;
}

// A private folder keyed by `key`, made by `fill` the first time; empty on failure.
fs::path StagedFolder(const std::string& key, const std::function<bool(const fs::path&)>& fill) {
    // Held through `fill`, so two threads asking for the same key get one folder and the second
    // never sees it half filled. The mutex is not recursive: `fill` must not call StagedFolder.
    std::lock_guard lock(Staged().mutex);
    if (const auto it = Staged().folders.find(key); it != Staged().folders.end())
        return it->second;
    std::error_code ec;
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string, and creates the folder with access for its owner only.
    std::string pattern = (fs::temp_directory_path(ec) / "korvala-disc-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr)
        return {};
    const fs::path folder = pattern;
    // A folder that could not be filled is removed and not recorded, so the next call with the
    // same key tries again.
    if (!fill(folder)) {
        fs::remove_all(folder, ec);
        return {};
    }
    Staged().folders.emplace(key, folder);
    return folder;
}

// Picks the driver by extension and does not leave libcdio to guess. Staged files keep .cue or
// .toc in their names for this reason.
driver_id_t DriverOf(const fs::path& image) {
    const std::string ext = LowerExtension(image);
    return ext == ".cue" ? DRIVER_BINCUE : ext == ".toc" ? DRIVER_CDRDAO : DRIVER_NRG;
}

using CdioHandle = std::unique_ptr<CdIo_t, decltype(&cdio_destroy)>;

// Why the open disc's tracks cannot be read as they are laid out; empty when they can.
UserText CheckTracks(CdIo_t* cdio) {
    // Runs from cheap checks to costly ones: the layout is tested first, so the test reads below
    // work on positions already known to be in order and within the disc.
    const track_t first = cdio_get_first_track_num(cdio);
    const track_t count = cdio_get_num_tracks(cdio);
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0)
        return Say(QT_TRANSLATE_NOOP("Drives", "the image lists no tracks"));
    const lsn_t leadOut = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
    if (leadOut == CDIO_INVALID_LSN || leadOut <= 0)
        return Say(
            QT_TRANSLATE_NOOP("Drives", "the image holds no audio (its data file is empty)"));
    if (leadOut > kMaxDiscFrames)
        return Say(QT_TRANSLATE_NOOP("Drives", "the image is longer than any CD (%1 frames)"),
                   leadOut);
    // Starts at -1 so that a first track at frame 0 passes. Starts must strictly rise: 0, 15000,
    // 15000 is refused at the third track, since the second would have no frames.
    lsn_t previous = -1;
    // The counter is an int because track_t is an 8-bit type; the narrowing is done per call.
    for (int t = first; t < first + count; ++t) {
        const auto track = static_cast<track_t>(t);
        const lsn_t start = cdio_get_track_lsn(cdio, track);
        if (start == CDIO_INVALID_LSN || start < 0 || start > kMaxDiscFrames)
            return Say(QT_TRANSLATE_NOOP("Drives", "track %1 has no valid start"), t);
        if (start <= previous)
            return Say(
                QT_TRANSLATE_NOOP(
                    "Drives",
                    "track %1 starts before the track ahead of it ends (its INDEX goes backwards)"),
                t);
        if (start >= leadOut)
            return Say(QT_TRANSLATE_NOOP("Drives", "the data file ends before track %1 begins"), t);
        previous = start;
    }
    // The last frame of every track, so data cut short shows now and not as a silent rip.
    std::vector<uint8_t> frame(CDIO_CD_FRAMESIZE_RAW);
    for (int t = first; t < first + count; ++t) {
        const auto track = static_cast<track_t>(t);
        // A track ends where the next one starts, and the last at the lead-out. With starts 0 and
        // 15000 and a lead-out of 30000, the frames read are 14999 and 29999.
        const lsn_t next = t + 1 < first + count ? cdio_get_track_lsn(cdio, track + 1) : leadOut;
        // Drops any earlier message, so that what is taken after the read belongs to this read.
        TakeCdioError();
        const bool read =
            cdio_read_audio_sectors(cdio, frame.data(), next - 1, 1) == DRIVER_OP_SUCCESS;
        const std::string error = TakeCdioError();
        // A logged error counts as a failure even when the call reports success. With a failure
        // and no message, the likely cause is named instead.
        if (!read || !error.empty())
            return error.empty()
                       ? Say(QT_TRANSLATE_NOOP("Drives", "the audio of track %1 cannot be read "
                                                         "(the data file ends before it does)"),
                             t)
                       : Say(QT_TRANSLATE_NOOP("Drives",
                                               "the audio of track %1 cannot be read: %2"),
                             t, error);
    }
    return {};
}

// Whether libcdio can open `source` as a disc whose tracks can be read; why not otherwise.
UserText OpenAndCheck(const fs::path& source, driver_id_t driver) {
    // Must come before the open: it installs the log handler, without which a libcdio error would
    // end the process.
    InitCdio();
    TakeCdioError();
    // Held for the open alone, so the much slower track reads of CheckTracks do not keep other
    // threads from opening their drives.
    std::unique_lock openLock(CdioOpenMutex());
    const CdioHandle cdio(cdio_open(source.c_str(), driver), &cdio_destroy);
    openLock.unlock();
    if (!cdio) {
        const std::string error = TakeCdioError();
        return error.empty()
                   ? Say(QT_TRANSLATE_NOOP("Drives", "the image cannot be read as a disc"))
                   : Say(QT_TRANSLATE_NOOP("Drives", "the image cannot be read as a disc (%1)"),
                         error);
    }
    return CheckTracks(cdio.get());
}

constexpr std::size_t kListLimit = std::size_t{1} << 20;

// One line of the list and what became of it. `drive` and `problem` exclude each other: a line
// with no drive has its reason in `problem`.
struct ListLine {
    // Counted from 1 over every line of the file, blank and comment lines included, so it matches
    // what an editor shows. 0 stands for the list as a whole when it cannot be read.
    int number = 0;
    std::string text;
    std::optional<DriveInfo> drive; // empty when the line gives no drive
    UserText problem;
};

// Every non-blank, non-comment line of the virtual-drives file, with its drive or its problem.
// `offered` is the number of drives that come before the first virtual one.
std::vector<ListLine> ReadVirtualDriveList(int offered) {
    std::vector<ListLine> lines;
    const fs::path listFile = VirtualDrivesFile();
    std::string text;
    bool missing = false;
    if (const files::FileResult read =
            files::ReadWholeFile(listFile.string(), text, missing, kListLimit);
        !read) {
        lines.push_back(
            {0, listFile.string(), std::nullopt,
             Say(QT_TRANSLATE_NOOP("Drives", "the list of virtual drives cannot be read: %1"),
                 read.Why())});
        return lines;
    }
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        ListLine line{number, Trim(raw), std::nullopt, {}};
        if (line.text.empty() || line.text.front() == '#')
            continue;
        std::string pathText;
        std::string options;
        std::string source;
        // Made anew for each line, so options never carry over from one drive to the next.
        DriveFaults faults;
        if (!SplitImageLine(line.text, pathText, options)) {
            line.problem =
                LowerExtension(pathText) == ".bin"
                    ? Say(QT_TRANSLATE_NOOP(
                          "Drives",
                          "not a disc image: list the .cue sheet that goes with the .bin file"))
                    : Say(QT_TRANSLATE_NOOP("Drives",
                                            "not a disc image (a .cue, .toc or .nrg file)"));
            lines.push_back(std::move(line));
            continue;
        }
        if (UserText why = ParseFaults(options, faults); !why.empty()) {
            line.problem = why;
            lines.push_back(std::move(line));
            continue;
        }
        fs::path image = pathText;
        if (image.is_relative())
            image = listFile.parent_path() / image;
        // Gives one spelling to paths that differ only in "." and ".." parts, so "x/../a.cue" and
        // "a.cue" are found to be the same image. This spelling is also the key of the drive's
        // tray state.
        image = image.lexically_normal();
        std::error_code error;
        // Only lines that gave a drive count as duplicates, so an image refused on one line is
        // judged again on a later one. The tests below run from cheap to costly, and the first
        // that fails decides the message.
        const auto duplicate = std::find_if(lines.begin(), lines.end(), [&](const ListLine& l) {
            return l.drive && l.drive->path == image.string();
        });
        if (duplicate != lines.end()) {
            line.problem =
                Say(QT_TRANSLATE_NOOP("Drives", "the same image as line %1"), duplicate->number);
        } else if (!fs::exists(image, error)) {
            line.problem = Say(QT_TRANSLATE_NOOP("Drives", "the image file does not exist"));
        } else if (UserText why = CheckImageText(image.string(), source); !why.empty()) {
            line.problem = std::move(why);
        } else if (offered >= kMaxDrives) {
            line.problem =
                Say(QT_TRANSLATE_NOOP("Drives",
                                      "only %1 drives can be offered, and this would be drive %2"),
                    kMaxDrives, offered + 1);
        } else {
            // Counts accepted lines only, so a bad line uses up no place. With two physical
            // drives, the first good line is the third drive, however many bad lines come before
            // it.
            ++offered;
            line.drive = DriveInfo{DriveKind::Virtual, image.string(), image.stem().string() + ": ",
                                   std::move(faults), source};
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// What a virtual drive remembers between calls. It is kept by image path and not in DriveInfo, so
// it survives the list being read again.
struct VirtualState {
    bool trayOpen = false;
    bool locked = false;
    // Goes up by one each time the tray really moves: an eject followed by a load takes it from 0
    // to 2. A reader that keeps the last value can tell that the disc may have changed.
    unsigned generation = 0;
};

// `mutex` guards every other member. It is not recursive, so no function that takes it may be
// called while it is held.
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
    // Copied under the lock and called after it is released; the vector also stays intact if a
    // listener adds or removes listeners while it runs.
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
        // A lock stops opening only; a locked drive can still be closed. This test comes first, so
        // a locked drive refuses to open even when its tray is open already.
        if (open && state.locked)
            return false;
        // The tray is already where it should be: success, but no new generation and no
        // notification, so repeated requests do not look like disc changes.
        if (state.trayOpen == open)
            return true;
        state.trayOpen = open;
        ++state.generation;
    }
    NotifyListeners();
    return true;
}

} // namespace

void InitCdio() {
    // libcdio sets up its driver table on first use without a lock, and drives are opened
    // from several threads.
    static std::once_flag once;
    std::call_once(once, [] {
        // The handler is in place before cdio_init, so that an error logged during the set-up
        // already goes to it.
        cdio_log_set_handler(KeepCdioLog);
        cdio_loglevel_default = CDIO_LOG_ERROR;
        cdio_init();
    });
}

// Every thread that opens a disc through libcdio has to take this same mutex; OpenAndCheck holds
// it around cdio_open.
std::mutex& CdioOpenMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string TakeCdioError() {
    // Reading the text also clears it, so calling this and ignoring the result is the way to drop
    // an old message before a libcdio call.
    return std::exchange(t_cdioError, std::string());
}

std::string CheckImage(const std::string& image, std::string& source) {
    return CheckImageText(image, source).English();
}

UserText CheckImageText(const std::string& imagePath, std::string& source) {
    const fs::path image = fs::path(imagePath).lexically_normal();
    // Set before any check, so `source` names the image itself unless staging replaces it at the
    // end.
    source = image.string();
    UserText why;
    long long size = 0;
    files::UniqueFd sheet(files::OpenRegularFile(image.string(), why, &size));
    if (!sheet)
        return Say(QT_TRANSLATE_NOOP("Drives", "the image file cannot be read: %1"), why);
    const std::string ext = LowerExtension(image);
    if (ext == ".nrg") {
        if (size == 0)
            return Say(QT_TRANSLATE_NOOP("Drives", "the image file is empty"));
        return OpenAndCheck(image, DRIVER_NRG);
    }
    // Checked before the text is read, so a large data file renamed to .cue is turned away without
    // being loaded.
    if (static_cast<unsigned long long>(size) > kSheetLimit)
        return Say(QT_TRANSLATE_NOOP(
                       "Drives", "the sheet is too large to be a cue sheet or TOC file (%1 bytes)"),
                   size);
    std::string text;
    bool missing = false;
    if (const files::FileResult read =
            files::ReadWholeFile(image.string(), text, missing, kSheetLimit);
        !read || missing)
        return Say(QT_TRANSLATE_NOOP("Drives", "the image file cannot be read: %1"),
                   missing ? Say(QT_TRANSLATE_NOOP("Drives", "it is gone")) : read.Why());
    sheet.Reset();

    // Data files are named relative to the sheet's folder, never to the current one.
    const fs::path folder = fs::absolute(image).parent_path();
    // The same name always gives the same absolute path, which the duplicate search and the
    // rewritten sheet both rely on. In /music/a.cue, "../b.bin" becomes /b.bin.
    const auto absolute = [&](const std::string& name) {
        const fs::path p(name);
        return (p.is_absolute() ? p : folder / p).lexically_normal().string();
    };
    const bool toc = ext == ".toc";
    std::string rewritten;
    const std::vector<std::string> named =
        SheetDataFiles(text, toc, absolute, toc ? &rewritten : nullptr);
    if (named.empty())
        return Say(QT_TRANSLATE_NOOP("Drives", "the sheet names no data file (no FILE line)"));
    // A TOC file usually names its data file once per track, so names are reduced to distinct
    // paths before they are counted and opened.
    std::vector<std::string> files;
    for (const std::string& name : named)
        if (std::find(files.begin(), files.end(), absolute(name)) == files.end())
            files.push_back(absolute(name));
    if (!toc && files.size() > 1)
        return Say(QT_TRANSLATE_NOOP(
                       "Drives",
                       "the sheet names %1 data files; only sheets with one data file can be read"),
                   files.size());
    // Each file is opened here first, so that the message can name the file at fault; libcdio's
    // own error need not.
    for (const std::string& file : files) {
        long long dataSize = 0;
        files::UniqueFd data(files::OpenRegularFile(file, why, &dataSize));
        if (!data)
            return Say(QT_TRANSLATE_NOOP("Drives", "the data file \"%1\" cannot be read: %2"), file,
                       why);
        if (dataSize == 0)
            return Say(QT_TRANSLATE_NOOP("Drives", "the data file \"%1\" is empty"), file);
    }

    if (toc) {
        // The rewritten sheet puts each path between quote marks, so a quote inside a path would
        // end the name early.
        if (std::any_of(files.begin(), files.end(),
                        [](const std::string& f) { return f.find('"') != std::string::npos; }))
            return Say(QT_TRANSLATE_NOOP(
                "Drives", "a data file's path holds a quote mark, which a TOC file cannot name"));
        // libcdio takes a TOC file's data file names relative to the current folder: it reads
        // a private copy of the sheet that names them by their full paths.
        const fs::path staged =
            StagedFolder(image.string() + '\n' + rewritten, [&](const fs::path& dir) {
                return files::WriteFileAtomically((dir / "disc.toc").string(), rewritten)
                    .error.empty();
            });
        if (staged.empty())
            return Say(QT_TRANSLATE_NOOP(
                "Drives",
                "the image cannot be prepared for reading (no private temporary folder)"));
        // From here on libcdio sees the staged copy, while the drive keeps the path of the
        // original image as its own.
        source = (staged / "disc.toc").string();
    } else {
        // libcdio reads the sheet's name with .bin for .cue, whatever the FILE line says.
        std::string expected = image.string();
        // Only all-lower and all-upper extensions have a known partner: a.cue goes with a.bin and
        // A.CUE with A.BIN. A mixed form such as "Cue" is always staged.
        const bool plainCase =
            expected.size() > 4 && (expected.compare(expected.size() - 3, 3, "cue") == 0 ||
                                    expected.compare(expected.size() - 3, 3, "CUE") == 0);
        if (plainCase)
            expected.replace(expected.size() - 3, 3,
                             expected.compare(expected.size() - 3, 3, "cue") == 0 ? "bin" : "BIN");
        std::error_code ec;
        // Compares the files themselves and not their names, so a link to the right data file will
        // do. It also reports an error when the expected .bin does not exist, and that leads to
        // staging too.
        if (!plainCase || !fs::equivalent(expected, files.front(), ec) || ec) {
            const std::string sheetPath = fs::absolute(image).string();
            // For a.cue that names "track.bin", the folder gets disc.cue and disc.bin, the pair of
            // names libcdio looks for. They are links, so no audio is copied, and later edits to
            // the sheet show through without a new key. Both targets are absolute, because a
            // relative link is resolved from the folder it lies in.
            const fs::path staged =
                StagedFolder(sheetPath + '\n' + files.front(), [&](const fs::path& dir) {
                    std::error_code linkError;
                    fs::create_symlink(sheetPath, dir / "disc.cue", linkError);
                    if (!linkError)
                        fs::create_symlink(files.front(), dir / "disc.bin", linkError);
                    return !linkError;
                });
            if (staged.empty())
                return Say(QT_TRANSLATE_NOOP(
                    "Drives",
                    "the image cannot be prepared for reading (no private temporary folder)"));
            source = (staged / "disc.cue").string();
        }
    }
    return OpenAndCheck(source, DriverOf(source));
}

UserText DriveListProblemsMessage(const std::vector<DriveListProblem>& problems,
                                  std::size_t shown) {
    // Falls back to the plain reason for a problem that carries no translatable text.
    const auto why = [](const DriveListProblem& problem) {
        return problem.why.empty() ? UserText::Plain(problem.reason) : problem.why;
    };
    // An unreadable list is reported alone, since no line of it was looked at.
    if (!problems.empty() && problems.front().line == 0)
        return UserText::Joined(
            {UserText::Plain(VirtualDrivesFile() + ": "), why(problems.front())});
    std::vector<UserText> parts{
        Say(QT_TRANSLATE_NOOP("Drives", "Some lines of %1 give no drive:"), VirtualDrivesFile()),
        UserText::Plain("\n")};
    for (std::size_t i = 0; i < problems.size() && i < shown; ++i) {
        const DriveListProblem& problem = problems[i];
        parts.push_back(UserText::Plain("\n"));
        if (problem.line != 0) {
            parts.push_back(
                Say(QT_TRANSLATE_NOOP("Drives", "Line %1: %2"), problem.line, problem.text));
            parts.push_back(UserText::Plain("\n    "));
        }
        parts.push_back(why(problem));
    }
    // With 12 problems and `shown` at 10, the text ends with "... and 2 more lines".
    if (problems.size() > shown) {
        parts.push_back(UserText::Plain("\n\n"));
        parts.push_back(
            Say(QT_TRANSLATE_NOOP("Drives", "... and %1 more lines"), problems.size() - shown));
    }
    return UserText::Joined(std::move(parts));
}

std::string DriveListProblemsText(const std::vector<DriveListProblem>& problems,
                                  std::size_t shown) {
    return DriveListProblemsMessage(problems, shown).English();
}

std::string VirtualDrivesFile() {
    return files::ConfigDir() + "/virtual-drives";
}

// Both ends of a range belong to it: "fail=5-9" covers frames 5, 6, 7, 8 and 9.
bool DriveFaults::Fails(int lba) const {
    return std::any_of(failingFrames.begin(), failingFrames.end(), [lba](const auto& range) {
        return lba >= range.first && lba <= range.second;
    });
}

bool DriveFaults::Drifts(int lba) const {
    return std::any_of(driftingFrames.begin(), driftingFrames.end(), [lba](const auto& range) {
        return lba >= range.first && lba <= range.second;
    });
}

std::vector<DriveInfo> ListDrives() {
    std::vector<DriveInfo> drives = PhysicalDrives();
    // Virtual drives follow the physical ones, whose number is passed on so that the limit covers
    // both. Every call reads the list again and test-reads its images, which makes this costly to
    // call often.
    for (ListLine& line : ReadVirtualDriveList(static_cast<int>(drives.size())))
        if (line.drive)
            drives.push_back(std::move(*line.drive));
    return drives;
}

std::vector<DriveListProblem> VirtualDriveProblems() {
    std::vector<DriveListProblem> problems;
    // Uses the same reading and the same drive count as ListDrives, so the two agree on which
    // lines are bad as long as nothing changes in between. The English text is taken before the
    // problem is moved from; a braced list is evaluated left to right, so the order of these
    // fields matters.
    for (ListLine& line : ReadVirtualDriveList(static_cast<int>(PhysicalDrives().size())))
        if (!line.drive)
            problems.push_back({line.number, std::move(line.text), line.problem.English(),
                                std::move(line.problem)});
    return problems;
}

bool VirtualTrayOpen(const std::string& image) {
    return StateOf(image).trayOpen;
}

bool VirtualDiscPresent(const std::string& image) {
    if (VirtualTrayOpen(image))
        return false;
    // Asks the file system each time, so an image deleted while its tray is closed reads as no
    // disc. That changes neither the generation nor calls a listener.
    std::error_code error;
    return fs::is_regular_file(image, error);
}

bool VirtualEject(const std::string& image) {
    return MoveTray(image, true);
}

bool VirtualLoad(const std::string& image) {
    return MoveTray(image, false);
}

// Changes the lock alone: the tray does not move, the generation stays and no listener is called.
// The result is always true.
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
    // Ids start at 1 and are not handed out again after a removal, so a caller can use 0 for "no
    // listener".
    const int id = State().nextListener++;
    State().listeners.emplace(id, std::move(listener));
    return id;
}

void RemoveMediaListener(int id) {
    std::lock_guard lock(State().mutex);
    // Erasing an id that is unknown or already removed does nothing.
    State().listeners.erase(id);
}

} // namespace korvala::drives
