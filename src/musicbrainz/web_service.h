#pragma once

// The MusicBrainz web service and the Cover Art Archive, through the HTTPS helper, under the
// service's rules: a User-Agent naming the program, its version and a contact, and at most one
// request a second from the whole process.

#include "musicbrainz/release.h"
#include "net/http_exchange.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <string>
#include <vector>

namespace korvala::musicbrainz {

inline constexpr char kDefaultServiceUrl[] = "https://musicbrainz.org";
inline constexpr char kDefaultCoverArtUrl[] = "https://coverartarchive.org";

struct ServiceOptions {
    std::string baseUrl = kDefaultServiceUrl;      // no trailing '/'
    std::string coverArtUrl = kDefaultCoverArtUrl; // no trailing '/'
    std::string caFile;                            // empty: the system's authorities
    net::HttpBounds bounds{std::chrono::seconds(10), std::chrono::seconds(30)};
    std::size_t replyBytes = 4u << 20;
    std::size_t coverBytes = 8u << 20;
    // Between two requests to the service, across the process.
    std::chrono::milliseconds spacing{1000};
};

// "Korvala/<version> ( <contact> )", as the service asks clients to name themselves.
std::string UserAgent();

enum class MbStatus {
    Found,
    NotFound,     // neither the id nor the TOC is known
    Busy,         // the service refused for now (503: too many requests)
    BadReply,     // an answer that is not the service's JSON
    NoConnection, // no address, no connection, or no answer in time
    Untrusted,    // the server's certificate could not be verified
};

struct MbLookup {
    MbStatus status = MbStatus::NotFound;
    std::vector<MbRelease> releases;
    // For the user when not found.
    QString message;
};

// Looks `toc` up by its disc id, then, when the id is unknown, by the fuzzy TOC lookup.
MbLookup LookUpToc(const MbToc& toc, const ServiceOptions& options);

struct CoverArt {
    QByteArray bytes; // empty when the release has none
    QString problem;  // why it could not be fetched; empty also when there is none
};

// The front image of `releaseId` (one redirect followed, size bounded). A missing image is no
// problem.
CoverArt FetchFrontCover(const QString& releaseId, const ServiceOptions& options);

// Waits until `spacing` has passed since the last request any thread made through it.
void PaceRequest(std::chrono::milliseconds spacing);

} // namespace korvala::musicbrainz
