/*
 * Fetches one URL with a blocking libcurl transfer and turns its outcome into an HttpsReply.
 * FetchHttps() sets up a handle of its own and lends a Transfer on its stack to two callbacks:
 * WriteBody() collects the body up to a limit, and WatchProgress() notices silence. Either can
 * abort the transfer, leaving a flag that says why. Afterwards those flags are read before
 * libcurl's result code, which EndOf() maps.
 */
#include "net/http_exchange.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace korvala::net {

namespace {

using Clock = std::chrono::steady_clock;

// State that both callbacks reach through their user pointer. `lastCount` starts at -1, which no
// real count equals, so the first progress call records a time.
struct Transfer {
    std::string* body = nullptr;
    std::size_t maxBytes = 0;
    bool full = false;
    std::chrono::milliseconds step{};
    Clock::time_point lastData{};
    curl_off_t lastCount = -1;
    bool stalled = false;
};

// Takes a chunk whole or not at all, so the body never passes `maxBytes`. With a limit of 100 and
// 90 bytes held, a chunk of 10 fits, while one of 20 sets `full` and leaves the 90 in place.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    if (transfer->body->size() + bytes > transfer->maxBytes) {
        transfer->full = true;
        return 0; // aborts the transfer
    }
    transfer->body->append(data, bytes);
    return bytes;
}

// The library's own timeouts cover the connect and the whole exchange; a peer that goes quiet
// in between is caught here, a step after its last byte.
int WatchProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto* transfer = static_cast<Transfer*>(user);
    const Clock::time_point now = Clock::now();
    // Bytes in both directions count as a sign of life, so a long upload is not taken for silence.
    const curl_off_t count = downloaded + uploaded;
    if (count != transfer->lastCount) {
        transfer->lastCount = count;
        transfer->lastData = now;
        return 0;
    }
    if (now - transfer->lastData > transfer->step) {
        transfer->stalled = true;
        return 1;
    }
    return 0;
}

// Concurrent first calls wait here until the library's global setup has run.
void InitialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpsEnd EndOf(CURLcode code) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpsEnd::NoAddress;
    case CURLE_COULDNT_CONNECT:
        return HttpsEnd::NoConnection;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpsEnd::OutOfTime;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpsEnd::Untrusted;
    default:
        return HttpsEnd::Failed;
    }
}

} // namespace

HttpsReply FetchHttps(const HttpsRequest& request, const HttpBounds& bounds, std::size_t maxBytes) {
    InitialiseOnce();
    HttpsReply reply;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        reply.SetError(UserText::Format(
            "Http", QT_TRANSLATE_NOOP("Http", "the HTTPS library could not start")));
        return reply;
    }
    Transfer transfer;
    transfer.body = &reply.body;
    transfer.maxBytes = maxBytes;
    transfer.step = bounds.step;
    transfer.lastData = Clock::now();

    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(nullptr, curl_slist_free_all);
    for (const std::string& header : request.headers) {
        // A failed append returns null and leaves the old list owned by `headers`. A successful
        // one returns the head of the same list, so ownership is released first; a plain reset
        // would free the list just grown.
        curl_slist* grown = curl_slist_append(headers.get(), header.c_str());
        if (grown == nullptr) {
            reply.SetError(UserText::Format("Http", QT_TRANSLATE_NOOP("Http", "out of memory")));
            return reply;
        }
        headers.release();
        headers.reset(grown);
    }
    char error[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, static_cast<long>(request.maxRedirects));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, request.caFile.c_str());
    if (!request.userAgent.empty())
        curl_easy_setopt(c, CURLOPT_USERAGENT, request.userAgent.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(bounds.step.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(bounds.whole.count()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, WatchProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    // Progress calls are off by default; without this WatchProgress() would not run.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    // Proxies named in the environment are honoured; nothing else is read from outside.
    const CURLcode code = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    // A reply such as 404 also ends here, since libcurl counts it as a completed transfer; the
    // caller has to look at `status`.
    if (code == CURLE_OK) {
        reply.end = HttpsEnd::Done;
        return reply;
    }
    reply.SetError(UserText::Plain(error[0] != '\0' ? error : curl_easy_strerror(code)));
    // An abort by a callback has a result code that EndOf() would turn into Failed, so the flags
    // are asked first.
    if (transfer.full)
        reply.end = HttpsEnd::Full;
    else if (transfer.stalled)
        reply.end = HttpsEnd::Stalled;
    else
        reply.end = EndOf(code);
    return reply;
}

} // namespace korvala::net
