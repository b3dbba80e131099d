#pragma once

// One HTTP exchange on a connection opened for it: the request goes out whole, the reply is
// read until the peer closes. Both clients of the program (CDDB and AccurateRip) build their
// own request bytes and read their own replies; this holds what they share, above all the
// bounds on time. Being offline is an outcome like any other: nothing here throws.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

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

} // namespace korvala::net
