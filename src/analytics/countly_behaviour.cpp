#include "analytics/countly_behaviour.h"

#include <cstdio>
#include <random>

#include "content/vistel_asset_loader.h"
#include "platform/device/device_info.h"
#include "platform/json/json_writer.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/store/settings.h"

namespace vistel {

std::function<CountlyBehaviour::Clock::time_point()> CountlyBehaviour::s_clock;
std::atomic<int64_t> CountlyBehaviour::s_errorDelayMs{CountlyBehaviour::ERROR_DELAY};
std::atomic<int> CountlyBehaviour::s_runningSenders{0};

namespace {

constexpr const char* kHex = "0123456789abcdef";
constexpr const char* kHexUpper = "0123456789ABCDEF";

// Characters that keep their meaning inside a query even once decoded: a value holding
// them would split the parameter ("&", "#"), turn into a blank ("+") or be decoded twice
// ("%"). Escaping them in the value keeps a metrics or event text whole at the server.
std::string QueryValue(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '%' || c == '&' || c == '+' || c == '#') {
            out += '%';
            out += kHexUpper[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += kHexUpper[static_cast<unsigned char>(c) & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// RFC 3986: query = *( pchar / "/" / "?" ), pchar = unreserved / pct-encoded / sub-delims / ":" / "@".
bool AllowedInQuery(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '-': case '.': case '_': case '~':                        // unreserved
        case '!': case '$': case '&': case '\'': case '(': case ')':  // sub-delims
        case '*': case '+': case ',': case ';': case '=':
        case ':': case '@': case '/': case '?':
            return true;
        default:
            return false;
    }
}

std::string NewGuid() {
    std::random_device rd;
    unsigned char bytes[16];
    for (size_t i = 0; i < sizeof bytes; i += 4) {
        const uint32_t r = rd();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(r >> (8 * k));
    }
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string out;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace

std::string CountlyBehaviour::Host() { return Settings::Get("analytics-host"); }
std::string CountlyBehaviour::AppKey() { return Settings::Get("app-key"); }

CountlyBehaviour::~CountlyBehaviour() {
    // Normally OnDestroy has ended the session and joined the sender; this is the backstop
    // for a component torn down without its lifecycle, so that no thread outlives it.
    if (hasSession) SetHasSession(false);
    if (apiCaller.joinable()) apiCaller.join();
}

void CountlyBehaviour::SetIsEnabled(bool value) {
    if (value == isEnabled) return;
    Log::Info("CountlyBehaviour.IsEnabled: set {0}", value);
    isEnabled = value;
    if (value) {
        WaitForPreviousSender("CountlyBehaviour.IsEnabled: previous apiCaller thread still running, waiting");
        FirstRun();
    } else {
        DisableStep();
    }
}

void CountlyBehaviour::SendEvent(std::string_view key, std::string_view pname, std::string_view pvalue) {
    std::string events = "[{\"key\":";
    JsonWriter::AppendQuoted(events, key);
    events += ",\"count\":1";
    if (!pname.empty() && !pvalue.empty()) {
        events += ",\"segmentation\":{";
        JsonWriter::AppendQuoted(events, pname);
        events += ':';
        JsonWriter::AppendQuoted(events, pvalue);
        events += '}';
    }
    events += "}]";
    EnqueueApiCall("events=" + QueryValue(events));
}

std::string CountlyBehaviour::GetDeviceId() {
    std::string id = Prefs::GetString(PREF_KEY_DI);
    if (id.empty()) {
        id = NewGuid();
        Prefs::SetString(PREF_KEY_DI, id);
    }
    return id;
}

void CountlyBehaviour::EnqueueApiCall(std::string_view param) {
    std::string entry = "device_id=" + QueryValue(GetDeviceId()) + "&timestamp=" + std::to_string(GetTimestamp());
    entry += '&';
    // One entry is one line of the buffer file.
    for (char c : param) {
        if (c == '\n') entry += "%0A";
        else if (c == '\r') entry += "%0D";
        else entry += c;
    }
    {
        std::lock_guard file(m_fileLock);
        {
            std::lock_guard lock(m_lock);
            ccbuf.push_back(std::move(entry));
        }
        MirrorQueue();
    }
    m_changed.notify_all();
}

void CountlyBehaviour::StartSession() {
    Log::Warning("CountlyBehaviour.StartSession: start new session");
    WaitForPreviousSender("CountlyBehaviour.StartSession: previous apiCaller thread still running, waiting");
    EnqueueApiCall("begin_session=1&metrics=" + QueryValue(GetMetrics()));
    {
        // From now on the file follows the queue, which begins with what it holds now.
        std::lock_guard file(m_fileLock);
        {
            std::lock_guard lock(m_lock);
            m_mirrored = true;
        }
        MirrorQueue();
    }
    lastHeartbeat = Now();
    SetHasSession(true);
    m_senderRunning = true;
    ++s_runningSenders;
    apiCaller = std::thread([this] { ApiCaller(); });
}

void CountlyBehaviour::EndSession() {
    const std::string heartbeat = "session_duration=" + std::to_string(HEARTBEAT_INTERVAL);
    EnqueueApiCall(heartbeat);
    EnqueueApiCall("end_session=1");
    SetHasSession(false);
}

void CountlyBehaviour::LoadBuffer() {
    if (bufcacheFilename.empty()) bufcacheFilename = Files::Join(Files::DataPath(), BUFCACHE_FILENAME);
    bool wasEmpty;
    {
        std::lock_guard lock(m_lock);
        wasEmpty = ccbuf.empty();
    }
    if (!wasEmpty) Log::Warning("CountlyBehaviour.LoadBuffer: current buffer is not empty");
    std::lock_guard file(m_fileLock);
    auto text = Files::ReadAll(bufcacheFilename);
    size_t count;
    if (text) {
        std::deque<std::string> fresh = BufferEntries(*text);
        std::lock_guard lock(m_lock);
        ccbuf = std::move(fresh);
        count = ccbuf.size();
    } else {
        Log::Error("CountlyBehaviour.LoadBuffer: " + text.error());
        std::lock_guard lock(m_lock);
        count = ccbuf.size();
    }
    Log::Info("CountlyBehaviour.LoadBuffer: {0} entries", count);
}

namespace {
std::string JoinLines(const std::deque<std::string>& entries) {
    size_t length = 0;
    for (auto& e : entries) length += e.size() + 1;
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i) text += '\n';
        text += entries[i];
    }
    return text;
}
}  // namespace

void CountlyBehaviour::SaveBuffer() {
    std::lock_guard file(m_fileLock);
    std::deque<std::string> entries;
    {
        std::lock_guard lock(m_lock);
        entries = ccbuf;
    }
    WriteBuffer(entries, FlushToDisk::Yes);
}

void CountlyBehaviour::WriteBuffer(const std::deque<std::string>& entries, FlushToDisk flush) {
    Log::Info("CountlyBehaviour.SaveBuffer: {0} entries", entries.size());
    // Written to a temporary name and renamed into place: a crash while saving leaves the
    // previous buffer whole instead of a truncated one.
    auto written = Files::WriteAtomic(bufcacheFilename, JoinLines(entries), flush);
    if (!written) Log::Error("CountlyBehaviour.SaveBuffer: " + written.error());
}

// Without a flush to the disk: a killed process loses nothing the kernel has, and a write
// per queued entry must stay cheap. The session's end saves with a flush (SaveBuffer).
void CountlyBehaviour::MirrorQueue() {
    std::string text;
    {
        std::lock_guard lock(m_lock);
        if (!m_mirrored) return;
        text = JoinLines(ccbuf);
    }
    if (bufcacheFilename.empty()) return;
    auto written = Files::WriteAtomic(bufcacheFilename, text, FlushToDisk::No);
    if (!written) Log::Error("CountlyBehaviour.SaveBuffer: " + written.error());
}

std::string CountlyBehaviour::GetMetrics() {
    const auto [osName, osVersion] = SplitOperatingSystem(DeviceInfo::OperatingSystem());
    std::string carrier;
    if (auto name = DeviceInfo::NetworkOperatorName()) carrier = std::move(*name);
    else Log::Error("CountlyBehaviour.GetMetrics: " + name.error());

    JsonWriter w;
    w.BeginObject();
    w.Key("_os").String(osName);
    w.Key("_os_version").String(osVersion);
    w.Key("_app_version").String(VistelAssetLoader::Version);
    w.Key("_device").String(DeviceInfo::DeviceModel());
    w.Key("_carrier").String(carrier);
    w.EndObject();
    return w.Take();
}

std::pair<std::string, std::string> CountlyBehaviour::SplitOperatingSystem(std::string_view description) {
    const size_t blank = description.find(' ');
    if (blank == std::string_view::npos) return {std::string(description), std::string()};
    return {std::string(description.substr(0, blank)), std::string(description.substr(blank + 1))};
}

int32_t CountlyBehaviour::GetTimestamp() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
    return static_cast<int32_t>(seconds);
}

std::deque<std::string> CountlyBehaviour::BufferEntries(std::string_view text) {
    std::deque<std::string> entries;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        if (!line.empty()) entries.emplace_back(line);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    }
    return entries;
}

std::string CountlyBehaviour::AddressFor(std::string_view entry) {
    return "https://" + Host() + "/i?" + EncodeQuery("app_key=" + QueryValue(AppKey()) + "&" + std::string(entry));
}

std::string CountlyBehaviour::EncodeQuery(std::string_view query) {
    std::string out;
    out.reserve(query.size() + query.size() / 4);
    for (size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        const bool encoded = c == '%' && i + 2 < query.size() && IsHexDigit(query[i + 1]) && IsHexDigit(query[i + 2]);
        if (AllowedInQuery(c) || encoded) {
            out += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHexUpper[b >> 4];
            out += kHexUpper[b & 0xF];
        }
    }
    return out;
}

std::string CountlyBehaviour::Redact(std::string_view text) {
    std::string out(text);
    static constexpr std::string_view kParam = "app_key=";
    for (size_t at = out.find(kParam); at != std::string::npos; at = out.find(kParam, at + 1)) {
        const size_t value = at + kParam.size();
        size_t end = value;
        while (end < out.size() && out[end] != '&' && out[end] != '#' && out[end] != ' ') ++end;
        out.replace(value, end - value, "***");
    }
    // A failure text may quote the address in some other form: the key goes wherever it is.
    const std::string key = AppKey();
    if (!key.empty())
        for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 3))
            out.replace(at, key.size(), "***");
    return out;
}

std::thread CountlyBehaviour::SendApiCall(std::string param, std::function<void()> onsuccess,
                                          std::function<void()> onerror) {
    return std::thread([param = std::move(param), onsuccess = std::move(onsuccess), onerror = std::move(onerror),
                        stop = m_stop.get_token()] {
        const std::string address = AddressFor(param);
        HttpRequest request;
        request.url = address;
        request.connectTimeoutMs = CONNECT_TIMEOUT;
        request.responseTimeoutMs = RESPONSE_TIMEOUT;
        request.stop = stop;
        HttpResult got = HttpClient::Get(std::move(request));
        if (got) {
            Log::Info("CountlyBehaviour.SendApiCall: " + Redact(address) + " : " + got.response->statusName());
            got.response->Close();
            onsuccess();
        } else {
            Log::Error("CountlyBehaviour.SendApiCall: " + Redact(address) + " : " + Redact(got.error));
            onerror();
        }
    });
}

std::vector<std::string> CountlyBehaviour::QueueEntries() const {
    std::lock_guard lock(m_lock);
    return {ccbuf.begin(), ccbuf.end()};
}

void CountlyBehaviour::SetClock(std::function<Clock::time_point()> now) { s_clock = std::move(now); }

void CountlyBehaviour::SetErrorDelay(std::chrono::milliseconds delay) { s_errorDelayMs = delay.count(); }

CountlyBehaviour::Clock::time_point CountlyBehaviour::Now() { return s_clock ? s_clock() : Clock::now(); }

void CountlyBehaviour::ResetStatics() {
    s_clock = nullptr;
    s_errorDelayMs = ERROR_DELAY;
}

bool CountlyBehaviour::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetIsEnabled") {
        SetIsEnabled(ArgBool(arg));
        return true;
    }
    if (name == "SendEvent") {
        SendEvent(ArgText(arg));
        return true;
    }
    return false;
}

void CountlyBehaviour::Awake() {
    const std::string folder = Files::DataPath();
    // Consent may have opened a session before this ran (a consent component woken first);
    // its sender already reads the name, which is the same one.
    if (bufcacheFilename.empty()) bufcacheFilename = Files::Join(folder, BUFCACHE_FILENAME);
    if (!Files::IsDirectory(folder))
        if (auto made = Files::MakeDirs(folder); !made) Log::Error("CountlyBehaviour.Awake: " + made.error());
}

void CountlyBehaviour::Start() { FirstRun(); }

void CountlyBehaviour::FirstRun() {
    Log::Info("CountlyBehaviour.FirstRun: IsEnabled {0}", isEnabled.load());
    if (isEnabled && !hasSession) {
        LoadBuffer();
        StartSession();
    }
}

void CountlyBehaviour::Update() {
    if (!isEnabled || !hasSession) return;
    const auto now = Now();
    if (now - lastHeartbeat > std::chrono::seconds(HEARTBEAT_INTERVAL)) {
        EnqueueApiCall("session_duration=" + std::to_string(HEARTBEAT_INTERVAL));
        lastHeartbeat = now;
    }
}

void CountlyBehaviour::OnApplicationPause(bool paused) {
    if (!isEnabled) return;
    if (paused) {
        Log::Info("CountlyBehaviour.OnApplicationPause: going to sleep");
        if (hasSession) EndSession();
    } else {
        Log::Info("CountlyBehaviour.OnApplicationPause: waking up");
        if (!hasSession) {
            // The last session's sender may still be draining; loading the buffer under it
            // would swap the queue it is removing sent entries from.
            WaitForPreviousSender("CountlyBehaviour.OnApplicationPause: previous apiCaller thread still running, waiting");
            LoadBuffer();
            StartSession();
        }
    }
}

void CountlyBehaviour::OnDisable() { DisableStep(); }

void CountlyBehaviour::DisableStep() {
    Log::Info("CountlyBehaviour: disabled");
    if (hasSession) EndSession();
}

void CountlyBehaviour::OnApplicationQuit() { Log::Info("CountlyBehaviour.OnApplicationQuit"); }

void CountlyBehaviour::OnDestroy() {
    if (hasSession) EndSession();
    // The host has let the sender drain while it could; what is still in flight now ends,
    // and what is left stays in the buffer file for the next session.
    m_stop.request_stop();
    WaitForPreviousSender("CountlyBehaviour.OnDestroy: apiCaller thread still running, waiting");
}

void CountlyBehaviour::WaitForPreviousSender(std::string_view warning) {
    if (!apiCaller.joinable()) return;
    if (m_senderRunning) Log::Warning(warning);
    apiCaller.join();
}

void CountlyBehaviour::SetHasSession(bool value) {
    {
        // Written under the lock so that a sender checking "queue empty and no session"
        // sees the entries queued just before the session ended.
        std::lock_guard lock(m_lock);
        hasSession = value;
    }
    m_changed.notify_all();
}

void CountlyBehaviour::ApiCaller() {
    for (;;) {
        for (;;) {
            std::string first;
            {
                std::lock_guard lock(m_lock);
                if (ccbuf.empty()) break;
                if (ccbuf.front().empty()) {
                    ccbuf.pop_front();
                    continue;
                }
                first = ccbuf.front();
            }
            std::thread request = SendApiCall(std::move(first), [this] { OnSendSuccess(); }, [this] { OnSendError(); });
            request.join();
        }
        std::unique_lock lock(m_lock);
        if (ccbuf.empty() && !hasSession) {
            // What is queued from now on stays in memory until a session takes it up.
            m_mirrored = false;
            break;
        }
        m_changed.wait(lock, [this] { return !ccbuf.empty() || !hasSession; });
    }
    m_senderRunning = false;
    --s_runningSenders;
}

void CountlyBehaviour::OnSendSuccess() {
    std::lock_guard file(m_fileLock);
    std::deque<std::string> rest;
    bool session;
    {
        std::lock_guard lock(m_lock);
        if (!ccbuf.empty()) ccbuf.pop_front();
        session = hasSession;
        if (!session) rest = ccbuf;
    }
    if (!session) WriteBuffer(rest, FlushToDisk::Yes);
    else MirrorQueue();
}

void CountlyBehaviour::OnSendError() {
    std::unique_lock file(m_fileLock, std::defer_lock);
    std::unique_lock lock(m_lock);
    if (hasSession) {
        // The pause ends early when the session does, so that a closing session is saved
        // at once instead of after the delay.
        m_changed.wait_for(lock, std::chrono::milliseconds(s_errorDelayMs.load()), [this] { return !hasSession; });
        return;
    }
    // The file lock comes first: taken again in that order.
    lock.unlock();
    file.lock();
    lock.lock();
    std::deque<std::string> rest;
    rest.swap(ccbuf);
    lock.unlock();
    WriteBuffer(rest, FlushToDisk::Yes);
}

}  // namespace vistel
