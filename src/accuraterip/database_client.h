#pragma once

// Fetches a disc's result file from the AccurateRip database over HTTP/1.0. Being offline is
// an outcome like any other: nothing here fails in a way the caller has to catch.

#include "accuraterip/disc_ids.h"
#include "accuraterip/result_file.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace korvala::accuraterip {

struct DatabaseServer {
    std::string host = "www.accuraterip.com";
    int port = 80;
    // Bounds a connect and each wait for data, as for CDDB.
    std::chrono::milliseconds stepTimeout{5000};
    // Bounds the whole exchange, so a server that trickles its answer cannot hold a rip.
    std::chrono::milliseconds exchangeTimeout{15000};
    // A result file holds at most a few hundred pressings; more is not a result file.
    std::size_t maxReplyBytes = 1u << 20;
};

// The GET request for `path` on `server`.
std::string BuildResultRequest(const DatabaseServer& server, const std::string& path);

// Asks `server` for the result file of `ids`. Only the pressings of that disc are kept.
Lookup FetchResults(const DiscIds& ids, const DatabaseServer& server = {});

} // namespace korvala::accuraterip
