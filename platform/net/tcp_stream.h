#pragma once

#include "files/unique_fd.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace korvala::net {

// Resolves `host` (a name or a dotted IPv4 address) to its first IPv4 address, with `port`
// (host byte order) filled in. False when it cannot be resolved.
bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& address);

// One IPv4 TCP connection, closed when the object goes.
class TcpStream {
public:
    TcpStream() = default;

    // Creates the socket. False when the system refuses one.
    bool Open();

    // Connects, giving up when the peer has not answered within `timeout`. Afterwards every
    // receive waits at most `timeout` for data.
    bool Connect(const sockaddr_in& address, std::chrono::milliseconds timeout);

    // Sends every byte; false when the connection fails first. Never raises SIGPIPE.
    bool SendAll(std::string_view bytes);

    // Receives at most `size` bytes: the count, 0 at the end of the stream, -1 on an error or
    // when nothing arrived within the receive timeout.
    ssize_t Receive(char* buffer, std::size_t size);

    // Changes how long each later receive waits for data.
    bool SetReceiveTimeout(std::chrono::milliseconds timeout);
    // As Receive, but gives up (-1) when no data arrived within `wait`, whichever of `wait` and
    // the receive timeout is shorter.
    ssize_t ReceiveWithin(char* buffer, std::size_t size, std::chrono::milliseconds wait);

    bool IsOpen() const { return static_cast<bool>(fd_); }
    void Close() { fd_.Reset(); }

private:
    files::UniqueFd fd_;
};

} // namespace korvala::net
