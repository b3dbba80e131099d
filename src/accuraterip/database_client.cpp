/*
 * Looks a disc up with one HTTP exchange and turns whatever happens into a Lookup. FetchResults
 * judges how the exchange ended before it looks at the bytes, then SplitReply separates status and
 * body, and ParseResultFile reads the pressings. Failures leave through Failed with a status and,
 * except for a 404, a text for the user.
 */
#include "accuraterip/database_client.h"

#include "net/http_exchange.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace korvala::accuraterip {

namespace {

Lookup Failed(LookupStatus status, UserText detail) {
    Lookup lookup;
    lookup.status = status;
    lookup.SetDetail(std::move(detail));
    return lookup;
}

template <typename... Args> UserText Say(const char* source, Args&&... args) {
    return UserText::Format("AccurateRip", source, std::forward<Args>(args)...);
}

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string ToLower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The reply's status code and body; false when it is not an HTTP reply or is cut short.
bool SplitReply(const std::string& reply, int& status, std::string_view& body) {
    const std::size_t end = reply.find("\r\n\r\n");
    if (reply.compare(0, 5, "HTTP/") != 0 || end == std::string::npos)
        return false;
    // In "HTTP/1.0 200 OK" atoi starts after the first space and stops at the next, giving 200.
    // Text without a number gives 0, which FetchResults turns down like any status other than 200.
    const std::size_t space = reply.find(' ');
    if (space == std::string::npos || space > end)
        return false;
    status = std::atoi(reply.c_str() + space + 1);
    body = std::string_view(reply).substr(end + 4);
    // Lower-cased because header names may come in any case, and cut before the blank line so that
    // bytes of the body cannot pass for a header.
    const std::string head = ToLower(std::string_view(reply).substr(0, end));
    const std::size_t length = head.find("\r\ncontent-length:");
    if (length != std::string::npos) {
        // 17 is the length of the text searched for, its CR and LF included. With a stated length
        // of 100, a body of 90 bytes is refused as cut short and one of 120 is trimmed to 100.
        const unsigned long long expected = std::strtoull(head.c_str() + length + 17, nullptr, 10);
        if (body.size() < expected)
            return false;
        body = body.substr(0, static_cast<std::size_t>(expected));
    }
    return true;
}

} // namespace

std::string BuildResultRequest(const DatabaseServer& server, const std::string& path) {
    const int port = server.port & 0xFFFF;
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: " + server.host;
    // 80 is the default for HTTP and is left out of Host; 8080 would give "Host: name:8080".
    if (port != 80)
        request += ":" + std::to_string(port);
    request += "\r\nUser-Agent: Korvala/1.0\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    return request;
}

Lookup FetchResults(const DiscIds& ids, const DatabaseServer& server) {
    // Room for one read past the largest result file, so a longer answer shows as full.
    constexpr std::size_t kReadSize = 4096;
    // The min keeps the sum from wrapping round when maxReplyBytes is close to SIZE_MAX; the
    // default gives 1048576 + 4096 bytes.
    const std::size_t room =
        server.maxReplyBytes + std::min(kReadSize, SIZE_MAX - server.maxReplyBytes);
    const net::HttpReply answer =
        net::ExchangeHttp(server.host, server.port, BuildResultRequest(server, ResultFilePath(ids)),
                          {server.stepTimeout, server.exchangeTimeout}, {room, kReadSize});
    // These two come before the check of sent, which would otherwise hide them behind its more
    // general message.
    switch (answer.end) {
    case net::HttpEnd::NoAddress:
        return Failed(LookupStatus::Unreachable,
                      Say(QT_TRANSLATE_NOOP("AccurateRip", "cannot resolve %1"), server.host));
    case net::HttpEnd::NoConnection:
        return Failed(LookupStatus::Unreachable,
                      Say(QT_TRANSLATE_NOOP("AccurateRip", "cannot connect to %1"), server.host));
    default:
        break;
    }
    if (!answer.sent)
        return Failed(
            LookupStatus::Unreachable,
            Say(QT_TRANSLATE_NOOP("AccurateRip", "the connection to %1 failed"), server.host));
    switch (answer.end) {
    case net::HttpEnd::OutOfTime:
        return Failed(
            LookupStatus::Unreachable,
            Say(QT_TRANSLATE_NOOP("AccurateRip", "%1 took too long to answer"), server.host));
    case net::HttpEnd::Stalled:
        return Failed(LookupStatus::Unreachable,
                      Say(QT_TRANSLATE_NOOP("AccurateRip", "%1 stopped answering"), server.host));
    case net::HttpEnd::Full:
        return Failed(
            LookupStatus::BadReply,
            Say(QT_TRANSLATE_NOOP("AccurateRip", "the answer is too long for a result file")));
    // Other endings go on to SplitReply, which decides whether the bytes form a complete reply.
    default:
        break;
    }
    const std::string& reply = answer.bytes;

    int status = 0;
    // A view into answer.bytes, so answer must stay alive and unchanged until the body is parsed.
    std::string_view body;
    if (!SplitReply(reply, status, body))
        return Failed(
            LookupStatus::BadReply,
            Say(QT_TRANSLATE_NOOP("AccurateRip", "the answer is not a complete HTTP reply")));
    if (status == 404)
        return Failed(LookupStatus::NotInDatabase, {});
    // A server error such as 500 says nothing about the disc, so it must not be reported as
    // NotInDatabase.
    if (status != 200)
        return Failed(LookupStatus::Unreachable,
                      Say(QT_TRANSLATE_NOOP("AccurateRip", "%1 answered with status %2"),
                          server.host, status));
    auto pressings = ParseResultFile(body);
    if (!pressings)
        return Failed(LookupStatus::BadReply,
                      Say(QT_TRANSLATE_NOOP("AccurateRip", "the answer is not a result file")));

    Lookup lookup;
    // All four ids must agree. A file that holds only pressings of other discs ends as
    // NotInDatabase, just as a 404 does.
    for (Pressing& pressing : *pressings) {
        if (pressing.ids.id1 == ids.id1 && pressing.ids.id2 == ids.id2 &&
            pressing.ids.cddb == ids.cddb && pressing.ids.audioTracks == ids.audioTracks)
            lookup.pressings.push_back(std::move(pressing));
    }
    lookup.status = lookup.pressings.empty() ? LookupStatus::NotInDatabase : LookupStatus::Found;
    return lookup;
}

} // namespace korvala::accuraterip
