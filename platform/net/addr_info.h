#pragma once

#include <memory>
#include <netdb.h>
#include <string>

namespace korvala::net {

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoPtr = std::unique_ptr<addrinfo, AddrInfoFree>;

// getaddrinfo for `host`; empty when the name does not resolve.
inline AddrInfoPtr Resolve(const std::string& host, const char* service, const addrinfo& hints) {
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), service, &hints, &found) != 0)
        return nullptr;
    return AddrInfoPtr(found);
}

} // namespace korvala::net
