// The only translation unit that includes httplib.h: it is heavy, and the server's users only
// need dev_server.h.
#include "devserver/dev_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/http_client.h"
#include "platform/store/files.h"

#if defined(__SANITIZE_THREAD__)
// cpp-httplib, OpenSSL and libcurl come as libraries built without ThreadSanitizer: its
// interceptors would report their internal accesses (a function-local static read on the
// fast path, say) as races. Synchronisation inside them is still seen, and every access in
// our own code is still checked.
extern "C" __attribute__((weak)) const char* __tsan_default_options() { return "ignore_noninstrumented_modules=1"; }
#endif

namespace vistel::devserver {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Serves GET requests over TLS on loopback, passing each through Impl::Handle: credentials, next
// scripted reply, delay, then an error text or a body streamed in pieces with its faults applied.
// Server threads and the owner's threads meet in Impl, where one mutex guards the rules, the
// content in memory, the records and the stall counts, and one condition variable wakes delays,
// stalls and waiting callers. Start configures the server fully before its listener thread runs.
// Stop raises the stopping flag first, so that blocked handlers return and the threads can be
// joined.
constexpr size_t kPiece = 64 * 1024;

bool IEquals(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts keep negative char values away from tolower, which is undefined for them.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(uint8_t(x)) == std::tolower(uint8_t(y)); });
}

std::string MimeFor(std::string_view path) {
    auto dot = path.rfind('.');
    // The extension is what follows the last dot, in lower case: "/a/B.PNG" gives image/png. A dot
    // in a folder name, as in "/v1.2/file", yields "2/file", which matches nothing and falls to
    // the binary type.
    std::string ext = dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == "json") return "application/json";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "mp4") return "video/mp4";
    if (ext == "txt") return "text/plain";
    return "application/octet-stream";
}

// The bytes of one response body: a shared text in memory or an open file.
struct Content {
    // Content comes from memory when this is set, otherwise from fd. The streaming callback shares
    // ownership of the Content, so the file stays open until the body is finished or abandoned.
    std::shared_ptr<const std::string> memory;
    int fd = -1;
    size_t size = 0;
    ~Content() {
        if (fd >= 0) ::close(fd);
    }
    // Copies bytes [offset, offset + n) of the content into out; false on a read error.
    bool Read(size_t offset, size_t n, char* out) const {
        // The range is not checked here: callers keep offset + n within size.
        if (memory) {
            std::memcpy(out, memory->data() + offset, n);
            return true;
        }
        // pread may return fewer bytes than asked, so the loop goes on from where it stopped. A
        // return of 0 means the file became shorter than the size taken at opening, and counts as
        // an error.
        while (n > 0) {
            ssize_t got = ::pread(fd, out, n, off_t(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            out += got;
            offset += size_t(got);
            n -= size_t(got);
        }
        return true;
    }
};

const char* Reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 408: return "Request Timeout";
        case 429: return "Too Many Requests";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        // An unlisted status still gets a body: 418 is answered with "418 Status".
        default: return "Status";
    }
}

struct Rule {
    // Replies here are consumed from the front, one per request; `always` is copied out and stays.
    std::deque<Reply> script;
    std::optional<Reply> always;
};

// OpenSSL may report a finished handshake more than once for one connection (TLS 1.3
// post-handshake messages); each connection is counted once.
int HandshakeCountedIndex() {
    // The slot number is reserved once for the process and shared by every server in it; the
    // static makes that first reservation thread-safe.
    static const int index = SSL_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

}  // namespace

struct DevServer::Impl {
    Options options;
    TlsFiles tls;
    std::string madeTlsDir;  // removed on Stop when the server made it
    // Absolute and free of symbolic links; empty when no folder is served.
    std::string canonicalRoot;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread listener;
    int port = 0;
    // Accepted Authorization values: the password's bytes as given, and their ISO-8859-1
    // form (what the application sends for non-ASCII credentials).
    std::vector<std::string> expectedAuthorization;

    mutable std::mutex mutex;
    std::condition_variable changed;  // stalls, delays, stop, new requests
    // `stopping` ends the waits of the handlers, while `stopped` makes a second Stop return early.
    bool stopping = false;
    bool stopped = false;
    // Counts releases rather than holding a flag, so that a release frees the bodies waiting at
    // that moment and leaves later stalls held.
    uint64_t releaseGeneration = 0;
    int stalledNow = 0;
    // Per path: bodies stalled now, and releases of that path alone.
    std::map<std::string, int, std::less<>> stalledAt;
    std::map<std::string, uint64_t, std::less<>> pathRelease;
    // Atomic because the TLS callback updates them on server threads without taking the mutex.
    std::atomic<int> handshakes{0}, resumedHandshakes{0};
    // The texts are immutable and shared: replacing or removing one leaves a body already being
    // sent with the old bytes.
    std::map<std::string, std::shared_ptr<const std::string>, std::less<>> memory;
    std::map<std::string, Rule, std::less<>> rules;
    std::vector<RequestRecord> records;

    void Handle(const httplib::Request& req, httplib::Response& res);
    Reply NextReply(const std::string& path);
    std::shared_ptr<Content> FindContent(const std::string& path);
    void Record(const httplib::Request& req, int status);
    // Waits up to ms (forever when negative) or until Stop; false when stopping.
    bool Sleep(int ms);
    // Holds a body of `path` until released or stopped; false when stopping.
    bool Stall(const std::string& path);
};

bool DevServer::Impl::Sleep(int ms) {
    std::unique_lock lock(mutex);
    // The predicate looks at `stopping` alone, so notifications meant for stalls or new requests
    // do not shorten the delay. The mutex is released while waiting.
    changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stopping; });
    return !stopping;
}

bool DevServer::Impl::Stall(const std::string& path) {
    std::unique_lock lock(mutex);
    // Both counters are noted under the lock before waiting. If the count is 3 here, ReleaseStalls
    // makes it 4 and this body goes on; one that stalls afterwards notes 4 and waits for 5.
    const uint64_t generation = releaseGeneration;
    const uint64_t pathGeneration = pathRelease[path];
    ++stalledNow;
    ++stalledAt[path];
    // Wakes WaitForStalls, whose counts have just risen.
    changed.notify_all();
    changed.wait(lock,
                 [&] { return stopping || releaseGeneration != generation || pathRelease[path] != pathGeneration; });
    --stalledNow;
    --stalledAt[path];
    return !stopping;
}

Reply DevServer::Impl::NextReply(const std::string& path) {
    // Taking a reply under the lock gives concurrent requests different entries of the script.
    // With 404 and 429 queued and a standing 503, four requests get 404, 429, 503 and 503.
    std::lock_guard lock(mutex);
    auto it = rules.find(path);
    if (it == rules.end()) return Reply{};
    Rule& rule = it->second;
    if (!rule.script.empty()) {
        Reply r = std::move(rule.script.front());
        rule.script.pop_front();
        return r;
    }
    if (rule.always) return *rule.always;
    // A default Reply has status 200 and no faults, which means the plain content.
    return Reply{};
}

std::shared_ptr<Content> DevServer::Impl::FindContent(const std::string& path) {
    {
        // The lock covers just the map lookup; the file system is touched after it is released.
        std::lock_guard lock(mutex);
        if (auto it = memory.find(path); it != memory.end()) {
            auto c = std::make_shared<Content>();
            c->memory = it->second;
            c->size = it->second->size();
            return c;
        }
    }
    if (canonicalRoot.empty() || path.empty() || path[0] != '/') return nullptr;
    if (path.find('\\') != std::string::npos || path.find('\0') != std::string::npos) return nullptr;
    // Compares whole segments, so "/a/../b" is refused while "/a/..b" passes. After the last
    // segment, start becomes size + 1 and ends the loop.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return nullptr;
        start = end + 1;
    }
    std::error_code ec;
    // Resolves symbolic links, so the check below sees where the file really is. It also fails for
    // a missing file, which ends as a 404.
    fs::path full = fs::canonical(fs::path(canonicalRoot + path), ec);
    if (ec) return nullptr;
    const std::string fullText = full.string();
    // The slash belongs to the prefix: with root "/srv/a", the path "/srv/ab/x" would pass a
    // comparison without it.
    if (fullText.compare(0, canonicalRoot.size() + 1, canonicalRoot + "/") != 0) return nullptr;
    int fd = ::open(fullText.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    auto c = std::make_shared<Content>();
    // Handed over before the checks below, so that their early return closes the descriptor
    // through ~Content.
    c->fd = fd;
    struct stat st;
    // Opening a folder for reading succeeds, so anything but a regular file is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    c->size = size_t(st.st_size);
    return c;
}

void DevServer::Impl::Record(const httplib::Request& req, int status) {
    RequestRecord rec;
    rec.method = req.method;
    rec.path = req.path;
    rec.target = req.target;
    rec.status = status;
    for (auto& [name, value] : req.headers) {
        if (IEquals(name, "Authorization")) rec.hadAuthorization = true;
        else rec.headers.emplace_back(name, value);
    }
    // Called before the mutex is taken, so the callback may itself query the server without
    // deadlock. The request is not yet in `records` at that point.
    if (options.onRequest) options.onRequest(rec);
    std::lock_guard lock(mutex);
    records.push_back(std::move(rec));
    // Wakes WaitForRequests.
    changed.notify_all();
}

void DevServer::Impl::Handle(const httplib::Request& req, httplib::Response& res) {
    // An empty list means authentication is off. A refused request returns before NextReply and so
    // uses up none of the script.
    if (!expectedAuthorization.empty()) {
        auto value = req.get_header_value("Authorization");
        if (std::find(expectedAuthorization.begin(), expectedAuthorization.end(), value) == expectedAuthorization.end()) {
            res.status = 401;
            res.set_header("WWW-Authenticate", "Basic realm=\"" + options.realm + "\"");
            res.set_content("401 Unauthorized\n", "text/plain");
            Record(req, 401);
            return;
        }
    }
    Reply reply = NextReply(req.path);
    // The delay comes before the content lookup, so a Put or Remove made meanwhile takes effect.
    // If Stop cuts it short, the request is answered and recorded as 503 whatever the script said.
    if (reply.delayMs > 0 && !Sleep(reply.delayMs)) {
        res.status = 503;
        Record(req, 503);
        return;
    }
    // Set for every status, 200 included.
    for (auto& [name, value] : reply.headers) res.set_header(name, value);
    if (reply.status != 200) {
        res.status = reply.status;
        const char* reason = Reason(reply.status);
        res.set_content(reply.body ? *reply.body : std::to_string(reply.status) + " " + reason + "\n", "text/plain");
        Record(req, reply.status);
        return;
    }

    std::shared_ptr<Content> content;
    if (reply.body) {
        content = std::make_shared<Content>();
        content->memory = std::make_shared<const std::string>(*reply.body);
        content->size = reply.body->size();
    } else {
        content = FindContent(req.path);
    }
    if (!content) {
        res.status = 404;
        res.set_content("404 Not Found\n", "text/plain");
        Record(req, 404);
        return;
    }

    // This becomes the Content-Length. 1000 bytes of content with extraBytes 24 announce 1024;
    // truncateTo 100 lowers that to 100, and a truncateTo above the total changes nothing.
    size_t announced = content->size + reply.extraBytes;
    if (reply.truncateTo) announced = std::min(announced, *reply.truncateTo);
    struct BodyState {
        bool stalled = false;
    };
    // Held by pointer because the callback's captures are const and it may be copied; the flag has
    // to persist from one piece to the next.
    auto state = std::make_shared<BodyState>();
    res.status = 200;
    // Recorded before the body is streamed, so a request whose body is held or dropped already
    // counts in WaitForRequests.
    Record(req, 200);
    if (announced == 0) {
        // A content provider of length 0 goes out without a Content-Length, and a client on a
        // kept-alive connection would wait for a body that never ends.
        res.set_content(std::string(), MimeFor(req.path));
        return;
    }
    // httplib calls this repeatedly, with offset the bytes sent so far and length those remaining.
    // Returning false abandons the body, and the client sees the connection end before the
    // announced length.
    res.set_content_provider(
        announced, MimeFor(req.path),
        [this, content, reply, state, path = req.path](size_t offset, size_t length, httplib::DataSink& sink) {
            if (reply.dropAfter && offset >= *reply.dropAfter) return false;
            // Checked after the drop, so with equal limits the connection closes without stalling.
            // The flag makes each body stall at most once.
            if (reply.stallAfter && offset >= *reply.stallAfter && !state->stalled) {
                state->stalled = true;
                if (!Stall(path)) return false;
            }
            if (reply.bodyDelayMs > 0 && !Sleep(reply.bodyDelayMs)) return false;
            size_t piece = std::min(length, reply.bodyPieceBytes > 0 ? reply.bodyPieceBytes : kPiece);
            // Cuts the piece so that a later call lands exactly on the limit. With dropAfter
            // 100000 and default pieces, 65536 and then 34464 bytes go out, and the next call
            // drops. The check at the top keeps this subtraction from wrapping.
            if (reply.dropAfter) piece = std::min(piece, *reply.dropAfter - offset);
            if (reply.stallAfter && !state->stalled) piece = std::min(piece, *reply.stallAfter - offset);
            // Starts as filler and is overwritten where content exists: with 10 bytes of content
            // and 5 extra, one piece of 15 holds the 10 followed by "#####".
            std::string buf(piece, '#');
            if (offset < content->size) {
                size_t fromContent = std::min(piece, content->size - offset);
                if (!content->Read(offset, fromContent, buf.data())) return false;
            }
            return sink.write(buf.data(), buf.size());
        });
}

DevServer::DevServer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

DevServer::~DevServer() { Stop(); }

Result<std::unique_ptr<DevServer>> DevServer::Start(Options options) {
    // On the heap from the start, because the handlers and the listener thread keep its address
    // while ownership moves to the DevServer.
    auto impl = std::make_unique<Impl>();
    impl->options = std::move(options);
    Options& o = impl->options;

    std::string tlsDir = o.tlsDir;
    if (tlsDir.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vistel-devserver-XXXXXX";
        // mkdtemp writes the unique name into the pattern itself, which is why pattern is the
        // folder's path afterwards.
        if (!::mkdtemp(pattern.data())) return Fail("cannot make a folder for the TLS files: " + std::string(std::strerror(errno)));
        tlsDir = pattern;
        // Remembered so that Stop deletes this folder; one given by the caller is left in place.
        impl->madeTlsDir = tlsDir;
    }
    auto tls = EnsureTlsFiles(tlsDir);
    if (!tls) return Fail(tls.error());
    impl->tls = *tls;

    if (!o.root.empty()) {
        std::error_code ec;
        // Made canonical because FindContent compares it with canonical file paths.
        fs::path root = fs::canonical(o.root, ec);
        if (ec || !fs::is_directory(root)) return Fail("not a folder: " + o.root);
        impl->canonicalRoot = root.string();
    }
    if (!o.user.empty())
        impl->expectedAuthorization = {"Basic " + Base64Encode(o.user + ":" + o.password), BasicAuthorization(o.user, o.password)};

    impl->server = std::make_unique<httplib::SSLServer>(impl->tls.serverCert.c_str(), impl->tls.serverKey.c_str());
    if (!impl->server->is_valid()) return Fail("cannot start TLS with " + impl->tls.serverCert);
    httplib::SSLServer& svr = *impl->server;
    // A connection occupies a worker while it is open, stalled bodies included, so a test needs
    // more threads than the connections it holds at once.
    const int threads = std::max(o.threads, 1);
    svr.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    // Short idle times, so that Stop does not wait long for idle keep-alive connections.
    svr.set_keep_alive_timeout(1);
    svr.set_keep_alive_max_count(size_t(std::max(o.keepAliveRequests, 1)));
    svr.set_tcp_nodelay(true);
    // The callback below has to be a plain function without captures, so it finds the Impl through
    // the TLS context.
    SSL_CTX_set_app_data(svr.ssl_context(), impl.get());
    SSL_CTX_set_info_callback(svr.ssl_context(), [](const SSL* ssl, int where, int) {
        // The first finished handshake marks the connection with a non-null value; later reports
        // for the same connection stop here.
        if (!(where & SSL_CB_HANDSHAKE_DONE) || SSL_get_ex_data(ssl, HandshakeCountedIndex())) return;
        SSL_set_ex_data(const_cast<SSL*>(ssl), HandshakeCountedIndex(), reinterpret_cast<void*>(1));
        auto* self = static_cast<Impl*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
        ++self->handshakes;
        if (SSL_session_reused(ssl)) ++self->resumedHandshakes;
    });
    svr.set_read_timeout(5);
    svr.set_write_timeout(30);
    Impl* raw = impl.get();
    svr.Get(R"(.*)", [raw](const httplib::Request& req, httplib::Response& res) { raw->Handle(req, res); });

    if (o.port > 0) {
        if (!svr.bind_to_port("127.0.0.1", o.port)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(o.port));
        impl->port = o.port;
    } else {
        // The system picks a free port, and the number is kept for Origin and port().
        impl->port = svr.bind_to_any_port("127.0.0.1");
        if (impl->port <= 0) return Fail("cannot listen on 127.0.0.1");
    }
    // The socket already listens after binding: connections queue until the loop runs.
    impl->listener = std::thread([raw] { raw->server->listen_after_bind(); });
    // The server is handed out once its loop runs, since httplib's stop() acts on a running
    // server. The deadline keeps a failed start from waiting forever.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!svr.is_running() && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // impl is empty after this move; svr and raw still refer to the same object, now owned by the
    // server.
    auto server = std::unique_ptr<DevServer>(new DevServer(std::move(impl)));
    if (!server->m_impl->server->is_running()) {
        server->Stop();
        return Fail("the server did not start");
    }
    return server;
}

void DevServer::Stop() {
    Impl& s = *m_impl;
    {
        std::lock_guard lock(s.mutex);
        // The destructor's call after an explicit Stop ends here.
        if (s.stopped) return;
        s.stopped = true;
        s.stopping = true;
        // The lock is dropped before the joins below: handlers woken by this need the mutex to
        // leave their waits.
        s.changed.notify_all();
    }
    // A connection kept open by a client in this process would hold its server thread for
    // the idle time; closing them lets the threads end at once.
    HttpClient::DropIdleConnections();
    if (s.server) s.server->stop();
    // The listener uses the server object until its loop returns, so it is joined before the
    // server is destroyed.
    if (s.listener.joinable()) s.listener.join();
    s.server.reset();
    if (!s.madeTlsDir.empty()) {
        std::error_code ec;
        // With an error code, a failed removal is ignored rather than thrown, which matters as the
        // destructor runs this.
        fs::remove_all(s.madeTlsDir, ec);
    }
}

int DevServer::port() const { return m_impl->port; }
std::string DevServer::Origin() const { return "https://127.0.0.1:" + std::to_string(m_impl->port); }
std::string DevServer::Url(std::string_view path) const { return Origin() + std::string(path); }
const TlsFiles& DevServer::Tls() const { return m_impl->tls; }

void DevServer::Put(std::string path, std::string bytes) {
    auto shared = std::make_shared<const std::string>(std::move(bytes));
    std::lock_guard lock(m_impl->mutex);
    m_impl->memory[std::move(path)] = std::move(shared);
}

void DevServer::Remove(const std::string& path) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->memory.erase(path);
}

void DevServer::Script(const std::string& path, std::vector<Reply> replies) {
    std::lock_guard lock(m_impl->mutex);
    auto& script = m_impl->rules[path].script;
    // Appends to what is queued and leaves a standing reply as it is.
    for (auto& r : replies) script.push_back(std::move(r));
}

void DevServer::Always(const std::string& path, Reply reply) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->rules[path].always = std::move(reply);
}

void DevServer::Burst429(const std::string& path, int count) {
    // A negative count is treated as 0 and queues nothing.
    Script(path, std::vector<Reply>(size_t(std::max(count, 0)), Reply::Status(429)));
}

void DevServer::ClearFaults() {
    std::lock_guard lock(m_impl->mutex);
    // Drops queued and standing replies alike. Requests that already took theirs keep it, so a
    // stalled body still needs a release.
    m_impl->rules.clear();
}

bool DevServer::WaitForStalls(int count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_impl->mutex);
    // Counts the bodies held at this moment, not those that have stalled so far: a released one no
    // longer counts.
    return m_impl->changed.wait_for(lock, deadline, [&] { return m_impl->stalledNow >= count; });
}

bool DevServer::WaitForStalls(std::string_view path, int count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_impl->mutex);
    return m_impl->changed.wait_for(lock, deadline, [&] {
        // find accepts the string_view directly and adds no entry for a path that has not stalled.
        auto it = m_impl->stalledAt.find(path);
        return it != m_impl->stalledAt.end() && it->second >= count;
    });
}

void DevServer::ReleaseStalls() {
    std::lock_guard lock(m_impl->mutex);
    ++m_impl->releaseGeneration;
    m_impl->changed.notify_all();
}

void DevServer::ReleaseStalls(const std::string& path) {
    std::lock_guard lock(m_impl->mutex);
    // Works like the general release but for one path. A release made before a body stalls has no
    // effect on it, because Stall notes the raised count.
    ++m_impl->pathRelease[path];
    m_impl->changed.notify_all();
}
int DevServer::Handshakes() const { return m_impl->handshakes.load(); }
int DevServer::ResumedHandshakes() const { return m_impl->resumedHandshakes.load(); }

std::vector<RequestRecord> DevServer::Requests() const {
    std::lock_guard lock(m_impl->mutex);
    // A copy taken under the lock, so the caller can go through it while new requests arrive.
    return m_impl->records;
}

int DevServer::RequestCount(std::string_view path) const {
    std::lock_guard lock(m_impl->mutex);
    // Counts by path without the query and whatever the status, so 401 and 404 answers are
    // included.
    return int(std::count_if(m_impl->records.begin(), m_impl->records.end(), [&](auto& r) { return r.path == path; }));
}

bool DevServer::WaitForRequests(std::string_view path, int count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_impl->mutex);
    // Recounts the whole list at each wake, so requests recorded before the call count too.
    return m_impl->changed.wait_for(lock, deadline, [&] {
        return std::count_if(m_impl->records.begin(), m_impl->records.end(), [&](auto& r) { return r.path == path; }) >= count;
    });
}

}  // namespace vistel::devserver
