// The default (3D) camera rig, the switch between the rigs, and the room-scan hints.
#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/ar_tracked_follow.h"
#include "ar/ar_tracking_enabler.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

void VistelControl::BuildDefaultCamera() {
    // 1. Building the rig that exists does nothing.
    if (!isCameraInstanceAR && cameraInstance) return;
    // 2. AR off; the default rig in place of the current one.
    ARTrackingEnabler::DisableAll();
    if (cameraInstance) Destroy(cameraInstance.get());
    cameraInstance = cameraTemplateDefault ? Instantiate(cameraTemplateDefault.get()) : nullptr;
    isCameraInstanceAR = false;
    // 3. No question left open, nothing followed.
    VistelModal::ClearModals();
    if (arTrackedFollow) arTrackedFollow->ResetFollow();
    // 4. Every mode button usable.
    for (auto& b : uiButtons)
        if (b) b->interactable = true;
    // 5. No room-scan hints.
    roomScanIntro = false;
    roomScanIntroTime = Time::time();
    ToggleRoomScan(false);
    // The placement reset belongs to the AR view.
    ShowPlacementReset();
}

void VistelControl::ToggleUseAR() {
    useAR = !useAR;
    SetMode(ModeNone);
    if (useAR) BuildARCamera();
    else BuildDefaultCamera();
}

void VistelControl::ToggleRoomScan(bool enable) {
    for (auto& f : scanFades) {
        if (!f) continue;
        if (enable && f->Hidden()) f->FadeIn();
        else if (!enable && !f->Hidden()) f->FadeOut();
    }
}

}  // namespace vistel
