#pragma once
// A follower for scenes with several markers: each frame its target stands at the
// average pose of the tracked elements of its list (positions and scales by their
// running mean, rotations by blending along the shorter arc), eased there when
// `interpolate` is set, and parked out of sight while none is tracked. Main thread only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class ARTrackedElement;
class Transform;

class AverageTransform : public Component {
    VISTEL_COMPONENT(AverageTransform)
public:
    std::vector<Ref<ARTrackedElement>> elements;
    Ref<Transform> target;
    float extraScale = 0.125f;
    bool interpolate = false;
    float interpolationSpeed = 6;
    Vec3 lastPosition{0, 0, 0};
    Vec3 lastScale{1, 1, 1};
    Quat lastRotation{1, 0, 0, 0};

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
