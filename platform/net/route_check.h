#pragma once

#include <string>

namespace korvala::net {

// The connection test: false only when the system certainly has no route to `host`. A loopback
// host is always reachable; a host that cannot be resolved counts as unreachable only when no
// address outside this machine has a route either. Nothing is sent.
bool MayReachHost(const std::string& host);

} // namespace korvala::net
