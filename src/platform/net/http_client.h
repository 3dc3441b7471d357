#pragma once
// The blocking HTTP(S) client of background threads, on libcurl.
//
//     HttpRequest req{.url = url, .responseTimeoutMs = 5000};
//     req.basic = HttpCredentials{user, pass};
//     HttpResult got = HttpClient::Get(std::move(req));
//     if (!got && got.failure == HttpFailure::Other) ...        // final: a bad address
//     if (got.response) { got.response->status(); got.response->Read(buffer); }
//
// Rules:
// - Usable from any thread; each call has curl handles of its own while it runs (no signals
//   are used) and blocks until the response headers are in. The body is then read in pieces
//   by the caller and is never held whole by the client (at most about 1 MiB is buffered).
// - Connections are reused: once a response has been read to its end (or closed), its
//   handles go back to a process-wide pool with the connection still open, and the next
//   request to the same scheme, host and port takes them, so a run of requests to one
//   server costs one TCP and TLS handshake. A connection the server has closed meanwhile is
//   replaced by a new one without the caller noticing. TLS sessions are shared between the
//   pooled handles (later connections resume them). Nothing of one request carries over to
//   the next but the connections: no address, header or credential; and a connection only
//   ever serves its own host and port, so credentials never travel to another host over it.
// - TLS is validated in the normal way (peer and host name), against the system's trusted
//   certificates, or only against the process-wide CA file when one is set (SetCaFile).
// - Credentials go only over TLS: on a plain http address the Basic credentials and any
//   Authorization header are dropped. Basic credentials are sent only after the server's
//   challenge: the first request goes without them, and a 401 carrying a Basic challenge is
//   answered once with them (a second 401 is the answer). Addresses with user information
//   are refused.
// - Redirects (301, 302, 303, 307, 308) are followed up to 5 times, to https only; on a
//   change of host, credentials and Authorization headers are not sent on. A redirect that
//   is not followed (to plain http, one too many, without a usable Location) and any other
//   3xx answer is a network failure carrying its response: its body is never the content.
// - A transfer slower than the low-speed limit (SetLowSpeedLimit; by default fewer than
//   1024 bytes a second for 30 seconds on end, headers or body) fails as a network failure:
//   a trickling server cannot hold a call for ever, a slow but moving network still works.
//   Time in which the reader takes no bytes does not count.
// - Failures are classified. Network failures: no connection (also when the device is
//   pinned offline, see platform/device/network.h), TLS failures, time-outs, an aborted
//   call, and an error status (400 and above), which carries its response. Other failures:
//   an invalid address or request header. Body reads that break or stall fail on their own.
// - Nothing here logs; error texts never hold header values or passwords.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/result.h"
#include "platform/net/http_credentials.h"

namespace vistel {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string url;
    HttpHeaders headers;
    // Longest wait for the TCP and TLS connection, per attempt.
    int connectTimeoutMs = 10000;
    // Longest wait from the call until the response headers are in; 0: no limit.
    int responseTimeoutMs = 0;
    // Longest wait for further body bytes once the headers are in; 0: no limit.
    int readTimeoutMs = 30000;
    // Answered on the server's Basic challenge (https only).
    std::optional<HttpCredentials> basic;
    // Ends the call and any read of its body with a network failure.
    std::stop_token stop;
};

class HttpResponse;

enum class HttpFailure { None, Network, Other };

// What a failure came from, for messages a person can act on.
enum class HttpCause {
    None,
    Offline,       // the device is pinned offline
    HostNotFound,  // the host name does not resolve
    Unreachable,   // no connection to the host's port (refused, no route)
    Tls,           // the TLS handshake failed: an untrusted or mismatched certificate, a bad CA file
    TimedOut,      // no response, or no further data, in time
    Status,        // an error status (400 and above)
    Aborted,       // the call was ended on purpose
    Other,         // anything else: an invalid address or header, a broken connection
};

struct [[nodiscard]] HttpResult {
    HttpFailure failure = HttpFailure::None;
    HttpCause cause = HttpCause::None;
    std::string error;                       // the failure's message
    std::unique_ptr<HttpResponse> response;  // on success, and with an error status
    explicit operator bool() const { return failure == HttpFailure::None; }
};

// A received response whose body is still to be read. Used by one thread at a time.
class HttpResponse {
public:
    ~HttpResponse();
    HttpResponse(const HttpResponse&) = delete;
    HttpResponse& operator=(const HttpResponse&) = delete;

    int status() const;
    // The reason phrase the server sent, else the standard name of the status ("OK").
    const std::string& statusName() const;
    // The first header of that name, compared without regard to case.
    std::optional<std::string> Header(std::string_view name) const;
    const HttpHeaders& headers() const;
    // The announced body length, when the server announced one.
    std::optional<uint64_t> contentLength() const;
    // The address that answered (after redirects).
    const std::string& url() const;

    // Reads up to out.size() body bytes; 0 at the end of the body. A broken connection,
    // a stall longer than the read time-out or an abort fails (a network failure).
    Result<size_t> Read(std::span<char> out);
    // The rest of the body, failing when it would exceed maxBytes.
    Result<std::string> ReadAll(size_t maxBytes);
    uint64_t bytesRead() const;
    // Drops the connection; later reads return 0. The destructor closes too.
    void Close();

    struct Transfer;

private:
    friend class HttpClient;
    explicit HttpResponse(std::unique_ptr<Transfer> t);
    std::unique_ptr<Transfer> m_transfer;
};

class HttpClient {
public:
    static HttpResult Get(HttpRequest request);

    // The process-wide CA file (PEM); empty: the system's trusted certificates.
    static void SetCaFile(std::string path);
    static std::string CaFile();

    // Closes the idle pooled connections (the next request connects anew).
    static void DropIdleConnections();

    // The process-wide low-speed limit: a call fails when fewer than `bytesPerSecond` arrive
    // each second for `seconds` on end. A value of 0 switches it off.
    struct LowSpeedLimit {
        int bytesPerSecond = 1024;
        int seconds = 30;
    };
    static void SetLowSpeedLimit(LowSpeedLimit limit);
    static LowSpeedLimit GetLowSpeedLimit();

    static void ResetStatics();
};

// "Basic " + Base64 of the ISO-8859-1 bytes of user + ":" + password (characters outside
// ISO-8859-1 become "?"); the value of an Authorization header.
std::string BasicAuthorization(std::string_view user, std::string_view password);

// One line of a response head as the client reads it (bytes from the server): the status
// line ("HTTP/1.1 200 OK"; a status that is not three digits reads as 0), a header field
// ("Name: value", both trimmed), a folded continuation of the previous field (its text
// trimmed), the empty line that ends the head, or anything else, which is ignored.
struct HttpHeadLine {
    enum class Kind { Status, Field, Continuation, End, Ignored };
    Kind kind = Kind::Ignored;
    int status = 0;
    std::string_view reason;       // of a status line
    std::string_view name, value;  // of a field; value also of a continuation
};
HttpHeadLine ParseHttpHeadLine(std::string_view line);

// A Content-Length value: decimal digits only, within 64 bits; none otherwise.
std::optional<uint64_t> ParseContentLength(std::string_view value);

// The standard name of an HTTP status ("Not Found"); "" when unknown.
std::string_view HttpStatusName(int status);

// The address with every byte that may not appear in a URL percent-encoded (blanks, quotes,
// braces, non-ASCII, a "%" not followed by two hex digits); everything else is kept as it is.
std::string EncodeUrlForSending(std::string_view url);

}  // namespace vistel
