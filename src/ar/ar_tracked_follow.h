#pragma once
// Moves the product onto what the AR session tracks. Each frame it picks one current
// element from the registry of tracked elements (ARTrackedElement); each fixed step it
// puts its target (the product's world root) on that element's target pose, or parks
// it out of sight while there is none. In ground-plane placement a recognised marker
// image makes it offer the switch to marker placement through the question queue.
// Everything but the first run and ResetFollow waits for the AR rig. Main thread only.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class ARTrackedElement;
class Transform;

class ARTrackedFollow : public Component {
    VISTEL_COMPONENT(ARTrackedFollow)
public:
    // ---- fields, in declaration order
    Ref<ARTrackedElement> currentElement;
    float extraScale = 1;
    Ref<Transform> target;
    Vec3 initialPosition{0, 0, 0};
    Quat initialRotation{1, 0, 0, 0};
    // The pose last applied to the target, for components that stand where the product does.
    static Vec3 TargetPosition;
    static Vec3 TargetLocalScale;
    static Quat TargetRotation;

    void Fields(FieldVisitor& v) override;

    // AR rig: drops the current element and parks the target; 3D view: the target goes
    // back to where it stood at the first run (its scale untouched).
    void ResetFollow();

    static void ResetStatics();

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Park();
};

}  // namespace vistel
