/*
 * Puts each test on its own engine with a portrait screen and moves it on only when the test steps
 * a frame. The constructor registers the components and built-in scenes that loading by name
 * relies on. LoadMain has to come before OpenProduct, which reaches the controller through
 * Control() and throws without one. The loader's configuration and the controller's flags are
 * statics, so they do not go away with the engine.
 */
#include "app/main_scene_fixture.h"

#include "app/application_statics.h"
#include "app/register_app_components.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/media/texture.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"

namespace vistel::test {

MainSceneTest::MainSceneTest() {
    // Capture starts before the engine exists, so messages from its construction and the
    // registrations are caught too.
    logs = LogCapture::Install(/*echo=*/false);
    engine = std::make_unique<Engine>();
    Screen::SetSize(1080, 1920);
    UiSystem::Install();
    RegisterPlatformComponents();
    RegisterApplicationComponents();
    BuiltinScenes::AddToBuild(BuiltInSceneFiles());
}

MainSceneTest::~MainSceneTest() {
    // Reset by hand because members are destroyed only after this body: the engine's teardown
    // still finds the statics as the test left them, and its messages still reach the log capture.
    engine.reset();
    ResetApplicationStatics();
    logs->Uninstall();
}

// The condition is checked before each step, so one that already holds costs no frame. With
// maxFrames 20 there are at most 20 steps and 21 checks, the last one seeing the result of the
// final step.
bool MainSceneTest::RunUntil(const std::function<bool()>& cond, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (cond()) return true;
        Step(dt);
    }
    return cond();
}

void MainSceneTest::LoadMain() {
    SceneManager::LoadScene("Main");
    Step();
}

VistelControl& MainSceneTest::Control() {
    VistelControl* c = VistelControl::Instance();
    if (!c) throw std::runtime_error("no controller");
    return *c;
}

// A null configuration still marks the loader ready.
void MainSceneTest::SetConfigReady(std::shared_ptr<VistelConfig> config) {
    VistelAssetLoader::config = std::move(config);
    VistelAssetLoader::configReady = true;
}

std::shared_ptr<VistelConfig> MainSceneTest::Config(const std::string& json) {
    auto read = ReadJson<VistelConfig>(json);
    if (!read) throw std::runtime_error(read.error());
    return std::make_shared<VistelConfig>(std::move(read).value());
}

// Returns null when the load does not finish in time or leaves no product control; throws when the
// load reports an error or there is no controller.
VistelProductControl* MainSceneTest::OpenProduct(const std::string& name, const std::string& document,
                                                 std::shared_ptr<AssetSource> assets, const IconSource& icon) {
    // The features find their icons given (a test has no asset list to fetch them from),
    // so the product's own start hands them to the controller at its first end of frame.
    SceneBuilder build = SceneDocument::Builder(
        name, [document]() -> Result<std::string> { return document; }, std::move(assets));
    auto texture = Texture2D::Create(8, 8);
    // Captured by value, as the registered builder runs in later frames and must not refer to this
    // call's arguments.
    SceneBuilder withIcons = [build, icon, texture](Scene& scene) -> Result<void> {
        auto built = build(scene);
        if (!built) return built;
        for (Object* root : scene.GetRootGameObjects())
            for (VistelFeature* f : root->GetComponentsInChildren<VistelFeature>(true)) {
                if (!f->isFeature) continue;
                f->icon = icon ? icon(*f) : nullptr;
                // Also reached when the given function returns null; the blank icons of one
                // product share a single 8 by 8 texture.
                if (!f->icon) f->icon = Sprite::Create(texture, {0, 0}, 1);
                f->iconFilename.clear();
            }
        return built;
    };
    SceneManager::Register(name, "products/" + name + ".scene", withIcons);
    auto load = SceneManager::LoadSceneAsync(name, LoadSceneMode::Additive);
    // At the default step, 20 frames are 2.5 seconds of engine time.
    if (!RunUntil([&] { return load->isDone(); }, 20)) return nullptr;
    if (!load->error().empty()) throw std::runtime_error(load->error());
    VistelProductControl* product = VistelProductControl::Instance();
    if (!product) return nullptr;
    VistelControl& control = Control();
    // If either root is missing the product still opens, just not attached.
    if (product->attachRoot && control.attachRoot) {
        product->attachRoot->SetParent(control.attachRoot.get(), false);
        product->attachRoot->SetLocalPosition({0, 0, 0});
        product->attachRoot->SetLocalRotation(kIdentity);
    }
    VistelAssetLoader::LoadedProduct = name;
    // The list and the overlay screens give way to the product, as a finished load closes them.
    for (Canvas* c : {control.compareCanvas.get(), control.twoDeeCanvas.get(), control.promoPanelCanvas.get()})
        if (c) c->SetEnabled(false);
    control.listVisible = false;
    control.CloseProductList();
    // No frame runs between the end of the load and the return, so the next step sees the name,
    // canvases and flags changed together.
    VistelControl::didLoadScene = true;
    VistelControl::HideUI = false;
    return product;
}

void MainSceneTest::BuildTwoFeatureProduct() {
    // Each "$ref" names an "id" further down: 20 is Overview and 21 is Design, so productFeatures
    // holds mode 0 first, then mode 2.
    static constexpr const char* kProduct = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}, {"$ref": 21}],
     "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3}, "scaleRoot": {"$ref": 4},
     "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}, "legalKey": "p1.legal"}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {"mode": 0, "headline": "Overview"}}]},
    {"name": "Design", "id": 21, "components": [{"type": "VistelFeature", "fields": {"mode": 2, "headline": "Design"}}]}
  ]}]})";
    SceneManager::AddToBuild("products/p1.scene",
                             SceneDocument::Builder("p1", [] { return Result<std::string>(kProduct); }, nullptr));
}

}  // namespace vistel::test
