// Opening and closing product scenes: the requests from the tiles, the load routine
// (unload of the previous scene, the product's content folder, the scene archive, the
// additive load on top of "Main", the attach under the controller's attach point), the
// archive download with the tile's progress, and the unload routine.
#include <algorithm>

#include "analytics/vistel_analytics.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "ar/touch_controller.h"
#include "chapters/default_camera_default_position.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_scene.h"
#include "menu/product_list_followers.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/device/network.h"
#include "platform/log/log.h"
#include "platform/scene/archive_cache.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_archive.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "product/vistel_multi_device_experience_control.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

namespace {

UIGridPanel* TileOf(const std::string& name) {
    auto it = VistelControl::ProductButtons.find(name);
    return it == VistelControl::ProductButtons.end() ? nullptr : it->second.get();
}

void SetTileInteractable(UIGridPanel* tile, bool interactable) {
    if (tile && tile->button) tile->button->interactable = interactable;
}

}  // namespace

// ---- requests

void VistelControl::LoadProduct(const std::string& name) { OpenScene(name, true); }

void VistelControl::LoadMDE(const std::string& name) { OpenScene(name, false); }

void VistelControl::OpenScene(const std::string& requested, bool isProduct) {
    const std::string name = requested;  // the argument may be LoadedProduct itself
    const char* what = isProduct ? "LoadProduct" : "LoadMDE";
    // 1.
    if (!VistelAssetLoader::ConfigReady()) {
        Log::Error("{0} failed, config not ready : {1}", what, name);
        return;
    }
    // 2.
    if (gridGroup) gridGroup->interactable = false;
    HideOrbiterOverlayUI::Hide = !isProduct;
    if (UIGridPanel* tile = TileOf(name); tile && gridControl) gridControl->SelectPanel(tile);
    UIGridControl::DragAllowed = false;
    if (UIHelpMenu* help = UIHelpMenu::Instance()) help->CloseMenu();
    if (name == VistelAssetLoader::LoadedProduct && didLoadScene) {
        // 3. Still loaded behind the list: shown again as it is, no mode applied.
        Log::Warning("{0} skipped, already loaded : {1}", what, name);
        if (useAR) BuildARCamera();
        else BuildDefaultCamera();
        willLoadScene = false;
        listVisible = false;
        for (Canvas* c : {compareCanvas.get(), twoDeeCanvas.get(), promoPanelCanvas.get()})
            if (c) c->SetEnabled(false);
        CloseProductList();
        HideUI = false;
        // A link or a promotion that names a feature shows the product at it; coming back
        // from the list alone leaves the mode as it is.
        if (deepLinkLoadProductWasActive && didInitProduct) ApplyLinkFeature();
    } else {
        // 4.
        Log::Info("{0} : {1}", what, name);
        LoadedSceneIsProduct = isProduct;
        StartCoroutine(LoadSceneAsync(name, LoadedSceneIsProduct));
    }
    // 5. What the configuration holds: a name from a link that is no product is no
    // selection, and its text must not become an event (one the server refuses blocks
    // every report queued after it).
    const auto& config = VistelAssetLoader::Config();
    if (!config || !config->VistelSceneByID(name, 0)) return;
    if (isProduct) VistelAnalytics::SendLoadProduct(name);
    else VistelAnalytics::SendLoadMDE(name);
}

void VistelControl::LoadProduct(int32_t index) {
    const auto& config = VistelAssetLoader::Config();
    if (!config || index < 0 || size_t(index) >= config->products.size()) {
        Log::Error("LoadProduct id not found : {0}", index);
        return;
    }
    LoadProduct(config->products[size_t(index)]);
}

void VistelControl::BackToProductIfLoaded() {
    if (gridCanvas) gridCanvas->SetEnabled(true);
    const std::string name = VistelAssetLoader::LoadedProduct;
    if (!VistelAssetLoader::ConfigReady() || name.empty()) return;
    const Scene* scene = SceneManager::GetSceneByName(name);
    if (!scene || !scene->isLoaded()) return;
    Log::Warning("LoadProduct back, already loaded : {0}", name);
    LoadProduct(name);
}

bool VistelControl::IsProductSceneReady(const std::string& name, uint32_t version) const {
    if (std::find(scenesInBuild.begin(), scenesInBuild.end(), name) != scenesInBuild.end()) return true;
    if (VistelAssetLoader::VistelAssetBundleInfos().WasDownloaded(name, version)) return true;
    Log::Error("Product scene not ready : {0}", name);
    return false;
}

// ---- the load routine

void VistelControl::ReleasePreloadedArchive(bool withLoadedObjects) {
    if (preloadedArchive) preloadedArchive->Release(withLoadedObjects);
    preloadedArchive.reset();
}

Routine VistelControl::LoadSceneAsync(std::string name, bool isProduct) {
    // 1.
    while (!VistelAssetLoader::ConfigReady()) co_await WaitForNextFrame();
    // 2. Another load is running; its archive is its own and stays.
    if (willLoadScene) co_return;
    willLoadScene = true;
    // 3. Without a scene record the name cannot be opened; the empty name still unloads.
    const auto& config = VistelAssetLoader::Config();
    const VistelScene* record = config ? config->VistelSceneByID(name, 0) : nullptr;
    if (!record && !name.empty()) {
        Log::Error("LoadSceneAsync no scene record : {0}", name);
        // A name start-up was handed (a link before the configuration was ready) is no
        // product that is open: a main scene built again must not try it again.
        if (VistelAssetLoader::LoadedProduct == name && !didLoadScene) VistelAssetLoader::LoadedProduct.clear();
        willLoadScene = false;
        ShowProductList();
        co_return;
    }
    UIGridPanel* tile = name.empty() ? nullptr : TileOf(name);
    if (record) {
        // One product alone (or all of one size) has no range: it is seen from close by.
        const float range = MaxRadius - MinRadius;
        const float size = range > 0 ? std::clamp((record->baseRadius - MinRadius) / range, 0.0f, 1.0f) : 0.0f;
        DefaultCameraDefaultPosition::SetDestination(size);
        TouchController::Reset();
        ShowRoomLoader(record);
    }
    SetTileInteractable(tile, false);
    // 4. A loaded scene's unload clears willLoadScene again.
    co_await StartCoroutine(UnloadSceneAsync());
    // 5.
    currentEuler = Vec3{0, 0, 0};
    if (name.empty()) {
        ShowProductList();
        EndLoad(name);
        co_return;
    }
    // 6. The product's content folder.
    VistelAssetLoader::LoadedProduct = name;
    if (auto* loader = VistelAssetLoader::Instance()) loader->AssetLoadFolder(name);
    co_await WaitForNextFrame();
    while (VistelAssetLoader::LoadingAssetsFolder()) co_await WaitForNextFrame();
    // 7. The scene: built in, or from its archive.
    std::shared_ptr<SceneOperation> load;
    if (std::find(scenesInBuild.begin(), scenesInBuild.end(), name) != scenesInBuild.end()) {
        load = SceneManager::LoadSceneAsync(VistelAssetLoader::LoadedProduct, LoadSceneMode::Additive);
    } else {
        const uint32_t version = record->bundleVersionAndroid;
        co_await StartCoroutine(DownloadSceneArchive(name, version));
        if (preloadedArchive && !preloadedArchive->ScenePaths().empty()) {
            const auto& paths = preloadedArchive->ScenePaths();
            for (size_t i = 0; i < paths.size(); ++i)
                Log::Warning("LoadSceneAsync preload bundle #{0} scene : {1} ({2})", version, paths[i], i);
            VistelAssetLoader::LoadedProduct = SceneManager::NameFromPath(paths.front());
            Log::Warning("LoadSceneAsync preload bundle done : {0} ({1}); scene : {2}",
                         VistelAssetLoader::LoadedProduct, name, paths.front());
            load = SceneManager::LoadSceneAsync(VistelAssetLoader::LoadedProduct, LoadSceneMode::Additive);
        }
    }
    co_await WaitForNextFrame();
    // 8.
    if (!load) {
        VistelAssetLoader::LoadedProduct.clear();
        Log::Error("LoadProduct FAILED to start load {0}", name);
        willLoadScene = false;
        ShowProductList();
        // Opened by a link or a promotion without a network: the notice a tile's tap plays.
        if (!Network::IsReachable())
            if (UIHelpMenu* help = UIHelpMenu::Instance()) help->ShowOffline();
        EndLoad(name);
        co_return;
    }
    // 9.
    const std::string sceneName = VistelAssetLoader::LoadedProduct;
    while (!load->isDone()) {
        if (VistelAssetLoader::ApplicationLowMemoryWarning) {
            Log::Error("LoadSceneAsync VistelAssetLoader.ApplicationLowMemoryWarning! break load loop...");
            break;
        }
        co_await WaitForNextFrame();
    }
    // 10.
    listVisible = false;
    const bool loaded = load->isDone() && load->error().empty();
    if (VistelAssetLoader::ApplicationLowMemoryWarning || !loaded) {
        VistelAssetLoader::LoadedProduct.clear();
        if (VistelAssetLoader::ApplicationLowMemoryWarning) {
            // Nothing of the abandoned scene stays: its objects go with its archive, and
            // a scene that arrived all the same is unloaded.
            ReleasePreloadedArchive(true);
            if (loaded) SceneManager::UnloadSceneAsync(sceneName);
            willLoadScene = false;
            Resources::UnloadUnusedAssets();
            Log::Error("LoadSceneAsync VistelAssetLoader.ApplicationLowMemoryWarning! Unload now.");
        } else {
            if (!load->error().empty()) Log::Error("LoadSceneAsync {0} : {1}", sceneName, load->error());
            Log::Error("LoadProduct FAILED to complete load {0}", name);
            willLoadScene = false;
        }
        ShowProductList();
        EndLoad(name);
        co_return;
    }
    // 11.
    co_await WaitForNextFrame();
    Log::Info("LoadSceneAsync done : {0}", VistelAssetLoader::LoadedProduct);
    Log::Info("LoadSceneAsync scene activation done : {0}", VistelAssetLoader::LoadedProduct);
    if (useAR) BuildARCamera();
    else BuildDefaultCamera();
    for (Canvas* c : {compareCanvas.get(), twoDeeCanvas.get(), promoPanelCanvas.get()})
        if (c) c->SetEnabled(false);
    UIGridControl::DragAllowed = false;
    CloseProductList();
    co_await WaitForNextFrame();
    willLoadScene = false;
    co_await WaitForNextFrame();
    // 12. The scene's own controller.
    VistelProductControl* product = isProduct ? VistelProductControl::Instance()
                                              : VistelMultiDeviceExperienceControl::Instance();
    if (!product) {
        VistelAssetLoader::LoadedProduct.clear();
        Log::Error(isProduct ? "LoadSceneAsync : VistelProductControl instance missing after load."
                             : "LoadSceneAsync : VistelMultiDeviceExperienceControl instance missing after load.");
        // The scene cannot be shown, so it does not stay loaded behind the list.
        SceneManager::UnloadSceneAsync(sceneName);
        ShowProductList();
        EndLoad(name);
        co_return;
    }
    // 13. The product's nodes under the controller's attach point.
    if (attachRoot) DestroyChildren(attachRoot->gameObject());
    if (Transform* node = product->attachRoot.get()) {
        if (attachRoot) node->SetParent(attachRoot.get(), false);
        node->SetLocalPosition(Vec3{0, 0, 0});
        node->SetLocalRotation(kIdentity);
        Log::Info("LoadSceneAsync attached : {0}", node->gameObject()->name());
    }
    didLoadScene = true;
    HideUI = false;
    if (promoFade) promoFade->FadeOut();
    EndRoomLoader();
    // 14.
    EndLoad(name);
}

void VistelControl::EndLoad(const std::string& name) {
    if (!name.empty()) SetTileInteractable(TileOf(name), true);
    // The archive's scene is loaded; the archive itself is no longer needed.
    ReleasePreloadedArchive(false);
}

// ---- the archive download

Routine VistelControl::DownloadSceneArchive(std::string name, uint32_t fileVersion) {
    // 1.
    if (UIGridPanel* tile = TileOf(name)) {
        tile->LoadingEnabled(true);
        SetTileInteractable(tile, false);
    }
    bool success = false;
    // 2.
    if (archiveDownloadCount >= archiveDownloadLimit) {
        Log::Warning("Wait for download : {0}", name);
        while (archiveDownloadCount >= archiveDownloadLimit) co_await WaitForNextFrame();
    }
    // 3.
    archiveDownloadCount += 1;
    const std::string url = VistelAssetLoader::SceneArchiveAddress(name);
    Log::Info("Download : {0} version {1}", name, fileVersion);
    Log::Info("Download : {0}", url);
    std::shared_ptr<ArchiveRequest> request = ArchiveCache::Fetch(url, fileVersion);
    // 4.
    while (!request->isDone()) {
        if (UIGridPanel* tile = TileOf(name)) tile->SetProgress(request->progress());
        co_await WaitForNextFrame();
    }
    // 5.
    if (UIGridPanel* tile = TileOf(name)) tile->SetProgress(1);
    archiveDownloadCount -= 1;
    if (request->ok()) {
        auto archive = request->Take();
        if (archive) {
            preloadedArchive = *archive;
            VistelAssetLoader::VistelAssetBundleInfos().SetBundleVersion(name, fileVersion);
            success = true;
        } else {
            Log::Exception(archive.error());
            Log::Warning("Retrying load {0}", name);
        }
    } else {
        Log::Error("{0}", request->error());
    }
    // 6.
    request->Dispose();
    if (UIGridPanel* tile = TileOf(name)) {
        tile->LoadingEnabled(false);
        tile->StatusEnabled(success);
        SetTileInteractable(tile, true);
    }
    if (success) Log::Info("Download DONE : {0}", name);
    else Log::Error("Download FAILED : {0}", name);
    co_await WaitForNextFrame();
}

// ---- unloading

Routine VistelControl::UnloadSceneAsync() {
    // 1.
    canShowList = false;
    if (auto* product = VistelProductControl::Instance()) product->PrepareUnload();
    // 2.
    if (!VistelAssetLoader::LoadedProduct.empty() && didLoadScene) {
        willLoadScene = didLoadScene = didInitProduct = didInitFeatures = false;
        if (attachRoot) DestroyChildren(attachRoot->gameObject());
        const std::string loaded = VistelAssetLoader::LoadedProduct;
        Log::Info("Unloading async {0}", loaded);
        auto unload = SceneManager::UnloadSceneAsync(loaded);
        while (!unload->isDone()) co_await WaitForNextFrame();
        Log::Info("Unloading async {0} done.", loaded);
        VistelAssetLoader::LoadedProduct.clear();
    }
    // 3.
    ReleasePreloadedArchive(true);
    ArchiveCache::ReleaseAll(true);
    Resources::UnloadUnusedAssets();
    Log::Info("Unloading done");
    DropsFadeOut();
    // 4.
    co_await WaitForNextFrame();
    co_await WaitForNextFrame();
    canShowList = true;
}

void VistelControl::UnloadScene() {
    StartCoroutine(UnloadSceneAsync());
    ReleasePreloadedArchive(true);
    ArchiveCache::ReleaseAll(true);
    Resources::UnloadUnusedAssets();
}

}  // namespace vistel
