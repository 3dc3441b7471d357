#pragma once
// Copies another object's local scale each frame: FollowScale in the frame's updates,
// LateFollowScale after all of them. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

class FollowScale : public Component {
    VISTEL_COMPONENT(FollowScale)
public:
    Ref<Transform> target;

    void Fields(FieldVisitor& v) override;

protected:
    void Update() override;
};

class LateFollowScale : public Component {
    VISTEL_COMPONENT(LateFollowScale)
public:
    Ref<Transform> m_target;

    void Fields(FieldVisitor& v) override;

protected:
    void LateUpdate() override;
};

}  // namespace vistel
