// The start-up batch (every configuration file) and folder batches (a product's files),
// each on a background thread of its own, and the per-frame step that shows progress,
// saves the stamps the threads may not write, and hands over to the configuration.

#include <chrono>
#include <cstdio>
#include <thread>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "i18n/vistel_text.h"
#include "platform/core/background.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"

namespace vistel {

namespace {

std::mutex g_threadsMutex;
std::vector<std::thread>& Threads() {
    static std::vector<std::thread> threads;
    return threads;
}

// Downloads one file of a batch and waits until no download of it runs any more;
// true when it ended up cached.
bool FetchForBatch(const std::shared_ptr<VistelDataFile>& f) {
    f->Download(true);
    // Another caller may have started this file's download; wait for it either way.
    while (f->IsLoading.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return f->IsCached.load();
}

void RunBatch(const std::shared_ptr<VistelDataList>& list, const std::string* folder) {
    for (auto& f : list->assets) {
        bool member = folder ? f->InFolder(*folder) : f->IsStartConfigFile();
        if (!member || f->IsCached.load()) continue;
        if (FetchForBatch(f)) {
            f->PrefsNeedSaving = true;
        } else {
            VistelAssetLoader::SetAssetsErrorMessage(f->ErrorText().value_or(""));
            VistelAssetLoader::assetsError = true;
        }
    }
}

}  // namespace

std::atomic<int> VistelAssetLoader::s_runningBatches{0};

uint64_t VistelAssetLoader::CheckBatchCache(const std::function<bool(const VistelDataFile&)>& inBatch) {
    uint64_t total = 0;
    if (!Assets) return total;
    for (auto& f : Assets->assets) {
        if (!inBatch(*f)) continue;
        f->CheckCache();
        total += f->size;
    }
    return total;
}

// The stamps of a file a batch thread has cached; only the main thread may store them.
void VistelAssetLoader::SaveStampsIfNeeded(VistelDataFile& f) {
    if (!f.PrefsNeedSaving.load()) return;
    f.SavePrefs();
    f.PrefsNeedSaving = false;
}

void VistelAssetLoader::StartBatchThread(std::function<void()> body) {
    std::lock_guard lock(g_threadsMutex);
    ++s_runningBatches;
    Threads().emplace_back([body = std::move(body)] {
        BackgroundWork::Scope busy;
        body();
        --s_runningBatches;
    });
}

bool VistelAssetLoader::WaitForBatchThreads(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (s_runningBatches.load() > 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(g_threadsMutex);
        threads.swap(Threads());
    }
    for (auto& t : threads)
        if (t.joinable()) t.join();
    return true;
}

// The batch threads take the list they work on when they are started, so that a list
// parsed later never changes under them.
void VistelAssetLoader::DownloadAllConfigsThread(std::shared_ptr<VistelDataList> list) {
    if (list) RunBatch(list, nullptr);
    loadedAssets = true;
}

void VistelAssetLoader::DownloadFolderAssetsThread(std::shared_ptr<VistelDataList> list, std::string folder) {
    if (list) RunBatch(list, &folder);
    loadingAssetsFolder = false;
}

void VistelAssetLoader::DownloadStep() {
    // 1.
    if (!loadedList || !loadingAssets || loadingList || !Assets) return;
    // 2.
    if (assetsError) {
        if (!VistelPasswordModal::IsBusy() && !m_assetPromptPending) {
            m_assetPromptPending = true;
            StartCoroutine(AssetLoad_WaitForPassword(assetsErrorMessage()));
        }
        return;
    }
    // 3. Read before the stamps are saved: every file the thread flagged before it
    // finished has its stamps stored before the configuration checks the cache again.
    bool done = loadedAssets.load();
    // 4.
    uint64_t sum = 0;
    for (auto& f : Assets->assets) {
        SaveStampsIfNeeded(*f);
        sum += f->DownloadedBytes();
    }
    // 5. Nothing to download counts as all of it.
    double percent = totalDownloadSize ? double(sum) * 100.0 / double(totalDownloadSize) : 100.0;
    char number[32];
    std::snprintf(number, sizeof number, "%.1f%%", percent);
    ClearLoaderTexts();
    if (loaderText)
        loaderText->text = VistelText::ApplyHTMLSpacing("Loading", letterSpacing) + "\n" +
                           VistelText::ApplyHTMLSpacing(number, letterSpacing);
    // 6.
    if (done) {
        loadingAssets = false;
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
    loadedAssets = false;
    assetsError = false;
    totalDownloadSize = CheckBatchCache([](const VistelDataFile& f) { return f.IsStartConfigFile(); });
    StartBatchThread([list = Assets] { DownloadAllConfigsThread(list); });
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

Routine VistelAssetLoader::StillLoadingFolder() {
    if (!loadingAssetsFolder) co_return;
    for (;;) {
        std::shared_ptr<VistelDataList> list = Assets;
        if (!list) co_return;
        for (auto& f : list->assets) {
            SaveStampsIfNeeded(*f);
            co_await WaitForEndOfFrame();
        }
        if (!loadingAssetsFolder) break;
    }
    // The batch has ended: one more complete pass saves what is left at once.
    if (auto list = Assets)
        for (auto& f : list->assets) SaveStampsIfNeeded(*f);
}

}  // namespace vistel
