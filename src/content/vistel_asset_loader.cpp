/*
 * Brings the loader up, fetches the asset list and starts the background download of the start-up
 * configuration files. Awake keeps the first loader, Start prepares screens, cache folder and
 * flags, then launches GetAssetList. The list's text goes through ParseAssetListAndLoad, which
 * replaces Assets and hands it with a batch number to a thread. A failed request leads to the
 * password routine, which starts GetAssetList again; without a network the stored list serves. The
 * standing error tells what blocks start-up until a list has been read. ResetStatics ends the
 * threads before it touches the state they write.
 */
#include "content/vistel_asset_loader.h"

#include <chrono>

#include "analytics/countly_opt_out.h"
#include "content/vistel_asset_bundle_info_list.h"
#include "content/vistel_config.h"
#include "content/vistel_data_list.h"
#include "content/vistel_password_modal.h"
#include "i18n/vistel_text.h"
#include "platform/core/background.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/device/application.h"
#include "platform/device/network.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/net/web_request.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

Ref<VistelAssetLoader> VistelAssetLoader::s_instance;
std::shared_ptr<VistelDataList> VistelAssetLoader::Assets;
bool VistelAssetLoader::loadedList = false;
std::atomic<bool> VistelAssetLoader::loadedAssets{false};
uint64_t VistelAssetLoader::totalDownloadSize = 0;
std::string VistelAssetLoader::assetsFolderName;
std::atomic<bool> VistelAssetLoader::loadingAssetsFolder{false};
bool VistelAssetLoader::loadingList = false;
bool VistelAssetLoader::loadingAssets = false;
std::string VistelAssetLoader::localCachePath;
std::string VistelAssetLoader::ApiPrefix = "https://";
// Gives "localhost/2/" until SetContentHost names another host; ApiEndpoint() puts ApiPrefix in
// front, so no scheme belongs in here.
std::string VistelAssetLoader::apiEndpoint = std::string(VistelAssetLoader::DefaultContentHost) + "/2/";
std::string VistelAssetLoader::assetListFilename = "AR_media_uploads.json";
bool VistelAssetLoader::configReady = false;
Event<> VistelAssetLoader::OnConfigReady;
std::atomic<bool> VistelAssetLoader::assetsError{false};
std::shared_ptr<VistelConfig> VistelAssetLoader::config;
std::string VistelAssetLoader::vistelAssetBundleInfoPrefKey = "vistelAssetBundleInfos";
bool VistelAssetLoader::ApplicationLowMemoryWarning = false;
std::string VistelAssetLoader::Version = "4.1.2";
std::string VistelAssetLoader::LoadedProduct;
bool VistelAssetLoader::isPaused = false;
// Guards s_assetsErrorMessage alone, which batch threads write; the standing error below it is
// main-thread state and goes without a lock.
std::mutex VistelAssetLoader::s_errorMutex;
std::string VistelAssetLoader::s_assetsErrorMessage;
std::string VistelAssetLoader::s_standingError;
bool VistelAssetLoader::s_standingErrorFinal = false;

namespace {

// A file whose name, path, size or stamps were refused could never be cached, and its
// download would be retried for ever: such a list does not read (the stored one then
// serves). A refused member nothing depends on (mime_type) keeps its default.
Result<void> ReadAssetList(std::string_view text, VistelDataList& list) {
    // The first pass refuses the list on a faulty member; only if that member turns out to be
    // dispensable does a second, lenient pass below read the text again.
    auto strict = ReadJsonInto(text, list, JsonFieldFaults::FailTheRead);
    if (strict) return Ok();
    // The reader names the member as "field 'assets[3].size': ...".
    const std::string& why = strict.error();
    // For "field 'assets[3].size': ..." open is 0 and close is 21, so the path is the 14
    // characters from index 7, "assets[3].size", and the member is what follows its last dot,
    // "size". A path without a dot is taken whole, because npos + 1 wraps to 0. An error in
    // another form names no member and is left to the second pass.
    const size_t open = why.find("field '"), close = why.find("': ");
    if (open == 0 && close != std::string::npos) {
        const std::string_view path = std::string_view(why).substr(7, close - 7);
        const std::string_view member = path.substr(path.rfind('.') + 1);
        for (std::string_view needed : {"filename", "slug", "path", "size", "updated_at", "checksum"})
            if (member == needed) return Fail(why);
    }
    // The strict pass may have filled part of the list before it failed; starting from an empty
    // one keeps those leftovers out of the result.
    list = VistelDataList();
    return ReadJsonInto(text, list);
}

// Why the asset list could not be fetched, for a person to act on.
std::string AssetListFailure(const WebRequest& request, bool sentCredentials, const std::string& endpoint) {
    switch (request.cause()) {
        case HttpCause::Tls: return "the content server's certificate is not trusted (TLS): " + request.error();
        case HttpCause::HostNotFound: return "the content host of " + endpoint + " cannot be found: " + request.error();
        case HttpCause::Unreachable: return "the content server " + endpoint + " cannot be reached: " + request.error();
        case HttpCause::TimedOut: return "the content server " + endpoint + " does not answer: " + request.error();
        case HttpCause::Offline: return "the network is unreachable (offline)";
        case HttpCause::Status: {
            const std::string status = "HTTP " + std::to_string(request.status());
            // The same status means two things to the user: after a request with credentials they
            // were wrong, after one without they are still to be entered.
            if (request.status() == 401 || request.status() == 403)
                return sentCredentials ? "the content server refused the credentials (" + status + ")"
                                       : "the content server asks for credentials (" + status + ")";
            return "the content server answered the asset list with " + request.error();
        }
        // These causes have no wording of their own and take the general sentence after the
        // switch.
        case HttpCause::None:
        case HttpCause::Aborted:
        case HttpCause::Other: break;
    }
    return "the asset list could not be fetched: " + request.error();
}

}  // namespace

void VistelAssetLoader::Stand(std::string error, bool final) {
    s_standingError = std::move(error);
    // An empty text means that nothing stands in the way, so it can never be final; StandClear
    // relies on this to reset both values in one call.
    s_standingErrorFinal = final && !s_standingError.empty();
}

VistelAssetLoader::VistelAssetLoader() = default;
VistelAssetLoader::~VistelAssetLoader() = default;

void VistelAssetLoader::Fields(FieldVisitor& v) {
    v("loaderCanvas", loaderCanvas);
    v("loaderCanvasFade", loaderCanvasFade);
    v("langInitCanvasFade", langInitCanvasFade);
    v("langEditCanvasFade", langEditCanvasFade);
    v("welcomeCanvasFade", welcomeCanvasFade);
    v("dataFade", dataFade);
    v("privacyFade", privacyFade);
    v("loaderText", loaderText);
    v("letterSpacing", letterSpacing);
    v("loaderSmallTextCenter", loaderSmallTextCenter);
    v("loaderSmallTextLeft", loaderSmallTextLeft);
    v("loaderSmallTextRight", loaderSmallTextRight);
    v("loaderContinueButton", loaderContinueButton);
    v("loaderStoreButton", loaderStoreButton);
    v("loaderTextBox", loaderTextBox);
    v("configFilename", configFilename);
    v("configStringsFilename", configStringsFilename);
    v("configProductFilenamePrefix", configProductFilenamePrefix);
    v("configStringsFilenamePrefix", configStringsFilenamePrefix);
    v("configSuffix", configSuffix);
    v("ConfigPrefKey", ConfigPrefKey);
    v("countlyOptOut", countlyOptOut);
    v("restartARDelay", restartARDelay);
}

// The operations the loader's screens call from their controls.
bool VistelAssetLoader::OnMessage(std::string_view name, const MessageArg& arg) {
    // WelcomeOK is the only operation here that reads the message's argument; the others ignore
    // whatever is sent along.
    if (name == "WelcomeOK") WelcomeOK(ArgBool(arg));
    else if (name == "WelcomeDone") WelcomeDone();
    else if (name == "ForceConfigReady") ForceConfigReady();
    else if (name == "LangInitDone") LangInitDone();
    else if (name == "OpenStore") OpenStore();
    else if (name == "OpenData") OpenData();
    else if (name == "OpenTerms") OpenTerms();
    else if (name == "ShowWelcome") ShowWelcome();
    else if (name == "ShowLangEdit") ShowLangEdit();
    else if (name == "HideLangEdit") HideLangEdit();
    else if (name == "ShowLoaderCache") ShowLoaderCache();
    else if (name == "HideLoaderCache") HideLoaderCache();
    else if (name == "PauseAR") PauseAR();
    else if (name == "RestartAR") RestartAR();
    else return false;
    return true;
}

std::string VistelAssetLoader::assetsErrorMessage() {
    // The return value is a copy made while the lock is held, so a batch thread may replace the
    // text as soon as this returns.
    std::lock_guard lock(s_errorMutex);
    return s_assetsErrorMessage;
}

void VistelAssetLoader::SetAssetsErrorMessage(std::string text) {
    std::lock_guard lock(s_errorMutex);
    s_assetsErrorMessage = std::move(text);
}

void VistelAssetLoader::SetContentHost(const std::string& host) { apiEndpoint = host + "/2/"; }

bool VistelAssetLoader::AssetLoadingCount() {
    if (!Assets) return false;
    int busy = 0;
    for (auto& f : Assets->assets) {
        // A file that is both waiting and loading counts once. The scan ends at the fourth busy
        // file: three give false, four or more give true.
        if (f->IsWaiting.load() || f->IsLoading.load()) {
            if (++busy >= 4) return true;
        }
    }
    return false;
}

bool VistelAssetLoader::Loading() { return loadingAssets || loadingList || AssetLoadingCount(); }

void VistelAssetLoader::Awake() {
    if (s_instance) {
        // A later scene brought a second loader: the first one stays in charge.
        m_isSecondInstance = true;
        // Start and Update test the flag set above and return at once, so this object does no
        // loader work even if they still run for it.
        Destroy(gameObject());
        return;
    }
    s_instance = this;
    DontDestroyOnLoad(gameObject());
    Log::Info("VistelAssetLoader created");
}

void VistelAssetLoader::Start() {
    if (m_isSecondInstance) return;
    // 1. The screens' objects exist from now on; the welcome screen starts hidden.
    for (auto& fade : {dataFade, privacyFade, langInitCanvasFade, langEditCanvasFade, loaderCanvasFade, welcomeCanvasFade})
        if (fade) fade->gameObject()->SetActive(true);
    if (welcomeCanvasFade) welcomeCanvasFade->Hide();

    // 2. The version in the log; portrait only.
    Log::Info("VistelAssetLoader.Start: Version " + Version);
    Screen::SetOrientation(ScreenOrientation::Portrait);

    // 3. The scene archive versions, and the credentials their downloads answer with.
    LoadVistelAssetBundleInfoList();
    UseCredentialsForSceneArchives();

    // 4. The cache folder.
    localCachePath = Files::DataPath() + "/";
    // LocalDataRoot() is built from localCachePath, so the assignment above has to come first. A
    // folder that cannot be made is logged and start-up goes on.
    if (!Files::IsDirectory(LocalDataRoot())) {
        if (auto made = Files::MakeDirs(LocalDataRoot()); !made) Log::Error("VistelAssetLoader: {0}", made.error());
    }
    // Downloads cut off by the end of an earlier run leave their temporary files behind.
    if (int stale = Files::RemoveStaleTemps(LocalDataRoot()))
        Log::Info("VistelAssetLoader removed {0} unfinished downloads", stale);

    // 5. The loader screen, shown; its end switches the canvas off.
    if (loaderCanvas) loaderCanvas->gameObject()->SetActive(true);
    if (loaderCanvasFade) {
        loaderCanvasFade->Show();
        // The callback holds a Ref and tests it before use, so a hide that comes after the loader
        // is gone does nothing.
        loaderCanvasFade->OnHide.Add([self = Ref<VistelAssetLoader>(this)] {
            if (self) self->LoaderCanvasFade_OnHide();
        });
    }

    // 6. The system's low-memory notification.
    m_lowMemoryHandler = Application::lowMemory().Add([self = Ref<VistelAssetLoader>(this)] {
        if (self) self->Application_lowMemory();
    });

    // 7. The first loader text.
    ClearLoaderTexts();
    if (loaderText) loaderText->text = VistelText::ApplyHTMLSpacing("Loading", letterSpacing);

    // 8. Devices with little graphics memory draw every texture at half resolution.
    int graphicsMB = SystemInfo::graphicsMemorySize();
    Log::Info("VistelAssetLoader graphics memory {0} MB, system memory {1} MB", graphicsMB, SystemInfo::systemMemorySize());
    // The limit is raised from its present value, not set: with 3000 MB a limit of 0 becomes 1,
    // which halves width and height; with 3500 MB it stays as it is.
    if (graphicsMB < 3500) QualitySettings::globalTextureMipmapLimit += 1;
    Log::Info("VistelAssetLoader texture mip limit {0}", QualitySettings::globalTextureMipmapLimit);

    // 9. No continue or update button yet.
    if (loaderContinueButton) loaderContinueButton->gameObject()->SetActive(false);
    if (loaderStoreButton) loaderStoreButton->gameObject()->SetActive(false);

    // 10. Fetching the list; nothing loaded yet.
    loadingList = true;
    // loadingList is already true here, before the routine begins with its wait, so Loading() does
    // not answer false in between; ParseAssetListAndLoad clears it.
    loadingAssets = false;
    loadedList = false;
    loadedAssets = false;

    // 11. The asset list.
    StartCoroutine(GetAssetList());
}

void VistelAssetLoader::OnDestroy() {
    // The handler is 0 when Start never subscribed, as in a second loader; then there is nothing
    // to remove.
    if (m_lowMemoryHandler) Application::lowMemory().Remove(m_lowMemoryHandler);
    m_lowMemoryHandler = 0;
}

void VistelAssetLoader::Update() {
    if (m_isSecondInstance) return;
    // Saves the stamps of files whose flush has ended; the flush thread only queues them, as the
    // saving belongs to the main thread.
    SaveDueStamps();
    DownloadStep();
}

void VistelAssetLoader::ClearLoaderTexts() {
    for (auto& t : {loaderText, loaderSmallTextCenter, loaderSmallTextLeft, loaderSmallTextRight})
        if (t) t->text.clear();
}

void VistelAssetLoader::LoaderCanvasFade_OnHide() {
    Log::Info("LoaderCanvasFade_OnHide");
    if (loaderCanvas) loaderCanvas->gameObject()->SetActive(false);
}

Routine VistelAssetLoader::GetAssetList() {
    // Retries come through here as well, so this wait also spaces out repeated requests when the
    // server keeps failing and no prompt holds them up.
    co_await WaitForSeconds(0.25);
    if (Network::IsReachable()) {
        Log::Info("VistelAssetLoader list load " + ApiEndpoint());
        HttpHeaders headers;
        // The credentials are read anew for each request, so a retry after the prompt sends what
        // was just entered.
        if (VistelPasswordModal::HasCredentials()) headers.emplace_back("AUTHORIZATION", VistelPasswordModal::UserInfoString());
        // Has to be taken before the headers are moved into the request; afterwards their
        // emptiness would say nothing.
        const bool sentCredentials = !headers.empty();
        WebRequestOptions options;
        // The limit is 64 << 20, that is 67,108,864 bytes.
        options.maxBodyBytes = kMaxAssetListBytes;
        auto request = WebRequest::Get(ApiEndpoint() + assetListFilename, std::move(headers), options);
        co_await request;
        if (request->success()) {
            // The list's text is held once: taken from the request and kept by the preference
            // store; when the store holds the same text already, that one is read instead.
            std::string text = request->TakeText();
            const bool stored = Prefs::HoldsString(ConfigPrefKey, text);
            // Swapping with an empty string gives the memory back at once, where clear() could
            // keep the capacity.
            if (stored) std::string().swap(text);
            // The view points into the preference store or into text, so text may only be moved
            // into the store after the parse. Storing waits for a successful parse too, which
            // keeps an unreadable download from replacing the last good list. If the download
            // equals the stored text, a failed parse has already judged both, and the fallback
            // branch is skipped.
            if (ParseAssetListAndLoad(stored ? Prefs::StringView(ConfigPrefKey) : std::string_view(text))) {
                Log::Info("VistelAssetLoader pref cached.");
                // A warm start usually gets the list it already has: no write then.
                if (!stored) Prefs::KeepString(ConfigPrefKey, std::move(text));
            } else if (!stored && Prefs::HasKey(ConfigPrefKey) && UseStoredAssetList()) {
                // A list that does not read changes nothing: the last good one serves, as offline.
            } else {
                // Nothing good to fall back on: asked again, as after any failed request.
                Stand("the content server's asset list cannot be read; asking again");
                // The retry is started as a routine of its own and not awaited, so this one goes
                // on to dispose of its request.
                StartCoroutine(GetAssetList_WaitForPassword(request->status()));
            }
        } else {
            Log::Warning(request->error());
            Stand(AssetListFailure(*request, sentCredentials, ApiEndpoint()));
            StartCoroutine(GetAssetList_WaitForPassword(request->status()));
        }
        // Comes after the last use of the request: the branches above still read its status and
        // error text.
        request->Dispose();
    } else if (Prefs::HasKey(ConfigPrefKey)) {
        // The result is not needed: if the stored list does not read, ParseAssetListAndLoad has
        // set a final error, and no retry is started from here.
        ParseAssetListAndLoad(Prefs::StringView(ConfigPrefKey));
    } else {
        Log::Error("VistelAssetLoader pref not cached.");
        // Final, because this branch starts no further routine; the loader stays on the error text
        // below.
        Stand("offline, and no asset list is stored from an earlier start", /*final=*/true);
        ClearLoaderTexts();
        if (loaderText) loaderText->text = VistelText::ApplyHTMLSpacing("Loading config error.", letterSpacing);
    }
}

bool VistelAssetLoader::UseStoredAssetList() {
    Log::Warning("VistelAssetLoader list unreadable, using the stored list");
    // The notice below is set only after this call, since a successful parse clears the loader
    // texts and would wipe it.
    if (!ParseAssetListAndLoad(Prefs::StringView(ConfigPrefKey))) return false;
    if (loaderSmallTextCenter)
        loaderSmallTextCenter->text = "Die Inhaltsliste des Servers ist nicht lesbar.\nDie gespeicherten Inhalte werden verwendet.";
    return true;
}

Routine VistelAssetLoader::GetAssetList_WaitForPassword(int64_t code) {
    ClearLoaderTexts();
    // Without a prompt object nothing is shown, and unless a prompt is busy the next request
    // follows directly.
    if (auto prompt = VistelPasswordModal::Instance()) prompt->Show(code);
    while (VistelPasswordModal::IsBusy()) co_await WaitForEndOfFrame();
    // GetAssetList and this routine start each other afresh and then end, so repeated failures do
    // not pile up waiting routines.
    StartCoroutine(GetAssetList());
}

bool VistelAssetLoader::ParseAssetListAndLoad(std::string_view txt) {
    bool result = false;
    try {
        // 1. The list, replacing the last one only once it has been read.
        auto list = std::make_shared<VistelDataList>();
        // Throwing here leaves Assets as it was, so an earlier list stays in use when the new text
        // cannot be read.
        if (auto read = ReadAssetList(txt, *list); !read) throw std::runtime_error("VistelAssetLoader list: " + read.error());
        Assets = list;
        // 2. How many files it lists.
        ClearLoaderTexts();
        size_t n = Assets->assets.size();
        if (loaderText) loaderText->text = VistelText::ApplyHTMLSpacing(Format("Loading {0} assets.", n), letterSpacing);
        Log::Info("VistelAssetLoader list updated : assets " + std::to_string(n));
        // 3. A new start-up batch.
        loadedList = true;
        loadingAssets = true;
        // The number is drawn before the thread starts and travels with it, so a batch left over
        // from an earlier list can no longer report its end or a failure. The thread also holds
        // its own reference to the list, which therefore outlives a later change of Assets.
        const uint64_t batch = NewStartupBatch();
        // Zeroed before the cache check, so that a check that throws does not leave the total of
        // the previous batch behind.
        totalDownloadSize = 0;
        // 4. The cache check of its files, and their total size.
        totalDownloadSize = CheckBatchCache([](const VistelDataFile& f) { return f.IsStartConfigFile(); });
        // 5. Its thread.
        StartBatchThread([list = Assets, batch] { DownloadAllConfigsThread(list, batch); });
        // 6. What it will download.
        Log::Info("VistelAssetLoader total download size " + std::to_string(totalDownloadSize));
        // Reached only once the thread has been started; it removes the error that an earlier
        // failed attempt left standing.
        StandClear();
        result = true;
    } catch (const std::exception& e) {
        Log::Exception(e);
        // Final as seen from here; when a downloaded list was the cause, GetAssetList replaces it
        // with a non-final error and asks again.
        Stand(std::string("the asset list cannot be read: ") + e.what(), /*final=*/true);
        result = false;
    }
    // Runs after success and failure alike, otherwise Loading() would go on reporting a list that
    // is no longer being read.
    loadingList = false;
    return result;
}

void VistelAssetLoader::ResetStatics() {
    // Has to come first: the batch threads write several of the values reset below. They are
    // joined even when the deadline passes, so a false result is only logged.
    if (!EndBatchThreads(10000)) Log::Error("VistelAssetLoader.ResetStatics: the batch threads took more than 10 s to end");
    BackgroundFlush::ResetStatics();
    {
        // Emptied after the batches and their flush have been dealt with, since a finishing flush
        // hands files over to this queue. The inner block releases the lock before the rest is
        // reset.
        std::lock_guard lock(s_stampsMutex);
        s_stampsDue.clear();
    }
    // With no instance set, the next loader to wake takes charge instead of destroying itself as a
    // second one.
    s_instance.reset();
    Assets.reset();
    loadedList = false;
    loadedAssets = false;
    totalDownloadSize = 0;
    assetsFolderName.clear();
    loadingAssetsFolder = false;
    loadingList = false;
    loadingAssets = false;
    localCachePath.clear();
    ApiPrefix = "https://";
    SetContentHost(DefaultContentHost);
    // This name, the scheme, the preference key and the version repeat the initial values at the
    // top of the file; a change there has to be made here too, or a reset brings back the old
    // value.
    assetListFilename = "AR_media_uploads.json";
    configReady = false;
    OnConfigReady.Clear();
    assetsError = false;
    // Goes through the setter because it takes the lock that guards this text.
    SetAssetsErrorMessage("");
    StandClear();
    config.reset();
    ApplicationLowMemoryWarning = false;
    vistelAssetBundleInfoPrefKey = "vistelAssetBundleInfos";
    vistelAssetBundleInfos = VistelAssetBundleInfoList();
    Version = "4.1.2";
    LoadedProduct.clear();
    isPaused = false;
    // The batch number is shared with the batch threads' reports, so it is reset under their lock,
    // which is held until the function returns.
    std::lock_guard lock(s_batchMutex);
    s_startupBatch = 0;
}

}  // namespace vistel
