#pragma once

// Records shared by the whole CDDB module. Texts are ISO-8859-1 bytes (protocol level 5).

#include "net/http_exchange.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvala {

// Result codes of the module's operations.
inline constexpr int kCddbSuccess = 1;
inline constexpr int kCddbFailure = 4;      // failure or nothing found
inline constexpr int kCddbNoConnection = 8; // no route to the server
// The server refused the connection, could not be reached or sent nothing: no answer about the
// disc at all, so not the same as an unknown disc.
inline constexpr int kCddbUnreachable = 16;

// Size of every buffer that holds a reply or an entry text. Real entries with their offset
// comments run to several KiB, so this leaves ample room.
inline constexpr std::size_t kCddbReplySize = 256 * 1024;

inline constexpr int kCddbMaxTracks = 99;

// A disc as a query names it and the local database keys it; the core's Disc makes it.
struct TCddbDiscInfo {
    uint32_t DiscId = 0;
    int TrackCount = 0;
    std::vector<int> Offsets; // frames, lead-in included
    int LengthSeconds = 0;
    uint32_t LocalKey = 0; // of the cdplayer.ini section
};

struct TCddbMatch {
    std::string Category; // up to 11 characters; "cdplayerini" for a local entry
    std::string DiscId;   // up to 8 hexadecimal digits
    std::string Artist;   // up to 80 characters
    std::string Title;    // up to 80 characters
};

inline constexpr char kLocalCategory[] = "cdplayerini";

// On entry Count is the capacity the caller offers (never more than Matches holds); on return
// the number of matches filled.
struct TCddbMatchList {
    int Count = 0;
    std::vector<TCddbMatch> Matches;
};

// How long a connect, and each wait for reply data, may last.
inline constexpr std::chrono::milliseconds kCddbNetworkTimeout{5000};
// How long one exchange may last as a whole, so a server that trickles its reply a few bytes
// at a time cannot hold the lookup.
inline constexpr std::chrono::milliseconds kCddbExchangeTimeout{30000};
inline constexpr net::HttpBounds kCddbBounds{kCddbNetworkTimeout, kCddbExchangeTimeout};

struct TCddbSettings {
    std::string ServerHost; // up to 254 characters
    std::string CgiPath;    // up to 79
    int ServerPort = 0;     // its low 16 bits are the TCP port
    std::string HelloEmail; // up to 63, plus-encoded
    std::string ClientName; // up to 59, plus-encoded
    bool UseLocalDatabase = true;
    int ProtocolLevel = 5;
    net::HttpBounds NetworkBounds = kCddbBounds; // no option sets it; tests shorten it
};

inline constexpr char kCddbClientName[] = "Korvala 1.0";

enum class TCddbOption {
    ServerHost,
    CgiPath,
    ServerPort,
    HelloEmail,
    ClientName,
    UseLocalDatabase
};

struct TRecentDisc {
    uint32_t LocalKey = 0;
    uint32_t DiscId = 0;
    int TrackCount = 0;
    std::array<int, 100> Values{}; // TrackCount offsets, then the length in seconds
};

// The last 20 discs the module identified, written in ring order; a search takes the first
// entry from index 0 that matches, whatever its age.
class TRecentDiscTable {
public:
    static constexpr int kEntries = 20;

    void Add(uint32_t localKey, uint32_t discId, std::span<const int> offsets, int lengthSeconds);
    const TRecentDisc* FindByLocalKey(uint32_t localKey) const;
    const TRecentDisc* FindByDiscId(uint32_t discId) const;
    const TRecentDisc& Entry(int index) const { return entries_[static_cast<std::size_t>(index)]; }
    bool Written() const { return written_; }

private:
    template <typename Match> const TRecentDisc* FindFirst(Match match) const;

    std::array<TRecentDisc, kEntries> entries_{};
    int next_ = 0;
    bool written_ = false;
};

// What an entry text gives.
struct TCddbDiscRecord {
    std::string Artist;
    std::string Album;
    std::string Year;
    std::string Genre;                                   // at most 31 characters
    std::vector<std::optional<std::string>> TrackTitles; // one per track index asked for
};

} // namespace korvala
