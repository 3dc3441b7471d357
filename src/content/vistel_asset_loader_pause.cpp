// The teardown of the product view into a light scene and the rebuild of the main
// scene, and what the loader does when the system runs short of memory.
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/render/camera.h"
#include "platform/scene/resources.h"

namespace vistel {

namespace {
constexpr const char* kOfflineScene = "Offline";
constexpr const char* kOfflineErrorScene = "Offline Error";
constexpr const char* kMainScene = "Main";
// From this texture mip limit on, a low-memory notification tears the view down.
constexpr int kLowestQuality = 3;
}  // namespace

void VistelAssetLoader::Application_lowMemory() {
    // 1.
    Log::Warning("Application_lowMemory");
    // 2. At the lowest quality the view goes; above it, textures are drawn at half size.
    if (QualitySettings::globalTextureMipmapLimit >= kLowestQuality) {
        // Without the main scene (before the configuration is ready, on the welcome
        // screen) there is no view to tear down and no product load to give up; the error
        // scene would sit behind the loader's screens, and no restart would clear the
        // warning, so every later load would give up at once.
        if (configReady && VistelControl::Instance()) {
            ApplicationLowMemoryWarning = true;
            PauseARError();
        }
    } else {
        // 3.
        QualitySettings::globalTextureMipmapLimit += 1;
        Log::Warning("HalfResolution " + std::to_string(QualitySettings::globalTextureMipmapLimit));
    }
    // 4.
    const size_t freed = Resources::UnloadUnusedAssets();
    Log::Info("Application_lowMemory released {0} unused resources", freed);
}

void VistelAssetLoader::PauseAR() {
    // 1.
    if (!configReady || isPaused) return;
    // 2.
    Log::Info("PauseAR : " + LoadedProduct);
    isPaused = true;
    // 3.
    if (Camera* main = Camera::main()) Destroy(main->gameObject());
    // 4.
    ShowLoaderCache();
    // 5.
    if (VistelControl* control = VistelControl::Instance()) control->UnloadScene();
    // 6.
    SceneManager::LoadScene(kOfflineScene);
    // 7.
    Log::Info("PauseAR done : " + LoadedProduct);
}

void VistelAssetLoader::PauseARError() {
    if (!configReady || isPaused) return;
    Log::Info("PauseAR Error : " + LoadedProduct);
    isPaused = true;
    if (Camera* main = Camera::main()) Destroy(main->gameObject());
    // The error scene first: the scene being unloaded may be what ran out of memory.
    SceneManager::LoadScene(kOfflineErrorScene);
    if (VistelControl* control = VistelControl::Instance()) control->UnloadScene();
    Log::Info("PauseAR Error done : " + LoadedProduct);
}

Routine VistelAssetLoader::ResumeAR() {
    // 1.
    co_await WaitForEndOfFrame();
    // 2.
    ApplicationLowMemoryWarning = false;
    // 3.
    if (!configReady || !isPaused) co_return;
    // 4.
    Log::Info("ResumeAR : " + LoadedProduct);
    isPaused = false;
    ShowLoaderCache();
    // 5.
    co_await WaitForSeconds(restartARDelay);
    // 6.
    auto load = SceneManager::LoadSceneAsync(kMainScene, LoadSceneMode::Single);
    while (load && !load->isDone()) co_await WaitForEndOfFrame();
    // 7.
    Log::Info("ResumeAR done");
    HideLoaderCache();
}

void VistelAssetLoader::RestartAR() {
    PauseAR();
    StartCoroutine(ResumeAR());
}

}  // namespace vistel
