#pragma once
// Usage reports to a Countly server over its HTTP API: sessions with heartbeats and
// named events, sent one at a time from a queue that outlives a session in a buffer file.
//
// Threads: queueing, sessions and heartbeats happen on the main thread. Each session has
// one sender thread (ApiCaller) that hands the queue's first entry to a short-lived request
// thread and waits for it. The queue has one lock, held to append, remove or replace it;
// hasSession and isEnabled are atomics written by the main thread and read by the senders.
// At most one sender exists: a new session waits for the previous one to drain and end.
//
// Crash safety: from a session's start until its sender has ended, the buffer file is the
// queue. Every change (an entry queued, one sent) is written through at once as a whole new
// file renamed into place, so that a process killed at any moment loses nothing it queued
// and the next session sends it. Outside a session the file keeps what the last one left.
//
// Sending: a request has 1000 ms to connect; once connected, its answer may take up to
// 30 s. A server that takes in a request but answers slowly therefore still has the request
// counted once, instead of receiving it again after each time-out.
//
// The application key is a setting and is never logged: every address in a log line has
// its app_key value replaced by "***".

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/store/files.h"

namespace vistel {

class CountlyBehaviour : public Component {
    VISTEL_COMPONENT(CountlyBehaviour)

public:
    using Clock = std::chrono::system_clock;

    static constexpr std::string_view PREF_KEY_DI = "countly_device_id";
    static constexpr std::string_view BUFCACHE_FILENAME = "countly_buffer.txt";
    static constexpr int32_t HEARTBEAT_INTERVAL = 60;  // seconds
    static constexpr int32_t ERROR_DELAY = 10000;      // milliseconds
    static constexpr int CONNECT_TIMEOUT = 1000;       // milliseconds
    static constexpr int RESPONSE_TIMEOUT = 30000;     // milliseconds, from the call to the answer

    // The server ("analytics-host" setting, host[:port]) and the application key ("app-key").
    static std::string Host();
    static std::string AppKey();

    CountlyBehaviour() = default;
    ~CountlyBehaviour() override;

    // Consent. Writing opens a session (after the previous sender has ended) or closes it.
    bool IsEnabled() const { return isEnabled.load(); }
    void SetIsEnabled(bool value);

    // Queues an event; pname and pvalue, when both are given (not empty), form its segmentation.
    void SendEvent(std::string_view key, std::string_view pname = {}, std::string_view pvalue = {});
    // The installation's identifier, created and stored on first use. Main thread only.
    static std::string GetDeviceId();
    // Appends "device_id=...&timestamp=...&" + param to the queue.
    void EnqueueApiCall(std::string_view param);
    void StartSession();
    void EndSession();
    void LoadBuffer();
    void SaveBuffer();
    // {"_os","_os_version","_app_version","_device","_carrier"}, compact, in that order.
    static std::string GetMetrics();
    // "_os" and "_os_version": the description split at its first blank. A description
    // without a blank is all name: "_os" gets it whole and "_os_version" is empty.
    static std::pair<std::string, std::string> SplitOperatingSystem(std::string_view description);
    static int32_t GetTimestamp();
    // Starts one request on its own thread and returns that thread; the callbacks run on it.
    std::thread SendApiCall(std::string param, std::function<void()> onsuccess, std::function<void()> onerror);

    // The entries a buffer file holds: its non-empty lines, in order.
    static std::deque<std::string> BufferEntries(std::string_view text);
    // The full address of an entry, as it is sent.
    static std::string AddressFor(std::string_view entry);
    // The query with every byte that RFC 3986 does not allow in a query percent-encoded;
    // "%" followed by two hex digits stays as it is.
    static std::string EncodeQuery(std::string_view query);
    // A text fit for a log line: the app_key value, and the key wherever it appears, as "***".
    static std::string Redact(std::string_view text);

    bool HasSession() const { return hasSession.load(); }
    // The current session's sender has not ended yet.
    bool SenderRunning() const { return m_senderRunning.load(); }
    // Senders of every client that have not ended yet: background work a host lets settle
    // before it quits.
    static int RunningSenders() { return s_runningSenders.load(); }
    std::vector<std::string> QueueEntries() const;
    const std::string& BufferFilename() const { return bufcacheFilename; }

    // Seams for tests: the wall clock behind time stamps and heartbeats, and the pause after
    // a failed send. Set them before any session starts.
    static void SetClock(std::function<Clock::time_point()> now);
    static void SetErrorDelay(std::chrono::milliseconds delay);
    static Clock::time_point Now();
    static void ResetStatics();

    // "SetIsEnabled" (bool), "SendEvent" (key).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDisable() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void FirstRun();
    void DisableStep();
    // Joins the previous session's sender; logs `warning` first when it has not ended yet.
    void WaitForPreviousSender(std::string_view warning);
    void ApiCaller();
    void OnSendSuccess();
    void OnSendError();
    void WriteBuffer(const std::deque<std::string>& entries, FlushToDisk flush);
    // Writes the queue through to the buffer file while a sender runs. Caller holds m_fileLock.
    void MirrorQueue();
    void SetHasSession(bool value);

    std::atomic<bool> isEnabled{false};
    Clock::time_point lastHeartbeat{};
    std::atomic<bool> hasSession{false};
    std::deque<std::string> ccbuf;
    std::thread apiCaller;
    std::string bufcacheFilename;

    mutable std::mutex m_lock;            // guards ccbuf and m_mirrored
    std::condition_variable m_changed;    // an entry was queued or the session ended
    std::atomic<bool> m_senderRunning{false};
    // Held (before m_lock) across a change of the queue and its write to the buffer file,
    // so that the file always follows the queue in the same order.
    std::mutex m_fileLock;
    // The buffer file follows the queue: from a session's start until its sender ends.
    bool m_mirrored = false;
    // Ends the requests in flight when the component goes.
    std::stop_source m_stop;

    static std::function<Clock::time_point()> s_clock;
    static std::atomic<int64_t> s_errorDelayMs;
    static std::atomic<int> s_runningSenders;
};

}  // namespace vistel
