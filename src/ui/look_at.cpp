/*
 * Turns objects by setting their rotation from a direction, target position minus own position.
 * LookAt and the two LookAtMainCam variants hand that direction to LookAlong, while
 * LocalLookAtMainCam runs similar steps itself because it flattens in the object's own axes. The
 * main camera is looked up anew on each call, so nothing is cached, and without one the rotation
 * stays as it is.
 */
#include "ui/look_at.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace vistel {

namespace {

// Too short to give a direction (LookRotation's own limit).
bool IsZero(Vec3 d) { return glm::length(d) < 1e-6f; }

// A half turn about the object's own up axis.
void InvertZ(Transform& self) { self.SetRotation(self.rotation() * math::AngleAxis(180, kUp)); }

Transform* MainCamera() {
    Camera* cam = Camera::main();
    return cam ? cam->transform() : nullptr;
}

void Fields3(FieldVisitor& v, bool& rotateOnlyY, bool& invertZ) {
    v("m_rotateOnlyY", rotateOnlyY);
    v("m_invertZ", invertZ);
}

}  // namespace

void LookAlong(Transform& self, Vec3 d, bool rotateOnlyY, bool invertZ) {
    if (rotateOnlyY) d.y = 0;
    // Checked after the flattening: (0, 5, 0) with rotateOnlyY has become (0, 0, 0), which gives
    // no direction, so the old rotation stays.
    if (IsZero(d)) return;
    self.SetRotation(math::LookRotation(d, kUp));
    // The half turn goes on top of the rotation just set, so it does not add up over the frames.
    if (invertZ) InvertZ(self);
}

void LookAt::Fields(FieldVisitor& v) {
    v("m_target", m_target);
    Fields3(v, m_rotateOnlyY, m_invertZ);
}

void LookAt::LateUpdate() {
    if (!m_target) return;
    LookAlong(*transform(), m_target->position() - transform()->position(), m_rotateOnlyY, m_invertZ);
}

void LookAtMainCam::Fields(FieldVisitor& v) { Fields3(v, m_rotateOnlyY, m_invertZ); }

bool LookAtMainCam::Face() {
    Transform* cam = MainCamera();
    if (!cam) return false;
    LookAlong(*transform(), cam->position() - transform()->position(), m_rotateOnlyY, m_invertZ);
    return true;
}

void LookAtMainCam::LateUpdate() { Face(); }

void LookAtMainCamOnEnable::Fields(FieldVisitor& v) { Fields3(v, m_rotateOnlyY, m_invertZ); }

void LookAtMainCamOnEnable::Face() {
    if (Transform* cam = MainCamera())
        LookAlong(*transform(), cam->position() - transform()->position(), m_rotateOnlyY, m_invertZ);
}

void LookAtMainCamOnEnable::Start() { Face(); }
void LookAtMainCamOnEnable::OnEnable() { Face(); }

void LocalLookAtMainCam::Fields(FieldVisitor& v) { Fields3(v, m_rotateOnlyY, m_invertZ); }

void LocalLookAtMainCam::LateUpdate() {
    Transform* cam = MainCamera();
    if (!cam) return;
    Transform& self = *transform();
    Vec3 d = cam->position() - self.position();
    if (IsZero(d)) return;
    // At unit length, the second zero check below depends on the angle to the up axis and not on
    // how far away the camera is.
    d = glm::normalize(d);
    if (m_rotateOnlyY) {
        // Only the turn about the object's own up axis: the direction seen in its own axes,
        // without its own vertical part.
        Vec3 local = self.InverseTransformDirection(d);
        local.y = 0;
        d = self.TransformDirection(local);
    }
    if (IsZero(d)) return;
    // Passing the object's own up instead of kUp is what preserves its tilt.
    self.SetRotation(math::LookRotation(d, self.up()));
    if (m_invertZ) InvertZ(self);
}

}  // namespace vistel
