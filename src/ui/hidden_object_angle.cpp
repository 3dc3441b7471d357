/*
 * Each frame the direction from goal to source is compared with that from the camera to
 * sourcePosition, and their dot product goes through the curve into m_value.
 */
#include "ui/hidden_object_angle.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"

namespace vistel {

void HiddenObjectAngle::Fields(FieldVisitor& v) {
    v("source", source);
    v("sourceText", sourceText);
    v("sourcePosition", sourcePosition);
    v("goal", goal);
    v("curve", curve);
    v("m_fadeFactor", m_fadeFactor);
    v("m_value", m_value);
}

void HiddenObjectAngle::Start() { Compute(); }
void HiddenObjectAngle::Update() { Compute(); }

void HiddenObjectAngle::Compute() {
    Camera* cam = Camera::main();
    if (!cam) return;
    // Searched for again each frame until a text is found. It then sets the camera's end point
    // only; the goal direction still uses source.
    if (!sourceText) sourceText = gameObject()->GetComponentInChildren<Text>();
    if (sourceText) sourcePosition = sourceText->transform()->position();
    else if (source) sourcePosition = source->position();
    // Without both ends the direction is unknown: the value stays as it is.
    if (!source || !goal) return;

    // A zero vector stays zero instead of being divided by its length, which makes the dot product
    // 0.
    auto unit = [](Vec3 d) { return glm::length(d) > 0 ? glm::normalize(d) : d; };
    const Vec3 a = unit(source->position() - goal->position());
    const Vec3 b = unit(sourcePosition - cam->transform()->position());
    const float t = curve.Evaluate(glm::dot(a, b));
    // Rising from 0 towards 1 with a frame time of 0.02 and factor 2.5 adds 0.05; the clamp keeps
    // a long frame from overshooting t.
    if (t > m_value) m_value += (t - m_value) * std::clamp(Time::deltaTime() * m_fadeFactor, 0.0f, 1.0f);
    else m_value = t;
}

}  // namespace vistel
