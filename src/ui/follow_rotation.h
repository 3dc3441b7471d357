#pragma once
// Copies a turn: each frame its local rotation is its own starting local rotation
// (baseQuaternion, taken when it first runs) times the world rotation of the main
// camera, or of `target` when useMainCamera is off. Main thread only.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

class FollowRotation : public Component {
    VISTEL_COMPONENT(FollowRotation)
public:
    Ref<Transform> target;
    bool useMainCamera = true;
    Quat baseQuaternion = kIdentity;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
