#include "ar/ar_raycast_reference_point.h"

#include "app/vistel_control.h"
#include "ar/ar_tracking_enabler.h"
#include "platform/ar/ar_managers.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"

namespace vistel {

Ref<ARAnchor> ARRaycastReferencePoint::lastAnchor;

void ARRaycastReferencePoint::Fields(FieldVisitor& v) {
    v("arRaycastManager", arRaycastManager);
    v("pos", pos);
    v("placeMarker", placeMarker);
    v("initTime", initTime);
    v("initDelay", initDelay);
}

void ARRaycastReferencePoint::ResetStatics() { lastAnchor.reset(); }

void ARRaycastReferencePoint::ShowMarker(bool show) {
    if (Object* m = placeMarker.get(); m && m->activeSelf() != show) m->SetActive(show);
}

void ARRaycastReferencePoint::Start() {
    arRaycastManager = GetComponent<ARRaycastManager>();
    ShowMarker(false);
}

void ARRaycastReferencePoint::Update() {
    // 1. The unscaled clock: the settling delay is the phone's, not the game's.
    const float now = float(Time::realtimeSinceStartup());
    // 2. During the room-scan intro nothing is placed; the delay starts again.
    if (VistelControl::RoomScanIntro()) {
        initTime = now;
        ShowMarker(false);
        return;
    }
    // 3. Not before the settling delay.
    if (now - initTime < initDelay) return;
    // 4. A ray from the screen's centre.
    pos = {float(Screen::width()) * 0.5f, float(Screen::height()) * 0.5f, 0};
    hitResults.clear();
    // 5. Nothing hit: no marker.
    ARRaycastManager* raycaster = arRaycastManager.get();
    if (!raycaster || !raycaster->enabled() || !raycaster->Raycast({pos.x, pos.y}, hitResults, kAllTrackables)) {
        ShowMarker(false);
        return;
    }
    // 6. The marker on the first hit.
    const ArRaycastHit hit = hitResults.front();
    ShowMarker(true);
    if (Object* m = placeMarker.get()) m->transform().SetPositionAndRotation(hit.pose.position, hit.pose.rotation);
    // 7. A tap anywhere places at the centre's hit.
    if (Input::touchCount() == 0) return;
    if (Input::GetTouch(0).phase != TouchPhase::Began) return;
    // 8. The last anchor goes.
    if (ARAnchor* previous = lastAnchor.get()) {
        Destroy(previous->gameObject());
        lastAnchor.reset();
    }
    // 9. A new anchor at the hit.
    lastAnchor = ARTrackingEnabler::GetAnchor(hit.pose);
    if (!lastAnchor) return;
    // 10. What was hit.
    Log::Info("ARRaycastReferencePoint hit " + std::string(TrackableTypeName(hit.hitType)));
    // 11. The last of these disables this component too.
    ARTrackingEnabler::EnablePlaneManager(false);
    ARTrackingEnabler::EnablePointCloudManager(false);
    ARTrackingEnabler::EnableRaycastManager(false);
    // 12. The marker goes.
    ShowMarker(false);
}

}  // namespace vistel
