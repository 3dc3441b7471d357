// The product view torn down into "Offline" and built again around the open product (the
// floor reset), and low memory: textures drawn at half size step by step, then the error
// scene, whose restart control goes back into the product list. A real main scene and a
// product scene opened through the controller's own loading.
#include <gtest/gtest.h>

#include <string>

#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_data_list.h"
#include "content/vistel_error_restart_button.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/application.h"
#include "platform/media/texture.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "product/vistel_product_control.h"

namespace vistel {
namespace {

constexpr const char* kConfig = R"({
  "version": "4.1.2", "products": ["p1"], "languages": ["DE", "EN"],
  "grid": {"columns": [{"panels": [
    {"type": 0, "product": {"name": "P1", "scene": "p1", "bundleVersionAndroid": 1, "baseRadius": 0.5}}]}]},
  "promos": [{"name": "spring", "promos": [{"template": 0, "headlineKey": "h", "product": "p1", "feature": 2}]}]
})";

class PauseTest : public test::MainSceneTest {
protected:
    void SetUp() override {
        BuildTwoFeatureProduct();
        // The loader as the start-up scene leaves it (its own first run is not under test).
        Object* o = Object::Create("VistelLoader");
        loader = o->AddComponent<VistelAssetLoader>();
        loader->SetEnabled(false);
        VistelAssetLoader::Assets = std::make_shared<VistelDataList>();
        VistelAssetLoader::LoadedProduct.clear();
    }
    void TearDown() override { EXPECT_TRUE(VistelAssetLoader::WaitForBatchThreads(5000)); }

    void StartMain() {
        LoadMain();
        SetConfigReady(Config(kConfig));
        Steps(2);
    }
    bool Applied(int mode) { return logs->Has("VistelProductControl state applied " + std::to_string(mode)); }
    // The load routine has run to its end (the product's first mode comes a little earlier).
    static bool Loaded() { return VistelControl::didLoadScene && !VistelControl::willLoadScene; }
    void OpenP1() {
        Control().LoadProduct("p1");
        ASSERT_TRUE(RunUntil([&] { return Applied(0) && Loaded(); }, 200));
        ASSERT_NE(VistelProductControl::Instance(), nullptr);
    }
    bool SceneLoaded(const char* name) {
        const Scene* s = SceneManager::GetSceneByName(name);
        return s && s->isLoaded();
    }

    VistelAssetLoader* loader = nullptr;
};

TEST_F(PauseTest, LowMemoryHalvesTexturesThenTearsDownAndTheRestartOpensTheList) {
    StartMain();
    OpenP1();
    // A device with less than 3500 MB of graphics memory starts at half resolution.
    QualitySettings::globalTextureMipmapLimit = 1;
    loader->Application_lowMemory();
    loader->Application_lowMemory();
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 3);
    EXPECT_TRUE(logs->Has(LogType::Warning, "HalfResolution 2"));
    EXPECT_TRUE(logs->Has(LogType::Warning, "HalfResolution 3"));
    EXPECT_FALSE(VistelAssetLoader::ApplicationLowMemoryWarning);
    EXPECT_FALSE(VistelAssetLoader::isPaused);

    // The third notification at the lowest quality: the error scene.
    loader->Application_lowMemory();
    EXPECT_EQ(logs->Count("Application_lowMemory"), 3);
    EXPECT_TRUE(VistelAssetLoader::ApplicationLowMemoryWarning);
    EXPECT_TRUE(VistelAssetLoader::isPaused);
    EXPECT_TRUE(logs->Has("PauseAR Error : p1"));
    EXPECT_TRUE(logs->Has("PauseAR Error done : p1"));
    EXPECT_FALSE(logs->HasSubstring("Show Loader Cache")) << "the error scene is what the user sees";
    Step();
    EXPECT_TRUE(SceneLoaded("Offline Error"));
    EXPECT_FALSE(SceneLoaded("Main"));
    EXPECT_FALSE(SceneLoaded("p1"));
    EXPECT_FALSE(logs->HasSubstring("is not loaded")) << "the product's unload is no error";
    EXPECT_EQ(VistelControl::Instance(), nullptr);
    EXPECT_EQ(VistelAssetLoader::Instance(), loader) << "the loader survives the teardown";

    // Another notification while torn down: nothing is torn down twice, quality stays.
    loader->Application_lowMemory();
    EXPECT_EQ(logs->Count("PauseAR Error : p1"), 1);
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 3);

    // The restart control: back into the list with no product, the warning cleared.
    Object* restart = Find("OfflineError/ErrorCanvas/Page/Restart");
    ASSERT_NE(restart, nullptr);
    ASSERT_NE(restart->GetComponent<VistelErrorRestartButton>(), nullptr);
    ASSERT_TRUE(restart->GetComponent<Button>()->Press());
    EXPECT_TRUE(VistelAssetLoader::LoadedProduct.empty());
    EXPECT_FALSE(logs->HasSubstring("PauseAR : ")) << "already torn down: the restart only rebuilds";
    ASSERT_TRUE(RunUntil([&] { return logs->Has("ResumeAR done"); }, 40));
    EXPECT_TRUE(logs->Has("ResumeAR : "));
    EXPECT_FALSE(VistelAssetLoader::ApplicationLowMemoryWarning);
    EXPECT_FALSE(VistelAssetLoader::isPaused);
    Steps(2);
    EXPECT_TRUE(SceneLoaded("Main"));
    EXPECT_FALSE(SceneLoaded("Offline Error"));
    EXPECT_TRUE(Control().ListVisible()) << "the product list, no product opened again";
    EXPECT_FALSE(logs->HasSubstring("Vistel start load LoadedProduct"));
    EXPECT_EQ(QualitySettings::globalTextureMipmapLimit, 3) << "never raised again during the process";
}

TEST_F(PauseTest, LowMemoryDuringAProductLoadLeavesTheRestartedListUsable) {
    StartMain();
    Control().LoadProduct("p1");
    Step();
    ASSERT_TRUE(VistelControl::willLoadScene) << "the load is still under way";
    ASSERT_FALSE(VistelControl::didLoadScene);
    QualitySettings::globalTextureMipmapLimit = 3;
    loader->Application_lowMemory();
    Step();
    ASSERT_TRUE(SceneLoaded("Offline Error"));

    Object* restart = Find("OfflineError/ErrorCanvas/Page/Restart");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(restart->GetComponent<Button>()->Press());
    ASSERT_TRUE(RunUntil([&] { return logs->Has("ResumeAR done"); }, 40));
    Steps(2);
    // The load the teardown cut short is over: the list shows and products open again.
    EXPECT_FALSE(VistelControl::willLoadScene);
    EXPECT_TRUE(Control().ListVisible());
    EXPECT_FALSE(logs->HasSubstring("No exit while in loader"));
    logs->Clear();
    Control().LoadProduct("p1");
    EXPECT_TRUE(RunUntil([&] { return Applied(0) && Loaded(); }, 200)) << "the product opens after the restart";
}

TEST_F(PauseTest, LowMemoryOnTheStartUpScreensLeavesLaterLoadsAlone) {
    // Already at the lowest quality, before the configuration is ready and then on the
    // welcome screen (ready, no main scene yet): no product view to tear down.
    QualitySettings::globalTextureMipmapLimit = 3;
    loader->Application_lowMemory();
    SetConfigReady(Config(kConfig));
    loader->Application_lowMemory();
    Step();
    EXPECT_EQ(logs->Count("Application_lowMemory"), 2);
    EXPECT_FALSE(logs->HasSubstring("PauseAR"));
    EXPECT_FALSE(SceneLoaded("Offline Error")) << "it would sit behind the welcome screen";
    EXPECT_FALSE(VistelAssetLoader::isPaused);
    EXPECT_FALSE(VistelAssetLoader::ApplicationLowMemoryWarning) << "no teardown, so no restart would clear it";
    StartMain();
    OpenP1();
    EXPECT_FALSE(logs->HasSubstring("ApplicationLowMemoryWarning!"));
}

TEST_F(PauseTest, TheFloorResetRebuildsMainAroundTheProductOpenedByALink) {
    StartMain();
    Application::ActivateDeepLink("vistel://open?product=p1&feature=2");
    ASSERT_TRUE(RunUntil([&] { return Applied(2) && Loaded(); }, 200)) << "the link's feature is the first mode";
    EXPECT_FALSE(Control().deepLinkLoadProductWasActive);

    logs->Clear();
    Control().ResetGroundPlaneAnchor();
    EXPECT_TRUE(logs->Has("PauseAR : p1"));
    EXPECT_TRUE(logs->Has("Show Loader Cache"));
    EXPECT_TRUE(logs->Has("PauseAR done : p1"));
    Step();
    EXPECT_TRUE(SceneLoaded("Offline"));
    EXPECT_EQ(VistelAssetLoader::LoadedProduct, "p1") << "kept for the main scene to come";
    ASSERT_TRUE(RunUntil([&] { return logs->Has("Vistel start load LoadedProduct done : p1"); }, 200));
    EXPECT_TRUE(logs->Has("ResumeAR done"));
    EXPECT_TRUE(SceneLoaded("Main"));
    EXPECT_TRUE(SceneLoaded("p1"));
    ASSERT_TRUE(RunUntil([&] { return Applied(0) && Loaded(); }, 50)) << "re-opened in its base mode";
    EXPECT_FALSE(Control().ListVisible());
    EXPECT_FALSE(logs->HasSubstring("OnDeepLinkActivated")) << "the link is not followed again";

    // A promotion link while the main scene is rebuilt (nothing listens then) is shown
    // over the product opened again.
    logs->Clear();
    Control().ResetGroundPlaneAnchor();
    Step();
    ASSERT_EQ(VistelControl::Instance(), nullptr);
    Application::ActivateDeepLink("vistel://open?promo=spring");
    ASSERT_TRUE(RunUntil([&] { return logs->Has("Vistel start load LoadedProduct done : p1"); }, 200));
    EXPECT_TRUE(logs->Has("Vistel VistelPromoPanel ShowPromoPanels : spring : count 1"));
    EXPECT_TRUE(Control().promoPanelCanvas->enabled());
    EXPECT_FALSE(Control().deepLinkLoadPromoWasActive) << "nothing left for a later start-up";

    // A pause while paused is ignored; before the configuration is ready nothing happens.
    logs->Clear();
    VistelAssetLoader::configReady = false;
    loader->RestartAR();
    Steps(10);
    EXPECT_FALSE(logs->HasSubstring("PauseAR"));
    EXPECT_FALSE(logs->HasSubstring("ResumeAR"));
    EXPECT_TRUE(SceneLoaded("Main"));
}

}  // namespace
}  // namespace vistel
