/*
 * Runs a small TLS server on a background thread, so HTTPS clients can be tested over real
 * sockets. The constructor makes the certificate, writes it out for clients to trust, binds a port
 * and starts the thread. Serve then accepts connections one after another, and Answer takes each
 * through the handshake, the request head, the record of it and the handler's reply. Test and
 * server threads share an atomic stop flag and the mutex-guarded list of seen requests; the
 * handler runs on the server thread.
 */
#include "loopback_https_server.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvala::test {

namespace {

// Plain owning pointers with no destructor: the caller of MakeIdentity frees both, and either may
// be null if its creation failed.
struct Identity {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

// A P-256 key and a certificate for 127.0.0.1 and localhost, signed by itself.
Identity MakeIdentity() {
    Identity id;
    id.key = EVP_EC_gen("P-256");
    id.cert = X509_new();
    if (id.key == nullptr || id.cert == nullptr)
        return id;
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(id.cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(id.cert), static_cast<long>(std::time(nullptr)));
    X509_gmtime_adj(X509_getm_notBefore(id.cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(id.cert), 24 * 3600);
    X509_set_pubkey(id.cert, id.key);
    X509_NAME* name = X509_get_subject_name(id.cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    // Issuer and subject are the same name, as a self-signed certificate needs. The name is copied
    // here, so its entry must be added first.
    X509_set_issuer_name(id.cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, id.cert, id.cert, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {
        {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
        {NID_basic_constraints, "critical,CA:TRUE"},
    };
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(id.cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(id.cert, id.key, EVP_sha256());
    return id;
}

bool WriteAll(SSL* ssl, const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const int n = SSL_write(ssl, bytes.data() + at, static_cast<int>(bytes.size() - at));
        if (n <= 0)
            return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Both early returns leave port_ at 0 and no thread running, which is how Started() reports a
// failed setup.
LoopbackHttpsServer::LoopbackHttpsServer(const std::string& folder, Handler handler)
    : handler_(std::move(handler)), caFile_(folder + "/cert.pem") {
    Identity id = MakeIdentity();
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    // Stored before the checks, so the destructor frees the context after an early return too.
    context_ = ctx;
    if (id.key == nullptr || id.cert == nullptr || ctx == nullptr ||
        SSL_CTX_use_certificate(ctx, id.cert) != 1 || SSL_CTX_use_PrivateKey(ctx, id.key) != 1) {
        X509_free(id.cert);
        EVP_PKEY_free(id.key);
        return;
    }
    if (FILE* file = std::fopen(caFile_.c_str(), "w")) {
        PEM_write_X509(file, id.cert);
        std::fclose(file);
    }
    // The context holds its own references to certificate and key, so these can be dropped.
    X509_free(id.cert);
    EVP_PKEY_free(id.key);

    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed port asks the kernel for a free one, and getsockname below reads back which it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listenFd_, 8) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttpsServer::~LoopbackHttpsServer() {
    // The thread uses the socket and the context, so it must be stopped and joined before either
    // is released.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

std::vector<HttpsSeen> LoopbackHttpsServer::Seen() const {
    std::lock_guard lock(seenLock_);
    return seen_;
}

void LoopbackHttpsServer::Serve() {
    while (!stop_) {
        // Waiting at most 50 ms at a time keeps the loop checking stop_; a plain blocking accept
        // could hold up the destructor's join.
        pollfd waiting{listenFd_, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        timeval timeout{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        Answer(fd);
        ::close(fd);
    }
}

void LoopbackHttpsServer::Answer(int fd) {
    std::unique_ptr<SSL, void (*)(SSL*)> ssl(SSL_new(static_cast<SSL_CTX*>(context_)), SSL_free);
    if (!ssl || SSL_set_fd(ssl.get(), fd) != 1 || SSL_accept(ssl.get()) != 1) {
        ERR_clear_error();
        return; // a client that refused the certificate ends here
    }
    std::string request;
    char buffer[4096];
    // The whole text is searched after each read, because the blank line that ends the head may be
    // split across two reads.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    HttpsSeen seen;
    const std::size_t space = request.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, giving the 6 characters "/a?b=1". With
    // no space at all, npos + 1 wraps to 0, and the check below rejects it.
    const std::size_t secondSpace = request.find(' ', space + 1);
    if (space != std::string::npos && secondSpace != std::string::npos)
        seen.target = request.substr(space + 1, secondSpace - space - 1);
    const std::size_t agent = request.find("\r\nUser-Agent: ");
    if (agent != std::string::npos) {
        // 14 is the length of the searched text, its leading line break included.
        const std::size_t from = agent + 14;
        seen.userAgent = request.substr(from, request.find("\r\n", from) - from);
    }
    {
        // Recorded before the handler runs, so a request answered with silence is seen too. The
        // lock ends with this block, so a handler may itself call Seen().
        std::lock_guard lock(seenLock_);
        seen_.push_back(seen);
    }
    const HttpsAnswer answer = handler_(seen.target);
    if (answer.silent) {
        // Holds the connection open without a byte of reply; no other client is served until the
        // server stops.
        while (!stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    std::string reply = "HTTP/1.1 " + std::to_string(answer.status) + " " + Reason(answer.status) +
                        "\r\nContent-Type: " + answer.contentType +
                        "\r\nContent-Length: " + std::to_string(answer.body.size()) +
                        "\r\nConnection: close\r\n";
    // Each extra header gets its line ending here, so it must not bring one.
    for (const std::string& header : answer.headers)
        reply += header + "\r\n";
    reply += "\r\n" + answer.body;
    if (WriteAll(ssl.get(), reply))
        SSL_shutdown(ssl.get());
}

} // namespace korvala::test
