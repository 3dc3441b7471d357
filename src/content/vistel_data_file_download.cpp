// VistelDataFile: the download, its retry rules, the download workers and the class-wide
// download bookkeeping.
#include <condition_variable>
#include <deque>
#include <map>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"

namespace vistel {

namespace {

constexpr size_t kChunk = 1048576;

// The version of a file a download fetched; two records of one file name with equal
// stamps describe the same file.
struct Stamps {
    uint32_t size, checksum, updated_at;
    bool operator==(const Stamps&) const = default;
};

// One local file that downloads are writing or waiting to write.
struct LocalFile {
    int users = 0;     // downloads holding or waiting for it
    bool busy = false; // one of them is fetching it
    std::optional<Stamps> committed;  // what the last of them put in place
};

// Downloads of Download(false) run on this many threads at most; more wait in order.
constexpr size_t kWorkers = 8;

// Kept for the life of the process (never destroyed), so that a thread still running at
// exit never meets a destroyed lock.
struct Downloads {
    std::mutex mutex;
    std::condition_variable_any changed;
    int running = 0;                   // downloads queued or running
    std::set<VistelDataFile*> active;  // records whose download is queued or runs; their m_stop is guarded here
    // Download(false) jobs not yet taken by a worker, and the workers (started as needed).
    std::deque<std::pair<VistelDataFile*, std::function<void()>>> queue;
    std::vector<std::thread> workers;
    size_t idleWorkers = 0;
    bool stopWorkers = false;
    std::map<std::string, LocalFile> locals;  // by local path, while a download uses it
    std::atomic<int> retryPauseMs{1000};
    std::atomic<int> responseTimeoutMs{5000};
    std::atomic<int> readTimeoutMs{30000};
};

Downloads& D() {
    static Downloads* d = new Downloads;
    return *d;
}

// Holds one local file for one download: waits while another download of the same file
// runs. Released when it goes out of scope.
class LocalClaim {
public:
    LocalClaim(Downloads& d, std::string path) : m_d(d), m_path(std::move(path)) {
        std::lock_guard lock(m_d.mutex);
        ++m_d.locals[m_path].users;
    }
    ~LocalClaim() {
        std::lock_guard lock(m_d.mutex);
        auto it = m_d.locals.find(m_path);
        if (m_held) it->second.busy = false;
        if (--it->second.users == 0) m_d.locals.erase(it);
        m_d.changed.notify_all();
    }
    LocalClaim(const LocalClaim&) = delete;
    LocalClaim& operator=(const LocalClaim&) = delete;

    // True once this download may fetch the file (`waited` says whether another one had it);
    // false when stopped first. `onWait` runs (without the lock) before a wait.
    template <class F>
    bool Acquire(std::stop_token stop, bool& waited, F&& onWait) {
        std::unique_lock lock(m_d.mutex);
        waited = m_d.locals[m_path].busy;
        if (waited) {
            lock.unlock();
            onWait();
            lock.lock();
        }
        LocalFile& f = m_d.locals[m_path];
        if (!m_d.changed.wait(lock, stop, [&] { return !f.busy; })) return false;
        f.busy = m_held = true;
        return true;
    }
    // What the download before this one put in place.
    std::optional<Stamps> Committed() {
        std::lock_guard lock(m_d.mutex);
        return m_d.locals[m_path].committed;
    }
    void SetCommitted(Stamps s) {
        std::lock_guard lock(m_d.mutex);
        m_d.locals[m_path].committed = s;
    }

private:
    Downloads& m_d;
    std::string m_path;
    bool m_held = false;
};

}  // namespace

struct VistelDataFile::Job {
    std::string url;
    std::string local;
    std::string cacheDir;
    std::optional<HttpCredentials> credentials;
    FlushToDisk flush = FlushToDisk::Yes;
    std::stop_token stop;
};

// The fixed set of threads that run the downloads of Download(false).
struct DownloadWorkers {
    static void Run(Downloads& d) {
        std::unique_lock lock(d.mutex);
        for (;;) {
            ++d.idleWorkers;
            d.changed.wait(lock, [&] { return d.stopWorkers || !d.queue.empty(); });
            --d.idleWorkers;
            if (d.stopWorkers) return;
            auto job = std::move(d.queue.front().second);
            d.queue.pop_front();
            lock.unlock();
            job();
            job = nullptr;  // what it holds goes before the lock is taken again
            lock.lock();
        }
    }
    // Under d.mutex.
    static void Enqueue(Downloads& d, VistelDataFile* f, std::function<void()> job) {
        d.queue.emplace_back(f, std::move(job));
        if (d.idleWorkers == 0 && d.workers.size() < kWorkers) d.workers.emplace_back([&d] { Run(d); });
        d.changed.notify_all();
    }
    // Ends the workers once nothing is queued (tests, shutdown); they start again when needed.
    static void Stop(Downloads& d) {
        std::vector<std::thread> workers;
        {
            std::lock_guard lock(d.mutex);
            d.stopWorkers = true;
            d.changed.notify_all();
            workers.swap(d.workers);
        }
        for (auto& w : workers) w.join();
        std::lock_guard lock(d.mutex);
        d.stopWorkers = false;
    }
    // A job of `f` still waiting for a worker, taken out of the queue (under d.mutex).
    static bool Unqueue(Downloads& d, VistelDataFile* f) {
        for (auto it = d.queue.begin(); it != d.queue.end(); ++it)
            if (it->first == f) {
                d.queue.erase(it);
                return true;
            }
        return false;
    }
};

void VistelDataFile::FinalFailure(std::string text) {
    SetErrorText(std::move(text));
    IsWaiting = false;
    IsLoading = false;
}

VistelDataFile::~VistelDataFile() {
    Downloads& d = D();
    std::unique_lock lock(d.mutex);
    m_stop.request_stop();
    if (DownloadWorkers::Unqueue(d, this)) {
        d.active.erase(this);
        --d.running;
        d.changed.notify_all();
    }
    // A download of this record that runs now ends at its next step.
    d.changed.wait(lock, [&] { return !d.active.count(this); });
}

bool VistelDataFile::Download(bool sync, std::optional<HttpCredentials> credentials, FlushToDisk flush) {
    if (IsCached.load()) return false;
    if (!HasSafeFilename()) {
        if (!IsLoading.load()) RefuseFilename("Download");
        return false;
    }
    bool expected = false;
    if (!IsLoading.compare_exchange_strong(expected, true)) return false;
    Downloads& d = D();
    Job job;
    job.url = DownloadUrl();
    job.local = LocalFilename();
    job.cacheDir = VistelAssetLoader::LocalDataRoot();
    job.credentials = std::move(credentials);
    job.flush = flush;
    std::unique_lock lock(d.mutex);
    m_stop = std::stop_source();
    job.stop = m_stop.get_token();
    d.active.insert(this);
    ++d.running;
    auto body = [this, job = std::move(job)] {
        DownloadThread(job);
        Downloads& d = D();
        std::lock_guard lock(d.mutex);
        d.active.erase(this);
        --d.running;
        d.changed.notify_all();
    };
    if (sync) {
        lock.unlock();
        body();
        return !ErrorText().has_value();
    }
    try {
        DownloadWorkers::Enqueue(d, this, std::move(body));
        return true;
    } catch (const std::exception& e) {
        DownloadWorkers::Unqueue(d, this);
        d.active.erase(this);
        --d.running;
        d.changed.notify_all();
        lock.unlock();
        FinalFailure(Format("Error downloading {0}: {1}", filename, e.what()));
        Log::Error("VistelDataFile.Download: cannot start a download worker: {0}", e.what());
        return false;
    }
}

void VistelDataFile::DownloadThread(const Job& job) {
    Downloads& d = D();
    const std::string& url = job.url;
    const Stamps stamps{size, checksum, updated_at};
    auto aborted = [&] {
        IsWaiting = false;
        IsLoading = false;
    };
    // The copy is whole: its stamps are due before anyone can see it cached (and wait for
    // the caller's flush when this download did not flush it).
    auto cached = [&] {
        if (job.flush == FlushToDisk::No) m_awaitsFlush = true;
        PrefsNeedSaving = true;
        IsCached = true;
        IsLoading = false;
    };
    // The pause between attempts; false when the downloads are being ended, or when the
    // device has no network at all: a missing network is not a flaky one, and whoever waits
    // for the file gets its answer instead of waiting for a network that may never come.
    // A later download of the record tries again.
    auto pause = [&] {
        if (!Network::IsReachable()) {
            Log::Warning("VistelDataFile.DownloadThread: {0} is not retried: the device has no network", slug);
            FinalFailure(Format("Error downloading {0}: {1}", filename, "the device has no network"));
            return false;
        }
        IsWaiting = true;
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        cv.wait_for(lock, job.stop, std::chrono::milliseconds(d.retryPauseMs.load()), [] { return false; });
        if (job.stop.stop_requested()) {
            aborted();
            return false;
        }
        return true;
    };

    // One download at a time per local file; a record of the same file that finished while
    // this one waited leaves nothing to fetch.
    LocalClaim claim(d, job.local);
    bool waited = false;
    auto onWait = [&] {
        Log::Info("VistelDataFile.DownloadThread: {0} waits for the download of another entry of {1}", slug, filename);
    };
    if (!claim.Acquire(job.stop, waited, onWait)) return aborted();
    if (waited) {
        auto length = Files::Size(job.local);
        if (claim.Committed() == stamps && length && *length == size) {
            Log::Info("VistelDataFile.DownloadThread: {0} takes the copy another entry of {1} has just downloaded", slug,
                      filename);
            downloadedBytes = size;
            m_history = CacheHistory::Current;
            return cached();
        }
    }

    // One buffer per thread for all its downloads, not cleared: only what a read filled is used.
    thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new char[kChunk]);
    char* const chunk = buffer.get();
    int attempt = 0;
    for (;;) {
        if (job.stop.stop_requested()) return aborted();
        IsWaiting = false;
        downloadedBytes = 0;
        ++attempt;
        Log::Info("VistelDataFile.DownloadThread: downloading {0} from {1}, try {2}", slug, url, attempt);

        HttpRequest request;
        request.url = url;
        request.responseTimeoutMs = d.responseTimeoutMs.load();
        request.readTimeoutMs = d.readTimeoutMs.load();
        request.stop = job.stop;
        request.basic = job.credentials;
        HttpResult got = HttpClient::Get(std::move(request));
        if (job.stop.stop_requested()) return aborted();
        if (!got) {
            Log::Error("VistelDataFile.DownloadThread: " + got.error);
            if (got.failure == HttpFailure::Other) return FinalFailure(Format("Error downloading {0}: {1}", filename, got.error));
        }
        if (!got.response) {
            Log::Error("VistelDataFile.DownloadThread: no response");
            if (!pause()) return;
            continue;
        }

        HttpResponse& response = *got.response;
        const int status = response.status();
        const int32_t x = GetApiXError(response);
        const std::string t = GetApiErrorText(response);
        Log::Info("VistelDataFile.DownloadThread: " + t);

        if (status != 200) {
            response.Close();
            if ((status == 400 && x == 12) || status == 401 || status == 403) {
                Log::Error("ZyrsyncDatafile.DownloadThread: error " + t + "; abort");
                return FinalFailure(Format("Error downloading {0}: {1}", filename, t));
            }
            if (status != 429) Log::Error("ZyrsyncDatafile.DownloadThread: error " + t + "; retrying");
            if (!pause()) return;
            continue;
        }

        // The body goes to a temporary file of this download, which replaces the cached
        // copy only when whole.
        auto fail = [&](const std::string& why) {
            response.Close();
            FinalFailure(Format("Error downloading {0}: {1}", filename, why));
        };
        if (auto made = Files::MakeDirs(job.cacheDir); !made) return fail(made.error());
        auto out = AtomicFile::Create(job.local);
        if (!out) return fail(out.error());
        bool end = false;
        std::string readError;
        while (!end && readError.empty()) {
            size_t filled = 0;
            // Fill one chunk; stop early once the body is already longer than the file.
            while (filled < kChunk && downloadedBytes.load() + filled <= size) {
                auto n = response.Read(std::span<char>(chunk + filled, kChunk - filled));
                if (!n) {
                    readError = n.error();
                    break;
                }
                if (*n == 0) {
                    end = true;
                    break;
                }
                filled += *n;
            }
            if (filled > 0) {
                if (auto w = out->Write(std::string_view(chunk, filled)); !w) return fail(w.error());
                // A large file goes to the disk as it comes, so that its flush (of the commit, or
                // of the batch) waits only for the last piece; a small one is left to the flush.
                if (filled == kChunk) out->StartWriteback();
            }
            downloadedBytes += filled;
            std::this_thread::yield();
            if (downloadedBytes.load() > size) break;
        }
        response.Close();
        if (!readError.empty()) {
            out->Discard();
            if (job.stop.stop_requested()) return aborted();
            Log::Error("VistelDataFile.DownloadThread: " + readError);
            if (!pause()) return;
            continue;
        }
        if (downloadedBytes.load() == size) {
            if (auto committed = out->Commit(job.flush); !committed) return fail(committed.error());
            claim.SetCommitted(stamps);
            s_completedFiles.fetch_add(1);
            s_completedBytes.fetch_add(size);
            m_history = m_history.load() == CacheHistory::Changed ? CacheHistory::DownloadedChanged
                                                                  : CacheHistory::DownloadedNew;
            return cached();
        }
        out->Discard();
        Log::Error("VistelDataFile.DownloadThread: error, file size mismatch, file_size {0} downloaded {1}", size,
                   downloadedBytes.load());
        if (!pause()) return;
    }
}

void VistelDataFile::SetRetryPauseMs(int ms) { D().retryPauseMs = ms; }
void VistelDataFile::SetResponseTimeoutMs(int ms) { D().responseTimeoutMs = ms; }
void VistelDataFile::SetReadTimeoutMs(int ms) { D().readTimeoutMs = ms; }

std::atomic<uint64_t> VistelDataFile::s_completedFiles{0};
std::atomic<uint64_t> VistelDataFile::s_completedBytes{0};

VistelDataFile::DownloadTotals VistelDataFile::CompletedDownloads() {
    return {s_completedFiles.load(), s_completedBytes.load()};
}

int VistelDataFile::RunningDownloads() {
    Downloads& d = D();
    std::lock_guard lock(d.mutex);
    return d.running;
}

bool VistelDataFile::WaitForDownloads(std::chrono::milliseconds deadline) {
    Downloads& d = D();
    std::unique_lock lock(d.mutex);
    return d.changed.wait_for(lock, deadline, [&] { return d.running == 0; });
}

bool VistelDataFile::AbortDownloads(std::chrono::milliseconds deadline) {
    {
        Downloads& d = D();
        std::lock_guard lock(d.mutex);
        for (VistelDataFile* f : d.active) f->m_stop.request_stop();
    }
    return WaitForDownloads(deadline);
}

void VistelDataFile::ResetStatics() {
    if (!AbortDownloads()) Log::Error("VistelDataFile.ResetStatics: downloads still running after 10 s");
    DownloadWorkers::Stop(D());
    Downloads& d = D();
    d.retryPauseMs = 1000;
    d.responseTimeoutMs = 5000;
    d.readTimeoutMs = 30000;
    s_completedFiles = 0;
    s_completedBytes = 0;
}

}  // namespace vistel
