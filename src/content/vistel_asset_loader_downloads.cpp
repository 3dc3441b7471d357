// The start-up batch (every configuration file) and folder batches (a product's files),
// each on a background thread of its own, and the per-frame step that shows progress,
// saves the stamps the threads may not write, and hands over to the configuration.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "content/vistel_asset_loader.h"

#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "i18n/vistel_text.h"
#include "platform/core/background.h"
#include "platform/log/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/text.h"

namespace vistel {

namespace {

// Set while the batches are being ended: a batch starts no further file.
std::atomic<bool> g_endingBatches{false};

// Asks every running download to end, round after round, until no batch thread runs: a
// batch may have started one more file just before it saw g_endingBatches.
void StopBatchDownloads(const std::atomic<int>& running) {
    g_endingBatches = true;
    while (running.load() > 0) {
        (void)VistelDataFile::AbortDownloads(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The batch threads, joined by EndBatchThreads (and, should nobody have called it, when the
// process ends: a thread object still joinable at its destruction ends the process).
struct BatchThreads {
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::atomic<int>* running = nullptr;
    ~BatchThreads() {
        if (running) StopBatchDownloads(*running);
        for (auto& t : threads)
            if (t.joinable()) t.join();
    }
};
BatchThreads& Batches() {
    static BatchThreads batches;
    return batches;
}

// Downloads one file of a batch and waits until no download of it runs any more;
// true when it ended up cached. The batch flushes the copies it fetched (BatchFlush).
bool FetchForBatch(const std::shared_ptr<VistelDataFile>& f) {
    f->Download(true, VistelPasswordModal::Credentials(), FlushToDisk::No);
    // Another caller may have started this file's download; wait for it either way.
    while (f->IsLoading.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return f->IsCached.load();
}

// The copies a batch has fetched without a flush each: handed to the flush thread together
// (after every kFlushBytes, and whenever the batch stops); once on the disk, their stamps may
// be saved. The start-up batch waits for the last flush before it reports its end, so that
// the configuration is read only once every stamp can be stored; a folder batch does not.
class BatchFlush {
public:
    static constexpr uint64_t kFlushBytes = uint64_t(64) << 20;
    explicit BatchFlush(bool waitAtEnd) : m_waitAtEnd(waitAtEnd) {}
    ~BatchFlush() {
        Flush();
        if (m_waitAtEnd) BackgroundFlush::Wait(std::chrono::minutes(10));
    }
    void Fetched(const std::shared_ptr<VistelDataFile>& f) {
        if (!f->AwaitsFlush()) return;
        m_group.Add(f->LocalFilename(), f->size);
        m_files.push_back(f);
        if (m_group.bytes() >= kFlushBytes) Flush();
    }
    void Flush() {
        if (m_files.empty()) return;
        BackgroundFlush::Submit(std::exchange(m_group, {}), [files = std::exchange(m_files, {})](bool flushed) mutable {
            // Not flushed: their stamps stay unsaved and the next online start fetches them again.
            if (!flushed) return Log::Error("VistelAssetLoader: the downloaded files could not be flushed to the disk");
            for (auto& f : files) f->DataFlushed();
            VistelAssetLoader::StampsDue(std::move(files));
        });
    }

private:
    const bool m_waitAtEnd;
    FlushGroup m_group;
    std::vector<std::shared_ptr<VistelDataFile>> m_files;
};

}  // namespace

std::atomic<int> VistelAssetLoader::s_runningBatches{0};
std::mutex VistelAssetLoader::s_stampsMutex;
std::vector<std::shared_ptr<VistelDataFile>> VistelAssetLoader::s_stampsDue;

void VistelAssetLoader::StampsDue(std::vector<std::shared_ptr<VistelDataFile>> files) {
    std::lock_guard lock(s_stampsMutex);
    for (auto& f : files) s_stampsDue.push_back(std::move(f));
}

void VistelAssetLoader::SaveDueStamps() {
    std::vector<std::shared_ptr<VistelDataFile>> due;
    {
        std::lock_guard lock(s_stampsMutex);
        if (s_stampsDue.empty()) return;
        due.swap(s_stampsDue);
    }
    Prefs::Batch batch;
    for (auto& f : due) f->SavePendingPrefs();
}
std::mutex VistelAssetLoader::s_batchMutex;
uint64_t VistelAssetLoader::s_startupBatch = 0;

bool VistelAssetLoader::InStartupBatch(const VistelDataFile& f) { return f.IsStartConfigFile() && f.HasSafeFilename(); }

bool VistelAssetLoader::InFolderBatch(const VistelDataFile& f, const std::string& folder) {
    return f.InFolder(folder) && f.HasSafeFilename();
}

// Each file of the batch that is not cached yet, in list order. A start-up batch that a
// restart has replaced (`batch` is no longer current) starts no further file and reports
// nothing: the batch that replaced it fetches what is left and has the last word.
void VistelAssetLoader::RunBatch(const std::shared_ptr<VistelDataList>& list, const std::string* folder,
                                 uint64_t batch) {
    auto current = [&] {
        std::lock_guard lock(s_batchMutex);
        return folder || batch == s_startupBatch;
    };
    BatchFlush flush(!folder);  // before the batch reports its end, whichever way it returns
    for (auto& f : list->assets) {
        bool member = folder ? InFolderBatch(*f, *folder) : InStartupBatch(*f);
        if (!member || f->IsCached.load()) continue;
        if (!current() || g_endingBatches) return;
        if (FetchForBatch(f)) {
            flush.Fetched(f);
            continue;
        }
        std::lock_guard lock(s_batchMutex);
        if (!folder && batch != s_startupBatch) return;
        SetAssetsErrorMessage(f->ErrorText().value_or(""));
        assetsError = true;
    }
}

// `listed`: the files the batch is about, whatever their names. One whose name could leave
// the cache folder is refused by its cache check (which says so) and is no part of the batch.
uint64_t VistelAssetLoader::CheckBatchCache(const std::function<bool(const VistelDataFile&)>& listed) {
    uint64_t total = 0;
    if (!Assets) return total;
    for (auto& f : Assets->assets) {
        if (!listed(*f)) continue;
        f->CheckCache();
        if (f->HasSafeFilename()) total += f->size;
    }
    return total;
}

void VistelAssetLoader::StartBatchThread(std::function<void()> body) {
    BatchThreads& batches = Batches();
    std::lock_guard lock(batches.mutex);
    batches.running = &s_runningBatches;
    ++s_runningBatches;
    batches.threads.emplace_back([body = std::move(body)] {
        BackgroundWork::Scope busy;
        body();
        --s_runningBatches;
    });
}

namespace {

// Joins the batch threads, which have ended or are about to; then waits for the flush of
// what they fetched until the deadline.
bool JoinBatchThreads(std::chrono::steady_clock::time_point deadline) {
    std::vector<std::thread> threads;
    {
        BatchThreads& batches = Batches();
        std::lock_guard lock(batches.mutex);
        threads.swap(batches.threads);
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
    return BackgroundFlush::Wait(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::max(deadline - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero())));
}

}  // namespace

bool VistelAssetLoader::WaitForBatchThreads(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (s_runningBatches.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return JoinBatchThreads(deadline);
}

bool VistelAssetLoader::EndBatchThreads(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    StopBatchDownloads(s_runningBatches);
    const bool inTime = std::chrono::steady_clock::now() < deadline;
    const bool flushed = JoinBatchThreads(deadline);
    g_endingBatches = false;
    return inTime && flushed;
}

uint64_t VistelAssetLoader::NewStartupBatch() {
    std::lock_guard lock(s_batchMutex);
    loadedAssets = false;
    assetsError = false;
    return ++s_startupBatch;
}

// The batch threads take the list they work on when they are started, so that a list
// parsed later never changes under them. Only the current start-up batch says it is done.
void VistelAssetLoader::DownloadAllConfigsThread(std::shared_ptr<VistelDataList> list, uint64_t batch) {
    if (list) RunBatch(list, nullptr, batch);
    std::lock_guard lock(s_batchMutex);
    if (batch == s_startupBatch) loadedAssets = true;
}

void VistelAssetLoader::DownloadFolderAssetsThread(std::shared_ptr<VistelDataList> list, std::string folder) {
    if (list) RunBatch(list, &folder, 0);
    loadingAssetsFolder = false;
}

void VistelAssetLoader::DownloadStep() {
    // Only while the start-up batch runs.
    if (!loadedList || !loadingAssets || loadingList || !Assets) return;
    // Whether the batch is done, read before the stamps are saved: every file it cached
    // before it finished has its stamps stored before the configuration checks the cache.
    bool done = loadedAssets.load();
    // Stamps of the files cached since the last frame, and the bytes so far. Saved also
    // while a failure waits for the prompt: what was fetched meanwhile stays fetched.
    uint64_t sum = 0;
    {
        Prefs::Batch batch;  // every stamp of the frame in one write
        for (auto& f : Assets->assets) {
            f->SavePendingPrefs();
            sum += f->DownloadedBytes();
        }
    }
    // A file refused for good: the prompt, whose continue restarts the batch.
    if (assetsError) {
        if (!VistelPasswordModal::IsBusy() && !m_assetPromptPending) {
            m_assetPromptPending = true;
            Stand("a start-up file was refused: " + assetsErrorMessage());
            StartCoroutine(AssetLoad_WaitForPassword(assetsErrorMessage()));
        }
        return;
    }
    // Progress; nothing to download counts as all of it.
    double percent = totalDownloadSize ? double(sum) * 100.0 / double(totalDownloadSize) : 100.0;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f%%", percent);
    ClearLoaderTexts();
    if (loaderText)
        loaderText->text = VistelText::ApplyHTMLSpacing("Loading", letterSpacing) + "\n" +
                           VistelText::ApplyHTMLSpacing(number, letterSpacing);
    // All there: on to the configuration.
    if (done) {
        loadingAssets = false;
        StandClear();
        StartCoroutine(GetConfig());
    }
}

Routine VistelAssetLoader::AssetLoad_WaitForPassword(std::string msg) {
    ClearLoaderTexts();
    if (auto prompt = VistelPasswordModal::Instance()) prompt->Show(msg);
    while (VistelPasswordModal::IsBusy()) co_await WaitForEndOfFrame();
    m_assetPromptPending = false;
    RestartAssetLoad();
}

void VistelAssetLoader::RestartAssetLoad() {
    loadingAssets = true;
    const uint64_t batch = NewStartupBatch();
    totalDownloadSize = CheckBatchCache([](const VistelDataFile& f) { return f.IsStartConfigFile(); });
    StartBatchThread([list = Assets, batch] { DownloadAllConfigsThread(list, batch); });
    Log::Info("VistelAssetLoader total download size " + std::to_string(totalDownloadSize));
}

void VistelAssetLoader::AssetLoadFolder(const std::string& folderName) {
    if (loadingAssetsFolder) {
        Log::Error("VistelAssetLoader already loading from " + assetsFolderName + "... NOT LOADING from " + folderName);
        return;
    }
    assetsFolderName = folderName;
    loadingAssetsFolder = true;
    assetsError = false;
    totalDownloadSize = CheckBatchCache([](const VistelDataFile& f) { return f.InFolder(assetsFolderName); });
    StartBatchThread([list = Assets, folder = assetsFolderName] { DownloadFolderAssetsThread(list, folder); });
    StartCoroutine(StillLoadingFolder());
    Log::Info("VistelAssetLoader from " + folderName + ", total download size " + std::to_string(totalDownloadSize));
}

double VistelAssetLoader::FolderProgress() {
    if (totalDownloadSize == 0) return 1;
    std::shared_ptr<VistelDataList> list = Assets;
    if (!list) return 0;
    uint64_t arrived = 0;
    for (auto& f : list->assets)
        if (f->InFolder(assetsFolderName)) arrived += f->DownloadedBytes();
    return std::min(1.0, double(arrived) / double(totalDownloadSize));
}

Routine VistelAssetLoader::StillLoadingFolder() {
    if (!loadingAssetsFolder) co_return;
    for (;;) {
        std::shared_ptr<VistelDataList> list = Assets;
        if (!list) co_return;
        for (auto& f : list->assets) {
            f->SavePendingPrefs();
            co_await WaitForEndOfFrame();
        }
        if (!loadingAssetsFolder) break;
    }
    // The batch has ended: one more complete pass saves what is left at once.
    if (auto list = Assets)
        for (auto& f : list->assets) f->SavePendingPrefs();
}

}  // namespace vistel
