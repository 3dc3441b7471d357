// The application controller's per-frame loop in the real main scene, with a product of
// 12 features and 200 feature overlays loaded by hand and its mode buttons built: the
// controller's per-frame method alone (goal: at most 50 µs), and as the reference a whole
// frame of the scene with the controller and without it. Also the cost of one mode change
// with the same product.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/register_app_components.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/ui_system.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"

namespace vistel {
namespace {

constexpr int kFeatures = 12;
constexpr int kFades = 200;

// A product scene: the node chain, 200 overlay fades on a canvas, 12 features that share
// them out (feature k lists fades k, k+12, k+24, …) and a scale pop-up each.
std::string ProductDocument() {
    std::string fades, features, refs;
    for (int i = 0; i < kFades; ++i) {
        const int id = 1000 + 2 * i;
        fades += (i ? "," : "") + std::string(R"({"name": "F)") + std::to_string(i) +
                 R"(", "transform": {"type": "RectTransform"}, "components": [{"type": "CanvasGroupFade", "id": )" +
                 std::to_string(id) + R"(, "fields": {"m_group": {"$ref": )" + std::to_string(id + 1) +
                 R"(}, "duration": 0.3, "m_hiddenOnStart": true, "m_autoPlay": false}}], "children": [{"name": "G",
                 "transform": {"type": "RectTransform"}, "components": [{"type": "CanvasGroup", "id": )" +
                 std::to_string(id + 1) + R"(, "fields": {"alpha": 0}}]}]})";
    }
    for (int k = 0; k < kFeatures; ++k) {
        std::string list;
        for (int i = k; i < kFades; i += kFeatures) list += (list.empty() ? "" : ",") + std::string(R"({"$ref": )") +
                                                           std::to_string(1000 + 2 * i) + "}";
        const int id = 100 + k;
        refs += (k ? "," : "") + std::string(R"({"$ref": )") + std::to_string(id) + "}";
        features += (k ? "," : "") + std::string(R"({"name": "Feature )") + std::to_string(k) + R"(", "id": )" +
                    std::to_string(id) + R"(, "components": [{"type": "VistelFeature", "fields": {"mode": )" +
                    std::to_string(k) + R"(, "isFeature": )" + (k ? "true" : "false") + R"(, "headline": "Feature )" +
                    std::to_string(k) + R"(", "rootOffset": [0, 0.01, 0], "fades": [)" + list + "]}}]}";
    }
    return R"({"version": 1, "objects": [{"name": "bench", "components": [{"type": "VistelProductControl", "fields": {
        "productFeatures": [)" + refs + R"(], "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3},
        "scaleRoot": {"$ref": 4}, "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}, "legalKey": "k"}}],
      "children": [
        {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
          {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
            {"name": "RotationCenter", "id": 6}]}]}]}]},
        {"name": "Overlays", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
         "children": [)" + fades + R"(]},
        {"name": "Features", "children": [)" + features + R"(]}]}]})";
}

// The main scene with the product open, every feature's icon set and mode 1 applied.
struct MainWithProduct {
    Engine engine;
    MainWithProduct() {
        Log::SetHandler(nullptr);
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
        RegisterPlatformComponents();
        RegisterApplicationComponents();
        BuiltinScenes::AddToBuild(BuiltInSceneFiles());
        SceneManager::LoadScene("Main");
        engine.RunFrame(1.0 / 60);
        auto config = ReadJson<VistelConfig>(R"({"version": "4.1.2"})");
        VistelAssetLoader::config = std::make_shared<VistelConfig>(std::move(config).value());
        VistelAssetLoader::configReady = true;
        const std::string doc = ProductDocument();
        SceneManager::Register("bench", "products/bench.scene",
                               SceneDocument::Builder("bench", [doc]() -> Result<std::string> { return doc; }, nullptr));
        auto load = SceneManager::LoadSceneAsync("bench", LoadSceneMode::Additive);
        while (!load->isDone()) engine.RunFrame(1.0 / 60);
        auto* product = VistelProductControl::Instance();
        auto texture = Texture2D::Create(8, 8);
        for (auto& f : product->productFeatures) f->icon = Sprite::Create(texture, {0, 0}, 1);
        VistelControl::HideUI = false;
        VistelControl::didLoadScene = true;
        // Found content: the hint block also walks the mode buttons every frame.
        VistelControl::SetMarkerFound(true);
        VistelControl::Instance()->InitProduct(product->productFeatures);
        VistelControl::Instance()->SetMode(1);
        for (int i = 0; i < 180; ++i) engine.RunFrame(1.0 / 60);
    }
};

void BM_MainFrameWithController(benchmark::State& state) {
    MainWithProduct main;
    VistelControl::Instance()->SetEnabled(state.range(0) != 0);
    for (auto _ : state) main.engine.RunFrame(1.0 / 60);
    state.counters["features"] = double(VistelControl::Instance()->sceneFeatures.size());
    state.counters["fades"] = double(VistelControl::Instance()->allFades.size());
    state.counters["buttons"] = double(VistelControl::Instance()->uiButtons.size());
}
// Arg 1: the controller runs; arg 0: the reference, the same frame without it.
BENCHMARK(BM_MainFrameWithController)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The controller's per-frame method alone, called as the frame's update phase calls it.
struct UpdatePhase : Component {
    static void Run(Component* c) { (c->*(&UpdatePhase::Update))(); }
};
void BM_ControllerUpdate(benchmark::State& state) {
    MainWithProduct main;
    Component* control = VistelControl::Instance();
    for (auto _ : state) UpdatePhase::Run(control);
}
BENCHMARK(BM_ControllerUpdate)->Unit(benchmark::kMicrosecond);

// One mode change and the frames until the next one: SetMode's own work over 200 fades.
void BM_SetMode(benchmark::State& state) {
    MainWithProduct main;
    int mode = 1;
    for (auto _ : state) {
        mode = mode % (kFeatures - 1) + 1;
        VistelControl::Instance()->SetMode(mode);
    }
}
BENCHMARK(BM_SetMode)->Unit(benchmark::kMicrosecond);

// Prints the controller's share of a frame once both frame benchmarks have run.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs) {
            if (r.benchmark_name() == "BM_MainFrameWithController/1") with = r.GetAdjustedCPUTime();
            if (r.benchmark_name() == "BM_MainFrameWithController/0") without = r.GetAdjustedCPUTime();
            if (r.benchmark_name() == "BM_ControllerUpdate") alone = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double with = -1, without = -1, alone = -1;
};

}  // namespace
}  // namespace vistel

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    vistel::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.alone >= 0)
        std::printf("controller per-frame loop: %.3f us per frame with 12 features and 200 fades (goal <= 50 us)\n",
                    reporter.alone);
    if (reporter.with >= 0 && reporter.without >= 0)
        std::printf("whole frame of Main with the product: %.2f us with the controller, %.2f us without\n",
                    reporter.with, reporter.without);
    benchmark::Shutdown();
    return 0;
}
