#pragma once
// One fetch of a scene archive by (address, version), awaitable by a routine:
//
//     auto req = ArchiveCache::Fetch(url, version);
//     while (!req->isDone()) { ShowProgress(req->progress()); co_await WaitForNextFrame(); }
//     if (!req->ok()) Log::Error(req->error());
//     auto archive = req->Take();   // opened, its scenes registered
//
// A cached (address, version) is done at once without any network access. Otherwise a
// background thread downloads it into the cache (see archive_cache.h); progress is the
// share of the announced length received so far (0 while unknown), 1 once done.
// The state is written by that thread and read on the main thread; Take, Dispose and
// the destructor are main-thread calls. Dispose (and the destructor) abandons a running
// download: the thread stops at its next piece, its partial file is removed and
// nothing is cached.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/core/result.h"
#include "platform/net/http_client.h"
#include "platform/routine/routine.h"

namespace vistel {

class SceneArchive;

class ArchiveRequest final : public AsyncOperation {
public:
    ~ArchiveRequest() override;
    ArchiveRequest(const ArchiveRequest&) = delete;
    ArchiveRequest& operator=(const ArchiveRequest&) = delete;

    bool isDone() const override { return m_done.load(std::memory_order_acquire); }
    float progress() const override;
    // Once done: whether the archive is there to take.
    bool ok() const;
    // Once done: why not (empty on success).
    std::string error() const;
    const std::string& address() const { return m_address; }
    uint32_t version() const { return m_version; }
    // Served from the cache, without a download.
    bool fromCache() const { return m_fromCache; }
    // The HTTP status of the download (0 when none was made or nothing answered).
    int status() const { return m_status.load(); }

    // The archive, opened with its scenes registered; the same archive for every call.
    // Fails when the fetch failed or the cached file cannot be opened.
    Result<std::shared_ptr<SceneArchive>> Take();
    void Dispose();

private:
    friend class ArchiveCache;
    ArchiveRequest(std::string address, uint32_t version) : m_address(std::move(address)), m_version(version) {}
    void Download(std::stop_token stop, std::optional<HttpCredentials> credentials, std::string target);
    void Finish(std::string error);

    const std::string m_address;
    const uint32_t m_version;
    bool m_fromCache = false;
    std::string m_path;  // the cached file once there
    std::shared_ptr<SceneArchive> m_archive;
    std::atomic<bool> m_done{false};
    std::atomic<int> m_status{0};
    std::atomic<uint64_t> m_received{0}, m_total{0};
    mutable std::mutex m_mutex;
    std::string m_error;
    std::jthread m_thread;
};

}  // namespace vistel
