/*
 * Decides whether a host could be reached by asking the kernel for routes, without sending it
 * data. Loopback names pass at once; other names are resolved and each address is probed until one
 * is not certainly routeless. When resolving fails, two fixed outside addresses, one per IP
 * family, stand in for the host. Doubt counts as reachable throughout.
 */
#include "net/route_check.h"

#include "files/unique_fd.h"
#include "net/addr_info.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvala::net {

namespace {

// Unknown covers failures that say nothing about routing; callers compare against Absent, so it
// counts as reachable.
enum class Route { Present, Absent, Unknown };

// Ignores ASCII case and one trailing dot: "LocalHost." matches, and so does "a.localhost", but
// "mylocalhost" does not, since the suffix includes its dot.
bool IsLoopbackName(const std::string& host) {
    std::string lower;
    for (char c : host)
        lower += static_cast<char>((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c);
    if (!lower.empty() && lower.back() == '.')
        lower.pop_back();
    return lower == "localhost" ||
           (lower.size() > 10 && lower.compare(lower.size() - 10, 10, ".localhost") == 0);
}

bool IsLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(in->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr))
            return true;
        if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
            return in6->sin6_addr.s6_addr[12] == 127;
    }
    return false;
}

// Connecting a datagram socket only asks the kernel for a route; no packet leaves.
Route ProbeRoute(const sockaddr* address, socklen_t length) {
    const files::UniqueFd fd(::socket(address->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    // A missing address family means no route through it; another failure, such as running out of
    // descriptors, proves nothing.
    if (!fd)
        return errno == EAFNOSUPPORT ? Route::Absent : Route::Unknown;
    const int rc = ::connect(fd.get(), address, length);
    const int error = errno;
    if (rc == 0)
        return Route::Present;
    if (error == ENETUNREACH || error == EHOSTUNREACH || error == EADDRNOTAVAIL ||
        error == EAFNOSUPPORT)
        return Route::Absent;
    return Route::Unknown;
}

// Whether any address outside this machine has a route (documentation prefixes, so the probe
// names nobody's host).
bool AnyOutsideRoute() {
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(9);
    inet_pton(AF_INET, "198.51.100.1", &v4.sin_addr);
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(9);
    inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
    return ProbeRoute(reinterpret_cast<const sockaddr*>(&v4), sizeof v4) != Route::Absent ||
           ProbeRoute(reinterpret_cast<const sockaddr*>(&v6), sizeof v6) != Route::Absent;
}

} // namespace

bool MayReachHost(const std::string& host) {
    if (host.empty() || IsLoopbackName(host))
        return true;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    const AddrInfoPtr found = Resolve(host, "9", hints);
    // A failed lookup may mean a wrong name or no network at all; only the second makes the host
    // unreachable.
    if (!found)
        return AnyOutsideRoute();
    bool reachable = false;
    // One usable address is enough: with IPv6 absent and IPv4 present the answer is true.
    for (const addrinfo* a = found.get(); a != nullptr && !reachable; a = a->ai_next) {
        reachable =
            IsLoopbackAddress(a->ai_addr) || ProbeRoute(a->ai_addr, a->ai_addrlen) != Route::Absent;
    }
    return reachable;
}

} // namespace korvala::net
