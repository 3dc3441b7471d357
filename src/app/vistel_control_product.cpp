// What the controller asks of the loaded product: the product motion step at the end of
// every frame (turning, braking, the turn to the front, tilt, the idle orbit behind the
// list, the feature's offset, the screen-facing test), the media gallery around a mode
// change, the content of a spec row, and the design catalogue's text flag.
#include <cmath>

#include "app/vistel_control.h"

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"

namespace vistel {

void VistelControl::ProductMotionStep(float dt) {
    // 1.
    VistelProductControl* product = VistelProductControl::Instance();
    Camera* camera = Camera::main();
    if (!product || !camera) return;
    Transform* group = product->rotationGroup.get();
    Transform* center = product->rotationCenterGroup.get();
    // 2.
    const float speedFactor = product->speedFactor;
    const float speedBrakeFactor = product->speedBrakeFactor;
    // 3. One finger turns (x) and tilts (y); two fingers belong to the touch controller.
    bool dragging = false;
    if (Input::touchCount() > 0) {
        const Touch touch = Input::GetTouch(0);
        if (s_enableScaleRotate && Input::touchCount() > 1) {
            // no rotation input this frame
        } else if (enableUserModeRotate) {
            const Vec3 drag{touch.deltaPosition.x, touch.deltaPosition.y, 0};
            rotSpeed = rotSpeed + (drag - rotSpeed) * math::Clamp01(speedFactor * dt);
            dragging = true;
        }
    }
    // 4. Both forward vectors as they are before this frame's turn.
    const Vec3 cameraForward = camera->transform()->forward();
    const Vec3 productForward = group ? group->forward() : kForward;
    const float angle = math::SignedAngle(cameraForward, productForward, camera->transform()->up());
    // 5. The turn to the feature's viewing angle, else inertia with braking.
    if (!dragging || listVisible) {
        if (showFront) {
            const float d = (angle < 0 ? angle + 360 : angle) - targetAngle;
            if (!showFrontInited) {
                showFrontInited = true;
                targetDeltaNegative = d < 0;
            }
            const float speed = math::Lerp(0.5f, 20.0f, std::abs(d) / 60.0f);
            if ((targetDeltaNegative ? d <= 0 : d >= 0) && std::abs(d) > targetAngleTolerance) {
                rotSpeed = Vec3{d > 0 ? speed : -speed, 0, 0};
            } else {
                rotSpeed = Vec3{0, 0, 0};
                showFront = false;
            }
        } else {
            showFrontInited = false;
            rotSpeed = rotSpeed * (1 - math::Clamp01(speedBrakeFactor * dt));
        }
    }
    // 6. Speeds are degrees per frame.
    if (s_enableScaleRotate && enableModeRotate) {
        auto easeTiltBack = [&] {
            if (center)
                center->SetLocalRotation(math::Nlerp(center->localRotation(), product->rotationCenterGroupDefault,
                                                     speedBrakeFactor * dt));
        };
        if (HideUI) {
            if (listVisible) {
                easeTiltBack();
                if (product->orbitInList && group) group->Rotate(kUp, 30 * dt, Space::Self);
            } else if (center) {
                center->Rotate(kRight, -rotSpeed.y, Space::World);
            }
        } else {
            easeTiltBack();
        }
        if (!listVisible && group) group->Rotate(kUp, -rotSpeed.x, Space::Self);
    }
    // 7. The product's front (a device's screen) facing away from the viewer.
    const bool hidden = glm::dot(cameraForward, productForward) > 0.8f;
    if (hidden != screenHidden) {
        screenHidden = hidden;
        product->OnScreenHidden(hidden);
        UpdateDots();
        Log::Info("screen {0} {1}", hidden ? "hidden" : "shown", CameraGalleryNum);
    }
    // 8.
    if (Transform* position = product->positionRoot.get())
        position->SetLocalPosition(position->localPosition() +
                                   (currentOffset - position->localPosition()) *
                                       math::Clamp01(product->positionSpeed * dt));
    // 9. The device body's orientation, read by the design catalogue's root.
    VistelFeature* feature = CurrentFeature();
    if (VistelProductControl::IsLandscape)
        currentEuler = feature && feature->useFeatureLandscapeEuler ? feature->featureLandscapeEuler : landscapeEuler;
    else currentEuler = feature ? feature->rootEuler : Vec3{0, 0, 0};
    // 10. Only a design catalogue's root takes currentEuler; products without one never
    // turn to landscape, and the catalogue is not part of this build yet.
}

void VistelControl::ProductClearVideo() {
    if (auto* product = VistelProductControl::Instance()) product->ClearVideo();
}

void VistelControl::ProductPrepareNextMode() {
    if (auto* product = VistelProductControl::Instance()) product->PrepareNextMode();
}

void VistelControl::ProductSelectSlide(int32_t num) {
    if (auto* product = VistelProductControl::Instance()) product->SelectSlide(num);
}

void VistelControl::SetSpecOn(Object* row, const VistelSpec&) {
    Log::Warning("VistelControl: spec rows are not there yet ({0})", row->name());
}

void VistelControl::SetCatalogDisableTextUpdate(bool disable) {
    if (disable) Log::Info("VistelControl: the design catalogue is not there yet");
}

}  // namespace vistel
