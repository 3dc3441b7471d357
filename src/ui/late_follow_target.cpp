#include "ui/late_follow_target.h"

#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace vistel {

void LateFollowTarget::Fields(FieldVisitor& v) {
    v("m_target", m_target);
    v("m_mainCameraTargetOverride", m_mainCameraTargetOverride);
    v("m_rotate", m_rotate);
    v("m_rotateOnlyY", m_rotateOnlyY);
    v("m_useLowPass", m_useLowPass);
    v("m_lowPassFactor", m_lowPassFactor);
    v("m_filteredQuaternion", m_filteredQuaternion);
}

void LateFollowTarget::LateUpdate() {
    if (m_mainCameraTargetOverride) {
        Camera* cam = Camera::main();
        m_target = cam ? cam->transform() : nullptr;
    }
    Transform* target = m_target.get();
    if (!target) return;
    Transform& self = *transform();
    self.SetPosition(target->position());
    if (!m_rotate) return;
    if (!m_rotateOnlyY) {
        self.SetRotation(math::LookRotation(target->forward()));
        return;
    }
    Vec3 f = target->forward();
    f.y = 0;
    if (glm::length(f) < 1e-6f) return;
    Quat q = math::LookRotation(f);
    if (m_useLowPass) {
        // Blended component by component; the blend is made a unit rotation only where
        // it is applied, so the filter keeps its own state as computed.
        m_filteredQuaternion = q * m_lowPassFactor + m_filteredQuaternion * (1 - m_lowPassFactor);
        q = m_filteredQuaternion;
    }
    const float len = glm::length(q);
    if (len > 0) self.SetRotation(q / len);
}

}  // namespace vistel
