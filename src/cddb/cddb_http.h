#pragma once

// One CDDB command as the body of one HTTP/1.0 POST, on a connection opened for it.

#include "cddb/cddb_types.h"
#include "net/http_exchange.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace korvala {

// The request bytes: POST line, Content-Type, User-Agent, Host (with ":port" unless the port is
// 80), Content-Length of the command plus its "\r\n", blank line, command, "\r\n".
std::string BuildCddbRequest(std::string_view cgiPath, std::string_view host, int port,
                             std::string_view command);

// Posts `command` to `cgiPath` on `host`:`port` (the caller's copy of the module settings, so
// no lock is held over the network). The reply buffer is cleared first and always ends with a
// zero byte; it takes the reply in reads of at most 128 bytes while 128 bytes of room are left.
// A connect and each wait end after `bounds.step`, the whole exchange after `bounds.whole`,
// keeping what arrived by then. Gives the number of bytes received, 0 when the host cannot be
// resolved or reached.
int PostCddbCommandTo(const std::string& host, int port, std::string_view cgiPath,
                      std::string_view command, char* reply, std::size_t size,
                      const net::HttpBounds& bounds = kCddbBounds);

// Where the body of a reply begins: after the first blank line when the text starts with
// "HTTP", else at 0.
std::size_t SkipHttpHeader(std::string_view text);

} // namespace korvala
