// The AR camera rig, the floor and marker placement modes, and the room loader effect.
#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracking_enabler.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

namespace {
// The session's trackers for the placement mode in use.
void StartTracking() {
    if (VistelControl::UseGroundPlane) ARTrackingEnabler::StartAll();
    else ARTrackingEnabler::StartImageOnly();
}
}  // namespace

void VistelControl::BuildARCamera() {
    // 1. Building the rig that exists does nothing (no restart, no room-scan intro).
    if (isCameraInstanceAR && cameraInstance) return;
    if (!cameraTemplateAR) {
        Log::Error("VistelControl.BuildARCamera: the scene has no AR rig template");
        return;
    }
    // 2. AR off; the AR rig in place of the current one.
    ARTrackingEnabler::DisableAll();
    if (cameraInstance) Destroy(cameraInstance.get());
    cameraInstance = Instantiate(cameraTemplateAR.get());
    isCameraInstanceAR = true;
    // 3. Tracked elements start afresh; no question left open.
    ARTrackedElement::Restart();
    VistelModal::ClearModals();
    // 4. Tracking on.
    StartTracking();
    // 5. The room-scan intro begins.
    roomScanIntro = true;
    roomScanIntroTime = Time::time();
    // 6. Until the AR content is found (the per-frame hints make them interactable).
    for (auto& b : uiButtons)
        if (b) b->interactable = false;
    // 7. The room-scan hints.
    ToggleRoomScan(true);
    // The way back from marker placement is offered again with the AR view.
    ShowPlacementReset();
}

void VistelControl::SwitchARMarkerModeGround() {
    UseGroundPlane = true;
    VistelModal::ClearModals();
    StartCoroutine(ShowCacheAndReset());
}

void VistelControl::SwitchARMarkerModeMarker() {
    UseGroundPlane = false;
    VistelModal::ClearModals();
    StartCoroutine(ShowCacheAndReset());
}

Routine VistelControl::ShowCacheAndReset() {
    // 1. The loader screen covers the restart.
    VistelAssetLoader* loader = VistelAssetLoader::Instance();
    if (loader) loader->ShowLoaderCache();
    // 2. Wait until it is fully shown.
    co_await WaitForEndOfFrame();
    while ((loader = VistelAssetLoader::Instance()) && loader->loaderCanvasFade && loader->loaderCanvasFade->Busy())
        co_await WaitForEndOfFrame();
    // 3. A fresh AR session, tracking again.
    ARTrackingEnabler::ResetSession();
    StartTracking();
    // 4. The loader screen goes.
    if (loader) loader->HideLoaderCache();
    // 5. The floor-reset buttons only in marker mode.
    ShowPlacementReset();
}

void VistelControl::ShowPlacementReset() {
    // A reset in the 3D view would restart AR tracking behind it.
    const bool shown = !UseGroundPlane && isCameraInstanceAR && cameraInstance;
    for (auto& f : groundPlaneResetFades) {
        if (!f) continue;
        if (shown) f->Show();
        else f->Hide();
    }
}

void VistelControl::ResetGroundPlaneAnchor() {
    if (!UseGroundPlane) {
        SwitchARMarkerModeGround();
        return;
    }
    // Floor placement starts again through the content loader, which leaves the main
    // scene and loads it again around the open product.
    if (auto* loader = VistelAssetLoader::Instance()) loader->RestartAR();
    else Log::Error("VistelControl.ResetGroundPlaneAnchor: no content loader to restart AR");
}

void VistelControl::ShowRoomLoader(const VistelScene*) {
    Log::Info("VistelControl.ShowRoomLoader: the room loader effect is not there yet");
}

void VistelControl::EndRoomLoader() { roomLoader.reset(); }

}  // namespace vistel
