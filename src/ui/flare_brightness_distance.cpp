/*
 * While enabled, a callback on the flare's willRender event recomputes the brightness from the
 * distance of the camera about to draw. Cameras at different distances therefore each get their
 * own value within one frame.
 */
#include "ui/flare_brightness_distance.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/lens_flare.h"

namespace vistel {

void FlareBrightnessDistance::Fields(FieldVisitor& v) {
    v("flare", flare);
    v("baseBrightness", baseBrightness);
    v("minDistance", minDistance);
    v("maxDistance", maxDistance);
    v("minBrightness", minBrightness);
    v("maxBrightness", maxBrightness);
}

void FlareBrightnessDistance::OnEnable() {
    // The flare draws on this object: what matters is when the flare is drawn.
    if (!flare) flare = GetComponent<LensFlare>();
    if (!flare) return;
    // Kept apart from the public flare field, which may be changed while enabled: the id must be
    // removed from the flare that issued it.
    m_subscribed = flare;
    m_subscription = flare->willRender.Add([this](Camera& camera) { OnWillRender(camera); });
}

void FlareBrightnessDistance::OnDisable() {
    if (LensFlare* f = m_subscribed.get()) f->willRender.Remove(m_subscription);
    m_subscribed.reset();
    m_subscription = 0;
}

void FlareBrightnessDistance::OnWillRender(Camera& camera) {
    if (!flare) return;
    const float distance = glm::length(camera.transform()->position() - transform()->position());
    const float span = maxDistance - minDistance;
    // Without a span every distance past the start counts as far.
    const float t = span != 0 ? std::clamp((distance - minDistance) / span, 0.0f, 1.0f) : distance > minDistance ? 1.0f : 0.0f;
    // With the default fields a distance of 0.5 gives t = 0.5 and (1 + (0.5 - 1) * 0.5) * 0.5 =
    // 0.375.
    flare->brightness = (minBrightness + (maxBrightness - minBrightness) * t) * baseBrightness;
}

}  // namespace vistel
