#pragma once
// A visibility value from the viewing angle: how far the main camera looks along the
// direction from `goal` to `source` (a label on the far side of a product, say),
// shaped by a curve. The value rises gradually and drops at once. HiddenCanvas and
// HiddenButtonInteractive read it.

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;
class Transform;

class HiddenObjectAngle : public Component {
    VISTEL_COMPONENT(HiddenObjectAngle)
public:
    void Fields(FieldVisitor& v) override;

    float Value() const { return m_value; }

    Ref<Transform> source;
    Ref<Text> sourceText;
    Vec3 sourcePosition{0, 0, 0};
    Ref<Transform> goal;
    Curve curve = Curve::Flat({{-1, 0}, {0.25f, 0}, {0.75f, 1}, {1, 1}});
    float m_fadeFactor = 2.5f;
    float m_value = 0;

protected:
    void Start() override;
    void Update() override;

private:
    void Compute();
};

}  // namespace vistel
