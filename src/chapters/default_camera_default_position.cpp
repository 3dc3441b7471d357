/*
 * Steers the default camera through class-wide state, so other code can direct it without holding
 * the component. Two poses are kept: home (default*) and the current goal (target*). The static
 * functions mostly just set the goal, and the live camera's Update eases towards it; JumpTo alone
 * moves the camera at once. Start overwrites both poses with the rig's own placement, so a goal
 * set before it runs is lost.
 */
#include "chapters/default_camera_default_position.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vistel {

Ref<DefaultCameraDefaultPosition> DefaultCameraDefaultPosition::instance;
Vec3 DefaultCameraDefaultPosition::defaultEulerAngles{0, 0, 0};
Vec3 DefaultCameraDefaultPosition::defaultPosition{0, 0, 0};
Vec3 DefaultCameraDefaultPosition::targetEulerAngles{0, 0, 0};
Vec3 DefaultCameraDefaultPosition::targetPosition{0, 0, 0};
float DefaultCameraDefaultPosition::defaultLerpSpeed = 3;
// A speed given to LerpTo stays in force until the next LerpTo or Reset; SetDestination eases with
// whatever is current.
float DefaultCameraDefaultPosition::lerpSpeed = 3;
bool DefaultCameraDefaultPosition::lerpToTarget = true;

void DefaultCameraDefaultPosition::ResetStatics() {
    instance.reset();
    defaultEulerAngles = defaultPosition = targetEulerAngles = targetPosition = Vec3{0, 0, 0};
    defaultLerpSpeed = lerpSpeed = 3;
    lerpToTarget = true;
}

void DefaultCameraDefaultPosition::Fields(FieldVisitor& v) {
    v("minPosition", minPosition);
    v("minEuler", minEuler);
    v("maxPosition", maxPosition);
    v("maxEuler", maxEuler);
    v("testValue", testValue);
    v("positionCurve", positionCurve);
    v("rotationCurve", rotationCurve);
}

DefaultCameraDefaultPosition* DefaultCameraDefaultPosition::Instance() { return instance.get(); }

void DefaultCameraDefaultPosition::Awake() {
    instance = this;
    Log::Info("DefaultCameraDefaultPosition Awake");
}

void DefaultCameraDefaultPosition::Start() {
    instance = this;
    Log::Info("DefaultCameraDefaultPosition Start");
    // The rig's own placement becomes home, replacing a home chosen before it ran.
    targetPosition = defaultPosition = transform()->position();
    targetEulerAngles = defaultEulerAngles = transform()->eulerAngles();
}

void DefaultCameraDefaultPosition::Update() {
    // The camera that ran last is the live one.
    if (instance.get() != this) instance = this;
    if (!lerpToTarget) return;
    // The step is a share of the remaining way, so the camera slows as it arrives: speed 3 and a
    // 0.02 s frame cover 6%. The clamp stops a long frame from passing the goal.
    const float t = std::clamp(Time::deltaTime() * lerpSpeed, 0.0f, 1.0f);
    Transform* tr = transform();
    const Vec3 p = tr->position();
    tr->SetPositionAndRotation(p + (targetPosition - p) * t, math::Nlerp(tr->rotation(), math::Euler(targetEulerAngles), t));
}

void DefaultCameraDefaultPosition::JumpTo(const Transform* target) {
    if (!target) return;
    JumpTo(target->position(), target->eulerAngles());
}

// The goal is stored and easing switched off even when no live camera is found; only the immediate
// move is then skipped. Home stays unchanged, so Reset still leads back to it.
void DefaultCameraDefaultPosition::JumpTo(Vec3 position, Vec3 euler) {
    targetPosition = position;
    targetEulerAngles = euler;
    lerpToTarget = false;
    DefaultCameraDefaultPosition* live = Instance();
    if (!live || !live->gameObject()) {
        Log::Error("DefaultCameraDefaultPosition.JumpTo no instance found");
        return;
    }
    live->transform()->SetPositionAndRotation(position, math::Euler(euler));
}

void DefaultCameraDefaultPosition::LerpTo(const Transform* target, float speed) {
    if (!target) return;
    LerpTo(target->position(), target->eulerAngles(), speed);
}

void DefaultCameraDefaultPosition::LerpTo(Vec3 position, Vec3 euler, float speed) {
    targetPosition = position;
    targetEulerAngles = euler;
    lerpToTarget = true;
    lerpSpeed = speed;
    Log::Info("DefaultCameraDefaultPosition.LerpTo");
}

// Maps camFade from 0 to 1 onto the live camera's min and max poses, with separate curves for
// position and rotation. The result becomes home as well as goal, so a later Reset returns here.
void DefaultCameraDefaultPosition::SetDestination(float camFade) {
    DefaultCameraDefaultPosition* live = Instance();
    if (!live) return;
    lerpToTarget = true;
    const float f = std::clamp(camFade, 0.0f, 1.0f);
    const float tp = std::clamp(live->positionCurve.Evaluate(f), 0.0f, 1.0f);
    const float tr = std::clamp(live->rotationCurve.Evaluate(f), 0.0f, 1.0f);
    targetPosition = defaultPosition = live->minPosition + (live->maxPosition - live->minPosition) * tp;
    // Angles are blended as plain numbers, not along the shorter arc: halfway between 350 and 10
    // is 180. The min and max angles must be chosen with that in mind.
    targetEulerAngles = defaultEulerAngles = live->minEuler + (live->maxEuler - live->minEuler) * tr;
    Log::Info("DefaultCameraDefaultPosition.SetDestination {0}", camFade);
}

// Only the goal and speed change here; the camera travels home over the following Updates.
void DefaultCameraDefaultPosition::Reset() {
    lerpToTarget = true;
    lerpSpeed = defaultLerpSpeed;
    targetPosition = defaultPosition;
    targetEulerAngles = defaultEulerAngles;
    Log::Info("DefaultCameraDefaultPosition.Reset");
}

}  // namespace vistel
