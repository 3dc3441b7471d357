// The AR view's per-frame cost: one frame of the simulated session with 20 detected
// planes and 10 marker images in view (the camera moving a little every frame, so that
// every trackable is placed again), and one frame of the follower with 50 tracked
// elements holding exactly one fixed step (its choice among the elements, the
// registry's clean-up and the pose it applies). The goal is at most 100 µs for both
// together (BM_ArSessionAndFollower). The reference, measured in the same run, is
// placing the same 30 trackables' objects directly, one world pose each.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/vistel_control.h"
#include "ar/ar_trackable_event_handler.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracked_follow.h"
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
        r.markers.push_back(
            {"m" + std::to_string(i), {-0.45f + 0.1f * float(i), 0, 0.3f}, 180, 0, {0.08f, 0.08f}, nullptr});
    r.camera = {{0, 1.2f, -0.8f}, CameraRotation(0, -50)};
    r.planeAfter = 0;
    return r;
}

struct ArScene {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<SimulatedArProvider> sim;
    ARPlaneManager* planes = nullptr;
    ARTrackedImageManager* images = nullptr;

    explicit ArScene(bool withSession = true) {
        Log::SetHandler(nullptr);
        Screen::ResetStatics();
        ARSession::ResetStatics();
        sim = std::make_shared<SimulatedArProvider>(BenchRoom());
        ArDevice::SetProvider(sim);
        engine = std::make_unique<Engine>();
        if (!withSession) return;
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
        ARTrackedElement::ResetStatics();
        VistelControl::ResetStatics();
    }

    // The follower of the AR view with `count` tracked anchors, following the first.
    ARTrackedFollow* AddFollower(int count) {
        VistelControl::isCameraInstanceAR = true;
        VistelControl::didLoadScene = true;
        VistelControl::UseGroundPlane = true;
        Object* product = Object::Create("AttachRoot");
        auto* follow = Object::Create("VistelControl")->AddComponent<ARTrackedFollow>();
        follow->target = &product->transform();
        for (int i = 0; i < count; ++i) {
            Object* anchor = Object::Create("Anchor " + std::to_string(i));
            anchor->transform().SetPosition({0.01f * float(i), 0, 1});
            auto* e = anchor->AddComponent<ARTrackedElement>();
            e->groundPlaneElement = true;
            e->target = &anchor->transform();
            anchor->AddComponent<ARTrackableEventHandler>();
        }
        engine->RunFrame(0.02);
        engine->RunFrame(0.02);
        return follow;
    }
};

// Frames of exactly one fixed step each.
constexpr double kFixedFrame = 0.02;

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

void BM_ArFollowerFrame(benchmark::State& state) {
    ArScene scene(/*withSession=*/false);
    ARTrackedFollow* follow = scene.AddFollower(50);
    if (!follow->currentElement || ARTrackedElement::TrackedElements.size() != 50) {
        state.SkipWithError("the follower does not follow one of 50 tracked elements");
        return;
    }
    for (auto _ : state) scene.engine->RunFrame(kFixedFrame);
    state.counters["elements"] = double(ARTrackedElement::TrackedElements.size());
}
BENCHMARK(BM_ArFollowerFrame)->Unit(benchmark::kMicrosecond);

// Both together, in one engine: the goal of at most 100 µs.
void BM_ArSessionAndFollower(benchmark::State& state) {
    ArScene scene;
    ARTrackedFollow* follow = scene.AddFollower(50);
    if (!follow->currentElement || scene.planes->trackableCount() != 20 || scene.images->trackableCount() != 10) {
        state.SkipWithError("not 20 planes, 10 markers and a follower of 50 elements");
        return;
    }
    float sway = 0.002f;
    for (auto _ : state) {
        scene.sim->Walk(0, sway, 0, 0);
        sway = -sway;
        scene.engine->RunFrame(kFixedFrame);
    }
    state.counters["elements"] = double(ARTrackedElement::TrackedElements.size());
}
BENCHMARK(BM_ArSessionAndFollower)->Unit(benchmark::kMicrosecond);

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
