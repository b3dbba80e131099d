/*
 * Finds the entries that match a disc and fetches the text of one, turning to the local database
 * before the server when that is switched on. QueryDisc fills the match list, and a match from it
 * is what ReadDiscEntry takes. The two are linked by the shared recent-disc table: QueryDisc files
 * the disc there, and storing a fetched entry later finds its section through that table.
 */
#include "cddb/disc_query.h"

#include "cddb/cddb_http.h"
#include "cddb/cddb_module.h"
#include "cddb/cddb_reply.h"
#include "cddb/disc_id.h"
#include "cddb/local_disc_db.h"
#include "net/route_check.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvala {

namespace {
// The category and id of a match come from the server; escaped, they stay one word of the
// command whatever they hold ('&', '=', '+' would otherwise add or change parameters).
std::string FormWord(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string word;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '.' || c == '_' || c == '-') {
            word += c;
        } else {
            // '&' is 0x26, so it becomes "%26": the high four bits pick the first digit and the
            // low four the second.
            word += '%';
            word += hex[byte >> 4];
            word += hex[byte & 15];
        }
    }
    return word;
}
} // namespace

int QueryDisc(const TCddbDiscInfo& info, TCddbMatchList* list) {
    if (list == nullptr)
        return kCddbFailure;
    // One copy serves the whole operation, so an option changed meanwhile cannot mix two servers
    // or identities in a single exchange.
    const TCddbSettings settings = CddbSettings();
    if (settings.UseLocalDatabase && FindLocalDisc(info, list) == kCddbSuccess)
        return kCddbSuccess;
    if (!net::MayReachHost(settings.ServerHost))
        return kCddbNoConnection;

    RememberQueriedDisc(info);
    char id[16];
    // Padded to eight digits, unlike the section name: id 0x12 with 2 tracks at 150 and 20000
    // gives "cmd=cddb+query+00000012+2+150+20000+", and the length in seconds follows.
    std::snprintf(id, sizeof id, "%08x", static_cast<unsigned>(info.DiscId));
    std::string command =
        "cmd=cddb+query+" + std::string(id) + "+" + std::to_string(info.TrackCount) + "+";
    for (int offset : info.Offsets)
        command += std::to_string(offset) + "+";
    command +=
        PlusEncode(std::to_string(info.LengthSeconds) + "&hello=" + settings.HelloEmail + "+" +
                   settings.ClientName + "&proto=" + std::to_string(settings.ProtocolLevel));

    std::vector<char> reply(kCddbReplySize);
    // No byte at all is no answer about the disc.
    if (PostCddbCommandTo(settings.ServerHost, settings.ServerPort, settings.CgiPath, command,
                          reply.data(), reply.size(), settings.NetworkBounds) == 0) {
        // Count still holds the caller's capacity here; zero keeps the unfilled slots from being
        // read as matches.
        list->Count = 0;
        return kCddbUnreachable;
    }
    ParseQueryReply(std::string_view(reply.data()), list);
    if (list->Count == 0)
        return kCddbFailure;

    // The server may answer with ids other than the one asked for. Each is filed with the queried
    // disc's own key and offsets, because StoreLocalEntry looks the section up by the id of the
    // match.
    if (settings.UseLocalDatabase) {
        auto lock = LockCddbModule();
        for (int i = 0; i < list->Count; ++i) {
            const std::string& hex = list->Matches[static_cast<std::size_t>(i)].DiscId;
            const auto id32 = static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
            LockedRecentDiscs().Add(info.LocalKey, id32, info.Offsets, info.LengthSeconds);
        }
    }
    return kCddbSuccess;
}

int ReadDiscEntry(const TCddbMatch* match, char* buffer, std::size_t size,
                  std::string* storeProblem) {
    if (match == nullptr || buffer == nullptr || size == 0)
        return kCddbFailure;
    if (match->Category == kLocalCategory)
        return ReadLocalEntry(match, buffer, size);

    const TCddbSettings settings = CddbSettings();
    const std::string command =
        "cmd=cddb+read+" + FormWord(match->Category) + "+" + FormWord(match->DiscId) +
        PlusEncode("&hello=" + settings.HelloEmail + "+" + settings.ClientName +
                   "&proto=" + std::to_string(settings.ProtocolLevel));

    // The reply gets its own buffer of the caller's size, so both failure returns below leave the
    // caller's buffer untouched.
    std::vector<char> reply(size);
    if (PostCddbCommandTo(settings.ServerHost, settings.ServerPort, settings.CgiPath, command,
                          reply.data(), reply.size(), settings.NetworkBounds) == 0)
        return kCddbUnreachable;
    std::string_view entry;
    if (!ExtractReadReplyEntry(std::string_view(reply.data()), entry))
        return kCddbFailure;
    std::memcpy(buffer, entry.data(), entry.size());
    buffer[entry.size()] = '\0';
    // An empty entry still counts as success but is not stored. A failed store does not change the
    // result either; its reason only reaches storeProblem.
    if (settings.UseLocalDatabase && !entry.empty()) {
        std::string problem = StoreLocalEntry(*match, entry);
        if (storeProblem != nullptr)
            *storeProblem = std::move(problem);
    }
    return kCddbSuccess;
}

} // namespace korvala
