#include "cddb/cddb_http.h"

#include "cddb/cddb_module.h"
#include "net/tcp_stream.h"

#include <algorithm>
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
    request += "\r\nContent-Length: " + std::to_string(command.size() + 2) + "\r\n\r\n";
    request += command;
    request += "\r\n";
    return request;
}

int PostCddbCommandTo(const std::string& host, int port, std::string_view cgiPath,
                      std::string_view command, char* reply, std::size_t size,
                      std::chrono::milliseconds limit) {
    if (reply == nullptr || size == 0)
        return 0;
    std::memset(reply, 0, size);
    std::size_t room = size - 1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each wait is the shorter of the per-step bound and what is left of the whole exchange.
    auto nextWait = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return std::min(left, kCddbNetworkTimeout);
    };

    net::TcpStream stream;
    if (!stream.Open())
        return 0;
    sockaddr_in address{};
    if (!net::ResolveIPv4(host, static_cast<uint16_t>(port & 0xFFFF), address))
        return 0;
    if (nextWait().count() <= 0 || !stream.Connect(address, nextWait()))
        return 0;
    stream.SendAll(BuildCddbRequest(cgiPath, host, port, command));

    std::size_t received = 0;
    ssize_t got = 1;
    while (got > 0 && room >= kReceiveStep) {
        const std::chrono::milliseconds wait = nextWait();
        if (wait.count() <= 0)
            break;
        got = stream.ReceiveWithin(reply + received, kReceiveStep, wait);
        if (got > 0) {
            received += static_cast<std::size_t>(got);
            room -= static_cast<std::size_t>(got);
        }
    }
    return static_cast<int>(received);
}

std::size_t SkipHttpHeader(std::string_view text) {
    if (text.substr(0, 4) != "HTTP")
        return 0;
    const std::size_t blank = text.find("\r\n\r\n");
    return blank == std::string_view::npos ? 0 : blank + 4;
}

} // namespace korvala
