#pragma once
// A development HTTPS server on 127.0.0.1: static content from a folder and from memory,
// optional HTTP Basic authentication, and scripted faults for tests of network code.
//
//     auto server = DevServer::Start({.root = served});   // listening when this returns
//     HttpClient::SetCaFile(server->CaFile());
//     server->Script("/2/a.png", {Reply::Status(404), Reply::Status(429)});  // then served
//     ...                                                  // ~DevServer stops and joins
//
// Addresses: a request's path (without its query) selects the content and the faults. Content
// put in memory wins over the folder; the folder maps "/x/y" to root/x/y and refuses paths with
// "..", backslashes or NUL bytes. Bodies are streamed in small pieces, never read whole.
//
// Faults per path: a script of replies used one per request, in order; then the standing reply
// if one is set (Always); then the plain content (200) or 404. A reply either answers with
// its own status, or serves the content with body faults (shorter, longer, connection dropped,
// stalled). With authentication on, every request without the right credentials gets a 401
// with a Basic challenge before any fault applies.
//
// Connections: TCP_NODELAY is on (a response's last piece goes out at once, not after
// the peer's delayed acknowledgement) and a connection is kept for keepAliveRequests
// requests or one idle second.
//
// Thread safety: every member may be called from any thread while the server runs. The
// server records requests but never the value of an Authorization header.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devserver/test_ca.h"
#include "platform/core/result.h"

namespace vistel::devserver {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct Reply {
    // 200 serves the content with the body faults below; any other status answers with that
    // status, `headers` and `body` (default: a short text naming the status).
    int status = 200;
    HeaderList headers;
    // Replaces the content (for 200) or the error text.
    std::optional<std::string> body;
    // Waits this long before the status line is sent (a slow response; ends early on Stop).
    int delayMs = 0;
    // Body faults of a 200, applied to the content:
    std::optional<size_t> truncateTo;  // send only the first N bytes, announced as N bytes long
    std::optional<size_t> dropAfter;   // announce the whole length, close the connection after N bytes
    size_t extraBytes = 0;             // append N filler bytes ('#'), announced as part of the body
    std::optional<size_t> stallAfter;  // send N bytes, then hold the connection until ReleaseStalls or Stop
    int bodyDelayMs = 0;               // pause before each piece of the body (a slow link)
    size_t bodyPieceBytes = 0;         // bytes per piece of the body; 0: 64 KiB

    static Reply Status(int status) {
        Reply r;
        r.status = status;
        return r;
    }
    // A status with an "x-error" header ("12", "12 quota", ...).
    static Reply XError(int status, std::string xError) {
        Reply r = Status(status);
        r.headers.emplace_back("x-error", std::move(xError));
        return r;
    }
};

struct RequestRecord {
    std::string method;
    std::string path;    // decoded path, without the query
    std::string target;  // as sent: path and query
    bool hadAuthorization = false;  // whether an Authorization header came (its value is never kept)
    HeaderList headers;             // every other request header
    int status = 0;                 // the status answered
};

struct Options {
    std::string root;    // folder served at "/"; empty: only content put in memory
    std::string tlsDir;  // CA and server certificate (made when missing); empty: a fresh temporary folder
    int port = 0;        // 0: any free port
    std::string user;    // Basic authentication when not empty
    std::string password;
    std::string realm = "vistel";
    int threads = 16;    // connections handled at once
    // Requests one connection carries before the server closes it (as nginx's keepalive_requests).
    int keepAliveRequests = 1000;
    // Called on a server thread after each request has been answered.
    std::function<void(const RequestRecord&)> onRequest;
};

class DevServer {
public:
    // Starts listening on 127.0.0.1 and returns once connections are accepted.
    static Result<std::unique_ptr<DevServer>> Start(Options options);
    ~DevServer();  // Stop()
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Ends stalls and delays, stops listening and joins every server thread. Idempotent.
    void Stop();

    int port() const;
    // "https://127.0.0.1:PORT"
    std::string Origin() const;
    // Origin() + path ("/2/x.json").
    std::string Url(std::string_view path) const;
    const TlsFiles& Tls() const;
    const std::string& CaFile() const { return Tls().caCert; }

    // Content held in memory, served at `path` (wins over the folder).
    void Put(std::string path, std::string bytes);
    void Remove(const std::string& path);

    // Replies used one per request to `path`, after any still queued for it.
    void Script(const std::string& path, std::vector<Reply> replies);
    // The reply for every request to `path` once its script is used up.
    void Always(const std::string& path, Reply reply);
    // `count` answers of 429 Too Many Requests, queued like Script.
    void Burst429(const std::string& path, int count);
    void ClearFaults();

    // Waits until at least `count` bodies are stalled at once; false at the deadline.
    bool WaitForStalls(int count, std::chrono::milliseconds deadline);
    // The same for the bodies of one path.
    bool WaitForStalls(std::string_view path, int count, std::chrono::milliseconds deadline);
    // Lets every stalled body go on (bodies that stall later stall again).
    void ReleaseStalls();
    // Lets the stalled bodies of one path go on; the others stay held. With stalls on two
    // paths a test decides which of two overlapping downloads ends first.
    void ReleaseStalls(const std::string& path);

    // TLS handshakes completed since the start: one per connection a client opened
    // (resumed ones included, counted again in ResumedHandshakes).
    int Handshakes() const;
    int ResumedHandshakes() const;

    std::vector<RequestRecord> Requests() const;
    int RequestCount(std::string_view path) const;
    // Waits until at least `count` requests to `path` have been answered; false at the deadline.
    bool WaitForRequests(std::string_view path, int count, std::chrono::milliseconds deadline);

    struct Impl;

private:
    explicit DevServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vistel::devserver
