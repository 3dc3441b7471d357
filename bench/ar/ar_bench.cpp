// The AR view's per-frame cost: one frame of the simulated session with 20 detected
// planes and 10 marker images in view (the camera moving a little every frame, so that
// every trackable is placed again). The goal is at most 100 µs for the session frame
// and the follower's fixed step together. The reference, measured in the same run, is
// placing the same 30 objects directly, one world pose each.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_managers.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_ar_provider.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"

namespace vistel {
namespace {

// A floor, 15 table tops and 4 walls; 10 markers on the floor in front of the camera.
SimRoom BenchRoom() {
    SimRoom r;
    r.floor.size = {8, 8};
    r.walls = {{{-4, 4}, {4, 4}}, {{4, 4}, {4, -4}}, {{4, -4}, {-4, -4}}, {{-4, -4}, {-4, 4}}};
    for (int i = 0; i < 15; ++i) r.surfaces.push_back({{-3.5f + 0.5f * float(i), 0.45f, 3.2f}, {0.4f, 0.4f}, 0});
    for (int i = 0; i < 10; ++i)
        r.markers.push_back({"m" + std::to_string(i), {-0.45f + 0.1f * float(i), 0, 0.3f}, 180, 0, {0.08f, 0.08f}, nullptr});
    r.camera = {{0, 1.2f, -0.8f}, CameraRotation(0, -50)};
    r.planeAfter = 0;
    return r;
}

struct ArScene {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<SimulatedArProvider> sim;
    ARPlaneManager* planes = nullptr;
    ARTrackedImageManager* images = nullptr;

    ArScene() {
        Log::SetHandler(nullptr);
        Screen::ResetStatics();
        ARSession::ResetStatics();
        sim = std::make_shared<SimulatedArProvider>(BenchRoom());
        ArDevice::SetProvider(sim);
        engine = std::make_unique<Engine>();
        Object* rig = Object::Create("AR Rig");
        Object::Create("AR Session", rig)->AddComponent<ARSession>();
        Object* originObj = Object::Create("AR Session Origin", rig);
        auto* origin = originObj->AddComponent<ARSessionOrigin>();
        origin->camera = Object::Create("AR Camera", originObj)->AddComponent<Camera>();
        images = originObj->AddComponent<ARTrackedImageManager>();
        originObj->AddComponent<ARPointCloudManager>();
        planes = originObj->AddComponent<ARPlaneManager>();
        originObj->AddComponent<ARAnchorManager>();
        originObj->AddComponent<ARRaycastManager>();
        for (int i = 0; i < 3; ++i) engine->RunFrame(1.0 / 60);
    }
    ~ArScene() {
        engine.reset();
        ArDevice::ResetStatics();
        ARSession::ResetStatics();
    }
};

void BM_ArSessionFrame(benchmark::State& state) {
    ArScene scene;
    if (scene.planes->trackableCount() != 20 || scene.images->trackableCount() != 10) {
        state.SkipWithError("the bench room does not give 20 planes and 10 markers");
        return;
    }
    float sway = 0.002f;
    for (auto _ : state) {
        scene.sim->Walk(0, sway, 0, 0);
        sway = -sway;
        scene.engine->RunFrame(1.0 / 60);
    }
    state.counters["planes"] = double(scene.planes->trackableCount());
    state.counters["markers"] = double(scene.images->trackableCount());
}
BENCHMARK(BM_ArSessionFrame)->Unit(benchmark::kMicrosecond);

// Reference: the same 30 objects given a world pose each, directly.
void BM_ReferencePlace30(benchmark::State& state) {
    Log::SetHandler(nullptr);
    Engine engine;
    Object* parent = Object::Create("origin");
    std::vector<Transform*> ts;
    for (int i = 0; i < 30; ++i) ts.push_back(&Object::Create("t" + std::to_string(i), parent)->transform());
    float x = 0;
    for (auto _ : state) {
        x += 0.001f;
        for (Transform* t : ts) t->SetPositionAndRotation({x, 0, 1}, kIdentity);
        benchmark::DoNotOptimize(ts.front()->localPosition());
    }
}
BENCHMARK(BM_ReferencePlace30)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vistel

BENCHMARK_MAIN();
