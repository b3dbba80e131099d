/*
 * Turns one CDDB command into an HTTP POST and delivers the raw answer as zero-terminated text.
 * The request is built first and handed with the time bounds to the network exchange, whose bytes
 * are copied into the caller's buffer. HTTP headers stay in that buffer, so a reader passes over
 * them with the skip function.
 */
#include "cddb/cddb_http.h"

#include <cstring>

namespace korvala {

namespace {
constexpr std::size_t kReceiveStep = 128;
}

std::string BuildCddbRequest(std::string_view cgiPath, std::string_view host, int port,
                             std::string_view command) {
    const int tcpPort = port & 0xFFFF;
    std::string request = "POST ";
    request += cgiPath;
    request += " HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
               "User-Agent: AKRip090\r\n";
    // Name-based virtual hosts answer a request without Host with an error page.
    request += "Host: ";
    request += host;
    if (tcpPort != 80)
        request += ":" + std::to_string(tcpPort);
    // The 2 extra bytes are the line end sent after the command: a 10-character command gives 12.
    request += "\r\nContent-Length: " + std::to_string(command.size() + 2) + "\r\n\r\n";
    request += command;
    request += "\r\n";
    return request;
}

int PostCddbCommandTo(const std::string& host, int port, std::string_view cgiPath,
                      std::string_view command, char* reply, std::size_t size,
                      const net::HttpBounds& bounds) {
    if (reply == nullptr || size == 0)
        return 0;
    std::memset(reply, 0, size);
    // One byte less than the buffer is asked for, which leaves the last cleared byte as the
    // terminator.
    const net::HttpReply answer =
        net::ExchangeHttp(host, port, BuildCddbRequest(cgiPath, host, port, command), bounds,
                          {size - 1, kReceiveStep});
    // Whatever the exchange's end, the bytes that arrived are the reply.
    std::memcpy(reply, answer.bytes.data(), answer.bytes.size());
    return static_cast<int>(answer.bytes.size());
}

// A header without its blank line also gives 0, so the caller then sees the header text itself.
std::size_t SkipHttpHeader(std::string_view text) {
    if (text.substr(0, 4) != "HTTP")
        return 0;
    const std::size_t blank = text.find("\r\n\r\n");
    return blank == std::string_view::npos ? 0 : blank + 4;
}

} // namespace korvala
