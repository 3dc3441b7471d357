/*
 * Ties a loaded product scene to the application controller. Awake registers the instance, Start
 * captures the starting pose and then waits for the features, and InitProduct receives them once
 * they are ready. Mode requests go to the application controller; without one, ShowMode switches
 * the overlays itself so that the scene can run alone. ClearVideo is the shared cleanup for mode
 * changes and unloading, while Update eases the gallery volume each frame.
 */
#include "product/vistel_product_control.h"

#include "app/vistel_control.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/media/texture.h"
#include "platform/media/video_player.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "product/vistel_feature.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_scale.h"

namespace vistel {

Ref<VistelProductControl> VistelProductControl::s_instance;
Vec3 VistelProductControl::originalScale{1, 1, 1};
Quat VistelProductControl::originalRotation{1, 0, 0, 0};
bool VistelProductControl::IsLandscape = false;

// The statics outlive a product scene, so they are put back to their declared starting values by
// hand.
void VistelProductControl::ResetStatics() {
    s_instance.reset();
    originalScale = Vec3{1, 1, 1};
    originalRotation = Quat{1, 0, 0, 0};
    IsLandscape = false;
}

// rotationCenterGroupDefault, lastVideoFilename and tempSlideTexture are run-time state and are
// not visited.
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
    v("player", player);
    v("videoTexture", videoTexture);
    v("carouselFade", carouselFade);
    v("carouselParent", carouselParent);
    v("legalKey", legalKey);
}

void VistelProductControl::Awake() { s_instance = this; }

void VistelProductControl::OnDisable() {
    // A controller that registered later must not be cleared by the disabling of an earlier one.
    if (s_instance.get() == this) s_instance.reset();
}

void VistelProductControl::Start() {
    // Captured before the wait starts, so OriginalScale and OriginalRotation are set by the time
    // InitProduct runs.
    CapturePose();
    StartCoroutine(WaitForFeatures());
}

void VistelProductControl::CapturePose() {
    if (Transform* scale = scaleRoot.get()) {
        // An initialScale of 0.5 gives (0.5, 0.5, 0.5), which becomes originalScale. Without a
        // scaleRoot, originalScale keeps its previous value, possibly that of an earlier product.
        scale->SetLocalScale(Vec3{1, 1, 1} * initialScale);
        originalScale = scale->localScale();
    }
    if (Transform* rotation = rotationGroup.get()) originalRotation = rotation->rotation();
    if (Transform* center = rotationCenterGroup.get()) rotationCenterGroupDefault = center->localRotation();
}

Routine VistelProductControl::WaitForFeatures() {
    for (;;) {
        // Waiting before the first check means the handover never happens inside Start, even when
        // the list is empty or everything is ready.
        co_await WaitForEndOfFrame();
        // Recomputed each frame. Empty references are skipped, but a single feature that never
        // becomes ready holds this loop for good, which is why features report ready even when
        // their icon fails.
        bool allReady = true;
        for (const auto& feature : productFeatures)
            if (feature && !feature->Ready()) allReady = false;
        if (allReady) break;
    }
    Log::Info("VistelProductControl features ready.");
    if (auto* control = VistelControl::Instance()) control->InitProduct(productFeatures);
    else Log::Warning("VistelProductControl test run.");
}

void VistelProductControl::Update() {
    // Gallery sound is heard while the product is found and fades out while it is lost.
    VideoPlayer* p = player.get();
    if (!p || !p->canSetDirectAudioVolume()) return;
    const float target = VistelControl::MarkerFound() ? 1.0f : 0.0f;
    // Moves a fraction of the remaining gap per frame, so the change slows as it nears the target.
    // At 60 frames a second the fraction is 0.75 / 60 = 0.0125: from 0 towards 1 the volume goes
    // to 0.0125, then to about 0.0248.
    p->SetDirectAudioVolume(0, math::Lerp(p->GetDirectAudioVolume(0), target, Time::deltaTime() * 0.75f));
}

void VistelProductControl::ShowMode(int32_t mode) {
    Log::Info("VistelProductControl ShowMode {0}", mode);
    if (auto* control = VistelControl::Instance()) {
        control->SetMode(mode);
        return;
    }
    // The scene runs on its own: the features' overlays are switched here.
    Log::Warning("VistelProductControl DEV ShowMode {0}", mode);
    // Hiding comes before showing: an overlay listed by features of different modes is hidden here
    // and then faded in below, whereas the reverse order would leave it hidden. Features of the
    // requested mode are skipped, so their overlays do not blink.
    for (const auto& ref : productFeatures) {
        VistelFeature* f = ref.get();
        if (!f || f->mode == mode) continue;
        for (auto& fade : f->fades)
            if (fade) fade->Hide();
        for (auto& fade : f->delayedFades)
            if (fade) fade->Hide();
        for (auto& scale : f->scales)
            if (scale) scale->Hide();
        for (auto& scale : f->delayedScales)
            if (scale) scale->Hide();
    }
    ClearVideo();
    for (const auto& ref : productFeatures) {
        VistelFeature* f = ref.get();
        if (!f || f->mode != mode) continue;
        for (auto& fade : f->fades)
            if (fade) fade->FadeIn();
        // The delay holds back the alpha change only; the group's object is switched on at once.
        for (auto& fade : f->delayedFades)
            if (fade) fade->FadeIn(f->delayedFadeDelay);
        for (auto& scale : f->scales)
            if (scale) scale->FadeIn();
        for (auto& scale : f->delayedScales)
            if (scale) scale->FadeIn(f->delayedFadeDelay);
    }
}

void VistelProductControl::PrepareNextMode() { ClearVideo(); }
void VistelProductControl::PrepareUnload() { ClearVideo(); }

// Resets the gallery to no video: portrait flag, stopped player, forgotten filename and cleared
// surfaces. The player, the current feature and either surface may be absent, and each is checked
// on its own.
void VistelProductControl::ClearVideo() {
    IsLandscape = false;
    if (VideoPlayer* p = player.get(); p && p->isPlaying()) p->Stop();
    lastVideoFilename.clear();
    if (VistelFeature* feature = VistelControl::CurrentFeature()) {
        for (RawImage* surface : {feature->mediaGalleryRawImage.get(), feature->mediaGalleryRawImageLandscape.get()})
            if (surface) surface->color = Color::Clear();
    }
    Log::Info("VistelProductControl ClearVideo");
}

void VistelProductControl::SelectSlide(int32_t num) {
    Log::Info("VistelProductControl.SelectSlide {0}: the media gallery is not there yet", num);
}

void VistelProductControl::OnScreenHidden(bool hidden) {
    Log::Info("VistelProductControl.OnScreenHidden {0}: the media gallery is not there yet", hidden);
}

// Returns true only for a name handled here, so the sender can tell an unknown message from a
// delivered one.
bool VistelProductControl::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "ShowMode") {
        ShowMode(static_cast<int32_t>(ArgInt(arg)));
        return true;
    }
    return false;
}

}  // namespace vistel
