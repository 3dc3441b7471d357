/*
 * Drives AR tracking from one step in the engine's scene phase, which enabling a session installs.
 * Sessions and origins add themselves to a list when enabled and leave it when disabled, so the
 * last entry is the current one and the one before it takes over when it goes. Each frame the step
 * gathers what the enabled managers want, configures the provider if that changed, updates it,
 * moves the camera and then syncs the managers. Update has to come before the last two, which work
 * from that frame's tracking.
 */
#include "platform/ar/ar_session.h"

#include <algorithm>
#include <vector>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_managers.h"
#include "platform/ar/ar_provider.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace vistel {

namespace {

std::vector<ARSession*> s_sessions;  // enabled, in the order enabled
std::vector<ARSessionOrigin*> s_origins;
// The engine that already has TrackFrame, compared by address only, so that enabling a second
// session does not add the step twice.
const void* s_installedOn = nullptr;
ArFeatures s_features;
ArFeatures s_wanted;
std::vector<ARTrackableManager*> s_syncing;
const ArProvider* s_configured = nullptr;

// One frame of tracking for the running session (the scene phase's step, before any first run).
void TrackFrame() {
    ARSession* session = ARSession::current();
    if (!session) return;
    ArProvider& provider = ArDevice::Provider();
    ARSessionOrigin* origin = ARSessionOrigin::current();

    s_wanted.planeDetection = kPlaneDetectionNone;
    s_wanted.imageTracking = false;
    s_wanted.imageLibrary.clear();
    s_wanted.pointCloud = false;
    // Several plane managers add up: one asking for horizontal (1) and one for vertical (2) give
    // 3.
    for (ARTrackableManager* m : ARTrackableManager::enabledManagers()) {
        if (auto* planes = dynamic_cast<ARPlaneManager*>(m)) s_wanted.planeDetection |= planes->requestedDetectionMode;
        else if (auto* images = dynamic_cast<ARTrackedImageManager*>(m)) {
            s_wanted.imageTracking = true;
            // Duplicates stay in, and the comparison below depends on order, so enabling the same
            // image managers in another order configures the provider again.
            s_wanted.imageLibrary.insert(s_wanted.imageLibrary.end(), images->referenceLibrary.begin(),
                                         images->referenceLibrary.end());
        } else if (dynamic_cast<ARPointCloudManager*>(m)) {
            s_wanted.pointCloud = true;
        }
    }
    // A provider that was just put in place has not been told yet.
    if (!(s_wanted == s_features) || &provider != s_configured) {
        s_features = s_wanted;
        s_configured = &provider;
        provider.Configure(s_features);
    }

    // With no origin or no camera the provider still tracks, using the default 60 degrees and
    // 9:16.
    ArCameraIntrinsics intrinsics;
    Camera* camera = origin ? origin->camera.get() : nullptr;
    if (camera) intrinsics = {camera->fieldOfView, camera->aspect()};
    provider.Update(Time::realtimeSinceStartup(), intrinsics);
    // Limited tracking still moves the camera; with None it keeps its last pose.
    if (camera && provider.cameraTracking() != TrackingState::None) {
        Pose world = origin->SessionToWorld(provider.cameraPose());
        camera->transform()->SetPositionAndRotation(world.position, world.rotation);
    }
    // A copy: a manager's sync may enable or disable others (through its objects' callbacks).
    const auto& enabled = ARTrackableManager::enabledManagers();
    s_syncing = enabled;
    // `enabled` refers to the live list. If the copy holds A, B, C and A's sync disables B, B is
    // skipped and C still synced; a manager enabled during the loop waits for the next frame.
    for (ARTrackableManager* m : s_syncing)
        if (std::find(enabled.begin(), enabled.end(), m) != enabled.end()) m->Sync(provider);
}

void Install() {
    Engine* engine = Engine::TryGet();
    if (!engine || s_installedOn == engine) return;
    s_installedOn = engine;
    engine->AddSystem(FramePhase::Scene, TrackFrame);
}

}  // namespace

// ---- ARSession

void ARSession::Reset() { ArDevice::Provider().Reset(); }

ARSession* ARSession::current() { return s_sessions.empty() ? nullptr : s_sessions.back(); }

// Availability is asked before tracking, so an unsupported device reports that whatever the camera
// says. None covers both no session and a camera without tracking.
ARSession::State ARSession::state() {
    if (!current()) return State::None;
    ArProvider& p = ArDevice::Provider();
    switch (p.CheckAvailability()) {
        case ArAvailability::Unsupported: return State::Unsupported;
        case ArAvailability::NeedsInstall: return State::NeedsInstall;
        case ArAvailability::Supported: break;
    }
    switch (p.cameraTracking()) {
        case TrackingState::Tracking: return State::Tracking;
        case TrackingState::Limited: return State::Limited;
        case TrackingState::None: break;
    }
    return State::None;
}

const char* ARSession::ToString(State s) {
    switch (s) {
        case State::None: return "None";
        case State::Unsupported: return "Unsupported";
        case State::NeedsInstall: return "NeedsInstall";
        case State::Tracking: return "Tracking";
        case State::Limited: return "Limited";
    }
    return "None";
}

// Forgetting the engine lets the next enable install the step again, and a null `s_configured`
// forces a Configure on the next tracked frame even if nothing is wanted.
void ARSession::ResetStatics() {
    s_sessions.clear();
    s_origins.clear();
    s_installedOn = nullptr;
    s_features = {};
    s_wanted = {};
    s_configured = nullptr;
}

void ARSession::OnEnable() {
    Install();
    s_sessions.push_back(this);
    ArDevice::Provider().Pause(false);
}

// The session is erased before the test, so with two enabled, disabling one leaves tracking
// running for the other.
void ARSession::OnDisable() {
    std::erase(s_sessions, this);
    if (s_sessions.empty()) ArDevice::Provider().Pause(true);
}

// ---- ARSessionOrigin

void ARSessionOrigin::Fields(FieldVisitor& v) {
    v("camera", camera);
    v("trackablesParent", trackablesParent);
}

Transform* ARSessionOrigin::TrackablesParent() const {
    if (Transform* t = trackablesParent.get()) return t;
    return transform();
}

// The origin's rotation stands on the left, so the session rotation applies first: with the origin
// at yaw 90, a session yaw of 30 becomes 120 in the world.
Pose ARSessionOrigin::SessionToWorld(const Pose& p) const {
    const Transform* t = transform();
    return {t->TransformPoint(p.position), t->rotation() * p.rotation};
}

Pose ARSessionOrigin::WorldToSession(const Pose& p) const {
    const Transform* t = transform();
    return {t->InverseTransformPoint(p.position), glm::inverse(t->rotation()) * p.rotation};
}

Ray ARSessionOrigin::WorldToSession(const Ray& r) const {
    const Transform* t = transform();
    return Ray(t->InverseTransformPoint(r.origin), t->InverseTransformDirection(r.direction));
}

ARSessionOrigin* ARSessionOrigin::current() { return s_origins.empty() ? nullptr : s_origins.back(); }

void ARSessionOrigin::OnEnable() { s_origins.push_back(this); }

void ARSessionOrigin::OnDisable() { std::erase(s_origins, this); }

}  // namespace vistel
