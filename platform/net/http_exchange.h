#pragma once

// One HTTP exchange on a connection opened for it: the request goes out whole, the reply is
// read until the peer closes. Both clients of the program (CDDB and AccurateRip) build their
// own request bytes and read their own replies; this holds what they share, above all the
// bounds on time. Being offline is an outcome like any other: nothing here throws.

#include "text/user_text.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvala::net {

struct HttpBounds {
    // A connect, and each wait for reply data.
    std::chrono::milliseconds step;
    // The whole exchange, so a peer that trickles its reply a few bytes at a time cannot hold
    // the caller.
    std::chrono::milliseconds whole;
};

struct HttpRoom {
    // At most this many reply bytes are kept.
    std::size_t bytes;
    // Each read takes at most this many, and reading stops once less than this is left.
    std::size_t readSize;
};

enum class HttpEnd {
    Closed,       // the peer closed the connection: the reply is whole
    Full,         // the reply filled its room
    NoAddress,    // the host did not resolve
    NoConnection, // no socket, refused, or no answer within a step
    Stalled,      // a step passed without data, or the connection failed
    OutOfTime,    // the whole exchange was spent
};

struct HttpReply {
    HttpEnd end = HttpEnd::NoAddress;
    // Every request byte went out. A peer may still have answered (and its answer is kept).
    bool sent = false;
    // What arrived, also when the exchange ended early.
    std::string bytes;
};

// Sends `request` to `host`:`port` (its low 16 bits; a name or a dotted IPv4 address) and
// reads the reply within `bounds` and `room`.
HttpReply ExchangeHttp(const std::string& host, int port, std::string_view request,
                       const HttpBounds& bounds, const HttpRoom& room);

// An HTTPS GET (plain HTTP too when the URL says so) through libcurl, for services that only
// speak TLS. The peer's certificate and host name are always checked.
struct HttpsRequest {
    std::string url;
    std::string userAgent;
    std::vector<std::string> headers; // "Name: value"
    // Trusted certificates in a PEM file instead of the system's, for tests and mirrors.
    std::string caFile;
    // Redirects followed, to https only.
    int maxRedirects = 0;
};

enum class HttpsEnd {
    Done,         // a whole reply arrived; see status
    Full,         // the body passed its room
    NoAddress,    // the host did not resolve
    NoConnection, // refused, or no answer within a step
    Stalled,      // a step passed without data
    OutOfTime,    // the whole exchange was spent
    Untrusted,    // the peer's certificate or name could not be verified
    Failed,       // anything else (a broken reply, a TLS failure)
};

struct HttpsReply {
    HttpsEnd end = HttpsEnd::Failed;
    long status = 0;
    std::string body;
    // The library's own words when it failed, for messages (English where they are ours).
    std::string error;
    // The same, for translation.
    UserText why;

    void SetError(UserText text) {
        error = text.English();
        why = std::move(text);
    }
};

// Fetches `request.url` within `bounds`, keeping at most `maxBytes` of body.
HttpsReply FetchHttps(const HttpsRequest& request, const HttpBounds& bounds, std::size_t maxBytes);

} // namespace korvala::net
