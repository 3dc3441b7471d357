// Configuration retrieval: the main configuration, then the shared strings, then every
// product's configuration and strings files merged in; the version check, readiness,
// the first-run flow and the welcome screen; the loader's screen operations.

#include "analytics/countly_opt_out.h"
#include "analytics/vistel_analytics.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_list.h"
#include "content/vistel_strings.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/application.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

namespace {

// Appends the entries of one list of a merged file, when the file has that list.
template <class T>
void Append(std::optional<std::vector<T>>& into, const std::optional<std::vector<T>>& from, const std::string& filename,
            const char* what) {
    // A list the file lacks adds nothing and is not logged; a list that is present but empty still
    // logs a count of 0.
    if (!from) return;
    if (!into) into.emplace();
    // Entries go at the end without a check for duplicates. With 10 entries from the main
    // configuration, 5 from the shared strings and 3 from a product, the list holds 18 in that
    // order, and a key given twice is there twice.
    into->insert(into->end(), from->begin(), from->end());
    Log::Info("Vistel '" + filename + "' " + what + " : count " + std::to_string(from->size()));
}

// An existing list keeps its entries; only a missing one becomes an empty list.
template <class T>
void Ensure(std::optional<T>& list) {
    if (!list) list.emplace();
}

}  // namespace

// Started by DownloadStep once the start-up batch has reported its end. Each failure over the main
// file ends the coroutine before OnConfigLoaded, so configReady stays unset; a failure in a merged
// file is only logged and the rest still load.
Routine VistelAssetLoader::GetConfig() {
    // 1. The main configuration's file.
    auto file = Assets ? Assets->GetDataFile(configFilename) : nullptr;
    if (!file) {
        Log::Error("Vistel config not found : " + configFilename);
        Stand("the asset list does not list the configuration " + configFilename, /*final=*/true);
        co_return;
    }
    // 2. Cached, with its stamps saved.
    file->CheckCache();
    // Being cached is not enough here: stamps still waiting to be saved also count as a failure.
    // DownloadStep saves them in the same frame, before it starts this coroutine.
    if (!file->IsCached.load() || file->PrefsNeedSaving.load()) {
        Log::Error("Vistel config not in cache : " + configFilename);
        Stand("the configuration " + configFilename + " is not in the cache", /*final=*/true);
        co_return;
    }
    // 3. Read.
    config.reset();
    // Declared outside the if chain because the text is needed again below, where a failed read
    // and a failed parse are reported together.
    std::string why;
    if (auto text = Files::ReadAll(file->LocalFilename()); !text) {
        why = text.error();
        Log::Exception(why);
    } else if (auto read = ReadJson<VistelConfig>(*text); !read) {
        why = read.error();
        Log::Exception(why);
    } else {
        config = std::make_shared<VistelConfig>(std::move(read).value());
    }
    if (!config) {
        Log::Error("Vistel config load failed : " + configFilename);
        Stand("the configuration " + configFilename + " cannot be read: " + why, /*final=*/true);
        co_return;
    }
    // 4. The shared strings.
    GetConfigFile(configStringsFilename);
    // 5. One product a frame.
    std::vector<std::string> products = config->products;
    // The loop runs over a copy of the names, since the coroutine is suspended between products
    // while config remains a member that other code can reach.
    for (const std::string& p : products) {
        GetConfigProduct(p);
        // Spreads reading and parsing over frames, so that the screen keeps being drawn: 12
        // products take 12 frames.
        co_await WaitForEndOfFrame();
    }
    // 6. One more end of frame, then readiness.
    co_await WaitForEndOfFrame();
    Log::WriteLines(LogType::Log, "Vistel using config : " + WriteJson(*config, true));
    OnConfigLoaded();
}

// Needs a loaded config, which it dereferences unchecked. Every failure returns before the first
// change to config, so a file is merged after a complete parse or not at all.
void VistelAssetLoader::GetConfigFile(const std::string& filename) {
    // 1. The file.
    auto file = Assets ? Assets->GetDataFile(filename) : nullptr;
    if (!file) {
        Log::Error("Vistel '" + filename + "' config not found : " + filename);
        return;
    }
    // 2. Cached.
    file->CheckCache();
    // Unlike the main configuration, a merged file is accepted while its stamps are still unsaved.
    if (!file->IsCached.load()) {
        Log::Error("Vistel '" + filename + "' config not in cache : " + filename);
        return;
    }
    // 3. Read.
    auto text = Files::ReadAll(file->LocalFilename());
    if (!text) {
        Log::Exception(text.error());
        Log::Error("Vistel '" + filename + "' config load failed : " + filename);
        return;
    }
    auto read = ReadJson<VistelStrings>(*text);
    if (!read) {
        Log::Exception(read.error());
        Log::Error("Vistel '" + filename + "' config load failed : " + filename);
        return;
    }
    const VistelStrings& more = *read;
    // 4. Every list the file may extend exists.
    Ensure(config->strings);
    // After one successful merge all five lists exist, even if empty; if no file could be merged,
    // a list absent from the main configuration stays absent.
    Ensure(config->galleries);
    Ensure(config->specs);
    Ensure(config->catalogs);
    Ensure(config->claims);
    // 5. Its lists appended, in this order.
    Append(config->strings, more.strings, filename, "strings");
    Append(config->galleries, more.galleries, filename, "galleries");
    Append(config->specs, more.specs, filename, "specs");
    Append(config->catalogs, more.catalogs, filename, "catalogs");
    Append(config->claims, more.claims, filename, "claims");
}

// The two files are independent: when one is missing or damaged, the other is still merged.
void VistelAssetLoader::GetConfigProduct(const std::string& prod) {
    Log::Info("Vistel loading product config : " + prod);
    GetConfigFile(configProductFilenamePrefix + prod + configSuffix);
    GetConfigFile(configStringsFilenamePrefix + prod + configSuffix);
}

void VistelAssetLoader::OnConfigLoaded() { SetConfigReady(); }

void VistelAssetLoader::SetConfigReady() {
    // The versions are compared as plain text, so "1.2" and "1.2.0" conflict. A missing config
    // takes the conflict path too, with an empty version in the messages.
    if (config && config->version == Version) {
        EndConfigReady();
        return;
    }
    std::string version = config ? config->version : std::string();
    Log::Error("Config version conflict, app version is : " + Version + ", config version is : " + version);
    Stand("version conflict: the configuration is for version " + version + ", this application is " + Version,
          /*final=*/true);
    ClearLoaderTexts();
    if (loaderSmallTextCenter)
        loaderSmallTextCenter->text = "Deine App ist nicht mehr aktuell.\nBitte aktualisiere deine App.";
    // The path ends here with configReady still false and no scene loaded; ForceConfigReady is the
    // way past it.
    if (loaderStoreButton) loaderStoreButton->gameObject()->SetActive(true);
}

// Skips the version comparison and runs the same steps as a matching version.
void VistelAssetLoader::ForceConfigReady() {
    EndConfigReady();
    Log::Warning("FORCED CONTINUE version conflict, app version is : " + Version +
                 ", config version is : " + (config ? config->version : std::string()));
}

void VistelAssetLoader::EndConfigReady() {
    // Ready, and those who must know before anything is shown are told.
    configReady = true;
    StandClear();
    // Runs after configReady is set, so a listener that asks already finds the loader ready, and
    // before any screen or scene changes.
    OnConfigReady.Invoke();
    ShowLoaderCache();
    // 3. The key is stored before the user has finished the flow.
    std::string key = "FirstRunDone_" + (config ? config->firstrunkey : std::string());
    // The flow is remembered per firstrunkey: once "FirstRunDone_a" is stored, a configuration
    // with the key "b" brings the flow up again.
    bool firstRun = !Prefs::HasKey(key);
    if (firstRun) Prefs::SetInt(key, 1);
    Log::Info(Format("firstRun : {0}, for key : {1}", firstRun, config ? config->firstrunkey : std::string()));
    // 4. The consent screen knows whether this is a first run.
    if (countlyOptOut) countlyOptOut->ShowFirstrun(firstRun);
    // 5. The language choice, or straight to the main scene.
    if (firstRun) {
        // The main scene is not loaded on this branch. LangInitDone leads on to the welcome
        // screen, and WelcomeDone then loads it.
        if (langInitCanvasFade) langInitCanvasFade->Show();
    } else {
        if (langInitCanvasFade) langInitCanvasFade->Hide();
        if (welcomeCanvasFade) welcomeCanvasFade->Hide();
        Log::Info("VistelAssetLoader firstrun done...");
        SceneManager::LoadScene("Main");
    }
    // 6. Ready.
    Log::Info("config ready, app version is : " + Version +
              ", config version is : " + (config ? config->version : std::string()));
}

void VistelAssetLoader::LangInitDone() {
    if (langInitCanvasFade) langInitCanvasFade->FadeOut();
    if (welcomeCanvasFade) welcomeCanvasFade->FadeIn();
    Log::Info("VistelAssetLoader : Language init done...");
}

void VistelAssetLoader::WelcomeOK(bool enableTracker) {
    // The choice is applied first because WelcomeDone sends an analytics event.
    if (countlyOptOut) countlyOptOut->SetEnabled(enableTracker);
    WelcomeDone();
}

void VistelAssetLoader::WelcomeDone() {
    ShowLoaderCache();
    Log::Info("VistelAssetLoader Welcome done...");
    // Cleared before the main scene is loaded, so that no earlier product name is carried into it.
    LoadedProduct.clear();
    SceneManager::LoadScene("Main");
    if (welcomeCanvasFade) welcomeCanvasFade->FadeOut();
    VistelAnalytics::SendWelcomeButton();
    HideLoaderCache();
}

void VistelAssetLoader::OpenStore() {
    Log::Info("VistelAssetLoader OpenStore...");
    VistelAnalytics::SendOpenStore();
    // The config is kept on a version conflict, so its address is still available to the store
    // button shown then.
    if (config) Application::OpenURL(config->updateurl);
}

void VistelAssetLoader::OpenData() {
    if (dataFade) dataFade->FadeIn();
}

void VistelAssetLoader::OpenTerms() {
    if (dataFade) dataFade->FadeIn();
}

void VistelAssetLoader::ShowWelcome() {
    if (welcomeCanvasFade) welcomeCanvasFade->Show();
}

void VistelAssetLoader::ShowLangEdit() {
    if (langEditCanvasFade) langEditCanvasFade->Show();
}

void VistelAssetLoader::HideLangEdit() {
    if (langEditCanvasFade) langEditCanvasFade->Hide();
}

void VistelAssetLoader::ShowLoaderCache() {
    // Only the cover is wanted here, without the progress texts left from the download.
    if (loaderTextBox) loaderTextBox->SetActive(false);
    if (loaderCanvas) loaderCanvas->gameObject()->SetActive(true);
    if (loaderCanvasFade) loaderCanvasFade->Show();
    Log::Info("Show Loader Cache");
}

// Fades the cover but leaves the canvas object active and the text box off.
void VistelAssetLoader::HideLoaderCache() {
    if (loaderCanvasFade) loaderCanvasFade->FadeOut();
    Log::Info("Hide Loader Cache");
}

}  // namespace vistel
