/*
 * Runs a local development server with its own TLS files and records what is sent to one path, so
 * that tests can check the requests and disturb the answers. Start makes a temporary folder, fills
 * it with certificates and listens; the server's callback then parses each request into a shared
 * state guarded by a mutex, which the query and wait methods read. Stop puts a plain bound socket
 * in the server's place so that Restart can come back on the same port. The record is kept across
 * restarts, and the destructor deletes the folder.
 */
#include "support/countly_receiver.h"

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "devserver/dev_server.h"

namespace vistel::test {

namespace {

constexpr const char* kPath = "/i";
constexpr const char* kSuccess = "{\"result\":\"Success\"}";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string Decode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            // Undoes form encoding: "a+b%20c" becomes "a b c". A percent sign without two hex
            // digits after it is copied as it stands, so "100%" stays "100%".
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += char(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Splits before decoding, so an encoded "&" or "=" inside a value does not cut it. Order and
// duplicates are kept, empty parts are dropped and a name without "=" gets an empty value:
// "/i?a=1&&b" gives (a, 1) and (b, "").
std::vector<std::pair<std::string, std::string>> ParseQuery(std::string_view target) {
    std::vector<std::pair<std::string, std::string>> out;
    const size_t q = target.find('?');
    if (q == std::string_view::npos) return out;
    std::string_view rest = target.substr(q + 1);
    while (!rest.empty()) {
        const size_t amp = rest.find('&');
        std::string_view part = rest.substr(0, amp);
        const size_t eq = part.find('=');
        if (!part.empty())
            out.emplace_back(Decode(part.substr(0, eq)), eq == std::string_view::npos ? "" : Decode(part.substr(eq + 1)));
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    }
    return out;
}

}  // namespace

// Held by shared pointer from both the receiver and the server's callback, so it lives as long as
// either needs it.
struct CountlyReceiver::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Request> requests;
};

bool CountlyReceiver::Request::Has(std::string_view name) const {
    for (auto& [k, v] : params)
        if (k == name) return true;
    return false;
}

// Returns the first match. A missing parameter and an empty one look alike here; Has tells them
// apart.
std::string CountlyReceiver::Request::Param(std::string_view name) const {
    for (auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

std::string CountlyReceiver::Request::Kind() const {
    // The order decides when a request carries several of these: one with both end_session and
    // session_duration counts as "end_session".
    for (const char* kind : {"begin_session", "events", "end_session", "session_duration"})
        if (Has(kind)) return kind;
    return {};
}

Result<std::unique_ptr<CountlyReceiver>> CountlyReceiver::Start() {
    std::unique_ptr<CountlyReceiver> r(new CountlyReceiver());
    r->m_state = std::make_shared<State>();
    std::string pattern = (std::filesystem::temp_directory_path() / "countly_receiver_XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    if (!::mkdtemp(pattern.data())) return Fail("cannot make a folder for the certificates");
    // Set only once the folder exists. If a later step fails, the destructor of r removes it.
    r->m_tlsDir = pattern;
    auto tls = devserver::MakeTlsFiles(r->m_tlsDir);
    if (!tls) return Fail(tls.error());
    r->m_caFile = tls->caCert;
    if (auto listening = r->Listen(0); !listening) return Fail(listening.error());
    return r;
}

CountlyReceiver::~CountlyReceiver() {
    Stop();
    // Must follow Stop, which takes hold of the port again.
    ReleasePort();
    std::error_code ec;
    if (!m_tlsDir.empty()) std::filesystem::remove_all(m_tlsDir, ec);
}

Result<void> CountlyReceiver::Listen(int port) {
    devserver::Options options;
    options.tlsDir = m_tlsDir;
    options.port = port;
    // Captures the state and not the receiver, so the callback does not depend on the receiver's
    // address or lifetime.
    options.onRequest = [state = m_state](const devserver::RequestRecord& rec) {
        if (rec.path != kPath) return;
        Request r;
        r.target = rec.target;
        r.status = rec.status;
        r.params = ParseQuery(rec.target);
        std::lock_guard lock(state->mutex);
        state->requests.push_back(std::move(r));
        state->changed.notify_all();
    };
    auto server = devserver::DevServer::Start(std::move(options));
    if (!server) return Fail(server.error());
    // Let go only after the new server has started, so no other process can take the port in
    // between. If starting fails, the hold stays.
    ReleasePort();
    m_server = std::move(*server);
    m_server->Put(kPath, kSuccess);
    // With port 0 the system picks a free one; the real number is kept here for Host and Restart.
    m_port = m_server->port();
    return Ok();
}

std::string CountlyReceiver::Host() const { return "127.0.0.1:" + std::to_string(m_port); }
const std::string& CountlyReceiver::CaFile() const { return m_caFile; }

std::vector<CountlyReceiver::Request> CountlyReceiver::Requests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

std::vector<CountlyReceiver::Request> CountlyReceiver::Received() const {
    std::vector<Request> out;
    for (auto& r : Requests())
        if (r.status == 200) out.push_back(r);
    return out;
}

std::vector<std::string> CountlyReceiver::ReceivedKinds() const {
    std::vector<std::string> out;
    for (auto& r : Received()) out.push_back(r.Kind());
    return out;
}

// Counts everything recorded since Start, not just new arrivals, so it returns at once if enough
// are already there. False means the deadline passed first.
bool CountlyReceiver::WaitForRequests(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, deadline, [&] { return m_state->requests.size() >= count; });
}

bool CountlyReceiver::WaitForReceived(size_t count, std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, deadline, [&] {
        size_t n = 0;
        for (auto& r : m_state->requests) n += r.status == 200;
        return n >= count;
    });
}

void CountlyReceiver::FailWith(int status) {
    // Stays in force until Recover. It is set on the running server, so it does nothing while
    // stopped and does not outlast a Stop.
    if (m_server) m_server->Always(kPath, devserver::Reply::Status(status));
}

void CountlyReceiver::Stall(int delayMs) {
    devserver::Reply reply;
    reply.body = kSuccess;
    reply.delayMs = delayMs;
    if (m_server) m_server->Always(kPath, reply);
}

void CountlyReceiver::Recover() {
    if (m_server) m_server->ClearFaults();
}

void CountlyReceiver::Stop() {
    if (!m_server) return;
    // Bound beside the listening socket before that one closes (both share the port as
    // the server's own sockets allow), so the port is never free in between.
    HoldPort();
    m_server->Stop();
    m_server.reset();
}

void CountlyReceiver::HoldPort() {
    // A socket already held is kept. On any failure below, m_portHold stays −1 and the port is
    // simply not reserved.
    if (m_portHold >= 0) return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // Both options have to be set before bind to have an effect on it.
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(m_port));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return;
    }
    // The socket is bound but never listens, so once the server has closed, connection attempts
    // are refused.
    m_portHold = fd;
}

void CountlyReceiver::ReleasePort() {
    if (m_portHold >= 0) ::close(m_portHold);
    m_portHold = -1;
}

Result<void> CountlyReceiver::Restart() {
    Stop();
    return Listen(m_port);
}

}  // namespace vistel::test
