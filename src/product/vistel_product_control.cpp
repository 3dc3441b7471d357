#include "product/vistel_product_control.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"
#include "product/vistel_feature.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

Ref<VistelProductControl> VistelProductControl::s_instance;
Vec3 VistelProductControl::originalScale{1, 1, 1};
Quat VistelProductControl::originalRotation{1, 0, 0, 0};
bool VistelProductControl::IsLandscape = false;

void VistelProductControl::ResetStatics() {
    s_instance.reset();
    originalScale = Vec3{1, 1, 1};
    originalRotation = Quat{1, 0, 0, 0};
    IsLandscape = false;
}

void VistelProductControl::Fields(FieldVisitor& v) {
    v("productFeatures", productFeatures);
    v("attachRoot", attachRoot);
    v("positionRoot", positionRoot);
    v("positionSpeed", positionSpeed);
    v("scaleRoot", scaleRoot);
    v("initialScale", initialScale);
    v("minScale", minScale);
    v("maxScale", maxScale);
    v("orbitInList", orbitInList);
    v("rotationGroup", rotationGroup);
    v("rotationCenterGroup", rotationCenterGroup);
    v("speedFactor", speedFactor);
    v("speedBrakeFactor", speedBrakeFactor);
    v("speedZoomFactor", speedZoomFactor);
    v("useCylindricalMarkers", useCylindricalMarkers);
    v("useSecondaryAnchors", useSecondaryAnchors);
    v("carouselFade", carouselFade);
    v("carouselParent", carouselParent);
    v("legalKey", legalKey);
}

void VistelProductControl::Awake() { s_instance = this; }

void VistelProductControl::OnDisable() {
    if (s_instance.get() == this) s_instance.reset();
}

void VistelProductControl::Start() {
    // The first run (initial scale, captured pose, waiting for the features, then
    // InitProduct) belongs to the product presentation, which is not part of this build yet.
    Log::Warning("VistelProductControl: the product start is not there yet");
}

void VistelProductControl::ShowMode(int32_t mode) {
    Log::Info("VistelProductControl ShowMode {0}", mode);
    if (auto* control = VistelControl::Instance()) {
        control->SetMode(mode);
        return;
    }
    Log::Warning("VistelProductControl DEV ShowMode {0}: not there yet", mode);
}

void VistelProductControl::PrepareNextMode() { ClearVideo(); }
void VistelProductControl::PrepareUnload() { ClearVideo(); }

void VistelProductControl::ClearVideo() {
    IsLandscape = false;
    lastVideoFilename.clear();
    Log::Info("VistelProductControl ClearVideo: the media gallery is not there yet");
}

void VistelProductControl::SelectSlide(int32_t num) {
    Log::Info("VistelProductControl.SelectSlide {0}: the media gallery is not there yet", num);
}

void VistelProductControl::OnScreenHidden(bool hidden) {
    Log::Info("VistelProductControl.OnScreenHidden {0}: the media gallery is not there yet", hidden);
}

bool VistelProductControl::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "ShowMode") {
        ShowMode(static_cast<int32_t>(ArgInt(arg)));
        return true;
    }
    return false;
}

}  // namespace vistel
