#pragma once
// A line from one object to another: `count` points from `fromTransform` to
// `toTransform`, point i at curve(i ÷ (count − 1)) of the way (evenly spaced with the
// default linear curve, both ends included). Laid when it first runs, and again each
// frame while updateLine is set. Main thread only.

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class LineRenderer;
class Transform;

class LineRenderBetween : public Component {
    VISTEL_COMPONENT(LineRenderBetween)
public:
    Ref<LineRenderer> line;
    Ref<Transform> fromTransform;
    Ref<Transform> toTransform;
    int32_t count = 10;
    Curve curve = Curve::Linear();
    bool updateLine = false;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;

private:
    void Lay();
};

}  // namespace vistel
