// VistelDataFile: the download thread, its retry rules and the class-wide download bookkeeping.
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_password_modal.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"

namespace vistel {

namespace {

constexpr size_t kChunk = 1048576;

// Kept for the life of the process (never destroyed), so that a thread still running at
// exit never meets a destroyed lock.
struct Downloads {
    std::mutex mutex;
    std::condition_variable changed;
    int running = 0;
    std::set<VistelDataFile*> active;  // records whose download runs; their m_stop is guarded here
    std::atomic<int> retryPauseMs{1000};
    std::atomic<int> responseTimeoutMs{5000};
    std::atomic<int> readTimeoutMs{30000};
};

Downloads& D() {
    static Downloads* d = new Downloads;
    return *d;
}

std::string Errno(const char* what, const std::string& path) { return std::string(what) + " " + path + ": " + std::strerror(errno); }

bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

struct VistelDataFile::Job {
    std::string url;
    std::string local;
    // Next to the cached copy; its name holds "..", which no accepted file name can, so it
    // never meets another file of the list.
    std::string temp;
    std::string cacheDir;
    std::stop_token stop;
};

void VistelDataFile::FinalFailure(std::string text) {
    SetErrorText(std::move(text));
    IsWaiting = false;
    IsLoading = false;
}

VistelDataFile::~VistelDataFile() {
    {
        std::lock_guard lock(D().mutex);
        m_stop.request_stop();
    }
    std::lock_guard lock(m_threadMutex);
    if (m_thread.joinable()) m_thread.join();
}

bool VistelDataFile::Download(bool sync) {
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
    job.temp = job.local + "..part";
    job.cacheDir = VistelAssetLoader::LocalDataRoot();
    {
        std::lock_guard lock(d.mutex);
        m_stop = std::stop_source();
        job.stop = m_stop.get_token();
        d.active.insert(this);
        ++d.running;
    }
    auto body = [this, job = std::move(job)] {
        DownloadThread(job);
        Downloads& d = D();
        std::lock_guard lock(d.mutex);
        d.active.erase(this);
        --d.running;
        d.changed.notify_all();
    };
    try {
        if (sync) {
            std::thread(std::move(body)).join();
            return !ErrorText().has_value();
        }
        std::lock_guard lock(m_threadMutex);
        // The previous thread has cleared IsLoading, so it is at most returning.
        if (m_thread.joinable()) m_thread.join();
        m_thread = std::thread(std::move(body));
        return true;
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(d.mutex);
            d.active.erase(this);
            --d.running;
            d.changed.notify_all();
        }
        FinalFailure(Format("Error downloading {0}: {1}", filename, e.what()));
        Log::Error("VistelDataFile.Download: cannot start a thread: {0}", e.what());
        return false;
    }
}

void VistelDataFile::DownloadThread(const Job& job) {
    Downloads& d = D();
    const std::string& url = job.url;
    auto aborted = [&] {
        IsWaiting = false;
        IsLoading = false;
    };
    // The pause between attempts; false when the downloads are being ended.
    auto pause = [&] {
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
    std::vector<char> chunk;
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
        if (VistelPasswordModal::HasCredentials()) {
            auto [user, pass] = VistelPasswordModal::UserAndPass();
            if (!user.empty() && !pass.empty()) request.basic = HttpCredentials{std::move(user), std::move(pass)};
        }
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
                return FinalFailure("Error downloading " + filename + ": " + t);
            }
            if (status != 429) Log::Error("ZyrsyncDatafile.DownloadThread: error " + t + "; retrying");
            if (!pause()) return;
            continue;
        }

        // The body goes to the temporary file, which replaces the cached copy only when whole.
        Files::MakeDirs(job.cacheDir);
        const int fd = ::open(job.temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            response.Close();
            return FinalFailure(Format("Error downloading {0}: {1}", filename, Errno("cannot write", job.temp)));
        }
        chunk.resize(kChunk);
        bool end = false;
        std::string readError, writeError;
        while (!end && readError.empty()) {
            size_t filled = 0;
            // Fill one chunk; stop early once the body is already longer than the file.
            while (filled < kChunk && downloadedBytes.load() + filled <= size) {
                auto n = response.Read(std::span<char>(chunk.data() + filled, kChunk - filled));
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
            if (filled > 0 && !WriteAll(fd, chunk.data(), filled)) {
                writeError = Errno("cannot write", job.temp);
                break;
            }
            // Start writing this chunk to the disk now, so that making the whole file durable
            // before it replaces the cached copy does not wait for all of it at the end.
            if (filled > 0) ::sync_file_range(fd, off_t(downloadedBytes.load()), off_t(filled), SYNC_FILE_RANGE_WRITE);
            downloadedBytes += filled;
            std::this_thread::yield();
            if (downloadedBytes.load() > size) break;
        }
        if (::close(fd) != 0 && writeError.empty()) writeError = Errno("cannot write", job.temp);
        response.Close();
        if (!writeError.empty()) {
            ::unlink(job.temp.c_str());
            return FinalFailure(Format("Error downloading {0}: {1}", filename, writeError));
        }
        if (!readError.empty()) {
            ::unlink(job.temp.c_str());
            if (job.stop.stop_requested()) return aborted();
            Log::Error("VistelDataFile.DownloadThread: " + readError);
            if (!pause()) return;
            continue;
        }
        if (downloadedBytes.load() == size) {
            if (auto committed = Files::CommitTemp(job.temp, job.local); !committed) {
                ::unlink(job.temp.c_str());
                return FinalFailure(Format("Error downloading {0}: {1}", filename, committed.error()));
            }
            s_completedFiles.fetch_add(1);
            s_completedBytes.fetch_add(size);
            // Cached before no longer loading: a reader never sees a finished file as neither.
            IsCached = true;
            IsLoading = false;
            return;
        }
        ::unlink(job.temp.c_str());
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
    AbortDownloads();
    Downloads& d = D();
    d.retryPauseMs = 1000;
    d.responseTimeoutMs = 5000;
    d.readTimeoutMs = 30000;
    s_completedFiles = 0;
    s_completedBytes = 0;
}

}  // namespace vistel
