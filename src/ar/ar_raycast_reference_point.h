#pragma once
// Ground-plane placement: once the room-scan introduction is over and a settling delay
// (real time) has passed, a reticle stands where a ray from the screen centre meets a
// tracked surface; the first touch that begins while there is such a hit anchors the
// product there, and plane detection, point clouds and raycasting (with this component)
// are switched off. Lives in the AR rig, on the raycast manager's object.
// Main thread only.

#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class ARAnchor;
class ARRaycastManager;
class Object;

class ARRaycastReferencePoint : public Component {
    VISTEL_COMPONENT(ARRaycastReferencePoint)
public:
    Ref<ARRaycastManager> arRaycastManager;
    // Reused every frame: cleared before each cast.
    std::vector<ArRaycastHit> hitResults;
    Vec3 pos{0, 0, 0};
    Ref<Object> placeMarker;
    float initTime = 0;
    float initDelay = 1.5f;
    // The anchor of the last placement.
    static Ref<ARAnchor> lastAnchor;

    void Fields(FieldVisitor& v) override;
    static void ResetStatics();

protected:
    void Start() override;
    void Update() override;

private:
    void ShowMarker(bool show);
};

}  // namespace vistel
