#pragma once
// Spins two transforms with one finger: the horizontal finger movement turns the x
// group about its own forward axis, the vertical movement the y group about its own up
// axis, with the speed eased towards the finger's per-frame movement and stopped at
// once when the finger lifts. Main thread only.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

class DragRotate : public Component {
    VISTEL_COMPONENT(DragRotate)
public:
    Ref<Transform> m_xGroup;
    Ref<Transform> m_yGroup;
    bool m_xRotate = true;
    bool m_yRotate = true;
    Vec3 m_speed{0, 0, 0};
    float m_speedFactor = 10;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

}  // namespace vistel
