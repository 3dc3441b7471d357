#pragma once
// Test helper: an AR rig built in code (session, origin with its camera, the five
// managers, a template per trackable kind) on a simulated session with a small room,
// stepped on the engine's fake clock.

#include <gtest/gtest.h>

#include <memory>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_managers.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_ar_provider.h"
#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/render/camera.h"
#include "support/engine_fixture.h"

namespace vistel::test {

// A floor at 0 (4 × 4 m), one wall at z = 2, a table top at 0.5 m, the camera 1.5 m up
// at z = −1.5 looking down 40°.
inline SimRoom TestRoom() {
    SimRoom r;
    r.floor.size = {4, 4};
    r.walls = {SimWall{{-2, 2}, {2, 2}, 2.5f}};
    r.camera = {{0, 1.5f, -1.5f}, CameraRotation(0, -40)};
    r.planeAfter = 1;
    return r;
}

struct ArRig {
    Object* root = nullptr;
    ARSession* session = nullptr;
    ARSessionOrigin* origin = nullptr;
    Camera* camera = nullptr;
    ARTrackedImageManager* images = nullptr;
    ARPointCloudManager* clouds = nullptr;
    ARPlaneManager* planes = nullptr;
    ARAnchorManager* anchors = nullptr;
    ARRaycastManager* raycast = nullptr;
    Object* templates = nullptr;
};

// Builds the rig under a new root; every manager starts as `managersOn` says.
inline ArRig BuildArRig(bool managersOn = true) {
    ArRig rig;
    rig.root = Object::Create("AR Rig");
    rig.templates = Object::Create("Templates", rig.root);
    rig.templates->SetActive(false);
    Object* sessionObj = Object::Create("AR Session", rig.root);
    rig.session = sessionObj->AddComponent<ARSession>();
    Object* originObj = Object::Create("AR Session Origin", rig.root);
    Object* cameraObj = Object::Create("AR Camera", originObj);
    rig.camera = cameraObj->AddComponent<Camera>();
    rig.origin = originObj->AddComponent<ARSessionOrigin>();
    rig.origin->camera = rig.camera;
    auto withTemplate = [&](ARTrackableManager* m, const char* name) {
        m->trackablePrefab = Object::Create(name, rig.templates);
        m->SetEnabled(managersOn);
    };
    rig.images = originObj->AddComponent<ARTrackedImageManager>();
    withTemplate(rig.images, "Image Template");
    rig.clouds = originObj->AddComponent<ARPointCloudManager>();
    withTemplate(rig.clouds, "Cloud Template");
    rig.planes = originObj->AddComponent<ARPlaneManager>();
    withTemplate(rig.planes, "Plane Template");
    rig.anchors = originObj->AddComponent<ARAnchorManager>();
    withTemplate(rig.anchors, "Anchor Template");
    rig.raycast = originObj->AddComponent<ARRaycastManager>();
    rig.raycast->SetEnabled(managersOn);
    return rig;
}

class ArTest : public EngineTest {
protected:
    explicit ArTest(SimRoom room = TestRoom()) : sim(std::make_shared<SimulatedArProvider>(std::move(room))) {
        Screen::ResetStatics();
        ArDevice::SetProvider(sim);
    }
    ~ArTest() override {
        ArDevice::ResetStatics();
        ARSession::ResetStatics();
    }
    std::shared_ptr<SimulatedArProvider> sim;
};

}  // namespace vistel::test
