#pragma once
// A spinning indicator: turns its own rectangle about its forward axis by `speed`
// degrees a second. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class RectTransform;

class UIRotate : public Component {
    VISTEL_COMPONENT(UIRotate)
public:
    Ref<RectTransform> rectangle;  // its own, taken when it first runs
    float speed = 10;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
