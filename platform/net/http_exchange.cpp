#include "net/http_exchange.h"

#include "net/tcp_stream.h"

#include <algorithm>

namespace korvala::net {

HttpReply ExchangeHttp(const std::string& host, int port, std::string_view request,
                       const HttpBounds& bounds, const HttpRoom& room) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + bounds.whole;
    // Each wait is the shorter of a step and what is left of the whole exchange.
    const auto nextWait = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return std::min(left, bounds.step);
    };

    HttpReply reply;
    sockaddr_in address{};
    if (!ResolveIPv4(host, static_cast<uint16_t>(port & 0xFFFF), address)) {
        reply.end = HttpEnd::NoAddress;
        return reply;
    }
    TcpStream stream;
    if (nextWait().count() <= 0) {
        reply.end = HttpEnd::OutOfTime;
        return reply;
    }
    if (!stream.Open() || !stream.Connect(address, nextWait())) {
        reply.end = HttpEnd::NoConnection;
        return reply;
    }
    // A peer may answer and close before it has read the whole request, so its answer is
    // read even when the send fails.
    reply.sent = stream.SendAll(request);

    std::string& bytes = reply.bytes;
    for (;;) {
        if (room.readSize == 0 || room.bytes < room.readSize ||
            room.bytes - room.readSize < bytes.size()) {
            reply.end = HttpEnd::Full;
            return reply;
        }
        const std::chrono::milliseconds wait = nextWait();
        if (wait.count() <= 0) {
            reply.end = HttpEnd::OutOfTime;
            return reply;
        }
        const std::size_t at = bytes.size();
        bytes.resize(at + room.readSize);
        const ssize_t got = stream.ReceiveWithin(bytes.data() + at, room.readSize, wait);
        bytes.resize(at + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got == 0) {
            reply.end = HttpEnd::Closed;
            return reply;
        }
        if (got < 0) {
            reply.end = Clock::now() >= deadline ? HttpEnd::OutOfTime : HttpEnd::Stalled;
            return reply;
        }
    }
}

} // namespace korvala::net
