/*
 * Loads a URL or a local file on a worker thread and lets the main thread poll for the outcome.
 * Start creates a state shared by the request and the posted job; the job fetches, decodes if a
 * texture is wanted, and sets `finished` last. The accessors go through isDone() before they touch
 * the results, so those need no lock. Aborting, whether by Dispose, destruction or pool shutdown,
 * goes through the stop source in the state.
 */
#include "platform/net/web_request.h"

#include <utility>

#include <algorithm>
#include <optional>
#include <span>

#include "platform/core/main_thread.h"
#include "platform/media/image_decode.h"
#include "platform/net/net_workers.h"
#include "platform/store/files.h"

namespace vistel {

// Written by one worker; handed to the main thread through `finished` (release/acquire).
struct WebRequest::State {
    std::atomic<bool> finished{false};
    // Both counters are read by progress() while the worker still writes them, hence atomic. An
    // `expected` of 0 means the length is not known.
    std::atomic<uint64_t> received{0};
    std::atomic<uint64_t> expected{0};
    std::stop_source stop;

    bool ok = false;
    int64_t status = 0;
    HttpCause cause = HttpCause::None;
    std::string text;
    std::string error;
    HttpHeaders headers;
    std::optional<DecodedImage> image;
};

namespace {

// Accessors that return references need empty objects that outlive the call.
const std::string kEmpty;
const HttpHeaders kNoHeaders;

constexpr std::string_view kFileScheme = "file://";

// Fetches the body of `url` into state->text; false (with state->error) on a failure.
bool Fetch(WebRequest::State& s, const std::string& url, HttpHeaders headers, const WebRequestOptions& options) {
    if (url.starts_with(kFileScheme)) {
        const std::string path = url.substr(kFileScheme.size());
        auto bytes = Files::ReadAll(path);
        if (!bytes) {
            s.error = bytes.error();
            return false;
        }
        s.text = std::move(*bytes);
        s.received = s.text.size();
        s.expected = s.text.size();
        return true;
    }
    HttpRequest req;
    req.url = url;
    req.headers = std::move(headers);
    req.responseTimeoutMs = options.responseTimeoutMs;
    req.readTimeoutMs = options.readTimeoutMs;
    req.stop = s.stop.get_token();
    HttpResult got = HttpClient::Get(std::move(req));
    // Copied before the failure check, so a failed result that carries a response still reports
    // its status and headers.
    if (got.response) {
        s.status = got.response->status();
        s.headers = got.response->headers();
        if (auto len = got.response->contentLength()) s.expected = *len;
    }
    if (!got) {
        s.error = got.error;
        s.cause = got.cause;
        return false;
    }
    HttpResponse& r = *got.response;
    std::string body;
    // Reserves only for an announced length within the limit, so a huge announcement allocates
    // nothing up front. The loop still checks what really arrives.
    if (auto len = r.contentLength(); len && *len <= options.maxBodyBytes) body.reserve(size_t(*len));
    char piece[64 * 1024];
    for (;;) {
        auto n = r.Read(piece);
        if (!n) {
            s.error = n.error();
            return false;
        }
        if (*n == 0) break;
        // Checked before appending, so the body never passes the limit. With a limit of 100 and 90
        // bytes held, a piece of 10 fits and one of 11 fails.
        if (body.size() + *n > options.maxBodyBytes) {
            s.error = "the body is longer than " + std::to_string(options.maxBodyBytes) + " bytes";
            return false;
        }
        body.append(piece, *n);
        s.received = body.size();
    }
    s.text = std::move(body);
    return true;
}

std::shared_ptr<WebRequest> Start(std::string url, HttpHeaders headers, WebRequestOptions options, bool texture, bool readable) {
    auto state = std::make_shared<WebRequest::State>();
    auto request = std::make_shared<WebRequest>(url, readable, state);
    // The job holds the state but not the request, so dropping the last request reference can
    // still run the destructor and stop the work.
    NetWorkers::Post([state, url = std::move(url), headers = std::move(headers), options, texture](std::stop_token poolStop) mutable {
        // Forwards pool shutdown to the request's own stop source, so Fetch has one token to
        // watch. If the pool has already stopped, the callback runs right here and the check below
        // skips the fetch.
        std::stop_callback onShutdown(poolStop, [&] { state->stop.request_stop(); });
        if (!state->stop.stop_requested()) {
            state->ok = Fetch(*state, url, std::move(headers), options);
            if (state->ok && texture) {
                auto bytes = std::span(reinterpret_cast<const uint8_t*>(state->text.data()), state->text.size());
                auto image = DecodeImage(bytes);
                if (image) {
                    state->image = std::move(*image);
                } else {
                    state->ok = false;
                    state->error = image.error();
                }
                // Swapping gives the buffer back, which clear() need not do. text() is therefore
                // empty for textures.
                std::string().swap(state->text);  // the encoded bytes are not needed any more
            }
        } else {
            state->error = "the request was aborted";
        }
        // Must stay the last write: the release makes all the fields above visible to the thread
        // that reads true in isDone(). The aborted branch comes here too, so a waiting routine
        // resumes.
        state->finished.store(true, std::memory_order_release);
    });
    return request;
}

}  // namespace

WebRequest::WebRequest(std::string url, bool readable, std::shared_ptr<State> state)
    : m_url(std::move(url)), m_readable(readable), m_state(std::move(state)) {}

WebRequest::~WebRequest() {
    // The state is null after Dispose, which has already asked for the stop.
    if (m_state) m_state->stop.request_stop();
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, HttpHeaders headers, WebRequestOptions options) {
    VISTEL_MAIN_THREAD_ONLY("WebRequest.Get");
    return Start(std::move(url), std::move(headers), options, false, true);
}

std::shared_ptr<WebRequest> WebRequest::GetTexture(std::string url, bool readable, WebRequestOptions options) {
    VISTEL_MAIN_THREAD_ONLY("WebRequest.GetTexture");
    return Start(std::move(url), {}, options, true, readable);
}

bool WebRequest::isDone() const {
    // The result is latched in m_done, so later calls need neither the atomic nor the state.
    if (!m_done && m_state && m_state->finished.load(std::memory_order_acquire)) m_done = true;
    return m_done;
}

float WebRequest::progress() const {
    if (isDone()) return 1.0f;
    if (!m_state) return 0.0f;
    const uint64_t expected = m_state->expected.load();
    if (expected == 0) return 0.0f;
    // Capped because more bytes can arrive than were announced: 1500 of 1000 gives 1, not 1.5.
    return float(std::min<double>(1.0, double(m_state->received.load()) / double(expected)));
}

bool WebRequest::success() const { return isDone() && m_state && m_state->ok; }
int64_t WebRequest::status() const { return isDone() && m_state ? m_state->status : 0; }
const std::string& WebRequest::text() const { return isDone() && m_state ? m_state->text : kEmpty; }
std::string WebRequest::TakeText() { return isDone() && m_state ? std::exchange(m_state->text, {}) : std::string(); }
const std::string& WebRequest::error() const { return isDone() && m_state ? m_state->error : kEmpty; }
HttpCause WebRequest::cause() const {
    if (!isDone() || !m_state || m_state->ok) return HttpCause::None;
    // Failures that set no cause, such as a file error, a failed body read or a bad image, come
    // out as Other.
    return m_state->cause == HttpCause::None ? HttpCause::Other : m_state->cause;
}
const HttpHeaders& WebRequest::responseHeaders() const { return isDone() && m_state ? m_state->headers : kNoHeaders; }

std::shared_ptr<Texture2D> WebRequest::texture() {
    if (!m_texture && success() && m_state->image) {
        m_texture = MakeTexture(std::move(*m_state->image), m_readable);
        // The pixels were moved into the texture; later calls return the cached m_texture.
        m_state->image.reset();
    }
    return m_texture;
}

void WebRequest::Dispose() {
    if (m_disposed) return;
    m_disposed = true;
    if (!m_state) return;
    // The worker keeps its share of the state until it has finished; ours goes now. A disposed
    // request counts as done, with nothing in it.
    m_state->stop.request_stop();
    m_state.reset();
    // Set by hand, since isDone() can no longer read `finished` without the state.
    m_done = true;
    m_texture.reset();
}

}  // namespace vistel
