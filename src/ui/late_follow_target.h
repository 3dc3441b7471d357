#pragma once
// Carries its object along with a target after all per-frame updates: the target's
// position, and (m_rotate) its heading. With m_rotateOnlyY only the heading about the
// vertical is taken, smoothed with a low-pass filter (m_lowPassFactor of the new
// heading each frame) when m_useLowPass; otherwise the target's forward direction,
// unfiltered. With m_mainCameraTargetOverride the target is the main camera. Main
// thread only.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

class LateFollowTarget : public Component {
    VISTEL_COMPONENT(LateFollowTarget)
public:
    Ref<Transform> m_target;
    bool m_mainCameraTargetOverride = false;
    bool m_rotate = true;
    bool m_rotateOnlyY = true;
    bool m_useLowPass = true;
    float m_lowPassFactor = 0.3f;
    Quat m_filteredQuaternion = kIdentity;

    void Fields(FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};

}  // namespace vistel
