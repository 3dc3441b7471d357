/*
 * Each frame a camera is picked, the AR one before the main one, and compared with the canvas's
 * worldCamera, so a change of rig is followed on the next update.
 */
#include "ui/canvas_interaction_camera.h"

#include "ar/ar_camera_reference.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"

namespace vistel {

void CanvasInteractionCamera::Fields(FieldVisitor& v) { v("canvas", canvas); }

// Overwrites whatever the scene put in this field; if no canvas is found, Update returns at once.
void CanvasInteractionCamera::Start() { canvas = GetComponent<Canvas>(); }

void CanvasInteractionCamera::Update() {
    if (!canvas) return;
    const std::string& own = gameObject()->name();
    if (Camera* ar = ARCameraReference::ARCamera.get()) {
        if (canvas->worldCamera.get() != ar) {
            canvas->worldCamera = Ref<Component>(ar);
            Log::Info("CanvasInteractionCamera '{0}' using AR cam : {1}", own, ar->gameObject()->name());
        }
        // Returns even when nothing had to change, so the main camera cannot take over while an AR
        // camera exists.
        return;
    }
    Camera* main = Camera::main();
    if (!main) {
        Log::Error("CanvasInteractionCamera '{0}' no main or ar camera found...", own);
        return;
    }
    if (canvas->worldCamera.get() != main) {
        canvas->worldCamera = Ref<Component>(main);
        Log::Info("CanvasInteractionCamera '{0}' using main cam : {1}", own, main->gameObject()->name());
    }
}

}  // namespace vistel
