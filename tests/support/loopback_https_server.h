#pragma once

// A TLS server on 127.0.0.1 with a self-signed certificate made when it starts, answering each
// GET through a handler. One connection at a time, as the clients under test make them.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvala::test {

struct HttpsAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::vector<std::string> headers; // extra "Name: value" lines
    // Accept the request, then never answer (until the server stops).
    bool silent = false;

    static HttpsAnswer Of(int status, std::string body, std::vector<std::string> headers = {}) {
        HttpsAnswer answer;
        answer.status = status;
        answer.body = std::move(body);
        answer.headers = std::move(headers);
        return answer;
    }
    static HttpsAnswer Silent() {
        HttpsAnswer answer;
        answer.silent = true;
        return answer;
    }
};

struct HttpsSeen {
    std::string target; // the request line's path and query
    std::string userAgent;
};

class LoopbackHttpsServer {
public:
    using Handler = std::function<HttpsAnswer(const std::string& target)>;

    // Writes its certificate (also its own CA) as cert.pem into `folder`.
    LoopbackHttpsServer(const std::string& folder, Handler handler);
    ~LoopbackHttpsServer();
    LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
    LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_); }
    const std::string& CaFile() const { return caFile_; }
    std::vector<HttpsSeen> Seen() const;

private:
    void Serve();
    void Answer(int fd);

    Handler handler_;
    std::string caFile_;
    void* context_ = nullptr; // SSL_CTX
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex seenLock_;
    std::vector<HttpsSeen> seen_;
    std::thread thread_;
};

} // namespace korvala::test
