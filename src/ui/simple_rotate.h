#pragma once
// A steady spin about the left, up or forward direction, in world axes or the object's
// own, at `speed` degrees a second; with randomSpeed the speed is drawn from
// [speedMin, speedMax] when it first runs and, with randomInvert, reversed half the
// time (so that a field of spinning objects does not turn in step). Main thread only.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace vistel {

enum class SimpleRotateAxis : int32_t { left = 0, up = 1, forward = 2 };

class SimpleRotate : public Component {
    VISTEL_COMPONENT(SimpleRotate)
public:
    SimpleRotateAxis axis = SimpleRotateAxis::up;
    Space space = Space::World;
    float speed = 10;
    bool randomSpeed = false;
    bool randomInvert = true;
    float speedMin = 30;
    float speedMax = 80;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
