#pragma once
// Objects that turn to face something, after all per-frame updates (so that they see
// where everything ended up in that frame):
//   LookAt                 towards m_target
//   LookAtMainCam          towards the main camera (nothing without one)
//   LookAtMainCamOnEnable  the same, once when it first runs and each time it is enabled
//   LocalLookAtMainCam     towards the main camera about the object's own up axis only
//                          (also when the object is tilted), keeping its up direction
// With m_rotateOnlyY the turn is about the vertical only: the height difference is
// left out, and a target straight above or below changes nothing. With m_invertZ the
// object then turns half round, so that its back faces the target. Main thread only.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

// Turns `self` to look along `d` (world up), flattened and inverted as asked.
void LookAlong(Transform& self, Vec3 d, bool rotateOnlyY, bool invertZ);

class LookAt : public Component {
    VISTEL_COMPONENT(LookAt)
public:
    Ref<Transform> m_target;
    bool m_rotateOnlyY = true;
    bool m_invertZ = true;

    void Fields(FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};

class LookAtMainCam : public Component {
    VISTEL_COMPONENT(LookAtMainCam)
public:
    bool m_rotateOnlyY = true;
    bool m_invertZ = false;

    void Fields(FieldVisitor& v) override;
    // Faces the main camera now; false without one.
    bool Face();

protected:
    void LateUpdate() override;
};

class LookAtMainCamOnEnable : public Component {
    VISTEL_COMPONENT(LookAtMainCamOnEnable)
public:
    bool m_rotateOnlyY = true;
    bool m_invertZ = false;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void Face();
};

class LocalLookAtMainCam : public Component {
    VISTEL_COMPONENT(LocalLookAtMainCam)
public:
    bool m_rotateOnlyY = true;
    bool m_invertZ = false;

    void Fields(FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};

}  // namespace vistel
