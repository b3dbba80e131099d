/*
 * Keeps the CDDB settings and a ring of recently seen discs in one process-wide object behind one
 * mutex. The setters and the settings copy take the lock themselves, while the `Locked...`
 * accessors hand out bare references and rely on the caller holding it. The mutex is not
 * recursive, so a thread that holds the lock must not call a function that takes it.
 */
#include "cddb/cddb_module.h"

#include "files/xdg_paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace korvala {

namespace {

struct ModuleState {
    std::mutex mutex;
    TCddbSettings settings;
    TRecentDiscTable recent;
};

ModuleState& State() {
    static ModuleState state;
    return state;
}

std::string Cut(std::string_view text, std::size_t limit) {
    return std::string(text.substr(0, std::min(text.size(), limit)));
}

} // namespace

// Writes into the next slot and overwrites the oldest entry once the ring is full. The table has
// no lock of its own, and a disc added twice takes two slots.
void TRecentDiscTable::Add(uint32_t localKey, uint32_t discId, std::span<const int> offsets,
                           int lengthSeconds) {
    if (!written_) {
        entries_.fill(TRecentDisc{});
        written_ = true;
    }
    TRecentDisc& entry = entries_[static_cast<std::size_t>(next_)];
    entry = TRecentDisc{};
    entry.LocalKey = localKey;
    entry.DiscId = discId;
    const std::size_t count = std::min<std::size_t>(offsets.size(), kCddbMaxTracks);
    entry.TrackCount = static_cast<int>(count);
    std::copy_n(offsets.begin(), count, entry.Values.begin());
    // The length follows the last offset: with 12 tracks, offsets are in 0 to 11 and the length in
    // 12. `Values` therefore needs one slot more than `kCddbMaxTracks`.
    entry.Values[count] = lengthSeconds;
    next_ = (next_ + 1) % kEntries;
}

// Searches in slot order, not by age, so of two matches the lower slot wins. The pointer leads
// into the table, where a later Add can overwrite the entry; use it only under the lock.
template <typename Match> const TRecentDisc* TRecentDiscTable::FindFirst(Match match) const {
    if (!written_)
        return nullptr;
    const auto it = std::find_if(entries_.begin(), entries_.end(), match);
    return it == entries_.end() ? nullptr : &*it;
}

const TRecentDisc* TRecentDiscTable::FindByLocalKey(uint32_t localKey) const {
    return FindFirst([&](const TRecentDisc& entry) { return entry.LocalKey == localKey; });
}

const TRecentDisc* TRecentDiscTable::FindByDiscId(uint32_t discId) const {
    return FindFirst([&](const TRecentDisc& entry) { return entry.DiscId == discId; });
}

std::string PlusEncode(std::string_view text) {
    std::string out(text);
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i] == '@' || out[i] == ' ')
            out[i] = '+';
    }
    return out;
}

void SetCddbNetworkBounds(const net::HttpBounds& bounds) {
    auto lock = LockCddbModule();
    LockedCddbSettings().NetworkBounds = bounds;
}

void SetCddbOption(TCddbOption option, std::string_view text, int number) {
    auto lock = LockCddbModule();
    TCddbSettings& s = LockedCddbSettings();
    switch (option) {
    case TCddbOption::ServerHost:
        s.ServerHost = Cut(text, 254);
        break;
    case TCddbOption::CgiPath:
        s.CgiPath = Cut(text, 79);
        break;
    case TCddbOption::ServerPort:
        s.ServerPort = number;
        break;
    case TCddbOption::HelloEmail:
        s.HelloEmail = PlusEncode(Cut(text, 63));
        break;
    case TCddbOption::ClientName:
        s.ClientName = PlusEncode(Cut(text, 59));
        break;
    case TCddbOption::UseLocalDatabase:
        s.UseLocalDatabase = number != 0;
        break;
    }
}

TCddbSettings CddbSettings() {
    auto lock = LockCddbModule();
    return LockedCddbSettings();
}

std::string LocalDatabasePath() {
    return files::DataDir() + "/cdplayer.ini";
}

void ResetCddbModule() {
    auto lock = LockCddbModule();
    State().settings = TCddbSettings{};
    State().recent = TRecentDiscTable{};
}

// The lock lasts as long as the returned object, so it must be kept in a named variable; a
// discarded result unlocks at once.
std::unique_lock<std::mutex> LockCddbModule() {
    return std::unique_lock<std::mutex>(State().mutex);
}

TCddbSettings& LockedCddbSettings() {
    return State().settings;
}

TRecentDiscTable& LockedRecentDiscs() {
    return State().recent;
}

} // namespace korvala
