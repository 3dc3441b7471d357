/*
 * Start remembers where the target stood and parks it; each Update then folds the usable elements
 * into one pose and writes it to the target. The last* fields carry the applied pose from frame to
 * frame as the starting point for easing. They are not touched while the target is parked, so
 * easing resumes from the last shown pose, not from the parking place.
 */
#include "ar/average_transform.h"

#include <algorithm>

#include "ar/ar_tracked_element.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace vistel {

void AverageTransform::Fields(FieldVisitor& v) {
    v("elements", elements);
    v("target", target);
    v("extraScale", extraScale);
    v("interpolate", interpolate);
    v("interpolationSpeed", interpolationSpeed);
    v("lastPosition", lastPosition);
    v("lastScale", lastScale);
    v("lastRotation", lastRotation);
}

void AverageTransform::Start() {
    if (!target) return;
    lastPosition = target->position();
    lastScale = target->localScale();
    lastRotation = target->rotation();
    target->SetPositionAndRotation(kARParkPosition, kIdentity);
}

void AverageTransform::Update() {
    if (!target) return;
    Vec3 position{0, 0, 0}, scale{1, 1, 1};
    Quat rotation = kIdentity;
    int k = 0;
    for (auto& ref : elements) {
        ARTrackedElement* e = ref.get();
        if (!e || !e->Tracked() || !e->target) continue;
        const Transform& t = *e->target;
        if (k == 0) {
            position = t.position();
            scale = t.localScale() * extraScale;
            rotation = t.rotation();
        } else {
            // The n-th element gets weight 1/n, which keeps a true mean without a second pass: x
            // values 0, 3 and 6 give 0, then 1.5, then 3. Rotations blended this way can depend
            // slightly on list order.
            float w = 1.0f / float(k + 1);
            position += (t.position() - position) * w;
            scale += (t.localScale() * extraScale - scale) * w;
            rotation = math::Nlerp(rotation, t.rotation(), w);
        }
        ++k;
    }
    if (k == 0) {
        target->SetPositionAndRotation(kARParkPosition, kIdentity);
        return;
    }
    if (interpolate) {
        // At speed 6 and a 0.02 s frame, 12% of the remaining way is covered; the clamp keeps a
        // long frame from overshooting.
        float f = std::clamp(interpolationSpeed * Time::deltaTime(), 0.0f, 1.0f);
        position = lastPosition + (position - lastPosition) * f;
        scale = lastScale + (scale - lastScale) * f;
        rotation = math::Nlerp(lastRotation, rotation, f);
    }
    target->SetPositionAndRotation(position, rotation);
    target->SetLocalScale(scale);
    lastPosition = target->position();
    lastScale = target->localScale();
    lastRotation = target->rotation();
}

}  // namespace vistel
