#pragma once
// The 3D view's camera home and destination. It sits on the camera of the default
// rig, eases the camera towards its destination every frame, and places home between
// a near and a far viewpoint from the loaded product's relative size. All operations
// are class-wide, so callers reach the camera without holding it; home and
// destination are class-wide too and outlive the rig (a rig that runs for the first
// time replaces both with its own placement). Main thread only.
//
// This header is shared by every subsystem: platform includes only.

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class DefaultCameraDefaultPosition : public Component {
    VISTEL_COMPONENT(DefaultCameraDefaultPosition)
public:
    // ---- class-wide state
    static Ref<DefaultCameraDefaultPosition> instance;
    static Vec3 defaultEulerAngles;
    static Vec3 defaultPosition;
    static Vec3 targetEulerAngles;
    static Vec3 targetPosition;
    static float defaultLerpSpeed;
    static float lerpSpeed;
    static bool lerpToTarget;

    // ---- scene values, in declaration order
    Vec3 minPosition{0, 0.2f, 0.3f};
    Vec3 minEuler{0, 180, 0};
    Vec3 maxPosition{0, 0.3f, 0.7f};
    Vec3 maxEuler{0, 180, 0};
    // A preview value for authoring; the application does not read it.
    float testValue = 0.5f;
    Curve positionCurve = Curve::Linear();
    Curve rotationCurve = Curve::Linear();

    void Fields(FieldVisitor& v) override;

    static DefaultCameraDefaultPosition* Instance();
    static void JumpTo(const Transform* target);
    static void JumpTo(Vec3 position, Vec3 euler);
    static void LerpTo(const Transform* target, float speed);
    static void LerpTo(Vec3 position, Vec3 euler, float speed);
    // Home and destination from a relative product size in [0, 1].
    static void SetDestination(float camFade);
    // Back home at the default rate.
    static void Reset();

    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace vistel
