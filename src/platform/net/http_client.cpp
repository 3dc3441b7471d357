/*
 * Performs HTTP GET requests with libcurl and hands the body out as the caller reads it. Get
 * checks the address and headers, borrows a pair of curl handles from a shared pool, and repeats
 * attempts for redirects and a Basic challenge until a final answer has its headers. Each transfer
 * is driven by the thread that calls Get or Read: Pump runs curl, whose callbacks fill the header
 * list and a bounded buffer. Closing or destroying the response returns the handles to the pool,
 * where open connections wait for the next request.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>

#include "platform/device/network.h"
#include "platform/store/files.h"

namespace vistel {

namespace {

using Clock = std::chrono::steady_clock;

// Body bytes buffered ahead of the reader before the transfer is paused.
constexpr size_t kBufferCap = 1024 * 1024;
// An error body read through before a challenge is answered on the same connection.
constexpr size_t kDrainCap = 64 * 1024;
// The fifth redirect is still followed; a sixth is returned to the caller as not followed.
constexpr int kMaxRedirects = 5;

// Guards the two settings below. They are handed out as copies, so a request works with the values
// it read when it started.
std::mutex g_settingsMutex;
std::string g_caFile;
HttpClient::LowSpeedLimit g_lowSpeed;

// Global set-up must happen once before other curl use; threads arriving together wait here until
// the first has finished it.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Idle handle pairs kept for the next request: the multi handle holds the connections its
// transfers left open (and the certificate store it loaded), so that a run of requests to
// one host costs one connection and one handshake. TLS sessions and host names are shared
// by every pair, so that the connections further pairs open resume a session.
struct Handles {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string origin;  // scheme://host:port of the last request
};

// When a seventeenth pair comes back, the one unused for longest is destroyed.
constexpr size_t kIdleHandles = 16;

struct Pool {
    std::mutex mutex;
    std::vector<Handles> idle;  // most recently used last
    CURLSH* share = nullptr;
    // One lock per kind of shared data, so a host name lookup does not wait for a TLS session
    // lookup.
    std::mutex shareLocks[CURL_LOCK_DATA_LAST];
    uint64_t generation = 0;  // ResetStatics drops what was made before
};

Pool& P() {
    // Never destroyed: a request may still be ending while the process exits.
    static Pool* pool = [] {
        auto* p = new Pool;
        p->share = curl_share_init();
        // If the share cannot be made, requests still work; Get then sets no share and each pair
        // keeps its own sessions and names.
        if (p->share) {
            // curl calls these around each access to shared data, because pairs run on different
            // threads. The plus sign turns the lambda into a plain function pointer, which a
            // variadic call like curl_share_setopt needs.
            curl_share_setopt(p->share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data data, curl_lock_access, void* self) {
                static_cast<Pool*>(self)->shareLocks[data].lock();
            });
            curl_share_setopt(p->share, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data data, void* self) {
                static_cast<Pool*>(self)->shareLocks[data].unlock();
            });
            // Passed to both callbacks as self, which is how they find the locks.
            curl_share_setopt(p->share, CURLSHOPT_USERDATA, p);
            curl_share_setopt(p->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(p->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
        return p;
    }();
    return *pool;
}

// The easy handle must already be removed from the multi handle. Both pointers end up null, so a
// second call does nothing.
void Destroy(Handles& h) {
    if (h.easy) curl_easy_cleanup(h.easy);
    if (h.multi) curl_multi_cleanup(h.multi);
    h = {};
}

// A pair for a request to `origin`: one that last talked to it if there is one (its
// connection may still be open), else any idle one, else a new one.
Handles TakeHandles(const std::string& origin) {
    Pool& p = P();
    {
        std::lock_guard lock(p.mutex);
        // Searches from the back, where the latest returned pairs are, since their connections are
        // the likeliest to be open still.
        for (size_t i = p.idle.size(); i-- > 0;)
            if (p.idle[i].origin == origin) {
                Handles h = std::move(p.idle[i]);
                p.idle.erase(p.idle.begin() + long(i));
                return h;
            }
        // A pair that served another origin is still worth taking: it keeps its loaded certificate
        // store, and curl opens a new connection where none fits.
        if (!p.idle.empty()) {
            Handles h = std::move(p.idle.back());
            p.idle.pop_back();
            return h;
        }
    }
    // Made after the lock is released, so creating handles does not hold up other requests. Either
    // pointer may be null; Get checks for that.
    return {curl_multi_init(), curl_easy_init(), {}};
}

// Takes over the pair. One with a missing half is destroyed rather than pooled, so TakeHandles
// finds complete pairs in the idle list.
void GiveBack(Handles h) {
    if (!h.multi || !h.easy) return Destroy(h);
    Pool& p = P();
    std::unique_lock lock(p.mutex);
    p.idle.push_back(std::move(h));
    if (p.idle.size() <= kIdleHandles) return;
    Handles oldest = std::move(p.idle.front());
    p.idle.erase(p.idle.begin());
    // Destroying a pair closes its connections, which may take time, so it is done outside the
    // lock.
    lock.unlock();
    Destroy(oldest);
}

// Compares header names without regard to case. The casts matter because std::tolower is undefined
// for negative char values.
bool IEquals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts the characters HTTP allows in a header name. A space, a colon or a line break would
// change how the header line is read, so such names are refused.
bool IsToken(std::string_view name) {
    if (name.empty()) return false;
    for (unsigned char c : name) {
        if (std::isalnum(c)) continue;
        // strchr also finds the terminating zero of its string, so a zero byte needs its own test.
        if (!std::strchr("!#$%&'*+-.^_`|~", c) || c == 0) return false;
    }
    return true;
}

bool IsSafeValue(std::string_view value) {
    // A line break in a value would begin another header line, and a zero byte would end the C
    // string early. The explicit length 3 is what makes the zero part of the searched set.
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The parts of an address that decide where it goes.
struct UrlParts {
    std::string scheme, host, port;
};

std::optional<UrlParts> ParseUrl(const std::string& url, std::string* why) {
    CURLU* h = curl_url();
    if (!h) return std::nullopt;
    std::optional<UrlParts> out;
    if (curl_url_set(h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        *why = "invalid address";
    } else {
        char *scheme = nullptr, *host = nullptr, *port = nullptr, *user = nullptr;
        curl_url_get(h, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(h, CURLUPART_HOST, &host, 0);
        // Fills in the scheme's port when none is written, so an https address without a port
        // compares equal to the same one with :443. Origins and redirect hosts are compared in
        // this form.
        curl_url_get(h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        // The call succeeds when the address carries a user name; such addresses are refused
        // below.
        bool hasUser = curl_url_get(h, CURLUPART_USER, &user, 0) == CURLUE_OK;
        std::string s = scheme ? scheme : "";
        if (s != "http" && s != "https") *why = "unsupported address scheme";
        else if (!host || !*host) *why = "address without a host";
        else if (hasUser) *why = "address with user information";
        else out = UrlParts{s, host, port ? port : ""};
        // These strings were allocated by curl and are copied into the result above. Pointers that
        // were not filled are null, which curl_free accepts.
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
        curl_free(user);
    }
    curl_url_cleanup(h);
    return out;
}

// `location` (absolute or relative) against `base`; "" when it does not resolve.
std::string ResolveUrl(const std::string& base, const std::string& location) {
    CURLU* h = curl_url();
    if (!h) return {};
    std::string out;
    char* full = nullptr;
    // Setting a second address on a handle that already holds one resolves it against the first:
    // with a base path of /a/b, the location c gives /a/c, while an absolute address replaces the
    // base.
    if (curl_url_set(h, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(h, CURLUPART_URL, EncodeUrlForSending(location).c_str(), 0) == CURLUE_OK &&
        curl_url_get(h, CURLUPART_URL, &full, 0) == CURLUE_OK && full)
        out = full;
    curl_free(full);
    curl_url_cleanup(h);
    return out;
}

// Runs on the thread that requests the stop. curl_multi_wakeup may be called from another thread,
// and it makes a waiting curl_multi_poll return so that Pump notices the stop.
struct Wake {
    CURLM* multi;
    void operator()() const { curl_multi_wakeup(multi); }
};

}  // namespace

// Everything one request needs from the first attempt to the last byte read. curl holds plain
// pointers to this object and to its error buffer, so it must stay at one address; it is therefore
// kept behind a unique_ptr, and just the pointer moves.
struct HttpResponse::Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string origin;
    curl_slist* headerList = nullptr;
    bool added = false;
    std::stop_token stop;
    // Must be gone before the multi handle is given back, since its callback uses that handle.
    std::optional<std::stop_callback<Wake>> onStop;
    char errbuf[CURL_ERROR_SIZE] = {};

    std::string url;
    int readTimeoutMs = 0;

    // The current attempt's response.
    int status = 0;
    // The reason text sent by the server, which may be empty; statusName is what callers see and
    // falls back to the standard name.
    std::string reason;
    std::string statusName;
    HttpHeaders headers;
    bool headersDone = false;
    bool discardBody = false;
    size_t discarded = 0;

    std::string buffer;
    // Bytes before this position have been read already; the ones from here to the end are
    // waiting.
    size_t bufferPos = 0;
    // Set when OnBody refuses a piece for lack of room, cleared by Read before it resumes the
    // transfer.
    bool paused = false;
    bool done = false;
    bool closed = false;
    CURLcode result = CURLE_OK;
    // Text of a failure of the multi handle itself, for which the transfer has no result code of
    // its own.
    std::string multiError;
    uint64_t bytesRead = 0;

    // Done says that the transfer ended, well or badly; result tells which.
    enum class Pumped { Ready, Done, Timeout, Aborted };

    ~Transfer() { Cleanup(); }

    // Runs from Close and again from the destructor. The pointers are nulled on the way, so the
    // second run finds nothing to release.
    void Cleanup() {
        onStop.reset();  // waits for a running wake-up before the handles go
        // Removing a transfer that has not ended closes its connection; one that ended
        // leaves it open in the multi handle for the next request to the same origin.
        if (easy && added) curl_multi_remove_handle(multi, easy);
        added = false;
        // curl uses the list without copying it, so it is freed after the handle has left the
        // multi handle.
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
        // The pair goes back with its options still set; Get resets the easy handle before using
        // it again.
        if (easy || multi) GiveBack({std::exchange(multi, nullptr), std::exchange(easy, nullptr), origin});
    }

    size_t Buffered() const { return buffer.size() - bufferPos; }

    // curl calls this once for each header line. Returning anything but the full length would end
    // the transfer.
    static size_t OnHeader(char* data, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const HttpHeadLine line = ParseHttpHeadLine(std::string_view(data, size * n));
        switch (line.kind) {
            case HttpHeadLine::Kind::Status:  // also after an interim 1xx answer
                t->status = line.status;
                t->reason = std::string(line.reason);
                t->headers.clear();
                t->headersDone = false;
                break;
            case HttpHeadLine::Kind::End:
                // The blank line after an interim answer such as 100 does not count as the end;
                // the headers of the real answer are still to come.
                if (t->status >= 200) t->headersDone = true;
                break;
            case HttpHeadLine::Kind::Continuation:
                // A folded line continues the value of the header before it; with no header before
                // it, the line is dropped.
                if (!t->headers.empty()) t->headers.back().second += " " + std::string(line.value);
                break;
            case HttpHeadLine::Kind::Field: t->headers.emplace_back(std::string(line.name), std::string(line.value)); break;
            case HttpHeadLine::Kind::Ignored: break;
        }
        return size * n;
    }

    // Called by curl, from Pump or from the resume in Read, on the reading thread; the buffer
    // therefore needs no lock.
    static size_t OnBody(char* data, size_t size, size_t n, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t len = size * n;
        if (t->discardBody) {
            t->discarded += len;
            return t->discarded > kDrainCap ? 0 : len;  // 0 ends an error body that is too long
        }
        // With 900 KiB waiting, a piece of 200 KiB would pass the 1024 KiB cap, so the transfer
        // pauses. An empty buffer takes a piece of whatever size, so that a pause leaves the
        // reader something to consume and the transfer cannot stall.
        if (t->Buffered() > 0 && t->Buffered() + len > kBufferCap) {
            t->paused = true;
            return CURL_WRITEFUNC_PAUSE;  // curl keeps this piece and offers it again on resume
        }
        // Once everything has been read the storage is reused from its start, instead of growing
        // behind the read position.
        if (t->bufferPos > 0 && t->bufferPos == t->buffer.size()) {
            t->buffer.clear();
            t->bufferPos = 0;
        }
        t->buffer.append(data, len);
        return len;
    }

    // Runs the transfer until `ready` holds, it ends, the deadline passes or a stop comes.
    template <class Pred>
    Pumped Pump(Pred ready, std::optional<Clock::time_point> deadline) {
        // Nothing moves unless this loop runs: curl does its work inside curl_multi_perform, on
        // the calling thread. The condition is tested before the first step, so a call whose
        // condition already holds returns without touching the network.
        for (;;) {
            if (ready()) return Pumped::Ready;
            if (done) return Pumped::Done;
            if (stop.stop_requested()) return Pumped::Aborted;
            int running = 0;
            CURLMcode mc = curl_multi_perform(multi, &running);
            // A failure of the multi handle is recorded as an ended transfer, so callers handle it
            // like a failed connection.
            if (mc != CURLM_OK) {
                done = true;
                result = CURLE_RECV_ERROR;
                multiError = curl_multi_strerror(mc);
            }
            int queued = 0;
            // The result of a finished transfer is reported through this message queue, not by
            // curl_multi_perform.
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    done = true;
                    result = msg->data.result;
                }
            }
            // Tested before the end of the transfer: when the last bytes and the end arrive in one
            // step, the caller gets Ready and sees the bytes first.
            if (ready()) return Pumped::Ready;
            if (done) return Pumped::Done;
            // Waits at most a second at a time, or less if the deadline is nearer: with 250 ms
            // left it waits 250.
            int waitMs = 1000;
            if (deadline) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0) return Pumped::Timeout;
                waitMs = int(std::min<long long>(left, waitMs));
            }
            // Returns early on socket activity or on the wake-up sent by a stop.
            curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
        }
    }

    std::string CurlError() const {
        // This text comes first because the result code was merely chosen to mark the failure.
        // Otherwise curl's general text is used, with the detail from the error buffer added when
        // it says more.
        if (!multiError.empty()) return multiError;
        std::string text = curl_easy_strerror(result);
        if (errbuf[0] && text != errbuf) text += ": " + std::string(errbuf);
        return text;
    }

    // Starts one attempt at `target` with the given headers and, when set, an Authorization.
    bool Begin(const std::string& target, const HttpHeaders& extra, const std::string& authorization, const HttpRequest& req,
               const std::string& caFile) {
        // An easy handle has to leave the multi handle before it can be started again. The
        // connection stays with the multi handle, so the next attempt can reuse it.
        if (added) {
            curl_multi_remove_handle(multi, easy);
            added = false;
        }
        if (headerList) curl_slist_free_all(headerList);
        headerList = nullptr;
        status = 0;
        reason.clear();
        headers.clear();
        headersDone = false;
        discardBody = false;
        discarded = 0;
        // Drops what had arrived of the previous answer's body, so it cannot be mixed into the
        // next one.
        buffer.clear();
        bufferPos = 0;
        paused = false;
        done = false;
        result = CURLE_OK;
        errbuf[0] = 0;
        url = target;

        curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        for (auto& [name, value] : extra) {
            std::string line = name + ": " + value;
            if (value.empty()) line = name + ";";  // curl's form of a header with an empty value
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // Added separately from the caller's headers, so that Get can set or clear it between
        // attempts.
        if (!authorization.empty()) headerList = curl_slist_append(headerList, ("Authorization: " + authorization).c_str());
        // curl would otherwise send "Expect" and "Accept" of its own choosing.
        headerList = curl_slist_append(headerList, "Expect:");
        // curl keeps the pointer to this list, which is why it is freed at the next Begin or in
        // Cleanup and not here.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
        // With no file set, curl's own default certificate store applies.
        if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
        // At least 1, because curl takes 0 as a request for its default timeout, not as no time at
        // all.
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max(req.connectTimeoutMs, 1)));
        // Just queues the attempt; the network work starts with the next Pump.
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) return false;
        added = true;
        return true;
    }
};

HttpResponse::HttpResponse(std::unique_ptr<Transfer> t) : m_transfer(std::move(t)) {}
// Defined here, where Transfer is a complete type, because destroying the unique_ptr needs its
// destructor.
HttpResponse::~HttpResponse() = default;

int HttpResponse::status() const { return m_transfer->status; }
const std::string& HttpResponse::statusName() const { return m_transfer->statusName; }
const HttpHeaders& HttpResponse::headers() const { return m_transfer->headers; }
const std::string& HttpResponse::url() const { return m_transfer->url; }
uint64_t HttpResponse::bytesRead() const { return m_transfer->bytesRead; }

// Ignores case and returns the first match when a header appears more than once.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (auto& [n, v] : m_transfer->headers)
        if (IEquals(n, name)) return v;
    return std::nullopt;
}

std::optional<uint64_t> HttpResponse::contentLength() const {
    auto v = Header("Content-Length");
    return v ? ParseContentLength(*v) : std::nullopt;
}

// Waits until there is at least one byte, then returns what is there, which may be less than asked
// for. A count of 0 means the end of the body, a closed response or an empty target. Bytes
// received before a failure are delivered first; the error comes from the Read that finds the
// buffer empty.
Result<size_t> HttpResponse::Read(std::span<char> out) {
    Transfer& t = *m_transfer;
    if (t.closed || out.empty()) return size_t(0);
    if (t.Buffered() == 0) {
        if (t.paused) {
            // Cleared before resuming, because OnBody may run inside the call below and set it
            // again.
            t.paused = false;
            curl_easy_pause(t.easy, CURLPAUSE_CONT);  // may hand over the held piece at once
        }
        std::optional<Clock::time_point> deadline;
        // Starts anew with each wait, so it limits silence and not the whole download: a slow body
        // may take far longer than this in total. A value of 0 or less sets no limit.
        if (t.readTimeoutMs > 0) deadline = Clock::now() + std::chrono::milliseconds(t.readTimeoutMs);
        auto got = t.Pump([&] { return t.Buffered() > 0 || t.paused; }, deadline);
        if (got == Transfer::Pumped::Aborted) return Fail("the request was aborted");
        if (got == Transfer::Pumped::Timeout)
            return Fail("Timeout was reached: no data for " + std::to_string(t.readTimeoutMs) + " ms");
        // The transfer ended with nothing left to hand out: an error if curl reported one,
        // otherwise the regular end.
        if (t.Buffered() == 0) {
            if (t.done && t.result != CURLE_OK) return Fail(t.CurlError());
            return size_t(0);
        }
    }
    const size_t n = std::min(out.size(), t.Buffered());
    std::memcpy(out.data(), t.buffer.data() + t.bufferPos, n);
    t.bufferPos += n;
    t.bytesRead += n;
    if (t.bufferPos == t.buffer.size()) {
        t.buffer.clear();
        t.bufferPos = 0;
    }
    return n;
}

Result<std::string> HttpResponse::ReadAll(size_t maxBytes) {
    std::string out;
    // Reserves just when the announced length is within the limit, so a large claim by the server
    // does not allocate memory.
    if (auto len = contentLength(); len && *len <= maxBytes) out.reserve(size_t(*len));
    char piece[64 * 1024];
    for (;;) {
        auto got = Read(piece);
        if (!got) return Fail(got.error());
        if (*got == 0) return out;
        // Counts the bytes that really arrive, whatever length was announced, and checks before
        // appending so that the result stays within maxBytes.
        if (out.size() + *got > maxBytes) return Fail("the body is longer than " + std::to_string(maxBytes) + " bytes");
        out.append(piece, *got);
    }
}

// The status, headers and address remain readable; later reads return 0. Closing before the end
// drops the connection, because the rest of the body is still on it.
void HttpResponse::Close() {
    m_transfer->closed = true;
    m_transfer->Cleanup();
}

namespace {

// Sorts curl's many codes into the few causes callers tell apart. The certificate and handshake
// failures all count as Tls, and a code not listed here becomes Other.
HttpCause CauseOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return HttpCause::HostNotFound;
        case CURLE_COULDNT_CONNECT: return HttpCause::Unreachable;
        case CURLE_OPERATION_TIMEDOUT: return HttpCause::TimedOut;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return HttpCause::Tls;
        default: return HttpCause::Other;
    }
}

}  // namespace

// Returns once the final headers are in; the body is read later through the response. A failure
// before that point carries no response, while an error status carries both a failure and a
// response, so that its body can be read.
HttpResult HttpClient::Get(HttpRequest req) {
    GlobalInit();
    auto fail = [](HttpFailure kind, std::string error, HttpCause cause = HttpCause::Other) {
        HttpResult r;
        r.failure = kind;
        r.cause = cause;
        r.error = std::move(error);
        return r;
    };

    std::string target = EncodeUrlForSending(req.url);
    std::string why;
    auto parts = ParseUrl(target, &why);
    // The address is named only when it cannot hold a password.
    if (!parts) return fail(HttpFailure::Other, target.find('@') == std::string::npos ? why + ": " + req.url : why);
    // Checked before a connection is opened, so a bad header fails the whole request instead of
    // being left out.
    for (auto& [name, value] : req.headers)
        if (!IsToken(name) || !IsSafeValue(value)) return fail(HttpFailure::Other, "invalid request header " + name);
    if (Network::IsForcedOffline())
        return fail(HttpFailure::Network, "Couldn't connect to server: the network is unreachable (offline)",
                    HttpCause::Offline);

    // Credentials only over TLS.
    HttpHeaders extra;
    for (auto& h : req.headers)
        if (parts->scheme == "https" || !IEquals(h.first, "Authorization")) extra.push_back(h);
    // What is held back for an http address stays held back after a redirect to https, since the
    // headers and credentials are chosen once, before the first attempt.
    std::optional<HttpCredentials> basic = parts->scheme == "https" ? req.basic : std::nullopt;

    // Made before the handles are taken: from then on its destructor returns them on every early
    // exit.
    auto t = std::make_unique<HttpResponse::Transfer>();
    t->origin = parts->scheme + "://" + parts->host + ":" + parts->port;
    Handles handles = TakeHandles(t->origin);
    t->multi = handles.multi;
    t->easy = handles.easy;
    if (!t->multi || !t->easy) return fail(HttpFailure::Other, "cannot make a request");
    // Nothing of the last request carries over (its address, headers, credentials): only
    // the connections, sessions and names the handles keep.
    curl_easy_reset(t->easy);
    t->stop = req.stop;
    // If the stop was requested earlier, the callback runs right here; Pump then sees the request
    // before it does any network work.
    if (req.stop.stop_possible()) t->onStop.emplace(req.stop, Wake{t->multi});
    t->readTimeoutMs = req.readTimeoutMs;

    CURL* e = t->easy;
    // Keeps curl from using signals for its timeouts, which does not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpResponse::Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpResponse::Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    // Limits curl itself to these two schemes, in addition to the check in ParseUrl.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);  // followed here, with the rules above
    curl_easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);      // addresses go out as given ("//" included)
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host being contacted; the option above
    // checks that the certificate is trusted.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // Sets the lowest accepted version; newer ones can still be negotiated.
    curl_easy_setopt(e, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(e, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Vistel");
    // Also bounds the pieces OnBody receives, so about four of the largest fit under the buffer
    // cap.
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 256L * 1024);
    // No small pieces held back for coalescing: requests are one piece each, and a held
    // piece waits for the peer's delayed acknowledgement.
    curl_easy_setopt(e, CURLOPT_TCP_NODELAY, 1L);
    if (CURLSH* share = P().share) curl_easy_setopt(e, CURLOPT_SHARE, share);
    // The certificate store, once loaded, serves the pair's later connections too.
    curl_easy_setopt(e, CURLOPT_CA_CACHE_TIMEOUT, 3600L);

    const std::string caFile = CaFile();
    // curl measures the rate over its last few seconds and leaves paused transfers out.
    // Set on every call (0 switches it off): a pooled handle keeps what it was given.
    const LowSpeedLimit slow = GetLowSpeedLimit();
    // Both values are needed for a limit; if either is 0 the check is switched off.
    const bool limited = slow.bytesPerSecond > 0 && slow.seconds > 0;
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, limited ? long(slow.bytesPerSecond) : 0L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, limited ? long(slow.seconds) : 0L);
    std::optional<Clock::time_point> deadline;
    // Fixed once for all attempts, so redirects and a challenge share the same time and cannot
    // extend it.
    if (req.responseTimeoutMs > 0) deadline = Clock::now() + std::chrono::milliseconds(req.responseTimeoutMs);

    std::string authorization;
    // Credentials are offered once. A second 401 means they were refused, and it becomes the
    // result instead of being answered again.
    bool answeredChallenge = false;
    int redirects = 0;
    std::string notFollowed;  // why the last redirect was not followed
    for (;;) {
        if (!t->Begin(target, extra, authorization, req, caFile)) return fail(HttpFailure::Other, "cannot start the request");
        // Stops as soon as the headers are complete; body bytes that came with them wait in the
        // buffer for Read.
        auto got = t->Pump([&] { return t->headersDone; }, deadline);
        if (got == HttpResponse::Transfer::Pumped::Aborted)
            return fail(HttpFailure::Network, "the request was aborted", HttpCause::Aborted);
        if (got == HttpResponse::Transfer::Pumped::Timeout)
            return fail(HttpFailure::Network,
                        "Timeout was reached: no response within " + std::to_string(req.responseTimeoutMs) + " ms",
                        HttpCause::TimedOut);
        // The transfer ended before a full answer. An address curl cannot use is reported as
        // Other, since it is no network trouble.
        if (!t->headersDone) {
            if (t->result == CURLE_URL_MALFORMAT || t->result == CURLE_UNSUPPORTED_PROTOCOL)
                return fail(HttpFailure::Other, t->CurlError());
            return fail(HttpFailure::Network, t->CurlError(), CauseOf(t->result));
        }

        const int status = t->status;
        auto header = [&](std::string_view name) -> std::optional<std::string> {
            for (auto& [n, v] : t->headers)
                if (IEquals(n, name)) return v;
            return std::nullopt;
        };
        bool again = false;
        // The credentials are sent after the server asks for them, not with the first attempt.
        if (status == 401 && basic && !answeredChallenge) {
            auto challenge = header("WWW-Authenticate");
            std::string lower = challenge.value_or("");
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            // Finds the scheme at the start or later in a list: "Negotiate, Basic realm=..."
            // matches through ", basic".
            if (lower.starts_with("basic") || lower.find(", basic") != std::string::npos) {
                answeredChallenge = true;
                authorization = BasicAuthorization(basic->user, basic->password);
                again = true;
            }
        } else if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            auto location = header("Location");
            // Resolved against the address just asked, not the one the caller gave, so a relative
            // Location works after earlier redirects too.
            std::string nextUrl = location ? ResolveUrl(target, *location) : std::string();
            std::string ignored;
            auto nextParts = nextUrl.empty() ? std::nullopt : ParseUrl(nextUrl, &ignored);
            if (!location) notFollowed = "no Location";
            else if (!nextParts) notFollowed = "an unusable Location";
            else if (nextParts->scheme != "https") notFollowed = "not to https";
            else if (redirects >= kMaxRedirects) notFollowed = "more than " + std::to_string(kMaxRedirects) + " redirects";
            else {
                // A different host or port must not receive the caller's credentials, so all three
                // places that hold them are emptied. They stay empty for the later attempts, even
                // if a further redirect leads back to the first host.
                if (nextParts->host != parts->host || nextParts->port != parts->port) {
                    basic.reset();
                    authorization.clear();
                    std::erase_if(extra, [](auto& h) { return IEquals(h.first, "Authorization"); });
                }
                ++redirects;
                target = nextUrl;
                // The next redirect is compared with this address, not with the first one.
                parts = nextParts;
                again = true;
            }
        }
        // The final answer's body is left unread here and belongs to the caller.
        if (!again) break;
        // Read a short error body through so that the connection can carry the next attempt.
        t->discardBody = true;
        // The condition never holds, so this runs until the body ends, grows past the drain cap,
        // takes two seconds or a stop comes. The outcome does not matter: Begin resets the state,
        // and the next Pump notices a stop.
        t->Pump([] { return false; }, Clock::now() + std::chrono::milliseconds(2000));
    }

    // Falls back to the standard name for the status when the server sent no reason text.
    t->statusName = t->reason.empty() ? std::string(HttpStatusName(t->status)) : t->reason;
    HttpResult out;
    if (t->status >= 400) {
        out.failure = HttpFailure::Network;
        out.cause = HttpCause::Status;
        out.error = "HTTP error (" + std::to_string(t->status) + ") " + t->statusName;
    } else if (t->status >= 300) {
        // The Location is not named: it is a header value, and may hold anything.
        out.failure = HttpFailure::Network;
        // The reason is empty for statuses that are not followed at all, such as 304, and the text
        // then ends after "not followed".
        out.error = "HTTP redirect (" + std::to_string(t->status) + ") " + t->statusName + " not followed" +
                    (notFollowed.empty() ? std::string() : ": " + notFollowed);
    }
    // From here on the response owns the transfer. The pointers curl holds stay valid, because the
    // object itself does not move.
    out.response = std::unique_ptr<HttpResponse>(new HttpResponse(std::move(t)));
    return out;
}

void HttpClient::SetCaFile(std::string path) {
    std::lock_guard lock(g_settingsMutex);
    g_caFile = std::move(path);
}

std::string HttpClient::CaFile() {
    std::lock_guard lock(g_settingsMutex);
    return g_caFile;
}

void HttpClient::SetLowSpeedLimit(LowSpeedLimit limit) {
    std::lock_guard lock(g_settingsMutex);
    g_lowSpeed = limit;
}

HttpClient::LowSpeedLimit HttpClient::GetLowSpeedLimit() {
    std::lock_guard lock(g_settingsMutex);
    return g_lowSpeed;
}

// Returns the settings to their defaults and closes the idle connections. The certificate path and
// rate limit of a running request are unaffected, as it has already read them.
void HttpClient::ResetStatics() {
    SetCaFile({});
    SetLowSpeedLimit({});
    DropIdleConnections();
}

void HttpClient::DropIdleConnections() {
    std::vector<Handles> idle;
    {
        // Takes the whole list under the lock and destroys the pairs after it, so that closing
        // connections does not block other requests. Pairs in use are not in the list and keep
        // working.
        std::lock_guard lock(P().mutex);
        idle.swap(P().idle);
    }
    for (auto& h : idle) Destroy(h);
}

}  // namespace vistel
