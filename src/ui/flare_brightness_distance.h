#pragma once
// Dims or brightens a lens flare with the distance to each camera that draws it:
// t = (distance − minDistance) ÷ (maxDistance − minDistance), clamped to [0, 1], and
// brightness = (minBrightness + (maxBrightness − minBrightness) × t) × baseBrightness,
// set just before that camera draws the flare. Main thread only.

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace vistel {

class Camera;
class LensFlare;

class FlareBrightnessDistance : public Component {
    VISTEL_COMPONENT(FlareBrightnessDistance)
public:
    Ref<LensFlare> flare;  // its own when not set
    float baseBrightness = 0.5f;
    float minDistance = 0;
    float maxDistance = 1;
    float minBrightness = 1;
    float maxBrightness = 0.5f;

    void Fields(FieldVisitor& v) override;
    // What the flare is given when `camera` is about to draw it.
    void OnWillRender(Camera& camera);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<LensFlare> m_subscribed;
    Event<Camera&>::Id m_subscription = 0;
};

}  // namespace vistel
