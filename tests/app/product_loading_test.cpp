// Opening products inside the real application: the start-up scene and "Main" against
// the packed demo catalogue served over TLS on 127.0.0.1, each product's folder and
// scene archive fetched as a tap on its tile fetches them, its scene loaded on top of
// "Main" and started by its own controller.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "chapters/default_camera_default_position.h"
#include "content/startup_fixture.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/device/network.h"
#include "platform/net/http_client.h"
#include "platform/scene/archive_cache.h"
#include "platform/store/prefs.h"
#include "platform/ui/button.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "product/vistel_feature.h"
#include "product/vistel_multi_device_experience_control.h"
#include "product/vistel_product_control.h"
#include "support/served_demo.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

// A readable zip whose one entry is no scene document.
std::string ZipWithoutScenes(const std::string& dir) {
    const std::string path = dir + "/no-scenes.zip", text = "no scenes here";
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) return {};
    zip_file_add(z, "readme.txt", zip_source_buffer(z, text.data(), text.size(), 0), ZIP_FL_ENC_UTF_8);
    if (zip_close(z) != 0) return {};
    return ReadFile(path);
}

class ProductLoading : public StartupTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PackDemo(src.path(), out.path()));
        ASSERT_NO_FATAL_FAILURE(ServeDemo(out.path(), server));
        HttpClient::SetCaFile(server->CaFile());
        Prefs::SetInt("FirstRunDone_demo-2025-1", 1);  // straight to "Main"
        ASSERT_NO_FATAL_FAILURE(StartToTheList());
    }

    void StartToTheList() {
        Boot();
        WaitForTheList();
    }
    void WaitForTheList() {
        ASSERT_TRUE(RunUntil([] {
            auto* c = VistelControl::Instance();
            return c && c->ListReady() && !VistelAssetLoader::Loading();
        })) << Tail();
    }

    // The product's stage: scene attached, mode buttons built, first mode applied.
    static bool Opened(const std::string& name) {
        return VistelAssetLoader::LoadedProduct == name && VistelControl::DidLoadScene() &&
               VistelControl::didInitProduct && VistelControl::Mode() >= 0;
    }
    static bool Settled() { return !VistelControl::WillLoadScene() && VistelControl::canShowList; }
    bool Open(const std::string& name) {
        Control().LoadProduct(name);
        return RunUntil([&] { return Opened(name); }, 30);
    }
    static VistelControl& Control() { return *VistelControl::Instance(); }
    std::string Tail() const {
        auto t = logs->Texts();
        std::string out;
        for (size_t i = t.size() > 40 ? t.size() - 40 : 0; i < t.size(); ++i) out += t[i] + "\n";
        return out;
    }
    static std::string ArchivePath(const std::string& scene) { return "/2//assetbundles/Android/" + ArchiveName(scene); }
    int Requests(const std::string& path) const { return server->RequestCount(path); }
    // Requests for a product's folder files or its archive, from the given one on.
    std::vector<std::string> ProductRequests(const std::string& product, size_t from) const {
        std::vector<std::string> out;
        auto all = server->Requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].path.find("/" + product + "/") != std::string::npos || all[i].path == ArchivePath(product))
                out.push_back(all[i].target);
        return out;
    }
    // The folder batch's stamps are saved one file per frame after it ends.
    static bool StampsSaved() {
        for (auto& f : VistelAssetLoader::Assets->assets)
            if (f->PrefsNeedSaving) return false;
        return !VistelAssetLoader::LoadingAssetsFolder();
    }
    // Switches the network off. The downloads the grid started before (its tile pictures)
    // may still finish and reach the server; they end first, so that a request counted
    // from here on is one started without a network.
    void GoOffline() {
        Network::SetReachability(NetworkReachability::NotReachable);
        ASSERT_TRUE(RunUntil([] { return VistelDataFile::RunningDownloads() == 0; })) << Tail();
    }
    // The feature buttons of the first row, in order.
    static int ModeButtonCount() {
        int n = 0;
        for (auto& [mode, buttons] : Control().uiModeButtons) n += int(buttons.size());
        return n;
    }

    TempDir src, out;
};

TEST_F(ProductLoading, ColdOpenFetchesFolderAndArchiveWarmOpenOnlyTheAssetList) {
    const std::string name = "vistel.lamp";
    logs->Clear();
    ASSERT_TRUE(Open(name)) << Tail();

    // The analytics event, the folder batch, the archive at its address with two slashes.
    EXPECT_TRUE(logs->Has("VistelAnalytics event product.select.vistel.lamp"));
    EXPECT_TRUE(logs->HasSubstring("VistelAssetLoader from vistel.lamp, total download size "));
    EXPECT_TRUE(logs->Has("Download : vistel.lamp version 1"));
    EXPECT_TRUE(logs->Has("Download : " + VistelAssetLoader::ApiEndpoint() + "/assetbundles/Android/vistel_lamp"));
    EXPECT_EQ(Requests(ArchivePath(name)), 1);
    for (auto& r : server->Requests()) {
        if (r.path == ArchivePath(name)) {
            EXPECT_EQ(r.target, ArchivePath(name)) << "sent exactly so";
        }
    }
    EXPECT_TRUE(VistelAssetLoader::VistelAssetBundleInfos().WasDownloaded(name, 1));
    EXPECT_NE(Prefs::GetString("vistelAssetBundleInfos").find("vistel.lamp"), std::string::npos);
    for (auto& f : VistelAssetLoader::Assets->assets) {
        if (f->InFolder(name)) {
            EXPECT_TRUE(f->IsCached) << f->filename;
        }
    }

    // The scene is attached under the controller's attach point and started by its own
    // controller: its icons loaded from the folder, one button per selectable feature.
    VistelProductControl* product = VistelProductControl::Instance();
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->attachRoot->parent(), Control().attachRoot.get());
    EXPECT_EQ(product->attachRoot->localPosition(), (Vec3{0, 0, 0}));
    EXPECT_TRUE(logs->Has("LoadSceneAsync attached : AttachRoot"));
    EXPECT_EQ(product->scaleRoot->localScale(), Vec3(product->initialScale));
    int selectable = 0;
    for (auto& f : product->productFeatures) {
        EXPECT_TRUE(f->Ready());
        if (f->isFeature) {
            ++selectable;
            EXPECT_NE(f->Icon(), nullptr) << f->name();
        }
    }
    EXPECT_GE(selectable, 2);
    EXPECT_EQ(ModeButtonCount(), selectable * int(Control().uiButtonRoots.size()));
    EXPECT_EQ(VistelControl::Mode(), 0);
    EXPECT_TRUE(VistelControl::StateValid());
    EXPECT_FALSE(Control().ListVisible());
    EXPECT_TRUE(RunUntil(Settled));
    ASSERT_TRUE(RunUntil(StampsSaved));

    // A new start: the same product from the cache, no request for its files or archive
    // (the grid's thumbnails are the grid's own).
    Restart();
    ASSERT_NO_FATAL_FAILURE(WaitForTheList());
    const size_t before = server->Requests().size();
    EXPECT_EQ(Requests("/2/AR_media_uploads.json"), 2);
    ASSERT_TRUE(Open(name)) << Tail();
    EXPECT_EQ(ProductRequests(name, before), std::vector<std::string>{});
    EXPECT_TRUE(logs->Has("Download DONE : vistel.lamp"));
}

TEST_F(ProductLoading, AnotherProductUnloadsTheFirstAndTheSameOneReopensAsItIs) {
    ASSERT_TRUE(Open("vistel.lamp")) << Tail();
    ASSERT_TRUE(RunUntil(Settled));
    logs->Clear();
    ASSERT_TRUE(Open("vistel.speaker")) << Tail();
    const auto texts = logs->Texts();
    auto at = [&](const std::string& line) { return std::find(texts.begin(), texts.end(), line) - texts.begin(); };
    EXPECT_LT(at("Unloading async vistel.lamp done."), at("Download : vistel.speaker version 1"));
    const Scene* lamp = SceneManager::GetSceneByName("vistel.lamp");
    EXPECT_TRUE(!lamp || !lamp->isLoaded());
    EXPECT_EQ(Control().attachRoot->childCount(), 1) << "only the speaker's nodes";
    ASSERT_TRUE(RunUntil(Settled));

    // Back to the list: the product stays loaded behind it and turns in its idle orbit.
    Control().ShowProductList();
    ASSERT_TRUE(Control().ListVisible());
    VistelProductControl* product = VistelProductControl::Instance();
    const Quat before = product->rotationGroup->localRotation();
    RunFor(0.2);
    EXPECT_NE(product->rotationGroup->localRotation(), before) << "the orbit behind the list";

    // Opening it again takes the short path: nothing unloaded or applied, the event again.
    logs->Clear();
    Control().LoadProduct("vistel.speaker");
    EXPECT_TRUE(logs->Has(LogType::Warning, "LoadProduct skipped, already loaded : vistel.speaker"));
    EXPECT_TRUE(logs->Has("VistelAnalytics event product.select.vistel.speaker"));
    EXPECT_FALSE(Control().ListVisible());
    RunFor(0.2);
    EXPECT_FALSE(logs->HasSubstring("Unloading async"));
    EXPECT_FALSE(logs->HasSubstring("VistelProductControl mode "));
    EXPECT_EQ(VistelProductControl::Instance(), product);

    // BackToProductIfLoaded takes the same path, naming the product.
    Control().ShowProductList();
    logs->Clear();
    Control().BackToProductIfLoaded();
    EXPECT_TRUE(logs->Has(LogType::Warning, "LoadProduct back, already loaded : vistel.speaker"));
    EXPECT_TRUE(logs->Has(LogType::Warning, "LoadProduct skipped, already loaded : vistel.speaker"));
}

TEST_F(ProductLoading, TheMultiDeviceExperienceStartsAsAnExperience) {
    logs->Clear();
    Control().LoadMDE("vistel.home");
    ASSERT_TRUE(RunUntil([] { return Opened("vistel.home"); }, 30)) << Tail();
    ASSERT_TRUE(RunUntil([&] { return logs->Has("InitMultiDeviceExperience"); })) << Tail();
    EXPECT_TRUE(logs->Has("VistelAnalytics event mde.select.vistel.home"));
    EXPECT_NE(VistelMultiDeviceExperienceControl::Instance(), nullptr);
    EXPECT_EQ(logs->Count("InitProduct : " + std::to_string(VistelProductControl::Instance()->productFeatures.size()) +
                          " states"),
              2)
        << "InitProduct twice, then the experience's start";
    EXPECT_FALSE(VistelControl::LoadedSceneIsProduct);
}

// Every way a load can fail ends in the list, with the tile usable and the controller
// ready for the next product.
TEST_F(ProductLoading, FailuresEndInAUsableList) {
    struct Case {
        const char* name;
        std::function<void(devserver::DevServer&)> arrange;
        std::vector<std::string> errors;
        bool opens;  // the product opens all the same
    };
    const std::string lamp = "vistel.lamp";
    const std::vector<Case> cases = {
        // First, while the icons are not on the device yet.
        {"a folder file refused with 403",
         [&](devserver::DevServer& s) {
             for (auto& f : VistelAssetLoader::Assets->assets)
                 if (f->InFolder(lamp) && f->filename.find("icon") != std::string::npos)
                     s.Always("/2/" + std::string(f->path), devserver::Reply::Status(403));
         },
         {"VistelFeature Light download icon_lamp_light.png failed : "},
         true},
        {"archive answers 404",
         [&](devserver::DevServer& s) { s.Always(ArchivePath(lamp), devserver::Reply::Status(404)); },
         {"Download FAILED : vistel.lamp", "LoadProduct FAILED to start load vistel.lamp"},
         false},
        {"archive cut short",
         [&](devserver::DevServer& s) {
             devserver::Reply r;
             r.truncateTo = 300;
             s.Always(ArchivePath(lamp), r);
         },
         {"Download FAILED : vistel.lamp", "LoadProduct FAILED to start load vistel.lamp"},
         false},
        {"archive without scenes",
         [&](devserver::DevServer& s) {
             // A readable zip with one entry that is no scene document.
             s.Put(ArchivePath(lamp), ZipWithoutScenes(out.path()));
         },
         {"Download FAILED : vistel.lamp", "LoadProduct FAILED to start load vistel.lamp"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server->ClearFaults();
        server->Remove(ArchivePath(lamp));
        // Not on the device from an earlier case.
        std::filesystem::remove_all(ArchiveCache::Root());
        VistelAssetLoader::vistelAssetBundleInfos = {};
        c.arrange(*server);
        logs->Clear();
        Control().LoadProduct(lamp);
        ASSERT_TRUE(RunUntil(
            [&] { return c.opens ? Opened(lamp) : logs->HasSubstring(c.errors.back()) && Settled(); }, 30))
            << Tail();
        EXPECT_EQ(Control().ListVisible(), !c.opens);
        for (const auto& e : c.errors) EXPECT_TRUE(logs->HasSubstring(e)) << e << "\n" << Tail();
        if (c.opens) {
            ASSERT_TRUE(RunUntil(Settled));
            Control().ShowProductList();
        } else {
            EXPECT_TRUE(VistelAssetLoader::LoadedProduct.empty());
            EXPECT_FALSE(VistelControl::DidLoadScene());
            EXPECT_FALSE(VistelAssetLoader::VistelAssetBundleInfos().WasDownloaded(lamp, 1));
            EXPECT_FALSE(ArchiveCache::IsCached(VistelAssetLoader::SceneArchiveAddress(lamp), 1));
            UIGridPanel* tile = VistelControl::ProductButtons.at(lamp).get();
            EXPECT_TRUE(tile->button->interactable) << "the tile can be tapped again";
        }
        // The list is usable: another product opens.
        ASSERT_TRUE(Open("vistel.speaker")) << Tail();
        ASSERT_TRUE(RunUntil(Settled));
        Control().ShowProductList();
        RunFor(0.05);
    }
}

// Without a network a product opens from what is on the device, or not at all: either way
// the load ends at once (no file waits for a network), with a usable list.
TEST_F(ProductLoading, OfflineAProductOpensFromTheDeviceOrEndsInTheListWithTheOfflineNotice) {
    const std::string lamp = "vistel.lamp";
    UIHelpMenu* help = UIHelpMenu::Instance();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->offlineFade);
    CanvasGroupFade* badge = VistelControl::ProductButtons.at(lamp)->content->downloadInfo.get();
    ASSERT_NE(badge, nullptr);
    ASSERT_NO_FATAL_FAILURE(GoOffline());

    // Neither its folder nor its archive on the device, opened as a link or a promotion
    // opens it (a tile's tap plays the notice without trying).
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        logs->Clear();
        const size_t before = server->Requests().size();
        Control().LoadProduct(lamp);
        ASSERT_TRUE(RunUntil([&] { return logs->HasSubstring("LoadProduct FAILED to start load vistel.lamp") && Settled(); }))
            << Tail();
        EXPECT_FALSE(VistelAssetLoader::LoadingAssetsFolder());
        EXPECT_TRUE(VistelAssetLoader::AssetsError());
        EXPECT_NE(VistelAssetLoader::assetsErrorMessage().find("the device has no network"), std::string::npos);
        EXPECT_TRUE(Control().ListVisible());
        EXPECT_TRUE(VistelAssetLoader::LoadedProduct.empty());
        EXPECT_FALSE(help->offlineFade->Hidden()) << "the offline notice";
        EXPECT_FALSE(badge->Hidden()) << "the tile's failed status: not on the device";
        EXPECT_TRUE(VistelControl::ProductButtons.at(lamp)->button->interactable);
        EXPECT_EQ(server->Requests().size(), before) << "nothing asked of the server";
        ASSERT_TRUE(RunUntil([] { return VistelAssetLoader::RunningBatchThreads() == 0; }));
        RunFor(0.1);
    }

    // Its archive on the device, one file of its folder not (a newer list, a cut download):
    // the product opens offline, that feature without its icon.
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    ASSERT_TRUE(Open(lamp)) << Tail();
    ASSERT_TRUE(RunUntil(Settled));
    ASSERT_TRUE(RunUntil(StampsSaved));
    Control().ShowProductList();
    ASSERT_TRUE(Open("vistel.speaker")) << Tail();
    ASSERT_TRUE(RunUntil(Settled));
    Control().ShowProductList();
    ASSERT_NO_FATAL_FAILURE(GoOffline());
    auto icon = VistelAssetLoader::Assets->GetDataFile("icon_lamp_light.png");
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(std::filesystem::remove(icon->LocalFilename()));
    logs->Clear();
    const size_t before = server->Requests().size();
    ASSERT_TRUE(Open(lamp)) << Tail();
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelFeature Light download icon_lamp_light.png failed : Error downloading "
                                          "icon_lamp_light.png: the device has no network"))
        << Tail();
    EXPECT_EQ(server->Requests().size(), before);
    ASSERT_TRUE(RunUntil(Settled));
    Control().ShowProductList();
    EXPECT_TRUE(Control().ListVisible());
}

TEST_F(ProductLoading, LowMemoryDuringTheSceneLoadAbandonsIt) {
    logs->Clear();
    Control().LoadProduct("vistel.lamp");
    // Raised as the archive has arrived and its scene is being loaded.
    ASSERT_TRUE(RunUntil([&] { return logs->HasSubstring("LoadSceneAsync preload bundle done : vistel.lamp"); }, 30))
        << Tail();
    VistelAssetLoader::ApplicationLowMemoryWarning = true;
    ASSERT_TRUE(RunUntil([] { return Settled() && VistelAssetLoader::LoadedProduct.empty(); })) << Tail();
    VistelAssetLoader::ApplicationLowMemoryWarning = false;
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadSceneAsync VistelAssetLoader.ApplicationLowMemoryWarning! Unload now."));
    EXPECT_TRUE(Control().ListVisible());
    RunFor(0.1);
    const Scene* scene = SceneManager::GetSceneByName("vistel.lamp");
    EXPECT_TRUE(!scene || !scene->isLoaded() || scene->rootCount() == 0) << "nothing of it stays";
    EXPECT_EQ(VistelProductControl::Instance(), nullptr);
    ASSERT_TRUE(Open("vistel.speaker")) << Tail();
}

TEST_F(ProductLoading, RequestsTheControllerRefuses) {
    // A second request while the first load of a session runs is dropped.
    logs->Clear();
    Control().LoadProduct("vistel.speaker");
    Control().LoadProduct("vistel.home");
    ASSERT_TRUE(RunUntil([] { return Opened("vistel.speaker"); }, 30)) << Tail();
    EXPECT_FALSE(logs->HasSubstring("Download : vistel.home"));
    ASSERT_TRUE(RunUntil(Settled));
    Control().ShowProductList();

    // Indices outside the configured products name no product; an index inside opens its own.
    const int count = int(VistelAssetLoader::Config()->products.size());
    logs->Clear();
    Control().LoadProduct(-1);
    Control().LoadProduct(count);
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadProduct id not found : -1"));
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadProduct id not found : " + std::to_string(count)));
    Control().LoadProduct(1);
    ASSERT_TRUE(RunUntil([&] { return Opened(VistelAssetLoader::Config()->products[1]); }, 30)) << Tail();
    ASSERT_TRUE(RunUntil(Settled));

    // Without a ready configuration no request is taken.
    VistelAssetLoader::configReady = false;
    Control().LoadProduct("vistel.lamp");
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadProduct failed, config not ready : vistel.lamp"));
    VistelAssetLoader::configReady = true;
}

}  // namespace
}  // namespace vistel::test
