/*
 * Awake fills a set of class-wide references, and the static functions then work only through
 * those, so calling them needs no enabler object. A preset resets the session and then runs the
 * same five switches with its own pattern of on and off. Image, point cloud and plane managers
 * share one helper, while anchors and raycasting have their own code because each has something
 * extra to switch along with the manager. An empty reference makes its step return early, so a
 * preset still carries on with the managers that exist.
 */
#include "ar/ar_tracking_enabler.h"

#include "ar/ar_raycast_reference_point.h"
#include "ar/ar_tracked_element.h"
#include "platform/ar/ar_managers.h"
#include "platform/ar/ar_session.h"
#include "platform/core/object.h"
#include "platform/log/log.h"

namespace vistel {

Ref<ARSession> ARTrackingEnabler::session;
Ref<ARSessionOrigin> ARTrackingEnabler::sessionOrigin;
Ref<ARTrackedImageManager> ARTrackingEnabler::trackedImageManager;
Ref<ARPointCloudManager> ARTrackingEnabler::pointCloudManager;
Ref<ARPlaneManager> ARTrackingEnabler::planeManager;
Ref<ARAnchorManager> ARTrackingEnabler::anchorManager;
Ref<ARRaycastManager> ARTrackingEnabler::raycastManager;
Ref<ARRaycastReferencePoint> ARTrackingEnabler::raycastReferencePoint;

namespace {

const char* Bool(bool v) { return v ? "True" : "False"; }

// Without a session this does nothing, and the presets go on to their switches all the same.
void Reset() {
    if (ARSession* s = ARTrackingEnabler::session.get()) s->Reset();
}

// Switches one manager and, when it goes off, the objects of what it holds.
void Switch(ARTrackableManager* m, const char* text, bool enable) {
    if (!m) return;
    Log::Info(std::string(text) + Bool(enable));
    // The manager goes off before its trackables are walked, so the loop below relies on the list
    // still being readable while the manager is disabled.
    m->SetEnabled(enable);
    if (enable) return;
    for (ARTrackable* t : m->trackables()) t->gameObject()->SetActive(false);
}

}  // namespace

// Each search overwrites its reference even when it finds nothing. A second enabler whose rig
// lacks a plane manager therefore empties planeManager instead of keeping the earlier rig's.
void ARTrackingEnabler::Awake() {
    Object* o = gameObject();
    session = o->GetComponentInChildren<ARSession>(true);
    sessionOrigin = o->GetComponentInChildren<ARSessionOrigin>(true);
    trackedImageManager = o->GetComponentInChildren<ARTrackedImageManager>(true);
    pointCloudManager = o->GetComponentInChildren<ARPointCloudManager>(true);
    planeManager = o->GetComponentInChildren<ARPlaneManager>(true);
    anchorManager = o->GetComponentInChildren<ARAnchorManager>(true);
    raycastManager = o->GetComponentInChildren<ARRaycastManager>(true);
    raycastReferencePoint = o->GetComponentInChildren<ARRaycastReferencePoint>(true);
    Log::Info("ARTrackingEnabler awake");
}

void ARTrackingEnabler::StartAll() {
    Reset();
    EnableTrackedImageManager(true);
    EnablePointCloudManager(true);
    EnablePlaneManager(true);
    EnableAnchorManager(true);
    EnableRaycastManager(true);
    Log::Info("ARTrackingEnabler.StartAll");
}

// Besides stopping four managers, this hides the point clouds, planes and anchors they still hold;
// objects of tracked images are left as they are.
void ARTrackingEnabler::StartImageOnly() {
    Reset();
    EnableTrackedImageManager(true);
    EnablePointCloudManager(false);
    EnablePlaneManager(false);
    EnableAnchorManager(false);
    EnableRaycastManager(false);
    Log::Info("ARTrackingEnabler.StartImageOnly");
}

void ARTrackingEnabler::DisableAll() {
    Reset();
    EnableTrackedImageManager(false);
    EnablePointCloudManager(false);
    EnablePlaneManager(false);
    EnableAnchorManager(false);
    EnableRaycastManager(false);
    Log::Info("ARTrackingEnabler.DisableAll");
}

void ARTrackingEnabler::ResetSession() {
    Reset();
    Log::Info("ARTrackingEnabler.ResetSession");
}

void ARTrackingEnabler::EnableTrackedImageManager(bool enable) {
    Switch(trackedImageManager.get(), "ARTrackingEnabler trackedImageManager.enabled ", enable);
}

void ARTrackingEnabler::EnablePointCloudManager(bool enable) {
    Switch(pointCloudManager.get(), "ARTrackingEnabler pointCloudManager.enabled ", enable);
}

void ARTrackingEnabler::EnablePlaneManager(bool enable) {
    Switch(planeManager.get(), "ARTrackingEnabler planeManager.enabled ", enable);
}

// Anchors don't go through Switch because hiding the object is not enough here: an
// ARTrackedElement on it is also told to be ignored. An anchor without that component is only
// deactivated. Enabling returns before the loop, so anchors hidden and ignored earlier stay so.
void ARTrackingEnabler::EnableAnchorManager(bool enable) {
    ARAnchorManager* m = anchorManager.get();
    if (!m) return;
    m->SetEnabled(enable);
    Log::Info(std::string("ARTrackingEnabler anchorManager.enabled ") + Bool(enable));
    if (enable) return;
    for (ARTrackable* anchor : m->trackables()) {
        anchor->gameObject()->SetActive(false);
        if (auto* element = anchor->GetComponent<ARTrackedElement>()) element->SetIgnore(true);
    }
}

// The placement component follows the manager's state, but only when there is a manager; without
// one it keeps whatever state it had.
void ARTrackingEnabler::EnableRaycastManager(bool enable) {
    ARRaycastManager* m = raycastManager.get();
    if (!m) return;
    m->SetEnabled(enable);
    if (ARRaycastReferencePoint* p = raycastReferencePoint.get()) p->SetEnabled(enable);
    Log::Info(std::string("ARTrackingEnabler raycastManager.enabled ") + Bool(enable));
}

// Callers must check for null, which has two causes: no anchor manager, which is silent, or a
// failed AddAnchor, which logs an error.
ARAnchor* ARTrackingEnabler::GetAnchor(const Pose& pose) {
    ARAnchorManager* m = anchorManager.get();
    if (!m) return nullptr;
    ARAnchor* anchor = m->AddAnchor(pose);
    if (anchor) Log::Info("ARTrackingEnabler anchorManager : new anchor created");
    else Log::Error("ARTrackingEnabler Could not create ARAnchor...");
    return anchor;
}

// Until another enabler wakes, the switches do nothing and GetAnchor returns null.
void ARTrackingEnabler::ResetStatics() {
    session.reset();
    sessionOrigin.reset();
    trackedImageManager.reset();
    pointCloudManager.reset();
    planeManager.reset();
    anchorManager.reset();
    raycastManager.reset();
    raycastReferencePoint.reset();
}

}  // namespace vistel
