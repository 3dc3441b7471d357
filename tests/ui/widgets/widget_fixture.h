#pragma once
// Widgets stepped at a phone's frame rate: frames of 1/60 s on the game and the real
// clock.

#include <string>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "support/engine_fixture.h"

namespace vistel::test {

class WidgetTest : public EngineTest {
protected:
    static constexpr double kFrame = 1.0 / 60;

    void Frame() { Step(kFrame); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // An inactive object, so that a component's fields are set before it first runs
    // (as a scene document sets them); Activate switches it on.
    Object* Inactive(std::string name) {
        Object* o = Object::Create(std::move(name));
        o->SetActive(false);
        return o;
    }
};

// The direction `q` turns `v` to, for comparisons that do not depend on Euler angles.
inline bool Near(Vec3 a, Vec3 b, float eps = 1e-4f) { return glm::length(a - b) <= eps; }

}  // namespace vistel::test
