/*
 * Spins its object a little each frame. Start settles the speed once, and Update turns the chosen
 * axis into a direction and rotates by speed × frame time.
 */
#include "ui/simple_rotate.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/random.h"

namespace vistel {

void SimpleRotate::Fields(FieldVisitor& v) {
    v("axis", axis);
    v("space", space);
    v("speed", speed);
    v("randomSpeed", randomSpeed);
    v("randomInvert", randomInvert);
    v("speedMin", speedMin);
    v("speedMax", speedMax);
}

void SimpleRotate::Start() {
    if (!randomSpeed) return;
    speed = Random::Range(speedMin, speedMax);
    if (randomInvert && Random::value() < 0.5f) speed = -speed;
}

void SimpleRotate::Update() {
    Vec3 dir;
    switch (axis) {
        case SimpleRotateAxis::left: dir = -kRight; break;
        case SimpleRotateAxis::up: dir = kUp; break;
        case SimpleRotateAxis::forward: dir = kForward; break;
        default: return;  // another value turns nothing
    }
    // Scaling by frame time keeps the spin independent of the frame rate: 10 degrees a second over
    // 0.02 s turns 0.2 degrees.
    transform()->Rotate(dir, speed * Time::deltaTime(), space);
}

}  // namespace vistel
