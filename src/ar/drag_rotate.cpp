/*
 * Each frame eases m_speed towards the first finger's movement and turns the enabled groups by it;
 * further fingers are ignored.
 */
#include "ar/drag_rotate.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace vistel {

void DragRotate::Fields(FieldVisitor& v) {
    v("m_xGroup", m_xGroup);
    v("m_yGroup", m_yGroup);
    v("m_xRotate", m_xRotate);
    v("m_yRotate", m_yRotate);
    v("m_speed", m_speed);
    v("m_speedFactor", m_speedFactor);
}

void DragRotate::Update() {
    if (Input::touchCount() == 0) {
        m_speed = {0, 0, 0};
    } else {
        // With factor 10 and a 0.02 s frame f is 0.2, so a steady movement of 20 gives 4, then
        // 7.2, approaching 20.
        float f = std::clamp(Time::deltaTime() * m_speedFactor, 0.0f, 1.0f);
        Vec2 d = Input::GetTouch(0).deltaPosition;
        m_speed += (Vec3(d.x, d.y, 0) - m_speed) * f;
    }
    if (m_yRotate && m_yGroup) m_yGroup->Rotate(kUp, m_speed.y, Space::Self);
    if (m_xRotate && m_xGroup) m_xGroup->Rotate(kForward, m_speed.x, Space::Self);
}

}  // namespace vistel
