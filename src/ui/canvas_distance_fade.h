#pragma once
// Shows a canvas fade while its own object is near an origin (or, inverted, far from it).
// Each frame compares the squared distance with m_distSqr (= m_dist², taken when it
// first runs); exactly at the threshold nothing changes. It calls the fade only when
// the fade's requested state differs from the wanted one. Main thread only.

#include "platform/core/component.h"

namespace vistel {

class CanvasGroupFade;
class Transform;

class CanvasDistanceFade : public Component {
    VISTEL_COMPONENT(CanvasDistanceFade)
public:
    Ref<CanvasGroupFade> m_fade;
    Ref<Transform> m_origin;
    float m_dist = 4;
    float m_distSqr = 0;
    bool m_inverted = false;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
