/*
 * Wraps a blocking IPv4 TCP socket whose waits are bounded. Open must come first, then Connect,
 * which switches to non-blocking mode just for the handshake and then sets the send and receive
 * timeouts that SendAll and Receive rely on. ReceiveWithin adds a limit of its own by polling
 * before it reads. Failures come back as false or -1, and interrupted system calls are retried.
 */
#include "net/tcp_stream.h"

#include "net/addr_info.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvala::net {

namespace {
// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return tv;
}
} // namespace

bool ResolveIPv4(const std::string& host, uint16_t port, sockaddr_in& address) {
    if (host.empty())
        return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    const AddrInfoPtr found = Resolve(host, nullptr, hints);
    if (!found)
        return false;
    // The AF_INET hint guarantees a sockaddr_in here. The first result is used, and its port is
    // filled in separately because the lookup named no service. On failure the caller's address
    // stays untouched.
    std::memcpy(&address, found->ai_addr, sizeof address);
    address.sin_port = htons(port);
    return true;
}

bool TcpStream::Open() {
    fd_ = files::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return IsOpen();
}

bool TcpStream::Connect(const sockaddr_in& address, std::chrono::milliseconds timeout) {
    if (!fd_)
        return false;
    // A blocking connect to a silent host waits for the kernel's SYN retries (minutes), so the
    // connect runs non-blocking and is bounded by poll.
    const int flags = fcntl(fd_.get(), F_GETFL);
    if (flags < 0 || fcntl(fd_.get(), F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    bool connected = false;
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        pollfd p{fd_.get(), POLLOUT, 0};
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The time left is worked out anew on each pass, so signals cannot stretch the wait.
            // It is clamped at 0 because poll takes a negative timeout as "wait for ever".
            const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 1) {
                // poll also reports a socket whose connect failed, for example when refused, so
                // SO_ERROR has to tell success from failure. On a timeout n is 0 and connected
                // stays false.
                int error = 0;
                socklen_t len = sizeof error;
                connected =
                    getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
            }
            break;
        }
    }
    // Blocking mode is restored whatever the outcome; on a non-blocking socket the timeouts set
    // below would have no effect, and later reads would fail at once when no data is waiting.
    if (fcntl(fd_.get(), F_SETFL, flags) < 0)
        return false;
    if (!connected)
        return false;
    const timeval tv = ToTimeval(timeout);
    setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd_.get(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    return true;
}

bool TcpStream::SetReceiveTimeout(std::chrono::milliseconds timeout) {
    // A zero timeval would mean "wait for ever".
    const timeval tv = ToTimeval(std::max(timeout, std::chrono::milliseconds{1}));
    return fd_ && setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool TcpStream::SendAll(std::string_view bytes) {
    if (!fd_)
        return false;
    while (!bytes.empty()) {
        // send may take only part: of 1000 bytes it might accept 600, and the loop goes on with
        // the other 400. MSG_NOSIGNAL turns a closed peer into an error return instead of a
        // SIGPIPE that would end the process.
        const ssize_t n = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Returns the bytes read, 0 once the peer has closed, or -1 on an error or timeout.
ssize_t TcpStream::Receive(char* buffer, std::size_t size) {
    if (!fd_)
        return -1;
    for (;;) {
        const ssize_t n = ::recv(fd_.get(), buffer, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return n;
    }
}

ssize_t TcpStream::ReceiveWithin(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    if (!fd_)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    pollfd p{fd_.get(), POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int n = ::poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (n < 0 && errno == EINTR)
            continue;
        // A timeout and a poll failure both give -1, so a caller that must tell them apart has to
        // check its own clock.
        if (n <= 0)
            return -1;
        // Readiness includes a close or an error, which Receive then reports; it returns what has
        // arrived without waiting to fill the buffer.
        return Receive(buffer, size);
    }
}

} // namespace korvala::net
