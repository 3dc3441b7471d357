#include "ar/ar_tracked_follow.h"

#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "ar/ar_tracked_element.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "product/vistel_product_control.h"

namespace vistel {

Vec3 ARTrackedFollow::TargetPosition{0, 0, 0};
Vec3 ARTrackedFollow::TargetLocalScale{0, 0, 0};
Quat ARTrackedFollow::TargetRotation{1, 0, 0, 0};

namespace {

bool UsesSecondaryAnchors() {
    auto* product = VistelProductControl::Instance();
    return product && product->useSecondaryAnchors;
}

std::string SwitchQuestion() {
    const auto& config = VistelAssetLoader::Config();
    const char* fallback = "Marker Modus einschalten?";
    return config ? config->GetString("app.switchmarkermode", fallback) : std::string(fallback);
}

}  // namespace

void ARTrackedFollow::Fields(FieldVisitor& v) {
    v("currentElement", currentElement);
    v("extraScale", extraScale);
    v("target", target);
    v("initialPosition", initialPosition);
    v("initialRotation", initialRotation);
}

void ARTrackedFollow::ResetStatics() {
    TargetPosition = {0, 0, 0};
    TargetLocalScale = {0, 0, 0};
    TargetRotation = kIdentity;
}

void ARTrackedFollow::Park() {
    if (target) target->SetPositionAndRotation(kARParkPosition, kIdentity);
}

void ARTrackedFollow::Start() {
    // 1. The target's starting pose.
    if (target) {
        initialPosition = target->position();
        initialRotation = target->rotation();
    }
    // 2. In AR: no marker yet, the product parked.
    if (VistelControl::IsCameraInstanceAR()) {
        VistelControl::SetMarkerFound(false);
        Park();
        return;
    }
    // 3. In 3D: found at once, the product at its starting pose.
    VistelControl::SetMarkerFound(true);
    VistelControl::SetEnableScaleRotate(true);
    if (target) target->SetPositionAndRotation(initialPosition, initialRotation);
}

void ARTrackedFollow::Update() {
    if (!VistelControl::IsCameraInstanceAR()) return;
    // 1. Ground-plane placement drops a lost anchor at once; a lost marker is destroyed below.
    if (ARTrackedElement* current = currentElement.get();
        current && (!current->Tracked() || !VistelControl::DidLoadScene()) && VistelControl::UseGroundPlane) {
        current->ToggleActive(false);
        currentElement.reset();
        VistelControl::SetEnableScaleRotate(false);
        Log::Info("ARTrackedFollow no follow");
    }
    // 2. Elements no longer tracked go.
    ARTrackedElement::DeleteUntracked();
    // 3. A followed marker stays current as long as it lives.
    if (!VistelControl::DidLoadScene()) return;
    if (currentElement && !currentElement->groundPlaneElement) return;
    // 4. The first tracked element to follow.
    for (ARTrackedElement* e : ARTrackedElement::TrackedElements) {
        if (!e->Tracked()) continue;
        if (VistelControl::UseGroundPlane && !e->groundPlaneElement) {
            // a. A marker seen in ground-plane placement: offer the switch, once at a time.
            if (VistelModal::Busy()) continue;
            Log::Warning("ARTrackedFollow marker found: " + e->gameObject()->name() + " in ground mode, switching");
            Ref<ARTrackedElement> asked = e;
            VistelModal::ShowModal(
                SwitchQuestion(),
                [] {
                    if (auto* control = VistelControl::Instance()) control->SwitchARMarkerModeMarker();
                },
                [asked] {
                    if (asked) asked->Ignored();
                });
            continue;
        }
        if (e == currentElement.get()) continue;  // c.
        // b.
        if (ARTrackedElement* old = currentElement.get()) old->ToggleActive(false);
        currentElement = e;
        e->ToggleActive(true);
        VistelControl::EnableBackList(false);
        VistelControl::SetEnableScaleRotate(UsesSecondaryAnchors() ? e->allowSecondaryScaleRotate
                                                                   : e->allowScaleRotate);
        VistelControl::EnableBackListDelayed(true);
        Log::Info("ARTrackedFollow currentElement : " + e->gameObject()->name());
        break;
    }
}

void ARTrackedFollow::FixedUpdate() {
    if (!VistelControl::IsCameraInstanceAR()) return;
    ARTrackedElement* e = currentElement.get();
    if (!e) {
        // 2. Parked; the scale stays as it is.
        VistelControl::SetMarkerFound(false);
        Park();
        return;
    }
    // 1. Found: the product follows the element's anchor.
    VistelControl::SetMarkerFound(true);
    Transform* source = UsesSecondaryAnchors() ? e->secondaryTarget.get() : e->target.get();
    if (!source || !target) return;
    TargetPosition = source->position();
    TargetLocalScale = source->localScale() * e->extraScale * extraScale;
    TargetRotation = source->rotation();
    target->SetPositionAndRotation(TargetPosition, TargetRotation);
    target->SetLocalScale(TargetLocalScale);
}

void ARTrackedFollow::ResetFollow() {
    if (VistelControl::IsCameraInstanceAR()) {
        // 1. Nothing followed any more.
        if (ARTrackedElement* current = currentElement.get()) {
            current->ToggleActive(false);
            Log::Info("ARTrackedFollow no follow");
        }
        currentElement.reset();
        VistelControl::SetEnableScaleRotate(false);
        VistelControl::SetMarkerFound(false);
        Park();
    } else if (target) {
        // 2. The product back at its starting pose.
        target->SetPositionAndRotation(initialPosition, initialRotation);
    }
    // 3. Done.
    Log::Info("ARTrackedFollow reset follow");
}

}  // namespace vistel
