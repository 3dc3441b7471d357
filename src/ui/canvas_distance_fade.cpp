/*
 * Turns the distance between two objects into fade requests, checked every frame.
 */
#include "ui/canvas_distance_fade.h"

#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

void CanvasDistanceFade::Fields(FieldVisitor& v) {
    v("m_fade", m_fade);
    v("m_origin", m_origin);
    v("m_dist", m_dist);
    v("m_inverted", m_inverted);
}

// Squared once, so a later change of m_dist has no effect on the comparison.
void CanvasDistanceFade::Start() { m_distSqr = m_dist * m_dist; }

void CanvasDistanceFade::Update() {
    CanvasGroupFade* fade = m_fade.get();
    Transform* origin = m_origin.get();
    if (!fade || !origin) return;  // nothing to measure against, or nothing to show
    const Vec3 d = transform()->position() - origin->position();
    const float d2 = glm::dot(d, d);
    // With m_dist 4 the threshold is 16: a squared distance of 9 is near, 25 is far, and exactly
    // 16 is neither.
    const bool near = d2 < m_distSqr, far = d2 > m_distSqr;
    const bool show = m_inverted ? far : near;
    const bool hide = m_inverted ? near : far;
    // Hidden() flips as soon as a fade is requested, so each crossing makes one call instead of
    // restarting the fade every frame.
    if (show && fade->Hidden()) fade->FadeIn();
    else if (hide && !fade->Hidden()) fade->FadeOut();
}

}  // namespace vistel
