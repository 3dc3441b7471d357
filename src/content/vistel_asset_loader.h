#pragma once
// The content loader: the first component that runs. It lives in the start-up scene,
// survives every later scene change, and owns the content state of the application:
// the asset list, the configuration, the download flags, the loader screen and the
// first-run screens.
//
// Its work is split by concern over several sources:
//   vistel_asset_loader.cpp            creation, first run, asset list, credentials
//   vistel_asset_loader_downloads.cpp  start-up and folder batches, the per-frame step
//   vistel_asset_loader_config.cpp     configuration merge, readiness, first run, welcome
//   vistel_asset_loader_bundles.cpp    the downloaded scene archive versions
//
// Threads: the batch threads write loadedAssets, loadingAssetsFolder, assetsError and
// assetsErrorMessage (atomics, the text replaced whole under a lock) and the per-file
// state of VistelDataFile; everything else is main-thread state.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "content/vistel_asset_bundle_info_list.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace vistel {

class Button;
class Canvas;
class CanvasGroupFade;
class CountlyOptOut;
class Object;
class Text;
class VistelConfig;
class VistelDataFile;
class VistelDataList;

class VistelAssetLoader : public Component {
    VISTEL_COMPONENT(VistelAssetLoader)
public:
    // The longest asset list read: far above any catalogue's (20,000 files take some 5 MB).
    static constexpr size_t kMaxAssetListBytes = size_t(64) << 20;
    VistelAssetLoader();
    ~VistelAssetLoader() override;

    // ---- class-wide state ----
    static Ref<VistelAssetLoader> s_instance;
    static std::shared_ptr<VistelDataList> Assets;
    static bool loadedList;
    static std::atomic<bool> loadedAssets;
    static uint64_t totalDownloadSize;
    static std::string assetsFolderName;
    static std::atomic<bool> loadingAssetsFolder;
    static bool loadingList;
    static bool loadingAssets;
    // The persistent data folder followed by "/".
    static std::string localCachePath;
    static std::string ApiPrefix;
    // Content endpoint without scheme: host + "/2/".
    static std::string apiEndpoint;
    static std::string assetListFilename;
    static bool configReady;
    static std::atomic<bool> assetsError;
    static std::shared_ptr<VistelConfig> config;
    static bool ApplicationLowMemoryWarning;
    static std::string vistelAssetBundleInfoPrefKey;
    static VistelAssetBundleInfoList vistelAssetBundleInfos;
    static std::string Version;
    static std::string LoadedProduct;
    static bool isPaused;

    // Called once, when the configuration becomes ready, before the first-run flow or the
    // main scene starts (components that must see the ready configuration before anything
    // is shown subscribe; the rest poll ConfigReady).
    static Event<> OnConfigReady;

    static VistelAssetLoader* Instance() { return s_instance.get(); }
    static bool ConfigReady() { return configReady; }
    static const std::shared_ptr<VistelConfig>& Config() { return config; }
    static bool AssetsError() { return assetsError.load(); }
    static std::string assetsErrorMessage();
    static void SetAssetsErrorMessage(std::string text);
    static bool LoadingAssetsFolder() { return loadingAssetsFolder.load(); }
    static VistelAssetBundleInfoList& VistelAssetBundleInfos() { return vistelAssetBundleInfos; }
    // "https://" + host + "/2/".
    static std::string ApiEndpoint() { return ApiPrefix + apiEndpoint; }
    // The cache folder of all content files.
    static std::string LocalDataRoot() { return localCachePath + "vistel"; }
    // The asset list is being fetched or parsed, the start-up batch runs, or at least
    // four files are waiting or downloading.
    static bool Loading();
    // At least four files of the asset list are waiting or downloading.
    static bool AssetLoadingCount();

    // The last error that stands in the way of start-up, in words a person can act on
    // ("the content server's certificate is not trusted (TLS): ..."); empty while nothing
    // does. Final: start-up has stopped on it and nothing retries (offline without a stored
    // list, an unreadable list or configuration, a version conflict). Set beside the
    // failure's log line, cleared once start-up gets past it. Main thread.
    [[nodiscard]] static const std::string& StandingError() { return s_standingError; }
    [[nodiscard]] static bool StandingErrorIsFinal() { return s_standingErrorFinal; }

    // apiEndpoint = host ("name[:port]") + "/2/".
    static void SetContentHost(const std::string& host);
    static constexpr const char* DefaultContentHost = "localhost";

    // ---- per-loader settings (scene values) ----
    Ref<Canvas> loaderCanvas;
    Ref<CanvasGroupFade> loaderCanvasFade, langInitCanvasFade, langEditCanvasFade, welcomeCanvasFade, dataFade,
        privacyFade;
    Ref<Text> loaderText;
    int letterSpacing = 0;
    Ref<Text> loaderSmallTextCenter, loaderSmallTextLeft, loaderSmallTextRight;
    Ref<Button> loaderContinueButton, loaderStoreButton;
    Ref<Object> loaderTextBox;
    std::string configFilename = "config_vistel.json";
    std::string configStringsFilename = "strings.json";
    std::string configProductFilenamePrefix = "config_";
    std::string configStringsFilenamePrefix = "strings_";
    std::string configSuffix = ".json";
    std::string ConfigPrefKey = DefaultConfigPrefKey;
    static constexpr const char* DefaultConfigPrefKey = "config";
    Ref<CountlyOptOut> countlyOptOut;
    float restartARDelay = 0.5f;

    void Fields(FieldVisitor& v) override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

    // ---- start-up, asset list, credentials ----
    void ClearLoaderTexts();
    void LoaderCanvasFade_OnHide();
    Routine GetAssetList();
    Routine GetAssetList_WaitForPassword(int64_t code);
    bool ParseAssetListAndLoad(std::string_view txt);

    // ---- downloads and progress ----
    // `batch`: the start-up batch it runs (NewStartupBatch).
    static void DownloadAllConfigsThread(std::shared_ptr<VistelDataList> list, uint64_t batch);
    Routine AssetLoad_WaitForPassword(std::string msg);
    void RestartAssetLoad();
    void AssetLoadFolder(const std::string& folderName);
    static void DownloadFolderAssetsThread(std::shared_ptr<VistelDataList> list, std::string folder);
    Routine StillLoadingFolder();
    // The share of the running folder batch that is on the device (its files' bytes
    // cached or arrived over totalDownloadSize), 0..1; 1 for an empty folder.
    static double FolderProgress();

    // ---- configuration, readiness, welcome ----
    Routine GetConfig();
    void GetConfigFile(const std::string& filename);
    void GetConfigProduct(const std::string& prod);
    void OnConfigLoaded();
    void SetConfigReady();
    void ForceConfigReady();
    void EndConfigReady();
    void LangInitDone();
    void WelcomeOK(bool enableTracker);
    void WelcomeDone();
    void OpenStore();
    void OpenData();
    void OpenTerms();
    void ShowWelcome();
    void ShowLangEdit();
    void HideLangEdit();
    void ShowLoaderCache();
    void HideLoaderCache();

    // ---- pause, resume and low memory ----
    // The platform's low-memory notification: textures at half resolution, and at the
    // lowest quality the product view torn down into "Offline Error".
    void Application_lowMemory();
    // Tears the product view down into "Offline" (PauseAR) or "Offline Error"
    // (PauseARError); ignored before the configuration is ready and while paused.
    void PauseAR();
    void PauseARError();
    // Builds the main scene again after a teardown.
    Routine ResumeAR();
    // PauseAR, then ResumeAR: the main scene built anew around LoadedProduct.
    void RestartAR();

    // ---- scene archive versions ----
    static void LoadVistelAssetBundleInfoList();
    static void SaveVistelAssetBundleInfoList();
    // ApiEndpoint + "/assetbundles/Android/" + the scene name with "." as "_" (two slashes).
    static std::string SceneArchiveAddress(const std::string& scene);
    // Scene archive downloads answer the server's challenge with the prompt's credentials.
    static void UseCredentialsForSceneArchives();

    // Files a batch fetched whose flush has finished (handed over by the flush thread): their
    // stamps are saved on the main thread, in the next frame. Any thread.
    static void StampsDue(std::vector<std::shared_ptr<VistelDataFile>> files);
    // Waits for the batch threads (tests), and for the flush of what they fetched; false at
    // the deadline.
    [[nodiscard]] static bool WaitForBatchThreads(int timeoutMs);
    // Ends the batches (shutdown): none starts a further file, the downloads of their current
    // files end at their next step, and every batch thread is joined, also past the deadline
    // (then the result is false); then the flush of what they fetched is waited for until the
    // deadline. Batches started afterwards run as usual. Main thread.
    [[nodiscard]] static bool EndBatchThreads(int timeoutMs);
    // Batch threads that have not ended yet.
    static int RunningBatchThreads() { return s_runningBatches.load(); }
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The per-frame step of the downloads.
    void DownloadStep();
    static void SaveDueStamps();
    static std::mutex s_stampsMutex;
    static std::vector<std::shared_ptr<VistelDataFile>> s_stampsDue;
    static void StartBatchThread(std::function<void()> body);
    // CheckCache of every file a batch is about; the sum of the sizes of those in it.
    static uint64_t CheckBatchCache(const std::function<bool(const VistelDataFile&)>& listed);
    // The files the batch threads fetch: configuration files or a folder's files, with a
    // plain file name.
    static bool InStartupBatch(const VistelDataFile& f);
    static bool InFolderBatch(const VistelDataFile& f, const std::string& folder);
    static void RunBatch(const std::shared_ptr<VistelDataList>& list, const std::string* folder, uint64_t batch);
    // Starts a new start-up batch: it alone may report its end (loadedAssets) or a failure
    // (assetsError); a batch still running from before finishes its current file and stops.
    static uint64_t NewStartupBatch();
    static std::atomic<int> s_runningBatches;
    // Guards s_startupBatch and the start-up batch's reports.
    static std::mutex s_batchMutex;
    static uint64_t s_startupBatch;

    static std::mutex s_errorMutex;
    static std::string s_assetsErrorMessage;
    static std::string s_standingError;
    static bool s_standingErrorFinal;
    static void Stand(std::string error, bool final = false);
    // The stored asset list in place of a downloaded one that does not read; false when
    // the stored one does not read either.
    bool UseStoredAssetList();

    static void StandClear() { Stand({}); }
    // A prompt routine that will restart the start-up batch is still waiting.
    bool m_assetPromptPending = false;
    bool m_isSecondInstance = false;
    uint64_t m_lowMemoryHandler = 0;
};

}  // namespace vistel
